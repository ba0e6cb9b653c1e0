// The goods chooser searching 100,000 goods by pinyin initials ("nfsqlc" for 农夫山泉 绿茶…), a
// quarter of them with characters read in several ways and so several codes stored (长城 干红:
// "zcgh" and "ccgh"): the chooser's own query into its grid, against the same statement (the
// chooser's filter, its text and values) through the engine's interface in the same run,
// keeping the same values in memory.
#include "../common/benchdata.h"
#include "connection.h"
#include "dm1.h"
#include "tsp1.h"
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {
constexpr int kGoods = 100000;

// Names of 20 brands, 20 kinds and sizes: initials that share their starts as real ones do; some
// brands and kinds read in several ways (可口可乐, 长城, 重庆, 乐事; 咖啡, 干红, 调和油).
const char *kBrands[] = {"可口可乐", "百事", "农夫山泉", "康师傅", "统一", "娃哈哈", "蒙牛", "伊利", "长城", "旺旺",
                         "雀巢", "王老吉", "加多宝", "怡宝", "青岛", "重庆", "燕京", "哈尔滨", "三得利", "乐事"};
const char *kKinds[] = {"矿泉水", "绿茶", "红茶", "牛奶", "酸奶", "饼干", "方便面", "果汁", "啤酒", "薯片",
                        "咖啡", "冰红茶", "纯净水", "汽水", "干红", "面包", "火腿肠", "调和油", "八宝粥", "豆浆"};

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
        Statement sp = c.prepare(QStringLiteral(
            "INSERT INTO sp (txm, lb, ppgg, dw, jj, xj, kcsl, kcjg, kcje, slt, jet, jfjs, ms, bz, ztbj) "
            "VALUES (?, '饮料', ?, '瓶', 12300, 19900, 100000, 12300, 1230000, 0, 0, 10000, '', '', '打折')"));
        for (int i = 0; i < kGoods; ++i) {
            sp.reset();
            sp.bindAt(1, QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')));
            const QString name = QString::fromUtf8(kBrands[i % 20]) + u' ' + QString::fromUtf8(kKinds[(i / 20) % 20]) + u' '
                + QString::number(100 + (i / 400) % 250 * 10) + QStringLiteral("ml");
            sp.bindAt(2, name);
            sp.step();
        }
        t.commit();
        // Their initials, as the program fills them after a write.
        c.fillInitials(QStringLiteral("sp"));
        c.exec(QStringLiteral("ANALYZE"));
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

using benchdata::Copied;
using benchdata::runWithEngine;

// A narrow search (one brand and kind, 250 articles), a wide one (one brand, 5,000), initials
// inside the name (a kind, 5,000), a second reading (长 read chang, 250), initials beside Chinese
// text (250), and initials found nowhere.
const char *kTexts[] = {"nfsqlc", "kkkl", "lc", "ccgh", "nfsq绿茶", "qqqq"};

// The chooser with the text typed into its name box, and the statement it runs (its select, its
// filter's lines and values, its order) for the engine's interface.
struct Typed {
    TFsp3 chooser;
    std::string sql;
    std::vector<std::string> values;
    explicit Typed(int text)
    {
        chooser.show();
        chooser.findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(QString::fromUtf8(kTexts[text]));
        const Filter filter = chooser.searchBoxes().filter();
        sql = filter.statement(chooser.config().select, chooser.config().orderBy).toStdString();
        for (const Binding &b : filter.bindings()) values.push_back(b.value.toString().toStdString());
        if (qEnvironmentVariableIsSet("CS_BENCH_SHOW")) std::fprintf(stderr, "%s\n", sql.c_str());
    }
    int search()
    {
        chooser.runQuery();
        return chooser.model()->rowCount();
    }
    long engine(sqlite3 *db) const { return runWithEngine(db, sql.c_str(), values).rows; }
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void BM_InitialsSearch_Chooser(benchmark::State &state)
{
    fixture();
    Typed t(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(t.search());
    state.counters["rows"] = t.search();
}

void BM_InitialsSearch_Engine(benchmark::State &state)
{
    Fixture &f = fixture();
    sqlite3 *db = f.dm.ADOC1.handle();
    Typed t(int(state.range(0)));
    long rows = 0;
    for (auto _ : state) benchmark::DoNotOptimize(rows = t.engine(db));
    state.counters["rows"] = double(rows);
}

// The two in turn, each search's CPU time against the engine's just before it: the median of
// their ratios, less disturbed by other work on the machine than two separate runs.
void BM_InitialsSearch_Ratio(benchmark::State &state)
{
    Fixture &f = fixture();
    sqlite3 *db = f.dm.ADOC1.handle();
    Typed t(int(state.range(0)));
    std::vector<double> ratios, searches;
    for (auto _ : state) {
        const double a = threadCpuMs();
        t.engine(db);
        const double b = threadCpuMs();
        t.search();
        const double c = threadCpuMs();
        ratios.push_back((c - b) / (b - a));
        searches.push_back(c - b);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["ratio"] = median(ratios);
    state.counters["search_cpu_ms"] = median(searches);
}
}

BENCHMARK(BM_InitialsSearch_Chooser)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitialsSearch_Engine)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitialsSearch_Ratio)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
