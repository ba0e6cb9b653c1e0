#pragma once
// Keyboard rules of every dialog: Enter moves to the next control in tab order, and in the last
// box presses the dialog's main button; Esc presses the close button. A few boxes give Enter a
// meaning of their own (open a list when the box is empty, run a query).
#include <QObject>
#include <QPointer>
#include <QHash>
#include <functional>

class QAbstractButton;
class QBoxLayout;
class QDialog;
class QPushButton;
class QWidget;

namespace keys {

// The row under a dialog's boxes: "保存" (BitBtn1) and the close button (BitBtn2, with the caption
// given, rejecting the dialog) at its right end, added to the dialog's outer layout.
struct SaveRow {
    QPushButton *save;
    QPushButton *close;
};
SaveRow addSaveRow(QDialog *dialog, QBoxLayout *outer, const QString &closeCaption);

class EnterNavigator : public QObject {
public:
    explicit EnterNavigator(QWidget *window);
    // Enter in this box presses the button instead of moving on.
    void pressOn(QWidget *box, QAbstractButton *button);
    // Enter in this box runs the function instead of moving on.
    void callOn(QWidget *box, std::function<void()> fn);
    // Installs the rule on a box (a combo box's line edit is covered too).
    void watch(QWidget *box);
    // Installs the rule on every edit box, combo box, date box and check box of the window.
    void watchAll();

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    QWidget *boxOf(QObject *obj) const;
    QPointer<QWidget> m_window;
    QHash<QWidget *, std::function<void()>> m_actions;
};

// The usual dialog: Enter moves on through every box, Enter in `last` presses `main`, Esc
// presses `close` (when given; otherwise the dialog is rejected).
EnterNavigator *installDialogKeys(QDialog *dlg, QWidget *last, QAbstractButton *main, QAbstractButton *close = nullptr);

// The control after `from` in the focus chain that takes the keyboard by Tab, inside `within`
// (`from` itself: its first such control); nullptr when there is none.
QWidget *nextBox(QWidget *from, QWidget *within);

// Esc anywhere in a window (a list window inside the main window) runs fn.
void escCloses(QWidget *window, std::function<void()> fn);

}
