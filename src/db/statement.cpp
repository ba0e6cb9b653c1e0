// Statement over an engine's statement (typed getters, bindings by name or place) and the connection's cache of prepared statements.
#include "connection.h"
#include "engine.h"

Statement::Statement(std::unique_ptr<engine::Statement> impl, Connection *conn, const QString &sql)
    : m_impl(std::move(impl)), m_conn(conn), m_generation(conn ? conn->m_generation : 0), m_sql(sql)
{
}

Statement::Statement(Statement &&o) noexcept
    : m_impl(std::move(o.m_impl)), m_conn(o.m_conn), m_generation(o.m_generation), m_sql(std::move(o.m_sql)),
      m_initials(std::move(o.m_initials))
{
}

Statement::~Statement()
{
    // Kept for the next use of the same text while the engine that prepared it is still open.
    if (m_impl && m_conn && m_conn->m_engine && m_conn->m_generation == m_generation && m_conn->m_engine->keepsStatements())
        m_conn->keepPrepared(m_sql, std::move(m_impl));
}

std::unique_ptr<engine::Statement> Connection::takePrepared(const QString &sql)
{
    // Taken out while in use, so that a statement nested in another of the same text gets its own.
    return std::unique_ptr<engine::Statement>(m_prepared.take(sql));
}

void Connection::keepPrepared(const QString &sql, std::unique_ptr<engine::Statement> st)
{
    st->clearBindings();
    if (m_prepared.size() < 128 && !m_prepared.contains(sql)) m_prepared.insert(sql, st.release());
}

void Connection::dropPrepared()
{
    for (engine::Statement *st : std::as_const(m_prepared)) delete st;
    m_prepared.clear();
}

int Statement::columnCount() const { return m_impl->columnCount(); }
QString Statement::columnName(int col) const { return m_impl->columnName(col); }
Statement::Declared Statement::declared(int col) const { return m_impl->declared(col); }
Statement::Cell Statement::cell(int col) const { return m_impl->cell(col); }
const char *Statement::bytes(int col, int *length) const { return m_impl->bytes(col, length); }
void Statement::bindAt(int index, const QVariant &v) { m_impl->bind(index, v); }

void Statement::bind(const Bindings &values)
{
    int positional = 0;
    for (const Binding &b : values) {
        int idx;
        if (b.name.isEmpty()) {
            idx = ++positional;
        } else {
            idx = m_impl->parameterIndex(b.name.startsWith(u':') ? b.name.mid(1) : b.name);
            if (idx == 0) continue; // a value the text does not use
        }
        bindAt(idx, b.value);
    }
}

void Statement::reset() { m_impl->reset(); }

void Statement::run(const Bindings &values)
{
    reset();
    bind(values);
    while (step()) {}
}

bool Statement::isNull(int col) const { return cell(col) == Cell::Null; }

QString Statement::text(int col) const
{
    int length = 0;
    const char *p = bytes(col, &length);
    return QString::fromUtf8(p, length);
}

Decimal Statement::dec(int col) const
{
    switch (cell(col)) {
    case Cell::Integer: return Decimal::fromRaw(integer(col));
    case Cell::Null: return {};
    default: return Decimal::parseOr(text(col)); // a real or text written by another program, exact through its text
    }
}

qint64 Statement::integer(int col) const { return m_impl->integer(col); }

QDate Statement::date(int col) const { return QDate::fromString(text(col), QStringLiteral("yyyy-MM-dd")); }

QVariant Statement::value(int col) const
{
    switch (cell(col)) {
    case Cell::Integer: return QVariant::fromValue<qlonglong>(integer(col));
    case Cell::Null: return {};
    default: return text(col);
    }
}

bool Statement::step()
{
    if (m_impl->step()) return true;
    finished();
    return false;
}

void Statement::finished()
{
    if (!m_conn) return;
    const int changed = m_impl->changes();
    if (!m_initials.isEmpty() && changed > 0 && !m_conn->m_initialsLater) m_conn->fillInitials(m_initials);
    m_conn->m_changes = changed;
}
