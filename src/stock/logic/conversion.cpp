/*
 * Converts stock between two units of one article in one retried transaction. The total is
 * range-checked first and both goods rows are locked. The source loses the typed quantity, and the
 * target gains the rounded total or is inserted holding it.
 */
#include "conversion.h"
#include "purchases.h"

namespace conversion {

std::optional<Decimal> total(Decimal base, Decimal quantity) { return purchases::amount(base, quantity); }

Result convert(Connection &c, qint64 sourceId, const stock::GoodsKey &target, Decimal base, Decimal quantity)
{
    // Throws before any transaction opens, so an overflowing product touches no row.
    const std::optional<Decimal> moved = total(base, quantity);
    if (!moved) throw DbError(QStringLiteral("完成总量超出范围"));
    return c.retrying([&]() -> Result {
    Connection::Transaction t(c);
    // Both goods rows locked at once, in key order, before their stock is read.
    c.lockRows(QStringLiteral("sp"), QStringLiteral("txm"),
               {c.scalar(QStringLiteral("SELECT txm FROM sp WHERE id=?"), params(sourceId)).toString(), target.txm});
    Decimal sl, jg;
    {
        Statement st = c.prepare(QStringLiteral("SELECT dw, kcsl, kcjg FROM sp WHERE id=?"), params(sourceId));
        if (!st.step()) return {Outcome::NoSource, *moved};
        // Units compare trimmed, so trailing spaces do not make two units differ. NoSource and
        // SameUnit return before commit.
        if (st.text(0).trimmed() == target.dw.trimmed()) return {Outcome::SameUnit, *moved};
        // The source loses the quantity, not the total: with base 12 and quantity 2, the source
        // loses 2 and the target gains 24.00.
        sl = st.dec(1) - quantity;
        jg = st.dec(2);
    }
    c.exec(QStringLiteral("UPDATE sp SET kcsl=?, kcje=? WHERE id=?"), params(sl, Decimal::mul2(jg, sl), sourceId));

    qint64 id = -1;
    Decimal tsl, tjg;
    {
        Statement found = c.prepare(QStringLiteral("SELECT id, kcsl, kcjg FROM sp\nwhere txm=?\nand ppgg=?\nand dw=?\norder by id"),
                                    params(target.txm, target.ppgg, target.dw));
        if (found.step()) {
            id = found.integer(0);
            tsl = found.dec(1) + *moved;
            tjg = found.dec(2);
        }
    }
    Outcome outcome = Outcome::Updated;
    if (id >= 0) {
        c.exec(QStringLiteral("UPDATE sp SET kcsl=?, kcje=? WHERE id=?"), params(tsl, Decimal::mul2(tjg, tsl), id));
    } else {
        // A new row holds the moved quantity with zero unit cost and zero amount.
        c.exec(QStringLiteral("INSERT INTO sp (lb, txm, ppgg, dw, kcsl, kcjg, kcje) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               params(stock::unknownCategory(), target.txm, target.ppgg, target.dw, *moved, Decimal(), Decimal()));
        outcome = Outcome::Created;
    }
    t.commit();
    return {outcome, *moved};
    });
}
}
