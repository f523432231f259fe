// The server page's fields. A packet group's texts are written in the file as text when every
// byte of the group reads as text in the device's code page, else as hex ("hex": true).

#include "packet_text.h"
#include "profile_field.h"
#include "text.h"

namespace velqo {

namespace {

using GroupRef = FieldRef<PacketGroup>;
using Bytes = QByteArray PacketGroup::*;

bool readsAsText(const QByteArray& bytes) {
    return !bytes.contains('\0') && !holdsRawBytes(fromAnsi(bytes)) &&
           toAnsi(fromAnsi(bytes)) == bytes;
}

// A group is shown as text when both its fields read as text.
bool groupAsText(const PacketGroup& g) {
    return readsAsText(g.packet) && readsAsText(g.response);
}

struct Group {
    const char* name;
    GroupRef ref;
    int packetCapacity;
    int responseCapacity; // 0: the group has no response (the data header)
};

const PacketGroup& readGroup(const Group& g, const DeviceSnapshot& s) {
    return g.ref(const_cast<DeviceSnapshot&>(s));
}

ProfileField hexField(const Group& g) {
    return {QStringLiteral("server.%1.hex").arg(QLatin1String(g.name)),
            [g](const DeviceSnapshot& s) { return QJsonValue(!groupAsText(readGroup(g, s))); },
            [](DeviceSnapshot&, const QJsonValue& v, const QJsonObject&) -> std::optional<QString> {
                if (!v.isBool())
                    return reasons::notFlag(v);
                return std::nullopt;
            },
            true};
}

ProfileField contentField(const Group& g, const char* name, Bytes member, int capacity) {
    ProfileField f{QStringLiteral("server.%1.%2").arg(QLatin1String(g.name), QLatin1String(name)),
                   [g, member](const DeviceSnapshot& s) {
                       const PacketGroup& group = readGroup(g, s);
                       const QByteArray& bytes = group.*member;
                       return QJsonValue(groupAsText(group) ? fromAnsi(bytes)
                                                            : BytesToHexText(bytes));
                   },
                   [g, member, capacity](DeviceSnapshot& s, const QJsonValue& v,
                                         const QJsonObject& parent) -> std::optional<QString> {
                       if (!v.isString())
                           return reasons::notString(v);
                       const QString text = v.toString();
                       QByteArray bytes;
                       if (parent.value(QStringLiteral("hex")).toBool(false)) {
                           const auto hex = strictHex(text);
                           if (!hex)
                               return reasons::notHex();
                           bytes = *hex;
                       } else {
                           if (!encodable(text))
                               return reasons::notEncodable();
                           bytes = toAnsi(text);
                       }
                       if (bytes.size() > capacity)
                           return reasons::tooLong(int(bytes.size()), capacity);
                       g.ref(s).*member = bytes;
                       return std::nullopt;
                   }};
    f.key = [g, member](const DeviceSnapshot& s) {
        return QJsonValue(BytesToHexText(readGroup(g, s).*member));
    };
    return f;
}

} // namespace

void addServerFields(std::vector<ProfileField>& out) {
    using S = DeviceSnapshot;
    out.insert(
        out.end(),
        {
            mirrored(numberField(
                         "server.station", [](S& s) -> QString& { return s.server.station; }, 0,
                         kStationMax),
                     [](S& s) { s.cloud.station = s.server.station; }),
            numberField(
                "server.login_failures", [](S& s) -> QString& { return s.server.loginFailures; }, 0,
                kCountMax),
            numberField(
                "server.login_interval", [](S& s) -> QString& { return s.server.loginInterval; }, 0,
                kCountMax),
            numberField(
                "server.heartbeat_failures",
                [](S& s) -> QString& { return s.server.heartbeatFailures; }, 0, kCountMax),
            numberField(
                "server.heartbeat_interval",
                [](S& s) -> QString& { return s.server.heartbeatInterval; }, 0, kCountMax),
            mirrored(tcpField("server.protocol", [](S& s) -> bool& { return s.server.tcp; }),
                     [](S& s) { s.cloud.tcp = s.server.tcp; }),
            ipv4Field("server.main.ip", [](S& s) -> QString& { return s.server.mainIp; }),
            numberField(
                "server.main.port", [](S& s) -> QString& { return s.server.mainPort; }, 0,
                kPortMax),
            textField(
                "server.main.domain", [](S& s) -> QString& { return s.server.mainDomain; },
                capacity(TextField::MainDomain)),
            flagField("server.backup.enabled", [](S& s) -> bool& { return s.server.backup; }),
            ipv4Field("server.backup.ip", [](S& s) -> QString& { return s.server.backupIp; }),
            numberField(
                "server.backup.port", [](S& s) -> QString& { return s.server.backupPort; }, 0,
                kPortMax),
            textField(
                "server.backup.domain", [](S& s) -> QString& { return s.server.backupDomain; },
                capacity(TextField::BackupDomain)),
            flagField("server.apn.enabled", [](S& s) -> bool& { return s.packets.apnEnabled; }),
            textField(
                "server.apn.name", [](S& s) -> QString& { return s.packets.apn; },
                capacity(TextField::Apn)),
        });
    const Group groups[] = {
        {"login", [](S& s) -> PacketGroup& { return s.packets.login; },
         capacity(TextField::LoginPacket), capacity(TextField::LoginResponse)},
        {"heartbeat", [](S& s) -> PacketGroup& { return s.packets.heartbeat; },
         capacity(TextField::HeartbeatPacket), capacity(TextField::HeartbeatResponse)},
        {"answer", [](S& s) -> PacketGroup& { return s.packets.answer; },
         capacity(TextField::AnswerPacket), capacity(TextField::AnswerResponse)},
        {"header", [](S& s) -> PacketGroup& { return s.packets.header; },
         capacity(TextField::DataHeader), 0},
    };
    for (const Group& g : groups) {
        out.push_back(flagField(QStringLiteral("server.%1.enabled").arg(QLatin1String(g.name)),
                                [ref = g.ref](S& s) -> bool& { return ref(s).enabled; }));
        out.push_back(hexField(g));
        out.push_back(contentField(g, "packet", &PacketGroup::packet, g.packetCapacity));
        if (g.responseCapacity > 0)
            out.push_back(contentField(g, "response", &PacketGroup::response, g.responseCapacity));
    }
}

} // namespace velqo
