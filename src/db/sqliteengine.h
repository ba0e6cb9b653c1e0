#pragma once
// The database file's engine: its statements, transactions, marks, catalogue, check and errors
// (private to this library; the only code besides the file's maintenance that speaks its interface).
#include "engine.h"
#include "files.h"
#include <functional>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace sqliteengine {

// The engine's error on a handle: its text and its kind.
DbError errorOf(sqlite3 *db);
// The kind of an engine result code (extended codes included).
int kindOf(int resultCode);

class Stmt final : public engine::Statement {
public:
    // Each run of the statement is counted in *runs when given.
    Stmt(sqlite3 *db, const QString &sql, quint64 *runs = nullptr); // throws DbError
    ~Stmt() override;
    int parameterIndex(const QString &name) const override;
    void bind(int index, const QVariant &value) override;
    bool step() override;
    void reset() override;
    void clearBindings() override;
    int columnCount() const override;
    QString columnName(int col) const override;
    engine::Declared declared(int col) const override;
    engine::Cell cell(int col) const override;
    const char *bytes(int col, int *length) const override;
    qint64 integer(int col) const override;
    int changes() const override;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    quint64 *m_runs;
    bool m_running = false;
};

class FileEngine final : public engine::Engine {
public:
    FileEngine() = default;
    // An engine on a handle opened elsewhere (a new file being made); closed with the engine.
    explicit FileEngine(sqlite3 *db) : m_db(db) {}
    ~FileEngine() override;
    bool isServer() const override { return false; }
    Connection::OpenFault open(Connection &c, const QString &path, bool verify, QString *error) override;
    void close();
    std::unique_ptr<engine::Statement> prepare(const QString &sql) override;
    bool keepsStatements() const override { return true; }
    bool inTransaction() const override;
    // The file is held whole from the start of a posting.
    QString beginStatement() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    void quiet(const QByteArray &sql) override;
    qint64 lastInsertId(Connection &c) override;
    int applicationId(Connection &c) override;
    int schemaVersion(Connection &c) override;
    void setSchemaVersion(Connection &c, int version) override;
    QSet<QString> tableNames(Connection &c) override;
    QSet<QString> columnNames(Connection &c, const QString &table) override;
    engine::CheckResult check(Connection &c, bool full) override;
    // A posting holds the whole file from its start: nothing more to lock.
    QString rowLockStatement(const QString &, const QString &, bool) const override { return {}; }
    QString keyLockStatement() const override { return {}; }
    bool retryable(const DbError &) const override { return false; }
    QStringList otherSessions(Connection &) override { return {}; }
    bool fileGone(const QString &path) const override;
    void closing(bool gone) override;
    // A posting holds the whole file from its start: nothing more to lock.
    QString lockingClause(const QString &) const override { return {}; }
    quint64 roundTrips() const override { return m_runs; }
    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
    quint64 m_runs = 0; // statements run
    std::optional<files::Identity> m_identity; // the file's at opening
};

// The statements marking a new file as a database of this program at that version (its header).
QStringList markStatements(int version);

// The file's own catalogue of tables and indexes, by its name. Server databases made before
// version 11 had a view of that name imitating it.
inline constexpr const char *CatalogueName = "sqlite_master";

} // namespace sqliteengine
