/*
 * Turns list screens and sales slips into report forms and opens them in the print preview. kJobs
 * maps a screen's class name to its form, title, dataset and column layout. listPrintJob parses
 * those space-separated strings into a PrintJob. prepareList checks the dataset, then fills the
 * form's named items: header, field boxes, captions, decimals, totals and the grouping column.
 * printList hands the finished form to previewReport. prepareSlip and printSlip do the same for
 * one sale described by a SlipPrint, and restoreDesign is called on each form before it is filled.
 */
#include "printing.h"
#include "listwindow.h"
#include "capitals.h"
#include "dm1.h"
#include "messages.h"
#include "preview.h"
#include "reportforms.h"
#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QStatusBar>
#include <QTableView>

using namespace rpt;

namespace {

// One row of kJobs; the list fields are space-separated strings that listPrintJob parses.
struct JobSpec {
    const char *screen;
    const char *form;
    const char16_t *title;
    const char *dataset;
    const char *columns;
    const char16_t *captions; // "3=顾客 5=应收款"
    const char *panels;       // "2 4"
    const char *money;        // columns (from 1) of money and prices: two decimals, with their totals

    // Chooses the 统计 wording instead of 查询 in prepareList's warnings about missing or empty data.
    bool statistics;
};

// Every list screen's print button: form, title text, dataset, columns in caption order,
// captions of its own, the status-bar panels of its totals, its money columns.
const JobSpec kJobs[] = {
    {"TFghs1", "TFdyghs1", u"厂商信息表", "AQghs1", "mc lxr lxdh lxdz", u"", "", "", false},
    {"TFkh1", "TFdykh1", u"会员信息表", "AQkh1", "bm mc xb dj zk lxdh lxdz", u"", "", "", false},
    {"TFsp1", "TFdysp1", u"商品价格表", "AQsp1", "txm lb ppgg dw xj", u"", "", "5", false},
    {"TFkcfx1", "TFdykc1", u"商品库存表", "AQkcfx1", "txm ppgg dw kcsl kcjg kcje", u"", "2 4", "5 6", false},
    {"TFkcfx1/价格", "TFdyzp1", u"商品库存表", "AQkcfx1", "txm ppgg dw kcsl xj", u"5=销售价格", "2", "5", false},
    {"TFzp1", "TFdyzp1", u"增品库存表", "AQzp1", "txm ppgg dw sl jfjs", u"5=所需积分", "2", "", false},
    {"TFcgfx1", "TFdycgfx1", u"采购入库明细表", "AQcgfx1", "rq txm ppgg dw sl jg je ghs", u"8=厂商", "2 4", "6 7", false},
    {"TFrkfx1", "TFdycgfx1", u"其他入库明细表", "AQrkfx1", "rq txm ppgg dw sl jg je lx", u"8=入库类型", "2 4", "6 7", false},
    {"TFckfx1", "TFdycgfx1", u"其他出库明细表", "AQckfx1", "rq txm ppgg dw sl jg je lx", u"8=出库类型", "2 4", "6 7", false},
    {"TFxsfx1", "TFdycgfx1", u"销售出库明细表", "AQxsfx1", "rq txm ppgg dw sl jg je hymc", u"8=顾客", "2 4", "6 7", false},
    {"TFcgtj1", "TFdycgtj1", u"采购统计表", "AQcgtj1", "txm ppgg dw zsl zje fenzu", u"", "2 3", "5", true},
    {"TFxstj1", "TFdyxstj1", u"销售统计表", "AQxstj1", "txm ppgg dw zsl zje zcb zmaoli fenzu", u"", "2 3 4 5", "5 6 7", true},
    {"TFxstj2", "TFdyxstj2", u"员工提成表", "AQxstj2", "yuangong sltc jetc ztc", u"", "2 3 4", "2 3 4", true},
    {"TFxsgl1", "TFdyxsgl1", u"销售单据明细表", "AQxsz1", "rq dh hybm hymc hjsl hjje bcjf jsr", u"", "2 3", "6", false},
    {"TFduihuan1", "TFdydui1", u"兑换赠品明细表", "AQduihuan1", "rq txm ppgg dw sl jfjs bcjf hybm hymc", u"", "2 4", "", false},
    {"TFyffx1", "TFdyyffx1", u"采购应付明细表", "AQyffx1", "rq dh ghs jsr qk", u"3=厂商 5=应付款", "2", "5", false},
    {"TFysfx1", "TFdyyffx1", u"销售应收明细表", "AQysfx1", "rq dh hymc jsr qk", u"3=顾客 5=应收款", "2", "5", false},
    {"TFfkfx1", "TFdyfkfx1", u"采购付款明细表", "AQfkfx1", "rq dh ghs jsr je", u"3=厂商 5=付款", "2", "5", false},
    {"TFskfx1", "TFdyfkfx1", u"销售收款明细表", "AQskfx1", "rq dh hymc jsr je", u"3=顾客 5=收款", "2", "5", false},
    {"TFszfx1", "TFdyszfx1", u"其他收支明细表", "AQszfx1", "rq lb xm se ze jsr", u"", "2 3", "4 5", false},
};

// The print header of the shop information (reopened when a maintenance step closed it).
QString printHeader()
{
    // Empty when DM1, the dataset or its first row is missing; only row 0 is read.
    if (!DM1) return {};
    Dataset *d = DM1->danwei();
    if (!d || !d->isOpen() || d->isEmpty()) return {};
    const int col = d->fieldIndex(QStringLiteral("mcdy"));
    return col < 0 ? QString() : d->textAt(0, col);
}

// The palette's text colour, used for a shown grouping column.
QColor windowText() { return QApplication::palette().color(QPalette::WindowText); }
}

GroupingColumn groupingOf(const QTableView *grid, int column)
{
    GroupingColumn g;
    if (!grid || !grid->model() || column < 0 || column >= grid->model()->columnCount()) return g;
    // An out-of-range column or a missing grid or model returns the default GroupingColumn.
    g.shown = !grid->isColumnHidden(column);
    g.title = grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return g;
}

PrintJob listPrintJob(const QString &screen)
{
    PrintJob job;
    // The first row whose screen name matches wins; an unknown screen leaves the job
    // default-constructed.
    for (const JobSpec &s : kJobs) {
        if (screen != QString::fromUtf8(s.screen)) continue;
        job.form = QLatin1String(s.form);
        job.title = QString::fromUtf16(s.title);
        job.dataset = DM1 ? DM1->dataset(QLatin1String(s.dataset)) : nullptr;
        // The k-th name becomes the field of box QRD(k+1).
        job.columns = QString::fromLatin1(s.columns).split(u' ', Qt::SkipEmptyParts);
        for (const QString &c : QString::fromUtf16(s.captions).split(u' ', Qt::SkipEmptyParts)) {
            const qsizetype eq = c.indexOf(u'=');
            // Each "n=text" becomes captions[n]; for example, "3=顾客" gives key 3 with text 顾客.
            job.captions.insert(c.left(eq).toInt(), c.mid(eq + 1));
        }
        for (const QString &p : QString::fromLatin1(s.panels).split(u' ', Qt::SkipEmptyParts)) job.summaryPanels << p.toInt();
        for (const QString &m : QString::fromLatin1(s.money).split(u' ', Qt::SkipEmptyParts)) job.moneyColumns << m.toInt();
        job.statistics = s.statistics;
        break;
    }
    return job;
}

QStringList listPrintScreens()
{
    // Screen names in table order, one per kJobs row.
    QStringList r;
    for (const JobSpec &s : kJobs) r << QString::fromUtf8(s.screen);
    return r;
}

QString panelText(const QStatusBar *bar, int panel)
{
    if (!bar || panel < 0) return {};
    // Counts only labels that are direct children of the status bar, in child order; a panel
    // number past the end gives empty text.
    const QList<QLabel *> labels = bar->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    return panel < labels.size() ? labels.at(panel)->text() : QString();
}

ReportForm *prepareList(QWidget *screen, const PrintJob &job)
{
    Dataset *ds = job.dataset;
    // Nothing is filled or previewed unless the dataset is open and has rows; each case gets its
    // own warning.
    if (!ds || !ds->isOpen()) {
        msg::warning(screen, job.statistics ? QStringLiteral("数据表未打开，请先统计！")
                                            : QStringLiteral("数据表未打开，请先查询！"));
        return nullptr;
    }
    if (ds->isEmpty()) {
        msg::warning(screen, job.statistics ? QStringLiteral("没有数据可打印，请先统计！")
                                            : QStringLiteral("没有数据可打印，请先查询！"));
        return nullptr;
    }
    ReportForm *form = reportForm(job.form);
    if (!form) return nullptr;
    form->restoreDesign();

    form->setText(QStringLiteral("QRLdw"), printHeader() + job.title);

    form->setDataset(ds);
    // One QRD box per column, numbered from 1. Boxes beyond the job's columns get an empty field,
    // because value(k) returns an empty string.
    const int boxes = form->columnCount();
    for (int k = 0; k < boxes; ++k)
        if (ReportItem *box = form->item(QStringLiteral("QRD%1").arg(k + 1))) box->field = job.columns.value(k);

    // Captions keyed by column number replace the matching QRL labels.
    for (auto it = job.captions.cbegin(); it != job.captions.cend(); ++it)
        form->setText(QStringLiteral("QRL%1").arg(it.key()), it.value());

    // Money and prices with two decimals, their totals too; other columns as the grid shows them.
    for (int c : job.moneyColumns)
        if (ReportItem *box = form->item(QStringLiteral("QRD%1").arg(c))) box->decimals = 2;
    // Items in other bands tied to a money column by underColumn, such as its totals, also get two
    // decimals. An underColumn of 0 is tied to no column.
    for (Band &b : form->bands())
        for (ReportItem &i : b.items)
            if (i.underColumn > 0 && job.moneyColumns.contains(i.underColumn)) i.decimals = 2;

    // Fills four totals, e1 to e4. With a status bar, they come from the panels listed in
    // summaryPanels; otherwise from summaryTexts. For example, panels "2 4" fill e1 and e2 from
    // labels 2 and 4, and e3 and e4 stay empty.
    for (int k = 1; k <= 4; ++k) {
        QString text;
        if (job.statusBar) text = k <= job.summaryPanels.size() ? panelText(job.statusBar, job.summaryPanels[k - 1]) : QString();
        else text = job.summaryTexts.value(k - 1);
        form->setText(QStringLiteral("e%1").arg(k), text);
    }

    // The grouping column: under its grid title when the grid shows it, else blank; a hidden
    // column's values are not printed at all (nor hidden in white text a PDF would still carry).
    if (job.grouping && boxes > 0) {
        // The grouping column is always the last box and its caption.
        ReportItem *caption = form->item(QStringLiteral("QRL%1").arg(boxes));
        ReportItem *box = form->item(QStringLiteral("QRD%1").arg(boxes));
        if (caption) caption->text = job.grouping->shown ? job.grouping->title : QString();
        if (box) {
            box->visible = job.grouping->shown;
            box->color = job.grouping->shown ? windowText() : QColor(Qt::white);
        }
    }
    // setReport later copies this into the preview window's title.
    form->setReportTitle(QStringLiteral("打印预览"));
    return form;
}

bool printList(QWidget *screen, const PrintJob &job)
{
    ReportForm *form = prepareList(screen, job);
    if (!form) return false;
    previewReport(form, screen);
    return true;
}

void printListWindow(ListWindow &list)
{
    // The job is looked up by the window's class name, and its totals come from that window's
    // status bar.
    PrintJob job = listPrintJob(QString::fromLatin1(list.metaObject()->className()));
    job.statusBar = list.statusBar();
    printList(&list, job);
}

ReportForm *prepareSlip(QWidget *screen, const SlipPrint &slip)
{
    // Only the lines dataset has to be open. Shop fields come from the first row of DM1->danwei()
    // and are empty when it is missing.
    if (!slip.lines || !slip.lines->isOpen()) {
        msg::warning(screen, QStringLiteral("销售数据未打开，关闭窗口后重新打开！"));
        return nullptr;
    }
    ReportForm *form = reportForm(QStringLiteral("TFdyxsd1"));
    if (!form) return nullptr;
    form->restoreDesign();
    Dataset *danwei = DM1 ? DM1->danwei() : nullptr;
    auto shop = [&](const char *field) {
        if (!danwei || !danwei->isOpen() || danwei->isEmpty()) return QString();
        const int c = danwei->fieldIndex(QLatin1String(field));
        return c < 0 ? QString() : danwei->textAt(0, c);
    };
    form->setText(QStringLiteral("QRLdw"), shop("mcdy") + QStringLiteral("销售单"));
    form->setText(QStringLiteral("dybz1"), shop("dybz1"));
    form->setText(QStringLiteral("dybz2"), shop("dybz2"));
    form->setDataset(slip.lines);
    form->setText(QStringLiteral("QRLrq2"), slip.date);
    form->setText(QStringLiteral("QRLdh2"), slip.number);
    // Customer line: card, one space, name, two spaces, then address and phone.
    form->setText(QStringLiteral("QRLkh2"),
                  slip.memberCard + u' ' + slip.memberName + QStringLiteral("  ") + slip.addressAndPhone);
    form->setText(QStringLiteral("QRLjsr2"), slip.salesperson);
    form->setText(QStringLiteral("QRLbz2"), slip.remark);
    form->setText(QStringLiteral("QRLyhm2"), slip.operatorName);
    form->setText(QStringLiteral("e1"), slip.totalQuantity);
    form->setText(QStringLiteral("e2"), slip.totalAmountText);
    // The amount in words comes from amountInCapitals, using the numeric total, not its text.
    form->setText(QStringLiteral("QRLdx"), amountInCapitals(slip.totalAmount));
    form->setReportTitle(QStringLiteral("打印预览"));
    return form;
}

bool printSlip(QWidget *screen, const SlipPrint &slip)
{
    // False only when the form could not be prepared; otherwise it returns after the preview
    // window closes.
    ReportForm *form = prepareSlip(screen, slip);
    if (!form) return false;
    previewReport(form, screen);
    return true;
}
