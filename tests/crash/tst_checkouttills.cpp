// Two tills checking out at once on one database, each a process of its own over the same goods
// and members, and the same with one till killed again and again in the middle of its
// checkouts while the other carries on: every slip posted whole or not at all under a number
// used once, each article's stock its start less what the audited slips sold, each member's
// points and spending exact, every checkout the server turned back posted when the till tried
// again.
#include "dbtestsupport.h"
#include "salespostings.h"
#include "workload.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
const QDate kFirstDay(2026, 5, 1);

// One till: `count` checkouts (until killed when 0) of slips numbered from 1 on its own day, each
// with one to three lines of the shared goods, for a member or the walk-in customer. A checkout
// the database turned back (busy, a conflict broken) is tried again, as the operator would.
// Prints "posted N again M slowest S ms" and ends 0 when every checkout was posted.
int till(const QString &database, const QDate &day, int count, quint64 seed)
{
    Connection c;
    QString why;
    if (!c.open(database, &why, false)) {
        std::fprintf(stderr, "till cannot open: %s\n", qPrintable(why));
        return 3;
    }
    workload::Rng rng(seed);
    const QString stem = QStringLiteral("XS") + day.toString(QStringLiteral("yyyyMMdd"));
    int posted = 0, again = 0;
    qint64 slowest = 0;
    for (int i = 1; count == 0 || i <= count; ++i) {
        const QString dh = stem + QString::number(i).rightJustified(4, u'0');
        workload::addCounterLines(c, dh, rng);
        const bool member = std::uniform_int_distribution<int>(0, 2)(rng) != 0;
        const sales::Slip slip{dh, day.toString(Qt::ISODate), QStringLiteral("张三"),
                               member ? QStringLiteral("0001") : QStringLiteral("0000"),
                               member ? QStringLiteral("王五") : QStringLiteral("散客"), QString(), QStringLiteral("系统管理员"), {}};
        for (int attempt = 0;; ++attempt) {
            QElapsedTimer t;
            t.start();
            try {
                const sales::CheckoutResult r = sales::checkout(c, slip, sales::Mode::New, Decimal::fromInt(100000), day);
                if (r.refused()) {
                    std::fprintf(stderr, "till: %s refused: %s\n", qPrintable(dh), qPrintable(r.refusal));
                    return 4;
                }
                slowest = std::max(slowest, t.elapsed());
                ++posted;
                break;
            } catch (const DbError &e) {
                if (attempt == 20) {
                    std::fprintf(stderr, "till: %s never posted: %s\n", qPrintable(dh), qPrintable(e.text()));
                    return 4;
                }
                ++again;
            }
        }
    }
    std::printf("posted %d again %d slowest %lld ms\n", posted, again, static_cast<long long>(slowest));
    return 0;
}

// A till as a child process of this test program.
pid_t startTill(const QString &database, const QDate &day, int count, quint64 seed)
{
    const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit(), db = database.toLocal8Bit(),
                     d = day.toString(Qt::ISODate).toLatin1(), n = QByteArray::number(count), s = QByteArray::number(seed);
    const pid_t pid = fork();
    if (pid == 0) {
        execl(self.constData(), self.constData(), "--till", db.constData(), d.constData(), n.constData(), s.constData(),
              nullptr);
        _exit(5);
    }
    return pid;
}

int exitCode(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Checkouts each till makes: many on a server, fewer on the file, where a posting holds the
// whole file anyway.
int checkoutsEach() { return serverForTests().isEmpty() ? 100 : 500; }

// The books after the tills: every number once, every audited slip whole, stock, points and
// spending as the audited slips say.
void booksAgree(Connection &c, const workload::Start &start)
{
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) - count(DISTINCT dh) FROM xsglz")).toInt(), 0);
    QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM xsglz WHERE shbj<>?"), params(sales::audited())).toInt(), 0);
    QCOMPARE(workload::invariants(c, start), QStringList{});
}

int slipsOn(Connection &c, const QDate &day)
{
    return c.scalar(QStringLiteral("SELECT count(*) FROM xsglz WHERE rq=?"), params(day.toString(Qt::ISODate))).toInt();
}
}

class TstCheckoutTills : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoTillsAtOnce()
    {
        TempDb db;
        workload::setUp(db.conn());
        const workload::Start start = workload::startOf(db.conn());
        const int each = checkoutsEach();
        const pid_t a = startTill(db.path(), kFirstDay, each, 1), b = startTill(db.path(), kFirstDay.addDays(1), each, 2);
        QCOMPARE(exitCode(a), 0);
        QCOMPARE(exitCode(b), 0);
        QCOMPARE(slipsOn(db.conn(), kFirstDay), each);
        QCOMPARE(slipsOn(db.conn(), kFirstDay.addDays(1)), each);
        booksAgree(db.conn(), start);
    }

    // One till killed at random moments, several times, each time started again on a day of its
    // own; the other posts all its checkouts meanwhile.
    void oneTillKilled()
    {
        TempDb db;
        workload::setUp(db.conn());
        const workload::Start start = workload::startOf(db.conn());
        const int each = checkoutsEach();
        const pid_t steady = startTill(db.path(), kFirstDay, each, 3);
        workload::Rng rng(std::random_device{}());
        const int kills = 8;
        for (int k = 0; k < kills; ++k) {
            const pid_t victim = startTill(db.path(), kFirstDay.addDays(1 + k), 0, 100 + quint64(k));
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(150, 600)(rng)));
            kill(victim, SIGKILL);
            int status = 0;
            waitpid(victim, &status, 0);
            QVERIFY2(WIFSIGNALED(status), "the till to be killed ended by itself");
        }
        QCOMPARE(exitCode(steady), 0);
        QCOMPARE(slipsOn(db.conn(), kFirstDay), each);
        // The killed till got checkouts in between its ends, else the kills proved nothing.
        QVERIFY(db.conn().scalar(QStringLiteral("SELECT count(*) FROM xsglz WHERE rq>?"),
                                 params(kFirstDay.toString(Qt::ISODate))).toInt() > 0);
        booksAgree(db.conn(), start);
    }
};

int main(int argc, char **argv)
{
    if (argc == 6 && qstrcmp(argv[1], "--till") == 0) {
        QCoreApplication app(argc, argv);
        return till(QString::fromLocal8Bit(argv[2]), QDate::fromString(QString::fromLatin1(argv[3]), Qt::ISODate),
                    atoi(argv[4]), QByteArray(argv[5]).toULongLong());
    }
    QCoreApplication app(argc, argv);
    TstCheckoutTills tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_checkouttills.moc"
