// Purchasing on a shop of 100,000 goods and 500,000 purchase lines: the save of one purchase
// line (the row and its stock posting, one transaction) and the grouped purchase statistics as
// the statistics window runs them (into a dataset), each beside the engine's own interface
// doing the same writes or running the same statement, in the same run on the same file.
#include "benchdata.h"
#include "dm1.h"
#include "purchases.h"
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>
#include <sqlite3.h>

namespace {
// kLines over kStart gives 500 days of history, because each day takes 1,000 lines (see the date
// binding below); suppliers and handlers are drawn at random from 40 and 8 names.
constexpr int kGoods = 100000, kLines = 500000, kSuppliers = 40, kHandlers = 8;

// Runs a statement that returns no rows; on any failure it prints the statement with the engine's
// message and aborts, so setup never goes on with a half-built database.
void run(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        fprintf(stderr, "%s: %s\n", sql, err);
        sqlite3_free(err);
        std::abort();
    }
}
// Compiles one statement, reading the text up to its terminating NUL (length -1); a statement that
// does not compile aborts the process.
sqlite3_stmt *prep(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        std::abort();
    }
    return st;
}
// Binds the bytes as text with SQLITE_TRANSIENT, so the engine takes its own copy and a temporary
// such as a toUtf8() result can be passed straight in.
void text(sqlite3_stmt *st, int i, const QByteArray &t) { sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT); }

QString supplier(int i) { return QStringLiteral("供应商%1").arg(i, 2, 10, QLatin1Char('0')); }
QString handler(int i) { return QStringLiteral("员工%1").arg(i); }
QString name(int g) { return QStringLiteral("商品名称规格型号%1").arg(g); }
// One good in three gets the second unit: g=3 or g=6 does, g=4 does not.
QString unit(int g) { return g % 3 ? QStringLiteral("瓶") : QStringLiteral("箱"); }
const QDate kStart(2025, 1, 1);

// Builds the database file in a temporary directory, opens it through the data module and makes
// that module the global DM1, then bulk-loads goods and purchase history.
struct Shop {
    QTemporaryDir dir;
    TDM1 dm;
    Shop()
    {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        createDatabase(path);
        dm.openDatabase(path);
        DM1 = &dm;
        Connection &c = dm.ADOC1;
        sqlite3 *db = c.handle();
        // One transaction covers the goods and all 500,000 lines, so the file is written and
        // committed once, not per row.
        run(db, "BEGIN");
        benchdata::fillGoods(c, kGoods);
        // 500,000 lines over 500 days, one in ten a return.
        sqlite3_stmt *ins = prep(db, "INSERT INTO cgfx (shbj, rq, ghs, jsr, txm, ppgg, dw, jg, sl, je, bz) "
                                     "VALUES ('已审核', ?, ?, ?, ?, ?, ?, 123000, ?, ?, '')");
        // Fixed seed, so every run builds the same history.
        std::mt19937 rnd(5);
        for (int i = 0; i < kLines; ++i) {
            const int g = int(rnd() % kGoods);
            // Nine lines in ten buy 1 to 24 units; a line with i%10 == 0 is a return of 1 to 3.
            // Example: i=35 gives 12 × 10000 = 120000, and i=40 gives -(1+1) × 10000 = -20000.
            const qint64 q = (i % 10 ? 1 + i % 24 : -(1 + i % 3)) * 10000LL;
            // Reset before binding so the prepared insert can run again; every parameter is
            // rebound below.
            sqlite3_reset(ins);
            text(ins, 1, kStart.addDays(i / 1000).toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
            text(ins, 2, supplier(int(rnd() % kSuppliers)).toUtf8());
            text(ins, 3, handler(int(rnd() % kHandlers)).toUtf8());
            text(ins, 4, benchdata::barcode(g).toUtf8());
            text(ins, 5, name(g).toUtf8());
            text(ins, 6, unit(g).toUtf8());
            sqlite3_bind_int64(ins, 7, q);
            // Amount = quantity × price with one 10000 scale removed. For i=35 that is 120000 ×
            // 123000 / 10000 = 1,476,000.
            sqlite3_bind_int64(ins, 8, q * 123000 / 10000);
            sqlite3_step(ins);
        }
        sqlite3_finalize(ins);
        run(db, "COMMIT");
        // Gathers table statistics after the bulk load, so the planner picks its indexes from real
        // row counts.
        run(db, "ANALYZE");
    }
};

// Built on first call; main calls it before any benchmark runs, so building the shop is never
// timed.
Shop &shop()
{
    static Shop s;
    return s;
}

// A purchase line for goods g, dated today, with the supplier and handler derived from g: price
// 12.5, quantity 6 and amount 75, which is 12.5 × 6.
purchases::Line lineFor(int g)
{
    return {QDate::currentDate(), supplier(g % kSuppliers), handler(g % kHandlers), benchdata::barcode(g), name(g), unit(g),
            *Decimal::parse(QStringLiteral("12.5")), Decimal::fromInt(6), *Decimal::parse(QStringLiteral("75")), QString()};
}

// ---- saving one line ---------------------------------------------------------------------------

void BM_SavePurchaseLine(benchmark::State &state)
{
    Connection &c = shop().dm.ADOC1;
    // Same seed as the engine variant, so both save the same sequence of goods.
    std::mt19937 rnd(21);
    for (auto _ : state) benchmark::DoNotOptimize(purchases::add(c, lineFor(int(rnd() % kGoods))));
}

// The same writes through the engine's interface: the row inserted, the goods row read by its
// three keys, the moving average computed and written back, in one transaction; statements
// prepared once.
void BM_SavePurchaseLineEngineApi(benchmark::State &state)
{
    sqlite3 *db = shop().dm.ADOC1.handle();
    // IMMEDIATE takes the write lock at BEGIN, not at the first write.
    sqlite3_stmt *begin = prep(db, "BEGIN IMMEDIATE"), *commit = prep(db, "COMMIT");
    sqlite3_stmt *ins = prep(db, "INSERT INTO cgfx (shbj, rq, ghs, jsr, txm, ppgg, dw, jg, sl, je, bz) "
                                 "VALUES ('已审核', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // ORDER BY id makes the lowest-id match the row that gets updated; only the first row is read.
    sqlite3_stmt *sel = prep(db, "SELECT id, kcsl, kcje, kcjg FROM sp WHERE txm=? AND ppgg=? AND dw=? ORDER BY id");
    sqlite3_stmt *upd = prep(db, "UPDATE sp SET kcsl=?, kcje=?, kcjg=? WHERE id=?");
    std::mt19937 rnd(21);
    for (auto _ : state) {
        const purchases::Line l = lineFor(int(rnd() % kGoods));
        const QByteArray rq = l.rq.toString(QStringLiteral("yyyy-MM-dd")).toUtf8(), ghs = l.ghs.toUtf8(), jsr = l.jsr.toUtf8(),
                         txm = l.txm.toUtf8(), ppgg = l.ppgg.toUtf8(), dw = l.dw.toUtf8(), bz = l.bz.toUtf8();
        // Each fixed statement is stepped and then reset, so it can be reused in the next
        // iteration.
        sqlite3_step(begin);
        sqlite3_reset(begin);
        text(ins, 1, rq); text(ins, 2, ghs); text(ins, 3, jsr); text(ins, 4, txm); text(ins, 5, ppgg); text(ins, 6, dw);
        sqlite3_bind_int64(ins, 7, l.jg.raw());
        sqlite3_bind_int64(ins, 8, l.sl.raw());
        sqlite3_bind_int64(ins, 9, l.je.raw());
        text(ins, 10, bz);
        sqlite3_step(ins);
        sqlite3_reset(ins);
        text(sel, 1, txm); text(sel, 2, ppgg); text(sel, 3, dw);
        if (sqlite3_step(sel) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(sel, 0);
            // Stock quantity and value both grow by the line's quantity and amount.
            const Decimal kcsl = Decimal::fromRaw(sqlite3_column_int64(sel, 1)) + l.sl;
            Decimal kcje = Decimal::fromRaw(sqlite3_column_int64(sel, 2)) + l.je;
            Decimal kcjg = Decimal::fromRaw(sqlite3_column_int64(sel, 3));
            sqlite3_reset(sel);
            // Moving average: with quantity and value both nonzero, price = value / quantity. For
            // example, stock of 10 worth 100 plus a line of 6 for 75 gives 175 / 16.
            if (!kcsl.isZero() && !kcje.isZero()) kcjg = Decimal::div2(kcje, kcsl);
            // Value came out zero while quantity did not: the value is rebuilt from the kept
            // price.
            if (!kcsl.isZero() && kcje.isZero()) kcje = Decimal::mul2(kcjg, kcsl);
            // Zero quantity clears the value; the last price stays.
            if (kcsl.isZero()) kcje = Decimal();
            sqlite3_bind_int64(upd, 1, kcsl.raw());
            sqlite3_bind_int64(upd, 2, kcje.raw());
            sqlite3_bind_int64(upd, 3, kcjg.raw());
            sqlite3_bind_int64(upd, 4, id);
            sqlite3_step(upd);
            sqlite3_reset(upd);
        } else {
            sqlite3_reset(sel);
        }
        sqlite3_step(commit);
        sqlite3_reset(commit);
    }
    for (sqlite3_stmt *s : {begin, commit, ins, sel, upd}) sqlite3_finalize(s);
}

// ---- the grouped statistics --------------------------------------------------------------------

purchases::Criteria criteria(bool oneMonth)
{
    // A default Criteria means the whole history; one month is days 200 to 230 after kStart.
    purchases::Criteria k;
    if (oneMonth) {
        k.byDate = true;
        k.from = kStart.addDays(200);
        k.to = kStart.addDays(230);
    }
    return k;
}

// What the statistics window runs: the statement into a dataset, and the totals walked.
void BM_StatisticsBySupplier(benchmark::State &state)
{
    Connection &c = shop().dm.ADOC1;
    Dataset ds(c, QStringLiteral("AQcgtj1"), QStringLiteral("cgtj1"), QString());
    // The benchmark argument, 0 or 1, selects the whole history or one month.
    const purchases::Sql sql = purchases::statistics(criteria(state.range(0)), purchases::Grouping::Supplier);
    int64_t rows = 0;
    for (auto _ : state) {
        // The statement text and its bindings are rebuilt in every iteration, as the window does
        // before opening the dataset.
        ds.clearSql();
        for (const QString &l : sql.lines) ds.addSql(l);
        for (const Binding &b : sql.values) ds.bind(b.name, b.value);
        ds.open();
        Decimal sl, je;
        const int a = ds.fieldIndex(QStringLiteral("zsl")), b = ds.fieldIndex(QStringLiteral("zje"));
        for (int r = 0; r < ds.recordCount(); ++r) {
            sl += ds.decAt(r, a);
            je += ds.decAt(r, b);
        }
        benchmark::DoNotOptimize(sl);
        // The row count from the last iteration is reported as the "rows" counter.
        rows = ds.recordCount();
    }
    state.counters["rows"] = double(rows);
}

// The same statement through the engine's interface, every column of every row read.
void BM_StatisticsBySupplierEngineApi(benchmark::State &state)
{
    sqlite3 *db = shop().dm.ADOC1.handle();
    const purchases::Sql sql = purchases::statistics(criteria(state.range(0)), purchases::Grouping::Supplier);
    // Prepared once outside the loop; each iteration only rebinds and steps it.
    sqlite3_stmt *st = prep(db, sql.text().toUtf8().constData());
    int64_t rows = 0;
    for (auto _ : state) {
        for (const Binding &b : sql.values) {
            // Named parameters are mapped to their positions and every value is bound as text.
            const int i = sqlite3_bind_parameter_index(st, b.name.toUtf8().constData());
            text(st, i, b.value.toString().toUtf8());
        }
        int64_t sl = 0, je = 0, n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Columns 0 to 3 are read as text, and columns 4 and 5 are summed as the quantity and
            // amount totals.
            for (int i = 0; i < 4; ++i) benchmark::DoNotOptimize(sqlite3_column_text(st, i));
            sl += sqlite3_column_int64(st, 4);
            je += sqlite3_column_int64(st, 5);
            ++n;
        }
        // Reset so the next iteration runs the statement from the start.
        sqlite3_reset(st);
        benchmark::DoNotOptimize(sl + je);
        rows = n;
    }
    sqlite3_finalize(st);
    state.counters["rows"] = double(rows);
}
}

BENCHMARK(BM_SavePurchaseLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavePurchaseLineEngineApi)->Unit(benchmark::kMicrosecond);
// Argument 0: the whole history; 1: one month.
BENCHMARK(BM_StatisticsBySupplier)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsBySupplierEngineApi)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The Qt application object exists before the shop is built, and the shop is built before any
// timing starts.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    shop();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
