#pragma once
// Purchases: a purchase line stored with its stock posting, its un-audit and re-entry, the
// amount rule of the entry dialog, and the purchase statistics query. Every posting runs in one
// transaction on the caller's connection (nesting inside the caller's, if any) and throws
// DbError with nothing written; none of them shows a message.
#include "connection.h"
#include "decimal.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace purchases {

// One purchase line: date, supplier, handler, goods key, unit price, quantity (negative: a
// return to the supplier), amount and remark.
struct Line {
    QDate rq;
    QString ghs, jsr, txm, ppgg, dw;
    Decimal jg, sl, je;
    QString bz;
};

// The amount of a line: price times quantity, rounded to four and then to two decimals (half to
// even). Nothing when the product does not fit a stored number.
std::optional<Decimal> amount(Decimal price, Decimal quantity);

// The largest amount a line holds (a fixed bound well inside the stored number, so that sums
// over many lines still fit). A quantity or price is at most what may be typed
// (Decimal::maxEntry()).
Decimal largest();
// One bound for each kind of figure, the same in every stock book and its screens: a quantity
// (above zero, or of either sign where returns are booked) and a price at most what may be
// typed, an amount at most largest(); anything else is refused with "数值超出范围！".
void checkFigures(Decimal sl, Decimal jg, Decimal je, bool returns);

// What the entry dialog fills from a barcode: the goods carrying it when exactly one does (a
// barcode in two units, or an unknown one, finds nothing).
struct Goods {
    QString txm, ppgg, dw;
    Decimal jj; // purchase price
};
std::optional<Goods> goodsByBarcode(Connection &c, const QString &txm);

// The stock posting of a line: direction +1 when it is saved, -1 when it is un-audited.
void post(Connection &c, const Line &line, int direction);

// Appends a new line, audited, and posts it into stock: one transaction. The new row's id.
qint64 add(Connection &c, const Line &line);

// Re-entry of an un-audited line: the row rewritten with the new values, audited, and posted.
// False when no row has that id (nothing written).
bool change(Connection &c, qint64 id, const Line &line);

enum class Reversal { Reversed, AlreadyReversed, NoLine };
// Un-audit: the line's posting taken out of stock (direction -1 on its own values) and the row
// marked un-audited, in one transaction.
Reversal unaudit(Connection &c, qint64 id);

// The line stored under that id, if any.
std::optional<Line> find(Connection &c, qint64 id);

// ---------------------------------------------------------------------------------------------
// Purchase statistics: quantity and amount per goods item, optionally per supplier or handler.

enum class Kind { All, In, Return };        // 全部, 进货 (sl>0), 退货 (sl<0)
enum class Grouping { None, Supplier, Handler };

struct Criteria {
    bool byDate = false;                     // "日期从" checked: both ends included
    QDate from, to;
    Kind kind = Kind::All;
    QString ghs, txm, ppgg, jsr;             // contained texts; empty matches every stored text
};

// A statement as lines with its named values (":p0", ":p1", ...), for a dataset or a statement.
struct Sql {
    QStringList lines;
    Bindings values;
    QString text() const { return lines.join(u'\n'); }
};

// The grouped statement: fenzu (when grouped), txm, ppgg, dw, zsl, zje; ordered by barcode, or by
// the group.
Sql statistics(const Criteria &criteria, Grouping grouping);

struct StatRow {
    QString fenzu, txm, ppgg, dw;
    Decimal zsl, zje;
};
std::vector<StatRow> computeStatistics(Connection &c, const Criteria &criteria, Grouping grouping);

// The filter of the drill-down from a statistics row: every purchase line of that goods item
// (and of that supplier or handler when grouped), whatever its date.
Sql detailsFilter(const QString &txm, const QString &ppgg, const QString &dw, Grouping grouping, const QString &fenzu);
}
