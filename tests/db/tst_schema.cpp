// Schema versions: a new database is of the current version; an older one is brought up to date
// when opened, all of it or nothing, keeping its rows; a newer one is refused untouched.
#include "enginemarks.h"
#include "dbtestsupport.h"
#include "schema.h"
#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QThread>
#include <thread>

namespace {
// Takes out what versions after `version` added: triggers, columns (and their indexes), tables.
void downgradeTo(Connection &c, int version)
{
    QStringList triggers;
    for (Statement st = c.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='trigger'")); st.step();)
        triggers << st.text(0);
    for (const QString &t : triggers) c.exec(QStringLiteral("DROP TRIGGER ") + t);
    if (version < 10) // the purchase statistics' indexes
        for (const char *ix : {"cgfx_goods", "cgfx_supplier", "cgfx_handler"}) c.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(ix)));
    if (version < 7) // the rows whose initials are to be filled, found by an index since version 7
        for (const char *t : {"sp", "kh", "zp"}) c.exec(QStringLiteral("DROP INDEX IF EXISTS %1_pym_stale").arg(QLatin1String(t)));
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
// A database on the test server as a program of an older version made it, dropped afterwards.
struct OlderServerDatabase {
    QString name, path;
    explicit OlderServerDatabase(int version)
    {
        static int serial = 0;
        name = QStringLiteral("cs_old_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        QString error;
        if (!runOnServer(serverForTests(), QStringLiteral("CREATE DATABASE ") + name, &error)) qFatal("%s", qPrintable(error));
        path = serverForTests() + QStringLiteral(" dbname=") + name;
        QStringList made = schema::createStatements(schema::Engine::Server, version);
        // Before version 11 the program also made the view named after the file's catalogue and
        // an integer sum, so that the file's SQL ran unchanged there.
        if (version < 11)
            made << QStringLiteral("CREATE VIEW sqlite_master AS "
                                   "SELECT 'table'::text AS type, tablename::text AS name, tablename::text AS tbl_name "
                                   "FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                                   "UNION ALL SELECT 'index', indexname::text, tablename::text "
                                   "FROM pg_catalog.pg_indexes WHERE schemaname = current_schema()")
                 << QStringLiteral("CREATE AGGREGATE cs_sum(bigint) (SFUNC = int8pl, STYPE = bigint)")
                 << QStringLiteral("CREATE AGGREGATE cs_sum(numeric) (SFUNC = numeric_add, STYPE = numeric)")
                 << QStringLiteral("CREATE AGGREGATE cs_sum(double precision) (SFUNC = float8pl, STYPE = double precision)");
        for (const QString &sql : made)
            if (!runOnServer(path, sql, &error)) qFatal("%s: %s", qPrintable(sql), qPrintable(error));
    }
    ~OlderServerDatabase() { runOnServer(serverForTests(), QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)")); }
};

// What a database declares, a line each: the columns of its tables (type, default), its indexes;
// and, apart, its triggers and the functions they call.
struct Declared {
    QSet<QString> tables, rules;
};
Declared declared(Connection &c)
{
    Declared d;
    auto lines = [&](QSet<QString> &into, const QString &sql) {
        for (Statement st = c.prepare(sql); st.step();) into.insert(st.text(0));
    };
    if (c.isServer()) {
        lines(d.tables, QStringLiteral("SELECT table_name || '.' || column_name || ' ' || data_type || ' ' || coalesce(column_default, '') "
                                       "FROM information_schema.columns WHERE table_schema = current_schema()"));
        lines(d.tables, QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema()"));
        lines(d.rules, QStringLiteral("SELECT pg_get_triggerdef(t.oid) FROM pg_trigger t JOIN pg_class r ON r.oid = t.tgrelid "
                                      "WHERE NOT t.tgisinternal AND r.relnamespace = current_schema()::regnamespace"));
        lines(d.rules, QStringLiteral("SELECT pg_get_functiondef(p.oid) FROM pg_proc p WHERE p.pronamespace = current_schema()::regnamespace "
                                      "AND p.prokind = 'f'"));
    } else {
        lines(d.tables, QStringLiteral("SELECT m.name || '.' || p.name || ' ' || p.type || ' ' || ifnull(p.dflt_value, '') "
                                       "FROM sqlite_master m JOIN pragma_table_info(m.name) p WHERE m.type = 'table'"));
        lines(d.tables, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
        lines(d.rules, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger'"));
    }
    return d;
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
        QCOMPARE(db.conn().schemaVersion(), schema::Version);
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
        QCOMPARE(c.schemaVersion(), schema::Version);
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
        QCOMPARE(c.schemaVersion(), schema::Version);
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
        }
        QString error;
        QVERIFY2(sqliteShell(path, QStringLiteral("INSERT INTO sp (txm, ppgg, dw) VALUES ('6901', '可口可乐', '瓶'), ('无', '农夫山泉 550ml', '瓶');"
                                                  "INSERT INTO kh (bm, mc) VALUES ('0001', '王五');"
                                                  "INSERT INTO zp (txm, ppgg, dw) VALUES ('无', '保温杯 500ML', '个');"),
                             &error),
                 qPrintable(error));
        Connection c;
        QVERIFY(c.open(path));
        QCOMPARE(c.schemaVersion(), schema::Version);
        QCOMPARE(text(c, QStringLiteral("SELECT group_concat(pym, ' ') FROM (SELECT pym FROM sp ORDER BY id) AS s")),
                 QStringLiteral("kkkl kkky nfsq550ml"));
        QCOMPARE(text(c, QStringLiteral("SELECT group_concat(pym, ' ') FROM (SELECT pym FROM kh ORDER BY id) AS k")),
                 QStringLiteral("sk ww"));
        QCOMPARE(text(c, QStringLiteral("SELECT pym FROM zp")), QStringLiteral("bwb500ml"));
        c.exec(QStringLiteral("UPDATE sp SET ppgg='雪碧' WHERE txm='6901'"));
        QCOMPARE(text(c, QStringLiteral("SELECT pym FROM sp WHERE txm='6901'")), QStringLiteral("xb"));
        // Searched anywhere in the codes since version 8: the index of their start is gone.
        QCOMPARE(indexesNamed(c, {QStringLiteral("sp_pym"), QStringLiteral("kh_pym"), QStringLiteral("zp_pym")}), 0);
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
        QCOMPARE(c.schemaVersion(), schema::Version);
        QCOMPARE(columnsOf(c, QStringLiteral("xszd")).join(u' '), QStringLiteral("id zd dh"));
        for (const QString &t : tables) {
            const bool unique = t != repeated;
            QCOMPARE(indexesNamed(c, {t + QStringLiteral("_dh_once")}),
                     unique ? 1 : 0);
            QCOMPARE(indexesNamed(c, {t + QStringLiteral("_dh")}), 1);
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
        QCOMPARE(again.schemaVersion(), schema::Version);
        QCOMPARE(columnsOf(again, QStringLiteral("danwei")).filter(QStringLiteral("xp")).size(), 4);
    }

    // A database of any older version, on either engine, has after its upgrade everything a new
    // one has, declared the same, and the same triggers (none of an older version left); its
    // rows stay, their initials filled in (a code filled by an older version, one reading a
    // character, anew with a code for each reading).
    void upgradedAsNew_data()
    {
        QTest::addColumn<int>("version");
        if (serverForTests().isEmpty()) {
            for (int v = 1; v < schema::Version; ++v) QTest::newRow(qPrintable(QStringLiteral("file of version %1").arg(v))) << v;
        } else {
            // Databases on a server came with version 6; version 5 is what the schema declared then.
            QTest::newRow("server database of version 5") << 5;
            QTest::newRow("server database of version 6") << 6;
            QTest::newRow("server database of version 7") << 7;
            QTest::newRow("server database of version 8") << 8;
        }
    }
    void upgradedAsNew()
    {
        QFETCH(int, version);
        const bool server = !serverForTests().isEmpty();
        QTemporaryDir dir;
        std::unique_ptr<OlderServerDatabase> older;
        QString path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        const QString goods = QStringLiteral("INSERT INTO sp (txm, ppgg, dw) VALUES ('6901', '可口可乐', '瓶')");
        // The code as the program of that version filled it: a code for each reading since version 8.
        const QString filled = version >= 8 ? QStringLiteral("kkkl kkky") : QStringLiteral("kkkl");
        QString error;
        if (server) {
            older = std::make_unique<OlderServerDatabase>(version);
            path = older->path;
            QVERIFY2(runOnServer(path, goods, &error), qPrintable(error));
            // As the program of that version filled it (version 7 lets a null code be filled).
            QVERIFY2(runOnServer(path, QStringLiteral("UPDATE sp SET pym = '%1'").arg(filled), &error), qPrintable(error));
        } else {
            QVERIFY2(sqliteShell(path, schema::createStatements(schema::Engine::File, version).join(QStringLiteral(";\n")) + u';', &error),
                     qPrintable(error));
            if (version >= 7) {
                // Any tool writes goods; the program of that version filled in their code.
                QVERIFY2(sqliteShell(path, goods + QStringLiteral("; UPDATE sp SET pym = '%1';").arg(filled), &error), qPrintable(error));
            } else if (version >= 5) {
                // Goods could be written there only by this program, which has the function the
                // triggers of those versions call; its code was filled in then.
                QVERIFY(!sqliteShell(path, goods + u';', &error));
                QVERIFY2(error.contains(QStringLiteral("no such function: pinyin_initials")), qPrintable(error));
                QVERIFY2(sqliteShell(path, QStringLiteral("DROP TRIGGER sp_pym_add; INSERT INTO sp (txm, ppgg, dw, pym) "
                                                          "VALUES ('6901', '可口可乐', '瓶', 'kkkl');"),
                                     &error),
                         qPrintable(error));
            } else {
                QVERIFY2(sqliteShell(path, goods + u';', &error), qPrintable(error));
            }
        }
        Connection c;
        QVERIFY2(c.open(path, &error), qPrintable(error));
        QCOMPARE(c.schemaVersion(), schema::Version);
        QCOMPARE(text(c, QStringLiteral("SELECT ppgg || ':' || pym FROM sp")), QStringLiteral("可口可乐:kkkl kkky"));

        TempDb fresh;
        const Declared now = declared(c), made = declared(fresh.conn());
        QVERIFY2(now.tables.contains(made.tables), qPrintable(QStringList((made.tables - now.tables).values()).join(u'\n')));
        QCOMPARE(now.rules, made.rules);
    }

    // A database of version 8, on either engine, gets the tables of the tender types, of the
    // slips' tenders and of the shifts, empty as a new database has them: its slips, checked out
    // before, belong to no shift, and no shift is open.
    void tendersAndShiftsOnUpgrade()
    {
        const bool server = !serverForTests().isEmpty();
        QTemporaryDir dir;
        std::unique_ptr<OlderServerDatabase> older;
        QString path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        const QString slip = QStringLiteral("INSERT INTO xsglz (shbj, dh, zhidan, hjje) VALUES ('已审核', 'XS202601050001', '系统管理员', 375000)");
        QString error;
        if (server) {
            older = std::make_unique<OlderServerDatabase>(8);
            path = older->path;
            QVERIFY2(runOnServer(path, slip, &error), qPrintable(error));
        } else {
            QVERIFY2(sqliteShell(path, schema::createStatements(schema::Engine::File, 8).join(QStringLiteral(";\n")) + u';' + slip + u';', &error),
                     qPrintable(error));
        }
        Connection c;
        QVERIFY2(c.open(path, &error), qPrintable(error));
        QCOMPARE(c.schemaVersion(), schema::Version);
        TempDb fresh;
        for (const char *t : {"zffs", "xszf", "syjb", "jbzf"}) {
            QCOMPARE(tableRows(c, QString::fromLatin1(t)), 0);
            QCOMPARE(tableRows(fresh.conn(), QString::fromLatin1(t)), 0);
        }
        QCOMPARE(text(c, QStringLiteral("SELECT coalesce(zd, '-') || coalesce(jzsj, '-') || coalesce(jbh, '-') FROM xsglz")),
                 QStringLiteral("---"));
        // A shift's number is stored once.
        c.exec(QStringLiteral("INSERT INTO syjb (jbh) VALUES ('JB202601050001')"));
        QVERIFY_THROWS_EXCEPTION(DbError, c.exec(QStringLiteral("INSERT INTO syjb (jbh) VALUES ('jb202601050001')")));
    }

    // A server database of an older version has the view and the integer sum that imitated the
    // file; brought up to date it has neither, and keeps its own aggregate (group_concat) and rows.
    void serverImitationDroppedOnUpgrade_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("version 6") << 6;
        QTest::newRow("version 10") << 10;
    }
    void serverImitationDroppedOnUpgrade()
    {
        if (serverForTests().isEmpty()) QSKIP("the file never had them");
        QFETCH(int, version);
        OlderServerDatabase older(version);
        QString error;
        QVERIFY2(runOnServer(older.path, QStringLiteral("INSERT INTO lb (lb) VALUES ('饮料')"), &error), qPrintable(error));
        // Asked outside the program: each statement runs only while the object it uses is there.
        const QStringList uses = {QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"),
                                  QStringLiteral("SELECT cs_sum(id), cs_sum(1.5), cs_sum(CAST(1 AS double precision)) FROM lb")};
        for (const QString &sql : uses) QVERIFY2(runOnServer(older.path, sql, &error), qPrintable(sql + u'\n' + error));
        Connection c;
        QVERIFY2(c.open(older.path, &error), qPrintable(error));
        QCOMPARE(c.schemaVersion(), schema::Version);
        for (const QString &sql : uses) QVERIFY2(!runOnServer(older.path, sql), qPrintable(sql));
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM pg_proc WHERE pronamespace = current_schema()::regnamespace "
                                         "AND proname = 'cs_sum'")),
                 0);
        // The aggregate the business SQL uses stays.
        QCOMPARE(text(c, QStringLiteral("SELECT group_concat(lb) FROM lb")), QStringLiteral("饮料"));
    }

    // Tills of a newer version starting together on an older server database: one brings it up
    // to date, the other waits for it and finds it done.
    void tillsStartingTogetherUpgradeOnce()
    {
        if (serverForTests().isEmpty()) QSKIP("several tills on a server");
        OlderServerDatabase older(5);
        TempDb watcher; // the server's locks are seen from any of its databases
        auto waiting = [&](bool granted) {
            return count(watcher.conn(), QStringLiteral("SELECT count(*) FROM pg_locks l JOIN pg_database d ON d.oid = l.database "
                                                        "WHERE l.locktype = 'advisory' AND d.datname = ? AND l.granted = ?"),
                         params(older.name, granted ? QStringLiteral("true") : QStringLiteral("false")));
        };
        // The lock the first till takes, held for a moment from outside.
        std::thread holder([&] {
            runOnServer(older.path, QStringLiteral("SELECT pg_advisory_lock(%1), pg_sleep(2)").arg(schema::ApplicationId));
        });
        for (int i = 0; i < 200 && waiting(true) == 0; ++i) QThread::msleep(10);
        bool opened[2] = {false, false};
        QString why[2];
        std::thread tills[2];
        for (int i = 0; i < 2; ++i)
            tills[i] = std::thread([&, i] {
                Connection c;
                opened[i] = c.open(older.path, &why[i]);
            });
        for (int i = 0; i < 300 && waiting(false) < 2; ++i) QThread::msleep(10);
        const int bothWaited = waiting(false);
        holder.join();
        for (std::thread &t : tills) t.join();
        QCOMPARE(bothWaited, 2);
        QVERIFY2(opened[0] && opened[1], qPrintable(why[0] + u'|' + why[1]));
        Connection c;
        QVERIFY(c.open(older.path));
        QCOMPARE(c.schemaVersion(), schema::Version);
    }

    // A till of an older version is refused by a server database a newer till has brought up to
    // date, and changes nothing there.
    void newerServerDatabaseRefused()
    {
        if (serverForTests().isEmpty()) QSKIP("the file's case is below");
        TempDb db;
        setSchemaVersion(db.conn(), schema::Version + 1);
        Connection c;
        QString why;
        QVERIFY(!c.open(db.path(), &why));
        QCOMPARE(c.openFault(), Connection::OpenFault::Newer);
        QCOMPARE(why, Connection::newerVersionText());
        QCOMPARE(db.conn().schemaVersion(), schema::Version + 1);
    }

    void newerDatabaseRefusedUntouched()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        QVERIFY(createDatabase(path));
        {
            Connection c;
            QVERIFY(c.open(path));
            setSchemaVersion(c, schema::Version + 1);
        }
        Connection c;
        QString why;
        QVERIFY(!c.open(path, &why));
        QCOMPARE(why, QStringLiteral("数据库由较新版本的软件创建，请升级本软件"));
    }
};

QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
