#include "output_file.h"

namespace velqo::cli {

QString notAnOutput(FileIdentity::Kind kind) {
    using Kind = FileIdentity::Kind;
    switch (kind) {
    case Kind::Missing:
    case Kind::Regular:
    case Kind::Discard:
        return {};
    case Kind::CharDevice:
        return QStringLiteral("a character device (a terminal, a serial port), not a regular file");
    case Kind::Fifo:
        return QStringLiteral("a named pipe (FIFO), not a regular file");
    case Kind::Directory:
        return QStringLiteral("a folder, not a regular file");
    case Kind::Other:
        return QStringLiteral("not a regular file");
    }
    return {};
}

QStringList outputRefusals(const std::vector<NamedFile>& inputs,
                           const std::vector<NamedFile>& outputs) {
    QStringList why;
    std::vector<std::pair<const NamedFile*, FileIdentity>> seen;
    for (const NamedFile& in : inputs)
        if (!in.path.isEmpty())
            seen.emplace_back(&in, identifyFile(in.path));
    const size_t inputCount = seen.size();
    for (const NamedFile& out : outputs) {
        if (out.path.isEmpty() || out.path == QLatin1String("-"))
            continue;
        const FileIdentity id = identifyFile(out.path);
        if (const QString kind = notAnOutput(id.kind); !kind.isEmpty()) {
            why << QStringLiteral("%1 %2: %3").arg(out.role, out.path, kind);
            continue;
        }
        // Every byte written to the null device is lost anyway: it may be named twice.
        if (id.kind != FileIdentity::Kind::Discard) {
            for (size_t i = 0; i < seen.size(); ++i) {
                if (seen[i].second.key != id.key)
                    continue;
                why << QStringLiteral("%1 %2 is the same file as %3 %4, which the run %5")
                           .arg(out.role, out.path, seen[i].first->role, seen[i].first->path,
                                i < inputCount ? QStringLiteral("reads")
                                               : QStringLiteral("also writes"));
                break;
            }
        }
        seen.emplace_back(&out, id);
    }
    return why;
}

} // namespace velqo::cli
