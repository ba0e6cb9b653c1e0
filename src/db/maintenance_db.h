#pragma once
// The database as a whole: backups, a restore and a compaction, each answered by the engine behind
// the connection, and the test that a file is a sound database of this program. Each returns
// false with the reason in *error; nothing here shows a message. What takes long reports how
// far it got to the `progress` given (none: nobody is told) and stops within a moment when
// asked to, leaving nothing behind (the reason then is job::Progress::cancelledText()); it may
// run on a thread of its own, where the connection is only read (through its engine handle,
// which the engine serialises). What closes and opens the connection (swapIn) belongs to the
// thread that owns it.
#include <QString>
#include <QStringList>

class Connection;
namespace job { class Progress; }

namespace db {

// What a backup file holds, by its first bytes: a database file's copy, a server's archive, or
// neither.
enum class BackupKind { File, Server, Other };
BackupKind backupKind(const QString &path);
// The kind of backup the connection's engine writes and restores.
BackupKind backupKindOf(const Connection &c);

// True when `path` is the connection's database file, or one of the files that belong to it (its
// write-ahead log, shared memory, journal, lock), reached through any path or link: no backup
// may be written there. Never on a server.
bool isDatabaseFile(const Connection &c, const QString &path);

// Where a backup may be written: a new name in an existing folder, or an existing regular file
// (reached through a link, the file it names), never a folder, a device or a pipe. `path` is the
// file to write, `mode` the permission bits it gets: those of the file it replaces, 0600 for a
// new one.
struct BackupTarget {
    QString path;
    int mode = 0600;
    bool exists = false;
};
bool checkBackupTarget(const QString &dest, BackupTarget *target, QString *error = nullptr);

// Writes everything committed on the connection into `dest`: first into a file beside `dest`,
// read back, then renamed over it in one step. A file already at `dest` is replaced only by a
// checked copy; the database file itself (or a file belonging to it) is refused as `dest`, and
// so is anything checkBackupTarget() refuses. The copy has the mode of the file it replaces, 0600
// when new. The connection keeps working meanwhile (on the file what it writes between the
// engine's steps is in the copy too). Progress: the copy, then its check.
bool backupTo(Connection &c, const QString &dest, QString *error = nullptr, job::Progress *progress = nullptr);

// The other tills using the connection's database now, asked on a session of its own (this
// till's, so not counted); none on the file. False when that cannot be asked.
bool otherTills(Connection &c, QStringList *tills, QString *error = nullptr);

// A restore in its steps. examineBackup() looks at the backup `source` as the program's start
// would look at the database (this program's, not made by a newer version, readable; on the
// file every table there and every page, in a copy beside the database brought up to date
// there): *incoming is what the later steps put in place. dropExamined() removes what an
// examination made when it is not used (the source itself is only read). restoreExamined() is
// the long part of putting it in place, on the job's thread (on a server the archive restored
// over the database in one transaction: cancelled or failed, nothing changes; nothing on the
// file). swapIn() then closes the connection, makes `incoming` the database and opens the
// connection on it; on a server, with nothing incoming (a compaction), it only sees the
// connection open.
bool examineBackup(Connection &c, const QString &source, QString *incoming, QString *error = nullptr,
                   job::Progress *progress = nullptr);
void dropExamined(Connection &c, const QString &incoming);
bool restoreExamined(Connection &c, const QString &incoming, QString *error = nullptr, job::Progress *progress = nullptr);
enum class Swap {
    Done,     // the connection is open on what came in
    Kept,     // nothing was replaced: the connection is open again on the data it had
    Unusable, // replaced, but the database cannot be opened now
};
Swap swapIn(Connection &c, const QString &incoming, QString *error = nullptr);

// The database compacted and its statistics renewed. On the file a compacted copy is written
// beside it (the database file + ".tmp", through a handle of its own that only reads) and read
// back: its name in *compacted, for swapIn(). On a server the space is given back table by table
// in place (progress: tables done), on a session of its own; *compacted stays empty.
bool compact(Connection &c, QString *compacted, QString *error = nullptr, job::Progress *progress = nullptr);

// The file only. True when the file is a database of this program (its id and the shop
// information table) and passes the engine's check: Full, the whole integrity check (indexes
// against their tables too: half a minute on years of data); Pages, every page read and every
// tree's structure checked (the quick check, a second per gigabyte), enough for a copy the engine
// just wrote page by page from a database in use.
enum class Check { Pages, Full };
bool isSoundDatabase(const QString &path, QString *error = nullptr, job::Progress *progress = nullptr,
                     Check check = Check::Full);

// The file only: the backup `source` examined as a restore examines it and put where the
// database file `dbPath` is missing. Nothing is left at `dbPath` when it fails.
bool restoreMissingFile(const QString &dbPath, const QString &source, QString *error = nullptr);

// The file only: copies a database file (and a write-ahead log lying beside it) to `dest`, then
// leaves `dest` as one self-contained file with its log folded in. The source is only read.
// Progress: bytes copied.
bool copyDatabaseFile(const QString &source, const QString &dest, QString *error = nullptr, job::Progress *progress = nullptr);

// The settings of a server connection string as the environment the server's own programs
// (dump and restore) read: "PGHOST=…", "PGDATABASE=…", "PGPASSWORD=…", so that no password
// shows on a command line. Empty when the text is no connection string.
QStringList serverToolEnvironment(const QString &connectionString);

// What a server database holds, looked at without changing anything (opening a connection makes
// the tables in an empty database; this does not).
enum class ServerLook { Unreachable, Empty, Ours, NotOurs, Newer, Older };
// *error: why it cannot be reached (the server named), when it cannot.
ServerLook lookAtServer(const QString &connectionString, QString *error = nullptr);

} // namespace db
