/*
 * Manages other income and expense bookings and the catalogue of their items. TFszfx1 lists
 * bookings with income, expense and net totals. TFtjszfx1 edits one booking through a single
 * amount box bound to se; writeExtra uses finance::split to turn the category and amount into the
 * se and ze pair. In change mode the box shows whichever column the category names. TFcxszfx1
 * filters the list, and TFszxm1 keeps items as category and name, unique as a pair, added through
 * TFtjszxm1.
 */
#include "szfx1.h"
#include "chooser.h"
#include "dm1.h"
#include "financedialogs.h"
#include "financepostings.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "printing.h"
#include "screenids.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

TFszfx1::TFszfx1(QWidget *parent) : ListWindow([] {
    ListConfig c;
    c.print = printListWindow;
    c.title = QStringLiteral("其他收支");
    c.thing = QStringLiteral("收支");
    c.dataset = DM1->AQszfx1;
    c.columns = {gridColumn("rq", "日期", 90), gridColumn("lb", "类别", 60), gridColumn("xm", "项目", 140),
                 gridColumn("se", "收入额", 90, ColumnKind::Money), gridColumn("ze", "支出额", 90, ColumnKind::Money),
                 gridColumn("jsr", "经办人", 80), gridColumn("bz", "备注", 200)};
    // There is no reverse action here, and the booking dialog sets no audit field.
    c.tools = {{ListAction::Add, QStringLiteral("SB44")}, {ListAction::Change, QStringLiteral("SB55")},
               {ListAction::Delete, QStringLiteral("SB66")}, {ListAction::Query, QStringLiteral("SB77")},
               {ListAction::Print, QStringLiteral("SB88")}, {ListAction::Export, QStringLiteral("SB99")},
               {ListAction::Close, QStringLiteral("SB100")}};
    c.legends = {{warningText(), QStringLiteral("支出费用")}};
    // Seven panels: refreshStatus fills indexes 2, 3 and 4 with income, expense and net, each 110
    // wide.
    c.panels = {QStringLiteral("总计"), QString(), QString(), QString(), QString(), QString(), QStringLiteral("默认显示当天数据")};
    c.panelWidths = {60, 20, 110, 110, 110, 20, 140};
    c.countPanel = -1;
    c.defaultFilter = todayFilter();
    c.deleteQuestion = QStringLiteral("确定要删除么？");
    // Expenses in red.
    c.rowTextColor = [](const Dataset &ds, int row) {
        const int ze = ds.fieldIndex(QStringLiteral("ze"));
        // A row is coloured only when ze is strictly above zero; a row with ze zero keeps the
        // normal colour.
        return ze >= 0 && ds.decAt(row, ze) > Decimal() ? warningText() : QColor();
    };
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fszfx1"));
}

void TFszfx1::refreshStatus()
{
    // Panel 4 is income minus expense: with se totalling 500 and ze 120, the panels show 500, 120
    // and 380.
    const Decimal se = total(*dataset(), QStringLiteral("se"));
    const Decimal ze = total(*dataset(), QStringLiteral("ze"));
    setPanel(2, se.toPlain());
    setPanel(3, ze.toPlain());
    setPanel(4, (se - ze).toPlain());
}

RecordDialog *TFszfx1::makeDialog() { return new TFtjszfx1(this); }
QueryDialog *TFszfx1::makeQuery() { return new TFcxszfx1(this); }

// ---------------------------------------------------------------------------------------------

TFtjszfx1::TFtjszfx1(QWidget *parent) : RecordDialog([] {
    RecordConfig c;
    c.thing = QStringLiteral("其他收支");
    c.titleThing = QStringLiteral("其他收支");
    c.dataset = DM1->AQszfx1;
    c.refuseDuplicates = false; // bookings have no key of their own
    FieldSpec employee{QStringLiteral("jsr"), QStringLiteral("经办人"), QStringLiteral("Edit1"), BoxKind::ReadOnly};
    employee.keepAfterAdd = true;
    // The category defaults to expense and survives an add, along with the employee, so
    // focusAfterAdd skips to the item box.
    FieldSpec category{QStringLiteral("lb"), QStringLiteral("类别"), QStringLiteral("ComboBox1"), BoxKind::Choice};
    category.choices = {finance::income(), finance::expense()};
    category.initial = finance::expense();
    category.keepAfterAdd = true;
    // The amount box stands for se; the booking's columns are written by its category.
    FieldSpec amount{QStringLiteral("se"), QStringLiteral("金额"), QStringLiteral("Edit3"), BoxKind::Number};
    amount.initial = QStringLiteral("0");
    // Employee, category, item, amount, note: the order the boxes are laid out and checked in.
    c.fields = {employee, category, {QStringLiteral("xm"), QStringLiteral("项目"), QStringLiteral("Edit2")}, amount,
                {QStringLiteral("bz"), QStringLiteral("备注"), QStringLiteral("Edit4")}};
    c.focusAfterAdd = QStringLiteral("Edit2");
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Ftjszfx1"));
    m_date = financeui::addDatePicker(this);
    QLineEdit *employee = edit(QStringLiteral("jsr"));
    QLineEdit *item = edit(QStringLiteral("xm"));
    addButtonBeside(QStringLiteral("jsr"), QStringLiteral("选择员工"), [this] { chooseEmployee(); });
    addButtonBeside(QStringLiteral("xm"), QStringLiteral("选择收支项目"), [this] { chooseItem(); });
    // The employee test uses the raw text, while the item test trims it, so an item box holding
    // only spaces opens the chooser.
    financeui::enterOrChoose(this, employee, [employee] { return !employee->text().isEmpty(); }, [this] { chooseEmployee(); });
    financeui::enterOrChoose(this, item, [item] { return !item->text().trimmed().isEmpty(); }, [this] { chooseItem(); });
}

void TFtjszfx1::chooseEmployee()
{
    // The employee's name (xm) fills jsr, then focus moves to the category box.
    openChooser(this, screen::EmployeeChooser, QStringLiteral("tjszfx"), [this](const Dataset &e) {
        setBoxText(QStringLiteral("jsr"), e.text(QStringLiteral("xm")));
        focusBox(box(QStringLiteral("lb")));
    });
}

void TFtjszfx1::chooseItem()
{
    // Only the item name is taken from the chosen item; the category box keeps what it holds.
    // Focus then moves to the amount.
    openChooser(this, screen::IncomeItems, QStringLiteral("tjszfx"), [this](const Dataset &i) {
        setBoxText(QStringLiteral("xm"), i.text(QStringLiteral("xm")));
        focusBox(edit(QStringLiteral("se")));
    });
}

void TFtjszfx1::showEvent(QShowEvent *e)
{
    RecordDialog::showEvent(e);
    if (!m_shown && mode() == Mode::Change) {
        // The amount is the income or the expense column, by the booking's category.
        const Dataset *ds = config().dataset;
        guarded([&] {
            const QDate d = QDate::fromString(ds->text(QStringLiteral("rq")), QStringLiteral("yyyy-MM-dd"));
            if (d.isValid()) m_date->setDate(d);
            // Any category other than income, including unexpected text, reads ze. A stored
            // expense row with ze 120 shows "120.00" in the amount box.
            const bool isIncome = ds->text(QStringLiteral("lb")) == finance::income();
            setBoxText(QStringLiteral("se"), ds->dec(isIncome ? QStringLiteral("se") : QStringLiteral("ze")).toFixed(2));
        });
    }
    // Focus returns to the employee box on every show; m_shown only limits the loading above to
    // the first show.
    m_shown = true;
    focusBox(edit(QStringLiteral("jsr")));
}

// refuse shows the text, focuses the given box and returns false, so each test below is one line.
bool TFtjszfx1::checkExtra()
{
    auto refuse = [this](const QString &text, QWidget *w) {
        msg::info(this, text);
        focusBox(w);
        return false;
    };
    if (boxText(QStringLiteral("jsr")).trimmed().isEmpty()) return refuse(QStringLiteral("经办人不可为空！"), edit(QStringLiteral("jsr")));
    const QString category = boxText(QStringLiteral("lb")).trimmed();
    if (category.isEmpty()) return refuse(QStringLiteral("类别不可为空！"), box(QStringLiteral("lb")));
    // A category typed as something else would put the amount in neither column.
    if (!finance::split(category, Decimal())) return refuse(QStringLiteral("类别只能是收入或支出！"), box(QStringLiteral("lb")));
    if (boxText(QStringLiteral("xm")).trimmed().isEmpty()) return refuse(QStringLiteral("项目不可为空！"), edit(QStringLiteral("xm")));
    const auto amount = financeui::amountOf(this, edit(QStringLiteral("se")), QStringLiteral("金额"));
    if (!amount) return false;
    // A zero amount is refused, since it would book nothing in either column.
    if (amount->isZero()) return refuse(QStringLiteral("金额不可为零！"), edit(QStringLiteral("se")));
    return true;
}

void TFtjszfx1::writeExtra(Dataset &ds)
{
    ds.setValue(QStringLiteral("rq"), financeui::isoDate(m_date->date()));
    // The amount box is bound to se, so ds's se holds the typed amount until it is replaced by the
    // split pair below.
    const auto amounts = finance::split(boxText(QStringLiteral("lb")), ds.dec(QStringLiteral("se")));
    if (!amounts) throw DbError(QStringLiteral("类别只能是收入或支出！")); // checked before; never stored without an amount column
    ds.setValue(QStringLiteral("se"), QVariant::fromValue(amounts->se));
    ds.setValue(QStringLiteral("ze"), QVariant::fromValue(amounts->ze));
}

// ---------------------------------------------------------------------------------------------

TFcxszfx1::TFcxszfx1(QWidget *parent) : QueryDialog([] {
    QueryConfig c;
    c.dataset = DM1->AQszfx1;
    // Index 0 ("全部") adds no filter; the others filter lb on the chosen category text.
    const Condition category = Condition::choice(QStringLiteral("类别"), QStringLiteral("ComboBox1"),
                                                  {QStringLiteral("全部"), finance::income(), finance::expense()},
                                                  [](Filter &f, int index, const QString &text) {
                                                      if (index > 0) f.equals(QStringLiteral("lb"), text);
                                                  });
    c.conditions = {Condition::like(QStringLiteral("收支项目"), QStringLiteral("Edit1"), QStringLiteral("xm"), true),
                    Condition::like(QStringLiteral("员工"), QStringLiteral("Edit2"), QStringLiteral("jsr"), true),
                    category,
                    Condition::dateRange(QStringLiteral("日期从"), QStringLiteral("CheckBox1"), QStringLiteral("rq"))};
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fcxszfx1"));
    auto *nav = new keys::EnterNavigator(this);
    nav->watchAll();
    // Enter in the employee box runs the query, and Enter on the category combo jumps back to the
    // item box.
    nav->pressOn(findChild<QWidget *>(QStringLiteral("Edit2")), queryButton());
    nav->callOn(findChild<QWidget *>(QStringLiteral("ComboBox1")), [this] { findChild<QWidget *>(QStringLiteral("Edit1"))->setFocus(); });
}

void TFcxszfx1::showEvent(QShowEvent *e)
{
    QueryDialog::showEvent(e);
    if (QWidget *w = findChild<QWidget *>(QStringLiteral("Edit1"))) w->setFocus();
}

// ---------------------------------------------------------------------------------------------

TFszxm1::TFszxm1(QWidget *parent) : CodeList([] {
    CodeListConfig c;
    c.title = QStringLiteral("收支项目设置");
    c.thing = QStringLiteral("项目");
    c.dataset = DM1->AQszxm1;
    // The catalogue's own column is the category lb, with the item name as its one extra column.
    c.field = QStringLiteral("lb");
    c.columnTitle = QStringLiteral("类别");
    c.columnWidth = 60;
    c.moreColumns = {gridColumn("xm", "收支项目", 160)};
    // New items are added through TFtjszxm1.
    c.makeAdd = selection::addDialog<TFtjszxm1>();
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fszxm1"));
}

TFtjszxm1::TFtjszxm1(QWidget *parent) : RecordDialog([] {
    RecordConfig c;
    c.thing = QStringLiteral("项目");
    c.titleThing = QStringLiteral("收支项目");
    c.dataset = DM1->AQszxm1;
    FieldSpec category{QStringLiteral("lb"), QStringLiteral("类别"), QStringLiteral("ComboBox1"), BoxKind::Choice};
    category.choices = {finance::income(), finance::expense()};
    // Unlike the booking dialog, the category here defaults to income.
    category.initial = finance::income();
    category.required = true;
    category.keepAfterAdd = true;
    FieldSpec item{QStringLiteral("xm"), QStringLiteral("项目"), QStringLiteral("Edit1")};
    item.required = true;
    c.fields = {category, item};
    // Only the category and item together must be unique, so one name may stand under both income
    // and expense; a duplicate focuses the item box.
    c.uniqueFields = {QStringLiteral("lb"), QStringLiteral("xm")};
    c.duplicateFocus = QStringLiteral("Edit1");
    c.focusAfterAdd = QStringLiteral("Edit1");
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Ftjszxm1"));
    // A fixed list: the two categories only.
    combo(QStringLiteral("lb"))->setEditable(false);
}

void TFtjszxm1::showEvent(QShowEvent *e)
{
    RecordDialog::showEvent(e);
    // The category is kept after an add, so focus goes straight to the item box.
    focusBox(edit(QStringLiteral("xm")));
}
