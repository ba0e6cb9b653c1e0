#pragma once
// The database file as a whole: a checked copy taken through the engine while the program runs,
// a compacted copy, and the test that a file is a sound database of this program. Each returns
// false with the reason in *error; nothing here shows a message. What takes long reports how
// far it got to the `progress` given (none: nobody is told) and stops within a moment when
// asked to, leaving nothing behind (the reason then is job::Progress::cancelledText()); it may
// run on a thread of its own.
#include <QString>
#include <QStringList>

class Connection;
namespace job { class Progress; }

namespace db {

// True when the file is a database of this program (its id and the shop information table) and
// passes the engine's check: Full, the whole integrity check (indexes against their tables
// too: half a minute on years of data); Pages, every page read and every tree's structure
// checked (the quick check, a second per gigabyte), enough for a copy the engine just wrote page
// by page from a database in use.
enum class Check { Pages, Full };
bool isSoundDatabase(const QString &path, QString *error = nullptr, job::Progress *progress = nullptr,
                     Check check = Check::Full);

// True when `path` is the database file at `dbPath`, or one of the files that belong to it (its
// write-ahead log, shared memory, journal, lock), reached through any path or link: the same
// device and inode. False when `path` does not exist.
bool isDatabaseFile(const QString &dbPath, const QString &path);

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

// Writes everything committed on the connection, write-ahead log included, into `dest` through
// the engine's online backup: first into a file beside `dest`, checked, then renamed over it in
// one step. A file already at `dest` is replaced only by a checked copy; the database file
// itself (or a file belonging to it) is refused as `dest`, and so is anything checkBackupTarget()
// refuses. The copy has the mode of the file it replaces, 0600 when new.
// Copied a few hundred pages at a time through the connection's own engine handle, so that the
// window may go on reading (and writing: what it writes meanwhile is in the copy too) between
// steps; progress: pages copied, then the check of the copy.
bool backupTo(Connection &c, const QString &dest, QString *error = nullptr, job::Progress *progress = nullptr);

// Copies the backup `source` to `candidate` and examines the copy as the program's start
// examines its database: a database of this program, not made by a newer version, with every
// table and column, every page readable. A copy of an older version is brought up to date
// there. On failure the copy is removed and the reason given; the source is only read.
bool prepareReplacement(const QString &source, const QString &candidate, QString *error = nullptr,
                        job::Progress *progress = nullptr);

// Writes a compacted copy of the database file `dbPath` into `dest`, which must not exist yet,
// synced to disk, with the database file's mode, through a handle of its own that only reads
// (the program's connection may stay open). Nothing is checked here; progress: bytes written
// of those the compacted file will hold.
bool vacuumInto(const QString &dbPath, const QString &dest, QString *error = nullptr, job::Progress *progress = nullptr);

// A server database's space given back and its statistics renewed, table by table (progress:
// tables done), on a session of its own.
bool vacuumServer(const QString &connectionString, QString *error = nullptr, job::Progress *progress = nullptr);

// Copies a database file (and a write-ahead log lying beside it) to `dest`, then leaves `dest`
// as one self-contained file with its log folded in. The source is only read.
// Progress: bytes copied.
bool copyDatabaseFile(const QString &source, const QString &dest, QString *error = nullptr, job::Progress *progress = nullptr);

// Puts `replacement` in place of the database file of the closed connection in one rename, with
// the mode of the file it replaces (0600 when there is none), after making sure no write-ahead log of the old file is left to be replayed onto the new one.
bool replaceDatabaseFile(const QString &dbPath, const QString &replacement, QString *error = nullptr);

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
