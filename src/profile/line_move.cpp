/*
 * Finds which planned writes would change the serial settings the tool is talking with, and orders
 * the set around them. What the device's ports hold comes from a snapshot or from the frames
 * exchanged; the steps are built into plain writes, and both are compared with the open line to
 * give the moves. Those moves then decide which writes go last and which lines to try afterwards.
 */
#include "line_move.h"

#include "frames.h"

#include <algorithm>

namespace velqo {

namespace {

constexpr int kBaudCodeBase = 3; // a baud code is the list index + 3

// A range at 0x0006 of 2 bytes covers address 0x0006; one of 1 byte does not, as the format code
// would be missing.
bool covers(quint16 offset, qsizetype length, quint16 address) {
    return address >= offset && address + 2 <= offset + length; // both codes
}

} // namespace

std::optional<LineSettings> lineOfCodes(quint8 baudCode, quint8 formatCode) {
    // Code 3 is index 0; a code below 3 turns negative and is refused by the next check.
    const int baud = int(baudCode) - kBaudCodeBase;
    if (baud < 0 || baud >= kBaudItems.size() || formatCode >= kFormatItems.size())
        return std::nullopt;
    return lineFromItems(kBaudItems[baud], kFormatItems[formatCode]);
}

PortLines PortLines::of(const DeviceSnapshot& s) {
    auto line = [](int baud, int format) -> std::optional<LineSettings> {
        if (baud < 0 || baud >= kBaudItems.size() || format < 0 || format >= kFormatItems.size())
            return std::nullopt;
        return lineFromItems(kBaudItems[baud], kFormatItems[format]);
    };
    PortLines p;
    p.port[0] = line(s.cloud.baud1, s.cloud.format1);
    p.port[1] = line(s.port.baud2, s.port.format2);
    p.port[2] = line(s.port.baud3, s.port.format3);
    return p;
}

void PortLines::note(QByteArrayView request, QByteArrayView reply) {
    ParamHeader h;
    if (!parseParamHeader(request, &h) || h.area != quint8(Area::Params))
        return;
    // The request's header gives offset and length in both cases, but a read's values are in the
    // reply and a write's in the request itself.
    QByteArrayView payload;
    if (h.command == quint8(Command::WriteRequest))
        payload = request.sliced(kHeaderSize);
    else if (h.command == quint8(Command::ReadRequest) && reply.size() > kHeaderSize)
        payload = reply.sliced(kHeaderSize);
    else
        return;
    payload = payload.first(std::min<qsizetype>(payload.size(), h.length));
    for (int i = 0; i < kDevicePorts; ++i)
        if (covers(h.offset, payload.size(), kPortCodeAddress[i])) {
            const qsizetype at = kPortCodeAddress[i] - h.offset;
            // A code outside the lists clears what was known of the port, so its old line is not
            // matched later.
            port[i] = lineOfCodes(quint8(payload[at]), quint8(payload[at + 1]));
        }
}

std::vector<PlannedWrite> plannedWrites(const std::vector<Step>& steps) {
    std::vector<PlannedWrite> out;
    for (const Step& step : steps) {
        const QByteArray frame = step.build ? step.build().frame : QByteArray();
        ParamHeader h;
        // The placeholder keeps one entry per step, so an index into the result is also the index
        // of the step.
        if (!parseParamHeader(frame, &h) || h.command != quint8(Command::WriteRequest))
            out.push_back({Area(0), 0, {}}); // no write: holds no move
        else
            out.push_back({Area(h.area), h.offset, frame.mid(kHeaderSize, h.length)});
    }
    return out;
}

std::vector<LineMove> lineMoves(const PortLines& device, const LineSettings& open,
                                const std::vector<PlannedWrite>& writes) {
    std::vector<LineMove> moves;
    for (int i = 0; i < kDevicePorts; ++i) {
        // A port whose settings are unknown compares unequal to the open line and is skipped as
        // well.
        if (device.port[i] != open)
            continue;
        for (const PlannedWrite& w : writes) {
            if (w.area != Area::Params || !covers(w.offset, w.bytes.size(), kPortCodeAddress[i]))
                continue;
            const qsizetype at = kPortCodeAddress[i] - w.offset;
            const auto to = lineOfCodes(quint8(w.bytes[at]), quint8(w.bytes[at + 1]));
            // Codes outside the lists, or the open line's own settings written again, make no
            // move.
            if (to && *to != open)
                moves.push_back({i + 1, open, *to, w.offset});
        }
    }
    return moves;
}

bool holdsMove(const PlannedWrite& w, const std::vector<LineMove>& moves) {
    return w.area == Area::Params && std::any_of(moves.begin(), moves.end(), [&](const LineMove& m) {
               return covers(w.offset, w.bytes.size(), kPortCodeAddress[m.port - 1]);
           });
}

std::vector<size_t> movesLast(const std::vector<PlannedWrite>& writes,
                              const std::vector<LineMove>& moves) {
    // Two passes keep each group's own order: with writes 0, 1, 2 and the move in 0, the result is
    // 1, 2, 0.
    std::vector<size_t> order;
    for (size_t i = 0; i < writes.size(); ++i)
        if (!holdsMove(writes[i], moves))
            order.push_back(i);
    for (size_t i = 0; i < writes.size(); ++i)
        if (holdsMove(writes[i], moves))
            order.push_back(i);
    return order;
}

std::vector<LineSettings> linesToFollow(const LineSettings& open,
                                        const std::vector<LineMove>& moves) {
    // Two ports moved to the same settings add only one line.
    std::vector<LineSettings> lines{open};
    for (const LineMove& m : moves)
        if (std::find(lines.begin(), lines.end(), m.to) == lines.end())
            lines.push_back(m.to);
    return lines;
}

} // namespace velqo
