#pragma once

// Ctrl+C and termination requests delivered on the event loop, between exchanges, so that a
// command can say what it wrote before it ends. One implementation per system:
// interrupt_signals_posix.cpp and interrupt_signals_win.cpp.

#include <QObject>

#include <functional>
#include <memory>

namespace velqo::cli {

// Calls onInterrupt on the thread that called this, once per request, for as long as the
// returned object lives. A second request while the first is handled ends the program at once.
std::unique_ptr<QObject> watchInterrupts(std::function<void()> onInterrupt);

} // namespace velqo::cli
