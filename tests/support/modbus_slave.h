#pragma once

// A Modbus RTU slave built on libmodbus, on a pseudo-terminal it creates: a peer the tool has
// never seen, serving the device's live-I/O map. It runs on a thread of its own; the map can be
// read (and is changed only by requests) while it runs.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace velqo::test {

class ModbusSlave {
public:
    struct Map {
        std::array<uint8_t, 8> coils{};             // 0..7
        std::array<uint8_t, 16> discreteInputs{};   // 0..15
        std::array<uint16_t, 16> inputRegisters{};  // 0x7530..
        std::array<uint16_t, 8> holdingRegisters{}; // 0x2710..
    };
    static constexpr int kInputRegisterStart = 0x7530;
    static constexpr int kHoldingRegisterStart = 0x2710;

    ModbusSlave() = default;
    ~ModbusSlave(); // stops the thread, closes the pty
    ModbusSlave(const ModbusSlave&) = delete;
    ModbusSlave& operator=(const ModbusSlave&) = delete;

    // Opens the pty and serves station with initial; false with a reason on failure.
    bool start(int station, const Map& initial, std::string* error);
    // The pty path a client opens.
    std::string path() const { return path_; }
    Map map() const;

private:
    void serve();

    void* ctx_ = nullptr;     // modbus_t
    void* mapping_ = nullptr; // modbus_mapping_t
    int master_ = -1;
    int heldSlave_ = -1; // keeps the pty from hanging up between clients
    std::string path_;
    mutable std::mutex lock_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace velqo::test
