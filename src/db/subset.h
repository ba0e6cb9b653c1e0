#pragma once
// Fragments of SQL the business statements need, written in what both engines understand.
#include "connection.h"
#include <QString>
#include <algorithm>

namespace sql {
// A sum of integer columns (decimal counts, quantities) that stays an integer on every engine,
// so that integer division and % on it work as on integers: integerSum("sl") for sum(sl).
inline QString integerSum(const QString &expression) { return QStringLiteral("CAST(sum(") + expression + QStringLiteral(") AS bigint)"); }
// Statements writing several rows at once: the rows' values bound in one statement, so that a
// posting of many lines makes one round trip per table rather than one per line.
// count times the row's text, "(?, ?), (?, ?)".
inline QString rows(int count, const QString &row)
{
    QString out;
    out.reserve(count * (row.size() + 2));
    for (int i = 0; i < count; ++i) {
        if (i) out += QStringLiteral(", ");
        out += row;
    }
    return out;
}
// The values one statement binds at most: within what every engine takes (the file 32,766).
inline constexpr int MaxValues = 30000;

// Runs head + rows + tail for the rows whose values `values` holds, perRow each, in as few
// statements as MaxValues allows (one for any slip a person enters); the rows changed.
inline int execRows(Connection &c, const QString &head, const QString &row, const QString &tail, const Bindings &values,
                    int perRow)
{
    const int total = int(values.size()) / perRow, most = MaxValues / perRow;
    int changed = 0;
    for (int first = 0; first < total; first += most) {
        const int n = std::min(most, total - first);
        changed += c.exec(head + rows(n, row) + tail,
                          Bindings(values.begin() + qsizetype(first) * perRow, values.begin() + qsizetype(first + n) * perRow));
    }
    return changed;
}
}
