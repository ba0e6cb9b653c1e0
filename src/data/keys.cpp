/*
 * Enter and Esc handling for dialogs and list windows, done through event filters. An
 * EnterNavigator belongs to its window and filters key presses on the boxes it watches. Enter in a
 * box with a registered action runs that action; in any other watched box it moves focus to the
 * control that nextBox finds in the focus chain. installDialogKeys sets up the usual dialog: it
 * watches every box, ties the last box to the main button, turns off default buttons and sends Esc
 * to the close button through an EscFilter. A box added after watchAll needs its own watch() call.
 */
#include "keys.h"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace keys {

// Only the close button is connected here; what "保存" does is left to the caller. The stretch ahead
// of the buttons pushes both to the right end.
SaveRow addSaveRow(QDialog *dialog, QBoxLayout *outer, const QString &closeCaption)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *save = new QPushButton(QStringLiteral("保存"), dialog);
    save->setObjectName(QStringLiteral("BitBtn1"));
    auto *close = new QPushButton(closeCaption, dialog);
    close->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(save);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    return {save, close};
}

EnterNavigator::EnterNavigator(QWidget *window) : QObject(window), m_window(window) {}

void EnterNavigator::pressOn(QWidget *box, QAbstractButton *button)
{
    // The button is held by a guarded pointer. Once it is freed, or while it is disabled, Enter in
    // the box does nothing, and the key is still taken rather than moving on.
    QPointer<QAbstractButton> b(button);
    callOn(box, [b] {
        if (b && b->isEnabled()) b->click();
    });
}

void EnterNavigator::callOn(QWidget *box, std::function<void()> fn)
{
    m_actions.insert(box, std::move(fn));
    watch(box);
}

void EnterNavigator::watch(QWidget *box)
{
    // The filter is removed before it is installed, so a box watched twice (by watchAll and again
    // by pressOn or callOn) still runs the filter once per key.
    box->removeEventFilter(this);
    box->installEventFilter(this);
    // In an editable combo box the keys go to its line edit, so that line edit gets the filter
    // too.
    if (auto *cb = qobject_cast<QComboBox *>(box); cb && cb->lineEdit()) {
        cb->lineEdit()->removeEventFilter(this);
        cb->lineEdit()->installEventFilter(this);
    }
}

void EnterNavigator::watchAll()
{
    if (!m_window) return;
    const auto widgets = m_window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // A combo box's own line edit is skipped because watch() on the combo box covers it. A
        // spin box's line edit is watched, and boxOf maps it back to the spin box.
        if (qobject_cast<QLineEdit *>(w) && qobject_cast<QComboBox *>(w->parentWidget())) continue;
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w)
            || qobject_cast<QCheckBox *>(w))
            watch(w);
    }
}

QWidget *EnterNavigator::boxOf(QObject *obj) const
{
    auto *w = qobject_cast<QWidget *>(obj);
    if (!w) return nullptr;
    // The line edit inside a combo box or a date box stands for its owner.
    if (auto *owner = w->parentWidget(); owner && (qobject_cast<QComboBox *>(owner) || qobject_cast<QAbstractSpinBox *>(owner)))
        return owner;
    return w;
}

bool EnterNavigator::eventFilter(QObject *obj, QEvent *ev)
{
    if (ev->type() != QEvent::KeyPress) return false;
    auto *ke = static_cast<QKeyEvent *>(ev);
    if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter) return false;
    // Enter with Ctrl, Shift or Alt goes on to the box; only the keypad modifier passes.
    if (ke->modifiers() & ~(Qt::KeypadModifier)) return false;
    QWidget *box = boxOf(obj);
    if (!box) return false;
    if (qobject_cast<QPlainTextEdit *>(box) || qobject_cast<QTextEdit *>(box)) return false;
    // A combo box with its list open takes Enter for the choice.
    if (auto *cb = qobject_cast<QComboBox *>(box); cb && cb->view() && cb->view()->isVisible()) return false;
    // A box with an action runs it and takes the key. The copy keeps the function alive if the
    // action frees the window, and this navigator and m_actions with it.
    if (auto it = m_actions.constFind(box); it != m_actions.cend()) {
        const auto fn = it.value(); // the action may close the window
        fn();
        return true;
    }
    // With no next box, Enter is still taken, so it never reaches a default button.
    if (m_window)
        if (QWidget *next = nextBox(box, m_window)) next->setFocus(Qt::TabFocusReason);
    return true;
}

QWidget *nextBox(QWidget *from, QWidget *within)
{
    for (QWidget *next = from->nextInFocusChain(); next && next != from; next = next->nextInFocusChain()) {
        // The line edit inside an editable combo box or a date box is that box, not the next one.
        const bool partOfFrom = from != within && from->isAncestorOf(next);
        // A control counts only when it is inside within, takes Tab focus, and is enabled and
        // visible.
        if (!partOfFrom && within->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled()
            && next->isVisible())
            return next;
    }
    return nullptr;
}

namespace {
// Esc reaching the window (no box took it) runs the function.
class EscFilter : public QObject {
public:
    EscFilter(QWidget *w, std::function<void()> fn) : QObject(w), m_fn(std::move(fn)) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        if (obj == parent() && ev->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(ev)->key() == Qt::Key_Escape) {
            // The function is copied before the call because it may free the window, and this
            // filter with it.
            const auto fn = m_fn;
            fn();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_fn;
};
}

EnterNavigator *installDialogKeys(QDialog *dlg, QWidget *last, QAbstractButton *main, QAbstractButton *close)
{
    auto *nav = new EnterNavigator(dlg);
    nav->watchAll();
    if (last && main) nav->pressOn(last, main);
    // Buttons never act as the dialog's default on Enter: the boxes decide what Enter does.
    for (QAbstractButton *b : dlg->findChildren<QAbstractButton *>())
        if (auto *pb = qobject_cast<QPushButton *>(b)) { pb->setAutoDefault(false); pb->setDefault(false); }
    if (close) {
        QPointer<QAbstractButton> c(close);
        QPointer<QDialog> d(dlg);
        // The filter on the dialog sees Esc before QDialog's own reject. If the close button has
        // been freed, reject() is used instead; if the dialog has been freed, nothing happens.
        escCloses(dlg, [c, d] {
            if (c) c->click();
            else if (d) d->reject();
        });
    }
    return nav;
}

void escCloses(QWidget *window, std::function<void()> fn) { new EscFilter(window, std::move(fn)); }

}
