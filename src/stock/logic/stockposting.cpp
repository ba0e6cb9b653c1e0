/*
 * Implements the stock rule. post and postSale turn a line into signed deltas and hand them to
 * apply, which locks and reads the goods row by its key. apply then either inserts a new row or
 * writes the values computed by moved. movedBySale and writeBack let a caller compute the new
 * stock of several rows itself and store them all in one statement. Nothing here opens or commits
 * a transaction.
 */
#include "stockposting.h"
#include "subset.h"

namespace stock {
namespace {
Outcome apply(Connection &c, const GoodsKey &key, Decimal dq, Decimal da, Decimal newPrice, Decimal newAmount)
{
    qint64 id = -1;
    Stock s;
    // The row is locked as it is read and stays locked until the posting ends: another till
    // moving the same goods reads what this one left (a posting of several goods has locked
    // them all already, in key order).
    {
        // The key is matched exactly, and order by id puts the oldest of any rows sharing the key
        // first; only that first row is moved.
        Statement st = c.prepare(QStringLiteral("SELECT id, kcsl, kcje, kcjg FROM sp\n"
                                                "where txm=?\n"
                                                "and ppgg=?\n"
                                                "and dw=?\n"
                                                "order by id")
                                     + c.lockingClause(QStringLiteral("sp")),
                                 params(key.txm, key.ppgg, key.dw));
        if (st.step()) {
            id = st.integer(0);
            s = {st.dec(1), st.dec(2), st.dec(3)};
        }
    }
    if (id < 0) {
        // A new row takes the movement itself as its stock: dq as quantity, newAmount as amount,
        // newPrice as unit cost, in the category 未知.
        c.exec(QStringLiteral("INSERT INTO sp (lb, txm, ppgg, dw, kcjg, kcsl, kcje) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               params(unknownCategory(), key.txm, key.ppgg, key.dw, newPrice, dq, newAmount));
        return Outcome::Created;
    }
    const Stock n = moved(s, dq, da);
    c.exec(QStringLiteral("UPDATE sp SET kcsl=?, kcje=?, kcjg=? WHERE id=?"),
           params(n.kcsl, n.kcje, n.kcjg, id));
    return Outcome::Updated;
}
}

QString unknownCategory() { return QStringLiteral("未知"); }

Stock moved(Stock s, Decimal dq, Decimal da)
{
    s.kcsl += dq;
    s.kcje += da;
    // Example: a row at kcsl 10, kcje 50, kcjg 5 receives dq 5, da 40, giving kcsl 15, kcje 90 and
    // kcjg = 90 / 15 = 6.
    if (!s.kcsl.isZero() && !s.kcje.isZero()) s.kcjg = Decimal::div2(s.kcje, s.kcsl);
    if (!s.kcsl.isZero() && s.kcje.isZero()) s.kcje = Decimal::mul2(s.kcjg, s.kcsl);
    // A row emptied to zero keeps its last unit cost, so a later movement that brings no amount
    // rebuilds the amount from that cost.
    if (s.kcsl.isZero()) s.kcje = Decimal();
    return s;
}

Outcome post(Connection &c, const GoodsKey &key, int direction, Decimal quantity, Decimal amount, Decimal price)
{
    // Any negative direction counts as -1 and any other value, zero included, as +1.
    const Decimal d = Decimal::fromInt(direction < 0 ? -1 : 1);
    const Decimal dq = d * quantity, da = d * amount;
    return apply(c, key, dq, da, price, da);
}

Outcome postSale(Connection &c, const GoodsKey &key, int direction, Decimal sl, Decimal cbje, Decimal cbjg)
{
    const Decimal d = Decimal::fromInt(direction < 0 ? -1 : 1);
    const Decimal dq = d * sl;
    // The stock amount moves by the cost amount cbje, while a created row is valued at cbjg times
    // the signed quantity: reversing 2 at 3.00 creates quantity 2 and amount 6.00.
    return apply(c, key, dq, d * cbje, cbjg, Decimal::mul2(cbjg, dq));
}

Stock movedBySale(Stock before, int direction, Decimal sl, Decimal cbje)
{
    const Decimal d = Decimal::fromInt(direction < 0 ? -1 : 1);
    return moved(before, d * sl, d * cbje);
}

void writeBack(Connection &c, const std::vector<std::pair<qint64, Stock>> &rows)
{
    Bindings values;
    // Four bindings per row, in the order id, kcsl, kcje, kcjg, matching column1 to column4 of the
    // VALUES list; the final 4 passed to execRows is that count.
    values.reserve(rows.size() * 4);
    for (const auto &[id, s] : rows) {
        const Bindings row = params(id, s.kcsl, s.kcje, s.kcjg);
        values.insert(values.end(), row.begin(), row.end());
    }
    // The values typed as the columns they go to (a server reads a bare value in a list as text).
    sql::execRows(c, QStringLiteral("UPDATE sp SET kcsl=v.column2, kcje=v.column3, kcjg=v.column4 FROM (VALUES "),
                  QStringLiteral("(CAST(? AS bigint), CAST(? AS bigint), CAST(? AS bigint), CAST(? AS bigint))"),
                  QStringLiteral(") AS v WHERE sp.id=v.column1"), values, 4);
}
}
