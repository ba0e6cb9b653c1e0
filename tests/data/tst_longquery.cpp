// A query or a title sort over a long list runs off the window's thread: the window keeps its
// events going, a progress window shows past a second, and "取消" leaves the list as it was.
#include "biglist.h"
#include "dm1.h"
#include "gridbehaviour.h"
#include "jobwatch.h"
#include "querydialog.h"
#include "testsupport.h"
#include <QTableView>
#include <QTest>

namespace {
// Sales lines enough for a query and a sort by name of well over a second here.
constexpr int kRows = 800000;

QString limitedTo(int n) { return QStringLiteral("select * from xsfx where id <= %1").arg(n); }
}

class TstLongQuery : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDb> m_db;
    QTableView m_view;
    GridModel *m_model = nullptr;
    Dataset *ds() const { return m_db->dm()->AQxsfx1; }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TempDb>();
        // The lines go in without the indexes of the statistics, which the list does not use.
        for (const char *index : {"xsfx_rq", "xsfx_dh", "xsfx_goods", "xsfx_member", "xsfx_salesperson"})
            m_db->conn().exec(QStringLiteral("DROP INDEX IF EXISTS ") + QLatin1String(index));
        addSalesLines(m_db->conn(), kRows);
        m_model = bindGrid(&m_view, ds(), salesColumns());
        m_view.show();
    }

    // Every row read while the window's thread never waits 100 ms, with the progress window shown.
    void queryKeepsWindowLive()
    {
        GapWatch gaps;
        requery(*ds(), QStringLiteral("select * from xsfx"), Filter());
        gaps.stop();
        QVERIFY2(gaps.elapsedMs() > 0, "the query is long enough for its progress window");
        QVERIFY2(gaps.longestMs() < 100, qPrintable(QStringLiteral("the window waited %1 ms").arg(gaps.longestMs())));
        QCOMPARE(ds()->recordCount(), kRows);
        QCOMPARE(m_model->rowCount(), kRows);
    }

    // "取消" during a query: the list shows the rows it showed, and a query afterwards runs as usual.
    void cancelledQueryKeepsTheList()
    {
        requery(*ds(), limitedTo(5), Filter());
        QCOMPARE(ds()->recordCount(), 5);
        {
            CancelWhen press([](QProgressDialog *) { return true; });
            requery(*ds(), QStringLiteral("select * from xsfx"), Filter());
            QVERIFY(press.pressed());
        }
        QCOMPARE(ds()->recordCount(), 5);
        QCOMPARE(ds()->textAt(4, ds()->fieldIndex(QStringLiteral("txm"))), QStringLiteral("00695"));
        requery(*ds(), limitedTo(7), Filter());
        QCOMPARE(ds()->recordCount(), 7);
    }

    // A title sort by the goods' name (through the collation) over every row: the window live, the
    // rows in order; "取消" keeps the order they had.
    void sortKeepsWindowLive()
    {
        requery(*ds(), QStringLiteral("select * from xsfx"), Filter());
        const int name = 2; // 品名规格型号
        const int ppgg = ds()->fieldIndex(QStringLiteral("ppgg"));
        {
            CancelWhen press([](QProgressDialog *) { return true; });
            grid::sortByTitle(m_model, name);
            QVERIFY(press.pressed());
        }
        QCOMPARE(ds()->sort(), QString());
        QCOMPARE(ds()->textAt(1, ppgg), QStringLiteral("商品 2 500ml"));

        GapWatch gaps;
        grid::sortByTitle(m_model, name);
        gaps.stop();
        QCOMPARE(ds()->sort(), QStringLiteral("ppgg ASC"));
        QVERIFY2(gaps.elapsedMs() > 0, "the sort is long enough for its progress window");
        QVERIFY2(gaps.longestMs() < 100, qPrintable(QStringLiteral("the window waited %1 ms").arg(gaps.longestMs())));
        QCOMPARE(ds()->recordCount(), kRows);
        QCOMPARE(ds()->textAt(0, ppgg), QStringLiteral("商品 1 500ml"));
        QCOMPARE(ds()->textAt(1, ppgg), QStringLiteral("商品 10 500ml"));
        QCOMPARE(ds()->textAt(kRows - 1, ppgg), QStringLiteral("商品 99999 500ml"));
    }
};

QTEST_MAIN(TstLongQuery)
#include "tst_longquery.moc"
