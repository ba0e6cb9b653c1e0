// The sales statistics in its three groupings and the employee commission on a shop of 100,000
// goods and 1,000,000 posted sales lines: each run as the window runs it (the statement into the
// shared dataset, then the totals walked from the result) beside the same statement stepped
// through the engine's own interface, reading every row and summing the same totals, in the same
// run on the same database file.
#include "benchdata.h"
#include "dataset.h"
#include "dm1.h"
#include "statistics.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>
#include <sqlite3.h>

namespace {
constexpr int kGoods = 100000, kDetails = 1000000, kMembers = 20000, kSalespeople = 12, kDays = 500;

void run(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        fprintf(stderr, "%s: %s\n", sql, err);
        sqlite3_free(err);
        std::abort();
    }
}
void text(sqlite3_stmt *st, int i, const QByteArray &t) { sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT); }

struct Shop {
    QTemporaryDir dir;
    TDM1 dm;
    // CS_BENCH_DB names a file to keep the shop in: made there the first time, reused after.
    Shop()
    {
        const QString kept = qEnvironmentVariable("CS_BENCH_DB");
        const QString path = kept.isEmpty() ? QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb")) : kept;
        const bool reuse = !kept.isEmpty() && QFile::exists(kept);
        if (!reuse) createDatabase(path);
        dm.openDatabase(path);
        DM1 = &dm;
        if (reuse) return;
        Connection &c = dm.ADOC1;
        sqlite3 *db = c.handle();
        run(db, "BEGIN");
        benchdata::fillGoods(c, kGoods);
        // Commission: 0.5 a unit on every third article, 2% of the amount on the others.
        run(db, "UPDATE sp SET slt=CASE WHEN id%3=0 THEN 5000 ELSE 0 END, jet=CASE WHEN id%3=0 THEN 0 ELSE 200 END");
        sqlite3_stmt *x = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO xsfx (rq, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli, hybm, hymc, jsr, bz, dh) "
                           "VALUES (?, ?, ?, ?, ?, 199000, ?, 123000, ?, ?, ?, ?, ?, '', ?)",
                           -1, &x, nullptr);
        std::mt19937 rnd(7);
        const QDate start(2025, 1, 1);
        for (int i = 0; i < kDetails; ++i) {
            const int g = int(rnd() % kGoods);
            const QDate day = start.addDays(i / (kDetails / kDays));
            // One line in fifty a return; one sale in three to a walk-in customer.
            const qint64 sl = (i % 50 == 0 ? -1 : 1 + int(rnd() % 3)) * 10000;
            const qint64 je = sl / 10000 * 199000, cb = sl / 10000 * 123000;
            const int m = int(rnd() % (kMembers * 3 / 2));
            sqlite3_reset(x);
            text(x, 1, day.toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
            text(x, 2, benchdata::barcode(g).toUtf8());
            text(x, 3, QStringLiteral("商品名称规格型号%1").arg(g).toUtf8());
            text(x, 4, g % 3 ? QByteArray("瓶") : QByteArray("箱"));
            sqlite3_bind_int64(x, 5, sl);
            sqlite3_bind_int64(x, 6, je);
            sqlite3_bind_int64(x, 7, cb);
            sqlite3_bind_int64(x, 8, je - cb);
            text(x, 9, m < kMembers ? benchdata::card(m).toUtf8() : QByteArray());
            text(x, 10, m < kMembers ? QStringLiteral("会员%1").arg(m).toUtf8() : QByteArray());
            text(x, 11, QStringLiteral("业务员%1").arg(int(rnd() % kSalespeople)).toUtf8());
            text(x, 12, QStringLiteral("XS%1").arg(i / 20, 8, 10, QLatin1Char('0')).toUtf8());
            sqlite3_step(x);
        }
        sqlite3_finalize(x);
        // Some goods deleted since they were sold.
        run(db, "DELETE FROM sp WHERE id%100=0");
        run(db, "COMMIT");
        run(db, "ANALYZE");
    }
};
Shop &shop()
{
    static Shop s;
    return s;
}

statistics::Conditions conditions(statistics::Grouping g)
{
    statistics::Conditions c;
    c.grouping = g;
    return c;
}

// The window: the statement into the shared dataset, the totals walked from the result.
void statisticsWindow(benchmark::State &state, statistics::Grouping g)
{
    Dataset &ds = *shop().dm.AQxstj1;
    const statistics::Query q = statistics::salesQuery(conditions(g));
    for (auto _ : state) {
        statistics::open(ds, q);
        benchmark::DoNotOptimize(statistics::salesTotals(ds));
    }
    state.counters["rows"] = ds.recordCount();
}

// The engine: the same statement and values, every row read, the same four totals summed.
void engine(benchmark::State &state, const statistics::Query &q, int numbers)
{
    sqlite3 *db = shop().dm.ADOC1.handle();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, q.text().toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
        return;
    }
    for (const Binding &b : q.bindings) text(st, sqlite3_bind_parameter_index(st, b.name.toUtf8().constData()), b.value.toString().toUtf8());
    int rows = 0;
    for (auto _ : state) {
        sqlite3_reset(st);
        int64_t sums[4] = {0, 0, 0, 0};
        rows = 0;
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < n - numbers; ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            for (int k = 0; k < numbers; ++k) sums[k] += sqlite3_column_int64(st, n - numbers + k);
            ++rows;
        }
        benchmark::DoNotOptimize(sums);
    }
    sqlite3_finalize(st);
    state.counters["rows"] = rows;
}

void BM_GoodsWindow(benchmark::State &s) { statisticsWindow(s, statistics::Grouping::None); }
void BM_GoodsEngineApi(benchmark::State &s) { engine(s, statistics::salesQuery(conditions(statistics::Grouping::None)), 4); }
void BM_MemberWindow(benchmark::State &s) { statisticsWindow(s, statistics::Grouping::Member); }
void BM_MemberEngineApi(benchmark::State &s) { engine(s, statistics::salesQuery(conditions(statistics::Grouping::Member)), 4); }
void BM_SalespersonWindow(benchmark::State &s) { statisticsWindow(s, statistics::Grouping::Salesperson); }
void BM_SalespersonEngineApi(benchmark::State &s)
{
    engine(s, statistics::salesQuery(conditions(statistics::Grouping::Salesperson)), 4);
}
void BM_CommissionWindow(benchmark::State &state)
{
    Dataset &ds = *shop().dm.AQxstj2;
    const statistics::Query q = statistics::commissionQuery({});
    for (auto _ : state) {
        statistics::open(ds, q);
        benchmark::DoNotOptimize(statistics::commissionTotals(ds));
    }
    state.counters["rows"] = ds.recordCount();
}
void BM_CommissionEngineApi(benchmark::State &s) { engine(s, statistics::commissionQuery({}), 3); }
}

#define STAT(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(5)
STAT(BM_GoodsWindow);
STAT(BM_GoodsEngineApi);
STAT(BM_MemberWindow);
STAT(BM_MemberEngineApi);
STAT(BM_SalespersonWindow);
STAT(BM_SalespersonEngineApi);
STAT(BM_CommissionWindow);
STAT(BM_CommissionEngineApi);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    shop();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
