// The purchasing screens: the entry dialog (save rules, look-up, keys, one transaction), the
// purchase details list (colours, un-audit, change, delete, query, print) and the purchase
// statistics with its drill-down; and pictures of them for looking at.
#include "cgfx1.h"
#include "cgtj1.h"
#include "chooser.h"
#include "masterscreens.h"
#include "frame.h"
#include "gridmodel.h"
#include "preview.h"
#include "stockscreens.h"
#include "testsupport.h"
#include "tjcg1.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

namespace {
// An ISO date, the same text form the rq column holds and that the list compares against for
// "today".
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// Goods 6901 可乐 by the bottle (purchase price 5.50) with stock "kcsl kcje kcjg", and the beer
// 6903 in two units.
void shop(Connection &c, const QString &stock = QStringLiteral("10 50 5"))
{
    const QStringList s = stock.split(u' ');
    // The byte arrays are kept as locals because the seed takes const char pointers into them,
    // which must stay valid through the calls below.
    const QByteArray q = s[0].toUtf8(), a = s[1].toUtf8(), p = s[2].toUtf8();
    seed::goods(c, {.txm = QStringLiteral("6901"), .ppgg = QStringLiteral("可乐 500ml"), .jj = "5.5", .kcjg = p.constData(),
                    .kcsl = q.constData(), .kcje = a.constData()});
    // Two rows share barcode 6903 in units 瓶 and 箱, so a barcode look-up on 6903 finds more than
    // one row.
    seed::goods(c, {.txm = QStringLiteral("6903"), .ppgg = QStringLiteral("啤酒"), .dw = QStringLiteral("瓶"), .jj = "2"});
    seed::goods(c, {.txm = QStringLiteral("6903"), .ppgg = QStringLiteral("啤酒"), .dw = QStringLiteral("箱"), .jj = "22"});
}

// Reads only the first row by id for the barcode; for 6903 that is the 瓶 row. It returns "none"
// when no row exists.
QString stockOf(Connection &c, const QString &txm = QStringLiteral("6901"))
{
    Statement st = c.prepare(QStringLiteral("SELECT kcsl, kcje, kcjg FROM sp WHERE txm=? ORDER BY id"), params(txm));
    if (!st.step()) return QStringLiteral("none");
    return st.dec(0).toFixed(2) + u' ' + st.dec(1).toFixed(2) + u' ' + st.dec(2).toFixed(2);
}

// A stored purchase line: "rq ghs txm ppgg dw jg sl je shbj".
void purchase(Connection &c, const QString &spec, const QString &jsr = QStringLiteral("张三"))
{
    // The spec is split on spaces, so a name containing a space is written with underscores. Only
    // field 3 gets them turned back into spaces.
    QStringList p = spec.split(u' ');
    p[3].replace(u'_', u' ');
    // The row is written directly, without any stock posting, so seeded stock and stored lines are
    // independent until a screen acts on them.
    c.exec(QStringLiteral("INSERT INTO cgfx (rq, ghs, txm, ppgg, dw, jg, sl, je, shbj, jsr) VALUES (?,?,?,?,?,?,?,?,?,?)"),
           params(p[0], p[1], p[2], p[3], p[4], *Decimal::parse(p[5]), *Decimal::parse(p[6]), *Decimal::parse(p[7]), p[8], jsr));
}

struct List {
    // A QPointer becomes null if the window deletes itself, so the destructor only closes a window
    // that still exists.
    QPointer<TFcgfx1> w = new TFcgfx1;
    List() { w->show(); }
    ~List()
    {
        if (w) w->close();
        // Runs pending deleteLater calls so the window is gone before the TempDb declared earlier
        // in each test is destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Colours of column 0 of a row; an invalid QColor means the model gave no colour for that
    // role.
    QColor text(int row) const { return w->model()->data(w->model()->index(row, 0), Qt::ForegroundRole).value<QColor>(); }
    QColor back(int row) const { return w->model()->data(w->model()->index(row, 0), Qt::BackgroundRole).value<QColor>(); }
};

// The entry dialog in "新增" on the list, supplier and handler chosen.
struct Entry {
    TFtjcg1 d;
    explicit Entry(QWidget *list) : d(list)
    {
        // Add mode comes first, then supplier and handler are filled, so saves in the tests pass
        // the first two checks.
        d.startAdd();
        d.show();
        d.box("ghs")->setText(QStringLiteral("华联"));
        d.box("jsr")->setText(QStringLiteral("张三"));
    }
    // The barcode is set first because setting it fills the name, unit and purchase price. The
    // typed price then overwrites the filled one.
    void type(const char *txm, const char *jg, const char *sl)
    {
        d.box("txm")->setText(QString::fromUtf8(txm));
        d.box("jg")->setText(QString::fromUtf8(jg));
        d.box("sl")->setText(QString::fromUtf8(sl));
    }
};

// Collects the displayed text of one field's column for every row the window's model holds.
QStringList gridColumnTexts(ListWindow *w, const char *field)
{
    QStringList out;
    const int c = w->model()->columnOf(QLatin1String(field));
    for (int r = 0; r < w->model()->rowCount(); ++r) out << w->model()->cellText(r, c);
    return out;
}
}

class TstPurchasing : public QObject {
    Q_OBJECT
    TestFrame m_frame;

private Q_SLOTS:
    // The screens are registered once, before any test opens a list or a dialog.
    void initTestCase()
    {
        registerMasterScreens();
        registerStockScreens();
    }

    // Saving in "新增": the row and the stock posting, the totals of the list, the boxes ready
    // for the next line with date, supplier and handler kept.
    void saveExamples_data()
    {
        QTest::addColumn<QString>("before"); // kcsl kcje kcjg
        QTest::addColumn<QString>("typed");  // price quantity
        QTest::addColumn<QString>("stored"); // jg sl je as the row holds them
        QTest::addColumn<QString>("after");
        // 10 pieces for 50 plus 10 for 70 gives 20 pieces and 120, at 120/20 = 6.00.
        QTest::newRow("10 at 50.00 plus 10 for 70.00") << "10 50 5" << "7 10" << "7 10 70" << "20.00 120.00 6.00";
        // Buying -3 at 5 stores amount -15; 3-3 empties the stock, so the amount is 0 and the cost
        // 4 is kept.
        QTest::newRow("return of 3 for 15.00 empties the stock") << "3 12 4" << "5 -3" << "5 -3 -15" << "0.00 0.00 4.00";
        QTest::newRow("purchase at 0.00 rebuilds the amount") << "0 0 5" << "0 4" << "0 4 0" << "4.00 20.00 5.00";
        // The price is cut to two places before the amount is worked out: 1.23 × 3 = 3.69, not
        // 3.70.
        QTest::newRow("price 1.234 saved as 1.23, amount recomputed") << "0 0 0" << "1.234 3" << "1.23 3 3.69" << "3.00 3.69 1.23";
        // 2.345 rounds half to even to 2.34, so the amount is 2 × 2.34 = 4.68.
        QTest::newRow("quantity 2.345 saved as 2.34 (half to even)") << "0 0 0" << "2 2.345" << "2 2.34 4.68" << "2.34 4.68 2.00";
    }
    void saveExamples()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, after);
        TempDb db;
        shop(db.conn(), before);
        MessageRecorder rec;
        List l;
        Entry e(l.w);
        const QStringList t = typed.split(u' ');
        e.type("6901", t[0].toUtf8(), t[1].toUtf8());
        QVERIFY(e.d.save());
        // A successful save shows no message at all.
        QVERIFY(rec.messages.empty());
        QCOMPARE(stockOf(db.conn()), after);
        Statement st = db.conn().prepare(QStringLiteral("SELECT shbj, rq, ghs, jsr, ppgg, dw, jg, sl, je FROM cgfx"));
        QVERIFY(st.step());
        // A newly saved line is stored as 已审核, with today's date and the name and unit filled from
        // the barcode.
        QCOMPARE(QStringList({st.text(0), st.text(1), st.text(2), st.text(3), st.text(4), st.text(5)}).join(u' '),
                 "已审核 " + today() + " 华联 张三 可乐 500ml 瓶");
        QCOMPARE(QStringList({st.dec(6).toPlain(), st.dec(7).toPlain(), st.dec(8).toPlain()}).join(u' '), stored);
        // The list shows the new line and its totals.
        QCOMPARE(DM1->AQcgfx1->recordCount(), 1);
        const QStringList s = stored.split(u' ');
        // Panel 2 carries the list's total quantity and panel 4 its total amount, here just the
        // one new line.
        QCOMPARE(l.w->panel(2), s[1]);
        QCOMPARE(l.w->panel(4), s[2]);
        // Ready for the next line.
        QCOMPARE(e.d.box("ghs")->text() + e.d.box("jsr")->text(), QStringLiteral("华联张三"));
        QCOMPARE(e.d.dateBox()->date(), QDate::currentDate());
        for (const char *b : {"txm", "ppgg", "dw", "bz"}) QCOMPARE(e.d.box(b)->text(), QString());
        // The numeric boxes reset to "0", while the text boxes reset to empty.
        for (const char *b : {"jg", "sl", "je"}) QCOMPARE(e.d.box(b)->text(), QStringLiteral("0"));
        QCOMPARE(e.d.focusWidget(), e.d.box("txm"));
        QVERIFY(e.d.isVisible());
    }

    // Checks in their order; each refusal writes nothing and puts the focus on its box.
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("blank"); // box emptied before saving
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no supplier") << "ghs" << "5" << "1" << "厂商不可为空！" << "ghs";
        QTest::newRow("no handler") << "jsr" << "5" << "1" << "经办人不可为空！" << "jsr";
        // The name box cannot be typed in, so the goods check sends the focus to the barcode box.
        QTest::newRow("no goods") << "ppgg" << "5" << "1" << "商品不可为空！" << "txm";
        // A lone minus, a lone point and 0 all count as zero quantity rather than as bad input.
        QTest::newRow("quantity minus alone") << "" << "5" << "-" << "数量不可为0！" << "sl";
        QTest::newRow("quantity point alone") << "" << "5" << "." << "数量不可为0！" << "sl";
        QTest::newRow("quantity 0") << "" << "5" << "0" << "数量不可为0！" << "sl";
        // A lone point is a zero quantity in the quantity box, but it is refused as bad input in
        // the price box.
        QTest::newRow("price point alone") << "" << "." << "1" << "采购单价输入有误！" << "jg";
        QTest::newRow("quantity minus and point") << "" << "5" << "-." << "采购数量输入有误！" << "sl";
        QTest::newRow("price beyond what may be typed") << "" << "123456789" << "1" << "采购单价输入有误！" << "jg";
        // 99999999 × 200 = 19999999800 passes the price check but exceeds the amount kept, and the
        // focus goes to the quantity box.
        QTest::newRow("amount beyond what is kept") << "" << "99999999" << "200" << "采购金额超出范围！" << "sl";
    }
    void saveRefusals()
    {
        QFETCH(QString, blank);
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TempDb db;
        shop(db.conn());
        MessageRecorder rec;
        List l;
        Entry e(l.w);
        e.type("6901", price.toUtf8(), quantity.toUtf8());
        // The box is cleared after typing, because typing the barcode refills the name.
        if (!blank.isEmpty()) e.d.box(blank.toUtf8())->clear();
        QVERIFY(!e.d.save());
        // Exactly one message, so the checks stop at the first refusal.
        QCOMPARE(rec.texts(), QStringList({message}));
        QCOMPARE(rec.messages.back().title, QStringLiteral("提示"));
        QCOMPARE(e.d.focusWidget()->objectName(), focus);
        QCOMPARE(tableRows(db.conn(), QStringLiteral("cgfx")), 0);
        // The seeded stock is unchanged after any refusal.
        QCOMPARE(stockOf(db.conn()), QStringLiteral("10.00 50.00 5.00"));
    }

    // A failure between the row and its posting stores neither; the boxes keep what was typed.
    void failedSaveWritesNothing_data()
    {
        QTest::addColumn<QString>("fragment");
        // Fails the stock update, which runs after the row is written. Nothing staying behind
        // shows the row was undone with it.
        QTest::newRow("at the stock") << "UPDATE sp";
        QTest::newRow("at the row") << "INSERT INTO cgfx";
    }
    void failedSaveWritesNothing()
    {
        QFETCH(QString, fragment);
        TempDb db;
        shop(db.conn());
        MessageRecorder rec;
        List l;
        Entry e(l.w);
        e.type("6901", "7", "10");
        // The injected failure hits only the next matching statement, which lets the second save
        // below succeed.
        db.conn().failNextStatementContaining(fragment);
        QVERIFY(!e.d.save());
        QCOMPARE(rec.messages.size(), size_t(1));
        QCOMPARE(tableRows(db.conn(), QStringLiteral("cgfx")), 0);
        QCOMPARE(stockOf(db.conn()), QStringLiteral("10.00 50.00 5.00"));
        QCOMPARE(DM1->AQcgfx1->recordCount(), 0);
        // The amount box still shows 7 × 10 = 70.00.
        QCOMPARE(e.d.box("txm")->text() + u' ' + e.d.box("sl")->text() + u' ' + e.d.box("je")->text(), QStringLiteral("6901 10 70.00"));
        // Saving again once the engine works stores the line once.
        QVERIFY(e.d.save());
        QCOMPARE(tableRows(db.conn(), QStringLiteral("cgfx")), 1);
        // The stock is posted once, 10+10 pieces and 50+70 amount, not twice.
        QCOMPARE(stockOf(db.conn()), QStringLiteral("20.00 120.00 6.00"));
    }

    // Typed barcodes fill the goods when exactly one row carries them; the amount follows the
    // price and quantity; the boxes refuse what is not part of a number.
    void barcodeAmountAndKeys()
    {
        TempDb db;
        shop(db.conn());
        MessageRecorder rec;
        List l;
        Entry e(l.w);
        auto boxes = [&] {
            QStringList out;
            for (const char *b : {"ppgg", "dw", "jg", "sl", "je"}) out << e.d.box(b)->text();
            return out.join(u'|');
        };
        e.d.box("txm")->setText(QStringLiteral("6901"));
        // The price filled is the purchase price 5.5, not the unit cost 5; the quantity stays 0
        // and the amount 0.00.
        QCOMPARE(boxes(), QStringLiteral("可乐 500ml|瓶|5.5|0|0.00"));
        e.d.box("txm")->setText(QStringLiteral("6903")); // two units: nothing
        // Barcode 6903 matches two rows, so every goods box is cleared.
        QCOMPARE(boxes(), QStringLiteral("||0|0|0.00"));
        // The quoted text is used as a plain barcode. No row carries it, so nothing is filled.
        e.d.box("txm")->setText(QStringLiteral("6901' OR '1'='1"));
        QCOMPARE(boxes(), QStringLiteral("||0|0|0.00"));
        QLineEdit *jg = e.d.box("jg"), *sl = e.d.box("sl");
        jg->clear();
        // Letters are dropped, a minus is refused in the price box and the second point is
        // ignored, leaving 1.25.
        QTest::keyClicks(jg, "a-1.2.5x");
        QCOMPARE(jg->text(), QStringLiteral("1.25"));
        sl->selectAll();
        // Typing a lone minus over the quantity makes the amount "0", not "0.00".
        QTest::keyClicks(sl, "-");
        QCOMPARE(e.d.box("je")->text(), QStringLiteral("0"));
        // A minus is kept only at the start and a second point is dropped, giving -4.5.
        QTest::keyClicks(sl, "4-.5.");
        QCOMPARE(sl->text(), QStringLiteral("-4.5"));
        // 1.25 × -4.5 = -5.625, which rounds half to even to -5.62.
        QCOMPARE(e.d.box("je")->text(), QStringLiteral("-5.62")); // -5.625 to even
        QVERIFY(e.d.box("je")->isReadOnly() && e.d.box("ppgg")->isReadOnly() && e.d.box("ghs")->isReadOnly());
    }

    // Enter moves on, opens a chooser while its box is empty, and saves from the remark.
    void enterRules()
    {
        TempDb db;
        shop(db.conn());
        MessageRecorder rec;
        List l;
        TFtjcg1 d(l.w);
        d.startAdd();
        d.show();
        // The dialog is made active so that key clicks move the focus as they would for a user.
        QApplication::setActiveWindow(&d);
        QCOMPARE(d.focusWidget(), d.box("ghs"));
        {
            // With the supplier box empty, Return opens the supplier chooser. The driver rejects
            // it, so the box stays empty.
            ModalDriver drv("TFghs2", [](QWidget *c) { static_cast<QDialog *>(c)->reject(); });
            QTest::keyClick(d.box("ghs"), Qt::Key_Return);
            QVERIFY(drv.acted());
        }
        d.box("ghs")->setText(QStringLiteral("华联"));
        // Once the box holds text, Return moves on instead of opening the chooser.
        QTest::keyClick(d.box("ghs"), Qt::Key_Return);
        QCOMPARE(d.focusWidget(), d.box("jsr"));
        {
            ModalDriver drv("TFyg2", [](QWidget *c) { static_cast<QDialog *>(c)->reject(); });
            QTest::keyClick(d.box("jsr"), Qt::Key_Return);
            QVERIFY(drv.acted());
        }
        d.box("jsr")->setText(QStringLiteral("张三"));
        QTest::keyClick(d.box("jsr"), Qt::Key_Return);
        QCOMPARE(d.focusWidget(), d.box("txm"));
        {
            // The goods chooser shows the purchase price, not the unit cost, and fills the boxes.
            bool pricesRight = false;
            ModalDriver drv("TFsp2", [&](QWidget *c) {
                auto *grid = c->findChild<QTableView *>(QStringLiteral("DBGrid1"));
                auto *m = qobject_cast<GridModel *>(grid->model());
                pricesRight = !grid->isColumnHidden(m->columnOf(QStringLiteral("jj"))) && grid->isColumnHidden(m->columnOf(QStringLiteral("kcjg")));
                DM1->AQsp1->moveTo(2); // 6903 by the case
                static_cast<Chooser *>(c)->choose();
            });
            QTest::keyClick(d.box("txm"), Qt::Key_Return);
            QVERIFY(drv.acted());
            QVERIFY(pricesRight);
        }
        // The chooser fills barcode, unit and purchase price from the chosen 箱 row.
        QCOMPARE(d.box("txm")->text() + u' ' + d.box("dw")->text() + u' ' + d.box("jg")->text(), QStringLiteral("6903 箱 22"));
        QVERIFY(d.lookupOn());
        QTest::keyClick(d.box("txm"), Qt::Key_Return);
        QCOMPARE(d.focusWidget(), d.box("jg"));
        QTest::keyClick(d.box("jg"), Qt::Key_Return);
        QCOMPARE(d.focusWidget(), d.box("sl"));
        QTest::keyClicks(d.box("sl"), "2");
        QTest::keyClick(d.box("sl"), Qt::Key_Return);
        QCOMPARE(d.focusWidget(), d.box("bz"));
        // Return in the remark box saves the line.
        QTest::keyClick(d.box("bz"), Qt::Key_Return);
        QCOMPARE(tableRows(db.conn(), QStringLiteral("cgfx")), 1);
        QCOMPARE(stockOf(db.conn(), QStringLiteral("6903")), QStringLiteral("0.00 0.00 0.00")); // the bottle untouched
        // Only the 箱 row of 6903 receives the 2 pieces.
        QCOMPARE(decText(db.conn(), QStringLiteral("SELECT kcsl FROM sp WHERE txm='6903' AND dw='箱'")), QStringLiteral("2"));
        // Escape closes the dialog.
        QTest::keyClick(d.box("txm"), Qt::Key_Escape);
        QVERIFY(!d.isVisible());
    }

    // The list: returns red, un-audited lines green; "修改" refused on audited lines; "反审" of a
    // return puts the goods back; "修改" after it re-posts; "删除" leaves stock.
    void listLifecycle()
    {
        TempDb db;
        shop(db.conn());
        // The first two lines are dated today; the third is old and does not appear in the default
        // list.
        purchase(db.conn(), today() + " 华联 6901 可乐_500ml 瓶 5 10 50 已审核");
        purchase(db.conn(), today() + " 华联 6901 可乐_500ml 瓶 5 -2 -10 已审核");
        purchase(db.conn(), QStringLiteral("2020-01-01 华联 6901 可乐_500ml 瓶 5 3 15 已审核"));
        MessageRecorder rec;
        List l;
        QCOMPARE(DM1->AQcgfx1->recordCount(), 2); // today's lines
        // 10-2 = 8 pieces and 50-10 = 40 in amount. Panel 6 names the default filter.
        QCOMPARE(l.w->panel(2) + u' ' + l.w->panel(4) + u' ' + l.w->panel(6), QStringLiteral("8 40 默认显示当天数据"));
        // The return line is shown in the warning colour, the purchase line uncoloured, and
        // neither has a background while both are audited.
        QCOMPARE(l.text(1), warningText());
        QVERIFY(!l.text(0).isValid());
        QVERIFY(!l.back(1).isValid());
        QStringList captions;
        for (QAction *a : l.w->contextMenu()->actions()) captions << (a->isSeparator() ? QStringLiteral("|") : a->text());
        QCOMPARE(captions.join(u' '), QStringLiteral("新增 修改 删除 | 反审"));

        DM1->AQcgfx1->moveTo(1);
        // Change on an audited line is refused with a message.
        l.w->run(ListAction::Change);
        QCOMPARE(rec.texts(), QStringList({"审核数据不可修改，请先反审！"}));
        rec.clear();
        l.w->contextMenu()->actions().last()->trigger(); // 反审 from the menu
        QCOMPARE(rec.texts(), QStringList({"确定要反审么？"}));
        // The confirmation is recorded and the un-audit goes ahead: the stock goes from 10 50 to
        // 10+2 and 50+10.
        QCOMPARE(stockOf(db.conn()), QStringLiteral("12.00 60.00 5.00")); // the return of 2 at 5.00 back in stock
        QCOMPARE(l.back(1), unauditedTint());
        QCOMPARE(l.text(1), warningText());
        QCOMPARE(text(db.conn(), QStringLiteral("SELECT shbj FROM cgfx WHERE id=2")), QStringLiteral("未审核"));

        // Re-entry: every box filled, the barcode not looked up again, the new values posted.
        QString filled;
        ModalDriver drv("TFtjcg1", [&](QWidget *w) {
            auto *d = static_cast<TFtjcg1 *>(w);
            QStringList b;
            for (const char *n : {"ghs", "jsr", "txm", "ppgg", "dw", "jg", "sl", "je"}) b << d->box(n)->text();
            filled = d->windowTitle() + u' ' + d->dateBox()->date().toString(Qt::ISODate) + u' ' + b.join(u' ');
            // The quantity becomes -3, so at price 5 the saved amount is -15.
            d->box("sl")->setText(QStringLiteral("-3"));
            d->save();
        });
        l.w->run(ListAction::Change);
        QVERIFY(drv.acted());
        QCOMPARE(filled, "修改采购入库 " + today() + " 华联 张三 6901 可乐 500ml 瓶 5 -2 -10");
        // The stock, 12 60 after the un-audit, takes the re-saved line -3 -15, giving 9 45.
        QCOMPARE(stockOf(db.conn()), QStringLiteral("9.00 45.00 5.00"));
        QCOMPARE(text(db.conn(), QStringLiteral("SELECT shbj || ' ' || sl || ' ' || je FROM cgfx WHERE id=2")),
                 QStringLiteral("已审核 -30000 -150000"));
        // The totals are now 10-3 = 7 and 50-15 = 35.
        QCOMPARE(l.w->panel(2) + u' ' + l.w->panel(4), QStringLiteral("7 35"));

        // Delete: stock as it was, totals without the line.
        rec.clear();
        DM1->AQcgfx1->moveTo(0);
        // Deleting the 10-piece line leaves the stock as it was; only the list totals drop to the
        // remaining -3 -15.
        l.w->run(ListAction::Delete);
        QCOMPARE(rec.texts(), QStringList({"确定要删除么？"}));
        QCOMPARE(stockOf(db.conn()), QStringLiteral("9.00 45.00 5.00"));
        QCOMPARE(l.w->panel(2) + u' ' + l.w->panel(4), QStringLiteral("-3 -15"));
        // Two rows remain: the old line and the changed return.
        QCOMPARE(tableRows(db.conn(), QStringLiteral("cgfx")), 2);
    }

    void query_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("byDate");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("quantities");
        QTest::addColumn<QString>("totals");
        // Over every date: 10-2+3-1 = 10 pieces and 50-10+15-5 = 50.
        QTest::newRow("all of every date") << 0 << false << "" << "10 -2 3 -1" << "10 50";
        // Type 1 keeps only positive quantities: 10+3 = 13 and 50+15 = 65.
        QTest::newRow("进货") << 1 << false << "" << "10 3" << "13 65";
        QTest::newRow("退货") << 2 << false << "" << "-2 -1" << "-3 -15";
        // Checking the date box limits the list to the default range, which holds only today's two
        // lines.
        QTest::newRow("last month only") << 0 << true << "" << "10 -2" << "8 40";
        // The text O'Hara finds the supplier O'Hara's, and the quote inside it does not break the
        // query.
        QTest::newRow("supplier with a quote") << 0 << false << "O'Hara" << "-1" << "-1 -5";
    }
    void query()
    {
        QFETCH(int, type);
        QFETCH(bool, byDate);
        QFETCH(QString, supplier);
        QFETCH(QString, quantities);
        QFETCH(QString, totals);
        TempDb db;
        shop(db.conn());
        purchase(db.conn(), today() + " 华联 6901 可乐_500ml 瓶 5 10 50 已审核");
        purchase(db.conn(), today() + " 华联 6901 可乐_500ml 瓶 5 -2 -10 未审核");
        purchase(db.conn(), QStringLiteral("2020-01-01 华联 6901 可乐_500ml 瓶 5 3 15 已审核"));
        purchase(db.conn(), QStringLiteral("2020-01-02 O'Hara's 6901 可乐_500ml 瓶 5 -1 -5 已审核"));
        MessageRecorder rec;
        List l;
        ModalDriver drv("TFcxcg1", [&](QWidget *w) {
            QCOMPARE(w->focusWidget()->objectName(), QStringLiteral("txm"));
            // The date box starts unchecked, so dates are ignored unless the case checks it.
            QVERIFY(!child<QCheckBox>(w, "rq")->isChecked());
            child<QCheckBox>(w, "rq")->setChecked(byDate);
            child<QComboBox>(w, "lx")->setCurrentIndex(type);
            child<QLineEdit>(w, "ghs")->setText(supplier);
            QTest::keyClick(child<QLineEdit>(w, "jsr"), Qt::Key_Return); // Enter in 员工 runs the query
        });
        l.w->run(ListAction::Query);
        QVERIFY(drv.acted());
        QCOMPARE(gridColumnTexts(l.w, "sl").join(u' '), quantities);
        QCOMPARE(l.w->panel(2) + u' ' + l.w->panel(4), totals);
    }

    // Statistics grouped by supplier, "统计完毕！", red net returns, the drill-down, and a change
    // of grouping closed without computing.
    void statisticsAndDetails()
    {
        TempDb db;
        shop(db.conn());
        // The old 华联 line and today's unaudited return both count in the statistics.
        purchase(db.conn(), QStringLiteral("2020-01-01 华联 6901 可乐_500ml 瓶 5 10 50 已审核"));
        purchase(db.conn(), today() + " 华联 6901 可乐_500ml 瓶 5 -4 -20 未审核");
        purchase(db.conn(), today() + " 百货 6901 可乐_500ml 瓶 6 5 30 已审核");
        purchase(db.conn(), today() + " 百货 6903 啤酒 瓶 2 -1 -2 已审核");
        MessageRecorder rec;
        QPointer<TFcgtj1> s = new TFcgtj1;
        s->show();
        // The group column stays hidden until a grouped statistic has been computed.
        QVERIFY(s->grid()->isColumnHidden(s->groupColumn()));
        QCOMPARE(s->panel(2) + u' ' + s->panel(3), QStringLiteral("0 0"));
        s->run(ListAction::Details);
        // Details before any computation is refused with a message.
        QCOMPARE(rec.texts(), QStringList({"数据表未打开，请先统计！"}));
        rec.clear();
        ModalDriver drv("TFcxcgtj1", [&](QWidget *w) {
            auto *d = static_cast<TFcxcgtj1 *>(w);
            d->groupingButton(purchases::Grouping::Supplier)->setChecked(true);
            QTest::keyClick(child<QLineEdit>(w, "jsr"), Qt::Key_Return);
        });
        s->run(ListAction::Compute);
        QVERIFY(drv.acted());
        QCOMPARE(rec.texts(), QStringList({"统计完毕！"}));
        QCOMPARE(gridColumnTexts(s, "fenzu").join(u' '), QStringLiteral("华联 百货 百货"));
        // 华联 nets 10-4 = 6, 百货 has 5 of 6901 and -1 of 6903. The totals are 10 pieces and
        // 50-20+30-2 = 58.
        QCOMPARE(gridColumnTexts(s, "zsl").join(u' '), QStringLiteral("6 5 -1"));
        QCOMPARE(s->panel(2) + u' ' + s->panel(3), QStringLiteral("10 58"));
        QVERIFY(!s->grid()->isColumnHidden(s->groupColumn()));
        QCOMPARE(s->model()->headerData(s->groupColumn(), Qt::Horizontal).toString(), QStringLiteral("厂商"));
        const QColor red = s->model()->data(s->model()->index(2, 0), Qt::ForegroundRole).value<QColor>();
        // The net-return row with -1 is shown in the warning colour.
        QCOMPARE(red, warningText());
        QVERIFY(!s->model()->data(s->model()->index(0, 0), Qt::ForegroundRole).value<QColor>().isValid());

        // 明细 on 华联's row: both of its lines, of every date, in the purchase list.
        DM1->AQcgtj1->moveTo(0);
        s->run(ListAction::Details);
        QPointer<TFcgfx1> list = TFcgfx1::current();
        QVERIFY(list);
        // The drill-down ignores the default date filter and lists 华联's lines of both dates, with
        // 10-4 = 6 pieces and 50-20 = 30.
        QCOMPARE(gridColumnTexts(list, "rq").join(u' '), "2020-01-01 " + today());
        QCOMPARE(list->panel(2) + u' ' + list->panel(4), QStringLiteral("6 30"));
        list->close();

        // Computed again without grouping (the group column keeps its old title): 明细 lists
        // the goods' lines of every supplier, not those of a supplier named "".
        ModalDriver ungrouped("TFcxcgtj1", [&](QWidget *w) {
            static_cast<TFcxcgtj1 *>(w)->groupingButton(purchases::Grouping::None)->setChecked(true);
            static_cast<TFcxcgtj1 *>(w)->run();
        });
        s->run(ListAction::Compute);
        QVERIFY(ungrouped.acted());
        QVERIFY(s->grid()->isColumnHidden(s->groupColumn()));
        // Without grouping, the rows are per goods: 6901 nets 10-4+5 = 11 and 6903 nets -1.
        QCOMPARE(gridColumnTexts(s, "zsl").join(u' '), QStringLiteral("11 -1"));
        DM1->AQcgtj1->moveTo(0);
        s->run(ListAction::Details);
        list = TFcgfx1::current();
        QVERIFY(list);
        // The drill-down on 6901 lists the lines of both suppliers.
        QCOMPARE(gridColumnTexts(list, "ghs").join(u' '), QStringLiteral("华联 华联 百货"));
        list->close();

        // Another grouping chosen, then closed: the window is empty with totals 0.
        ModalDriver drv2("TFcxcgtj1", [&](QWidget *w) {
            auto *d = static_cast<TFcxcgtj1 *>(w);
            d->groupingButton(purchases::Grouping::Handler)->setChecked(true);
            QTest::keyClick(child<QLineEdit>(w, "txm"), Qt::Key_Escape);
        });
        s->run(ListAction::Compute);
        QVERIFY(drv2.acted());
        // Closing the dialog without running leaves the statistics dataset closed. The header
        // still changes to the newly chosen grouping.
        QVERIFY(!DM1->AQcgtj1->isOpen());
        QCOMPARE(s->panel(2) + u' ' + s->panel(3), QStringLiteral("0 0"));
        QCOMPARE(s->model()->headerData(s->groupColumn(), Qt::Horizontal).toString(), QStringLiteral("经办人"));
        rec.clear();
        s->run(ListAction::Print);
        // Print is refused like Details while nothing is computed.
        QCOMPARE(rec.texts(), QStringList({"数据表未打开，请先统计！"}));
        s->close();
        // Runs pending deletions so the window is gone before the database.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Pictures and the printed list for looking at (set CS_SCREENSHOTS to a folder).
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("CS_SCREENSHOTS");
        // The test is skipped unless a folder for the pictures is given.
        if (dir.isEmpty()) QSKIP("CS_SCREENSHOTS not set");
        TempDb db;
        shop(db.conn());
        purchase(db.conn(), today() + " 华联超市 6901 可乐_500ml 瓶 5 24 120 已审核");
        purchase(db.conn(), today() + " 华联超市 6903 啤酒 箱 22 5 110 已审核");
        purchase(db.conn(), today() + " 华联超市 6901 可乐_500ml 瓶 5 -2 -10 未审核");
        purchase(db.conn(), today() + " 百货批发 6901 可乐_500ml 瓶 4.8 50 240 已审核", QStringLiteral("李四"));
        purchase(db.conn(), today() + " 百货批发 6903 啤酒 瓶 2 -6 -12 已审核", QStringLiteral("李四"));
        MessageRecorder rec;
        List l;
        l.w->resize(1150, 360);
        // Short waits let the windows lay out and paint before they are grabbed.
        QTest::qWait(200);
        QVERIFY(l.w->grab().save(dir + QStringLiteral("/purchase-list.png")));
        {
            Entry e(l.w);
            e.d.box("txm")->setText(QStringLiteral("6901"));
            e.d.box("sl")->setText(QStringLiteral("12"));
            e.d.box("bz")->setText(QStringLiteral("周一到货"));
            QTest::qWait(200);
            QVERIFY(e.d.grab().save(dir + QStringLiteral("/purchase-entry.png")));
        }
        // The observer defers its work with a zero timer until the preview's own loop is running,
        // then writes the PDF and rejects the preview so that Print returns.
        setPreviewObserver([&](TFdyPreview1 *pv) {
            QTimer::singleShot(0, pv, [&, pv] {
                pv->printToPdf(dir + QStringLiteral("/purchase-list.pdf"));
                pv->reject();
            });
        });
        l.w->run(ListAction::Print);
        TFcgtj1 s;
        s.show();
        ModalDriver drv("TFcxcgtj1", [&](QWidget *w) {
            static_cast<TFcxcgtj1 *>(w)->groupingButton(purchases::Grouping::Supplier)->setChecked(true);
            w->grab().save(dir + QStringLiteral("/statistics-dialog.png"));
            static_cast<TFcxcgtj1 *>(w)->run();
        });
        s.run(ListAction::Compute);
        s.resize(900, 300);
        QTest::qWait(200);
        QVERIFY(s.grab().save(dir + QStringLiteral("/statistics-by-supplier.png")));
        setPreviewObserver([&](TFdyPreview1 *pv) {
            QTimer::singleShot(0, pv, [&, pv] {
                pv->printToPdf(dir + QStringLiteral("/statistics.pdf"));
                pv->reject();
            });
        });
        s.run(ListAction::Print);
        // The observer is cleared so that later prints open no PDF output.
        setPreviewObserver({});
        s.close();
    }
};

QTEST_MAIN(TstPurchasing)
#include "tst_purchasing.moc"
