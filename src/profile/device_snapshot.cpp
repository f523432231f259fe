/*
 * Lists the blocks to read from a device with the decoder for each, and turns a snapshot back into
 * the byte ranges to write. Reading also keeps, by area and address, the raw code of a list field
 * whose value has no entry in its list. Writing encodes the whole snapshot first and then puts
 * those codes back, so a set does not replace a value that could not be shown. Two snapshots are
 * compared by these final ranges.
 */
#include "device_snapshot.h"

#include <algorithm>

namespace velqo {

namespace {

// Keeps the codes of the lists in this block whose record shows no selection. The payload may
// run on past the block (the rest of the receive buffer): only length bytes are the block's.
void keepCodes(DeviceSnapshot& s, Area area, quint16 offset, quint16 length,
               QByteArrayView payload) {
    // For example, offset 0x10 and length 4 with a payload of 32 bytes give end 0x14, and a
    // payload of only 2 bytes gives 0x12, so the index into payload below stays inside both.
    const qsizetype end = offset + std::min<qsizetype>(length, payload.size());
    for (const ListSlot& l : listSlots()) {
        if (l.at.first != area || l.at.second < offset || l.at.second >= end)
            continue;
        // A listed value drops the code kept from an earlier read of the same address, which would
        // otherwise linger in the snapshot.
        const int index = l.member(s);
        if (index >= 0 && index < int(l.codes.size()))
            s.outsideCodes.erase(l.at);
        else
            s.outsideCodes[l.at] = quint8(payload[l.at.second - offset]);
    }
}

} // namespace

std::vector<BlockRead> snapshotReads(bool lan) {
    // Each decoder fills its own part of the snapshot. keepCodes comes after the decode because it
    // looks at the list indexes the decode has just set.
    std::vector<BlockRead> reads{
        {"comm", kCommArea, kCloudOffset, kCloudLength,
         [](DeviceSnapshot& s, QByteArrayView p) {
             s.cloud = decodeCloud(p);
             keepCodes(s, kCommArea, kCloudOffset, kCloudLength, p);
         }},
        {"comm", kCommArea, kNetOffset, kNetLength,
         [](DeviceSnapshot& s, QByteArrayView p) {
             s.net = decodeNet(p);
             keepCodes(s, kCommArea, kNetOffset, kNetLength, p);
         }},
        {"comm", kCommArea, kPortOffset, kPortLength,
         [](DeviceSnapshot& s, QByteArrayView p) {
             s.port = decodePort(p);
             keepCodes(s, kCommArea, kPortOffset, kPortLength, p);
         }},
        {"server", kServerArea, kServerQ1Offset, kServerQ1Length,
         [](DeviceSnapshot& s, QByteArrayView p) { s.server = decodeServer(p); }},
        {"server", kServerArea, kServerQ2Offset, kServerQ2Length,
         [](DeviceSnapshot& s, QByteArrayView p) { s.packets = decodePackets(p, kAllHex); }},
        {"io", kIoArea, kIoOffset, kIoLength,
         [](DeviceSnapshot& s, QByteArrayView p) {
             s.io = decodeIo(p);
             keepCodes(s, kIoArea, kIoOffset, kIoLength, p);
         }},
        {"rtu", kRtuArea, kRtuOffset, kRtuLength,
         [](DeviceSnapshot& s, QByteArrayView p) { s.rtu = decodeRtu(p); }},
    };
    // Without lan the block is not asked for, and s.lan is left as it was.
    if (lan)
        reads.push_back(
            {"lan", kLanArea, kLanOffset, kLanLength, [](DeviceSnapshot& s, QByteArrayView p) {
                 s.lan = decodeLan(p);
                 keepCodes(s, kLanArea, kLanOffset, kLanLength, p);
             }});
    return reads;
}

// The encoders' bytes as they are, with no kept code put back yet; writeRanges does that on top of
// this.
std::vector<WriteRange> encodedRanges(const DeviceSnapshot& v, bool lan) {
    std::vector<WriteRange> out{
        {"comm", kCommArea, kCloudHeadOffset, encodeCloudHead(v.cloud)},
        {"comm", kCommArea, kGroupOffset, encodeGroup(v.cloud)},
        {"comm", kCommArea, kProtocolOffset, encodeProtocol(v.cloud)},
        {"comm", kCommArea, kNetSetOffset, encodeNetSettings(v.net)},
        {"comm", kCommArea, kTargetsOffset, encodeTargets(v.net)},
    };
    // The range is left out, not sent empty, when there is no name to write, so the device's bytes
    // there are not touched.
    if (writesTargetName(v.net))
        out.push_back({"comm", kCommArea, kTargetNameOffset, encodeTargetName(v.net)});
    out.insert(out.end(), {
                              {"comm", kCommArea, kPortsOffset, encodePorts(v.port)},
                              {"comm", kCommArea, kOptOutOffset, encodeOptOut(v.port)},
                              {"server", kServerArea, kStationOffset, encodeStation(v.server)},
                              {"server", kServerArea, kCountsOffset, encodeCounts(v.server)},
                              {"server", kServerArea, kServersOffset, encodeServers(v.server)},
                              {"server", kServerArea, kApnOffset, encodeApn(v.packets)},
                              {"server", kServerArea, kPacketsOffset, encodePackets(v.packets)},
                              {"io", kIoArea, kIoOffset, encodeIo(v.io)},
                              {"rtu", kRtuArea, kRtuOffset, encodeRtu(v.rtu)},
                          });
    if (lan)
        out.push_back({"lan", kLanArea, kLanOffset, encodeLan(v.lan)});
    return out;
}

std::vector<WriteRange> writeRanges(const DeviceSnapshot& v, bool lan) {
    std::vector<WriteRange> out = encodedRanges(v, lan);
    if (v.outsideCodes.empty())
        return out;
    for (const ListSlot& l : listSlots()) {
        const auto code = v.outsideCodes.find(l.at);
        const int index = l.member(const_cast<DeviceSnapshot&>(v)); // names a member only
        // A valid index means the snapshot now has a listed value there, and that choice wins over
        // the kept code.
        if (code == v.outsideCodes.end() || (index >= 0 && index < int(l.codes.size())))
            continue;
        // Only a range that contains the address is patched: address 0x12 in a range at 0x10 is
        // its byte 2.
        for (WriteRange& w : out)
            if (w.area == l.at.first && l.at.second >= w.offset &&
                l.at.second < w.offset + w.bytes.size())
                w.bytes[l.at.second - w.offset] = char(code->second);
    }
    return out;
}

std::vector<WriteRange> changedRanges(const DeviceSnapshot& device, const DeviceSnapshot& wanted,
                                      bool lan) {
    // Both sides go through the same encoding and are compared range by range: one changed field
    // sends its whole range, and equal snapshots give an empty list. A range that only the wanted
    // side has counts as changed.
    const std::vector<WriteRange> now = writeRanges(device, lan);
    std::vector<WriteRange> out;
    for (const WriteRange& w : writeRanges(wanted, lan)) {
        if (std::find(now.begin(), now.end(), w) == now.end())
            out.push_back(w);
    }
    return out;
}

// Encodes the record and decodes it again with kAllHex, as snapshotReads does for this block, so
// the result can be compared with a record read from the device.
PacketRecord packetsInHexForm(const PacketRecord& shown) {
    // Q2 as the page's set would leave it: the APN range at 0, the packet range after it.
    QByteArray q2(kServerQ2Length, '\0');
    const QByteArray apn = encodeApn(shown);
    const QByteArray packets = encodePackets(shown);
    std::copy(apn.begin(), apn.end(), q2.begin());
    // The range's offset is an address in the area; taking off the block's start gives the
    // position in q2.
    std::copy(packets.begin(), packets.end(), q2.begin() + (kPacketsOffset - kServerQ2Offset));
    return decodePackets(q2, kAllHex);
}

} // namespace velqo
