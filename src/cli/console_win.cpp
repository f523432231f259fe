#include "console.h"

#include <cstdlib>

#include <windows.h>

namespace velqo::cli {

namespace {

UINT savedOutput = 0;
UINT savedInput = 0;

void restore() {
    if (savedOutput)
        SetConsoleOutputCP(savedOutput);
    if (savedInput)
        SetConsoleCP(savedInput);
}

} // namespace

// Without a console (output to a file or a pipe) the code pages do not apply and stay as
// they are: the bytes are UTF-8 either way.
void useUtf8Console() {
    if (!GetConsoleWindow())
        return;
    savedOutput = GetConsoleOutputCP();
    savedInput = GetConsoleCP();
    if (savedOutput == CP_UTF8 && savedInput == CP_UTF8)
        return;
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
    std::atexit(restore);
}

// The C runtime's strerror texts are English in every Windows language.
void useCMessages() {}

} // namespace velqo::cli
