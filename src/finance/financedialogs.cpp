/*
 * Helpers the finance dialogs use to extend a RecordDialog: a date picker inserted as a row of its
 * outer vertical layout, extra widgets added to the horizontal row that already holds an anchor
 * box, and Enter and double-click handling for boxes filled through a chooser. Rows are found by
 * searching the dialog's horizontal layouts, so an anchor that sits in no such row gets nothing
 * added. Amount parsing reports bad input itself and gives the focus back to the box.
 */
#include "financedialogs.h"
#include "chooser.h"
#include "codelist.h"
#include "frame.h"
#include "keys.h"
#include "messages.h"
#include "recorddialog.h"
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

namespace financeui {
namespace {
// Parented to the box, so it is deleted with it; it consumes only double-clicks and lets every
// other event through.
class DoubleClick : public QObject {
public:
    DoubleClick(QWidget *box, std::function<void()> fn) : QObject(box), m_fn(std::move(fn)) { box->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::MouseButtonDblClick) return false;
        m_fn();
        return true;
    }

private:
    std::function<void()> m_fn;
};

// The first horizontal layout among the dialog's children that directly holds the box, or null
// when none does.
QHBoxLayout *cellOf(RecordDialog *d, QWidget *box)
{
    for (QHBoxLayout *l : d->findChildren<QHBoxLayout *>())
        if (l->indexOf(box) >= 0) return l;
    return nullptr;
}
}

QString isoDate(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QDateEdit *addDatePicker(RecordDialog *d, int at)
{
    auto *date = new QDateEdit(QDate::currentDate(), d);
    date->setObjectName(QStringLiteral("DateTimePicker1"));
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date->setAccessibleName(QStringLiteral("日期"));
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("日期"), d);
    label->setBuddy(date);
    row->addWidget(label);
    row->addWidget(date);
    row->addStretch();
    // Only a vertical outer layout takes the row; with any other layout the picker is created but
    // never placed.
    if (auto *outer = qobject_cast<QVBoxLayout *>(d->layout())) outer->insertLayout(at, row);
    // First in focus order, ahead of the first box.
    if (QWidget *first = d->box(d->config().fields.value(0).field)) QWidget::setTabOrder(date, first);
    d->navigator()->watch(date);
    return date;
}

void placeBeside(RecordDialog *d, QWidget *anchor, QWidget *w)
{
    // Every label whose buddy is w is hidden, since w no longer stands in its own labelled row.
    for (QLabel *l : d->findChildren<QLabel *>())
        if (l->buddy() == w) l->hide();
    if (QHBoxLayout *cell = cellOf(d, anchor)) cell->addWidget(w, 1);
}

QLineEdit *addBoxBeside(RecordDialog *d, QWidget *anchor, const QString &caption, const QString &name)
{
    auto *e = new QLineEdit(d);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAccessibleName(caption);
    e->setFocusPolicy(Qt::ClickFocus);
    if (QHBoxLayout *cell = cellOf(d, anchor)) {
        cell->addWidget(new QLabel(caption, d));
        cell->addWidget(e, 1);
    }
    d->navigator()->watch(e);
    return e;
}

void onDoubleClick(QWidget *box, std::function<void()> open) { new DoubleClick(box, std::move(open)); }

void enterOrChoose(RecordDialog *d, QWidget *box, std::function<bool()> filled, std::function<void()> open)
{
    d->navigator()->callOn(box, [d, box, filled, open] {
        if (filled()) {
            // Walks the focus chain to the next visible, enabled widget that accepts Tab focus,
            // stopping if the walk comes back round to the box itself.
            QWidget *next = box->nextInFocusChain();
            while (next && next != box && (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible() || !next->isEnabled()))
                next = next->nextInFocusChain();
            if (next) next->setFocus(Qt::TabFocusReason);
        } else {
            open();
        }
        Q_UNUSED(d);
    });
    onDoubleClick(box, open);
}

std::optional<Decimal> amountOf(QWidget *parent, QLineEdit *box, const QString &label)
{
    const QString t = box->text().trimmed();
    // An empty box yields a default Decimal rather than an error, so a blank amount is accepted.
    if (t.isEmpty()) return Decimal();
    if (auto d = Decimal::parse(t)) return d;
    msg::info(parent, label + QStringLiteral("不是有效的数字！"));
    box->setFocus();
    box->selectAll();
    return std::nullopt;
}
}
