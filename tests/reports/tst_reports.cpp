/*
 * Tests the report layer against a temporary database. Helpers fill tables through the Connection
 * with positional bindings and open the shared DM1 datasets. A PrintJob for a list screen goes
 * through prepareList, or a SlipPrint through prepareSlip, to give a ReportForm. A ReportRun built
 * on that form produces Page objects, whose placed items and texts the checks read. Preview and
 * print paths block in modal windows, so tests hand ModalDriver a class name and a callback before
 * the blocking call, and MessageRecorder captures and answers message boxes. Each test makes its
 * own TempDb and reopens the datasets it reads.
 */
#include "dm1.h"
#include "jobrunner.h"
#include "preview.h"
#include "printing.h"
#include "reportforms.h"
#include "testsupport.h"
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QFontMetricsF>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace rpt;

namespace {

// A Binding with an empty name and the given value, for the "?" placeholders that the helpers pass
// to exec.
Binding val(const QVariant &v) { return Binding{QString(), v}; }
// Stored numbers are raw integers in ten-thousandths: "12.5" gives 125000, and "28" with 1000
// added gives 28.10 when printed. The parse result is dereferenced unchecked, so callers pass only
// valid decimal text.
qint64 raw(const char *dec) { return Decimal::parse(QLatin1String(dec))->raw(); }

// Receivables (or payables) rows: date, number, customer, handler, amount owed.
void addBills(Connection &c, const QString &table, int n, const QString &who = QStringLiteral("hymc"))
{
    // One transaction around the n inserts, so the rows commit together rather than one statement
    // at a time.
    c.exec(QStringLiteral("BEGIN"));
    // Row i gets number "YS202612110" followed by i zero-padded to three digits (row 0 ends "000",
    // row 59 ends "059"), party "客户i" and amount 12.5 + i. The datasetOrder and sharedFormCaptions
    // expectations rest on these values.
    for (int i = 0; i < n; ++i)
        c.exec(QStringLiteral("insert into %1(rq,dh,%2,jsr,qk) values(?,?,?,?,?)").arg(table, who),
               {val(QStringLiteral("2026-12-11")), val(QStringLiteral("YS202612110%1").arg(i, 3, 10, QChar(u'0'))),
                val(QStringLiteral("客户%1").arg(i)), val(QStringLiteral("李四")), val(raw("12.5") + i * 10000)});
    c.exec(QStringLiteral("COMMIT"));
}

// Every row in id order, which is insertion order, so detail row index i is the i-th inserted
// bill. placedRows' expected list 0..n-1 relies on this.
void openAll(Dataset *ds, const QString &table)
{
    ds->setSql(QStringLiteral("select * from ") + table + QStringLiteral(" order by id"));
    ds->open();
}

void setPrintHeader(Connection &c, const QString &header)
{
    // No WHERE clause: every row of danwei gets the header, which the title and slip tests then
    // see prefixed to the report title.
    c.exec(QStringLiteral("update danwei set mcdy=?"), {val(header)});
    DM1->ATdanwei1->close(); // the next print reads it afresh
}

// A status bar with panels 0..n-1 as a list screen has them.
std::unique_ptr<QStatusBar> statusBar(const QStringList &panels)
{
    // Labels are added in order, so the k-th string is panel k. The tests put the total in panel
    // 2, which is copied into the summary item e1.
    auto bar = std::make_unique<QStatusBar>();
    for (const QString &t : panels) bar->addWidget(new QLabel(t, bar.get()));
    return bar;
}

// Every detail row placed, in page order.
QList<int> placedRows(ReportRun &run)
{
    // Each row places one item per column, so a row is appended only when the row index changes.
    // Example: detail items with rows 0,0,0,1,1 give [0,1]. Items with a negative row are skipped.
    QList<int> rows;
    for (int p = 0; p < run.pageCount(); ++p) {
        // Reset per page, so a row that appeared on two pages would be listed twice and
        // pagination's comparison would catch it.
        int last = -2;
        for (const PlacedItem &i : run.page(p).items)
            if (i.band == BandKind::Detail && i.row != last && i.row >= 0) rows.append(last = i.row);
    }
    return rows;
}

// Returns the first tool button whose text matches exactly. With none, qFatal aborts the whole
// test run rather than failing one test.
QToolButton *button(QWidget *w, const QString &text)
{
    for (QToolButton *b : w->findChildren<QToolButton *>())
        if (b->text() == text) return b;
    qFatal("no button %s", qPrintable(text));
    return nullptr;
}

// Preview windows of the print sequence, inspected while they run modally.
struct PreviewSeen {
    // Copies of the first and last page are taken inside the callback, while the preview window
    // still exists.
    QString windowTitle;
    int pages = 0;
    Page first, last;
};
PreviewSeen previewOf(const std::function<void()> &print)
{
    PreviewSeen seen;
    // The callback produces every page before reading the count, so pages is the final total. It
    // then closes the window so that the blocking print call returns.
    ModalDriver driver("TFdyPreview1", [&](QWidget *w) {
        auto *p = static_cast<TFdyPreview1 *>(w);
        p->run()->produceAll();
        seen.windowTitle = p->windowTitle();
        seen.pages = p->run()->pageCount();
        seen.first = p->run()->page(0);
        seen.last = p->run()->page(seen.pages - 1);
        p->close();
    });
    print();
    // Only warns. A missing preview leaves seen at its defaults (0 pages, empty title), which the
    // callers' comparisons then reject.
    if (!driver.acted()) qWarning("no preview was shown");
    return seen;
}

// The text of a PDF (pages end with a form feed), or of its document information.
QString pdfText(const QString &path, const char *tool = "pdftotext")
{
    const QString exe = QStandardPaths::findExecutable(QLatin1String(tool));
    // An empty result means the tool is not installed. Callers treat empty text as "skip the text
    // checks".
    if (exe.isEmpty()) return {};
    QProcess p;
    // "-layout" keeps columns on one line each and "-" sends the text to standard output. Any
    // other tool, such as pdfinfo, gets only the path.
    if (qstrcmp(tool, "pdftotext") == 0) p.start(exe, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    else p.start(exe, {path});
    // Waits at most 20 s. The output is read either way, so a timeout yields whatever text came
    // out so far.
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Rows of a list whose report fills exactly `pages` A4 pages of the receivables form.
int rowsForPages(int pages)
{
    // The body height is paper height minus top and bottom margins and the page footer, page
    // header and column header bands: the room that detail lines and the summary share.
    ReportForm *f = reportForm(QStringLiteral("TFdyyffx1"));
    const double body = f->paperSize().height() - f->margins().top() - f->margins().bottom() -
                        f->band(BandKind::PageFooter)->height - f->band(BandKind::PageHeader)->height -
                        f->band(BandKind::ColumnHeader)->height;
    const double line = f->band(BandKind::Detail)->height;
    // Every page but the last holds int(body / line) rows, and the last holds only as many as
    // still leave room for the summary. Example: with 40 and 37 rows, 51 pages gives 40 × 50 + 37
    // = 2037 rows.
    return int(body / line) * (pages - 1) + int((body - f->band(BandKind::Summary)->height) / line);
}

// Goods of a price list: barcode, category, name, unit, sale price (ten-thousandths).
void addGoods(Connection &c, int n)
{
    // Barcodes are "0690" plus i in four digits (06900000, 06900001, …). Prices are 28 plus 0.1 ×
    // i, so item 1 costs 28.10. Item 1 also carries the long name that setupPrints expects to be
    // cut with "…".
    c.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < n; ++i)
        c.exec(QStringLiteral("insert into sp(txm,lb,ppgg,dw,xj) values(?,?,?,?,?)"),
               {val(QStringLiteral("0690%1").arg(i, 4, 10, QChar(u'0'))), val(QStringLiteral("饮料")),
                val(i == 1 ? QStringLiteral("可口可乐零度无糖碳酸饮料汽水330毫升罐装二十四罐整箱家庭分享装") : QStringLiteral("可乐%1").arg(i)),
                val(QStringLiteral("瓶")), val(raw("28") + i * 1000)});
    c.exec(QStringLiteral("COMMIT"));
}

QProgressDialog *printProgress(QWidget *preview)
{
    // Looks the progress dialog up among the preview's children by the object name JobRunner gives
    // it. findChild yields null when no such dialog exists.
    return preview->findChild<QProgressDialog *>(JobRunner::windowName());
}
}

// Each private slot is a Qt Test case. A slot ending in _data supplies rows, and the slot of the
// same name runs once per row.
class TstReports : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Registers the report forms once, before any test. Every reportForm lookup below depends on
    // it.
    void initTestCase() { createReportForms(); }

    // Paper, captions and where the totals stand, as each form is laid out.
    void forms_data()
    {
        // Each row gives the form name, whether it is landscape, its column captions, and which
        // captions the totals stand under.
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("totalsUnder"); // caption numbers of e1, e2, ...
        // Captions come as one comma-separated UTF-16 literal. The totals list holds 1-based
        // caption numbers, so {4, 6} means e1 under QRL4 and e2 under QRL6.
        auto row = [](const char *f, bool l, const char16_t *caps, QList<int> under) {
            QTest::newRow(f) << QString::fromLatin1(f) << l << QString::fromUtf16(caps).split(u',') << under;
        };
        row("TFdyghs1", false, u"名称,联系人,电话,地址", {});
        row("TFdykh1", true, u"会员卡号,会员姓名,性别,会员等级,会员折扣,联系方式,联系地址", {});
        row("TFdysp1", false, u"条码,类别,品名规格型号,单位,销售单价", {});
        row("TFdykc1", false, u"条码,品名规格型号,单位,库存数量,库存单价,库存金额", {4, 6});
        row("TFdyzp1", false, u"条码,品名规格型号,单位,库存数量,所需积分", {4});
        row("TFdycgfx1", true, u"日期,条码,品名规格型号,单位,数量,单价,金额,厂商", {5, 7});
        row("TFdycgtj1", true, u"条码,品名规格型号,单位,采购数量,采购金额,分组", {4, 5});
        row("TFdydui1", true, u"日期,条码,品名规格型号,单位,数量,扣分基数,本次扣分,会员卡号,会员姓名", {5, 7});
        row("TFdyyffx1", false, u"日期,单号,厂商,经办人,应付款", {5});
        row("TFdyfkfx1", false, u"日期,单号,厂商,经办人,付款", {5});
        row("TFdyszfx1", false, u"日期,类别,项目,收入额,支出额,经办人", {4, 5});
        row("TFdyxsgl1", true, u"日期,单号,会员卡号,会员姓名,合计数量,合计金额,本次积分,业务员", {5, 6});
        row("TFdyxstj1", true, u"条码,品名规格型号,单位,销售数量,销售金额,成本,毛利润,分组", {4, 5, 6, 7});
        row("TFdyxstj2", false, u"员工,销售提成额,金额提成额,总提成额", {2, 3, 4});
    }
    void forms()
    {
        QFETCH(QString, form);
        QFETCH(bool, landscape);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, totalsUnder);
        ReportForm *f = reportForm(form);
        QVERIFY(f);
        // Sizes are in millimetres: portrait forms are 210 × 297 and landscape forms have the two
        // swapped.
        QCOMPARE(f->paperSize(), landscape ? QSizeF(297, 210) : QSizeF(210, 297));
        QCOMPARE(f->margins(), QMarginsF(10, 10, 10, 10));
        QCOMPARE(f->columnCount(), captions.size());
        for (int k = 0; k < captions.size(); ++k) {
            // Caption n is item QRL n and its data box is QRD n, both numbered from 1.
            const ReportItem *cap = f->item(QStringLiteral("QRL%1").arg(k + 1));
            const ReportItem *box = f->item(QStringLiteral("QRD%1").arg(k + 1));
            QVERIFY(cap && box);
            QCOMPARE(cap->text, captions[k]);
            QCOMPARE(box->rect.left(), cap->rect.left()); // box n under caption n
            // The 1e-6 allowance absorbs floating-point rounding of the right edge against the
            // printable width.
            QVERIFY(cap->rect.right() <= f->printableWidth() + 1e-6);
        }
        // A form has a summary band exactly when it has totals.
        QCOMPARE(f->band(BandKind::Summary) != nullptr, !totalsUnder.isEmpty());
        for (int k = 0; k < totalsUnder.size(); ++k) {
            const ReportItem *e = f->item(QStringLiteral("e%1").arg(k + 1));
            const ReportItem *cap = f->item(QStringLiteral("QRL%1").arg(totalsUnder[k]));
            QVERIFY(e && cap);
            QCOMPARE(e->rect.left(), cap->rect.left());
            QCOMPARE(e->rect.width(), cap->rect.width());
        }
        if (!totalsUnder.isEmpty()) QCOMPARE(f->text(QStringLiteral("QRLzj")), QStringLiteral("总　　计"));
        QCOMPARE(f->item(QStringLiteral("QRLdw"))->font.family, QStringLiteral("黑体"));
    }

    void startUpOrderAndSlipPaper()
    {
        // The first and last names pin down the registration order, and every listed name must
        // resolve to a form.
        QCOMPARE(reportFormNames().size(), 15);
        QCOMPARE(reportFormNames().first(), QStringLiteral("TFdyghs1"));
        QCOMPARE(reportFormNames().last(), QStringLiteral("TFdyxstj1"));
        for (const QString &n : reportFormNames()) QVERIFY2(reportForm(n), qPrintable(n));
        // Compares pointers: the name without its leading "T" resolves to the very same form
        // object.
        QCOMPARE(reportForm(QStringLiteral("Fdyghs1")), reportForm(QStringLiteral("TFdyghs1")));
        ReportForm *slip = reportForm(QStringLiteral("TFdyxsd1"));
        QCOMPARE(slip->paperSize(), QSizeF(241, 93));
        // The slip has a 15 mm left margin and no right margin.
        QCOMPARE(slip->margins(), QMarginsF(15, 10, 0, 10));
        // The slip has a Title band and no page header.
        QVERIFY(slip->band(BandKind::Title) && !slip->band(BandKind::PageHeader));
        QStringList caps;
        for (int k = 1; k <= 6; ++k) caps << slip->text(QStringLiteral("QRL%1").arg(k));
        QCOMPARE(caps, QStringList({QStringLiteral("货 　号"), QStringLiteral("品名规格"), QStringLiteral("单位"),
                                    QStringLiteral("数 　量"), QStringLiteral("单 　价"), QStringLiteral("金 　额")}));
        // The report faces are the installed ones that keep their text in a PDF.
        QCOMPARE(resolvedFamily(QStringLiteral("黑体")), QStringLiteral("WenQuanYi Zen Hei"));
        QCOMPARE(resolvedFamily(QStringLiteral("宋体")), QStringLiteral("AR PL UMing CN"));
    }

    // Around the page boundary no line is lost or doubled, and the summary comes once, after
    // the last line, on the last page.
    void pagination_data()
    {
        // Each row is a record count chosen around the page boundaries of the receivables form.
        QTest::addColumn<int>("records");
        ReportForm *f = reportForm(QStringLiteral("TFdyyffx1"));
        const double body = f->paperSize().height() - f->margins().top() - f->margins().bottom() -
                            f->band(BandKind::PageFooter)->height - f->band(BandKind::PageHeader)->height -
                            f->band(BandKind::ColumnHeader)->height;
        const double line = f->band(BandKind::Detail)->height, summary = f->band(BandKind::Summary)->height;
        // full is the number of lines on a page without the summary, and withSummary the number
        // that still leaves room for it.
        const int full = int(body / line), withSummary = int((body - summary) / line);
        QVERIFY(withSummary < full); // the fixture needs a page where the summary does not fit
        // Example with full = 40 and withSummary = 37: counts 1, 36, 37, 38, 40, 41, 80, 117 and
        // 118. These cover a summary that just fits (37), one pushed alone onto a new page (38), a
        // second page of lines (41), and the same edges on a third page.
        for (int n : {1, withSummary - 1, withSummary, withSummary + 1, full, full + 1, 2 * full, 2 * full + withSummary,
                      2 * full + withSummary + 1})
            QTest::addRow("%d records", n) << n;
    }
    void pagination()
    {
        QFETCH(int, records);
        TempDb db;
        addBills(db.conn(), QStringLiteral("ysfx"), records);
        openAll(DM1->AQysfx1, QStringLiteral("ysfx"));
        // Panel 2 holds 999.5 whatever the bills sum to, so e1 printing 999.50 shows the total is
        // copied from the status bar and not summed from the rows.
        auto bar = statusBar({QStringLiteral("总计"), QString(), QStringLiteral("999.5")});
        PrintJob job = listPrintJob(QStringLiteral("TFysfx1"));
        job.statusBar = bar.get();
        ReportForm *f = prepareList(nullptr, job);
        QVERIFY(f);
        ReportRun run(*f);
        run.produceAll();

        // The 20 is the two 10 mm margins that forms() checks.
        const double body = f->paperSize().height() - 20 - f->band(BandKind::PageFooter)->height -
                            f->band(BandKind::PageHeader)->height - f->band(BandKind::ColumnHeader)->height;
        const int full = int(body / f->band(BandKind::Detail)->height);
        const int withSummary = int((body - f->band(BandKind::Summary)->height) / f->band(BandKind::Detail)->height);
        // Ceiling division gives the pages that detail lines need, and onLast is the number of
        // lines on the last of them.
        const int pagesOfLines = (records + full - 1) / full;
        const int onLast = records - (pagesOfLines - 1) * full;
        // A summary that does not fit after the last lines adds a page. Example with full = 40 and
        // withSummary = 37: 38 records gives 1 + 1 = 2 pages, and 80 records gives 2 + 1 = 3.
        QCOMPARE(run.pageCount(), pagesOfLines + (onLast > withSummary ? 1 : 0));

        QList<int> expected;
        for (int i = 0; i < records; ++i) expected << i;
        // Every record appears exactly once, in order, across all pages.
        QCOMPARE(placedRows(run), expected);
        int summaries = 0;
        for (int p = 0; p < run.pageCount(); ++p) {
            const Page &page = run.page(p);
            summaries += page.textsOf(QStringLiteral("QRLzj")).size();
            // Only the last page carries the summary.
            QCOMPARE(page.hasSummary, p == run.pageCount() - 1);
            // The page-number item reads "（" followed by the 1-based page number.
            QCOMPARE(page.textOf(QStringLiteral("QRSysData1")), QStringLiteral("（%1").arg(p + 1));
            QCOMPARE(page.textOf(QStringLiteral("QRL5")), QStringLiteral("应收款")); // header on every page
            // Nothing runs into the bottom margin.
            for (const PlacedItem &i : page.items) QVERIFY(i.rect.bottom() <= f->paperSize().height() - 10 + 1e-6);
        }
        QCOMPARE(summaries, 1);
        const Page &last = run.page(run.pageCount() - 1);
        QCOMPARE(last.textOf(QStringLiteral("e1")), QStringLiteral("999.50")); // money total: two decimals
        // The summary stands below the last line.
        double lastLine = 0, summaryTop = 0;
        for (const PlacedItem &i : last.items) {
            if (i.band == BandKind::Detail) lastLine = std::max(lastLine, i.rect.bottom());
            if (i.name == u"QRLzj") summaryTop = i.rect.top();
        }
        // The 1e-6 allowance lets the summary start exactly at the last line's bottom.
        QVERIFY(summaryTop >= lastLine - 1e-6);
    }

    void oneRecordOnePageWithSummary()
    {
        TempDb db;
        // The yffx table keeps its party in column ghs, not hymc.
        addBills(db.conn(), QStringLiteral("yffx"), 1, QStringLiteral("ghs"));
        openAll(DM1->AQyffx1, QStringLiteral("yffx"));
        auto bar = statusBar({QStringLiteral("总计"), QString(), QStringLiteral("12.5")});
        PrintJob job = listPrintJob(QStringLiteral("TFyffx1"));
        job.statusBar = bar.get();
        // A failing QVERIFY here returns only from the lambda, but the failure is still recorded
        // for the test.
        const PreviewSeen seen = previewOf([&] { QVERIFY(printList(nullptr, job)); });
        QCOMPARE(seen.windowTitle, QStringLiteral("打印预览"));
        QCOMPARE(seen.pages, 1);
        // One bill makes one detail line on one page, with amount 12.5 printed as "12.50".
        QCOMPARE(seen.first.rowCount, 1);
        QCOMPARE(seen.first.bandTexts(BandKind::Detail),
                 QStringList({QStringLiteral("2026-12-11"), QStringLiteral("YS202612110000"), QStringLiteral("客户0"),
                              QStringLiteral("李四"), QStringLiteral("12.50")}));
        QCOMPARE(seen.first.bandTexts(BandKind::Summary), QStringList({QStringLiteral("总　　计"), QStringLiteral("12.50")}));
    }

    void title_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("title");
        // A shop header is put in front of the report name, and an empty header leaves the bare
        // name.
        QTest::newRow("shop header") << QStringLiteral("朗森便利店") << QStringLiteral("朗森便利店销售应收明细表");
        QTest::newRow("empty header") << QString() << QStringLiteral("销售应收明细表");
    }
    void title()
    {
        QFETCH(QString, header);
        QFETCH(QString, title);
        TempDb db;
        setPrintHeader(db.conn(), header);
        addBills(db.conn(), QStringLiteral("ysfx"), 2);
        openAll(DM1->AQysfx1, QStringLiteral("ysfx"));
        ReportForm *f = prepareList(nullptr, listPrintJob(QStringLiteral("TFysfx1")));
        QVERIFY(f);
        ReportRun run(*f);
        // The title is read from the first page only, produced on its own by produceNext.
        QCOMPARE(run.produceNext().textOf(QStringLiteral("QRLdw")), title);
    }

    // Receivables and payables share one form; each print sets its own captions and totals.
    void sharedFormCaptions()
    {
        TempDb db;
        addBills(db.conn(), QStringLiteral("ysfx"), 3);
        addBills(db.conn(), QStringLiteral("yffx"), 2, QStringLiteral("ghs"));
        openAll(DM1->AQysfx1, QStringLiteral("ysfx"));
        openAll(DM1->AQyffx1, QStringLiteral("yffx"));
        auto ysBar = statusBar({QStringLiteral("总计"), QString(), QStringLiteral("40.5")});
        auto yfBar = statusBar({QStringLiteral("总计"), QString(), QStringLiteral("26")});

        PrintJob ys = listPrintJob(QStringLiteral("TFysfx1"));
        ys.statusBar = ysBar.get();
        PrintJob yf = listPrintJob(QStringLiteral("TFyffx1"));
        yf.statusBar = yfBar.get();
        // Both jobs share one form object, so prepareList must overwrite captions and totals each
        // time. Printing ys and then yf checks that nothing carries over.
        QCOMPARE(ys.form, yf.form);

        // Three bills of 12.5, 13.5 and 14.5 sum to the 40.5 in the panel, printed "40.50". The
        // payables' two bills give 26, printed "26.00".
        const PreviewSeen a = previewOf([&] { printList(nullptr, ys); });
        QCOMPARE(a.first.textOf(QStringLiteral("QRL3")), QStringLiteral("顾客"));
        QCOMPARE(a.first.textOf(QStringLiteral("QRL5")), QStringLiteral("应收款"));
        QCOMPARE(a.first.textsOf(QStringLiteral("QRD3")).first(), QStringLiteral("客户0"));
        QCOMPARE(a.first.textOf(QStringLiteral("e1")), QStringLiteral("40.50"));
        QVERIFY(a.first.textOf(QStringLiteral("QRLdw")).endsWith(QStringLiteral("销售应收明细表")));

        const PreviewSeen b = previewOf([&] { printList(nullptr, yf); });
        QCOMPARE(b.first.textOf(QStringLiteral("QRL3")), QStringLiteral("厂商"));
        QCOMPARE(b.first.textOf(QStringLiteral("QRL5")), QStringLiteral("应付款"));
        QCOMPARE(b.first.rowCount, 2);
        QCOMPARE(b.first.textOf(QStringLiteral("e1")), QStringLiteral("26.00"));
        QVERIFY(b.first.textOf(QStringLiteral("QRLdw")).endsWith(QStringLiteral("采购应付明细表")));
    }

    void guards_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("message");
        // A closed dataset and an open but empty one give different warnings. List screens say
        // "查询" and statistics screens say "统计".
        QTest::newRow("list closed") << "TFysfx1" << false << QStringLiteral("数据表未打开，请先查询！");
        QTest::newRow("list empty") << "TFysfx1" << true << QStringLiteral("没有数据可打印，请先查询！");
        QTest::newRow("statistics closed") << "TFxstj1" << false << QStringLiteral("数据表未打开，请先统计！");
        QTest::newRow("statistics empty") << "TFxstj1" << true << QStringLiteral("没有数据可打印，请先统计！");
        QTest::newRow("commission empty") << "TFxstj2" << true << QStringLiteral("没有数据可打印，请先统计！");
        QTest::newRow("purchase statistics closed") << "TFcgtj1" << false << QStringLiteral("数据表未打开，请先统计！");
    }
    void guards()
    {
        QFETCH(QString, screen);
        QFETCH(bool, open);
        QFETCH(QString, message);
        TempDb db;
        MessageRecorder rec;
        PrintJob job = listPrintJob(screen);
        QVERIFY(job.dataset);
        // The dataset is closed first so each row starts from the same state. open then reopens it
        // on the empty table of a fresh TempDb, leaving it open with no rows.
        job.dataset->close();
        if (open) openAll(job.dataset, job.dataset->table());
        bool previewed = false;
        ModalDriver driver("TFdyPreview1", [&](QWidget *w) { previewed = true; w->close(); }, 300);
        QVERIFY(!printList(nullptr, job));
        // A short wait gives a preview that is opened late a chance to appear before asserting
        // that none did.
        QTest::qWait(50);
        QVERIFY(!previewed);
        QCOMPARE(rec.texts(), QStringList{message});
        QCOMPARE(rec.messages.front().kind, msg::Kind::Warning);
        QCOMPARE(rec.messages.front().title, QStringLiteral("警告"));
    }

    // The statistics reports' last column follows the grid's grouping column.
    void groupingColumn()
    {
        TempDb db;
        // sl 20000 in ten-thousandths is a quantity of 2, which QRD4 prints as "2".
        db.conn().exec(QStringLiteral("insert into xsfx(rq,txm,ppgg,dw,sl,je,cbje,maoli,hybm,jsr) values"
                                      "('2026-12-11','690001','可乐','瓶',20000,70000,40000,30000,'V001','王五')"));
        Dataset *ds = DM1->AQxstj1;
        ds->setSql(QStringLiteral("select hybm as fenzu,txm,ppgg,dw,sum(sl)as zsl,sum(je)as zje,sum(cbje)as zcb,"
                                  "sum(maoli)as zmaoli from xsfx group by hybm,txm,ppgg,dw order by hybm"));
        ds->open();
        QStandardItemModel model(0, 8);
        model.setHorizontalHeaderLabels({QStringLiteral("条码"), QStringLiteral("品名规格型号"), QStringLiteral("单位"),
                                         QStringLiteral("数量"), QStringLiteral("金额"), QStringLiteral("成本"),
                                         QStringLiteral("毛利润"), QStringLiteral("会员卡号")});
        QTableView grid;
        grid.setModel(&model);
        PrintJob job = listPrintJob(QStringLiteral("TFxstj1"));

        // Grid column 7 is the eighth header, "会员卡号". Visible, it becomes the eighth caption, and
        // the fenzu field fills QRD8.
        job.grouping = groupingOf(&grid, 7);
        ReportRun shown(*prepareList(nullptr, job));
        const Page &a = shown.produceNext();
        QCOMPARE(a.textOf(QStringLiteral("QRL8")), QStringLiteral("会员卡号"));
        QCOMPARE(a.textsOf(QStringLiteral("QRD8")), QStringList{QStringLiteral("V001")});
        QCOMPARE(a.textsOf(QStringLiteral("QRD4")), QStringList{QStringLiteral("2")});

        // Once that grid column is hidden, the report drops its grouping column entirely: no
        // caption, no box, no member code anywhere.
        grid.setColumnHidden(7, true);
        job.grouping = groupingOf(&grid, 7);
        ReportRun hidden(*prepareList(nullptr, job));
        const Page &b = hidden.produceNext();
        QVERIFY(b.textsOf(QStringLiteral("QRL8")).isEmpty());
        QVERIFY(b.textsOf(QStringLiteral("QRD8")).isEmpty());
        QVERIFY(!b.texts().contains(QStringLiteral("V001")));
        QCOMPARE(b.textsOf(QStringLiteral("QRD2")), QStringList{QStringLiteral("可乐")});

        // Not grouped: the result has no grouping field; the column is blank and nothing fails.
        ds->setSql(QStringLiteral("select txm,ppgg,dw,sum(sl)as zsl,sum(je)as zje,sum(cbje)as zcb,sum(maoli)as zmaoli "
                                  "from xsfx group by txm,ppgg,dw order by txm"));
        ds->open();
        ReportRun plain(*prepareList(nullptr, job));
        const Page &c = plain.produceNext();
        QVERIFY(c.textsOf(QStringLiteral("QRD8")).isEmpty());
        QCOMPARE(c.textsOf(QStringLiteral("QRD1")), QStringList{QStringLiteral("690001")});
    }

    // Lines follow the dataset's current order, as the grid shows it after a title click.
    void datasetOrder()
    {
        TempDb db;
        addBills(db.conn(), QStringLiteral("ysfx"), 3);
        openAll(DM1->AQysfx1, QStringLiteral("ysfx"));
        // Sorting by qk descending reverses the inserted order 12.5, 13.5, 14.5 without a new
        // query.
        DM1->AQysfx1->setSort(QStringLiteral("qk DESC"));
        ReportRun run(*prepareList(nullptr, listPrintJob(QStringLiteral("TFysfx1"))));
        QCOMPARE(run.produceNext().textsOf(QStringLiteral("QRD5")),
                 QStringList({QStringLiteral("14.50"), QStringLiteral("13.50"), QStringLiteral("12.50")}));
    }

    // A dataset closed under a running report (a re-query elsewhere) ends the report cleanly.
    void datasetClosedMidReport()
    {
        TempDb db;
        addBills(db.conn(), QStringLiteral("ysfx"), 100);
        openAll(DM1->AQysfx1, QStringLiteral("ysfx"));
        ReportRun run(*prepareList(nullptr, listPrintJob(QStringLiteral("TFysfx1"))));
        // Only the first page is produced before the dataset closes under the run.
        const int firstPageRows = run.produceNext().rowCount;
        DM1->AQysfx1->close();
        // Producing the rest must end the run and place no further rows, yet still put the summary
        // on the last page.
        run.produceAll();
        QVERIFY(run.finished());
        QCOMPARE(placedRows(run).size(), firstPageRows);
        QVERIFY(run.page(run.pageCount() - 1).hasSummary);
    }

    // A long report shows its first page at once and keeps the window responsive while the
    // rest is produced; the page buttons work on what exists so far.
    void previewWhileProducing()
    {
        TempDb db;
        // Long enough that producing it takes many slices of the event loop even on a fast,
        // quiet machine (12,000 rows were once done after two turns).
        addBills(db.conn(), QStringLiteral("ysfx"), 40000);
        openAll(DM1->AQysfx1, QStringLiteral("ysfx"));
        ReportForm *f = prepareList(nullptr, listPrintJob(QStringLiteral("TFysfx1")));
        ReportRun reference(*f);
        reference.produceAll();

        // No page exists until the event loop turns. Page numbers are 1-based, and 0 means nothing
        // is shown yet.
        TFdyPreview1 w;
        w.setReport(f);
        w.show();
        QCOMPARE(w.currentPage(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(w.currentPage(), 1);
        QVERIFY(w.producing());
        QCOMPARE(w.statusText(), QStringLiteral(" 第 1 页 共 %1 页").arg(w.pageCount()));

        // "上页" on page 1 stays on page 1.
        button(&w, QStringLiteral("上页"))->click();
        QCOMPARE(w.currentPage(), 1);
        QCoreApplication::processEvents();
        QVERIFY2(w.producing(), "the fixture must still be producing");
        // "尾页" goes to the last page produced so far, which is fewer than the reference total
        // while production runs.
        button(&w, QStringLiteral("尾页"))->click();
        const int soFar = w.pageCount();
        QVERIFY(soFar > 1 && soFar < reference.pageCount());
        QCOMPARE(w.currentPage(), soFar);
        QCOMPARE(w.statusText(), QStringLiteral(" 第 %1 页 共 %1 页").arg(soFar));

        qint64 longest = 0;
        QElapsedTimer t;
        // Each event-loop turn is timed separately. Production must come in slices, each under 250
        // ms.
        while (w.producing()) {
            t.restart();
            QCoreApplication::processEvents();
            longest = std::max(longest, t.elapsed());
        }
        QVERIFY2(longest < 250, qPrintable(QStringLiteral("one turn of the event loop took %1 ms").arg(longest)));
        QCOMPARE(w.pageCount(), reference.pageCount());
        auto *progress = w.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
        // The production progress bar ends full.
        QCOMPARE(progress->value(), progress->maximum());
        button(&w, QStringLiteral("首页"))->click();
        QCOMPARE(w.currentPage(), 1);
        button(&w, QStringLiteral("下页"))->click();
        QCOMPARE(w.currentPage(), 2);
        QCOMPARE(w.statusText(), QStringLiteral(" 第 2 页 共 %1 页").arg(reference.pageCount()));
        button(&w, QStringLiteral("尾页"))->click();
        // "下页" on the last page stays there.
        button(&w, QStringLiteral("下页"))->click();
        QCOMPARE(w.currentPage(), reference.pageCount());
    }

    void previewZoomMenusAndKeys()
    {
        TempDb db;
        MessageRecorder rec;
        addBills(db.conn(), QStringLiteral("ysfx"), 3);
        openAll(DM1->AQysfx1, QStringLiteral("ysfx"));
        ReportForm *f = prepareList(nullptr, listPrintJob(QStringLiteral("TFysfx1")));
        bool checked = false;
        ModalDriver driver("TFdyPreview1", [&](QWidget *wid) {
            auto *w = static_cast<TFdyPreview1 *>(wid);
            QCOMPARE(w->windowTitle(), QStringLiteral("打印预览"));
            // Opens at 100 %, the zoom menu drops from its button with the four zooms.
            QCOMPARE(w->zoom(), TFdyPreview1::Zoom::Actual);
            // At 100 % the scale is the screen's logical dots per inch divided by 25.4 millimetres
            // per inch.
            QCOMPARE(w->pixelsPerMm(), w->logicalDpiX() / 25.4);
            QToolButton *zoom = button(w, QStringLiteral("缩放"));
            QVERIFY(zoom->menu());
            QStringList zooms;
            for (QAction *a : zoom->menu()->actions()) zooms << a->text();
            QCOMPARE(zooms, QStringList({QStringLiteral("缩放—全屏"), QStringLiteral("缩放—页宽"),
                                         QStringLiteral("缩放—100%（实际打印效果）"), QStringLiteral("缩放—50%")}));
            QVERIFY(zoom->menu()->actions().at(2)->isChecked());
            zoom->menu()->actions().at(3)->trigger();
            // The 50 % action halves that scale.
            QCOMPARE(w->pixelsPerMm(), w->logicalDpiX() / 25.4 / 2);
            zoom->menu()->actions().at(0)->trigger();
            auto *view = w->findChild<QScrollArea *>()->viewport();
            // Full-screen zoom fits a whole A4 page, 210 × 297 mm, inside the viewport.
            QVERIFY(210 * w->pixelsPerMm() <= view->width() && 297 * w->pixelsPerMm() <= view->height());
            QStringList popup;
            for (QAction *a : w->findChild<QMenu *>(QStringLiteral("PopupMenu1"))->actions()) popup << a->text();
            QCOMPARE(popup, QStringList({QStringLiteral("打印"), QStringLiteral("设置"), QStringLiteral("关闭")}));
            // The settings button warns about a missing printer only when the system has none.
            if (QPrinterInfo::availablePrinters().isEmpty()) {
                button(w, QStringLiteral("设置"))->click();
                QCOMPARE(rec.texts(), QStringList{QStringLiteral("找不到打印机，请安装打印机！")});
                QCOMPARE(rec.messages.front().kind, msg::Kind::Warning);
            }
            checked = true;
            // Esc must close the preview so that previewReport returns. The 5 s bound below
            // catches a preview left open.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QElapsedTimer t;
        t.start();
        previewReport(f, nullptr);
        QVERIFY(checked);
        QVERIFY2(t.elapsed() < 5000, "Esc did not close the preview");
    }

    // "打印" without a printer writes the report to the PDF file the operator chooses; its text
    // reads back in Chinese.
    void printToChosenPdf()
    {
        // Without a printer, "打印" goes through a file dialog, which the driver answers.
        if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("a printer is installed: 打印 goes to it");
        TempDb db;
        setPrintHeader(db.conn(), QStringLiteral("朗森便利店"));
        addBills(db.conn(), QStringLiteral("ysfx"), 60);
        openAll(DM1->AQysfx1, QStringLiteral("ysfx"));
        ReportForm *f = prepareList(nullptr, listPrintJob(QStringLiteral("TFysfx1")));
        QTemporaryDir dir;
        // The dialog proposes the report's title as the file name.
        const QString path = dir.filePath(QStringLiteral("朗森便利店销售应收明细表.pdf"));
        TFdyPreview1 w;
        w.setReport(f);
        ModalDriver driver("QFileDialog", [&](QWidget *d) {
            auto *fd = static_cast<QFileDialog *>(d);
            fd->setDirectory(dir.path());
            // accept is invoked through the meta-object system, so the dialog's own accept runs
            // with the file name it proposed.
            QMetaObject::invokeMethod(fd, "accept");
        });
        w.printAll();
        QVERIFY(driver.acted());
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A PDF file starts with the five bytes "%PDF-".
        QVERIFY(pdf.read(5) == "%PDF-");
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (tool.isEmpty()) QSKIP("pdftotext is not installed");
        QProcess p;
        p.start(tool, {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(20000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("朗森便利店销售应收明细表")), qPrintable(text.left(400)));
        QVERIFY(text.contains(QStringLiteral("应收款")) && text.contains(QStringLiteral("客户59")));
        QCOMPARE(text.count(u'\f'), 2); // two pages
    }


    // Money and prices print with two decimals on the right, as the grid shows them; quantities,
    // points and codes as stored.
    void moneyAndQuantities_data()
    {
        QTest::addColumn<QString>("screen");
        // Each row gives the screen and an insert whose numbers are raw ten-thousandths, the
        // expected detail texts, and the e1 texts.
        QTest::addColumn<QString>("insert"); // numbers in ten-thousandths
        QTest::addColumn<QStringList>("detail");
        QTest::addColumn<QString>("total");   // status-bar panel copied into e1
        QTest::addColumn<QString>("printed"); // e1 as printed
        // Money gets two decimals: 280000 is printed "28.00", and panel "28" becomes "28.00".
        QTest::newRow("receivables")
            << "TFysfx1" << "insert into ysfx(rq,dh,hymc,jsr,qk) values('2026-12-11','YS202612110001','张三','李四',280000)"
            << QStringList{"2026-12-11", "YS202612110001", "张三", "李四", "28.00"} << "28" << "28.00";
        // A quantity of 15000 is 1.5, printed and totalled as stored, while the price 280000 and
        // the amount 420000 print as "28.00" and "42.00".
        QTest::newRow("purchases")
            << "TFcgfx1" << "insert into cgfx(rq,txm,ppgg,dw,sl,jg,je,ghs) values('2026-12-11','000123','可乐','瓶',15000,280000,420000,'甲厂')"
            << QStringList{"2026-12-11", "000123", "可乐", "瓶", "1.5", "28.00", "42.00", "甲厂"} << "1.5" << "1.5";
        // The price-list form has no summary band, so the total is empty.
        QTest::newRow("price list")
            << "TFsp1" << "insert into sp(txm,lb,ppgg,dw,xj) values('0042','饮料','雪碧','罐',374000)"
            << QStringList{"0042", "饮料", "雪碧", "罐", "37.40"} << "" << "";
        // Stock 120000 prints as "12" and price 30000 as "3.00".
        QTest::newRow("stock prices")
            << "TFkcfx1/价格" << "insert into sp(txm,ppgg,dw,kcsl,xj) values('0042','雪碧','罐',120000,30000)"
            << QStringList{"0042", "雪碧", "罐", "12", "3.00"} << "12" << "12";
        // A quantity of 50000 is 5, and points 1000000 are 100, printed without decimals.
        QTest::newRow("gift points")
            << "TFzp1" << "insert into zp(txm,ppgg,dw,sl,jfjs) values('0042','水杯','个',50000,1000000)"
            << QStringList{"0042", "水杯", "个", "5", "100"} << "5" << "5";
    }
    void moneyAndQuantities()
    {
        QFETCH(QString, screen);
        QFETCH(QString, insert);
        QFETCH(QStringList, detail);
        QFETCH(QString, total);
        QFETCH(QString, printed);
        TempDb db;
        db.conn().exec(insert);
        PrintJob job = listPrintJob(screen);
        // The table name is cut from the insert text: the third word, up to "(". "insert into
        // ysfx(rq,…" gives "ysfx".
        job.dataset->setSql(QStringLiteral("select * from ") + insert.section(u' ', 2, 2).section(u'(', 0, 0));
        job.dataset->open();
        auto bar = statusBar({QStringLiteral("总计"), QString(), total});
        job.statusBar = bar.get();
        ReportForm *f = prepareList(nullptr, job);
        QVERIFY(f);
        ReportRun run(*f);
        const Page &page = run.produceNext();
        QCOMPARE(page.bandTexts(BandKind::Detail), detail);
        QCOMPARE(page.textOf(QStringLiteral("e1")), printed);
        // Each money column's data boxes must be right-aligned.
        for (int c : job.moneyColumns)
            for (const PlacedItem &i : page.items)
                if (i.name == QStringLiteral("QRD%1").arg(c)) QVERIFY(i.align & Qt::AlignRight);
    }

    // A text longer than its column ends with "…" and stays inside it; a short one is whole.
    void longTextEnds()
    {
        TempDb db;
        // An address far wider than the fourth column, next to a short one that fits.
        const QString address = QStringLiteral("北京市海淀区中关村南大街甲十八号院北京国际大厦C座十五层一五零八室东侧第二个门");
        db.conn().exec(QStringLiteral("insert into ghs(mc,lxr,lxdh,lxdz) values(?,?,?,?)"),
                       {val(QStringLiteral("甲厂")), val(QStringLiteral("王")), val(QStringLiteral("010-1")), val(address)});
        db.conn().exec(QStringLiteral("insert into ghs(mc,lxr,lxdh,lxdz) values(?,?,?,?)"),
                       {val(QStringLiteral("乙厂")), val(QStringLiteral("李")), val(QStringLiteral("010-2")), val(QStringLiteral("上海"))});
        openAll(DM1->AQghs1, QStringLiteral("ghs"));
        ReportRun run(*prepareList(nullptr, listPrintJob(QStringLiteral("TFghs1"))));
        const Page &page = run.produceNext();
        const QStringList addresses = page.textsOf(QStringLiteral("QRD4"));
        QCOMPARE(addresses.size(), 2);
        // The cut text is a prefix of the address followed by "…".
        QVERIFY2(addresses[0].endsWith(u'…') && address.startsWith(addresses[0].chopped(1)), qPrintable(addresses[0]));
        // At least ten characters remain, so the cut keeps as much as fits rather than almost
        // nothing.
        QVERIFY(addresses[0].size() > 10);
        QCOMPARE(addresses[1], QStringLiteral("上海"));
        for (const PlacedItem &i : page.items)
            if (i.name == u"QRD4")
                QVERIFY(QFontMetricsF(reportFont(i.font)).horizontalAdvance(i.text) <= i.rect.width() * kUnitsPerMm);
    }

    // Above fifty pages "打印" asks first with the page count.
    void pageCountQuestion_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        // Fifty pages print without asking, and fifty-one ask. The answer decides whether the file
        // dialog opens at all.
        QTest::newRow("50 pages: no question") << 50 << true << false;
        QTest::newRow("51 pages, cancelled") << 51 << false << true;
        QTest::newRow("51 pages, confirmed") << 51 << true << true;
    }
    void pageCountQuestion()
    {
        if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("a printer is installed: 打印 goes to it");
        QFETCH(int, pages);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        TempDb db;
        addBills(db.conn(), QStringLiteral("ysfx"), rowsForPages(pages));
        openAll(DM1->AQysfx1, QStringLiteral("ysfx"));
        TFdyPreview1 w;
        w.setReport(prepareList(nullptr, listPrintJob(QStringLiteral("TFysfx1"))));
        MessageRecorder rec;
        // The recorder answers the question box with Ok or Cancel as the row says.
        rec.answer(answer ? msg::Answer::Ok : msg::Answer::Cancel);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.pdf"));
        ModalDriver driver("QFileDialog", [&](QWidget *d) { acceptFileDialog(d, path); });
        w.printAll();
        QCOMPARE(w.pageCount(), pages);
        QCOMPARE(rec.texts(), asked ? QStringList{QStringLiteral("本报表共%1页，确定要打印么？").arg(pages)} : QStringList{});
        if (asked) QCOMPARE(rec.messages[0].kind, msg::Kind::Question);
        // The file dialog opens, and the PDF is written, only after Ok.
        QCOMPARE(driver.acted(), answer);
        QCOMPARE(QFile::exists(path), answer);
        // Each PDF page ends with a form feed, so their count is the page count. The check is
        // skipped when the tool is missing.
        if (answer && !pdfText(path).isEmpty()) QCOMPARE(pdfText(path).count(u'\f'), pages);
    }

    // "取消" in the progress window stops a running print; half a PDF is not kept.
    void cancelRunningPrint()
    {
        TempDb db;
        addBills(db.conn(), QStringLiteral("ysfx"), rowsForPages(10));
        openAll(DM1->AQysfx1, QStringLiteral("ysfx"));
        TFdyPreview1 w;
        w.setReport(prepareList(nullptr, listPrintJob(QStringLiteral("TFysfx1"))));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.pdf"));
        int last = 0;
        // pagesPrinted reports pages done and the total. Cancelling through the progress dialog
        // after page 3 must stop the print there, so last stays 3.
        auto conn = connect(&w, &TFdyPreview1::pagesPrinted, this, [&](int printed, int total) {
            QCOMPARE(total, 10);
            last = printed;
            if (printed == 3) printProgress(&w)->cancel();
        });
        QVERIFY(!w.printToPdf(path));
        QVERIFY(w.cancelled());
        QCOMPARE(last, 3);
        // Nothing is left under the name after a cancel.
        QVERIFY(!QFile::exists(path));
        disconnect(conn);
        // The window is not left busy: the next print runs to its end.
        QVERIFY(w.printToPdf(path));
        QVERIFY(!w.cancelled());
        QVERIFY(QFile::exists(path));
        // "打印" uses a file dialog only without a printer. There the operator is told that the PDF
        // was not saved.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            // Through "打印": the operator is told that nothing was saved.
            MessageRecorder rec;
            const QString second = dir.filePath(QStringLiteral("s.pdf"));
            ModalDriver driver("QFileDialog", [&](QWidget *d) { acceptFileDialog(d, second); });
            conn = connect(&w, &TFdyPreview1::pagesPrinted, this, [&](int printed, int) {
                if (printed == 2) printProgress(&w)->cancel();
            });
            w.printAll();
            disconnect(conn);
            QCOMPARE(rec.texts(), QStringList{QStringLiteral("打印已取消，PDF文件未保存。")});
            QVERIFY(!QFile::exists(second));
        }
    }

    // The set-up's "打印(P)" prints what was chosen there; the job carries the report's title.
    void setupPrints_data()
    {
        QTest::addColumn<bool>("accept");
        // from 0 means every page. From 2 to 2 prints the second page only, which starts at
        // barcode 06900041, so the first page holds 41 goods.
        QTest::addColumn<int>("from"); // 0: every page
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("firstCode");
        QTest::newRow("every page") << true << 0 << 0 << 2 << "06900000";
        QTest::newRow("second page only") << true << 2 << 2 << 1 << "06900041";
        QTest::newRow("set-up cancelled") << false << 0 << 0 << 0 << "";
    }
    void setupPrints()
    {
        QFETCH(bool, accept);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, pages);
        QFETCH(QString, firstCode);
        TempDb db;
        setPrintHeader(db.conn(), QStringLiteral("朗森便利店"));
        addGoods(db.conn(), 60);
        openAll(DM1->AQsp1, QStringLiteral("sp"));
        TFdyPreview1 w;
        w.setReport(prepareList(nullptr, listPrintJob(QStringLiteral("TFsp1"))));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("price.pdf"));
        QString jobName;
        // The hook stands in for the printer set-up dialog. It is given the printer to configure,
        // and returning false is the set-up being cancelled.
        TFdyPreview1::setPrinterSetup([&](QPrinter &printer, QWidget *) {
            jobName = printer.docName();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            if (from > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(from, to);
            }
            return accept;
        });
        MessageRecorder rec;
        button(&w, QStringLiteral("设置"))->click();
        // Cleared right after the click so the hook does not stay installed for later tests.
        TFdyPreview1::setPrinterSetup({});
        QVERIFY(rec.messages.empty());
        // The print job's document name carries the report title, header included.
        QCOMPARE(jobName, QStringLiteral("朗森便利店商品价格表"));
        QCOMPARE(QFile::exists(path), accept);
        if (!accept) return;
        const QString text = pdfText(path);
        if (text.isEmpty()) QSKIP("pdftotext is not installed");
        QCOMPARE(text.count(u'\f'), pages);
        QVERIFY2(text.contains(QStringLiteral("朗森便利店商品价格表")), qPrintable(text.left(300)));
        QVERIFY2(text.contains(firstCode), qPrintable(text.left(600)));
        if (from == 0) {
            // The pattern allows any run of spaces between columns, because the text tool pads
            // them for layout.
            QVERIFY2(text.contains(QRegularExpression(QStringLiteral("06900000 +饮料 +可乐0 +瓶 +28\\.00"))), qPrintable(text.left(600)));
            // 28.10 is the second item's price, and "…" ends its long name.
            QVERIFY(text.contains(QStringLiteral("28.10")) && text.contains(u'…'));
        } else {
            QVERIFY(!text.contains(QStringLiteral("06900000")));
        }
        // The PDF's document information carries the title too.
        QVERIFY2(pdfText(path, "pdfinfo").contains(QRegularExpression(QStringLiteral("Title: +朗森便利店商品价格表"))),
                 qPrintable(pdfText(path, "pdfinfo")));
        // When CS_SCREENSHOTS names a directory, the full price list is copied there.
        const QString shots = qEnvironmentVariable("CS_SCREENSHOTS");
        if (!shots.isEmpty() && from == 0) QFile::copy(path, shots + QStringLiteral("/price-list.pdf"));
    }

    void slip()
    {
        TempDb db;
        MessageRecorder rec;
        // mcdy heads the slip title, and dybz1 and dybz2 fill its footer lines. The cached danwei
        // dataset is closed next so the slip reads the new values.
        db.conn().exec(QStringLiteral("update danwei set mcdy=?,dybz1=?,dybz2=?"),
                       {val(QStringLiteral("朗森便利店")), val(QStringLiteral("谢谢惠顾")), val(QStringLiteral("欢迎再来"))});
        DM1->ATdanwei1->close();
        // Two slips, each with one line of 2 at 18.73 for 37.46. The lines dataset is bound to the
        // first slip only.
        for (const char *dh : {"XS202612110001", "XS202612110002"})
            db.conn().exec(QStringLiteral("insert into xsglc(dh,txm,ppgg,dw,sl,jg,je) values(?,?,?,?,?,?,?)"),
                           {val(QLatin1String(dh)), val(QStringLiteral("690001")), val(QStringLiteral("可乐")),
                            val(QStringLiteral("瓶")), val(raw("2")), val(raw("18.73")), val(raw("37.46"))});
        Dataset *lines = DM1->AQxsc1;
        lines->setSql(QStringLiteral("select * from xsglc where dh=:dh order by id"));
        lines->bind(QStringLiteral(":dh"), QStringLiteral("XS202612110001"));
        lines->open();
        SlipPrint s;
        s.lines = lines;
        s.number = QStringLiteral("XS202612110001");
        s.date = QStringLiteral("2026-12-11");
        s.memberCard = QStringLiteral("0001");
        s.memberName = QStringLiteral("张三");
        s.salesperson = QStringLiteral("王五");
        s.operatorName = QStringLiteral("系统管理员");
        s.totalQuantity = QStringLiteral("2");
        s.totalAmountText = QStringLiteral("37.46");
        // The amount in words is derived from this parsed decimal, not from totalAmountText.
        s.totalAmount = *Decimal::parse(QStringLiteral("37.46"));
        ReportRun run(*prepareSlip(nullptr, s));
        run.produceAll();
        QCOMPARE(run.pageCount(), 1);
        const Page &p = run.page(0);
        QCOMPARE(run.paperSize(), QSizeF(241, 93));
        QCOMPARE(p.textOf(QStringLiteral("QRLdw")), QStringLiteral("朗森便利店销售单"));
        QCOMPARE(p.textOf(QStringLiteral("QRLkh2")), QStringLiteral("0001 张三  "));
        // 37.46 written in capital amount words.
        QCOMPARE(p.textOf(QStringLiteral("QRLdx")), QStringLiteral("叁拾柒圆肆角陆分"));
        QCOMPARE(p.rowCount, 1); // only the lines of the slip shown
        QCOMPARE(p.bandTexts(BandKind::Detail), QStringList({QStringLiteral("690001"), QStringLiteral("可乐"),
                                                             QStringLiteral("瓶"), QStringLiteral("2"),
                                                             QStringLiteral("18.73"), QStringLiteral("37.46")}));
        QCOMPARE(p.textOf(QStringLiteral("dybz2")), QStringLiteral("欢迎再来"));
        QCOMPARE(p.textOf(QStringLiteral("QRLyhm2")), QStringLiteral("系统管理员"));

        // A negative amount gets the "负" prefix, and a whole number of jiao ends with "整".
        s.totalAmount = *Decimal::parse(QStringLiteral("-12.50"));
        ReportRun ret(*prepareSlip(nullptr, s));
        QCOMPARE(ret.produceNext().textOf(QStringLiteral("QRLdx")), QStringLiteral("负壹拾贰圆伍角整"));

        lines->close();
        // With the lines closed, prepareSlip returns null and warns instead of printing an empty
        // slip.
        QVERIFY(!prepareSlip(nullptr, s));
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("销售数据未打开，关闭窗口后重新打开！")});
    }
};

// QTEST_MAIN builds the application object and runs every slot in declaration order.
QTEST_MAIN(TstReports)
#include "tst_reports.moc"
