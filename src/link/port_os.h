#pragma once

// What the serial link needs from the operating system beyond QSerialPort: where a port name
// points, and holding an opened port for this program alone. One implementation per system:
// port_os_posix.cpp and port_os_win.cpp, chosen by CMake.

#include "line_settings.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace velqo::port_os {

// The device a port name opens: "ttyUSB0" -> "/dev/ttyUSB0", "COM3" -> "\\.\COM3"; a value
// with a slash is a path, relative to the current folder ("s1/tty").
QString location(const QString& port);

// A pseudo-terminal carries 8 data bits without parity and refuses parity settings.
bool isPseudoTerminal(const QString& location);

// Whether an open refused with QSerialPort::PermissionError means another program holds the
// port (rather than the user lacking the right to it).
bool permissionErrorMeansBusy(const QString& location);

// The group whose members may open the device at location: its file's group ("dialout" for
// Debian's serial adapters). Empty where the system has no such rule (Windows) or the file
// cannot be looked at.
QString accessGroup(const QString& location);

struct Hold {
    bool ok = false;
    bool busy = false; // another program holds the port
    QString reason;    // the system's text when neither
};

// The line settings of the port opened as handle, as the system keeps them, and putting them
// back before it closes: the next program finds the port as it was. Empty when they cannot
// be read; restoring empty settings does nothing.
QByteArray saveLine(qintptr handle);
void restoreLine(qintptr handle, const QByteArray& saved);

// Keepalive times on a connected TCP socket that has SO_KEEPALIVE set: a server that vanished
// without closing (power, cable) is found after 10 s of silence and 3 probes 5 s apart, 25 s,
// where the system default is two hours. False where the system does not take them.
bool keepAliveTimes(qintptr socket);

// Puts the character format of the settings on the port opened as handle, every bit of it
// (speed, data bits, stop bits, parity none/odd/even/mark, no hardware flow control, receiver
// on, modem lines ignored), after QSerialPort has applied them: Qt 6.4 sets CMSPAR for mark and
// never clears it for none, odd or even, so after one mark setting every odd one would go out as
// mark, and a port left with CMSPAR by another program would never carry odd or even. False,
// with the system's text in *error, when the system refuses them.
bool applyLine(qintptr handle, const LineSettings& s, QString* error);

// Takes the port opened as handle (QSerialPort::handle()) for this program alone.
Hold holdExclusive(qintptr handle);

} // namespace velqo::port_os
