#include "pty_line.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace velqo::sim {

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
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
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
