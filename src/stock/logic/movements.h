#pragma once
// Other stock-in and other stock-out: a line that enters or leaves stock without a purchase or a
// sale, its reason named by a type from the shop's own list. The two books differ only in their
// tables and in the direction in which a saved line moves stock. Every posting runs in one
// transaction on the caller's connection (nesting inside the caller's, if any) and throws
// DbError with nothing written; none of them shows a message.
#include "connection.h"
#include "decimal.h"
#include <QDate>
#include <QString>
#include <optional>

namespace movements {

enum class Kind { In, Out };

struct Book {
    QString table;     // rkfx / ckfx
    QString typeTable; // rklx / cklx
    int direction;     // +1 a saved stock-in adds to stock, -1 a saved stock-out takes away
};
const Book &book(Kind kind);

// One line: date, type, handler, goods key, unit price, quantity (above zero), amount, remark.
struct Line {
    QDate rq;
    QString lx, jsr, txm, ppgg, dw;
    Decimal jg, sl, je;
    QString bz;
};

// What the line dialog fills from a barcode: the goods carrying it when exactly one does, with
// its unit cost as the default price.
struct Goods {
    QString txm, ppgg, dw;
    Decimal kcjg;
};
std::optional<Goods> goodsByBarcode(Connection &c, const QString &txm);

// The stock posting of a line: `sign` +1 when it is saved, -1 when it is un-audited; the book's
// direction decides which way stock moves.
void post(Connection &c, Kind kind, const Line &line, int sign);

// Appends a new line, audited, and posts it: one transaction. The new row's id.
qint64 add(Connection &c, Kind kind, const Line &line);
// Re-entry of a line: rewritten, audited and posted. False when no row has that id.
bool change(Connection &c, Kind kind, qint64 id, const Line &line);

enum class Reversal { Reversed, AlreadyReversed, NoLine };
// Un-audit: the line's posting taken back and the row marked un-audited, in one transaction.
Reversal unaudit(Connection &c, Kind kind, qint64 id);

std::optional<Line> find(Connection &c, Kind kind, qint64 id);

// A new type in the book's type list, stored trimmed.
enum class TypeAdded { Added, Empty, Duplicate };
TypeAdded addType(Connection &c, Kind kind, const QString &name);
}
