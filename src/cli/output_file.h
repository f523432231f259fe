#pragma once

// The files a run writes (--trace, --report): checked against the files it reads and against
// each other before any port opens, and opened without ever blocking. A path reaches the same
// file under many spellings (a symlink, "./x", "../dir/x"), so files are told apart by what they
// are on the disk, not by their names.

#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

namespace velqo::cli {

// A file named on the command line: the option or operand that names it, and its path.
struct NamedFile {
    QString role; // "--trace", "--report", "--units", "FILE"
    QString path;
};

// What a path leads to.
struct FileIdentity {
    enum class Kind {
        Missing,    // nothing there yet (an output creates it)
        Regular,    // a plain file
        Discard,    // the system's null device: takes every byte, keeps none
        CharDevice, // a terminal, a serial port or another character device
        Fifo,       // a named pipe
        Directory,
        Other, // a socket, a block device
    };
    Kind kind = Kind::Missing;
    // Equal for two paths to one file: its device and inode when it exists (the canonical path
    // where the system has no inodes), else the canonical folder and the name.
    QString key;
};

FileIdentity identifyFile(const QString& path);

// Why a file of this kind is no output; empty for Missing, Regular and Discard.
QString notAnOutput(FileIdentity::Kind kind);

// Every reason the outputs cannot be written as the run asks: an output that is not a regular
// file (a FIFO, a terminal or other device, a folder; the null device is taken), or that is
// the same file as an input or as another output. "-" (stderr) is never refused.
QStringList outputRefusals(const std::vector<NamedFile>& inputs,
                           const std::vector<NamedFile>& outputs);

// Opens path for writing, emptied, without blocking on what it finds: anything but a regular
// file or the null device is refused before a byte is written. False with the reason.
bool openOutputFile(QFile& file, const QString& path, QString* error);

} // namespace velqo::cli
