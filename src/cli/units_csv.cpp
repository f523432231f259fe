#include "units_csv.h"
#include "tr.h"

#include "device_link.h"

#include "input_file.h"

#include <QSet>

namespace velqo::cli {

std::vector<QStringList> csvRows(const QString& text, int* openQuote) {
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool any = false;
    int quoteRow = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            quoteRow = int(rows.size()) + 1;
            any = true;
        } else if (c == u',') {
            row << cell;
            cell.clear();
            any = true;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (any || !cell.isEmpty()) {
                row << cell;
                rows.push_back(row);
            }
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    if (any || !cell.isEmpty()) {
        row << cell;
        rows.push_back(row);
    }
    if (openQuote)
        *openQuote = quoted ? quoteRow : 0;
    return rows;
}

QString csvLine(const QStringList& cells) {
    QStringList out;
    for (QString c : cells) {
        if (c.contains(u',') || c.contains(u'"') || c.contains(u'\n') || c.contains(u'\r'))
            c = u'"' + c.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
        out << c;
    }
    return out.join(u',');
}

std::variant<std::vector<UnitRow>, QString> parseUnits(const QByteArray& csv) {
    if (looksUtf16(csv))
        return Tr::tr("设备清单文件是 UTF-16 编码；应为 UTF-8");
    QString text = QString::fromUtf8(csv);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1); // a spreadsheet's byte order mark
    int openQuote = 0;
    const std::vector<QStringList> rows = csvRows(text, &openQuote);
    if (openQuote)
        return Tr::tr("第%1行：引号未闭合").arg(openQuote);
    if (rows.empty())
        return Tr::tr("设备清单文件为空");
    const QStringList header = rows[0];
    int portColumn = -1;
    std::vector<const ProfileField*> fields(header.size(), nullptr);
    QSet<QString> seen;
    for (int c = 0; c < header.size(); ++c) {
        const QString name = header[c].trimmed();
        if (seen.contains(name))
            return Tr::tr("列 %1 出现了两次").arg(quoted(name));
        seen.insert(name);
        if (name == u"port") {
            portColumn = c;
            continue;
        }
        fields[c] = findProfileField(name);
        if (!fields[c] || fields[c]->representation)
            return Tr::tr("列 %1：不是配置字段").arg(quoted(name));
    }
    if (portColumn < 0)
        return Tr::tr("表头没有“port”列");
    std::vector<UnitRow> units;
    QSet<QString> ports;
    for (size_t r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        if (row.size() != header.size())
            return Tr::tr("第%1行：%2 个单元格，表头有 %3 个")
                .arg(r + 1)
                .arg(row.size())
                .arg(header.size());
        UnitRow u;
        u.line = int(r) + 1;
        for (int c = 0; c < row.size(); ++c)
            if (row[c].contains(QChar(0)))
                return Tr::tr("第%1行，列 %2：单元格含有 NUL 字符")
                    .arg(r + 1)
                    .arg(quoted(header[c].trimmed()));
        u.port = row[portColumn].trimmed();
        if (u.port.isEmpty())
            return Tr::tr("第%1行：没有串口").arg(r + 1);
        if (QString why; !parsePortSpec(u.port, &why))
            return Tr::tr("第%1行：“port”列：%2").arg(r + 1).arg(why);
        if (ports.contains(u.port))
            return Tr::tr("第%1行：串口 %2 出现了两次").arg(r + 1).arg(quoted(u.port));
        ports.insert(u.port);
        for (int c = 0; c < row.size(); ++c)
            if (c != portColumn && !row[c].isEmpty())
                u.values.emplace_back(header[c].trimmed(), cellValue(*fields[c], row[c]));
        units.push_back(std::move(u));
    }
    if (units.empty())
        return Tr::tr("设备清单文件没有列出任何设备");
    return units;
}

} // namespace velqo::cli
