// Two tills posting stock on one database at the same time, each on its own connection: every
// movement counts (no update lost between one till's read and its write), whichever engine
// holds the books.
#include "stockposting.h"
#include "dbtestsupport.h"
#include <QTest>
#include <atomic>
#include <thread>

class TstTwoTills : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void concurrentSalesLoseNoUpdate_data()
    {
        QTest::addColumn<int>("tills");
        QTest::addColumn<int>("salesEach");
        QTest::newRow("two tills") << 2 << 100;
        QTest::newRow("four tills") << 4 << 50;
    }
    void concurrentSalesLoseNoUpdate()
    {
        QFETCH(int, tills);
        QFETCH(int, salesEach);
        TempDb db;
        // The final checks expect 1000 pieces in stock at unit cost 2.
        seed::goods(db.conn(), QStringLiteral("6901"), QStringLiteral("可乐 500ml"), QStringLiteral("瓶"), "3", "2", "1000");
        const stock::GoodsKey cola{QStringLiteral("6901"), QStringLiteral("可乐 500ml"), QStringLiteral("瓶")};
        // Both failed opens and database errors are counted across threads, and the test requires
        // none.
        std::atomic<int> failures{0};
        std::vector<std::thread> running;
        for (int t = 0; t < tills; ++t) {
            running.emplace_back([&, t] {
                // Each till opens its own connection to the same file, so the engine's locking,
                // not one shared connection, has to serialise the writes.
                Connection till;
                QString why;
                if (!till.open(db.path(), &why, false)) {
                    ++failures;
                    return;
                }
                for (int i = 0; i < salesEach; ++i) {
                    try {
                        // One transaction per sale. A DbError thrown by either post or by the
                        // commit counts as a failure, and the scope end handles the uncommitted
                        // transaction.
                        Connection::Transaction tr(till);
                        // One bottle at cost 2, and a second line on every other sale.
                        stock::postSale(till, cola, -1, Decimal::fromInt(1), Decimal::fromInt(2), Decimal::fromInt(2));
                        // Whether a second line is posted depends on the parity of i+t, so tills
                        // alternate and interleave differently.
                        if ((i + t) % 2 == 0)
                            stock::postSale(till, cola, -1, Decimal::fromInt(1), Decimal::fromInt(2), Decimal::fromInt(2));
                        tr.commit();
                    } catch (const DbError &) {
                        ++failures;
                    }
                }
            });
        }
        for (std::thread &r : running) r.join();
        QCOMPARE(failures.load(), 0);
        int sold = 0;
        // Recomputes what must have been sold. With two tills of 100 sales, each till makes 50
        // single sales and 50 double sales, so 150 each and 300 in all. Four tills of 50 sales
        // make 75 each, also 300.
        for (int t = 0; t < tills; ++t)
            for (int i = 0; i < salesEach; ++i) sold += (i + t) % 2 == 0 ? 2 : 1;
        // The stock must read 1000-300 = 700 pieces and 2 × 700 = 1400 in amount; a lost update
        // would leave more.
        QCOMPARE(decText(db.conn(), QStringLiteral("SELECT kcsl FROM sp WHERE txm='6901'")),
                 QString::number(1000 - sold));
        QCOMPARE(decText(db.conn(), QStringLiteral("SELECT kcje FROM sp WHERE txm='6901'")),
                 QString::number(2 * (1000 - sold)));
    }
};

QTEST_GUILESS_MAIN(TstTwoTills)
#include "tst_twotills.moc"
