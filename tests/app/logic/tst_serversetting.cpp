// The connection setting of this computer: the boxes make a connection string that reads back
// into the same boxes (awkward passwords too); a server is tried without changing it, and only
// this program's database or an empty one is usable. The setting file is its owner's alone, a
// saved password goes only to its own server, nothing shown or printed holds a password, and a
// till's name is held by one running program on a server.
#include "dbtestsupport.h"
#include "maintenance_db.h"
#include "serversetting.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestServerSetting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boxesRoundTrip_data()
    {
        QTest::addColumn<QStringList>("boxes"); // host, port, dbname, user, password
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringList{"192.168.1.10", "5432", "shop", "till1", "secret"}
                               << "host=192.168.1.10 port=5432 dbname=shop user=till1 password=secret";
        QTest::newRow("empty boxes left out") << QStringList{"server", "", "shop", "", ""} << "host=server dbname=shop";
        QTest::newRow("password with a space, a quote and a backslash")
            << QStringList{"server", "", "shop", "till1", "a b'c\\d"} << "host=server dbname=shop user=till1 password='a b\\'c\\\\d'";
        QTest::newRow("spaces around the boxes") << QStringList{" server ", " 5433", "shop ", "till1", "pw"}
                                                 << "host=server port=5433 dbname=shop user=till1 password=pw";
    }
    void boxesRoundTrip()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QString, expected);
        const QString s = app::connectionString({boxes[0], boxes[1], boxes[2], boxes[3], boxes[4]});
        QCOMPARE(s, expected);
        const app::ServerFields back = app::fieldsOf(s);
        QCOMPARE((QStringList{back.host, back.port, back.dbname, back.user, back.password}),
                 (QStringList{boxes[0].trimmed(), boxes[1].trimmed(), boxes[2].trimmed(), boxes[3].trimmed(), boxes[4]}));
    }

    void serverTried_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("says");
        QTest::newRow("unreachable") << "unreachable" << false << "无法连接";
        QTest::newRow("this program's database") << "ours" << true << "连接成功";
        QTest::newRow("an empty database") << "empty" << true << "空数据库";
        QTest::newRow("another program's database") << "foreign" << false << "不是本软件的数据库";
    }
    void serverTried()
    {
        QFETCH(QString, kind);
        QFETCH(bool, usable);
        QFETCH(QString, says);
        if (kind != u"unreachable" && serverForTests().isEmpty()) QSKIP("needs a database server (CS_TEST_DATABASE)");
        const QString name = QStringLiteral("cs_s_%1").arg(QCoreApplication::applicationPid());
        QString target = QStringLiteral("host=/nonexistent-cs-folder dbname=shop connect_timeout=2");
        std::unique_ptr<TempDb> db;
        if (kind == u"ours") {
            db = std::make_unique<TempDb>();
            target = db->path();
        } else if (kind != u"unreachable") {
            QVERIFY(runOnServer(serverForTests(), QStringLiteral("CREATE DATABASE ") + name));
            target = serverForTests() + QStringLiteral(" dbname=") + name;
            if (kind == u"foreign") QVERIFY(runOnServer(target, QStringLiteral("CREATE TABLE orders (id integer)")));
        }
        const app::ServerTest t = app::testServer(target);
        const auto after = db::lookAtServer(target);
        if (kind != u"unreachable" && kind != u"ours") runOnServer(serverForTests(), QStringLiteral("DROP DATABASE ") + name);
        QCOMPARE(t.usable, usable);
        QVERIFY2(t.text.contains(says), qPrintable(t.text));
        if (kind == u"empty") QCOMPARE(after, db::ServerLook::Empty); // tried, not set up
    }

    // The file with the password in it was world-readable: a new one is made 0600, and an older
    // one left readable by others is narrowed when the program reads or writes it.
    void settingFileIsPrivate_data()
    {
        QTest::addColumn<bool>("older");  // a file from before, readable by everyone
        QTest::addColumn<QString>("act"); // "save" the setting, "saveTill" the till's name, "read" it
        QTest::newRow("a new file, the setting saved") << false << "save";
        QTest::newRow("a new file, the till's name saved") << false << "saveTill";
        QTest::newRow("an older file, saved again") << true << "save";
        QTest::newRow("an older file, read at start-up") << true << "read";
    }
    void settingFileIsPrivate()
    {
        QFETCH(bool, older);
        QFETCH(QString, act);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("data/连接设置.ini"));
        app::setSettingFile(file);
        const QString saved = QStringLiteral("host=server dbname=shop user=till1 password=secret");
        if (older) {
            QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("data"))));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[General]\ndatabase=" + saved.toUtf8() + '\n');
            f.close();
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        if (act == u"save") QVERIFY(app::saveDatabaseSetting(saved));
        else if (act == u"saveTill") QVERIFY(app::saveTillName(QStringLiteral("前台2")));
        else QCOMPARE(app::savedDatabaseSetting(), saved);
        app::setSettingFile({});
        QCOMPARE(QFileInfo(file).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
    }

    // What may be shown or printed of a connection string or of a message about it.
    void passwordsHidden_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        QTest::newRow("key=value") << "host=10.0.0.1 dbname=shop user=till1 password=secret"
                                   << "host=10.0.0.1 dbname=shop user=till1 password=***";
        QTest::newRow("quoted, with a space, a quote and a backslash")
            << "password='se cr\\'et\\\\' host=server" << "password=*** host=server";
        QTest::newRow("blanks around the equals sign") << "host = server password = secret dbname=shop"
                                                       << "host = server password = *** dbname=shop";
        QTest::newRow("no password") << "host=server dbname=shop" << "host=server dbname=shop";
        QTest::newRow("an address with user:password@")
            << "postgresql://till1:secret@server:5432/shop" << "postgresql://till1:***@server:5432/shop";
        QTest::newRow("an address with ?password=") << "postgres://server/shop?user=till1&password=secret&sslmode=require"
                                                    << "postgres://server/shop?user=till1&password=***&sslmode=require";
        QTest::newRow("not key=value after the password: the rest hidden")
            << "host=server password=sec ret dbname=shop" << "host=server password=*** ***";
        QTest::newRow("a quote left open") << "host=server password='secret" << "host=server password=***";
        QTest::newRow("a file") << "/var/shop/QTXData1.mdb" << "/var/shop/QTXData1.mdb";
    }
    void passwordsHidden()
    {
        QFETCH(QString, given);
        QFETCH(QString, shown);
        QCOMPARE(app::withoutPassword(given), shown);
    }

    // The engine's own message about a string it cannot read quotes a piece of it, which may be
    // a piece of the password.
    void engineMessagesHidePassword_data()
    {
        QTest::addColumn<QString>("given");
        QTest::newRow("a password with a blank, unquoted") << "host=/nonexistent-cs-folder password=Sesame Open1 dbname=shop";
        QTest::newRow("a quote left open") << "host=/nonexistent-cs-folder password='Sesame Open1";
        QTest::newRow("a server that cannot be reached") << "host=/nonexistent-cs-folder dbname=shop password=SesameOpen1 connect_timeout=2";
    }
    void engineMessagesHidePassword()
    {
        QFETCH(QString, given);
        QString why;
        QCOMPARE(db::lookAtServer(given, &why), db::ServerLook::Unreachable);
        const QString shown = app::withoutPassword(why, given);
        QVERIFY2(!shown.contains(u"Sesame") && !shown.contains(u"Open1"), qPrintable(shown));
    }

    // The dialog sends a saved password only where it was saved for; one typed goes as typed.
    void passwordOnlyToItsServer_data()
    {
        QTest::addColumn<QStringList>("typed"); // host, port, dbname, user, password
        QTest::addColumn<QString>("sent");
        QTest::newRow("its own server") << QStringList{"10.0.0.1", "5432", "shop", "till1", ""} << "secret";
        QTest::newRow("another port") << QStringList{"10.0.0.1", "5433", "shop", "till1", ""} << "";
        QTest::newRow("the port left to its default") << QStringList{"10.0.0.1", "", "shop", "till1", ""} << "";
        QTest::newRow("another server") << QStringList{"10.0.0.2", "5432", "shop", "till1", ""} << "";
        QTest::newRow("another database") << QStringList{"10.0.0.1", "5432", "shop2", "till1", ""} << "";
        QTest::newRow("another user") << QStringList{"10.0.0.1", "5432", "shop", "postgres", ""} << "";
        QTest::newRow("a password typed") << QStringList{"10.0.0.2", "5432", "shop", "till1", "new"} << "new";
    }
    void passwordOnlyToItsServer()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, sent);
        const app::ServerFields saved = app::fieldsOf(QStringLiteral("host=10.0.0.1 port=5432 dbname=shop user=till1 password=secret"));
        QCOMPARE(app::passwordToSend({typed[0], typed[1], typed[2], typed[3], typed[4]}, saved), sent);
    }

    // Two programs under one till name on one server database: the second is refused by name
    // (case does not count, as in the tables), other names are fine, and the name is free again
    // once its program lets go. On the file every claim holds (the file lets one program in).
    void tillNameHeldOnce_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("refused"); // on a server
        QTest::newRow("the same name") << "前台1" << true;
        QTest::newRow("the same name in other case") << "QIANTAI" << true;
        QTest::newRow("another name") << "前台2" << false;
    }
    void tillNameHeldOnce()
    {
        QFETCH(QString, second);
        QFETCH(bool, refused);
        TempDb db;
        const bool server = db.conn().isServer();
        const QString first = second == u"QIANTAI" ? QStringLiteral("qiantai") : QStringLiteral("前台1");
        app::TillClaim a, b;
        QString why;
        QCOMPARE(a.claim(db.path(), first, &why), app::TillClaim::Result::Held);
        const auto r = b.claim(db.path(), second, &why);
        QCOMPARE(r, server && refused ? app::TillClaim::Result::InUse : app::TillClaim::Result::Held);
        if (r == app::TillClaim::Result::InUse) {
            QVERIFY2(why.contains(QStringLiteral("“") + second + QStringLiteral("”")), qPrintable(why));
            a.release();
            QCOMPARE(b.claim(db.path(), second, &why), app::TillClaim::Result::Held);
        }
        b.release();
    }
};

QTEST_GUILESS_MAIN(TestServerSetting)
#include "tst_serversetting.moc"
