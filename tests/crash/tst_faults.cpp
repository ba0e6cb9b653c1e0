// Resource faults during a checkout: the file may not grow (a full disk, a file-size limit) or
// another program holds the database. Nothing is half-written, the operator is told in the
// system's words with the engine's text as detail, and the retry posts the sale exactly once.
#include "dbtestsupport.h"
#include "salespostings.h"
#include "workload.h"
#include <QDir>
#include <QFile>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const QDate kDay(2026, 3, 10);
const QString kSlip = QStringLiteral("XS202603100001");
sales::Slip slip()
{
    return {kSlip, QStringLiteral("2026-03-10"), QStringLiteral("张三"), QStringLiteral("0001"), QStringLiteral("王五"), QString(),
            QStringLiteral("系统管理员"), {}};
}

// A shop with a sale of twenty lines at the counter, not yet saved.
QString prepare(const QString &dir, workload::Start *start)
{
    const QString path = QDir(dir).filePath(QStringLiteral("QTXData1.mdb"));
    if (!createDatabase(path)) return {};
    Connection c;
    if (!c.open(path)) return {};
    workload::setUp(c);
    *start = workload::startOf(c);
    for (int i = 0; i < 20; ++i) seed::slipLine(c, kSlip, {"6901", "可乐 500ml", "瓶", "1", "9.99", "5"});
    c.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return path;
}

// The sale posted once: one audited slip with its twenty details, the books agreeing.
void postedOnce(Connection &c, const workload::Start &start)
{
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM xsglz WHERE dh=? AND shbj='已审核'"), params(kSlip)).toInt(), 1);
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM xsfx WHERE dh=?"), params(kSlip)).toInt(), 20);
    QCOMPARE(workload::invariants(c, start), QStringList{});
}
}

class TstFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The file-size limit reached while the checkout writes: in a child, whose limit is its own.
    void fileSizeLimitDuringCheckout()
    {
        QTemporaryDir dir;
        workload::Start start;
        const QString path = prepare(dir.path(), &start);
        QVERIFY(!path.isEmpty());
        int fds[2];
        QVERIFY(pipe(fds) == 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            auto report = [&](const QString &line) {
                const QByteArray b = line.toUtf8() + '\n';
                (void)!write(fds[1], b.constData(), size_t(b.size()));
            };
            signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of ending the program
            Connection c;
            if (!c.open(path)) _exit(3);
            const QString before = workload::dump(c);
            rlimit lim{};
            getrlimit(RLIMIT_FSIZE, &lim);
            const rlim_t unlimited = lim.rlim_cur;
            lim.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &lim);
            try {
                sales::checkout(c, slip(), sales::Mode::New, Decimal::fromInt(500), kDay);
                report(QStringLiteral("posted despite the limit"));
            } catch (const DbError &e) {
                report(QStringLiteral("refused|") + e.operatorText() + u'|' + e.text());
            }
            lim.rlim_cur = unlimited;
            setrlimit(RLIMIT_FSIZE, &lim);
            report(QStringLiteral("open transaction|%1").arg(c.inTransaction()));
            report(QStringLiteral("unchanged|%1").arg(workload::dump(c) == before));
            try {
                const auto r = sales::checkout(c, slip(), sales::Mode::New, Decimal::fromInt(500), kDay);
                report(QStringLiteral("retry|") + (r.refused() ? r.refusal : QStringLiteral("posted")));
            } catch (const DbError &e) {
                report(QStringLiteral("retry|") + e.text());
            }
            _exit(0);
        }
        close(fds[1]);
        QByteArray out;
        char buf[4096];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, n);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        const QStringList refused = lines[0].split(u'|');
        QCOMPARE(refused.value(0), QStringLiteral("refused"));
        QVERIFY2(refused.value(1).contains(QStringLiteral("本次操作没有保存")), qPrintable(lines[0]));
        QVERIFY(!refused.value(2).isEmpty());
        QCOMPARE(lines[1], QStringLiteral("open transaction|0"));
        QCOMPARE(lines[2], QStringLiteral("unchanged|1"));
        QCOMPARE(lines[3], QStringLiteral("retry|posted"));
        Connection c;
        QVERIFY(c.open(path));
        postedOnce(c, start);
    }

    // Another program holding the database: the checkout waits a moment, then is refused with
    // the locked-database wording; once the other lets go, the retry posts once.
    void lockedByAnotherConnection()
    {
        QTemporaryDir dir;
        workload::Start start;
        const QString path = prepare(dir.path(), &start);
        QVERIFY(!path.isEmpty());
        Connection other, c;
        QVERIFY(other.open(path));
        QVERIFY(c.open(path));
        const QString before = workload::dump(c);
        other.exec(QStringLiteral("BEGIN IMMEDIATE"));
        other.exec(QStringLiteral("UPDATE danwei SET bz1='正在使用'"));
        QString wording, shown;
        try {
            sales::checkout(c, slip(), sales::Mode::New, Decimal::fromInt(500), kDay);
        } catch (const DbError &e) {
            wording = e.operatorText();
            shown = e.shownText();
        }
        QVERIFY2(wording.startsWith(QStringLiteral("数据库正被其他程序使用（已锁定）")), qPrintable(wording));
        QVERIFY2(shown.startsWith(wording) && shown.endsWith(QStringLiteral("database is locked")), qPrintable(shown));
        QVERIFY(!c.inTransaction());
        QCOMPARE(workload::dump(c), before);
        other.exec(QStringLiteral("ROLLBACK"));
        QVERIFY(!sales::checkout(c, slip(), sales::Mode::New, Decimal::fromInt(500), kDay).refused());
        postedOnce(c, start);
    }

    // A handler that kept only the engine's text still tells the operator in the system's words.
    void engineTextsWorded_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("wording");
        QTest::newRow("locked") << "database is locked" << "数据库正被其他程序使用（已锁定）";
        QTest::newRow("table locked") << "database table is locked" << "数据库正被其他程序使用（已锁定）";
        QTest::newRow("disk full") << "database or disk is full" << "磁盘空间已满";
        QTest::newRow("read-only") << "attempt to write a readonly database" << "数据库文件只读";
        QTest::newRow("damaged") << "database disk image is malformed" << "数据库文件已损坏";
        QTest::newRow("not a database") << "file is not a database" << "数据库文件已损坏";
        QTest::newRow("i/o") << "disk I/O error" << "读写数据库文件出错";
        QTest::newRow("this program's own") << "模拟的数据库故障" << "";
        QTest::newRow("a statement's fault") << "no such column: x" << "";
    }
    void engineTextsWorded()
    {
        QFETCH(QString, engine);
        QFETCH(QString, wording);
        const QString text = DbError::operatorTextOf(engine);
        QVERIFY2(wording.isEmpty() ? text.isEmpty() : text.startsWith(wording), qPrintable(text));
        const QString shown = DbError::shownText(text, engine);
        QVERIFY(shown.endsWith(engine));
        QCOMPARE(shown == engine, wording.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstFaults)
#include "tst_faults.moc"
