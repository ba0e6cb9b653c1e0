// The database as a whole, the same on every engine: a backup's target and its writing beside it, each step asked of the connection's engine.
#include "engine.h"
#include "files.h"
#include "progress.h"
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace engine {
Maintenance &maintenanceFor(const QString &where)
{
    return Connection::isConnectionString(where) ? serverMaintenance() : fileMaintenance();
}
}

namespace db {
namespace {
bool fail(QString *error, const QString &why)
{
    if (error) *error = why;
    return false;
}

engine::Maintenance &of(const Connection &c) { return engine::maintenanceFor(c.path()); }

} // namespace

BackupKind backupKind(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return BackupKind::Other;
    const QByteArray head = f.read(16);
    for (engine::Maintenance *m : {&engine::fileMaintenance(), &engine::serverMaintenance()})
        if (m->isBackup(head)) return m->backupKind();
    return BackupKind::Other;
}

BackupKind backupKindOf(const Connection &c) { return of(c).backupKind(); }

bool isDatabaseFile(const Connection &c, const QString &path) { return of(c).holds(c, path); }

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
    engine::Maintenance &m = of(c);
    BackupTarget target;
    if (!checkBackupTarget(dest, &target, error)) return false;
    // The copy is renamed over its target at the end: over the open database it would leave the
    // connection writing into a file that is no longer there.
    if (m.holds(c, target.path)) return fail(error, QStringLiteral("不能备份到数据库文件本身"));
    const QString part = target.path + QStringLiteral(".part");
    m.discardBackup(part);
    // Made with the mode of the backup it replaces, for the owner alone when it is new.
    if (!files::createFile(part, target.mode, error)) return false;
    auto discard = [&] {
        m.discardBackup(part);
        return false;
    };
    job::setStage(progress, QStringLiteral("正在备份数据库……"));
    if (!m.writeBackup(c, part, error, progress)) return discard();
    job::setStage(progress, QStringLiteral("正在检查备份文件……"));
    if (!m.checkBackup(c, part, error, progress)) return discard();
    // A cancel heard up to the last moment leaves no file under the name.
    if (!job::keepGoing(progress)) {
        fail(error, job::Progress::cancelledText());
        return discard();
    }
    if (!files::renameOver(part, target.path, error)) return discard();
    return true;
}

bool otherTills(Connection &c, QStringList *tills, QString *error) { return of(c).otherTills(c, tills, error); }

bool examineBackup(Connection &c, const QString &source, QString *incoming, QString *error, job::Progress *progress)
{
    return of(c).examine(c, source, incoming, error, progress);
}

void dropExamined(Connection &c, const QString &incoming) { of(c).dropExamined(incoming); }

bool restoreExamined(Connection &c, const QString &incoming, QString *error, job::Progress *progress)
{
    return of(c).restore(c, incoming, error, progress);
}

Swap swapIn(Connection &c, const QString &incoming, QString *error) { return of(c).swapIn(c, incoming, error); }

bool compact(Connection &c, QString *compacted, QString *error, job::Progress *progress)
{
    return of(c).compact(c, compacted, error, progress);
}

} // namespace db
