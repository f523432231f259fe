/*
 * Decides which output paths a run may write, by what each path leads to and not by its spelling.
 * outputRefusals identifies the inputs first and then takes the outputs in order, so each output
 * is compared with the inputs and with the outputs accepted by kind before it. The reasons are
 * gathered so that the caller can show them together; nothing is opened here.
 */
#include "output_file.h"
#include "tr.h"

namespace velqo::cli {

QString notAnOutput(FileIdentity::Kind kind) {
    using Kind = FileIdentity::Kind;
    switch (kind) {
    case Kind::Missing:
    case Kind::Regular:
    case Kind::Discard:
        return {};
    case Kind::CharDevice:
        return Tr::tr("是字符设备（终端、串口），不是普通文件");
    case Kind::Fifo:
        return Tr::tr("是命名管道（FIFO），不是普通文件");
    case Kind::Directory:
        return Tr::tr("是文件夹，不是普通文件");
    case Kind::Other:
        return Tr::tr("不是普通文件");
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
    // Entries below this index are inputs. With FILE and --units both given it is 2, so a --report
    // equal to the --trace at index 2 is said to be written too, not read.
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
                why << Tr::tr("%1 %2 与 %3 %4 是同一个文件，本次运行%5该文件")
                           .arg(out.role, out.path, seen[i].first->role, seen[i].first->path,
                                i < inputCount ? Tr::tr("读取")
                                               : Tr::tr("也写入"));
                // One match is reason enough; a third name for the same file gives no second text.
                break;
            }
        }
        seen.emplace_back(&out, id);
    }
    return why;
}

} // namespace velqo::cli
