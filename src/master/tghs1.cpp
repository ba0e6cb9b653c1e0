/*
 * The supplier screens: a list window, a record dialog for adding and changing, a query dialog and
 * a chooser, all working on the dataset DM1->AQghs1. Each base class receives a config built by a
 * lambda called in the constructor's initialiser, so the config is complete before the base class
 * is constructed. The list creates the record dialog and the query dialog through makeDialog and
 * makeQuery; the chooser shows the same columns as the list and can open the record dialog to add
 * a supplier.
 */
#include "tghs1.h"
#include "selection.h"
#include "dm1.h"
#include "frame.h"
#include "printing.h"
#include <QCoreApplication>
#include <QDir>

namespace {
// Shared so that the list and the chooser show the same columns in the same order.
QList<GridColumn> supplierColumns()
{
    return {gridColumn("mc", "名称", 160),     gridColumn("lxr", "联系人", 70),   gridColumn("lxdh", "联系方式", 100),
            gridColumn("lxcz", "传真号码", 100), gridColumn("lxdz", "联系地址", 180), gridColumn("yb", "邮政编码", 64),
            gridColumn("yhmc", "开户银行", 120), gridColumn("yhzh", "银行帐号", 140), gridColumn("bz", "备注", 140)};
}
}

TFghs1::TFghs1(QWidget *parent) : ListWindow([] {
    ListConfig c;
    c.print = printListWindow;
    c.importTitle = QStringLiteral("导入厂商资料");
    c.importTemplate = QStringLiteral("厂商资料.xls");
    c.title = QStringLiteral("厂商资料");
    c.thing = QStringLiteral("厂商");
    c.dataset = DM1->AQghs1;
    c.columns = supplierColumns();
    // Pairs each list action with the name given to its tool.
    c.tools = {{ListAction::Import, QStringLiteral("SB55")}, {ListAction::Add, QStringLiteral("SB66")},
               {ListAction::Change, QStringLiteral("SB77")}, {ListAction::Delete, QStringLiteral("SB88")},
               {ListAction::Query, QStringLiteral("SB11")}, {ListAction::Print, QStringLiteral("SB22")},
               {ListAction::Export, QStringLiteral("SB99")}, {ListAction::Close, QStringLiteral("SB100")}};
    c.enterMovesOn = true;
    c.addNeedsOpen = true;
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fghs1"));
}

// Parented to the list, so Qt deletes the dialog together with the list unless it is deleted
// earlier.
RecordDialog *TFghs1::makeDialog() { return new TFtjghs1(this); }

QueryDialog *TFghs1::makeQuery() { return new TFcxghs1(this); }

TFtjghs1::TFtjghs1(QWidget *parent) : RecordDialog([] {
    RecordConfig c;
    c.thing = QStringLiteral("厂商");
    c.titleThing = QStringLiteral("厂商资料");
    c.dataset = DM1->AQghs1;
    FieldSpec name{QStringLiteral("mc"), QStringLiteral("名称"), QStringLiteral("Edit1")};
    // Only the name is required, which matches the note "带＊为必填项" set below.
    name.required = true;
    // Each field gives a column, its label and its box name; the postcode box takes digits only.
    c.fields = {name,
                {QStringLiteral("lxr"), QStringLiteral("联系人"), QStringLiteral("Edit2")},
                {QStringLiteral("lxdh"), QStringLiteral("联系方式"), QStringLiteral("Edit3")},
                {QStringLiteral("lxdz"), QStringLiteral("联系地址"), QStringLiteral("Edit4")},
                {QStringLiteral("lxcz"), QStringLiteral("传真号码"), QStringLiteral("Edit5")},
                {QStringLiteral("yb"), QStringLiteral("邮政编码"), QStringLiteral("Edit6"), BoxKind::Digits},
                {QStringLiteral("yhmc"), QStringLiteral("开户银行"), QStringLiteral("Edit7")},
                {QStringLiteral("yhzh"), QStringLiteral("银行帐号"), QStringLiteral("Edit8")},
                {QStringLiteral("bz"), QStringLiteral("备注"), QStringLiteral("Edit9")}};
    c.note = QStringLiteral("带＊为必填项");
    c.refuseDuplicatesOnChange = true; // purchases and payables group by name
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Ftjghs1"));
}

TFcxghs1::TFcxghs1(QWidget *parent) : QueryDialog([] {
    QueryConfig c;
    c.dataset = DM1->AQghs1;
    // Four search boxes, each matched against its own column.
    c.conditions = {Condition::like(QStringLiteral("名称"), QStringLiteral("Edit1"), QStringLiteral("mc"), true),
                    Condition::like(QStringLiteral("联系人"), QStringLiteral("Edit2"), QStringLiteral("lxr")),
                    Condition::like(QStringLiteral("联系方式"), QStringLiteral("Edit3"), QStringLiteral("lxdh")),
                    Condition::like(QStringLiteral("联系地址"), QStringLiteral("Edit4"), QStringLiteral("lxdz"))};
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fcxghs1"));
}

TFghs2::TFghs2(QWidget *parent) : Chooser([] {
    ChooserConfig c;
    c.title = QStringLiteral("选择厂商资料");
    c.thing = QStringLiteral("厂商");
    c.dataset = DM1->AQghs1;
    c.columns = supplierColumns();
    // The chooser searches by name and address only, not by contact or telephone.
    c.search = {Condition::like(QStringLiteral("厂商名称"), QStringLiteral("Edit1"), QStringLiteral("mc"), true),
                Condition::like(QStringLiteral("联系地址"), QStringLiteral("Edit2"), QStringLiteral("lxdz"))};
    // Lets the chooser open the supplier record dialog to add a supplier that is not yet listed.
    c.makeAdd = selection::addDialog<TFtjghs1>();
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fghs2"));
}
