// A database on the server as a whole: compacted table by table, looked at without changing it, and the settings its own tools read.
#include "maintenance_db.h"
#include "pgengine.h"
#include "progress.h"
#include "schema.h"
#include <libpq-fe.h>

namespace pgengine {

// Works on a session of its own, so no transaction is open when each VACUUM is sent; tables are
// done one at a time in name order.
bool vacuum(const QString &connectionString, QString *error, job::Progress *progress)
{
    auto fail = [error](const QString &why) {
        if (error) *error = why;
        return false;
    };
    Session s;
    if (!s.connect(connectionString, error)) return false;
    QStringList tables;
    {
        PGresult *r = PQexec(s.conn(), "SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = current_schema() ORDER BY 1");
        // When the listing fails, tables stays empty, the loop is skipped and the call reports
        // success with nothing done.
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            for (int i = 0; i < PQntuples(r); ++i) tables << QString::fromUtf8(PQgetvalue(r, i, 0));
        PQclear(r);
    }
    job::setStage(progress, QStringLiteral("正在压缩数据库……"));
    for (int i = 0; i < tables.size(); ++i) {
        // Cancelling is looked at only between tables: a VACUUM already sent runs to its end
        // first.
        if (!job::report(progress, i, tables.size())) return fail(job::Progress::cancelledText());
        // A name from the catalogue, quoted as an identifier.
        char *quoted = PQescapeIdentifier(s.conn(), tables[i].toUtf8().constData(), size_t(tables[i].toUtf8().size()));
        const QByteArray sql = QByteArray("VACUUM ANALYZE ") + quoted;
        PQfreemem(quoted);
        PGresult *r = PQexec(s.conn(), sql.constData());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        const QString why = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        if (!ok) return fail(why);
    }
    // The last report brings progress to its end, e.g. 5 of 5 after the fifth table, and reaches 0
    // of 0 when there were none.
    job::report(progress, tables.size(), tables.size());
    return true;
}

} // namespace pgengine

namespace db {

// The checks run in order: connection, count of tables, the cs_meta mark and application id, then
// the version. Each failed query counts as NotOurs, not as unreachable.
ServerLook lookAtServer(const QString &connectionString, QString *error)
{
    pgengine::Session s;
    if (!s.connect(connectionString, error)) return ServerLook::Unreachable;
    // False only when the query fails or gives other than one row; a NULL value still returns
    // true, with -1 in *out, and text that is not a number gives 0.
    auto first = [&](const char *sql, qint64 *out) {
        PGresult *r = PQexec(s.conn(), sql);
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
        *out = ok && !PQgetisnull(r, 0, 0) ? QByteArray(PQgetvalue(r, 0, 0)).toLongLong() : -1;
        PQclear(r);
        return ok;
    };
    qint64 tables = 0, marks = 0, id = 0, version = 0;
    if (!first("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()", &tables))
        return ServerLook::NotOurs;
    if (tables == 0) return ServerLook::Empty;
    // With no cs_meta the queries on it are never sent, because the || stops at marks != 1.
    if (!first("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = 'cs_meta'", &marks)
        || marks != 1 || !first("SELECT v FROM cs_meta WHERE k = 'application_id'", &id) || id != schema::ApplicationId)
        return ServerLook::NotOurs;
    if (!first("SELECT v FROM cs_meta WHERE k = 'user_version'", &version)) return ServerLook::NotOurs;
    if (version > schema::Version) return ServerLook::Newer;
    if (version < schema::Version) return ServerLook::Older;
    return ServerLook::Ours;
}

// Returns "NAME=value" entries for the server's command-line tools, e.g. "host=db port=5433" gives
// PGHOST=db and PGPORT=5433. Settings missing from the table are left out, and a string that does
// not parse gives an empty list.
QStringList serverToolEnvironment(const QString &connectionString)
{
    // The connection settings and the environment variable each is read from when not given.
    static const std::pair<const char *, const char *> names[] = {
        {"host", "PGHOST"},         {"hostaddr", "PGHOSTADDR"},   {"port", "PGPORT"},
        {"dbname", "PGDATABASE"},   {"user", "PGUSER"},           {"password", "PGPASSWORD"},
        {"passfile", "PGPASSFILE"}, {"service", "PGSERVICE"},     {"options", "PGOPTIONS"},
        {"sslmode", "PGSSLMODE"},   {"sslrootcert", "PGSSLROOTCERT"}, {"sslcert", "PGSSLCERT"},
        {"sslkey", "PGSSLKEY"},     {"connect_timeout", "PGCONNECT_TIMEOUT"},
        {"application_name", "PGAPPNAME"}, {"client_encoding", "PGCLIENTENCODING"},
        {"target_session_attrs", "PGTARGETSESSIONATTRS"}, {"gssencmode", "PGGSSENCMODE"}};
    QStringList out;
    char *err = nullptr;
    PQconninfoOption *opts = PQconninfoParse(connectionString.toUtf8().constData(), &err);
    if (!opts) {
        PQfreemem(err);
        return out;
    }
    for (PQconninfoOption *o = opts; o->keyword; ++o) {
        // Settings not given in the string, or given empty, are skipped.
        if (!o->val || !*o->val) continue;
        for (const auto &[key, env] : names)
            if (qstrcmp(o->keyword, key) == 0) out << QLatin1String(env) + u'=' + QString::fromUtf8(o->val);
    }
    PQconninfoFree(opts);
    return out;
}

} // namespace db
