#include "pty_line.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace velqo::sim {

namespace {

// A rate a serial driver has a constant for is set with it, as a driver reports it: programs
// that read c_cflag alone (wine's serial driver, for one) know only these. Other rates
// (14400) go as a number.
unsigned rateConstant(int baud) {
    struct Rate {
        int baud;
        unsigned constant;
    };
    static constexpr Rate kRates[] = {
        {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
        {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},
        {38400, B38400},   {57600, B57600},   {115200, B115200}, {230400, B230400},
        {460800, B460800}, {921600, B921600},
    };
    for (const Rate& r : kRates)
        if (r.baud == baud)
            return r.constant;
    return BOTHER;
}

} // namespace

bool readPtyLine(int fd, PtyLine* out) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    out->baud = int(t.c_ospeed);
    out->stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    out->parOdd = (t.c_cflag & PARODD) != 0;
    out->cmspar = (t.c_cflag & CMSPAR) != 0;
    return true;
}

bool writePtyLine(int fd, const PtyLine& line) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    const unsigned constant = rateConstant(line.baud);
    t.c_cflag |= constant | (constant << IBSHIFT);
    t.c_ospeed = t.c_ispeed = unsigned(line.baud);
    if (line.stopBits == 2)
        t.c_cflag |= CSTOPB;
    else
        t.c_cflag &= ~CSTOPB;
    t.c_cflag &= ~(PARODD | CMSPAR);
    t.c_cflag |= (line.parOdd ? PARODD : 0) | (line.cmspar ? CMSPAR : 0);
    return ioctl(fd, TCSETS2, &t) == 0;
}

} // namespace velqo::sim
