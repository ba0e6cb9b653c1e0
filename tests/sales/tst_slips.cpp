// Slip management: un-audit and delete in one transaction each, the browse window and its
// print, the sales details; and pictures of the screens for looking at.
#include "gridmodel.h"
#include "preview.h"
#include "reportforms.h"
#include "postedslip.h"
#include "salesfixture.h"
#include "xsfx1.h"
#include "xsgl1.h"
#include "zhaoling1.h"
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>

using namespace fx;

namespace {
using seed::postedSlip;
// Names a slip by its sequence number through the seed helper, so number(1) is the example slip
// seeded by exampleSlip and later slips take 2, 3 and so on, as the line counts in
// deletePostedSlip show.
QString number(int seq) { return seed::slipNumber(seq); }

// Holds the slip list window in a QPointer, so the destructor can tell whether the window already
// went away, as it does when Esc closes it in guardsOfAnEmptyList.
struct List {
    QPointer<TFxsgl1> w = new TFxsgl1;
    List() { w->show(); }
    ~List()
    {
        if (w) w->close();
        // Flushes pending deleteLater calls, so the window and whatever it released are gone
        // before the TempDb declared earlier in each test is destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
// "明细" on a row of the list: the browse window it opens.
TFllxsd1 *browse(List &l, int row)
{
    // Moves the list's cursor first, because "明细" opens the browse window for the current slip;
    // the first TFllxsd1 among the top-level windows is taken, and nullptr comes back when none
    // opened, which every caller checks.
    DM1->AQxsz1->moveTo(row);
    l.w->run(ListAction::Details);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<TFllxsd1 *>(w)) return b;
    return nullptr;
}
}

// The one TestFrame member lives as long as the test object, so every test function runs inside
// the same frame.
class TstSlips : public QObject {
    Q_OBJECT
    TestFrame m_frame;

private Q_SLOTS:
    void initTestCase()
    {
        registerSalesScreens();
        // Points CS_RECEIPT_DEVICE at /dev/null, so the receipts written on checkout in
        // counterKeepsItsSlipWhileTheListBrowses and screenshots are thrown away.
        qputenv("CS_RECEIPT_DEVICE", QByteArray("/dev/null"));
    }

    // Un-audit takes back what checkout did: stock, details, receivable, points, and exactly
    // the spending checkout added (37.5 for a total of 37.46).
    void unauditTheExample()
    {
        TempDb db;
        seedShop(db.conn());
        // Written out rather than read from the database, so a change to seedShop's stock,
        // receivable or spending must be made here too; comparing it after un-audit proves every
        // effect was taken back exactly.
        const SlipEffects before{"10", "30", "10", "50", "100", "1000", 0, 0};
        seed::exampleSlip(db.conn());
        QCOMPARE(slipEffects(db.conn()), (SlipEffects{"8", "24", "11", "55", "137.46", "1037.5", 2, 1}));
        MessageRecorder rec;
        List l;
        // Panel 5 carries the note that only today's slips are shown, and panel 3 the list total,
        // here the single example slip's 37.46.
        QCOMPARE(l.w->panel(5), QStringLiteral("默认显示当天数据"));
        QCOMPARE(l.w->panel(3), QStringLiteral("37.46"));
        // An audited row has no background of its own; after un-audit the same row must show
        // unauditedTint, so the list refreshes the row in place.
        QCOMPARE(l.w->model()->data(l.w->model()->index(0, 0), Qt::BackgroundRole).value<QColor>().isValid(), false);
        l.w->run(ListAction::Reverse);
        QCOMPARE(rec.texts(), QStringList({"确定要反审么？"}));
        QCOMPARE(slipEffects(db.conn()), before);
        QCOMPARE(text(db.conn(), QStringLiteral("SELECT shbj FROM xsglz")), QStringLiteral("未审核"));
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM xsglc WHERE bj='yz'")), 2);
        QCOMPARE(l.w->model()->data(l.w->model()->index(0, 0), Qt::BackgroundRole).value<QColor>(), unauditedTint());
        // The details dataset stays open but empty, so the slip's sales details were removed along
        // with the other effects.
        QVERIFY(DM1->AQxsfx1->isOpen() && DM1->AQxsfx1->isEmpty());
        // Again: already held.
        l.w->run(ListAction::Reverse);
        QCOMPARE(rec.lastText(), QStringLiteral("数据已经反审！"));
        QCOMPARE(rec.messages.back().title, QStringLiteral("警告"));
        QCOMPARE(slipEffects(db.conn()), before);
    }

    // Refused or failing half-way: nothing changes.
    void unauditChangesNothingWhenItCannotFinish_data()
    {
        // fragment is a piece of SQL whose next matching statement fails; an empty fragment arms
        // no failure, so the "member gone" row is refused by the code's own check instead.
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<bool>("memberGone");
        QTest::addColumn<QString>("message");
        QTest::newRow("member gone") << "" << true << "会员资料不存在，不可反审！";
        QTest::newRow("failure at the stock") << "UPDATE sp" << false << "模拟的数据库故障";
        QTest::newRow("failure at the receivable") << "DELETE FROM ysfx" << false << "模拟的数据库故障";
        QTest::newRow("failure at the header") << "UPDATE xsglz" << false << "模拟的数据库故障";
    }
    void unauditChangesNothingWhenItCannotFinish()
    {
        QFETCH(QString, fragment);
        QFETCH(bool, memberGone);
        QFETCH(QString, message);
        TempDb db;
        seedShop(db.conn());
        seed::exampleSlip(db.conn());
        // Renaming member 0001 is enough for un-audit to report the member as missing.
        if (memberGone) db.conn().exec(QStringLiteral("UPDATE kh SET mc='改名' WHERE bm='0001'"));
        const SlipEffects posted = slipEffects(db.conn());
        MessageRecorder rec;
        List l;
        // Armed only after the list is open, just before the action, so only un-audit's own
        // statements can hit it.
        if (!fragment.isEmpty()) db.conn().failNextStatementContaining(fragment);
        l.w->run(ListAction::Reverse);
        QVERIFY2(rec.lastText().contains(message), qPrintable(rec.lastText()));
        // Effects, database header and the list's in-memory row all still read as audited, so a
        // refusal or a failure at any step leaves nothing half done.
        QCOMPARE(slipEffects(db.conn()), posted);
        QCOMPARE(text(db.conn(), QStringLiteral("SELECT shbj FROM xsglz")), QStringLiteral("已审核"));
        QCOMPARE(DM1->AQxsz1->text(QStringLiteral("shbj")), QStringLiteral("已审核"));
    }

    // Deleting a posted slip removes its lines, details and receivable; stock and member stay.
    void deletePostedSlip()
    {
        TempDb db;
        seedShop(db.conn());
        seed::exampleSlip(db.conn());
        // A second slip of one water at 2 makes the list total 39.46, which is 37.46 plus 2.
        postedSlip(db.conn(), number(2), {{"6902", "矿泉水", "瓶", "1", "2", "1"}}, "2");
        MessageRecorder rec;
        List l;
        QCOMPARE(l.w->panel(3), QStringLiteral("39.46"));
        const SlipEffects posted = slipEffects(db.conn());
        // A failure half-way deletes nothing.
        db.conn().failNextStatementContaining(QStringLiteral("DELETE FROM xsglz"));
        l.w->run(ListAction::Delete);
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM xsglc WHERE dh=?"), {{{}, number(1)}}), 2);
        QCOMPARE(DM1->AQxsz1->recordCount(), 2);
        // After the failure the messages are cleared, so the confirmation question is the only
        // message the successful delete gives.
        rec.clear();
        l.w->run(ListAction::Delete);
        QCOMPARE(rec.texts(), QStringList({"确定要删除此单据么？\n提醒：同时删除与本单对应的明细和欠款！"}));
        Connection &k = db.conn();
        QCOMPARE(count(k, QStringLiteral("SELECT count(*) FROM xsglz WHERE dh=?"), {{{}, number(1)}}), 0);
        QCOMPARE(count(k, QStringLiteral("SELECT count(*) FROM xsglc WHERE dh=?"), {{{}, number(1)}}), 0);
        QCOMPARE(count(k, QStringLiteral("SELECT count(*) FROM xsfx WHERE dh=?"), {{{}, number(1)}}), 0);
        // No receivable rows remain anywhere, and the single detail left belongs to the second
        // slip.
        QCOMPARE(count(k, QStringLiteral("SELECT count(*) FROM ysfx")), 0);
        QCOMPARE(count(k, QStringLiteral("SELECT count(*) FROM xsfx")), 1);
        SlipEffects after = slipEffects(k);
        // Unlike un-audit, deleting leaves stock and member spending as checkout set them.
        QCOMPARE(after.stockA, posted.stockA);
        QCOMPARE(after.spending, posted.spending);
        // The list drops to the second slip alone: a total of 2 in panel 3 and a count of 1 in
        // panel 2.
        QCOMPARE(l.w->panel(3), QStringLiteral("2"));
        QCOMPARE(l.w->panel(2), QStringLiteral("1"));
        QVERIFY(DM1->AQysfx1->isOpen() && DM1->AQysfx1->isEmpty());
    }

    // No seedShop here, so the list opens with no rows and each guarded action refuses with its
    // own message instead of acting.
    void guardsOfAnEmptyList()
    {
        TempDb db;
        MessageRecorder rec;
        List l;
        l.w->run(ListAction::Details);
        l.w->run(ListAction::Reverse);
        l.w->run(ListAction::Delete);
        QCOMPARE(rec.texts(), QStringList({"没有数据可查单，请先查询！", "没有数据可反审，请先查询！", "没有数据可删除，请先查询！"}));
        QCOMPARE(l.w->panel(2), QStringLiteral("0"));
        // Esc closes and deletes nothing.
        QTest::keyClick(l.w->grid(), Qt::Key_Escape);
        // Esc only schedules the deletion, so the check waits until the QPointer goes null.
        QTRY_VERIFY(l.w.isNull());
    }

    // The second slip is to walk-in customer 0000 and is un-audited, so filtering on 未审核 leaves
    // that slip alone, with its total 2 in panel 3.
    void queryDialog()
    {
        TempDb db;
        seedShop(db.conn());
        seed::exampleSlip(db.conn());
        postedSlip(db.conn(), number(2), {{"6902", "矿泉水", "瓶", "1", "2", "1"}}, "2", "0000", "散客");
        sales::unaudit(db.conn(), number(2));
        MessageRecorder rec;
        List l;
        // Set up before run so it is waiting when the modal query dialog opens; it checks that
        // focus starts in Edit1, and Enter in Edit4 accepts the dialog.
        ModalDriver drv("TFcxxsd1", [](QWidget *d) {
            QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(d, "Edit1"));
            child<QComboBox>(d, "ComboBox1")->setCurrentIndex(1); // 未审核
            QTest::keyClick(child<QLineEdit>(d, "Edit4"), Qt::Key_Return);
        });
        l.w->run(ListAction::Query);
        QVERIFY(drv.acted());
        QCOMPARE(DM1->AQxsz1->recordCount(), 1);
        QCOMPARE(DM1->AQxsz1->text(QStringLiteral("dh")), number(2));
        QCOMPARE(l.w->panel(3), QStringLiteral("2"));
    }

    // A sale goes on at the counter while the slip list and its browse window show another
    // slip, or after they were opened and closed: the counter's lines, total, amount due,
    // receipt and posting stay its own.
    void counterKeepsItsSlipWhileTheListBrowses_data()
    {
        QTest::addColumn<bool>("keepOpen");
        QTest::newRow("another slip browsed meanwhile") << true;
        QTest::newRow("list and browse window opened and closed") << false;
    }
    void counterKeepsItsSlipWhileTheListBrowses()
    {
        QFETCH(bool, keepOpen);
        TempDb db;
        seedShop(db.conn());
        // Slip 1 has two lines, so the browse window's line dataset holding two records shows it
        // loaded slip 1 and not the counter's lines.
        postedSlip(db.conn(), number(1), {{"7001", "礼盒", "盒", "1", "37.46", "20"}, {"6901", "可乐 500ml", "瓶", "2", "9.99", "5"}},
                   "100");
        MessageRecorder rec;
        Counter c;
        // The counter's own slip number, kept so the posted header and details can be looked up
        // after checkout.
        const QString dh = c.e("dh");
        c.scan("6901");
        c.scan("6902");
        auto l = std::make_unique<List>();
        DM1->AQxsz1->moveTo(0);
        l->w->run(ListAction::Details);
        QPointer<TFllxsd1> b;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<TFllxsd1 *>(w)) b = found;
        QVERIFY(b);
        QCOMPARE(child<QLineEdit>(b, "dh")->text(), number(1));
        QCOMPARE(DM1->AQxsc1->recordCount(), 2);
        // In the second row the browse window and the list are torn down before the counter's next
        // scan, so the counter must work after both are gone as well as alongside them.
        if (!keepOpen) {
            b->close();
            l.reset();
        }
        c.scan("6902");
        QCOMPARE(rec.texts(), QStringList());
        QVERIFY(c.w);
        QCOMPARE(c.lines(), 3);
        // E2 is the total of the counter's own three lines; slip 1's lines in the shared line
        // dataset must not leak into it.
        QCOMPARE(c.e("E2"), QStringLiteral("11.99"));
        QString due;
        int items = -1;
        // The driver reads the amount due and the receipt line count before choosing RadioButton3,
        // paying in full and confirming.
        ModalDriver drv("TFzhaoling1", [&](QWidget *d) {
            auto *z = static_cast<TFzhaoling1 *>(d);
            due = child<QLineEdit>(z, "yse")->text();
            items = int(z->receiptData().items.size());
            child<QRadioButton>(z, "RadioButton3")->setChecked(true);
            z->payInFull();
            z->confirm();
        });
        c.key(Qt::Key_F7);
        QVERIFY(drv.acted());
        // The change dialog shows 12.0 as the amount due while the posted header keeps the exact
        // 11.99 total.
        QCOMPARE(due, QStringLiteral("12.0"));
        QCOMPARE(items, 3);
        QCOMPARE(decText(db.conn(), QStringLiteral("SELECT hjje FROM xsglz WHERE dh=?"), params(dh)), QStringLiteral("11.99"));
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM xsfx WHERE dh=?"), params(dh)), 3);
        // b is a QPointer and is only closed when the browse window still exists, since in the
        // second row it was already closed.
        if (b) b->close();
    }

    // The browse window walks the list; its buttons follow the ends.
    void browseWindow()
    {
        TempDb db;
        seedShop(db.conn());
        // Slip i gets i lines, so the line count in the browse window tells which slip it shows: 2
        // for slip 2, 3 for slip 3.
        for (int i = 1; i <= 3; ++i)
            postedSlip(db.conn(), number(i), QList<seed::SlipLine>(i, {"6902", "矿泉水", "瓶", "1", "2", "1"}), "100");
        sales::unaudit(db.conn(), number(2));
        MessageRecorder rec;
        List l;
        TFllxsd1 *b = browse(l, 1);
        QVERIFY(b);
        QCOMPARE(child<QLineEdit>(b, "dh")->text(), number(2));
        QCOMPARE(child<QLabel>(b, "shbj")->text(), QStringLiteral("未审核"));
        // An un-audited slip's status label is drawn in red.
        QCOMPARE(child<QLabel>(b, "shbj")->palette().color(QPalette::WindowText), QColor(Qt::red));
        QCOMPARE(child<QLineEdit>(b, "dhdz")->text(), QStringLiteral("北京路1号13900000000"));
        QCOMPARE(DM1->AQxsc1->recordCount(), 2);
        QCOMPARE(b->panel(4), QStringLiteral("4"));
        // Builds a string of the four move buttons in order first, previous, next and last, '1'
        // for enabled: "0011" at the first slip, "1111" in the middle, "1100" at the last.
        auto enabled = [b] {
            QString s;
            for (const char *n : {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4"}) s += b->button(n)->isEnabled() ? u'1' : u'0';
            return s;
        };
        b->button("BitBtn1")->click(); // 首单
        QCOMPARE(child<QLineEdit>(b, "dh")->text(), number(1));
        QCOMPARE(enabled(), QStringLiteral("0011"));
        QCOMPARE(child<QLabel>(b, "shbj")->text(), QStringLiteral("已审核"));
        b->button("BitBtn3")->click(); // 后单
        QCOMPARE(enabled(), QStringLiteral("1111"));
        b->button("BitBtn3")->click();
        QCOMPARE(child<QLineEdit>(b, "dh")->text(), number(3));
        QCOMPARE(enabled(), QStringLiteral("1100"));
        QCOMPARE(DM1->AQxsc1->recordCount(), 3);
        b->button("BitBtn2")->click(); // 前单
        QCOMPARE(enabled(), QStringLiteral("1111"));
        b->button("BitBtn4")->click(); // 尾单
        QCOMPARE(enabled(), QStringLiteral("1100"));
        // The list closed under it: its next move says so and the window closes.
        QPointer<TFllxsd1> guard(b);
        l.w->close();
        b->button("BitBtn1")->click();
        QCOMPARE(rec.lastText(), QStringLiteral("数据表未打开，关闭窗口后重新打开！"));
        QTRY_VERIFY(guard.isNull());
    }

    // The slip print: the total in capitals, "负" for a return slip, the customer line.
    void slipPrint_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("capitals");
        QTest::newRow("37.46") << "37.46" << "1" << "叁拾柒圆肆角陆分";
        // A quantity of -1 at 12.5 gives a total of -12.5, written with the 负 prefix and 整 for no
        // fen.
        QTest::newRow("return slip") << "12.5" << "-1" << "负壹拾贰圆伍角整";
    }
    void slipPrint()
    {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, capitals);
        TempDb db;
        seedShop(db.conn());
        // The UTF-8 arrays are held in named variables so the char pointers handed to the slip
        // line stay valid through the posting call.
        const QByteArray p = price.toUtf8(), q = quantity.toUtf8();
        postedSlip(db.conn(), number(1), {{"7001", "礼盒", "盒", q.constData(), p.constData(), "20"}}, "100");
        postedSlip(db.conn(), number(2), {{"6902", "矿泉水", "瓶", "1", "2", "1"}}, "100");
        MessageRecorder rec;
        List l;
        TFllxsd1 *b = browse(l, 0);
        QVERIFY(b);
        int previews = 0;
        QStringList pageTexts;
        // Called for each preview that opens; the check is queued with the preview as its context,
        // so it runs once the preview is shown and is dropped if the preview is destroyed first;
        // it waits for a page, keeps page 0's texts and rejects to close.
        setPreviewObserver([&](TFdyPreview1 *pv) {
            ++previews;
            QTimer::singleShot(0, pv, [&, pv] {
                QTRY_VERIFY(pv->pageCount() > 0);
                pageTexts = pv->run()->page(0).texts();
                pv->reject();
            });
        });
        QVERIFY(b->print());
        // Cleared at once, because the observer captures this function's locals by reference.
        setPreviewObserver({});
        QCOMPARE(previews, 1);
        // The report form is looked up by name after the print, so its labels hold what the last
        // print filled in.
        rpt::ReportForm *form = reportForm(QStringLiteral("TFdyxsd1"));
        QCOMPARE(form->text(QStringLiteral("QRLdx")), capitals);
        QCOMPARE(form->text(QStringLiteral("QRLkh2")), QStringLiteral("0001 王五  北京路1号13900000000"));
        QCOMPARE(form->text(QStringLiteral("QRLyhm2")), QStringLiteral("系统管理员"));
        QVERIFY(pageTexts.contains(QStringLiteral("礼盒")));
        QVERIFY(!pageTexts.contains(QStringLiteral("矿泉水"))); // only the lines of the slip shown
        b->close();
    }

    void salesDetails()
    {
        TempDb db;
        seedShop(db.conn());
        // A sale of 2 at 9.99 with cost 5, a return of -1 at 2 with cost 1, and quantity 0 at 3
        // with cost 2: quantity 1, amount 17.98, cost 9 and profit 8.98, as the panels check.
        postedSlip(db.conn(), number(1),
                 {{"6901", "可乐 500ml", "瓶", "2", "9.99", "5"}, {"6902", "矿泉水", "瓶", "-1", "2", "1"},
                  {"6903", "啤酒", "瓶", "0", "3", "2"}},
                 "100");
        // Yesterday's details are not shown on opening.
        db.conn().exec(QStringLiteral("INSERT INTO xsfx (rq, txm, sl, je) VALUES ('2000-01-01', 'old', ?, ?)"),
                       {{{}, v("1")}, {{}, v("1")}});
        MessageRecorder rec;
        QPointer<TFxsfx1> w = new TFxsfx1;
        w->show();
        QCOMPARE(DM1->AQxsfx1->recordCount(), 3);
        QCOMPARE(w->panel(2), QStringLiteral("1"));
        QCOMPARE(w->panel(4), QStringLiteral("17.98"));
        QCOMPARE(w->panel(6), QStringLiteral("9"));
        QCOMPARE(w->panel(7), QStringLiteral("8.98"));
        QCOMPARE(w->panel(9), QStringLiteral("默认显示当天数据"));
        auto red = [&](int row) {
            return w->model()->data(w->model()->index(row, 0), Qt::ForegroundRole).value<QColor>() == warningText();
        };
        QVERIFY(!red(0));
        QVERIFY(red(1));
        QVERIFY(red(2)); // quantity 0 is red too
        ModalDriver drv("TFcxxs1", [](QWidget *d) {
            QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(d, "Edit2"));
            // Type 退货 keeps only the return line, whose amount is -2.
            child<QComboBox>(d, "ComboBox1")->setCurrentIndex(2); // 退货
            QTest::keyClick(child<QLineEdit>(d, "Edit4"), Qt::Key_Return);
        });
        w->run(ListAction::Query);
        QVERIFY(drv.acted());
        QCOMPARE(DM1->AQxsfx1->recordCount(), 1);
        QCOMPARE(w->panel(4), QStringLiteral("-2"));
        w->close();
        QTRY_VERIFY(w.isNull());
        // Closing the window also closes the details dataset.
        QVERIFY(!DM1->AQxsfx1->isOpen());
    }

    // Money and prices show two decimals on every sales screen (2.80, 45.00, not 2.8, 45), as the
    // goods and member lists do; quantities stay as they are.
    void moneyShowsTwoDecimals()
    {
        TempDb db;
        seedShop(db.conn());
        // 2.8 plus 2 × 22.5 gives the list's 47.80.
        postedSlip(db.conn(), number(1), {{"6902", "矿泉水", "瓶", "1", "2.8", "1"}, {"7001", "礼盒", "盒", "2", "22.5", "20"}}, "100");
        MessageRecorder rec;
        auto cells = [](QTableView *grid, int row, const QStringList &fields) {
            auto *m = static_cast<GridModel *>(grid->model());
            QStringList out;
            for (const QString &f : fields) out << m->cellText(row, m->columnOf(f));
            return out.join(u' ');
        };
        {
            Counter c;
            c.scan("6902");
            // The counter takes its price from the goods, 2.00, not the 2.8 of the posted slip.
            QCOMPARE(cells(c.w->grid(), 0, {"sl", "jg", "je"}), QStringLiteral("1 2.00 2.00"));
        }
        List l;
        QCOMPARE(cells(l.w->grid(), 0, {"hjsl", "hjje"}), QStringLiteral("3 47.80"));
        TFllxsd1 *b = browse(l, 0);
        QVERIFY(b);
        QCOMPARE(cells(child<QTableView>(b, "DBGrid1"), 1, {"sl", "jg", "je"}), QStringLiteral("2 22.50 45.00"));
        b->close();
        QPointer<TFxsfx1> details = new TFxsfx1;
        details->show();
        // Cost 1.00 against 2.80 gives a profit of 1.80.
        QCOMPARE(cells(details->grid(), 0, {"sl", "jg", "je", "cbjg", "cbje", "maoli"}),
                 QStringLiteral("1 2.80 2.80 1.00 1.00 1.80"));
        delete details.data();
    }

    // "打印" of both lists: the report with its title and the status-bar totals.
    void listPrints()
    {
        TempDb db;
        seedShop(db.conn());
        postedSlip(db.conn(), number(1), {{"6901", "可乐 500ml", "瓶", "2", "9.99", "5"}}, "100");
        MessageRecorder rec;
        QString title, e1, e2;
        // Every preview is rejected as soon as it shows; only the report forms' labels are
        // checked.
        setPreviewObserver([&](TFdyPreview1 *pv) { QTimer::singleShot(0, pv, [pv] { pv->reject(); }); });
        {
            List l;
            l.w->run(ListAction::Print);
            rpt::ReportForm *f = reportForm(QStringLiteral("TFdyxsgl1"));
            QCOMPARE(f->text(QStringLiteral("QRLdw")), QStringLiteral("我的店铺销售单据明细表"));
            QCOMPARE(f->text(QStringLiteral("e1")), QStringLiteral("2"));
            // One slip of 2 at 9.99: quantity 2 and amount 19.98 carried from the status bar into
            // the report.
            QCOMPARE(f->text(QStringLiteral("e2")), QStringLiteral("19.98"));
        }
        {
            QPointer<TFxsfx1> w = new TFxsfx1;
            w->show();
            w->run(ListAction::Print);
            rpt::ReportForm *f = reportForm(QStringLiteral("TFdycgfx1"));
            QCOMPARE(f->text(QStringLiteral("QRLdw")), QStringLiteral("我的店铺销售出库明细表"));
            QCOMPARE(f->text(QStringLiteral("e2")), QStringLiteral("19.98"));
            w->close();
        }
        setPreviewObserver({});
        QCOMPARE(rec.messages.size(), size_t(0));
    }

    // Pictures for looking at (set CS_SCREENSHOTS to a folder).
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("CS_SCREENSHOTS");
        if (dir.isEmpty()) QSKIP("CS_SCREENSHOTS not set");
        TempDb db;
        seedShop(db.conn());
        MessageRecorder rec;
        {
            Counter c;
            c.box("bz")->setText(QStringLiteral("周末促销"));
            for (const char *code : {"6901", "6901", "6902", "7001"}) c.scan(code);
            QTest::qWait(200);
            QVERIFY(c.w->grab().save(dir + QStringLiteral("/counter.png")));
            // The question as the cashier sees it: the real box, not the recorder.
            msg::Sink *recorder = msg::setSink(nullptr);
            ModalDriver ask("QMessageBox", [&](QWidget *d) {
                QTest::qWait(200);
                d->grab().save(dir + QStringLiteral("/counter-unsaved-question.png"));
                // Cancel keeps the counter's unsaved lines for the checkout that follows.
                clickButton(d, "取消");
            });
            c.key(Qt::Key_F6);
            QVERIFY(ask.acted());
            msg::setSink(recorder);
            ModalDriver drv("TFzhaoling1", [&](QWidget *d) {
                child<QLineEdit>(d, "zhifu")->setText(QStringLiteral("100"));
                QTest::qWait(200);
                d->grab().save(dir + QStringLiteral("/checkout.png"));
                static_cast<TFzhaoling1 *>(d)->confirm();
            });
            c.key(Qt::Key_F7);
            c.scan("6903");
            c.key(Qt::Key_F7); // shown, then closed by the deadline
        }
        postedSlip(db.conn(), number(5), {{"6902", "矿泉水", "瓶", "3", "2", "1"}}, "6");
        postedSlip(db.conn(), number(6), {{"6901", "可乐 500ml", "瓶", "1", "7.99", "5"}}, "8", "0000", "散客");
        // Slip 5 is un-audited so the list picture shows the unaudited tint.
        sales::unaudit(db.conn(), number(5));
        List l;
        l.w->resize(1100, 400);
        QTest::qWait(200);
        QVERIFY(l.w->grab().save(dir + QStringLiteral("/slip-list.png")));
        TFllxsd1 *b = browse(l, 0);
        QVERIFY(b);
        QTest::qWait(200);
        QVERIFY(b->grab().save(dir + QStringLiteral("/browse.png")));
        setPreviewObserver([&](TFdyPreview1 *pv) {
            QTimer::singleShot(0, pv, [&, pv] {
                pv->printToPdf(dir + QStringLiteral("/slip.pdf"));
                pv->reject();
            });
        });
        b->print();
        setPreviewObserver({});
        b->close();
    }
};

QTEST_MAIN(TstSlips)
#include "tst_slips.moc"
