#pragma once
// The interface behind which the database file and a database server differ (private to this library).
//
// Connection and Statement hold one Engine and its statements and do everything else the same
// way on both: the statement cache, transactions counted in depth, the test hooks, the initials,
// the checks before a write. An engine answers only what genuinely differs: how a database is
// opened and vetted, how a statement runs and what its cells hold, how a transaction begins,
// where the application's marks and catalogue live, how the data is checked, how rows and keys
// are locked, the few fragments of SQL spelled differently, and what its errors mean.
#include "connection.h"
#include "dberror.h"
#include "maintenance_db.h"
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace engine {

// One prepared statement of an engine.
class Statement {
public:
    virtual ~Statement() = default;
    // The number of a named value (the name without its colon), 1-based; 0 when the text does not use it.
    virtual int parameterIndex(const QString &name) const = 0;
    // A null, a Decimal (as its count of ten-thousandths), an integer, a date (yyyy-mm-dd) or text.
    virtual void bind(int index, const QVariant &value) = 0;
    virtual bool step() = 0; // throws DbError
    virtual void reset() = 0;
    virtual void clearBindings() = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int col) const = 0;
    virtual Declared declared(int col) const = 0;
    virtual Cell cell(int col) const = 0;
    virtual const char *bytes(int col, int *length) const = 0; // the value as UTF-8 text
    virtual qint64 integer(int col) const = 0;
    virtual int changes() const = 0; // the rows changed, once run to its end
};

// What an integrity check found: whether the engine could check at all, and what is wrong
// (empty: nothing).
struct CheckResult {
    bool checked = false;
    QString problem;
    bool sound() const { return checked && problem.isEmpty(); }
};

class Engine {
public:
    virtual ~Engine() = default;
    virtual bool isServer() const = 0;
    // Opens the database at `where` for the connection and vets it, bringing an older one up to
    // date through the connection; the reason of a refusal in *error.
    virtual Connection::OpenFault open(Connection &c, const QString &where, bool verify, QString *error) = 0;
    virtual std::unique_ptr<Statement> prepare(const QString &sql) = 0;
    // True when the connection keeps prepared statements for their next use (the server keeps
    // its own, by name).
    virtual bool keepsStatements() const = 0;
    virtual bool inTransaction() const = 0;
    // The statement beginning an outermost transaction.
    virtual QString beginStatement() const = 0;
    // Runs a text without values, errors ignored (taking back after a failure).
    virtual void quiet(const QByteArray &sql) = 0;
    virtual qint64 lastInsertId(Connection &c) = 0;

    // The application's marks and the catalogue.
    virtual int applicationId(Connection &c) = 0;
    virtual int schemaVersion(Connection &c) = 0;
    virtual void setSchemaVersion(Connection &c, int version) = 0;
    virtual QSet<QString> tableNames(Connection &c) = 0;            // lower case
    virtual QSet<QString> columnNames(Connection &c, const QString &table) = 0; // lower case
    // Full: every page and every index against its table; otherwise what can be checked quickly.
    virtual CheckResult check(Connection &c, bool full) = 0;

    // The statement locking the rows of a table whose key column is one of the values of its
    // single array parameter, or empty when the engine needs none (a posting holds the file whole).
    virtual QString rowLockStatement(const QString &table, const QString &keyColumn, bool integerKeys) const = 0;
    // The statement taking a key (one 64-bit value) until the transaction ends; empty: none needed.
    virtual QString keyLockStatement() const = 0;
    // True when a posting that failed so is worth running again (another till was in the way).
    virtual bool retryable(const DbError &e) const = 0;
    // The other sessions on the same database, by till name.
    virtual QStringList otherSessions(Connection &c) = 0;
    // The file only: no longer the file at its path.
    virtual bool fileGone(const QString &path) const = 0;
    // Before the handle closes on a file that is gone: its log folded into it.
    virtual void closing(bool gone) = 0;
    // The clause ending a query that locks the rows it reads of the table (named as the query
    // names it) until the transaction ends; empty when the engine needs none.
    virtual QString lockingClause(const QString &table) const = 0;
    // The round trips made since the engine opened: on a server each exchange of messages with
    // it (prepare, execute, begin, commit...), on the file each statement run.
    virtual quint64 roundTrips() const = 0;
};

// The database as a whole, as one engine keeps it (maintenance_db.h says what each step does
// for the program). One object per engine, holding nothing: its steps take the connection, so
// that a swap may close and open it. The long steps run on a job's thread and only read through
// the connection; swapIn runs on the connection's own thread.
class Maintenance {
public:
    virtual ~Maintenance() = default;
    // The kind of backup the engine writes and restores, and whether a file's first bytes are one.
    virtual db::BackupKind backupKind() const = 0;
    virtual bool isBackup(const QByteArray &head) const = 0;
    // True when `path` is the database itself or a file of it: never a backup's target.
    virtual bool holds(const Connection &c, const QString &path) const = 0;
    // Writes all that is committed into `part` (made already, empty, with the mode it keeps).
    virtual bool writeBackup(Connection &c, const QString &part, QString *error, job::Progress *progress) = 0;
    // Reads back a backup just written: whole, and the program's; on the disk when it returns.
    virtual bool checkBackup(Connection &c, const QString &part, QString *error, job::Progress *progress) = 0;
    // Removes a backup not finished, with whatever the engine left beside it.
    virtual void discardBackup(const QString &part) = 0;
    virtual bool otherTills(Connection &c, QStringList *tills, QString *error) = 0;
    virtual bool examine(Connection &c, const QString &source, QString *incoming, QString *error, job::Progress *progress) = 0;
    virtual void dropExamined(const QString &incoming) = 0;
    virtual bool restore(Connection &c, const QString &incoming, QString *error, job::Progress *progress) = 0;
    virtual bool compact(Connection &c, QString *compacted, QString *error, job::Progress *progress) = 0;
    virtual db::Swap swapIn(Connection &c, const QString &incoming, QString *error) = 0;
};

// The maintenance of the engine a connection to `where` (a file's path or a connection string) opens.
Maintenance &maintenanceFor(const QString &where);
Maintenance &fileMaintenance();
Maintenance &serverMaintenance();

// The first column of every row of a query, as a set of texts (the catalogue's names).
inline QSet<QString> textSet(Connection &c, const QString &sql, const Bindings &values = {})
{
    QSet<QString> out;
    for (::Statement st = c.prepare(sql, values); st.step();) out.insert(st.text(0));
    return out;
}

// What an engine asks of the connection it serves while opening.
struct Access {
    static void upgrade(Connection &c, int from) { c.upgrade(from); }
    static void reconnected(Connection &c) { c.reconnected(); }
};

// The first rows of a new database, on either engine, each statement run through `run`.
void insertFirstRows(const std::function<void(const QString &, const Bindings &)> &run);

// Makes a new database file at path and fills it in one transaction: fill is given the means to
// run a statement with its values. False with the reason; the file is removed then.
bool createFile(const QString &path, const std::function<void(const std::function<void(const QString &, const Bindings &)> &)> &fill,
                QString *error);

std::unique_ptr<Engine> fileEngine();
std::unique_ptr<Engine> serverEngine();

// What an engine's own wording of an error says (a handler kept only the text): a DbError kind, or 0.
int fileKindOfText(const QString &text);
int serverKindOfText(const QString &text);

} // namespace engine
