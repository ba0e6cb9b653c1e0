/*
 * Builds the employee list, its add-or-change dialog and the employee chooser. All three use
 * DM1->AQyg1, and the list and chooser share one column list. The list overrides only makeDialog
 * and offers no query, import or print. The dialog requires a name and a sex and refuses
 * duplicates on change as well as on add. The chooser searches by name and department and adds new
 * employees through the same dialog.
 */
#include "tyg1.h"
#include "selection.h"
#include "dm1.h"

namespace {
// One column list, so the list and the chooser show the same columns in the same order; only the
// base wage is money-formatted.
QList<GridColumn> employeeColumns()
{
    return {gridColumn("xm", "姓名", 80), gridColumn("xb", "性别", 40), gridColumn("zw", "职务", 80), gridColumn("bm", "部门", 80),
            gridColumn("dh", "电话", 100), gridColumn("dz", "住址", 160), gridColumn("jbgz", "基本工资", 80, ColumnKind::Money), gridColumn("sfz", "身份证号", 150), gridColumn("bz", "备注", 160)};
}
}

TFyg1::TFyg1(QWidget *parent) : ListWindow([] {
    ListConfig c;
    c.title = QStringLiteral("员工资料");
    c.thing = QStringLiteral("员工");
    c.dataset = DM1->AQyg1;
    c.columns = employeeColumns();
    // Only add, change, delete, export and close appear, which matches makeDialog being the only
    // factory overridden.
    c.tools = {{ListAction::Add, QStringLiteral("SB66")}, {ListAction::Change, QStringLiteral("SB77")},
               {ListAction::Delete, QStringLiteral("SB88")}, {ListAction::Export, QStringLiteral("SB99")},
               {ListAction::Close, QStringLiteral("SB100")}};
    c.enterMovesOn = true;
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fyg1"));
}

RecordDialog *TFyg1::makeDialog() { return new TFtjyg1(this); }

TFtjyg1::TFtjyg1(QWidget *parent) : RecordDialog([] {
    RecordConfig c;
    c.thing = QStringLiteral("员工");
    c.titleThing = QStringLiteral("员工资料");
    c.dataset = DM1->AQyg1;
    FieldSpec name{QStringLiteral("xm"), QStringLiteral("姓名"), QStringLiteral("Edit1")};
    name.required = true;
    // A choice of two values, starting at 男 and kept after a save, so a run of new entries keeps
    // the last sex picked.
    FieldSpec sex{QStringLiteral("xb"), QStringLiteral("性别"), QStringLiteral("ComboBox1"), BoxKind::Choice};
    sex.choices = {QStringLiteral("男"), QStringLiteral("女")};
    sex.initial = QStringLiteral("男");
    sex.required = true;
    sex.keepAfterAdd = true;
    FieldSpec wage{QStringLiteral("jbgz"), QStringLiteral("基本工资"), QStringLiteral("Edit6"), BoxKind::Number};
    // The wage box starts at "0" rather than empty.
    wage.initial = QStringLiteral("0");
    c.fields = {name,
                sex,
                {QStringLiteral("zw"), QStringLiteral("职务"), QStringLiteral("Edit2")},
                {QStringLiteral("bm"), QStringLiteral("部门"), QStringLiteral("Edit3")},
                {QStringLiteral("dh"), QStringLiteral("电话"), QStringLiteral("Edit4")},
                {QStringLiteral("dz"), QStringLiteral("住址"), QStringLiteral("Edit5")},
                wage,
                {QStringLiteral("sfz"), QStringLiteral("身份证号"), QStringLiteral("Edit7"), BoxKind::IdNumber},
                {QStringLiteral("bz"), QStringLiteral("备注"), QStringLiteral("Edit8")}};
    c.columns = 2;
    c.note = QStringLiteral("带＊为必填项");
    c.refuseDuplicatesOnChange = true; // commission and statistics group by name
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Ftjyg1"));
}

TFyg2::TFyg2(QWidget *parent) : Chooser([] {
    ChooserConfig c;
    c.title = QStringLiteral("选择员工资料");
    c.thing = QStringLiteral("员工");
    c.dataset = DM1->AQyg1;
    c.columns = employeeColumns();
    // Only the name condition passes true as its fourth argument; the department condition leaves
    // it out.
    c.search = {Condition::like(QStringLiteral("姓名"), QStringLiteral("Edit1"), QStringLiteral("xm"), true),
                Condition::like(QStringLiteral("部门"), QStringLiteral("Edit2"), QStringLiteral("bm"))};
    c.makeAdd = selection::addDialog<TFtjyg1>();
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fyg2"));
}
