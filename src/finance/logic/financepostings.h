#pragma once
// Finance postings and look-ups. Two ledgers of open bills: what customers owe (ysfx, numbered
// "YS") and what the shop owes its suppliers (yffx, "YF"). A settlement (a collection in skfx,
// a payment in fkfx) lowers its bill's outstanding amount and removes the bill when exactly zero
// is left; its reversal gives the amount back, recreating the bill when it is gone. Other income
// and expense puts a booking's amount into the income or the expense column by its category.
#include "connection.h"
#include "decimal.h"
#include <QDate>
#include <QStringList>
#include <optional>

namespace finance {

struct Ledger {
    QString table;      // "ysfx"
    QString prefix;     // "YS"
    QStringList party;  // columns naming the other side: card number and name, or the supplier
};
const Ledger &receivables();
const Ledger &payables();

struct SettlementBook {
    QString table;      // "skfx"
    const Ledger *ledger;
};
const SettlementBook &collections();
const SettlementBook &payments();

// The number of a hand-entered bill: prefix, the day as yyyymmdd, a four-digit sequence that
// continues from the last number entered that day (in text order, whatever its prefix: the
// receivables of the day's sales slips count too). Nothing when the day has reached 9999.
std::optional<QString> nextNumber(Connection &c, const Ledger &ledger, const QDate &today);
// The number of a bill being stored, issued inside the transaction that stores it: the day's
// lock of the ledger's numbers is taken first, so that two tills saving a bill at the same
// moment take turns and get two numbers. Nothing when the day has reached 9999.
std::optional<QString> issueNumber(Connection &c, const Ledger &ledger, const QDate &today);
// The number after one just issued; nothing past 9999.
std::optional<QString> numberAfter(const Ledger &ledger, const QString &issued, const QDate &today);

// The outstanding amount of a bill; nothing when no bill carries that number.
std::optional<Decimal> outstanding(Connection &c, const Ledger &ledger, const QString &dh);

// The name of the member holding this card; nothing unless exactly one member holds it.
std::optional<QString> memberName(Connection &c, const QString &card);

// A settlement as stored: date, bill number, party texts (in the ledger's party order), amount,
// employee, note.
struct Settlement {
    QDate rq;
    QString dh;
    QStringList party;
    Decimal je;
    QString jsr;
    QString bz;
};

enum class Settled {
    Lowered,  // the bill shows what is left
    Cleared,  // exactly zero was left: the bill is removed
    NoBill,   // no bill with that number: nothing changed
};
// Applies an amount to its bill: outstanding minus the amount, the bill removed at zero.
Settled settleBill(Connection &c, const Ledger &ledger, const QString &dh, const Decimal &amount);
// Takes a settlement's effect back: outstanding plus its amount, or the bill recreated from the
// settlement (date, number, party, employee, note; the entry date stays empty).
void giveBack(Connection &c, const Ledger &ledger, const Settlement &s);

// Other income and expense: the amount goes into `se` for "收入", into `ze` for "支出".
struct BookingAmounts {
    Decimal se;
    Decimal ze;
};
QString income();
QString expense();
// Nothing when the category is neither: such a booking would lose its amount.
std::optional<BookingAmounts> split(const QString &category, const Decimal &amount);
}
