/*
 * Keeps operator accounts in yhsz and their permission rows in quanxian, both looked up by name.
 * Each writing call opens a Connection::Transaction and returns every refusal before commit.
 * Passwords are stored only as password::hash output and are checked only through
 * password::verify. The schema::adminName account is refused by remove and grant. Permissions read
 * or written are filtered and ordered by schema::permissionNames.
 */
#include "operators.h"
#include "password.h"
#include "schema.h"

namespace operators {

Added add(Connection &c, const QString &name, const QString &pw)
{
    Connection::Transaction t(c);
    // The name check runs inside the same transaction as the insert, and a taken name returns
    // before anything is written.
    if (c.exists(QStringLiteral("SELECT 1 FROM yhsz WHERE yhmc=?"), params(name))) return Added::Duplicate;
    c.exec(QStringLiteral("INSERT INTO yhsz (yhmc, yhmm) VALUES (?, ?)"), params(name, password::hash(pw)));
    t.commit();
    return Added::Added;
}

Changed changePassword(Connection &c, const QString &name, const QString &oldPw, const QString &newPw)
{
    Connection::Transaction t(c);
    qint64 id = 0;
    QString stored;
    {
        // ORDER BY id picks the lowest-id row for the name, the same row verify reads. The inner
        // block ends this statement before the UPDATE runs on the connection.
        Statement st = c.prepare(QStringLiteral("SELECT id, yhmm FROM yhsz WHERE yhmc=? ORDER BY id"), params(name));
        if (!st.step()) return Changed::NoOperator;
        id = st.integer(0);
        stored = st.text(1);
    }
    if (!password::verify(stored, oldPw)) return Changed::WrongPassword;
    c.exec(QStringLiteral("UPDATE yhsz SET yhmm=? WHERE id=?"), params(password::hash(newPw), id));
    t.commit();
    return Changed::Changed;
}

Deleted remove(Connection &c, const QString &name)
{
    // The admin name is checked before the transaction opens, so nothing is touched.
    if (name == schema::adminName()) return Deleted::Protected;
    Connection::Transaction t(c);
    c.exec(QStringLiteral("DELETE FROM quanxian WHERE yh=?"), params(name));
    // When no operator row is deleted, the return comes before commit, so the permission delete
    // above is not committed either.
    if (c.exec(QStringLiteral("DELETE FROM yhsz WHERE yhmc=?"), params(name)) == 0) return Deleted::NoOperator;
    t.commit();
    return Deleted::Deleted;
}

Granted grant(Connection &c, const QString &name, const QStringList &permissions)
{
    if (name == schema::adminName()) return Granted::Protected;
    Connection::Transaction t(c);
    if (!c.exists(QStringLiteral("SELECT 1 FROM yhsz WHERE yhmc=?"), params(name))) return Granted::NoOperator;
    // Old rows are removed first. Iterating the fixed list drops unknown names and inserts
    // duplicates once: asking for {"b","x","a","a"} with a list order of a, b inserts a, then b.
    c.exec(QStringLiteral("DELETE FROM quanxian WHERE yh=?"), params(name));
    Statement ins = c.prepare(QStringLiteral("INSERT INTO quanxian (yh, qx) VALUES (?, ?)"));
    for (const QString &qx : schema::permissionNames())
        if (permissions.contains(qx)) ins.run(params(name, qx));
    t.commit();
    return Granted::Granted;
}

bool exists(Connection &c, const QString &name)
{
    return c.exists(QStringLiteral("SELECT 1 FROM yhsz WHERE yhmc=?"), params(name));
}

Verdict verify(Connection &c, const QString &name, const QString &typed)
{
    // Read-only, so no transaction is opened, and the typed text reaches password::verify
    // unchanged.
    Statement st = c.prepare(QStringLiteral("SELECT yhmm FROM yhsz WHERE yhmc=? ORDER BY id"), params(name));
    if (!st.step()) return Verdict::NoOperator;
    return password::verify(st.text(0), typed) ? Verdict::Accepted : Verdict::WrongPassword;
}

QStringList permissionsOf(Connection &c, const QString &name)
{
    QStringList held;
    Statement st = c.prepare(QStringLiteral("SELECT qx FROM quanxian WHERE yh=?"), params(name));
    while (st.step()) held << st.text(0);
    // Known names only, each once, in the order of the permission list.
    QStringList out;
    // Stored names no longer in the permission list are dropped, and duplicate rows come out once.
    for (const QString &qx : schema::permissionNames())
        if (held.contains(qx)) out << qx;
    return out;
}

QStringList names(Connection &c)
{
    QStringList out;
    Statement st = c.prepare(QStringLiteral("SELECT yhmc FROM yhsz ORDER BY id"));
    while (st.step()) out << st.text(0);
    return out;
}

}
