// The database file as a whole: its check, an online backup, a compacted copy, a copy replacing it.
#include "maintenance_db.h"
#include "connection.h"
#include "dberror.h"
#include "files.h"
#include "progress.h"
#include "schema.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <sqlite3.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>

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
    // A statement running on this handle stops (interrupted) soon after `progress` is cancelled;
    // `tick`, when given, is called now and then while it runs.
    void watch(job::Progress *progress, std::function<void()> tick = {})
    {
        if (!progress) return;
        m_progress = progress;
        m_tick = std::move(tick);
        sqlite3_progress_handler(db, 20000, [](void *self) -> int {
            auto *h = static_cast<Handle *>(self);
            if (h->m_tick) h->m_tick();
            return h->m_progress->cancelled() ? 1 : 0;
        }, this);
    }
    bool interrupted() const { return m_progress && m_progress->cancelled(); }
    job::Progress *m_progress = nullptr;
    std::function<void()> m_tick;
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

bool isSoundDatabase(const QString &path, QString *error, job::Progress *progress, Check check)
{
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) return fail(error, QStringLiteral("文件不存在"));
    Handle h;
    if (!h.open(path, SQLITE_OPEN_READWRITE, error)) return engineFail(error);
    h.watch(progress);
    auto cancelled = [&] { return h.interrupted() ? fail(error, job::Progress::cancelledText()) : engineFail(error); };
    QString v;
    if (!h.firstText("PRAGMA application_id", &v, error)) return engineFail(error);
    if (v.toInt() != schema::ApplicationId) return fail(error, QStringLiteral("不是本软件的数据库文件"));
    if (!h.firstText("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='danwei'", &v, error)) return engineFail(error);
    if (v.toInt() != 1) return fail(error, QStringLiteral("不是本软件的数据库文件"));
    if (!h.firstText(check == Check::Full ? "PRAGMA integrity_check" : "PRAGMA quick_check", &v, error)) return cancelled();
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

bool backupTo(Connection &c, const QString &dest, QString *error, job::Progress *progress)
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
    auto discard = [&](const QString &why) {
        removeWithCompanions(part);
        return fail(error, why);
    };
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
            return discard(why);
        }
        // A few hundred pages a step: the source is free for the window's statements between
        // steps, and a cancel is heard within a moment.
        job::setStage(progress, QStringLiteral("正在备份数据库……"));
        int rc;
        bool stopped = false;
        while ((rc = sqlite3_backup_step(b, 512)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            const int total = sqlite3_backup_pagecount(b);
            if (!job::report(progress, total - sqlite3_backup_remaining(b), total)) {
                stopped = true;
                break;
            }
            if (rc != SQLITE_OK) QThread::msleep(20);
        }
        sqlite3_backup_finish(b);
        if (stopped) {
            out.close();
            return discard(job::Progress::cancelledText());
        }
        // The copy is a self-contained file: no log beside it.
        if (rc != SQLITE_DONE || sqlite3_errcode(out.db) != SQLITE_OK || !out.exec("PRAGMA journal_mode=DELETE", error)) {
            const QString why = rc != SQLITE_DONE ? QString::fromUtf8(sqlite3_errstr(rc)) : out.lastError();
            out.close();
            return discard(why);
        }
        out.close();
    } catch (const DbError &e) {
        return discard(e.text());
    }
    job::setStage(progress, QStringLiteral("正在检查备份文件……"));
    if (!isSoundDatabase(part, error, progress, Check::Pages) || !syncFile(part)) {
        removeWithCompanions(part);
        return false;
    }
    // A cancel heard up to the last moment leaves no file under the name.
    if (!job::keepGoing(progress)) return discard(job::Progress::cancelledText());
    if (!renameOver(part, target.path, error)) {
        removeWithCompanions(part);
        return false;
    }
    return true;
}

bool vacuumInto(const QString &dbPath, const QString &dest, QString *error, job::Progress *progress)
{
    // The engine writes into an empty file as into a new one: made first with the database's mode.
    if (!files::createFile(dest, files::modeOf(dbPath), error)) return false;
    {
        Handle h;
        if (!h.open(dbPath, SQLITE_OPEN_READONLY, error)) return false;
        // What the compacted file will hold: the pages in use.
        QString pages, freePages, pageSize;
        if (!h.firstText("PRAGMA page_count", &pages, error) || !h.firstText("PRAGMA freelist_count", &freePages, error)
            || !h.firstText("PRAGMA page_size", &pageSize, error))
            return false;
        const qint64 expected = (pages.toLongLong() - freePages.toLongLong()) * pageSize.toLongLong();
        job::setStage(progress, QStringLiteral("正在压缩数据库……"));
        const QByteArray target = QFile::encodeName(dest);
        h.watch(progress, [&] {
            struct stat st {};
            if (::stat(target.constData(), &st) == 0) job::report(progress, std::min<qint64>(st.st_size, expected), expected);
        });
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h.db, "VACUUM INTO ?", -1, &st, nullptr) != SQLITE_OK) return fail(error, h.lastError());
        sqlite3_bind_text(st, 1, target.constData(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return fail(error, h.interrupted() ? job::Progress::cancelledText() : h.lastError());
    }
    if (!syncFile(dest)) return fail(error, QStringLiteral("无法写入磁盘"));
    return true;
}

namespace {
// Copies a file in pieces (progress: bytes), for the owner alone; a cancelled or failed copy is removed.
bool copyInPieces(const QString &source, const QString &dest, QString *error, job::Progress *progress)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("无法复制文件"));
    QString why;
    if (!files::createFile(dest, files::PrivateFile, &why)) return fail(error, QStringLiteral("无法复制文件"));
    QFile out(dest);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail(error, QStringLiteral("无法复制文件"));
    const qint64 total = in.size();
    QByteArray piece(4 << 20, Qt::Uninitialized);
    for (qint64 done = 0;;) {
        if (!job::report(progress, done, total)) {
            out.close();
            QFile::remove(dest);
            return fail(error, job::Progress::cancelledText());
        }
        const qint64 n = in.read(piece.data(), piece.size());
        if (n == 0) break;
        if (n < 0 || out.write(piece.constData(), n) != n) {
            out.close();
            QFile::remove(dest);
            return fail(error, QStringLiteral("无法复制文件"));
        }
        done += n;
    }
    return true;
}
} // namespace

bool copyDatabaseFile(const QString &source, const QString &dest, QString *error, job::Progress *progress)
{
    removeWithCompanions(dest);
    // A copy for the owner alone, whatever the source allowed; the file it replaces decides later.
    job::setStage(progress, QStringLiteral("正在复制数据库文件……"));
    if (!copyInPieces(source, dest, error, progress)) return false;
    if (hasLog(source) && !copyInPieces(source + QStringLiteral("-wal"), dest + QStringLiteral("-wal"), error, progress)) {
        removeWithCompanions(dest);
        return false;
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

bool prepareReplacement(const QString &source, const QString &candidate, QString *error, job::Progress *progress)
{
    if (!copyDatabaseFile(source, candidate, error, progress)) return false;
    QString why;
    {
        // The same examination as at start-up; what it refuses it leaves unchanged, and an older
        // copy it brings up to date here, before the copy takes the database's place. Every page
        // is read by the full check below, which can be stopped.
        job::setStage(progress, QStringLiteral("正在检查备份文件……"));
        Connection examined;
        const bool accepted = examined.open(candidate, &why, false);
        examined.close();
        if (!accepted) {
            removeWithCompanions(candidate);
            return fail(error, why);
        }
    }
    // On the disk now, while the window waits for nothing: the rename into place is then quick.
    if (!isSoundDatabase(candidate, error, progress, Check::Pages)) {
        removeWithCompanions(candidate);
        return false;
    }
    if (!syncFile(candidate)) {
        removeWithCompanions(candidate);
        return fail(error, QStringLiteral("无法写入磁盘"));
    }
    if (!job::keepGoing(progress)) {
        removeWithCompanions(candidate);
        return fail(error, job::Progress::cancelledText());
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


} // namespace db
