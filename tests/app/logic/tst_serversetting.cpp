// The connection setting of this computer: the boxes make a connection string that reads back
// into the same boxes (awkward passwords too); a server is tried without changing it, and only
// this program's database or an empty one is usable.
#include "dbtestsupport.h"
#include "maintenance_db.h"
#include "serversetting.h"
#include <QCoreApplication>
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
};

QTEST_GUILESS_MAIN(TestServerSetting)
#include "tst_serversetting.moc"
