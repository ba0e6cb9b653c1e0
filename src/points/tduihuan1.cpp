/*
 * Lets a member spend points on gifts through three parts that share the exchange dataset
 * AQduihuan1. The list shows and totals exchanges, reverses them through points::reverse, and
 * opens the dialog modally for adding or changing. The dialog keeps its state in two hidden
 * labels, the mode in ST1 and the gift lookup mode in SAO. Typing a card number or a barcode looks
 * up the member or gift at once, and the points follow quantity × points per unit. Saving goes
 * through points::save, which checks the stored balance again. After reversing or saving, the gift
 * dataset AQzp1 and AQkh1 are reloaded if they are open.
 */
#include "tduihuan1.h"
#include "auditmark.h"
#include "chooser.h"
#include "dates.h"
#include "dm1.h"
#include "exchange.h"
#include "frame.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "numberbox.h"
#include "printing.h"
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
// Screens showing members or gifts see the points and stock an exchange changed.
void refreshOpen(std::initializer_list<Dataset *> sets)
{
    // Only datasets that are already open are reopened, and closed ones stay closed.
    for (Dataset *ds : sets)
        if (ds->isOpen()) guarded([ds] { ds->open(); });
}
// Fixed at two decimals, so 37.5 shows as "37.50".
QString plain2(Decimal d) { return d.toFixed(2); }
}

// ---------------------------------------------------------------- exchange list

TFduihuan1::TFduihuan1(QWidget *parent) : ListWindow([] {
    ListConfig c;
    // The configuration is built by a lambda that is called at once, because the ListWindow base
    // needs it before this constructor's body runs.
    c.print = printListWindow;
    c.title = QStringLiteral("积分兑换赠品");
    c.thing = QString();
    c.dataset = DM1->AQduihuan1;
    auto tinted = [](GridColumn g) {
        g.tint = moneyTint();
        return g;
    };
    c.columns = {gridColumn("shbj", "审核", 60, ColumnKind::Centred), gridColumn("rq", "日期", 90),
                 gridColumn("txm", "条码", 100, ColumnKind::Centred), gridColumn("ppgg", "品名规格型号", 180),
                 gridColumn("dw", "单位", 50, ColumnKind::Centred),   tinted(gridColumn("sl", "数量", 70, ColumnKind::Number)),
                 gridColumn("jfjs", "扣分基数", 70, ColumnKind::Number), tinted(gridColumn("bcjf", "本次扣分", 80, ColumnKind::Number)),
                 gridColumn("hybm", "会员卡号", 90),                  gridColumn("hymc", "会员姓名", 80),
                 gridColumn("jsr", "经办人", 70),                     gridColumn("bz", "备注", 140)};
    c.tools = {{ListAction::Reverse, QStringLiteral("SB33")}, {ListAction::Add, QStringLiteral("SB44")},
               {ListAction::Change, QStringLiteral("SB55")}, {ListAction::Delete, QStringLiteral("SB66")},
               {ListAction::Query, QStringLiteral("SB77")}, {ListAction::Print, QStringLiteral("SB88")},
               {ListAction::Export, QStringLiteral("SB99")}, {ListAction::Close, QStringLiteral("SB100")}};
    // Panels 2 and 4 start empty; refreshStatus fills them with the total quantity and the total
    // points deducted.
    c.panels = {QStringLiteral("总计"), QString(), QString(), QString(), QString(), QString(), QStringLiteral("默认显示当天兑换")};
    c.panelWidths = {60, 20, 100, 20, 100, 20, 140};
    c.countPanel = -1;
    // Only today's exchanges are shown until a query replaces the filter, as the last panel says.
    c.defaultFilter = todayFilter();
    c.deleteQuestion = QStringLiteral("确定要删除么？");
    // Points and stock go back; a gift deleted meanwhile comes back at no cost.
    c.audit.reverse = [](Connection &db, const Dataset &row) {
        switch (points::reverse(db, row.integer(QStringLiteral("id")))) {
        case points::Reversed::Reversed: return Reversal::done();
        case points::Reversed::AlreadyReversed: return Reversal::already();
        case points::Reversed::MemberMissing: return Reversal::refused(QStringLiteral("会员资料不存在，不可反审！"));
        // NoExchange leaves the switch and falls to Reversal::nothing(), so a row whose exchange
        // has gone reports nothing done.
        case points::Reversed::NoExchange: break;
        }
        return Reversal::nothing();
    };
    // Reversing gives back points and stock, so the gift list and AQkh1 reload to show the new
    // figures.
    c.audit.afterReverse = [] { refreshOpen({DM1->AQzp1, DM1->AQkh1}); };
    c.size = QSize(1100, 520);
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fduihuan1"));
    addMenuSeparator();
    // The menu entry runs the same Reverse action as the SB33 tool button.
    addMenuEntry(QStringLiteral("反审"), [this] { run(ListAction::Reverse); });
}

void TFduihuan1::refreshStatus()
{
    // The totals are taken from whatever rows the dataset holds, so they follow the current
    // filter.
    setPanel(2, totalText(*dataset(), QStringLiteral("sl")));
    setPanel(4, totalText(*dataset(), QStringLiteral("bcjf")));
}

void TFduihuan1::onAdd() { runDialog(true); }

void TFduihuan1::onChange()
{
    if (!requireRecord(config().nothingToChange)) return;
    // Only an unaudited (reversed) exchange may be changed; points::save refuses an audited one as
    // well, in case it was audited after the dialog opened.
    if (currentIsAudited()) {
        msg::warning(this, config().audit.auditedNoChange);
        return;
    }
    runDialog(false);
}

void TFduihuan1::runDialog(bool adding)
{
    // The dialog lives on the stack and exec() blocks, so the saved connection ends when the
    // dialog is destroyed.
    TFtjdui1 d(this);
    if (adding) d.startAdd();
    else d.startChange();
    // Add mode keeps the dialog open for several saves, so the list reloads and re-totals after
    // each one rather than once at the end.
    connect(&d, &TFtjdui1::saved, this, [this] {
        refreshOpen({dataset()});
        refreshStatus();
    });
    d.exec();
}

QueryDialog *TFduihuan1::makeQuery() { return new TFcxdui1(this); }

// ---------------------------------------------------------------- exchange dialog

TFtjdui1::TFtjdui1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Ftjdui1"));
    // ST1 and SAO are never shown; their text is the dialog's state, which mode() and lookupMode()
    // read back.
    ST1 = new QLabel(this);
    ST1->setObjectName(QStringLiteral("ST1"));
    ST1->hide();
    SAO = new QLabel(QStringLiteral("sao"), this);
    SAO->setObjectName(QStringLiteral("SAO"));
    SAO->hide();
    m_rq = new QDateEdit(this);
    m_rq->setObjectName(QStringLiteral("rq"));
    m_rq->setAccessibleName(QStringLiteral("日期"));
    m_rq->setCalendarPopup(true);
    m_rq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto line = [this](const char *name, const char *caption, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(QString::fromUtf8(caption));
        // Read-only boxes are filled only by lookups, choosers or the points calculation.
        e->setReadOnly(readOnly);
        if (readOnly) e->setToolTip(QString::fromUtf8(caption));
        return e;
    };
    Edit1 = line("Edit1", "会员卡号", false);
    Edit2 = line("Edit2", "会员姓名", true);
    Edit11 = line("Edit11", "会员积分", true);
    Edit3 = line("Edit3", "经办人", true);
    Edit4 = line("Edit4", "条码", false);
    Edit5 = line("Edit5", "品名规格", true);
    Edit7 = line("Edit7", "扣分基数", true);
    Edit8 = line("Edit8", "兑换数量", false);
    Edit6 = line("Edit6", "计量单位", true);
    Edit9 = line("Edit9", "本次扣分", true);
    Edit10 = line("Edit10", "备注", false);
    // Only the quantity box takes typed numbers; points per unit comes from the gift.
    numbers::makeDecimalBox(Edit8);
    for (QLineEdit *e : {Edit7, Edit8, Edit9, Edit11}) e->setAlignment(Qt::AlignRight);
    auto chooser = [this](const char *hint, auto fn) {
        auto *b = new QToolButton(this);
        b->setText(QStringLiteral("…"));
        b->setToolTip(QString::fromUtf8(hint));
        b->setAccessibleName(QString::fromUtf8(hint));
        // Choosers are left out of focus so Tab and Enter never stop on them; they are reached by
        // click, by Enter in an empty box or by double-click.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, fn);
        return b;
    };
    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("关闭"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // With autoDefault off, Enter never presses Save or Close by itself; the key navigator decides
    // what Enter does.
    for (auto *b : {BitBtn1, BitBtn2}) b->setAutoDefault(false);

    auto *g = new QGridLayout(this);
    auto label = [this](const char *t) { return new QLabel(QString::fromUtf8(t), this); };
    int r = 0;
    g->addWidget(label("日期"), r, 0);
    g->addWidget(m_rq, r, 1);
    g->addWidget(label("会员积分"), r, 2);
    g->addWidget(Edit11, r, 3);
    ++r;
    g->addWidget(label("会员卡号"), r, 0);
    g->addWidget(Edit1, r, 1);
    auto *member = new QHBoxLayout;
    member->addWidget(Edit2);
    member->addWidget(chooser("选择会员", [this] { chooseMember(); }));
    g->addLayout(member, r, 2, 1, 2);
    ++r;
    g->addWidget(label("经办人"), r, 0);
    auto *emp = new QHBoxLayout;
    emp->addWidget(Edit3);
    emp->addWidget(chooser("选择经办人", [this] { chooseEmployee(); }));
    g->addLayout(emp, r, 1);
    ++r;
    g->addWidget(label("条码"), r, 0);
    auto *code = new QHBoxLayout;
    code->addWidget(Edit4);
    code->addWidget(chooser("选择增品", [this] { chooseGift(); }));
    g->addLayout(code, r, 1);
    g->addWidget(label("品名规格"), r, 2);
    g->addWidget(Edit5, r, 3);
    ++r;
    g->addWidget(label("扣分基数"), r, 0);
    g->addWidget(Edit7, r, 1);
    g->addWidget(label("兑换数量"), r, 2);
    auto *qty = new QHBoxLayout;
    qty->addWidget(Edit8);
    qty->addWidget(Edit6);
    Edit6->setMaximumWidth(50);
    g->addLayout(qty, r, 3);
    ++r;
    g->addWidget(label("本次扣分"), r, 0);
    g->addWidget(Edit9, r, 1);
    ++r;
    g->addWidget(label("备注"), r, 0);
    g->addWidget(Edit10, r, 1, 1, 3);
    ++r;
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    g->addLayout(buttons, r, 0, 1, 4);

    QWidget *order[] = {m_rq, Edit1, Edit2, Edit11, Edit3, Edit4, Edit5, Edit7, Edit8, Edit6, Edit9, Edit10};
    // Each pair of consecutive widgets in order is chained, so Tab walks the boxes from the date
    // down to the remark.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // Enter in Edit10 and the two buttons are handled by installDialogKeys; the callOn entries
    // below override Enter box by box.
    keys::EnterNavigator *nav = keys::installDialogKeys(this, Edit10, BitBtn1, BitBtn2);
    // Enter on the member boxes opens the member chooser while no member is found (the name is
    // empty); otherwise it moves on to the employee.
    auto memberEnter = [this] {
        if (Edit2->text().isEmpty()) chooseMember();
        else Edit3->setFocus();
    };
    nav->callOn(Edit1, memberEnter);
    nav->callOn(Edit2, memberEnter);
    nav->callOn(Edit11, [this] { Edit3->setFocus(); });
    nav->callOn(Edit3, [this] {
        if (Edit3->text().trimmed().isEmpty()) chooseEmployee();
        else Edit4->setFocus();
    });
    // Enter on the barcode or the gift name opens the gift chooser while no gift is found;
    // otherwise it goes to the quantity.
    auto giftEnter = [this] {
        if (Edit5->text().isEmpty()) chooseGift();
        else Edit8->setFocus();
    };
    nav->callOn(Edit4, giftEnter);
    nav->callOn(Edit5, giftEnter);
    nav->callOn(Edit8, [this] { Edit10->setFocus(); });
    nav->callOn(Edit6, [this] { Edit10->setFocus(); });
    // These three boxes get the dialog's eventFilter for double-click choosing; Edit4 also for its
    // focus reset.
    for (QLineEdit *e : {Edit1, Edit3, Edit4}) e->installEventFilter(this);

    // Each keystroke in the card number looks the member up again; an unmatched number clears the
    // name and shows 0 points.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { lookUpMember(); });
    connect(Edit4, &QLineEdit::textChanged, this, [this] {
        // In "xuan" mode the barcode is written by the chooser or by startChange together with the
        // gift details, so it is not looked up again.
        if (lookupMode() == QStringLiteral("sao")) lookUpGift();
    });
    connect(Edit8, &QLineEdit::textChanged, this, [this] {
        // Setting "0" fires textChanged again with "0", and that second call does the recompute.
        if (Edit8->text().isEmpty()) Edit8->setText(QStringLiteral("0")); // comes back here
        else recomputePoints();
    });
    // The points follow the points per unit as well, so another gift chosen after the quantity
    // never leaves the points of the first one.
    connect(Edit7, &QLineEdit::textChanged, this, [this] { recomputePoints(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { save(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // A new dialog starts in add mode; runDialog switches it to change mode when needed.
    startAdd();
}

QString TFtjdui1::mode() const { return ST1->text(); }
QString TFtjdui1::lookupMode() const { return SAO->text(); }

QLineEdit *TFtjdui1::box(const char *name) const { return findChild<QLineEdit *>(QLatin1String(name)); }

void TFtjdui1::startAdd()
{
    ST1->setText(QStringLiteral("新增"));
    setWindowTitle(QStringLiteral("新增兑换赠品"));
    // SAO is set to "sao" before the boxes are cleared, so clearing Edit4 looks up an empty
    // barcode and clears the gift fields it owns.
    SAO->setText(QStringLiteral("sao"));
    m_id = 0;
    m_rq->setDate(QDate::currentDate());
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit10}) e->clear();
    // Edit9 is set after Edit7 and Edit8, whose changes recompute it, so it ends as "0". Edit11
    // likewise overrides what lookUpMember wrote when Edit1 was cleared.
    for (QLineEdit *e : {Edit7, Edit8, Edit9, Edit11}) e->setText(QStringLiteral("0"));
}

void TFtjdui1::startChange()
{
    // Reads the list's current row; onChange has already made sure there is one and that it is not
    // audited.
    const Dataset *ds = DM1->AQduihuan1;
    ST1->setText(QStringLiteral("修改"));
    setWindowTitle(QStringLiteral("修改兑换赠品"));
    // "xuan" before Edit4 is set keeps the row's own gift name, unit and points per unit instead
    // of a lookup by barcode.
    SAO->setText(QStringLiteral("xuan"));
    m_id = ds->integer(QStringLiteral("id"));
    m_rq->setDate(QDate::fromString(ds->text(QStringLiteral("rq")), QStringLiteral("yyyy-MM-dd")));
    // This triggers lookUpMember, so the name and Edit11 show the member's stored points now, not
    // values from the row.
    Edit1->setText(ds->text(QStringLiteral("hybm")));
    Edit3->setText(ds->text(QStringLiteral("jsr")));
    Edit4->setText(ds->text(QStringLiteral("txm")));
    Edit5->setText(ds->text(QStringLiteral("ppgg")));
    Edit6->setText(ds->text(QStringLiteral("dw")));
    Edit7->setText(ds->dec(QStringLiteral("jfjs")).toPlain());
    Edit8->setText(ds->dec(QStringLiteral("sl")).toPlain());
    // Set last, so the stored points deducted replace the figure recomputed when Edit7 and Edit8
    // were filled.
    Edit9->setText(ds->dec(QStringLiteral("bcjf")).toPlain());
    Edit10->setText(ds->text(QStringLiteral("bz")));
}

void TFtjdui1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Edit1->setFocus();
}

bool TFtjdui1::eventFilter(QObject *obj, QEvent *ev)
{
    // Double-click opens the chooser of that box and consumes the event; on other filtered objects
    // it passes through.
    if (ev->type() == QEvent::MouseButtonDblClick) {
        if (obj == Edit1) chooseMember();
        else if (obj == Edit3) chooseEmployee();
        else if (obj == Edit4) chooseGift();
        else return QDialog::eventFilter(obj, ev);
        return true;
    }
    // Entering the barcode box returns to the look-up by barcode.
    if (ev->type() == QEvent::FocusIn && obj == Edit4) SAO->setText(QStringLiteral("sao"));
    return QDialog::eventFilter(obj, ev);
}

void TFtjdui1::lookUpMember()
{
    points::Balance b;
    // If guarded does not complete the lookup, b keeps found = false and the member shows as not
    // found.
    guarded([&] { b = points::member(DM1->ADOC1, Edit1->text()); });
    Edit2->setText(b.found ? b.mc : QString());
    // An empty Edit2 is what save refuses as "会员不可为空！".
    Edit11->setText(b.found ? b.zjf.toPlain() : QStringLiteral("0"));
}

void TFtjdui1::lookUpGift()
{
    points::Gift g;
    // giftByBarcode finds a gift only when exactly one gift has that barcode, so a shared barcode
    // such as "无" leaves the gift empty and the chooser must be used.
    guarded([&] { g = points::giftByBarcode(DM1->ADOC1, Edit4->text()); });
    Edit5->setText(g.found ? g.ppgg : QString());
    Edit6->setText(g.found ? g.dw : QString());
    // Writing Edit7 recomputes the points deducted through its textChanged connection.
    Edit7->setText(g.found ? g.jfjs.toPlain() : QStringLiteral("0"));
}

void TFtjdui1::recomputePoints()
{
    // Figures too large for a product show no points; saving then refuses them.
    try {
        // For example, quantity 3 and 12.5 points per unit give 37.50.
        Edit9->setText(plain2(points::pointsFor(Decimal::parseOr(Edit8->text()), Decimal::parseOr(Edit7->text()))));
    } catch (const DecimalOverflow &) {
        Edit9->clear();
    }
}


void TFtjdui1::chooseMember()
{
    // Only the card number is written; its textChanged runs lookUpMember, which fills the name and
    // points from stored data.
    openChooser(this, screen::MemberChooser, QStringLiteral("tjdui"), [this](const Dataset &m) {
        Edit1->setText(m.text(QStringLiteral("bm")));
        Edit3->setFocus();
    });
}

void TFtjdui1::chooseEmployee()
{
    openChooser(this, screen::EmployeeChooser, QStringLiteral("tjdui"), [this](const Dataset &e) {
        Edit3->setText(e.text(QStringLiteral("xm")));
        Edit4->setFocus();
    });
}

void TFtjdui1::chooseGift()
{
    SAO->setText(QStringLiteral("xuan"));
    // The chosen gift is written as chosen, not looked up again by barcode: gifts may share one.
    bool chosen = false;
    // chosen is read after openChooser returns, so the focus move below happens only when the
    // callback has run by then.
    openChooser(this, screen::GiftChooser, QStringLiteral("tjdui"), [this, &chosen](const Dataset &g) {
        Edit4->setText(g.text(QStringLiteral("txm")));
        Edit5->setText(g.text(QStringLiteral("ppgg")));
        Edit6->setText(g.text(QStringLiteral("dw")));
        // Writing Edit7 recomputes the points for the quantity already typed.
        Edit7->setText(g.dec(QStringLiteral("jfjs")).toPlain());
        chosen = true;
    });
    // Back to "sao" after the callback, so the barcode box again looks up typed barcodes.
    SAO->setText(QStringLiteral("sao"));
    if (chosen) {
        Edit8->setFocus();
        // The whole quantity is selected so typing replaces it.
        Edit8->selectAll();
    }
}

void TFtjdui1::refuse(const QString &text, QWidget *focus)
{
    msg::info(this, text);
    focus->setFocus();
}

bool TFtjdui1::save()
{
    // Rounding happens first, so the range check, the parse and the points all use two-decimal
    // values.
    for (QLineEdit *e : {Edit7, Edit8, Edit9}) numbers::roundBox(e, 2);
    if (!numbers::checkRange({Edit8, Edit7})) return false;
    const auto sl = Decimal::parse(Edit8->text());
    if (!sl) {
        refuse(QStringLiteral("“") + Edit8->text() + QStringLiteral("”不是有效的数量！"), Edit8);
        return false;
    }
    const Decimal jfjs = Decimal::parseOr(Edit7->text());
    // The points are recomputed here rather than read from Edit9, which may be empty after an
    // overflow or hold a stored figure in change mode.
    const Decimal bcjf = points::pointsFor(*sl, jfjs);
    Edit9->setText(plain2(bcjf));
    if (Edit2->text().isEmpty()) {
        refuse(QStringLiteral("会员不可为空！"), Edit1);
        return false;
    }
    // This first check is against the balance on screen; points::save checks again against the
    // stored points inside its transaction.
    if (bcjf > Decimal::parseOr(Edit11->text())) {
        refuse(QStringLiteral("积分不够，不可兑换！"), Edit1);
        return false;
    }
    if (Edit3->text().trimmed().isEmpty()) {
        refuse(QStringLiteral("经办人不可为空！"), Edit3);
        return false;
    }
    if (Edit5->text().isEmpty()) {
        refuse(QStringLiteral("品名规格型号不可为空！"), Edit5);
        return false;
    }
    // Quantity zero is tested after the other fields, so the messages come in the order of the
    // boxes.
    if (*sl == Decimal()) {
        refuse(QStringLiteral("数量不可为0！"), Edit8);
        return false;
    }
    // The braces follow the field order of points::Exchange (rq, hybm, hymc, jsr, txm, ppgg, dw,
    // bz, jfjs, sl); swapping two boxes here would store them in the wrong columns.
    const points::Exchange e{dates::iso(m_rq->date()), Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text(),
                             Edit5->text(), Edit6->text(), Edit10->text(), jfjs, *sl};
    points::SaveResult r;
    // m_id is 0 in add mode, which makes points::save insert a new exchange; if guarded reports
    // failure nothing is refreshed and the dialog stays as it was.
    if (!guarded([&] { r = points::save(DM1->ADOC1, e, m_id); })) return false;
    switch (r.outcome) {
    case points::Saved::NotEnoughPoints:
        // The points shown were out of date: show what is stored now.
        Edit11->setText(r.balance.toPlain());
        refuse(QStringLiteral("积分不够，不可兑换！"), Edit1);
        return false;
    case points::Saved::AlreadyAudited:
        // The exchange was audited after the dialog opened; nothing was changed.
        msg::warning(this, QStringLiteral("审核数据不可修改，请先反审！"));
        return false;
    case points::Saved::Saved: break;
    }
    // The gift's stock and the member's points changed, so these datasets reload before the list
    // hears saved.
    refreshOpen({DM1->AQzp1, DM1->AQkh1});
    Q_EMIT saved();
    if (r.memberFound) Edit11->setText(r.balance.toPlain());
    else Edit11->setText((Decimal::parseOr(Edit11->text()) - bcjf).toPlain());
    if (mode() == QStringLiteral("修改")) {
        accept();
        return true;
    }
    // The member may go on to the next gift at once: date, member and employee stay.
    for (QLineEdit *b : {Edit4, Edit5, Edit6, Edit10}) b->clear();
    for (QLineEdit *b : {Edit7, Edit8, Edit9}) b->setText(QStringLiteral("0"));
    Edit4->setFocus();
    return true;
}

// ---------------------------------------------------------------- exchange query

TFcxdui1::TFcxdui1(QWidget *parent) : QueryDialog([] {
    QueryConfig c;
    c.dataset = DM1->AQduihuan1;
    const Condition state = Condition::choice(
        QStringLiteral("审核"), QStringLiteral("ComboBox1"),
        {QStringLiteral("全部"), auditmark::unaudited(), auditmark::audited()},
        [](Filter &f, int index, const QString &text) {
            // Index 0 is "全部" and adds no filter; the other two filter shbj on the audit mark text
            // as shown.
            if (index > 0) f.equals(QStringLiteral("shbj"), text);
        });
    // Two columns: dates, audit mark, member on the left; barcode, name, employee on the right.
    c.conditions = {Condition::dateRange(QStringLiteral("日期从"), QStringLiteral("CheckBox1"), QStringLiteral("rq")),
                    Condition::like(QStringLiteral("条码"), QStringLiteral("Edit2"), QStringLiteral("txm"), true),
                    state,
                    Condition::like(QStringLiteral("品名规格"), QStringLiteral("Edit3"), QStringLiteral("ppgg"), true),
                    Condition::like(QStringLiteral("会员"), QStringLiteral("Edit1"), QStringLiteral("hybm"), true),
                    Condition::like(QStringLiteral("员工"), QStringLiteral("Edit4"), QStringLiteral("jsr"), true)};
    c.perRow = 2;
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fcxdui1"));
}

void TFcxdui1::showEvent(QShowEvent *e)
{
    QueryDialog::showEvent(e);
    // findChild may find no box, so the focus is set only when Edit2 exists.
    if (auto *code = findChild<QLineEdit *>(QStringLiteral("Edit2"))) code->setFocus();
}
