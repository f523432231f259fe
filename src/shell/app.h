#pragma once

namespace velqo {

// Application start: parses the command line, optionally starts the simulated device, runs the
// main window until it ends.
class CVelqoApp {
public:
    int run(int argc, char** argv);
};

} // namespace velqo
