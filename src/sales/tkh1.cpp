/*
 * Sets up the member (会员) screens, all on the DM1->AQkh1 dataset: a list window with import, add,
 * change, delete, query, print and export tools plus menu entries that switch the 可用/不可用 marker,
 * the add/change dialog, the query dialog and the chooser other windows open. The list and the
 * chooser share one column set and one row colouring, so rows marked 不可用 show in the warning
 * colour in both. The list gets its dialog and query through makeDialog and makeQuery, and the
 * chooser's add button opens the same dialog. The opening date written on add and the birthday
 * search both take the day from members::today(), which setToday can pin.
 */
#include "tkh1.h"
#include "selection.h"
#include "dates.h"
#include "dm1.h"
#include "frame.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "printing.h"
#include "schema.h"
#include "tdj1.h"
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <tuple>

namespace members {
namespace {
// Invalid until setToday is given a valid date; while it is invalid, today() falls back to the
// system date.
QDate g_today;
}
QDate today() { return g_today.isValid() ? g_today : QDate::currentDate(); }
// Passing an invalid QDate such as QDate() clears the pinned day, so today() follows the clock
// again.
void setToday(const QDate &d) { g_today = d; }

// One column list for both the member list window and the chooser, so their grids match; the first
// argument of each entry is the AQkh1 field shown.
QList<GridColumn> columns()
{
    return {gridColumn("bm", "会员卡号", 90),      gridColumn("mc", "会员姓名", 80),   gridColumn("xb", "性别", 40, ColumnKind::Centred),
            gridColumn("dj", "会员等级", 80),      gridColumn("zk", "会员折扣", 60, ColumnKind::Number), gridColumn("zjf", "总积分", 70, ColumnKind::Number),
            gridColumn("zxf", "总消费", 80, ColumnKind::Money),                        gridColumn("zj", "证件编码", 130),  gridColumn("yb", "邮政编码", 64),
            gridColumn("csrq", "出生日期", 70),    gridColumn("lxdh", "联系方式", 100), gridColumn("lxdz", "联系地址", 160),
            gridColumn("bz", "备注", 100),         gridColumn("kkrq", "开卡日期", 80), gridColumn("ztbj", "可用标记", 60, ColumnKind::Centred)};
}

QColor rowColor(const Dataset &ds, int row)
{
    // The column is looked up by name on each call; with no ztbj field, or a row not marked 不可用,
    // an invalid QColor is returned instead of the warning colour.
    const int c = ds.fieldIndex(QStringLiteral("ztbj"));
    if (c >= 0 && ds.textAt(row, c) == QStringLiteral("不可用")) return warningText();
    return {};
}
}

// ---------------------------------------------------------------- member list

TFkh1::TFkh1(QWidget *parent) : ListWindow([] {
    // The config is built by an immediately invoked lambda because ListWindow takes it in its
    // constructor initialiser, before this body runs.
    ListConfig c;
    c.print = printListWindow;
    c.importTitle = QStringLiteral("导入会员资料");
    c.importTemplate = QStringLiteral("会员资料.xls");
    c.title = QStringLiteral("会员资料");
    c.thing = QStringLiteral("会员");
    c.dataset = DM1->AQkh1;
    c.columns = members::columns();
    c.tools = {{ListAction::Import, QStringLiteral("SB55")}, {ListAction::Add, QStringLiteral("SB66")},
               {ListAction::Change, QStringLiteral("SB77")}, {ListAction::Delete, QStringLiteral("SB88")},
               {ListAction::Query, QStringLiteral("SB11")}, {ListAction::Print, QStringLiteral("SB22")},
               {ListAction::Export, QStringLiteral("SB99")}, {ListAction::Close, QStringLiteral("SB100")}};
    c.legends = {{warningText(), QStringLiteral("不可用会员")}};
    c.rowTextColor = members::rowColor;
    c.size = QSize(1000, 560);
    // The walk-in customer stays: the counter sells to it when no card is shown.
    c.refuseDelete = [](const Dataset &ds) {
        // The check is on the card number bm of the current row; an empty string lets the delete
        // go ahead.
        return ds.text(QStringLiteral("bm")) == schema::walkInCard() ? QStringLiteral("不可删除“散客”！") : QString();
    };
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fkh1"));
    addMenuSeparator();
    // Both entries go through setMarker, which acts on the current row.
    addMenuEntry(QStringLiteral("改标记：不可用"), [this] { setMarker(QStringLiteral("不可用")); });
    addMenuEntry(QStringLiteral("改标记：可用"), [this] { setMarker(QStringLiteral("可用")); });
}

RecordDialog *TFkh1::makeDialog() { return new TFtjkh1(this); }

QueryDialog *TFkh1::makeQuery() { return new TFcxkh1(this); }

void TFkh1::setMarker(const QString &status)
{
    // Stops with the config's nothingToChange message when there is no current record.
    if (!requireRecord(config().nothingToChange)) return;
    Dataset *ds = dataset();
    // Choosing the marker the row already has is refused with a warning, so nothing is written.
    if (ds->text(QStringLiteral("ztbj")) == status) {
        msg::warning(this, u"“" + status + QStringLiteral("”标记，无须修改！"));
        return;
    }
    writeCurrent(QStringLiteral("ztbj"), status);
}

// ---------------------------------------------------------------- member dialog

TFtjkh1::TFtjkh1(QWidget *parent) : RecordDialog([] {
    RecordConfig c;
    c.thing = QStringLiteral("会员卡号");
    c.titleThing = QStringLiteral("会员资料");
    c.dataset = DM1->AQkh1;
    // Builds a FieldSpec from the field name, its label, the object name of its box and the box
    // kind, plain text by default.
    auto f = [](const char *field, const char *label, const char *box, BoxKind kind = BoxKind::Text) {
        return FieldSpec{QLatin1String(field), QString::fromUtf8(label), QLatin1String(box), kind};
    };
    FieldSpec bm = f("bm", "会员卡号", "Edit1");
    bm.required = true;
    FieldSpec mc = f("mc", "会员姓名", "Edit2");
    mc.required = true;
    FieldSpec xb = f("xb", "会员性别", "ComboBox1", BoxKind::Choice);
    xb.choices = {QStringLiteral("男"), QStringLiteral("女")};
    xb.initial = QStringLiteral("女");
    xb.required = true;
    xb.keepAfterAdd = true;
    // Level and discount are read-only boxes; the level box opens the levels list from its button,
    // a double click, or Enter while it is empty.
    FieldSpec dj = f("dj", "会员等级", "Edit8", BoxKind::ReadOnly);
    dj.required = true;
    dj.keepAfterAdd = true;
    FieldSpec zk = f("zk", "会员折扣", "Edit9", BoxKind::ReadOnly);
    zk.initial = QStringLiteral("1");
    zk.keepAfterAdd = true;
    FieldSpec zjf = f("zjf", "总积分", "Edit10", BoxKind::Number);
    zjf.initial = QStringLiteral("0");
    FieldSpec zxf = f("zxf", "总消费", "Edit11", BoxKind::Number);
    zxf.initial = QStringLiteral("0");
    c.fields = {bm, mc, xb, f("csrq", "出生日期", "Edit3"), f("zj", "证件编码", "Edit4"), f("yb", "邮政编码", "Edit5"),
                f("lxdh", "联系方式", "Edit6"), f("lxdz", "联系地址", "Edit7"), dj, zk, zjf, zxf,
                f("bz", "备注", "Edit12")};
    c.duplicateFocus = QStringLiteral("Edit2");
    c.refuseDuplicatesOnChange = true;
    c.columns = 2;
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Ftjkh1"));
    // Birth date: eight digits yyyymmdd (a valid date, checked on save); post code: digits and
    // points, 6 characters at most.
    for (const auto &[field, length, chars] : {std::tuple{QStringLiteral("csrq"), 8, QStringLiteral("[0-9]*")},
                                               std::tuple{QStringLiteral("yb"), 6, QStringLiteral("[0-9.]*")}}) {
        QLineEdit *e = edit(field);
        e->setMaxLength(length);
        // The validator is parented to the box and so deleted with it; both patterns accept an
        // empty text, so these fields stay optional.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(chars), e));
    }
    addTextBeside(QStringLiteral("csrq"), QStringLiteral("格式19900205"));
    addButtonBeside(QStringLiteral("dj"), QStringLiteral("选择等级"), [this] { chooseLevel(); });
    QLineEdit *level = edit(QStringLiteral("dj"));
    level->installEventFilter(this);
    // Enter in an empty level box opens the levels; with a level it goes on to the points.
    navigator()->callOn(level, [this, level] {
        if (level->text().trimmed().isEmpty()) chooseLevel();
        else focusBox(edit(QStringLiteral("zjf")));
    });
    // Fixed only after every box, note and button has been added, so the size hint covers them
    // all.
    setFixedSize(sizeHint());
}

bool TFtjkh1::eventFilter(QObject *obj, QEvent *ev)
{
    // Only a double click on the level box is consumed here; every other event goes on to
    // RecordDialog's own filtering.
    if (ev->type() == QEvent::MouseButtonDblClick && obj == edit(QStringLiteral("dj"))) {
        chooseLevel();
        return true;
    }
    return RecordDialog::eventFilter(obj, ev);
}

void TFtjkh1::chooseLevel()
{
    // Modal and on the stack: exec returns when the levels list closes, and the list is destroyed
    // on return.
    TFdj1 list(this);
    list.exec();
}

bool TFtjkh1::checkExtra()
{
    const QString birth = boxText(QStringLiteral("csrq")).trimmed();
    // An empty birth date passes; otherwise the text must parse as yyyyMMdd, so eight digits
    // naming no real day, such as a thirteenth month, fail.
    if (birth.isEmpty() || QDate::fromString(birth, QStringLiteral("yyyyMMdd")).isValid()) return true;
    msg::info(this, QStringLiteral("出生日期不是有效的日期，格式19900205！"));
    focusBox(edit(QStringLiteral("csrq")));
    return false;
}

void TFtjkh1::writeExtra(Dataset &ds)
{
    // The opening date is the day the card was opened: set on add, kept on every change.
    if (mode() != Mode::Add) return;
    ds.setValue(QStringLiteral("kkrq"), dates::iso(members::today()));
    // Every new member starts as 可用, so the list and the chooser show it in the normal colour.
    ds.setValue(QStringLiteral("ztbj"), QStringLiteral("可用"));
}

// ---------------------------------------------------------------- member query

TFcxkh1::TFcxkh1(QWidget *parent) : QueryDialog([] {
    QueryConfig c;
    c.dataset = DM1->AQkh1;
    const Condition range = Condition::dateRange(QStringLiteral("日期从"), QStringLiteral("CheckBox1"), QStringLiteral("kkrq"));
    // Birth dates are yyyymmdd: the birthday is the last four characters, counted across the year's end.
    const Condition birthday = Condition::choice(
        QStringLiteral("生　　日"), QStringLiteral("ComboBox1"),
        {QStringLiteral("全部"), QStringLiteral("今天"), QStringLiteral("明天"), QStringLiteral("后天")},
        [](Filter &f, int index, const QString &) {
            // Indexes 1 to 3 are 今天, 明天 and 后天, so addDays(index - 1) gives offsets 0, 1 and 2;
            // the leading % matches any birth year before the month and day, so offset 1 from a
            // year's last day matches the first of January.
            if (index >= 1 && index <= 3)
                f.pattern(QStringLiteral("csrq"), u'%' + dates::monthDay(members::today().addDays(index - 1)));
        });
    const Condition status = Condition::choice(
        QStringLiteral("状　　态"), QStringLiteral("ComboBox2"),
        {QStringLiteral("全部"), QStringLiteral("可用"), QStringLiteral("不可用")},
        [](Filter &f, int index, const QString &text) {
            // Index 0 (全部) adds no condition; otherwise the shown text itself, 可用 or 不可用, is the
            // value ztbj must equal.
            if (index >= 1) f.equals(QStringLiteral("ztbj"), text);
        });
    c.conditions = {range,
                    Condition::like(QStringLiteral("卡　号"), QStringLiteral("Edit1"), QStringLiteral("bm"), true),
                    Condition::like(QStringLiteral("姓　名"), QStringLiteral("Edit2"), QStringLiteral("mc"), true)
                        .withInitials(QStringLiteral("pym")),
                    birthday,
                    status,
                    Condition::like(QStringLiteral("电　　话"), QStringLiteral("Edit3"), QStringLiteral("lxdh")),
                    Condition::like(QStringLiteral("地　　址"), QStringLiteral("Edit4"), QStringLiteral("lxdz"))};
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fcxkh1"));
}

// ---------------------------------------------------------------- member chooser

TFkh2::TFkh2(QWidget *parent) : Chooser([] {
    ChooserConfig c;
    c.title = QStringLiteral("选择会员资料");
    c.thing = QStringLiteral("会员");
    c.dataset = DM1->AQkh1;
    // Same columns as the list window, so a member looks the same in both.
    c.columns = members::columns();
    c.search = {Condition::like(QStringLiteral("会员卡号"), QStringLiteral("Edit1"), QStringLiteral("bm"), true),
                Condition::like(QStringLiteral("会员姓名"), QStringLiteral("Edit2"), QStringLiteral("mc"), true)
                    .withInitials(QStringLiteral("pym"))};
    // The chooser's add button opens the same member dialog as the list.
    c.makeAdd = selection::addDialog<TFtjkh1>();
    c.size = QSize(900, 500);
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fkh2"));
    // Unusable members are listed (in red) and may be chosen: the slip refuses them itself.
    model()->rowTextColor = members::rowColor;
}
