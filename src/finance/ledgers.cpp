/*
 * Builds the list, the add-or-change dialog and the query of both ledgers from one shared
 * LedgerScreens each. That LedgerScreens decides the dataset, columns, captions and chooser mode,
 * and whether the party is a member card with its name or a supplier. An added bill's number
 * passes through three steps. LedgerList::onAdd previews it with finance::nextNumber and hands it
 * to the dialog, LedgerDialog::writeExtra issues the number actually stored inside the save with
 * finance::issueNumber, and clearAfterAdd steps the preview on with finance::numberAfter. The
 * dialog's boxes are found again by field name, so the field lists and the wiring below must name
 * the same fields.
 */
#include "ledgers.h"
#include "chooser.h"
#include "dm1.h"
#include "docnumber.h"
#include "financedialogs.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "printing.h"
#include "screenids.h"
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

const LedgerScreens &receivableScreens()
{
    // Built once on first call and kept for the program's life, because lists and dialogs hold a
    // reference to it in m_s. The initializers follow LedgerScreens's field order, from ledger
    // through member and partyFilter.
    static const LedgerScreens s{
        &finance::receivables(),
        QStringLiteral("AQysfx1"),
        QStringLiteral("销售应收（顾客欠款）"),
        QStringLiteral("销售应退款"),
        {gridColumn("rq", "日期", 90), gridColumn("dh", "单号", 130), gridColumn("hybm", "会员卡号", 100), gridColumn("hymc", "会员姓名", 100),
         gridColumn("qk", "应收款", 90, ColumnKind::Money), gridColumn("jsr", "经办人", 80), gridColumn("bz", "备注", 200)},
        QStringLiteral("应收款"),
        QStringLiteral("应收金额"),
        QStringLiteral("应收金额"),
        {QStringLiteral("说明：1、本功能用于处理跟顾客间的往来帐"), QStringLiteral("2、应收＞0：销售应收款；应收＜0：销售应退款")},
        QStringLiteral("tjysfx"),
        true,
        // The card number or the name (the tab keeps a text from matching across the two).
        QStringLiteral("(coalesce(hybm,'')||'\t'||coalesce(hymc,''))"),
    };
    return s;
}

const LedgerScreens &payableScreens()
{
    // member is false, so the dialog and choosers take the supplier branch and the query matches
    // the ghs column alone.
    static const LedgerScreens s{
        &finance::payables(),
        QStringLiteral("AQyffx1"),
        QStringLiteral("采购应付（本店欠款）"),
        QStringLiteral("采购应退款"),
        {gridColumn("rq", "日期", 90), gridColumn("dh", "单号", 130), gridColumn("ghs", "厂商", 180),
         gridColumn("qk", "应付款", 90, ColumnKind::Money), gridColumn("jsr", "经办人", 80), gridColumn("bz", "备注", 200)},
        QStringLiteral("应付款"),
        QStringLiteral("应付金额"),
        QStringLiteral("应付款"),
        {QStringLiteral("说明：1、本功能用于处理跟厂商间的往来帐"), QStringLiteral("2、应付＞0：采购应付款；应付＜0：采购应退款")},
        QStringLiteral("tjyffx"),
        false,
        QStringLiteral("ghs"),
    };
    return s;
}

namespace {
// Gives the warning colour when the row's value in the field is below zero, and an empty QColor
// otherwise, also when the dataset has no such column. A qk of -50 shows red, as the refund legend
// says.
QColor negativeRed(const Dataset &ds, int row, const QString &field)
{
    const int c = ds.fieldIndex(field);
    return c >= 0 && ds.decAt(row, c).isNegative() ? warningText() : QColor();
}
}

// The configuration comes from a lambda called on the spot, because ListWindow takes it before m_s
// is set; the lambda reads only s.
LedgerList::LedgerList(const LedgerScreens &s, QWidget *parent) : ListWindow([&s] {
    ListConfig c;
    c.print = printListWindow;
    c.title = s.title;
    c.thing = s.thing;
    c.dataset = DM1->dataset(s.dataset);
    c.columns = s.columns;
    c.tools = {{ListAction::Add, QStringLiteral("SB44")}, {ListAction::Change, QStringLiteral("SB55")},
               {ListAction::Delete, QStringLiteral("SB66")}, {ListAction::Query, QStringLiteral("SB77")},
               {ListAction::Print, QStringLiteral("SB88")}, {ListAction::Export, QStringLiteral("SB99")},
               {ListAction::Close, QStringLiteral("SB100")}};
    c.legends = {{warningText(), s.refundLegend}};
    c.panels = {QStringLiteral("总计"), QString(), QString(), QString(), QStringLiteral("默认显示全部数据")};
    c.panelWidths = {60, 20, 120, 20, 140};
    c.countPanel = -1;
    c.deleteQuestion = QStringLiteral("确定要删除么？");
    c.rowTextColor = [](const Dataset &ds, int row) { return negativeRed(ds, row, QStringLiteral("qk")); };
    return c;
}(), parent), m_s(s)
{
}

// The sum of qk over the rows the dataset now holds goes into panel 2, the 120-wide panel after
// "总计".
void LedgerList::refreshStatus() { setPanel(2, totalText(*dataset(), QStringLiteral("qk"))); }

void LedgerList::onAdd()
{
    // The list shows the bills entered today, in number order, while numbering.
    Dataset *ds = dataset();
    const QDate today = QDate::currentDate();
    std::optional<QString> number;
    // guarded runs the requery and the preview together and reports false on failure. The number
    // is only previewed here and nothing is stored. refreshStatus runs either way, so the total
    // follows whatever the requery left.
    const bool ok = guarded([&] {
        Filter f;
        f.equals(QStringLiteral("kdrq"), financeui::isoDate(today));
        requery(*ds, config().select, f, QStringLiteral("order by dh"));
        number = finance::nextNumber(ds->connection(), *m_s.ledger, today);
    });
    refreshStatus();
    if (!ok) return;
    // Nothing means the day's sequence is past the ceiling, so no dialog opens.
    if (!number) {
        msg::warning(this, docnumber::ceilingMessage());
        return;
    }
    // makeDialog returns only TFtjysfx1 or TFtjyffx1, both LedgerDialog, so the cast holds.
    auto *d = static_cast<LedgerDialog *>(makeDialog());
    d->startAdd();
    d->setNumber(*number);
    // The dialog may save several bills before it closes, and each save updates the total at once.
    connect(d, &RecordDialog::saved, this, [this] { refreshStatus(); });
    d->exec();
    // The dialog is parented to the list, so without delete each add would leave one more child
    // behind.
    delete d;
}

RecordDialog *LedgerList::makeDialog()
{
    // Only receivableScreens sets member. The dialog built here takes its own screens, not m_s.
    if (m_s.member) return new TFtjysfx1(this);
    return new TFtjyffx1(this);
}

QueryDialog *LedgerList::makeQuery() { return new TFcxyffx1(this, m_s); }

// ---------------------------------------------------------------------------------------------

LedgerDialog::LedgerDialog(const LedgerScreens &s, QWidget *parent) : RecordDialog([&s] {
    RecordConfig c;
    c.thing = s.thing;
    c.titleThing = s.thing;
    c.dataset = DM1->dataset(s.dataset);
    // Bills carry no key that is typed (the number is issued): nothing to test for duplicates.
    c.refuseDuplicates = false;
    // A signed amount: a negative one is a refund, as the notes say, and checkExtra refuses only
    // zero.
    FieldSpec amount{QStringLiteral("qk"), s.amountCaption, QStringLiteral("Edit2"), BoxKind::SignedNumber};
    amount.initial = QStringLiteral("0");
    FieldSpec employee{QStringLiteral("jsr"), QStringLiteral("经办人"), QStringLiteral("Edit3"), BoxKind::ReadOnly};
    // Read-only and kept after an add, so a run of bills keeps its employee without choosing
    // again.
    employee.keepAfterAdd = true;
    if (s.member) {
        // The card is typed; the read-only name is filled only by the card lookup below.
        c.fields = {{QStringLiteral("hybm"), QStringLiteral("会员卡号"), QStringLiteral("Edit1")},
                    {QStringLiteral("hymc"), QStringLiteral("会员姓名"), QStringLiteral("Edit4"), BoxKind::ReadOnly},
                    amount, employee,
                    {QStringLiteral("bz"), QStringLiteral("备注"), QStringLiteral("Edit5")}};
        c.focusAfterAdd = QStringLiteral("Edit1");
    } else {
        // ghs is read-only, so when adding it is filled only by the chooser.
        c.fields = {{QStringLiteral("ghs"), QStringLiteral("厂商"), QStringLiteral("Edit1"), BoxKind::ReadOnly},
                    amount, employee,
                    {QStringLiteral("bz"), QStringLiteral("备注"), QStringLiteral("Edit4")}};
        c.focusAfterAdd = QStringLiteral("Edit1");
    }
    return c;
}(), parent), m_s(s)
{
    // Each note is inserted at the top, last first, so the notes end in their own order. Notes A
    // and B insert B, then A above it.
    auto *outer = static_cast<QVBoxLayout *>(layout());
    for (int i = int(s.notes.size()) - 1; i >= 0; --i) {
        auto *l = new QLabel(s.notes[i], this);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        l->setStyleSheet(QStringLiteral("color: blue"));
        outer->insertWidget(0, l);
    }
    m_date = financeui::addDatePicker(this, int(s.notes.size()));
    // Hidden holder of the number. It is set by setNumber or showEvent, read by number() and
    // clearAfterAdd, and overwritten by writeExtra with the number stored.
    m_dh = new QLabel(this);
    m_dh->setObjectName(QStringLiteral("dh"));
    m_dh->hide();
    QLineEdit *party = edit(s.member ? QStringLiteral("hybm") : QStringLiteral("ghs"));
    QLineEdit *employee = edit(QStringLiteral("jsr"));
    if (s.member) {
        QLineEdit *name = edit(QStringLiteral("hymc"));
        name->setToolTip(QStringLiteral("会员姓名"));
        financeui::placeBeside(this, party, name);
        addButtonBeside(QStringLiteral("hybm"), QStringLiteral("选择会员"), [this] { chooseParty(); });
        // The card looks the member up as it is typed: a name only for exactly one member.
        connect(party, &QLineEdit::textChanged, this, [this, name](const QString &card) {
            std::optional<QString> found;
            // A failed lookup leaves found empty. The name is then cleared, and checkExtra refuses
            // the save until the card names one member.
            guarded([&] { found = finance::memberName(DM1->ADOC1, card); });
            name->setText(found.value_or(QString()));
        });
        financeui::onDoubleClick(party, [this] { chooseParty(); });
        // Enter with a name goes to the amount; without one it opens the member chooser.
        navigator()->callOn(party, [this, name] {
            if (name->text().isEmpty()) chooseParty();
            else focusBox(edit(QStringLiteral("qk")));
        });
        navigator()->callOn(name, [this, name] {
            if (name->text().isEmpty()) chooseParty();
            else focusBox(edit(QStringLiteral("qk")));
        });
    } else {
        addButtonBeside(QStringLiteral("ghs"), QStringLiteral("选择厂商"), [this] { chooseParty(); });
        financeui::enterOrChoose(this, party, [party] { return !party->text().isEmpty(); }, [this] { chooseParty(); });
    }
    addButtonBeside(QStringLiteral("jsr"), QStringLiteral("选择经办人"), [this] { chooseEmployee(); });
    financeui::enterOrChoose(this, employee, [employee] { return !employee->text().isEmpty(); }, [this] { chooseEmployee(); });
}

void LedgerDialog::chooseParty()
{
    if (m_s.member) {
        // The member's bm goes into the card box, whose textChanged lookup then fills the name, so
        // the name always follows the card.
        openChooser(this, screen::MemberChooser, m_s.mode, [this](const Dataset &m) {
            setBoxText(QStringLiteral("hybm"), m.text(QStringLiteral("bm")));
            focusBox(edit(QStringLiteral("qk")));
        });
    } else {
        openChooser(this, screen::SupplierChooser, m_s.mode, [this](const Dataset &g) {
            setBoxText(QStringLiteral("ghs"), g.text(QStringLiteral("mc")));
            focusBox(edit(QStringLiteral("qk")));
        });
    }
}

void LedgerDialog::chooseEmployee()
{
    // The employee's xm fills jsr, and focus moves on to the note.
    openChooser(this, screen::EmployeeChooser, m_s.mode, [this](const Dataset &e) {
        setBoxText(QStringLiteral("jsr"), e.text(QStringLiteral("xm")));
        focusBox(edit(QStringLiteral("bz")));
    });
}

void LedgerDialog::setNumber(const QString &dh) { m_dh->setText(dh); }
QString LedgerDialog::number() const { return m_dh->text(); }

void LedgerDialog::showEvent(QShowEvent *e)
{
    RecordDialog::showEvent(e);
    // Only the first show of a change loads the number and date from the dataset's current row.
    // Later shows would otherwise put the stored date back over one picked since. A date text not
    // in yyyy-MM-dd leaves the picker as it was.
    if (!m_shown && mode() == Mode::Change) {
        const Dataset *ds = config().dataset;
        guarded([&] {
            m_dh->setText(ds->text(QStringLiteral("dh")));
            const QDate d = QDate::fromString(ds->text(QStringLiteral("rq")), QStringLiteral("yyyy-MM-dd"));
            if (d.isValid()) m_date->setDate(d);
        });
    }
    m_shown = true;
    // A receivable being changed starts at its amount; otherwise the party.
    if (m_s.member && mode() == Mode::Change) focusBox(edit(QStringLiteral("qk")));
    else focusBox(edit(m_s.member ? QStringLiteral("hybm") : QStringLiteral("ghs")));
}

// Checks run in box order and stop at the first failure, focusing that box. An empty name sends
// focus to the card, since the name box is read-only.
bool LedgerDialog::checkExtra()
{
    if (m_s.member) {
        if (boxText(QStringLiteral("hybm")).trimmed().isEmpty()) {
            msg::info(this, QStringLiteral("会员卡号不可为空！"));
            focusBox(edit(QStringLiteral("hybm")));
            return false;
        }
        if (boxText(QStringLiteral("hymc")).trimmed().isEmpty()) {
            msg::info(this, QStringLiteral("会员姓名不可为空！"));
            focusBox(edit(QStringLiteral("hybm")));
            return false;
        }
    } else if (boxText(QStringLiteral("ghs")).trimmed().isEmpty()) {
        msg::info(this, QStringLiteral("厂商不可为空！"));
        focusBox(edit(QStringLiteral("ghs")));
        return false;
    }
    // When the text gives no amount, the save stops; a negative amount passes, zero does not.
    const auto amount = financeui::amountOf(this, edit(QStringLiteral("qk")), m_s.amountLabel);
    if (!amount) return false;
    if (amount->isZero()) {
        msg::info(this, m_s.amountLabel + QStringLiteral("不可为零！"));
        focusBox(edit(QStringLiteral("qk")));
        return false;
    }
    if (boxText(QStringLiteral("jsr")).trimmed().isEmpty()) {
        msg::info(this, QStringLiteral("经办人不可为空！"));
        focusBox(edit(QStringLiteral("jsr")));
        return false;
    }
    return true;
}

void LedgerDialog::writeExtra(Dataset &ds)
{
    ds.setValue(QStringLiteral("rq"), financeui::isoDate(m_date->date()));
    if (mode() == Mode::Add) {
        // The number shown when the dialog opened may have gone to another till meanwhile: the
        // number stored is issued here, in the saving transaction.
        const QDate today = QDate::currentDate();
        // issueNumber takes the day's lock and skips numbers already held. At the ceiling the
        // throw ends the save, so no bill is stored without a number. The number is issued for
        // today whatever the picker shows, and kdrq marks the bill as entered today, so onAdd's
        // filter and nextNumber's entry-date read find it.
        const auto number = finance::issueNumber(ds.connection(), *m_s.ledger, today);
        if (!number) throw DbError(docnumber::ceilingMessage());
        m_dh->setText(*number);
        ds.setValue(QStringLiteral("dh"), *number);
        ds.setValue(QStringLiteral("kdrq"), financeui::isoDate(today));
    }
}

void LedgerDialog::clearAfterAdd()
{
    RecordDialog::clearAfterAdd();
    // The next preview follows from the number just stored, with no new read: YS…0007 gives
    // YS…0008. Another till may take that number first, which writeExtra's issuing handles.
    const auto next = finance::numberAfter(*m_s.ledger, m_dh->text(), QDate::currentDate());
    if (next) {
        m_dh->setText(*next);
        return;
    }
    // The bill just saved was the day's last: no further number today.
    msg::warning(this, docnumber::ceilingMessage());
    reject();
}

// ---------------------------------------------------------------------------------------------

TFcxyffx1::TFcxyffx1(QWidget *parent, const LedgerScreens &s) : QueryDialog([&s] {
    QueryConfig c;
    c.dataset = DM1->dataset(s.dataset);
    // For receivables, partyFilter joins card and name, so the one text box matches either.
    c.conditions = {Condition::like(QStringLiteral("往来单位"), QStringLiteral("Edit1"), s.partyFilter, true)};
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fcxyffx1"));
    auto *st1 = new QLabel(s.ledger->table, this);
    st1->setObjectName(QStringLiteral("ST1"));
    st1->hide();
    auto *nav = new keys::EnterNavigator(this);
    // Enter in the party box presses the query button.
    nav->pressOn(findChild<QWidget *>(QStringLiteral("Edit1")), queryButton());
}

void TFcxyffx1::showEvent(QShowEvent *e)
{
    QueryDialog::showEvent(e);
    if (QWidget *w = findChild<QWidget *>(QStringLiteral("Edit1"))) w->setFocus();
}
