// The goods and member look-ups of the counter and the choosers, and opening the goods list,
// on 100,000 goods and 20,000 members, each against the engine's own interface running the
// same statement in the same run and keeping the same values in memory.
#include "../common/benchdata.h"
#include "dm1.h"
#include "querydialog.h"
#include "tsp1.h"
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {
// The lookups take their index modulo this count, the same count the fixture passes to fillGoods,
// so every index stays within 0 to 99,999.
constexpr int kGoods = 100000;
constexpr int kMembers = 20000;

using benchdata::barcode;
using benchdata::card;

// Built once for the whole run. Members are destroyed in reverse order, so the data module closes
// the database before the temporary directory holding its file is removed.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    TDM1 dm;
    Fixture()
    {
        path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        createDatabase(path);
        dm.openDatabase(path);
        // The global data module pointer is set to this fixture's module. The function static in
        // fixture() keeps that module alive until the program exits.
        DM1 = &dm;
        Connection &c = dm.ADOC1;
        // All 120,000 inserts share one transaction. The commit comes before any benchmark queries
        // the tables.
        Connection::Transaction t(c);
        benchdata::fillGoods(c, kGoods);
        benchdata::fillMembers(c, kMembers);
        t.commit();
    }
};

// The fixture is a function-local static, built on the first call and shared by every benchmark.
// Each benchmark calls this before its timed loop, so the fill is never timed.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

using benchdata::Copied;
using benchdata::runWithEngine;

// ---- the barcode the counter looks up on every keystroke: exact txm
void BM_BarcodeLookup_Dataset(benchmark::State &state)
{
    Fixture &f = fixture();
    Dataset *ds = f.dm.AQsp1;
    int i = 0;
    for (auto _ : state) {
        Filter w;
        // The index strides by 7919 across the goods. For example, i=1 gives 7919, and i=13 gives
        // 102,947 % 100,000 = 2,947. Successive keystrokes therefore hit scattered rows rather
        // than neighbours.
        w.equals(QStringLiteral("txm"), barcode((i++ * 7919) % kGoods));
        // An empty order is passed, so the lookup is just the select with the filter's condition.
        // This matches the statement the engine variant runs.
        requery(*ds, QStringLiteral("SELECT * FROM sp"), w, QString());
        benchmark::DoNotOptimize(ds->recordCount());
    }
    // The counter is read after the loop, so it reports the rows of the last lookup only.
    state.counters["rows"] = ds->recordCount();
}

void BM_BarcodeLookup_Engine(benchmark::State &state)
{
    Fixture &f = fixture();
    sqlite3 *db = f.dm.ADOC1.handle();
    int i = 0;
    // Kept outside the loop so the counter can report the last iteration's row count.
    long rows = 0;
    for (auto _ : state) {
        // The same select and condition written out by hand, with the barcode bound as :f0.
        const Copied r = runWithEngine(db, "SELECT * FROM sp\nwhere txm=:f0", {barcode((i++ * 7919) % kGoods).toStdString()});
        rows = r.rows;
        benchmark::DoNotOptimize(r.rows);
    }
    state.counters["rows"] = double(rows);
}

// ---- the member card the counter looks up
void BM_CardLookup_Dataset(benchmark::State &state)
{
    Fixture &f = fixture();
    Dataset *ds = f.dm.AQkh1;
    int i = 0;
    for (auto _ : state) {
        Filter w;
        // The stride is 104,729 modulo 20,000. For example, i=1 gives card 4,729 and i=2 gives
        // 9,458.
        w.equals(QStringLiteral("bm"), card((i++ * 104729) % kMembers));
        requery(*ds, QStringLiteral("SELECT * FROM kh"), w, QString());
        benchmark::DoNotOptimize(ds->recordCount());
    }
    state.counters["rows"] = ds->recordCount();
}

// Unlike the dataset variant, this one sets no row counter.
void BM_CardLookup_Engine(benchmark::State &state)
{
    Fixture &f = fixture();
    sqlite3 *db = f.dm.ADOC1.handle();
    int i = 0;
    for (auto _ : state) {
        const Copied r = runWithEngine(db, "SELECT * FROM kh\nwhere bm=:f0", {card((i++ * 104729) % kMembers).toStdString()});
        benchmark::DoNotOptimize(r.rows);
    }
}

// ---- the goods chooser's search: ppgg like, txm like (empty), order by id
const char *kSearch = "型号4321"; // 4321 and 43210..43219

// Two like conditions: the model text and an empty barcode text. No order argument is passed here;
// the engine variant adds "order by id".
void BM_ChooserSearch_Dataset(benchmark::State &state)
{
    Fixture &f = fixture();
    Dataset *ds = f.dm.AQsp1;
    for (auto _ : state) {
        Filter w;
        w.like(QStringLiteral("ppgg"), QString::fromUtf8(kSearch));
        w.like(QStringLiteral("txm"), QString());
        requery(*ds, QStringLiteral("SELECT * FROM sp"), w);
        benchmark::DoNotOptimize(ds->recordCount());
    }
    state.counters["rows"] = ds->recordCount();
}

void BM_ChooserSearch_Engine(benchmark::State &state)
{
    Fixture &f = fixture();
    sqlite3 *db = f.dm.ADOC1.handle();
    // The text is wrapped in % on both sides, so it matches anywhere in ppgg.
    const std::string name = std::string("%") + kSearch + "%";
    for (auto _ : state) {
        // "%%" matches any non-NULL txm, including an empty one. So the second condition only
        // drops rows whose txm is NULL.
        const Copied r = runWithEngine(db, "SELECT * FROM sp\nwhere ppgg like :f0\nand txm like :f1\norder by id", {name, "%%"});
        benchmark::DoNotOptimize(r.rows);
    }
}

// ---- opening the goods list: every article, in entry order, into the list's grid
void BM_OpenGoodsList_Screen(benchmark::State &state)
{
    // Called only so the database and DM1 exist before the list window is constructed.
    fixture();
    TFsp1 list;
    for (auto _ : state) {
        list.fill();
        // The row count is read so the grid fill cannot be optimised away.
        benchmark::DoNotOptimize(list.model()->rowCount());
    }
    state.counters["rows"] = list.model()->rowCount();
}

void BM_OpenGoodsList_Engine(benchmark::State &state)
{
    Fixture &f = fixture();
    sqlite3 *db = f.dm.ADOC1.handle();
    for (auto _ : state) {
        const Copied r = runWithEngine(db, "SELECT * FROM sp\norder by id", {});
        benchmark::DoNotOptimize(r.rows);
    }
}
}

// Lookups are reported in microseconds and searches in milliseconds. The two list-opening runs get
// at least 2 seconds each, since each fill loads every article.
BENCHMARK(BM_BarcodeLookup_Dataset)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarcodeLookup_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CardLookup_Dataset)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CardLookup_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChooserSearch_Dataset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChooserSearch_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGoodsList_Screen)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenGoodsList_Engine)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    // Offscreen is used only when no platform is already chosen. This lets the windows be built
    // without a display while keeping an explicit choice.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object must exist before any widget, such as TFsp1, is constructed.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
