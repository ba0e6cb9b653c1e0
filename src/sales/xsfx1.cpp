/*
 * Shows the posted sales lines of DM1->AQxsfx1, selected through sales::detailsWithTenders and
 * filtered to today's date at first. Returns and zero-quantity lines are painted red, and the
 * status bar totals quantity, amount, cost and gross profit. TFcxxs1 narrows the same dataset by
 * member, barcode, name, employee, sale or return, and a date range. Enter walks through its
 * boxes, and in the employee box Enter runs the query.
 */
#include "xsfx1.h"
#include "dm1.h"
#include "keys.h"
#include "printing.h"
#include "salespostings.h"
#include <QPushButton>

namespace {
}

TFxsfx1::TFxsfx1(QWidget *parent) : ListWindow([] {
    ListConfig c;
    c.print = printListWindow;
    c.title = QStringLiteral("销售明细表");
    c.thing = QStringLiteral("明细");
    c.dataset = DM1->AQxsfx1;
    c.columns = {gridColumn("rq", "日期", 90), gridColumn("txm", "条码", 120), gridColumn("ppgg", "品名规格型号", 200), gridColumn("dw", "单位", 50),
                 gridColumn("sl", "数量", 70, ColumnKind::Amount), gridColumn("jg", "单价", 70, ColumnKind::PlainMoney), gridColumn("je", "金额", 80, ColumnKind::AmountMoney),
                 gridColumn("cbjg", "成本价", 70, ColumnKind::PlainMoney), gridColumn("cbje", "成本额", 80, ColumnKind::AmountMoney), gridColumn("maoli", "毛利润", 80, ColumnKind::AmountMoney),
                 gridColumn("hybm", "会员卡号", 90), gridColumn("hymc", "会员姓名", 90), gridColumn("jsr", "业务员", 70), gridColumn("bz", "备注", 120),
                 gridColumn("dh", "单号", 130), gridColumn("zffs", "支付方式", 100)};
    c.select = sales::detailsWithTenders();
    c.tools = {{ListAction::Query, QStringLiteral("SB1")}, {ListAction::Print, QStringLiteral("SB2")},
               {ListAction::Export, QStringLiteral("SB3")}, {ListAction::Close, QStringLiteral("SB4")}};
    c.legends = {{warningText(), QStringLiteral("销售退货")}};
    // The ten panels are indexed as refreshStatus fills them: 2 holds the quantity, 4 the amount,
    // 6 the cost and 7 the profit. Panels 1, 3, 5 and 8 are 20-pixel spacers, and panel 9 keeps
    // the note about today's data.
    c.panels = {QStringLiteral("总计"), QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                QStringLiteral("默认显示当天数据")};
    c.panelWidths = {60, 20, 90, 20, 90, 20, 90, 90, 20, 140};
    c.countPanel = -1;
    c.menu = {ListAction::Query, ListAction::Print, ListAction::Export};
    c.doubleClick = ListAction::Compute; // nothing
    c.defaultFilter = [] {
        Filter f;
        // The date is read each time this lambda runs, not when the window is built, and it is
        // compared as a yyyy-MM-dd string against rq.
        f.equals(QStringLiteral("rq"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        return f;
    };
    // Returns, and lines of quantity nothing, in red.
    c.rowTextColor = [](const Dataset &ds, int row) {
        // fieldIndex gives -1 when sl is absent, and then every row keeps the default colour
        // instead of reading a missing column. For example, sl 3 stays plain, while sl -2 (a
        // return) or a zero quantity gets warningText.
        const int s = ds.fieldIndex(QStringLiteral("sl"));
        return s >= 0 && ds.decAt(row, s) <= Decimal() ? warningText() : QColor();
    };
    c.size = QSize(1100, 520);
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fxsfx1"));
}

void TFxsfx1::refreshStatus()
{
    const Dataset &ds = *dataset();
    // Each refresh sums the whole dataset again, so the totals always follow the rows the current
    // query left in the grid.
    setPanel(2, total(ds, QStringLiteral("sl")).toPlain());
    setPanel(4, total(ds, QStringLiteral("je")).toPlain());
    setPanel(6, total(ds, QStringLiteral("cbje")).toPlain());
    setPanel(7, total(ds, QStringLiteral("maoli")).toPlain());
}

QueryDialog *TFxsfx1::makeQuery() { return new TFcxxs1(this); }

TFcxxs1::TFcxxs1(QWidget *parent) : QueryDialog([] {
    QueryConfig c;
    c.dataset = DM1->AQxsfx1;
    c.select = sales::detailsWithTenders();
    const Condition dates = Condition::dateRange(QStringLiteral("日期从"), QStringLiteral("CheckBox1"), QStringLiteral("rq"));
    // Index 0 (全部) adds no condition, 1 keeps sl>0 and 2 keeps sl<0. A line with zero quantity
    // therefore shows only under 全部.
    const Condition kind = Condition::choice(QStringLiteral("类　型"), QStringLiteral("ComboBox1"),
                                             {QStringLiteral("全部"), QStringLiteral("销货"), QStringLiteral("退货")},
                                             [](Filter &f, int index, const QString &) {
                                                 if (index == 1) f.raw(QStringLiteral("sl>0"));
                                                 if (index == 2) f.raw(QStringLiteral("sl<0"));
                                             });
    c.conditions = {Condition::like(QStringLiteral("会　员"), QStringLiteral("Edit1"), QStringLiteral("hybm"), true),
                    Condition::like(QStringLiteral("条　　码"), QStringLiteral("Edit2"), QStringLiteral("txm"), true),
                    Condition::like(QStringLiteral("品名规格"), QStringLiteral("Edit3"), QStringLiteral("ppgg"), true),
                    Condition::like(QStringLiteral("员　　工"), QStringLiteral("Edit4"), QStringLiteral("jsr"), true),
                    kind, dates};
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fcxxs1"));
    // Enter moves from box to box. In the kind combo it sends focus back to the barcode box Edit2
    // instead of moving on.
    auto *nav = new keys::EnterNavigator(this);
    nav->watchAll();
    nav->pressOn(findChild<QWidget *>(QStringLiteral("Edit4")), queryButton());
    nav->callOn(findChild<QWidget *>(QStringLiteral("ComboBox1")), [this] { findChild<QWidget *>(QStringLiteral("Edit2"))->setFocus(); });
}

void TFcxxs1::showEvent(QShowEvent *e)
{
    QueryDialog::showEvent(e);
    // Focus is set after the base class's own showEvent has run, so the barcode box ends up
    // focused each time the dialog opens.
    if (QWidget *w = findChild<QWidget *>(QStringLiteral("Edit2"))) w->setFocus();
}
