// Moves a shop's database file onto a database server, one way:
//   migrate <QTXData1.mdb> <connection string>
// The server database must be empty or new (only its first rows); the file is only read. Prints
// each table's rows and whether its row count and money sums are equal on both sides afterwards.
// Nothing it prints shows the server's password (a password file or PGPASSWORD keeps it off the
// command line: see README).
#include "migrate.h"
#include "serversetting.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: migrate <QTXData1.mdb> <connection string>\n");
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    int lastPercent = -1;
    const QString server = QString::fromLocal8Bit(argv[2]);
    const auto out = maintenance::migrateFileToServer(
        QString::fromLocal8Bit(argv[1]), server, [&](qint64 done, qint64 total) {
            const int percent = total ? int(done * 100 / total) : 100;
            if (percent / 10 != lastPercent / 10) std::fprintf(stderr, "%d%%\n", percent);
            lastPercent = percent;
            return true;
        });
    for (const auto &t : out.tables) {
        const QByteArray verdict = t.equal() ? QByteArray("equal") : "different " + t.unequalSums.join(u',').toUtf8();
        std::printf("%-10s %10lld %10lld %s\n", t.table.toUtf8().constData(), static_cast<long long>(t.fileRows),
                    static_cast<long long>(t.serverRows), verdict.constData());
    }
    if (!out.ok) {
        std::fprintf(stderr, "migrate: %s\n", app::withoutPassword(out.reason, server).toUtf8().constData());
        return 1;
    }
    std::printf("copied %lld rows in %.1f s; %zu tables' row counts and %d sums equal\n", static_cast<long long>(out.rows),
                clock.elapsed() / 1000.0, out.tables.size(), out.sums);
    return 0;
}
