// Sales statistics and commission on the connection, without a screen: the three groupings and
// their conditions, the commission of sales and returns, goods deleted since, the rounding of the
// commission, the details of one row, and the figures the charts draw.
#include "dataset.h"
#include "dbtestsupport.h"
#include "schema.h"
#include "statistics.h"
#include <QTemporaryDir>
#include <QTest>

using namespace statistics;

namespace {
Decimal d(const char *t) { return *Decimal::parse(QString::fromUtf8(t)); }

// A posted sales detail: date, goods, quantity, amount, cost amount, member and salesperson; the
// gross profit is amount less cost.
struct Detail {
    const char *rq, *txm, *ppgg, *dw, *sl, *je, *cbje, *hybm, *jsr;
};
void detail(Connection &c, const Detail &x)
{
    const Decimal sl = d(x.sl), je = d(x.je), cb = d(x.cbje);
    c.exec(QStringLiteral("INSERT INTO xsfx (rq, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli, hybm, hymc, jsr, bz, dh) "
                          "VALUES (?, ?, ?, ?, ?, 0, ?, 0, ?, ?, ?, '', ?, '', 'XS')"),
           params(QString::fromUtf8(x.rq), QString::fromUtf8(x.txm), QString::fromUtf8(x.ppgg), QString::fromUtf8(x.dw), sl, je,
                  cb, je - cb, QString::fromUtf8(x.hybm), QString::fromUtf8(x.jsr)));
}
void commissionGoods(Connection &c, const char *txm, const char *slt, const char *jet)
{
    const qint64 id = seed::goods(c, QString::fromUtf8(txm), QStringLiteral("商品") + QString::fromUtf8(txm), QStringLiteral("个"), "10");
    c.exec(QStringLiteral("UPDATE sp SET slt=?, jet=? WHERE id=?"), params(d(slt), d(jet), id));
}

// Each result row as "field=value|..." over the given fields, in the result's order.
QStringList rows(const Dataset &ds, const QStringList &fields)
{
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList cells;
        for (const QString &f : fields) cells << ds.textAt(r, ds.fieldIndex(f));
        out << cells.join(u'|');
    }
    return out;
}

// The shop's month: goods A (3 sales, one return) and B, members 0001 and 0002 and walk-ins,
// salespeople 张三 and 李四.
void month(Connection &c)
{
    detail(c, {"2026-03-01", "A01", "商品A", "个", "3", "30", "12", "0001", "张三"});
    detail(c, {"2026-03-02", "A01", "商品A", "个", "2", "20", "8", "0002", "李四"});
    detail(c, {"2026-03-05", "A01", "商品A", "个", "-1", "-10", "-4", "0001", "张三"});
    detail(c, {"2026-03-05", "B01", "商品B", "瓶", "5", "15", "5", "", "李四"});
    detail(c, {"2026-04-01", "A01", "商品A", "个", "1", "10", "4", "0002", "张三"});
}
}

Q_DECLARE_METATYPE(statistics::Conditions)
Q_DECLARE_METATYPE(statistics::CommissionConditions)
Q_DECLARE_METATYPE(Detail)

class TstStatisticsLogic : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDb> m_db;
    Connection &c() { return m_db->conn(); }
    Dataset &result() { return *m_db->dm()->AQxstj1; }
    Dataset &payout() { return *m_db->dm()->AQxstj2; }

private Q_SLOTS:
    void init() { m_db = std::make_unique<TempDb>(); }
    void cleanup() { m_db.reset(); }

    void groupings_data()
    {
        QTest::addColumn<Conditions>("conditions");
        QTest::addColumn<QStringList>("expected"); // fenzu (when grouping)|txm|dw|zsl|zje|zcb|zmaoli
        const QDate mar1(2026, 3, 1), mar31(2026, 3, 31);
        QTest::newRow("per goods") << Conditions{} << QStringList{"A01|个|5|50|20|30", "B01|瓶|5|15|5|10"};
        QTest::newRow("per member, walk-ins first")
            << Conditions{.grouping = Grouping::Member}
            << QStringList{"|B01|瓶|5|15|5|10", "0001|A01|个|2|20|8|12", "0002|A01|个|3|30|12|18"};
        QTest::newRow("per salesperson")
            << Conditions{.grouping = Grouping::Salesperson}
            << QStringList{"张三|A01|个|3|30|12|18", "李四|A01|个|2|20|8|12", "李四|B01|瓶|5|15|5|10"};
        QTest::newRow("returns only") << Conditions{.kind = SaleKind::Returns} << QStringList{"A01|个|-1|-10|-4|-6"};
        QTest::newRow("sales only, from the second of March")
            << Conditions{.kind = SaleKind::Sales, .dated = true, .from = mar1.addDays(1), .to = mar31}
            << QStringList{"A01|个|2|20|8|12", "B01|瓶|5|15|5|10"};
        QTest::newRow("range not applied unless checked")
            << Conditions{.from = mar1, .to = mar1} << QStringList{"A01|个|5|50|20|30", "B01|瓶|5|15|5|10"};
        QTest::newRow("member card contains 01") << Conditions{.member = "01"} << QStringList{"A01|个|2|20|8|12"};
        QTest::newRow("barcode, name and salesperson contain")
            << Conditions{.barcode = "A", .name = "商品", .employee = "张"} << QStringList{"A01|个|3|30|12|18"};
        QTest::newRow("blanks are no condition") << Conditions{.barcode = "  ", .employee = " "}
                                                 << QStringList{"A01|个|5|50|20|30", "B01|瓶|5|15|5|10"};
        QTest::newRow("a quote is a character like any") << Conditions{.name = "'"} << QStringList{};
        // What is typed is matched as it stands: "_" and "%" are no wildcards; blanks around a
        // member card are trimmed.
        QTest::newRow("an underscore is no wildcard") << Conditions{.member = "_"} << QStringList{};
        QTest::newRow("a percent sign is no wildcard") << Conditions{.barcode = "%1"} << QStringList{};
        QTest::newRow("a member card with blanks") << Conditions{.member = " 01 "} << QStringList{"A01|个|2|20|8|12"};
    }
    void groupings()
    {
        QFETCH(Conditions, conditions);
        QFETCH(QStringList, expected);
        month(c());
        open(result(), salesQuery(conditions));
        QStringList fields{"txm", "dw", "zsl", "zje", "zcb", "zmaoli"};
        if (conditions.grouping != Grouping::None) fields.prepend("fenzu");
        QCOMPARE(rows(result(), fields), expected);
        QCOMPARE(result().hasField("fenzu"), conditions.grouping != Grouping::None);
        // The totals walk the rows shown.
        const SalesTotals t = salesTotals(result());
        Decimal je;
        for (const QString &r : expected) je += d(r.section(u'|', -3, -3).toUtf8().constData());
        QCOMPARE(t.je, je);
    }

    // 3 units of goods with 0.5 per unit and 2% of the amount, sold for 30: 1.5 + 0.6 = 2.1; a
    // return of 1 unit at 10 takes 0.5 + 0.2 = 0.7 off. Goods deleted since count in the
    // statistics but not in the commission; each salesperson's commission is in whole fen, a half to
    // even, so that the totals are the sums of what the rows show.
    void commission_data()
    {
        QTest::addColumn<QList<Detail>>("details");
        QTest::addColumn<QStringList>("expected"); // yuangong|sltc|jetc|ztc
        QTest::addColumn<QString>("statisticsAmount");
        const Detail sale{"2026-03-01", "G01", "商品G01", "个", "3", "30", "9", "", "张三"};
        const Detail back{"2026-03-02", "G01", "商品G01", "个", "-1", "-10", "-3", "", "张三"};
        const Detail gone{"2026-03-01", "X01", "商品X01", "个", "4", "40", "8", "", "张三"};
        QTest::newRow("a sale") << QList<Detail>{sale} << QStringList{"张三|1.5|0.6|2.1"} << "30";
        QTest::newRow("a sale and a return") << QList<Detail>{sale, back} << QStringList{"张三|1|0.4|1.4"} << "20";
        QTest::newRow("a return alone is negative") << QList<Detail>{back} << QStringList{"张三|-0.5|-0.2|-0.7"} << "-10";
        QTest::newRow("deleted goods") << QList<Detail>{sale, gone} << QStringList{"张三|1.5|0.6|2.1"} << "70";
        QTest::newRow("only deleted goods") << QList<Detail>{gone} << QStringList{} << "40";
        QTest::newRow("same barcode, other unit is other goods")
            << QList<Detail>{sale, {"2026-03-01", "G01", "商品G01", "箱", "1", "100", "9", "", "张三"}}
            << QStringList{"张三|1.5|0.6|2.1"} << "130";
        QTest::newRow("per salesperson")
            << QList<Detail>{sale, {"2026-03-01", "G01", "商品G01", "个", "1", "10", "3", "", "李四"}}
            << QStringList{"张三|1.5|0.6|2.1", "李四|0.5|0.2|0.7"} << "40";
        // 1.2 x 0.005 = 0.006 each: rows of 0.01 that add up to 0.02 (not 0.012 shown as 0.01).
        QTest::newRow("in fen, adding up")
            << QList<Detail>{{"2026-03-01", "H01", "商品H01", "个", "0", "1.2", "0", "", "王五"},
                             {"2026-03-01", "H01", "商品H01", "个", "0", "1.2", "0", "", "赵六"}}
            << QStringList{"王五|0|0.01|0.01", "赵六|0|0.01|0.01"} << "2.4";
        // 5 x 0.005 = 0.025 -> 0.02; 7 x 0.005 = 0.035 -> 0.04 (halves to even).
        QTest::newRow("halves to even")
            << QList<Detail>{{"2026-03-01", "H01", "商品H01", "个", "0", "5", "0", "", "王五"},
                             {"2026-03-01", "H01", "商品H01", "个", "0", "7", "0", "", "赵六"}}
            << QStringList{"王五|0|0.02|0.02", "赵六|0|0.04|0.04"} << "12";
        // A quantity part and an amount part rounded each: 1.3 + 1.89 = 3.19.
        QTest::newRow("parts rounded each")
            << QList<Detail>{{"2026-03-01", "K01", "商品K01", "个", "4", "151.5", "0", "", "张三"}}
            << QStringList{"张三|1.3|1.89|3.19"} << "151.5";
    }
    void commission()
    {
        QFETCH(QList<Detail>, details);
        QFETCH(QStringList, expected);
        QFETCH(QString, statisticsAmount);
        commissionGoods(c(), "G01", "0.5", "0.02");
        commissionGoods(c(), "H01", "0", "0.005");
        commissionGoods(c(), "K01", "0.325", "0.0125");
        for (const Detail &x : details) detail(c(), x);
        open(payout(), commissionQuery({}));
        QCOMPARE(rows(payout(), {"yuangong", "sltc", "jetc", "ztc"}), expected);
        open(result(), salesQuery({}));
        QCOMPARE(salesTotals(result()).je.toPlain(), statisticsAmount);
        // The totals are the sums of the rows.
        Decimal ztc;
        for (const QString &r : expected) ztc += d(r.section(u'|', 3, 3).toUtf8().constData());
        QCOMPARE(commissionTotals(payout()).ztc, ztc);
    }

    void commissionConditions_data()
    {
        QTest::addColumn<CommissionConditions>("conditions");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("everyone") << CommissionConditions{} << QStringList{"张三|2", "李四|1"};
        QTest::newRow("salesperson contains 李") << CommissionConditions{.employee = "李"} << QStringList{"李四|1"};
        QTest::newRow("March only") << CommissionConditions{.dated = true, .from = {2026, 3, 1}, .to = {2026, 3, 31}}
                                    << QStringList{"张三|1.5", "李四|1"};
        QTest::newRow("a day without sales") << CommissionConditions{.dated = true, .from = {2026, 5, 1}, .to = {2026, 5, 1}}
                                             << QStringList{};
    }
    void commissionConditions()
    {
        QFETCH(CommissionConditions, conditions);
        QFETCH(QStringList, expected);
        commissionGoods(c(), "G01", "0.5", "0");
        detail(c(), {"2026-03-01", "G01", "商品G01", "个", "3", "30", "9", "", "张三"});
        detail(c(), {"2026-03-09", "G01", "商品G01", "个", "2", "20", "6", "", "李四"});
        detail(c(), {"2026-04-01", "G01", "商品G01", "个", "1", "10", "3", "", "张三"});
        open(payout(), commissionQuery(conditions));
        QCOMPARE(rows(payout(), {"yuangong", "ztc"}), expected);
    }

    // The details of one row: its goods and, when grouped, its member or salesperson, over every
    // date.
    void details_data()
    {
        QTest::addColumn<int>("grouping");
        QTest::addColumn<QString>("fenzu");
        QTest::addColumn<QStringList>("expected"); // rq|hybm|jsr
        QTest::newRow("goods") << int(Grouping::None) << QString()
                               << QStringList{"2026-03-01|0001|张三", "2026-03-02|0002|李四", "2026-03-05|0001|张三",
                                              "2026-04-01|0002|张三"};
        QTest::newRow("member 0002") << int(Grouping::Member) << "0002"
                                     << QStringList{"2026-03-02|0002|李四", "2026-04-01|0002|张三"};
        QTest::newRow("salesperson 张三") << int(Grouping::Salesperson) << "张三"
                                        << QStringList{"2026-03-01|0001|张三", "2026-03-05|0001|张三", "2026-04-01|0002|张三"};
        QTest::newRow("a member card is matched whole") << int(Grouping::Member) << "000" << QStringList{};
    }
    void details()
    {
        QFETCH(int, grouping);
        QFETCH(QString, fenzu);
        QFETCH(QStringList, expected);
        month(c());
        Dataset &xsfx = *m_db->dm()->AQxsfx1;
        open(xsfx, detailsQuery("A01", "商品A", "个", Grouping(grouping), fenzu));
        QCOMPARE(rows(xsfx, {"rq", "hybm", "jsr"}), expected);
    }

    // Each statement reads its index in group order: no pass over the table, no sort.
    void plans_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("sort"); // the one sort allowed: of the few result rows
        QTest::newRow("per goods") << salesQuery({}).text() << "xsfx_goods" << QString();
        QTest::newRow("per member") << salesQuery({.grouping = Grouping::Member}).text() << "xsfx_member" << QString();
        QTest::newRow("per salesperson of a name")
            << salesQuery({.grouping = Grouping::Salesperson, .employee = "张"}).text() << "xsfx_salesperson" << QString();
        QTest::newRow("commission, a row per salesperson")
            << commissionQuery({}).text() << "xsfx_salesperson" << "USE TEMP B-TREE FOR ORDER BY";
    }
    void plans()
    {
        QFETCH(QString, sql);
        QFETCH(QString, index);
        QFETCH(QString, sort);
        if (c().isServer()) QSKIP("the query plan read here is the file engine's");
        month(c());
        QStringList plan;
        Statement st = c().prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        while (st.step()) plan << st.text(3);
        QVERIFY2(plan.contains(QStringLiteral("SCAN xsfx USING COVERING INDEX ") + index), qPrintable(plan.join(u'/')));
        const QStringList sorts = plan.filter(QStringLiteral("TEMP B-TREE"));
        QVERIFY2(sorts == (sort.isEmpty() ? QStringList() : QStringList{sort}), qPrintable(plan.join(u'/')));
    }

    // A database of the version before these indexes gets them when opened; one that has them
    // already (made new, or upgraded once) is left as it is.
    void olderDatabaseGetsTheIndexes()
    {
        const QStringList names{"xsfx_goods", "xsfx_member", "xsfx_salesperson"};
        auto created = [&](const QStringList &statements) {
            QStringList out;
            for (const QString &n : names)
                if (!statements.filter(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + n + u' ').isEmpty()) out << n;
            return out;
        };
        QCOMPARE(created(schema::upgradeStatements(2)), names);
        QCOMPARE(created(schema::upgradeStatements(3)), QStringList());
        QCOMPARE(created(schema::createStatements()), names);
        if (c().isServer()) QSKIP("upgrading an older database is the file's; a server database is made at this version");
        // Run again over a database that has them: nothing refused.
        for (const QString &sql : schema::upgradeStatements(2))
            if (sql.contains(QStringLiteral(" xsfx_"))) c().exec(sql);
        QCOMPARE(count(c(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE 'xsfx!_%' ESCAPE '!' AND "
                                           "name IN ('xsfx_goods', 'xsfx_member', 'xsfx_salesperson')")),
                 3);
    }

    void charts()
    {
        month(c());
        // Per day, under the statistics' conditions: every day from the first sale to the last,
        // a day without sales at zero.
        const QList<ChartPoint> days = dailySales(c(), Conditions{.kind = SaleKind::Sales});
        QCOMPARE(days.size(), 32);
        QCOMPARE(days.mid(0, 3), (QList<ChartPoint>{{"2026-03-01", d("30"), d("18")}, {"2026-03-02", d("20"), d("12")},
                                                    {"2026-03-03", d("0"), d("0")}}));
        QCOMPARE(days[4], (ChartPoint{"2026-03-05", d("15"), d("10")}));
        QCOMPARE(days.last(), (ChartPoint{"2026-04-01", d("10"), d("6")}));
        // With a range: every day of it, the days before the first sale included.
        QCOMPARE(dailySales(c(), Conditions{.dated = true, .from = {2026, 2, 27}, .to = {2026, 3, 1}}),
                 (QList<ChartPoint>{{"2026-02-27", d("0"), d("0")}, {"2026-02-28", d("0"), d("0")},
                                    {"2026-03-01", d("30"), d("18")}}));
        // Member cards with their names, for the bars grouped by member.
        seed::member(c(), QStringLiteral("0001"), QStringLiteral("王五"));
        const QHash<QString, QString> names = memberNames(c(), {"0001", "0002", ""});
        QCOMPARE(names.value("0001"), QStringLiteral("王五"));
        QVERIFY(!names.contains("0002"));
        // Per group, largest amount first; beyond the limit the rest in one bar.
        open(result(), salesQuery({.grouping = Grouping::Salesperson}));
        QCOMPARE(groupSales(result(), 5, "其他"), (QList<ChartPoint>{{"李四", d("35"), d("22")}, {"张三", d("30"), d("18")}}));
        QCOMPARE(groupSales(result(), 1, "其他"), (QList<ChartPoint>{{"李四", d("35"), d("22")}, {"其他", d("30"), d("18")}}));
        // An ungrouped result has no groups; a closed one no bars.
        open(result(), salesQuery({}));
        QVERIFY(groupSales(result(), 5, "其他").isEmpty());
        result().close();
        QVERIFY(commissionBySalesperson(result()).isEmpty());
        QCOMPARE(salesTotals(result()).je, Decimal());
    }
};

QTEST_GUILESS_MAIN(TstStatisticsLogic)
#include "tst_statistics_logic.moc"
