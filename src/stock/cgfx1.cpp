/*
 * Purchase-line list window and its query dialog. TFcgfx1 hands ListWindow a configuration of
 * columns, tools, legends, status panels, row colours and the un-audit posting, and remembers the
 * newest instance so the purchase statistics can drill down into it. showLines rebuilds the
 * dataset's SQL from a filter and reopens it, then refreshes the totals. TFcxcg1 is the "按条件查询"
 * dialog built from conditions, whose type choice narrows the lines by the sign of the quantity.
 */
#include "cgfx1.h"
#include "dm1.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "printing.h"
#include "tjcg1.h"
#include <QPointer>

namespace {
// The most recently constructed window; being a QPointer, it reads null once that window is
// destroyed, so current() then returns null.
QPointer<TFcgfx1> g_current;

// Copies the column and gives it the money tint; only the quantity column is passed through it
// here.
GridColumn tinted(GridColumn c)
{
    c.tint = moneyTint();
    return c;
}
}

TFcgfx1::TFcgfx1(QWidget *parent) : ListWindow([] {
    ListConfig c;
    c.print = printListWindow;
    c.title = QStringLiteral("采购明细表");
    c.thing = QString();
    c.dataset = DM1->AQcgfx1;
    c.columns = {gridColumn("shbj", "审核", 60, ColumnKind::Centred), gridColumn("rq", "日期", 80, ColumnKind::Centred),
                 gridColumn("txm", "条码", 110, ColumnKind::Centred), gridColumn("ppgg", "品名规格型号", 230),
                 gridColumn("dw", "单位", 40, ColumnKind::Centred), tinted(gridColumn("sl", "数量", 70, ColumnKind::Number)), gridColumn("jg", "单价", 70, ColumnKind::PlainMoney),
                 gridColumn("je", "金额", 90, ColumnKind::Money), gridColumn("ghs", "厂商", 200),
                 gridColumn("jsr", "经办人", 80), gridColumn("bz", "备注", 200)};
    c.tools = {{ListAction::Reverse, QStringLiteral("SB1"), QStringLiteral("取消审核")}, {ListAction::Add, QStringLiteral("SB2")},
               {ListAction::Change, QStringLiteral("SB3")}, {ListAction::Delete, QStringLiteral("SB4")},
               {ListAction::Query, QStringLiteral("SB5")}, {ListAction::Print, QStringLiteral("SB6")},
               {ListAction::Export, QStringLiteral("SB7")}, {ListAction::Close, QStringLiteral("SB8")}};
    c.legends = {{unauditedTint(), QStringLiteral("未审数据")}, {warningText(), QStringLiteral("采购退货")}};
    // Panels 2 and 4 start at "0" and receive the quantity and amount totals in refreshStatus; the
    // widths below match these seven panels one for one.
    c.panels = {QStringLiteral("总计"), QString(), QStringLiteral("0"), QString(), QStringLiteral("0"), QString(),
                QStringLiteral("默认显示当天数据")};
    c.panelWidths = {60, 20, 100, 20, 100, 20, 140};
    c.countPanel = -1;
    c.defaultFilter = todayFilter();
    c.deleteQuestion = QStringLiteral("确定要删除么？");
    // A return (quantity not above zero) in red.
    c.rowTextColor = [](const Dataset &ds, int row) {
        const int sl = ds.fieldIndex(QStringLiteral("sl"));
        // Zero counts as a return too (<=), so a zero-quantity line is red; a dataset without an
        // sl field colours nothing.
        return sl >= 0 && ds.decAt(row, sl) <= Decimal() ? warningText() : QColor();
    };
    // Un-audit takes the line's quantity and amount out of stock again (a return goes back in).
    c.audit.reverse = [](Connection &db, const Dataset &row) {
        // Only barcode, name, unit, price, quantity and amount come from the row; the date and the
        // other fields are left empty, and the -1 makes the posting the opposite of the audit's.
        purchases::post(db,
                        {QDate(), {}, {}, row.text(QStringLiteral("txm")), row.text(QStringLiteral("ppgg")),
                         row.text(QStringLiteral("dw")), row.dec(QStringLiteral("jg")), row.dec(QStringLiteral("sl")),
                         row.dec(QStringLiteral("je")), {}},
                        -1);
        return Reversal::done();
    };
    c.size = QSize(1000, 520);
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fcgfx1"));
    // Each construction replaces the remembered window, so an older open list stops being current.
    g_current = this;
    // The context menu does what the tool buttons of the same names do.
    addMenuSeparator();
    addMenuEntry(QStringLiteral("反审"), [this] { run(ListAction::Reverse); });
}

TFcgfx1 *TFcgfx1::current() { return g_current; }

void TFcgfx1::refreshStatus()
{
    // Totals are recomputed from the dataset as it stands, so they also show after a query or a
    // drill-down.
    setPanel(2, totalText(*dataset(), QStringLiteral("sl")));
    setPanel(4, totalText(*dataset(), QStringLiteral("je")));
}

void TFcgfx1::showLines(const purchases::Sql &filter)
{
    Dataset *ds = dataset();
    guarded([&] {
        // The dataset stays suspended while its SQL is rebuilt; if open() throws, it is resumed
        // before the rethrow so a failed query never leaves it suspended, and guarded receives the
        // exception.
        ds->suspend();
        try {
            ds->clearSql();
            ds->addSql(QStringLiteral("SELECT * FROM cgfx"));
            // The filter's lines are appended verbatim between the SELECT and the ordering, and
            // its values are bound by name.
            for (const QString &l : filter.lines) ds->addSql(l);
            for (const Binding &b : filter.values) ds->bind(b.name, b.value);
            ds->addSql(QStringLiteral("order by id"));
            ds->open();
        } catch (...) {
            ds->resume();
            throw;
        }
        ds->resume();
    });
    // Runs whether or not the query succeeded, so the panels match whatever the dataset now holds.
    refreshStatus();
}

void TFcgfx1::onAdd()
{
    // A modal dialog on the stack: startAdd/startChange must come before exec.
    TFtjcg1 d(this);
    d.startAdd();
    d.exec();
}

void TFcgfx1::onChange()
{
    if (!requireRecord(config().nothingToChange)) return;
    // An audited line cannot be changed until it is un-audited ("反审").
    if (currentIsAudited()) {
        msg::warning(this, config().audit.auditedNoChange);
        return;
    }
    TFtjcg1 d(this);
    d.startChange();
    d.exec();
}

QueryDialog *TFcgfx1::makeQuery() { return new TFcxcg1(this); }

TFcxcg1::TFcxcg1(QWidget *parent) : QueryDialog([] {
    QueryConfig c;
    c.dataset = DM1->AQcgfx1;
    const Condition type = Condition::choice(QStringLiteral("类型"), QStringLiteral("lx"),
                                             {QStringLiteral("全部"), QStringLiteral("进货"), QStringLiteral("退货")},
                                             [](Filter &f, int index, const QString &) {
                                                 // Index 0 (全部) adds nothing; 1 keeps purchases
                                                 // (sl>0), 2 returns (sl<0), so a zero-quantity line
                                                 // shows only under 全部.
                                                 if (index == 1) f.raw(QStringLiteral("sl>0"));
                                                 if (index == 2) f.raw(QStringLiteral("sl<0"));
                                             });
    c.conditions = {Condition::dateRange(QStringLiteral("日期从"), QStringLiteral("rq"), QStringLiteral("rq")), type,
                    Condition::like(QStringLiteral("厂商"), QStringLiteral("ghs"), QStringLiteral("ghs"), true),
                    Condition::like(QStringLiteral("条码"), QStringLiteral("txm"), QStringLiteral("txm"), true),
                    Condition::like(QStringLiteral("品名规格"), QStringLiteral("ppgg"), QStringLiteral("ppgg"), true),
                    Condition::like(QStringLiteral("员工"), QStringLiteral("jsr"), QStringLiteral("jsr"), true)};
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fcxcg1"));
}

void TFcxcg1::showEvent(QShowEvent *e)
{
    QueryDialog::showEvent(e);
    // The barcode box gets the focus when the dialog shows, if such a child exists.
    if (QWidget *w = findChild<QWidget *>(QStringLiteral("txm"))) w->setFocus(Qt::OtherFocusReason);
}
