#pragma once
// The database as a whole: backup, restore, compaction, and clearing groups of tables, on the
// file beside the program or on a database server. Each takes the connection and plain values
// and returns what happened; none shows a message.
//
// On a server, backup and restore run the server's own dump and restore programs (found under
// /usr/lib/postgresql/<newest>/bin, else on PATH) with the connection's settings in their
// environment; a backup there is the server's archive format under the same folder and names.
#include "connection.h"
#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace maintenance {

// "QTX" + yyyymmdd + ".bak": QTX20100711.bak for 11 July 2010.
QString defaultBackupName(const QDate &day);
// A name chosen in the browse dialog: kept when it contains ".bak" anywhere, else ".bak" added.
QString withBakExtension(const QString &name);
// The backup folder beside the program: "数据备份库".
QString backupFolder(const QString &programDir);

// Asked now and then while long work runs (a window stays responsive through it); false cancels
// the work, which then leaves everything as it was.
using KeepGoing = std::function<bool()>;

// The reason of a cancelled piece of work.
QString cancelledText();

// What a backup file holds, by its first bytes.
enum class BackupKind { File, Server, Other };
BackupKind backupKind(const QString &path);

struct Outcome {
    bool ok = false;
    QString reason; // why it failed, in the engine's or the system's words
    static Outcome done() { return {true, {}}; }
    static Outcome failed(const QString &why) { return {false, why}; }
};

// A whole copy of the database, write-ahead log included, checked before it replaces `dest`.
// The connection keeps working either way.
Outcome backup(Connection &c, const QString &dest, const KeepGoing &keepGoing = {});

// Puts the backup `source` in place of the connection's database. A file that is not a sound
// database of this program is refused and the database left as it was. Before replacing, the
// current database is kept as a checked copy in `safetyFolder` (its name in *safetyCopy); the
// new file is written beside the database and renamed over it in one step. The connection is
// open on the restored data afterwards. On a server the archive's marks are read first (this
// program's, not newer), the current data dumped into `safetyFolder`, and the archive restored
// in one transaction over the same database: cancelled or failed, nothing changes. A backup of
// the file is refused on a server and a server's backup on the file.
Outcome restore(Connection &c, const QString &source, const QString &safetyFolder, QString *safetyCopy = nullptr,
                const KeepGoing &keepGoing = {});

// Rewrites the database compactly into the database file + ".tmp", checks it, and renames it
// over the database in one step. Killed at any point, the database file is either the old one or
// the compacted one, both whole. On a server: VACUUM ANALYZE (space given back, statistics renewed).
Outcome compact(Connection &c);

// The clearing groups in the order they run.
enum class Group { Basic, Members, Purchases, Sales, Stock, Finance }; // CB1, CB0, CB2, CB3, CB4, CB5
// Empties the tables of the chosen groups, all in one transaction: every group or, on an engine
// error (thrown as DbError), none. The administrator, its permissions and the walk-in level stay.
void clear(Connection &c, const std::vector<Group> &groups);

}
