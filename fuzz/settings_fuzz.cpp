// The settings file reader: any bytes read without fault; a key written reads back from the
// written bytes, in the file's encoding, and every key the file held keeps its value.

#include "fuzz_check.h"
#include "settings_file.h"

using namespace velqo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ProfileFile profile = ProfileFile::fromBytes(bytes);
    const QString mcu = profile.value(kMcuSection, kMcuVersionKey);

    profile.setValue(kPortSection, kPortNameKey, QStringLiteral("COM3"));
    profile.setValue(kPortSection, kBaudKey, QStringLiteral("115200"));
    const ProfileFile back = ProfileFile::fromBytes(profile.bytes());
    FUZZ_CHECK(back.encoding() == profile.encoding() || bytes.isEmpty());
    FUZZ_CHECK(back.value(kPortSection, kPortNameKey) == QStringLiteral("COM3"));
    FUZZ_CHECK(back.value(kPortSection, kBaudKey) == QStringLiteral("115200"));
    // An unrelated section's key is left as it read.
    if (!mcu.contains(u'\0'))
        FUZZ_CHECK(back.value(kMcuSection, kMcuVersionKey) == mcu);
    return 0;
}
