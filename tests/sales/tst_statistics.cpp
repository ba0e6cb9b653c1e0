// The sales statistics and commission windows: the condition dialog and its groupings, a
// grouping change emptying the result, the guards, the details of one row, the commission of
// sales and returns, the charts redrawn with each run, the print with the chart; and pictures.
#include "gridmodel.h"
#include "preview.h"
#include "printing.h"
#include "salesfixture.h"
#include "xsfx1.h"
#include "xstj1.h"
#include "xstj2.h"
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QPrinter>
#include <QRadioButton>
#include <QTableView>

using namespace fx;

namespace {
// A posted sales detail; the gross profit is amount less cost.
void detail(Connection &c, const char *rq, const char *txm, const char *sl, const char *je, const char *cbje, const char *hybm,
            const char *jsr)
{
    // The unit price and cost price are stored as 0, the unit as '个' and the slip number as 'XS';
    // only quantity, amount, cost and profit carry values.
    const QString t = QString::fromUtf8(txm);
    c.exec(QStringLiteral("INSERT INTO xsfx (rq, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli, hybm, hymc, jsr, bz, dh) "
                          "VALUES (?, ?, ?, '个', ?, 0, ?, 0, ?, ?, ?, '', ?, '', 'XS')"),
           params(QString::fromUtf8(rq), t, QStringLiteral("商品") + t, d(sl), d(je), d(cbje), d(je) - d(cbje),
                  QString::fromUtf8(hybm), QString::fromUtf8(jsr)));
}
void article(Connection &c, const char *txm, const char *slt, const char *jet)
{
    const QString t = QString::fromUtf8(txm);
    // Creates the goods with the name 商品 plus its code, then sets slt and jet on that row by id;
    // with A01's 0.5 and 0.02, 3 units for 30 earn 1.5 and 0.6.
    const qint64 id = seed::goods(c, t, QStringLiteral("商品") + t, QStringLiteral("个"), "10");
    c.exec(QStringLiteral("UPDATE sp SET slt=?, jet=? WHERE id=?"), params(d(slt), d(jet), id));
}
// Two months of a small shop: A01 sold and returned by 张三 to member 0001, sold by 李四 to
// 0002; B01 sold to walk-ins; C01 sold, then deleted from the goods.
void shop(Connection &c)
{
    // Totals of the six details: quantity 3+2-1+5+1+2 = 12, amount 30+20-10+15+10+50 = 115, cost
    // 12+8-4+5+4+20 = 45, profit 70, the figures the groupings and printing checks expect.
    article(c, "A01", "0.5", "0.02");
    article(c, "B01", "0", "0.1");
    detail(c, "2026-03-01", "A01", "3", "30", "12", "0001", "张三");
    detail(c, "2026-03-02", "A01", "2", "20", "8", "0002", "李四");
    detail(c, "2026-03-05", "A01", "-1", "-10", "-4", "0001", "张三");
    detail(c, "2026-03-05", "B01", "5", "15", "5", "", "李四");
    detail(c, "2026-04-01", "A01", "1", "10", "4", "0002", "张三");
    // C01 is never created as goods, so it has no commission rates.
    detail(c, "2026-04-02", "C01", "2", "50", "20", "0002", "张三");
}

// Same lifetime rule as the slip list holder: a QPointer to tell whether the window went, and
// deferred deletes flushed before the database goes.
template <class W> struct Window {
    QPointer<W> w = new W;
    Window() { w->show(); }
    ~Window()
    {
        if (w) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Runs "统计" through the condition dialog: the grouping (radio button 1 to 3), the type and the
// texts of the boxes.
void runStatistics(TFxstj1 *w, int radio, int kind = 0, const QString &member = {})
{
    // radio picks RadioButton1 to 3 for the grouping, kind the type's combo index, and member the
    // text of Edit1; BitBtn1 accepts and runs the statistics.
    ModalDriver drv("TFcxxstj1", [&](QWidget *dlg) {
        child<QRadioButton>(dlg, QStringLiteral("RadioButton%1").arg(radio).toLatin1().constData())->click();
        child<QComboBox>(dlg, "ComboBox1")->setCurrentIndex(kind);
        child<QLineEdit>(dlg, "Edit1")->setText(member);
        child<QPushButton>(dlg, "BitBtn1")->click();
    });
    w->run(ListAction::Compute);
    QVERIFY(drv.acted());
}

// Joins each row's chosen columns with '|', so a row reads like "A01|5|50.00|" with an empty last
// cell when the grouping is empty.
QStringList gridRows(const ListWindow *w, const QList<int> &cols)
{
    QStringList out;
    for (int r = 0; r < w->model()->rowCount(); ++r) {
        QStringList cells;
        for (int c : cols) cells << w->model()->cellText(r, c);
        out << cells.join(u'|');
    }
    return out;
}
QStringList panels(const ListWindow *w, const QList<int> &which)
{
    QStringList out;
    for (int p : which) out << w->panel(p);
    return out;
}
}

class TstStatistics : public QObject {
    Q_OBJECT
    TestFrame m_frame;

private Q_SLOTS:
    void initTestCase() { registerSalesScreens(); }

    void groupings_data()
    {
        QTest::addColumn<int>("radio");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("columnTitle"); // empty: the grouping column hidden
        QTest::addColumn<QStringList>("rows");    // txm|zsl|zje|fenzu
        QTest::addColumn<QStringList>("totals");  // panels 2 to 5
        QTest::addColumn<int>("chartSeries");
        // Per goods the A01 details add up to 3+2-1+1 = 5 and 50; the chart draws two series.
        QTest::newRow("per goods, a line per day")
            << 1 << 0 << QString() << QStringList{"A01|5|50.00|", "B01|5|15.00|", "C01|2|50.00|"}
            << QStringList{"12", "115", "45", "70"} << 2;
        // Per member, B01's walk-in sales with an empty member come first, then the rows ordered
        // by member code.
        QTest::newRow("per member, bars")
            << 2 << 0 << "会员卡号" << QStringList{"B01|5|15.00|", "A01|2|20.00|0001", "A01|3|30.00|0002", "C01|2|50.00|0002"}
            << QStringList{"12", "115", "45", "70"} << 1;
        // Type 2 keeps only the return, so all four totals are negative.
        QTest::newRow("per salesperson, returns only")
            << 3 << 2 << "经办人" << QStringList{"A01|-1|-10.00|张三"} << QStringList{"-1", "-10", "-4", "-6"} << 1;
    }
    void groupings()
    {
        QFETCH(int, radio);
        QFETCH(int, kind);
        QFETCH(QString, columnTitle);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, totals);
        QFETCH(int, chartSeries);
        TempDb db;
        shop(db.conn());
        MessageRecorder rec;
        Window<TFxstj1> s;
        // Before any run the totals read zero and the grouping column is hidden.
        QCOMPARE(panels(s.w, {0, 2, 3, 4, 5}), QStringList({"总计", "0", "0", "0", "0"}));
        QVERIFY(s.w->grid()->isColumnHidden(TFxstj1::GroupingColumn));
        runStatistics(s.w, radio, kind);
        QCOMPARE(rec.texts(), QStringList({"统计完毕！"}));
        QCOMPARE(rec.messages.back().title, QStringLiteral("提示"));
        QCOMPARE(gridRows(s.w, {0, 3, 4, 7}), rows);
        QCOMPARE(panels(s.w, {2, 3, 4, 5}), totals);
        QCOMPARE(s.w->grid()->isColumnHidden(TFxstj1::GroupingColumn), columnTitle.isEmpty());
        if (!columnTitle.isEmpty())
            QCOMPARE(s.w->model()->headerData(TFxstj1::GroupingColumn, Qt::Horizontal).toString(), columnTitle);
        // Returned more than sold: red.
        for (int r = 0; r < s.w->model()->rowCount(); ++r)
            QCOMPARE(s.w->model()->data(s.w->model()->index(r, 0), Qt::ForegroundRole).value<QColor>() == warningText(),
                     s.w->model()->cellText(r, 3).startsWith(u'-'));
        QCOMPARE(s.w->chartPanel()->seriesCount(), chartSeries);
        QVERIFY(s.w->chartPanel()->pointCount() > 0);
    }

    // Choosing another grouping in the dialog empties the result and the totals before "统计".
    void groupingChangeEmptiesResult_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("then");
        QTest::addColumn<QString>("columnTitle");
        QTest::newRow("member to none") << 2 << 1 << QString();
        QTest::newRow("none to salesperson") << 1 << 3 << "经办人";
        QTest::newRow("salesperson to member") << 3 << 2 << "会员卡号";
    }
    void groupingChangeEmptiesResult()
    {
        QFETCH(int, first);
        QFETCH(int, then);
        QFETCH(QString, columnTitle);
        TempDb db;
        shop(db.conn());
        MessageRecorder rec;
        Window<TFxstj1> s;
        runStatistics(s.w, first);
        QVERIFY(s.w->model()->rowCount() > 0);
        QCOMPARE(s.w->panel(3), QStringLiteral("115"));
        bool checked = false;
        ModalDriver drv("TFcxxstj1", [&](QWidget *dlg) {
            child<QRadioButton>(dlg, QStringLiteral("RadioButton%1").arg(then).toLatin1().constData())->click();
            // Read inside the dialog, because the grouping change empties the result while the
            // dialog is still open; BitBtn2 then closes it without running.
            checked = !DM1->AQxstj1->isOpen() && s.w->model()->rowCount() == 0
                && panels(s.w, {2, 3, 4, 5}) == QStringList({"0", "0", "0", "0"})
                && s.w->grid()->isColumnHidden(TFxstj1::GroupingColumn) == columnTitle.isEmpty()
                && (columnTitle.isEmpty()
                    || s.w->model()->headerData(TFxstj1::GroupingColumn, Qt::Horizontal).toString() == columnTitle)
                && s.w->chartPanel()->seriesCount() == 0;
            child<QPushButton>(dlg, "BitBtn2")->click();
        });
        s.w->run(ListAction::Compute);
        QVERIFY(drv.acted());
        QVERIFY(checked);
        // Without a result the actions ask for a run first.
        rec.clear();
        s.w->run(ListAction::Details);
        s.w->run(ListAction::Print);
        s.w->run(ListAction::Export);
        // Details, print and export each refuse with the same message once the result is closed.
        QCOMPARE(rec.texts(), QStringList(3, QStringLiteral("数据表未打开，请先统计！")));
    }

    // The dialog opened again and closed without a run: the grouped result keeps its column.
    void closedDialogKeepsTheGroupingColumn()
    {
        TempDb db;
        shop(db.conn());
        MessageRecorder rec;
        Window<TFxstj1> s;
        runStatistics(s.w, 2);
        QVERIFY(!s.w->grid()->isColumnHidden(TFxstj1::GroupingColumn));
        // BitBtn2 closes the dialog without choosing another grouping, so the earlier result and
        // its column stay.
        ModalDriver drv("TFcxxstj1", [](QWidget *dlg) { child<QPushButton>(dlg, "BitBtn2")->click(); });
        s.w->run(ListAction::Compute);
        QVERIFY(drv.acted());
        QVERIFY(DM1->AQxstj1->isOpen());
        QVERIFY(!s.w->grid()->isColumnHidden(TFxstj1::GroupingColumn));
        QCOMPARE(s.w->printJob().grouping->shown, true);
    }

    void emptyResult()
    {
        TempDb db;
        shop(db.conn());
        MessageRecorder rec;
        Window<TFxstj1> s;
        // No detail has member 9999, so the result has no rows; Details says nothing and print
        // refuses.
        runStatistics(s.w, 2, 0, QStringLiteral("9999"));
        QCOMPARE(s.w->model()->rowCount(), 0);
        QCOMPARE(panels(s.w, {2, 3, 4, 5}), QStringList({"0", "0", "0", "0"}));
        rec.clear();
        s.w->run(ListAction::Details); // nothing to show: nothing said
        s.w->run(ListAction::Print);
        QCOMPARE(rec.texts(), QStringList({"没有数据可打印，请先统计！"}));
    }

    // "明细" of a row: the details of its goods (and of its member or salesperson), every date,
    // with their totals in the details window.
    void details_data()
    {
        QTest::addColumn<int>("radio");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QStringList>("totals"); // panels 2, 4, 6, 7
        QTest::newRow("goods A01") << 1 << 0 << QStringList{"2026-03-01", "2026-03-02", "2026-03-05", "2026-04-01"}
                                   << QStringList{"5", "50", "20", "30"};
        // Grouped by member, row 0 is B01 with no member, so row 1 is A01 of 0001: 3-1 = 2 units,
        // 30-10 = 20, cost 12-4 = 8, profit 12.
        QTest::newRow("A01 of member 0001") << 2 << 1 << QStringList{"2026-03-01", "2026-03-05"}
                                            << QStringList{"2", "20", "8", "12"};
        QTest::newRow("A01 of 李四") << 3 << 2 << QStringList{"2026-03-02"} << QStringList{"2", "20", "8", "12"};
    }
    void details()
    {
        QFETCH(int, radio);
        QFETCH(int, row);
        QFETCH(QStringList, dates);
        QFETCH(QStringList, totals);
        TempDb db;
        shop(db.conn());
        MessageRecorder rec;
        Window<TFxstj1> s;
        runStatistics(s.w, radio);
        // 张三's rows come first: A01, C01; then 李四's A01.
        DM1->AQxstj1->moveTo(row);
        QCOMPARE(DM1->AQxstj1->text("txm"), QStringLiteral("A01"));
        s.w->run(ListAction::Details);
        TFxsfx1 *details = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFxsfx1 *>(w); f && f->isVisible()) details = f;
        QVERIFY(details);
        QCOMPARE(column(DM1->AQxsfx1, "rq"), dates);
        QCOMPARE(QStringList({details->panel(2), details->panel(4), details->panel(6), details->panel(7)}), totals);
        // A second "明细" uses the open window.
        s.w->run(ListAction::Details);
        int open = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFxsfx1 *>(w); f && f->isVisible()) ++open;
        QCOMPARE(open, 1);
        details->close();
        // Flushes deferred deletes so the closed details window is gone before the database is.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // 3 units at 30 with 0.5 a unit and 2%: 1.5 / 0.6 / 2.1; a return of 1 at 10 takes 0.5 / 0.2
    // / 0.7 off; goods deleted since earn nothing.
    void commission_data()
    {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<bool>("march");
        QTest::addColumn<QStringList>("rows"); // yuangong|sltc|jetc|ztc
        QTest::addColumn<QStringList>("totals");
        // 李四 earns 2 × 0.5 = 1.00 by units, and 20 × 0.02 + 15 × 0.1 = 1.90 by amount; C01 adds
        // nothing to 张三.
        QTest::newRow("everyone") << QString() << false << QStringList{"张三|1.50|0.60|2.10", "李四|1.00|1.90|2.90"}
                                  << QStringList{"2.50", "2.50", "5.00"};
        // The employee text 张 matches 张三, and the March range leaves 3-1 = 2 units and 20: 1.00
        // and 0.40.
        QTest::newRow("张三 in March: a sale and a return") << "张" << true << QStringList{"张三|1.00|0.40|1.40"}
                                                         << QStringList{"1.00", "0.40", "1.40"};
        QTest::newRow("nobody") << "王" << false << QStringList{} << QStringList{"0.00", "0.00", "0.00"};
    }
    void commission()
    {
        QFETCH(QString, employee);
        QFETCH(bool, march);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, totals);
        TempDb db;
        shop(db.conn());
        MessageRecorder rec;
        Window<TFxstj2> t;
        QCOMPARE(panels(t.w, {0, 2, 3, 4}), QStringList({"总计", "0.00", "0.00", "0.00"}));
        QCOMPARE(t.w->focusWidget(), child<QLineEdit>(t.w, "Edit1"));
        child<QLineEdit>(t.w, "Edit1")->setText(employee);
        // CheckBox1 turns the date range on; unchecked, the March dates are ignored and April's
        // sales count too.
        child<QCheckBox>(t.w, "CheckBox1")->setChecked(march);
        child<QDateEdit>(t.w, "DateTimePicker1")->setDate({2026, 3, 1});
        child<QDateEdit>(t.w, "DateTimePicker2")->setDate({2026, 3, 31});
        // Enter in the employee box runs the statistics.
        QTest::keyClick(child<QLineEdit>(t.w, "Edit1"), Qt::Key_Return);
        QCOMPARE(rec.texts(), QStringList({"统计完毕！"}));
        QCOMPARE(gridRows(t.w, {0, 1, 2, 3}), rows);
        QCOMPARE(panels(t.w, {2, 3, 4}), totals);
        // The chart has one point per result row.
        QCOMPARE(t.w->chartPanel()->pointCount(), int(rows.size()));
    }

    void negativeCommissionInRed()
    {
        TempDb db;
        article(db.conn(), "A01", "0.5", "0.02");
        detail(db.conn(), "2026-03-05", "A01", "-1", "-10", "-4", "", "张三");
        MessageRecorder rec;
        Window<TFxstj2> t;
        // The commission window computes without a condition dialog.
        t.w->run(ListAction::Compute);
        // A lone return of 1 at 10 gives -0.5 - 0.2 = -0.70, drawn in red.
        QCOMPARE(gridRows(t.w, {0, 3}), QStringList({"张三|-0.70"}));
        QCOMPARE(t.w->model()->data(t.w->model()->index(0, 0), Qt::ForegroundRole).value<QColor>(), warningText());
    }

    // "打印" previews the report with the grouping column under its title; "打印图表" puts the
    // chart on a page before the report's.
    void printing()
    {
        TempDb db;
        shop(db.conn());
        MessageRecorder rec;
        Window<TFxstj1> s;
        runStatistics(s.w, 2);
        QStringList texts;
        setPreviewObserver([&](TFdyPreview1 *pv) {
            QTimer::singleShot(0, pv, [&, pv] {
                QTRY_VERIFY(pv->pageCount() > 0);
                texts = pv->run()->page(0).texts();
                pv->reject();
            });
        });
        s.w->run(ListAction::Print);
        setPreviewObserver({});
        QVERIFY(texts.contains(QStringLiteral("会员卡号")));
        QVERIFY(texts.contains(QStringLiteral("0002")));
        QVERIFY(texts.contains(QStringLiteral("115.00")));
        // The chart's on-screen size is recorded before the chart is printed, so it can be checked
        // after.
        const QSizeF shown = s.w->chartPanel()->chart()->size();
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("statistics.pdf")));
        QVERIFY(s.w->chartPanel()->print(s.w, s.w->printJob(), printer));
        // A PDF of more than 1000 bytes shows the chart page was printed.
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("statistics.pdf"))).size() > 1000);
        // The chart keeps its size on screen.
        QCOMPARE(s.w->chartPanel()->chart()->size(), shown);
    }

    // Pictures for looking at (set CS_SCREENSHOTS to a folder).
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("CS_SCREENSHOTS");
        if (dir.isEmpty()) QSKIP("CS_SCREENSHOTS not set");
        TempDb db;
        shop(db.conn());
        for (int day = 1; day <= 28; ++day) {
            const QByteArray rq = QStringLiteral("2026-02-%1").arg(day, 2, 10, QLatin1Char('0')).toLatin1();
            // Amounts and costs vary by day; every third day is B01, members alternate, and 李四
            // sells every fourth day.
            const QByteArray je = QByteArray::number(200 + (day * 37) % 150);
            const QByteArray cb = QByteArray::number(120 + (day * 23) % 90);
            detail(db.conn(), rq.constData(), day % 3 ? "A01" : "B01", "4", je.constData(), cb.constData(),
                   day % 2 ? "0001" : "0002", day % 4 ? "张三" : "李四");
        }
        MessageRecorder rec;
        Window<TFxstj1> s;
        s.w->resize(1250, 560);
        runStatistics(s.w, 1);
        QTest::qWait(300);
        QVERIFY(s.w->grab().save(dir + QStringLiteral("/statistics.png")));
        runStatistics(s.w, 3);
        QTest::qWait(300);
        QVERIFY(s.w->grab().save(dir + QStringLiteral("/statistics-salesperson.png")));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir + QStringLiteral("/statistics.pdf"));
        QVERIFY(s.w->chartPanel()->print(s.w, s.w->printJob(), printer));
        Window<TFxstj2> t;
        t.w->resize(1100, 480);
        t.w->run(ListAction::Compute);
        QTest::qWait(300);
        QVERIFY(t.w->grab().save(dir + QStringLiteral("/commission.png")));
    }
};

QTEST_MAIN(TstStatistics)
#include "tst_statistics.moc"
