/*
 * Queries the goods table `sp`: one article by barcode, whether a barcode, name and unit are taken
 * by another row, the stock value with overflow refused, and how many goods use a category or
 * unit.
 */
#include "goods.h"

namespace goods {
std::optional<Article> byBarcode(Connection &c, const QString &txm)
{
    Statement st = c.prepare(QStringLiteral("SELECT id, txm, ppgg, dw, ztbj, xj, kcjg, jfjs, jj FROM sp\nwhere txm=?"), params(txm));
    if (!st.step()) return std::nullopt;
    Article a{st.integer(0), st.text(1), st.text(2), st.text(3), st.text(4), st.dec(5), st.dec(6), st.dec(7), st.dec(8)};
    // A second matching row means the barcode is shared, so no article is returned.
    if (st.step()) return std::nullopt;
    return a;
}

bool isTaken(Connection &c, const QString &txm, const QString &ppgg, const QString &dw, qint64 exceptId)
{
    // Parameters follow the placeholders: name, barcode, unit, then the excluded id.
    return c.exists(QStringLiteral("SELECT 1 FROM sp WHERE ppgg=? AND txm=? AND dw=? AND id<>?"),
                    params(ppgg.trimmed(), txm.trimmed(), dw.trimmed(), exceptId));
}

std::optional<Decimal> stockValue(Decimal quantity, Decimal cost)
{
    const std::optional<Decimal> value = Decimal::checkedMul(quantity, cost);
    if (!value) return std::nullopt;
    // Example: 2.5 × 1.333 = 3.3325, rounded to 3.33.
    return value->rounded(2);
}

qint64 countUsing(Connection &c, Code code, const QString &value)
{
    // Any code other than Category counts by unit.
    const QString sql = code == Code::Category ? QStringLiteral("SELECT count(*) FROM sp WHERE lb=?")
                                               : QStringLiteral("SELECT count(*) FROM sp WHERE dw=?");
    return c.scalar(sql, params(value)).toLongLong();
}
}
