#pragma once

// The terminal velqo-cli writes to. Its output is UTF-8 everywhere; a Windows console shows
// bytes in its output code page (936 or 437 by default), so it is switched to 65001 for the
// run and put back at exit. console_posix.cpp and console_win.cpp.

namespace velqo::cli {

void useUtf8Console();
// System error texts (strerror's, and Qt's that carry it) in the C locale's English whatever
// the locale, for systemErrorText to show in the run's language.
void useCMessages();

} // namespace velqo::cli
