#pragma once
// Moving a shop's history from its database file onto a database server, one way: every table
// of the file copied into an empty server database in one transaction, then checked.
#include "progress.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace maintenance {

// How one table compares after the copy: rows on both sides, and the decimal columns whose sums differ.
struct TableCheck {
    QString table;
    qint64 fileRows = 0, serverRows = 0;
    QStringList unequalSums;
    bool equal() const { return fileRows == serverRows && unequalSums.isEmpty(); }
};

struct MigrationOutcome {
    bool ok = false;
    QString reason;                 // why nothing was copied, or which tables differ afterwards
    qint64 rows = 0;                // rows copied
    int sums = 0;                   // decimal column sums compared
    std::vector<TableCheck> tables; // every table, in the schema's order (after a copy)
};

// Told the rows copied so far and the rows in all; false cancels (nothing is kept).
using MigrationProgress = std::function<bool(qint64 done, qint64 total)>;

// The rows a new server database starts with and a migration replaces: the shop, the
// administrator and its permissions, the walk-in level and the walk-in customer. A table
// holding more than this (or any other table holding a row) makes the database not empty.
qint64 firstRowsAllowed(const QString &table);

// Copies the database file `file` into the server database `connectionString`, which must be
// empty (no tables: they are made first) or hold only a new database's first rows (replaced by
// the file's). A file of an older version is brought up to date on a copy in a temporary folder;
// the file itself is only read. Every table goes over in one transaction with its ids, each
// table's id sequence is set past the highest id copied, and afterwards every table's row count
// and every decimal column's sum are compared on both sides: ok only when all are equal.
// `stages` (when given) hears which step runs: the file's copy, the rows, the check.
MigrationOutcome migrateFileToServer(const QString &file, const QString &connectionString,
                                     const MigrationProgress &progress = {}, job::Progress *stages = nullptr);

}
