#pragma once

// Speed, stop bits and what is left of the parity on a pty, through termios2 so that rates
// outside the B-constants (14400) read and set as plain numbers. Kept apart: <asm/termbits.h>
// clashes with <termios.h>. On the master these reach the slave's settings, which the tool
// sets. Of the parity a pty keeps PARODD and CMSPAR (the kernel clears PARENB): odd
// (PARODD), mark (PARODD | CMSPAR) and space (CMSPAR) can be told apart, none and even cannot.

namespace velqo::sim {

struct PtyLine {
    int baud = 0;
    int stopBits = 0;
    bool parOdd = false; // PARODD
    bool cmspar = false; // CMSPAR
};

bool readPtyLine(int fd, PtyLine* out);
bool writePtyLine(int fd, const PtyLine& line);

} // namespace velqo::sim
