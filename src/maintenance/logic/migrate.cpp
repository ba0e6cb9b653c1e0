#include "migrate.h"
#include "subset.h"
#include "connection.h"
#include "copyin.h"
#include "maintenance.h"
#include "maintenance_db.h"
#include "schema.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace maintenance {

qint64 firstRowsAllowed(const QString &table)
{
    if (table == u"danwei" || table == u"yhsz" || table == u"dj" || table == u"kh") return 1;
    if (table == u"quanxian") return schema::permissionNames().size();
    return 0;
}

namespace {
struct Cancelled {};

MigrationOutcome failed(const QString &why)
{
    MigrationOutcome o;
    o.reason = why;
    return o;
}

QStringList columnsOf(const schema::Table &t)
{
    QStringList out{QStringLiteral("id")};
    for (const schema::Column &c : t.columns) out << QLatin1String(c.name);
    return out;
}

// The row count and every decimal column's sum of one table, as text (an empty table sums to null).
QStringList figures(Connection &c, const schema::Table &t)
{
    QString query = QStringLiteral("SELECT count(*)");
    for (const schema::Column &col : t.columns)
        if (col.kind == schema::Kind::Decimal) query += QStringLiteral(", ") + sql::integerSum(QLatin1String(col.name));
    Statement st = c.prepare(query + QStringLiteral(" FROM ") + QLatin1String(t.name));
    QStringList out;
    if (st.step())
        for (int i = 0; i < st.columnCount(); ++i) out << (st.isNull(i) ? QStringLiteral("null") : st.value(i).toString());
    return out;
}
}

MigrationOutcome migrateFileToServer(const QString &file, const QString &connectionString, const MigrationProgress &progress,
                                     job::Progress *stages)
{
    if (!Connection::isConnectionString(connectionString))
        return failed(QStringLiteral("请填写数据库服务器的连接设置（如 host=服务器 dbname=数据库 user=用户）"));
    if (!QFileInfo(file).isFile()) return failed(QStringLiteral("文件不存在：") + file);
    if (backupKind(file) != BackupKind::File) return failed(QStringLiteral("不是本软件的数据库文件：") + file);

    // The file is read through a copy: an older one is brought up to date there, never in place.
    QTemporaryDir scratch;
    if (!scratch.isValid()) return failed(QStringLiteral("无法建立临时文件夹"));
    const QString copy = scratch.filePath(QStringLiteral("QTXData1.mdb"));
    QString why;
    job::setStage(stages, QStringLiteral("正在复制数据库文件……"));
    if (!db::copyDatabaseFile(file, copy, &why)) return failed(why);
    if (!job::keepGoing(stages)) return failed(cancelledText());
    Connection src;
    if (!src.open(copy, &why, true)) return failed(QStringLiteral("无法打开数据库文件：") + why);

    // Opening makes the tables and first rows in an empty database, and refuses one that is not
    // this program's or of another version.
    Connection dst;
    if (!dst.open(connectionString, &why, false)) return failed(why);
    dst.close();

    MigrationOutcome out;
    try {
        qint64 total = 0;
        for (const schema::Table &t : schema::tables())
            total += src.scalar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(t.name)).toLongLong();

        job::setStage(stages, QStringLiteral("正在移入数据……"));
        ServerCopy to(connectionString);
        // The writers' lock of the server is held from the check to the end: no till writes in between.
        to.lockWriters();
        for (const schema::Table &t : schema::tables()) {
            const QString name = QLatin1String(t.name);
            const qint64 n = to.rows(name);
            if (n > firstRowsAllowed(name))
                return failed(Connection::serverName(connectionString)
                              + QStringLiteral("已有数据（表 %1 有 %2 行），只能移入新建的空数据库").arg(name).arg(n));
        }
        // The pinyin initials come over as the file has them.
        to.keepInitials();
        qint64 done = 0;
        bool cancelled = false;
        for (const schema::Table &t : schema::tables()) {
            const QString name = QLatin1String(t.name);
            const QStringList cols = columnsOf(t);
            const QStringList indexes = to.emptyForCopy(name);
            Statement rows = src.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(cols.join(u','), name));
            to.copyIn(name, cols, [&](CopyRow &row) {
                if (cancelled || !rows.step()) return false;
                row.add(rows.integer(0));
                for (int i = 0; i < int(t.columns.size()); ++i) {
                    if (rows.isNull(i + 1)) row.addNull();
                    else if (t.columns[size_t(i)].kind == schema::Kind::Decimal) row.add(rows.dec(i + 1));
                    else row.add(rows.text(i + 1));
                }
                if (++done % 2000 == 0 && progress && !progress(done, total)) cancelled = true;
                return true;
            });
            if (cancelled) throw Cancelled{};
            to.remake(indexes);
            // New rows on the server are numbered after the copied ones.
            to.continueIds(name);
        }
        if (progress && !progress(done, total)) throw Cancelled{};
        to.commit();
        out.rows = done;
    } catch (const Cancelled &) {
        return failed(cancelledText());
    } catch (const DbError &e) {
        return failed(e.text());
    }

    // Afterwards, from what each side now holds: every table's rows and every decimal column's sum.
    job::setStage(stages, QStringLiteral("正在核对数据……"));
    try {
        QStringList differ;
        for (const schema::Table &t : schema::tables()) {
            const QStringList a = figures(src, t), b = figures(dst, t);
            TableCheck check;
            check.table = QLatin1String(t.name);
            check.fileRows = a.value(0).toLongLong();
            check.serverRows = b.value(0).toLongLong();
            int i = 1;
            for (const schema::Column &col : t.columns) {
                if (col.kind != schema::Kind::Decimal) continue;
                ++out.sums;
                if (a.value(i) != b.value(i)) check.unequalSums << QLatin1String(col.name);
                ++i;
            }
            if (!check.equal())
                differ << check.table + (check.fileRows != check.serverRows ? QStringLiteral(" 行数") : QString())
                        + (check.unequalSums.isEmpty() ? QString() : u' ' + check.unequalSums.join(u','));
            out.tables.push_back(check);
        }
        out.ok = differ.isEmpty();
        if (!out.ok) out.reason = QStringLiteral("核对不一致：") + differ.join(QStringLiteral("；"));
    } catch (const DbError &e) {
        out.reason = QStringLiteral("核对失败：") + e.text();
    }
    return out;
}

}
