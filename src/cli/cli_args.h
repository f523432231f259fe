#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace velqo::cli {

struct Command {
    enum class Kind { Read, Write, Identify, Help };
    Kind kind = Kind::Help;
    QString port;
    QString line = QStringLiteral("115200,N,8,1");
    int timeoutSeconds = 30; // identify only
    quint8 area = 1;
    quint16 offset = 0;
    quint16 length = 0; // read
    QByteArray payload; // write
};

struct Parsed {
    std::optional<Command> command;
    QString error; // set when command is empty
};

// Largest payload one exchange can carry: a read reply must fit the 1000-byte receive buffer.
inline constexpr int kMaxPayload = 1000 - 16;

// Parses the arguments after the program name.
Parsed parseArgs(const QStringList& args);

// "123" or "0x7B"; nullopt for anything else or a value above max.
std::optional<quint32> parseNumber(const QString& text, quint32 max);
// Hex bytes with or without spaces ("01 0a", "010A"); nullopt for odd digits or other text.
std::optional<QByteArray> parseHexBytes(const QString& text);

QString usage();

} // namespace velqo::cli
