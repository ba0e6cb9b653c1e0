#pragma once
// A question whose Yes cannot be undone (overwriting a file, making a new database where one was
// lost): 提示, question icon, Yes/No as msg::yesNo, but No is the default button, so that Enter
// keeps things as they are.
#include <QString>

class QWidget;

namespace msg {
bool yesNoDefaultNo(QWidget *parent, const QString &text); // true on Yes
// True while such a question is being shown (a recorder in tests reads it).
bool askingDefaultNo();
}
