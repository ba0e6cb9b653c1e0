// The statistics read the detail tables through their indexes on the file: each grouped statement,
// as the windows build it over all dates (what they run when opened), walks one index in group
// order (every column it needs in the index) and sorts none of the lines, so that years of sales
// and purchases are totalled without a pass over the table and a sort of its rows (the purchase
// statistics' ordering by barcode or group alone still sorts the totals, one row a group). (A date range is
// left to the engine's choice: the date index may then read fewer rows.)
#include "dbtestsupport.h"
#include "purchases.h"
#include "statistics.h"
#include <QTest>

Q_DECLARE_METATYPE(Bindings)

namespace {
// The engine's plan of a statement, one step a line.
QString planOf(Connection &c, const QString &sql, const Bindings &values)
{
    QStringList steps;
    for (Statement st = c.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values); st.step();) steps << st.text(3);
    return steps.join(u'\n');
}

statistics::Conditions sales(statistics::Grouping g, bool filtered)
{
    statistics::Conditions c;
    c.grouping = g;
    if (filtered) {
        c.member = QStringLiteral("8");
        c.employee = QStringLiteral("张");
        c.kind = statistics::SaleKind::Sales;
    }
    return c;
}

purchases::Criteria bought(bool filtered)
{
    purchases::Criteria k;
    if (filtered) {
        k.ghs = QStringLiteral("厂");
        k.kind = purchases::Kind::Return;
    }
    return k;
}
}

class TstQueryPlans : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statisticsWalkTheirIndex_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Bindings>("values");
        QTest::addColumn<QString>("index");
        const struct {
            const char *name;
            statistics::Grouping g;
            const char *index;
        } salesRows[] = {{"sales per goods", statistics::Grouping::None, "xsfx_goods"},
                         {"sales per member", statistics::Grouping::Member, "xsfx_member"},
                         {"sales per salesperson", statistics::Grouping::Salesperson, "xsfx_salesperson"}};
        const struct {
            const char *name;
            purchases::Grouping g;
            const char *index;
        } purchaseRows[] = {{"purchases per goods", purchases::Grouping::None, "cgfx_goods"},
                            {"purchases per supplier", purchases::Grouping::Supplier, "cgfx_supplier"},
                            {"purchases per handler", purchases::Grouping::Handler, "cgfx_handler"}};
        for (const bool filtered : {false, true}) {
            const QString how = filtered ? QStringLiteral(", texts and kind") : QString();
            for (const auto &r : salesRows) {
                const statistics::Query q = statistics::salesQuery(sales(r.g, filtered));
                QTest::newRow(qPrintable(QLatin1String(r.name) + how)) << q.text() << q.bindings << QString::fromLatin1(r.index);
            }
            for (const auto &r : purchaseRows) {
                const purchases::Sql q = purchases::statistics(bought(filtered), r.g);
                QTest::newRow(qPrintable(QLatin1String(r.name) + how)) << q.text() << q.values << QString::fromLatin1(r.index);
            }
        }
    }
    void statisticsWalkTheirIndex()
    {
        QFETCH(QString, sql);
        QFETCH(Bindings, values);
        QFETCH(QString, index);
        TempDb db;
        if (db.conn().isServer()) QSKIP("the plan shown is the file's");
        const QString plan = planOf(db.conn(), sql, values);
        QVERIFY2(plan.contains(QStringLiteral("USING COVERING INDEX ") + index), qPrintable(plan));
        QVERIFY2(!plan.contains(QStringLiteral("TEMP B-TREE FOR GROUP BY")), qPrintable(plan));
    }
};

QTEST_GUILESS_MAIN(TstQueryPlans)
#include "tst_queryplans.moc"
