// The database server engine: a statement as the server is sent it (its values' marks numbered,
// quoted text, names and comments untouched, nothing else rewritten), and a server that cannot
// be reached told as such.
#include "connection.h"
#include "dbtestsupport.h"
#include "pgengine.h"
#include <QElapsedTimer>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A port of this computer on which the system takes connections and nothing ever answers
// (listening), or on which nothing listens (closed when it goes).
struct LocalPort {
    int fd = -1;
    int port = 0;
    explicit LocalPort(bool listening)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&a), size) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) != 0)
            qFatal("no local port");
        port = ntohs(a.sin_port);
        if (listening) ::listen(fd, 8);
    }
    ~LocalPort() { ::close(fd); }
};
}

class TstServerEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void translates_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("positional") << "SELECT id FROM sp WHERE txm=? AND dw = ?"
                                    << "SELECT id FROM sp WHERE txm=$1 AND dw = $2" << QStringList{{}, {}};
        QTest::newRow("numbered, reused") << "SELECT a FROM t WHERE b=?2 AND c=?1 OR d=?2"
                                          << "SELECT a FROM t WHERE b=$2 AND c=$1 OR d=$2" << QStringList{{}, {}};
        QTest::newRow("named, reused") << "SELECT * FROM xsfx WHERE rq>=:d1 AND rq<=:d2 OR kdrq=:d1"
                                       << "SELECT * FROM xsfx WHERE rq>=$1 AND rq<=$2 OR kdrq=$1"
                                       << QStringList{"d1", "d2"};
        QTest::newRow("quoted marks stay") << "SELECT '?', 'a:b', \"x?\" FROM t WHERE a='it''s ?' AND b=?"
                                           << "SELECT '?', 'a:b', \"x?\" FROM t WHERE a='it''s ?' AND b=$1"
                                           << QStringList{{}};
        QTest::newRow("a mark in a comment stays, later ones are numbered")
            << "SELECT a -- isn't it? :x\nFROM t WHERE b=? /* it's :y ? */ AND c=:z"
            << "SELECT a -- isn't it? :x\nFROM t WHERE b=$1 /* it's :y ? */ AND c=$2" << QStringList{{}, "z"};
        QTest::newRow("numbered beyond the named") << "SELECT a FROM t WHERE b=?3" << "SELECT a FROM t WHERE b=$3"
                                                   << QStringList{{}, {}, {}};
        QTest::newRow("quoted name with a mark") << "SELECT \"a?\"\"b\" FROM t WHERE c=?" << "SELECT \"a?\"\"b\" FROM t WHERE c=$1"
                                                 << QStringList{{}};
        QTest::newRow("the server's quoted body stays") << "DO $$BEGIN PERFORM 1 WHERE 'x' = ':y'; END$$"
                                                        << "DO $$BEGIN PERFORM 1 WHERE 'x' = ':y'; END$$" << QStringList{};
        // Nothing but the marks is rewritten: what is not the server's own spelling reaches it
        // as written, to be refused there rather than changed behind the caller's back.
        QTest::newRow("other spellings are left alone")
            << "INSERT OR REPLACE INTO t VALUES (CAST(? AS char(10)), ifnull(?, ''))"
            << "INSERT OR REPLACE INTO t VALUES (CAST($1 AS char(10)), ifnull($2, ''))" << QStringList{{}, {}};
        QTest::newRow("server casts stay") << "SELECT x::text FROM t WHERE y=:y" << "SELECT x::text FROM t WHERE y=$1"
                                           << QStringList{"y"};
    }
    void translates()
    {
        QFETCH(QString, sql);
        QFETCH(QString, server);
        QFETCH(QStringList, names);
        QStringList got;
        QCOMPARE(QString::fromUtf8(pgengine::translate(sql, &got)), server);
        QCOMPARE(got, names);
    }

    void connectionStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("server");
        QTest::newRow("keywords") << "host=10.0.0.5 dbname=shop user=till1" << true;
        QTest::newRow("address") << "postgresql://till1@10.0.0.5/shop" << true;
        QTest::newRow("file") << "/home/shop/QTXData1.mdb" << false;
        QTest::newRow("file beside") << "QTXData1.mdb" << false;
    }
    void connectionStrings()
    {
        QFETCH(QString, text);
        QFETCH(bool, server);
        QCOMPARE(Connection::isConnectionString(text), server);
    }

    // Not the missing-file message: which server, what to check in the system's words, and the
    // engine's own text as the detail.
    void connectionRefusedInOperatorWords_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("detail");
        QTest::newRow("no server on that socket")
            << "host=/nonexistent/socket/dir port=5999 dbname=shop user=till1"
            << "无法连接数据库服务器 /nonexistent/socket/dir:5999 上的数据库 shop。这个地址和端口上没有运行中的数据库服务器"
            << "No such file or directory";
        const QString port = QString::number(LocalPort(false).port);
        QTest::newRow("nothing listening on the port")
            << "host=127.0.0.1 port=" + port + " dbname=shop user=till1"
            << "这个地址和端口上没有运行中的数据库服务器：请检查服务器是否已经开启" << "Connection refused";
        if (serverForTests().isEmpty()) return;
        QTest::newRow("no such database") << serverForTests() + " dbname=cs_no_such_shop"
                                          << "服务器上没有这个数据库：请检查连接设置中的数据库名" << "does not exist";
        QTest::newRow("no such user") << serverForTests() + " user=cs_no_such_till"
                                      << "服务器上没有这个用户：请检查连接设置中的用户名" << "does not exist";
    }
    void connectionRefusedInOperatorWords()
    {
        QFETCH(QString, connection);
        QFETCH(QString, told);
        QFETCH(QString, detail);
        Connection c;
        QString why;
        QVERIFY(!c.open(connection, &why));
        QCOMPARE(c.openFault(), Connection::OpenFault::Unreachable);
        QVERIFY2(why.contains(told), qPrintable(why));
        QVERIFY2(why.contains(QStringLiteral("\n详细信息：")) && why.contains(detail), qPrintable(why));
        QVERIFY(!c.isOpen());
    }

    // What a test server cannot be made to say, as the engine says it.
    void engineTextsInOperatorWords_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("told");
        QTest::newRow("wrong password")
            << "connection to server at \"10.0.0.5\", port 5432 failed: FATAL:  password authentication failed for user \"till1\""
            << "用户名或密码不正确";
        QTest::newRow("computer not allowed")
            << "FATAL:  no pg_hba.conf entry for host \"10.0.0.9\", user \"till1\", database \"shop\", no encryption"
            << "服务器不接受本机的连接";
        QTest::newRow("connection cut") << "server closed the connection unexpectedly\n\tThis probably means the server terminated abnormally"
                                        << "请检查网络是否连通、数据库服务器是否正常运行";
        QTest::newRow("anything else") << "could not initiate GSSAPI security context" << "请检查数据库服务器是否已经开启";
    }
    void engineTextsInOperatorWords()
    {
        QFETCH(QString, engine);
        QFETCH(QString, told);
        QVERIFY2(DbError::connectionAdvice(engine).contains(told), qPrintable(DbError::connectionAdvice(engine)));
        // A connection lost in the middle of work: not saved, and what to check.
        const QString shown = DbError(engine, DbError::ConnectionLost).shownText();
        QVERIFY2(shown.startsWith(QStringLiteral("与数据库服务器的连接中断，本次操作没有保存")) && shown.contains(told)
                     && shown.endsWith(engine),
                 qPrintable(shown));
    }

    // A server that takes the connection and never answers is given up after the connect
    // timeout, with the usual message, not after minutes.
    void silentServerGivenUp()
    {
        if (!serverForTests().isEmpty()) QSKIP("no server needed: run once, with the file");
        const LocalPort silent(true);
        Connection c;
        QString why;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!c.open(QStringLiteral("host=127.0.0.1 port=%1 dbname=shop user=till1").arg(silent.port), &why));
        QVERIFY2(clock.elapsed() < (pgengine::ConnectSeconds + 5) * 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(c.openFault(), Connection::OpenFault::Unreachable);
        QVERIFY2(why.contains(QStringLiteral("服务器在规定时间内没有应答")), qPrintable(why));
    }

    // The server parses a text once per connection and runs it by name afterwards; a statement
    // nested in another of the same text, a change of the table's columns and a new connection
    // are met correctly.
    void statementsKeptOnTheServer()
    {
        if (serverForTests().isEmpty()) QSKIP("statements kept by a database server; the file keeps its own");
        TempDb db;
        Connection &c = db.conn();
        auto kept = [&] {
            QStringList names;
            Statement st = c.prepare(QStringLiteral("SELECT name FROM pg_prepared_statements WHERE statement LIKE ? ORDER BY name"),
                                     params(QStringLiteral("%cs_probe%")));
            while (st.step()) names << st.text(0);
            return names;
        };
        c.exec(QStringLiteral("CREATE TABLE cs_probe (a integer)"));
        for (int i = 1; i <= 3; ++i) c.exec(QStringLiteral("INSERT INTO cs_probe (a) VALUES (?)"), params(i));
        QCOMPARE(kept().size(), 1);
        QVERIFY(kept().front().startsWith(QStringLiteral("cs_")));

        // One without values is planned afresh each time, not kept.
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM cs_probe")).toInt(), 3);
        QCOMPARE(kept().size(), 1);

        const QString all = QStringLiteral("SELECT * FROM cs_probe WHERE a > ? ORDER BY a");
        {
            Statement outer = c.prepare(all, params(0));
            QVERIFY(outer.step());
            QString inner;
            for (Statement st = c.prepare(all, params(0)); st.step();) inner += st.text(0);
            QCOMPARE(inner, QStringLiteral("123"));
            QVERIFY(outer.step());
            QCOMPARE(outer.integer(0), 2);

            c.exec(QStringLiteral("ALTER TABLE cs_probe ADD COLUMN b integer DEFAULT 7"));
            QCOMPARE(kept(), QStringList());
            Statement wider = c.prepare(all, params(0));
            QVERIFY(wider.step());
            QCOMPARE(wider.columnCount(), 2);
            QCOMPARE(wider.integer(1), 7);
        }

        // A new connection prepares anew what the closed one kept.
        c.close();
        c.exec(QStringLiteral("INSERT INTO cs_probe (a) VALUES (?)"), params(4));
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM cs_probe WHERE a > ?"), params(0)).toInt(), 4);
        QCOMPARE(kept().size(), 2);
    }

    // A text the server cannot hold whole (a zero character) is refused, not stored cut short.
    void zeroCharacterRefused()
    {
        if (serverForTests().isEmpty()) QSKIP("the file stores such a text as it is");
        TempDb db;
        const QString text = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        QVERIFY_THROWS_EXCEPTION(DbError, db.conn().exec(QStringLiteral("INSERT INTO dw (dw) VALUES (?)"), params(text)));
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM dw WHERE dw LIKE 'a%'")), 0);
    }
};

QTEST_GUILESS_MAIN(TstServerEngine)
#include "tst_serverengine.moc"
