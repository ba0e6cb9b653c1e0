#pragma once
// What the finance dialogs share: the date picker at the head of a record dialog, a box placed
// beside another, and the Enter and
// double-click rules of boxes filled by a chooser.
#include "dataset.h"
#include <QString>
#include <functional>
#include <optional>

class QDateEdit;
class QLineEdit;
class QWidget;
class RecordDialog;

namespace financeui {
// Inserts the "日期" picker (DateTimePicker1) at row `at` of the dialog, above its boxes, first in focus order.
QDateEdit *addDatePicker(RecordDialog *d, int at = 0);
// Puts `w` into the cell of `anchor` (the member name beside the card number) and hides the
// label that stood before `w`.
void placeBeside(RecordDialog *d, QWidget *anchor, QWidget *w);
// A read-only box with a caption, beside `anchor`.
QLineEdit *addBoxBeside(RecordDialog *d, QWidget *anchor, const QString &caption, const QString &name);
// Enter in the box: `filled` true moves on as Tab, otherwise `open` runs; a double-click runs `open`.
void enterOrChoose(RecordDialog *d, QWidget *box, std::function<bool()> filled, std::function<void()> open);
// A double-click in the box runs `open`.
void onDoubleClick(QWidget *box, std::function<void()> open);
// The amount typed, or nothing with a message naming the box (focus back to it) when it is not a
// number ("-" or "." alone).
std::optional<Decimal> amountOf(QWidget *parent, QLineEdit *box, const QString &label);
QString isoDate(const QDate &d);
}
