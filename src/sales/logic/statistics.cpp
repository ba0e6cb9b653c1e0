/*
 * Builds the SQL lines and named bindings (Query) for the sales statistics over xsfx, the per-day
 * chart, one product's details and the salespeople's commission, and reads totals and chart points
 * back from the datasets those queries fill. salesQuery and dailyQuery share addConditions, so the
 * chart counts the same rows as the table. detailsQuery narrows to one row of salesQuery, using
 * that row's txm, ppgg, dw and fenzu. open() loads any Query into a Dataset; the remaining
 * functions only read what a dataset or the connection returns.
 */
#include "statistics.h"
#include "subset.h"
#include "salespostings.h"
#include "dataset.h"
#include "likepattern.h"
#include <QHash>
#include <QMap>
#include <algorithm>

namespace statistics {
namespace {
// "<field> like :name" with what was typed matched literally (trimmed, as stored texts are).
QString containing(Query &q, const QString &field, const QString &name, const QString &text)
{
    // Trimmed first, so a box holding " 12 " matches a stored "12"; the pattern is bound under the
    // given name and likepattern's clause follows that name.
    const likepattern::Contains c = likepattern::contains(text.trimmed());
    q.bindings.push_back({name, c.pattern});
    return field + QStringLiteral(" like ") + name + c.clause();
}
QString isoDate(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The conditions shared by the statistics and its chart: the member condition always, the
// others when their box holds more than blanks, then the kind of sale and the dates.
void addConditions(Query &q, const Conditions &c)
{
    // Added even for an empty box, so the statement always has its where and every later condition
    // can begin with "and".
    q.lines << QStringLiteral("where ") + containing(q, QStringLiteral("hybm"), QStringLiteral(":hybm"), c.member);
    const struct {
        const char *field;
        const QString &text;
    } likes[] = {{"txm", c.barcode}, {"ppgg", c.name}, {"jsr", c.employee}};
    for (const auto &l : likes) {
        // A box holding only blanks adds no condition.
        if (l.text.trimmed().isEmpty()) continue;
        const QString field = QLatin1String(l.field);
        q.lines << QStringLiteral("and ") + containing(q, field, u':' + field, l.text);
    }
    // Any kind other than Sales or Returns adds no condition on sl, so both are counted.
    if (c.kind == SaleKind::Sales) q.lines << QStringLiteral("and sl>0");
    if (c.kind == SaleKind::Returns) q.lines << QStringLiteral("and sl<0");
    // A slip counts when it has a tender of that type with an amount above zero; asking for cash
    // also counts slips with no tender at all. The type is bound trimmed.
    if (!c.tender.trimmed().isEmpty()) {
        const bool cash = c.tender.trimmed().compare(sales::cashTender(), Qt::CaseInsensitive) == 0;
        q.lines << QStringLiteral("and (dh in (select dh from xszf where zffs=:zffs and je>0)")
                       + (cash ? QStringLiteral(" or dh not in (select dh from xszf))") : QStringLiteral(")"));
        q.bindings.push_back({QStringLiteral(":zffs"), c.tender.trimmed()});
    }
    // yyyy-mm-dd text orders as the dates do; both ends are included.
    if (c.dated) {
        q.lines << QStringLiteral("and rq>=:rq1 and rq<=:rq2");
        q.bindings.push_back({QStringLiteral(":rq1"), isoDate(c.from)});
        q.bindings.push_back({QStringLiteral(":rq2"), isoDate(c.to)});
    }
}

// Products of two four-decimal numbers carry eight decimals. Their sum in whole fen, an exact
// half to the even neighbour, kept with four decimals: each salesperson is paid what is shown,
// and the totals add up what is shown.
QString toFen(const QString &x)
{
    // Integer division gives whole fen and the remainder decides the rounding: 1234500000 gives
    // 1234 and remainder 500000 with 1234 even, so it stays 1234 and becomes 123400 (12.3400);
    // 1235500000 rounds to 1236.
    QString e = QStringLiteral("((@/1000000 + case when abs(@%1000000)>500000 or (abs(@%1000000)=500000 and abs(@/1000000)%2=1)"
                               " then (case when @<0 then -1 else 1 end) else 0 end)*100)");
    // Plain text substitution: x is pasted at each @, so it is a single name, as the aliases a and
    // b below are.
    return e.replace(u'@', x);
}

Decimal sumOf(const Dataset &ds, const QString &field)
{
    Decimal s;
    // A dataset that is not open, or has no such field, sums to zero.
    const int c = ds.isOpen() ? ds.fieldIndex(field) : -1;
    if (c < 0) return s;
    for (int r = 0; r < ds.recordCount(); ++r) s += ds.decAt(r, c);
    return s;
}
}

Query salesQuery(const Conditions &c)
{
    // Built once; the same goods key and sums serve every grouping.
    static const QString sums = QStringLiteral("txm,ppgg,dw,") + sql::integerSum(QStringLiteral("sl")) + QStringLiteral("as zsl,")
        + sql::integerSum(QStringLiteral("je")) + QStringLiteral("as zje,") + sql::integerSum(QStringLiteral("cbje"))
        + QStringLiteral("as zcb,") + sql::integerSum(QStringLiteral("maoli")) + QStringLiteral("as zmaoli from xsfx");
    Query q;
    switch (c.grouping) {
    case Grouping::None: q.lines << QStringLiteral("select ") + sums; break;
    // The grouped forms add the group as fenzu, the column detailsQuery's caller and groupSales
    // read.
    case Grouping::Member: q.lines << QStringLiteral("select hybm as fenzu,") + sums; break;
    case Grouping::Salesperson: q.lines << QStringLiteral("select jsr as fenzu,") + sums; break;
    }
    addConditions(q, c);
    switch (c.grouping) {
    // Ordered by the group, then by the goods within it: the order the grouping leaves the rows
    // in, so the engine sorts nothing twice.
    case Grouping::None: q.lines << QStringLiteral("group by txm,ppgg,dw") << QStringLiteral("order by txm,ppgg,dw"); break;
    case Grouping::Member:
        q.lines << QStringLiteral("group by hybm,txm,ppgg,dw") << QStringLiteral("order by hybm,txm,ppgg,dw");
        break;
    case Grouping::Salesperson:
        q.lines << QStringLiteral("group by jsr,txm,ppgg,dw") << QStringLiteral("order by jsr,txm,ppgg,dw");
        break;
    }
    return q;
}

Query commissionQuery(const CommissionConditions &c)
{
    // Commission per salesperson is the quantity times sp.slt plus the amount times sp.jet. Only
    // the salesperson and date conditions apply; the member, goods, kind and tender conditions do
    // not.
    Query q;
    // The total of a row is the sum of its two rounded parts.
    q.lines << QStringLiteral("select yuangong,") + toFen(QStringLiteral("a")) + QStringLiteral(" as sltc,")
                   + toFen(QStringLiteral("b")) + QStringLiteral(" as jetc,") + toFen(QStringLiteral("a")) + u'+'
                   + toFen(QStringLiteral("b")) + QStringLiteral(" as ztc from (")
            << QStringLiteral("select xsfx.jsr as yuangong,")
            << sql::integerSum(QStringLiteral("xsfx.sl*sp.slt")) + QStringLiteral(" as a,") + sql::integerSum(QStringLiteral("xsfx.je*sp.jet"))
                   + QStringLiteral(" as b")
            << QStringLiteral("from sp join xsfx on sp.txm=xsfx.txm and sp.ppgg=xsfx.ppgg and sp.dw=xsfx.dw")
            << QStringLiteral("where ") + containing(q, QStringLiteral("jsr"), QStringLiteral(":jsr"), c.employee);
    if (c.dated) {
        q.lines << QStringLiteral("and rq>=:rq1 and rq<=:rq2");
        q.bindings.push_back({QStringLiteral(":rq1"), isoDate(c.from)});
        q.bindings.push_back({QStringLiteral(":rq2"), isoDate(c.to)});
    }
    // The inner per-salesperson sums are named tc; the outer query rounds them and orders by
    // salesperson.
    q.lines << QStringLiteral("group by xsfx.jsr) as tc order by yuangong");
    return q;
}

Query detailsQuery(const QString &txm, const QString &ppgg, const QString &dw, Grouping grouping, const QString &fenzu)
{
    Query q;
    // The dates, member, kind and tender conditions do not apply here: all details of the goods
    // key, and of its group when grouped.
    q.lines << sales::detailsWithTenders() << QStringLiteral("where ppgg=:ppgg") << QStringLiteral("and txm=:txm")
            << QStringLiteral("and dw=:dw");
    q.bindings = {{QStringLiteral(":ppgg"), ppgg}, {QStringLiteral(":txm"), txm}, {QStringLiteral(":dw"), dw}};
    if (grouping != Grouping::None) {
        // fenzu is matched against hybm or jsr according to the grouping; with Grouping::None it
        // is ignored.
        q.lines << (grouping == Grouping::Member ? QStringLiteral("and hybm=:fenzu") : QStringLiteral("and jsr=:fenzu"));
        q.bindings.push_back({QStringLiteral(":fenzu"), fenzu});
    }
    q.lines << QStringLiteral("order by id");
    return q;
}

Query dailyQuery(const Conditions &c)
{
    Query q;
    // One row per sale date with the amount and margin, under the same conditions as the table.
    q.lines << QStringLiteral("select rq,") + sql::integerSum(QStringLiteral("je")) + QStringLiteral("as zje,")
                   + sql::integerSum(QStringLiteral("maoli")) + QStringLiteral("as zmaoli from xsfx");
    addConditions(q, c);
    q.lines << QStringLiteral("group by rq") << QStringLiteral("order by rq");
    return q;
}

void open(Dataset &ds, const Query &q)
{
    // The dataset stays suspended while its SQL is replaced and is resumed on every path; an error
    // is rethrown after resuming.
    ds.suspend();
    try {
        ds.clearSql();
        for (const QString &l : q.lines) ds.addSql(l);
        for (const Binding &b : q.bindings) ds.bind(b.name, b.value);
        ds.open();
    } catch (...) {
        ds.resume();
        throw;
    }
    ds.resume();
}

SalesTotals salesTotals(const Dataset &ds)
{
    // The four sums in the order of the query's sum columns.
    return {sumOf(ds, QStringLiteral("zsl")), sumOf(ds, QStringLiteral("zje")), sumOf(ds, QStringLiteral("zcb")),
            sumOf(ds, QStringLiteral("zmaoli"))};
}

CommissionTotals commissionTotals(const Dataset &ds)
{
    return {sumOf(ds, QStringLiteral("sltc")), sumOf(ds, QStringLiteral("jetc")), sumOf(ds, QStringLiteral("ztc"))};
}

QList<ChartPoint> dailySales(Connection &c, const Conditions &cond)
{
    const Query q = dailyQuery(cond);
    QMap<QDate, ChartPoint> sold;
    Statement st = c.prepare(q.text(), q.bindings);
    while (st.step()) {
        const QDate day = QDate::fromString(st.text(0), Qt::ISODate);
        // A rq that is not a valid ISO date is skipped.
        if (day.isValid()) sold.insert(day, {st.text(0), st.dec(1), st.dec(2)});
    }
    // Undated, the range runs from the first to the last day sold, as the map keeps days in order.
    QDate from = cond.dated ? cond.from : (sold.isEmpty() ? QDate() : sold.firstKey());
    QDate to = cond.dated ? cond.to : (sold.isEmpty() ? QDate() : sold.lastKey());
    QList<ChartPoint> out;
    // Nothing sold undated, or a range ending before it starts, gives no points.
    if (!from.isValid() || !to.isValid() || from > to) return out;
    // A range of years is drawn from the days that have sales alone (a line of thousands of zeros
    // tells nothing more).
    if (from.daysTo(to) > 3660) return sold.values();
    // Every day in range gets a point, zero when nothing sold: the 1st to the 3rd with sales only
    // on the 2nd gives three points.
    for (QDate d = from; d <= to; d = d.addDays(1))
        out.push_back(sold.value(d, {d.toString(Qt::ISODate), Decimal(), Decimal()}));
    return out;
}

QHash<QString, QString> memberNames(Connection &c, const QStringList &cards)
{
    QHash<QString, QString> names;
    Bindings wanted;
    QStringList marks;
    for (const QString &card : cards) {
        // Empty cards are skipped; with none left, no query runs.
        if (card.isEmpty()) continue;
        wanted.push_back({{}, card});
        marks << QStringLiteral("?");
    }
    if (wanted.empty()) return names;
    // One look-up for every bar (at most a dozen cards).
    Statement st = c.prepare(QStringLiteral("SELECT bm, mc FROM kh WHERE bm IN (") + marks.join(u',') + u')', wanted);
    while (st.step()) names.insert(st.text(0), st.text(1));
    return names;
}

QList<ChartPoint> groupSales(const Dataset &ds, int limit, const QString &restLabel)
{
    QList<ChartPoint> groups;
    const int g = ds.isOpen() ? ds.fieldIndex(QStringLiteral("fenzu")) : -1;
    const int je = ds.isOpen() ? ds.fieldIndex(QStringLiteral("zje")) : -1;
    const int ml = ds.isOpen() ? ds.fieldIndex(QStringLiteral("zmaoli")) : -1;
    // All three columns must exist, otherwise there are no points.
    if (g < 0 || je < 0 || ml < 0) return groups;
    // Each group's index in groups, so rows of one group add up in the order the group was first
    // seen.
    QHash<QString, qsizetype> at;
    for (int r = 0; r < ds.recordCount(); ++r) {
        const QString key = ds.textAt(r, g);
        auto it = at.find(key);
        if (it == at.end()) {
            it = at.insert(key, groups.size());
            groups.push_back({key, Decimal(), Decimal()});
        }
        groups[*it].first += ds.decAt(r, je);
        groups[*it].second += ds.decAt(r, ml);
    }
    // Largest amount first; the sort is stable, so equal amounts keep their first-seen order.
    std::stable_sort(groups.begin(), groups.end(), [](const ChartPoint &a, const ChartPoint &b) { return a.first > b.first; });
    // A limit of zero or less keeps every group; seven groups with a limit of 5 give the five
    // largest plus one rest point.
    if (limit > 0 && groups.size() > limit) {
        ChartPoint rest{restLabel, Decimal(), Decimal()};
        for (qsizetype i = limit; i < groups.size(); ++i) {
            rest.first += groups[i].first;
            rest.second += groups[i].second;
        }
        groups.resize(limit);
        groups.push_back(rest);
    }
    return groups;
}

QList<ChartPoint> commissionBySalesperson(const Dataset &ds)
{
    QList<ChartPoint> out;
    const int y = ds.isOpen() ? ds.fieldIndex(QStringLiteral("yuangong")) : -1;
    const int t = ds.isOpen() ? ds.fieldIndex(QStringLiteral("ztc")) : -1;
    if (y < 0 || t < 0) return out;
    // One point per row in the dataset's order, with the total commission as the first value and
    // zero as the second.
    for (int r = 0; r < ds.recordCount(); ++r) out.push_back({ds.textAt(r, y), ds.decAt(r, t), Decimal()});
    return out;
}

} // namespace statistics
