#pragma once
// The database as a whole: backup, restore, compaction, and clearing groups of tables, on the
// file beside the program or on a database server. Each takes the connection and plain values
// and returns what happened; none shows a message.
//
// Each step is answered by the connection's engine (db/maintenance_db.h); what is the same on
// every engine is here: the folders and names, the safety copy and when it is kept, the order of
// the steps and the reasons told. On a server, backup and restore run the server's own dump and
// restore programs (found under /usr/lib/postgresql/<newest>/bin, else on PATH) with the
// connection's settings in their environment; a backup there is the server's archive format
// under the same folder and names.
#include "connection.h"
#include "maintenance_db.h"
#include "progress.h"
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

// Backup, restore and compaction take long on a shop's real data: each may run on a thread of
// its own, reporting to `progress` (none: nobody is told) and stopping within a moment when it is
// cancelled, leaving everything as it was (the reason then is cancelledText()). The
// connection is only read from there (through its engine handle, which the engine serialises);
// the steps that close and open it again (finishRestore, finishCompaction) belong to the thread
// that owns it.

// The reason of a cancelled piece of work.
QString cancelledText();

// What a backup file holds, by its first bytes.
using BackupKind = db::BackupKind;
BackupKind backupKind(const QString &path);

struct Outcome {
    bool ok = false;
    QString reason; // why it failed, in the engine's or the system's words
    static Outcome done() { return {true, {}}; }
    static Outcome failed(const QString &why) { return {false, why}; }
};

// A whole copy of the database, write-ahead log included, checked before it replaces `dest`.
// The connection keeps working either way. The database file itself is refused as `dest`.
Outcome backup(Connection &c, const QString &dest, job::Progress *progress = nullptr);
// True when `path` is the connection's database file (through any path or link) or a file
// belonging to it: no backup may be written there.
bool isDatabaseFile(const Connection &c, const QString &path);

// Puts the backup `source` in place of the connection's database. The backup is first examined
// in a copy beside the database as the program's start would examine it (this program's, not
// made by a newer version, every table there, every page readable); a backup that fails is
// refused with the database left as it was and no copy made. Then the current database is kept
// as a checked copy in `safetyFolder` (its name in *safetyCopy, set whenever such a copy was
// left, also when the restore then fails) and the examined copy renamed over the database in
// one step. When the database cannot be opened after that, the copy kept is put back. The
// connection is open on the restored data afterwards (or on the data put back).
// On a server the restore is refused while another till is connected to the database (they are
// named in the reason); the archive's marks are read (this program's, not newer), the current
// data dumped into `safetyFolder`, and the archive restored in one transaction over the same
// database: cancelled or failed, nothing changes. A backup of the file is refused on a server
// and a server's backup on the file.
Outcome restore(Connection &c, const QString &source, const QString &safetyFolder, QString *safetyCopy = nullptr,
                job::Progress *progress = nullptr);
// The same in two steps, for a window that keeps its connection open (its writes held back,
// Connection::holdWrites) while the long part runs elsewhere: prepareRestore() examines the
// backup and keeps the current data (on a server it also restores the archive, the long part
// there); finishRestore() puts the examined copy in place and opens the connection again.
struct PreparedRestore {
    QString incoming; // what finishRestore() puts in place: the examined copy beside the database file, or the server's archive
    QString kept;     // the copy of the data it replaces
};
Outcome prepareRestore(Connection &c, const QString &source, const QString &safetyFolder, PreparedRestore *prepared,
                       job::Progress *progress = nullptr);
Outcome finishRestore(Connection &c, const PreparedRestore &prepared);

// The other tills connected to the connection's server database now, by the name each gave
// when connecting (Connection::otherSessions()); empty on the file.
QStringList otherTills(Connection &c);
// The reason a restore gives while other tills are connected.
QString otherTillsText(const QStringList &tills);

// True when the operator may back up, restore, compact or move data on a database server: the
// operator "系统管理员", or one granted "用户权限" (who grants every right), as the database
// holds them now.
bool mayMaintainServer(Connection &c, const QString &operatorName);

// What the folder of a missing database file tells about earlier use: the backups in its
// backup folder (newest first, by the time they were written) and the program's own files
// that only a program that ran there leaves (settings, a write-ahead log or a lock of the
// database). Empty: a true first start.
struct EarlierUse {
    QStringList backups;  // database backups this program can restore, newest first
    QStringList traces;   // other files naming earlier use
    bool any() const { return !backups.isEmpty() || !traces.isEmpty(); }
};
EarlierUse earlierUse(const QString &dbPath);

// Puts the backup `source` where the database file `dbPath` is missing, after examining it as
// a restore does. Nothing is written at `dbPath` when it fails; an existing file there is
// refused.
Outcome restoreMissing(const QString &dbPath, const QString &source);

// Rewrites the database compactly into the database file + ".tmp", checks it, and renames it
// over the database in one step. Killed at any point, the database file is either the old one or
// the compacted one, both whole. On a server: VACUUM ANALYZE (space given back, statistics renewed).
Outcome compact(Connection &c, job::Progress *progress = nullptr);
// The same in two steps: prepareCompaction() writes and checks the compacted copy (into
// *compacted; on a server it does the whole work), finishCompaction() puts it in place and opens
// the connection again (nothing on a server).
Outcome prepareCompaction(Connection &c, QString *compacted, job::Progress *progress = nullptr);
Outcome finishCompaction(Connection &c, const QString &compacted);

// The clearing groups in the order they run.
enum class Group { Basic, Members, Purchases, Sales, Stock, Finance }; // CB1, CB0, CB2, CB3, CB4, CB5
// Empties the tables of the chosen groups, all in one transaction: every group or, on an engine
// error (thrown as DbError), none. The administrator, its permissions and the walk-in level stay.
void clear(Connection &c, const std::vector<Group> &groups);

}
