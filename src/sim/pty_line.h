#pragma once

// Speed and stop bits of a pty, through termios2 so that rates outside the B-constants
// (14400) read and set as plain numbers. Kept apart: <asm/termbits.h> clashes with
// <termios.h>. On the master these reach the slave's settings, which the tool sets.

namespace velqo::sim {

struct PtyLine {
    int baud = 0;
    int stopBits = 0;
};

bool readPtyLine(int fd, PtyLine* out);
bool writePtyLine(int fd, const PtyLine& line);

} // namespace velqo::sim
