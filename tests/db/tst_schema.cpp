// Schema versions: a new database is of the current version; an older one is brought up to date
// when opened, all of it or nothing, keeping its rows; a newer one is refused untouched.
#include "dbtestsupport.h"
#include "schema.h"
#include <QDir>
#include <QTest>

namespace {
// Makes the file look as a database of version 1 made it: without the receipt printer columns.
void makeVersion1(const QString &path)
{
    Connection c;
    QVERIFY(c.open(path));
    for (const char *col : {"xpkd", "xpsb", "xpqz", "xpqx"})
        c.exec(QStringLiteral("ALTER TABLE danwei DROP COLUMN ") + QLatin1String(col));
    // Tables of later versions did not exist yet.
    for (const schema::Table &t : schema::tables())
        if (t.since > 1) c.exec(QStringLiteral("DROP TABLE ") + QLatin1String(t.name));
    c.exec(QStringLiteral("UPDATE danwei SET mczc='老店'"));
    c.exec(QStringLiteral("PRAGMA user_version = 1"));
    c.close();
}
QStringList columnsOf(Connection &c, const QString &table)
{
    QStringList out;
    Statement st = c.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"), params(table));
    while (st.step()) out << st.text(0);
    return out;
}
}

class TstSchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newDatabaseIsCurrent()
    {
        TempDb db;
        QCOMPARE(db.conn().scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::Version);
        QCOMPARE(db.conn().scalar(QStringLiteral("SELECT xpkd || '/' || xpqz || '/' || xpqx FROM danwei")).toString(),
                 QStringLiteral("58/是/是"));
    }

    void olderDatabaseBroughtUpToDate()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        QVERIFY(createDatabase(path));
        makeVersion1(path);
        Connection c;
        QVERIFY(c.open(path));
        QCOMPARE(c.scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::Version);
        QVERIFY(columnsOf(c, QStringLiteral("danwei")).contains(QStringLiteral("xpqx")));
        QCOMPARE(c.scalar(QStringLiteral("SELECT mczc || ':' || xpkd || xpsb || xpqz || xpqx FROM danwei")).toString(),
                 QStringLiteral("老店:58是是"));
        // Opening again changes nothing more.
        c.close();
        QVERIFY(c.open(path));
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM danwei")).toInt(), 1);
    }

    // A database of version 3 gets the stock correction log, empty and ready for rows.
    void correctionLogAdded()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        QVERIFY(createDatabase(path));
        {
            Connection c;
            QVERIFY(c.open(path));
            c.exec(QStringLiteral("DROP TABLE kctz"));
            c.exec(QStringLiteral("PRAGMA user_version = 3"));
        }
        Connection c;
        QVERIFY(c.open(path));
        QCOMPARE(c.scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::Version);
        QCOMPARE(columnsOf(c, QStringLiteral("kctz")).join(u' '), QStringLiteral("id rq czy txm ppgg dw ysl yjg yje xsl xjg xje"));
        c.exec(QStringLiteral("INSERT INTO kctz (rq, txm, xsl) VALUES ('2026-03-10', '6901', 50000)"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM kctz")).toInt(), 1);
    }

    void failedUpgradeLeavesTheOldVersion()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        QVERIFY(createDatabase(path));
        makeVersion1(path);
        Connection c;
        c.failNextStatementContaining(QStringLiteral("ADD COLUMN xpqx"));
        QString why;
        QVERIFY(!c.open(path, &why));
        QCOMPARE(why, QStringLiteral("模拟的数据库故障"));
        // The columns added before the failure were taken back with the rest: the next open
        // upgrades from version 1 again, whole (a column kept would make it fail as a duplicate).
        Connection again;
        QVERIFY(again.open(path));
        QCOMPARE(again.scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::Version);
        QCOMPARE(columnsOf(again, QStringLiteral("danwei")).filter(QStringLiteral("xp")).size(), 4);
    }

    void newerDatabaseRefusedUntouched()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        QVERIFY(createDatabase(path));
        {
            Connection c;
            QVERIFY(c.open(path));
            c.exec(QStringLiteral("PRAGMA user_version = %1").arg(schema::Version + 1));
        }
        Connection c;
        QString why;
        QVERIFY(!c.open(path, &why));
        QCOMPARE(why, QStringLiteral("数据库由较新版本的软件创建，请升级本软件"));
    }
};

QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
