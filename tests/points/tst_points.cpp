// The gift screens and the points exchange screens: the gift dialog's checks and stock value,
// red rows and the stock query, the exchange dialog tested against the stored balance, the
// exchange list's reversal.
#include "exchange.h"
#include "masterscreens.h"
#include "pointsscreens.h"
#include "tduihuan1.h"
#include "testsupport.h"
#include "tzp1.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {
// Returns the object name of the widget holding the keyboard focus, or "(none)", so a test can
// tell which box a refusal sent the user back to.
QString focused()
{
    const QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(none)");
}
// Dereferences the parse result, so the text must be a number the parser accepts.
Decimal d(const char *t) { return *Decimal::parse(QString::fromUtf8(t)); }
// Stores the stock value with points::stockValue, the same computation the screens are expected to
// produce, so sums over je agree with what a save would store.
void gift(Connection &c, const char *ppgg, const char *sl, const char *jg, const char *jfjs, const char *txm = "G1")
{
    c.exec(QStringLiteral("INSERT INTO zp (txm, ppgg, dw, sl, jg, je, jfjs) VALUES (?, ?, '个', ?, ?, ?, ?)"),
           params(QString::fromUtf8(txm), QString::fromUtf8(ppgg), d(sl), d(jg), points::stockValue(d(sl), d(jg)), d(jfjs)));
}
QString zjf(Connection &c) { return decText(c, QStringLiteral("SELECT zjf FROM kh WHERE bm='0001'")); }
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
// The same member and operator as the seeded data, for 水杯 at 30 points per unit; only the date and
// the quantity vary.
points::Exchange exchange(const QString &rq, const char *sl)
{
    return {rq, QStringLiteral("0001"), QStringLiteral("王五"), QStringLiteral("张三"), QStringLiteral("G1"),
            QStringLiteral("水杯"), QStringLiteral("个"), QString(), d("30"), d(sl)};
}
// Rows are matched by the foreground colour of column 0 against warningText(), and each match is
// reported by its text in column 1.
QStringList redRows(ListWindow &w)
{
    QStringList out;
    const QAbstractItemModel *m = w.grid()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data(Qt::ForegroundRole).value<QColor>() == warningText()) out << m->index(r, 1).data().toString();
    return out;
}
}

class TstPoints : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDb> m_db;
    Connection &c() { return m_db->conn(); }

private Q_SLOTS:
    // The screens are registered once for the whole class, not once per test.
    void initTestCase()
    {
        registerMasterScreens();
        registerPointsScreens();
    }
    // Member 0001 王五 with 100 points; gift 水杯 (G1): 10 in stock at 2.5, 30 points each.
    void init()
    {
        // Every test function and every data row gets a fresh database with the same member and
        // gift.
        m_db = std::make_unique<TempDb>();
        seed::member(c(), {.bm = QStringLiteral("0001"), .mc = QStringLiteral("王五"), .zjf = "100"});
        gift(c(), "水杯", "10", "2.5", "30");
    }
    void cleanup() { m_db.reset(); }

    void giftDialog_data()
    {
        QTest::addColumn<QString>("ppgg");
        QTest::addColumn<QString>("txm");
        QTest::addColumn<QString>("sl");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("je"); // the new gift's stock value, empty when refused
        // A name of a single space is refused like an empty one.
        QTest::newRow("no name") << " " << "" << "1" << "品名规格型号不可为空！" << "Edit1" << "";
        QTest::newRow("quantity 0") << "台灯" << "" << "0" << "数量不可为0！" << "Edit4" << "";
        // Same name and unit as the gift stored as 无 with no barcode of its own: refused as a
        // duplicate, which the checks below take as the default message, focus going to Edit2.
        QTest::newRow("same name, unit, no barcode") << "水杯" << "" << "1" << "" << "" << "";
        // A barcode of its own lets the same name and unit in: 4 × 2.5 = 10.
        QTest::newRow("same name and unit, other barcode") << "水杯" << "G2" << "4" << "" << "" << "10";
        QTest::newRow("10 at 2.5") << "台灯" << "" << "10" << "" << "" << "25";
        // 2.345 is expected to be held as 2.34 (the half goes to the even digit), and 2.34 × 2.5 =
        // 5.85.
        QTest::newRow("2.345 kept as 2.34 (half to even)") << "彩带" << "T1" << "2.345" << "" << "" << "5.85";
    }
    void giftDialog()
    {
        QFETCH(QString, ppgg);
        QFETCH(QString, txm);
        QFETCH(QString, sl);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, je);
        // The first gift without a barcode is stored as "无"; a second of the same name and unit is refused.
        gift(c(), "水杯", "1", "1", "1", "无");
        MessageRecorder rec;
        TFtjzp1 dlg;
        // startAdd comes before show, so the dialog opens in add mode with its title and the
        // barcode preset to 无.
        dlg.startAdd();
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("新增赠品资料"));
        QCOMPARE(dlg.boxText(QStringLiteral("txm")), QStringLiteral("无"));
        dlg.setBoxText(QStringLiteral("ppgg"), ppgg);
        dlg.setBoxText(QStringLiteral("txm"), txm);
        dlg.setBoxText(QStringLiteral("dw"), QStringLiteral("个"));
        dlg.setBoxText(QStringLiteral("sl"), sl);
        dlg.setBoxText(QStringLiteral("jg"), QStringLiteral("2.5"));
        dlg.setBoxText(QStringLiteral("jfjs"), QStringLiteral("20"));
        // Rows are counted before saving so each case can check that exactly one row was added or
        // none.
        const int before = tableRows(c(), QStringLiteral("zp"));
        QTest::keyClick(dlg.edit(QStringLiteral("jfjs")), Qt::Key_Return); // Enter in the points saves
        // An empty expected value marks a refused case; the defaults for message and focus stand
        // for the duplicate refusal.
        if (je.isEmpty()) {
            QCOMPARE(rec.lastText(), message.isEmpty() ? QStringLiteral("商品不可重复！") : message);
            QCOMPARE(focused(), focus.isEmpty() ? QStringLiteral("Edit2") : focus);
            QCOMPARE(tableRows(c(), QStringLiteral("zp")), before);
            return;
        }
        QVERIFY(rec.messages.empty());
        QCOMPARE(tableRows(c(), QStringLiteral("zp")), before + 1);
        // The newest row by id is the one this dialog just saved.
        QCOMPARE(decText(c(), QStringLiteral("SELECT je FROM zp ORDER BY id DESC LIMIT 1")), je);
        QCOMPARE(text(c(), QStringLiteral("SELECT txm FROM zp ORDER BY id DESC LIMIT 1")), txm.isEmpty() ? QStringLiteral("无") : txm);
        // The dialog stays for the next gift: the barcode back to "无", the name focused.
        QCOMPARE(dlg.boxText(QStringLiteral("txm")), QStringLiteral("无"));
        QCOMPARE(focused(), QStringLiteral("Edit1"));
    }

    void giftList()
    {
        // Zero and negative stock are both stored, so the list shows all three gifts.
        gift(c(), "台灯", "0", "10", "50", "T1");
        gift(c(), "雨伞", "-2", "8", "40", "U1");
        MessageRecorder rec;
        TFzp1 w;
        w.show();
        QCOMPARE(column(w.dataset(), QStringLiteral("ppgg")), (QStringList{"水杯", "台灯", "雨伞"}));
        // By the expected result, the gifts with stock 0 and -2 are drawn in the warning colour
        // and 水杯 with 10 is not.
        QCOMPARE(redRows(w), (QStringList{"台灯", "雨伞"}));
        // The quantity total is 10 + 0 - 2 = 8.
        QCOMPARE(w.panel(2), QStringLiteral("8"));
        QCOMPARE(w.panel(4), QStringLiteral("9")); // 25 + 0 - 16
        QCOMPARE(w.panel(6), QStringLiteral("默认显示全部库存"));
        // Changing the quantity recomputes the stock value.
        w.dataset()->first();
        // ModalDriver acts on the TFtjzp1 dialog when the list opens it modally; acted() then
        // shows whether it ever appeared.
        ModalDriver change("TFtjzp1", [](QWidget *dw) {
            auto *dlg = static_cast<TFtjzp1 *>(dw);
            dlg->setBoxText(QStringLiteral("sl"), QStringLiteral("4"));
            dlg->saveButton()->click();
        });
        w.run(ListAction::Change);
        QVERIFY(change.acted());
        // The new quantity 4 at 2.5 gives a stock value of 10.
        QCOMPARE(decText(c(), QStringLiteral("SELECT je FROM zp WHERE ppgg='水杯'")), QStringLiteral("10"));
        // 4 + 0 - 2 = 2, so the status bar follows the changed row.
        QCOMPARE(w.panel(2), QStringLiteral("2"));
        // The query's stock choices.
        const QStringList choices[] = {{"水杯", "台灯", "雨伞"}, {"水杯"}, {"台灯"}, {"雨伞"}};
        for (int i = 0; i < 4; ++i) {
            ModalDriver q("TFcxzp1", [i](QWidget *qd) {
                child<QComboBox>(qd, "ComboBox1")->setCurrentIndex(i);
                static_cast<QueryDialog *>(qd)->runQuery();
            });
            w.run(ListAction::Query);
            QCOMPARE(column(w.dataset(), QStringLiteral("ppgg")), choices[i]);
        }
        // After the last query only 雨伞 is shown, so the total is its -2 alone.
        QCOMPARE(w.panel(2), QStringLiteral("-2"));
        // The confirmation is answered with Ok before it is asked, so the delete goes ahead
        // without a person.
        rec.answer(msg::Answer::Ok);
        w.run(ListAction::Delete);
        QCOMPARE(rec.lastText(), QStringLiteral("确定要删除此赠品么？"));
        // Only the shown row, 雨伞, is deleted: 3 rows become 2.
        QCOMPARE(tableRows(c(), QStringLiteral("zp")), 2);
        // The query's result is now empty, so the quantity total falls to 0 although two gifts
        // remain stored.
        QCOMPARE(w.panel(2), QStringLiteral("0"));
    }

    // An exchange made while the gift list is open changes the rows it shows: the totals in its
    // status bar (which its print takes) follow the rows.
    void giftTotalsFollowAnExchange()
    {
        MessageRecorder rec;
        TFzp1 list;
        list.show();
        // Before the exchange the list shows the seeded 10 in stock at a value of 25.
        QCOMPARE(list.panel(2), QStringLiteral("10"));
        QCOMPARE(list.panel(4), QStringLiteral("25"));
        TFtjdui1 dlg;
        dlg.startAdd();
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.box("Edit1")->setText(QStringLiteral("0001"));
        dlg.box("Edit3")->setText(QStringLiteral("张三"));
        // Focus goes to Edit4 before the barcode is typed, as in exchangeDialog where the focused
        // barcode box is checked to be in lookup mode "sao".
        dlg.box("Edit4")->setFocus();
        dlg.box("Edit4")->setText(QStringLiteral("G1"));
        dlg.box("Edit8")->setText(QStringLiteral("2"));
        // Enter in Edit10 saves the exchange.
        QTest::keyClick(dlg.box("Edit10"), Qt::Key_Return);
        // On failure the last message shown is printed, so a refusal names its reason.
        QVERIFY2(rec.messages.empty(), qPrintable(rec.lastText()));
        // 10 - 2 = 8 left in stock.
        QCOMPARE(decText(c(), QStringLiteral("SELECT sl FROM zp WHERE txm='G1'")), QStringLiteral("8"));
        QCOMPARE(column(list.dataset(), QStringLiteral("sl")), QStringList{QStringLiteral("8")});
        QCOMPARE(list.panel(2), QStringLiteral("8"));
        // 8 at 2.5 gives 20, read from the list's status bar without reopening the list.
        QCOMPARE(list.panel(4), QStringLiteral("20"));
    }

    // The chooser's "新增" saves a gift with the gift list closed.
    void chooserAddsAGift()
    {
        MessageRecorder rec;
        TFzp2 ch;
        // The chooser is opened in mode "tjdui", the one the exchange dialog uses.
        ch.setMode(QStringLiteral("tjdui"));
        ch.show();
        QCOMPARE(ch.windowTitle(), QStringLiteral("选择赠品资料"));
        ModalDriver add("TFtjzp1", [](QWidget *dw) {
            auto *dlg = static_cast<TFtjzp1 *>(dw);
            dlg->setBoxText(QStringLiteral("ppgg"), QStringLiteral("台灯"));
            dlg->setBoxText(QStringLiteral("dw"), QStringLiteral("个"));
            dlg->setBoxText(QStringLiteral("sl"), QStringLiteral("2"));
            dlg->saveButton()->click();
            // After saving, the add dialog is rejected to close it, so addNew can return.
            dlg->reject();
        });
        ch.addNew();
        QVERIFY(rec.messages.empty());
        // Exactly one 台灯 was saved, not two.
        QCOMPARE(count(c(), QStringLiteral("SELECT count(*) FROM zp WHERE ppgg='台灯'")), 1);
    }

    void exchangeDialog_data()
    {
        QTest::addColumn<QString>("first");   // quantity of a first exchange, saved
        QTest::addColumn<QString>("behind");  // points set behind the dialog's back, if any
        QTest::addColumn<QString>("sl");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("points");  // the member's stored points afterwards
        QTest::addColumn<QString>("shown");   // the dialog's member points afterwards
        // 3 × 30 = 90 of 100 points leaves 10.
        QTest::newRow("3 x 30 accepted") << "" << "" << "3" << "" << "10" << "10";
        // 4 × 30 = 120 is more than 100, so nothing changes.
        QTest::newRow("4 x 30 refused") << "" << "" << "4" << "积分不够，不可兑换！" << "100" << "100";
        // The first exchange of 3 leaves 10; the next one needs 30, so it is refused against the
        // 10 left.
        QTest::newRow("second tested against what is left") << "3" << "" << "1" << "积分不够，不可兑换！" << "10" << "10";
        // The first exchange of 2 leaves 40; the next one, 1 × 30, leaves 10.
        QTest::newRow("second within what is left") << "2" << "" << "1" << "" << "10" << "10";
        // The stored points drop to 20 while the dialog still shows 100; 30 is refused and the
        // dialog then shows the stored 20.
        QTest::newRow("points lowered meanwhile") << "" << "20" << "1" << "积分不够，不可兑换！" << "20" << "20";
        QTest::newRow("quantity 0") << "" << "" << "0" << "数量不可为0！" << "100" << "100";
        // A 13-digit barcode typed into the quantity is refused as out of range, not as too few
        // points.
        QTest::newRow("barcode scanned as quantity") << "" << "" << "6901234567890" << "数值超出范围！" << "100" << "100";
    }
    void exchangeDialog()
    {
        QFETCH(QString, first);
        QFETCH(QString, behind);
        QFETCH(QString, sl);
        QFETCH(QString, message);
        QFETCH(QString, points);
        QFETCH(QString, shown);
        MessageRecorder rec;
        TFtjdui1 dlg;
        dlg.startAdd();
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("新增兑换赠品"));
        // A new exchange is dated today.
        QCOMPARE(dlg.dateBox()->date(), QDate::currentDate());
        dlg.box("Edit1")->setText(QStringLiteral("0001"));
        // Typing the member code fills in the name and the member's points.
        QCOMPARE(dlg.box("Edit2")->text(), QStringLiteral("王五"));
        QCOMPARE(dlg.box("Edit11")->text(), QStringLiteral("100"));
        dlg.box("Edit3")->setText(QStringLiteral("张三"));
        auto exchange = [&](const QString &qty) {
            dlg.box("Edit4")->setFocus();
            // Focus on the barcode box is expected to set the lookup mode to "sao", in which
            // typing a barcode fills the gift's name, unit and points.
            QCOMPARE(dlg.lookupMode(), QStringLiteral("sao"));
            dlg.box("Edit4")->setText(QStringLiteral("G1"));
            QCOMPARE(dlg.box("Edit5")->text(), QStringLiteral("水杯"));
            QCOMPARE(dlg.box("Edit6")->text(), QStringLiteral("个"));
            QCOMPARE(dlg.box("Edit7")->text(), QStringLiteral("30"));
            dlg.box("Edit8")->setText(qty);
            QTest::keyClick(dlg.box("Edit10"), Qt::Key_Return); // Enter in the note saves
        };
        if (!first.isEmpty()) {
            exchange(first);
            QVERIFY(rec.messages.empty());
            QCOMPARE(dlg.box("Edit4")->text(), QString()); // ready for the next gift
            QCOMPARE(dlg.box("Edit2")->text(), QStringLiteral("王五"));
            QCOMPARE(dlg.box("Edit3")->text(), QStringLiteral("张三"));
        }
        // The stored points are changed after the dialog has read them, so the save must test
        // against the stored balance, not the one shown.
        if (!behind.isEmpty()) c().exec(QStringLiteral("UPDATE kh SET zjf=? WHERE bm='0001'"), params(d(behind.toLatin1())));
        exchange(sl);
        QCOMPARE(rec.lastText(), message);
        QCOMPARE(zjf(c()), points);
        QCOMPARE(dlg.box("Edit11")->text(), shown);
        // Refusals about the quantity send focus back to Edit8; the points refusal sends it to the
        // member code in Edit1.
        if (!message.isEmpty()) QCOMPARE(focused(), message == QStringLiteral("数量不可为0！") || message == QStringLiteral("数值超出范围！")
                                   ? QStringLiteral("Edit8") : QStringLiteral("Edit1"));
        // Rows expected: one for a first exchange if there was one, plus one if the second was
        // accepted; "second within what is left" gives 1 + 1 = 2.
        const int saved = (first.isEmpty() ? 0 : 1) + (message.isEmpty() ? 1 : 0);
        QCOMPARE(tableRows(c(), QStringLiteral("duihuan")), saved);
        // The dialog stays open after an accepted and a refused save alike.
        QVERIFY(dlg.isVisible());
    }

    // Another gift chosen after the quantity: the points follow the new gift.
    void pointsFollowTheGift()
    {
        // Two more gifts share the barcode 无, at 7.5 and 12 points each.
        gift(c(), "台灯", "5", "10", "7.5", "无");
        gift(c(), "雨伞", "5", "8", "12", "无");
        TFtjdui1 dlg;
        dlg.startAdd();
        dlg.show();
        dlg.box("Edit4")->setText(QStringLiteral("G1"));
        dlg.box("Edit8")->setText(QStringLiteral("1.5"));
        // 1.5 × 30 = 45, shown with two decimals.
        QCOMPARE(dlg.box("Edit9")->text(), QStringLiteral("45.00"));
        // Gifts sharing the barcode "无" are found by the chooser, not by the barcode.
        dlg.box("Edit4")->setText(QStringLiteral("无"));
        // 无 belongs to more than one gift, so the name box stays empty.
        QCOMPARE(dlg.box("Edit5")->text(), QString());
        ModalDriver choose("TFzp2", [](QWidget *cw) {
            auto *ch = static_cast<Chooser *>(cw);
            ch->config().dataset->moveTo(2); // 雨伞
            ch->choose();
        });
        dlg.chooseGift();
        QVERIFY(choose.acted());
        QCOMPARE(dlg.box("Edit5")->text(), QStringLiteral("雨伞"));
        // Choosing from the chooser keeps the typed barcode and the lookup mode "sao".
        QCOMPARE(dlg.box("Edit4")->text(), QStringLiteral("无"));
        QCOMPARE(dlg.lookupMode(), QStringLiteral("sao"));
        // The points follow the chosen gift: 1.5 × 12 = 18.00.
        QCOMPARE(dlg.box("Edit9")->text(), QStringLiteral("18.00"));
    }

    void exchangeList()
    {
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        // 1 × 30 yesterday and 2 × 30 today take 90 of the 100 points, which leaves 10.
        points::save(c(), exchange(yesterday, "1"));
        points::save(c(), exchange(today(), "2"));
        MessageRecorder rec;
        TFduihuan1 w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("积分兑换赠品"));
        // By default only today's exchange is listed.
        QCOMPARE(column(w.dataset(), QStringLiteral("rq")), QStringList{today()});
        QCOMPARE(w.panel(2), QStringLiteral("2"));
        // Today's exchange of 2 × 30 = 60 points.
        QCOMPARE(w.panel(4), QStringLiteral("60"));
        QCOMPARE(w.panel(6), QStringLiteral("默认显示当天兑换"));
        QCOMPARE(zjf(c()), QStringLiteral("10"));
        // An exchange in effect cannot be changed.
        w.run(ListAction::Change);
        QCOMPARE(rec.lastText(), QStringLiteral("审核数据不可修改，请先反审！"));
        // Reversal: points and stock back, the row unaudited.
        rec.answer(msg::Answer::Ok);
        w.run(ListAction::Reverse);
        QCOMPARE(rec.lastText(), QStringLiteral("确定要反审么？"));
        QCOMPARE(column(w.dataset(), QStringLiteral("shbj")), QStringList{QStringLiteral("未审核")});
        // Today's 60 points come back, 10 + 60 = 70, and its 2 units go back to stock, 7 + 2 = 9.
        QCOMPARE(zjf(c()), QStringLiteral("70"));
        QCOMPARE(decText(c(), QStringLiteral("SELECT sl FROM zp")), QStringLiteral("9"));
        // Changed and saved again: applied once more with the new quantity.
        ModalDriver change("TFtjdui1", [](QWidget *dw) {
            auto *dlg = static_cast<TFtjdui1 *>(dw);
            QCOMPARE(dlg->windowTitle(), QStringLiteral("修改兑换赠品"));
            // A change opens in lookup mode "xuan", unlike a new exchange.
            QCOMPARE(dlg->lookupMode(), QStringLiteral("xuan"));
            // The dialog shows the points as they are after the reversal.
            QCOMPARE(dlg->box("Edit11")->text(), QStringLiteral("70"));
            dlg->box("Edit8")->setText(QStringLiteral("1"));
            dlg->save();
        });
        w.run(ListAction::Change);
        QVERIFY(change.acted());
        QCOMPARE(column(w.dataset(), QStringLiteral("shbj")), QStringList{QStringLiteral("已审核")});
        // The new quantity 1 × 30 = 30 is taken again: 70 - 30 = 40.
        QCOMPARE(column(w.dataset(), QStringLiteral("bcjf")), QStringList{QStringLiteral("30")});
        QCOMPARE(w.panel(4), QStringLiteral("30"));
        QCOMPARE(zjf(c()), QStringLiteral("40"));
        // A member deleted meanwhile refuses the reversal.
        c().exec(QStringLiteral("DELETE FROM kh"));
        // Clearing the recorder keeps an earlier message from passing for this one.
        rec.clear();
        w.run(ListAction::Reverse);
        QCOMPARE(rec.lastText(), QStringLiteral("会员资料不存在，不可反审！"));
        QCOMPARE(column(w.dataset(), QStringLiteral("shbj")), QStringList{QStringLiteral("已审核")});
        // The refusal leaves the stock at 9 - 1 = 8.
        QCOMPARE(decText(c(), QStringLiteral("SELECT sl FROM zp")), QStringLiteral("8"));
        // The query: every day unless the dates are ticked; by audit mark; totals of the result.
        const QStringList both{yesterday, today()};
        // After the change both exchanges are 已审核; by the expected results, index 0 and 2 find
        // both days and index 1 finds none.
        const QList<std::pair<int, QStringList>> byMark = {{0, both}, {1, {}}, {2, both}};
        for (const auto &[index, days] : byMark) {
            ModalDriver q("TFcxdui1", [index](QWidget *qd) {
                child<QComboBox>(qd, "ComboBox1")->setCurrentIndex(index);
                // Both queries are limited to member 0001.
                child<QLineEdit>(qd, "Edit1")->setText(QStringLiteral("0001"));
                static_cast<QueryDialog *>(qd)->runQuery();
            });
            w.run(ListAction::Query);
            QVERIFY(q.acted());
            QCOMPARE(column(w.dataset(), QStringLiteral("rq")), days);
        }
        // The totals are over the query's result: quantities 1 + 1 = 2 and points 30 + 30 = 60.
        QCOMPARE(w.panel(2), QStringLiteral("2"));
        QCOMPARE(w.panel(4), QStringLiteral("60"));
    }

    // Pictures for looking at (set CS_SCREENSHOTS to a folder).
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("CS_SCREENSHOTS");
        // Skipped unless the environment names a folder.
        if (dir.isEmpty()) QSKIP("CS_SCREENSHOTS not set");
        gift(c(), "台灯 LED 护眼", "0", "35", "300", "6920000000011");
        gift(c(), "折叠雨伞", "-2", "18", "150", "6920000000028");
        gift(c(), "购物袋", "50", "0.5", "5", "无");
        {
            TFzp1 w;
            w.resize(900, 300);
            w.show();
            // The short wait lets the window paint before it is grabbed.
            QTest::qWait(200);
            QVERIFY(w.grab().save(dir + QStringLiteral("/gifts.png")));
        }
        points::save(c(), exchange(today(), "1"));
        // The second exchange is reversed, so the list shows one audited and one unaudited row.
        const qint64 id = points::save(c(), exchange(today(), "1")).id;
        points::reverse(c(), id);
        {
            TFduihuan1 w;
            w.resize(1100, 300);
            w.show();
            QTest::qWait(200);
            QVERIFY(w.grab().save(dir + QStringLiteral("/exchanges.png")));
        }
        TFtjdui1 dlg;
        dlg.startAdd();
        dlg.show();
        dlg.box("Edit1")->setText(QStringLiteral("0001"));
        dlg.box("Edit3")->setText(QStringLiteral("张三"));
        dlg.box("Edit4")->setText(QStringLiteral("G1"));
        dlg.box("Edit8")->setText(QStringLiteral("1"));
        QTest::qWait(200);
        QVERIFY(dlg.grab().save(dir + QStringLiteral("/exchange-dialog.png")));
    }
};

QTEST_MAIN(TstPoints)
#include "tst_points.moc"
