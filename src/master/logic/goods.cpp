#include "goods.h"

namespace goods {
std::optional<Article> byBarcode(Connection &c, const QString &txm)
{
    Statement st = c.prepare(QStringLiteral("SELECT id, txm, ppgg, dw, ztbj, xj, kcjg, jfjs, jj FROM sp\nwhere txm=?"), params(txm));
    if (!st.step()) return std::nullopt;
    Article a{st.integer(0), st.text(1), st.text(2), st.text(3), st.text(4), st.dec(5), st.dec(6), st.dec(7), st.dec(8)};
    if (st.step()) return std::nullopt;
    return a;
}
}
