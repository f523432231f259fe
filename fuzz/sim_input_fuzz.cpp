// The simulator's inputs: its frame scanner over any byte stream, and its control-line parser
// over any line. No fault, and a frame it reports lies within the bytes.
//   input: [which] bytes...

#include "control.h"
#include "device.h"
#include "fuzz_check.h"
#include "scanner.h"

#include <QString>

using namespace velqo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] & 1) {
        const sim::Scan s = sim::scanFrame(bytes);
        if (s.status == sim::Scan::Status::Frame)
            FUZZ_CHECK(s.size > 0 && s.size <= bytes.size());
        const qsizetype next = sim::nextWholeFrame(bytes);
        FUZZ_CHECK(next == -1 || (next > 0 && next < bytes.size()));
        // The device takes the same stream without fault.
        sim::Device device;
        device.feed(bytes.toByteArray(), 0);
    } else {
        sim::Device device;
        sim::applyControl(device, QString::fromUtf8(bytes), 0);
    }
    return 0;
}
