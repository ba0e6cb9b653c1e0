#pragma once
// The database file as a whole: backup, restore, compaction, and clearing groups of tables.
// Each takes the connection and plain values and returns what happened; none shows a message.
#include "connection.h"
#include <QDate>
#include <QString>
#include <vector>

namespace maintenance {

// "QTX" + yyyymmdd + ".bak": QTX20100711.bak for 11 July 2010.
QString defaultBackupName(const QDate &day);
// A name chosen in the browse dialog: kept when it contains ".bak" anywhere, else ".bak" added.
QString withBakExtension(const QString &name);
// The backup folder beside the program: "数据备份库".
QString backupFolder(const QString &programDir);

struct Outcome {
    bool ok = false;
    QString reason; // why it failed, in the engine's or the system's words
    static Outcome done() { return {true, {}}; }
    static Outcome failed(const QString &why) { return {false, why}; }
};

// A whole copy of the database, write-ahead log included, checked before it replaces `dest`.
// The connection keeps working either way.
Outcome backup(Connection &c, const QString &dest);

// Puts the backup `source` in place of the connection's database. A file that is not a sound
// database of this program is refused and the database left as it was. Before replacing, the
// current database is kept as a checked copy in `safetyFolder` (its name in *safetyCopy); the
// new file is written beside the database and renamed over it in one step. The connection is
// open on the restored data afterwards.
Outcome restore(Connection &c, const QString &source, const QString &safetyFolder, QString *safetyCopy = nullptr);

// Rewrites the database compactly into the database file + ".tmp", checks it, and renames it
// over the database in one step. Killed at any point, the database file is either the old one or
// the compacted one, both whole.
Outcome compact(Connection &c);

// The clearing groups in the order they run.
enum class Group { Basic, Members, Purchases, Sales, Stock, Finance }; // CB1, CB0, CB2, CB3, CB4, CB5
// Empties the tables of the chosen groups, all in one transaction: every group or, on an engine
// error (thrown as DbError), none. The administrator, its permissions and the walk-in level stay.
void clear(Connection &c, const std::vector<Group> &groups);

}
