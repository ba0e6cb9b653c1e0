/*
 * Builds the collection and payment settlement screens from one shared SettlementScreens
 * description per kind. Each description is a function-local static, and lists, dialogs, choosers
 * and queries keep references to it. SettlementList shows the rows, colours negative amounts,
 * totals je and wires "反审" to finance::reverseSettlement. SettlementDialog edits one row, and its
 * posting callback settles the chosen bill during the store, so a refused bill aborts the save.
 * BillChooser lists the bills the dialog picks from, and TFcxfkfx1 is the query both lists open.
 */
#include "settlements.h"
#include "chooser.h"
#include "auditmark.h"
#include "dm1.h"
#include "financedialogs.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "printing.h"
#include "screenids.h"
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

// The static is built on the first call and lives until the program ends, so the m_s references
// held by every screen stay valid. member is true here. The query's party text is therefore
// matched against the card number and the name joined by a tab, with coalesce turning a null into
// an empty string.
const SettlementScreens &collectionScreens()
{
    static const SettlementScreens s{
        &finance::collections(),
        QStringLiteral("AQskfx1"),
        QStringLiteral("AQysfx1"),
        QStringLiteral("销售收款（顾客还款）"),
        QStringLiteral("销售退款"),
        {gridColumn("shbj", "审核", 60), gridColumn("rq", "日期", 90), gridColumn("dh", "单号", 130), gridColumn("hybm", "会员卡号", 100),
         gridColumn("hymc", "会员姓名", 100), gridColumn("je", "收款金额", 90, ColumnKind::Money), gridColumn("jsr", "经办人", 80),
         gridColumn("bz", "备注", 180)},
        QStringLiteral("收款"),
        QStringLiteral("本次收款"),
        QStringLiteral("tjskfx"),
        true,
        QStringLiteral("(coalesce(hybm,'')||'\t'||coalesce(hymc,''))"),
        screen::ReceivableChooser,
    };
    return s;
}

// member is false, so the party is the single supplier column ghs, and the query matches its party
// text against that column alone.
const SettlementScreens &paymentScreens()
{
    static const SettlementScreens s{
        &finance::payments(),
        QStringLiteral("AQfkfx1"),
        QStringLiteral("AQyffx1"),
        QStringLiteral("采购付款（本店还款）"),
        QStringLiteral("采购退款"),
        {gridColumn("shbj", "审核", 60), gridColumn("rq", "日期", 90), gridColumn("dh", "单号", 130), gridColumn("ghs", "厂商", 180),
         gridColumn("je", "付款金额", 90, ColumnKind::Money), gridColumn("jsr", "经办人", 80), gridColumn("bz", "备注", 180)},
        QStringLiteral("付款"),
        QStringLiteral("本次付款"),
        QStringLiteral("tjfkfx"),
        false,
        QStringLiteral("ghs"),
        screen::PayableChooser,
    };
    return s;
}

// The config is built in an immediately invoked lambda because ListWindow needs it in the base
// initializer, before m_s is set; the lambda therefore reads s directly.
SettlementList::SettlementList(const SettlementScreens &s, QWidget *parent) : ListWindow([&s] {
    ListConfig c;
    c.print = printListWindow;
    c.title = s.title;
    c.thing = s.thing;
    c.dataset = DM1->dataset(s.dataset);
    c.columns = s.columns;
    c.tools = {{ListAction::Reverse, QStringLiteral("SB33")}, {ListAction::Add, QStringLiteral("SB44")},
               {ListAction::Change, QStringLiteral("SB55")}, {ListAction::Delete, QStringLiteral("SB66")},
               {ListAction::Query, QStringLiteral("SB77")}, {ListAction::Print, QStringLiteral("SB88")},
               {ListAction::Export, QStringLiteral("SB99")}, {ListAction::Close, QStringLiteral("SB100")}};
    // The warning colour here is the one rowTextColor gives negative amounts, so negative rows are
    // what the legend labels with refundLegend.
    c.legends = {{warningText(), s.refundLegend}, {unauditedTint(), QStringLiteral("未审数据")}};
    c.panels = {QStringLiteral("总计"), QString(), QString(), QString(), QStringLiteral("默认显示当天数据")};
    // Five widths for the five panels; refreshStatus writes into index 2, the 120-wide blank after
    // "总计" and its spacer.
    c.panelWidths = {60, 20, 120, 20, 140};
    c.countPanel = -1;
    c.defaultFilter = todayFilter();
    c.deleteQuestion = QStringLiteral("确定要删除么？");
    // je is looked up by name on every call. A missing column (index -1) or a zero or positive
    // amount returns an invalid QColor, which leaves the row's normal colour.
    c.rowTextColor = [](const Dataset &ds, int row) {
        const int je = ds.fieldIndex(QStringLiteral("je"));
        return je >= 0 && ds.decAt(row, je).isNegative() ? warningText() : QColor();
    };
    // "反审" gives the amount, as the file holds it, back to the bill it settled (recreating it
    // when it was settled to zero).
    const finance::SettlementBook *book = s.book;
    // Captures the book pointer rather than s, since this callback outlives the config-building
    // lambda. The row's id picks the settlement to reverse.
    c.audit.reverse = [book](Connection &db, const Dataset &row) {
        switch (finance::reverseSettlement(db, *book, row.integer(QStringLiteral("id")))) {
        case finance::Reversed::Reversed: return Reversal::done();
        case finance::Reversed::AlreadyReversed: return Reversal::already();
        case finance::Reversed::OtherParty: return Reversal::refused(finance::otherPartyReversal());
        // NoSettlement breaks out to the return after the switch, so every path, including an
        // unlisted value, yields Reversal::nothing().
        case finance::Reversed::NoSettlement: break;
        }
        return Reversal::nothing();
    };
    return c;
}(), parent), m_s(s)
{
    addMenuSeparator();
    // Gives the context menu the same ListAction::Reverse that the first toolbar entry runs.
    addMenuEntry(QStringLiteral("反审"), [this] { run(ListAction::Reverse); });
}

void SettlementList::refreshStatus() { setPanel(2, totalText(*dataset(), QStringLiteral("je"))); }

// The concrete subclass is chosen by member so the dialog's screens and object name match this
// list's kind.
RecordDialog *SettlementList::makeDialog()
{
    if (m_s.member) return new TFtjskfx1(this);
    return new TFtjfkfx1(this);
}

// The query gets this list's description, so its party filter and hidden table label follow the
// list.
QueryDialog *SettlementList::makeQuery() { return new TFcxfkfx1(this, m_s); }

// ---------------------------------------------------------------------------------------------

SettlementDialog::SettlementDialog(const SettlementScreens &s, QWidget *parent) : RecordDialog([&s] {
    RecordConfig c;
    c.thing = s.thing;
    c.titleThing = s.thing;
    // The dialog writes to the same dataset the list shows.
    c.dataset = DM1->dataset(s.dataset);
    // One bill may be settled any number of times: nothing to test for duplicates.
    c.refuseDuplicates = false;
    FieldSpec bill{QStringLiteral("dh"), QStringLiteral("单号"), QStringLiteral("Edit2"), BoxKind::ReadOnly};
    // SignedNumber allows a negative amount; the list shows such rows in the warning colour under
    // the refund legend.
    FieldSpec amount{QStringLiteral("je"), s.amountLabel, QStringLiteral("Edit4"), BoxKind::SignedNumber};
    amount.initial = QStringLiteral("0");
    FieldSpec employee{QStringLiteral("jsr"), QStringLiteral("经办人"), QStringLiteral("Edit5"), BoxKind::ReadOnly};
    // The employee stays filled for the next entry, so focusAfterAdd can go straight to the party
    // box.
    employee.keepAfterAdd = true;
    const FieldSpec note{QStringLiteral("bz"), QStringLiteral("备注"), QStringLiteral("Edit6")};
    // partyFields() comes from the ledger, and its first entry must name one of these boxes,
    // because the constructor, showEvent and checkExtra all call edit() on it.
    if (s.member)
        c.fields = {{QStringLiteral("hybm"), QStringLiteral("会员"), QStringLiteral("Edit1"), BoxKind::ReadOnly},
                    {QStringLiteral("hymc"), QStringLiteral("会员姓名"), QStringLiteral("Edit7"), BoxKind::ReadOnly},
                    bill, amount, employee, note};
    else
        c.fields = {{QStringLiteral("ghs"), QStringLiteral("厂商"), QStringLiteral("Edit1"), BoxKind::ReadOnly}, bill, amount, employee, note};
    c.focusAfterAdd = QStringLiteral("Edit1");
    c.auditField = QStringLiteral("shbj");
    // The bill is settled in the transaction that stores the row: both or neither.
    // Only the bill of the settlement's own party is settled.
    const finance::Ledger *ledger = s.book->ledger;
    // The party is collected from the row in the ledger's own column order before settleBill
    // compares it with the bill's party. Throwing DbError is what aborts the store for a missing
    // bill or another party's bill.
    c.posting = [ledger](Connection &db, const Dataset &row, bool) {
        QStringList party;
        for (const QString &f : ledger->party) party << row.text(f);
        switch (finance::settleBill(db, *ledger, row.text(QStringLiteral("dh")), row.dec(QStringLiteral("je")), party)) {
        case finance::Settled::NoBill: throw DbError(QStringLiteral("帐单不存在"));
        case finance::Settled::OtherParty: throw DbError(finance::otherPartySettlement());
        // A partial settlement (Lowered) and a full one (Cleared) are both accepted.
        case finance::Settled::Lowered:
        case finance::Settled::Cleared: break;
        }
    };
    return c;
}(), parent), m_s(s)
{
    m_date = financeui::addDatePicker(this);
    QLineEdit *party = edit(partyFields().first());
    QLineEdit *bill = edit(QStringLiteral("dh"));
    QLineEdit *employee = edit(QStringLiteral("jsr"));
    // The outstanding box is not a record field: it is created here, kept in m_qk and maintained
    // by hand.
    m_qk = financeui::addBoxBeside(this, bill, QStringLiteral("欠款"), QStringLiteral("Edit3"));
    m_qk->setText(QStringLiteral("0"));
    // These are the boxes whose Enter either advances to the amount or opens the bill chooser; the
    // name box joins them only for members.
    QList<QLineEdit *> billBoxes{party, bill};
    if (m_s.member) {
        QLineEdit *name = edit(QStringLiteral("hymc"));
        financeui::placeBeside(this, party, name);
        billBoxes << name;
        financeui::onDoubleClick(name, [this] { chooseBill(); });
    }
    addButtonBeside(partyFields().first(), m_s.member ? QStringLiteral("选择应收帐单") : QStringLiteral("选择应付帐单"),
                    [this] { chooseBill(); });
    financeui::onDoubleClick(party, [this] { chooseBill(); });
    // With a bill chosen Enter goes to the amount; without one it opens the bill chooser.
    for (QLineEdit *b : std::as_const(billBoxes))
        navigator()->callOn(b, [this, bill] {
            if (bill->text().trimmed().isEmpty()) chooseBill();
            else focusBox(edit(QStringLiteral("je")));
        });
    // The bill's outstanding amount follows the number.
    connect(bill, &QLineEdit::textChanged, this, [this](const QString &dh) {
        std::optional<Decimal> qk;
        if (!dh.isEmpty()) guarded([&] { qk = finance::outstanding(DM1->ADOC1, *m_s.book->ledger, dh); });
        m_qk->setText(qk.value_or(Decimal()).toPlain());
    });
    addButtonBeside(QStringLiteral("jsr"), QStringLiteral("选择经办人"), [this] { chooseEmployee(); });
    // The employee box follows the same pattern: a filled box lets Enter move on, and an empty one
    // opens the employee chooser.
    financeui::enterOrChoose(this, employee, [employee] { return !employee->text().isEmpty(); }, [this] { chooseEmployee(); });
}

void SettlementDialog::chooseEmployee()
{
    // The employee's xm (name) fills jsr, then focus moves to the note, the last box.
    openChooser(this, screen::EmployeeChooser, m_s.mode, [this](const Dataset &e) {
        setBoxText(QStringLiteral("jsr"), e.text(QStringLiteral("xm")));
        focusBox(edit(QStringLiteral("bz")));
    });
}

QStringList SettlementDialog::partyFields() const { return m_s.book->ledger->party; }

void SettlementDialog::chooseBill()
{
    // Copies every party column and the number from the chosen bill. Setting dh fires the
    // textChanged handler, which refreshes m_qk.
    openChooser(this, m_s.billChooser, m_s.mode, [this](const Dataset &bill) {
        for (const QString &f : partyFields()) setBoxText(f, bill.text(f));
        setBoxText(QStringLiteral("dh"), bill.text(QStringLiteral("dh")));
        focusBox(edit(QStringLiteral("je")));
    });
}

void SettlementDialog::showEvent(QShowEvent *e)
{
    RecordDialog::showEvent(e);
    // In change mode only, and only on the first show, the picker takes the stored rq
    // (yyyy-MM-dd). An unparsable date leaves the picker as it was, and m_shown stops a later show
    // from overwriting a date already edited.
    if (!m_shown && mode() == Mode::Change) {
        const Dataset *ds = config().dataset;
        guarded([&] {
            const QDate d = QDate::fromString(ds->text(QStringLiteral("rq")), QStringLiteral("yyyy-MM-dd"));
            if (d.isValid()) m_date->setDate(d);
        });
    }
    m_shown = true;
    focusBox(edit(partyFields().first()));
}

// The checks run in order: empty bill, fresh lookup, missing bill, other party, zero outstanding,
// amount, zero amount, employee. Each refusal shows its message, focuses the box to correct and
// returns false.
bool SettlementDialog::checkExtra()
{
    const QString dh = boxText(QStringLiteral("dh")).trimmed();
    if (dh.isEmpty()) {
        msg::info(this, QStringLiteral("帐单不可为空！"));
        focusBox(edit(partyFields().first()));
        return false;
    }
    // The bill as the file holds it now: it may have been removed since it was chosen, or (a
    // reversed settlement being changed) its number may now name another party's bill.
    std::optional<Decimal> qk;
    std::optional<QStringList> party;
    // If the lookup fails, guarded handles the error and the save stops here.
    if (!guarded([&] {
            qk = finance::outstanding(DM1->ADOC1, *m_s.book->ledger, dh);
            party = finance::billParty(DM1->ADOC1, *m_s.book->ledger, dh);
        }))
        return false;
    // m_qk is refreshed before any refusal, so the box shows the outstanding amount the file holds
    // now, or 0 for a missing bill.
    m_qk->setText(qk.value_or(Decimal()).toPlain());
    if (!qk) {
        msg::info(this, QStringLiteral("帐单已不存在，请重新选择！"));
        focusBox(edit(partyFields().first()));
        return false;
    }
    QStringList shown;
    for (const QString &f : partyFields()) shown << boxText(f);
    // A lookup that finds an outstanding amount but no party skips the party test.
    if (party && !finance::sameParty(*party, shown)) {
        msg::warning(this, finance::otherPartySettlement());
        focusBox(edit(partyFields().first()));
        return false;
    }
    // A bill whose outstanding amount is exactly zero takes no settlement, whatever the sign of
    // the amount; a negative outstanding amount passes.
    if (qk->isZero()) {
        msg::info(this, QStringLiteral("欠款为零，不可支付！"));
        focusBox(m_qk);
        return false;
    }
    // A nullopt means the amount text was refused inside amountOf; nothing more is reported here.
    const auto amount = financeui::amountOf(this, edit(QStringLiteral("je")), m_s.amountLabel);
    if (!amount) return false;
    if (amount->isZero()) {
        msg::info(this, m_s.thing + QStringLiteral("不可为零！"));
        focusBox(edit(QStringLiteral("je")));
        return false;
    }
    if (boxText(QStringLiteral("jsr")).trimmed().isEmpty()) {
        msg::info(this, QStringLiteral("经办人不可为空！"));
        focusBox(edit(QStringLiteral("jsr")));
        return false;
    }
    return true;
}

// The date is not a field box, so it is written here as an ISO string to rq.
void SettlementDialog::writeExtra(Dataset &ds) { ds.setValue(QStringLiteral("rq"), financeui::isoDate(m_date->date())); }

// m_qk is not a configured field, so the base class does not reset it; it goes back to 0 with the
// emptied bill.
void SettlementDialog::clearAfterAdd()
{
    RecordDialog::clearAfterAdd();
    m_qk->setText(QStringLiteral("0"));
}

// ---------------------------------------------------------------------------------------------

BillChooser::BillChooser(const SettlementScreens &s, QWidget *parent) : Chooser([&s] {
    ChooserConfig c;
    c.title = s.member ? QStringLiteral("选择应收帐单") : QStringLiteral("选择应付帐单");
    c.thing = QStringLiteral("帐单");
    // The grid reads the bill dataset named in the description, not the settlement dataset.
    c.dataset = DM1->dataset(s.billDataset);
    // The filters under the bills.
    c.searchBelow = true;
    if (s.member) {
        c.columns = {gridColumn("rq", "日期", 90), gridColumn("dh", "单号", 130), gridColumn("hybm", "会员卡号", 100),
                     gridColumn("hymc", "会员姓名", 100), gridColumn("qk", "欠款", 90, ColumnKind::Money), gridColumn("jsr", "经办人", 80),
                     gridColumn("bz", "备注", 160)};
        // Each box filters one column of the bill grid; members can search by card, name or
        // number, and suppliers by supplier or number.
        c.search = {Condition::like(QStringLiteral("会员"), QStringLiteral("Edit1"), QStringLiteral("hybm"), true),
                    Condition::like(QStringLiteral("会员姓名"), QStringLiteral("Edit2"), QStringLiteral("hymc"), true),
                    Condition::like(QStringLiteral("单号"), QStringLiteral("Edit3"), QStringLiteral("dh"), true)};
    } else {
        c.columns = {gridColumn("rq", "日期", 90), gridColumn("dh", "单号", 130), gridColumn("ghs", "厂商", 180),
                     gridColumn("qk", "欠款", 90, ColumnKind::Money), gridColumn("jsr", "经办人", 80), gridColumn("bz", "备注", 160)};
        c.search = {Condition::like(QStringLiteral("厂商"), QStringLiteral("Edit1"), QStringLiteral("ghs"), true),
                    Condition::like(QStringLiteral("单号"), QStringLiteral("Edit2"), QStringLiteral("dh"), true)};
    }
    return c;
}(), parent)
{
    // Bills are added in their ledger, not here.
    if (auto *xin = findChild<QPushButton *>(QStringLiteral("xin"))) xin->hide();
    // Wide enough for every column of the bills (备注 included) beside the grid's frame, margins
    // and scroll bar.
    const int columns = grid()->horizontalHeader()->length() + grid()->verticalHeader()->sizeHint().width();
    // The dialog only grows, never shrinks. For members the columns add up to
    // 90+130+100+100+90+80+160 = 750, plus the row-header width, both frames, the scroll bar and
    // 40 spare.
    resize(std::max(width(), columns + 2 * grid()->frameWidth() + grid()->verticalScrollBar()->sizeHint().width() + 40), height());
    // A bill with a negative outstanding amount is shown in the warning colour, by the same rule
    // the list uses for je.
    model()->rowTextColor = [](const Dataset &ds, int row) {
        const int qk = ds.fieldIndex(QStringLiteral("qk"));
        return qk >= 0 && ds.decAt(row, qk).isNegative() ? warningText() : QColor();
    };
}

// ---------------------------------------------------------------------------------------------

TFcxfkfx1::TFcxfkfx1(QWidget *parent, const SettlementScreens &s) : QueryDialog([&s] {
    QueryConfig c;
    c.dataset = DM1->dataset(s.dataset);
    const Condition state = Condition::choice(QStringLiteral("审核"), QStringLiteral("ComboBox1"),
                                              {QStringLiteral("全部"), auditmark::unaudited(), auditmark::audited()},
                                              [](Filter &f, int index, const QString &text) {
                                                  // Index 0 ("全部") adds no filter; the other entries
                                                  // filter shbj on the chosen mark's own text.
                                                  if (index > 0) f.equals(QStringLiteral("shbj"), text);
                                              });
    // Two columns: the dates and the audit state on the left, the party and the employee on the
    // right (placed row by row).
    c.conditions = {Condition::dateRange(QStringLiteral("日期从"), QStringLiteral("CheckBox1"), QStringLiteral("rq")),
                    Condition::like(QStringLiteral("往来单位"), QStringLiteral("Edit1"), s.partyFilter, true),
                    state,
                    Condition::like(QStringLiteral("员工"), QStringLiteral("Edit2"), QStringLiteral("jsr"), true)};
    // Two conditions per row place the four conditions as the comment above describes.
    c.perRow = 2;
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fcxfkfx1"));
    // The label carries the book's table name under the object name st1 and is never shown.
    auto *st1 = new QLabel(s.book->table, this);
    st1->setObjectName(QStringLiteral("st1"));
    st1->hide();
    // Down the left column, then the right: Enter in the party moves on to the employee, whose
    // Enter queries.
    QWidget *chain[] = {findChild<QWidget *>(QStringLiteral("CheckBox1")), findChild<QWidget *>(QStringLiteral("DateTimePicker1")),
                        findChild<QWidget *>(QStringLiteral("DateTimePicker2")), findChild<QWidget *>(QStringLiteral("ComboBox1")),
                        findChild<QWidget *>(QStringLiteral("Edit1")), findChild<QWidget *>(QStringLiteral("Edit2"))};
    // Links each adjacent pair. A widget not found only drops the links on either side of it, not
    // the whole chain.
    for (size_t i = 1; i < std::size(chain); ++i)
        if (chain[i - 1] && chain[i]) setTabOrder(chain[i - 1], chain[i]);
    auto *nav = new keys::EnterNavigator(this);
    nav->watchAll();
    // Enter in the employee box presses the query button; Enter on the audit combo jumps to the
    // party box instead of the next widget.
    nav->pressOn(findChild<QWidget *>(QStringLiteral("Edit2")), queryButton());
    nav->callOn(findChild<QWidget *>(QStringLiteral("ComboBox1")), [this] { findChild<QWidget *>(QStringLiteral("Edit1"))->setFocus(); });
}

// Focus goes to the party box on every show, after the base class has set up the dialog.
void TFcxfkfx1::showEvent(QShowEvent *e)
{
    QueryDialog::showEvent(e);
    if (QWidget *w = findChild<QWidget *>(QStringLiteral("Edit1"))) w->setFocus();
}
