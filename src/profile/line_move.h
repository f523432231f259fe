#pragma once

// A write that moves the line the tool talks on. The PC is on the device's serial port whose
// baud rate and format are the open line; when a write gives that port other settings, the
// device changes its line once it has answered that write, and every later write of the same
// set would be lost. Such a set writes the range holding them last, then follows the device.
//
// The ports' settings in area 01: port 1 baud code 0x0006, format code 0x0007 (the cloud
// block's head); port 2 0x0140/0x0141, port 3 0x0142/0x0143 (the port block). A baud code is
// the baud list's index + 3, a format code the format list's index.

#include "device_snapshot.h"
#include "engine.h"
#include "line_settings.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace velqo {

inline constexpr int kDevicePorts = 3;
// Where each port's baud code lies (its format code follows it).
inline constexpr quint16 kPortCodeAddress[kDevicePorts] = {kCloudHeadOffset, kPortsOffset,
                                                          kPortsOffset + 2};

// The settings of a baud code and a format code; none for a code outside the lists.
std::optional<LineSettings> lineOfCodes(quint8 baudCode, quint8 formatCode);

// What the device holds for its ports as far as the accepted frames showed it: none for a port
// never seen (or holding a code outside the lists).
struct PortLines {
    std::array<std::optional<LineSettings>, kDevicePorts> port{};

    static PortLines of(const DeviceSnapshot& s);
    // An accepted exchange: a read reply or a write request of area 01 that covers a port's
    // two codes sets what that port holds.
    void note(QByteArrayView request, QByteArrayView reply);
};

struct LineMove {
    int port = 0;        // 1..3
    LineSettings from;   // the open line
    LineSettings to;     // what the write gives the port
    quint16 offset = 0;  // the range that holds them (area 01)
    bool operator==(const LineMove&) const = default;
};

// A write as it goes out.
struct PlannedWrite {
    Area area;
    quint16 offset;
    QByteArray bytes;
};

// The write requests of an exchange's steps as they would go out now (each step built once).
std::vector<PlannedWrite> plannedWrites(const std::vector<Step>& steps);

// The moves the writes make: each port that holds the open line and that a write gives other
// (listed) settings. Several ports may hold the open line; the PC is on one of them.
std::vector<LineMove> lineMoves(const PortLines& device, const LineSettings& open,
                                const std::vector<PlannedWrite>& writes);
// Whether the write holds one of the moves' settings.
bool holdsMove(const PlannedWrite& w, const std::vector<LineMove>& moves);
// The writes' order with those holding a move last, each group in its own order: the indexes.
std::vector<size_t> movesLast(const std::vector<PlannedWrite>& writes,
                              const std::vector<LineMove>& moves);
// The lines to try after the writes, in order: the open line, then each move's new line once.
std::vector<LineSettings> linesToFollow(const LineSettings& open,
                                        const std::vector<LineMove>& moves);

} // namespace velqo
