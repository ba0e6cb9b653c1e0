// The counter on a database server beside the same on the database file, in the same run, on a
// shop of 20,000 goods and 2,000 members: a barcode scanned into the counter's slip (goods looked
// up, line saved, totals), the checkout posting of a 50-line slip, and two and four tills
// checking out 50-line slips at once, each on its own connection (checkouts per second over
// the whole run, the slowest and the mean checkout), with the round trips of a checkout and the
// ratios of the server to the file at the end.
//
// The server is the one CS_BENCH_DATABASE names (a connection string; a database of its own is
// made there and dropped afterwards), or else a throw-away server this program starts and stops.
#include "benchdata.h"
#include "benchserver.h"
#include "counterslip.h"
#include "salespostings.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

namespace {
constexpr int kGoods = 20000, kMembers = 2000, kSlipLines = 50, kCheckoutsPerTill = 25;

QString iso(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Where a shop's database is: a file in a folder of its own, or a database on the server.
struct Shop {
    QString database;
    std::atomic<int> nextSlip{0};

    // Slip numbers no till repeats: 9,000 a day over as many days as it takes.
    QString newNumber()
    {
        const int n = nextSlip++;
        return QStringLiteral("XS") + QDate(2026, 1, 1).addDays(n / 9000).toString(QStringLiteral("yyyyMMdd"))
            + QString::number(n % 9000 + 1).rightJustified(4, u'0');
    }
};

void fill(const QString &database)
{
    Connection c;
    QString why;
    if (!c.open(database, &why, false)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(database), qPrintable(why));
        std::exit(2);
    }
    Connection::Transaction t(c);
    c.exec(QStringLiteral("INSERT INTO dj (dj, zk) VALUES ('普通会员', 9000)"));
    benchdata::fillGoods(c, kGoods);
    benchdata::fillMembers(c, kMembers);
    t.commit();
    c.exec(QStringLiteral("ANALYZE"));
}

std::unique_ptr<Connection> openTill(const Shop &shop)
{
    auto c = std::make_unique<Connection>();
    QString why;
    if (!c->open(shop.database, &why, false)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(shop.database), qPrintable(why));
        std::exit(2);
    }
    return c;
}

// Fifty lines of a new slip, as the counter writes them.
QString prepareSlip(Shop &shop, Connection &c, std::mt19937 &rnd)
{
    const QString dh = shop.newNumber();
    benchdata::writeSlipLines(c, dh, rnd, kGoods, kSlipLines, benchdata::goodsUnit);
    return dh;
}

sales::Slip slipOf(const QString &dh, int member)
{
    return {dh, iso(QDate::currentDate()), QStringLiteral("张三"), benchdata::card(member),
            QStringLiteral("会员%1").arg(member), QString(), QStringLiteral("系统管理员")};
}

// ---- scanning ------------------------------------------------------------------------------

// A barcode scanned: the goods looked up and the line saved with the slip's totals; the slip
// is started again every 50 lines so that it stays the size of a real one.
void BM_Scan(benchmark::State &state, Shop *shop)
{
    auto c = openTill(*shop);
    sales::CounterSlip slip(*c);
    slip.startNew(QDate::currentDate());
    std::mt19937 rnd(11);
    int lines = 0;
    for (auto _ : state) {
        slip.setBarcode(benchdata::barcode(int(rnd() % kGoods)));
        benchmark::DoNotOptimize(slip.addLine());
        if (++lines % 50 == 0) {
            state.PauseTiming();
            slip.discardUnsaved();
            state.ResumeTiming();
        }
    }
    slip.discardUnsaved();
}

// ---- checkout ------------------------------------------------------------------------------

// What each shop's runs measured, for the ratios of the server to the file printed at the end.
struct Figures {
    double checkoutMs = 0, slowestMs[5] = {};
    quint64 trips = 0;
};
std::mutex figuresLock;
std::map<std::string, Figures> figures;

void BM_Checkout(benchmark::State &state, Shop *shop, std::string name)
{
    auto c = openTill(*shop);
    std::mt19937 rnd(17);
    quint64 trips = 0;
    double ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const sales::Slip s = slipOf(prepareSlip(*shop, *c, rnd), 42);
        const quint64 before = c->roundTrips();
        QElapsedTimer one;
        one.start();
        state.ResumeTiming();
        const auto r = sales::checkout(*c, s, sales::Mode::New, Decimal::fromInt(70), QDate::currentDate());
        state.PauseTiming();
        ms += double(one.nsecsElapsed()) / 1e6;
        trips = c->roundTrips() - before; // the last one's: the statements known by then
        state.ResumeTiming();
        if (r.refused()) state.SkipWithError("checkout refused");
        benchmark::DoNotOptimize(r.due);
    }
    state.counters["round_trips"] = double(trips);
    std::lock_guard<std::mutex> lock(figuresLock);
    figures[name].checkoutMs = ms / double(state.iterations());
    figures[name].trips = trips;
}

// Tills checking out at once: each writes its slip's lines (as its scanner would), then checks
// out, 25 times, most slips for the walk-in customer (one member row shared by every till).
void BM_Tills(benchmark::State &state, Shop *shop, int tills, std::string name)
{
    std::vector<std::unique_ptr<Connection>> conns;
    for (int t = 0; t < tills; ++t) conns.push_back(openTill(*shop));
    double slowest = 0, total = 0, wall = 0;
    long checkouts = 0;
    std::atomic<int> failures{0};
    for (auto _ : state) {
        std::mutex m;
        QElapsedTimer clock;
        clock.start();
        std::vector<std::thread> running;
        for (int t = 0; t < tills; ++t) {
            running.emplace_back([&, t] {
                Connection &c = *conns[size_t(t)];
                std::mt19937 rnd(100 + unsigned(t));
                double mine = 0, sum = 0;
                for (int i = 0; i < kCheckoutsPerTill; ++i) {
                    const sales::Slip s = slipOf(prepareSlip(*shop, c, rnd), i % 4 == 0 ? int(rnd() % kMembers) : 0);
                    QElapsedTimer one;
                    one.start();
                    try {
                        if (sales::checkout(c, s, sales::Mode::New, Decimal::fromInt(100000), QDate::currentDate()).refused())
                            ++failures;
                    } catch (const DbError &) {
                        ++failures;
                    }
                    const double ms = double(one.nsecsElapsed()) / 1e6;
                    mine = std::max(mine, ms);
                    sum += ms;
                }
                std::lock_guard<std::mutex> lock(m);
                slowest = std::max(slowest, mine);
                total += sum;
            });
        }
        for (std::thread &r : running) r.join();
        wall += double(clock.nsecsElapsed()) / 1e9;
        checkouts += long(tills) * kCheckoutsPerTill;
    }
    if (failures) state.SkipWithError("a checkout was refused");
    state.counters["checkouts_per_s"] = double(checkouts) / wall;
    state.counters["slowest_ms"] = slowest;
    state.counters["mean_ms"] = total / double(checkouts);
    std::lock_guard<std::mutex> lock(figuresLock);
    figures[name].slowestMs[tills] = slowest;
}

// The server beside the file, each figure of this run as a ratio.
void printRatios()
{
    const auto file = figures.find("file"), server = figures.find("server");
    if (file == figures.end() || server == figures.end() || file->second.checkoutMs <= 0) return;
    const Figures &f = file->second, &s = server->second;
    std::printf("Checkout50  file %.2f ms (%llu statements), server %.2f ms (%llu round trips): server/file %.2f\n",
                f.checkoutMs, static_cast<unsigned long long>(f.trips), s.checkoutMs,
                static_cast<unsigned long long>(s.trips), s.checkoutMs / f.checkoutMs);
    for (int tills : {2, 4})
        if (f.slowestMs[tills] > 0)
            std::printf("Tills/%d slowest checkout  file %.1f ms, server %.1f ms: server/file %.2f\n", tills,
                        f.slowestMs[tills], s.slowestMs[tills], s.slowestMs[tills] / f.slowestMs[tills]);
}

// ---- a restart of the server -----------------------------------------------------------------

// A till that has been selling when the server is restarted (the throw-away server only): how
// long the restart took, and when the till's next checkout went through, counted from the start
// of the restart and from the server being back.
void restartWhileSelling(Shop &shop, const QString &cluster)
{
    auto c = openTill(shop);
    std::mt19937 rnd(23);
    auto sell = [&] {
        const sales::Slip s = slipOf(prepareSlip(shop, *c, rnd), 42);
        return !sales::checkout(*c, s, sales::Mode::New, Decimal::fromInt(70), QDate::currentDate()).refused();
    };
    if (!sell()) return;
    QElapsedTimer clock;
    clock.start();
    if (QProcess::execute(QStringLiteral(CS_PGCLUSTER), {QStringLiteral("restart"), cluster}) != 0) return;
    const double restarted = double(clock.nsecsElapsed()) / 1e6;
    QElapsedTimer after;
    after.start();
    bool sold = false;
    try {
        sold = sell();
    } catch (const DbError &e) {
        std::fprintf(stderr, "checkout after the restart failed: %s\n", qPrintable(e.text()));
    }
    std::printf("RestartWhileSelling/server  restart %.0f ms, selling again %.0f ms after the restart began "
                "(first checkout, with the new connection, %.1f ms)%s\n",
                restarted, double(clock.nsecsElapsed()) / 1e6, double(after.nsecsElapsed()) / 1e6, sold ? "" : " FAILED");
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    Shop file, server;
    file.database = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
    if (!createDatabase(file.database)) return 2;
    fill(file.database);
    benchdata::Server pg;
    const bool onServer = pg.start();
    if (onServer) {
        server.database = pg.database();
        fill(server.database);
    } else {
        std::fprintf(stderr, "no database server: the file alone is measured\n");
    }
    for (auto [name, shop] : {std::pair<const char *, Shop *>{"file", &file}, {"server", &server}}) {
        if (shop == &server && !onServer) continue;
        const std::string n(name);
        benchmark::RegisterBenchmark(("Scan/" + n).c_str(), BM_Scan, shop)->Unit(benchmark::kMicrosecond)->Iterations(2000);
        benchmark::RegisterBenchmark(("Checkout50/" + n).c_str(), BM_Checkout, shop, n)->Unit(benchmark::kMillisecond)->Iterations(50);
        for (int tills : {2, 4})
            benchmark::RegisterBenchmark(("Tills/" + n + "/" + std::to_string(tills)).c_str(), BM_Tills, shop, tills, n)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(2)
                ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    if (onServer && !pg.cluster.isEmpty()) restartWhileSelling(server, pg.cluster);
    if (onServer) pg.stop();
    return 0;
}
