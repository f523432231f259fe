// The packet text codec: any text scans without fault into at most capacity bytes, and bytes
// shown as hex text read back as the same bytes.
//   input: [capacity] bytes...  (the bytes also as UTF-8 text)

#include "fuzz_check.h"
#include "packet_text.h"

#include <QString>

using namespace velqo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int capacity = data[0];
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QByteArray scanned = HexTextToBytes(QString::fromUtf8(bytes), capacity);
    FUZZ_CHECK(scanned.size() <= capacity);
    const QString shown = BytesToHexText(bytes);
    FUZZ_CHECK(HexTextToBytes(shown, int(bytes.size())) == bytes);
    return 0;
}
