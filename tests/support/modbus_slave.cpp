/*
 * Plays a Modbus RTU station on the master side of a pseudo-terminal, while a client opens the
 * other side like a serial port. start() opens the pty, gives its master descriptor to libmodbus,
 * fills the tables and only then launches the thread, which polls, receives and replies until the
 * destructor sets the stop flag. That thread and map() share the tables under one mutex.
 */
#include "modbus_slave.h"

#include <modbus.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace velqo::test {

namespace {

// Turns off echo and byte translation on the terminal. Frames are binary, and without this a 0x0D
// byte could arrive as 0x0A and break the CRC.
void makeRaw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        tcsetattr(fd, TCSANOW, &t);
    }
}

modbus_mapping_t* asMapping(void* p) {
    return static_cast<modbus_mapping_t*>(p);
}

} // namespace

// The thread is joined first because serve() uses the context, the tables and the master
// descriptor until it returns. Each resource is checked, so this also cleans up after a start()
// that failed halfway.
ModbusSlave::~ModbusSlave() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (mapping_)
        modbus_mapping_free(asMapping(mapping_));
    if (ctx_)
        modbus_free(static_cast<modbus_t*>(ctx_)); // the pty is closed below, not by libmodbus
    if (heldSlave_ >= 0)
        ::close(heldSlave_);
    if (master_ >= 0)
        ::close(master_);
}

bool ModbusSlave::start(int station, const Map& initial, std::string* error) {
    auto fail = [&](const char* what) {
        *error = std::string(what) + ": " + std::strerror(errno);
        return false;
    };
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0)
        return fail("posix_openpt");
    char name[128];
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name, sizeof name) != 0)
        return fail("pty");
    path_ = name;
    makeRaw(master_);
    heldSlave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (heldSlave_ < 0)
        return fail("open slave");

    // No modbus_connect() follows, so the name and line settings are only stored in the context;
    // traffic runs over the descriptor set below.
    modbus_t* ctx = modbus_new_rtu(name, 115200, 'N', 8, 1);
    if (!ctx)
        return fail("modbus_new_rtu");
    ctx_ = ctx;
    // libmodbus serves the master side; the client opens the slave path.
    if (modbus_set_slave(ctx, station) != 0 || modbus_set_socket(ctx, master_) != 0)
        return fail("modbus_set_slave");
    // Register tables are indexed from their start address: a read of 0x7532 returns
    // tab_input_registers[2].
    modbus_mapping_t* m = modbus_mapping_new_start_address(
        0, int(initial.coils.size()), 0, int(initial.discreteInputs.size()), kHoldingRegisterStart,
        int(initial.holdingRegisters.size()), kInputRegisterStart,
        int(initial.inputRegisters.size()));
    if (!m)
        return fail("modbus_mapping_new_start_address");
    mapping_ = m;
    std::copy(initial.coils.begin(), initial.coils.end(), m->tab_bits);
    std::copy(initial.discreteInputs.begin(), initial.discreteInputs.end(), m->tab_input_bits);
    std::copy(initial.inputRegisters.begin(), initial.inputRegisters.end(), m->tab_input_registers);
    std::copy(initial.holdingRegisters.begin(), initial.holdingRegisters.end(), m->tab_registers);
    thread_ = std::thread([this] { serve(); });
    return true;
}

// Call only after start() has succeeded, since mapping_ is null until then.
ModbusSlave::Map ModbusSlave::map() const {
    std::lock_guard<std::mutex> g(lock_);
    Map out;
    const modbus_mapping_t* m = asMapping(mapping_);
    std::copy(m->tab_bits, m->tab_bits + out.coils.size(), out.coils.begin());
    std::copy(m->tab_input_bits, m->tab_input_bits + out.discreteInputs.size(),
              out.discreteInputs.begin());
    std::copy(m->tab_input_registers, m->tab_input_registers + out.inputRegisters.size(),
              out.inputRegisters.begin());
    std::copy(m->tab_registers, m->tab_registers + out.holdingRegisters.size(),
              out.holdingRegisters.begin());
    return out;
}

void ModbusSlave::serve() {
    modbus_t* ctx = static_cast<modbus_t*>(ctx_);
    uint8_t request[MODBUS_RTU_MAX_ADU_LENGTH];
    while (!stop_) {
        // The 50 ms timeout lets an idle thread notice stop_ soon.
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN))
            continue;
        // 0: a request for another station, ignored; below 0: a broken frame, dropped.
        const int n = modbus_receive(ctx, request);
        if (n > 0) {
            // modbus_reply() both applies a write and answers it, so map() sees a request either
            // wholly applied or not at all.
            std::lock_guard<std::mutex> g(lock_);
            modbus_reply(ctx, request, n, asMapping(mapping_));
        } else if (n < 0) {
            modbus_flush(ctx);
        }
    }
}

} // namespace velqo::test
