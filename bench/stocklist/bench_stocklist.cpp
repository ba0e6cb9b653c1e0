// The stock list on 100,000 goods in 50 categories: opening it (every goods row in entry order
// with the totals of quantity and amount) and a click on a category of 2,000 goods in its tree,
// each against the engine's own interface running the same statements in the same run and
// keeping the same values in memory.
#include "../common/benchdata.h"
#include "dm1.h"
#include "goodstree.h"
#include "kcfx1.h"
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {
constexpr int kGoods = 100000;
const char *kCategory = "类别7"; // every 50th article

struct Fixture {
    QTemporaryDir dir;
    TDM1 dm;
    Fixture()
    {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        createDatabase(path);
        dm.openDatabase(path);
        DM1 = &dm;
        Connection &c = dm.ADOC1;
        Connection::Transaction t(c);
        benchdata::fillGoods(c, kGoods);
        for (int i = 0; i < 50; ++i) c.exec(QStringLiteral("INSERT INTO lb (lb) VALUES (?)"), params(QStringLiteral("类别%1").arg(i)));
        t.commit();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

using benchdata::Copied;
using benchdata::runWithEngine;

int columnIndex(sqlite3 *db, const char *name)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM sp", -1, &st, nullptr);
    int found = -1;
    for (int c = 0; c < sqlite3_column_count(st); ++c)
        if (std::string(sqlite3_column_name(st, c)) == name) found = c;
    sqlite3_finalize(st);
    return found;
}

// ---- opening: the totals and every goods row in entry order
void BM_OpenStockList_Screen(benchmark::State &state)
{
    fixture();
    TFkcfx1 list;
    for (auto _ : state) {
        list.fill();
        benchmark::DoNotOptimize(list.model()->rowCount());
    }
    state.counters["rows"] = list.model()->rowCount();
}

void BM_OpenStockList_Engine(benchmark::State &state)
{
    Fixture &f = fixture();
    sqlite3 *db = f.dm.ADOC1.handle();
    for (auto _ : state) {
        const Copied sums = runWithEngine(db, "SELECT sum(kcsl),sum(kcje) FROM sp", {});
        const Copied r = runWithEngine(db, "SELECT * FROM sp\norder by id", {});
        benchmark::DoNotOptimize(sums.numbers.data());
        benchmark::DoNotOptimize(r.rows);
    }
}

// ---- a click on one category of the tree: its goods and their totals
void BM_TreeClick_Screen(benchmark::State &state)
{
    fixture();
    TFkcfx1 list;
    QTreeWidgetItem *node = list.tree()->node(QString::fromUtf8(kCategory));
    for (auto _ : state) {
        list.tree()->filterBy(node);
        benchmark::DoNotOptimize(list.model()->rowCount());
    }
    state.counters["rows"] = list.model()->rowCount();
}

void BM_TreeClick_Engine(benchmark::State &state)
{
    Fixture &f = fixture();
    sqlite3 *db = f.dm.ADOC1.handle();
    const int kcsl = columnIndex(db, "kcsl"), kcje = columnIndex(db, "kcje");
    long rows = 0;
    for (auto _ : state) {
        const Copied r = runWithEngine(db, "select * from sp\nwhere lb=:f0", {kCategory}, kcsl, kcje);
        rows = r.rows;
        benchmark::DoNotOptimize(r.sumAmount);
    }
    state.counters["rows"] = double(rows);
}
}

BENCHMARK(BM_OpenStockList_Screen)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenStockList_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TreeClick_Screen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeClick_Engine)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
