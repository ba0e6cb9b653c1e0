// The goods chooser searching 100,000 goods by pinyin initials ("nfsqlc" for 农夫山泉 绿茶…):
// the chooser's own query into its grid, against the same statement through the engine's
// interface in the same run, keeping the same values in memory.
#include "../common/benchdata.h"
#include "connection.h"
#include "dm1.h"
#include "tsp1.h"
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {
constexpr int kGoods = 100000;

// Names of 20 brands, 20 kinds and sizes: initials that share their starts as real ones do.
const char *kBrands[] = {"可口可乐", "百事", "农夫山泉", "康师傅", "统一", "娃哈哈", "蒙牛", "伊利", "光明", "旺旺",
                         "雀巢", "王老吉", "加多宝", "怡宝", "青岛", "雪花", "燕京", "哈尔滨", "三得利", "乐事"};
const char *kKinds[] = {"矿泉水", "绿茶", "红茶", "牛奶", "酸奶", "饼干", "方便面", "果汁", "啤酒", "薯片",
                        "咖啡", "冰红茶", "纯净水", "汽水", "巧克力", "面包", "火腿肠", "口香糖", "八宝粥", "豆浆"};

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
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

using benchdata::Copied;
using benchdata::runWithEngine;

// A narrow search (one brand and kind, 250 articles) and a wide one (one brand, 5,000).
const char *kTexts[] = {"nfsqlc", "kkkl"};

void BM_InitialsSearch_Chooser(benchmark::State &state)
{
    fixture();
    TFsp3 chooser;
    chooser.show();
    auto *name = chooser.findChild<QLineEdit *>(QStringLiteral("Edit2"));
    name->setText(QString::fromLatin1(kTexts[state.range(0)]));
    for (auto _ : state) {
        chooser.runQuery();
        benchmark::DoNotOptimize(chooser.model()->rowCount());
    }
    state.counters["rows"] = chooser.model()->rowCount();
}

void BM_InitialsSearch_Engine(benchmark::State &state)
{
    Fixture &f = fixture();
    sqlite3 *db = f.dm.ADOC1.handle();
    const std::string text = kTexts[state.range(0)];
    long rows = 0;
    for (auto _ : state) {
        const Copied r = runWithEngine(db, "SELECT * FROM sp\nwhere (ppgg like :f0 or pym like :f1)\nand txm like :f2\norder by id",
                                       {"%" + text + "%", text + "%", "%%"});
        rows = r.rows;
        benchmark::DoNotOptimize(r.rows);
    }
    state.counters["rows"] = double(rows);
}
}

BENCHMARK(BM_InitialsSearch_Chooser)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitialsSearch_Engine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
