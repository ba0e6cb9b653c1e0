// The other stock-in and stock-out screens, the stock list with its price permission, its
// correction dialog and its conversion dialog: what the operator sees and what reaches the file;
// and pictures of them for looking at.
#include "chooser.h"
#include "goodstree.h"
#include "huansuan1.h"
#include "kcfx1.h"
#include "masterscreens.h"
#include "frame.h"
#include "preview.h"
#include "purchases.h"
#include "rkfx1.h"
#include "stockscreens.h"
#include "tsp1.h"
#include "testsupport.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {
// Gives today's date as yyyy-MM-dd, the form the saved rq column and the correction log's first
// column are compared against.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
// Dereferences the parse result without checking it, so it is only called here with literals that
// parse, such as "3.33".
Decimal d(const char *t) { return *Decimal::parse(QString::fromUtf8(t)); }

// A goods row "txm dw kcsl kcje kcjg" of 可乐 in category 饮料.
qint64 article(Connection &c, const QString &desc, const QString &lb = QStringLiteral("饮料"))
{
    // Fields in order are barcode, unit, quantity, amount and unit cost, e.g. "6901 瓶 5 10 2" is 5
    // bottles worth 10.00 at 2 each.
    const QStringList s = desc.split(u' ');
    // The byte arrays stay alive until the function returns, because only their constData pointers
    // are handed to seed::goods.
    const QByteArray q = s[2].toUtf8(), a = s[3].toUtf8(), p = s[4].toUtf8();
    // Every article gets the name 可乐; only barcode, unit, category and the three stock figures
    // vary.
    return seed::goods(c, {.txm = s[0], .ppgg = QStringLiteral("可乐"), .dw = s[1], .lb = lb, .kcjg = p.constData(),
                           .kcsl = q.constData(), .kcje = a.constData()});
}
QString stockOf(Connection &c, const QString &txm, const QString &dw = QStringLiteral("瓶"))
{
    // Takes the first row by id for the barcode and unit, so a barcode held in two units is told
    // apart by dw.
    Statement st = c.prepare(QStringLiteral("SELECT kcsl, kcje, kcjg FROM sp WHERE txm=? AND dw=? ORDER BY id"), params(txm, dw));
    // Returns "none" rather than failing when no such goods row exists.
    if (!st.step()) return QStringLiteral("none");
    // Each figure has two decimals, e.g. "5.00 10.00 2.00", so a comparison also checks the stored
    // rounding.
    return st.dec(0).toFixed(2) + u' ' + st.dec(1).toFixed(2) + u' ' + st.dec(2).toFixed(2);
}

// Creates and shows a widget for one scope; the QPointer becomes null if the widget deletes itself
// first, so the destructor only closes a live one.
template <class W> struct Shown {
    QPointer<W> w = new W;
    Shown() { w->show(); }
    ~Shown()
    {
        if (w) w->close();
        // Runs pending deleteLater calls so widgets closed here are gone before the TempDb
        // declared earlier in each test is destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

MovementList *openList(movements::Kind k)
{
    // The cast gives both branches of the conditional a common type; In opens the stock-in list,
    // anything else the stock-out list.
    MovementList *l = k == movements::Kind::In ? static_cast<MovementList *>(new TFrkfx1) : new TFckfx1;
    // Closing the list deletes it, which is why callers keep it in a QPointer.
    l->setAttribute(Qt::WA_DeleteOnClose);
    l->show();
    return l;
}
MovementDialog *dialogOn(QWidget *list, movements::Kind k)
{
    // The dialog is a child of the list, and startAdd runs before show, so it opens in add mode
    // with the title "新增" plus the list's title.
    MovementDialog *d = k == movements::Kind::In ? static_cast<MovementDialog *>(new TFtjrk1(list)) : new TFtjck1(list);
    d->startAdd();
    d->show();
    return d;
}
}

// Each test uses its own TempDb; the frame's operator 小李 is the name later read back from the
// correction log's czy column.
class TstStockScreens : public QObject {
    Q_OBJECT
    TestFrame m_frame{QStringLiteral("小李"), false};

private Q_SLOTS:
    void initTestCase()
    {
        // Registers both screen sets once, before any test opens a list or dialog.
        registerMasterScreens();
        registerStockScreens();
    }
    // Restores the price permission before every test, because stockListPermission and screenshots
    // change it.
    void init() { m_frame.flag = QStringLiteral("显示价格"); }

    // A line typed into either dialog: the row in its table, audited, the stock moved in the
    // book's direction, the list's totals; un-audit from the list puts the stock back.
    void saveAndUnaudit_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed"); // price quantity
        QTest::addColumn<QString>("saved");
        // In: 5 bottles at 2 join the existing 5 worth 10, giving 10 worth 20 at 2.
        QTest::newRow("stock-in at the unit cost") << int(movements::Kind::In) << "2 5" << "10.00 20.00 2.00";
        // Out: 3 at the typed price 3 take 9 off the amount, leaving 2 worth 1, and the cost is
        // recomputed as 1 / 2 = 0.50.
        QTest::newRow("stock-out at a typed price") << int(movements::Kind::Out) << "3 3" << "2.00 1.00 0.50";
        // Out: 7 at 2 leave -2 worth 10 - 14 = -4, so the cost -4 / -2 stays 2.00.
        QTest::newRow("stock-out past zero") << int(movements::Kind::Out) << "2 7" << "-2.00 -4.00 2.00";
    }
    void saveAndUnaudit()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        const auto k = movements::Kind(kind);
        TempDb db;
        article(db.conn(), QStringLiteral("6901 瓶 5 10 2"));
        MessageRecorder rec;
        QPointer<MovementList> l = openList(k);
        MovementDialog *d = dialogOn(l, k);
        QCOMPARE(d->windowTitle(), QStringLiteral("新增") + l->texts().title);
        d->box("lx")->setText(QStringLiteral("赠送"));
        d->box("jsr")->setText(QStringLiteral("张三"));
        d->box("txm")->setText(QStringLiteral("6901"));
        // The barcode fills name, unit and the unit cost as price.
        QCOMPARE(d->box("ppgg")->text() + d->box("dw")->text() + d->box("jg")->text(), QStringLiteral("可乐瓶2"));
        const QStringList t = typed.split(u' ');
        d->box("jg")->setText(t[0]);
        d->box("sl")->clear();
        // Typing a leading minus leaves only the digits in the quantity box, so the book alone
        // decides the direction.
        QTest::keyClicks(d->box("sl"), QStringLiteral("-") + t[1]); // a minus is never typed
        QCOMPARE(d->box("sl")->text(), t[1]);
        // The save succeeds and raises no message box.
        QVERIFY(d->save());
        QVERIFY(rec.messages.empty());
        QCOMPARE(stockOf(db.conn(), QStringLiteral("6901")), saved);
        const QString table = movements::book(k).table;
        // The one saved row is audited immediately, carries today's date, and keeps the type and
        // handler typed in.
        QCOMPARE(text(db.conn(), QStringLiteral("SELECT shbj || rq || lx || jsr FROM ") + table), "已审核" + today() + "赠送张三");
        // Panel 2 holds the list's quantity total, which for this single line equals the typed
        // quantity.
        QCOMPARE(l->panel(2), t[1]);
        // Ready for the next line: date, type and handler kept.
        QCOMPARE(d->box("lx")->text() + d->box("jsr")->text() + d->box("txm")->text(), QStringLiteral("赠送张三"));
        // The dialog is deleted before un-auditing, so only the list acts on the row.
        delete d;
        // Pre-answers OK to the confirmation question that the reverse action asks.
        rec.answer(msg::Answer::Ok);
        // Un-auditing restores the original 5 / 10 / 2 and sets the row back to 未审核, whichever
        // direction the line moved the stock.
        l->run(ListAction::Reverse);
        QCOMPARE(stockOf(db.conn(), QStringLiteral("6901")), QStringLiteral("5.00 10.00 2.00"));
        QCOMPARE(text(db.conn(), QStringLiteral("SELECT shbj FROM ") + table), QStringLiteral("未审核"));
        l->close();
    }

    // The checks of either dialog in order, with their book's own first message.
    void refusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("blank");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("stock-in: no type") << int(movements::Kind::In) << "lx" << "1" << "入库类型不可为空！" << "lx";
        QTest::newRow("stock-out: no type") << int(movements::Kind::Out) << "lx" << "1" << "出库类型不可为空！" << "lx";
        QTest::newRow("no handler") << int(movements::Kind::Out) << "jsr" << "1" << "经办人不可为空！" << "jsr";
        QTest::newRow("no goods") << int(movements::Kind::In) << "ppgg" << "1" << "商品不可为空！" << "txm";
        // A zero quantity is refused and focus goes to the quantity box.
        QTest::newRow("quantity 0") << int(movements::Kind::In) << "" << "0" << "数量不可为0！" << "sl";
        // 0.001 counts as zero after rounding, so it is refused like 0.
        QTest::newRow("quantity rounds to 0") << int(movements::Kind::Out) << "" << "0.001" << "数量不可为0！" << "sl";
        // The bound message names its own book, here 入库.
        QTest::newRow("quantity beyond what may be typed") << int(movements::Kind::In) << "" << "123456789" << "入库数量输入有误！" << "sl";
    }
    void refusals()
    {
        QFETCH(int, kind);
        QFETCH(QString, blank);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        const auto k = movements::Kind(kind);
        TempDb db;
        article(db.conn(), QStringLiteral("6901 瓶 5 10 2"));
        MessageRecorder rec;
        QPointer<MovementList> l = openList(k);
        std::unique_ptr<MovementDialog> d(dialogOn(l, k));
        d->box("lx")->setText(QStringLiteral("赠送"));
        d->box("jsr")->setText(QStringLiteral("张三"));
        d->box("txm")->setText(QStringLiteral("6901"));
        d->box("sl")->setText(quantity);
        // An empty blank means the quantity itself is the fault; otherwise that box is cleared
        // after everything else was filled.
        if (!blank.isEmpty()) d->box(blank.toUtf8())->clear();
        QVERIFY(!d->save());
        // Only the first failing check speaks, with exactly one message.
        QCOMPARE(rec.texts(), QStringList{message});
        // Clearing the goods name points focus at the barcode box, not at the name.
        QCOMPARE(d->focusWidget(), d->box(focus.toUtf8()));
        // A refused save writes no movement row and leaves the stock unchanged.
        QCOMPARE(tableRows(db.conn(), movements::book(k).table), 0);
        QCOMPARE(stockOf(db.conn(), QStringLiteral("6901")), QStringLiteral("5.00 10.00 2.00"));
        // The dialog is destroyed before its parent list is closed and deleted.
        d.reset();
        l->close();
    }

    // The query by audit state lists only the rows of that state, with their totals; the goods
    // chooser fills the price with the unit cost, not the purchase price.
    void queryByStateAndChooser_data()
    {
        QTest::addColumn<int>("state"); // 全部, 已审核, 未审核
        QTest::addColumn<QString>("totals");
        // Two stock-out lines at price 2: quantity 1 worth 2 stays audited, quantity 2 worth 4 is
        // set back to un-audited, so "all" is 3 and 6.
        QTest::newRow("all") << 0 << "3 6";
        QTest::newRow("audited") << 1 << "1 2";
        QTest::newRow("un-audited") << 2 << "2 4";
    }
    void queryByStateAndChooser()
    {
        QFETCH(int, state);
        QFETCH(QString, totals);
        TempDb db;
        // The purchase price 5.5 differs from the unit cost 2, so the chooser's choice of price is
        // visible.
        seed::goods(db.conn(), {.txm = QStringLiteral("6901"), .ppgg = QStringLiteral("可乐"), .jj = "5.5", .kcjg = "2", .kcsl = "5"});
        MessageRecorder rec;
        QPointer<MovementList> l = openList(movements::Kind::Out);
        std::unique_ptr<MovementDialog> d(dialogOn(l, movements::Kind::Out));
        // When the chooser opens modally, the driver picks its current row.
        ModalDriver pick("Chooser", [](QWidget *w) { static_cast<Chooser *>(w)->choose(); });
        d->chooseGoods();
        QVERIFY(pick.acted());
        // The chosen price is the unit cost 2, not the purchase price 5.5.
        QCOMPARE(d->box("txm")->text() + u' ' + d->box("jg")->text(), QStringLiteral("6901 2"));
        d->box("lx")->setText(QStringLiteral("损耗"));
        d->box("jsr")->setText(QStringLiteral("张三"));
        d->box("sl")->setText(QStringLiteral("1"));
        QVERIFY(d->save());
        d->box("txm")->setText(QStringLiteral("6901"));
        d->box("sl")->setText(QStringLiteral("2"));
        // Both lines save and are audited on saving.
        QVERIFY(d->save());
        d.reset();
        // Marks the quantity-2 line, stored as 20000, as un-audited.
        db.conn().exec(QStringLiteral("UPDATE ckfx SET shbj='未审核' WHERE sl=20000"));
        ModalDriver q("TFcxrk1", [&](QWidget *w) {
            auto *qd = static_cast<TFcxrk1 *>(w);
            // The query dialog opens in its ckfx mode.
            QCOMPARE(qd->mode(), QStringLiteral("ckfx"));
            // The state combo's index follows the order 全部, 已审核, 未审核 from the data column.
            child<QComboBox>(qd, "shbj")->setCurrentIndex(state);
            qd->runQuery();
        });
        l->run(ListAction::Query);
        QVERIFY(q.acted());
        // Panels 2 and 4 are the quantity and amount totals of the rows the query returned.
        QCOMPARE(l->panel(2) + u' ' + l->panel(4), totals);
        QVERIFY(rec.messages.empty());
        l->close();
    }

    // The add-type dialog: trimmed, refused when empty or already there, cleared for the next.
    void addType()
    {
        TempDb db;
        MessageRecorder rec;
        TFtjrklx1 d;
        d.startAdd();
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("新增入库类型"));
        // The leading and trailing spaces are trimmed before saving.
        d.setBoxText(QStringLiteral("lx"), QStringLiteral("  盘盈 "));
        QVERIFY(d.save());
        // After a successful save the box is cleared for the next type.
        QCOMPARE(d.boxText(QStringLiteral("lx")), QString());
        QCOMPARE(text(db.conn(), QStringLiteral("SELECT lx FROM rklx")), QStringLiteral("盘盈"));
        d.setBoxText(QStringLiteral("lx"), QStringLiteral("盘盈"));
        QVERIFY(!d.save());
        d.setBoxText(QStringLiteral("lx"), QStringLiteral("  "));
        QVERIFY(!d.save());
        // The duplicate is refused before the blank, each with its own message, and only one rklx
        // row exists.
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("类型不可重复！"), QStringLiteral("类型不可为空！")}));
        QCOMPARE(tableRows(db.conn(), QStringLiteral("rklx")), 1);
        // The same name is free in the stock-out list.
        TFtjcklx1 out;
        out.startAdd();
        out.setBoxText(QStringLiteral("lx"), QStringLiteral("盘盈"));
        QVERIFY(out.save());
        QCOMPARE(tableRows(db.conn(), QStringLiteral("cklx")), 1);
    }

    // Red text for zero or negative stock; the stock prices shown only with the permission,
    // the total amount in either case; correction and printing with prices refused without it.
    void stockListPermission_data()
    {
        QTest::addColumn<bool>("prices");
        QTest::newRow("with the price permission") << true;
        QTest::newRow("without it") << false;
    }
    void stockListPermission()
    {
        QFETCH(bool, prices);
        m_frame.flag = prices ? QStringLiteral("显示价格") : QStringLiteral("不显价格");
        TempDb db;
        db.conn().exec(QStringLiteral("INSERT INTO lb (lb) VALUES ('饮料'), ('零食')"));
        // Stocks 0, -1 and 0.01; the last one is in 零食.
        article(db.conn(), QStringLiteral("1 瓶 0 0 2"));
        article(db.conn(), QStringLiteral("2 瓶 -1 -2 2"));
        article(db.conn(), QStringLiteral("3 瓶 0.01 0.02 2"), QStringLiteral("零食"));
        MessageRecorder rec;
        Shown<TFkcfx1> l;
        auto red = [&](int row) {
            return l.w->model()->data(l.w->model()->index(row, 0), Qt::ForegroundRole).value<QColor>() == warningText();
        };
        // Zero and negative stock are red, and 0.01 is not.
        QCOMPARE(QList<bool>({red(0), red(1), red(2)}), QList<bool>({true, true, false}));
        // 0 + (-1) + 0.01 = -0.99.
        QCOMPARE(l.w->panel(2), QStringLiteral("-0.99"));
        // The amount total 0 + (-2) + 0.02 = -1.98 is shown even without the permission.
        QCOMPARE(l.w->panel(4), QStringLiteral("-1.98"));
        // Without the permission both the cost and amount columns are hidden.
        for (const char *f : {"kcjg", "kcje"}) QCOMPARE(l.w->grid()->isColumnHidden(l.w->model()->columnOf(QLatin1String(f))), !prices);
        if (!prices) {
            // Changing the row and printing with prices are each refused with their own message.
            l.w->run(ListAction::Change);
            l.w->printReport(2);
            QCOMPARE(rec.texts(), (QStringList{QStringLiteral("库存价格未显示，不可修改！"), QStringLiteral("库存价格未显示，不可打印！")}));
        }
        // The tree lists exactly one category, with its totals.
        QVERIFY(l.w->tree()->node(QStringLiteral("零食")));
        // Filtering by 零食 leaves only barcode 3, and the quantity total becomes 0.01.
        l.w->tree()->filterBy(l.w->tree()->node(QStringLiteral("零食")));
        QCOMPARE(DM1->AQkcfx1->recordCount(), 1);
        QCOMPARE(l.w->panel(2), QStringLiteral("0.01"));
    }

    // The goods query in its stock mode fills this list and its totals; deleting a row asks the
    // three-line question and takes its figures out of the totals.
    void queryAndDelete_data()
    {
        QTest::addColumn<int>("choice");    // 全部, 库存＞0, 库存＝0, 库存＜0
        QTest::addColumn<QString>("shown"); // barcodes
        QTest::addColumn<QString>("totals");
        // All rows: 0 + (-1) + 4.01 = 3.01 and 0 + (-2) + 8.02 = 6.02.
        QTest::newRow("all") << 0 << "1 2 3" << "3.01 6.02";
        QTest::newRow("above zero") << 1 << "3" << "4.01 8.02";
        // The quantity total shows no decimals, while the amount total keeps two.
        QTest::newRow("zero") << 2 << "1" << "0 0.00";
        QTest::newRow("below zero") << 3 << "2" << "-1 -2.00";
    }
    void queryAndDelete()
    {
        QFETCH(int, choice);
        QFETCH(QString, shown);
        QFETCH(QString, totals);
        TempDb db;
        article(db.conn(), QStringLiteral("1 瓶 0 0 2"));
        article(db.conn(), QStringLiteral("2 瓶 -1 -2 2"));
        article(db.conn(), QStringLiteral("3 瓶 4.01 8.02 2"));
        MessageRecorder rec;
        Shown<TFkcfx1> l;
        ModalDriver q("TFcxsp1", [&](QWidget *w) {
            auto *d = static_cast<TFcxsp1 *>(w);
            // The goods query opens in its kc mode.
            QCOMPARE(d->mode(), QStringLiteral("kc"));
            // The index follows the order 全部, ＞0, ＝0, ＜0.
            child<QComboBox>(d, "ComboBox1")->setCurrentIndex(choice);
            d->runQuery();
        });
        l.w->run(ListAction::Query);
        QVERIFY(q.acted());
        QStringList txm;
        // Collects the shown barcodes in the dataset's order.
        for (int r = 0; r < DM1->AQkcfx1->recordCount(); ++r) txm << DM1->AQkcfx1->textAt(r, DM1->AQkcfx1->fieldIndex(QStringLiteral("txm")));
        QCOMPARE(txm.join(u' '), shown);
        QCOMPARE(l.w->panel(2) + u' ' + l.w->panel(4), totals);
        // Deleting the first row shown.
        rec.answer(msg::Answer::Ok);
        l.w->run(ListAction::Delete);
        // The same three-line question is asked whatever the stock of the row.
        QCOMPARE(rec.lastText(), QStringLiteral("确定要删除此库存么？\n特别提醒：\n为保证数据完整，不建议删除非0库存！"));
        // Exactly one goods row is removed from sp.
        QCOMPARE(tableRows(db.conn(), QStringLiteral("sp")), 2);
        QCOMPARE(DM1->AQkcfx1->recordCount(), shown.split(u' ').size() - 1);
        // With "all", the first row is barcode 1 with zero stock, so the totals do not change.
        if (choice == 0) QCOMPARE(l.w->panel(2) + u' ' + l.w->panel(4), QStringLiteral("3.01 6.02"));
        // With "above zero", the only row is removed and the totals fall to 0 and 0.00.
        if (choice == 1) QCOMPARE(l.w->panel(2) + u' ' + l.w->panel(4), QStringLiteral("0 0.00"));
    }

    // The correction: rounded, stored with its amount, logged; zero refused; the list's totals.
    void correction_data()
    {
        QTest::addColumn<QString>("typed");   // quantity cost
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<QString>("after");
        // The cost is rounded to 3.33 and the amount is 5 × 3.33 = 16.65.
        QTest::newRow("5 at 3.333") << "5 3.333" << "" << "5.00 16.65 3.33";
        QTest::newRow("zero refused") << "0 3" << "数量不可为0！" << "-2.00 -4.00 2.00";
        // 0.004 rounds to zero and is refused like 0.
        QTest::newRow("rounds to zero: refused") << "0.004 3" << "数量不可为0！" << "-2.00 -4.00 2.00";
        // A 13-digit number exceeds the quantity bound.
        QTest::newRow("a barcode scanned as quantity") << "6901234567890 0" << "库存数量输入有误！" << "-2.00 -4.00 2.00";
        QTest::newRow("cost beyond the bound") << "5 123456789" << "库存单价输入有误！" << "-2.00 -4.00 2.00";
    }
    void correction()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, after);
        TempDb db;
        // Starts from negative stock, -2 worth -4 at 2, so a saved correction visibly replaces all
        // three figures.
        article(db.conn(), QStringLiteral("6901 瓶 -2 -4 2"));
        MessageRecorder rec;
        Shown<TFkcfx1> l;
        TFxgkc1 d(l.w);
        // The dialog fills itself from the list's current row.
        d.startFrom(*DM1->AQkcfx1);
        QCOMPARE(d.box("dw")->text() + d.box("kcsl")->text(), QStringLiteral("瓶-2"));
        const QStringList t = typed.split(u' ');
        d.box("kcsl")->setText(t[0]);
        d.box("kcjg")->setText(t[1]);
        QCOMPARE(d.save(), message.isEmpty());
        // When the save succeeds, no message is expected, so the last text is empty.
        QCOMPARE(rec.lastText(), message);
        QCOMPARE(stockOf(db.conn(), QStringLiteral("6901")), after);
        // One kctz log row is written only when the correction is stored.
        QCOMPARE(tableRows(db.conn(), QStringLiteral("kctz")), message.isEmpty() ? 1 : 0);
        if (message.isEmpty()) {
            QCOMPARE(text(db.conn(), QStringLiteral("SELECT czy FROM kctz")), QStringLiteral("小李"));
            QCOMPARE(l.w->panel(2) + u' ' + l.w->panel(4), QStringLiteral("5 16.65"));
            // The context menu shows the correction with the stock before and after.
            QStringList shown;
            // Reads the first row of the log grid, then rejects the modal dialog so the test can
            // go on.
            ModalDriver log("QDialog", [&](QWidget *w) {
                auto *t = child<QTableWidget>(w, "DBGrid1");
                for (int c = 0; c < t->columnCount(); ++c) shown << t->item(0, c)->text();
                static_cast<QDialog *>(w)->reject();
            });
            l.w->showCorrections();
            // Date and operator, quantity before and after, then cost and amount before and after.
            QCOMPARE(shown, (QStringList{today(), QStringLiteral("小李"), QStringLiteral("-2"), QStringLiteral("5"),
                                         QStringLiteral("2.00"), QStringLiteral("-4.00"), QStringLiteral("3.33"), QStringLiteral("16.65")}));
        }
    }

    // Totals that cannot be summed: the list shows its rows and says which total does not fit.
    void totalsThatDoNotFit()
    {
        TempDb db;
        // Two rows of 900000000000000 each; the test expects their sum not to fit the list's
        // totals.
        for (const char *txm : {"6901", "6902"})
            seed::goods(db.conn(), {.txm = QLatin1String(txm), .ppgg = QStringLiteral("大米"), .dw = QStringLiteral("袋"),
                                    .kcjg = "1", .kcsl = "900000000000000", .kcje = "900000000000000"});
        MessageRecorder rec;
        Shown<TFkcfx1> l;
        // The rows still load and no message box appears.
        QCOMPARE(DM1->AQkcfx1->recordCount(), 2);
        QCOMPARE(l.w->model()->rowCount(), 2);
        QCOMPARE(rec.texts(), QStringList());
        // Both totals show 合计超出范围 in place of a number.
        QCOMPARE(l.w->panel(2), QStringLiteral("合计超出范围"));
        QCOMPARE(l.w->panel(4), QStringLiteral("合计超出范围"));
    }

    // The correction after purchases the list has not shown: the dialog opens on the goods row
    // as it is now, a box the operator did not touch keeps what the row holds when saving (a
    // purchase posted while the dialog is open included), and the log's "before" is the row's.
    void correctionAfterPurchases_data()
    {
        // When true, the second purchase posts from inside the modal dialog, before saving.
        QTest::addColumn<bool>("whileOpen"); // the second purchase posts while the dialog is open
        QTest::addColumn<QString>("quantity"); // typed, or empty: left as shown
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("logged"); // before: quantity amount
        // The quantity stays 15 and the cost 4.5 gives 67.50; the log's "before" is 15 worth 50 +
        // 16.65 = 66.65.
        QTest::newRow("cost only") << false << "" << "15.00 67.50 4.50" << "15 66.65";
        // The untouched quantity box saves the row's 20, not the 15 shown, and 20 × 4.5 = 90;
        // "before" is 83.30.
        QTest::newRow("cost only, purchase while open") << true << "" << "20.00 90.00 4.50" << "20 83.3";
        // The typed 12 wins: 12 × 4.5 = 54, while "before" is still the row's 20 and 83.3.
        QTest::newRow("quantity typed, purchase while open") << true << "12" << "12.00 54.00 4.50" << "20 83.3";
    }
    void correctionAfterPurchases()
    {
        QFETCH(bool, whileOpen);
        QFETCH(QString, quantity);
        QFETCH(QString, after);
        QFETCH(QString, logged);
        TempDb db;
        Connection &c = db.conn();
        // 10 bags at 5, worth 50.
        seed::goods(c, {.txm = QStringLiteral("6901"), .ppgg = QStringLiteral("大米"), .dw = QStringLiteral("袋"), .kcjg = "5",
                        .kcsl = "10", .kcje = "50"});
        MessageRecorder rec;
        Shown<TFkcfx1> l;
        // The list has loaded before any purchase is posted.
        QCOMPARE(l.w->panel(2) + u' ' + l.w->panel(4), QStringLiteral("10 50.00"));
        const purchases::Line bags{QDate::currentDate(), QStringLiteral("宏达"), QStringLiteral("张三"), QStringLiteral("6901"),
                                   QStringLiteral("大米"), QStringLiteral("袋"), d("3.33"), d("5"), d("16.65"), {}};
        // Posted after the list loaded, so the list still shows 10.
        purchases::add(c, bags);
        QString shown;
        ModalDriver drive("TFxgkc1", [&](QWidget *w) {
            auto *dlg = static_cast<TFxgkc1 *>(w);
            shown = dlg->box("kcsl")->text() + u' ' + dlg->box("kcjg")->text();
            if (whileOpen) purchases::add(c, bags);
            if (!quantity.isEmpty()) dlg->box("kcsl")->setText(quantity);
            dlg->box("kcjg")->setText(QStringLiteral("4.5"));
            dlg->save();
        });
        l.w->run(ListAction::Change);
        QVERIFY(drive.acted());
        // The dialog reads the row as it is now: 15 bags and (50 + 16.65) / 15 = 4.4433, shown as
        // 4.44.
        QCOMPARE(shown, QStringLiteral("15 4.44"));
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(stockOf(c, QStringLiteral("6901"), QStringLiteral("袋")), after);
        // ysl and yje hold the quantity and amount before the correction.
        QCOMPARE(decText(c, QStringLiteral("SELECT ysl FROM kctz")) + u' ' + decText(c, QStringLiteral("SELECT yje FROM kctz")), logged);
        // The list shows what was stored.
        const QStringList a = after.split(u' ');
        // The list's current row and amount total show what was stored.
        QCOMPARE(DM1->AQkcfx1->dec("kcsl").toFixed(2), a[0]);
        QCOMPARE(l.w->panel(4), a[1]);
    }

    // The conversion dialog: its checks in order, the two rows changed, and the list showing
    // the target goods afterwards.
    void conversion_data()
    {
        QTest::addColumn<QString>("target"); // txm2 typed
        QTest::addColumn<QString>("numbers"); // base quantity
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("box");     // after: 箱 row
        QTest::addColumn<QString>("bottle");  // after: the target row
        // 2 cases of 12 leave 1 case worth 144 - 96 = 48 and add 24 bottles: 34 worth 136 at 4.
        QTest::newRow("12 a case, 2 cases") << "6902" << "12 2" << "" << "1.00 48.00 48.00" << "34.00 136.00 4.00";
        QTest::newRow("no target") << "" << "12 2" << "换算商品不可为空！" << "3.00 144.00 48.00" << "10.00 40.00 4.00";
        // 6903 is also a case, so the units match and the conversion is refused.
        QTest::newRow("same unit") << "6903" << "12 2" << "计量单位相同，不可转换！" << "3.00 144.00 48.00" << "10.00 40.00 4.00";
        QTest::newRow("base 0") << "6902" << "0 2" << "换算基数不可为0！" << "3.00 144.00 48.00" << "10.00 40.00 4.00";
        QTest::newRow("quantity 0") << "6902" << "12 0" << "换算数量不可为0！" << "3.00 144.00 48.00" << "10.00 40.00 4.00";
    }
    void conversion()
    {
        QFETCH(QString, target);
        QFETCH(QString, numbers);
        QFETCH(QString, message);
        QFETCH(QString, box);
        QFETCH(QString, bottle);
        TempDb db;
        // A case of 3 worth 144 at 48.
        article(db.conn(), QStringLiteral("6901 箱 3 144 48"));
        article(db.conn(), QStringLiteral("6902 瓶 10 40 4"));
        // A second case row, used only as the target that has the same unit.
        article(db.conn(), QStringLiteral("6903 箱 0 0 0"));
        MessageRecorder rec;
        Shown<TFkcfx1> l;
        TFxgkc2 d(l.w);
        // Starts from the list's current row, which is the 6901 case here.
        d.startFrom(*DM1->AQkcfx1);
        d.box("txm2")->setText(target);
        const QStringList n = numbers.split(u' ');
        d.box("hsjs")->setText(n[0]);
        d.box("hssl")->setText(n[1]);
        QCOMPARE(d.save(), message.isEmpty());
        QCOMPARE(rec.lastText(), message);
        QCOMPARE(stockOf(db.conn(), QStringLiteral("6901"), QStringLiteral("箱")), box);
        QCOMPARE(stockOf(db.conn(), QStringLiteral("6902")), bottle);
        if (message.isEmpty()) {
            // The converted quantity 12 × 2 = 24.
            QCOMPARE(d.box("wczl")->text(), QStringLiteral("24.00"));
            // Afterwards the list holds only the target goods, with its totals.
            QCOMPARE(DM1->AQkcfx1->recordCount(), 1);
            QCOMPARE(DM1->AQkcfx1->text(QStringLiteral("txm")), QStringLiteral("6902"));
            QCOMPARE(l.w->panel(2) + u' ' + l.w->panel(4), QStringLiteral("34 136.00"));
        }
    }

    // Pictures and the printed stock list for looking at (set CS_SCREENSHOTS to a folder).
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("CS_SCREENSHOTS");
        // Without the folder the test is skipped and writes nothing.
        if (dir.isEmpty()) QSKIP("CS_SCREENSHOTS not set");
        TempDb db;
        db.conn().exec(QStringLiteral("INSERT INTO lb (lb) VALUES ('饮料'), ('零食')"));
        article(db.conn(), QStringLiteral("6901 箱 3 144 48"));
        // The same barcode in two units, so the list shows both case and bottle rows.
        article(db.conn(), QStringLiteral("6901 瓶 10 40 4"));
        article(db.conn(), QStringLiteral("6902 瓶 0 0 3.5"));
        article(db.conn(), QStringLiteral("6903 袋 -2 -5 2.5"), QStringLiteral("零食"));
        article(db.conn(), QStringLiteral("6904 袋 24 60 2.5"), QStringLiteral("零食"));
        {
            Shown<TFkcfx1> l;
            l.w->resize(1100, 360);
            QTest::qWait(200);
            QVERIFY(l.w->grab().save(dir + QStringLiteral("/stock-list.png")));
            // Prints the preview to PDF on the next event-loop turn and rejects it, so printReport
            // returns.
            setPreviewObserver([&](TFdyPreview1 *pv) {
                QTimer::singleShot(0, pv, [&, pv] {
                    pv->printToPdf(dir + QStringLiteral("/stock-list.pdf"));
                    pv->reject();
                });
            });
            l.w->printReport(2);
            // Clears the observer so later previews are not captured.
            setPreviewObserver({});
            // Puts the dataset on its first row before the conversion dialog reads it.
            DM1->AQkcfx1->moveTo(0);
            TFxgkc2 c(l.w);
            c.startFrom(*DM1->AQkcfx1);
            c.show();
            c.box("txm2")->setText(QStringLiteral("6902"));
            c.box("hsjs")->setText(QStringLiteral("12"));
            c.box("hssl")->setText(QStringLiteral("2"));
            QTest::qWait(200);
            QVERIFY(c.grab().save(dir + QStringLiteral("/conversion.png")));
        }
        // The list is opened again without the price permission; init restores it for the next
        // test.
        m_frame.flag = QStringLiteral("不显价格");
        {
            Shown<TFkcfx1> l;
            l.w->resize(1100, 360);
            QTest::qWait(200);
            QVERIFY(l.w->grab().save(dir + QStringLiteral("/stock-list-no-prices.png")));
        }
        // Stock-in entry picture: 6 bags of 6904 typed with type 盘盈.
        QPointer<MovementList> in = openList(movements::Kind::In);
        std::unique_ptr<MovementDialog> d(dialogOn(in, movements::Kind::In));
        d->box("lx")->setText(QStringLiteral("盘盈"));
        d->box("jsr")->setText(QStringLiteral("张三"));
        d->box("txm")->setText(QStringLiteral("6904"));
        d->box("sl")->setText(QStringLiteral("6"));
        QTest::qWait(200);
        QVERIFY(d->grab().save(dir + QStringLiteral("/stock-in-entry.png")));
        d.reset();
        in->close();
    }
};

// Creates the application and runs every private slot above as a test.
QTEST_MAIN(TstStockScreens)
#include "tst_stockscreens.moc"
