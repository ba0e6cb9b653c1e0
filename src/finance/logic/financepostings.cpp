/*
 * Holds the two ledgers of open bills and their settlement books, issues the day's bill numbers,
 * and posts settlements and their reversals through a Connection. A number is the ledger's prefix,
 * the day and a four-digit sequence. nextNumber finds the highest sequence in use, and issueNumber
 * takes a per-day key lock and steps past numbers already on a bill. settleBill, giveBack and
 * reverseSettlement open a Connection::Transaction and lock the rows before reading them. Each
 * refusal returns before commit(). Amounts are added through checkedSum, which throws instead of
 * wrapping.
 */
#include "financepostings.h"
#include "auditmark.h"
#include "dates.h"
#include "docnumber.h"

namespace finance {
namespace {
QString iso(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QVariant v(const Decimal &d) { return QVariant::fromValue(d); }

// A sum that does not fit is refused, never wrapped.
Decimal checkedSum(const Decimal &a, const Decimal &b)
{
    int64_t r = 0;
    // The builtin adds the raw integers and reports overflow rather than wrapping.
    if (__builtin_add_overflow(a.raw(), b.raw(), &r)) throw DbError(QStringLiteral("金额超出范围"));
    return Decimal::fromRaw(r);
}

// Two prefix letters and the header's eight-character day make ten characters, so the sequence
// starts at index 10, where sequenceOf reads it.
QString stem(const Ledger &ledger, const QDate &day) { return ledger.prefix + dates::compact(day); }

std::optional<QString> numbered(const Ledger &ledger, const QDate &day, int seq)
{
    if (seq > docnumber::Ceiling) return std::nullopt;
    // rightJustified pads on the left, so sequence 7 gives "0007".
    return stem(ledger, day) + QString::number(seq).rightJustified(4, u'0');
}

// The sequence in characters 11 to 14 of a number; nothing when they are not a positive number.
std::optional<int> sequenceOf(const QString &dh)
{
    // A day without rows gives a null max, read as text too short to hold a sequence, so it counts
    // as nothing.
    if (dh.size() < docnumber::Length) return std::nullopt;
    bool ok = false;
    const int n = dh.mid(10, 4).toInt(&ok);
    if (!ok || n <= 0) return std::nullopt;
    return n;
}
}

const Ledger &receivables()
{
    static const Ledger l{QStringLiteral("ysfx"), QStringLiteral("YS"), {QStringLiteral("hybm"), QStringLiteral("hymc")},
                          QStringLiteral("skfx")};
    return l;
}

const Ledger &payables()
{
    static const Ledger l{QStringLiteral("yffx"), QStringLiteral("YF"), {QStringLiteral("ghs")}, QStringLiteral("fkfx")};
    return l;
}

const SettlementBook &collections()
{
    static const SettlementBook b{QStringLiteral("skfx"), &receivables()};
    return b;
}

const SettlementBook &payments()
{
    static const SettlementBook b{QStringLiteral("fkfx"), &payables()};
    return b;
}

std::optional<QString> nextNumber(Connection &c, const Ledger &ledger, const QDate &today)
{
    // Every bill entered today, whatever its number's prefix, with the highest taken in text
    // order.
    const QString lastEntered = c.scalar(QStringLiteral("SELECT max(dh) FROM ") + ledger.table + QStringLiteral(" WHERE kdrq=?"),
                                         params(iso(today))).toString();
    // The day's own numbers wherever they still stand: on a bill (whatever its entry date) or
    // on a settlement of a bill that is gone.
    const Bindings day = params(stem(ledger, today) + QStringLiteral("0000"), stem(ledger, today) + QStringLiteral("9999"));
    // stem+"0000" to stem+"9999" bound every four-digit sequence of the day in text order.
    const QString onBill = c.scalar(QStringLiteral("SELECT max(dh) FROM ") + ledger.table + QStringLiteral(" WHERE dh BETWEEN ? AND ?"),
                                    day).toString();
    const QString settled = c.scalar(QStringLiteral("SELECT max(dh) FROM ") + ledger.settlements
                                         + QStringLiteral(" WHERE dh BETWEEN ? AND ?"),
                                     day).toString();
    int last = 0;
    // The highest of the three sequences plus one. 0003 entered today, 0005 on a bill and 0007 on
    // a settlement give 0008; none at all gives 0001.
    for (const QString &dh : {lastEntered, onBill, settled})
        if (const auto seq = sequenceOf(dh)) last = std::max(last, *seq);
    return numbered(ledger, today, last + 1);
}

std::optional<QString> issueNumber(Connection &c, const Ledger &ledger, const QDate &today)
{
    // The lock is taken before reading, so a second till saving for the same day waits and then
    // reads the first one's number.
    c.lockKey(stem(ledger, today));
    auto dh = nextNumber(c, ledger, today);
    // The bill is stored under a number no bill holds, so that it never meets the numbers'
    // unique index (the number above continues past every one of them; this only steps on).
    while (dh && c.exists(QStringLiteral("SELECT 1 FROM ") + ledger.table + QStringLiteral(" WHERE dh=?"), params(*dh)))
        dh = numberAfter(ledger, *dh, today);
    return dh;
}

std::optional<QString> numberAfter(const Ledger &ledger, const QString &issued, const QDate &today)
{
    const auto seq = sequenceOf(issued);
    // Issued text with no readable sequence restarts at 1.
    return numbered(ledger, today, seq ? *seq + 1 : 1);
}

std::optional<Decimal> outstanding(Connection &c, const Ledger &ledger, const QString &dh)
{
    // Where older data holds a number twice, the lowest id wins, the same row that billParty and
    // lockedBill read.
    Statement st = c.prepare(QStringLiteral("SELECT qk FROM ") + ledger.table + QStringLiteral(" WHERE dh=? ORDER BY id LIMIT 1"),
                             params(dh));
    if (!st.step()) return std::nullopt;
    return st.dec(0);
}

std::optional<QString> memberName(Connection &c, const QString &card)
{
    // Two rows are enough to tell one holder from several.
    Statement st = c.prepare(QStringLiteral("SELECT mc FROM kh WHERE bm=? LIMIT 2"), params(card));
    if (!st.step()) return std::nullopt;
    const QString name = st.text(0);
    if (st.step()) return std::nullopt; // two members share the card: neither is meant
    return name;
}

std::optional<QStringList> billParty(Connection &c, const Ledger &ledger, const QString &dh)
{
    Statement st = c.prepare(QStringLiteral("SELECT ") + ledger.party.join(u',') + QStringLiteral(" FROM ") + ledger.table
                                 + QStringLiteral(" WHERE dh=? ORDER BY id LIMIT 1"),
                             params(dh));
    if (!st.step()) return std::nullopt;
    QStringList party;
    for (int i = 0; i < ledger.party.size(); ++i) party << st.text(i);
    return party;
}

namespace {
// The bill carrying a number, read after its rows are locked: id, outstanding, party.
struct Bill {
    qint64 id = 0;
    Decimal qk;
    QStringList party;
};
std::optional<Bill> lockedBill(Connection &c, const Ledger &ledger, const QString &dh)
{
    c.lockRows(ledger.table, QStringLiteral("dh"), {dh}); // the balance read is the last one
    Statement st = c.prepare(QStringLiteral("SELECT id, qk, ") + ledger.party.join(u',') + QStringLiteral(" FROM ") + ledger.table
                                 + QStringLiteral(" WHERE dh=? ORDER BY id LIMIT 1"),
                             params(dh));
    if (!st.step()) return std::nullopt;
    // id and qk fill the first two columns; the party texts start at column 2.
    Bill b{st.integer(0), st.dec(1), {}};
    for (int i = 0; i < ledger.party.size(); ++i) b.party << st.text(2 + i);
    return b;
}
}

bool sameParty(const QStringList &a, const QStringList &b)
{
    // Runs to the longer list, and QStringList::value gives empty text past the end. So {"A"}
    // equals {"A", ""} but not {"A", "B"}, and " A" equals "A".
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i).trimmed() != b.value(i).trimmed()) return false;
    return true;
}

Settled settleBill(Connection &c, const Ledger &ledger, const QString &dh, const Decimal &amount,
                   const std::optional<QStringList> &party)
{
    Connection::Transaction tr(c);
    const auto bill = lockedBill(c, ledger, dh);
    if (!bill) return Settled::NoBill;
    // Without a party, any bill with the number is settled.
    if (party && !sameParty(*party, bill->party)) return Settled::OtherParty;
    // Outstanding minus amount: 100 less 30 updates the row to 70, 100 less 100 removes it, and
    // 100 less 120 keeps -20 on the bill.
    const Decimal left = checkedSum(bill->qk, -amount);
    Settled result = Settled::Lowered;
    if (left.isZero()) {
        c.exec(QStringLiteral("DELETE FROM ") + ledger.table + QStringLiteral(" WHERE id=?"), params(bill->id));
        result = Settled::Cleared;
    } else {
        c.exec(QStringLiteral("UPDATE ") + ledger.table + QStringLiteral(" SET qk=? WHERE id=?"), params(left, bill->id));
    }
    tr.commit();
    return result;
}

GivenBack giveBack(Connection &c, const Ledger &ledger, const Settlement &s)
{
    Connection::Transaction tr(c);
    // Two reversals of one removed bill take turns: the second finds the bill the first
    // recreated and adds to it, rather than recreating it once more.
    c.lockKey(ledger.table + u':' + s.dh);
    const auto bill = lockedBill(c, ledger, s.dh);
    // A bill under the number that names another party is left unchanged.
    if (bill && !sameParty(s.party, bill->party)) return GivenBack::OtherParty;
    if (bill) {
        c.exec(QStringLiteral("UPDATE ") + ledger.table + QStringLiteral(" SET qk=? WHERE id=?"), params(checkedSum(bill->qk, s.je), bill->id));
        tr.commit();
        return GivenBack::Added;
    }
    // Settled to zero and removed: the bill comes back with the settlement's own texts.
    QStringList cols{QStringLiteral("rq"), QStringLiteral("dh")};
    cols << ledger.party << QStringLiteral("jsr") << QStringLiteral("bz") << QStringLiteral("qk");
    Bindings b = params(iso(s.rq), s.dh);
    for (int i = 0; i < ledger.party.size(); ++i) b.push_back({{}, s.party.value(i)});
    b.push_back({{}, s.jsr});
    b.push_back({{}, s.bz});
    b.push_back({{}, v(s.je)});
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
    c.exec(QStringLiteral("INSERT INTO ") + ledger.table + QStringLiteral(" (") + cols.join(u',') + QStringLiteral(") VALUES (")
               + marks.join(u',') + u')',
           b);
    tr.commit();
    return GivenBack::Recreated;
}

Reversed reverseSettlement(Connection &c, const SettlementBook &book, qint64 id)
{
    const Ledger &ledger = *book.ledger;
    Connection::Transaction tr(c);
    // The lock makes a second reversal wait, and it then finds the settlement already marked.
    c.lockRows(book.table, QStringLiteral("id"), {id}); // reversed once, by one till
    Settlement s;
    QString state;
    {
        Statement st = c.prepare(QStringLiteral("SELECT shbj, rq, dh, je, jsr, bz, ") + ledger.party.join(u',') + QStringLiteral(" FROM ")
                                     + book.table + QStringLiteral(" WHERE id=?"),
                                 params(id));
        if (!st.step()) return Reversed::NoSettlement;
        state = st.text(0);
        s.rq = st.date(1);
        s.dh = st.text(2);
        s.je = st.dec(3);
        s.jsr = st.text(4);
        s.bz = st.text(5);
        // Party texts start at column 6, after shbj, rq, dh, je, jsr and bz.
        for (int i = 0; i < ledger.party.size(); ++i) s.party << st.text(6 + i);
    }
    if (state == auditmark::unaudited()) return Reversed::AlreadyReversed;
    // A refused give-back returns before the mark, so the settlement stays as it was.
    if (giveBack(c, ledger, s) == GivenBack::OtherParty) return Reversed::OtherParty;
    c.exec(QStringLiteral("UPDATE ") + book.table + QStringLiteral(" SET shbj=? WHERE id=?"), params(auditmark::unaudited(), id));
    tr.commit();
    return Reversed::Reversed;
}

QString otherPartyReversal() { return QStringLiteral("单号已属于另一往来单位，不可反审！"); }
QString otherPartySettlement() { return QStringLiteral("单号已属于另一往来单位，请重新选择帐单！"); }

QString income() { return QStringLiteral("收入"); }
QString expense() { return QStringLiteral("支出"); }

std::optional<BookingAmounts> split(const QString &category, const Decimal &amount)
{
    // Blanks around the category are ignored: " 收入 " puts the whole amount in se and a default
    // Decimal in ze. Any other category gives nothing.
    const QString c = category.trimmed();
    if (c == income()) return BookingAmounts{amount, Decimal()};
    if (c == expense()) return BookingAmounts{Decimal(), amount};
    return std::nullopt;
}
}
