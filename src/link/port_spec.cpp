#include "port_spec.h"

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
        if (colon < 0)
            return refuse(QStringLiteral("expected host:port, found no port"));
        QString host = rest.left(colon);
        const QString portText = rest.mid(colon + 1);
        if (host.startsWith(u'[') && host.endsWith(u']'))
            host = host.mid(1, host.size() - 2);
        else if (host.contains(u':'))
            return refuse(QStringLiteral("an IPv6 address goes in brackets ([::1]:4001)"));
        if (host.isEmpty())
            return refuse(QStringLiteral("expected a host before the port, found none"));
        for (const QChar c : host)
            if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_' || c == u':'))
                return refuse(QStringLiteral("expected a host name or address, found \"%1\"")
                                  .arg(host));
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        if (!ok || port < 1 || port > 65535 || portText.startsWith(u'+'))
            return refuse(QStringLiteral("expected a port 1..65535, found \"%1\"").arg(portText));
        spec.host = host;
        spec.port = quint16(port);
        return spec;
    }
    spec.device = text;
    return spec;
}

} // namespace velqo
