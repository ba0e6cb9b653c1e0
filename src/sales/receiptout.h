#pragma once
// Printing on the counter's receipt printer from a screen: the printer's settings from the shop
// information, the text framed by its commands, and a failure offered to be tried again (what
// was saved stays saved whatever the printer does).
#include <QByteArray>
#include <QString>
#include <functional>

class QWidget;

namespace receiptout {
// Sends the text made for the printer's paper width (its columns), the drawer opened when asked
// and the printer has one. On a failure the operator is asked "<failed><reason>\n\n<question>";
// Yes tries again. False when it was not printed.
bool print(QWidget *parent, const std::function<QByteArray(int columns)> &text, bool openDrawer, const QString &failed,
           const QString &question);
}
