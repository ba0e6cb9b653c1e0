#include "exchange.h"
#include "auditmark.h"

namespace points {
namespace {

// Moves a gift's stock by `delta` and recomputes its value; false when no gift has the triple.
bool moveGift(Connection &c, const QString &txm, const QString &ppgg, const QString &dw, Decimal delta)
{
    qint64 id = 0;
    Decimal sl, jg;
    {
        Statement st = c.prepare(QStringLiteral("SELECT id, sl, jg FROM zp WHERE txm=? AND ppgg=? AND dw=? ORDER BY id"),
                                 params(txm, ppgg, dw));
        if (!st.step()) return false;
        id = st.integer(0);
        sl = st.dec(1);
        jg = st.dec(2);
    }
    sl += delta;
    c.exec(QStringLiteral("UPDATE zp SET sl=?, je=? WHERE id=?"), params(sl, stockValue(sl, jg), id));
    return true;
}

struct MemberRow {
    qint64 id = 0;
    Decimal zjf;
};
MemberRow memberRow(Connection &c, const QString &hybm)
{
    Statement st = c.prepare(QStringLiteral("SELECT id, zjf FROM kh WHERE bm=? ORDER BY id"), params(hybm));
    if (!st.step()) return {};
    return {st.integer(0), st.dec(1)};
}
}

Decimal pointsFor(Decimal sl, Decimal jfjs) { return Decimal::mul2(sl, jfjs); }
Decimal stockValue(Decimal sl, Decimal jg) { return Decimal::mul2(sl, jg); }

Balance member(Connection &c, const QString &hybm)
{
    Statement st = c.prepare(QStringLiteral("SELECT mc, zjf FROM kh WHERE bm=? ORDER BY id"), params(hybm));
    if (!st.step()) return {};
    return {true, st.text(0), st.dec(1)};
}

Gift giftByBarcode(Connection &c, const QString &txm)
{
    Statement st = c.prepare(QStringLiteral("SELECT txm, ppgg, dw, jfjs FROM zp WHERE txm=? ORDER BY id LIMIT 2"), params(txm));
    if (!st.step()) return {};
    Gift g{true, st.text(0), st.text(1), st.text(2), st.dec(3)};
    if (st.step()) return {};
    return g;
}

SaveResult save(Connection &c, const Exchange &e, qint64 changeId)
{
    // Whatever a screen let through: a quantity of nothing, below zero or beyond what may be
    // typed, or points per unit below zero, are refused with nothing written.
    if (e.sl <= Decimal() || e.sl > Decimal::maxEntry() || e.jfjs < Decimal() || e.jfjs > Decimal::maxEntry())
        throw DbError(QStringLiteral("数值超出范围！"));
    SaveResult r;
    r.bcjf = pointsFor(e.sl, e.jfjs);
    Connection::Transaction t(c);
    // The exchange being changed, the member and the gift locked, in that order, before their
    // state, points and stock are read.
    if (changeId != 0) c.lockRows(QStringLiteral("duihuan"), QStringLiteral("id"), {changeId});
    c.lockRows(QStringLiteral("kh"), QStringLiteral("bm"), {e.hybm});
    c.lockRows(QStringLiteral("zp"), QStringLiteral("txm"), {e.txm});
    const MemberRow m = memberRow(c, e.hybm);
    r.memberFound = m.id != 0;
    r.balance = m.zjf;
    QVariant state;
    if (changeId != 0) {
        state = c.scalar(QStringLiteral("SELECT shbj FROM duihuan WHERE id=?"), params(changeId));
        // Applying an exchange that is in effect again would take its points twice.
        if (state.isValid() && state.toString() != auditmark::unaudited()) {
            r.outcome = Saved::AlreadyAudited;
            return r;
        }
    }
    if (r.memberFound && r.bcjf > m.zjf) {
        r.outcome = Saved::NotEnoughPoints;
        return r;
    }
    const Bindings values = params(auditmark::audited(), e.rq, e.hybm, e.hymc, e.jsr, e.txm, e.ppgg, e.dw, e.jfjs, e.sl,
                                   r.bcjf, e.bz);
    bool updated = false;
    if (changeId != 0) {
        if (state.isValid()) {
            Bindings b = values;
            b.push_back({QString(), changeId});
            c.exec(QStringLiteral("UPDATE duihuan SET shbj=?, rq=?, hybm=?, hymc=?, jsr=?, txm=?, ppgg=?, dw=?, jfjs=?, sl=?, "
                                  "bcjf=?, bz=? WHERE id=?"),
                   b);
            r.id = changeId;
            updated = true;
        }
        // An exchange deleted while it was being changed is saved anew rather than lost.
    }
    if (!updated) {
        c.exec(QStringLiteral("INSERT INTO duihuan (shbj, rq, hybm, hymc, jsr, txm, ppgg, dw, jfjs, sl, bcjf, bz) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               values);
        r.id = c.lastInsertId();
    }
    if (r.memberFound) {
        r.balance = m.zjf - r.bcjf;
        c.exec(QStringLiteral("UPDATE kh SET zjf=? WHERE id=?"), params(r.balance, m.id));
    }
    r.giftFound = moveGift(c, e.txm, e.ppgg, e.dw, -e.sl);
    t.commit();
    return r;
}

Reversed reverse(Connection &c, qint64 id)
{
    Connection::Transaction t(c);
    c.lockRows(QStringLiteral("duihuan"), QStringLiteral("id"), {id}); // reversed once, by one till
    QString state, hybm, txm, ppgg, dw;
    Decimal jfjs, sl, bcjf;
    {
        Statement st = c.prepare(QStringLiteral("SELECT shbj, hybm, txm, ppgg, dw, jfjs, sl, bcjf FROM duihuan WHERE id=?"),
                                 params(id));
        if (!st.step()) return Reversed::NoExchange;
        state = st.text(0);
        hybm = st.text(1);
        txm = st.text(2);
        ppgg = st.text(3);
        dw = st.text(4);
        jfjs = st.dec(5);
        sl = st.dec(6);
        bcjf = st.dec(7);
    }
    if (state == auditmark::unaudited()) return Reversed::AlreadyReversed;
    c.lockRows(QStringLiteral("kh"), QStringLiteral("bm"), {hybm});
    c.lockRows(QStringLiteral("zp"), QStringLiteral("txm"), {txm});
    const MemberRow m = memberRow(c, hybm);
    if (m.id == 0) return Reversed::MemberMissing;
    c.exec(QStringLiteral("UPDATE kh SET zjf=? WHERE id=?"), params(m.zjf + bcjf, m.id));
    if (!moveGift(c, txm, ppgg, dw, sl)) {
        // The gift was deleted meanwhile: it comes back with the quantity, at no cost.
        c.exec(QStringLiteral("INSERT INTO zp (txm, ppgg, dw, sl, jg, je, jfjs) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               params(txm, ppgg, dw, sl, Decimal(), Decimal(), jfjs));
    }
    c.exec(QStringLiteral("UPDATE duihuan SET shbj=? WHERE id=?"), params(auditmark::unaudited(), id));
    t.commit();
    return Reversed::Reversed;
}

}
