/*
 * Counts and records a cashier's shift from the audited slips of xsglz and their tenders in xszf.
 * figuresOf computes the figures in both cases: for the running view (currentShift, over slips not
 * yet given a shift number) and for a close (closeShift, over the slips it has just marked with
 * the new number). setPeriod fills in who, where and the period for both. startShift and
 * closeShift take the same lock, "JB" plus the till, so a float change and a close at one till
 * never overlap. recordedShift reads a close back from syjb and jbzf, and shiftReport turns a
 * ClosedShift into receipt rows.
 */
#include "shifts.h"
#include "docnumber.h"
#include "saleline.h"
#include <QHash>
#include <algorithm>

namespace sales {
namespace {
// The figures over the slips a condition on xsglz picks (audited ones only).
ShiftFigures figuresOf(Connection &c, const QString &condition, const Bindings &values)
{
    ShiftFigures f;
    struct Slip {
        QString dh;
        Decimal due;
    };
    // The slip statement is scoped, so it is finished before the tender query below is prepared.
    std::vector<Slip> slips;
    {
        Statement st = c.prepare(QStringLiteral("SELECT dh, hjje FROM xsglz WHERE ") + condition + QStringLiteral(" ORDER BY id"), values);
        while (st.step()) slips.push_back({st.text(0), saleline::amountDue(st.dec(1))});
    }
    // Every type of the kept list gets a total in the list's order, including those at zero; a
    // type found only in the tenders is appended after them by typeTotal.
    const QStringList types = tenderTypes(c);
    for (const QString &t : types) f.byType.push_back({t, Decimal()});
    // Matches ignoring case, keeping the list's spelling; an unknown type is appended at zero and
    // its total is returned by reference for adding.
    auto typeTotal = [&](const QString &type) -> Decimal & {
        auto it = std::find_if(f.byType.begin(), f.byType.end(),
                               [&](const Tender &t) { return t.type.compare(type, Qt::CaseInsensitive) == 0; });
        if (it != f.byType.end()) return it->amount;
        f.byType.push_back({type, Decimal()});
        return f.byType.back().amount;
    };
    // Cash always has a line, even when the kept list no longer holds it.
    typeTotal(cashTender());
    // Every tender of those slips in one query, by slip.
    QHash<QString, std::vector<std::pair<QString, std::pair<Decimal, Decimal>>>> tendersOf;
    {
        // One query fetches the tenders of all picked slips, grouped by slip in a hash; the same
        // condition and bindings pick the same slips as above.
        Statement st = c.prepare(QStringLiteral("SELECT dh, zffs, je, zl FROM xszf WHERE dh IN (SELECT dh FROM xsglz WHERE ")
                                     + condition + QStringLiteral(") ORDER BY id"),
                                 values);
        while (st.step()) tendersOf[st.text(0)].push_back({st.text(1), {st.dec(2), st.dec(3)}});
    }
    for (const Slip &s : slips) {
        ++f.slips;
        // A slip due below zero is a return, counted as a positive figure: due -20.00 adds 20.00
        // to returns.
        if (s.due.isNegative()) f.returns += -s.due;
        else f.sales += s.due;
        Decimal paid;
        // Each tender counts net of its change: 现金 50.00 with change 12.50 adds 37.50 to paid and
        // to the cash line.
        for (const auto &[type, amounts] : tendersOf.value(s.dh)) {
            const auto &[je, zl] = amounts;
            paid += je - zl;
            typeTotal(type) += je - zl;
            // Only cash moves the drawer figures; other types stop after their type total.
            if (type.compare(cashTender(), Qt::CaseInsensitive) != 0) continue;
            // In the same example, cashTaken gets 50.00 and change gets 12.50; on a slip due below
            // zero, the change of a cash tender counts as a refund instead.
            f.cashTaken += je;
            (s.due.isNegative() ? f.refunds : f.change) += zl;
        }
        // Only a due above what the tenders paid adds, by the difference: due 100.00 with 60.00
        // paid adds 40.00.
        if (s.due > paid) f.receivables += s.due - paid;
    }
    return f;
}

// Audited, of the till (zd) and operator (zhidan), with no shift number yet; callers bind
// audited(), the till and the cashier in that order.
QString slipsOfOpenShift() { return QStringLiteral("shbj=? AND zd=? AND zhidan=? AND jbh IS NULL"); }
}

QString shiftReportTitle() { return QStringLiteral("收银交班报表"); }

QList<receipt::Row> shiftReport(const ClosedShift &shift)
{
    const ShiftFigures &f = shift.figures;
    auto money = [](Decimal d) { return d.toFixed(2); };
    // The empty rows ({}) separate the blocks of the printed report.
    QList<receipt::Row> rows{{QStringLiteral("交班单号:"), shift.jbh},
                             {QStringLiteral("收银台:"), f.till},
                             {QStringLiteral("收银员:"), f.cashier},
                             {QStringLiteral("开始:"), f.start},
                             {QStringLiteral("结束:"), f.end},
                             {},
                             {QStringLiteral("单据数:"), QString::number(f.slips)},
                             {QStringLiteral("销售金额:"), money(f.sales)},
                             {QStringLiteral("退货金额:"), money(f.returns)},
                             {QStringLiteral("顾客欠款:"), money(f.receivables)},
                             {QStringLiteral("现金收入:"), money(f.cashTaken)},
                             {QStringLiteral("找零:"), money(f.change)},
                             {QStringLiteral("现金退款:"), money(f.refunds)},
                             {}};
    // One row per tender type, in byType's order, between the totals and the cash count.
    for (const Tender &t : f.byType) rows.append({t.type + u':', money(t.amount)});
    rows.append({{},
                 {QStringLiteral("备用金:"), money(f.cashFloat)},
                 {QStringLiteral("应有现金:"), money(f.expectedCash)},
                 {QStringLiteral("实点现金:"), money(shift.counted)},
                 {QStringLiteral("差额:"), money(shift.difference)},
                 {},
                 {QStringLiteral("收银员签字:"), {}}});
    return rows;
}

QString countedOutOfRange() { return QStringLiteral("实点现金超出范围！"); }
QString floatOutOfRange() { return QStringLiteral("备用金超出范围！"); }
// The fixed-width form sorts as text in time order, which min(jzsj) and stored kssj/jssj rely on
// being comparable.
QString shiftTime(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

std::optional<OpenShift> openShift(Connection &c, const QString &till, const QString &cashier)
{
    // Newest first: if several rows of the till and operator lack an end time, the one with the
    // highest id is the open shift.
    Statement st = c.prepare(QStringLiteral("SELECT id, kssj, byj FROM syjb WHERE zd=? AND czy=? AND jssj IS NULL ORDER BY id DESC"),
                             params(till, cashier));
    if (!st.step()) return std::nullopt;
    return OpenShift{st.integer(0), st.text(1), st.dec(2)};
}

QString startShift(Connection &c, const QString &till, const QString &cashier, Decimal cashFloat, const QDateTime &now)
{
    // Checked before any transaction, so a refused float writes nothing; the empty string returned
    // at the end means it was accepted.
    if (cashFloat.isNegative() || !Decimal::withinEntry(cashFloat)) return floatOutOfRange();
    c.retrying([&] {
        Connection::Transaction tr(c);
        // This is the lock closeShift takes first, so a float cannot be set on a shift while it is
        // being closed.
        c.lockKey(QStringLiteral("JB") + till);
        if (const auto open = openShift(c, till, cashier))
            c.exec(QStringLiteral("UPDATE syjb SET byj=? WHERE id=?"), params(cashFloat, open->id));
        else
            c.exec(QStringLiteral("INSERT INTO syjb (zd, czy, kssj, byj) VALUES (?, ?, ?, ?)"),
                   params(till, cashier, shiftTime(now), cashFloat));
        tr.commit();
    });
    return {};
}

namespace {
// Who, where and since when: the shift's start and float, or, when it was never started, the time
// of its first slip.
void setPeriod(Connection &c, ShiftFigures &f, const QString &till, const QString &cashier, const QDateTime &now)
{
    f.till = till;
    f.cashier = cashier;
    f.end = shiftTime(now);
    if (const auto open = openShift(c, till, cashier)) {
        f.start = open->start;
        f.cashFloat = open->cashFloat;
    } else {
        // The first audited slip not yet in a shift; bound in slipsOfOpenShift's order.
        f.start = c.scalar(QStringLiteral("SELECT min(jzsj) FROM xsglz WHERE ") + slipsOfOpenShift(), params(audited(), till, cashier))
                      .toString();
        // With no open shift and no slip yet, the period starts and ends now.
        if (f.start.isEmpty()) f.start = f.end;
    }
}
}

ShiftFigures currentShift(Connection &c, const QString &till, const QString &cashier, const QDateTime &now)
{
    ShiftFigures f = figuresOf(c, slipsOfOpenShift(), params(audited(), till, cashier));
    setPeriod(c, f, till, cashier, now);
    // For example, float 200.00, cash taken 50.00, change 12.50 and no refunds give 237.50
    // expected.
    f.expectedCash = f.cashFloat + f.cashTaken - f.change - f.refunds;
    return f;
}

ClosedShift closeShift(Connection &c, const QString &till, const QString &cashier, Decimal counted, const QString &note,
                       const QDateTime &now)
{
    ClosedShift r;
    // Checked before the transaction, so nothing is written and no number is used.
    if (counted.isNegative() || !Decimal::withinEntry(counted)) {
        r.refusal = countedOutOfRange();
        return r;
    }
    return c.retrying([&] {
        // The result is built inside the body, so each run of the body starts from an empty one.
        ClosedShift done;
        Connection::Transaction tr(c);
        // One close of a till at a time; the shift's number under the day's lock.
        c.lockKey(QStringLiteral("JB") + till);
        const QDate today = now.date();
        const QString stem = QStringLiteral("JB") + today.toString(QStringLiteral("yyyyMMdd"));
        c.lockKey(stem);
        // The day's highest number, searched over the fixed-width range JByyyymmdd0000 to
        // JByyyymmdd9999; docnumber::next gives the one after it.
        const QString last = c.scalar(QStringLiteral("SELECT max(jbh) FROM syjb WHERE jbh BETWEEN ? AND ?"),
                                      params(stem + QStringLiteral("0000"), stem + QStringLiteral("9999")))
                                 .toString();
        const auto number = docnumber::next(QStringLiteral("JB"), today, last);
        // Returning before commit leaves nothing committed; the refusal carries the reason.
        if (!number) {
            done.refusal = docnumber::ceilingMessage();
            return done;
        }
        done.jbh = *number;
        // The period: from the shift's start, or from its first slip when it was never started.
        ShiftFigures open;
        // Read before the update below: once the slips carry the number, a never-started shift
        // would no longer find its first slip's time.
        setPeriod(c, open, till, cashier, now);
        // The slips join the shift: those the update marks are what it counts, whatever another
        // till commits meanwhile (theirs carry another till; a slip of this till after the close
        // waits for the next shift).
        c.exec(QStringLiteral("UPDATE xsglz SET jbh=? WHERE ") + slipsOfOpenShift(), params(done.jbh, audited(), till, cashier));
        // Counted over the number just given, so exactly the slips the update marked.
        ShiftFigures f = figuresOf(c, QStringLiteral("shbj=? AND jbh=?"), params(audited(), done.jbh));
        f.till = open.till;
        f.cashier = open.cashier;
        f.start = open.start;
        f.end = open.end;
        f.cashFloat = open.cashFloat;
        f.expectedCash = f.cashFloat + f.cashTaken - f.change - f.refunds;
        done.figures = f;
        done.counted = counted;
        // Counted 230.00 against 237.50 expected gives -7.50: the drawer is short.
        done.difference = cashDifference(counted, f.expectedCash);
        // Ordered as the INSERT's columns; the first 16 are also the UPDATE's SET list.
        const Bindings figures = params(done.jbh, today.toString(Qt::ISODate), f.start, shiftTime(now), f.cashFloat, Decimal::fromInt(f.slips), f.sales, f.returns,
                                        f.receivables, f.cashTaken, f.change, f.refunds, f.expectedCash, counted,
                                        done.difference, note, till, cashier);
        if (const auto shift = openShift(c, till, cashier)) {
            // The open row is completed with the first 16 values and its id for the WHERE; its zd
            // and czy stay as they are.
            Bindings b(figures.begin(), figures.begin() + 16);
            b.push_back(params(shift->id).front());
            c.exec(QStringLiteral("UPDATE syjb SET jbh=?, rq=?, kssj=?, jssj=?, byj=?, djs=?, xsje=?, thje=?, qkje=?, xjsr=?, zlje=?, "
                                  "xjtk=?, yyxj=?, sdxj=?, ce=?, bz=? WHERE id=?"),
                   b);
        } else {
            // A shift never started gets its row now, with the till and operator as the last two
            // values.
            c.exec(QStringLiteral("INSERT INTO syjb (jbh, rq, kssj, jssj, byj, djs, xsje, thje, qkje, xjsr, zlje, xjtk, yyxj, sdxj, ce, "
                                  "bz, zd, czy) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   figures);
        }
        Statement ins = c.prepare(QStringLiteral("INSERT INTO jbzf (jbh, zffs, je) VALUES (?, ?, ?)"));
        // Every type in byType is stored, including zero totals, so the recorded report lists the
        // same lines as the close.
        for (const Tender &t : f.byType) ins.run(params(done.jbh, t.type, t.amount));
        tr.commit();
        return done;
    });
}

std::optional<ClosedShift> recordedShift(Connection &c, const QString &jbh)
{
    ClosedShift r;
    {
        Statement st = c.prepare(QStringLiteral("SELECT jbh, zd, czy, kssj, jssj, byj, djs, xsje, thje, qkje, xjsr, zlje, xjtk, yyxj, "
                                                "sdxj, ce FROM syjb WHERE jbh=? AND jssj IS NOT NULL ORDER BY id"),
                                 params(jbh));
        // Only a closed row (jssj set) is a recorded shift; an unknown or still open number gives
        // nothing.
        if (!st.step()) return std::nullopt;
        ShiftFigures &f = r.figures;
        r.jbh = st.text(0);
        f.till = st.text(1);
        f.cashier = st.text(2);
        f.start = st.text(3);
        f.end = st.text(4);
        f.cashFloat = st.dec(5);
        // djs is stored as a decimal and rounded to a whole count.
        f.slips = int(st.dec(6).rounded(0).toPlain().toInt());
        f.sales = st.dec(7);
        f.returns = st.dec(8);
        f.receivables = st.dec(9);
        f.cashTaken = st.dec(10);
        f.change = st.dec(11);
        f.refunds = st.dec(12);
        f.expectedCash = st.dec(13);
        r.counted = st.dec(14);
        r.difference = st.dec(15);
    }
    // Read in insertion order, which is the order closeShift wrote byType in.
    Statement st = c.prepare(QStringLiteral("SELECT zffs, je FROM jbzf WHERE jbh=? ORDER BY id"), params(jbh));
    while (st.step()) r.figures.byType.push_back({st.text(0), st.dec(1)});
    return r;
}
}
