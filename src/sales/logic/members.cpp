/*
 * Looks up a member by card number in table kh, and returns the member only when exactly one row
 * carries that card.
 */
#include "members.h"

namespace members {
QString unusable() { return QStringLiteral("不可用"); }

std::optional<Member> byCard(Connection &c, const QString &bm)
{
    Statement st = c.prepare(QStringLiteral("SELECT id, bm, mc, ztbj, dj, zk, lxdz, lxdh, zjf FROM kh\nwhere bm=?"), params(bm));
    if (!st.step()) return std::nullopt;
    Member m;
    m.id = st.integer(0);
    m.bm = st.text(1);
    m.mc = st.text(2);
    m.ztbj = st.text(3);
    m.dj = st.text(4);
    m.zk = st.dec(5);
    m.lxdz = st.text(6);
    m.lxdh = st.text(7);
    m.zjf = st.dec(8);
    // A second matching row means the card is shared, so no member is returned.
    if (st.step()) return std::nullopt;
    return m;
}
}
