// The database as a whole: a backup holds what was committed, write-ahead log included, and is
// never written over the database itself; a restore refuses, before anything is replaced, what
// the program's start would refuse (or a backup of the other engine), keeps what it replaces and
// puts it back when the restored data cannot be opened; a compaction killed at any moment
// leaves a whole database; clearing empties its groups or none. On a server (CS_TEST_DATABASE)
// the same through the server's dump and restore programs; a cancelled restore there changes
// nothing, and no restore runs while another till is connected.
#include "enginemarks.h"
#include "dbtestsupport.h"
#include "dm1.h"
#include "files.h"
#include "folders.h"
#include "maintenance.h"
#include "maintenance_db.h"
#include "schema.h"
#include <QCoreApplication>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QElapsedTimer>
#include <QThread>
#include <thread>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

using maintenance::Group;

namespace {
// Every table of the schema, for "all tables hold what they held".
QStringList allTables()
{
    QStringList out;
    for (const schema::Table &t : schema::tables()) out << QLatin1String(t.name);
    return out;
}

QMap<QString, int> rowCounts(Connection &c)
{
    QMap<QString, int> m;
    for (const QString &t : allTables()) m[t] = tableRows(c, t);
    return m;
}

void goodsRows(Connection &c, int n, const QString &prefix = QStringLiteral("G"))
{
    Connection::Transaction t(c);
    Connection::InitialsAtTheEnd initials(c);
    Statement st = c.prepare(QStringLiteral("INSERT INTO sp (txm, ppgg, dw, kcsl) VALUES (?, ?, '瓶', ?)"));
    for (int i = 0; i < n; ++i) st.run(params(prefix + QString::number(i), QStringLiteral("商品%1").arg(i), Decimal::fromInt(i)));
    initials.done(QStringLiteral("sp"));
    t.commit();
}

int rowsIn(const QString &path, const QString &table)
{
    Connection other;
    if (!other.open(path)) return -1;
    return tableRows(other, table);
}

QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files); }
}

class TestMaintenance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backupNames_data();
    void backupNames();
    void backupHoldsRowsStillInTheLog();
    void backupToMissingFolderFails();
    void backupNeverWritesOverTheDatabase_data();
    void backupNeverWritesOverTheDatabase();
    void backupTargets_data();
    void backupTargets();
    void filesForTheOwnerAlone_data();
    void filesForTheOwnerAlone();
    void restoreRefuses_data();
    void restoreRefuses();
    void restoreReplacesEverythingAndKeepsACopy();
    void restorePutsTheDataBackWhenTheResultCannotBeOpened();
    void serverRestoreWaitsForTheOtherTills();
    void olderServerArchiveRestoredAndUpgraded();
    void serverMaintenanceRights_data();
    void serverMaintenanceRights();
    void restoreCancelledChangesNothing();
    void compactionKeepsData();
    void compactionKilledMidwayLeavesAWholeDatabase();
    void unsoundFilesInChinese();
    void clearing_data();
    void clearing();
    void clearingFailureClearsNothing();
};

void TestMaintenance::backupNames_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain name") << "abc" << "abc.bak";
    QTest::newRow("with folder") << "/d/数据备份库/QTX20100711" << "/d/数据备份库/QTX20100711.bak";
    QTest::newRow("already .bak") << "abc.bak" << "abc.bak";
    QTest::newRow(".bak inside") << "abc.bak.old" << "abc.bak.old";
}

void TestMaintenance::backupNames()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(maintenance::withBakExtension(input), expected);
    QCOMPARE(maintenance::defaultBackupName(QDate(2010, 7, 11)), QStringLiteral("QTX20100711.bak"));
}

void TestMaintenance::backupHoldsRowsStillInTheLog()
{
    if (!serverForTests().isEmpty()) QSKIP("the write-ahead log is the file's");
    TempDb db;
    Connection &c = db.conn();
    c.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    goodsRows(c, 50);
    // The rows sit only in the write-ahead log: a plain copy of the file does not have them.
    QVERIFY(QFileInfo(db.path() + QStringLiteral("-wal")).size() > 0);
    const QString plainCopy = db.dir() + QStringLiteral("/plain.bak");
    QVERIFY(QFile::copy(db.path(), plainCopy));
    QVERIFY(rowsIn(plainCopy, QStringLiteral("sp")) != 50);

    const QString dest = db.dir() + QStringLiteral("/QTX20100711.bak");
    QFile stale(dest); // an older backup of that name is replaced
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();
    const auto out = maintenance::backup(c, dest);
    QVERIFY2(out.ok, qPrintable(out.reason));
    QVERIFY(db::isSoundDatabase(dest));
    QVERIFY(!QFileInfo::exists(dest + QStringLiteral("-wal")));
    QCOMPARE(rowsIn(dest, QStringLiteral("sp")), 50);
    QVERIFY(!QFileInfo::exists(dest + QStringLiteral(".part")));
}

void TestMaintenance::backupToMissingFolderFails()
{
    TempDb db;
    Connection &c = db.conn();
    c.close(); // as the dialog leaves it
    const auto out = maintenance::backup(c, db.dir() + QStringLiteral("/没有的文件夹/QTX20100711.bak"));
    QVERIFY(!out.ok);
    QVERIFY(!QDir(db.dir() + QStringLiteral("/没有的文件夹")).exists());
    // The connection still works: it reopens on the next statement.
    seed::goods(c, QStringLiteral("6901"), QStringLiteral("可乐"), QStringLiteral("瓶"), "3");
    QCOMPARE(tableRows(c, QStringLiteral("sp")), 1);
}

void TestMaintenance::backupNeverWritesOverTheDatabase_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("its own path") << "self";
    QTest::newRow("through a symbolic link") << "symlink";
    QTest::newRow("through a hard link") << "hardlink";
    QTest::newRow("through another folder's path") << "dotdot";
    QTest::newRow("its write-ahead log") << "wal";
}

void TestMaintenance::backupNeverWritesOverTheDatabase()
{
    QFETCH(QString, target);
    if (!serverForTests().isEmpty()) QSKIP("a server's database is no file");
    TempDb db;
    Connection &c = db.conn();
    goodsRows(c, 200);
    QString dest = db.path();
    if (target == u"symlink") {
        dest = db.dir() + QStringLiteral("/链接.bak");
        QVERIFY(QFile::link(db.path(), dest));
    } else if (target == u"hardlink") {
        dest = db.dir() + QStringLiteral("/硬链接.bak");
        QVERIFY(::link(QFile::encodeName(db.path()).constData(), QFile::encodeName(dest).constData()) == 0);
    } else if (target == u"dotdot") {
        QVERIFY(QDir(db.dir()).mkdir(QStringLiteral("数据备份库")));
        dest = db.dir() + QStringLiteral("/数据备份库/../QTXData1.mdb");
    } else if (target == u"wal") {
        dest = db.path() + QStringLiteral("-wal");
        QVERIFY(QFileInfo::exists(dest));
    }
    const auto out = maintenance::backup(c, dest);
    QVERIFY(!out.ok);
    QCOMPARE(out.reason, QStringLiteral("不能备份到数据库文件本身"));
    // The session goes on writing (the copy once took the open file's place and ~1000 pages
    // later the file was malformed); the file stays whole and holds all of it.
    goodsRows(c, 3000, QStringLiteral("L"));
    c.close();
    QVERIFY(db::isSoundDatabase(db.path()));
    QCOMPARE(rowsIn(db.path(), QStringLiteral("sp")), 3200);
    QVERIFY(filesIn(db.dir()).filter(QStringLiteral(".part")).isEmpty());
}

void TestMaintenance::backupTargets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("refusal"); // empty: written
    QTest::newRow("a device") << "/dev/null" << "备份目标不是普通文件（设备或管道等），不能写入";
    QTest::newRow("a pipe") << "fifo" << "备份目标不是普通文件（设备或管道等），不能写入";
    QTest::newRow("a folder") << "folder" << "目标是一个文件夹";
    QTest::newRow("a link to a device") << "link to /dev/null" << "备份目标不是普通文件（设备或管道等），不能写入";
    QTest::newRow("a link to nothing") << "dangling link" << "备份目标是一个无效的链接";
    QTest::newRow("a missing folder") << "missing/QTX.bak" << "文件夹不存在";
    QTest::newRow("a new name") << "new.bak" << "";
    QTest::newRow("an older backup") << "old.bak" << "";
    QTest::newRow("a link to an older backup") << "link to old.bak" << "";
}

// A backup replaces only a regular file (the one a link names) or makes a new one in an
// existing folder; a device, a pipe or a folder is left as it was, also for a program run by
// the administrator.
void TestMaintenance::backupTargets()
{
    QFETCH(QString, target);
    QFETCH(QString, refusal);
    TempDb db;
    Connection &c = db.conn();
    goodsRows(c, 5);
    const QDir dir(db.dir());
    const QString old = dir.filePath(QStringLiteral("old.bak"));
    QFile stale(old);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();
    QString dest = target.startsWith(u'/') ? target : dir.filePath(target);
    if (target == u"fifo") QCOMPARE(::mkfifo(QFile::encodeName(dest).constData(), 0600), 0);
    if (target == u"folder") QVERIFY(dir.mkdir(target));
    if (target.startsWith(u"link to ") || target == u"dangling link") {
        dest = dir.filePath(QStringLiteral("link.bak"));
        const QString to = target == u"dangling link" ? dir.filePath(QStringLiteral("nothing")) : target.mid(8);
        QVERIFY(QFile::link(to.startsWith(u'/') ? to : dir.filePath(to), dest));
    }
    struct stat before {};
    const bool device = target.contains(QLatin1String("/dev/null"));
    if (device) QCOMPARE(::stat("/dev/null", &before), 0);
    const auto out = maintenance::backup(c, dest);
    if (!refusal.isEmpty()) {
        QVERIFY(!out.ok);
        QCOMPARE(out.reason, refusal);
        QCOMPARE(QFileInfo(old).size(), 3);
    } else {
        QVERIFY2(out.ok, qPrintable(out.reason));
        const QString written = target == u"link to old.bak" ? old : dest;
        if (c.isServer()) {
            QCOMPARE(maintenance::backupKind(written), maintenance::BackupKind::Server);
        } else {
            QVERIFY(db::isSoundDatabase(written));
            QCOMPARE(rowsIn(written, QStringLiteral("sp")), 5);
        }
        if (target.startsWith(u"link")) QVERIFY(QFileInfo(dest).isSymLink()); // the link stays a link
    }
    if (device) {
        struct stat after {};
        QCOMPARE(::stat("/dev/null", &after), 0);
        QVERIFY(S_ISCHR(after.st_mode));
        QCOMPARE(after.st_ino, before.st_ino);
    }
    QVERIFY(filesIn(db.dir()).filter(QStringLiteral(".part")).isEmpty());
}

void TestMaintenance::filesForTheOwnerAlone_data()
{
    QTest::addColumn<int>("mask");
    QTest::newRow("umask 022") << 022;
    QTest::newRow("umask 077") << 077;
    QTest::newRow("umask 002") << 002;
}

// What the program makes is its owner's alone whatever the umask: the database with its log and
// shared memory, the lock, backups, the copy a restore keeps, the folders of an installed
// program. A file put in the place of another (a backup written again, a restored or compacted
// database) keeps the mode its owner gave the file it replaces.
void TestMaintenance::filesForTheOwnerAlone()
{
    QFETCH(int, mask);
    if (!serverForTests().isEmpty()) QSKIP("the files of the file engine");
    const mode_t previous = ::umask(mode_t(mask));
    struct Restore {
        mode_t m;
        ~Restore()
        {
            ::umask(m);
            folders::setForTests({}, {});
        }
    } restoreMask{previous};
    auto mode = [](const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    QTemporaryDir tmp;
    // An installed program's first start: the data folder, its backup and template folders, the
    // database and the templates copied.
    const QString data = tmp.filePath(QStringLiteral("home/data")), share = tmp.filePath(QStringLiteral("share"));
    QVERIFY(QDir().mkpath(share + QStringLiteral("/数据导入模版")));
    QFile tpl(share + QStringLiteral("/数据导入模版/商品资料.xls"));
    QVERIFY(tpl.open(QIODevice::WriteOnly));
    tpl.write("template");
    tpl.close();
    QFile::setPermissions(tpl.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    folders::setForTests(data, share);
    QString why;
    QVERIFY2(TDM1::prepareDataFolder(&why), qPrintable(why));
    const QString path = TDM1::databasePath();
    for (const QString &folder : QStringList{tmp.filePath(QStringLiteral("home")), data, data + QStringLiteral("/数据备份库"),
                                             data + QStringLiteral("/数据导入模版")})
        QCOMPARE(mode(folder), 0700);
    QCOMPARE(mode(data + QStringLiteral("/数据导入模版/商品资料.xls")), 0600);
    QCOMPARE(mode(path), 0600);

    {
        TDM1 dm;
        QVERIFY2(dm.openDatabase(path, &why, true), qPrintable(why));
        Connection &c = dm.ADOC1;
        goodsRows(c, 20);
        QCOMPARE(mode(TDM1::lockPath(path)), 0600);
        QCOMPARE(mode(path + QStringLiteral("-wal")), 0600);
        QCOMPARE(mode(path + QStringLiteral("-shm")), 0600);

        // A new backup, and one written again over a backup its owner shares with a group.
        const QString backups = data + QStringLiteral("/数据备份库/");
        QVERIFY(maintenance::backup(c, backups + QStringLiteral("new.bak")).ok);
        QCOMPARE(mode(backups + QStringLiteral("new.bak")), 0600);
        QVERIFY(maintenance::backup(c, backups + QStringLiteral("shared.bak")).ok);
        QVERIFY(files::setMode(backups + QStringLiteral("shared.bak"), 0640));
        QVERIFY(maintenance::backup(c, backups + QStringLiteral("shared.bak")).ok);
        QCOMPARE(mode(backups + QStringLiteral("shared.bak")), 0640);

        // The owner chose 0640 for the database: a restore and a compaction keep it; the copy the
        // restore keeps is the owner's alone.
        QVERIFY(files::setMode(path, 0640));
        QString safety;
        const auto restored = maintenance::restore(c, backups + QStringLiteral("new.bak"), data + QStringLiteral("/恢复"), &safety);
        QVERIFY2(restored.ok, qPrintable(restored.reason));
        QCOMPARE(mode(path), 0640);
        QCOMPARE(mode(safety), 0600);
        QCOMPARE(mode(data + QStringLiteral("/恢复")), 0700);
        const auto compacted = maintenance::compact(c);
        QVERIFY2(compacted.ok, qPrintable(compacted.reason));
        QCOMPARE(mode(path), 0640);
        QCOMPARE(tableRows(c, QStringLiteral("sp")), 20);
    }
    // A database made by hand (the build's tool, a test) is its owner's too.
    const QString made = tmp.filePath(QStringLiteral("made.mdb"));
    QVERIFY(createDatabase(made));
    QCOMPARE(mode(made), 0600);
}

void TestMaintenance::restoreRefuses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("made by a newer version") << "newer";
    QTest::newRow("a table missing") << "no table";
    QTest::newRow("text file") << "text";
    QTest::newRow("truncated database") << "truncated";
    QTest::newRow("another program's database") << "foreign";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("a backup of the other engine") << "other engine";
}

void TestMaintenance::restoreRefuses()
{
    QFETCH(QString, kind);
    TempDb db;
    Connection &c = db.conn();
    goodsRows(c, 2000);
    const QString source = db.dir() + QStringLiteral("/source.bak");
    if (kind == u"text") {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("这不是数据库\n").repeated(2000));
    } else if (kind == u"truncated") {
        QVERIFY(maintenance::backup(c, source).ok);
        QFile f(source);
        QVERIFY(f.resize(f.size() / 2));
    } else if (kind == u"foreign" && c.isServer()) {
        setApplicationId(c, 0);
        QVERIFY(maintenance::backup(c, source).ok);
        setApplicationId(c, schema::ApplicationId);
    } else if (kind == u"foreign") {
        QVERIFY(maintenance::backup(c, source).ok);
        // Without this program's mark and without its tables (a database with the tables but no
        // mark is taken for one of the program's first version, as at start-up).
        Connection other;
        QVERIFY(other.open(source));
        other.exec(QStringLiteral("PRAGMA application_id=0"));
        other.exec(QStringLiteral("DROP TABLE sp"));
    } else if (kind == u"other engine" && c.isServer()) {
        QVERIFY(createDatabase(source));
    } else if (kind == u"other engine") {
        QFile f(source); // the server's archive format, by its first bytes
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("PGDMP").append(4000, '\1'));
    } else if (kind == u"newer") {
        // A sound backup in every other way: only its version is beyond this program.
        setSchemaVersion(c, schema::Version + 1);
        QVERIFY(maintenance::backup(c, source).ok);
        setSchemaVersion(c, schema::Version);
    } else if (kind == u"no table") {
        if (c.isServer()) QSKIP("a server archive is checked by its marks");
        QVERIFY(maintenance::backup(c, source).ok);
        Connection other;
        QVERIFY(other.open(source));
        other.exec(QStringLiteral("DROP TABLE sp"));
    }
    const QMap<QString, int> rows = rowCounts(c);
    const QByteArray before = c.isServer() ? QByteArray() : [&] {
        c.close();
        QFile f(db.path());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QString safety;
    const auto out = maintenance::restore(c, source, db.dir() + QStringLiteral("/数据备份库"), &safety);
    QVERIFY(!out.ok);
    QVERIFY(!out.reason.isEmpty());
    if (kind == u"other engine") QVERIFY2(out.reason.contains(QStringLiteral("不能恢复到")), qPrintable(out.reason));
    if (kind == u"newer") QCOMPARE(out.reason, Connection::newerVersionText());
    if (kind == u"no table") QVERIFY2(out.reason.contains(QStringLiteral("缺少数据表 sp")), qPrintable(out.reason));
    // Refused before anything was replaced: not even a copy of the current data was needed.
    QVERIFY(safety.isEmpty());
    QVERIFY(filesIn(db.dir() + QStringLiteral("/数据备份库")).isEmpty());
    QCOMPARE(tableRows(c, QStringLiteral("sp")), 2000);
    QCOMPARE(rowCounts(c), rows);
    if (c.isServer()) return;
    c.close();
    QFile f(db.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll() == before);
    QVERIFY(!QFileInfo::exists(db.path() + QStringLiteral(".restore")));
}

void TestMaintenance::restoreReplacesEverythingAndKeepsACopy()
{
    TempDb db;
    Connection &c = db.conn();
    c.exec(QStringLiteral("INSERT INTO yhsz (yhmc, yhmm) VALUES ('张三', 'x')"));
    c.exec(QStringLiteral("INSERT INTO quanxian (yh, qx) VALUES ('张三', '销售管理')"));
    goodsRows(c, 3);
    const QString backup = db.dir() + QStringLiteral("/backup.bak");
    QVERIFY(maintenance::backup(c, backup).ok);

    c.exec(QStringLiteral("DELETE FROM yhsz WHERE yhmc='张三'"));
    c.exec(QStringLiteral("DELETE FROM quanxian WHERE yh='张三'"));
    goodsRows(c, 5, QStringLiteral("NEW"));
    const QMap<QString, int> replaced = rowCounts(c);

    QString safety;
    const auto out = maintenance::restore(c, backup, db.dir() + QStringLiteral("/数据备份库"), &safety);
    QVERIFY2(out.ok, qPrintable(out.reason));
    QVERIFY(c.isOpen());
    QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM yhsz WHERE yhmc='张三'")), 1);
    QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM quanxian WHERE yh='张三'")), 1);
    QCOMPARE(tableRows(c, QStringLiteral("sp")), 3);
    // What was replaced is kept whole beside the backups: restored, it gives back what it held.
    QVERIFY(safety.startsWith(db.dir() + QStringLiteral("/数据备份库/")));
    QCOMPARE(maintenance::backupKind(safety), c.isServer() ? maintenance::BackupKind::Server : maintenance::BackupKind::File);
    if (!c.isServer()) {
        QVERIFY(db::isSoundDatabase(safety));
        QVERIFY(!QFileInfo::exists(db.path() + QStringLiteral(".restore")));
    }
    // Restored at once, its own safety copy takes another name: the copy being restored stays whole.
    QString second;
    const auto back = maintenance::restore(c, safety, db.dir() + QStringLiteral("/数据备份库"), &second);
    QVERIFY2(back.ok, qPrintable(back.reason));
    QVERIFY(second != safety);
    QCOMPARE(rowCounts(c), replaced);
    QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM sp WHERE txm LIKE 'NEW%'")), 5);
}

void TestMaintenance::restorePutsTheDataBackWhenTheResultCannotBeOpened()
{
    if (!serverForTests().isEmpty()) QSKIP("the server restores in one transaction");
    TempDb db;
    Connection &c = db.conn();
    goodsRows(c, 3);
    const QString backup = db.dir() + QStringLiteral("/backup.bak");
    QVERIFY(maintenance::backup(c, backup).ok);
    goodsRows(c, 5, QStringLiteral("NEW"));
    const QMap<QString, int> before = rowCounts(c);
    // The restored file is in place when opening it fails.
    c.failNextStatementContaining(QStringLiteral("PRAGMA journal_mode=WAL"));
    QString safety;
    const auto out = maintenance::restore(c, backup, db.dir() + QStringLiteral("/数据备份库"), &safety);
    QVERIFY(!out.ok);
    QVERIFY2(out.reason.contains(QStringLiteral("已放回恢复前的数据库")), qPrintable(out.reason));
    QVERIFY(QFileInfo::exists(safety)); // named by the screen's message
    QVERIFY(c.isOpen());
    QCOMPARE(rowCounts(c), before);
    c.close();
    QVERIFY(db::isSoundDatabase(db.path()));
    QVERIFY(!QFileInfo::exists(db.path() + QStringLiteral(".restore")));
}

// An archive taken by an earlier version of the program on its server database restores, and
// the database is brought up to date as it is opened again.
void TestMaintenance::olderServerArchiveRestoredAndUpgraded()
{
    if (serverForTests().isEmpty()) QSKIP("needs a database server (CS_TEST_DATABASE)");
    TempDb db;
    const QString name = QStringLiteral("cs_old_archive_%1").arg(QCoreApplication::applicationPid());
    QString error;
    QVERIFY2(runOnServer(serverForTests(), QStringLiteral("CREATE DATABASE ") + name, &error), qPrintable(error));
    const QString older = serverForTests() + QStringLiteral(" dbname=") + name;
    for (const QString &sql : schema::createStatements(schema::Engine::Server, 6))
        QVERIFY2(runOnServer(older, sql, &error), qPrintable(sql + error));
    QVERIFY(runOnServer(older, QStringLiteral("INSERT INTO sp (txm, ppgg, dw, kcsl) VALUES ('6901', '旧可乐', '瓶', 70000)"), &error));
    const QString archive = db.dir() + QStringLiteral("/QTX20200101.bak");
    QDir bin(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = bin.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    QVERIFY(!versions.isEmpty());
    QProcess dump;
    dump.start(bin.filePath(versions.last() + QStringLiteral("/bin/pg_dump")),
               {QStringLiteral("--format=custom"), QStringLiteral("--file=") + archive, QStringLiteral("--dbname=") + older});
    QVERIFY(dump.waitForFinished(60000));
    QVERIFY2(dump.exitCode() == 0, dump.readAllStandardError().constData());
    runOnServer(serverForTests(), QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)"));

    Connection &c = db.conn();
    const auto out = maintenance::restore(c, archive, db.dir() + QStringLiteral("/数据备份库"));
    QVERIFY2(out.ok, qPrintable(out.reason));
    QVERIFY(c.isOpen());
    QCOMPARE(text(c, QStringLiteral("SELECT ppgg FROM sp WHERE txm='6901'")), QStringLiteral("旧可乐"));
    QCOMPARE(c.schemaVersion(), schema::Version);
}

void TestMaintenance::serverRestoreWaitsForTheOtherTills()
{
    if (serverForTests().isEmpty()) QSKIP("needs a database server (CS_TEST_DATABASE)");
    TempDb db;
    Connection &c = db.conn();
    goodsRows(c, 3);
    const QString backup = db.dir() + QStringLiteral("/backup.bak");
    QVERIFY(maintenance::backup(c, backup).ok);
    goodsRows(c, 5, QStringLiteral("NEW"));
    const QMap<QString, int> before = rowCounts(c);
    const QString folder = db.dir() + QStringLiteral("/数据备份库");
    {
        Connection other; // another till, at work on the same database
        // Another program, named by its own till setting (the connection names every session).
        Connection::setTillName(QStringLiteral("二号收银台"));
        const bool opened = other.open(db.path());
        Connection::setTillName(QString());
        QVERIFY(opened);
        QCOMPARE(tableRows(other, QStringLiteral("sp")), 8);
        QCOMPARE(maintenance::otherTills(c), QStringList{QStringLiteral("二号收银台")});
        QString safety;
        const auto out = maintenance::restore(c, backup, folder, &safety);
        QVERIFY(!out.ok);
        QVERIFY2(out.reason.contains(QStringLiteral("二号收银台")), qPrintable(out.reason));
        QVERIFY(safety.isEmpty());
        QVERIFY(filesIn(folder).isEmpty());
        QCOMPARE(rowCounts(c), before);
        QCOMPARE(tableRows(other, QStringLiteral("sp")), 8); // it keeps working
    }
    QTRY_VERIFY(maintenance::otherTills(c).isEmpty());
    const auto out = maintenance::restore(c, backup, folder);
    QVERIFY2(out.ok, qPrintable(out.reason));
    QCOMPARE(tableRows(c, QStringLiteral("sp")), 3);
}

void TestMaintenance::serverMaintenanceRights_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("rights");
    QTest::addColumn<bool>("may");
    QTest::newRow("the administrator") << "系统管理员" << QStringList{} << true;
    QTest::newRow("an operator who grants rights") << "店长" << QStringList{"用户权限"} << true;
    QTest::newRow("a cashier") << "收银员" << QStringList{"销售管理", "数据清空"} << false;
    QTest::newRow("rights left of a deleted operator") << "离职" << QStringList{"用户权限"} << false;
    QTest::newRow("nobody logged in") << "" << QStringList{} << false;
}

void TestMaintenance::serverMaintenanceRights()
{
    QFETCH(QString, name);
    QFETCH(QStringList, rights);
    QFETCH(bool, may);
    TempDb db;
    Connection &c = db.conn();
    if (!name.isEmpty() && name != u"系统管理员" && name != u"离职")
        c.exec(QStringLiteral("INSERT INTO yhsz (yhmc, yhmm) VALUES (?, 'x')"), params(name));
    for (const QString &r : rights) c.exec(QStringLiteral("INSERT INTO quanxian (yh, qx) VALUES (?, ?)"), params(name, r));
    QCOMPARE(maintenance::mayMaintainServer(c, name), may);
}

void TestMaintenance::restoreCancelledChangesNothing()
{
    if (serverForTests().isEmpty()) QSKIP("a restore of the file is one rename, nothing to cancel");
    TempDb db;
    Connection &c = db.conn();
    goodsRows(c, 20000);
    const QString backup = db.dir() + QStringLiteral("/backup.bak");
    QVERIFY(maintenance::backup(c, backup).ok);
    c.exec(QStringLiteral("DELETE FROM sp WHERE id % 2 = 0"));
    const QMap<QString, int> before = rowCounts(c);
    // Cancelled while the restore program runs: the archive restored in one transaction is taken back.
    job::Progress progress;
    bool askedDuringRestore = false;
    maintenance::Outcome out;
    std::thread work([&] { out = maintenance::restore(c, backup, db.dir() + QStringLiteral("/数据备份库"), nullptr, &progress); });
    for (QElapsedTimer t; !t.isValid() || t.elapsed() < 60000;) {
        if (!t.isValid()) t.start();
        if (progress.seen().stage == u"正在恢复数据库……") {
            askedDuringRestore = true;
            progress.cancel();
            break;
        }
        QThread::msleep(5);
    }
    work.join();
    QVERIFY(askedDuringRestore);
    QVERIFY(!out.ok);
    QCOMPARE(out.reason, maintenance::cancelledText());
    QVERIFY(c.isOpen());
    QCOMPARE(rowCounts(c), before);
}

void TestMaintenance::compactionKeepsData()
{
    TempDb db;
    Connection &c = db.conn();
    goodsRows(c, 20000);
    c.exec(QStringLiteral("DELETE FROM sp WHERE id % 10 <> 0"));
    c.close();
    const qint64 before = QFileInfo(db.path()).size();
    const auto out = maintenance::compact(c);
    QVERIFY2(out.ok, qPrintable(out.reason));
    QVERIFY(c.isOpen());
    if (c.isServer()) {
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM pg_stat_user_tables WHERE relname = 'sp' "
                                         "AND last_vacuum IS NOT NULL AND last_analyze IS NOT NULL")), 1);
        QCOMPARE(tableRows(c, QStringLiteral("sp")), 2000);
        return;
    }
    c.close();
    QVERIFY(QFileInfo(db.path()).size() < before / 2);
    QVERIFY(!QFileInfo::exists(db.path() + QStringLiteral(".tmp")));
    QVERIFY(db::isSoundDatabase(db.path()));
    QCOMPARE(tableRows(c, QStringLiteral("sp")), 2000);
    QCOMPARE(text(c, QStringLiteral("SELECT ppgg FROM sp WHERE txm='G9'")), QStringLiteral("商品9"));
}

void TestMaintenance::compactionKilledMidwayLeavesAWholeDatabase()
{
    if (!serverForTests().isEmpty()) QSKIP("the server's compaction changes no file");
    TempDb db;
    Connection &c = db.conn();
    goodsRows(c, 30000);
    const QMap<QString, int> expected = rowCounts(c);
    c.close();
    auto *rng = QRandomGenerator::global();
    for (int round = 0; round < 12; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CS_COMPACT_FOREVER"), db.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QTest::qSleep(int(rng->bounded(20, 400)));
        child.kill();
        QVERIFY(child.waitForFinished());
        QVERIFY2(db::isSoundDatabase(db.path()), qPrintable(QStringLiteral("round %1").arg(round)));
        QCOMPARE(rowCounts(c), expected);
        c.close();
    }
}

// A file that is no database, or a damaged one, is told in the system's words with the engine's
// text as detail.
void TestMaintenance::unsoundFilesInChinese()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("坏文件.bak"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'x'));
    f.close();
    QString why;
    QVERIFY(!db::isSoundDatabase(path, &why));
    QVERIFY2(why.startsWith(QStringLiteral("该文件不是本软件的数据库文件，或已损坏。\n\n详细信息：")), qPrintable(why));
    QVERIFY2(why.endsWith(QStringLiteral("file is not a database")), qPrintable(why));
}

void TestMaintenance::clearing_data()
{
    QTest::addColumn<QList<int>>("groups");
    QTest::addColumn<QStringList>("emptied");
    QTest::newRow("nothing checked") << QList<int>{} << QStringList{};
    QTest::newRow("stock only") << QList<int>{int(Group::Stock)} << QStringList{"sp", "kctz", "rkfx", "ckfx"};
    QTest::newRow("basic data") << QList<int>{int(Group::Basic)}
                                << QStringList{"ghs", "yg", "sp", "kctz", "lb", "dw", "szxm", "rklx", "cklx"};
    QTest::newRow("members") << QList<int>{int(Group::Members)} << QStringList{"zp", "duihuan"};
    QTest::newRow("purchases and sales")
        << QList<int>{int(Group::Purchases), int(Group::Sales)}
        << QStringList{"cgfx", "cgtj1", "xsglz", "xsglc", "xsfx", "xstj1", "xstj2", "xszd", "xszf", "syjb", "jbzf"};
    QTest::newRow("finance") << QList<int>{int(Group::Finance)} << QStringList{"yffx", "ysfx", "fkfx", "skfx", "szfx"};
}

void TestMaintenance::clearing()
{
    QFETCH(QList<int>, groups);
    QFETCH(QStringList, emptied);
    TempDb db;
    Connection &c = db.conn();
    for (const schema::Table &t : schema::tables())
        c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('x')").arg(QLatin1String(t.name), QLatin1String(t.columns[0].name)));
    c.exec(QStringLiteral("INSERT INTO yhsz (yhmc) VALUES ('张三')"));
    c.exec(QStringLiteral("INSERT INTO quanxian (yh, qx) VALUES ('张三', '销售管理')"));
    c.exec(QStringLiteral("INSERT INTO dj (dj) VALUES ('金卡')"));
    c.exec(QStringLiteral("UPDATE kh SET zjf=12, zxf=34 WHERE bm='0000'"));
    const int adminRights = count(c, QStringLiteral("SELECT count(*) FROM quanxian WHERE yh='系统管理员'"));
    QVERIFY(adminRights > 0);
    QVERIFY(count(c, QStringLiteral("SELECT count(*) FROM dj WHERE dj='无卡顾客'")) == 1);
    const QMap<QString, int> before = rowCounts(c);

    std::vector<Group> chosen;
    for (int g : groups) chosen.push_back(Group(g));
    maintenance::clear(c, chosen);

    const bool basic = groups.contains(int(Group::Basic));
    // Members cleared, the walk-in customer stays, without points or spending: a sale without a
    // card still has its member.
    const bool members = basic || groups.contains(int(Group::Members));
    for (const QString &t : allTables()) {
        const int now = tableRows(c, t);
        if (emptied.contains(t)) QVERIFY2(now == 0, qPrintable(t));
        else if (members && t == u"kh")
            QCOMPARE(text(c, QStringLiteral("SELECT group_concat(bm || mc || zjf || zxf) FROM kh")), QStringLiteral("0000散客00"));
        else if (basic && t == u"dj") QCOMPARE(text(c, QStringLiteral("SELECT group_concat(dj) FROM dj")), QStringLiteral("无卡顾客"));
        else if (basic && t == u"yhsz") QCOMPARE(text(c, QStringLiteral("SELECT group_concat(yhmc) FROM yhsz")), QStringLiteral("系统管理员"));
        else if (basic && t == u"quanxian") {
            QCOMPARE(now, adminRights);
            QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM quanxian WHERE yh<>'系统管理员'")), 0);
        } else QVERIFY2(now == before[t], qPrintable(t));
    }
}

void TestMaintenance::clearingFailureClearsNothing()
{
    TempDb db;
    Connection &c = db.conn();
    for (const schema::Table &t : schema::tables())
        c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('x')").arg(QLatin1String(t.name), QLatin1String(t.columns[0].name)));
    const QMap<QString, int> before = rowCounts(c);
    c.failNextStatementContaining(QStringLiteral("delete from xszd")); // the last statement of the sales group
    QVERIFY_THROWS_EXCEPTION(DbError, maintenance::clear(c, {Group::Basic, Group::Members, Group::Sales, Group::Finance}));
    QVERIFY(!c.inTransaction());
    QCOMPARE(rowCounts(c), before);
}

// Started by the kill test as a child: compacts the database given in the environment over and
// over until it is killed.
static int compactForever(const QString &path)
{
    Connection c;
    if (!c.open(path)) return 2;
    for (;;) {
        const auto out = maintenance::compact(c);
        if (!out.ok) return 3;
    }
}

int main(int argc, char **argv)
{
    const QString child = qEnvironmentVariable("CS_COMPACT_FOREVER");
    if (!child.isEmpty()) return compactForever(child);
    QCoreApplication app(argc, argv);
    TestMaintenance t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_maintenance.moc"
