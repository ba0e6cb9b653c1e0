// Bulk copy into the server: its COPY … FROM STDIN in its text format: fields split by tabs, rows by newlines,
// a null as \N, backslashes and control characters escaped.
#include "copyin.h"
#include "pgengine.h"
#include "schema.h"
#include <libpq-fe.h>

// Each field is escaped for the copy text format: a backslash is doubled and tab, newline and
// return become two-character escapes, so the text a<TAB>b goes out as a\tb, and a stored text \N
// goes out as \\N rather than being read as a null.
void CopyRow::add(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 8);
    for (char ch : utf8) {
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += ch;
        }
    }
    addRaw(out);
}

// The field is taken as it stands, already in the copy text format; a tab is put before every
// field after the row's first.
void CopyRow::addRaw(const QByteArray &field)
{
    if (!m_empty) m_line += '\t';
    m_line += field;
    m_empty = false;
}

namespace {
DbError errorOf(pgengine::Session &s, const QString &what)
{
    return DbError(what + QStringLiteral("：") + s.errorText());
}
}

// The copy gets a session of its own with a transaction begun at once, so every statement and copy
// until commit() is saved or taken back together; a failed connection throws DbError with its
// reason.
ServerCopy::ServerCopy(const QString &connectionString) : m_s(new pgengine::Session)
{
    QString why;
    if (!m_s->connect(connectionString, &why)) throw DbError(why);
    exec(QStringLiteral("BEGIN"));
    m_open = true;
}

// Not committed, the transaction is rolled back here, so a copy abandoned by an exception leaves
// nothing on the server.
ServerCopy::~ServerCopy()
{
    if (m_open) m_s->execQuiet("ROLLBACK");
}

void ServerCopy::exec(const QString &sql)
{
    PGresult *r = PQexec(m_s->conn(), sql.toUtf8().constData());
    const ExecStatusType st = PQresultStatus(r);
    // The message is read before PQclear frees the result.
    const QString why = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throw DbError(why);
}

qint64 ServerCopy::integer(const QString &sql)
{
    PGresult *r = PQexec(m_s->conn(), sql.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const QString why = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        throw DbError(why);
    }
    // The first column of the first row; no rows or a null gives 0.
    const qint64 v = PQntuples(r) > 0 && !PQgetisnull(r, 0, 0) ? QByteArray(PQgetvalue(r, 0, 0)).toLongLong() : 0;
    PQclear(r);
    return v;
}

QStringList ServerCopy::texts(const QString &sql)
{
    PGresult *r = PQexec(m_s->conn(), sql.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const QString why = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        throw DbError(why);
    }
    QStringList out;
    for (int i = 0; i < PQntuples(r); ++i) out << QString::fromUtf8(PQgetvalue(r, i, 0));
    PQclear(r);
    return out;
}

// Rows from `next` are gathered into one buffer and sent in pieces of at least 64 KiB, until
// `next` returns false; the number of rows sent is returned.
qint64 ServerCopy::copyIn(const QString &table, const QStringList &columns, const std::function<bool(CopyRow &)> &next)
{
    pg_conn *pg = m_s->conn();
    const QByteArray sql = "COPY " + table.toUtf8() + " (" + columns.join(u',').toUtf8() + ") FROM STDIN";
    PGresult *r = PQexec(pg, sql.constData());
    const bool started = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    if (!started) throw errorOf(*m_s, QStringLiteral("无法开始复制 ") + table);

    QByteArray buffer;
    buffer.reserve(1 << 17);
    qint64 rows = 0;
    QString error;
    try {
        CopyRow row;
        for (;;) {
            // One CopyRow is reused, so it is emptied before each call.
            row.m_line.clear();
            row.m_empty = true;
            if (!next(row)) break;
            buffer += row.m_line;
            buffer += '\n';
            ++rows;
            if (buffer.size() >= (1 << 16)) {
                if (PQputCopyData(pg, buffer.constData(), int(buffer.size())) != 1) throw errorOf(*m_s, QStringLiteral("复制中断"));
                buffer.clear();
            }
        }
        if (!buffer.isEmpty() && PQputCopyData(pg, buffer.constData(), int(buffer.size())) != 1)
            throw errorOf(*m_s, QStringLiteral("复制中断"));
    } catch (const DbError &e) {
        error = e.text();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // Ended with an error message, the server takes back every row of this copy.
    const QByteArray why = error.toUtf8();
    // A null message ends the copy as a success.
    if (PQputCopyEnd(pg, error.isEmpty() ? nullptr : why.constData()) != 1) throw errorOf(*m_s, QStringLiteral("复制中断"));
    QString serverWhy;
    // Every pending result must be read before the session can run its next statement.
    while ((r = PQgetResult(pg)) != nullptr) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK) serverWhy = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
    }
    if (!error.isEmpty()) throw DbError(error);
    if (!serverWhy.isEmpty()) throw DbError(QStringLiteral("复制 ") + table + QStringLiteral(" 失败：") + serverWhy);
    return rows;
}

// A transaction-level advisory lock keyed on the application id, held until commit or rollback.
void ServerCopy::lockWriters() { exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(schema::ApplicationId)); }

qint64 ServerCopy::rows(const QString &table) { return integer(QStringLiteral("SELECT count(*) FROM ") + table); }

// The server's trigger lets a row's initials be while this setting of the session is on.
void ServerCopy::keepInitials() { exec(QStringLiteral("SET LOCAL cs.fill = 'on'")); }

// The rows are deleted and the indexes not backing a constraint dropped, so the copy fills the
// table without updating them; their definitions are returned for remake() to run after the copy.
QStringList ServerCopy::emptyForCopy(const QString &table)
{
    exec(QStringLiteral("DELETE FROM ") + table);
    const QString own = QStringLiteral("FROM pg_catalog.pg_indexes i WHERE schemaname = current_schema() AND tablename = '%1' "
                                       "AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_constraint c WHERE c.conname = i.indexname)")
                            .arg(table);
    const QStringList indexes = texts(QStringLiteral("SELECT indexdef ") + own);
    for (const QString &ix : texts(QStringLiteral("SELECT indexname ") + own)) exec(QStringLiteral("DROP INDEX ") + ix);
    return indexes;
}

void ServerCopy::remake(const QStringList &indexes)
{
    for (const QString &ix : indexes) exec(ix);
}

void ServerCopy::continueIds(const QString &table)
{
    // With is_called false, the next id drawn is the value set: a table whose highest id is 41
    // next gives 42, an empty one 1.
    integer(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), (SELECT coalesce(max(id), 0) + 1 FROM %1), false)").arg(table));
}

void ServerCopy::commit()
{
    exec(QStringLiteral("COMMIT"));
    // Cleared so the destructor does not roll back a committed transaction.
    m_open = false;
}
