// A profile as a person hands it in: any bytes are read without fault, and either refused with
// at least one reason or taken. What is taken, put onto a device's values (the simulator's
// factory memory) and written as a file, reads back as a file that is taken, from the same
// source, with nothing the device would not hold.

#include "device.h"
#include "fuzz_check.h"
#include "profile.h"

#include <variant>

using namespace velqo;

namespace {

DeviceSnapshot factoryValues() {
    DeviceSnapshot s;
    for (const BlockRead& r : snapshotReads(PageSet::every()))
        r.decode(s, QByteArrayView(sim::defaultMemory(quint8(r.area))).sliced(r.offset, r.length));
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const DeviceSnapshot factory = factoryValues();
    const QByteArray json(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto read = readProfile(json);
    if (const auto* why = std::get_if<QStringList>(&read)) {
        FUZZ_CHECK(!why->isEmpty());
        return 0;
    }
    const Profile& profile = std::get<Profile>(read);
    const DeviceSnapshot values = profile.onto(factory);
    const auto again = readProfile(profileJson(values, profile.source, PageSet::every()));
    FUZZ_CHECK(std::holds_alternative<Profile>(again));
    FUZZ_CHECK(std::get<Profile>(again).source == profile.source);
    FUZZ_CHECK(differences(values, std::get<Profile>(again)).empty());
    return 0;
}
