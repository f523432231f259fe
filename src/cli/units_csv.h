#pragma once

// provision's units file: a CSV whose header names the column "port" and, for every other
// column, a dotted profile path ("comm.station"); each row is one unit. Quoted cells may hold
// commas, quotes ("") and line breaks. An empty cell leaves the template's value.

#include "profile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

namespace velqo::cli {

struct UnitRow {
    QString port;
    FieldOverrides values; // the row's non-empty cells, as their fields take them
};

// The rows, or what is wrong (the line and the column named).
std::variant<std::vector<UnitRow>, QString> parseUnits(const QByteArray& csv);

// The cells of a CSV text, row by row.
std::vector<QStringList> csvRows(const QString& text);
// One CSV line of cells, quoted where they need it.
QString csvLine(const QStringList& cells);

} // namespace velqo::cli
