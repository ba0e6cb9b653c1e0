#pragma once
// Finance postings and look-ups. Two ledgers of open bills: what customers owe (ysfx, numbered
// "YS") and what the shop owes its suppliers (yffx, "YF"). A settlement (a collection in skfx,
// a payment in fkfx) lowers its bill's outstanding amount and removes the bill when exactly zero
// is left; its reversal gives the amount back to the bill it settled, recreating the bill when
// it is gone. A bill number is never issued twice, so that a settlement always names its own
// bill; where the number is on another party's bill all the same (older data numbered twice, or
// the bill's party was changed), settling and giving back are refused rather than credited to
// that party. Other income and expense puts a booking's amount into the income or the expense
// column by its category.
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
    QString settlements; // the table of the settlements against its bills: "skfx"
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
// continues from the highest of: the last number entered that day (in text order, whatever its
// prefix: the receivables of the day's sales slips count too), and every number of the day that
// a bill or a settlement carries. A bill settled to zero is removed but its settlements keep its
// number, and a bill recreated by a reversal has no entry date: neither number comes back.
// Nothing when the day has reached 9999.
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

// The party texts of the bill with this number (in the ledger's party order); nothing when no
// bill carries it.
std::optional<QStringList> billParty(Connection &c, const Ledger &ledger, const QString &dh);
// True when two party texts name the same party: text for text, blanks around and a missing
// text left aside (settlements store their texts trimmed).
bool sameParty(const QStringList &a, const QStringList &b);

enum class Settled {
    Lowered,    // the bill shows what is left
    Cleared,    // exactly zero was left: the bill is removed
    NoBill,     // no bill with that number: nothing changed
    OtherParty, // the bill with that number belongs to another party: nothing changed
};
// Applies an amount to its bill: outstanding minus the amount, the bill removed at zero. With
// a party, only that party's bill is settled.
Settled settleBill(Connection &c, const Ledger &ledger, const QString &dh, const Decimal &amount,
                   const std::optional<QStringList> &party = std::nullopt);

enum class GivenBack {
    Added,      // the bill shows its amount plus the settlement's
    Recreated,  // the bill was gone: it is back with the settlement's amount
    OtherParty, // the number now belongs to another party's bill: nothing changed
};
// Takes a settlement's effect back: outstanding plus its amount, or the bill recreated from the
// settlement (date, number, party, employee, note; the entry date stays empty).
GivenBack giveBack(Connection &c, const Ledger &ledger, const Settlement &s);

enum class Reversed { Reversed, AlreadyReversed, OtherParty, NoSettlement };
// "反审" of the settlement with this id, as the file holds it now: its amount given back to its
// bill and the settlement marked "未审核", or nothing changed.
Reversed reverseSettlement(Connection &c, const SettlementBook &book, qint64 id);

// The refusals of a settlement whose number now names another party's bill.
QString otherPartyReversal();
QString otherPartySettlement();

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
