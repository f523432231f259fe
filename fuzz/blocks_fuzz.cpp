// Block decoders: any payload (short, long, any bytes) decodes without fault, and what it
// decodes to encodes back into ranges of their fixed sizes.

#include "comm_block.h"
#include "fuzz_check.h"
#include "io_block.h"
#include "lan_block.h"
#include "rtu_block.h"
#include "server_block.h"

using namespace velqo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView payload(reinterpret_cast<const char*>(data), qsizetype(size));

    FUZZ_CHECK(encodeLan(decodeLan(payload)).size() == kLanLength);
    // A LAN block encodes back to itself when its codes are list indexes.
    if (size >= kLanLength && data[0] < kLanProtocolCount && data[1] < kLanProtocolCount)
        FUZZ_CHECK(encodeLan(decodeLan(payload)) == payload.first(kLanLength));

    const CloudRecord cloud = decodeCloud(payload);
    FUZZ_CHECK(encodeCloudHead(cloud).size() == 5 && encodeGroup(cloud).size() == 4 &&
               encodeProtocol(cloud).size() == 1);
    // The group number's 32 bits come back whole.
    if (size >= kCloudLength)
        FUZZ_CHECK(encodeGroup(cloud) == payload.sliced(9, 4));

    const NetRecord net = decodeNet(payload);
    FUZZ_CHECK(encodeNetSettings(net).size() == 19 && encodeTargets(net).size() == 12);
    if (writesTargetName(net) && targetNameFits(net))
        FUZZ_CHECK(encodeTargetName(net).size() == 60);

    const PortRecord port = decodePort(payload);
    FUZZ_CHECK(encodePorts(port).size() == 4 && encodeOptOut(port).size() == 1);

    const ServerRecord server = decodeServer(payload);
    encodeStation(server);
    encodeCounts(server);
    encodeServers(server);
    const int modes = size > 0 ? data[size - 1] : 0; // the 16进制 boxes, from the input
    PacketRecord packets = decodePackets(payload);
    packets.login.hex = modes & 1;
    packets.heartbeat.hex = modes & 2;
    packets.header.hex = modes & 4;
    packets.answer.hex = modes & 8;
    encodeApn(packets);
    FUZZ_CHECK(encodePackets(packets).size() == 104);

    FUZZ_CHECK(encodeIo(decodeIo(payload)).size() == kIoLength);
    // The RTU grid is the block: it comes back as it was, bytes 1 and 2 read as at most 1.
    const QByteArray rtu = encodeRtu(decodeRtu(payload));
    if (size >= 40 && quint8(data[1]) <= 1 && quint8(data[2]) <= 1)
        FUZZ_CHECK(rtu == payload.first(40));
    return 0;
}
