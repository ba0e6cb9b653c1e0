// A shop after five years (made here once per run, not stored): 2,000,000 sales lines on
// 490,000 slips, 300,000 purchase lines, 100,000 receivables, 50,000 goods and 20,000 members.
// The program's start on it (the data module opening the file as at start-up, up to the login)
// beside the same start on an empty database; the sales details queried over all dates into the
// list's dataset beside the engine stepping the same statement; a title sort over all rows by
// the date, by the barcode and by the goods' name (the collation). The windows the owner opens
// (sales details and slip list on today's rows, goods and member lists on all rows), the sales
// statistics in each grouping, the commission and the purchase statistics in each grouping, each
// beside the same statement with the same values stepped by the engine alone (every value
// copied out, as a client-side result keeps it); a scan into the counter and a 50-line checkout
// beside the engine's interface doing the same. Wall-clock time (the counter's in CPU as well);
// the resident memory after each of the program's runs (MB) and the peak of the process at the
// end.
#include "benchdata.h"
#include "cgtj1.h"
#include "counterbench.h"
#include "dm1.h"
#include "fiveyearshop.h"
#include "memoryuse.h"
#include "purchases.h"
#include "statistics.h"
#include "tkh1.h"
#include "tsp1.h"
#include "xsfx1.h"
#include "xsgl1.h"
#include "xstj1.h"
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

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
        state.counters["MB"] = residentMb();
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

// The data module of the windows, opened once on the five-year shop.
TDM1 &module()
{
    static TDM1 *dm = [] {
        auto *d = new TDM1;
        if (!d->openDatabase(shop().path)) std::abort();
        DM1 = d;
        return d;
    }();
    return *dm;
}

// A list window opened as the menu opens it: made, shown (it queries its dataset on show), then
// closed outside the timing. The statement it ran is what the engine runs beside it.
template <class W> void openWindow(benchmark::State &state)
{
    module();
    for (auto _ : state) {
        auto *w = new W;
        w->show();
        state.PauseTiming();
        state.counters["rows"] = w->dataset()->recordCount();
        state.counters["MB"] = residentMb();
        w->close();
        delete w;
        state.ResumeTiming();
    }
}
template <class W> QString statementOf()
{
    static QString text = [] {
        module();
        auto *w = new W;
        w->show();
        const QString t = w->dataset()->sqlLines().join(u'\n');
        w->close();
        delete w;
        return t;
    }();
    return text;
}
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
void engineRuns(benchmark::State &state, const QString &sql, const Bindings &values)
{
    Connection &c = module().ADOC1;
    long rows = 0;
    for (auto _ : state) rows = benchdata::runBound(c.handle(), sql, values).rows;
    state.counters["rows"] = double(rows);
}

void BM_OpenSalesDetails_Program(benchmark::State &s) { openWindow<TFxsfx1>(s); }
void BM_OpenSalesDetails_Engine(benchmark::State &s) { engineRuns(s, statementOf<TFxsfx1>(), {{{}, today()}}); }
void BM_OpenSlipList_Program(benchmark::State &s) { openWindow<TFxsgl1>(s); }
void BM_OpenSlipList_Engine(benchmark::State &s) { engineRuns(s, statementOf<TFxsgl1>(), {{{}, today()}}); }
void BM_OpenGoodsList_Program(benchmark::State &s) { openWindow<TFsp1>(s); }
void BM_OpenGoodsList_Engine(benchmark::State &s) { engineRuns(s, statementOf<TFsp1>(), {}); }
void BM_OpenMemberList_Program(benchmark::State &s) { openWindow<TFkh1>(s); }
void BM_OpenMemberList_Engine(benchmark::State &s) { engineRuns(s, statementOf<TFkh1>(), {}); }

// A statistics window computing over all dates as its dialog makes it (result, totals, chart).
template <class W, class Compute> void computeIn(benchmark::State &state, Compute compute)
{
    module();
    W w;
    for (auto _ : state) compute(w);
    state.counters["rows"] = w.dataset()->recordCount();
    state.counters["MB"] = residentMb();
}
void salesStatistics(benchmark::State &state, statistics::Grouping g)
{
    statistics::Conditions c;
    c.grouping = g;
    computeIn<TFxstj1>(state, [&c](TFxstj1 &w) { w.compute(c); });
}
void salesStatisticsEngine(benchmark::State &state, statistics::Grouping g)
{
    statistics::Conditions c;
    c.grouping = g;
    const statistics::Query q = statistics::salesQuery(c);
    engineRuns(state, q.text(), q.bindings);
}
void BM_SalesStatistics_Program(benchmark::State &s) { salesStatistics(s, statistics::Grouping::None); }
void BM_SalesStatistics_Engine(benchmark::State &s) { salesStatisticsEngine(s, statistics::Grouping::None); }
void BM_SalesStatisticsByMember_Program(benchmark::State &s) { salesStatistics(s, statistics::Grouping::Member); }
void BM_SalesStatisticsByMember_Engine(benchmark::State &s) { salesStatisticsEngine(s, statistics::Grouping::Member); }
void BM_SalesStatisticsBySalesperson_Program(benchmark::State &s) { salesStatistics(s, statistics::Grouping::Salesperson); }
void BM_SalesStatisticsBySalesperson_Engine(benchmark::State &s) { salesStatisticsEngine(s, statistics::Grouping::Salesperson); }

// The commission over all dates: the result into its dataset and the totals walked.
void BM_Commission_Program(benchmark::State &state)
{
    Dataset &ds = *module().AQxstj2;
    const statistics::Query q = statistics::commissionQuery({});
    for (auto _ : state) {
        statistics::open(ds, q);
        benchmark::DoNotOptimize(statistics::commissionTotals(ds));
    }
    state.counters["rows"] = ds.recordCount();
    state.counters["MB"] = residentMb();
}
void BM_Commission_Engine(benchmark::State &s)
{
    const statistics::Query q = statistics::commissionQuery({});
    engineRuns(s, q.text(), q.bindings);
}

void purchaseStatistics(benchmark::State &state, purchases::Grouping g)
{
    computeIn<TFcgtj1>(state, [g](TFcgtj1 &w) { w.compute({}, g); });
}
void purchaseStatisticsEngine(benchmark::State &state, purchases::Grouping g)
{
    const purchases::Sql q = purchases::statistics({}, g);
    engineRuns(state, q.text(), q.values);
}
void BM_PurchaseStatistics_Program(benchmark::State &s) { purchaseStatistics(s, purchases::Grouping::None); }
void BM_PurchaseStatistics_Engine(benchmark::State &s) { purchaseStatisticsEngine(s, purchases::Grouping::None); }
void BM_PurchaseStatisticsBySupplier_Program(benchmark::State &s) { purchaseStatistics(s, purchases::Grouping::Supplier); }
void BM_PurchaseStatisticsBySupplier_Engine(benchmark::State &s) { purchaseStatisticsEngine(s, purchases::Grouping::Supplier); }
void BM_PurchaseStatisticsByHandler_Program(benchmark::State &s) { purchaseStatistics(s, purchases::Grouping::Handler); }
void BM_PurchaseStatisticsByHandler_Engine(benchmark::State &s) { purchaseStatisticsEngine(s, purchases::Grouping::Handler); }

// The counter on the five-year shop: a scan, and the checkout of a 50-line slip numbered after
// the day's slips the shop already holds.
const counterbench::Shop &counterShop()
{
    static const counterbench::Shop s{&module().ADOC1, 50000, QStringLiteral("80000042"), QStringLiteral("会员42"), [] {
                                          static int next = 9000;
                                          return QStringLiteral("XS%1%2").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))).arg(++next);
                                      },
                                      benchdata::goodsUnit};
    return s;
}
void BM_Scan_Program(benchmark::State &state)
{
    static counterbench::Counter counter(counterShop());
    counterbench::scanProgram(state, counterShop(), counter);
    state.counters["MB"] = residentMb();
}
void BM_Scan_Engine(benchmark::State &state) { counterbench::scanEngine(state, counterShop()); }
void BM_Checkout50_Program(benchmark::State &state) { counterbench::checkoutProgram(state, counterShop()); }
void BM_Checkout50_Engine(benchmark::State &state) { counterbench::checkoutEngine(state, counterShop()); }

void sortBy(benchmark::State &state, const QString &field)
{
    TDM1 dm;
    if (!dm.openDatabase(shop().path)) std::abort();
    dm.AQxsfx1->setSql(QLatin1String(kDetails));
    dm.AQxsfx1->open();
    for (auto _ : state) dm.AQxsfx1->setSort(field + QStringLiteral(" ASC"));
    state.counters["MB"] = residentMb();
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
#define PAIR(name, n)                                                                                        \
    BENCHMARK(name##_Program)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(n);               \
    BENCHMARK(name##_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(n)
PAIR(BM_OpenSalesDetails, 5);
PAIR(BM_OpenSlipList, 5);
PAIR(BM_OpenGoodsList, 3);
PAIR(BM_OpenMemberList, 3);
PAIR(BM_SalesStatistics, 2);
PAIR(BM_SalesStatisticsByMember, 2);
PAIR(BM_SalesStatisticsBySalesperson, 2);
PAIR(BM_Commission, 2);
PAIR(BM_PurchaseStatistics, 2);
PAIR(BM_PurchaseStatisticsBySupplier, 2);
PAIR(BM_PurchaseStatisticsByHandler, 2);
// The counter, last: it adds slips and lines of today.
BENCHMARK(BM_Scan_Program)->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_Scan_Engine)->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_Checkout50_Program)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_Checkout50_Engine)->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("peak resident memory: %ld MB\n", peakResidentMb());
    return 0;
}
