/*
 * Keeps one table for the whole program, keyed by dialog class and selection mode, of fills that
 * copy a chosen record into the caller's widgets. Callers register fills ahead of time, usually
 * through boxes, which writes named columns into boxes found by object name. When a chooser's
 * choose button runs chooseCurrent, it first checks that there is a current record. It then hands
 * that record to the caller's own Chosen call or to the registered fill, and accepts the dialog
 * only when guarded returns true. A class and mode that nobody registered copies nothing.
 */
#include "selection.h"
#include "dataset.h"
#include "guard.h"
#include "messages.h"
#include <QDialog>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace selection {
namespace {
QHash<QString, Fill> &registry()
{
    static QHash<QString, Fill> r;
    return r;
}
// The separator keeps pairs apart: "A"+"BC" and "AB"+"C" give different keys, unless a name itself
// contains it.
QString key(const QString &cls, const QString &mode) { return cls + u'\x1f' + mode; }
}

void registerFill(const QString &dialogClass, const QString &mode, Fill fill)
{
    registry().insert(key(dialogClass, mode), std::move(fill));
}

Fill boxes(const QList<BoxFill> &list)
{
    return [list](QWidget *caller, const Dataset &ds) {
        if (!caller) return;
        for (const BoxFill &b : list) {
            // The caller itself can be the box, when its own object name matches. Boxes that are
            // not found are skipped.
            QWidget *w = caller->objectName() == b.box ? caller : caller->findChild<QWidget *>(b.box);
            if (w) setBoxText(w, ds.text(b.field));
        }
    };
}

void registerBoxes(const QString &dialogClass, const QString &mode, const QList<BoxFill> &list)
{
    registerFill(dialogClass, mode, boxes(list));
}

bool has(const QString &dialogClass, const QString &mode) { return registry().contains(key(dialogClass, mode)); }

bool fill(const QString &dialogClass, const QString &mode, QWidget *caller, const Dataset &chosen)
{
    const auto it = registry().constFind(key(dialogClass, mode));
    if (it == registry().cend()) return false;
    // The copy keeps the callable alive even if the fill registers the same key again while it
    // runs.
    const Fill f = it.value();
    f(caller, chosen);
    return true;
}

bool setBoxText(QWidget *box, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(box)) { e->setText(text); return true; }
    if (auto *c = qobject_cast<QComboBox *>(box)) {
        // A fixed combo only moves to an item with this text. An editable one shows any text.
        if (c->isEditable()) c->setEditText(text);
        else c->setCurrentText(text);
        return true;
    }
    if (auto *l = qobject_cast<QLabel *>(box)) { l->setText(text); return true; }
    if (auto *p = qobject_cast<QPlainTextEdit *>(box)) { p->setPlainText(text); return true; }
    return false;
}

bool chooseCurrent(QDialog *dialog, const QString &thing, const QString &dialogClass, const QString &mode,
                   QWidget *caller, const Dataset &ds, const Chosen &chosen)
{
    if (!ds.isOpen() || ds.isEmpty() || ds.recNo() < 0) {
        msg::warning(dialog, QStringLiteral("没有") + thing + QStringLiteral("可选择！"));
        return false;
    }
    // A mode that nobody registered closes the dialog without copying.
    if (!guarded([&] {
            if (chosen) chosen(ds);
            else fill(dialogClass, mode, caller, ds);
        }))
        return false;
    dialog->accept();
    return true;
}

void runAddDialog(const std::function<QDialog *(QWidget *parent)> &make, QWidget *parent)
{
    if (!make) return;
    QDialog *d = make(parent);
    if (!d) return;
    d->exec();
    // Freed here whether the dialog was accepted or not.
    delete d;
}
}
