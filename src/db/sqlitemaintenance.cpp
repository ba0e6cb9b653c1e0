// The database file as a whole: its check, an online backup, a compacted copy, and the file engine's answers to the maintenance steps.
#include "sqlitehandle.h"
#include "connection.h"
#include "dberror.h"
#include "engine.h"
#include "files.h"
#include "schema.h"
#include <QFileInfo>
#include <QThread>
#include <sys/stat.h>

namespace db {

using sqliteengine::engineFail;
using sqliteengine::fail;
using sqliteengine::Handle;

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

} // namespace db

namespace sqliteengine {
namespace {

using db::Swap;

class FileMaintenance final : public engine::Maintenance {
public:
    db::BackupKind backupKind() const override { return db::BackupKind::File; }
    bool isBackup(const QByteArray &head) const override { return head == QByteArray("SQLite format 3\0", 16); }
    // The same device and inode as the database file or one of the files beside it.
    bool holds(const Connection &c, const QString &path) const override;
    // Through the engine's online backup on the connection's own handle, a few hundred pages a
    // step; progress: pages copied.
    bool writeBackup(Connection &c, const QString &part, QString *error, job::Progress *progress) override;
    // Every page read (the copy was written page by page from a database in use), then synced.
    bool checkBackup(Connection &, const QString &part, QString *error, job::Progress *progress) override
    {
        if (!db::isSoundDatabase(part, error, progress, db::Check::Pages)) return false;
        return syncFile(part) || fail(error, QStringLiteral("无法写入磁盘"));
    }
    void discardBackup(const QString &part) override { removeWithCompanions(part); }
    bool otherTills(Connection &, QStringList *tills, QString *) override
    {
        tills->clear();
        return true;
    }
    // A copy beside the database, examined and brought up to date there.
    bool examine(Connection &c, const QString &source, QString *incoming, QString *error, job::Progress *progress) override
    {
        *incoming = c.path() + QStringLiteral(".restore");
        return prepareReplacement(source, *incoming, error, progress);
    }
    void dropExamined(const QString &incoming) override { removeWithCompanions(incoming); }
    // The examined copy is put in place by the swap, one rename.
    bool restore(Connection &, const QString &, QString *, job::Progress *) override { return true; }
    bool compact(Connection &c, QString *compacted, QString *error, job::Progress *progress) override;
    Swap swapIn(Connection &c, const QString &incoming, QString *error) override;
};

bool FileMaintenance::holds(const Connection &c, const QString &path) const
{
    struct stat target {};
    if (::stat(QFile::encodeName(path).constData(), &target) != 0) return false;
    for (const char *suffix : {"", "-wal", "-shm", "-journal", "-lock"}) {
        struct stat own {};
        if (::stat(QFile::encodeName(c.path() + QLatin1String(suffix)).constData(), &own) == 0 && own.st_dev == target.st_dev
            && own.st_ino == target.st_ino)
            return true;
    }
    return false;
}

bool FileMaintenance::writeBackup(Connection &c, const QString &part, QString *error, job::Progress *progress)
{
    try {
        sqlite3 *source = c.handle();
        Handle out;
        if (!out.open(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error)) return false;
        // A scratch file until it is checked and renamed: no journal, one sync at the end.
        out.exec("PRAGMA journal_mode=OFF", nullptr);
        out.exec("PRAGMA synchronous=OFF", nullptr);
        sqlite3_backup *b = sqlite3_backup_init(out.db, "main", source, "main");
        if (!b) return fail(error, out.lastError());
        // A few hundred pages a step: the source is free for the window's statements between
        // steps, and a cancel is heard within a moment.
        int rc;
        while ((rc = sqlite3_backup_step(b, 512)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            const int total = sqlite3_backup_pagecount(b);
            if (!job::report(progress, total - sqlite3_backup_remaining(b), total)) {
                sqlite3_backup_finish(b);
                return fail(error, job::Progress::cancelledText());
            }
            if (rc != SQLITE_OK) QThread::msleep(20);
        }
        sqlite3_backup_finish(b);
        // The copy is a self-contained file: no log beside it.
        if (rc != SQLITE_DONE || sqlite3_errcode(out.db) != SQLITE_OK || !out.exec("PRAGMA journal_mode=DELETE", error))
            return fail(error, rc != SQLITE_DONE ? QString::fromUtf8(sqlite3_errstr(rc)) : out.lastError());
    } catch (const DbError &e) {
        return fail(error, e.text());
    }
    return true;
}

// A compacted copy of what was committed, written through a handle of its own that only reads
// (the connection stays open meanwhile, its writes held back), synced, with the database file's
// mode; progress: bytes written of those the compacted file will hold.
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

bool FileMaintenance::compact(Connection &c, QString *compacted, QString *error, job::Progress *progress)
{
    const QString tmp = c.path() + QStringLiteral(".tmp");
    removeWithCompanions(tmp);
    if (QFileInfo::exists(tmp)) return fail(error, QStringLiteral("无法删除临时文件"));
    if (!vacuumInto(c.path(), tmp, error, progress)) {
        removeWithCompanions(tmp);
        return false;
    }
    job::setStage(progress, QStringLiteral("正在检查压缩后的数据库……"));
    if (!db::isSoundDatabase(tmp, error, progress, db::Check::Pages) || !job::keepGoing(progress)) {
        removeWithCompanions(tmp);
        return job::keepGoing(progress) ? false : fail(error, job::Progress::cancelledText());
    }
    *compacted = tmp;
    return true;
}

Swap FileMaintenance::swapIn(Connection &c, const QString &incoming, QString *error)
{
    const QString path = c.path();
    c.close();
    if (!replaceDatabaseFile(path, incoming, error)) {
        removeWithCompanions(incoming);
        c.open(path, nullptr, false);
        return Swap::Kept;
    }
    // Checked in full before it was put in place.
    return c.open(path, error, false) ? Swap::Done : Swap::Unusable;
}

} // namespace

} // namespace sqliteengine

namespace engine {
Maintenance &fileMaintenance()
{
    static sqliteengine::FileMaintenance m;
    return m;
}
}
