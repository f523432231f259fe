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
    int line = 0; // the row's number in the file, the header's being 1
    QString port;
    FieldOverrides values; // the row's non-empty cells, as their fields take them
};

// The rows, or what is wrong (the line and the column named). A UTF-16 file, a quote left open
// and a NUL in a cell are refused.
std::variant<std::vector<UnitRow>, QString> parseUnits(const QByteArray& csv);

// The cells of a CSV text, row by row. openQuote, when given, is set to the row where a quote
// is left open at the end (0 when none is).
std::vector<QStringList> csvRows(const QString& text, int* openQuote = nullptr);
// One CSV line of cells, quoted where they need it.
QString csvLine(const QStringList& cells);

} // namespace velqo::cli
