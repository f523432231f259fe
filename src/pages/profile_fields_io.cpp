// The IO page's fields: each input's channel type and range, as their list items.

#include "profile_field.h"

namespace velqo {

void addIoFields(std::vector<ProfileField>& out) {
    for (int i = 0; i < kIoInputs; ++i) {
        out.push_back(choiceField(
            QStringLiteral("io.in%1.type").arg(i),
            [i](DeviceSnapshot& s) -> int& { return s.io.type[i]; }, kIoTypeItems));
        out.push_back(choiceField(
            QStringLiteral("io.in%1.range").arg(i),
            [i](DeviceSnapshot& s) -> int& { return s.io.range[i]; }, kIoRangeItems));
    }
}

} // namespace velqo
