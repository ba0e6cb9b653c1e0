#include "maintenance.h"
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

Outcome backup(Connection &c, const QString &dest)
{
    QString why;
    if (!db::backupTo(c, dest, &why)) return Outcome::failed(why);
    return Outcome::done();
}

Outcome restore(Connection &c, const QString &source, const QString &safetyFolder, QString *safetyCopy)
{
    const QString dbPath = c.path();
    if (!QFileInfo(source).isFile()) return Outcome::failed(QStringLiteral("文件不存在"));
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(dbPath).canonicalFilePath())
        return Outcome::failed(QStringLiteral("不能用数据库文件本身恢复"));

    // The incoming file is copied beside the database and checked there, before anything changes.
    const QString incoming = dbPath + QStringLiteral(".restore");
    QString why;
    auto discard = [&] {
        for (const char *s : {"", "-wal", "-shm", "-journal"}) QFile::remove(incoming + QLatin1String(s));
    };
    if (!db::copyDatabaseFile(source, incoming, &why) || !db::isSoundDatabase(incoming, &why)) {
        discard();
        return Outcome::failed(why);
    }

    // The data about to be replaced is kept first; without that copy nothing is replaced.
    QDir().mkpath(safetyFolder);
    const QString keep = QDir(safetyFolder).filePath(
        QStringLiteral("QTX") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))
        + QStringLiteral("恢复前.bak"));
    if (!db::backupTo(c, keep, &why)) {
        discard();
        return Outcome::failed(QStringLiteral("无法保留当前数据库的副本：") + why);
    }
    if (safetyCopy) *safetyCopy = keep;

    c.close();
    if (!db::replaceDatabaseFile(dbPath, incoming, &why)) {
        discard();
        return Outcome::failed(why);
    }
    if (!c.open(dbPath, &why, false)) return Outcome::failed(why); // checked in full just above
    return Outcome::done();
}

Outcome compact(Connection &c)
{
    const QString dbPath = c.path();
    const QString tmp = dbPath + QStringLiteral(".tmp");
    auto discard = [&] {
        for (const char *s : {"", "-wal", "-shm", "-journal"}) QFile::remove(tmp + QLatin1String(s));
    };
    discard();
    if (QFileInfo::exists(tmp)) return Outcome::failed(QStringLiteral("无法删除临时文件"));
    QString why;
    if (!db::vacuumInto(c, tmp, &why) || !db::isSoundDatabase(tmp, &why)) {
        discard();
        return Outcome::failed(why);
    }
    c.close();
    if (!db::replaceDatabaseFile(dbPath, tmp, &why)) {
        discard();
        return Outcome::failed(why);
    }
    if (!c.open(dbPath, &why, false)) return Outcome::failed(why); // checked in full just above
    return Outcome::done();
}

namespace {
struct Delete {
    const char *sql;
    const char16_t *kept = nullptr; // the one row a statement keeps, bound as its parameter
};

std::vector<Delete> statementsOf(Group g)
{
    switch (g) {
    case Group::Basic:
        return {{"delete from ghs"}, {"delete from yg"}, {"delete from sp"}, {"delete from kh"},
                {"delete from dj where dj<>?", u"无卡顾客"}, {"delete from lb"}, {"delete from dw"},
                {"delete from szxm"}, {"delete from rklx"}, {"delete from cklx"},
                {"delete from yhsz where yhmc<>?", u"系统管理员"}, {"delete from quanxian where yh<>?", u"系统管理员"}};
    case Group::Members: return {{"delete from kh"}, {"delete from zp"}, {"delete from duihuan"}};
    case Group::Purchases: return {{"delete from cgfx"}, {"delete from cgtj1"}};
    case Group::Sales:
        return {{"delete from xsglz"}, {"delete from xsglc"}, {"delete from xsfx"}, {"delete from xstj1"},
                {"delete from xstj2"}};
    case Group::Stock: return {{"delete from sp"}, {"delete from rkfx"}, {"delete from ckfx"}};
    case Group::Finance:
        return {{"delete from yffx"}, {"delete from ysfx"}, {"delete from fkfx"}, {"delete from skfx"},
                {"delete from szfx"}};
    }
    return {};
}
} // namespace

void clear(Connection &c, const std::vector<Group> &groups)
{
    Connection::Transaction t(c);
    for (Group g : {Group::Basic, Group::Members, Group::Purchases, Group::Sales, Group::Stock, Group::Finance}) {
        if (std::find(groups.begin(), groups.end(), g) == groups.end()) continue;
        for (const Delete &d : statementsOf(g))
            c.exec(QLatin1String(d.sql), d.kept ? params(QString::fromUtf16(d.kept)) : Bindings{});
    }
    t.commit();
}

}
