/*
 * Sorts a port text into a network address or a serial port by its prefix. A network address is
 * split into host and port and checked; the first fault found ends the parse with a reason that
 * quotes the whole text. Text with no known prefix is taken as a serial port unchecked, so even an
 * empty one parses.
 */
#include "port_spec.h"
#include "tr.h"

namespace velqo {

namespace {

struct Scheme {
    const char* prefix;
    PortSpec::Kind kind;
};
constexpr Scheme kSchemes[] = {{"tcp://", PortSpec::Kind::Tcp},
                               {"rfc2217://", PortSpec::Kind::Rfc2217}};

} // namespace

bool isNetworkPort(const QString& text) {
    for (const Scheme& s : kSchemes)
        if (text.startsWith(QLatin1String(s.prefix), Qt::CaseInsensitive))
            return true;
    return false;
}

std::optional<PortSpec> parsePortSpec(const QString& text, QString* why) {
    PortSpec spec;
    spec.text = text;
    for (const Scheme& s : kSchemes) {
        const QLatin1String prefix(s.prefix);
        if (!text.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        spec.kind = s.kind;
        const QString rest = text.mid(prefix.size());
        auto refuse = [&](const QString& reason) -> std::optional<PortSpec> {
            if (why)
                *why = QStringLiteral("%1: %2").arg(text, reason);
            return std::nullopt;
        };
        // host:port, the host a name, an IPv4 address or an IPv6 one in brackets.
        const qsizetype colon = rest.lastIndexOf(u':');
        // The last colon splits: "[::1]:4001" gives host "[::1]", which loses its brackets below,
        // and port "4001".
        if (colon < 0)
            return refuse(Tr::tr("应为 host:port，没有端口"));
        QString host = rest.left(colon);
        const QString portText = rest.mid(colon + 1);
        if (host.startsWith(u'[') && host.endsWith(u']'))
            host = host.mid(1, host.size() - 2);
        else if (host.contains(u':'))
            return refuse(Tr::tr("IPv6 地址要放在方括号中（[::1]:4001）"));
        if (host.isEmpty())
            return refuse(Tr::tr("端口前应有主机，没有找到"));
        // A colon passes here because only a host that came in brackets can still hold one.
        for (const QChar c : host)
            if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_' || c == u':'))
                return refuse(Tr::tr("应为主机名或地址，而不是“%1”")
                                  .arg(host));
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        // toUInt takes a leading plus, hence the separate test. The range check comes before the
        // cast to quint16, where 65536 would become 0.
        if (!ok || port < 1 || port > 65535 || portText.startsWith(u'+'))
            return refuse(Tr::tr("应为端口 1..65535，而不是“%1”").arg(portText));
        spec.host = host;
        spec.port = quint16(port);
        return spec;
    }
    spec.device = text;
    return spec;
}

} // namespace velqo
