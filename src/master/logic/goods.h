#pragma once
// Look-ups and rules of goods: an article by its barcode, whether a name, barcode and unit are
// taken by another row, the stock value at cost, how many goods use a category or unit.
#include "connection.h"
#include "decimal.h"
#include <QString>
#include <optional>

namespace goods {
// What a scan needs of an article.
struct Article {
    qint64 id = 0;
    QString txm, ppgg, dw, ztbj; // ztbj: "不打折" for goods sold without discount
    Decimal xj, kcjg, jfjs;      // sale price, unit cost, points base
    Decimal jj;                  // purchase price
};

// The article carrying this barcode, when exactly one does: a barcode shared by several
// articles finds none, as does an unknown one.
std::optional<Article> byBarcode(Connection &c, const QString &txm);

// Stock postings find an article by its barcode, name and unit: whether a goods row other than
// `exceptId` (0: any row) already has these three, compared as stored (the texts trimmed).
bool isTaken(Connection &c, const QString &txm, const QString &ppgg, const QString &dw, qint64 exceptId = 0);

// Stock value at cost: quantity times unit cost, to the cent; nothing when the product does
// not fit (refused, never wrapped).
std::optional<Decimal> stockValue(Decimal quantity, Decimal cost);

// The goods rows filed under a category (`lb`) or counted in a unit (`dw`).
enum class Code { Category, Unit };
qint64 countUsing(Connection &c, Code code, const QString &value);
}
