#include "salespostings.h"
#include "auditmark.h"
#include "docnumber.h"
#include "saleline.h"
#include "stockposting.h"
#include "subset.h"
#include <QDateTime>
#include <algorithm>
#include <map>
#include <set>

namespace sales {
namespace {
QVariant v(Decimal d) { return QVariant::fromValue(d); }
QString iso(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QString numberTaken(const QString &dh) { return QStringLiteral("单号") + dh + QStringLiteral("已存在，请重新开单！"); }

// A checked-out slip's till and time, for its cashier's shift.
struct Closing {
    QString till, time;
};

void saveHeader(Connection &c, const Slip &s, Mode mode, const QString &state, const Totals &t, const QDate &today,
                const std::optional<Closing> &closing = std::nullopt)
{
    const QString taken = numberTaken(s.dh);
    // Checked out, the slip joins the open shift of its till and operator (no shift yet).
    const QString shift = closing ? QStringLiteral(", zd=?, jzsj=?, jbh=NULL") : QString();
    const Bindings marks = closing ? params(closing->till, closing->time) : Bindings();
    if (mode == Mode::Change) {
        Bindings b{{{}, state}, {{}, s.zhidan}, {{}, s.rq}, {{}, s.jsr}, {{}, s.hybm}, {{}, s.hymc},
                   {{}, s.bz}, {{}, v(t.hjsl)}, {{}, v(t.hjje)}, {{}, v(t.bcjf)}};
        b.insert(b.end(), marks.begin(), marks.end());
        b.push_back({{}, s.dh});
        const int n = c.exec(QStringLiteral("UPDATE xsglz SET shbj=?, zhidan=?, rq=?, jsr=?, hybm=?, hymc=?, bz=?, "
                                            "hjsl=?, hjje=?, bcjf=?")
                                 + shift + QStringLiteral(" WHERE dh=?"),
                             b);
        if (n > 0) return;
        // The held header was deleted meanwhile: the slip is saved anew rather than lost.
    }
    try {
        Bindings b{{{}, state}, {{}, s.dh}, {{}, iso(today)}, {{}, s.zhidan}, {{}, s.rq}, {{}, s.jsr}, {{}, s.hybm},
                   {{}, s.hymc}, {{}, s.bz}, {{}, v(t.hjsl)}, {{}, v(t.hjje)}, {{}, v(t.bcjf)}};
        b.insert(b.end(), marks.begin(), marks.end());
        c.exec(closing ? QStringLiteral("INSERT INTO xsglz (shbj, dh, kdrq, zhidan, rq, jsr, hybm, hymc, bz, hjsl, hjje, bcjf, "
                                        "zd, jzsj, jbh) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)")
                       : QStringLiteral("INSERT INTO xsglz (shbj, dh, kdrq, zhidan, rq, jsr, hybm, hymc, bz, hjsl, hjje, bcjf) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               b);
    } catch (const DbError &e) {
        // Another till stored the number at the same moment: the numbers' unique index refused
        // this one (the engine's constraint code, on either engine). The posting is taken back.
        if (e.isConstraint()) throw DbError(taken);
        throw;
    }
}

// The lines of a slip as holding and checkout read them, with their totals; a line beyond what
// may be typed, or totals that do not fit, give the refusal.
struct Row {
    QString txm, ppgg, dw;
    Decimal sl, jg, je, cbjg, cbje, maoli, bcjf;
    qint64 id = 0;
    bool entered = false; // entered since the last save ("dz")
};
// The columns of a line, from the statement's column `at` on (the line's table named l).
const QString kLineColumns = QStringLiteral("l.txm, l.ppgg, l.dw, l.sl, l.jg, l.je, l.cbjg, l.cbje, l.maoli, l.bcjf, l.yjg, "
                                            "l.jfjs, l.id, l.bj");
QString takeLine(const Statement &st, int at, std::vector<Row> &rows, Totals &t)
{
    const Row l{st.text(at),        st.text(at + 1),    st.text(at + 2),    st.dec(at + 3),
                st.dec(at + 4),     st.dec(at + 5),     st.dec(at + 6),     st.dec(at + 7),
                st.dec(at + 8),     st.dec(at + 9),     st.integer(at + 12), st.text(at + 13) == QLatin1String("dz")};
    if (!Decimal::withinEntry(l.sl) || !Decimal::withinEntry(l.jg) || !Decimal::withinEntry(l.cbjg))
        return lineOutOfRange();
    // A price or points base no dialog lets through (a goods row written by an import or a
    // tool): a return is a negative quantity, never a negative price or points.
    if (l.jg.isNegative() || st.dec(at + 10).isNegative() || st.dec(at + 11).isNegative()) return lineNegative();
    const auto sl = Decimal::checkedAdd(t.hjsl, l.sl), je = Decimal::checkedAdd(t.hjje, l.je),
               jf = Decimal::checkedAdd(t.bcjf, l.bcjf);
    if (!sl || !je || !jf) return totalOutOfRange();
    t.hjsl = *sl;
    t.hjje = *je;
    t.bcjf = *jf;
    ++t.lines;
    rows.push_back(l);
    return {};
}
QString readLines(Connection &c, const QString &dh, std::vector<Row> &rows, Totals &t)
{
    Statement st = c.prepare(QStringLiteral("SELECT ") + kLineColumns
                                 + QStringLiteral(" FROM xsglc l WHERE l.dh=? AND l.bj<>'ds' ORDER BY l.id"),
                             {{{}, dh}});
    while (st.step())
        if (QString refusal = takeLine(st, 0, rows, t); !refusal.isEmpty()) return refusal;
    return {};
}

// The goods rows a slip's lines move (all its lines, or those not deleted), locked until the
// posting ends in key order as every posting locks goods: for each line (by its id) the first
// row of its goods (by id) with its stock, the rows in that order. Nothing for a line whose
// goods have no row.
struct SlipGoods {
    std::map<qint64, qint64> rowOfLine;
    std::map<qint64, stock::Stock> stock;
    std::vector<qint64> order;
};
SlipGoods lockedGoods(Connection &c, const QString &dh, bool withDeleted)
{
    SlipGoods g;
    Statement st = c.prepare(QStringLiteral("SELECT l.id, s.id, s.kcsl, s.kcje, s.kcjg FROM xsglc l JOIN sp s "
                                            "ON s.txm=l.txm AND s.ppgg=l.ppgg AND s.dw=l.dw WHERE l.dh=?")
                                 + (withDeleted ? QString() : QStringLiteral(" AND l.bj<>'ds'"))
                                 + QStringLiteral(" ORDER BY s.txm, s.id") + c.lockingClause(QStringLiteral("s")),
                             params(dh));
    while (st.step()) {
        const qint64 line = st.integer(0), row = st.integer(1);
        if (!g.stock.count(row)) {
            g.stock[row] = {st.dec(2), st.dec(3), st.dec(4)};
            g.order.push_back(row);
        }
        auto [it, added] = g.rowOfLine.emplace(line, row);
        if (!added && row < it->second) it->second = row;
    }
    return g;
}

// A line's move of stock in the sales variant: its quantity and cost amount.
struct Moved {
    qint64 line;
    Decimal sl, cbje;
};
// True when every line's goods have a row (otherwise the lines go one by one, the missing goods
// made on the way).
bool haveRows(const SlipGoods &g, const std::vector<Moved> &lines)
{
    return std::all_of(lines.begin(), lines.end(), [&](const Moved &l) { return g.rowOfLine.count(l.line) > 0; });
}
// The sales variant of the stock posting for every line, in their order, each on what the lines
// before it left, the rows written back at once. False, and nothing written, when a line's goods
// have no row.
bool postSaleLines(Connection &c, SlipGoods &g, const std::vector<Moved> &lines, int direction)
{
    if (!haveRows(g, lines)) return false;
    std::set<qint64> moved;
    for (const Moved &l : lines) {
        const qint64 row = g.rowOfLine[l.line];
        g.stock[row] = stock::movedBySale(g.stock[row], direction, l.sl, l.cbje);
        moved.insert(row);
    }
    std::vector<std::pair<qint64, stock::Stock>> rows;
    for (qint64 id : g.order)
        if (moved.count(id)) rows.emplace_back(id, g.stock[id]);
    stock::writeBack(c, rows);
    return true;
}

// The lines saved. The slip stays in the till's hand until the till moves on to its next number
// (under the day's lock, so that the number is never free to another till in between).
void saveLines(Connection &c, const QString &dh)
{
    c.exec(QStringLiteral("UPDATE xsglc SET bj='yz' WHERE dh=? AND bj='dz'"), {{{}, dh}});
    c.exec(QStringLiteral("DELETE FROM xsglc WHERE dh=? AND bj='ds'"), {{{}, dh}});
}

// With the slip's header locked: why this till may not save the slip, or nothing. Another till
// has it in hand, or a held slip being changed was checked out meanwhile (a header deleted
// meanwhile is saved anew rather than lost). A new slip under a number already stored (another
// till's, at the same moment) is thrown as an error, as the numbers' unique index would.
QString refusalToSave(Connection &c, const Slip &s, Mode mode)
{
    c.lockRows(QStringLiteral("xsglz"), QStringLiteral("dh"), {s.dh});
    if (c.exists(QStringLiteral("SELECT 1 FROM xszd WHERE dh=? AND zd<>?"), params(s.dh, s.till.isEmpty() ? thisTill() : s.till)))
        return inOtherHand();
    // A new slip never takes the number of a saved one: its lines would be posted twice.
    if (mode == Mode::New && c.exists(QStringLiteral("SELECT 1 FROM xsglz WHERE dh=?"), params(s.dh)))
        throw DbError(numberTaken(s.dh));
    if (mode == Mode::Change) {
        const QVariant state = c.scalar(QStringLiteral("SELECT shbj FROM xsglz WHERE dh=? ORDER BY id"), params(s.dh));
        if (state.isValid() && state.toString() != unaudited()) return noLongerHeld();
    }
    return {};
}
}

QString audited() { return auditmark::audited(); }
QString inOtherHand() { return QStringLiteral("该单据正在另一收银台处理！"); }
QString noLongerHeld() { return QStringLiteral("该单据已经结帐或删除，不可再保存！"); }
QString linesChanged() { return QStringLiteral("单据明细已被改变，本单未结帐，请核对明细后重新结帐！"); }
QString lineOutOfRange() { return QStringLiteral("明细的数量或单价超出范围，单据未保存！"); }
QString lineNegative() { return QStringLiteral("明细的单价或积分基数为负数，单据未保存！"); }
QString totalOutOfRange() { return QStringLiteral("合计金额超出范围，单据未保存！"); }
QString paymentOutOfRange() { return QStringLiteral("顾客支付超出范围！"); }
QString unaudited() { return auditmark::unaudited(); }
QString cashTender() { return QStringLiteral("现金"); }
QString nonCashOverDue() { return QStringLiteral("非现金支付不可超过应收金额！"); }
QString noTenderType() { return QStringLiteral("请选择支付方式！"); }

Payment settle(Decimal due, const Tenders &tenders)
{
    Payment p;
    for (const Tender &t : tenders) {
        if (t.amount.isNegative() || !Decimal::withinEntry(t.amount)) {
            p.refusal = paymentOutOfRange();
            return p;
        }
        if (t.amount.isZero()) continue;
        const QString type = t.type.trimmed();
        if (type.isEmpty()) {
            p.refusal = noTenderType();
            return p;
        }
        const bool cash = type.compare(cashTender(), Qt::CaseInsensitive) == 0;
        const auto paid = Decimal::checkedAdd(p.paid, t.amount);
        const auto part = Decimal::checkedAdd(cash ? p.cash : p.nonCash, t.amount);
        if (!paid || !part || !Decimal::withinEntry(*paid)) {
            p.refusal = paymentOutOfRange();
            return p;
        }
        p.paid = *paid;
        (cash ? p.cash : p.nonCash) = *part;
        auto same = std::find_if(p.lines.begin(), p.lines.end(),
                                 [&](const Tender &l) { return l.type.compare(type, Qt::CaseInsensitive) == 0; });
        if (same != p.lines.end()) same->amount = same->amount + t.amount;
        else p.lines.push_back({cash ? cashTender() : type, t.amount});
    }
    // Change comes from the drawer: a card or a code is never paid beyond what is due.
    if (p.nonCash > (due.isNegative() ? Decimal() : due)) {
        p.refusal = nonCashOverDue();
        return p;
    }
    if (p.paid > due) p.change = p.paid - due;
    else p.receivable = due - p.paid;
    return p;
}

std::vector<TenderLine> slipTenders(Connection &c, const QString &dh)
{
    std::vector<TenderLine> out;
    {
        Statement st = c.prepare(QStringLiteral("SELECT zffs, je, zl FROM xszf WHERE dh=? ORDER BY id"), params(dh));
        while (st.step()) out.push_back({st.text(0), st.dec(1), st.dec(2)});
    }
    if (!out.empty()) return out;
    // Checked out before tenders were kept (or all on account): what was paid was cash.
    Statement st = c.prepare(QStringLiteral("SELECT hjje FROM xsglz WHERE dh=? AND shbj=? ORDER BY id"), params(dh, audited()));
    if (!st.step()) return out;
    const Decimal due = saleline::amountDue(st.dec(0));
    Statement owed = c.prepare(QStringLiteral("SELECT qk FROM ysfx WHERE dh=? AND bz=?"), params(dh, dh));
    const Decimal paid = owed.step() ? due - owed.dec(0) : due;
    if (!paid.isZero()) out.push_back({cashTender(), paid.isNegative() ? Decimal() : paid, paid.isNegative() ? -paid : Decimal()});
    return out;
}

QString tenderText(const std::vector<TenderLine> &lines)
{
    QStringList parts;
    for (const TenderLine &t : lines) {
        QString p = t.type + u' ' + t.amount.toFixed(2);
        if (!t.change.isZero()) p += QStringLiteral(" 找零 ") + t.change.toFixed(2);
        parts << p;
    }
    return parts.join(QStringLiteral("，"));
}

QString detailsWithTenders()
{
    return QStringLiteral("SELECT xsfx.*, coalesce((SELECT group_concat(zffs, '+') FROM xszf WHERE xszf.dh=xsfx.dh AND xszf.je>0), '")
           + cashTender() + QStringLiteral("') AS zffs FROM xsfx");
}

QStringList firstTenderTypes()
{
    return {cashTender(), QStringLiteral("微信"), QStringLiteral("支付宝"), QStringLiteral("银行卡")};
}

QStringList tenderTypes(Connection &c)
{
    QStringList out;
    bool stored = false;
    Statement st = c.prepare(QStringLiteral("SELECT zffs FROM zffs ORDER BY id"));
    while (st.step()) {
        stored = true;
        if (!st.text(0).trimmed().isEmpty() && !out.contains(st.text(0).trimmed(), Qt::CaseInsensitive)) out << st.text(0).trimmed();
    }
    // None stored yet: the types a new shop starts with.
    return stored ? out : firstTenderTypes();
}

void keepFirstTenderTypes(Connection &c)
{
    Connection::Transaction tr(c);
    c.lockKey(QStringLiteral("zffs"));
    if (c.exists(QStringLiteral("SELECT 1 FROM zffs"))) return;
    Statement ins = c.prepare(QStringLiteral("INSERT INTO zffs (zffs) VALUES (?)"));
    for (const QString &t : firstTenderTypes()) ins.run(params(t));
    tr.commit();
}

QString thisTill() { return Connection::tillName(); }

std::optional<QString> firstNumber(Connection &c, const QDate &today)
{
    QString last = c.scalar(QStringLiteral("SELECT max(dh) FROM xsglz WHERE kdrq=?"), {{{}, iso(today)}}).toString();
    const QString stem = QStringLiteral("XS") + today.toString(QStringLiteral("yyyyMMdd"));
    const QString inHand = c.scalar(QStringLiteral("SELECT max(dh) FROM xszd WHERE dh BETWEEN ? AND ?"),
                                    params(stem + QStringLiteral("0000"), stem + QStringLiteral("9999")))
                               .toString();
    if (inHand.toUpper() > last.toUpper()) last = inHand;
    return docnumber::next(QStringLiteral("XS"), today, last);
}

std::optional<QString> reserveNumber(Connection &c, const QDate &today, const QString &till, const QString &after)
{
    Connection::Transaction tr(c);
    c.lockKey(QStringLiteral("XS") + today.toString(QStringLiteral("yyyyMMdd")));
    c.exec(QStringLiteral("DELETE FROM xszd WHERE zd=?"), params(till));
    auto n = firstNumber(c, today);
    if (n && !after.isEmpty()) {
        const auto next = numberAfter(after, today);
        if (!next) return std::nullopt;
        if (*next > *n) n = next;
    }
    if (!n) return std::nullopt; // taken back: the till keeps its number
    c.exec(QStringLiteral("INSERT INTO xszd (zd, dh) VALUES (?, ?)"), params(till, *n));
    tr.commit();
    return n;
}

bool takeInHand(Connection &c, const QString &dh, const QString &till)
{
    Connection::Transaction tr(c);
    c.lockKey(dh.left(10));
    if (c.exists(QStringLiteral("SELECT 1 FROM xszd WHERE dh=? AND zd<>?"), params(dh, till))) return false;
    c.exec(QStringLiteral("DELETE FROM xszd WHERE zd=?"), params(till));
    c.exec(QStringLiteral("INSERT INTO xszd (zd, dh) VALUES (?, ?)"), params(till, dh));
    tr.commit();
    return true;
}

TakeUp takeUpHeld(Connection &c, const QString &dh, const QString &till)
{
    Connection::Transaction tr(c);
    c.lockKey(dh.left(10));
    c.lockRows(QStringLiteral("xsglz"), QStringLiteral("dh"), {dh});
    const QVariant state = c.scalar(QStringLiteral("SELECT shbj FROM xsglz WHERE dh=? ORDER BY id"), params(dh));
    if (!state.isValid() || state.toString() != unaudited()) return TakeUp::NotHeld;
    if (c.exists(QStringLiteral("SELECT 1 FROM xszd WHERE dh=? AND zd<>?"), params(dh, till))) return TakeUp::OtherTill;
    c.exec(QStringLiteral("DELETE FROM xszd WHERE zd=?"), params(till));
    c.exec(QStringLiteral("INSERT INTO xszd (zd, dh) VALUES (?, ?)"), params(till, dh));
    tr.commit();
    return TakeUp::Taken;
}

std::optional<QString> numberAfter(const QString &current, const QDate &today)
{
    bool ok = false;
    const int seq = current.mid(10, 4).toInt(&ok);
    const int next = ok ? seq + 1 : 1;
    if (next > docnumber::Ceiling) return std::nullopt;
    return QStringLiteral("XS") + today.toString(QStringLiteral("yyyyMMdd")) + QString::number(next).rightJustified(4, u'0');
}

Totals lineTotals(Connection &c, const QString &dh)
{
    Totals t;
    Statement st = c.prepare(QStringLiteral("SELECT sl, je, bcjf FROM xsglc WHERE dh=? AND bj<>'ds'"), {{{}, dh}});
    while (st.step()) {
        t.hjsl += st.dec(0);
        t.hjje += st.dec(1);
        t.bcjf += st.dec(2);
        ++t.lines;
    }
    return t;
}

namespace {
CheckoutResult postCheckout(Connection &c, const Slip &slip, Mode mode, const Tenders &tenders, const QDate &today,
                            const std::optional<Shown> &shown);
}

Totals hold(Connection &c, const Slip &slip, Mode mode, const QDate &today)
{
    Totals t;
    std::vector<Row> rows;
    Connection::Transaction tr(c);
    t.refusal = refusalToSave(c, slip, mode);
    if (t.refused()) return t;
    t.refusal = readLines(c, slip.dh, rows, t);
    if (t.refused()) return t;
    saveHeader(c, slip, mode, unaudited(), t, today);
    saveLines(c, slip.dh);
    tr.commit();
    return t;
}

CheckoutResult checkout(Connection &c, const Slip &slip, Mode mode, Decimal paid, const QDate &today,
                        const std::optional<Shown> &shown)
{
    return checkout(c, slip, mode, Tenders{{cashTender(), paid}}, today, shown);
}

CheckoutResult checkout(Connection &c, const Slip &slip, Mode mode, const Tenders &tenders, const QDate &today,
                        const std::optional<Shown> &shown)
{
    CheckoutResult r;
    // What can be told without the slip: an amount out of range or without its type.
    if (const Payment p = settle(Decimal::maxEntry(), tenders); p.refused()) {
        r.refusal = p.refusal;
        return r;
    }
    try {
        r = c.retrying([&] {
            Connection::Transaction tr(c);
            CheckoutResult posted = postCheckout(c, slip, mode, tenders, today, shown);
            if (!posted.refused()) tr.commit();
            return posted;
        });
    } catch (const DecimalOverflow &) {
        // A stock, points or spending figure would not fit: the transaction took everything back.
        r = CheckoutResult{};
        r.refusal = totalOutOfRange();
    }
    return r;
}

namespace {
// What the checkout reads of a slip before it posts it, in one statement (the header locked
// first when a held slip is changed): whether another till has it in hand, its stored header,
// whether tenders or deleted lines are stored under its number, its member's points and
// spending (read again as it is written), its lines.
struct SlipState {
    bool otherTill = false, stored = false, tenders = false, deletedLines = false;
    QVariant state;
    std::optional<qint64> member;
    Decimal zjf, zxf;
};
QString readSlip(Connection &c, const Slip &s, SlipState &k, std::vector<Row> &rows, Totals &t)
{
    Statement st = c.prepare(
        QStringLiteral("SELECT h.other, h.headers, h.state, h.tenders, h.deleted, m.id, m.zjf, m.zxf, ") + kLineColumns
            + QStringLiteral(" FROM (SELECT (SELECT count(*) FROM xszd WHERE dh=:dh AND zd<>:till) AS other, "
                             "(SELECT count(*) FROM xsglz WHERE dh=:dh) AS headers, "
                             "(SELECT shbj FROM xsglz WHERE dh=:dh ORDER BY id LIMIT 1) AS state, "
                             "(SELECT count(*) FROM xszf WHERE dh=:dh) AS tenders, "
                             "(SELECT count(*) FROM xsglc WHERE dh=:dh AND bj='ds') AS deleted) AS h "
                             "LEFT JOIN (SELECT id, zjf, zxf FROM kh WHERE bm=:bm AND mc=:mc ORDER BY id LIMIT 1) AS m ON 1=1 "
                             "LEFT JOIN xsglc l ON l.dh=:dh AND l.bj<>'ds' ORDER BY l.id"),
        {{QStringLiteral(":dh"), s.dh}, {QStringLiteral(":till"), s.till.isEmpty() ? thisTill() : s.till},
         {QStringLiteral(":bm"), s.hybm}, {QStringLiteral(":mc"), s.hymc}});
    QString refusal;
    bool first = true;
    while (st.step()) {
        if (first) {
            k.otherTill = st.integer(0) > 0;
            k.stored = st.integer(1) > 0;
            k.state = st.isNull(2) ? QVariant() : QVariant(st.text(2));
            k.tenders = st.integer(3) > 0;
            k.deletedLines = st.integer(4) > 0;
            if (!st.isNull(5)) k.member = st.integer(5);
            k.zjf = st.dec(6);
            k.zxf = st.dec(7);
            first = false;
        }
        if (!st.isNull(8 + 12) && refusal.isEmpty()) refusal = takeLine(st, 8, rows, t);
    }
    return refusal;
}

CheckoutResult postCheckout(Connection &c, const Slip &slip, Mode mode, const Tenders &tenders, const QDate &today,
                            const std::optional<Shown> &shown)
{
    CheckoutResult r;
    std::vector<Row> rows;
    // The slip's header, its goods and its member locked, in that order, before their stock and
    // points are read again to be written (the member last and only now: the walk-in customer is
    // on most slips). A new slip's header is not stored yet: nothing of it to lock.
    if (mode == Mode::Change) c.lockRows(QStringLiteral("xsglz"), QStringLiteral("dh"), {slip.dh});
    SlipState k;
    const QString lines = readSlip(c, slip, k, rows, r.totals);
    if (k.otherTill || (mode == Mode::Change && k.state.isValid() && k.state.toString() != unaudited())) {
        r.refusal = k.otherTill ? inOtherHand() : noLongerHeld();
        r.stale = true;
        return r;
    }
    // A new slip never takes the number of a saved one: its lines would be posted twice.
    if (mode == Mode::New && k.stored) throw DbError(numberTaken(slip.dh));
    r.refusal = lines;
    if (r.refused()) return r;
    // What is posted and printed is what the database holds: a slip whose lines are gone (a
    // restore from another window) or differ from what the counter shows is not checked out.
    if (rows.empty() || (shown && (shown->lines != r.totals.lines || shown->hjje != r.totals.hjje))) {
        r.refusal = linesChanged();
        r.stale = true;
        return r;
    }
    r.due = saleline::amountDue(r.totals.hjje);
    const Payment pay = settle(r.due, tenders);
    if (pay.refused()) {
        r.refusal = pay.refusal;
        return r;
    }
    r.paid = pay.paid;
    r.cash = pay.cash;
    r.change = pay.change;
    SlipGoods goods = lockedGoods(c, slip.dh, false);
    // The slip joins the open shift of its till and operator.
    saveHeader(c, slip, mode, audited(), r.totals, today,
               Closing{slip.till.isEmpty() ? thisTill() : slip.till,
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    // Its tenders, the change with the cash (a refund is change without cash taken). Rows left
    // under the number by a slip removed without its tenders are not this slip's.
    if (k.tenders) c.exec(QStringLiteral("DELETE FROM xszf WHERE dh=?"), params(slip.dh));
    {
        Bindings values;
        auto add = [&](const Bindings &row) { values.insert(values.end(), row.begin(), row.end()); };
        bool changeGiven = pay.change.isZero();
        for (const Tender &t : pay.lines) {
            const bool cash = t.type == cashTender();
            add(params(slip.dh, t.type, t.amount, cash ? pay.change : Decimal()));
            changeGiven = changeGiven || cash;
        }
        if (!changeGiven) add(params(slip.dh, cashTender(), Decimal(), pay.change));
        sql::execRows(c, QStringLiteral("INSERT INTO xszf (dh, zffs, je, zl) VALUES "), QStringLiteral("(?, ?, ?, ?)"), {},
                      values, 4);
    }
    {
        Bindings values;
        values.reserve(rows.size() * 15);
        for (const Row &l : rows) {
            const Bindings row = params(slip.rq, l.txm, l.ppgg, l.dw, l.sl, l.jg, l.je, l.cbjg, l.cbje, l.maoli, slip.hybm,
                                        slip.hymc, slip.jsr, slip.bz, slip.dh);
            values.insert(values.end(), row.begin(), row.end());
        }
        sql::execRows(c, QStringLiteral("INSERT INTO xsfx (rq, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli, hybm, hymc, jsr, bz, dh) VALUES "),
                      QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), {}, values, 15);
    }
    std::vector<Moved> moves;
    for (const Row &l : rows) moves.push_back({l.id, l.sl, l.cbje});
    if (!postSaleLines(c, goods, moves, -1)) {
        // Goods without a row: made line by line as the stock posting makes them.
        QVariantList keys;
        for (const Row &l : rows) keys << l.txm;
        c.lockRows(QStringLiteral("sp"), QStringLiteral("txm"), keys);
        for (const Row &l : rows) stock::postSale(c, {l.txm, l.ppgg, l.dw}, -1, l.sl, l.cbje, l.cbjg);
    }

    if (!pay.receivable.isZero()) {
        r.receivable = pay.receivable;
        c.exec(QStringLiteral("INSERT INTO ysfx (dh, rq, jsr, hybm, hymc, qk, bz, kdrq) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {{{}, slip.dh}, {{}, slip.rq}, {{}, slip.jsr}, {{}, slip.hybm}, {{}, slip.hymc}, {{}, v(r.receivable)},
                {{}, slip.dh}, {{}, slip.rq}});
    }

    // The member's points and spending raised here, not in SQL, so that a sum that does not fit
    // refuses the checkout instead of turning into an inexact number. Written over what was read
    // only while the row still holds that (its lock taken by the write, after the goods);
    // otherwise (another till raised them meanwhile) read again under the row's lock. A slip
    // whose member has no row (the walk-in customer without one) moves none.
    if (k.member) {
        const auto zjf = Decimal::checkedAdd(k.zjf, r.totals.bcjf), zxf = Decimal::checkedAdd(k.zxf, r.due);
        r.memberFound = zjf && zxf
            && c.exec(QStringLiteral("UPDATE kh SET zjf=?, zxf=? WHERE id=? AND bm=? AND mc=? AND coalesce(zjf,0)=? "
                                     "AND coalesce(zxf,0)=?"),
                      params(*zjf, *zxf, *k.member, slip.hybm, slip.hymc, k.zjf, k.zxf))
                > 0;
    }
    if (k.member && !r.memberFound) {
        qint64 member = -1;
        Decimal zjf, zxf;
        c.lockRows(QStringLiteral("kh"), QStringLiteral("bm"), {slip.hybm});
        {
            Statement st = c.prepare(QStringLiteral("SELECT id, zjf, zxf FROM kh WHERE bm=? AND mc=? ORDER BY id"),
                                     {{{}, slip.hybm}, {{}, slip.hymc}});
            if (st.step()) {
                member = st.integer(0);
                zjf = st.dec(1);
                zxf = st.dec(2);
            }
        }
        if (member >= 0) {
            r.memberFound = true;
            c.exec(QStringLiteral("UPDATE kh SET zjf=?, zxf=? WHERE id=?"),
                   {{{}, v(zjf + r.totals.bcjf)}, {{}, v(zxf + r.due)}, {{}, member}});
        }
    }
    if (std::any_of(rows.begin(), rows.end(), [](const Row &l) { return l.entered; }))
        c.exec(QStringLiteral("UPDATE xsglc SET bj='yz' WHERE dh=? AND bj='dz'"), {{{}, slip.dh}});
    if (k.deletedLines) c.exec(QStringLiteral("DELETE FROM xsglc WHERE dh=? AND bj='ds'"), {{{}, slip.dh}});
    return r;
}
}

Reversal unaudit(Connection &c, const QString &dh)
{
    return c.retrying([&] {
    Connection::Transaction tr(c);
    // Reversed once, by one till: the header first, then its goods and member (see checkout).
    c.lockRows(QStringLiteral("xsglz"), QStringLiteral("dh"), {dh});
    // The header, its member, whether a receivable or tenders are stored under its number, its
    // lines: one statement.
    QString state, hybm, hymc;
    Decimal hjje, bcjf;
    std::optional<qint64> member;
    bool bill = false, tenders = false, found = false;
    struct Line {
        QString txm, ppgg, dw;
        Decimal sl, cbje, cbjg;
        qint64 id;
    };
    std::vector<Line> rows;
    {
        Statement st = c.prepare(
            QStringLiteral("SELECT h.shbj, h.hybm, h.hymc, h.hjje, h.bcjf, "
                           "(SELECT id FROM kh WHERE bm=coalesce(h.hybm, '') AND mc=coalesce(h.hymc, '') ORDER BY id LIMIT 1) AS member, "
                           "(SELECT count(*) FROM ysfx WHERE dh=:dh) AS bills, (SELECT count(*) FROM xszf WHERE dh=:dh) AS tenders, "
                           "l.txm, l.ppgg, l.dw, l.sl, l.cbje, l.cbjg, l.id "
                           "FROM (SELECT shbj, hybm, hymc, hjje, bcjf FROM xsglz WHERE dh=:dh ORDER BY id LIMIT 1) AS h "
                           "LEFT JOIN xsglc l ON l.dh=:dh ORDER BY l.id"),
            {{QStringLiteral(":dh"), dh}});
        while (st.step()) {
            if (!found) {
                found = true;
                state = st.text(0);
                hybm = st.text(1);
                hymc = st.text(2);
                hjje = st.dec(3);
                bcjf = st.dec(4);
                if (!st.isNull(5)) member = st.integer(5);
                bill = st.integer(6) > 0;
                tenders = st.integer(7) > 0;
            }
            if (!st.isNull(14)) rows.push_back({st.text(8), st.text(9), st.text(10), st.dec(11), st.dec(12), st.dec(13), st.integer(14)});
        }
    }
    if (!found) return Reversal::NoSlip;
    if (state == unaudited()) return Reversal::AlreadyHeld;
    if (!member) return Reversal::MemberMissing;
    SlipGoods goods = lockedGoods(c, dh, true);
    std::vector<Moved> moves;
    for (const Line &l : rows) moves.push_back({l.id, l.sl, l.cbje});
    const bool complete = haveRows(goods, moves);
    if (!complete) {
        // Goods without a row: locked by barcode, then made line by line as the stock posting makes them.
        QVariantList keys;
        for (const Line &l : rows) keys << l.txm;
        c.lockRows(QStringLiteral("sp"), QStringLiteral("txm"), keys);
    }
    // Checkout raised the spending by the amount due, the total rounded to one decimal: exactly
    // that comes off again. The member still the slip's (its row still carrying the card and
    // name), its row locked by this write, after the goods.
    if (c.exec(QStringLiteral("UPDATE kh SET zjf=coalesce(zjf,0)-?, zxf=coalesce(zxf,0)-? WHERE id=? AND bm=? AND mc=?"),
               {{{}, v(bcjf)}, {{}, v(saleline::amountDue(hjje))}, {{}, *member}, {{}, hybm}, {{}, hymc}})
        == 0)
        return Reversal::MemberMissing;
    if (complete) postSaleLines(c, goods, moves, +1);
    else
        for (const Line &l : rows) stock::postSale(c, {l.txm, l.ppgg, l.dw}, +1, l.sl, l.cbje, l.cbjg);
    c.exec(QStringLiteral("DELETE FROM xsfx WHERE dh=?"), {{{}, dh}});
    if (bill) c.exec(QStringLiteral("DELETE FROM ysfx WHERE dh=?"), {{{}, dh}});
    if (tenders) c.exec(QStringLiteral("DELETE FROM xszf WHERE dh=?"), {{{}, dh}});
    c.exec(QStringLiteral("UPDATE xsglz SET shbj=? WHERE dh=?"), {{{}, unaudited()}, {{}, dh}});
    tr.commit();
    return Reversal::Reversed;
    });
}

void deleteSlip(Connection &c, const QString &dh)
{
    Connection::Transaction tr(c);
    c.exec(QStringLiteral("DELETE FROM xsglc WHERE dh=?"), {{{}, dh}});
    c.exec(QStringLiteral("DELETE FROM xsfx WHERE dh=?"), {{{}, dh}});
    c.exec(QStringLiteral("DELETE FROM ysfx WHERE dh=?"), {{{}, dh}});
    c.exec(QStringLiteral("DELETE FROM xszf WHERE dh=?"), {{{}, dh}});
    c.exec(QStringLiteral("DELETE FROM xsglz WHERE dh=?"), {{{}, dh}});
    tr.commit();
}

void discardUnsaved(Connection &c, const QString &till)
{
    Connection::Transaction tr(c);
    const Bindings others = params(till);
    c.exec(QStringLiteral("DELETE FROM xsglc WHERE bj='dz' AND dh NOT IN (SELECT dh FROM xszd WHERE zd<>?)"), others);
    c.exec(QStringLiteral("UPDATE xsglc SET bj='yz' WHERE bj='ds' AND dh NOT IN (SELECT dh FROM xszd WHERE zd<>?)"), others);
    c.exec(QStringLiteral("DELETE FROM xszd WHERE zd=?"), others);
    tr.commit();
}

void discardChanges(Connection &c, const QString &dh)
{
    Connection::Transaction tr(c);
    c.exec(QStringLiteral("DELETE FROM xsglc WHERE dh=? AND bj='dz'"), {{{}, dh}});
    c.exec(QStringLiteral("UPDATE xsglc SET bj='yz' WHERE dh=? AND bj='ds'"), {{{}, dh}});
    tr.commit();
}

bool keepSavedLine(Connection &c, qint64 lineId)
{
    const int n = c.exec(QStringLiteral("INSERT INTO xsglc (dh, bj, txm, ppgg, dw, sl, yjg, zk, zkbj, jg, je, jfjs, bcjf, "
                                        "cbjg, cbje, maoli) SELECT dh, 'ds', txm, ppgg, dw, sl, yjg, zk, zkbj, jg, je, "
                                        "jfjs, bcjf, cbjg, cbje, maoli FROM xsglc WHERE id=? AND bj='yz'"),
                         {{{}, lineId}});
    return n > 0;
}
}
