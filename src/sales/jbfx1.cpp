/*
 * Sets up a list of shift records and the query dialog that searches them, both built from
 * configuration values handed to their base classes. The list's constructor fills a ListConfig
 * with columns, toolbar and menu actions, five status panels, a default filter, a print job and a
 * row colour rule. The query dialog fills a QueryConfig the same way. Both read the dataset
 * shifts() returns. refreshStatus writes three column totals into panels 1 to 3. onDetails
 * requeries the slip dataset by the current row's jbh and refreshes the slip list.
 */
#include "jbfx1.h"
#include "dm1.h"
#include "frame.h"
#include "guard.h"
#include "printing.h"
#include "salesscreens.h"
#include "xsgl1.h"
#include <QApplication>

namespace {
// The list and the query dialog both call this with the same name and table, so they work on the
// dataset salesDataset gives for that pair.
Dataset *shifts() { return salesDataset("AQsyjb1", "syjb"); }
}

TFjbfx1::TFjbfx1(QWidget *parent) : ListWindow([] {
    ListConfig c;
    // On the slip list's A4 form, its captions set for the shifts; totals of sales and of the
    // cash expected under their columns.
    c.print = [](ListWindow &list) {
        PrintJob job;
        job.form = QStringLiteral("TFdyxsgl1");
        job.title = QStringLiteral("收银交班记录表");
        job.dataset = list.dataset();
        job.columns = {QStringLiteral("rq"), QStringLiteral("jbh"), QStringLiteral("czy"), QStringLiteral("zd"),
                       QStringLiteral("xsje"), QStringLiteral("yyxj"), QStringLiteral("sdxj"), QStringLiteral("ce")};
        // The caption keys count from 1 in the order of job.columns: 1 is rq, 2 is jbh, and so on
        // up to 8, which is ce.
        job.captions = {{1, QStringLiteral("日期")},     {2, QStringLiteral("交班单号")}, {3, QStringLiteral("收银员")},
                        {4, QStringLiteral("收银台")},   {5, QStringLiteral("销售金额")}, {6, QStringLiteral("应有现金")},
                        {7, QStringLiteral("实点现金")}, {8, QStringLiteral("差额")}};
        // Positions 5 to 8 are xsje, yyxj, sdxj and ce, counted the same way as the captions.
        job.moneyColumns = {5, 6, 7, 8};
        // The totals are worked out when printing starts, so they cover whatever rows the list
        // holds after the last query.
        job.summaryTexts = {ListWindow::totalText(*list.dataset(), QStringLiteral("xsje"), 2),
                            ListWindow::totalText(*list.dataset(), QStringLiteral("yyxj"), 2)};
        ::printList(&list, job);
    };
    c.title = QStringLiteral("收银交班记录");
    c.thing = QStringLiteral("交班记录");
    c.dataset = shifts();
    c.columns = {gridColumn("jbh", "交班单号", 130), gridColumn("zd", "收银台", 90), gridColumn("czy", "收银员", 80),
                 gridColumn("kssj", "开始时间", 140), gridColumn("jssj", "结束时间", 140),
                 gridColumn("djs", "单据数", 60, ColumnKind::Number), gridColumn("xsje", "销售金额", 90, ColumnKind::Money),
                 gridColumn("thje", "退货金额", 80, ColumnKind::Money), gridColumn("qkje", "顾客欠款", 80, ColumnKind::Money),
                 gridColumn("xjsr", "现金收入", 90, ColumnKind::Money), gridColumn("zlje", "找零", 70, ColumnKind::Money),
                 gridColumn("xjtk", "现金退款", 80, ColumnKind::Money), gridColumn("byj", "备用金", 80, ColumnKind::Money),
                 gridColumn("yyxj", "应有现金", 90, ColumnKind::Money), gridColumn("sdxj", "实点现金", 90, ColumnKind::Money),
                 gridColumn("ce", "差额", 80, ColumnKind::Money), gridColumn("bz", "备注", 140)};
    // Details carries a hint and a short caption. The other four entries give only an action and
    // an object name.
    c.tools = {{ListAction::Details, QStringLiteral("SB1"), QStringLiteral("本班的销售单据"), QStringLiteral("查单")},
               {ListAction::Query, QStringLiteral("SB2")}, {ListAction::Print, QStringLiteral("SB3")},
               {ListAction::Export, QStringLiteral("SB4")}, {ListAction::Close, QStringLiteral("SB5")}};
    // Panel 0 holds a fixed caption. Panels 1 to 3 stay blank here for refreshStatus to fill, and
    // panel 4 holds a note. panelWidths follows the same indices.
    c.panels = {QStringLiteral("总计"), QString(), QString(), QString(), QStringLiteral("默认显示当天数据")};
    c.panelWidths = {60, 100, 100, 100, 140};
    c.countPanel = -1;
    c.menu = {ListAction::Details, ListAction::Query, ListAction::Print, ListAction::Export};
    c.doubleClick = ListAction::Details;
    // The filter is a lambda, so the current date is read each time the list asks for the default
    // filter, not once at construction.
    c.defaultFilter = [] {
        Filter f;
        f.raw(QStringLiteral("jssj is not null")); // the open shifts are not listed
        // rq is compared as text in yyyy-MM-dd form.
        f.equals(QStringLiteral("rq"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        return f;
    };
    c.orderBy = QStringLiteral("order by jbh");
    // A drawer short of cash in red.
    c.rowTextColor = [](const Dataset &ds, int row) {
        // The column is looked up by name on every call. If ce is missing the index is -1 and no
        // row is coloured; otherwise an empty QColor is returned for rows that are not short.
        const int ce = ds.fieldIndex(QStringLiteral("ce"));
        return ce >= 0 && ds.decAt(row, ce).isNegative() ? warningText() : QColor();
    };
    c.size = QSize(1100, 520);
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fjbfx1"));
}

void TFjbfx1::refreshStatus()
{
    // These are the panels left blank in the config. Each total is recomputed over all loaded rows
    // at two decimals.
    setPanel(1, QStringLiteral("销售:") + totalText(*dataset(), QStringLiteral("xsje"), 2));
    setPanel(2, QStringLiteral("现金:") + totalText(*dataset(), QStringLiteral("yyxj"), 2));
    setPanel(3, QStringLiteral("差额:") + totalText(*dataset(), QStringLiteral("ce"), 2));
}

void TFjbfx1::onDetails()
{
    // The method stops when requireRecord returns false for this message.
    if (!requireRecord(QStringLiteral("没有数据可查单，请先查询！"))) return;
    // The shift number is taken from this list's current row before the slip list is reached.
    const QString jbh = dataset()->text(QStringLiteral("jbh"));
    // The slip list the menu opens, showing the shift's slips.
    TFxsgl1 *slips = menuChild<TFxsgl1>(screen::SalesSlips);
    Filter f;
    f.equals(QStringLiteral("jbh"), jbh);
    // AQxsz1 is requeried for slips whose jbh equals this shift's number, ordered by dh. The slip
    // list refreshes its status only when guarded reports that the query ran.
    if (guarded([&] { requery(*DM1->AQxsz1, QStringLiteral("SELECT * FROM xsglz"), f, QStringLiteral("order by dh")); }))
        slips->refreshStatus();
}

// A new dialog, parented to this window, is returned each time the base class asks for one.
QueryDialog *TFjbfx1::makeQuery() { return new TFcxjb1(this); }

TFcxjb1::TFcxjb1(QWidget *parent) : QueryDialog([] {
    QueryConfig c;
    c.dataset = shifts();
    // The select has no where clause of its own; the dialog's conditions are combined with it.
    // Results come back in jbh order, like the list's default.
    c.select = QStringLiteral("SELECT * FROM syjb");
    // Closed shifts only: an open one has no number yet.
    c.conditions = {Condition::like(QStringLiteral("交班单号"), QStringLiteral("jbh"), QStringLiteral("jbh"), true),
                    Condition::like(QStringLiteral("收银员"), QStringLiteral("czy"), QStringLiteral("czy"), true),
                    Condition::like(QStringLiteral("收银台"), QStringLiteral("zd"), QStringLiteral("zd"), true),
                    Condition::dateRange(QStringLiteral("日期从"), QStringLiteral("CheckBox1"), QStringLiteral("rq"))};
    c.orderBy = QStringLiteral("order by jbh");
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fcxjb1"));
}
