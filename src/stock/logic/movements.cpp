/*
 * Stores other stock-in and stock-out lines and moves stock through stock::post. The book chosen
 * by Kind supplies the table, the type table and the direction. add and change write the row as
 * audited and post it +1. unaudit locks the row, posts it -1 and flips the mark. Each of these
 * commits only after both the row write and the stock step have succeeded.
 */
#include "movements.h"
#include "purchases.h"
#include "goods.h"
#include "auditmark.h"
#include "stockposting.h"

namespace movements {
namespace {
// The column order here matches rowValues, which binds the audit mark first.
const QString kColumns = QStringLiteral("shbj, rq, lx, jsr, txm, ppgg, dw, jg, sl, je, bz");

Bindings rowValues(const Line &l)
{
    return params(auditmark::audited(), l.rq, l.lx, l.jsr, l.txm, l.ppgg, l.dw, l.jg, l.sl, l.je, l.bz);
}
}

// Both books are built once, on the first call, and returned by reference.
const Book &book(Kind kind)
{
    static const Book in{QStringLiteral("rkfx"), QStringLiteral("rklx"), +1};
    static const Book out{QStringLiteral("ckfx"), QStringLiteral("cklx"), -1};
    return kind == Kind::In ? in : out;
}

std::optional<Goods> goodsByBarcode(Connection &c, const QString &txm)
{
    const auto a = goods::byBarcode(c, txm);
    if (!a) return std::nullopt;
    return Goods{a->txm, a->ppgg, a->dw, a->kcjg};
}

void post(Connection &c, Kind kind, const Line &line, int sign)
{
    // Stock moves by the book's direction times the sign's polarity. A stock-out (-1) that is
    // un-audited (-1) posts +1, giving its quantity back to stock. A saved stock-in posts +1,
    // adding its quantity.
    stock::post(c, {line.txm, line.ppgg, line.dw}, book(kind).direction * (sign < 0 ? -1 : 1), line.sl, line.je, line.jg);
}

namespace {
// Whatever a screen let through: a quantity of nothing, below zero or beyond what may be typed,
// a price or amount below zero or beyond the stored bound is refused with nothing written.
void checkValues(const Line &l) { purchases::checkFigures(l.sl, l.jg, l.je, false); }
}

qint64 add(Connection &c, Kind kind, const Line &line)
{
    // Checked with returns off, so the quantity here must be above zero, unlike in purchases.
    checkValues(line);
    Connection::Transaction t(c);
    c.exec(QStringLiteral("INSERT INTO ") + book(kind).table + QStringLiteral(" (") + kColumns
               + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           rowValues(line));
    const qint64 id = c.lastInsertId();
    post(c, kind, line, +1);
    t.commit();
    return id;
}

bool change(Connection &c, Kind kind, qint64 id, const Line &line)
{
    checkValues(line);
    Connection::Transaction t(c);
    Bindings b = rowValues(line);
    // The id is bound last, to fill the WHERE id=? that follows the eleven SET columns.
    b.push_back({{}, id});
    c.exec(QStringLiteral("UPDATE ") + book(kind).table
               + QStringLiteral(" SET shbj=?, rq=?, lx=?, jsr=?, txm=?, ppgg=?, dw=?, jg=?, sl=?, je=?, bz=? WHERE id=?"),
           b);
    // When no row has that id, this returns false before commit and posts nothing.
    if (c.changes() == 0) return false;
    post(c, kind, line, +1);
    t.commit();
    return true;
}

namespace {
// The line with this id, and its audit mark (none when the line is gone or carries none).
std::optional<Line> readLine(Connection &c, Kind kind, qint64 id, std::optional<QString> *mark)
{
    Statement st = c.prepare(QStringLiteral("SELECT rq, lx, jsr, txm, ppgg, dw, jg, sl, je, bz, shbj FROM ") + book(kind).table
                                 + QStringLiteral(" WHERE id=?"),
                             params(id));
    if (!st.step()) return std::nullopt;
    // Column 10 is shbj. A null mark leaves `mark` unset, which unaudit treats the same as a
    // missing line.
    if (mark && !st.isNull(10)) *mark = st.text(10);
    return Line{st.date(0), st.text(1), st.text(2), st.text(3), st.text(4), st.text(5),
                st.dec(6), st.dec(7), st.dec(8), st.text(9)};
}
}

std::optional<Line> find(Connection &c, Kind kind, qint64 id) { return readLine(c, kind, id, nullptr); }

Reversal unaudit(Connection &c, Kind kind, qint64 id)
{
    Connection::Transaction t(c);
    const QString table = book(kind).table;
    // Two tills reversing the same line: the second reads the state the first left.
    c.lockRows(table, QStringLiteral("id"), {id});
    std::optional<QString> mark;
    const std::optional<Line> line = readLine(c, kind, id, &mark);
    if (!line || !mark) return Reversal::NoLine;
    // A line that is already un-audited is not posted again, so repeating the reversal cannot take
    // its stock back twice.
    if (*mark == auditmark::unaudited()) return Reversal::AlreadyReversed;
    post(c, kind, *line, -1);
    c.exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET shbj=? WHERE id=?"), params(auditmark::unaudited(), id));
    t.commit();
    return Reversal::Reversed;
}

TypeAdded addType(Connection &c, Kind kind, const QString &name)
{
    const QString lx = name.trimmed();
    if (lx.isEmpty()) return TypeAdded::Empty;
    const QString table = book(kind).typeTable;
    Connection::Transaction t(c);
    // The duplicate check uses the trimmed name and runs inside the transaction. A duplicate
    // returns before commit.
    if (c.exists(QStringLiteral("select lx from ") + table + QStringLiteral(" where lx=?"), params(lx)))
        return TypeAdded::Duplicate;
    c.exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (lx) VALUES (?)"), params(lx));
    t.commit();
    return TypeAdded::Added;
}
}
