// The communication page's fields.

#include "profile_field.h"
#include "text.h"

namespace velqo {

namespace {

// Channel 1's target: a dotted address, or a host name the device dials (at most 59 bytes).
// The address 0.0.0.0 reads back as no name.
ProfileField target1Field() {
    return {
        QStringLiteral("comm.channel1.target"),
        [](const DeviceSnapshot& s) { return QJsonValue(s.net.target1); },
        [](DeviceSnapshot& s, const QJsonValue& v, const QJsonObject&) -> std::optional<QString> {
            if (!v.isString())
                return reasons::notString(v);
            const QString text = v.toString();
            if (const auto addr = parseDottedQuad(text)) {
                s.net.target1 = *addr == 0 ? QString() : dottedText(*addr);
                return std::nullopt;
            }
            if (!encodable(text))
                return reasons::notEncodable();
            const int bytes = int(toAnsi(text).size());
            if (bytes > kTargetNameCapacity)
                return reasons::tooLong(bytes, kTargetNameCapacity);
            s.net.target1 = text;
            return std::nullopt;
        }};
}

} // namespace

void addCommFields(std::vector<ProfileField>& out) {
    using S = DeviceSnapshot;
    out.insert(
        out.end(),
        {
            choiceField(
                "comm.port1.baud", [](S& s) -> int& { return s.cloud.baud1; }, kBaudItems, true),
            choiceField(
                "comm.port1.format", [](S& s) -> int& { return s.cloud.format1; }, kFormatItems),
            choiceField(
                "comm.port2.baud", [](S& s) -> int& { return s.port.baud2; }, kBaudItems, true),
            choiceField(
                "comm.port2.format", [](S& s) -> int& { return s.port.format2; }, kFormatItems),
            choiceField(
                "comm.port3.baud", [](S& s) -> int& { return s.port.baud3; }, kBaudItems, true),
            choiceField(
                "comm.port3.format", [](S& s) -> int& { return s.port.format3; }, kFormatItems),
            // The station number and the network protocol are one value each on the device, shown
            // on this page and the server page alike: either path writes both records.
            mirrored(numberField(
                         "comm.station", [](S& s) -> QString& { return s.cloud.station; }, 0,
                         kStationMax),
                     [](S& s) { s.server.station = s.cloud.station; }),
            flagField("comm.cloud_server", [](S& s) -> bool& { return s.cloud.cloudServer; }),
            numberField(
                "comm.group", [](S& s) -> QString& { return s.cloud.group; }, 0, kGroupMax),
            mirrored(tcpField("comm.protocol", [](S& s) -> bool& { return s.cloud.tcp; }),
                     [](S& s) { s.server.tcp = s.cloud.tcp; }),
            flagField("comm.cloud_opt_out", [](S& s) -> bool& { return s.port.cloudOptOut; }),
            flagField("comm.lan_port.auto_ip", [](S& s) -> bool& { return s.net.autoIp; }),
            ipv4Field("comm.lan_port.ip", [](S& s) -> QString& { return s.net.localIp; }),
            ipv4Field("comm.lan_port.mask", [](S& s) -> QString& { return s.net.mask; }),
            ipv4Field("comm.lan_port.gateway", [](S& s) -> QString& { return s.net.gateway; }),
            ipv4Field("comm.lan_port.dns", [](S& s) -> QString& { return s.net.dns; }),
            flagField("comm.channel1.enabled", [](S& s) -> bool& { return s.net.channel1; }),
            choiceField(
                "comm.channel1.protocol", [](S& s) -> int& { return s.net.protocol1; },
                kChannelProtocolItems),
            target1Field(),
            numberField(
                "comm.channel1.port", [](S& s) -> QString& { return s.net.port1; }, 0, kPortMax),
            flagField("comm.channel2.enabled", [](S& s) -> bool& { return s.net.channel2; }),
            choiceField(
                "comm.channel2.protocol", [](S& s) -> int& { return s.net.protocol2; },
                kChannelProtocolItems),
            ipv4Field("comm.channel2.target", [](S& s) -> QString& { return s.net.target2; }),
            numberField(
                "comm.channel2.port", [](S& s) -> QString& { return s.net.port2; }, 0, kPortMax),
        });
}

} // namespace velqo
