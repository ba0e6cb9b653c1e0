// The database file's engine: statements, transactions, marks, catalogue, check, error kinds.
#include "sqliteengine.h"
#include "pinyin.h"
#include "schema.h"
#include <sqlite3.h>

namespace sqliteengine {

int kindOf(int code)
{
    // A database moved or deleted since it was opened: a kind of read-only the engine reports itself.
    if (code == SQLITE_READONLY_DBMOVED) return DbError::FileGone;
    switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return 0;
    case SQLITE_BUSY: return DbError::Busy;
    case SQLITE_LOCKED: return DbError::Locked;
    case SQLITE_FULL: return DbError::Full;
    case SQLITE_READONLY: return DbError::ReadOnly;
    case SQLITE_CORRUPT: return DbError::Damaged;
    case SQLITE_NOTADB: return DbError::NotADatabase;
    case SQLITE_IOERR: return DbError::IoError;
    case SQLITE_CANTOPEN: return DbError::CannotOpen;
    case SQLITE_CONSTRAINT: return DbError::Constraint;
    default: return DbError::Other;
    }
}

DbError errorOf(sqlite3 *db)
{
    return DbError(QString::fromUtf8(sqlite3_errmsg(db)), db ? kindOf(sqlite3_extended_errcode(db)) : 0);
}

Stmt::Stmt(sqlite3 *db, const QString &sql, quint64 *runs) : m_db(db), m_runs(runs)
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK) {
        const DbError err = errorOf(db);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw err;
    }
    if (!m_stmt) throw DbError(QStringLiteral("空的SQL语句"));
}

Stmt::~Stmt() { sqlite3_finalize(m_stmt); }

int Stmt::parameterIndex(const QString &name) const
{
    const QByteArray n = ':' + name.toUtf8();
    return sqlite3_bind_parameter_index(m_stmt, n.constData());
}

void Stmt::bind(int index, const QVariant &v)
{
    int rc;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else if (v.metaType() == QMetaType::fromType<Decimal>()) {
        rc = sqlite3_bind_int64(m_stmt, index, v.value<Decimal>().raw());
    } else {
        switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
            break;
        default: {
            const QByteArray t = v.metaType().id() == QMetaType::QDate
                ? v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8()
                : v.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK) throw errorOf(m_db);
}

bool Stmt::step()
{
    if (!m_running && m_runs) ++*m_runs;
    m_running = true;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) throw errorOf(m_db);
    return false;
}

void Stmt::reset()
{
    sqlite3_reset(m_stmt);
    m_running = false;
}

void Stmt::clearBindings()
{
    m_running = false;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Stmt::columnCount() const { return sqlite3_column_count(m_stmt); }

QString Stmt::columnName(int col) const { return QString::fromUtf8(sqlite3_column_name(m_stmt, col)); }

engine::Declared Stmt::declared(int col) const
{
    const char *decl = sqlite3_column_decltype(m_stmt, col);
    if (!decl) return engine::Declared::Unknown;
    const QByteArray d = QByteArray(decl).toUpper();
    if (d == schema::DecimalType) return engine::Declared::Decimal;
    if (d.contains("INT")) return engine::Declared::Int;
    return engine::Declared::Text;
}

engine::Cell Stmt::cell(int col) const
{
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER: return engine::Cell::Integer;
    case SQLITE_FLOAT: return engine::Cell::Float;
    case SQLITE_NULL: return engine::Cell::Null;
    default: return engine::Cell::Text;
    }
}

const char *Stmt::bytes(int col, int *length) const
{
    const char *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    *length = sqlite3_column_bytes(m_stmt, col);
    return p ? p : "";
}

qint64 Stmt::integer(int col) const { return sqlite3_column_int64(m_stmt, col); }

int Stmt::changes() const { return sqlite3_changes(m_db); }

FileEngine::~FileEngine() { close(); }

void FileEngine::close()
{
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_identity.reset();
}

std::unique_ptr<engine::Statement> FileEngine::prepare(const QString &sql) { return std::make_unique<Stmt>(m_db, sql, &m_runs); }

bool FileEngine::inTransaction() const { return m_db && !sqlite3_get_autocommit(m_db); }

void FileEngine::quiet(const QByteArray &sql)
{
    // The engine may already have rolled back on its own (a full disk): an error changes nothing.
    if (!m_db) return;
    ++m_runs;
    sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, nullptr);
}

qint64 FileEngine::lastInsertId(Connection &) { return sqlite3_last_insert_rowid(m_db); }

QStringList markStatements(int version)
{
    return {QStringLiteral("PRAGMA application_id = %1").arg(schema::ApplicationId), QStringLiteral("PRAGMA user_version = %1").arg(version)};
}

// The application's marks live in the file's header.
int FileEngine::applicationId(Connection &c) { return c.scalar(QStringLiteral("PRAGMA application_id")).toInt(); }
int FileEngine::schemaVersion(Connection &c) { return c.scalar(QStringLiteral("PRAGMA user_version")).toInt(); }
void FileEngine::setSchemaVersion(Connection &c, int version) { c.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)); }

QSet<QString> FileEngine::tableNames(Connection &c)
{
    return engine::textSet(c, QStringLiteral("SELECT lower(name) FROM %1 WHERE type='table'").arg(QLatin1String(CatalogueName)));
}

QSet<QString> FileEngine::columnNames(Connection &c, const QString &table)
{
    return engine::textSet(c, QStringLiteral("SELECT lower(name) FROM pragma_table_info(?)"), params(table));
}

engine::CheckResult FileEngine::check(Connection &c, bool full)
{
    // The first thing found, as the engine words it; "ok" when nothing.
    const QString found = c.scalar(full ? QStringLiteral("PRAGMA integrity_check") : QStringLiteral("PRAGMA quick_check")).toString();
    return {true, found == QLatin1String("ok") ? QString() : found};
}

bool FileEngine::fileGone(const QString &path) const
{
    if (!m_db || !m_identity) return false;
    return files::identity(path) != m_identity;
}

void FileEngine::closing(bool gone)
{
    if (!gone) return;
    // The engine leaves the log of a moved file unapplied and in place, where it would be
    // replayed into whatever file stands at the path next (pages of another database). The log
    // goes into the file it belongs to (a file moved away is then whole) and is emptied.
    quiet("ROLLBACK");
    quiet("PRAGMA wal_checkpoint(TRUNCATE)");
}

namespace {
// pinyin_initials(text), the SQL function the triggers of versions 5 and 6 call, on every
// connection this program opens (an older file is upgraded before anything is written to it,
// but its triggers stay callable until then).
void pinyinInitialsSql(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QByteArray code = pinyin::initials(QString::fromUtf8(text ? text : "")).toUtf8();
    sqlite3_result_text(ctx, code.constData(), int(code.size()), SQLITE_TRANSIENT);
}
int addPinyinInitials(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    return sqlite3_create_function_v2(db, "pinyin_initials", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, pinyinInitialsSql, nullptr, nullptr, nullptr);
}
// Registered before main(): the engine's unit is part of every program that opens a connection.
const int kPinyinFunction = sqlite3_auto_extension(reinterpret_cast<void (*)()>(&addPinyinInitials));
} // namespace

} // namespace sqliteengine

namespace engine {
std::unique_ptr<Engine> fileEngine() { return std::make_unique<sqliteengine::FileEngine>(); }

int fileKindOfText(const QString &text)
{
    if (text.contains(QLatin1String("constraint failed"), Qt::CaseInsensitive)) return DbError::Constraint;
    for (int code : {SQLITE_BUSY, SQLITE_LOCKED, SQLITE_FULL, SQLITE_READONLY, SQLITE_CORRUPT, SQLITE_NOTADB, SQLITE_IOERR,
                     SQLITE_CANTOPEN}) {
        // The engine's own wording of each code ("database is locked", "database or disk is full", ...).
        if (text.startsWith(QString::fromUtf8(sqlite3_errstr(code)), Qt::CaseInsensitive)) return sqliteengine::kindOf(code);
    }
    return 0;
}
} // namespace engine

sqlite3 *Connection::handle()
{
    reopen();
    auto *file = dynamic_cast<sqliteengine::FileEngine *>(m_engine.get());
    if (!file) throw DbError(QStringLiteral("服务器上的数据库没有文件句柄"));
    return file->handle();
}
