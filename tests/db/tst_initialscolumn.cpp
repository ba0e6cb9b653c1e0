// The pinyin initials pym of goods, members and gifts follow the name whoever writes the row:
// a plain statement (as postings and the import write), the shared dataset (as the dialogs write).
#include "dbtestsupport.h"
#include "dataset.h"
#include <QTest>

class TstInitialsColumn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsTheName_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("nameColumn");
        QTest::newRow("goods") << "sp" << "ppgg";
        QTest::newRow("members") << "kh" << "mc";
        QTest::newRow("gifts") << "zp" << "ppgg";
    }
    void followsTheName()
    {
        QFETCH(QString, table);
        QFETCH(QString, nameColumn);
        TempDb db;
        Connection &c = db.conn();
        auto pym = [&](qint64 id) {
            return text(c, QStringLiteral("SELECT pym FROM ") + table + QStringLiteral(" WHERE id=?"), params(id));
        };
        c.exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + nameColumn + QStringLiteral(") VALUES (?)"),
               params(QStringLiteral("可口可乐 330ml")));
        const qint64 id = c.lastInsertId();
        QCOMPARE(pym(id), QStringLiteral("kkkl330ml"));

        c.exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + nameColumn + QStringLiteral("=? WHERE id=?"),
               params(QStringLiteral("农夫山泉"), id));
        QCOMPARE(pym(id), QStringLiteral("nfsq"));
        // A code written by hand does not stick: it is the name's.
        c.exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET pym='x' WHERE id=?"), params(id));
        QCOMPARE(pym(id), QStringLiteral("nfsq"));

        // Through the shared dataset: a new row and a changed name.
        Dataset ds(c, QStringLiteral("AQtest"), table, QStringLiteral("select * from ") + table);
        ds.open();
        ds.append();
        ds.setValue(nameColumn, QStringLiteral("康师傅 红烧牛肉面"));
        ds.post();
        const qint64 added = ds.integer(QStringLiteral("id"));
        QCOMPARE(pym(added), QStringLiteral("ksfhsnrm"));
        ds.edit();
        ds.setValue(nameColumn, QStringLiteral("雪碧"));
        ds.post();
        QCOMPARE(pym(added), QStringLiteral("xb"));
    }

    // The walk-in member of a new database has its code too.
    void firstRowsHaveTheirCode()
    {
        TempDb db;
        QCOMPARE(text(db.conn(), QStringLiteral("SELECT pym FROM kh WHERE bm='0000'")), QStringLiteral("sk"));
    }

    // The search from the start of the code uses its index.
    void searchUsesTheIndex_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("goods") << "sp";
        QTest::newRow("members") << "kh";
        QTest::newRow("gifts") << "zp";
    }
    void searchUsesTheIndex()
    {
        QFETCH(QString, table);
        TempDb db;
        if (db.conn().isServer()) QSKIP("the query plan read here is the file engine's");
        Statement st = db.conn().prepare(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM ") + table
                                             + QStringLiteral(" WHERE pym LIKE ?"),
                                         params(QStringLiteral("kk%")));
        QString plan;
        while (st.step()) plan += st.text(3) + u'\n';
        QVERIFY2(plan.contains(table + QStringLiteral("_pym")), qPrintable(plan));
    }
};

QTEST_GUILESS_MAIN(TstInitialsColumn)
#include "tst_initialscolumn.moc"
