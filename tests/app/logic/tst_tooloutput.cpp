// The command-line tools print what they made or moved, and never the server's password: mkdb
// printed the whole connection string it was given.
#include "connection.h"
#include "dbtestsupport.h"
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestToolOutput : public QObject {
    Q_OBJECT
    // Runs a tool; its exit code, and everything it printed on both channels.
    static std::pair<int, QByteArray> run(const QString &tool, const QStringList &arguments)
    {
        QProcess p;
        p.setProgram(tool);
        p.setArguments(arguments);
        p.start();
        if (!p.waitForFinished(120000)) return {-1, "did not finish"};
        return {p.exitCode(), p.readAllStandardOutput() + p.readAllStandardError()};
    }

private Q_SLOTS:
    void passwordNeverPrinted_data()
    {
        QTest::addColumn<QString>("tool");   // mkdb, migrate
        QTest::addColumn<QString>("target"); // "new": a new database on the test server; else the string given
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::newRow("mkdb makes a server database") << "mkdb" << "new" << 0 << "created ";
        QTest::newRow("mkdb, a server that cannot be reached")
            << "mkdb" << "host=/nonexistent-cs-folder dbname=shop password=Sesame-Pw1 connect_timeout=2" << 1 << "mkdb: ";
        QTest::newRow("mkdb, a string the engine cannot read")
            << "mkdb" << "host=/nonexistent-cs-folder password=Sesame Pw1" << 1 << "mkdb: ";
        QTest::newRow("migrate onto a server database") << "migrate" << "new" << 0 << "copied ";
        QTest::newRow("migrate, a string the engine cannot read")
            << "migrate" << "host=/nonexistent-cs-folder password=Sesame Pw1" << 1 << "migrate: ";
    }
    void passwordNeverPrinted()
    {
        QFETCH(QString, tool);
        QFETCH(QString, target);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        if (target == u"new" && serverForTests().isEmpty()) QSKIP("needs a database server (CS_TEST_DATABASE)");
        const QString name = QStringLiteral("cs_t_%1").arg(QCoreApplication::applicationPid());
        if (target == u"new") {
            QVERIFY(runOnServer(serverForTests(), QStringLiteral("CREATE DATABASE ") + name));
            target = serverForTests() + QStringLiteral(" dbname=") + name + QStringLiteral(" password=Sesame-Pw1");
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("QTXData1.mdb"));
        QVERIFY(createDatabase(file));
        const auto [code, printed] = tool == u"mkdb" ? run(QStringLiteral(CS_MKDB), {target})
                                                     : run(QStringLiteral(CS_MIGRATE), {file, target});
        if (target.contains(name)) runOnServer(serverForTests(), QStringLiteral("DROP DATABASE ") + name + QStringLiteral(" WITH (FORCE)"));
        QCOMPARE(code, exitCode);
        QVERIFY2(printed.contains(says.toUtf8()), printed.constData());
        QVERIFY2(!printed.contains("Sesame") && !printed.contains("Pw1"), printed.constData());
    }
};

QTEST_GUILESS_MAIN(TestToolOutput)
#include "tst_tooloutput.moc"
