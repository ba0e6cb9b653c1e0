// The counter's two moments that a queue waits for, on a shop of 100,000 goods, 20,000 members
// and 1,000,000 posted sales lines: a barcode scanned into the counter screen (goods looked up,
// line appended, totals shown) and the checkout posting of a 50-line slip. Each is measured
// beside the engine's own interface doing the same reads and writes in one transaction, in the
// same run on the same database file.
#include "counterbench.h"
#include "dm1.h"
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>
#include <sqlite3.h>

namespace {
// kDetails / kLinesPerSlip = 50,000 history slips. kLinesPerSlip sizes only the history; the
// counter's slip length is kSlipLines.
constexpr int kGoods = 100000, kMembers = 20000, kDetails = 1000000, kLinesPerSlip = 20;
using counterbench::kSlipLines;

using counterbench::barcode;
using counterbench::prep;
using counterbench::run;
using counterbench::text;
QByteArray barcodeUtf8(int i) { return barcode(i).toUtf8(); }

struct Shop {
    QTemporaryDir dir;
    QString path;
    TDM1 dm;
    // Running part of the slip numbers that newNumber hands out, starting at 1.
    int nextSlip = 1;
    Shop()
    {
        path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        createDatabase(path);
        dm.openDatabase(path);
        DM1 = &dm;
        sqlite3 *db = dm.ADOC1.handle();
        run(db, "BEGIN");
        run(db, "INSERT INTO yg (xm, xb) VALUES ('张三', '男')");
        run(db, "INSERT INTO dj (dj, zk) VALUES ('金卡', 8000)");
        // Every good starts with a stock of 1000000 at cost 123000, worth 1000000 × 123000 / 10000
        // = 12300000.
        sqlite3_stmt *sp = prep(db, "INSERT INTO sp (txm, lb, ppgg, dw, jj, xj, kcsl, kcjg, kcje, jfjs, ztbj) "
                                    "VALUES (?, ?, ?, ?, 123000, ?, 1000000, 123000, 12300000, 10000, ?)");
        for (int i = 0; i < kGoods; ++i) {
            sqlite3_reset(sp);
            text(sp, 1, barcodeUtf8(i));
            text(sp, 2, QStringLiteral("类别%1").arg(i % 50).toUtf8());
            text(sp, 3, QStringLiteral("商品名称规格型号%1").arg(i).toUtf8());
            text(sp, 4, QByteArray("瓶"));
            // Selling price steps by 100 through a cycle of 1,000: i=1234 gives 199000 + 234 × 100
            // = 222400.
            sqlite3_bind_int64(sp, 5, 199000 + (i % 1000) * 100);
            // One good in four (i%4 == 0) gets the second flag; the other three get the first.
            text(sp, 6, i % 4 ? QByteArray("打折") : QByteArray("不打折"));
            sqlite3_step(sp);
        }
        sqlite3_finalize(sp);
        sqlite3_stmt *kh = prep(db, "INSERT INTO kh (bm, mc, xb, dj, zk, zjf, zxf, lxdz, lxdh, ztbj) "
                                    "VALUES (?, ?, '女', '金卡', 8000, 0, 0, '北京路', '139', '可用')");
        for (int i = 0; i < kMembers; ++i) {
            sqlite3_reset(kh);
            // Codes are "M" and six zero-padded digits: i=42 gives M000042, the member the counter
            // uses.
            text(kh, 1, QStringLiteral("M%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8());
            text(kh, 2, QStringLiteral("会员%1").arg(i).toUtf8());
            sqlite3_step(kh);
        }
        sqlite3_finalize(kh);
        // Posted history: 50,000 slips of 20 lines over 500 days, each line a sales detail.
        sqlite3_stmt *z = prep(db, "INSERT INTO xsglz (shbj, dh, kdrq, zhidan, rq, jsr, hybm, hymc, bz, hjsl, hjje, bcjf) "
                                   "VALUES ('已审核', ?, ?, '系统管理员', ?, '张三', ?, ?, '', 200000, 3980000, 3980000)");
        sqlite3_stmt *c = prep(db, "INSERT INTO xsglc (dh, bj, txm, ppgg, dw, sl, yjg, zk, zkbj, jg, je, jfjs, bcjf, cbjg, cbje, maoli) "
                                   "VALUES (?, 'yz', ?, ?, '瓶', 10000, 199000, 8000, '打折', 159200, 159200, 10000, 159200, 123000, 123000, 36200)");
        sqlite3_stmt *x = prep(db, "INSERT INTO xsfx (rq, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli, hybm, hymc, jsr, bz, dh) "
                                   "VALUES (?, ?, ?, '瓶', 10000, 159200, 159200, 123000, 123000, 36200, ?, ?, '张三', '', ?)");
        std::mt19937 rnd(7);
        const QDate start(2009, 1, 1);
        // 100 slips per day (s/100), and the slip number is s%100+1 padded to four digits. For
        // s=205 that is day 2, number 0006.
        for (int s = 0; s < kDetails / kLinesPerSlip; ++s) {
            const QDate day = start.addDays(s / 100);
            const QByteArray dh = (QStringLiteral("XS") + day.toString(QStringLiteral("yyyyMMdd"))
                                   + QString::number(s % 100 + 1).rightJustified(4, u'0')).toUtf8();
            const QByteArray rq = day.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
            const int m = int(rnd() % kMembers);
            const QByteArray bm = QStringLiteral("M%1").arg(m, 6, 10, QLatin1Char('0')).toUtf8(),
                             mc = QStringLiteral("会员%1").arg(m).toUtf8();
            sqlite3_reset(z);
            text(z, 1, dh); text(z, 2, rq); text(z, 3, rq); text(z, 4, bm); text(z, 5, mc);
            sqlite3_step(z);
            // Each history line is written twice, to xsglc and xsfx, under the slip's number,
            // giving 1,000,000 rows in each table.
            for (int l = 0; l < kLinesPerSlip; ++l) {
                const int g = int(rnd() % kGoods);
                const QByteArray txm = barcodeUtf8(g), ppgg = QStringLiteral("商品名称规格型号%1").arg(g).toUtf8();
                sqlite3_reset(c);
                text(c, 1, dh); text(c, 2, txm); text(c, 3, ppgg);
                sqlite3_step(c);
                sqlite3_reset(x);
                text(x, 1, rq); text(x, 2, txm); text(x, 3, ppgg); text(x, 4, bm); text(x, 5, mc); text(x, 6, dh);
                sqlite3_step(x);
            }
        }
        sqlite3_finalize(z);
        sqlite3_finalize(c);
        sqlite3_finalize(x);
        // One commit for the whole history, then ANALYZE so the planner sees the loaded row
        // counts.
        run(db, "COMMIT");
        run(db, "ANALYZE");
    }
    // Today's date plus the running counter; rightJustified pads but does not cut, so numbers past
    // 9999 get five digits.
    QString newNumber() { return QStringLiteral("XS") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
                                 + QString::number(nextSlip++).rightJustified(4, u'0'); }
};

Shop &shop()
{
    static Shop s;
    return s;
}

// ---- scanning and checkout ------------------------------------------------------------------

const counterbench::Shop &counterShop()
{
    // Built once. It points at the shop's connection and hands out slip numbers through
    // shop().newNumber, so every checkout gets the next number.
    static const counterbench::Shop s{&shop().dm.ADOC1, kGoods, QStringLiteral("M000042"), QStringLiteral("会员42"),
                                      [] { return shop().newNumber(); }};
    return s;
}
counterbench::Counter &counter()
{
    // One counter, built on first use, is shared by the program scan benchmarks, so lines left by
    // one benchmark carry into the next until dropLines runs.
    static counterbench::Counter c(counterShop());
    return c;
}

void BM_ScanIntoCounter(benchmark::State &state) { counterbench::scanProgram(state, counterShop(), counter()); }

// As a keyboard-wedge scanner types it: one lookup per character, then Enter.
void BM_ScanTypedIntoCounter(benchmark::State &state)
{
    TFtjxsd1 *w = counter().w;
    QLineEdit *txm = w->box("txm"), *total = w->box("E2");
    std::mt19937 rnd(13);
    int n = 0;
    for (auto _ : state) {
        const QString code = barcode(int(rnd() % kGoods));
        // A code of n characters gives n setText calls, with prefixes of length 1 to n, before the
        // line is added.
        for (int i = 1; i <= code.size(); ++i) txm->setText(code.left(i));
        // SkipWithError marks the run but does not leave the loop; later iterations still run.
        if (!w->addLine()) state.SkipWithError("no line");
        benchmark::DoNotOptimize(total->text());
        // Every kSlipLines scans the counter's lines are dropped, with timing paused so that work
        // is not measured.
        if (++n % kSlipLines == 0) {
            state.PauseTiming();
            counter().dropLines();
            state.ResumeTiming();
        }
    }
}

void BM_ScanEngineApi(benchmark::State &state) { counterbench::scanEngine(state, counterShop()); }
void BM_CheckoutPosting(benchmark::State &state) { counterbench::checkoutProgram(state, counterShop()); }
void BM_CheckoutEngineApi(benchmark::State &state) { counterbench::checkoutEngine(state, counterShop()); }
}

// Fixed iteration counts give each program benchmark and its engine twin the same number of scans
// or checkouts.
BENCHMARK(BM_ScanIntoCounter)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_ScanTypedIntoCounter)->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK(BM_ScanEngineApi)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_CheckoutPosting)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_CheckoutEngineApi)->Unit(benchmark::kMillisecond)->Iterations(100);

int main(int argc, char **argv)
{
    // The platform is always forced to offscreen, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The shop is built before any benchmark starts, so none of them times the data load.
    shop();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
