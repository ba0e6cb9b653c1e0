#include "maintenance_db.h"
#include "connection.h"
#include "dberror.h"
#include "files.h"
#include "pgengine.h"
#include "schema.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

bool fail(QString *error, const QString &why)
{
    if (error) *error = why;
    return false;
}

// A file the engine cannot read as a database ("file is not a database", "database disk image
// is malformed") is said in the system's words, the engine's text following as detail.
bool engineFail(QString *error)
{
    if (error) *error = DbError::shownText(QStringLiteral("该文件不是本软件的数据库文件，或已损坏。"), *error);
    return false;
}

// A private handle on one file, closed when it goes out of scope.
struct Handle {
    sqlite3 *db = nullptr;
    ~Handle() { close(); }
    void close()
    {
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }
    bool open(const QString &path, int flags, QString *error)
    {
        const QByteArray p = QFile::encodeName(path);
        if (sqlite3_open_v2(p.constData(), &db, flags, nullptr) != SQLITE_OK)
            return fail(error, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("无法打开"));
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 3000);
        return true;
    }
    QString lastError() const { return QString::fromUtf8(sqlite3_errmsg(db)); }
    bool exec(const char *sql, QString *error)
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return fail(error, lastError());
        return true;
    }
    // The first column of the first row as text; false on an engine error.
    bool firstText(const char *sql, QString *out, QString *error)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return fail(error, lastError());
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            *out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        else
            out->clear();
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(error, lastError());
        return true;
    }
};

bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void removeWithCompanions(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
}

bool hasLog(const QString &dbPath)
{
    const QFileInfo wal(dbPath + QStringLiteral("-wal"));
    return wal.exists() && wal.size() > 0;
}

// Renames in one step; a file at `to` is replaced.
bool renameOver(const QString &from, const QString &to, QString *error)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return fail(error, QString::fromLocal8Bit(strerror(errno)));
    syncFile(QFileInfo(to).absolutePath()); // the rename itself reaches the disk
    return true;
}

} // namespace

bool isSoundDatabase(const QString &path, QString *error)
{
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) return fail(error, QStringLiteral("文件不存在"));
    Handle h;
    if (!h.open(path, SQLITE_OPEN_READWRITE, error)) return engineFail(error);
    QString v;
    if (!h.firstText("PRAGMA application_id", &v, error)) return engineFail(error);
    if (v.toInt() != schema::ApplicationId) return fail(error, QStringLiteral("不是本软件的数据库文件"));
    if (!h.firstText("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='danwei'", &v, error)) return engineFail(error);
    if (v.toInt() != 1) return fail(error, QStringLiteral("不是本软件的数据库文件"));
    if (!h.firstText("PRAGMA integrity_check", &v, error)) return engineFail(error);
    if (v != QStringLiteral("ok")) return fail(error, QStringLiteral("数据库文件已损坏。\n") + DbError::detailMarker() + v);
    return true;
}

bool isDatabaseFile(const QString &dbPath, const QString &path)
{
    struct stat target {};
    if (::stat(QFile::encodeName(path).constData(), &target) != 0) return false;
    for (const char *suffix : {"", "-wal", "-shm", "-journal", "-lock"}) {
        struct stat own {};
        if (::stat(QFile::encodeName(dbPath + QLatin1String(suffix)).constData(), &own) == 0 && own.st_dev == target.st_dev
            && own.st_ino == target.st_ino)
            return true;
    }
    return false;
}

bool checkBackupTarget(const QString &dest, BackupTarget *target, QString *error)
{
    const QFileInfo named(dest);
    if (named.fileName().isEmpty() || !QFileInfo(named.absolutePath()).isDir())
        return fail(error, QStringLiteral("文件夹不存在"));
    struct stat st {};
    const QByteArray path = QFile::encodeName(named.absoluteFilePath());
    if (::lstat(path.constData(), &st) != 0) {
        if (errno != ENOENT) return fail(error, QString::fromLocal8Bit(strerror(errno)));
        *target = {named.absoluteFilePath(), files::PrivateFile, false};
        return true;
    }
    // Through a link to the file it names; a device, a pipe, a folder is never replaced.
    if (::stat(path.constData(), &st) != 0) return fail(error, QStringLiteral("备份目标是一个无效的链接"));
    if (S_ISDIR(st.st_mode)) return fail(error, QStringLiteral("目标是一个文件夹"));
    if (!S_ISREG(st.st_mode)) return fail(error, QStringLiteral("备份目标不是普通文件（设备或管道等），不能写入"));
    *target = {named.canonicalFilePath(), int(st.st_mode & 07777), true};
    return true;
}

bool backupTo(Connection &c, const QString &dest, QString *error)
{
    BackupTarget target;
    if (!checkBackupTarget(dest, &target, error)) return false;
    // The copy is renamed over its target at the end: over the open database it would leave the
    // connection writing into a file that is no longer there.
    if (!c.isServer() && isDatabaseFile(c.path(), target.path)) return fail(error, QStringLiteral("不能备份到数据库文件本身"));
    const QString part = target.path + QStringLiteral(".part");
    removeWithCompanions(part);
    // Made with the mode of the backup it replaces, for the owner alone when it is new.
    if (!files::createFile(part, target.mode, error)) return false;
    try {
        sqlite3 *source = c.handle();
        Handle out;
        if (!out.open(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error)) {
            out.close();
            removeWithCompanions(part);
            return false;
        }
        // A scratch file until it is checked and renamed: no journal, one sync at the end.
        out.exec("PRAGMA journal_mode=OFF", nullptr);
        out.exec("PRAGMA synchronous=OFF", nullptr);
        sqlite3_backup *b = sqlite3_backup_init(out.db, "main", source, "main");
        if (!b) {
            const QString why = out.lastError();
            out.close();
            removeWithCompanions(part);
            return fail(error, why);
        }
        int rc;
        while ((rc = sqlite3_backup_step(b, -1)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            if (rc != SQLITE_OK) QThread::msleep(20);
        sqlite3_backup_finish(b);
        // The copy is a self-contained file: no log beside it.
        if (rc != SQLITE_DONE || sqlite3_errcode(out.db) != SQLITE_OK || !out.exec("PRAGMA journal_mode=DELETE", error)) {
            const QString why = rc != SQLITE_DONE ? QString::fromUtf8(sqlite3_errstr(rc)) : out.lastError();
            out.close();
            removeWithCompanions(part);
            return fail(error, why);
        }
        out.close();
    } catch (const DbError &e) {
        removeWithCompanions(part);
        return fail(error, e.text());
    }
    if (!isSoundDatabase(part, error) || !syncFile(part) || !renameOver(part, target.path, error)) {
        removeWithCompanions(part);
        return false;
    }
    return true;
}

bool vacuumInto(Connection &c, const QString &dest, QString *error)
{
    // The engine writes into an empty file as into a new one: made first with the database's mode.
    if (!files::createFile(dest, c.isServer() ? files::PrivateFile : files::modeOf(c.path()), error)) return false;
    try {
        c.exec(QStringLiteral("VACUUM INTO ?"), params(dest));
    } catch (const DbError &e) {
        return fail(error, e.text());
    }
    if (!syncFile(dest)) return fail(error, QStringLiteral("无法写入磁盘"));
    return true;
}

bool copyDatabaseFile(const QString &source, const QString &dest, QString *error)
{
    removeWithCompanions(dest);
    if (!QFile::copy(source, dest)) return fail(error, QStringLiteral("无法复制文件"));
    // A copy for the owner alone, whatever the source allowed; the file it replaces decides later.
    files::setMode(dest, files::PrivateFile);
    if (hasLog(source) && !QFile::copy(source + QStringLiteral("-wal"), dest + QStringLiteral("-wal"))) {
        removeWithCompanions(dest);
        return fail(error, QStringLiteral("无法复制文件"));
    }
    {
        // Folds a copied log into the file; a file that is no database is left for the check to name.
        Handle h;
        if (h.open(dest, SQLITE_OPEN_READWRITE, nullptr)) h.exec("PRAGMA journal_mode=DELETE", nullptr);
    }
    QFile::remove(dest + QStringLiteral("-wal"));
    QFile::remove(dest + QStringLiteral("-shm"));
    return true;
}

bool prepareReplacement(const QString &source, const QString &candidate, QString *error)
{
    if (!copyDatabaseFile(source, candidate, error)) return false;
    QString why;
    {
        // The same examination as at start-up; what it refuses it leaves unchanged, and an older
        // copy it brings up to date here, before the copy takes the database's place.
        Connection examined;
        const bool accepted = examined.open(candidate, &why, true);
        examined.close();
        if (!accepted) {
            removeWithCompanions(candidate);
            return fail(error, why);
        }
    }
    if (!isSoundDatabase(candidate, error)) {
        removeWithCompanions(candidate);
        return false;
    }
    return true;
}

bool replaceDatabaseFile(const QString &dbPath, const QString &replacement, QString *error)
{
    if (hasLog(dbPath)) {
        // A log left beside the old file would be replayed onto the new one: fold it in first.
        Handle h;
        if (h.open(dbPath, SQLITE_OPEN_READWRITE, nullptr)) h.exec("PRAGMA wal_checkpoint(TRUNCATE)", nullptr);
        h.close();
        if (hasLog(dbPath)) return fail(error, QStringLiteral("数据库文件正在使用"));
    }
    QFile::remove(dbPath + QStringLiteral("-wal"));
    QFile::remove(dbPath + QStringLiteral("-shm"));
    // The database keeps the mode its owner gave it (for the owner alone when there was none).
    if (!files::setMode(replacement, files::modeOf(dbPath))) return fail(error, QStringLiteral("无法设置文件权限"));
    if (!syncFile(replacement)) return fail(error, QStringLiteral("无法写入磁盘"));
    return renameOver(replacement, dbPath, error);
}


ServerLook lookAtServer(const QString &connectionString, QString *error)
{
    pgengine::Session s;
    if (!s.connect(connectionString, error)) return ServerLook::Unreachable;
    auto first = [&](const char *sql, qint64 *out) {
        PGresult *r = PQexec(s.conn(), sql);
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
        *out = ok && !PQgetisnull(r, 0, 0) ? QByteArray(PQgetvalue(r, 0, 0)).toLongLong() : -1;
        PQclear(r);
        return ok;
    };
    qint64 tables = 0, marks = 0, id = 0, version = 0;
    if (!first("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()", &tables))
        return ServerLook::NotOurs;
    if (tables == 0) return ServerLook::Empty;
    if (!first("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = 'cs_meta'", &marks)
        || marks != 1 || !first("SELECT v FROM cs_meta WHERE k = 'application_id'", &id) || id != schema::ApplicationId)
        return ServerLook::NotOurs;
    if (!first("SELECT v FROM cs_meta WHERE k = 'user_version'", &version)) return ServerLook::NotOurs;
    if (version > schema::Version) return ServerLook::Newer;
    if (version < schema::Version) return ServerLook::Older;
    return ServerLook::Ours;
}

QStringList serverToolEnvironment(const QString &connectionString)
{
    // The connection settings and the environment variable each is read from when not given.
    static const std::pair<const char *, const char *> names[] = {
        {"host", "PGHOST"},         {"hostaddr", "PGHOSTADDR"},   {"port", "PGPORT"},
        {"dbname", "PGDATABASE"},   {"user", "PGUSER"},           {"password", "PGPASSWORD"},
        {"passfile", "PGPASSFILE"}, {"service", "PGSERVICE"},     {"options", "PGOPTIONS"},
        {"sslmode", "PGSSLMODE"},   {"sslrootcert", "PGSSLROOTCERT"}, {"sslcert", "PGSSLCERT"},
        {"sslkey", "PGSSLKEY"},     {"connect_timeout", "PGCONNECT_TIMEOUT"},
        {"application_name", "PGAPPNAME"}, {"client_encoding", "PGCLIENTENCODING"},
        {"target_session_attrs", "PGTARGETSESSIONATTRS"}, {"gssencmode", "PGGSSENCMODE"}};
    QStringList out;
    char *err = nullptr;
    PQconninfoOption *opts = PQconninfoParse(connectionString.toUtf8().constData(), &err);
    if (!opts) {
        PQfreemem(err);
        return out;
    }
    for (PQconninfoOption *o = opts; o->keyword; ++o) {
        if (!o->val || !*o->val) continue;
        for (const auto &[key, env] : names)
            if (qstrcmp(o->keyword, key) == 0) out << QLatin1String(env) + u'=' + QString::fromUtf8(o->val);
    }
    PQconninfoFree(opts);
    return out;
}

} // namespace db
