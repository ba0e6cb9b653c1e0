// Several tills on a database server as a shop runs them: a server restarted or gone for a while,
// a posting whose connection breaks half-way, a till holding goods another till sells, a till
// stopped inside a posting, and the tills listed by their names.
#include "connection.h"
#include "dbtestsupport.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

namespace {
// The throw-away server of the tests (tests/support/pgcluster.sh): its folder is the socket
// folder named by host=, its data in data/ there.
QString clusterFolder()
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("host=(\\S+)")).match(serverForTests());
    const QString folder = m.hasMatch() ? m.captured(1) : QString();
    return QFileInfo::exists(folder + QStringLiteral("/data/PG_VERSION")) ? folder : QString();
}

// The test server restarted, stopped or started again by its script, waiting until it is done.
bool cluster(const QString &verb)
{
    // This source file as the compiler was given it, from the folder of the build's tests.
    const QString source = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(__FILE__));
    const QString script = QFileInfo(source).absolutePath() + QStringLiteral("/../support/pgcluster.sh");
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(script, {verb, clusterFolder()});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A posting as the counter's checkout makes one, in small: the goods row locked, its stock
// lowered, a sales line written, all in one transaction, run again after a deadlock or a
// lock waited for too long.
void sell(Connection &c, const QString &txm, const QString &dh)
{
    c.retrying([&] {
        Connection::Transaction t(c);
        c.lockRows(QStringLiteral("sp"), QStringLiteral("txm"), {txm});
        c.exec(QStringLiteral("UPDATE sp SET kcsl = kcsl - 10000 WHERE txm = ?"), params(txm));
        c.exec(QStringLiteral("INSERT INTO xsfx (dh, txm, sl) VALUES (?, ?, 10000)"), params(dh, txm));
        t.commit();
    });
}

// The goods the tills sell: 6901, 10 in stock.
void cola(Connection &c) { seed::goods(c, QStringLiteral("6901"), QStringLiteral("可乐"), QStringLiteral("瓶"), "3", "2", "10"); }

// A sale of 6901 that fails: how, what the operator is told, how long it took.
struct Refusal {
    int code = 0;
    QString told;
    qint64 waited = 0;
};
Refusal refusedSale(Connection &c)
{
    Refusal r;
    QElapsedTimer clock;
    clock.start();
    try {
        sell(c, QStringLiteral("6901"), QStringLiteral("XS1"));
    } catch (const DbError &e) {
        r.code = e.code();
        r.told = e.operatorText();
    }
    r.waited = clock.elapsed();
    return r;
}

qint64 backendOf(Connection &c) { return c.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong(); }

// Ends a till's session from the server's side, as a restart or an administrator does, and waits
// until it is gone.
void endSession(const QString &database, qint64 pid)
{
    Connection admin;
    QVERIFY(admin.open(database));
    admin.exec(QStringLiteral("SELECT pg_terminate_backend(CAST(? AS integer))"), params(pid));
    for (int i = 0; i < 200 && admin.exists(QStringLiteral("SELECT 1 FROM pg_stat_activity WHERE pid = CAST(? AS integer)"), params(pid)); ++i)
        QThread::msleep(25);
}
}

class TstServerSessions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        if (serverForTests().isEmpty()) QSKIP("sessions of several tills on a database server");
        qunsetenv("CS_TILL");
    }
    void cleanup() { Connection::setTillName({}); }

    // After a restart of the server the next operation works again, without restarting the
    // program; the statements the server kept for this till are prepared again there.
    void sellingAgainAfterRestart()
    {
        if (clusterFolder().isEmpty()) QSKIP("needs the test server's own folder to restart it");
        TempDb db;
        Connection &c = db.conn();
        cola(c);
        sell(c, QStringLiteral("6901"), QStringLiteral("XS1"));
        const qint64 before = backendOf(c);

        QElapsedTimer clock;
        clock.start();
        QVERIFY(cluster(QStringLiteral("restart")));
        const qint64 restarted = clock.elapsed();
        sell(c, QStringLiteral("6901"), QStringLiteral("XS2"));
        qInfo("server restarted in %lld ms; selling again %lld ms after the restart began", restarted, clock.elapsed());

        QVERIFY(backendOf(c) != before);
        QCOMPARE(decText(c, QStringLiteral("SELECT kcsl FROM sp WHERE txm='6901'")), QStringLiteral("8"));
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM xsfx")), 2);
        QVERIFY(count(c, QStringLiteral("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE 'INSERT INTO xsfx%'")) == 1);
    }

    // A server that stays away: the operator is told so in the system's words (nothing saved),
    // after a few tries of a few seconds in all; once it is back the next operation works.
    void serverAwayThenBack()
    {
        if (clusterFolder().isEmpty()) QSKIP("needs the test server's own folder to stop it");
        TempDb db;
        Connection &c = db.conn();
        cola(c);
        QVERIFY(cluster(QStringLiteral("down")));
        const Refusal r = refusedSale(c);
        QVERIFY(cluster(QStringLiteral("up")));
        QCOMPARE(r.code, DbError::ServerUnreachable);
        QVERIFY2(r.told.startsWith(QStringLiteral("连接不上数据库服务器，本次操作没有保存。")), qPrintable(r.told));
        QVERIFY2(r.waited < 15000, qPrintable(QString::number(r.waited)));

        sell(c, QStringLiteral("6901"), QStringLiteral("XS1"));
        QCOMPARE(decText(c, QStringLiteral("SELECT kcsl FROM sp WHERE txm='6901'")), QStringLiteral("9"));
    }

    // A posting whose connection breaks half-way saved nothing and says so (or, broken while
    // committing, that it cannot tell); it runs whole when repeated. Statements of the broken
    // transaction are not sent on a new connection outside it.
    void postingBrokenHalfway_data()
    {
        QTest::addColumn<bool>("atCommit");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("told");
        QTest::newRow("between two writes") << false << DbError::ConnectionLost << "本次操作没有保存";
        QTest::newRow("while committing") << true << DbError::ConnectionLostInDoubt << "无法确定本次操作是否已经保存";
    }
    void postingBrokenHalfway()
    {
        QFETCH(bool, atCommit);
        QFETCH(int, code);
        QFETCH(QString, told);
        TempDb db;
        Connection &c = db.conn();
        int met = 0;
        QString text;
        {
            Connection::Transaction t(c);
            c.exec(QStringLiteral("INSERT INTO xsfx (dh, txm) VALUES ('XS1', '6901')"));
            endSession(db.path(), backendOf(c));
            try {
                if (atCommit) t.commit();
                else c.exec(QStringLiteral("INSERT INTO xsfx (dh, txm) VALUES ('XS1', '6902')"));
            } catch (const DbError &e) {
                met = e.code();
                text = e.operatorText();
            }
            if (!atCommit) // a caller going on regardless
                QVERIFY_THROWS_EXCEPTION(DbError, c.exec(QStringLiteral("INSERT INTO xsfx (dh, txm) VALUES ('XS1', '6903')")));
        }
        QCOMPARE(met, code);
        QVERIFY2(text.contains(told), qPrintable(text));
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM xsfx")), 0);

        Connection::Transaction again(c);
        c.exec(QStringLiteral("INSERT INTO xsfx (dh, txm) VALUES ('XS1', '6901')"));
        again.commit();
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM xsfx")), 1);
    }

    // A till holding a goods row (in the middle of its own posting) holds another till's sale of
    // it up for a few seconds, not for as long as it likes: the sale is tried a few times, then
    // given up with the operator told the goods are busy and nothing saved.
    void goodsHeldByAnotherTill()
    {
        TempDb db;
        Connection &c = db.conn();
        cola(c);
        Connection other;
        QVERIFY(other.open(db.path()));
        auto holding = std::make_unique<Connection::Transaction>(other);
        other.exec(QStringLiteral("SELECT id FROM sp WHERE txm = '6901' FOR UPDATE"));

        const Refusal r = refusedSale(c);
        QCOMPARE(r.code, DbError::LockTimeout);
        QVERIFY2(r.told.contains(QStringLiteral("正被另一收银台使用，本次操作没有保存")), qPrintable(r.told));
        QVERIFY2(r.waited >= 2 * 1000 && r.waited < 15000, qPrintable(QString::number(r.waited)));

        holding.reset(); // the other till's posting taken back
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM xsfx")), 0);
        QCOMPARE(decText(c, QStringLiteral("SELECT kcsl FROM sp WHERE txm='6901'")), QStringLiteral("10"));
        sell(c, QStringLiteral("6901"), QStringLiteral("XS1"));
        QCOMPARE(decText(c, QStringLiteral("SELECT kcsl FROM sp WHERE txm='6901'")), QStringLiteral("9"));
    }

    // A till stopped inside a posting (frozen, without power or network) has its session ended
    // by the server after a while, its rows free again for the others; the stopped till, going
    // on, is told its posting was not saved.
    void tillStoppedInsidePosting()
    {
        TempDb db;
        Connection &c = db.conn();
        cola(c);
        Connection stopped;
        QVERIFY(stopped.open(db.path()));
        {
            Connection::Transaction t(stopped);
            stopped.lockRows(QStringLiteral("sp"), QStringLiteral("txm"), {QStringLiteral("6901")});
            stopped.exec(QStringLiteral("UPDATE sp SET kcsl = 0 WHERE txm = '6901'"));
            QThread::sleep(31);
            sell(c, QStringLiteral("6901"), QStringLiteral("XS1"));
            try {
                t.commit();
                QFAIL("a session ended by the server committed");
            } catch (const DbError &e) {
                QVERIFY2(e.operatorText().contains(QStringLiteral("保存")), qPrintable(e.operatorText()));
            }
        }
        QCOMPARE(decText(c, QStringLiteral("SELECT kcsl FROM sp WHERE txm='6901'")), QStringLiteral("9"));
    }

    // The server lists the program's sessions by till name, whatever the name's letters, so that
    // a till can see which others are connected.
    void tillsListedByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("listed");
        QTest::newRow("plain letters") << "till-2" << "till-2";
        QTest::newRow("Chinese") << "二号收银台" << "二号收银台";
        QTest::newRow("too long for the server: its start")
            << QStringLiteral("收银台").repeated(10) << QStringLiteral("收银台").repeated(10).left(14);
    }
    void tillsListedByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, listed);
        TempDb db;
        QCOMPARE(db.conn().otherSessions(), QStringList());
        Connection::setTillName(name);
        QCOMPARE(Connection::tillName(), name);
        Connection till;
        QVERIFY(till.open(db.path()));
        QCOMPARE(db.conn().otherSessions(), QStringList{listed});
        // Kept after the connection is made again.
        endSession(db.path(), backendOf(till));
        QVERIFY(till.exists(QStringLiteral("SELECT 1")));
        QCOMPARE(db.conn().otherSessions(), QStringList{listed});
    }
};

QTEST_GUILESS_MAIN(TstServerSessions)
#include "tst_serversessions.moc"
