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
    if (__builtin_add_overflow(a.raw(), b.raw(), &r)) throw DbError(QStringLiteral("金额超出范围"));
    return Decimal::fromRaw(r);
}

QString stem(const Ledger &ledger, const QDate &day) { return ledger.prefix + dates::compact(day); }

std::optional<QString> numbered(const Ledger &ledger, const QDate &day, int seq)
{
    if (seq > docnumber::Ceiling) return std::nullopt;
    return stem(ledger, day) + QString::number(seq).rightJustified(4, u'0');
}

// The sequence in characters 11 to 14 of a number; nothing when they are not a positive number.
std::optional<int> sequenceOf(const QString &dh)
{
    if (dh.size() < docnumber::Length) return std::nullopt;
    bool ok = false;
    const int n = dh.mid(10, 4).toInt(&ok);
    if (!ok || n <= 0) return std::nullopt;
    return n;
}
}

const Ledger &receivables()
{
    static const Ledger l{QStringLiteral("ysfx"), QStringLiteral("YS"), {QStringLiteral("hybm"), QStringLiteral("hymc")}};
    return l;
}

const Ledger &payables()
{
    static const Ledger l{QStringLiteral("yffx"), QStringLiteral("YF"), {QStringLiteral("ghs")}};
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
    const QString last = c.scalar(QStringLiteral("SELECT max(dh) FROM ") + ledger.table + QStringLiteral(" WHERE kdrq=?"),
                                  params(iso(today))).toString();
    if (last.isEmpty()) return numbered(ledger, today, 1);
    if (const auto seq = sequenceOf(last)) return numbered(ledger, today, *seq + 1);
    // The day's last number carries no sequence (a number of another form): continue from the
    // day's own numbers, so that no number is issued twice.
    const QString own = c.scalar(QStringLiteral("SELECT max(dh) FROM ") + ledger.table + QStringLiteral(" WHERE dh LIKE ?"),
                                 params(QString(stem(ledger, today) + u'%'))).toString();
    return docnumber::next(ledger.prefix, today, own);
}

std::optional<QString> issueNumber(Connection &c, const Ledger &ledger, const QDate &today)
{
    c.lockKey(stem(ledger, today));
    return nextNumber(c, ledger, today);
}

std::optional<QString> numberAfter(const Ledger &ledger, const QString &issued, const QDate &today)
{
    const auto seq = sequenceOf(issued);
    return numbered(ledger, today, seq ? *seq + 1 : 1);
}

std::optional<Decimal> outstanding(Connection &c, const Ledger &ledger, const QString &dh)
{
    Statement st = c.prepare(QStringLiteral("SELECT qk FROM ") + ledger.table + QStringLiteral(" WHERE dh=? ORDER BY id LIMIT 1"),
                             params(dh));
    if (!st.step()) return std::nullopt;
    return st.dec(0);
}

std::optional<QString> memberName(Connection &c, const QString &card)
{
    Statement st = c.prepare(QStringLiteral("SELECT mc FROM kh WHERE bm=? LIMIT 2"), params(card));
    if (!st.step()) return std::nullopt;
    const QString name = st.text(0);
    if (st.step()) return std::nullopt; // two members share the card: neither is meant
    return name;
}

Settled settleBill(Connection &c, const Ledger &ledger, const QString &dh, const Decimal &amount)
{
    Connection::Transaction tr(c);
    c.lockRows(ledger.table, QStringLiteral("dh"), {dh}); // the balance read is the last one
    Statement st = c.prepare(QStringLiteral("SELECT id, qk FROM ") + ledger.table + QStringLiteral(" WHERE dh=? ORDER BY id LIMIT 1"),
                             params(dh));
    if (!st.step()) return Settled::NoBill;
    const qint64 id = st.integer(0);
    const Decimal left = checkedSum(st.dec(1), -amount);
    Settled result = Settled::Lowered;
    if (left.isZero()) {
        c.exec(QStringLiteral("DELETE FROM ") + ledger.table + QStringLiteral(" WHERE id=?"), params(id));
        result = Settled::Cleared;
    } else {
        c.exec(QStringLiteral("UPDATE ") + ledger.table + QStringLiteral(" SET qk=? WHERE id=?"), params(left, id));
    }
    tr.commit();
    return result;
}

void giveBack(Connection &c, const Ledger &ledger, const Settlement &s)
{
    Connection::Transaction tr(c);
    c.lockRows(ledger.table, QStringLiteral("dh"), {s.dh}); // the balance read is the last one
    Statement st = c.prepare(QStringLiteral("SELECT id, qk FROM ") + ledger.table + QStringLiteral(" WHERE dh=? ORDER BY id LIMIT 1"),
                             params(s.dh));
    if (st.step()) {
        const qint64 id = st.integer(0);
        c.exec(QStringLiteral("UPDATE ") + ledger.table + QStringLiteral(" SET qk=? WHERE id=?"),
               params(checkedSum(st.dec(1), s.je), id));
    } else {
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
    }
    tr.commit();
}

QString income() { return QStringLiteral("收入"); }
QString expense() { return QStringLiteral("支出"); }

std::optional<BookingAmounts> split(const QString &category, const Decimal &amount)
{
    const QString c = category.trimmed();
    if (c == income()) return BookingAmounts{amount, Decimal()};
    if (c == expense()) return BookingAmounts{Decimal(), amount};
    return std::nullopt;
}
}
