/*
 * Builds the receipt bytes for the configured printer's width and commands, then sends them in a
 * loop that asks the operator after each failure.
 */
#include "receiptout.h"
#include "dberror.h"
#include "dm1.h"
#include "guard.h"
#include "messages.h"
#include "receipt.h"
#include "receiptprinter.h"

namespace receiptout {
bool print(QWidget *parent, const std::function<QByteArray(int columns)> &text, bool openDrawer, const QString &failed,
           const QString &question)
{
    receiptprinter::Settings printer;
    // If reading the shop settings fails, printer keeps its default-constructed values.
    guarded([&] { printer = receiptprinter::fromShop(DM1->ADOC1); });
    const receipt::Commands commands{printer.cut, printer.drawer && openDrawer};
    const QByteArray bytes = receipt::printerBytes(text(printer.columns), commands);
    // Ends only on a successful send or a No; each try sends the same bytes.
    for (;;) {
        QString error;
        if (receiptprinter::send(receiptprinter::devicePath(printer.device), bytes, &error)) return true;
        // The question before the printer's own detail, which may be long.
        const DbError::Parts p = DbError::splitDetail(error);
        if (!msg::yesNo(parent, failed + p.words + QStringLiteral("\n\n") + question
                                    + (p.detail.isEmpty() ? QString() : u'\n' + DbError::detailMarker() + p.detail)))
            return false;
    }
}
}
