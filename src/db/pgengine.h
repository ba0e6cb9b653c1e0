#pragma once
// The database server's engine: its session, statements, numbering of placeholders and errors (private to this library).
//
// Values are sent as text with
// the type left to the server, so that a decimal bound as its count of ten-thousandths lands in
// a bigint column exactly as it lands in the file.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <vector>
#include "engine.h"

struct pg_conn;
struct pg_result;

namespace pgengine {

// The statement as the server numbers its values: "?" and ":name" become $1, $2, … (the same
// name the same number; names in order of first use go to *names, positional ones as empty
// names), "?NNN" the value numbered NNN. Nothing else is rewritten: the business SQL is written
// in what both engines understand. Quoted text and names, comments and the server's own
// quoted bodies are left as they are.
QByteArray translate(const QString &sql, QStringList *names);

// The kind of a value, as the file engine would have given it.
enum class CellType { Integer, Float, Text, Null };

class Session;

class Stmt final : public engine::Statement {
public:
    Stmt(Session &s, const QString &sql);
    ~Stmt() override;
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;

    int parameterIndex(const QString &name) const override; // 1-based, 0 when not used
    int parameterCount() const { return int(m_values.size()); }
    // Values are sent as text with their type left to the server: a decimal as its count.
    void bind(int index, const QVariant &value) override;
    bool step() override;
    void reset() override;
    void clearBindings() override;

    int columnCount() const override;
    QString columnName(int col) const override;
    // Decimal (a bigint column of a table), Int (an id), Text (a text column), or Unknown for
    // an expression (the file engine gives no declared type there either).
    engine::Declared declared(int col) const override;
    engine::Cell cell(int col) const override;
    const char *bytes(int col, int *length) const override;
    qint64 integer(int col) const override;
    int changes() const override;

private:
    void bindNull(int index);
    void bindText(int index, const QByteArray &utf8);
    CellType type(int col) const;
    void run();
    // Sends the statement with its values (by the name the server keeps it under, when kept);
    // the server's answer, failed or not.
    pg_result *send();
    Session &m_s;
    QByteArray m_sql;
    QStringList m_names;
    bool m_ddl = false; // changes the schema: the statements kept are forgotten after it
    std::vector<QByteArray> m_values;
    std::vector<bool> m_null;
    pg_result *m_res = nullptr;
    int m_row = -1;
    int m_rows = 0;
    bool m_ran = false;
};

// Limits of the program's sessions, so that a till that hangs, loses power or its network inside
// a posting holds the others up for seconds, not hours: a row lock is waited for this long
// before the statement fails (the posting is retried, then the operator told); a session idle
// inside a transaction this long is ended by the server; a server that does not answer is given
// up after the connect timeout (shorter when a lost connection is being made again); a quiet
// connection is checked by keepalives both ways after KeepaliveSeconds.
inline constexpr int LockWaitSeconds = 2;
inline constexpr int IdleInTransactionSeconds = 30;
inline constexpr int KeepaliveSeconds = 30;
inline constexpr int ConnectSeconds = 10;
inline constexpr int ReconnectSeconds = 3;

// This till's name as the server lists the sessions (application_name): printable ASCII as it
// is, any other name as "b64:" and its UTF-8 in base64 (the server would show it as question
// marks), kept within the server's 63 bytes.
QByteArray applicationNameOf(const QString &till);
QString tillOfApplicationName(const QString &applicationName);

// One connection to the server.
class Session {
public:
    Session() = default;
    ~Session();
    // Connects; false with the reason in *error: which server, what to check, the engine's
    // text. The session gets this till's name and the limits above.
    bool connect(const QString &conninfo, QString *error);
    // Called when a lost connection has been made again, before the statement that found it
    // lost is sent (what a session holds on the server is to be taken again there).
    void onReconnect(std::function<void()> fn) { m_reconnected = std::move(fn); }
    bool inTransaction() const;
    int changes() const { return m_changes; }
    // The exchanges of messages with the server so far (each waits for its answer).
    quint64 roundTrips() const { return m_roundTrips; }
    // Runs a text without values, ignoring errors (taking back after a failure).
    void execQuiet(const char *sql);
    pg_conn *conn() const { return m_conn; }
    QString errorText() const;
    // The server and database in plain words: "数据库服务器 host:port 上的 dbname".
    QString serverName() const;
    static QString serverNameOf(const QString &conninfo);

private:
    friend class Stmt;
    // A text in the file dialect as the server runs it, translated once per connection.
    struct Translated {
        QByteArray sql;
        QStringList names;
        bool ddl = false;
    };
    Translated translated(const QString &sql);
    // The name under which the server keeps this statement ("cs_1", "cs_2", …), preparing it
    // there on its first use; empty when it is not kept (not a query or change of rows, or
    // enough are kept already) and is sent as text instead, or when the server refused to
    // prepare it (its answer in *failed).
    QByteArray kept(const QByteArray &sql, pg_result **failed);
    // Makes the connection (again), waiting at most timeout seconds for the server; false with
    // the engine's text.
    bool open(int timeout, QString *engineText);
    // Before a statement: a connection the server closed since the last one (a restart, an
    // administrator ending the session) is noticed and, outside a transaction, made again (a
    // few tries with a short wait); throws DbError::ServerUnreachable when the server stays away.
    void ready();
    void reconnect();
    void noticeClosed();
    QString m_conninfo;
    std::function<void()> m_reconnected;
    // After a change of the schema the kept statements may describe other columns: all are
    // forgotten, on the server too.
    void forgetKept();
    void clearKept();
    pg_conn *m_conn = nullptr;
    int m_changes = 0;
    quint64 m_roundTrips = 0;
    QHash<QString, Translated> m_translated;
    QHash<QByteArray, QByteArray> m_kept;
    int m_keptSerial = 0;
};

// Runs one statement on a server database without any check of what is there (creating or
// dropping the test databases, an empty database's first look). False with the reason.
bool runAdmin(const QString &conninfo, const QString &sql, QString *error = nullptr);

// A server database's space given back and its statistics renewed, table by table (progress:
// tables done), on a session of its own.
bool vacuum(const QString &connectionString, QString *error, job::Progress *progress);

// The kind of the server's error (by its SQLSTATE); 0 when there is none.
int kindOf(pg_result *res);
// True when the statement's first word (after spaces and opening parentheses) is one of these.
bool startsWithWord(const QByteArray &sql, std::initializer_list<const char *> words);

// The server's engine over one session.
class ServerEngine final : public engine::Engine {
public:
    ServerEngine();
    ~ServerEngine() override;
    bool isServer() const override { return true; }
    Connection::OpenFault open(Connection &c, const QString &conninfo, bool verify, QString *error) override;
    void close();
    std::unique_ptr<engine::Statement> prepare(const QString &sql) override;
    bool keepsStatements() const override { return false; }
    bool inTransaction() const override { return m_session->inTransaction(); }
    // Each posting locks the rows it changes (rowLockStatement), so tills selling different
    // goods post side by side.
    QString beginStatement() const override { return QStringLiteral("BEGIN"); }
    void quiet(const QByteArray &sql) override { m_session->execQuiet(sql.constData()); }
    qint64 lastInsertId(Connection &c) override;
    int applicationId(Connection &c) override;
    int schemaVersion(Connection &c) override;
    void setSchemaVersion(Connection &c, int version) override;
    QSet<QString> tableNames(Connection &c) override;
    QSet<QString> columnNames(Connection &c, const QString &table) override;
    engine::CheckResult check(Connection &c, bool full) override;
    QString rowLockStatement(const QString &table, const QString &keyColumn, bool integerKeys) const override;
    QString keyLockStatement() const override { return QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS bigint))"); }
    bool retryable(const DbError &e) const override;
    QStringList otherSessions(Connection &c) override;
    bool fileGone(const QString &) const override { return false; }
    void closing(bool) override {}
    QString lockingClause(const QString &table) const override { return QStringLiteral(" FOR UPDATE OF ") + table; }
    quint64 roundTrips() const override { return m_session->roundTrips(); }

private:
    std::unique_ptr<Session> m_session;
};

} // namespace pgengine
