/*
 * Applies a hand correction to one goods row of sp and appends the figures before and after it to
 * kctz; history reads those entries back. correct first refuses figures that cannot be typed.
 * Inside one transaction it then locks and reads the row, builds the stored values through
 * corrected, writes the row and calls record, and commits only when both statements succeeded.
 * record opens no transaction of its own and writes inside whatever transaction the caller holds.
 */
#include "stockcheck.h"

namespace stockcheck {

Corrected corrected(Decimal quantity, Decimal unitCost)
{
    // Both figures are rounded before the amount is built from them, so the stored kcje is always
    // the product of the stored kcjg and kcsl, not of the typed values.
    const Decimal sl = quantity.rounded(2), jg = unitCost.rounded(2);
    return {sl, jg, Decimal::mul2(jg, sl)};
}

Outcome correct(Connection &c, qint64 id, std::optional<Decimal> quantity, std::optional<Decimal> unitCost,
                const QString &operatorName, const QDate &day)
{
    // What no one may type (a barcode scanned into the quantity) is refused before anything is read.
    auto entered = [](const std::optional<Decimal> &v) { return !v || (!v->isNegative() && Decimal::withinEntry(*v)); };
    if (!entered(quantity) || !entered(unitCost)) throw DbError(QStringLiteral("数值超出范围！"));
    Connection::Transaction t(c);
    c.lockRows(QStringLiteral("sp"), QStringLiteral("id"), {id}); // the figures logged as before are the last ones
    QString txm, ppgg, dw;
    Decimal ysl, yjg, yje;
    {
        Statement st = c.prepare(QStringLiteral("SELECT txm, ppgg, dw, kcsl, kcjg, kcje FROM sp WHERE id=?"), params(id));
        // The return skips t.commit(), so a missing row ends the transaction with nothing written.
        if (!st.step()) return Outcome::NoGoods;
        txm = st.text(0), ppgg = st.text(1), dw = st.text(2);
        ysl = st.dec(3), yjg = st.dec(4), yje = st.dec(5);
    }
    // A figure left out falls back to what the row holds now, read under the lock: correcting only
    // the unit cost to 5 on a row with kcsl 10 stores 10, 5 and 50.
    const Corrected n = corrected(quantity.value_or(ysl), unitCost.value_or(yjg));
    // A zero quantity also returns before any write and before commit.
    if (n.kcsl.isZero()) return Outcome::ZeroQuantity;
    c.exec(QStringLiteral("UPDATE sp SET kcsl=?, kcjg=?, kcje=? WHERE id=?"), params(n.kcsl, n.kcjg, n.kcje, id));
    record(c, {day, operatorName, txm, ppgg, dw, ysl, yjg, yje, n.kcsl, n.kcjg, n.kcje});
    t.commit();
    return Outcome::Corrected;
}

void record(Connection &c, const LogEntry &e)
{
    c.exec(QStringLiteral("INSERT INTO kctz (rq, czy, txm, ppgg, dw, ysl, yjg, yje, xsl, xjg, xje) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           params(e.rq, e.czy, e.txm, e.ppgg, e.dw, e.ysl, e.yjg, e.yje, e.xsl, e.xjg, e.xje));
}

std::vector<LogEntry> history(Connection &c, const QString &txm, const QString &ppgg, const QString &dw)
{
    Statement st = c.prepare(QStringLiteral("SELECT rq, czy, txm, ppgg, dw, ysl, yjg, yje, xsl, xjg, xje FROM kctz "
                                            "WHERE txm=? AND ppgg=? AND dw=? ORDER BY id DESC"),
                             params(txm, ppgg, dw));
    std::vector<LogEntry> out;
    // Rows come newest first by id, and each is copied into the LogEntry fields in column order.
    while (st.step())
        out.push_back({st.date(0), st.text(1), st.text(2), st.text(3), st.text(4), st.dec(5), st.dec(6), st.dec(7),
                       st.dec(8), st.dec(9), st.dec(10)});
    return out;
}
}
