#pragma once
// Stock corrected by hand: a goods row's stock quantity and unit cost overwritten, its amount
// rebuilt, and the change kept in the correction log kctz (date, operator, goods, the stock
// before and after) so that it can be seen later. One transaction; no message, no widget.
#include "connection.h"
#include "decimal.h"
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace stockcheck {

// The values a correction stores: quantity and unit cost rounded to two decimals, the amount
// their product rounded to two decimals.
struct Corrected {
    Decimal kcsl, kcjg, kcje;
};
Corrected corrected(Decimal quantity, Decimal unitCost);

enum class Outcome { Corrected, NoGoods, ZeroQuantity };
// Overwrites the goods row `id` with the corrected values and logs the change, both or neither.
// The row is locked and read first, so the log's "before" is what the row held. A figure left
// out (the operator did not touch it) is the one the row holds now: a purchase posted while the
// dialog was open keeps its quantity. A quantity that comes to zero is refused (ZeroQuantity),
// nothing written.
Outcome correct(Connection &c, qint64 id, std::optional<Decimal> quantity, std::optional<Decimal> unitCost,
                const QString &operatorName, const QDate &day);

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
