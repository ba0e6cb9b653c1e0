/*
 * Maintains the gift records in AQzp1 through a list, an add-or-change dialog, a query and a
 * chooser, which all read the same dataset. The list and the chooser share abnormalStock, so any
 * gift whose stock is zero or below shows in the warning colour in both. The dialog treats name,
 * barcode and unit together as the key of a gift and turns a blank barcode into "无". It also
 * stores the stock value as quantity × unit price when it writes a record. The chooser can add a
 * gift through the same dialog.
 */
#include "tzp1.h"
#include "chooser.h"
#include "codelist.h"
#include "dm1.h"
#include "exchange.h"
#include "frame.h"
#include "keys.h"
#include "messages.h"
#include "numberbox.h"
#include "printing.h"
#include "selection.h"
#include <QEvent>
#include <QLineEdit>

namespace {
QList<GridColumn> giftColumns()
{
    auto tinted = [](GridColumn c) {
        // Stock quantity and stock value are tinted as money columns; the unit price and points
        // columns are not.
        c.tint = moneyTint();
        return c;
    };
    return {gridColumn("txm", "条码", 110, ColumnKind::Centred), gridColumn("ppgg", "品名规格型号", 200),
            gridColumn("dw", "单位", 50, ColumnKind::Centred),   tinted(gridColumn("sl", "库存数量", 80, ColumnKind::Number)),
            gridColumn("jg", "库存单价", 80, ColumnKind::PlainMoney), tinted(gridColumn("je", "库存金额", 90, ColumnKind::Money)),
            gridColumn("jfjs", "所需积分", 80, ColumnKind::Number)};
}

// A gift with nothing left in stock (or less than nothing) is drawn in red.
QColor abnormalStock(const Dataset &ds, int row)
{
    const int c = ds.fieldIndex(QStringLiteral("sl"));
    // A dataset without an sl column gives an invalid QColor, as does any stock above zero; 0 and
    // -2 give warningText(), 0.5 does not.
    return c >= 0 && ds.decAt(row, c) <= Decimal() ? warningText() : QColor();
}
}

// ---------------------------------------------------------------- gift list

TFzp1::TFzp1(QWidget *parent) : ListWindow([] {
    ListConfig c;
    c.print = printListWindow;
    c.importTitle = QStringLiteral("导入赠品资料");
    c.importTemplate = QStringLiteral("增品资料.xls");
    c.title = QStringLiteral("赠品资料");
    c.thing = QStringLiteral("赠品");
    c.dataset = DM1->AQzp1;
    c.columns = giftColumns();
    c.tools = {{ListAction::Import, QStringLiteral("SB33")}, {ListAction::Add, QStringLiteral("SB44")},
               {ListAction::Change, QStringLiteral("SB55")}, {ListAction::Delete, QStringLiteral("SB66")},
               {ListAction::Query, QStringLiteral("SB77")}, {ListAction::Print, QStringLiteral("SB88")},
               {ListAction::Export, QStringLiteral("SB99")}, {ListAction::Close, QStringLiteral("SB100")}};
    // The legend explains the colour that abnormalStock gives rows.
    c.legends = {{warningText(), QStringLiteral("不正常库存")}};
    // Panels 2 and 4 are filled by refreshStatus; every gift is shown until a query filters the
    // list.
    c.panels = {QStringLiteral("总计"), QString(), QString(), QString(), QString(), QString(), QStringLiteral("默认显示全部库存")};
    c.panelWidths = {60, 20, 100, 20, 100, 20, 140};
    c.countPanel = -1;
    c.rowTextColor = abnormalStock;
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fzp1"));
}

void TFzp1::refreshStatus()
{
    setPanel(2, totalText(*dataset(), QStringLiteral("sl")));
    // Stock value comes from the stored je column, which writeExtra sets on each save.
    setPanel(4, totalText(*dataset(), QStringLiteral("je")));
}

RecordDialog *TFzp1::makeDialog() { return new TFtjzp1(this); }

QueryDialog *TFzp1::makeQuery() { return new TFcxzp1(this); }

// ---------------------------------------------------------------- gift dialog

TFtjzp1::TFtjzp1(QWidget *parent) : RecordDialog([] {
    RecordConfig c;
    // thing and titleThing differ: the first names the record, the second goes into the title.
    c.thing = QStringLiteral("商品");
    c.titleThing = QStringLiteral("赠品资料");
    c.dataset = DM1->AQzp1;
    FieldSpec ppgg{QStringLiteral("ppgg"), QStringLiteral("品名规格"), QStringLiteral("Edit1")};
    ppgg.required = true;
    ppgg.requiredText = QStringLiteral("品名规格型号不可为空！");
    ppgg.keepAfterAdd = true;
    FieldSpec txm{QStringLiteral("txm"), QStringLiteral("商品条码"), QStringLiteral("Edit2")};
    txm.initial = QStringLiteral("无");
    FieldSpec dw{QStringLiteral("dw"), QStringLiteral("计量单位"), QStringLiteral("Edit3"), BoxKind::ReadOnly};
    dw.keepAfterAdd = true;
    auto number = [](const char *field, const char *label, const char *box) {
        FieldSpec f{QLatin1String(field), QString::fromUtf8(label), QLatin1String(box), BoxKind::Number};
        f.initial = QStringLiteral("0");
        f.keepAfterAdd = true;
        return f;
    };
    // txm is the only field without keepAfterAdd; it starts as "无" through initial.
    c.fields = {ppgg, txm, dw, number("sl", "库存数量", "Edit4"), number("jg", "库存单价", "Edit5"),
                number("jfjs", "所需积分", "Edit6")};
    // A gift is its name, barcode and unit together.
    c.uniqueFields = {QStringLiteral("ppgg"), QStringLiteral("txm"), QStringLiteral("dw")};
    // A duplicate name, barcode and unit puts the focus on the barcode box Edit2.
    c.duplicateFocus = QStringLiteral("Edit2");
    c.focusAfterAdd = QStringLiteral("Edit1");
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Ftjzp1"));
    QLineEdit *unit = edit(QStringLiteral("dw"));
    addButtonBeside(QStringLiteral("dw"), QStringLiteral("选择计量单位"), [this] { chooseUnit(); });
    // The filter lets a double-click on the read-only unit box open the unit list.
    unit->installEventFilter(this);
    // Enter in an empty unit box opens the units; with a unit it moves on.
    navigator()->callOn(unit, [this, unit] {
        if (unit->text().trimmed().isEmpty()) chooseUnit();
        else focusBox(edit(QStringLiteral("sl")));
    });
    // A barcode emptied becomes "无".
    QLineEdit *code = edit(QStringLiteral("txm"));
    connect(code, &QLineEdit::editingFinished, this, [code] {
        // Runs when editing ends, so a box left empty or blank never keeps an empty barcode.
        if (code->text().trimmed().isEmpty()) code->setText(QStringLiteral("无"));
    });
    // Emptied number boxes go back to 0 rather than staying blank.
    for (const char *f : {"sl", "jg", "jfjs"}) numbers::zeroWhenEmptied(edit(QLatin1String(f)));
    // Fixed after the unit button is added, so the size includes it.
    setFixedSize(sizeHint());
}

bool TFtjzp1::eventFilter(QObject *obj, QEvent *ev)
{
    if (ev->type() == QEvent::MouseButtonDblClick && obj == edit(QStringLiteral("dw"))) {
        chooseUnit();
        return true;
    }
    return RecordDialog::eventFilter(obj, ev);
}

void TFtjzp1::chooseUnit()
{
    openChooser(this, screen::Units, QStringLiteral("tjzp"), [this](const Dataset &unit) {
        setBoxText(QStringLiteral("dw"), unit.text(QStringLiteral("dw")));
        focusBox(edit(QStringLiteral("sl")));
    });
}

bool TFtjzp1::checkExtra()
{
    // Done again before saving, for a barcode that is still blank when editingFinished has not
    // fired.
    if (boxText(QStringLiteral("txm")).trimmed().isEmpty()) setBoxText(QStringLiteral("txm"), QStringLiteral("无"));
    // Only a quantity of zero is refused here; negative stock may be saved and then shows in the
    // warning colour.
    if (Decimal::parseOr(boxText(QStringLiteral("sl"))) == Decimal()) {
        msg::info(this, QStringLiteral("数量不可为0！"));
        focusBox(edit(QStringLiteral("sl")));
        return false;
    }
    return true;
}

void TFtjzp1::writeExtra(Dataset &ds)
{
    // je is worked out from the boxes at writing time: 4 × 2.35 stores 9.40.
    ds.setValue(QStringLiteral("je"), QVariant::fromValue(points::stockValue(Decimal::parseOr(boxText(QStringLiteral("sl"))),
                                                                              Decimal::parseOr(boxText(QStringLiteral("jg"))))));
}

// ---------------------------------------------------------------- gift query

TFcxzp1::TFcxzp1(QWidget *parent) : QueryDialog([] {
    QueryConfig c;
    c.dataset = DM1->AQzp1;
    const Condition stock = Condition::choice(
        QStringLiteral("库存数量"), QStringLiteral("ComboBox1"),
        {QStringLiteral("全部"), QStringLiteral("库存＞0"), QStringLiteral("库存＝0"), QStringLiteral("库存＜0")},
        [](Filter &f, int index, const QString &) {
            // The entry of ops matching the combo index is used against zero; index 0 ("全部") has
            // no operator and adds no filter.
            static const char *ops[] = {nullptr, ">", "=", "<"};
            if (index >= 1 && index <= 3) f.compare(QStringLiteral("sl"), QLatin1String(ops[index]), QVariant::fromValue(Decimal()));
        });
    c.conditions = {Condition::like(QStringLiteral("条码"), QStringLiteral("Edit1"), QStringLiteral("txm"), true),
                    Condition::like(QStringLiteral("品名规格"), QStringLiteral("Edit2"), QStringLiteral("ppgg"), true)
                        .withInitials(QStringLiteral("pym")),
                    stock};
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fcxzp1"));
}

// ---------------------------------------------------------------- gift chooser

TFzp2::TFzp2(QWidget *parent) : Chooser([] {
    ChooserConfig c;
    c.title = QStringLiteral("选择赠品资料");
    c.thing = QStringLiteral("增品");
    c.dataset = DM1->AQzp1;
    c.columns = {gridColumn("txm", "条码", 110, ColumnKind::Centred), gridColumn("ppgg", "品名规格型号", 220),
                 gridColumn("dw", "单位", 50, ColumnKind::Centred), gridColumn("sl", "库存数量", 80, ColumnKind::Number),
                 gridColumn("jfjs", "所需积分", 80, ColumnKind::Number)};
    c.search = {Condition::like(QStringLiteral("条码"), QStringLiteral("Edit1"), QStringLiteral("txm"), true),
                Condition::like(QStringLiteral("品名"), QStringLiteral("Edit2"), QStringLiteral("ppgg"), true)
                    .withInitials(QStringLiteral("pym"))};
    // The chooser's add opens TFtjzp1, so a missing gift can be created while choosing one.
    c.makeAdd = selection::addDialog<TFtjzp1>();
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fzp2"));
    // Set on the model after construction, so the chooser colours rows the same way as the gift
    // list.
    model()->rowTextColor = abnormalStock;
}
