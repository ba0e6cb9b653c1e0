#pragma once
// The single connection to the database: the file beside the program, or a database on a
// server shared by several tills (opened with a connection string "host=… dbname=… user=…").
// It reopens itself on the next operation after it was closed (the quit request closes it so
// that a backup can copy the file).
//
// This library is the only code that talks to the engine: everything above it speaks through
// Statement's typed getters, Bindings and Transaction, never through the engine's own types.
#include "dberror.h"
#include "decimal.h"
#include "files.h"
#include <QDate>
#include <QtGlobal>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;
namespace engine {
// What a result cell holds, on either engine.
enum class Cell { Integer, Float, Text, Null };
// A result column's type as its table declares it: Decimal (a decimal column), Int (an id),
// Text; Unknown for an expression.
enum class Declared { Unknown, Decimal, Int, Text };
class Statement;
class Engine;
struct CheckResult;
struct Access;
}
class Connection;

// A named (":name") or positional value bound to a statement.
struct Binding {
    QString name; // empty: positional, in order
    QVariant value;
};
using Bindings = std::vector<Binding>;

// A value as it is bound: decimals as their exact count, dates as yyyy-mm-dd text.
inline QVariant boundValue(const QVariant &v) { return v; }
inline QVariant boundValue(const Decimal &d) { return QVariant::fromValue(d); }
inline QVariant boundValue(const QString &s) { return s; }
inline QVariant boundValue(const char16_t *s) { return QString::fromUtf16(s); }
inline QVariant boundValue(const QDate &d) { return d; }
inline QVariant boundValue(qint64 i) { return QVariant::fromValue<qlonglong>(i); }
inline QVariant boundValue(int i) { return i; }

// Several positional values at once: c.exec(sql, params(txm, ppgg, dw)).
template <class... T> Bindings params(const T &...values)
{
    Bindings b;
    b.reserve(sizeof...(values));
    (b.push_back({QString(), boundValue(values)}), ...);
    return b;
}

// A prepared statement; finalised when it goes out of scope.
class Statement {
public:
    // A statement an engine prepared; run through this connection when given (the cache, the
    // rows changed, the initials), or on its own.
    explicit Statement(std::unique_ptr<engine::Statement> impl, Connection *conn = nullptr, const QString &sql = {});
    Statement(Statement &&o) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();
    void bind(const Bindings &values);
    void bindAt(int index, const QVariant &value); // 1-based
    bool step(); // true while a row is available; throws on an engine error
    // Ready to run again with new values (bound values stay until bound anew).
    void reset();
    // Runs again with these values and steps through to the end.
    void run(const Bindings &values);
    int columnCount() const;

    // The current row's columns, 0-based. A null reads as empty text, zero, or an invalid date.
    bool isNull(int col) const;
    QString text(int col) const;
    Decimal dec(int col) const; // exact ten-thousandths; a text or real value is read exactly to four decimals
    qint64 integer(int col) const;
    QDate date(int col) const;  // yyyy-mm-dd text
    QVariant value(int col) const; // integer, text or null, as stored

private:
    friend class Dataset;
    friend class Connection;
    // What a dataset reads while fetching a whole result, on either engine.
    using Cell = engine::Cell;
    using Declared = engine::Declared;
    QString columnName(int col) const;
    // True when it writes names whose initials are filled in once it has run to its end.
    bool fillsInitials() const { return !m_initials.isEmpty(); }
    Declared declared(int col) const;
    Cell cell(int col) const;
    const char *bytes(int col, int *length) const; // the value as UTF-8 text
    std::unique_ptr<engine::Statement> m_impl;
    // The connection that prepared it: keeps it, reset, for the next use of the same text while
    // the engine that prepared it is still open (the generation it was prepared in), notes the
    // rows it changed and fills in the initials it left to be filled.
    Connection *m_conn = nullptr;
    quint64 m_generation = 0;
    QString m_sql;
    void finished();
    QString m_initials; // sp, kh or zp when it writes names that have initials
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Why a file was refused, from the cheapest test to the dearest.
    enum class OpenFault {
        None,
        Missing,  // no such file
        ReadOnly, // the file or its folder cannot be written
        InUse,    // another running copy of this program holds it (see TDM1)
        NotOurs,  // not a database, or a database of another program
        Newer,    // made by a newer version of this program
        Damaged,  // unreadable pages, or tables and columns it had from the start are missing
        Busy,     // locked by another program
        Failed,   // any other engine error
        Unreachable, // the database server cannot be reached or refused the login
    };
    // True when the text names a database on a server (a connection string such as
    // "host=… dbname=… user=…" or a postgresql:// address) rather than a file.
    static bool isConnectionString(const QString &text);
    // The tests of open() that need no engine: a missing file, a read-only file or folder.
    static OpenFault checkFile(const QString &path, QString *error = nullptr);

    // Opens the file; refuses a missing file and one that is not a database of this program.
    // Every table's first page is read, so that a file whose tables no longer make sense is
    // refused as damaged; verify also reads every page once (after the program ended without
    // closing the file, not on a normal start nor the silent reopen after a close: it takes
    // seconds on years of data). Returns false with the reason in *error, and the kind
    // of refusal in openFault(). Nothing is written to a file before it is accepted; then a
    // database of an older version is brought up to date in one transaction.
    bool open(const QString &path, QString *error = nullptr, bool verify = true);
    OpenFault openFault() const { return m_fault; }
    void close();
    // Why open() refuses a database file that cannot be written (a read-only file or folder).
    static QString readOnlyText();
    // Why open() refuses a database made by a newer version of the program.
    static QString newerVersionText();
    bool isOpen() const { return m_engine != nullptr; }
    // The file's path, or the connection string of a server database.
    QString path() const { return m_path; }
    // True when the connection is to a database server, not a file.
    bool isServer() const { return isConnectionString(m_path); }
    // The server and database in the operator's words ("数据库服务器 host:port 上的数据库 shop").
    static QString serverName(const QString &connectionString);

    Statement prepare(const QString &sql, const Bindings &values = {});
    // Runs a statement that returns no rows; returns the number of rows changed.
    int exec(const QString &sql, const Bindings &values = {});
    // True when the query returns at least one row.
    bool exists(const QString &sql, const Bindings &values = {});
    // The first column of the first row, or a null value.
    QVariant scalar(const QString &sql, const Bindings &values = {});
    qint64 lastInsertId();
    int changes();

    // Called when the connection closes (datasets close with it).
    void onClose(std::function<void()> fn) { m_closeListeners.push_back(std::move(fn)); }

    // The file only: true when the database file the connection has open is no longer at its
    // path (deleted with its folder, moved away, or another file put in its place): device and
    // inode compared with those at opening, one look at the path. What was written is still
    // readable through the open connection (a backup() of it saves it) until it closes.
    bool fileGone() const;
    // Every write (a posting's transaction, a statement changing rows outside one) first looks
    // whether the file is still in place and is refused (DbError::FileGone, nothing written)
    // when it is gone. The listeners hear of it before the refusal is thrown (Refused), and
    // before a connection whose file is gone closes and its data with it (Closing), so that the
    // program can offer to save the data elsewhere.
    enum class Gone { Refused, Closing };
    void onFileGone(std::function<void(Gone)> fn) { m_goneListeners.push_back(std::move(fn)); }
    // The operator's words for the refusal.
    static QString fileGoneText();
    // While the database is being replaced or rewritten elsewhere (a restore, a compaction), every
    // write through this connection (a posting's transaction, a statement changing rows outside
    // one) is refused at once with `why` (DbError::HeldBack), nothing written: it would otherwise
    // be lost with the file replaced. An empty text lets writes through again.
    void holdWrites(const QString &why) { m_heldBack = why; }
    bool writesHeld() const { return !m_heldBack.isEmpty(); }
    // Called when a connection to a server that was lost (a restart of the server, a network cut)
    // has been made again, before the statement that found it lost: what a session holds there
    // (a session lock, say) is to be taken again. A lost connection is made again by the next
    // statement outside a transaction, a few tries with a short wait; a piece of work it broke
    // fails whole (DbError::ConnectionLost: nothing saved; DbError::ConnectionLostInDoubt when it
    // broke while committing) and may simply be run again.
    void onReconnect(std::function<void()> fn) { m_reconnectListeners.push_back(std::move(fn)); }

    // This till's name among the tills sharing a server: CS_TILL when set, otherwise the name
    // given by setTillName() (the connection setting), otherwise the computer's name. A server
    // lists the program's sessions under it (see otherSessions()).
    static QString tillName();
    static void setTillName(const QString &name);
    // The other tills (and programs) on the same server database, each once, by the till names
    // they connected under (another program by its own name, its computer's address, or
    // "其他程序"); this till's own further sessions are not counted. Empty on the file.
    QStringList otherSessions();

    // The pinyin initials left to be filled (pym null: rows a tool wrote, names changed) of the
    // table sp, kh or zp, filled in; done by itself after the program writes names, before it
    // searches by initials and when it opens the database.
    void fillInitials(const QString &table);

    // Inside a transaction: waits while another connection's transaction holds the same key and
    // then holds it until the outermost transaction ends, so that two tills issuing numbers of
    // one kind on one day ("XS" and the day) take turns and the second reads what the first
    // issued. On a server an advisory lock; on the file nothing, a posting there holding the
    // whole file from its start.
    void lockKey(const QString &key);

    // One transaction around a posting: committed by commit(), rolled back when left otherwise.
    // Transactions nest: inside another one a transaction is a savepoint, so a posting can call
    // another posting. An inner transaction left without commit() takes back only its own
    // writes; an inner commit() keeps them for the outer one, which alone decides whether
    // anything reaches the file.
    class Transaction {
    public:
        explicit Transaction(Connection &c);
        ~Transaction();
        void commit();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;

    private:
        Connection &m_c;
        int m_level;   // 0: the outermost transaction; n: the savepoint at that depth
        bool m_done = false;
    };
    // While one lives, rows written get their pinyin initials when done() is called (before the
    // commit) rather than after each statement: for rows written one by one in bulk (an import).
    // On a server each fill after a row of a long transaction reads again what it wrote before.
    class InitialsAtTheEnd {
    public:
        explicit InitialsAtTheEnd(Connection &c) : m_c(c), m_was(c.m_initialsLater) { c.m_initialsLater = true; }
        ~InitialsAtTheEnd() { m_c.m_initialsLater = m_was; }
        InitialsAtTheEnd(const InitialsAtTheEnd &) = delete;
        InitialsAtTheEnd &operator=(const InitialsAtTheEnd &) = delete;
        void done(const QString &table)
        {
            m_c.m_initialsLater = m_was;
            m_c.fillInitials(table);
        }

    private:
        Connection &m_c;
        bool m_was;
    };
    bool inTransaction() const;
    int transactionDepth() const { return m_depth; }

    // Inside a posting's transaction, before it reads figures it will write back (stock, moving
    // average cost, points, balances, a slip's state): the rows of the table whose key column
    // holds one of the keys stay locked until the transaction ends, so that another till
    // changing them waits and then reads what this one left. Every posting locks its rows in
    // one order (the slip's own header, then goods sp, members kh, gifts zp, bills; within a
    // table by key), so two tills never wait for each other in a circle. Integer keys or text
    // keys (compared as the look-ups compare them). On the file nothing is needed: a posting
    // there holds the whole file from its start; outside a transaction nothing either.
    void lockRows(const QString &table, const QString &keyColumn, const QVariantList &keys);
    // The same for the rows a query reads of one table while it reads them, in the order it
    // returns them (give it an ORDER BY in key order): the clause to end the query with, naming
    // the table as the query names it. Empty on the file. A query with it reads no outer join's
    // optional side of that table, no grouping and no union.
    QString lockingClause(const QString &table);
    // Runs an outermost posting (its own transaction inside fn), taking it back and running it
    // again when the server chose it to break a deadlock or a serialisation conflict, or it
    // waited too long for rows another till holds (DbError::LockTimeout), a few times, before
    // the last error is thrown (an operator is told the database or the goods are busy and
    // nothing was saved). Inside another transaction, or on the file, fn runs once.
    template <class F> auto retrying(F &&fn) -> decltype(fn())
    {
        const bool outermost = m_depth == 0;
        for (int attempt = 1;; ++attempt) {
            try {
                return fn();
            } catch (const DbError &e) {
                if (!outermost || !retryAfter(e, attempt)) throw;
            }
        }
    }
    static constexpr int PostingAttempts = 5;
    // A posting that waited too long for rows another till holds runs this often in all.
    static constexpr int LockedAttempts = 3;

    // The round trips to the database since it was opened (a test asks how many a posting
    // takes): on a server each exchange of messages (prepare, execute, begin, commit...), on the
    // file each statement run.
    quint64 roundTrips() const;

    // Test hook: the next statement whose text contains this fragment fails (once).
    void failNextStatementContaining(const QString &fragment) { m_failFragment = fragment; }
    // Test hooks enumerating the statements of a piece of work: every statement prepared from
    // now on is counted (and its text kept); failStatementNumber(n) makes the n-th of them,
    // counted from 1, fail once. Statements taking back a failed transaction are not counted.
    void startCountingStatements()
    {
        m_counted.clear();
        m_counting = true;
        m_failOrdinal = 0;
    }
    QStringList countedStatements() const { return m_counted; }
    void failStatementNumber(int n)
    {
        m_counted.clear();
        m_counting = true;
        m_failOrdinal = n;
    }
    void stopCountingStatements()
    {
        m_counting = false;
        m_failOrdinal = 0;
    }

    // The engine's own handle, reopening the connection first when it was closed. Only
    // benchmarks use it, to measure the same work through the engine's interface (the file only).
    sqlite3 *handle();

    // The database's schema version and application mark, as its engine keeps them.
    int schemaVersion();
    int applicationId();
    // True when the database has a table of this name (any case).
    bool hasTable(const QString &name);
    // The engine's check of the stored data: "ok" when sound, else what it found, or that the
    // engine has no check of its own (a server without one). Full: every index against its table too.
    QString integrityCheck(bool full = true);

private:
    friend class Statement;
    friend class Dataset;
    friend struct engine::Access;
    // Runs the statements bringing a database of that version up to date (inside a transaction).
    void upgrade(int from);
    // Throws DbError::FileGone, after telling the listeners, when the file is gone.
    void refuseWhenFileGone();
    std::vector<std::function<void(Gone)>> m_goneListeners;
    void reopen();
    void fillAllInitials();
    void reconnected();
    int m_changes = 0; // rows changed by the last statement run to its end
    bool m_filling = false;
    bool m_initialsLater = false; // an InitialsAtTheEnd lives
    std::vector<std::function<void()>> m_reconnectListeners;
    // Prepared statements kept for their next use, by text: a posting that runs the same
    // statement once per line prepares it once. Emptied when the connection closes.
    std::unique_ptr<engine::Statement> takePrepared(const QString &sql);
    void keepPrepared(const QString &sql, std::unique_ptr<engine::Statement> st);
    void dropPrepared();
    QHash<QString, engine::Statement *> m_prepared;
    quint64 m_generation = 0; // counts the engines opened, so that a statement is kept only by its own
    void checkInjectedFailure(const QString &sql);
    // True (after a short pause) when a posting that failed with this error on its attempt-th
    // run is to run again.
    bool retryAfter(const DbError &e, int attempt);
    // The rows lockRows locked in the open transaction (table, column and key), so that a posting
    // locking a row again does not ask the server again; forgotten when anything is taken back.
    QSet<QString> m_locked;
    int m_depth = 0; // transactions open, the outermost counting one
    std::unique_ptr<engine::Engine> m_engine;
    QString m_path;
    QString m_heldBack;
    QString m_failFragment;
    OpenFault m_fault = OpenFault::None;
    bool m_counting = false;
    int m_failOrdinal = 0;
    QStringList m_counted;
    std::vector<std::function<void()>> m_closeListeners;
};

// Creates a new database file with every table and the first rows. Refuses to overwrite.
// Given a connection string, makes the same in the empty server database it names (a database
// of this program there is left as it is).
bool createDatabase(const QString &path, QString *error = nullptr);

// Runs one statement on a database server outside any database of this program (creating or
// dropping a database). False with the reason.
bool runOnServer(const QString &connectionString, const QString &sql, QString *error = nullptr);
