#include "port_os.h"
#include "tr.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

#include <windows.h>

namespace velqo::port_os {

// COM10 and above open only through the device namespace; "\\.\COM3" works for every number.
// A value with a slash or backslash is a path, relative to the current folder.
QString location(const QString& port) {
    if (port.startsWith(QLatin1String("\\\\.\\")))
        return port;
    if (port.contains(u'/') || port.contains(u'\\'))
        return QDir::cleanPath(QDir::current().absoluteFilePath(port));
    return QStringLiteral("\\\\.\\") + port;
}

bool isPseudoTerminal(const QString&) {
    return false; // Windows has no pseudo-terminals; virtual null-modem pairs take any parity
}

// QSerialPort opens a COM port with CreateFile and share mode 0: a second opener, in any
// process and for any user, gets ERROR_ACCESS_DENIED, which QSerialPort reports as
// PermissionError. COM ports carry no per-user rights, so that error is the port being held.
bool permissionErrorMeansBusy(const QString&) {
    return true;
}

QString accessGroup(const QString&) {
    return {};
}

QByteArray saveLine(qintptr handle) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(reinterpret_cast<HANDLE>(handle), &dcb))
        return {};
    return QByteArray(reinterpret_cast<const char*>(&dcb), sizeof dcb);
}

void restoreLine(qintptr handle, const QByteArray& saved) {
    if (saved.size() != qsizetype(sizeof(DCB)))
        return;
    DCB dcb;
    std::memcpy(&dcb, saved.constData(), sizeof dcb);
    SetCommState(reinterpret_cast<HANDLE>(handle), &dcb);
}

// QSerialPort keeps the line in one DCB whose Parity and fParity each setParity replaces
// whole: nothing of an earlier setting is left to clear.
bool applyLine(qintptr, const LineSettings&, QString*) {
    return true;
}

// The handle was created with share mode 0 (above): while it is open the system refuses every
// other CreateFile on the port, so the hold is already taken and nothing more is needed.
Hold holdExclusive(qintptr handle) {
    if (handle == 0 || handle == qintptr(-1)) // INVALID_HANDLE_VALUE
        return {false, false, Tr::tr("没有串口句柄")};
    return {true, false, {}};
}

// SIO_KEEPALIVE_VALS needs winsock2.h before windows.h; the system's own keepalive times apply.
bool keepAliveTimes(qintptr) {
    return false;
}

} // namespace velqo::port_os
