#pragma once
// Many rows into a server database at once: a session of its own holding one transaction, in
// which tables are filled through the server's bulk copy (COPY … FROM STDIN). Used to move a
// whole database onto a server; everyday work goes through Connection.
#include "dberror.h"
#include "decimal.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace pgengine {
class Session;
}

// One row of a bulk copy: its values in the order of the columns named.
class CopyRow {
public:
    void add(const QString &text);
    void add(const Decimal &d) { addRaw(QByteArray::number(qlonglong(d.raw()))); }
    void add(qint64 i) { addRaw(QByteArray::number(qlonglong(i))); }
    void addNull() { addRaw(QByteArrayLiteral("\\N")); }

private:
    friend class ServerCopy;
    void addRaw(const QByteArray &field);
    QByteArray m_line;
    bool m_empty = true;
};

class ServerCopy {
public:
    // Connects and begins the transaction; throws DbError naming the server when it cannot.
    explicit ServerCopy(const QString &connectionString);
    // Takes back everything not committed.
    ~ServerCopy();
    ServerCopy(const ServerCopy &) = delete;
    ServerCopy &operator=(const ServerCopy &) = delete;

    // Each throws DbError; the transaction can then only be taken back.
    // Holds the writers' lock of the database until the copy ends: no till posts meanwhile.
    void lockWriters();
    // The rows a table holds now.
    qint64 rows(const QString &table);
    // The pinyin initials copied in stand as they come (not marked to be filled again).
    void keepInitials();
    // Empties a table for a copy and drops its own indexes (those behind no constraint): made
    // again after its rows are in (remake), they cost one sort each rather than an insertion per
    // row. Returns what makes them again.
    QStringList emptyForCopy(const QString &table);
    void remake(const QStringList &indexes);
    // New rows of the table are numbered after those copied: its id sequence set past the highest id.
    void continueIds(const QString &table);
    // Copies rows into the table's columns: next(row) fills one row and returns true, or returns
    // false when there are no more. Returns the rows copied; throws DbError, and then the
    // transaction can only be taken back.
    qint64 copyIn(const QString &table, const QStringList &columns, const std::function<bool(CopyRow &)> &next);
    void commit();

private:
    // A statement in the server's own words, without values.
    void exec(const QString &sql);
    // The first column of the first row as an integer (0 when null).
    qint64 integer(const QString &sql);
    // The first column of every row as text.
    QStringList texts(const QString &sql);
    std::unique_ptr<pgengine::Session> m_s;
    bool m_open = false;
};
