// Kills a program in the middle of its postings, again and again, and checks the books after
// every kill. A child runs the shop's postings in a loop on one database file and tells through
// a pipe when a posting begins ('B') and when it has returned ('E'); the parent kills it with
// SIGKILL at a random moment or just after a posting began, reopens the file and checks the
// invariants, then starts the next child on the same file.
//
//   crashtest [kills] [seed]     50 kills unless told; prints the figures; exit 1 on a violation
#include "salespostings.h"
#include "workload.h"
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
// The child: postings until it is killed.
[[noreturn]] void child(const QString &path, int fd, quint64 seed)
{
    Connection c;
    QString why;
    if (!c.open(path, &why)) {
        std::fprintf(stderr, "child cannot open: %s\n", qPrintable(why));
        _exit(3);
    }
    // The counter starting again drops the lines an interrupted sale left unsaved.
    sales::discardUnsaved(c);
    workload::Rng rng(seed);
    const char b = 'B', e = 'E';
    for (;;) {
        try {
            workload::step(c, rng, [&] { (void)!write(fd, &b, 1); }, [&] { (void)!write(fd, &e, 1); });
        } catch (const DbError &err) {
            std::fprintf(stderr, "child: %s\n", qPrintable(err.text()));
            _exit(4);
        }
    }
}

// Reads what the pipe holds without waiting; the last byte read, or 0.
char drain(int fd, long *postings)
{
    char last = 0, buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
        for (ssize_t i = 0; i < n; ++i)
            if (buf[i] == 'E') ++*postings;
        last = buf[n - 1];
    }
    return last;
}
}

int main(int argc, char **argv)
{
    if (argc >= 5 && QByteArray(argv[1]) == "--child") {
        QCoreApplication app(argc, argv);
        child(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), QByteArray(argv[4]).toULongLong());
    }
    QCoreApplication app(argc, argv);
    const int kills = argc > 1 ? atoi(argv[1]) : 50;
    const quint64 seed = argc > 2 ? QByteArray(argv[2]).toULongLong()
                                  : quint64(std::chrono::steady_clock::now().time_since_epoch().count());
    std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
    QString why;
    if (!createDatabase(path, &why)) {
        std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(why));
        return 2;
    }
    workload::Start start;
    {
        Connection c;
        if (!c.open(path, &why)) return 2;
        workload::setUp(c);
        start = workload::startOf(c);
    }
    workload::Rng rng(seed);
    long inside = 0, postings = 0, violations = 0, childFailures = 0;
    for (int k = 0; k < kills; ++k) {
        int fds[2];
        if (pipe(fds) != 0) return 2;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const QByteArray fd = QByteArray::number(fds[1]), s = QByteArray::number(seed + quint64(k) + 1);
            execl(argv[0], argv[0], "--child", path.toLocal8Bit().constData(), fd.constData(), s.constData(), nullptr);
            _exit(5);
        }
        close(fds[1]);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        // Half the kills at a random moment (also while starting or between postings), half just
        // after a posting began, at a random point inside it.
        if (k % 2 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(5000, 120000)(rng)));
        } else {
            // Let a few postings pass first, then kill just after the next one begins.
            const int skip = std::uniform_int_distribution<int>(0, 20)(rng);
            int begun = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (begun <= skip && std::chrono::steady_clock::now() < deadline) {
                pollfd p{fds[0], POLLIN, 0};
                if (poll(&p, 1, 100) <= 0) continue;
                char buf[256];
                const ssize_t n = read(fds[0], buf, sizeof buf);
                for (ssize_t i = 0; i < n; ++i) {
                    if (buf[i] == 'B') ++begun;
                    if (buf[i] == 'E') ++postings;
                }
                if (n == 0) break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 150)(rng)));
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
            ++childFailures;
            std::fprintf(stderr, "kill %d: the child ended by itself (status %d)\n", k, status);
        }
        if (drain(fds[0], &postings) == 'B') ++inside;
        close(fds[0]);

        Connection c;
        if (!c.open(path, &why)) {
            ++violations;
            std::fprintf(stderr, "kill %d: the file does not open: %s\n", k, qPrintable(why));
            break;
        }
        const QStringList bad = workload::invariants(c, start);
        for (const QString &b : bad) std::fprintf(stderr, "kill %d: %s\n", k, qPrintable(b));
        violations += bad.size();
        if (!bad.isEmpty()) break;
    }
    std::printf("kills %d, inside a posting %ld, postings completed %ld, violations %ld, children that failed %ld\n",
                kills, inside, postings, violations, childFailures);
    return violations == 0 && childFailures == 0 ? 0 : 1;
}
