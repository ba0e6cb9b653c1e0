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
    if (version < 6) {
        // The numbers' unique indexes came with version 6; before, a plain index of each column.
        QStringList unique;
        for (Statement st = c.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND sql LIKE 'CREATE UNIQUE INDEX%'"));
             st.step();)
            unique << st.text(0);
        for (const QString &ix : unique) c.exec(QStringLiteral("DROP INDEX ") + ix);
        for (const char *t : {"xsglz", "ysfx", "yffx"})
            c.exec(QStringLiteral("CREATE INDEX %1_dh ON %1(dh)").arg(QLatin1String(t)));
    }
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

    // A database of version 5 gets the table of the slips the tills have in hand, and its slip and
    // bill numbers become unique; where the stored rows already repeat a number, the upgrade
    // still succeeds and that table keeps its plain index.
    void numbersUniqueOnUpgrade_data()
    {
        QTest::addColumn<QString>("repeated"); // the table whose rows repeat a number; empty: none
        QTest::newRow("numbers all apart") << QString();
        QTest::newRow("a slip number repeated") << "xsglz";
        QTest::newRow("a bill number repeated") << "ysfx";
    }
    void numbersUniqueOnUpgrade()
    {
        QFETCH(QString, repeated);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        QVERIFY(createDatabase(path));
        const QStringList tables{QStringLiteral("xsglz"), QStringLiteral("ysfx"), QStringLiteral("yffx")};
        {
            Connection c;
            QVERIFY(c.open(path));
            downgradeTo(c, 5);
            for (const QString &t : tables) {
                c.exec(QStringLiteral("INSERT INTO ") + t + QStringLiteral(" (dh) VALUES ('N1')"));
                if (t == repeated) c.exec(QStringLiteral("INSERT INTO ") + t + QStringLiteral(" (dh) VALUES ('n1')"));
            }
        }
        Connection c;
        QVERIFY(c.open(path));
        QCOMPARE(c.scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::Version);
        QCOMPARE(columnsOf(c, QStringLiteral("xszd")).join(u' '), QStringLiteral("id zd dh"));
        for (const QString &t : tables) {
            const bool unique = t != repeated;
            QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name=?"), params(t + QStringLiteral("_dh_once"))),
                     unique ? 1 : 0);
            QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name=?"), params(t + QStringLiteral("_dh"))), 1);
            QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM ") + t), unique ? 1 : 2);
            bool refused = false;
            try {
                c.exec(QStringLiteral("INSERT INTO ") + t + QStringLiteral(" (dh) VALUES ('N1')"));
            } catch (const DbError &) {
                refused = true;
            }
            QCOMPARE(refused, unique);
        }
    }

    // A slip's or a bill's number is stored once, whatever the case of its letters, on either
    // engine: the last guard when two tills would store the same number.
    void numbersStoredOnce_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("slips") << "xsglz";
        QTest::newRow("receivables") << "ysfx";
        QTest::newRow("payables") << "yffx";
    }
    void numbersStoredOnce()
    {
        QFETCH(QString, table);
        TempDb db;
        db.conn().exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (dh) VALUES (?)"), params(QStringLiteral("XS201004050001")));
        {
            Connection::Transaction tr(db.conn());
            db.conn().exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (dh) VALUES (?)"), params(QStringLiteral("XS201004050002")));
            QVERIFY_THROWS_EXCEPTION(DbError, db.conn().exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (dh) VALUES (?)"),
                                                             params(QStringLiteral("xs201004050001"))));
        } // the posting taken back whole
        QCOMPARE(tableRows(db.conn(), table), 1);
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
