/*
 * Builds the other stock-in and other stock-out screens from one set of config functions, each fed
 * the MovementTexts of its book. MovementTexts::of keeps the two books as function-local statics,
 * so every screen refers to the same object. The list reverses a line through movements::post with
 * direction -1, and the line dialog adds and posts lines with +1. The query dialog and the type
 * lists differ between the books only by dataset and texts. Screens open one another through
 * screens::create by registry id, not by class.
 */
#include "rkfx1.h"
#include "auditmark.h"
#include "dm1.h"
#include "frame.h"
#include "messages.h"
#include "printing.h"
#include <memory>

using movements::Kind;

const MovementTexts &MovementTexts::of(Kind kind)
{
    // Built on the first call and kept until exit; MovementList holds a reference (m_t), so a copy
    // must not be returned here.
    static const MovementTexts in{Kind::In, QStringLiteral("其他入库"), QStringLiteral("入库"), QStringLiteral("tjrk"),
                                  QStringLiteral("rkfx"), QStringLiteral("AQrkfx1"), QStringLiteral("AQrklx1"),
                                  screen::StockInTypes, screen::StockInTypeDialog};
    static const MovementTexts out{Kind::Out, QStringLiteral("其他出库"), QStringLiteral("出库"), QStringLiteral("tjck"),
                                   QStringLiteral("ckfx"), QStringLiteral("AQckfx1"), QStringLiteral("AQcklx1"),
                                   screen::StockOutTypes, screen::StockOutTypeDialog};
    // Any kind other than In yields the stock-out book.
    return kind == Kind::In ? in : out;
}

namespace {
// Starting text of the two total panels until refreshStatus fills them.
const QString kZero = QStringLiteral("0");

GridColumn tinted(GridColumn c)
{
    c.tint = moneyTint();
    return c;
}

movements::Line lineOf(const Dataset &row)
{
    // Only the goods key and the price, quantity and amount are read from the row; the date, type,
    // handler and remark stay empty.
    return {QDate(), {}, {}, row.text(QStringLiteral("txm")), row.text(QStringLiteral("ppgg")), row.text(QStringLiteral("dw")),
            row.dec(QStringLiteral("jg")), row.dec(QStringLiteral("sl")), row.dec(QStringLiteral("je")), {}};
}

ListConfig listConfig(const MovementTexts &t)
{
    ListConfig c;
    c.print = printListWindow;
    c.title = t.title;
    c.dataset = DM1->dataset(t.dataset);
    c.columns = {gridColumn("shbj", "审核", 60, ColumnKind::Centred), gridColumn("rq", "日期", 80, ColumnKind::Centred),
                 gridColumn("txm", "条码", 110, ColumnKind::Centred), gridColumn("ppgg", "品名规格型号", 230),
                 gridColumn("dw", "单位", 40, ColumnKind::Centred), tinted(gridColumn("sl", "数量", 70, ColumnKind::Number)), gridColumn("jg", "单价", 70, ColumnKind::PlainMoney),
                 tinted(gridColumn("je", "金额", 90, ColumnKind::Money)), gridColumn("lx", "类型", 150),
                 gridColumn("jsr", "经办人", 80), gridColumn("bz", "备注", 200)};
    c.tools = {{ListAction::Reverse, QStringLiteral("SB1"), QStringLiteral("取消审核")}, {ListAction::Add, QStringLiteral("SB2")},
               {ListAction::Change, QStringLiteral("SB3")}, {ListAction::Delete, QStringLiteral("SB4")},
               {ListAction::Query, QStringLiteral("SB5")}, {ListAction::Print, QStringLiteral("SB6")},
               {ListAction::Export, QStringLiteral("SB7")}, {ListAction::Close, QStringLiteral("SB8")}};
    c.legends = {{unauditedTint(), QStringLiteral("未审数据")}};
    // Seven panels match the seven widths below: panels 2 and 4 hold the quantity and amount
    // totals written by refreshStatus, and the last tells that the default filter shows only
    // today.
    c.panels = {QStringLiteral("总计"), QString(), kZero, QString(), kZero, QString(), QStringLiteral("默认显示当天数据")};
    c.panelWidths = {60, 20, 100, 20, 100, 20, 140};
    c.countPanel = -1;
    c.defaultFilter = todayFilter();
    c.deleteQuestion = QStringLiteral("确定要删除么？");
    // Un-audit takes the line's posting back: out of stock for a stock-in, into it for a stock-out.
    const Kind kind = t.kind;
    // The lambda captures the kind by value and takes the row's own figures back out with
    // direction -1; nothing here catches a DbError that post throws.
    c.audit.reverse = [kind](Connection &db, const Dataset &row) {
        movements::post(db, kind, lineOf(row), -1);
        return Reversal::done();
    };
    c.size = QSize(1000, 520);
    return c;
}
}

namespace {
movements::Line movementOf(const EntryLine &l)
{
    // l.first holds what the dialog's first box chose, here the book's type lx.
    return {l.rq, l.first, l.jsr, l.txm, l.ppgg, l.dw, l.jg, l.sl, l.je, l.bz};
}

LineEntryConfig movementEntry(const MovementTexts &t)
{
    LineEntryConfig c;
    c.title = t.title;
    c.word = t.word;
    c.firstField = QStringLiteral("lx");
    c.firstCaption = t.word + QStringLiteral("类型");
    c.firstHint = QStringLiteral("选择类型");
    c.firstChooser = t.typeList;
    c.firstColumn = QStringLiteral("lx");
    c.mode = t.mode;
    c.dataset = t.dataset;
    // The goods row's unit cost kcjg supplies the default price, where the purchase dialog uses
    // jj.
    c.priceColumn = QStringLiteral("kcjg");
    // Returns are off, so the quantity must be above zero in these books.
    c.returns = false;
    c.lookUp = [](Connection &db, const QString &txm) {
        // entryGoods receives the goods found for the barcode and the member that gives the
        // default price.
        return entryGoods(movements::goodsByBarcode(db, txm), &movements::Goods::kcjg);
    };
    const Kind kind = t.kind;
    c.add = [kind](Connection &db, const EntryLine &l) { movements::add(db, kind, movementOf(l)); };
    // Both storage calls capture only the kind, so each book posts in its own direction.
    c.post = [kind](Connection &db, const EntryLine &l) { movements::post(db, kind, movementOf(l), +1); };
    return c;
}
}

// ---------------------------------------------------------------- list

MovementList::MovementList(const MovementTexts &t, QWidget *parent) : ListWindow(listConfig(t), parent), m_t(t)
{
    addMenuSeparator();
    addMenuEntry(QStringLiteral("反审"), [this] { run(ListAction::Reverse); });
}

void MovementList::refreshStatus()
{
    setPanel(2, totalText(*dataset(), QStringLiteral("sl")));
    setPanel(4, totalText(*dataset(), QStringLiteral("je")));
}

void MovementList::onAdd()
{
    // The dialog is created from the registry by id and owned by the unique_ptr, so it is deleted
    // when exec returns; if the result is not a MovementDialog, nothing opens.
    std::unique_ptr<QWidget> w(screens::create(m_t.kind == Kind::In ? screen::StockInEntry : screen::StockOutEntry, this));
    auto *d = qobject_cast<MovementDialog *>(w.get());
    if (!d) return;
    d->startAdd();
    d->exec();
}

void MovementList::onChange()
{
    if (!requireRecord(config().nothingToChange)) return;
    // Only an un-audited line may be changed; an audited one must first be reversed through 反审.
    if (currentIsAudited()) {
        msg::warning(this, config().audit.auditedNoChange);
        return;
    }
    std::unique_ptr<QWidget> w(screens::create(m_t.kind == Kind::In ? screen::StockInEntry : screen::StockOutEntry, this));
    auto *d = qobject_cast<MovementDialog *>(w.get());
    if (!d) return;
    d->startChange();
    d->exec();
}

// The query dialog is given the book so that it uses the book's dataset and mode.
QueryDialog *MovementList::makeQuery() { return new TFcxrk1(m_t, this); }

TFrkfx1::TFrkfx1(QWidget *parent) : MovementList(MovementTexts::of(Kind::In), parent) { setObjectName(QStringLiteral("Frkfx1")); }
TFckfx1::TFckfx1(QWidget *parent) : MovementList(MovementTexts::of(Kind::Out), parent) { setObjectName(QStringLiteral("Fckfx1")); }

// ---------------------------------------------------------------- line dialog

MovementDialog::MovementDialog(const MovementTexts &t, QWidget *parent) : LineEntryDialog(movementEntry(t), parent) {}

TFtjrk1::TFtjrk1(QWidget *parent) : MovementDialog(MovementTexts::of(Kind::In), parent) { setObjectName(QStringLiteral("Ftjrk1")); }
TFtjck1::TFtjck1(QWidget *parent) : MovementDialog(MovementTexts::of(Kind::Out), parent) { setObjectName(QStringLiteral("Ftjck1")); }

// ---------------------------------------------------------------- query

TFcxrk1::TFcxrk1(const MovementTexts &t, QWidget *parent) : QueryDialog([&t] {
    QueryConfig c;
    c.dataset = DM1->dataset(t.dataset);
    const Condition state = Condition::choice(QStringLiteral("审核"), QStringLiteral("shbj"),
                                              {QStringLiteral("全部"), auditmark::audited(), auditmark::unaudited()},
                                              [](Filter &f, int index, const QString &text) {
                                                  // Index 0 is 全部 and adds no condition; any other
                                                  // choice requires shbj to equal the chosen text.
                                                  if (index > 0) f.equals(QStringLiteral("shbj"), text);
                                              });
    c.conditions = {Condition::dateRange(QStringLiteral("日期从"), QStringLiteral("rq"), QStringLiteral("rq")), state,
                    Condition::like(QStringLiteral("类型"), QStringLiteral("lx"), QStringLiteral("lx"), true),
                    Condition::like(QStringLiteral("条码"), QStringLiteral("txm"), QStringLiteral("txm"), true),
                    Condition::like(QStringLiteral("品名规格"), QStringLiteral("ppgg"), QStringLiteral("ppgg"), true),
                    Condition::like(QStringLiteral("员工"), QStringLiteral("jsr"), QStringLiteral("jsr"), true)};
    return c;
}(), parent), m_mode(t.queryMode)
{
    setObjectName(QStringLiteral("Fcxrk1"));
}

void TFcxrk1::showEvent(QShowEvent *e)
{
    QueryDialog::showEvent(e);
    // Focus goes to the box named txm so that a scan can be typed at once; nothing happens when no
    // such child exists.
    if (QWidget *w = findChild<QWidget *>(QStringLiteral("txm"))) w->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- types

namespace {
CodeListConfig typeList(const MovementTexts &t)
{
    CodeListConfig c;
    c.title = t.word + QStringLiteral("类型设置");
    c.thing = QStringLiteral("类型");
    c.dataset = DM1->dataset(t.typeDataset);
    c.field = QStringLiteral("lx");
    c.columnTitle = t.word + QStringLiteral("类型");
    c.columnWidth = 260;
    const QString add = t.typeAdd;
    // The add dialog is created from the class name in typeAdd and started in add mode; when the
    // created object is not a RecordDialog, null is returned.
    c.makeAdd = [add](QWidget *parent) -> QDialog * {
        auto *d = qobject_cast<RecordDialog *>(screens::create(add, parent));
        if (d) d->startAdd();
        return d;
    };
    return c;
}

RecordConfig typeAdd(const MovementTexts &t)
{
    RecordConfig c;
    c.thing = QStringLiteral("类型");
    c.titleThing = t.word + QStringLiteral("类型");
    c.dataset = DM1->dataset(t.typeDataset);
    c.fields = {FieldSpec{QStringLiteral("lx"), t.word + QStringLiteral("类型"), QStringLiteral("lx")}};
    c.fixedSize = QSize(300, 120);
    return c;
}
}

TFrklx1::TFrklx1(QWidget *parent) : CodeList(typeList(MovementTexts::of(Kind::In)), parent) { setObjectName(QStringLiteral("Frklx1")); }
TFcklx1::TFcklx1(QWidget *parent) : CodeList(typeList(MovementTexts::of(Kind::Out)), parent) { setObjectName(QStringLiteral("Fcklx1")); }

TypeAddDialog::TypeAddDialog(const MovementTexts &t, QWidget *parent) : RecordDialog(typeAdd(t), parent)
{
    // The box's accessible name is the book's type caption, such as 入库类型.
    if (QWidget *w = box(QStringLiteral("lx"))) w->setAccessibleName(t.word + QStringLiteral("类型"));
}

bool TypeAddDialog::checkExtra()
{
    // A type made only of blanks counts as empty: it is refused, and focus goes back to the box.
    if (!boxText(QStringLiteral("lx")).trimmed().isEmpty()) return true;
    msg::info(this, QStringLiteral("类型不可为空！"));
    focusBox(box(QStringLiteral("lx")));
    return false;
}

TFtjrklx1::TFtjrklx1(QWidget *parent) : TypeAddDialog(MovementTexts::of(Kind::In), parent) { setObjectName(QStringLiteral("Ftjrklx1")); }
TFtjcklx1::TFtjcklx1(QWidget *parent) : TypeAddDialog(MovementTexts::of(Kind::Out), parent) { setObjectName(QStringLiteral("Ftjcklx1")); }
