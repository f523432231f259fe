#include "units_csv.h"

#include <QSet>

namespace velqo::cli {

std::vector<QStringList> csvRows(const QString& text) {
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool any = false;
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
    QString text = QString::fromUtf8(csv);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1); // a spreadsheet's byte order mark
    const std::vector<QStringList> rows = csvRows(text);
    if (rows.empty())
        return QStringLiteral("the units file is empty");
    const QStringList header = rows[0];
    int portColumn = -1;
    std::vector<const ProfileField*> fields(header.size(), nullptr);
    QSet<QString> seen;
    for (int c = 0; c < header.size(); ++c) {
        const QString name = header[c].trimmed();
        if (seen.contains(name))
            return QStringLiteral("column %1 appears twice").arg(name);
        seen.insert(name);
        if (name == u"port") {
            portColumn = c;
            continue;
        }
        fields[c] = findProfileField(name);
        if (!fields[c] || fields[c]->representation)
            return QStringLiteral("column %1: not a profile field").arg(name);
    }
    if (portColumn < 0)
        return QStringLiteral("the header has no column \"port\"");
    std::vector<UnitRow> units;
    QSet<QString> ports;
    for (size_t r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        if (row.size() != header.size())
            return QStringLiteral("line %1: %2 cells, the header has %3")
                .arg(r + 1)
                .arg(row.size())
                .arg(header.size());
        UnitRow u;
        u.port = row[portColumn].trimmed();
        if (u.port.isEmpty())
            return QStringLiteral("line %1: no port").arg(r + 1);
        if (ports.contains(u.port))
            return QStringLiteral("line %1: port %2 is named twice").arg(r + 1).arg(u.port);
        ports.insert(u.port);
        for (int c = 0; c < row.size(); ++c)
            if (c != portColumn && !row[c].isEmpty())
                u.values.emplace_back(header[c].trimmed(), cellValue(*fields[c], row[c]));
        units.push_back(std::move(u));
    }
    if (units.empty())
        return QStringLiteral("the units file names no unit");
    return units;
}

} // namespace velqo::cli
