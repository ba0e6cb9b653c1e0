#pragma once
// Look-ups of goods.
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
}
