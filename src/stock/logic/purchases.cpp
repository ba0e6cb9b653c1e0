/*
 * Keeps the purchase book cgfx. It range-checks typed figures and computes the rounded amount of
 * price times quantity. It saves, re-enters and un-audits lines together with their stock posting.
 * It also builds the SQL for purchase statistics and for the filter that picks one statistics
 * row's details. Statement texts collect named parameters through bindNext, so the values list and
 * the :p names stay in step.
 */
#include "purchases.h"
#include "subset.h"
#include "goods.h"
#include "likepattern.h"
#include "auditmark.h"
#include "stockposting.h"

namespace purchases {
namespace {
// Serves both as the bound on amounts and as the overflow limit checked in amount().
constexpr __int128 kLargestRaw = __int128(10000000000LL) * Decimal::Scale - 100; // 9999999999.99

const QString kColumns = QStringLiteral("shbj, rq, ghs, jsr, txm, ppgg, dw, jg, sl, je, bz");

Bindings rowValues(const Line &l)
{
    return params(auditmark::audited(), l.rq, l.ghs, l.jsr, l.txm, l.ppgg, l.dw, l.jg, l.sl, l.je, l.bz);
}

// Adds the value as the next named parameter and gives its name.
QString bindNext(Sql &s, const QVariant &v)
{
    // Each name follows the count of values already bound, so the first value is :p0 and every
    // later name is unique within this Sql.
    const QString name = QStringLiteral(":p") + QString::number(s.values.size());
    s.values.push_back({name, v});
    return name;
}

QString groupColumn(Grouping g) { return g == Grouping::Supplier ? QStringLiteral("ghs") : QStringLiteral("jsr"); }
}

Decimal largest() { return Decimal::fromRaw(int64_t(kLargestRaw)); }

void checkFigures(Decimal sl, Decimal jg, Decimal je, bool returns)
{
    const Decimal zero;
    // In returns mode only magnitudes are bounded, so a quantity of -3, or even 0, passes.
    // Otherwise the quantity must be above zero. The price may never be below zero in either mode.
    const bool quantity = returns ? sl.abs() <= Decimal::maxEntry() : sl > zero && sl <= Decimal::maxEntry();
    const bool price = jg >= zero && jg <= Decimal::maxEntry();
    const bool amount = returns ? je.abs() <= largest() : je >= zero && je <= largest();
    if (!quantity || !price || !amount) throw DbError(QStringLiteral("数值超出范围！"));
}

std::optional<Decimal> amount(Decimal price, Decimal quantity)
{
    // The raw product carries Scale squared. Dividing once by Scale gives the product's raw value,
    // which is checked before the Decimal multiply runs. Example with Scale 10000: 12.50 × 3 gives
    // raw 125000 × 30000 = 3750000000, and one division gives 375000, which is 37.50.
    const __int128 product = __int128(price.raw()) * quantity.raw(); // ten-thousandths squared
    const __int128 mag = product < 0 ? -product : product;
    if (mag / Decimal::Scale > kLargestRaw) return std::nullopt;
    return (price * quantity).rounded(2);
}

std::optional<Goods> goodsByBarcode(Connection &c, const QString &txm)
{
    const auto a = goods::byBarcode(c, txm);
    if (!a) return std::nullopt;
    // Purchases take the goods' jj as the default price, whereas stock movements take kcjg.
    return Goods{a->txm, a->ppgg, a->dw, a->jj};
}

void post(Connection &c, const Line &line, int direction)
{
    stock::post(c, {line.txm, line.ppgg, line.dw}, direction, line.sl, line.je, line.jg);
}

qint64 add(Connection &c, const Line &line)
{
    // Runs in returns mode, so a negative quantity and a negative amount are accepted as a
    // purchase return.
    checkFigures(line.sl, line.jg, line.je, true);
    Connection::Transaction t(c);
    c.exec(QStringLiteral("INSERT INTO cgfx (") + kColumns + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           rowValues(line));
    const qint64 id = c.lastInsertId();
    post(c, line, +1); // the row is stored before the stock changes
    t.commit();
    return id;
}

bool change(Connection &c, qint64 id, const Line &line)
{
    checkFigures(line.sl, line.jg, line.je, true);
    Connection::Transaction t(c);
    Bindings b = rowValues(line);
    b.push_back({{}, id});
    c.exec(QStringLiteral("UPDATE cgfx SET shbj=?, rq=?, ghs=?, jsr=?, txm=?, ppgg=?, dw=?, jg=?, sl=?, je=?, bz=? WHERE id=?"), b);
    // When nothing matches the id, this returns false before commit, with no posting.
    if (c.changes() == 0) return false;
    post(c, line, +1);
    t.commit();
    return true;
}

namespace {
// The line with this id, and its audit mark (none when the line is gone or carries none).
std::optional<Line> readLine(Connection &c, qint64 id, std::optional<QString> *mark)
{
    Statement st = c.prepare(QStringLiteral("SELECT rq, ghs, jsr, txm, ppgg, dw, jg, sl, je, bz, shbj FROM cgfx WHERE id=?"),
                             params(id));
    if (!st.step()) return std::nullopt;
    if (mark && !st.isNull(10)) *mark = st.text(10);
    return Line{st.date(0), st.text(1), st.text(2), st.text(3), st.text(4), st.text(5),
                st.dec(6), st.dec(7), st.dec(8), st.text(9)};
}
}

std::optional<Line> find(Connection &c, qint64 id) { return readLine(c, id, nullptr); }

Reversal unaudit(Connection &c, qint64 id)
{
    Connection::Transaction t(c);
    // Two tills reversing the same line: the second reads the state the first left.
    c.lockRows(QStringLiteral("cgfx"), QStringLiteral("id"), {id});
    std::optional<QString> mark;
    const std::optional<Line> line = readLine(c, id, &mark);
    if (!line || !mark) return Reversal::NoLine;
    // An already un-audited line returns without posting, so a repeated reversal cannot take its
    // stock out twice.
    if (*mark == auditmark::unaudited()) return Reversal::AlreadyReversed;
    post(c, *line, -1);
    c.exec(QStringLiteral("UPDATE cgfx SET shbj=? WHERE id=?"), params(auditmark::unaudited(), id));
    t.commit();
    return Reversal::Reversed;
}

Sql statistics(const Criteria &k, Grouping g)
{
    Sql s;
    const QString sums = QStringLiteral("txm,ppgg,dw,") + sql::integerSum(QStringLiteral("sl")) + QStringLiteral("as zsl,")
        + sql::integerSum(QStringLiteral("je")) + QStringLiteral("as zje from cgfx");
    // With a grouping, the group column is selected first as fenzu. That is why computeStatistics
    // reads the remaining columns shifted by one.
    s.lines << (g == Grouping::None ? QStringLiteral("select ") : QStringLiteral("select ") + groupColumn(g) + QStringLiteral(" as fenzu,")) + sums;
    // What was typed matched literally, trimmed as stored texts are.
    auto containing = [&s](const QString &field, const QString &text) -> QString {
        const likepattern::Contains c = likepattern::contains(text.trimmed());
        return field + QStringLiteral(" like ") + bindNext(s, c.pattern) + c.clause();
    };
    // All four text filters are always added, whatever was typed. Their parameters bind as ghs
    // :p0, txm :p1, ppgg :p2 and jsr :p3; the dates follow as :p4 and :p5.
    s.lines << QStringLiteral("where ") + containing(QStringLiteral("ghs"), k.ghs);
    s.lines << QStringLiteral("and ") + containing(QStringLiteral("txm"), k.txm);
    s.lines << QStringLiteral("and ") + containing(QStringLiteral("ppgg"), k.ppgg);
    s.lines << QStringLiteral("and ") + containing(QStringLiteral("jsr"), k.jsr);
    // Kind In keeps purchases and Return keeps returns. Any other kind adds no quantity filter and
    // sums both.
    if (k.kind == Kind::In) s.lines << QStringLiteral("and sl>0");
    if (k.kind == Kind::Return) s.lines << QStringLiteral("and sl<0");
    if (k.byDate) {
        // Dates are bound as yyyy-MM-dd text, and both ends are inclusive.
        const QString from = bindNext(s, k.from.toString(QStringLiteral("yyyy-MM-dd")));
        const QString to = bindNext(s, k.to.toString(QStringLiteral("yyyy-MM-dd")));
        s.lines << QStringLiteral("and rq>=") + from + QStringLiteral(" and rq<=") + to;
    }
    // Grouped output also groups by the goods key, so one article appears once per supplier or
    // handler.
    if (g == Grouping::None) {
        s.lines << QStringLiteral("group by txm,ppgg,dw") << QStringLiteral("order by txm");
    } else {
        const QString col = groupColumn(g);
        s.lines << QStringLiteral("group by ") + col + QStringLiteral(",txm,ppgg,dw") << QStringLiteral("order by ") + col;
    }
    return s;
}

std::vector<StatRow> computeStatistics(Connection &c, const Criteria &criteria, Grouping grouping)
{
    const Sql s = statistics(criteria, grouping);
    Statement st = c.prepare(s.text(), s.values);
    std::vector<StatRow> out;
    // o is 1 when fenzu was selected. Ungrouped rows get an empty fenzu.
    const int o = grouping == Grouping::None ? 0 : 1;
    while (st.step())
        out.push_back({o ? st.text(0) : QString(), st.text(o), st.text(o + 1), st.text(o + 2), st.dec(o + 3), st.dec(o + 4)});
    return out;
}

Sql detailsFilter(const QString &txm, const QString &ppgg, const QString &dw, Grouping grouping, const QString &fenzu)
{
    Sql s;
    // Picks the cgfx lines behind one statistics row: the exact goods key, plus the group value
    // when grouped. The Sql is fresh, so its names start at :p0.
    s.lines << QStringLiteral("where ppgg=") + bindNext(s, ppgg);
    s.lines << QStringLiteral("and txm=") + bindNext(s, txm);
    s.lines << QStringLiteral("and dw=") + bindNext(s, dw);
    if (grouping != Grouping::None) s.lines << QStringLiteral("and ") + groupColumn(grouping) + u'=' + bindNext(s, fenzu);
    return s;
}
}
