// The database server's engine: statements run by the session, the server's marks and catalogue, its check, row and key locks, error kinds.
#include "pgengine.h"
#include "connection.h"
#include "dberror.h"
#include "decimal.h"
#include "schema.h"
#include <QDate>
#include <libpq-fe.h>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace pgengine {

int kindOf(pg_result *res)
{
    const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    if (!state) return 0;
    const QByteArray s(state);
    if (s == "55P03") return DbError::LockTimeout;
    // A deadlock, a serialisation conflict, a statement cancelled: another till was in the way.
    if (s == "40P01" || s == "40001" || s == "57014") return DbError::Busy;
    if (s == "53100") return DbError::Full;
    if (s == "25006") return DbError::ReadOnly;
    if (s == "XX001" || s == "XX002") return DbError::Damaged;
    if (s == "58030") return DbError::IoError;
    if (s.startsWith("23")) return DbError::Constraint;
    return DbError::Other;
}

namespace {
// The server's error as the engine's: the reason, and that the connection is gone when it is
// (lost is the code to report then: whether the work was saved depends on where it broke).
[[noreturn]] void fail(Session &s, pg_result *res, int lost = DbError::ConnectionLost)
{
    QString text = res ? QString::fromUtf8(PQresultErrorMessage(res)).trimmed() : s.errorText();
    if (text.isEmpty()) text = s.errorText();
    int code = kindOf(res);
    if (PQstatus(s.conn()) != CONNECTION_OK) {
        text = QStringLiteral("与") + s.serverName() + QStringLiteral("的连接已断开：") + text;
        code = lost;
    }
    PQclear(res);
    throw DbError(text, code);
}
}

Stmt::Stmt(Session &s, const QString &sql) : m_s(s)
{
    if (s.m_conninfo.isEmpty()) throw DbError(QStringLiteral("没有连接数据库服务器"));
    const Session::Translated t = s.translated(sql);
    m_sql = t.sql;
    m_names = t.names;
    m_ddl = t.ddl;
    if (m_sql.trimmed().isEmpty()) throw DbError(QStringLiteral("空的SQL语句"));
    m_values.resize(size_t(m_names.size()));
    m_null.assign(size_t(m_names.size()), true);
}

Stmt::~Stmt()
{
    if (m_res) PQclear(m_res);
}

int Stmt::parameterIndex(const QString &name) const
{
    const int i = int(m_names.indexOf(name));
    return i < 0 ? 0 : i + 1;
}

void Stmt::bindNull(int index)
{
    if (index < 1 || index > int(m_values.size())) return;
    m_null[size_t(index - 1)] = true;
}

void Stmt::bindText(int index, const QByteArray &utf8)
{
    if (index < 1 || index > int(m_values.size())) return;
    // The server's text holds no zero character: refused rather than cut short there.
    if (utf8.contains('\0')) throw DbError(QStringLiteral("文字中含有数据库服务器不能保存的空字符"), DbError::Constraint);
    m_values[size_t(index - 1)] = utf8;
    m_null[size_t(index - 1)] = false;
}

void Stmt::bind(int index, const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        bindNull(index);
    } else if (v.metaType() == QMetaType::fromType<Decimal>()) {
        bindText(index, QByteArray::number(qlonglong(v.value<Decimal>().raw())));
    } else if (v.metaType().id() == QMetaType::Bool) {
        bindText(index, v.toBool() ? "1" : "0");
    } else if (v.metaType().id() == QMetaType::QDate) {
        bindText(index, v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
    } else {
        bindText(index, v.toString().toUtf8());
    }
}

void Stmt::clearBindings()
{
    reset();
    m_null.assign(m_null.size(), true);
}

void Stmt::reset()
{
    if (m_res) PQclear(m_res);
    m_res = nullptr;
    m_ran = false;
    m_row = -1;
    m_rows = 0;
}

pg_result *Stmt::send()
{
    std::vector<const char *> values(m_values.size());
    for (size_t i = 0; i < m_values.size(); ++i) values[i] = m_null[i] ? nullptr : m_values[i].constData();
    // A statement the server keeps runs by its name: parsed and planned there once per connection.
    // One without values is planned afresh each time (in the same one round trip): its plan would
    // be fixed at its first run, and one made while a table was small (read whole) stays so after
    // a transaction has filled it, each run reading every row again.
    pg_result *refused = nullptr;
    const QByteArray name = values.empty() ? QByteArray() : m_s.kept(m_sql, &refused);
    if (refused) return refused;
    ++m_s.m_roundTrips;
    return name.isEmpty()
        ? PQexecParams(m_s.m_conn, m_sql.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0)
        : PQexecPrepared(m_s.m_conn, name.constData(), int(values.size()), values.data(), nullptr, nullptr, 0);
}

void Stmt::run()
{
    m_s.ready();
    // Outside a transaction a statement that only reads (or begins one) is sent once more on a
    // new connection when the old one turns out lost; nothing was written by it.
    const bool idle = PQtransactionStatus(m_s.m_conn) == PQTRANS_IDLE;
    const bool repeatable = startsWithWord(m_sql, {"BEGIN", "SELECT", "VALUES", "SET", "SHOW"});
    m_res = send();
    m_ran = true;
    auto failed = [&] {
        const ExecStatusType st = PQresultStatus(m_res);
        return st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK;
    };
    if (failed() && idle && repeatable && PQstatus(m_s.m_conn) != CONNECTION_OK) {
        PQclear(m_res);
        m_res = nullptr;
        m_s.reconnect();
        m_res = send();
    }
    const ExecStatusType st = PQresultStatus(m_res);
    if (st == PGRES_TUPLES_OK) {
        m_rows = PQntuples(m_res);
        m_s.m_changes = 0;
        return;
    }
    if (st == PGRES_COMMAND_OK) {
        m_rows = 0;
        m_s.m_changes = std::atoi(PQcmdTuples(m_res));
        if (m_ddl) m_s.forgetKept();
        return;
    }
    // Lost inside a transaction before its end: nothing of it was saved (the server takes back
    // what a broken session began). Lost while committing, or while a change made on its own
    // was running: the server may have kept it.
    const bool commit = startsWithWord(m_sql, {"COMMIT", "END"});
    const int lost = commit || (idle && !repeatable) ? DbError::ConnectionLostInDoubt : DbError::ConnectionLost;
    pg_result *res = std::exchange(m_res, nullptr);
    fail(m_s, res, lost);
}

bool Stmt::step()
{
    if (!m_ran) run();
    if (m_row + 1 < m_rows) {
        ++m_row;
        return true;
    }
    m_row = m_rows;
    return false;
}

int Stmt::columnCount() const
{
    if (!m_ran) const_cast<Stmt *>(this)->run();
    return m_res ? PQnfields(m_res) : 0;
}

QString Stmt::columnName(int col) const { return m_res ? QString::fromUtf8(PQfname(m_res, col)) : QString(); }

namespace {
// Type numbers of the server's built-in types.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;
}

engine::Declared Stmt::declared(int col) const
{
    if (!m_res) return engine::Declared::Unknown;
    if (PQftable(m_res, col) == InvalidOid) return engine::Declared::Unknown; // an expression
    switch (PQftype(m_res, col)) {
    case kInt8: return engine::Declared::Decimal; // decimals are bigint counts of ten-thousandths
    case kInt2:
    case kInt4: return engine::Declared::Int;     // ids
    default: return engine::Declared::Text;
    }
}

CellType Stmt::type(int col) const
{
    if (!m_res || m_row < 0 || m_row >= m_rows || PQgetisnull(m_res, m_row, col)) return CellType::Null;
    switch (PQftype(m_res, col)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kBool: return CellType::Integer;
    case kNumeric: // a sum of integers is a whole numeric: an integer, as the file engine gives it
        return std::strchr(PQgetvalue(m_res, m_row, col), '.') ? CellType::Float : CellType::Integer;
    case kFloat4:
    case kFloat8: return CellType::Float;
    default: return CellType::Text;
    }
}

const char *Stmt::bytes(int col, int *length) const
{
    if (!m_res || m_row < 0 || m_row >= m_rows) {
        *length = 0;
        return "";
    }
    *length = PQgetlength(m_res, m_row, col);
    return PQgetvalue(m_res, m_row, col);
}

engine::Cell Stmt::cell(int col) const
{
    switch (type(col)) {
    case CellType::Integer: return engine::Cell::Integer;
    case CellType::Float: return engine::Cell::Float;
    case CellType::Text: return engine::Cell::Text;
    case CellType::Null: break;
    }
    return engine::Cell::Null;
}

int Stmt::changes() const { return m_s.changes(); }

qint64 Stmt::integer(int col) const
{
    if (type(col) == CellType::Null) return 0;
    const char *v = PQgetvalue(m_res, m_row, col);
    if (PQftype(m_res, col) == kBool) return v[0] == 't' ? 1 : 0;
    return std::strtoll(v, nullptr, 10); // a real is cut toward zero, as the file engine does
}



ServerEngine::ServerEngine() : m_session(std::make_unique<Session>()) {}
ServerEngine::~ServerEngine() = default;

std::unique_ptr<engine::Statement> ServerEngine::prepare(const QString &sql) { return std::make_unique<Stmt>(*m_session, sql); }

// The id the last insert of this session drew from its table's sequence.
qint64 ServerEngine::lastInsertId(Connection &c) { return c.scalar(QStringLiteral("SELECT lastval()")).toLongLong(); }

QString ServerEngine::rowLockStatement(const QString &table, const QString &keyColumn, bool integerKeys) const
{
    // One statement for all the keys, as an array literal; the rows are locked in the order the
    // statement returns them.
    return QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ANY(CAST(? AS %3)) ORDER BY %2, id FOR UPDATE")
        .arg(table, keyColumn, integerKeys ? QStringLiteral("bigint[]") : QStringLiteral("citext[]"));
}

bool ServerEngine::retryable(const DbError &e) const
{
    // A deadlock or serialisation conflict, or a lock waited for too long.
    return e.code() == DbError::Busy || e.code() == DbError::LockTimeout;
}

QStringList ServerEngine::otherSessions(Connection &c)
{
    // Client sessions on this database but this till's own (a till may hold a further session
    // under its name); those without a user are the server's own workers.
    QStringList out;
    ::Statement st = c.prepare(QStringLiteral(
        "SELECT application_name, coalesce(client_hostname, host(client_addr), '') FROM pg_stat_activity "
        "WHERE datname = current_database() AND pid <> pg_backend_pid() AND usesysid IS NOT NULL "
        "AND coalesce(backend_type, 'client backend') = 'client backend' "
        "AND (application_name = '' OR application_name <> current_setting('application_name')) ORDER BY backend_start"));
    while (st.step()) {
        QString name = tillOfApplicationName(st.text(0));
        if (name.isEmpty()) name = st.text(1).isEmpty() ? QStringLiteral("其他程序") : st.text(1);
        if (!out.contains(name)) out << name;
    }
    return out;
}

} // namespace pgengine

namespace engine {
std::unique_ptr<Engine> serverEngine() { return std::make_unique<pgengine::ServerEngine>(); }

int serverKindOfText(const QString &text)
{
    return text.contains(QLatin1String("duplicate key value"), Qt::CaseInsensitive) ? DbError::Constraint : 0;
}
} // namespace engine
