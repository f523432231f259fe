#pragma once

// Every page's record at once, with the blocks a full query reads and the ranges the pages'
// sets write for it. The encoding is the pages' own (the *_block codecs).

#include "comm_block.h"
#include "device_identity.h"
#include "io_block.h"
#include "lan_block.h"
#include "rtu_block.h"
#include "server_block.h"

#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace velqo {

// Empty packet groups typed as hex: their bytes are written as they are, whatever the code page
// makes of them.
inline PacketRecord hexTyped() {
    PacketRecord r;
    for (PacketGroup* g : {&r.login, &r.heartbeat, &r.header, &r.answer})
        g->hex = true;
    return r;
}

// Where a list's code is written: its area and offset.
using CodeSlot = std::pair<Area, quint16>;

// The packet groups hold the bytes the device holds, every group typed as hex: how a page shows
// them is no part of a device's state, and no byte is lost to the code page.
struct DeviceSnapshot {
    CloudRecord cloud{};
    NetRecord net{};
    PortRecord port{};
    ServerRecord server{};
    PacketRecord packets = hexTyped();
    IoRecord io{};
    RtuCells rtu{};
    LanRecord lan{};
    // A code the device held that its list lacks (the record shows no selection), by where it
    // is written: written back as it was while the list has no selection.
    std::map<CodeSlot, quint8> outsideCodes{};

    bool operator==(const DeviceSnapshot&) const = default;
};

// The page registry's keys (comm, server, io, rtu, lan), in the pages' order: the start-up
// chain's, the snapshot's reads and writes and the profile's fields. A page's row there gives
// which devices have it, its table over the snapshot and its profile fields.
QStringList pageKeys();

struct ProfileField;
// Every page's profile fields, page by page in the registry's order (profile_field.h).
void addPageFields(std::vector<ProfileField>& out);

// The pages a snapshot's reads, writes and profiles cover: every page, or the pages a device
// has (each page says whether a device has it: the LAN page only a device with the LAN port).
class PageSet {
public:
    static PageSet every();
    static PageSet of(const DeviceIdentity& device);
    // page: the profile's page key (comm, server, io, rtu, lan).
    bool has(QStringView page) const;
    bool operator==(const PageSet&) const = default;

private:
    quint32 pages_ = 0; // bit i: the i-th page in the pages' order
};

// One block a full query reads.
struct BlockRead {
    const char* page; // the profile's page key: comm, server, io, rtu, lan
    Area area;
    quint16 offset;
    quint16 length;
    std::function<void(DeviceSnapshot&, QByteArrayView payload)> decode;
};

// The blocks of pages in the start-up chain's order (the pages' tables).
std::vector<BlockRead> snapshotReads(const PageSet& pages);

// One write of a set.
struct WriteRange {
    const char* page;
    Area area;
    quint16 offset;
    QByteArray bytes;

    bool operator==(const WriteRange&) const = default;
};

// Every range the pages' sets write for these values, in the pages' order (comm, server, io,
// rtu, lan), from the pages' tables.
std::vector<WriteRange> writeRanges(const DeviceSnapshot& values, const PageSet& pages);

// The ranges of wanted whose bytes differ from what the same range holds for device: a range
// that device's values would not write (the channel 1 name) counts as changed.
std::vector<WriteRange> changedRanges(const DeviceSnapshot& device, const DeviceSnapshot& wanted,
                                      const PageSet& pages);

// A list of the records and where its code is written.
struct ListSlot {
    std::function<int&(DeviceSnapshot&)> member;
    CodeSlot at;
    std::vector<quint8> codes; // the code of each item, in the list's order
    quint8 noSelection = 0;    // the code written for no selection
};

// Every list the profile's fields map, found by encoding each item (profile_field.cpp).
const std::vector<ListSlot>& listSlots();

// The ranges as the pages' codecs encode them, before the codes outside the lists are put in.
std::vector<WriteRange> encodedRanges(const DeviceSnapshot& values, const PageSet& pages);

// Packet groups as a page shows them (text or hex per group) as the snapshot holds them: the
// bytes the page's set would write, typed as hex.
PacketRecord packetsAsWritten(const PacketRecord& shown);

} // namespace velqo
