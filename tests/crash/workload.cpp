/*
 * Drives and checks random bookkeeping for the crash tests. setUp adds to the seeded shop a member
 * with ample points, a gift in stock, a supplier and two movement types; startOf then snapshots
 * stock, points, spending and gift counts by row id. Each step draws one of sixteen postings,
 * looks up what it acts on and wraps only the posting itself in the caller's begin and end
 * callbacks. invariants recomputes from audited rows and that same snapshot what every stock,
 * balance and bill must hold, returning one message per disagreement, while dump renders every
 * table as text so two equal dumps mean nothing changed.
 */
#include "workload.h"
#include "dbtestsupport.h"
#include "exchange.h"
#include "financepostings.h"
#include "movements.h"
#include "purchases.h"
#include "saleline.h"
#include "salespostings.h"
#include "schema.h"
#include <QDate>
#include <map>
#include <tuple>

namespace workload {
namespace {
Decimal dec(const char *text) { return Decimal::parseOr(QString::fromUtf8(text)); }
QString iso(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QString audited() { return sales::audited(); }

// Draws a uniform index; from must not be empty, because size() - 1 would wrap, so every caller
// below returns early on an empty list first.
template <class T> const T &pick(Rng &rng, const std::vector<T> &from)
{
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
}
// Inclusive at both ends: upTo(rng, 1) is a coin toss and upTo(rng, 2) gives 0, 1 or 2.
int upTo(Rng &rng, int n) { return std::uniform_int_distribution<int>(0, n)(rng); }

// Texts in the order seed::slipLine takes them: barcode, name, unit, quantity, price and cost
// price.
struct Article {
    const char *txm, *ppgg, *dw, *sl, *jg, *cbjg;
};
// Barcode 6903 appears in two units, and the stock check matches rows on barcode, name and unit
// together; the gift box sells 1.5 at 37.46, a line of 56.19, so fractional amounts occur.
const std::vector<Article> kGoods = {
    {"6901", "可乐 500ml", "瓶", "1", "9.99", "5"},
    {"6902", "矿泉水", "瓶", "2", "2", "1"},
    {"6903", "啤酒", "瓶", "3", "3", "2"},
    {"6903", "啤酒", "箱", "1", "30", "20"},
    {"7001", "礼盒", "盒", "1.5", "37.46", "20"},
};
const std::vector<std::pair<QString, QString>> kMembers = {{QStringLiteral("0001"), QStringLiteral("王五")},
                                                          {QStringLiteral("0000"), QStringLiteral("散客")}};

// Adds 0 to 364 days to 2026-01-01, so every date falls within 2026, up to 31 December.
QDate dayOf(Rng &rng) { return QDate(2026, 1, 1).addDays(upTo(rng, 364)); }

// Ids of the rows a query returns.
std::vector<qint64> ids(Connection &c, const QString &sql, const Bindings &b = {})
{
    std::vector<qint64> out;
    Statement st = c.prepare(sql, b);
    while (st.step()) out.push_back(st.integer(0));
    return out;
}
std::vector<QString> texts(Connection &c, const QString &sql, const Bindings &b = {})
{
    std::vector<QString> out;
    Statement st = c.prepare(sql, b);
    while (st.step()) out.push_back(st.text(0));
    return out;
}

// The member is drawn at random, so sales fall on either card of kMembers.
sales::Slip slipFor(const QString &dh, const QDate &day, Rng &rng, const QString &bz)
{
    const auto &[bm, mc] = pick(rng, kMembers);
    return {dh, iso(day), QStringLiteral("张三"), bm, mc, bz, QStringLiteral("系统管理员")};
}

// Priced at cost with a quantity of 1 to 6; the gift box at 20 bought three times gives an amount
// of 60.
purchases::Line purchaseLine(Rng &rng)
{
    const Article &a = pick(rng, kGoods);
    const Decimal sl = Decimal::fromInt(1 + upTo(rng, 5));
    const Decimal jg = dec(a.cbjg);
    return {dayOf(rng), QStringLiteral("供货商甲"), QStringLiteral("张三"), QString::fromUtf8(a.txm), QString::fromUtf8(a.ppgg),
            QString::fromUtf8(a.dw), jg, sl, Decimal::mul2(jg, sl), QString()};
}
// Quantity 1 to 4 at cost price; the type is the one setUp created for that kind, which the
// posting needs to find.
movements::Line movementLine(Rng &rng, movements::Kind kind)
{
    const Article &a = pick(rng, kGoods);
    const Decimal sl = Decimal::fromInt(1 + upTo(rng, 3));
    const Decimal jg = dec(a.cbjg);
    return {dayOf(rng), kind == movements::Kind::In ? QStringLiteral("赠送") : QStringLiteral("损耗"), QStringLiteral("张三"),
            QString::fromUtf8(a.txm), QString::fromUtf8(a.ppgg), QString::fromUtf8(a.dw), jg, sl, Decimal::mul2(jg, sl), QString()};
}
} // namespace

// The remark that turns a checkout into a sale on account; the invariants use the same text to
// decide which slips must owe.
QString onAccount() { return QStringLiteral("赊账"); }

void setUp(Connection &c)
{
    seed::shop(c);
    // Ten million points let member 0001 take two million gifts at 5 points each, so random
    // exchanges never run short.
    c.exec(QStringLiteral("UPDATE kh SET zjf=? WHERE bm='0001'"), params(Decimal::fromInt(10000000)));
    // A million G1 gifts at 5 points each, under the same barcode, name and unit the exchanges
    // use.
    c.exec(QStringLiteral("INSERT INTO zp (txm, ppgg, dw, sl, jg, je, jfjs) VALUES ('G1', '保温杯', '个', ?, ?, ?, ?)"),
           params(Decimal::fromInt(1000000), Decimal::fromInt(10), Decimal::fromInt(10000000), Decimal::fromInt(5)));
    c.exec(QStringLiteral("INSERT INTO ghs (mc) VALUES ('供货商甲')"));
    c.exec(QStringLiteral("INSERT INTO rklx (lx) VALUES ('赠送')"));
    c.exec(QStringLiteral("INSERT INTO cklx (lx) VALUES ('损耗')"));
}

// Keyed by row id: invariants reports a goods row missing from the snapshot as having appeared,
// and treats a gift row missing from it as starting at zero.
Start startOf(Connection &c)
{
    Start s;
    {
        Statement st = c.prepare(QStringLiteral("SELECT id, kcsl FROM sp"));
        while (st.step()) s.stock[st.integer(0)] = st.dec(1);
    }
    {
        Statement st = c.prepare(QStringLiteral("SELECT id, zjf, zxf FROM kh"));
        while (st.step()) {
            s.points[st.integer(0)] = st.dec(1);
            s.spending[st.integer(0)] = st.dec(2);
        }
    }
    Statement st = c.prepare(QStringLiteral("SELECT id, sl FROM zp"));
    while (st.step()) s.gifts[st.integer(0)] = st.dec(1);
    return s;
}

// One to three lines, drawn with repeats allowed, so a slip may hold the same goods twice.
void addCounterLines(Connection &c, const QString &dh, Rng &rng)
{
    const int n = 1 + upTo(rng, 2);
    for (int i = 0; i < n; ++i) {
        const Article &a = pick(rng, kGoods);
        seed::slipLine(c, dh, {a.txm, a.ppgg, a.dw, a.sl, a.jg, a.cbjg});
    }
}

// Keeps drawing days until sales::firstNumber yields a number for one; day receives that date so
// the slip is dated to match.
QString newSlipNumber(Connection &c, Rng &rng, QDate *day)
{
    for (;;) {
        *day = dayOf(rng);
        if (auto n = sales::firstNumber(c, *day)) return *n;
    }
}

// begin and end wrap only the posting, so the reads that pick a slip or row and the counter lines
// added beforehand fall outside them. An empty label means nothing was there to act on and nothing
// was posted.
QString step(Connection &c, Rng &rng, const std::function<void()> &begin, const std::function<void()> &end)
{
    const int which = upTo(rng, 15);
    QDate day;
    auto posted = [&](auto &&posting) {
        begin();
        posting();
        end();
    };
    switch (which) {
    case 0:
    case 1:
    case 2: { // a sale paid in full
        const QString dh = newSlipNumber(c, rng, &day);
        addCounterLines(c, dh, rng);
        // 100000 covers any slip: three lines of the dearest goods come to well under 200.
        posted([&] { sales::checkout(c, slipFor(dh, day, rng, QString()), sales::Mode::New, Decimal::fromInt(100000), day); });
        return QStringLiteral("checkout paid");
    }
    case 3:
    case 4: { // a sale on account, nothing paid
        const QString dh = newSlipNumber(c, rng, &day);
        addCounterLines(c, dh, rng);
        posted([&] { sales::checkout(c, slipFor(dh, day, rng, onAccount()), sales::Mode::New, Decimal(), day); });
        return QStringLiteral("checkout on account");
    }
    case 5: { // a held slip
        const QString dh = newSlipNumber(c, rng, &day);
        addCounterLines(c, dh, rng);
        posted([&] { sales::hold(c, slipFor(dh, day, rng, QString()), sales::Mode::New, day); });
        return QStringLiteral("hold");
    }
    case 6: { // un-audit a sold slip that has no collections
        // Slips with an audited collection are left out, as are all but the latest 20 audited
        // slips.
        const auto slips = texts(c, QStringLiteral("SELECT dh FROM xsglz WHERE shbj=? AND dh NOT IN "
                                                   "(SELECT dh FROM skfx WHERE shbj=?) ORDER BY id DESC LIMIT 20"),
                                 params(audited(), audited()));
        if (slips.empty()) return {};
        const QString dh = pick(rng, slips);
        posted([&] { sales::unaudit(c, dh); });
        return QStringLiteral("unaudit slip");
    }
    case 7: { // delete a held slip
        const auto slips = texts(c, QStringLiteral("SELECT dh FROM xsglz WHERE shbj=? ORDER BY id DESC LIMIT 20"),
                                 params(sales::unaudited()));
        if (slips.empty()) return {};
        const QString dh = pick(rng, slips);
        posted([&] { sales::deleteSlip(c, dh); });
        return QStringLiteral("delete slip");
    }
    case 8: {
        const purchases::Line l = purchaseLine(rng);
        posted([&] { purchases::add(c, l); });
        return QStringLiteral("purchase");
    }
    case 9: {
        const auto lines = ids(c, QStringLiteral("SELECT id FROM cgfx WHERE shbj=? ORDER BY id DESC LIMIT 20"), params(audited()));
        if (lines.empty()) return {};
        const qint64 id = pick(rng, lines);
        posted([&] { purchases::unaudit(c, id); });
        return QStringLiteral("unaudit purchase");
    }
    case 10:
    case 11: {
        const auto kind = which == 10 ? movements::Kind::In : movements::Kind::Out;
        const movements::Line l = movementLine(rng, kind);
        posted([&] { movements::add(c, kind, l); });
        return kind == movements::Kind::In ? QStringLiteral("stock-in") : QStringLiteral("stock-out");
    }
    case 12: {
        const auto kind = upTo(rng, 1) ? movements::Kind::In : movements::Kind::Out;
        const auto lines = ids(c, QStringLiteral("SELECT id FROM %1 WHERE shbj=? ORDER BY id DESC LIMIT 20")
                                      .arg(movements::book(kind).table), params(audited()));
        if (lines.empty()) return {};
        const qint64 id = pick(rng, lines);
        posted([&] { movements::unaudit(c, kind, id); });
        return QStringLiteral("unaudit movement");
    }
    case 13: { // a collection of part or all of a receivable, stored with its settlement
        const auto bills = texts(c, QStringLiteral("SELECT dh FROM ysfx ORDER BY id DESC LIMIT 20"));
        if (bills.empty()) return {};
        const QString dh = pick(rng, bills);
        const auto left = finance::outstanding(c, finance::receivables(), dh);
        // Skips a bill that is gone, already settled or negative, so only a positive rest is ever
        // collected.
        if (!left || left->isNegative() || left->isZero()) return {};
        // Either the whole rest or about half of it, rounded down to whole cents, with raw in
        // ten-thousandths: a rest of 49.98 (raw 499800) gives 249900, i.e. 24.99; a rest of 0.03
        // gives the floor of 100, i.e. 0.01.
        const Decimal je = upTo(rng, 1) ? *left : Decimal::fromRaw(std::max<qint64>(100, left->raw() / 2 / 100 * 100));
        posted([&] {
            Connection::Transaction t(c);
            // Copies date, member and operator from the bill's first row, so the collection
            // carries the same card as the bill it settles.
            c.exec(QStringLiteral("INSERT INTO skfx (shbj, rq, dh, hybm, hymc, je, jsr, bz) "
                                  "SELECT ?, rq, dh, hybm, hymc, ?, jsr, '' FROM ysfx WHERE dh=? ORDER BY id LIMIT 1"),
                   params(audited(), je, dh));
            // Throwing before commit rolls back the collection row just inserted when no bill
            // takes the amount.
            if (finance::settleBill(c, finance::receivables(), dh, je) == finance::Settled::NoBill)
                throw DbError(QStringLiteral("帐单不存在"));
            t.commit();
        });
        return QStringLiteral("collection");
    }
    case 14: { // a collection reversed: the amount given back to its bill
        Statement st = c.prepare(QStringLiteral("SELECT id, rq, dh, hybm, hymc, je, jsr, bz FROM skfx WHERE shbj=? "
                                                "ORDER BY id DESC LIMIT 1"), params(audited()));
        // Reverses only the most recent audited collection.
        if (!st.step()) return {};
        const qint64 id = st.integer(0);
        const finance::Settlement s{st.date(1), st.text(2), {st.text(3), st.text(4)}, st.dec(5), st.text(6), st.text(7)};
        posted([&] {
            Connection::Transaction t(c);
            finance::giveBack(c, finance::receivables(), s);
            c.exec(QStringLiteral("UPDATE skfx SET shbj=? WHERE id=?"), params(sales::unaudited(), id));
            t.commit();
        });
        return QStringLiteral("collection reversed");
    }
    default: { // a gift exchanged, or an exchange reversed
        // One draw in three reverses an exchange; the rest exchange one to three gifts.
        if (upTo(rng, 2) == 0) {
            const auto done = ids(c, QStringLiteral("SELECT id FROM duihuan WHERE shbj=? ORDER BY id DESC LIMIT 20"), params(audited()));
            if (done.empty()) return {};
            const qint64 id = pick(rng, done);
            posted([&] { points::reverse(c, id); });
            return QStringLiteral("exchange reversed");
        }
        const points::Exchange e{iso(dayOf(rng)), QStringLiteral("0001"), QStringLiteral("王五"), QStringLiteral("张三"),
                                 QStringLiteral("G1"), QStringLiteral("保温杯"), QStringLiteral("个"), QString(),
                                 Decimal::fromInt(5), Decimal::fromInt(1 + upTo(rng, 2))};
        posted([&] { points::save(c, e); });
        return QStringLiteral("exchange");
    }
    }
}

QStringList invariants(Connection &c, const Start &start)
{
    QStringList bad;
    // The engine's own check of its pages and indexes, where it has one (a server has it with
    // its index check extension installed).
    if (!c.isServer() || c.exists(QStringLiteral("SELECT 1 FROM pg_catalog.pg_extension WHERE extname = 'amcheck'"))) {
        const QString integrity = c.integrityCheck();
        if (integrity != QStringLiteral("ok")) bad << QStringLiteral("integrity: ") + integrity;
    }

    // Sold slips: their details add up to the header; paid in full owes nothing; on account owes
    // the amount due less what was collected.
    struct Slip {
        QString dh, hybm, hymc, bz;
        Decimal hjsl, hjje, bcjf;
    };
    std::vector<Slip> slips;
    {
        Statement st = c.prepare(QStringLiteral("SELECT dh, hybm, hymc, bz, hjsl, hjje, bcjf FROM xsglz WHERE shbj=?"), params(audited()));
        while (st.step()) slips.push_back({st.text(0), st.text(1), st.text(2), st.text(3), st.dec(4), st.dec(5), st.dec(6)});
    }
    for (const Slip &s : slips) {
        Statement d = c.prepare(QStringLiteral("SELECT coalesce(sum(sl),0), coalesce(sum(je),0), count(*) FROM xsfx WHERE dh=?"), params(s.dh));
        d.step();
        // A count of zero also counts as broken: an audited header with no details.
        if (d.dec(0) != s.hjsl || d.dec(1) != s.hjje || d.integer(2) == 0)
            bad << QStringLiteral("slip %1: details %2/%3 header %4/%5").arg(s.dh, d.dec(0).toPlain(), d.dec(1).toPlain(),
                                                                            s.hjsl.toPlain(), s.hjje.toPlain());
        const Decimal due = saleline::amountDue(s.hjje);
        Decimal collected;
        Statement k = c.prepare(QStringLiteral("SELECT coalesce(sum(je),0) FROM skfx WHERE dh=? AND shbj=?"), params(s.dh, audited()));
        k.step();
        collected = k.dec(0);
        Statement r = c.prepare(QStringLiteral("SELECT count(*), coalesce(sum(qk),0) FROM ysfx WHERE dh=?"), params(s.dh));
        r.step();
        // For example, a slip on account due 49.98 with 10 collected must have exactly one bill
        // owing 39.98; a slip paid in full must have none.
        const Decimal owed = s.bz == onAccount() ? due - collected : Decimal();
        const qint64 bills = r.integer(0);
        if ((owed.isZero() && bills != 0) || (!owed.isZero() && (bills != 1 || r.dec(1) != owed)))
            bad << QStringLiteral("slip %1: owes %2 in %3 bills, should owe %4").arg(s.dh, r.dec(1).toPlain()).arg(bills).arg(owed.toPlain());
    }
    // Details, or bills with XS numbers, whose slip is not audited; only the first such row of
    // each query is reported.
    for (const char *orphan : {"SELECT dh FROM xsfx WHERE dh NOT IN (SELECT dh FROM xsglz WHERE shbj=?)",
                               "SELECT dh FROM ysfx WHERE dh LIKE 'XS%' AND dh NOT IN (SELECT dh FROM xsglz WHERE shbj=?)"}) {
        Statement st = c.prepare(QString::fromUtf8(orphan), params(audited()));
        if (st.step()) bad << QStringLiteral("without an audited slip: ") + st.text(0) + QStringLiteral(" (") + QString::fromUtf8(orphan).mid(19, 4) + u')';
    }

    // Stock of each goods row.
    {
        // Sale details are summed without a status filter, since the orphan check above already
        // requires each to belong to an audited slip.
        Statement st = c.prepare(QStringLiteral(
            "SELECT id, kcsl, "
            "(SELECT coalesce(sum(sl),0) FROM xsfx x WHERE x.txm=sp.txm AND x.ppgg=sp.ppgg AND x.dw=sp.dw), "
            "(SELECT coalesce(sum(sl),0) FROM cgfx x WHERE x.shbj=? AND x.txm=sp.txm AND x.ppgg=sp.ppgg AND x.dw=sp.dw), "
            "(SELECT coalesce(sum(sl),0) FROM rkfx x WHERE x.shbj=? AND x.txm=sp.txm AND x.ppgg=sp.ppgg AND x.dw=sp.dw), "
            "(SELECT coalesce(sum(sl),0) FROM ckfx x WHERE x.shbj=? AND x.txm=sp.txm AND x.ppgg=sp.ppgg AND x.dw=sp.dw) "
            "FROM sp"), params(audited(), audited(), audited()));
        while (st.step()) {
            const auto it = start.stock.find(st.integer(0));
            if (it == start.stock.end()) {
                bad << QStringLiteral("goods row %1 appeared").arg(st.integer(0));
                continue;
            }
            // For example, a start of 100, 3 sold, 6 bought, 2 in and 1 out must leave 104.
            const Decimal expected = it->second - st.dec(2) + st.dec(3) + st.dec(4) - st.dec(5);
            if (st.dec(1) != expected)
                bad << QStringLiteral("goods row %1: stock %2, should be %3").arg(st.integer(0)).arg(st.dec(1).toPlain(), expected.toPlain());
        }
    }
    // Members' points and spending.
    {
        Statement st = c.prepare(QStringLiteral("SELECT id, bm, mc, zjf, zxf FROM kh"));
        while (st.step()) {
            const qint64 id = st.integer(0);
            // at() throws for a member added after startOf, so such a member ends the check with
            // an exception rather than a message.
            Decimal points = start.points.at(id), spending = start.spending.at(id);
            // The first member of a card takes what its slips and exchanges give.
            if (c.scalar(QStringLiteral("SELECT min(id) FROM kh WHERE bm=? AND mc=?"), params(st.text(1), st.text(2))).toLongLong() == id) {
                for (const Slip &s : slips)
                    if (s.hybm == st.text(1) && s.hymc == st.text(2)) {
                        points = points + s.bcjf;
                        spending = spending + saleline::amountDue(s.hjje);
                    }
            }
            // Exchanges are deducted by card number alone, again from the lowest-id row with it.
            if (c.scalar(QStringLiteral("SELECT min(id) FROM kh WHERE bm=?"), params(st.text(1))).toLongLong() == id) {
                Statement e = c.prepare(QStringLiteral("SELECT coalesce(sum(bcjf),0) FROM duihuan WHERE hybm=? AND shbj=?"),
                                        params(st.text(1), audited()));
                e.step();
                points = points - e.dec(0);
            }
            if (st.dec(3) != points || st.dec(4) != spending)
                bad << QStringLiteral("member %1: points %2 spending %3, should be %4 and %5")
                           .arg(st.text(1), st.dec(3).toPlain(), st.dec(4).toPlain(), points.toPlain(), spending.toPlain());
        }
    }
    // Gifts.
    {
        Statement st = c.prepare(QStringLiteral("SELECT id, sl, (SELECT coalesce(sum(d.sl),0) FROM duihuan d WHERE d.shbj=? "
                                                "AND d.txm=zp.txm AND d.ppgg=zp.ppgg AND d.dw=zp.dw) FROM zp"), params(audited()));
        while (st.step()) {
            const auto it = start.gifts.find(st.integer(0));
            const Decimal expected = (it == start.gifts.end() ? Decimal() : it->second) - st.dec(2);
            if (st.dec(1) != expected)
                bad << QStringLiteral("gift %1: stock %2, should be %3").arg(st.integer(0)).arg(st.dec(1).toPlain(), expected.toPlain());
        }
    }
    return bad;
}

// Every schema table ordered by id with cells joined by |, so equal dumps mean equal contents;
// each table must have an id column for the ORDER BY.
QString dump(Connection &c)
{
    QString out;
    for (const schema::Table &t : schema::tables()) {
        out += QLatin1String(t.name) + u'\n';
        Statement st = c.prepare(QStringLiteral("SELECT * FROM ") + QLatin1String(t.name) + QStringLiteral(" ORDER BY id"));
        while (st.step()) {
            for (int i = 0; i < st.columnCount(); ++i) out += st.value(i).toString() + u'|';
            out += u'\n';
        }
    }
    return out;
}
}
