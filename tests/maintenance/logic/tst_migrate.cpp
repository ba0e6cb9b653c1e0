// Moving a database file onto a database server: every table comes over with its ids and its
// awkward texts, the figures compare equal, new ids follow the copied ones, an older file is
// brought up to date on a copy only, a target that holds data is refused, a cancel keeps
// nothing; and a shop's worth of history (100,000 goods, 1,000,000 sales details) in one go.
// Needs a database server (CS_TEST_DATABASE); skipped on files alone.
#include "dbtestsupport.h"
#include "migrate.h"
#include "schema.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

namespace {
// A backslash, tab, line feed and carriage return sit between the CJK characters, so any escaping,
// quoting or line splitting during the copy changes the text read back from sp.ppgg.
const QString kAwkward = QStringLiteral("反斜杠\\ 制表\t换行\n回车\r结束");

// A new database file with a row in every table besides the first rows, goods with awkward names.
QString sourceFile(const QString &dir)
{
    const QString path = dir + QStringLiteral("/QTXData1.mdb");
    // An empty path means the file could not be made or opened; everyTableComesOverEqual checks
    // for it before going on.
    if (!createDatabase(path)) return {};
    Connection c;
    if (!c.open(path)) return {};
    // After the shop's first rows, each schema table gets one more row holding 'x' in its first
    // column only, so no table comes over empty and every table's figures are compared.
    seed::shop(c);
    for (const schema::Table &t : schema::tables())
        c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('x')").arg(QLatin1String(t.name), QLatin1String(t.columns[0].name)));
    // The goods with barcode 8001 carry the awkward name; the test later reads its kcsl back from
    // the server as -3.
    seed::goods(c, QStringLiteral("8001"), kAwkward, QStringLiteral("瓶"), "1.2345", "0.5", "-3");
    // Sales line XS1 has a large negative amount with four decimal places. It is compared as text,
    // so any rounding on the way shows.
    c.exec(QStringLiteral("INSERT INTO xsfx (dh, txm, sl, je) VALUES ('XS1', '8001', ?, ?)"),
           params(Decimal::fromInt(2), *Decimal::parse(QStringLiteral("-922337203685.4775"))));
    return path;
}

// Makes the file look as version 4 left it: without what version 5 added (triggers and indexes
// are dropped first and made again by the upgrade).
void makeVersion4(const QString &path)
{
    Connection c;
    QVERIFY(c.open(path));
    QStringList drop;
    {
        // Only triggers and indexes with SQL of their own are listed, since SQLite's automatic
        // indexes have none and cannot be dropped. The statement ends at the closing brace, before
        // any drop runs.
        Statement st = c.prepare(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'index') AND sql IS NOT NULL"));
        while (st.step()) drop << QStringLiteral("DROP %1 IF EXISTS %2").arg(st.text(0).toUpper(), st.text(1));
    }
    // Tables added after version 4 are dropped whole. In older tables only the columns added after
    // version 4 are dropped.
    for (const schema::Table &t : schema::tables()) {
        if (t.since > 4) drop << QStringLiteral("DROP TABLE ") + QLatin1String(t.name);
        else
            for (const schema::Column &col : t.columns)
                if (col.since > 4) drop << QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(QLatin1String(t.name), QLatin1String(col.name));
    }
    // The triggers and indexes were listed first, so they are gone before any column is dropped;
    // SQLite refuses to drop a column an index still uses.
    for (const QString &sql : drop) c.exec(sql);
    // user_version is what marks the file as version 4 for the upgrade.
    c.exec(QStringLiteral("PRAGMA user_version = 4"));
    // The checkpoint and the switch away from WAL leave everything in the one main file. digest
    // hashes only that file.
    c.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    c.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
}

// Hashes the file's bytes with SHA-256; if the file cannot be opened, it hashes no bytes.
QByteArray digest(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Row count of each schema table by name, compared before and after to show that a refused or
// cancelled move left the target untouched.
QMap<QString, int> rowCounts(Connection &c)
{
    QMap<QString, int> m;
    for (const schema::Table &t : schema::tables()) m[QLatin1String(t.name)] = tableRows(c, QLatin1String(t.name));
    return m;
}

// A database on the test server made for one case (empty: no tables) and dropped afterwards.
struct EmptyServerDb {
    // The process id in the name keeps test runs on the same server apart. The destructor drops
    // the database even when a check ends the case early.
    QString name = QStringLiteral("cs_m_%1").arg(QCoreApplication::applicationPid());
    EmptyServerDb() { runOnServer(serverForTests(), QStringLiteral("CREATE DATABASE ") + name); }
    ~EmptyServerDb() { runOnServer(serverForTests(), QStringLiteral("DROP DATABASE IF EXISTS ") + name); }
    QString conninfo() const { return serverForTests() + QStringLiteral(" dbname=") + name; }
};
}

class TestMigrate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // init runs before each test function, so every case is skipped when no server is
        // configured.
        if (serverForTests().isEmpty()) QSKIP("needs a database server (CS_TEST_DATABASE)");
    }
    void everyTableComesOverEqual_data();
    void everyTableComesOverEqual();
    void refused_data();
    void refused();
    void cancelledKeepsNothing();
    void aShopsHistory();
};

void TestMigrate::everyTableComesOverEqual_data()
{
    QTest::addColumn<int>("fileVersion");
    QTest::addColumn<bool>("emptyTarget"); // no tables yet, rather than a new database's first rows
    QTest::newRow("current file into a new database") << schema::Version << false;
    QTest::newRow("current file into an empty database") << schema::Version << true;
    QTest::newRow("older file") << 4 << false;
}

void TestMigrate::everyTableComesOverEqual()
{
    QFETCH(int, fileVersion);
    QFETCH(bool, emptyTarget);
    QTemporaryDir dir;
    const QString file = sourceFile(dir.path());
    QVERIFY(!file.isEmpty());
    // Only the row with file version 4 downgrades the file.
    if (fileVersion < schema::Version) makeVersion4(file);
    // The hash is taken after any downgrade, so the later comparison shows that the upgrade worked
    // on a copy and not on this file.
    const QByteArray before = digest(file);

    TempDb db;
    EmptyServerDb empty;
    // Both targets are made for every row, but only the chosen one receives the data.
    const QString target = emptyTarget ? empty.conninfo() : db.path();
    const auto out = maintenance::migrateFileToServer(file, target);
    QVERIFY2(out.ok, qPrintable(out.reason));
    QCOMPARE(digest(file), before); // the user's file is only read

    Connection server;
    QVERIFY(server.open(target));
    // One check per schema table is expected.
    QCOMPARE(int(out.tables.size()), int(schema::tables().size()));
    qint64 rows = 0;
    for (const auto &t : out.tables) {
        QVERIFY2(t.equal(), qPrintable(t.table));
        // The server's own count must match the count read from the file.
        QCOMPARE(qint64(tableRows(server, t.table)), t.fileRows);
        rows += t.fileRows;
    }
    // out.rows must be the sum of each table's file rows.
    QCOMPARE(out.rows, rows);
    QVERIFY(out.sums > 50);
    // Awkward texts, negative and large amounts, the initials (made on the copy for an older file).
    QCOMPARE(text(server, QStringLiteral("SELECT ppgg FROM sp WHERE txm='8001'")), kAwkward);
    QCOMPARE(decText(server, QStringLiteral("SELECT kcsl FROM sp WHERE txm='8001'")), QStringLiteral("-3"));
    QCOMPARE(decText(server, QStringLiteral("SELECT je FROM xsfx WHERE dh='XS1'")), QStringLiteral("-922337203685.4775"));
    QCOMPARE(text(server, QStringLiteral("SELECT pym FROM sp WHERE txm='6901'")), QStringLiteral("kl500ml ky500ml"));
    QCOMPARE(text(server, QStringLiteral("SELECT yhmc FROM yhsz")), schema::adminName());
    // New rows are numbered after the copied ones.
    const qint64 highest = server.scalar(QStringLiteral("SELECT max(id) FROM sp")).toLongLong();
    const qint64 next = seed::goods(server, QStringLiteral("9001"), QStringLiteral("新商品"), QStringLiteral("个"), "1");
    QVERIFY(next > highest);
}

void TestMigrate::refused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // The expected reason quotes the table and its count: sp holds the 1 seeded goods row. yhsz
    // holds 2 because the new database already has its first operator.
    QTest::newRow("goods on the server") << "goods" << "已有数据（表 sp 有 1 行）";
    QTest::newRow("a second operator on the server") << "operator" << "已有数据（表 yhsz 有 2 行）";
    QTest::newRow("a text file") << "text" << "不是本软件的数据库文件";
    QTest::newRow("no file") << "missing" << "文件不存在";
    QTest::newRow("not a connection string") << "path" << "请填写数据库服务器的连接设置";
}

void TestMigrate::refused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // The source file is built for every row, then replaced for the text and missing cases.
    QString file = sourceFile(dir.path());
    TempDb db;
    Connection &c = db.conn();
    QString target = db.path();
    if (kind == u"goods") seed::goods(c, QStringLiteral("6901"), QStringLiteral("可乐"), QStringLiteral("瓶"), "3");
    if (kind == u"operator") c.exec(QStringLiteral("INSERT INTO yhsz (yhmc, yhmm) VALUES ('张三', 'x')"));
    if (kind == u"text") {
        // Bytes that are not a database, under a name with the usual extension.
        file = dir.path() + QStringLiteral("/说明.mdb");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    if (kind == u"missing") file = dir.path() + QStringLiteral("/没有.mdb");
    // A file path where a server connection string is expected.
    if (kind == u"path") target = dir.path() + QStringLiteral("/other.mdb");
    // The counts are taken after the target is seeded, so only changes made by the refused move
    // would show.
    const QMap<QString, int> before = rowCounts(c);
    const auto out = maintenance::migrateFileToServer(file, target);
    QVERIFY(!out.ok);
    QVERIFY2(out.reason.contains(reason), qPrintable(out.reason));
    QCOMPARE(rowCounts(c), before);
}

void TestMigrate::cancelledKeepsNothing()
{
    QTemporaryDir dir;
    const QString file = sourceFile(dir.path());
    {
        Connection f;
        QVERIFY(f.open(file));
        // 5000 extra sales lines in one transaction give the copy enough work to report progress
        // more than once.
        Connection::Transaction t(f);
        Statement st = f.prepare(QStringLiteral("INSERT INTO xsfx (dh, txm, sl) VALUES ('XS2', ?, 1)"));
        for (int i = 0; i < 5000; ++i) st.run(params(QString::number(i)));
        t.commit();
    }
    TempDb db;
    const QMap<QString, int> before = rowCounts(db.conn());
    int asked = 0;
    // The callback returns true on its first call (asked becomes 1) and false on its second, so
    // the move is cancelled at its second progress report.
    const auto out = maintenance::migrateFileToServer(file, db.path(), [&](qint64, qint64) { return ++asked < 2; });
    QVERIFY(!out.ok);
    QCOMPARE(out.reason, QStringLiteral("已取消"));
    QCOMPARE(rowCounts(db.conn()), before);
    // Nothing half-done stands in the way of the next attempt.
    const auto again = maintenance::migrateFileToServer(file, db.path());
    QVERIFY2(again.ok, qPrintable(again.reason));
    // 5002 = the 5000 lines added here + XS1 + the 'x' row from sourceFile.
    QCOMPARE(tableRows(db.conn(), QStringLiteral("xsfx")), 5002); // with the file's first two lines
}

// 100,000 goods and 1,000,000 sales details: every row count and every money sum equal.
void TestMigrate::aShopsHistory()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/QTXData1.mdb");
    QVERIFY(createDatabase(path));
    QElapsedTimer clock;
    clock.start();
    {
        Connection f;
        QVERIFY(f.open(path));
        // Turning off synchronous writes only speeds up building the file; it is closed before the
        // move.
        f.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        Connection::Transaction t(f);
        Statement goods = f.prepare(QStringLiteral("INSERT INTO sp (txm, ppgg, dw, lb, jj, xj, kcsl, kcjg, kcje) VALUES (?, ?, '件', '日用', ?, ?, ?, ?, ?)"));
        for (int i = 0; i < 100000; ++i) {
            // Costs cycle through 9973 values, so they repeat across the goods. Stock amount is
            // cost times (i % 500), and the sell price is cost × 13 / 10 in integer raw units.
            const Decimal cost = Decimal::fromRaw(10000 + (i % 9973) * 37), qty = Decimal::fromInt(i % 500);
            // Barcodes are "69" and i padded to eight digits, unique per goods row. The sales
            // lines below use i % 100000 to point at these same barcodes.
            goods.run(params(QStringLiteral("69%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("商品%1号").arg(i), cost,
                             Decimal::fromRaw(cost.raw() * 13 / 10), qty, cost, Decimal::fromRaw(cost.raw() * (i % 500))));
        }
        Statement lines = f.prepare(QStringLiteral("INSERT INTO xsfx (rq, dh, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli, jsr) "
                                                   "VALUES (?, ?, ?, '商品', '件', ?, ?, ?, ?, ?, ?, '张三')"));
        for (int i = 0; i < 1000000; ++i) {
            const Decimal qty = Decimal::fromInt(1 + i % 7), price = Decimal::fromRaw(13000 + (i % 7919) * 41),
                          cost = Decimal::fromRaw(10000 + (i % 9973) * 37);
            // Dividing the raw value of a whole quantity by 10000 assumes 10,000 raw units per
            // unit. For i = 1: quantity 2, price raw 13041, amount raw 26082.
            const Decimal amount = Decimal::fromRaw(qty.raw() / 10000 * price.raw()),
                          costAmount = Decimal::fromRaw(qty.raw() / 10000 * cost.raw());
            // The date moves on one day every 3000 lines, and each sale number covers 50 lines.
            lines.run(params(QDate(2024, 1, 1).addDays(i / 3000), QStringLiteral("XS%1").arg(i / 50, 8, 10, QLatin1Char('0')),
                             QStringLiteral("69%1").arg(i % 100000, 8, 10, QLatin1Char('0')), qty, price, amount, cost, costAmount,
                             Decimal::fromRaw(amount.raw() - costAmount.raw())));
        }
        t.commit();
    }
    // restart returns the build time and restarts the clock for the move.
    const qint64 built = clock.restart();
    TempDb db;
    const auto out = maintenance::migrateFileToServer(path, db.path());
    QVERIFY2(out.ok, qPrintable(out.reason));
    const qint64 moved = clock.elapsed();
    // Finds a table's check by name. A table that is not there yields an empty TableCheck, so the
    // count comparisons fail.
    const auto of = [&](const char *table) {
        for (const auto &t : out.tables)
            if (t.table == QLatin1String(table)) return t;
        return maintenance::TableCheck{};
    };
    QCOMPARE(of("sp").serverRows, qint64(100000));
    QCOMPARE(of("xsfx").serverRows, qint64(1000000));
    for (const auto &t : out.tables) QVERIFY2(t.equal(), qPrintable(t.table));
    // The file's sum is read over a separate connection, independent of the figures the move
    // reports.
    QCOMPARE(decText(db.conn(), QStringLiteral("SELECT sum(je) FROM xsfx")),
             [&] {
                 Connection f;
                 f.open(path);
                 return decText(f, QStringLiteral("SELECT sum(je) FROM xsfx"));
             }());
    // The timings are only printed; nothing is checked against them.
    qInfo("file built in %.1f s; %lld rows moved and checked (%d sums) in %.1f s", built / 1000.0,
          static_cast<long long>(out.rows), out.sums, moved / 1000.0);
}

// A test main without widgets.
QTEST_GUILESS_MAIN(TestMigrate)
#include "tst_migrate.moc"
