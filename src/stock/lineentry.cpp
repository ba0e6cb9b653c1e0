/*
 * A configurable entry dialog for one stock line: date, a first party picked through the config's
 * chooser, handler, goods, price, quantity, the computed amount and a remark. LineEntryConfig
 * supplies captions, the dataset, the price column, the barcode lookup, the add-without-list
 * function and the stock posting function. Adding and changing share the same boxes; the hidden
 * ST1 label holds the mode. m_lookup stops barcode lookups while code fills the barcode box, so a
 * filled price is not overwritten. save validates the boxes, then writes the row and its stock
 * posting in one transaction, refreshes the parent list's totals, emits saved, and either clears
 * the boxes for the next line or accepts.
 */
#include "lineentry.h"
#include "auditmark.h"
#include "chooser.h"
#include "codelist.h"
#include "dm1.h"
#include "frame.h"
#include "gridmodel.h"
#include "guard.h"
#include "keys.h"
#include "listwindow.h"
#include "messages.h"
#include "numberbox.h"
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
#include <utility>

namespace {
// The text every number box is reset to.
const QString kZero = QStringLiteral("0");

// A number box's value, or nothing when its text is not a number.
std::optional<Decimal> valueOf(const QLineEdit *e) { return Decimal::parse(e->text()); }
}

// The configuration is moved in and kept for the dialog's whole life.
LineEntryDialog::LineEntryDialog(LineEntryConfig config, QWidget *parent) : QDialog(parent), m_c(std::move(config))
{
    auto *outer = new QVBoxLayout(this);
    // Hidden; its text "新增" or "修改" is the mode that adding() reads.
    m_st1 = new QLabel(QStringLiteral("新增"), this);
    m_st1->setObjectName(QStringLiteral("ST1"));
    m_st1->hide();
    auto *g = new QGridLayout;
    int row = 0;
    // Adds a right-aligned buddy label and a cell on the next grid row; it returns the cell so a
    // chooser button or the unit box can join it.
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
    auto edit = [this](const QString &name, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        e->setMinimumWidth(220);
        return e;
    };
    // The button takes no focus and calls the given member function when clicked.
    auto chooserButton = [this](QHBoxLayout *cell, const QString &hint, void (LineEntryDialog::*fn)()) {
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
    // This box's object name is the config's firstField, so startChange reads that field into it
    // and save writes it back there.
    m_first = edit(m_c.firstField, true);
    chooserButton(line(m_c.firstCaption, m_first), m_c.firstHint, &LineEntryDialog::chooseFirst);
    m_jsr = edit(QStringLiteral("jsr"), true);
    chooserButton(line(QStringLiteral("经办人"), m_jsr), QStringLiteral("选择经办人"), &LineEntryDialog::chooseHandler);
    m_txm = edit(QStringLiteral("txm"), false);
    chooserButton(line(QStringLiteral("条码"), m_txm), QStringLiteral("选择商品"), &LineEntryDialog::chooseGoods);
    m_ppgg = edit(QStringLiteral("ppgg"), true);
    line(QStringLiteral("品名规格"), m_ppgg);
    m_jg = edit(QStringLiteral("jg"), false);
    numbers::makeDecimalBox(m_jg);
    numbers::zeroWhenEmptied(m_jg);
    line(m_c.word + QStringLiteral("单价"), m_jg);
    m_sl = edit(QStringLiteral("sl"), false);
    // Only a purchase takes a negative quantity (a return); a stock movement never is negative.
    if (m_c.returns) numbers::makeDecimalBox(m_sl, numbers::Sign::Signed);
    else numbers::makeDecimalBox(m_sl);
    // Emptying the quantity box turns its text into zero.
    numbers::zeroWhenEmptied(m_sl);
    // The unit box and, for returns, the red note sit in the same row after the quantity.
    QHBoxLayout *slCell = line(m_c.word + QStringLiteral("数量"), m_sl);
    m_dw = edit(QStringLiteral("dw"), true);
    m_dw->setAccessibleName(QStringLiteral("单位"));
    m_dw->setMinimumWidth(50);
    m_dw->setMaximumWidth(70);
    slCell->addWidget(m_dw);
    if (m_c.returns) {
        auto *note = new QLabel(QStringLiteral("数量＜0：退货"), this);
        note->setStyleSheet(QStringLiteral("color: red"));
        slCell->addWidget(note);
    }
    m_je = edit(QStringLiteral("je"), true);
    line(m_c.word + QStringLiteral("金额"), m_je);
    m_bz = edit(QStringLiteral("bz"), false);
    line(QStringLiteral("备注"), m_bz);
    outer->addLayout(g);

    const keys::SaveRow buttons = keys::addSaveRow(this, outer, QStringLiteral("关闭"));
    m_save = buttons.save;
    m_close = buttons.close;
    // Chains each widget to the next for Tab, from the date through the close button.
    QWidget *order[] = {m_rq, m_first, m_jsr, m_txm, m_ppgg, m_jg, m_sl, m_dw, m_je, m_bz, m_save, m_close};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });

    // Enter moves on, opens a chooser while its box is empty, and saves from the remark.
    keys::EnterNavigator *nav = keys::installDialogKeys(this, m_bz, m_save, m_close);
    // Enter on an empty first-party box opens its chooser; otherwise it moves to the handler.
    nav->callOn(m_first, [this] { m_first->text().isEmpty() ? chooseFirst() : focusBox(m_jsr); });
    nav->callOn(m_jsr, [this] { m_jsr->text().isEmpty() ? chooseHandler() : focusBox(m_txm); });
    // Both boxes test the goods name, not the barcode, so a barcode that found no goods opens the
    // chooser on Enter.
    for (QLineEdit *e : {m_txm, m_ppgg})
        nav->callOn(e, [this] { m_ppgg->text().isEmpty() ? chooseGoods() : focusBox(m_jg); });
    // Enter on quantity, unit or amount moves to the remark; Enter in the remark saves.
    for (QLineEdit *e : {m_sl, m_dw, m_je}) nav->callOn(e, [this] { focusBox(m_bz); });

    // A barcode change triggers a lookup when m_lookup allows it; any price or quantity change
    // recomputes the amount.
    connect(m_txm, &QLineEdit::textChanged, this, [this] { lookUpBarcode(); });
    connect(m_jg, &QLineEdit::textChanged, this, [this] { recompute(); });
    connect(m_sl, &QLineEdit::textChanged, this, [this] { recompute(); });
    for (QLineEdit *e : {m_first, m_jsr, m_txm}) e->installEventFilter(this);
    // A new dialog starts in add mode.
    startAdd();
}

QLineEdit *LineEntryDialog::box(const char *name) const { return findChild<QLineEdit *>(QLatin1String(name)); }
// True while ST1 reads "新增", so the mode follows whichever of startAdd or startChange ran last.
bool LineEntryDialog::adding() const { return m_st1->text() == QStringLiteral("新增"); }

// Lookups are off while clearing, so emptying the barcode does not trigger one; they are turned
// back on afterwards.
void LineEntryDialog::startAdd()
{
    m_st1->setText(QStringLiteral("新增"));
    setWindowTitle(QStringLiteral("新增") + m_c.title);
    m_lookup = false;
    m_rq->setDate(QDate::currentDate());
    for (QLineEdit *e : {m_first, m_jsr, m_txm, m_ppgg, m_dw, m_bz}) e->clear();
    for (QLineEdit *e : {m_jg, m_sl, m_je}) e->setText(kZero);
    m_lookup = true;
}

// m_lookup stays false after filling, so the stored barcode is not looked up and the stored price
// is kept; focusing the barcode box turns lookups on again.
void LineEntryDialog::startChange()
{
    m_st1->setText(QStringLiteral("修改"));
    setWindowTitle(QStringLiteral("修改") + m_c.title);
    const Dataset *ds = DM1->dataset(m_c.dataset);
    m_lookup = false;
    guarded([&] {
        // The date is read as yyyy-MM-dd text; text in any other form gives an invalid date.
        m_rq->setDate(QDate::fromString(ds->text(QStringLiteral("rq")), QStringLiteral("yyyy-MM-dd")));
        for (QLineEdit *e : {m_first, m_jsr, m_txm, m_ppgg, m_dw, m_bz}) e->setText(ds->text(e->objectName()));
        for (QLineEdit *e : {m_jg, m_sl, m_je}) e->setText(ds->dec(e->objectName()).toPlain());
    });
}

void LineEntryDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Adding starts at the first party; changing starts at the barcode.
    focusBox(adding() ? m_first : m_txm);
}

bool LineEntryDialog::eventFilter(QObject *obj, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (obj == m_first) chooseFirst();
        else if (obj == m_jsr) chooseHandler();
        else if (obj == m_txm) chooseGoods();
    } else if (e->type() == QEvent::FocusIn && obj == m_txm) {
        m_lookup = true; // typing a barcode looks it up again
    }
    return QDialog::eventFilter(obj, e);
}

void LineEntryDialog::focusBox(QWidget *w)
{
    w->setFocus(Qt::OtherFocusReason);
    if (auto *e = qobject_cast<QLineEdit *>(w)) e->selectAll();
}

void LineEntryDialog::lookUpBarcode()
{
    // A barcode with no goods empties name and unit and sets the price to 0; a failed lookup
    // leaves the boxes as they were.
    if (!m_lookup) return;
    std::optional<EntryGoods> found;
    if (!guarded([&] { found = m_c.lookUp(DM1->ADOC1, m_txm->text()); })) return;
    m_ppgg->setText(found ? found->ppgg : QString());
    m_dw->setText(found ? found->dw : QString());
    m_jg->setText(found ? found->price.toPlain() : kZero);
}

void LineEntryDialog::recompute()
{
    // A lone "-", typed as the start of a return quantity, shows amount 0 rather than parsing.
    if (m_sl->text() == u"-") {
        m_je->setText(kZero);
        return;
    }
    const auto price = valueOf(m_jg), quantity = valueOf(m_sl);
    const auto amount = price && quantity ? purchases::amount(*price, *quantity) : std::nullopt;
    // A price or quantity that is no number yet, or an amount beyond what is kept, shows nothing
    // computed; saving says what is wrong.
    m_je->setText(amount ? amount->toFixed(2) : kZero);
}

// For the goods chooser, only the price column named by the config is shown, out of jj and kcjg;
// other choosers keep their columns as they are.
void LineEntryDialog::choose(const QString &screen, const std::function<void(const Dataset &)> &fill, bool goods)
{
    openChooser(this, screen, m_c.mode, fill, [this, goods](Chooser &c) {
        if (!goods) return;
        // The price the line takes is shown, the other is not.
        for (const QString &column : {QStringLiteral("jj"), QStringLiteral("kcjg")}) {
            const int at = c.model()->columnOf(column);
            if (at >= 0) c.grid()->setColumnHidden(at, column != m_c.priceColumn);
        }
    });
}

void LineEntryDialog::chooseFirst()
{
    choose(m_c.firstChooser, [this](const Dataset &row) { m_first->setText(row.text(m_c.firstColumn)); });
}

void LineEntryDialog::chooseHandler()
{
    choose(screen::EmployeeChooser, [this](const Dataset &row) { m_jsr->setText(row.text(QStringLiteral("xm"))); });
}

void LineEntryDialog::chooseGoods()
{
    // The chooser's fill sets the barcode and the config's price column together; a lookup would
    // replace that price, so lookups are off until choose returns.
    m_lookup = false; // the choice fills the barcode without looking it up
    choose(screen::GoodsChooser, [this](const Dataset &row) {
        m_txm->setText(row.text(QStringLiteral("txm")));
        m_ppgg->setText(row.text(QStringLiteral("ppgg")));
        m_dw->setText(row.text(QStringLiteral("dw")));
        m_jg->setText(row.dec(m_c.priceColumn).toPlain());
    }, true);
    m_lookup = true;
}

bool LineEntryDialog::refuse(const QString &text, QWidget *focus)
{
    msg::info(this, text);
    focusBox(focus);
    return false;
}

bool LineEntryDialog::save()
{
    // Normalise: a sign or point alone is no quantity; more than two decimals are rounded in the
    // box (the amount follows a rounded price or quantity).
    if (m_sl->text() == u"-" || m_sl->text() == u".") m_sl->setText(kZero);
    // E.g. a quantity typed as "-" or "." becomes "0" above and is then refused as zero below.
    const bool priceRounded = numbers::roundBox(m_jg, 2);
    const bool quantityRounded = numbers::roundBox(m_sl, 2);
    if (priceRounded || quantityRounded) recompute();
    numbers::roundBox(m_je, 2);

    // Checks run top to bottom; the first failure gives its message and focuses the box concerned.
    if (m_first->text().trimmed().isEmpty()) return refuse(m_c.firstCaption + QStringLiteral("不可为空！"), m_first);
    if (m_jsr->text().trimmed().isEmpty()) return refuse(QStringLiteral("经办人不可为空！"), m_jsr);
    if (m_ppgg->text().trimmed().isEmpty()) return refuse(QStringLiteral("商品不可为空！"), m_txm);
    const auto price = valueOf(m_jg);
    // The price must parse and must not exceed the largest value that may be typed.
    if (!price || *price > Decimal::maxEntry()) return refuse(m_c.word + QStringLiteral("单价输入有误！"), m_jg);
    const auto quantity = valueOf(m_sl);
    // The bound applies to the absolute value; e.g. -3 passes when the config takes returns and is
    // refused otherwise.
    if (!quantity || quantity->abs() > Decimal::maxEntry() || (!m_c.returns && *quantity < Decimal()))
        return refuse(m_c.word + QStringLiteral("数量输入有误！"), m_sl);
    if (quantity->isZero()) return refuse(QStringLiteral("数量不可为0！"), m_sl);
    const auto amount = purchases::amount(*price, *quantity);
    // An amount out of range is refused, with focus on the quantity.
    if (!amount) return refuse(m_c.word + QStringLiteral("金额超出范围！"), m_sl);

    // The line is built from trimmed texts, so stored fields carry no surrounding spaces.
    const EntryLine line{m_rq->date(), m_first->text().trimmed(), m_jsr->text().trimmed(), m_txm->text().trimmed(),
                         m_ppgg->text().trimmed(), m_dw->text().trimmed(), *price, *quantity, *amount,
                         m_bz->text().trimmed()};
    const bool add = adding();
    Dataset *ds = DM1->dataset(m_c.dataset);
    // The row, then its stock posting: one transaction, so a failure leaves neither. A change is
    // made only on the row as the list read it (otherwise nothing is written, nor posted).
    bool stored = false, stale = false;
    const bool written = guarded([&] {
        if (add && !ds->isOpen()) {
            // With no open list, the config's add function stores the line; no dataset row is
            // touched.
            m_c.add(ds->connection(), line); // no list to show the row
            return;
        }
        try {
            // The transaction is committed only after both the row and its posting have succeeded.
            Connection::Transaction t(ds->connection());
            if (add) ds->append();
            else ds->edit();
            // Every saved line, new or changed, carries the audited mark.
            ds->setValue(QStringLiteral("shbj"), auditmark::audited());
            ds->setValue(QStringLiteral("rq"), line.rq.toString(QStringLiteral("yyyy-MM-dd")));
            ds->setValue(m_c.firstField, line.first);
            ds->setValue(QStringLiteral("jsr"), line.jsr);
            ds->setValue(QStringLiteral("txm"), line.txm);
            ds->setValue(QStringLiteral("ppgg"), line.ppgg);
            ds->setValue(QStringLiteral("dw"), line.dw);
            ds->setValue(QStringLiteral("jg"), QVariant::fromValue(line.jg));
            ds->setValue(QStringLiteral("sl"), QVariant::fromValue(line.sl));
            ds->setValue(QStringLiteral("je"), QVariant::fromValue(line.je));
            ds->setValue(QStringLiteral("bz"), line.bz);
            ds->post();
            // Set once the row is posted, so the error path knows the dataset holds a row the
            // rollback removes.
            stored = true;
            m_c.post(ds->connection(), line);
            t.commit();
        } catch (...) {
            // Cancels any pending edit; the exception is rethrown so guarded reports it.
            ds->cancel();
            // The list showed a row the file does not hold: show the file again.
            if (stored) ds->open();
            throw;
        }
    }, &stale);
    auto *list = qobject_cast<ListWindow *>(parentWidget());
    // A change on a row the list no longer holds is dropped: totals refreshed, dialog rejected.
    if (stale && !add) {
        // The list was queried again; the row this dialog shows is not the one in the table.
        if (list) list->refreshStatus();
        reject();
        return false;
    }
    // A failed write leaves the dialog open for another try.
    if (!written) return false; // the boxes keep what was typed
    // The totals of the list that opened the dialog.
    if (list) list->refreshStatus();
    // Emitted only after the row and its posting are committed.
    Q_EMIT saved();
    // After an add, the dialog stays open for the next line; after a change, it closes.
    if (add) clearAfterAdd();
    else accept();
    return true;
}

// Date, first party and handler are kept, so several lines for the same party are entered in a
// row; lookups are off while clearing, and focus returns to the barcode.
void LineEntryDialog::clearAfterAdd()
{
    m_lookup = false;
    for (QLineEdit *e : {m_txm, m_ppgg, m_dw, m_bz}) e->clear();
    for (QLineEdit *e : {m_jg, m_sl, m_je}) e->setText(kZero);
    m_lookup = true;
    focusBox(m_txm);
}
