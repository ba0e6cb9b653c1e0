// The counter worked by keyboard alone inside the main window: every key goes in through the
// window system (to the window that has the keyboard, then to its focus box, shortcuts and
// mnemonics included), and the focus is checked after each step.
#include "../sales/salesfixture.h"
#include "chooser.h"
#include "listwindow.h"
#include "registerall.h"
#include "schema.h"
#include "tjxsd1.h"
#include "tmain1.h"
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QRadioButton>
#include <QTableView>
#include <QWindow>

using namespace fx;

namespace {
// The window that has the keyboard, as the window system sees it.
QWindow *keyWindow()
{
    QWindow *w = QGuiApplication::focusWindow();
    if (!w) qFatal("no window has the keyboard");
    return w;
}
void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(keyWindow(), key, mods); }
// A scanner or the cashier typing: characters, then Enter.
void type(const char *text)
{
    for (const char *c = text; *c; ++c) QTest::keyClick(keyWindow(), *c);
}
void enter(const char *text)
{
    type(text);
    press(Qt::Key_Return);
}
QWidget *focus() { return QApplication::focusWidget(); }
}

class TstCounterKeys : public QObject {
    Q_OBJECT

    // The main window with the navigation diagram open (as after the login) and the counter
    // opened from 业务 › 销售, salesperson and card entered by keyboard.
    struct Shop {
        TempDb db;
        MessageRecorder rec;
        std::unique_ptr<TFmain1> w;
        QPointer<TFtjxsd1> counter;
        Shop()
        {
            seedShop(db.conn());
            auto article = [&](const char *txm, const char *ppgg, const char *xj) {
                seed::goods(db.conn(), {.txm = QString::fromUtf8(txm), .ppgg = QString::fromUtf8(ppgg), .dw = QStringLiteral("瓶"),
                                        .lb = QStringLiteral("食品"), .ztbj = QStringLiteral("不打折"), .xj = xj, .kcjg = "1",
                                        .kcsl = "100", .jfjs = "1"});
            };
            article("6901234567001", "农夫山泉 550ml", "1.60");
            article("6901234567003", "康师傅红烧牛肉面", "3.60");
            article("6901234567005", "可口可乐 330ml", "2.80");
            DM1->AQyhsz1->setSql(QStringLiteral("select * from yhsz where yhmc=:n"));
            DM1->AQyhsz1->bind(QStringLiteral(":n"), schema::adminName());
            DM1->AQyhsz1->open();
            w = std::make_unique<TFmain1>();
            w->applyLogin();
            w->resize(1366, 768);
            w->show();
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w.get())) qFatal("main window not active");
            w->openDiagram();
            w->runEntry(QStringLiteral("N302"));
            counter = qobject_cast<TFtjxsd1 *>(w->openChild(QStringLiteral("TFtjxsd1")));
            if (!counter) qFatal("no counter");
            // Salesperson, card, then the barcode box, by Enter.
            QTRY_COMPARE(focus(), static_cast<QWidget *>(counter->box("jsr")));
            counter->box("jsr")->setText(QStringLiteral("张三"));
            press(Qt::Key_Return);
            enter("0001");
        }
        ~Shop()
        {
            // Quitting: the frame closes every window without the counter asking.
            rec.answer(msg::Answer::Ok); // 确定要退出本系统吗？
            rec.answer(msg::Answer::No); // 退出时需要备份数据吗？
            rec.clear();
            w->close();
            if (!rec.texts().filter(QStringLiteral("当前单据")).isEmpty()) qWarning("the counter asked on quitting");
            w.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QWidget *barcode() const { return counter->box("txm"); }
        int lines() const { return counter->slipModel()->linesDataset()->recordCount(); }
        QString line(int row, const char *field) const
        {
            const Dataset *ds = counter->slipModel()->linesDataset();
            const int c = ds->fieldIndex(QLatin1String(field));
            return ds->fieldKind(c) == Dataset::Kind::Decimal ? ds->decAt(row, c).toFixed(2) : ds->textAt(row, c);
        }
        Chooser *goodsChooser() const { return w->findChild<Chooser *>(QStringLiteral("Fsp3")); }
        QMdiSubWindow *frameOf(QWidget *child) const { return qobject_cast<QMdiSubWindow *>(child->parentWidget()); }
    };

private Q_SLOTS:
    void initTestCase() { app::registerAllScreens(); }

    // Initials typed in the barcode box open the goods chooser on them; Enter there adds the
    // article and gives the keys back to the barcode box, so the next scan is a line of its own.
    // Esc in the chooser gives the counter back its keys too, whatever window is behind.
    void chooserPickThenScan_data()
    {
        QTest::addColumn<QByteArray>("initials");
        QTest::addColumn<QString>("picked");
        QTest::newRow("nfsq") << QByteArray("nfsq") << "农夫山泉 550ml";
        QTest::newRow("kkkl") << QByteArray("kkkl") << "可口可乐 330ml";
    }
    void chooserPickThenScan()
    {
        QFETCH(QByteArray, initials);
        QFETCH(QString, picked);
        Shop s;
        QCOMPARE(focus(), s.barcode());
        enter(initials.constData());
        Chooser *ch = s.goodsChooser();
        QVERIFY(ch);
        QCOMPARE(focus(), static_cast<QWidget *>(ch->grid()));
        QCOMPARE(ch->model()->rowCount(), 1);
        press(Qt::Key_Return);
        QCOMPARE(s.lines(), 1);
        QCOMPARE(s.line(0, "ppgg"), picked);
        QVERIFY(ch->isVisible()); // open beside the counter for the next pick
        QCOMPARE(focus(), s.barcode());
        QCOMPARE(s.w->mdiArea()->activeSubWindow(), s.frameOf(s.counter));
        enter("6901234567003");
        QCOMPARE(s.lines(), 2);
        QCOMPARE(s.line(1, "ppgg"), QStringLiteral("康师傅红烧牛肉面"));
        QCOMPARE(s.line(1, "jg"), QStringLiteral("3.60"));
        // Back to the chooser (the chooser button's Enter on an empty box): it kept its search;
        // Esc closes it and the keys are in the barcode box, not in the diagram.
        QCOMPARE(focus(), s.barcode());
        press(Qt::Key_Return);
        QCOMPARE(focus(), static_cast<QWidget *>(ch->grid()));
        QPointer<Chooser> gone(ch);
        press(Qt::Key_Escape);
        QTRY_VERIFY(gone.isNull());
        QTRY_COMPARE(s.w->mdiArea()->activeSubWindow(), s.frameOf(s.counter));
        QCOMPARE(focus(), s.barcode());
        enter("6901234567001");
        QCOMPARE(s.lines(), 3);
        QCOMPARE(s.line(2, "jg"), QStringLiteral("1.60"));
        QVERIFY(s.rec.texts().isEmpty());
    }

    // At 1366×768 each window opens showing what belongs to it: the counter whole at the top
    // left, its goods chooser beside it clear of the counter's title and barcode box, the sales
    // statistics wide enough for the grouping column a run may show.
    void windowsOpenWhole()
    {
        Shop s;
        QMdiSubWindow *counter = s.frameOf(s.counter);
        const QRect room(QPoint(0, 0), s.w->mdiArea()->viewport()->size());
        QVERIFY(room.contains(counter->geometry()));
        QCOMPARE(counter->pos(), QPoint(0, 0));
        QVERIFY(s.counter->width() >= 900 && s.counter->height() >= 560);
        press(Qt::Key_Return); // the goods chooser
        QMdiSubWindow *chooser = s.frameOf(s.goodsChooser());
        QVERIFY(room.contains(chooser->geometry()));
        const QPoint barcode = s.barcode()->mapTo(s.w->mdiArea()->viewport(), QPoint(0, 0));
        QVERIFY2(chooser->geometry().top() > barcode.y() + s.barcode()->height(),
                 qPrintable(QStringLiteral("chooser at %1, barcode box at %2").arg(chooser->geometry().top()).arg(barcode.y())));
        press(Qt::Key_Escape);
        s.w->runEntry(QStringLiteral("N403"));
        auto *stats = qobject_cast<ListWindow *>(s.w->openChild(QStringLiteral("TFxstj1")));
        QVERIFY(stats);
        int columns = 0;
        for (const GridColumn &c : stats->model()->columns()) columns += c.width;
        QVERIFY2(stats->grid()->viewport()->width() >= columns,
                 qPrintable(QStringLiteral("%1 < %2").arg(stats->grid()->viewport()->width()).arg(columns)));
        QCOMPARE(stats->findChild<QLabel *>(QStringLiteral("Panel2"))->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(stats->findChild<QLabel *>(QStringLiteral("Panel0"))->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    }

    // 业务 › 销售 with the counter behind another window: it comes forward with the keys in the
    // box the cashier left (or the barcode box), so the next scan is not lost.
    void broughtForwardFromTheMenu()
    {
        Shop s;
        enter("6901234567001");
        QCOMPARE(s.lines(), 1);
        s.w->runEntry(QStringLiteral("N201")); // 商品资料 in front of the counter
        QWidget *goodsList = s.w->openChild(QStringLiteral("TFsp1"));
        QVERIFY(goodsList);
        QCOMPARE(s.w->mdiArea()->activeSubWindow(), s.frameOf(goodsList));
        QVERIFY(!s.counter->isAncestorOf(focus()));
        s.w->runEntry(QStringLiteral("N302"));
        QCOMPARE(s.w->mdiArea()->activeSubWindow(), s.frameOf(s.counter));
        QCOMPARE(focus(), s.barcode());
        enter("6901234567003");
        QCOMPARE(s.lines(), 2);
        // Left in the remark box: it comes back there.
        s.counter->box("bz")->setFocus();
        s.w->runEntry(QStringLiteral("N201"));
        QVERIFY(!s.counter->isAncestorOf(focus()));
        s.w->runEntry(QStringLiteral("N302"));
        QCOMPARE(focus(), static_cast<QWidget *>(s.counter->box("bz")));
        press(Qt::Key_Return);
        QCOMPARE(focus(), s.barcode());
    }

    // The checkout dialog by keys alone: Alt+A pays in full, Alt+1/2/3 choose the printing, Tab
    // reaches every control, Enter in the payment confirms.
    void checkoutByKeys()
    {
        Shop s;
        enter("6901234567003");
        enter("6901234567005");
        QStringList seen;
        ModalDriver drv("TFzhaoling1", [&](QWidget *d) {
            auto *zhifu = child<QLineEdit>(d, "zhifu");
            QCOMPARE(focus(), static_cast<QWidget *>(zhifu));
            press(Qt::Key_A, Qt::AltModifier);
            QCOMPARE(zhifu->text(), child<QLineEdit>(d, "yse")->text());
            QCOMPARE(child<QLineEdit>(d, "zhaoling")->text(), QStringLiteral("0"));
            QCOMPARE(focus(), static_cast<QWidget *>(zhifu));
            // Tab goes round every control that takes a key, back to the payment.
            for (int i = 0; i < 5 && (i == 0 || focus() != zhifu); ++i) {
                seen << focus()->objectName();
                press(Qt::Key_Tab);
            }
            QCOMPARE(focus(), static_cast<QWidget *>(zhifu));
            press(Qt::Key_3, Qt::AltModifier);
            QVERIFY(child<QRadioButton>(d, "RadioButton3")->isChecked());
            press(Qt::Key_2, Qt::AltModifier);
            QVERIFY(child<QRadioButton>(d, "RadioButton2")->isChecked());
            zhifu->setFocus();
            press(Qt::Key_Return);
        });
        press(Qt::Key_F7);
        QVERIFY(drv.acted());
        QCOMPARE(seen, QStringList({"zhifu", "BitBtn3", "RadioButton1", "BitBtn1", "BitBtn2"}));
        QCOMPARE(count(s.db.conn(), QStringLiteral("SELECT count(*) FROM xsglz WHERE shbj='已审核'")), 1);
        QCOMPARE(count(s.db.conn(), QStringLiteral("SELECT count(*) FROM ysfx")), 0);
        QCOMPARE(s.lines(), 0);
        QTRY_COMPARE(focus(), static_cast<QWidget *>(s.counter->box("hybm")));
    }

    // Every way of closing the counter asks before throwing lines away: Esc, the frame's close
    // button and its menu (Ctrl+F4); quitting the program closes it without a second question.
    void closingAsks_data()
    {
        QTest::addColumn<int>("way"); // 0 Esc, 1 the frame's close button, 2 Ctrl+F4
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        for (int way : {0, 1, 2}) {
            const QByteArray name = way == 0 ? "Esc" : way == 1 ? "close button" : "Ctrl+F4";
            QTest::newRow(QByteArray(name + ", OK").constData()) << way << int(msg::Answer::Ok) << true;
            QTest::newRow(QByteArray(name + ", Cancel").constData()) << way << int(msg::Answer::Cancel) << false;
        }
    }
    void closingAsks()
    {
        QFETCH(int, way);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        Shop s;
        enter("6901234567001");
        enter("6901234567003");
        s.rec.answer(msg::Answer(answer));
        QMdiSubWindow *sub = s.frameOf(s.counter);
        if (way == 0) press(Qt::Key_Escape);
        else if (way == 1) sub->close(); // what the close button does
        else press(Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(s.rec.texts(), QStringList({"当前单据尚未结账，确定要放弃吗？"}));
        if (closes) {
            QTRY_VERIFY(s.counter.isNull());
            QCOMPARE(count(s.db.conn(), QStringLiteral("SELECT count(*) FROM xsglc")), 0);
        } else {
            QVERIFY(s.counter->isVisible());
            QCOMPARE(s.lines(), 2);
            QCOMPARE(focus(), s.barcode());
        }
    }

    // The three-way question of F5/F6 answered by its keys: (Y) holds, (N) discards, Esc stays.
    void threeWayQuestionByKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("linesShown");
        QTest::newRow("Alt+Y holds") << int(Qt::Key_Y) << 1 << 0;
        QTest::newRow("Alt+N discards") << int(Qt::Key_N) << 0 << 0;
        QTest::newRow("Esc stays") << int(Qt::Key_Escape) << 0 << 2;
    }
    void threeWayQuestionByKeys()
    {
        QFETCH(int, key);
        QFETCH(int, held);
        QFETCH(int, linesShown);
        Shop s;
        enter("6901234567001");
        enter("6901234567003");
        // The real box, as the cashier sees it.
        msg::Sink *recorder = msg::setSink(nullptr);
        QStringList buttons;
        ModalDriver drv("QMessageBox", [&](QWidget *d) {
            for (QAbstractButton *b : static_cast<QMessageBox *>(d)->buttons()) buttons << b->text();
            press(Qt::Key(key), key == Qt::Key_Escape ? Qt::NoModifier : Qt::AltModifier);
        });
        press(Qt::Key_F6);
        msg::setSink(recorder);
        QVERIFY(drv.acted());
        buttons.sort();
        QCOMPARE(buttons, QStringList({"取消", "否(&N)", "是(&Y)"}));
        QCOMPARE(count(s.db.conn(), QStringLiteral("SELECT count(*) FROM xsglz WHERE shbj='未审核'")), held);
        QCOMPARE(s.lines(), linesShown);
    }
};

QTEST_MAIN(TstCounterKeys)
#include "tst_counterkeys.moc"
