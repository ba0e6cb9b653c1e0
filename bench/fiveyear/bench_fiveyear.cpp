// A shop after five years (made here once per run, not stored): 2,000,000 sales lines on
// 490,000 slips, 300,000 purchase lines, 100,000 receivables, 50,000 goods and 20,000 members.
// The program's start on it (the data module opening the file as at start-up, up to the login)
// beside the same start on an empty database; the sales details queried over all dates into the
// list's dataset beside the engine stepping the same statement; a title sort over all rows by
// the date, by the barcode and by the goods' name (the collation). Wall-clock time; the peak
// resident memory of the process at the end.
#include "benchdata.h"
#include "dm1.h"
#include "fiveyearshop.h"
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {
using fiveyear::shop;

// The start up to the login: the data module claims and opens the file as the program's start does.
void startOn(benchmark::State &state, const QString &path)
{
    for (auto _ : state) {
        TDM1 dm;
        QString why;
        if (!dm.openDatabase(path, &why, true)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            std::abort();
        }
    }
}
void BM_Start_FiveYears(benchmark::State &state) { startOn(state, shop().path); }
void BM_Start_EmptyDatabase(benchmark::State &state) { startOn(state, shop().empty); }

const char *kDetails = "SELECT * FROM xsfx ORDER BY rq, id";

void BM_QueryAllSalesDetails_Program(benchmark::State &state)
{
    TDM1 dm;
    if (!dm.openDatabase(shop().path)) std::abort();
    for (auto _ : state) {
        dm.AQxsfx1->setSql(QLatin1String(kDetails));
        dm.AQxsfx1->open();
        if (dm.AQxsfx1->recordCount() != 2000000) std::abort();
        state.PauseTiming();
        dm.AQxsfx1->close();
        state.ResumeTiming();
    }
}

void BM_QueryAllSalesDetails_Engine(benchmark::State &state)
{
    Connection c;
    if (!c.open(shop().path)) std::abort();
    for (auto _ : state) benchmark::DoNotOptimize(benchdata::runWithEngine(c.handle(), kDetails, {}).rows);
}

void sortBy(benchmark::State &state, const QString &field)
{
    TDM1 dm;
    if (!dm.openDatabase(shop().path)) std::abort();
    dm.AQxsfx1->setSql(QLatin1String(kDetails));
    dm.AQxsfx1->open();
    for (auto _ : state) dm.AQxsfx1->setSort(field + QStringLiteral(" ASC"));
}
void BM_SortAllByDate(benchmark::State &state) { sortBy(state, QStringLiteral("rq")); }
void BM_SortAllByBarcode(benchmark::State &state) { sortBy(state, QStringLiteral("txm")); }
void BM_SortAllByName(benchmark::State &state) { sortBy(state, QStringLiteral("ppgg")); }
} // namespace

BENCHMARK(BM_Start_FiveYears)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Start_EmptyDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_QueryAllSalesDetails_Program)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_QueryAllSalesDetails_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SortAllByDate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SortAllByBarcode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SortAllByName)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    std::printf("peak resident memory: %ld MB\n", u.ru_maxrss / 1024);
    return 0;
}
