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
#include <QTemporaryDir>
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

QString cancelledText() { return job::Progress::cancelledText(); }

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
// A database file of the program's own making that is not wanted, with what the engine left beside it.
void discardFile(const QString &path)
{
    for (const char *s : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(s));
}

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

// Runs one of the server's programs with the connection's settings in its environment, looking
// at `progress` every tenth of a second; cancelled, the program is stopped. Told to be verbose,
// the programs name each table as they come to its data: those lines (`tableLine`) count as the
// work's figures, of `tables` in all.
Run runServerProgram(const QString &name, const QStringList &args, const QString &conninfo, job::Progress *progress,
                     const QByteArray &tableLine = {}, int tables = 0)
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
    // The dump and restore programs name the tables only when told to be verbose.
    const bool verbose = !tableLine.isEmpty() && name.startsWith(QLatin1String("pg_"));
    p.start(exe, verbose ? QStringList{QStringLiteral("--verbose")} + args : args);
    if (!p.waitForStarted()) return {false, QStringLiteral("无法启动 ") + exe, {}};
    QByteArray errors, output;
    int done = 0;
    auto readErrors = [&] {
        const QByteArray more = p.readAllStandardError(), out = p.readAllStandardOutput();
        // The lines naming a table: on the error channel of the dump and restore programs, on
        // the output of the client ("COPY n" after each table filled).
        if (!tableLine.isEmpty()) done += int(more.count(tableLine) + out.count(tableLine));
        output += out;
        errors += more;
        // Verbose lines are not the reason of a failure: only what stays short is kept.
        if (errors.size() > (1 << 20)) errors = errors.right(1 << 16);
    };
    while (!p.waitForFinished(100)) {
        readErrors();
        if (p.state() == QProcess::NotRunning) break;
        if (!job::report(progress, std::min(done, tables), tables)) {
            p.kill();
            p.waitForFinished();
            return {false, cancelledText(), {}};
        }
    }
    readErrors();
    Run r;
    r.out = output;
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!r.ok) {
        // The error lines, without the verbose ones.
        QStringList lines;
        for (const QByteArray &line : errors.split('\n'))
            if (!line.contains(": processing ") && !line.contains(": dumping ") && !line.contains(": reading ")
                && !line.contains(": creating ") && !line.contains(": dropping ") && !line.contains(": saving ")
                && !line.contains(": executing ") && !line.contains(": last built-in ") && !line.contains(": identifying ")
                && !line.contains(": finding ") && !line.contains(": flagging ") && !line.contains(": connecting ")
                && !line.trimmed().isEmpty())
                lines << QString::fromUtf8(line).trimmed();
        r.why = lines.join(u'\n');
        if (r.why.isEmpty()) r.why = name + QStringLiteral(" 异常结束");
    }
    return r;
}

// The tables of a database of this program, as the dump and restore programs count them.
int serverTables() { return int(schema::tables().size()) + 1; }

// The marks of a server archive: the program's id and the schema version it was made at. An
// archive that cannot be read, or holds no marks, is refused.
struct Marks {
    qint64 applicationId = 0;
    int version = 0;
};

Outcome readMarks(const QString &archive, const QString &conninfo, Marks *m, job::Progress *progress)
{
    const Run r = runServerProgram(QStringLiteral("pg_restore"),
                                   {QStringLiteral("--data-only"), QStringLiteral("--table=cs_meta"), QStringLiteral("--file=-"), archive},
                                   conninfo, progress);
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

Outcome serverBackup(const QString &conninfo, const QString &dest, job::Progress *progress)
{
    db::BackupTarget target;
    QString why;
    if (!db::checkBackupTarget(dest, &target, &why)) return Outcome::failed(why);
    // Written beside the target and read back before it replaces a backup of that name; made
    // first with the mode of the backup it replaces (the dump program writes into it).
    const QString part = target.path + QStringLiteral(".part");
    QFile::remove(part);
    if (!files::createFile(part, target.mode, &why)) return Outcome::failed(why);
    job::setStage(progress, QStringLiteral("正在备份数据库……"));
    const Run r = runServerProgram(QStringLiteral("pg_dump"), {QStringLiteral("--format=custom"), QStringLiteral("--file=") + part},
                                   conninfo, progress, "dumping contents of table", serverTables());
    Marks m;
    job::setStage(progress, QStringLiteral("正在检查备份文件……"));
    Outcome checked = r.ok ? readMarks(part, conninfo, &m, progress) : Outcome::failed(r.why);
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

// The archive over the database in one transaction: every table there now dropped first (also
// those a later version added that an older archive lacks, which would otherwise stay behind
// and keep what they use), then the archive's objects made and filled. On an error or a cancel,
// nothing changes. The archive is first written out as statements (a private file in the
// system's temporary folder, removed afterwards); the statements are run by the server's own
// client, which names each table as it fills it.
Run restoreArchive(const QString &conninfo, const QString &archive, job::Progress *progress)
{
    QTemporaryDir scratch;
    if (!scratch.isValid()) return {false, QStringLiteral("无法建立临时文件夹"), {}};
    const QString script = scratch.filePath(QStringLiteral("restore.sql"));
    QString why;
    if (!files::createFile(script, files::PrivateFile, &why)) return {false, why, {}};
    Run written = runServerProgram(QStringLiteral("pg_restore"),
                                   {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                                    QStringLiteral("--no-privileges"), QStringLiteral("--file=") + script, archive},
                                   conninfo, progress);
    if (!written.ok) return written;
    const QString dropAll = QStringLiteral(
        "DO $$ DECLARE t record; BEGIN FOR t IN SELECT tablename FROM pg_catalog.pg_tables "
        "WHERE schemaname = current_schema() LOOP EXECUTE format('DROP TABLE IF EXISTS %I CASCADE', t.tablename); "
        "END LOOP; END $$;");
    return runServerProgram(QStringLiteral("psql"),
                            {QStringLiteral("--no-psqlrc"), QStringLiteral("--single-transaction"),
                             QStringLiteral("--set=ON_ERROR_STOP=1"), QStringLiteral("--dbname=") + databaseOf(conninfo),
                             QStringLiteral("--command=") + dropAll, QStringLiteral("--file=") + script},
                            conninfo, progress, "COPY ", serverTables());
}

// The restore drops and remakes every table: a till still connected would go on with the
// tables it knew and fail on every key until restarted.
// Asked on a session of its own (this till's, so not counted), not through the window's connection.
Outcome refuseWhileOthersConnected(const QString &conninfo)
{
    QStringList tills;
    Connection own;
    QString why;
    if (!own.open(conninfo, &why, false)) return Outcome::failed(why);
    try {
        tills = own.otherSessions();
    } catch (const DbError &e) {
        return Outcome::failed(e.text());
    }
    return tills.isEmpty() ? Outcome::done() : Outcome::failed(otherTillsText(tills));
}

// The archive's marks read, the current data dumped into the safety folder and the archive
// restored over the same database in one transaction; the window's connection is not used.
Outcome serverRestore(const QString &conninfo, const QString &source, const QString &safetyFolder, PreparedRestore *prepared,
                      job::Progress *progress)
{
    if (!QFileInfo(source).isFile()) return Outcome::failed(QStringLiteral("文件不存在"));
    switch (backupKind(source)) {
    case BackupKind::File:
        return Outcome::failed(QStringLiteral("这是单机数据库文件的备份，不能恢复到数据库服务器上"));
    case BackupKind::Other: return Outcome::failed(QStringLiteral("不是本软件的数据库备份文件"));
    case BackupKind::Server: break;
    }
    if (Outcome o = refuseWhileOthersConnected(conninfo); !o.ok) return o;
    Marks m;
    job::setStage(progress, QStringLiteral("正在检查备份文件……"));
    if (Outcome o = readMarks(source, conninfo, &m, progress); !o.ok) return o;
    if (m.applicationId != schema::ApplicationId) return Outcome::failed(QStringLiteral("不是本软件的数据库备份文件"));
    if (m.version > schema::Version) return Outcome::failed(Connection::newerVersionText());
    // An older archive is brought up to date when the database is opened again after the restore.

    // The data about to be replaced is kept first; without that copy nothing is replaced.
    const QString keep = safetyName(safetyFolder);
    if (Outcome o = serverBackup(conninfo, keep, progress); !o.ok)
        return o.reason == cancelledText() ? o : Outcome::failed(QStringLiteral("无法保留当前数据库的副本：") + o.reason);
    prepared->kept = keep;

    // A till that connected while the current data was being kept is waited for no more than that.
    if (Outcome o = refuseWhileOthersConnected(conninfo); !o.ok) return o;

    // One transaction: every object of the database dropped and made again from the archive,
    // or, on an error or a cancel, nothing.
    job::setStage(progress, QStringLiteral("正在恢复数据库……"));
    const Run r = restoreArchive(conninfo, source, progress);
    if (!r.ok) return Outcome::failed(r.why);
    return Outcome::done();
}
} // namespace

Outcome backup(Connection &c, const QString &dest, job::Progress *progress)
{
    if (c.isServer()) return serverBackup(c.path(), dest, progress);
    QString why;
    if (!db::backupTo(c, dest, &why, progress)) return Outcome::failed(why);
    return Outcome::done();
}

bool isDatabaseFile(const Connection &c, const QString &path) { return !c.isServer() && db::isDatabaseFile(c.path(), path); }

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
    if (c.isServer()) return serverRestore(c.path(), source, safetyFolder, prepared, progress);
    const QString dbPath = c.path();
    if (!QFileInfo(source).isFile()) return Outcome::failed(QStringLiteral("文件不存在"));
    if (backupKind(source) == BackupKind::Server)
        return Outcome::failed(QStringLiteral("这是数据库服务器的备份，不能恢复到单机数据库文件"));
    if (isDatabaseFile(c, source)) return Outcome::failed(QStringLiteral("不能用数据库文件本身恢复"));

    // The incoming file is copied beside the database and examined there as at start-up, before
    // anything changes.
    const QString incoming = dbPath + QStringLiteral(".restore");
    QString why;
    if (!db::prepareReplacement(source, incoming, &why, progress)) return Outcome::failed(why);

    // The data about to be replaced is kept first; without that copy nothing is replaced.
    const QString keep = safetyName(safetyFolder);
    if (!db::backupTo(c, keep, &why, progress)) {
        discardFile(incoming);
        return why == cancelledText() ? Outcome::failed(why) : Outcome::failed(QStringLiteral("无法保留当前数据库的副本：") + why);
    }
    if (!job::keepGoing(progress)) {
        // Cancelled up to the last moment: nothing replaced, so no copy of it either.
        discardFile(incoming);
        QFile::remove(keep);
        return Outcome::failed(cancelledText());
    }
    prepared->incoming = incoming;
    prepared->kept = keep;
    return Outcome::done();
}

Outcome finishRestore(Connection &c, const PreparedRestore &prepared)
{
    const QString path = c.path();
    QString why;
    if (c.isServer()) {
        // The tables were made again: the connection starts afresh on them.
        c.close();
        if (c.open(path, &why, false)) return Outcome::done();
        // Restored but not usable: the data kept is put back the same way.
        const bool putBack = restoreArchive(path, prepared.kept, nullptr).ok && c.open(path, nullptr, false);
        return Outcome::failed(why + (putBack ? QStringLiteral("\n已放回恢复前的数据。") : QStringLiteral("\n恢复前的数据未能放回。")));
    }
    c.close();
    if (!db::replaceDatabaseFile(path, prepared.incoming, &why)) {
        discardFile(prepared.incoming);
        c.open(path, nullptr, false);
        return Outcome::failed(why);
    }
    // Checked in full while it was prepared.
    if (c.open(path, &why, false)) return Outcome::done();
    // The restored file cannot be used after all: the data kept is put back in its place.
    const QString back = path + QStringLiteral(".restore");
    QString again;
    const bool putBack = db::prepareReplacement(prepared.kept, back, &again) && db::replaceDatabaseFile(path, back, &again)
                         && c.open(path, &again, false);
    if (!putBack) discardFile(back);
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
        discardFile(incoming);
        return Outcome::failed(why);
    }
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
    if (c.isServer()) return db::vacuumServer(c.path(), &why, progress) ? Outcome::done() : Outcome::failed(why);
    const QString tmp = c.path() + QStringLiteral(".tmp");
    discardFile(tmp);
    if (QFileInfo::exists(tmp)) return Outcome::failed(QStringLiteral("无法删除临时文件"));
    // Written from what was committed: the connection stays open meanwhile, its writes held back.
    if (!db::vacuumInto(c.path(), tmp, &why, progress)) {
        discardFile(tmp);
        return Outcome::failed(why);
    }
    job::setStage(progress, QStringLiteral("正在检查压缩后的数据库……"));
    if (!db::isSoundDatabase(tmp, &why, progress, db::Check::Pages) || !job::keepGoing(progress)) {
        discardFile(tmp);
        return Outcome::failed(job::keepGoing(progress) ? why : cancelledText());
    }
    *compacted = tmp;
    return Outcome::done();
}

Outcome finishCompaction(Connection &c, const QString &compacted)
{
    const QString dbPath = c.path();
    QString why;
    if (c.isServer()) return c.isOpen() || c.open(dbPath, &why, false) ? Outcome::done() : Outcome::failed(why);
    c.close();
    if (!db::replaceDatabaseFile(dbPath, compacted, &why)) {
        discardFile(compacted);
        c.open(dbPath, nullptr, false);
        return Outcome::failed(why);
    }
    if (!c.open(dbPath, &why, false)) return Outcome::failed(why); // checked in full before it was put in place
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
