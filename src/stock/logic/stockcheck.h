#pragma once
// Stock corrected by hand: a goods row's stock quantity and unit cost overwritten, its amount
// rebuilt, and the change kept in the correction log kctz (date, operator, goods, the stock
// before and after) so that it can be seen later. One transaction; no message, no widget.
#include "connection.h"
#include "decimal.h"
#include <QDate>
#include <QString>
#include <vector>

namespace stockcheck {

// The values a correction stores: quantity and unit cost rounded to two decimals, the amount
// their product rounded to two decimals.
struct Corrected {
    Decimal kcsl, kcjg, kcje;
};
Corrected corrected(Decimal quantity, Decimal unitCost);

enum class Outcome { Corrected, NoGoods };
// Overwrites the goods row `id` with the corrected values and logs the change, both or neither.
Outcome correct(Connection &c, qint64 id, Decimal quantity, Decimal unitCost, const QString &operatorName, const QDate &day);

struct LogEntry {
    QDate rq;
    QString czy, txm, ppgg, dw;
    Decimal ysl, yjg, yje, xsl, xjg, xje;
};
// Appends one entry to the log (the screen stores the goods row through its list and logs here,
// inside the same transaction).
void record(Connection &c, const LogEntry &entry);

// The corrections of one goods item (barcode, name and unit), newest first.
std::vector<LogEntry> history(Connection &c, const QString &txm, const QString &ppgg, const QString &dw);
}
