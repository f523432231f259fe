#include "port_os.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/file.h>
#include <sys/socket.h>

#ifdef Q_OS_LINUX
// termios2 carries any rate as a number (14400 has no B-constant); <termios.h> clashes with it.
#include <asm/termbits.h>
#include <sys/ioctl.h>
#endif

namespace velqo::port_os {

// A value with a slash is a path, relative to the current folder; a bare name is a device.
QString location(const QString& port) {
    if (!port.contains(u'/'))
        return QStringLiteral("/dev/") + port;
    return QDir::cleanPath(QDir::current().absoluteFilePath(port));
}

bool isPseudoTerminal(const QString& location) {
    return QFileInfo(location).canonicalFilePath().startsWith(QLatin1String("/dev/pts/"));
}

// A device we may read and write that still refuses us is held: by its lock or by the
// terminal's exclusive mode (TIOCEXCL) of another opener. The rights are those of the
// effective user and its effective capabilities (AT_EACCESS), as open() judged them: access()
// asks for the real user's, and root's always pass.
bool permissionErrorMeansBusy(const QString& location) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(location).constData(), R_OK | W_OK,
                       AT_EACCESS) == 0;
}

QString accessGroup(const QString& location) {
    struct stat st {};
    if (::stat(QFile::encodeName(location).constData(), &st) != 0)
        return {};
    struct group entry {};
    struct group* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return QString::number(st.st_gid);
    return QString::fromLocal8Bit(found->gr_name);
}

// QSerialPort's own copy is taken through the old termios call, which cannot restore a rate
// set as a number, and Qt 6.4 leaves the last rate on the port when it closes it.
QByteArray saveLine(qintptr handle) {
#ifdef Q_OS_LINUX
    QByteArray saved(sizeof(struct termios2), '\0');
    if (::ioctl(int(handle), TCGETS2, saved.data()) == 0)
        return saved;
#else
    Q_UNUSED(handle);
#endif
    return {};
}

void restoreLine(qintptr handle, const QByteArray& saved) {
#ifdef Q_OS_LINUX
    if (saved.size() == qsizetype(sizeof(struct termios2)))
        ::ioctl(int(handle), TCSETS2, saved.constData());
#else
    Q_UNUSED(handle);
    Q_UNUSED(saved);
#endif
}

bool applyLine(qintptr handle, const LineSettings& s, QString* error) {
#ifdef Q_OS_LINUX
    struct termios2 t {};
    if (::ioctl(int(handle), TCGETS2, &t) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    tcflag_t size = CS8;
    switch (s.dataBits) {
    case 5:
        size = CS5;
        break;
    case 6:
        size = CS6;
        break;
    case 7:
        size = CS7;
        break;
    default:
        break;
    }
    tcflag_t parity = 0;
    switch (s.parity) {
    case LineSettings::Parity::None:
        break;
    case LineSettings::Parity::Odd:
        parity = PARENB | PARODD;
        break;
    case LineSettings::Parity::Even:
        parity = PARENB;
        break;
    case LineSettings::Parity::Mark:
        parity = PARENB | PARODD | CMSPAR;
        break;
    }
    // Only the hang-up on close is kept as it was; every other bit is the settings' own. A rate
    // with a B-constant goes as that constant (what cfgetospeed of other programs reads), any
    // other (14400) as a number (BOTHER); the input speed follows the output speed (0).
    static constexpr std::pair<int, tcflag_t> kRates[] = {
        {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},
        {19200, B19200}, {38400, B38400}, {57600, B57600},   {115200, B115200},
        {230400, B230400}, {460800, B460800}, {921600, B921600}};
    tcflag_t rate = BOTHER;
    for (const auto& [baud, constant] : kRates)
        if (baud == s.baud)
            rate = constant;
    t.c_cflag = (t.c_cflag & HUPCL) | CLOCAL | CREAD | rate | size |
                (s.stopBits == 2 ? CSTOPB : 0) | parity;
    t.c_ispeed = t.c_ospeed = unsigned(s.baud);
    if (::ioctl(int(handle), TCSETS2, &t) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
#else
    // Other systems: QSerialPort's settings as they are.
    Q_UNUSED(handle);
    Q_UNUSED(s);
    Q_UNUSED(error);
    return true;
#endif
}

// The terminal's exclusive mode does not hold for root, and a lock file is named by the path:
// an advisory lock on the opened file holds for every path to the device and every user, so
// two programs never send on one line.
Hold holdExclusive(qintptr handle) {
    if (::flock(int(handle), LOCK_EX | LOCK_NB) == 0)
        return {true, false, {}};
    if (errno == EWOULDBLOCK)
        return {false, true, {}};
    return {false, false, QString::fromLocal8Bit(std::strerror(errno))};
}

bool keepAliveTimes(qintptr socket) {
#ifdef TCP_KEEPIDLE
    const int idle = 10, interval = 5, count = 3;
    const int fd = int(socket);
    return ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count) == 0;
#else
    Q_UNUSED(socket);
    return false;
#endif
}

} // namespace velqo::port_os
