// The LAN page's fields.

#include "profile_field.h"

namespace velqo {

void addLanFields(std::vector<ProfileField>& out) {
    using S = DeviceSnapshot;
    out.insert(
        out.end(),
        {
            ipv4Field("lan.own_ip", [](S& s) -> QString& { return s.lan.ownIp; }),
            ipv4Field("lan.mask", [](S& s) -> QString& { return s.lan.mask; }),
            ipv4Field("lan.gateway", [](S& s) -> QString& { return s.lan.gateway; }),
            choiceField(
                "lan.channel1.protocol", [](S& s) -> int& { return s.lan.protocol1; },
                kLanProtocolItems),
            ipv4Field("lan.channel1.target", [](S& s) -> QString& { return s.lan.targetIp1; }),
            numberField(
                "lan.channel1.port", [](S& s) -> QString& { return s.lan.port1; }, 0, kPortMax),
            choiceField(
                "lan.channel2.protocol", [](S& s) -> int& { return s.lan.protocol2; },
                kLanProtocolItems),
            ipv4Field("lan.channel2.target", [](S& s) -> QString& { return s.lan.targetIp2; }),
            numberField(
                "lan.channel2.port", [](S& s) -> QString& { return s.lan.port2; }, 0, kPortMax),
        });
}

} // namespace velqo
