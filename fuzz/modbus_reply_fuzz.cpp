// The debug page's Modbus replies: an accepted reply of any kind is the device's reply byte for
// byte (its prefix, its size and its CRC), and what the page reads from it never faults.
//   input: [mode] [kind] bytes...

#include "crc.h"
#include "debug_modbus.h"
#include "engine.h"
#include "fuzz_check.h"

using namespace velqo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const quint8 station = 7;
    Request request;
    switch (data[1] % 6) {
    case 0: request = relayRequest(station, data[1] % 8, data[0] & 2); break;
    case 1: request = readRelaysRequest(station); break;
    case 2: request = readInputsRequest(station); break;
    case 3: request = readAnalogueRequest(station); break;
    case 4: request = readClockRequest(station); break;
    default: request = setClockRequest(station, ClockFields{2024, 12, 31, 23, 59, 59}); break;
    }
    QByteArray rx(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    if (data[0] & 1) { // fixed up: prefix, size and CRC right, the data the fuzzer's
        rx.resize(request.replySize - kCrcSize, '\0');
        rx.replace(0, request.replyPrefix.size(), request.replyPrefix);
        rx = withCrc(rx);
    }
    QByteArray buffer(kRxFrameSize, '\0');
    buffer.replace(0, qMin<qsizetype>(rx.size(), kRxFrameSize), rx.left(kRxFrameSize));
    relayStates(rx);
    inputStates(rx);
    analogueValues(rx);
    clockFields(rx);
    if (!acceptReply(request, buffer, rx.size()))
        return 0;
    FUZZ_CHECK(rx.size() == request.replySize);
    FUZZ_CHECK(rx.startsWith(request.replyPrefix));
    FUZZ_CHECK(withCrc(rx.chopped(kCrcSize)) == rx);
    return 0;
}
