#include "rkfx1.h"
#include "auditmark.h"
#include "chooser.h"
#include "dm1.h"
#include "frame.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "numberbox.h"
#include "printing.h"
#include "purchases.h"
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using movements::Kind;

const MovementTexts &MovementTexts::of(Kind kind)
{
    static const MovementTexts in{Kind::In, QStringLiteral("其他入库"), QStringLiteral("入库"), QStringLiteral("tjrk"),
                                  QStringLiteral("rkfx"), QStringLiteral("AQrkfx1"), QStringLiteral("AQrklx1"),
                                  QStringLiteral("TFrklx1"), QStringLiteral("TFtjrklx1")};
    static const MovementTexts out{Kind::Out, QStringLiteral("其他出库"), QStringLiteral("出库"), QStringLiteral("tjck"),
                                   QStringLiteral("ckfx"), QStringLiteral("AQckfx1"), QStringLiteral("AQcklx1"),
                                   QStringLiteral("TFcklx1"), QStringLiteral("TFtjcklx1")};
    return kind == Kind::In ? in : out;
}

namespace {
const QString kZero = QStringLiteral("0");

GridColumn tinted(GridColumn c)
{
    c.tint = moneyTint();
    return c;
}

movements::Line lineOf(const Dataset &row)
{
    return {QDate(), {}, {}, row.text(QStringLiteral("txm")), row.text(QStringLiteral("ppgg")), row.text(QStringLiteral("dw")),
            row.dec(QStringLiteral("jg")), row.dec(QStringLiteral("sl")), row.dec(QStringLiteral("je")), {}};
}

ListConfig listConfig(const MovementTexts &t)
{
    ListConfig c;
    c.print = printListWindow;
    c.title = t.title;
    c.dataset = DM1->dataset(t.dataset);
    GridColumn jg = gridColumn("jg", "单价", 70, ColumnKind::Number);
    jg.decimals = 2;
    c.columns = {gridColumn("shbj", "审核", 60, ColumnKind::Centred), gridColumn("rq", "日期", 80, ColumnKind::Centred),
                 gridColumn("txm", "条码", 110, ColumnKind::Centred), gridColumn("ppgg", "品名规格型号", 230),
                 gridColumn("dw", "单位", 40, ColumnKind::Centred), tinted(gridColumn("sl", "数量", 70, ColumnKind::Number)), jg,
                 tinted(gridColumn("je", "金额", 90, ColumnKind::Money)), gridColumn("lx", "类型", 150),
                 gridColumn("jsr", "经办人", 80), gridColumn("bz", "备注", 200)};
    c.tools = {{ListAction::Reverse, QStringLiteral("SB1"), QStringLiteral("取消审核")}, {ListAction::Add, QStringLiteral("SB2")},
               {ListAction::Change, QStringLiteral("SB3")}, {ListAction::Delete, QStringLiteral("SB4")},
               {ListAction::Query, QStringLiteral("SB5")}, {ListAction::Print, QStringLiteral("SB6")},
               {ListAction::Export, QStringLiteral("SB7")}, {ListAction::Close, QStringLiteral("SB8")}};
    c.legends = {{unauditedTint(), QStringLiteral("未审数据")}};
    c.panels = {QStringLiteral("总计"), QString(), kZero, QString(), kZero, QString(), QStringLiteral("默认显示当天数据")};
    c.panelWidths = {60, 20, 100, 20, 100, 20, 140};
    c.countPanel = -1;
    c.defaultFilter = todayFilter();
    c.deleteQuestion = QStringLiteral("确定要删除么？");
    // Un-audit takes the line's posting back: out of stock for a stock-in, into it for a stock-out.
    const Kind kind = t.kind;
    c.audit.reverse = [kind](Connection &db, const Dataset &row) {
        movements::post(db, kind, lineOf(row), -1);
        return Reversal::done();
    };
    c.size = QSize(1000, 520);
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
    setPanel(2, ListWindow::total(*dataset(), QStringLiteral("sl")).toPlain());
    setPanel(4, ListWindow::total(*dataset(), QStringLiteral("je")).toPlain());
}

void MovementList::onAdd()
{
    std::unique_ptr<QWidget> w(screens::create(m_t.kind == Kind::In ? QStringLiteral("TFtjrk1") : QStringLiteral("TFtjck1"), this));
    auto *d = qobject_cast<MovementDialog *>(w.get());
    if (!d) return;
    d->startAdd();
    d->exec();
}

void MovementList::onChange()
{
    if (!requireRecord(config().nothingToChange)) return;
    if (currentIsAudited()) {
        msg::warning(this, config().audit.auditedNoChange);
        return;
    }
    std::unique_ptr<QWidget> w(screens::create(m_t.kind == Kind::In ? QStringLiteral("TFtjrk1") : QStringLiteral("TFtjck1"), this));
    auto *d = qobject_cast<MovementDialog *>(w.get());
    if (!d) return;
    d->startChange();
    d->exec();
}

QueryDialog *MovementList::makeQuery() { return new TFcxrk1(m_t, this); }

TFrkfx1::TFrkfx1(QWidget *parent) : MovementList(MovementTexts::of(Kind::In), parent) { setObjectName(QStringLiteral("Frkfx1")); }
TFckfx1::TFckfx1(QWidget *parent) : MovementList(MovementTexts::of(Kind::Out), parent) { setObjectName(QStringLiteral("Fckfx1")); }

// ---------------------------------------------------------------- line dialog

MovementDialog::MovementDialog(const MovementTexts &t, QWidget *parent) : QDialog(parent), m_t(t)
{
    auto *outer = new QVBoxLayout(this);
    m_st1 = new QLabel(QStringLiteral("新增"), this);
    m_st1->setObjectName(QStringLiteral("ST1"));
    m_st1->hide();
    auto *g = new QGridLayout;
    int row = 0;
    auto line = [&](const QString &caption, QWidget *w) {
        w->setAccessibleName(caption);
        auto *l = new QLabel(caption, this);
        l->setBuddy(w);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(l, row, 0);
        auto *cell = new QHBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(w, 1);
        g->addLayout(cell, row++, 1);
        return cell;
    };
    auto edit = [this](const char *name, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        e->setMinimumWidth(220);
        return e;
    };
    auto chooserButton = [this](QHBoxLayout *cell, const QString &hint, void (MovementDialog::*fn)()) {
        auto *b = new QToolButton(this);
        b->setText(QStringLiteral("…"));
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        b->setFocusPolicy(Qt::NoFocus);
        cell->addWidget(b);
        connect(b, &QToolButton::clicked, this, fn);
    };

    m_rq = new QDateEdit(QDate::currentDate(), this);
    m_rq->setObjectName(QStringLiteral("rq"));
    m_rq->setCalendarPopup(true);
    m_rq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    line(QStringLiteral("日期"), m_rq);
    m_lx = edit("lx", true);
    chooserButton(line(t.word + QStringLiteral("类型"), m_lx), QStringLiteral("选择类型"), &MovementDialog::chooseType);
    m_jsr = edit("jsr", true);
    chooserButton(line(QStringLiteral("经办人"), m_jsr), QStringLiteral("选择经办人"), &MovementDialog::chooseHandler);
    m_txm = edit("txm", false);
    chooserButton(line(QStringLiteral("条码"), m_txm), QStringLiteral("选择商品"), &MovementDialog::chooseGoods);
    m_ppgg = edit("ppgg", true);
    line(QStringLiteral("品名规格"), m_ppgg);
    m_jg = edit("jg", false);
    numbers::makeDecimalBox(m_jg);
    numbers::zeroWhenEmptied(m_jg);
    line(t.word + QStringLiteral("单价"), m_jg);
    m_sl = edit("sl", false);
    numbers::makeDecimalBox(m_sl); // a stock movement is never negative
    numbers::zeroWhenEmptied(m_sl);
    QHBoxLayout *slCell = line(t.word + QStringLiteral("数量"), m_sl);
    m_dw = edit("dw", true);
    m_dw->setAccessibleName(QStringLiteral("单位"));
    m_dw->setMinimumWidth(50);
    m_dw->setMaximumWidth(70);
    slCell->addWidget(m_dw);
    m_je = edit("je", true);
    line(t.word + QStringLiteral("金额"), m_je);
    m_bz = edit("bz", false);
    line(QStringLiteral("备注"), m_bz);
    outer->addLayout(g);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setObjectName(QStringLiteral("BitBtn1"));
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_close->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    outer->addLayout(buttons);
    QWidget *order[] = {m_rq, m_lx, m_jsr, m_txm, m_ppgg, m_jg, m_sl, m_dw, m_je, m_bz, m_save, m_close};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    // Enter moves on, opens a chooser while its box is empty, and saves from the remark.
    keys::EnterNavigator *nav = keys::installDialogKeys(this, m_bz, m_save, m_close);
    nav->callOn(m_lx, [this] { m_lx->text().isEmpty() ? chooseType() : focusBox(m_jsr); });
    nav->callOn(m_jsr, [this] { m_jsr->text().isEmpty() ? chooseHandler() : focusBox(m_txm); });
    for (QLineEdit *e : {m_txm, m_ppgg})
        nav->callOn(e, [this] { m_ppgg->text().isEmpty() ? chooseGoods() : focusBox(m_jg); });
    for (QLineEdit *e : {m_sl, m_dw, m_je}) nav->callOn(e, [this] { focusBox(m_bz); });

    connect(m_txm, &QLineEdit::textChanged, this, [this] { lookUpBarcode(); });
    connect(m_jg, &QLineEdit::textChanged, this, [this] { recompute(); });
    connect(m_sl, &QLineEdit::textChanged, this, [this] { recompute(); });
    for (QLineEdit *e : {m_lx, m_jsr, m_txm}) e->installEventFilter(this);
    startAdd();
}

QLineEdit *MovementDialog::box(const char *name) const { return findChild<QLineEdit *>(QLatin1String(name)); }
bool MovementDialog::adding() const { return m_st1->text() == QStringLiteral("新增"); }

void MovementDialog::startAdd()
{
    m_st1->setText(QStringLiteral("新增"));
    setWindowTitle(QStringLiteral("新增") + m_t.title);
    m_lookup = false;
    m_rq->setDate(QDate::currentDate());
    for (QLineEdit *e : {m_lx, m_jsr, m_txm, m_ppgg, m_dw, m_bz}) e->clear();
    for (QLineEdit *e : {m_jg, m_sl, m_je}) e->setText(kZero);
    m_lookup = true;
}

void MovementDialog::startChange()
{
    m_st1->setText(QStringLiteral("修改"));
    setWindowTitle(QStringLiteral("修改") + m_t.title);
    const Dataset *ds = DM1->dataset(m_t.dataset);
    m_lookup = false;
    guarded([&] {
        m_rq->setDate(QDate::fromString(ds->text(QStringLiteral("rq")), QStringLiteral("yyyy-MM-dd")));
        for (QLineEdit *e : {m_lx, m_jsr, m_txm, m_ppgg, m_dw, m_bz}) e->setText(ds->text(e->objectName()));
        for (QLineEdit *e : {m_jg, m_sl, m_je}) e->setText(ds->dec(e->objectName()).toPlain());
    });
}

void MovementDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    focusBox(adding() ? m_lx : m_txm);
}

bool MovementDialog::eventFilter(QObject *obj, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (obj == m_lx) chooseType();
        else if (obj == m_jsr) chooseHandler();
        else if (obj == m_txm) chooseGoods();
    } else if (e->type() == QEvent::FocusIn && obj == m_txm) {
        m_lookup = true; // typing a barcode looks it up again
    }
    return QDialog::eventFilter(obj, e);
}

void MovementDialog::focusBox(QWidget *w)
{
    w->setFocus(Qt::OtherFocusReason);
    if (auto *e = qobject_cast<QLineEdit *>(w)) e->selectAll();
}

void MovementDialog::lookUpBarcode()
{
    if (!m_lookup) return;
    std::optional<movements::Goods> found;
    if (!guarded([&] { found = movements::goodsByBarcode(DM1->ADOC1, m_txm->text()); })) return;
    m_ppgg->setText(found ? found->ppgg : QString());
    m_dw->setText(found ? found->dw : QString());
    m_jg->setText(found ? found->kcjg.toPlain() : kZero);
}

void MovementDialog::recompute()
{
    const auto price = Decimal::parse(m_jg->text()), quantity = Decimal::parse(m_sl->text());
    const auto amount = price && quantity ? purchases::amount(*price, *quantity) : std::nullopt;
    m_je->setText(amount ? amount->toFixed(2) : kZero);
}

void MovementDialog::choose(const QString &screen, const std::function<void(const Dataset &)> &fill, bool goods)
{
    std::unique_ptr<QWidget> w(screens::create(screen, this));
    if (auto *c = qobject_cast<Chooser *>(w.get())) {
        c->setMode(m_t.mode, this);
        if (goods) {
            // The unit cost is shown, the purchase price is not.
            const int jj = c->model()->columnOf(QStringLiteral("jj")), kcjg = c->model()->columnOf(QStringLiteral("kcjg"));
            if (jj >= 0) c->grid()->setColumnHidden(jj, true);
            if (kcjg >= 0) c->grid()->setColumnHidden(kcjg, false);
        }
        c->onChosen(fill);
        c->exec();
    } else if (auto *l = qobject_cast<CodeList *>(w.get())) {
        l->setMode(m_t.mode, this);
        l->onChosen(fill);
        l->exec();
    }
}

void MovementDialog::chooseType()
{
    choose(m_t.typeList, [this](const Dataset &row) { m_lx->setText(row.text(QStringLiteral("lx"))); });
}

void MovementDialog::chooseHandler()
{
    choose(QStringLiteral("TFyg2"), [this](const Dataset &row) { m_jsr->setText(row.text(QStringLiteral("xm"))); });
}

void MovementDialog::chooseGoods()
{
    m_lookup = false; // the choice fills the barcode without looking it up
    choose(QStringLiteral("TFsp2"), [this](const Dataset &row) {
        m_txm->setText(row.text(QStringLiteral("txm")));
        m_ppgg->setText(row.text(QStringLiteral("ppgg")));
        m_dw->setText(row.text(QStringLiteral("dw")));
        m_jg->setText(row.dec(QStringLiteral("kcjg")).toPlain());
    }, true);
    // The look-up stays off until the focus next enters the barcode box.
}

bool MovementDialog::refuse(const QString &text, QWidget *focus)
{
    msg::info(this, text);
    focusBox(focus);
    return false;
}

bool MovementDialog::save()
{
    if (m_sl->text() == u".") m_sl->setText(kZero);
    const bool priceRounded = numbers::roundBox(m_jg, 2);
    const bool quantityRounded = numbers::roundBox(m_sl, 2);
    if (priceRounded || quantityRounded) recompute();
    numbers::roundBox(m_je, 2);

    if (m_lx->text().trimmed().isEmpty()) return refuse(m_t.word + QStringLiteral("类型不可为空！"), m_lx);
    if (m_jsr->text().trimmed().isEmpty()) return refuse(QStringLiteral("经办人不可为空！"), m_jsr);
    if (m_ppgg->text().trimmed().isEmpty()) return refuse(QStringLiteral("商品不可为空！"), m_txm);
    const auto price = Decimal::parse(m_jg->text());
    if (!price || *price > purchases::largest()) return refuse(m_t.word + QStringLiteral("单价输入有误！"), m_jg);
    const auto quantity = Decimal::parse(m_sl->text());
    if (!quantity || *quantity > purchases::largest() || *quantity < Decimal())
        return refuse(m_t.word + QStringLiteral("数量输入有误！"), m_sl);
    if (quantity->isZero()) return refuse(QStringLiteral("数量不可为0！"), m_sl);
    const auto amount = purchases::amount(*price, *quantity);
    if (!amount) return refuse(m_t.word + QStringLiteral("金额超出范围！"), m_sl);

    const movements::Line line{m_rq->date(), m_lx->text().trimmed(), m_jsr->text().trimmed(), m_txm->text().trimmed(),
                               m_ppgg->text().trimmed(), m_dw->text().trimmed(), *price, *quantity, *amount,
                               m_bz->text().trimmed()};
    const bool add = adding();
    Dataset *ds = DM1->dataset(m_t.dataset);
    // The row, then its stock posting: one transaction, so a failure leaves neither.
    bool stored = false;
    const bool written = guarded([&] {
        if (add && !ds->isOpen()) {
            movements::add(ds->connection(), m_t.kind, line); // no list to show the row
            return;
        }
        try {
            Connection::Transaction t(ds->connection());
            if (add) ds->append();
            else ds->edit();
            ds->setValue(QStringLiteral("shbj"), auditmark::audited());
            ds->setValue(QStringLiteral("rq"), line.rq.toString(QStringLiteral("yyyy-MM-dd")));
            ds->setValue(QStringLiteral("lx"), line.lx);
            ds->setValue(QStringLiteral("jsr"), line.jsr);
            ds->setValue(QStringLiteral("txm"), line.txm);
            ds->setValue(QStringLiteral("ppgg"), line.ppgg);
            ds->setValue(QStringLiteral("dw"), line.dw);
            ds->setValue(QStringLiteral("jg"), QVariant::fromValue(line.jg));
            ds->setValue(QStringLiteral("sl"), QVariant::fromValue(line.sl));
            ds->setValue(QStringLiteral("je"), QVariant::fromValue(line.je));
            ds->setValue(QStringLiteral("bz"), line.bz);
            ds->post();
            stored = true;
            movements::post(ds->connection(), m_t.kind, line, +1);
            t.commit();
        } catch (...) {
            ds->cancel();
            if (stored) ds->open(); // the list showed a row the file does not hold
            throw;
        }
    });
    if (!written) return false; // the boxes keep what was typed
    if (auto *list = qobject_cast<ListWindow *>(parentWidget())) list->refreshStatus();
    Q_EMIT saved();
    if (add) clearAfterAdd();
    else accept();
    return true;
}

void MovementDialog::clearAfterAdd()
{
    m_lookup = false;
    for (QLineEdit *e : {m_txm, m_ppgg, m_dw, m_bz}) e->clear();
    for (QLineEdit *e : {m_jg, m_sl, m_je}) e->setText(kZero);
    m_lookup = true;
    focusBox(m_txm);
}

TFtjrk1::TFtjrk1(QWidget *parent) : MovementDialog(MovementTexts::of(Kind::In), parent) { setObjectName(QStringLiteral("Ftjrk1")); }
TFtjck1::TFtjck1(QWidget *parent) : MovementDialog(MovementTexts::of(Kind::Out), parent) { setObjectName(QStringLiteral("Ftjck1")); }

// ---------------------------------------------------------------- query

TFcxrk1::TFcxrk1(const MovementTexts &t, QWidget *parent) : QueryDialog([&t] {
    QueryConfig c;
    c.dataset = DM1->dataset(t.dataset);
    const Condition state = Condition::choice(QStringLiteral("审核"), QStringLiteral("shbj"),
                                              {QStringLiteral("全部"), auditmark::audited(), auditmark::unaudited()},
                                              [](Filter &f, int index, const QString &text) {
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
    if (QWidget *w = box(QStringLiteral("lx"))) w->setAccessibleName(t.word + QStringLiteral("类型"));
}

bool TypeAddDialog::checkExtra()
{
    if (!boxText(QStringLiteral("lx")).trimmed().isEmpty()) return true;
    msg::info(this, QStringLiteral("类型不可为空！"));
    focusBox(box(QStringLiteral("lx")));
    return false;
}

TFtjrklx1::TFtjrklx1(QWidget *parent) : TypeAddDialog(MovementTexts::of(Kind::In), parent) { setObjectName(QStringLiteral("Ftjrklx1")); }
TFtjcklx1::TFtjcklx1(QWidget *parent) : TypeAddDialog(MovementTexts::of(Kind::Out), parent) { setObjectName(QStringLiteral("Ftjcklx1")); }
