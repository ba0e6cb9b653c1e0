#pragma once
// Fragments of SQL the business statements need, written in what both engines understand.
#include <QString>

namespace sql {
// A sum of integer columns (decimal counts, quantities) that stays an integer on every engine,
// so that integer division and % on it work as on integers: integerSum("sl") for sum(sl).
inline QString integerSum(const QString &expression) { return QStringLiteral("CAST(sum(") + expression + QStringLiteral(") AS bigint)"); }
}
