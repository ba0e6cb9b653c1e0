// The database file opened and vetted, and a new file made, through the file's engine.
#include "sqliteengine.h"
#include "schema.h"
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace sqliteengine {
namespace {
// What an engine error met while opening says about the file.
Connection::OpenFault faultOf(const DbError &e)
{
    switch (e.code()) {
    case DbError::Busy:
    case DbError::Locked: return Connection::OpenFault::Busy;
    case DbError::Damaged: return Connection::OpenFault::Damaged;
    case DbError::NotADatabase: return Connection::OpenFault::NotOurs;
    case DbError::ReadOnly: return Connection::OpenFault::ReadOnly;
    default: return Connection::OpenFault::Failed;
    }
}
}

Connection::OpenFault FileEngine::open(Connection &c, const QString &path, bool verify, QString *error)
{
    using Fault = Connection::OpenFault;
    auto fail = [&](Fault f, const QString &why) {
        if (error) *error = why;
        return f;
    };
    QString why;
    if (const Fault f = Connection::checkFile(path, &why); f != Fault::None) return fail(f, why);
    {
        // The engine's header, read without the engine: anything else is not a database at all.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return fail(Fault::ReadOnly, Connection::readOnlyText());
        const QByteArray head = f.read(100);
        static const QByteArray magic("SQLite format 3\0", 16);
        if (head.isEmpty()) return fail(Fault::Damaged, QStringLiteral("文件为空"));
        if (!head.startsWith(magic)) return fail(Fault::NotOurs, QStringLiteral("不是数据库文件"));
        if (head.size() < 100) return fail(Fault::Damaged, QStringLiteral("文件不完整"));
    }
    const QByteArray p = path.toUtf8();
    if (sqlite3_open_v2(p.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK)
        return fail(Fault::Failed, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("无法打开"));
    // The file itself, so that a write notices when another file stands at the path.
    m_identity = files::identity(path);
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 3000);
    try {
        // Everything up to the upgrade only reads: a refused file is left as it was.
        const int appId = applicationId(c);
        const int version = schemaVersion(c);
        const QSet<QString> present = tableNames(c);
        // A file without the marks (application id, version) is taken for a first-version
        // database of this program only when it has every table that version had.
        bool firstTables = true;
        for (const schema::Table &t : schema::tables())
            if (t.since == 1 && !present.contains(QString::fromLatin1(t.name).toLower())) firstTables = false;
        if (appId != schema::ApplicationId && !(appId == 0 && firstTables))
            return fail(Fault::NotOurs, QStringLiteral("不是本软件的数据库文件"));
        if (version > schema::Version) return fail(Fault::Newer, Connection::newerVersionText());
        const int from = std::max(version, 1);
        // What the file's version had must be there; what later versions added is added below.
        for (const schema::Table &t : schema::tables()) {
            if (t.since > from) continue;
            const QString name = QString::fromLatin1(t.name);
            if (!present.contains(name.toLower())) return fail(Fault::Damaged, QStringLiteral("缺少数据表 ") + name);
            const QSet<QString> columns = columnNames(c, name);
            for (const schema::Column &col : t.columns)
                if (col.since <= from && !columns.contains(QString::fromLatin1(col.name).toLower()))
                    return fail(Fault::Damaged, QStringLiteral("缺少字段 ") + name + u'.' + QLatin1String(col.name));
        }
        if (verify) {
            const engine::CheckResult checked = check(c, false);
            if (!checked.sound()) return fail(Fault::Damaged, checked.problem);
        } else {
            // A page or so per table: what the whole check would find first, in no time.
            for (const QString &name : present) {
                QString quoted = name;
                ::Statement st = c.prepare(QStringLiteral("SELECT 1 FROM \"%1\" LIMIT 1").arg(quoted.replace(u'"', QStringLiteral("\"\""))));
                st.step();
            }
        }
        if (sqlite3_db_readonly(m_db, "main") == 1) return fail(Fault::ReadOnly, Connection::readOnlyText());
        // Accepted. A database of an older version is brought up to date, all of it or nothing.
        if (version < schema::Version || appId != schema::ApplicationId) {
            Connection::Transaction t(c);
            if (appId != schema::ApplicationId) c.exec(QStringLiteral("PRAGMA application_id = %1").arg(schema::ApplicationId));
            engine::Access::upgrade(c, from);
            t.commit();
        }
        c.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        c.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        c.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    } catch (const DbError &e) {
        return fail(faultOf(e), e.text());
    }
    return Fault::None;
}

} // namespace sqliteengine

bool engine::createFile(const QString &path, const std::function<void(const std::function<void(const QString &, const Bindings &)> &)> &fill,
                QString *error)
{
    // Made for its owner alone: it holds customer data and password hashes (the engine gives
    // its log and shared memory files the same mode).
    if (!files::createFile(path, files::PrivateFile, error)) return false;
    sqlite3 *db = nullptr;
    const QByteArray p = path.toUtf8();
    if (sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        QFile::remove(path);
        if (error) *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close_v2(db);
        return false;
    }
    try {
        sqliteengine::FileEngine made(db); // closes the handle when it goes
        auto run = [&](const QString &sql, const Bindings &b) {
            ::Statement st(made.prepare(sql));
            st.bind(b);
            while (st.step()) {}
        };
        run(QStringLiteral("BEGIN"), {});
        fill(run);
        run(QStringLiteral("COMMIT"), {});
        run(QStringLiteral("PRAGMA journal_mode=WAL"), {});
    } catch (const DbError &e) {
        if (error) *error = e.text();
        QFile::remove(path);
        return false;
    }
    return true;
}
