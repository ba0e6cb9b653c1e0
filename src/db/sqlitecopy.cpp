// The database file copied whole: to a scratch copy, examined as a replacement, renamed into place; the file engine's shared helpers.
#include "sqlitehandle.h"
#include "connection.h"
#include "dberror.h"
#include "files.h"
#include "maintenance_db.h"
#include <QFileInfo>

namespace sqliteengine {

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

void removeWithCompanions(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
}


namespace {
bool hasLog(const QString &dbPath)
{
    const QFileInfo wal(dbPath + QStringLiteral("-wal"));
    return wal.exists() && wal.size() > 0;
}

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
} // namespace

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
    if (!db::isSoundDatabase(candidate, error, progress, db::Check::Pages)) {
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

} // namespace sqliteengine

namespace db {

bool copyDatabaseFile(const QString &source, const QString &dest, QString *error, job::Progress *progress)
{
    return sqliteengine::copyDatabaseFile(source, dest, error, progress);
}

bool restoreMissingFile(const QString &dbPath, const QString &source, QString *error)
{
    const QString incoming = dbPath + QStringLiteral(".restore");
    if (!sqliteengine::prepareReplacement(source, incoming, error)) return false;
    if (!sqliteengine::replaceDatabaseFile(dbPath, incoming, error)) {
        sqliteengine::removeWithCompanions(incoming);
        return false;
    }
    return true;
}

} // namespace db
