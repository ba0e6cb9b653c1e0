// Opening the database at the program's start: each kind of refused file gets its own message
// naming the file and what to do, and is left exactly as it was; one running program per file;
// an older database of this program is brought up to date; a database missing where the program
// ran before is told with the newest backup offered, a new one made only on a first start.
#include "dm1.h"
#include "folders.h"
#include "schema.h"
#include "safequestion.h"
#include "serversetting.h"
#include "startup.h"
#include "testsupport.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using Fault = Connection::OpenFault;

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// A database of this program, closed, in WAL mode as the program leaves it.
void makeDatabase(const QString &path)
{
    QVERIFY(createDatabase(path));
}

void execOn(const QString &path, const QStringList &sql)
{
    Connection c;
    QVERIFY(c.open(path));
    for (const QString &s : sql) c.exec(s);
    c.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    c.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
}

// Makes the file look as the given older version of this program left it: without the tables,
// columns, indexes and triggers later versions added.
void makeOlder(const QString &path, int version, bool marks = true)
{
    Connection c;
    QVERIFY(c.open(path));
    QStringList drop;
    {
        Statement st = c.prepare(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'index') "
                                                "AND sql IS NOT NULL"));
        while (st.step()) drop << QStringLiteral("DROP %1 IF EXISTS %2").arg(st.text(0).toUpper(), st.text(1));
    }
    for (const QString &sql : drop) c.exec(sql);
    for (const schema::Table &t : schema::tables()) {
        if (t.since > version) {
            c.exec(QStringLiteral("DROP TABLE ") + QLatin1String(t.name));
            continue;
        }
        for (const schema::Column &col : t.columns)
            if (col.since > version)
                c.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(QLatin1String(t.name), QLatin1String(col.name)));
    }
    c.exec(QStringLiteral("PRAGMA user_version = %1").arg(marks ? version : 0));
    if (!marks) c.exec(QStringLiteral("PRAGMA application_id = 0"));
}

struct Attempt {
    bool opened = false;
    QString message;
    bool unprivilegedImpossible = false;
};

// The start-up path on this file, its message recorded.
// A program that claimed the file and was killed: its lock stays beside the file.
bool lockLeftByAKilledProgram(const QString &path)
{
    const pid_t pid = fork();
    if (pid == 0) {
        QLockFile lock(TDM1::lockPath(path));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0)) _exit(1);
        raise(SIGKILL);
        _exit(2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
}

Attempt startOn(const QString &path)
{
    MessageRecorder rec;
    std::unique_ptr<TDM1> dm(app::openDataModule(path));
    return {dm != nullptr, rec.lastText()};
}

// The same as an unprivileged user (the superuser may write any file, so a read-only file is
// only read-only for someone else): run in a child that gives up its rights.
Attempt startOnUnprivileged(const QString &path)
{
    if (geteuid() != 0) return startOn(path);
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        const Attempt a = startOn(path);
        const QByteArray m = a.message.toUtf8();
        (void)!write(fds[1], m.constData(), size_t(m.size()));
        _exit(a.opened ? 0 : 1);
    }
    close(fds[1]);
    QByteArray out;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, QString::fromUtf8(out), WIFEXITED(status) && WEXITSTATUS(status) == 3};
}
}

class TstStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Which database a till opens: the option, else the environment, else the file beside it.
    void databaseSetting_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("saved"); // by the login dialog's "连接服务器…"
        QTest::addColumn<QString>("expected");
        const QString server = QStringLiteral("host=10.0.0.5 dbname=shop user=till1");
        const QString other = QStringLiteral("host=10.0.0.9 dbname=shop user=till2");
        const QString saved = QStringLiteral("host=10.0.0.7 dbname=shop user=till3");
        QTest::newRow("nothing: the file") << QStringList{"counterstar"} << QString() << QString() << QString();
        QTest::newRow("environment") << QStringList{"counterstar"} << server << QString() << server;
        QTest::newRow("option") << QStringList{"counterstar", "--database", server} << QString() << QString() << server;
        QTest::newRow("option with =") << QStringList{"counterstar", "--database=" + server} << QString() << QString() << server;
        QTest::newRow("the option wins") << QStringList{"counterstar", "--database", server} << other << saved << server;
        QTest::newRow("option without its value") << QStringList{"counterstar", "--database"} << other << QString() << other;
        QTest::newRow("saved setting") << QStringList{"counterstar"} << QString() << saved << saved;
        QTest::newRow("the environment wins over the saved") << QStringList{"counterstar"} << other << saved << other;
    }
    void databaseSetting()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, environment);
        QFETCH(QString, saved);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        app::setSettingFile(dir.filePath(QStringLiteral("连接设置.ini")));
        QVERIFY(app::saveDatabaseSetting(saved));
        const QByteArray kept = qgetenv("CS_DATABASE");
        if (environment.isEmpty()) qunsetenv("CS_DATABASE");
        else qputenv("CS_DATABASE", environment.toUtf8());
        const QString got = app::databaseSetting(arguments);
        if (kept.isNull()) qunsetenv("CS_DATABASE");
        else qputenv("CS_DATABASE", kept);
        app::setSettingFile({});
        QCOMPARE(got, expected);
    }

    // A server that cannot be reached is named with the reason, not taken for a missing file.
    void unreachableServerMessage()
    {
        const QString server = QStringLiteral("host=10.0.0.5 port=5432 dbname=shop user=till1");
        const QString text = app::refusalText(Connection::OpenFault::Unreachable, server,
                                              QStringLiteral("无法连接数据库服务器 10.0.0.5:5432 上的数据库 shop：timeout expired"));
        QVERIFY2(text.startsWith(QStringLiteral("无法连接数据库服务器 10.0.0.5:5432 上的数据库 shop：timeout expired")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("CS_DATABASE")));
        QVERIFY(text != TDM1::fatalMessage());
    }

    // Each refused file: its own message (the missing file keeps the system's text), the file
    // named, and not one byte of it changed; no lock left beside it.
    void refusedFilesUntouched_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << "missing" << int(Fault::Missing) << "数据库文件丢失，软件无法运行，请重新复制本软件！";
        QTest::newRow("empty file") << "empty" << int(Fault::Damaged) << "数据库文件已损坏";
        QTest::newRow("text file") << "text" << int(Fault::NotOurs) << "不是本软件的数据库文件";
        QTest::newRow("another program's database") << "foreign" << int(Fault::NotOurs) << "不是本软件的数据库文件";
        QTest::newRow("damaged pages") << "damaged" << int(Fault::Damaged) << "数据库文件已损坏";
        QTest::newRow("cut short") << "truncated" << int(Fault::Damaged) << "数据库文件已损坏";
        QTest::newRow("first table missing") << "no table" << int(Fault::Damaged) << "缺少数据表 sp";
        QTest::newRow("first column missing") << "no column" << int(Fault::Damaged) << "缺少字段 kh.zjf";
        QTest::newRow("newer version") << "newer" << int(Fault::Newer) << "数据库由较新版本的软件创建，请升级本软件";
        QTest::newRow("locked by another program") << "busy" << int(Fault::Busy) << "数据库正被其他程序使用";
        QTest::newRow("in use by another copy") << "in use" << int(Fault::InUse) << "数据库正被另一个运行中的本软件使用";
        QTest::newRow("read-only file") << "read-only file" << int(Fault::ReadOnly) << "数据库文件只读，不能写入";
        QTest::newRow("read-only folder") << "read-only folder" << int(Fault::ReadOnly) << "数据库文件只读，不能写入";
    }
    void refusedFilesUntouched()
    {
        QFETCH(QString, kind);
        QFETCH(int, fault);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        std::unique_ptr<Connection> holder;
        std::unique_ptr<TDM1> firstCopy;
        bool unprivileged = false;
        if (kind == QStringLiteral("empty")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (kind == QStringLiteral("text")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        } else if (kind == QStringLiteral("foreign")) {
            // An engine database without this program's mark and without its tables.
            QVERIFY(createDatabase(path));
            execOn(path, {QStringLiteral("PRAGMA application_id = 0"), QStringLiteral("DROP TABLE sp")});
        } else if (kind == QStringLiteral("damaged")) {
            makeDatabase(path);
            execOn(path, {});
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            QVERIFY(size > 8 * 4096);
            // Pages past the first overwritten: tables whose pages no longer make sense.
            f.seek(4096);
            f.write(QByteArray(int(size - 4096 - 4096), '\xA5'));
        } else if (kind == QStringLiteral("truncated")) {
            makeDatabase(path);
            execOn(path, {});
            QFile f(path);
            QVERIFY(f.resize(f.size() / 3));
        } else if (kind == QStringLiteral("no table")) {
            makeDatabase(path);
            execOn(path, {QStringLiteral("DROP TABLE sp")});
        } else if (kind == QStringLiteral("no column")) {
            makeDatabase(path);
            execOn(path, {QStringLiteral("ALTER TABLE kh DROP COLUMN zjf")});
        } else if (kind == QStringLiteral("newer")) {
            makeDatabase(path);
            execOn(path, {QStringLiteral("PRAGMA user_version = %1").arg(schema::Version + 1)});
        } else if (kind == QStringLiteral("busy")) {
            makeDatabase(path);
            execOn(path, {});
            // Another program holding the file exclusively (its own lock, not this program's).
            holder = std::make_unique<Connection>();
            QVERIFY(holder->open(path));
            holder->exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            holder->exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
            holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));
            holder->exec(QStringLiteral("UPDATE danwei SET bz1 = bz1"));
        } else if (kind == QStringLiteral("in use")) {
            makeDatabase(path);
            firstCopy.reset(app::openDataModule(path));
            QVERIFY(firstCopy);
            firstCopy->ADOC1.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        } else if (kind == QStringLiteral("read-only file")) {
            makeDatabase(path);
            execOn(path, {});
            QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ExeOther | QFile::ReadOther | QFile::WriteOther);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther | QFile::ReadGroup);
            unprivileged = true;
        } else if (kind == QStringLiteral("read-only folder")) {
            makeDatabase(path);
            execOn(path, {});
            QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOther | QFile::ReadOther);
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
            unprivileged = true;
        }
        const QByteArray before = bytesOf(path);
        const Attempt a = unprivileged ? startOnUnprivileged(path) : startOn(path);
        if (a.unprivilegedImpossible) QSKIP("the superuser cannot give up its rights here");
        QVERIFY(!a.opened);
        QVERIFY2(a.message.contains(says), qPrintable(a.message));
        if (Fault(fault) == Fault::Missing) {
            QCOMPARE(a.message, TDM1::fatalMessage());
        } else {
            QVERIFY2(a.message.contains(QDir::toNativeSeparators(path)), qPrintable(a.message));
            QVERIFY2(!a.message.contains(TDM1::fatalMessage()), qPrintable(a.message));
        }
        QCOMPARE(bytesOf(path), before);
        if (!firstCopy) {
            QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
            QVERIFY(!QFile::exists(TDM1::lockPath(path)));
        }
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The lock lasts as long as the program: a second start is refused while the first runs,
    // and accepted once it has ended; a program that was killed leaves no lock behind.
    void oneProgramPerFile()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        makeDatabase(path);
        {
            std::unique_ptr<TDM1> first(app::openDataModule(path));
            QVERIFY(first);
            QVERIFY(!startOn(path).opened);
            QVERIFY(!startOn(path).opened); // refused again, not taken for stale
        }
        QVERIFY(startOn(path).opened);

        QVERIFY(lockLeftByAKilledProgram(path));
        QVERIFY(QFile::exists(TDM1::lockPath(path)));
        const Attempt a = startOn(path);
        QVERIFY2(a.opened, qPrintable(a.message));
    }

    // The whole file is read at start only after the program ended without closing it (its lock
    // was left behind): a file damaged deep inside one table opens after a clean end (the tables'
    // first pages are sound, nothing more is read) and is refused after an unclean one.
    void wholeFileCheckedAfterAnUncleanEnd_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("after a clean end") << false;
        QTest::newRow("after the program was killed") << true;
    }
    void wholeFileCheckedAfterAnUncleanEnd()
    {
        QFETCH(bool, killed);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        makeDatabase(path);
        execOn(path, {QStringLiteral("INSERT INTO xsfx (rq, txm, ppgg, bz, dh) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                     "SELECT i + 1 FROM n WHERE i < 4000) SELECT '2026-01-01', i, i, hex(randomblob(300)), 'XS' FROM n")});
        {
            // The last pages (sales details far from the table's first page) overwritten.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.size() > 200 * 4096);
            f.seek(f.size() - 20 * 4096);
            f.write(QByteArray(20 * 4096, '\xA5'));
        }
        if (killed) {
            QVERIFY(lockLeftByAKilledProgram(path));
        }
        const Attempt a = startOn(path);
        QCOMPARE(a.opened, !killed);
        if (killed) QVERIFY2(a.message.contains(QStringLiteral("数据库文件已损坏")), qPrintable(a.message));
    }

    // Any path to the same file meets the same lock: a second copy started on a symbolic link
    // to the file, on a linked folder or through ".." is refused (and so never takes up the
    // first copy's unfinished sale); one lock file, beside the file itself.
    void oneProgramPerFileWhateverThePath_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a link to the file") << "file link";
        QTest::newRow("a link to the folder") << "folder link";
        QTest::newRow("through another folder") << "dotdot";
    }
    void oneProgramPerFileWhateverThePath()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("数据"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
        const QString path = folder + QStringLiteral("/QTXData1.mdb");
        makeDatabase(path);
        QString other;
        if (how == u"file link") {
            other = dir.filePath(QStringLiteral("链接.mdb"));
            QVERIFY(QFile::link(path, other));
        } else if (how == u"folder link") {
            QVERIFY(QFile::link(folder, dir.filePath(QStringLiteral("链接"))));
            other = dir.filePath(QStringLiteral("链接/QTXData1.mdb"));
        } else {
            other = folder + QStringLiteral("/sub/../QTXData1.mdb");
        }
        QCOMPARE(TDM1::lockPath(other), TDM1::lockPath(path));
        {
            std::unique_ptr<TDM1> first(app::openDataModule(path));
            QVERIFY(first);
            const Attempt second = startOn(other);
            QVERIFY(!second.opened);
            QVERIFY2(second.message.contains(QStringLiteral("另一个运行中的本软件")), qPrintable(second.message));
        }
        // And the other way round.
        {
            std::unique_ptr<TDM1> first(app::openDataModule(other));
            QVERIFY(first);
            QVERIFY(QFile::exists(path + QStringLiteral("-lock")));
            if (how == u"file link") QVERIFY(!QFile::exists(other + QStringLiteral("-lock")));
            QVERIFY(!startOn(path).opened);
        }
        QVERIFY(startOn(other).opened);
    }

    // The installed program with its database file gone: a first start makes a new database
    // without a word; where backups or settings show earlier use, the loss is told, the newest
    // backup offered, and nothing made unless the operator chooses.
    void missingDatabase_data()
    {
        QTest::addColumn<QString>("folder");   // what the data folder holds besides
        QTest::addColumn<bool>("installed");
        QTest::addColumn<int>("answer");      // to the one question; -1: none asked
        QTest::addColumn<QString>("result");  // "new", "restored", "none"
        QTest::newRow("first start") << "" << true << -1 << "new";
        QTest::newRow("backups, the newest restored") << "backups" << true << int(msg::Answer::Yes) << "restored";
        QTest::newRow("backups, declined") << "backups" << true << int(msg::Answer::No) << "none";
        QTest::newRow("settings only, declined") << "settings" << true << int(msg::Answer::No) << "none";
        QTest::newRow("settings only, a new database wanted") << "settings" << true << int(msg::Answer::Yes) << "new";
        QTest::newRow("a folder of its own with backups") << "backups" << false << int(msg::Answer::Yes) << "restored";
        QTest::newRow("a folder of its own, first start") << "" << false << -1 << "none";
    }
    void missingDatabase()
    {
        QFETCH(QString, folder);
        QFETCH(bool, installed);
        QFETCH(int, answer);
        QFETCH(QString, result);
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        const QString backups = data + QStringLiteral("/数据备份库");
        QVERIFY(QDir().mkpath(backups));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("share"))));
        const QString path = data + QStringLiteral("/QTXData1.mdb");
        QString newest;
        if (folder == u"backups") {
            // Two backups of the shop's data, the later one holding more; a newer file that is no
            // database is passed over.
            const QDateTime now = QDateTime::currentDateTime();
            auto backupWith = [&](const QString &name, const QString &shop, int daysAgo) {
                const QString f = backups + u'/' + name;
                makeDatabase(f);
                execOn(f, {QStringLiteral("UPDATE danwei SET mczc='%1'").arg(shop)});
                QFile h(f);
                QVERIFY(h.open(QIODevice::ReadWrite));
                QVERIFY(h.setFileTime(now.addDays(-daysAgo), QFileDevice::FileModificationTime));
            };
            backupWith(QStringLiteral("QTX20261201.bak"), QStringLiteral("十二月一日"), 12);
            backupWith(QStringLiteral("QTX20261212.bak"), QStringLiteral("十二月十二日"), 1);
            newest = backups + QStringLiteral("/QTX20261212.bak");
            QFile note(backups + QStringLiteral("/说明.bak"));
            QVERIFY(note.open(QIODevice::WriteOnly));
            note.write("not a database");
        } else if (folder == u"settings") {
            QFile ini(data + QStringLiteral("/界面设置.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[TFsp1]\n");
        }
        if (installed) folders::setForTests(data, dir.filePath(QStringLiteral("share")));
        MessageRecorder rec;
        if (answer >= 0) rec.answer(msg::Answer(answer));
        QList<bool> defaultNo;
        rec.onMessage = [&](const RecordedMessage &) { defaultNo << msg::askingDefaultNo(); };
        std::unique_ptr<TDM1> dm(installed ? app::openDataModule() : app::openDataModule(path));
        folders::setForTests({}, {});
        if (answer < 0 && installed) QVERIFY2(rec.messages.empty(), qPrintable(rec.lastText()));
        if (answer >= 0) {
            QVERIFY(!rec.messages.empty());
            const RecordedMessage &asked = rec.messages.front();
            QCOMPARE(asked.kind, msg::Kind::Question);
            QVERIFY2(asked.text.startsWith(QStringLiteral("数据库文件丢失：") + QDir::toNativeSeparators(path)), qPrintable(asked.text));
            if (folder == u"backups") QVERIFY2(asked.text.contains(QDir::toNativeSeparators(newest)), qPrintable(asked.text));
            else QVERIFY(defaultNo.first()); // a new database only when chosen
            QCOMPARE(asked.buttons, msg::Buttons::YesNo);
        }
        QCOMPARE(dm != nullptr, result != u"none");
        QCOMPARE(QFileInfo::exists(path), result != u"none");
        if (result == u"restored") QCOMPARE(dm->shopText(QStringLiteral("mczc")), QStringLiteral("十二月十二日"));
        if (result == u"new") QCOMPARE(tableRows(dm->ADOC1, QStringLiteral("yhsz")), 1);
        if (result == u"none" && !installed) QCOMPARE(rec.lastText(), TDM1::fatalMessage());
        if (folder == u"backups") QCOMPARE(QDir(backups).entryList(QDir::Files).size(), 3); // the backups untouched
    }

    // Accepted files: an older database of this program, and one without the version and
    // application marks but with every table of the first version, are brought up to date in
    // one go, their rows kept.
    void olderDatabasesUpgraded_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("marks");
        QTest::newRow("version 3") << 3 << true;
        QTest::newRow("version 1") << 1 << true;
        QTest::newRow("first version without marks") << 1 << false;
    }
    void olderDatabasesUpgraded()
    {
        QFETCH(int, version);
        QFETCH(bool, marks);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        makeDatabase(path);
        execOn(path, {QStringLiteral("UPDATE danwei SET mczc='老店'")});
        makeOlder(path, version, marks);
        MessageRecorder rec;
        std::unique_ptr<TDM1> dm(app::openDataModule(path));
        QVERIFY2(dm, qPrintable(rec.lastText()));
        Connection &c = dm->ADOC1;
        QCOMPARE(c.scalar(QStringLiteral("PRAGMA user_version")).toInt(), schema::Version);
        QCOMPARE(c.scalar(QStringLiteral("PRAGMA application_id")).toInt(), schema::ApplicationId);
        QVERIFY(c.exists(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name='kctz'")));
        QCOMPARE(dm->shopText(QStringLiteral("mczc")), QStringLiteral("老店"));
    }
};

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
