#pragma once

// The in-process simulator on its own thread (so that a test can block on its pty client), and
// the test program's QCoreApplication.

#include "qt_environment.h"
#include "sim_thread.h"
#include "simulator.h"

namespace velqo::test {

using sim::SimThread;

} // namespace velqo::test
