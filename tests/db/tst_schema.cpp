// Schema versions: a new database is of the current version; an older one is brought up to date
// when opened, all of it or nothing, keeping its rows; a newer one is refused untouched.
#include "dbtestsupport.h"
#include "schema.h"
#include <QDir>
#include <QTest>

namespace {
// Takes out what versions after `version` added: triggers, columns (and their indexes), tables.
void downgradeTo(Connection &c, int version)
{
    QStringList triggers;
    for (Statement st = c.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger'")); st.step();)
        triggers << st.text(0);
    for (const QString &t : triggers) c.exec(QStringLiteral("DROP TRIGGER ") + t);
    for (const schema::Table &t : schema::tables()) {
        if (t.since > version) {
            c.exec(QStringLiteral("DROP TABLE ") + QLatin1String(t.name));
            continue;
        }
        for (const schema::Column &col : t.columns) {
            if (col.since <= version) continue;
            QStringList indexes;
            Statement st = c.prepare(QStringLiteral("SELECT il.name FROM pragma_index_list(?) il "
                                                    "JOIN pragma_index_info(il.name) ii WHERE ii.name=?"),
                                     params(QString::fromLatin1(t.name), QString::fromLatin1(col.name)));
            while (st.step()) indexes << st.text(0);
            for (const QString &ix : indexes) c.exec(QStringLiteral("DROP INDEX ") + ix);
            c.exec(QStringLiteral("ALTER TABLE ") + QLatin1String(t.name) + QStringLiteral(" DROP COLUMN ")
                   + QLatin1String(col.name));
        }
    }
    c.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// Makes the file look as a database of version 1 made it: without the receipt printer columns.
void makeVersion1(const QString &path)
{
    Connection c;
    QVERIFY(c.open(path));
    downgradeTo(c, 1);
    QVERIFY(!c.scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info('danwei') WHERE name LIKE 'xp%'")).toInt());
    c.exec(QStringLiteral("UPDATE danwei SET mczc='老店'"));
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
            downgradeTo(c, 3);
        }
        Connection c;
        QVERIFY(c.open(path));
        QCOMPARE(c.scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::Version);
        QCOMPARE(columnsOf(c, QStringLiteral("kctz")).join(u' '), QStringLiteral("id rq czy txm ppgg dw ysl yjg yje xsl xjg xje"));
        c.exec(QStringLiteral("INSERT INTO kctz (rq, txm, xsl) VALUES ('2026-03-10', '6901', 50000)"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM kctz")).toInt(), 1);
    }

    // A database of version 4 gets the pinyin initials of the goods, members and gifts it holds,
    // and keeps them with the names from then on.
    void initialsFilledOnUpgrade()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        QVERIFY(createDatabase(path));
        {
            Connection c;
            QVERIFY(c.open(path));
            downgradeTo(c, 4);
            c.exec(QStringLiteral("INSERT INTO sp (txm, ppgg, dw) VALUES ('6901', '可口可乐', '瓶'), ('无', '农夫山泉 550ml', '瓶')"));
            c.exec(QStringLiteral("INSERT INTO kh (bm, mc) VALUES ('0001', '王五')"));
            c.exec(QStringLiteral("INSERT INTO zp (txm, ppgg, dw) VALUES ('无', '保温杯 500ML', '个')"));
        }
        Connection c;
        QVERIFY(c.open(path));
        QCOMPARE(c.scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::Version);
        QCOMPARE(text(c, QStringLiteral("SELECT group_concat(pym, ' ') FROM (SELECT pym FROM sp ORDER BY id)")),
                 QStringLiteral("kkkl nfsq550ml"));
        QCOMPARE(text(c, QStringLiteral("SELECT group_concat(pym, ' ') FROM (SELECT pym FROM kh ORDER BY id)")),
                 QStringLiteral("sk ww"));
        QCOMPARE(text(c, QStringLiteral("SELECT pym FROM zp")), QStringLiteral("bwb500ml"));
        c.exec(QStringLiteral("UPDATE sp SET ppgg='雪碧' WHERE txm='6901'"));
        QCOMPARE(text(c, QStringLiteral("SELECT pym FROM sp WHERE txm='6901'")), QStringLiteral("xb"));
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('sp_pym', 'kh_pym', 'zp_pym')")), 3);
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
