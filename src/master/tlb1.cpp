/*
 * Builds the category list and the unit list, and the one-field add dialog of each, from
 * configuration structs filled in lambdas that run before the base constructor. Each list points
 * at its dataset on DM1 and names one code field. Its delete note counts the goods that still
 * carry the current row's value. Its add button creates the matching dialog through
 * selection::addDialog. Both add dialogs come from codeAdd, on the same dataset and field as their
 * list.
 */
#include "tlb1.h"
#include "selection.h"
#include "connection.h"
#include "dataset.h"
#include "dm1.h"
#include "goods.h"

namespace {
// Builds a one-field RecordConfig for a code table: the single field is required, sits in box
// Edit1 with the label as its caption, and the dialog keeps a fixed 300 by 120 size. The label is
// also the thing's name; titleThing is the wider title. Field names are plain ASCII and go through
// QLatin1String, while labels are UTF-8 literals and need fromUtf8.
RecordConfig codeAdd(Dataset *ds, const char *field, const char *label, const char *titleThing)
{
    RecordConfig c;
    c.thing = QString::fromUtf8(label);
    c.titleThing = QString::fromUtf8(titleThing);
    c.dataset = ds;
    FieldSpec f{QLatin1String(field), QString::fromUtf8(label), QStringLiteral("Edit1")};
    f.required = true;
    c.fields = {f};
    c.fixedSize = QSize(300, 120);
    return c;
}

// Goods that still use the category or unit leave the category tree (or lose their unit) with it:
// the question says how many.
std::function<QString(const Dataset &)> goodsUsing(goods::Code code, const char *field, const char *thing)
{
    // Everything is captured by value, so the note can be asked for long after goodsUsing has
    // returned.
    return [code, column = QLatin1String(field), thing = QString::fromUtf8(thing)](const Dataset &ds) {
        // Counts at the moment of asking, with the current row's value of the column. For example,
        // 3 goods in the category give "有3种商品使用此类别"; 0 gives an empty string.
        const qint64 n = goods::countUsing(ds.connection(), code, ds.text(column));
        return n > 0 ? QStringLiteral("有%1种商品使用此").arg(n) + thing : QString();
    };
}
}

TFlb1::TFlb1(QWidget *parent) : CodeList([] {
    CodeListConfig c;
    c.title = QStringLiteral("商品类别设置");
    c.thing = QStringLiteral("类别");
    c.dataset = DM1->AQlb1;
    c.field = QStringLiteral("lb");
    c.columnTitle = QStringLiteral("类别");
    c.deleteNote = goodsUsing(goods::Code::Category, "lb", "类别");
    c.makeAdd = selection::addDialog<TFtjlb1>();
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Flb1"));
}

TFtjlb1::TFtjlb1(QWidget *parent) : RecordDialog(codeAdd(DM1->AQlb1, "lb", "类别", "商品类别"), parent)
{
    setObjectName(QStringLiteral("Ftjlb1"));
}

TFdw1::TFdw1(QWidget *parent) : CodeList([] {
    CodeListConfig c;
    c.title = QStringLiteral("计量单位设置");
    c.thing = QStringLiteral("单位");
    c.dataset = DM1->AQdw1;
    c.field = QStringLiteral("dw");
    c.columnTitle = QStringLiteral("计量单位");
    c.titleSort = false;
    // Only the unit list turns hasMode on. This matches TFtjsp1::chooseUnit, which sets mode
    // "tjsp" on it, while chooseCategory opens the category list with no mode.
    c.hasMode = true;
    c.deleteNote = goodsUsing(goods::Code::Unit, "dw", "单位");
    c.makeAdd = selection::addDialog<TFtjdw1>();
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fdw1"));
}

TFtjdw1::TFtjdw1(QWidget *parent) : RecordDialog(codeAdd(DM1->AQdw1, "dw", "单位", "计量单位"), parent)
{
    setObjectName(QStringLiteral("Ftjdw1"));
}
