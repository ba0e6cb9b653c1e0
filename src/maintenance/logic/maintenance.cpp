#include "maintenance.h"
#include "files.h"
#include "maintenance_db.h"
#include "schema.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QVersionNumber>
#include <algorithm>
#include <cstdio>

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

QString cancelledText() { return QStringLiteral("已取消"); }

BackupKind backupKind(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return BackupKind::Other;
    const QByteArray head = f.read(16);
    if (head == QByteArray("SQLite format 3\0", 16)) return BackupKind::File;
    if (head.startsWith("PGDMP")) return BackupKind::Server;
    return BackupKind::Other;
}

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

// ---- the database server's own programs ----

// The newest version's program under /usr/lib/postgresql (a dump needs a program at least as
// new as the server), else the one on PATH.
QString serverProgram(const QString &name)
{
    QDir base(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) {
        return QVersionNumber::fromString(a) > QVersionNumber::fromString(b);
    });
    for (const QString &v : versions) {
        const QFileInfo exe(base.filePath(v + QStringLiteral("/bin/") + name));
        if (exe.isExecutable()) return exe.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(name);
}

struct Run {
    bool ok = false;
    QString why;
    QByteArray out;
};

// Runs one of the server's programs with the connection's settings in its environment, asking
// keepGoing every tenth of a second; cancelled, the program is stopped.
Run runServerProgram(const QString &name, const QStringList &args, const QString &conninfo, const KeepGoing &keepGoing)
{
    const QString exe = serverProgram(name);
    if (exe.isEmpty()) return {false, QStringLiteral("找不到数据库服务器的程序 ") + name, {}};
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &kv : db::serverToolEnvironment(conninfo)) {
        const qsizetype eq = kv.indexOf(u'=');
        env.insert(kv.left(eq), kv.mid(eq + 1));
    }
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.start(exe, args);
    if (!p.waitForStarted()) return {false, QStringLiteral("无法启动 ") + exe, {}};
    while (!p.waitForFinished(100)) {
        if (p.state() == QProcess::NotRunning) break;
        if (keepGoing && !keepGoing()) {
            p.kill();
            p.waitForFinished();
            return {false, cancelledText(), {}};
        }
    }
    Run r;
    r.out = p.readAllStandardOutput();
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!r.ok) {
        r.why = QString::fromUtf8(p.readAllStandardError()).trimmed();
        if (r.why.isEmpty()) r.why = name + QStringLiteral(" 异常结束");
    }
    return r;
}

// The marks of a server archive: the program's id and the schema version it was made at. An
// archive that cannot be read, or holds no marks, is refused.
struct Marks {
    qint64 applicationId = 0;
    int version = 0;
};

Outcome readMarks(const QString &archive, const QString &conninfo, Marks *m, const KeepGoing &keepGoing)
{
    const Run r = runServerProgram(QStringLiteral("pg_restore"),
                                   {QStringLiteral("--data-only"), QStringLiteral("--table=cs_meta"), QStringLiteral("--file=-"), archive},
                                   conninfo, keepGoing);
    if (!r.ok) return Outcome::failed(r.why == cancelledText() ? r.why : QStringLiteral("不是本软件的数据库备份文件"));
    for (const QByteArray &line : r.out.split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() != 2) continue;
        if (f[0] == "application_id") m->applicationId = f[1].toLongLong();
        if (f[0] == "user_version") m->version = f[1].toInt();
    }
    if (m->applicationId == 0 && m->version == 0) return Outcome::failed(QStringLiteral("不是本软件的数据库备份文件"));
    return Outcome::done();
}

bool renameOver(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

Outcome serverBackup(Connection &c, const QString &dest, const KeepGoing &keepGoing)
{
    db::BackupTarget target;
    QString why;
    if (!db::checkBackupTarget(dest, &target, &why)) return Outcome::failed(why);
    // Written beside the target and read back before it replaces a backup of that name; made
    // first with the mode of the backup it replaces (the dump program writes into it).
    const QString part = target.path + QStringLiteral(".part");
    QFile::remove(part);
    if (!files::createFile(part, target.mode, &why)) return Outcome::failed(why);
    const Run r = runServerProgram(QStringLiteral("pg_dump"), {QStringLiteral("--format=custom"), QStringLiteral("--file=") + part},
                                   c.path(), keepGoing);
    Marks m;
    Outcome checked = r.ok ? readMarks(part, c.path(), &m, keepGoing) : Outcome::failed(r.why);
    if (checked.ok && !renameOver(part, target.path)) checked = Outcome::failed(QStringLiteral("无法写入备份文件"));
    if (!checked.ok) QFile::remove(part);
    return checked;
}

// The database name the restore program connects to (the rest of the settings are in its environment).
QString databaseOf(const QString &conninfo)
{
    QString user;
    for (const QString &kv : db::serverToolEnvironment(conninfo)) {
        if (kv.startsWith(QLatin1String("PGDATABASE="))) return kv.mid(11);
        if (kv.startsWith(QLatin1String("PGUSER="))) user = kv.mid(7);
    }
    return user.isEmpty() ? qEnvironmentVariable("PGDATABASE", qEnvironmentVariable("PGUSER", qEnvironmentVariable("USER"))) : user;
}

// The restore drops and remakes every table: a till still connected would go on with the
// tables it knew and fail on every key until restarted.
Outcome refuseWhileOthersConnected(Connection &c)
{
    QStringList tills;
    try {
        tills = otherTills(c);
    } catch (const DbError &e) {
        return Outcome::failed(e.text());
    }
    return tills.isEmpty() ? Outcome::done() : Outcome::failed(otherTillsText(tills));
}

Outcome serverRestore(Connection &c, const QString &source, const QString &safetyFolder, QString *safetyCopy,
                      const KeepGoing &keepGoing)
{
    if (!QFileInfo(source).isFile()) return Outcome::failed(QStringLiteral("文件不存在"));
    switch (backupKind(source)) {
    case BackupKind::File:
        return Outcome::failed(QStringLiteral("这是单机数据库文件的备份，不能恢复到数据库服务器上"));
    case BackupKind::Other: return Outcome::failed(QStringLiteral("不是本软件的数据库备份文件"));
    case BackupKind::Server: break;
    }
    if (Outcome o = refuseWhileOthersConnected(c); !o.ok) return o;
    Marks m;
    if (Outcome o = readMarks(source, c.path(), &m, keepGoing); !o.ok) return o;
    if (m.applicationId != schema::ApplicationId) return Outcome::failed(QStringLiteral("不是本软件的数据库备份文件"));
    if (m.version > schema::Version) return Outcome::failed(Connection::newerVersionText());
    // An older archive is brought up to date when the database is opened again after the restore.

    // The data about to be replaced is kept first; without that copy nothing is replaced.
    const QString keep = safetyName(safetyFolder);
    if (Outcome o = serverBackup(c, keep, keepGoing); !o.ok)
        return o.reason == cancelledText() ? o : Outcome::failed(QStringLiteral("无法保留当前数据库的副本：") + o.reason);
    if (safetyCopy) *safetyCopy = keep;

    // A till that connected while the current data was being kept is waited for no more than that.
    if (Outcome o = refuseWhileOthersConnected(c); !o.ok) return o;

    const QString conninfo = c.path();
    c.close();
    // One transaction: every object of the database dropped and made again from the archive,
    // or, on an error or a cancel, nothing.
    auto restoreFrom = [&](const QString &archive, const KeepGoing &ask) {
        return runServerProgram(QStringLiteral("pg_restore"),
                                {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
                                 QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                                 QStringLiteral("--dbname=") + databaseOf(conninfo), archive},
                                conninfo, ask);
    };
    const Run r = restoreFrom(source, keepGoing);
    QString why;
    const bool reopened = c.open(conninfo, &why, false);
    if (!r.ok) return Outcome::failed(r.why);
    if (reopened) return Outcome::done();
    // Restored but not usable: the data kept is put back the same way.
    const bool putBack = restoreFrom(keep, {}).ok && c.open(conninfo, nullptr, false);
    return Outcome::failed(why + (putBack ? QStringLiteral("\n已放回恢复前的数据。") : QStringLiteral("\n恢复前的数据未能放回。")));
}
} // namespace

Outcome backup(Connection &c, const QString &dest, const KeepGoing &keepGoing)
{
    if (c.isServer()) return serverBackup(c, dest, keepGoing);
    QString why;
    if (!db::backupTo(c, dest, &why)) return Outcome::failed(why);
    return Outcome::done();
}

bool isDatabaseFile(const Connection &c, const QString &path) { return !c.isServer() && db::isDatabaseFile(c.path(), path); }

Outcome restore(Connection &c, const QString &source, const QString &safetyFolder, QString *safetyCopy,
                const KeepGoing &keepGoing)
{
    if (c.isServer()) return serverRestore(c, source, safetyFolder, safetyCopy, keepGoing);
    const QString dbPath = c.path();
    if (!QFileInfo(source).isFile()) return Outcome::failed(QStringLiteral("文件不存在"));
    if (backupKind(source) == BackupKind::Server)
        return Outcome::failed(QStringLiteral("这是数据库服务器的备份，不能恢复到单机数据库文件"));
    if (isDatabaseFile(c, source)) return Outcome::failed(QStringLiteral("不能用数据库文件本身恢复"));

    // The incoming file is copied beside the database and examined there as at start-up, before
    // anything changes.
    const QString incoming = dbPath + QStringLiteral(".restore");
    QString why;
    if (!db::prepareReplacement(source, incoming, &why)) return Outcome::failed(why);
    auto discard = [&] {
        for (const char *s : {"", "-wal", "-shm", "-journal"}) QFile::remove(incoming + QLatin1String(s));
    };

    // The data about to be replaced is kept first; without that copy nothing is replaced.
    const QString keep = safetyName(safetyFolder);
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
    if (c.open(dbPath, &why, false)) return Outcome::done();
    // The restored file cannot be used after all: the data kept is put back in its place.
    const QString back = dbPath + QStringLiteral(".restore");
    QString again;
    const bool putBack = db::prepareReplacement(keep, back, &again) && db::replaceDatabaseFile(dbPath, back, &again)
                         && c.open(dbPath, &again, false);
    if (!putBack) discard();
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
    const QString incoming = dbPath + QStringLiteral(".restore");
    QString why;
    if (!db::prepareReplacement(source, incoming, &why)) return Outcome::failed(why);
    if (!db::replaceDatabaseFile(dbPath, incoming, &why)) {
        for (const char *s : {"", "-wal", "-shm", "-journal"}) QFile::remove(incoming + QLatin1String(s));
        return Outcome::failed(why);
    }
    return Outcome::done();
}

Outcome compact(Connection &c)
{
    if (c.isServer()) {
        try {
            c.exec(QStringLiteral("VACUUM ANALYZE"));
        } catch (const DbError &e) {
            return Outcome::failed(e.text());
        }
        return Outcome::done();
    }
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
        add({{"delete from xsglz"}, {"delete from xsglc"}, {"delete from xsfx"}, {"delete from xstj1"}, {"delete from xstj2"},
             {"delete from xszd"}});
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
