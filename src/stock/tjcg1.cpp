/*
 * Configures the purchase entry dialog as the shared line-entry dialog. The supplier is its first
 * box, the purchase price jj is its default price and returns are allowed. purchases::add and
 * purchases::post are its storage calls.
 */
#include "tjcg1.h"
#include "purchases.h"
#include "screenids.h"

namespace {
purchases::Line purchaseOf(const EntryLine &l)
{
    // l.first, the chosen supplier, fills the line's ghs field.
    return {l.rq, l.first, l.jsr, l.txm, l.ppgg, l.dw, l.jg, l.sl, l.je, l.bz};
}

LineEntryConfig purchaseEntry()
{
    LineEntryConfig c;
    c.title = QStringLiteral("采购入库");
    c.word = QStringLiteral("采购");
    c.firstField = QStringLiteral("ghs");
    c.firstCaption = QStringLiteral("厂商");
    c.firstHint = QStringLiteral("选择厂商");
    c.firstChooser = screen::SupplierChooser;
    // The supplier chooser returns its mc column as the text put into the first box.
    c.firstColumn = QStringLiteral("mc");
    c.mode = QStringLiteral("tjcg");
    c.dataset = QStringLiteral("AQcgfx1");
    c.priceColumn = QStringLiteral("jj");
    // A negative quantity is accepted and booked as a return to the supplier.
    c.returns = true;
    c.lookUp = [](Connection &db, const QString &txm) {
        return entryGoods(purchases::goodsByBarcode(db, txm), &purchases::Goods::jj);
    };
    c.add = [](Connection &db, const EntryLine &l) { purchases::add(db, purchaseOf(l)); };
    // post always uses +1; the reversal of a purchase happens only through un-audit.
    c.post = [](Connection &db, const EntryLine &l) { purchases::post(db, purchaseOf(l), +1); };
    return c;
}
}

TFtjcg1::TFtjcg1(QWidget *parent) : LineEntryDialog(purchaseEntry(), parent) { setObjectName(QStringLiteral("Ftjcg1")); }
