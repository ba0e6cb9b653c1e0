// A database on the server opened and vetted (made when empty, brought up to date when older), its marks, catalogue and check.
#include "pgengine.h"
#include "connection.h"
#include "schema.h"

namespace pgengine {

Connection::OpenFault ServerEngine::open(Connection &c, const QString &conninfo, bool, QString *error)
{
    using Fault = Connection::OpenFault;
    const QString server = Connection::serverName(conninfo);
    auto fail = [&](Fault f, const QString &why) {
        if (error) *error = why;
        return f;
    };
    QString why;
    close();
    if (!m_session->connect(conninfo, &why)) return fail(Fault::Unreachable, why);
    m_session->onReconnect([&c] { engine::Access::reconnected(c); });
    const QString tables = QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()");
    // Several tills may start at once: the first makes the tables or brings an older database
    // up to date, the others wait for it (an advisory lock, held to the end of the transaction;
    // longer than the tills' usual wait for a lock) and then find the work done.
    auto exclusively = [&c] {
        c.exec(QStringLiteral("SET LOCAL lock_timeout = '60s'"));
        c.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(schema::ApplicationId));
    };
    try {
        if (c.scalar(tables).toLongLong() == 0) {
            // An empty database: this program makes its tables and first rows, once.
            Connection::Transaction t(c);
            exclusively();
            if (c.scalar(tables).toLongLong() == 0) {
                for (const QString &sql : schema::createStatements(schema::Engine::Server)) c.exec(sql);
                engine::insertFirstRows([&c](const QString &sql, const Bindings &b) { c.exec(sql, b); });
            }
            t.commit();
        }
        if (!tableNames(c).contains(QStringLiteral("cs_meta")) || applicationId(c) != schema::ApplicationId)
            return fail(Fault::NotOurs, server + QStringLiteral("不是本软件的数据库"));
        int version = schemaVersion(c);
        if (version > schema::Version) return fail(Fault::Newer, Connection::newerVersionText());
        if (version < schema::Version) {
            // A database of an older version (or restored from an older archive) is brought up
            // to date, all of it or nothing; tills of the older version are refused from then on.
            Connection::Transaction t(c);
            exclusively();
            version = schemaVersion(c);
            if (version > schema::Version) return fail(Fault::Newer, Connection::newerVersionText());
            if (version < schema::Version) engine::Access::upgrade(c, std::max(version, 1));
            t.commit();
        }
        const QSet<QString> columns = engine::textSet(c, QStringLiteral("SELECT lower(table_name) || '.' || lower(column_name) FROM "
                                                                        "information_schema.columns WHERE table_schema = current_schema()"));
        for (const schema::Table &t : schema::tables())
            for (const schema::Column &col : t.columns) {
                const QString name = QLatin1String(t.name) + u'.' + QLatin1String(col.name);
                if (!columns.contains(name.toLower())) return fail(Fault::Damaged, QStringLiteral("缺少字段 ") + name);
            }
    } catch (const DbError &e) {
        return fail(Fault::Failed, server + QStringLiteral("：") + e.text());
    }
    return Fault::None;
}

// The application's marks live in the table cs_meta.
int ServerEngine::applicationId(Connection &c)
{
    return c.scalar(QStringLiteral("SELECT v FROM cs_meta WHERE k = 'application_id'")).toInt();
}

int ServerEngine::schemaVersion(Connection &c)
{
    return c.scalar(QStringLiteral("SELECT v FROM cs_meta WHERE k = 'user_version'")).toInt();
}

void ServerEngine::setSchemaVersion(Connection &c, int version)
{
    c.exec(QStringLiteral("UPDATE cs_meta SET v = ? WHERE k = 'user_version'"), params(version));
}

QSet<QString> ServerEngine::tableNames(Connection &c)
{
    return engine::textSet(c, QStringLiteral("SELECT lower(tablename) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()"));
}

QSet<QString> ServerEngine::columnNames(Connection &c, const QString &table)
{
    return engine::textSet(c, QStringLiteral("SELECT lower(column_name) FROM information_schema.columns "
                                             "WHERE table_schema = current_schema() AND lower(table_name) = lower(?)"),
                           params(table));
}

engine::CheckResult ServerEngine::check(Connection &c, bool full)
{
    // The server checks its own pages as it reads them; what it offers besides is the B-tree
    // check of its indexes (the amcheck extension), when an administrator installed it.
    if (!c.exists(QStringLiteral("SELECT 1 FROM pg_catalog.pg_extension WHERE extname = 'amcheck'")))
        return {false, QStringLiteral("数据库服务器没有安装索引检查扩展（amcheck），无法检查数据")};
    QStringList indexes;
    {
        ::Statement st = c.prepare(QStringLiteral(
            "SELECT ci.relname FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class ci ON ci.oid = i.indexrelid "
            "JOIN pg_catalog.pg_am am ON am.oid = ci.relam JOIN pg_catalog.pg_namespace n ON n.oid = ci.relnamespace "
            "WHERE am.amname = 'btree' AND n.nspname = current_schema() AND i.indisvalid ORDER BY 1"));
        while (st.step()) indexes << st.text(0);
    }
    QStringList problems;
    for (const QString &index : std::as_const(indexes)) {
        try {
            // Full: every row of the table found through the index as well.
            c.exec(full ? QStringLiteral("SELECT bt_index_check(CAST(? AS regclass), true)")
                        : QStringLiteral("SELECT bt_index_check(CAST(? AS regclass))"),
                   params(index));
        } catch (const DbError &e) {
            problems << index + QStringLiteral(": ") + e.text();
        }
    }
    return {true, problems.join(u'\n')};
}

void ServerEngine::close()
{
    m_session = std::make_unique<Session>();
}

} // namespace pgengine
