// The server's own dump and restore programs, run with the connection's settings, and the server engine's answers to the maintenance steps.
#include "engine.h"
#include "pgengine.h"
#include "progress.h"
#include "schema.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVersionNumber>
#include <algorithm>

namespace pgengine {
namespace {

using db::Swap;

bool fail(QString *error, const QString &why)
{
    if (error) *error = why;
    return false;
}

QString cancelledText() { return job::Progress::cancelledText(); }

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

bool readMarks(const QString &archive, const QString &conninfo, Marks *m, QString *error, job::Progress *progress)
{
    const Run r = runServerProgram(QStringLiteral("pg_restore"),
                                   {QStringLiteral("--data-only"), QStringLiteral("--table=cs_meta"), QStringLiteral("--file=-"), archive},
                                   conninfo, progress);
    if (!r.ok) return fail(error, r.why == cancelledText() ? r.why : QStringLiteral("不是本软件的数据库备份文件"));
    for (const QByteArray &line : r.out.split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() != 2) continue;
        if (f[0] == "application_id") m->applicationId = f[1].toLongLong();
        if (f[0] == "user_version") m->version = f[1].toInt();
    }
    if (m->applicationId == 0 && m->version == 0) return fail(error, QStringLiteral("不是本软件的数据库备份文件"));
    return true;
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

class ServerMaintenance final : public engine::Maintenance {
public:
    db::BackupKind backupKind() const override { return db::BackupKind::Server; }
    // The dump program's archive format.
    bool isBackup(const QByteArray &head) const override { return head.startsWith("PGDMP"); }
    bool holds(const Connection &, const QString &) const override { return false; }
    // The dump program writes into the file made for it; progress: tables dumped.
    bool writeBackup(Connection &c, const QString &part, QString *error, job::Progress *progress) override
    {
        const Run r = runServerProgram(QStringLiteral("pg_dump"), {QStringLiteral("--format=custom"), QStringLiteral("--file=") + part},
                                       c.path(), progress, "dumping contents of table", serverTables());
        return r.ok || fail(error, r.why);
    }
    // The archive's marks read back.
    bool checkBackup(Connection &c, const QString &part, QString *error, job::Progress *progress) override
    {
        Marks m;
        return readMarks(part, c.path(), &m, error, progress);
    }
    void discardBackup(const QString &part) override { QFile::remove(part); }
    // Asked on a session of its own (this till's, so not counted), not through the window's connection.
    bool otherTills(Connection &c, QStringList *tills, QString *error) override
    {
        Connection own;
        if (!own.open(c.path(), error, false)) return false;
        try {
            *tills = own.otherSessions();
        } catch (const DbError &e) {
            return fail(error, e.text());
        }
        return true;
    }
    // The archive's marks: this program's, not newer (an older archive is brought up to date when
    // the database is opened again after the restore). The archive itself is what comes in.
    bool examine(Connection &c, const QString &source, QString *incoming, QString *error, job::Progress *progress) override
    {
        if (db::backupKind(source) != db::BackupKind::Server) return fail(error, QStringLiteral("不是本软件的数据库备份文件"));
        job::setStage(progress, QStringLiteral("正在检查备份文件……"));
        Marks m;
        if (!readMarks(source, c.path(), &m, error, progress)) return false;
        if (m.applicationId != schema::ApplicationId) return fail(error, QStringLiteral("不是本软件的数据库备份文件"));
        if (m.version > schema::Version) return fail(error, Connection::newerVersionText());
        *incoming = source;
        return true;
    }
    void dropExamined(const QString &) override {}
    // One transaction: every object of the database dropped and made again from the archive,
    // or, on an error or a cancel, nothing.
    bool restore(Connection &c, const QString &incoming, QString *error, job::Progress *progress) override
    {
        job::setStage(progress, QStringLiteral("正在恢复数据库……"));
        const Run r = restoreArchive(c.path(), incoming, progress);
        return r.ok || fail(error, r.why);
    }
    bool compact(Connection &c, QString *compacted, QString *error, job::Progress *progress) override
    {
        compacted->clear();
        return vacuum(c.path(), error, progress);
    }
    // Restored, the tables were made again: the connection starts afresh on them. Compacted in
    // place, nothing came in.
    Swap swapIn(Connection &c, const QString &incoming, QString *error) override
    {
        if (!incoming.isEmpty()) c.close();
        return c.isOpen() || c.open(c.path(), error, false) ? Swap::Done : Swap::Unusable;
    }
};

} // namespace
} // namespace pgengine

namespace engine {
Maintenance &serverMaintenance()
{
    static pgengine::ServerMaintenance m;
    return m;
}
}
