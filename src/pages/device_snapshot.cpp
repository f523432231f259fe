/*
 * Treats all the pages' records as one snapshot, driven by the same block tables the pages use.
 * Reading decodes each block into its page's record and remembers list codes the record cannot
 * express; writing encodes the records and puts those codes back. The registry rows tie a page's
 * key to its table, its device condition and its profile fields, and a row's position is also its
 * bit in a PageSet. Ranges for two snapshots can then be compared to find what a set has to send.
 */
#include "device_snapshot.h"
#include "profile_field.h"

#include <algorithm>

namespace velqo {

namespace {

// Keeps the codes of the lists in this block whose record shows no selection. The payload may
// run on past the block (the rest of the receive buffer): only length bytes are the block's.
void keepCodes(DeviceSnapshot& s, Area area, quint16 offset, quint16 length,
               QByteArrayView payload) {
    // A short payload shrinks the window, so no byte past it is read. With offset 0x0107, length
    // 16 and 8 payload bytes, end is 0x010F and a slot at 0x010F is skipped, keeping any code
    // remembered for it earlier.
    const qsizetype end = offset + std::min<qsizetype>(length, payload.size());
    for (const ListSlot& l : listSlots()) {
        if (l.at.first != area || l.at.second < offset || l.at.second >= end)
            continue;
        // The index comes from the record already stored in s, so the decoded record must be put
        // back before this runs. A valid index erases the remembered code, because a later read
        // may find a listed code where an unlisted one stood before.
        const int index = l.member(s);
        if (index >= 0 && index < int(l.codes.size()))
            s.outsideCodes.erase(l.at);
        else
            s.outsideCodes[l.at] = quint8(payload[l.at.second - offset]);
    }
}

// A page's table over the snapshot: the page's record is taken from the snapshot and put back.
template <class R> struct PageOfSnapshot {
    const char* page;
    const BlockTable<R>& table;
    R (*get)(const DeviceSnapshot&);
    void (*put)(DeviceSnapshot&, const R&);

    // The lambda copies the function pointers and block bounds it needs, so a BlockRead does not
    // refer back to this object or to the loop's table row.
    void reads(std::vector<BlockRead>& out) const {
        for (const TableRead<R>& r : table.reads)
            out.push_back(
                {page, r.area, r.offset, r.length,
                 [get = get, put = put, decode = r.decode, area = r.area, offset = r.offset,
                  length = r.length](DeviceSnapshot& s, QByteArrayView p) {
                     // Decoding starts from the record already in the snapshot, not a blank one: a
                     // page such as comm has several reads, and each must leave the parts filled
                     // by the others intact.
                     R record = get(s);
                     decode(record, p);
                     put(s, record);
                     keepCodes(s, area, offset, length, p);
                 }});
    }
    void writes(const DeviceSnapshot& s, std::vector<WriteRange>& out) const {
        const R record = get(s);
        // The table decides per record whether a range is sent at all, so the number of ranges can
        // differ between two snapshots of the same device.
        for (const TableWrite<R>& w : table.writes)
            if (w.writes(record))
                out.push_back({page, w.area, w.offset, w.encode(record)});
    }
};

const PageOfSnapshot<CommRecord> kComm{"comm", kCommTable,
                                       [](const DeviceSnapshot& s) {
                                           return CommRecord{s.cloud, s.net, s.port};
                                       },
                                       [](DeviceSnapshot& s, const CommRecord& r) {
                                           s.cloud = r.cloud;
                                           s.net = r.net;
                                           s.port = r.port;
                                       }};
// The snapshot's packet groups are typed as hex, and Q2 keeps them so.
const PageOfSnapshot<ServerPageRecord> kServer{"server", kServerTable,
                                               [](const DeviceSnapshot& s) {
                                                   return ServerPageRecord{s.server, s.packets};
                                               },
                                               [](DeviceSnapshot& s, const ServerPageRecord& r) {
                                                   s.server = r.server;
                                                   s.packets = r.packets;
                                               }};
const PageOfSnapshot<IoRecord> kIo{"io", kIoTable, [](const DeviceSnapshot& s) { return s.io; },
                                   [](DeviceSnapshot& s, const IoRecord& r) { s.io = r; }};
const PageOfSnapshot<RtuCells> kRtu{"rtu", kRtuTable, [](const DeviceSnapshot& s) { return s.rtu; },
                                    [](DeviceSnapshot& s, const RtuCells& r) { s.rtu = r; }};
const PageOfSnapshot<LanRecord> kLan{"lan", kLanTable,
                                     [](const DeviceSnapshot& s) { return s.lan; },
                                     [](DeviceSnapshot& s, const LanRecord& r) { s.lan = r; }};

// A row of the page registry: the page's key, whether a device has it (none: every device),
// its table over the snapshot and its profile fields.
struct SnapshotPage {
    const char* key;
    bool (*present)(const DeviceIdentity&);
    void (*reads)(std::vector<BlockRead>& out);
    void (*writes)(const DeviceSnapshot& s, std::vector<WriteRange>& out);
    void (*fields)(std::vector<ProfileField>& out);
};

// A captureless lambda converts to the plain function pointers the registry rows hold. The page is
// therefore a template argument by reference instead of a capture.
template <const auto& page> constexpr auto readsOf = [](std::vector<BlockRead>& out) {
    page.reads(out);
};
template <const auto& page> constexpr auto writesOf = [](const DeviceSnapshot& s,
                                                         std::vector<WriteRange>& out) {
    page.writes(s, out);
};

// The page registry, in the pages' order, which is the start-up chain's.
const SnapshotPage kPages[] = {
    {"comm", nullptr, readsOf<kComm>, writesOf<kComm>, addCommFields},
    {"server", nullptr, readsOf<kServer>, writesOf<kServer>, addServerFields},
    {"io", nullptr, readsOf<kIo>, writesOf<kIo>, addIoFields},
    {"rtu", nullptr, readsOf<kRtu>, writesOf<kRtu>, addRtuFields},
    {"lan", hasLanPort, readsOf<kLan>, writesOf<kLan>, addLanFields},
};
static_assert(std::size(kPages) <= 32);

} // namespace

QStringList pageKeys() {
    QStringList keys;
    for (const SnapshotPage& p : kPages)
        keys << QString::fromLatin1(p.key);
    return keys;
}

void addPageFields(std::vector<ProfileField>& out) {
    for (const SnapshotPage& p : kPages)
        p.fields(out);
}

PageSet PageSet::every() {
    PageSet set;
    // With five rows this is (1 << 5) - 1 = 31, which sets bits 0 to 4.
    set.pages_ = (1u << std::size(kPages)) - 1;
    return set;
}

PageSet PageSet::of(const DeviceIdentity& device) {
    PageSet set;
    // A row without a condition is taken for each device. For a device that is not an M12 the lan
    // row, bit 4, stays clear and the set is 15.
    for (size_t i = 0; i < std::size(kPages); ++i)
        if (!kPages[i].present || kPages[i].present(device))
            set.pages_ |= 1u << i;
    return set;
}

// A key that matches no row gives false, so a misspelt page name reads as a page the set lacks.
bool PageSet::has(QStringView page) const {
    for (size_t i = 0; i < std::size(kPages); ++i)
        if (page == QLatin1String(kPages[i].key))
            return pages_ >> i & 1u;
    return false;
}

std::vector<BlockRead> snapshotReads(const PageSet& pages) {
    std::vector<BlockRead> reads;
    for (size_t i = 0; i < std::size(kPages); ++i)
        if (pages.has(QString::fromLatin1(kPages[i].key)))
            kPages[i].reads(reads);
    return reads;
}

std::vector<WriteRange> encodedRanges(const DeviceSnapshot& v, const PageSet& pages) {
    std::vector<WriteRange> out;
    for (size_t i = 0; i < std::size(kPages); ++i)
        if (pages.has(QString::fromLatin1(kPages[i].key)))
            kPages[i].writes(v, out);
    return out;
}

// Works on the encoded ranges because a record without a selection has already lost the device's
// own code there; only the remembered byte can restore it.
std::vector<WriteRange> writeRanges(const DeviceSnapshot& v, const PageSet& pages) {
    std::vector<WriteRange> out = encodedRanges(v, pages);
    if (v.outsideCodes.empty())
        return out;
    for (const ListSlot& l : listSlots()) {
        const auto code = v.outsideCodes.find(l.at);
        const int index = l.member(const_cast<DeviceSnapshot&>(v)); // names a member only
        // Once a list has a valid selection, the encoded byte stands and the remembered code is
        // ignored, even if it is still in the map. That lets a newly chosen item replace an
        // unlisted code.
        if (code == v.outsideCodes.end() || (index >= 0 && index < int(l.codes.size())))
            continue;
        // The slot's position is a device offset, so the range's start is subtracted: a slot at
        // 0x010F in a range starting at 0x0107 replaces byte 8. If no range covers the slot,
        // nothing is added for it.
        for (WriteRange& w : out)
            if (w.area == l.at.first && l.at.second >= w.offset &&
                l.at.second < w.offset + w.bytes.size())
                w.bytes[l.at.second - w.offset] = char(code->second);
    }
    return out;
}

std::vector<WriteRange> changedRanges(const DeviceSnapshot& device, const DeviceSnapshot& wanted,
                                      const PageSet& pages) {
    // Both sides go through writeRanges, so an unlisted code kept in both snapshots compares equal
    // and causes no write. A range counts as unchanged only when page, area, offset and bytes all
    // match, and one differing byte returns the whole range. Ranges that only device would write
    // are not reported.
    const std::vector<WriteRange> now = writeRanges(device, pages);
    std::vector<WriteRange> out;
    for (const WriteRange& w : writeRanges(wanted, pages)) {
        if (std::find(now.begin(), now.end(), w) == now.end())
            out.push_back(w);
    }
    return out;
}

PacketRecord packetsAsWritten(const PacketRecord& shown) {
    // Q2 as the page's set would leave it: the APN range at 0, the packet range after it.
    QByteArray q2(kServerQ2Length, '\0');
    // Encoding and then decoding turns text groups into the bytes they stand for, the form a block
    // read from the device would give.
    const QByteArray apn = encodeApn(shown);
    const QByteArray packets = encodePackets(shown);
    std::copy(apn.begin(), apn.end(), q2.begin());
    // The packet offset is a device address while q2 starts at kServerQ2Offset, hence the
    // subtraction. std::copy checks no bounds, so kServerQ2Length must cover both ranges.
    std::copy(packets.begin(), packets.end(), q2.begin() + (kPacketsOffset - kServerQ2Offset));
    return typedAs(decodePackets(q2), hexTyped());
}

} // namespace velqo
