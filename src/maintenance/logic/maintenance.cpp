#include "maintenance.h"
#include "files.h"
#include "maintenance_db.h"
#include "schema.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace maintenance {

QString defaultBackupName(const QDate &day)
{
    return QStringLiteral("QTX") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".bak");
}

QString withBakExtension(const QString &name)
{
    return name.contains(QStringLiteral(".bak")) ? name : name + QStringLiteral(".bak");
}

QString backupFolder(const QString &programDir) { return QDir(programDir).filePath(QStringLiteral("数据备份库")); }

QString cancelledText() { return job::Progress::cancelledText(); }

BackupKind backupKind(const QString &path) { return db::backupKind(path); }

namespace {
// A new file in the folder for the data a restore replaces: "QTX" + the time + "恢复前.bak", with
// "_2", "_3", … when a copy of that second is there already (it may be the very backup being
// restored, or the copy an earlier restore kept).
QString safetyName(const QString &folder)
{
    files::makeFolder(folder);
    const QString stem = QDir(folder).filePath(QStringLiteral("QTX")
                                               + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))
                                               + QStringLiteral("恢复前"));
    QString name = stem + QStringLiteral(".bak");
    for (int n = 2; QFileInfo::exists(name); ++n) name = stem + u'_' + QString::number(n) + QStringLiteral(".bak");
    return name;
}

// A restore replaces every table: a till still connected to a server would go on with the
// tables it knew and fail on every key until restarted.
Outcome refuseWhileOthersConnected(Connection &c)
{
    QStringList tills;
    QString why;
    if (!db::otherTills(c, &tills, &why)) return Outcome::failed(why);
    return tills.isEmpty() ? Outcome::done() : Outcome::failed(otherTillsText(tills));
}
} // namespace

Outcome backup(Connection &c, const QString &dest, job::Progress *progress)
{
    QString why;
    if (!db::backupTo(c, dest, &why, progress)) return Outcome::failed(why);
    return Outcome::done();
}

bool isDatabaseFile(const Connection &c, const QString &path) { return db::isDatabaseFile(c, path); }

Outcome restore(Connection &c, const QString &source, const QString &safetyFolder, QString *safetyCopy, job::Progress *progress)
{
    PreparedRestore prepared;
    Outcome out = prepareRestore(c, source, safetyFolder, &prepared, progress);
    if (safetyCopy) *safetyCopy = prepared.kept;
    return out.ok ? finishRestore(c, prepared) : out;
}

Outcome prepareRestore(Connection &c, const QString &source, const QString &safetyFolder, PreparedRestore *prepared,
                       job::Progress *progress)
{
    if (!QFileInfo(source).isFile()) return Outcome::failed(QStringLiteral("文件不存在"));
    // A backup of the other kind is refused before anything is read of it.
    const BackupKind kind = backupKind(source);
    if (kind != BackupKind::Other && kind != db::backupKindOf(c))
        return Outcome::failed(kind == BackupKind::File ? QStringLiteral("这是单机数据库文件的备份，不能恢复到数据库服务器上")
                                                        : QStringLiteral("这是数据库服务器的备份，不能恢复到单机数据库文件"));
    if (isDatabaseFile(c, source)) return Outcome::failed(QStringLiteral("不能用数据库文件本身恢复"));
    if (Outcome o = refuseWhileOthersConnected(c); !o.ok) return o;

    // The backup is examined as the program's start would examine it, before anything changes.
    QString incoming, why;
    if (!db::examineBackup(c, source, &incoming, &why, progress)) return Outcome::failed(why);

    // The data about to be replaced is kept first; without that copy nothing is replaced.
    const QString keep = safetyName(safetyFolder);
    if (!db::backupTo(c, keep, &why, progress)) {
        db::dropExamined(c, incoming);
        return why == cancelledText() ? Outcome::failed(why) : Outcome::failed(QStringLiteral("无法保留当前数据库的副本：") + why);
    }
    if (!job::keepGoing(progress)) {
        // Cancelled up to the last moment: nothing replaced, so no copy of it either.
        db::dropExamined(c, incoming);
        QFile::remove(keep);
        return Outcome::failed(cancelledText());
    }
    prepared->incoming = incoming;
    prepared->kept = keep;

    // A till that connected while the current data was being kept is waited for no more than that.
    if (Outcome o = refuseWhileOthersConnected(c); !o.ok) return o;
    // The long part of putting it in place, where the engine has one; cancelled or failed, nothing changes.
    if (!db::restoreExamined(c, incoming, &why, progress)) return Outcome::failed(why);
    return Outcome::done();
}

Outcome finishRestore(Connection &c, const PreparedRestore &prepared)
{
    QString why;
    switch (db::swapIn(c, prepared.incoming, &why)) {
    case db::Swap::Done: return Outcome::done();
    case db::Swap::Kept: return Outcome::failed(why);
    case db::Swap::Unusable: break;
    }
    // The restored data cannot be used after all: the data kept is put back the same way.
    QString back, again;
    const bool putBack = db::examineBackup(c, prepared.kept, &back, &again) && db::restoreExamined(c, back, &again)
                         && db::swapIn(c, back, &again) == db::Swap::Done;
    if (!putBack) db::dropExamined(c, back);
    return Outcome::failed(why + (putBack ? QStringLiteral("\n已放回恢复前的数据库。")
                                          : QStringLiteral("\n恢复前的数据库未能放回：") + again));
}

QStringList otherTills(Connection &c) { return c.otherSessions(); }

QString otherTillsText(const QStringList &tills)
{
    return QStringLiteral("以下收银台仍连接着数据库服务器：") + tills.join(QStringLiteral("、"))
        + QStringLiteral("\n请先在这些收银台退出本软件，再恢复数据库。");
}

bool mayMaintainServer(Connection &c, const QString &operatorName)
{
    if (operatorName == u"系统管理员") return c.exists(QStringLiteral("SELECT 1 FROM yhsz WHERE yhmc = ?"), params(operatorName));
    return c.exists(QStringLiteral("SELECT 1 FROM yhsz u JOIN quanxian q ON q.yh = u.yhmc WHERE u.yhmc = ? AND q.qx = ?"),
                    params(operatorName, QStringLiteral("用户权限")));
}

EarlierUse earlierUse(const QString &dbPath)
{
    EarlierUse out;
    const QFileInfo db(dbPath);
    const QDir folder = db.absoluteDir();
    const QFileInfoList files = QDir(backupFolder(folder.absolutePath())).entryInfoList(QDir::Files, QDir::Time);
    for (const QFileInfo &f : files)
        if (backupKind(f.absoluteFilePath()) == BackupKind::File) out.backups << f.absoluteFilePath();
    // Written only by a program that ran here: its settings, and what its database leaves beside it.
    const QStringList written = {QStringLiteral("连接设置.ini"), QStringLiteral("界面设置.ini"),
                                 db.fileName() + QStringLiteral("-wal"), db.fileName() + QStringLiteral("-journal")};
    for (const QString &name : written)
        if (folder.exists(name)) out.traces << folder.absoluteFilePath(name);
    return out;
}

Outcome restoreMissing(const QString &dbPath, const QString &source)
{
    if (QFileInfo::exists(dbPath)) return Outcome::failed(QStringLiteral("数据库文件已存在"));
    if (backupKind(source) != BackupKind::File) return Outcome::failed(QStringLiteral("不是本软件的数据库备份文件"));
    QString why;
    if (!db::restoreMissingFile(dbPath, source, &why)) return Outcome::failed(why);
    return Outcome::done();
}

Outcome compact(Connection &c, job::Progress *progress)
{
    QString compacted;
    const Outcome out = prepareCompaction(c, &compacted, progress);
    return out.ok ? finishCompaction(c, compacted) : out;
}

Outcome prepareCompaction(Connection &c, QString *compacted, job::Progress *progress)
{
    QString why;
    return db::compact(c, compacted, &why, progress) ? Outcome::done() : Outcome::failed(why);
}

Outcome finishCompaction(Connection &c, const QString &compacted)
{
    QString why;
    return db::swapIn(c, compacted, &why) == db::Swap::Done ? Outcome::done() : Outcome::failed(why);
}

namespace {
struct Delete {
    const char *sql;
    QString kept = {}; // the one row a statement keeps, bound as its parameter
};

// Members cleared but the walk-in customer, who stays (every sale without a card is his) with
// his points and spending back to nothing.
std::vector<Delete> membersButTheWalkIn()
{
    return {{"delete from kh where bm<>?", schema::walkInCard()}, {"update kh set zjf=0, zxf=0 where bm=?", schema::walkInCard()}};
}

std::vector<Delete> statementsOf(Group g)
{
    std::vector<Delete> out;
    auto add = [&out](std::vector<Delete> more) { out.insert(out.end(), more.begin(), more.end()); };
    switch (g) {
    // The correction log goes with the goods it describes.
    case Group::Basic:
        add({{"delete from ghs"}, {"delete from yg"}, {"delete from sp"}, {"delete from kctz"}});
        add(membersButTheWalkIn());
        add({{"delete from dj where dj<>?", schema::walkInLevel()}, {"delete from lb"}, {"delete from dw"},
             {"delete from szxm"}, {"delete from rklx"}, {"delete from cklx"},
             {"delete from yhsz where yhmc<>?", schema::adminName()}, {"delete from quanxian where yh<>?", schema::adminName()}});
        break;
    case Group::Members:
        add(membersButTheWalkIn());
        add({{"delete from zp"}, {"delete from duihuan"}});
        break;
    case Group::Purchases: add({{"delete from cgfx"}, {"delete from cgtj1"}}); break;
    case Group::Sales:
        // How each slip was paid and the cashiers' shifts over them go with the slips.
        add({{"delete from xsglz"}, {"delete from xsglc"}, {"delete from xsfx"}, {"delete from xstj1"}, {"delete from xstj2"},
             {"delete from xszd"}, {"delete from xszf"}, {"delete from syjb"}, {"delete from jbzf"}});
        break;
    case Group::Stock: add({{"delete from sp"}, {"delete from kctz"}, {"delete from rkfx"}, {"delete from ckfx"}}); break;
    case Group::Finance:
        add({{"delete from yffx"}, {"delete from ysfx"}, {"delete from fkfx"}, {"delete from skfx"}, {"delete from szfx"}});
        break;
    }
    return out;
}
} // namespace

void clear(Connection &c, const std::vector<Group> &groups)
{
    Connection::Transaction t(c);
    for (Group g : {Group::Basic, Group::Members, Group::Purchases, Group::Sales, Group::Stock, Group::Finance}) {
        if (std::find(groups.begin(), groups.end(), g) == groups.end()) continue;
        for (const Delete &d : statementsOf(g))
            c.exec(QLatin1String(d.sql), d.kept.isEmpty() ? Bindings{} : params(d.kept));
    }
    t.commit();
}

}
