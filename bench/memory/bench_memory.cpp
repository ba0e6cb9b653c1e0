// A till that sells all day: 2,000 checkouts (three scans, F7, paid in full, a receipt printed),
// the program's resident memory reported every 500 checkouts, as counters and on the error
// stream: through the counter screen on its own, and in the main window with every step typed as
// keys. Beside them the same number of slips scanned and thrown away without a checkout, the
// baseline a till's memory is compared with. Resident memory must level off after the first
// slips fill the caches: KB_per_slip is what each slip after the first 500 kept.
#include "benchdata.h"
#include "dm1.h"
#include "memoryuse.h"
#include "messages.h"
#include "registerall.h"
#include "tjxsd1.h"
#include "tmain1.h"
#include "zhaoling1.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {
constexpr int kGoods = 1000, kMembers = 200, kSlips = 2000, kStep = 500, kScans = 3;

// Every question answered "no", every message taken as read: nothing waits for a person.
class Quiet : public msg::Sink {
public:
    msg::Answer show(QWidget *, msg::Kind, const QString &, const QString &text, msg::Buttons b) override
    {
        // Nothing is asked in a sale that goes as it should: what is, is told.
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return b == msg::Buttons::YesNo ? msg::Answer::No : msg::Answer::Ok;
    }
};

struct Shop {
    QTemporaryDir dir;
    TDM1 dm;
    Quiet quiet;
    Shop()
    {
        msg::setSink(&quiet);
        const QString path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        createDatabase(path);
        dm.openDatabase(path);
        DM1 = &dm;
        Connection &c = dm.ADOC1;
        Connection::Transaction t(c);
        c.exec(QStringLiteral("INSERT INTO yg (xm, xb) VALUES ('张三', '男')"));
        c.exec(QStringLiteral("INSERT INTO dj (dj, zk) VALUES ('普通会员', 9000)"));
        benchdata::fillGoods(c, kGoods);
        benchdata::fillMembers(c, kMembers);
        t.commit();
        // The receipt goes where a printer would take it and forget it (unless a device is named).
        if (qEnvironmentVariableIsEmpty("CS_RECEIPT_DEVICE")) qputenv("CS_RECEIPT_DEVICE", "/dev/null");
    }
};

// One slip: the salesperson and a member chosen, three articles scanned; false when a line was
// not added.
bool scanSlip(TFtjxsd1 *w, int n)
{
    w->box("jsr")->setText(QStringLiteral("张三"));
    w->box("hybm")->setText(benchdata::card(n % kMembers));
    for (int i = 0; i < kScans; ++i) {
        w->box("txm")->setText(benchdata::barcode((n * kScans + i) % kGoods));
        if (!w->addLine()) return false;
    }
    return true;
}

// Runs 2,000 slips, one call each (false: the slip went wrong, the run stops), with the window
// system's work done after each; the resident memory at the start and after every 500 slips is
// reported as counters and on the error stream.
void runSlips(benchmark::State &state, const char *what, const std::function<bool(int)> &slip)
{
    std::vector<double> rss{residentMb()};
    for (int n = 1; n <= kSlips; ++n) {
        if (!slip(n)) {
            state.SkipWithError("a slip went wrong");
            break;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (n % kStep == 0) rss.push_back(residentMb());
    }
    for (size_t i = 0; i < rss.size(); ++i) {
        const int slips = int(i) * kStep;
        state.counters[QStringLiteral("rss_MB_at_%1").arg(slips, 4, 10, QLatin1Char('0')).toStdString()] = rss[i];
        std::fprintf(stderr, "%s %5d: %.1f MB\n", what, slips, rss[i]);
    }
    // After the first 500 (the caches filled): what each further slip keeps.
    if (rss.size() > 2) state.counters["KB_per_slip"] = (rss.back() - rss[1]) * 1024.0 / double((rss.size() - 2) * kStep);
}

// While `open` runs (a modal exec()), the checkout dialog is paid in full and confirmed by
// `confirm` as soon as it shows; anything else that comes up modally is closed and told. True
// when the dialog was accepted.
bool checkOutWhile(const std::function<void()> &open, const std::function<void(TFzhaoling1 *)> &confirm)
{
    bool done = false;
    int polls = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *d = qobject_cast<TFzhaoling1 *>(modal)) {
            d->payInFull();
            confirm(d);
            done = d->result() == QDialog::Accepted;
            if (!done) d->reject();
        } else if (modal && ++polls > 100) {
            std::fprintf(stderr, "an unexpected window: %s\n", modal->metaObject()->className());
            modal->close();
        }
    });
    poll.start(5);
    open();
    return done;
}

// Keys as the keyboard and the scanner send them, to the box that has the focus.
void press(int key, const QString &text = {})
{
    QWidget *to = QApplication::focusWidget();
    if (!to) return;
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &down);
    QApplication::sendEvent(to, &up);
}
void type(const QString &text)
{
    for (const QChar ch : text) press(ch.isDigit() ? Qt::Key_0 + ch.digitValue() : Qt::Key_A, QString(ch));
}

// The counter on its own: boxes filled, F7's checkout dialog paid in full and confirmed.
void BM_CheckoutsResidentMemory(benchmark::State &state)
{
    static Shop shop;
    for (auto _ : state) {
        std::unique_ptr<TFtjxsd1> w(new TFtjxsd1);
        w->show();
        runSlips(state, "checkouts", [&](int n) {
            return scanSlip(w.get(), n) && checkOutWhile([&] { w->checkout(); }, [](TFzhaoling1 *d) { d->confirm(); });
        });
    }
}

// The same in the program's main window, the counter opened from its menu, every box typed
// into and every step a key: card, barcodes, F7, the payment and Enter.
void BM_CheckoutsInMainWindowResidentMemory(benchmark::State &state)
{
    static Shop shop;
    app::registerAllScreens();
    shop.dm.AQyhsz1->setSql(QStringLiteral("select * from yhsz where yhmc=:n"));
    shop.dm.AQyhsz1->bind(QStringLiteral(":n"), QStringLiteral("系统管理员"));
    shop.dm.AQyhsz1->open();
    for (auto _ : state) {
        std::unique_ptr<TFmain1> main(new TFmain1);
        main->show();
        main->runEntry(QStringLiteral("N302"));
        auto *w = qobject_cast<TFtjxsd1 *>(main->openChild(QStringLiteral("TFtjxsd1")));
        if (!w) {
            state.SkipWithError("no counter");
            return;
        }
        runSlips(state, "main window", [&](int n) {
            QApplication::setActiveWindow(main.get()); // the window the dialog handed the keyboard back to
            w->box("jsr")->setText(QStringLiteral("张三")); // as the employee chooser fills it
            w->box("hybm")->setFocus();
            w->box("hybm")->selectAll();
            type(benchdata::card(n % kMembers));
            press(Qt::Key_Return);
            for (int i = 0; i < kScans; ++i) {
                w->box("txm")->setFocus();
                type(benchdata::barcode((n * kScans + i) % kGoods));
                press(Qt::Key_Return);
            }
            return checkOutWhile([] { press(Qt::Key_F7); }, [](TFzhaoling1 *d) {
                QApplication::setActiveWindow(d);
                press(Qt::Key_Return);
            });
        });
    }
}

// The baseline: the same slips scanned and thrown away, no checkout.
void BM_ScansWithoutCheckoutResidentMemory(benchmark::State &state)
{
    static Shop shop;
    for (auto _ : state) {
        std::unique_ptr<TFtjxsd1> w(new TFtjxsd1);
        w->show();
        runSlips(state, "scans only", [&](int n) {
            if (!scanSlip(w.get(), n)) return false;
            shop.dm.ADOC1.exec(QStringLiteral("DELETE FROM xsglc WHERE bj='dz'"));
            w->newSlip();
            return true;
        });
    }
}
} // namespace

BENCHMARK(BM_ScansWithoutCheckoutResidentMemory)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_CheckoutsResidentMemory)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_CheckoutsInMainWindowResidentMemory)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
