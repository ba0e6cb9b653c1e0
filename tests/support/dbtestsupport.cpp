/*
 * Builds the databases the tests run on, plus small helpers to query and fill them. Each TempDb
 * either copies a template file made once per program, or, when CS_TEST_DATABASE names a server,
 * creates a server database from a template database that is built once and dropped at program
 * exit. The constructor opens a TDM1 on the copy and points the global DM1 at it. The destructor
 * clears DM1 only while it still points there, and drops a server copy after closing the module.
 * The seed functions insert rows whose amounts are parsed from decimal text, deriving line and
 * stock amounts from quantity and price.
 */
#include "dbtestsupport.h"
#include <QDate>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QProcess>
#include <tuple>

namespace {
// The template every TempDb copies, made once per test program.
QString templatePath()
{
    // The static directory lives until the program exits, so the template file stays for every
    // TempDb. The lambda runs only on the first call, and a failure to build the schema ends the
    // program.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = QDir(dir.path()).filePath(QStringLiteral("template.mdb"));
        QString err;
        if (!createDatabase(p, &err)) qFatal("cannot create test database: %s", qPrintable(err));
        return p;
    }();
    return path;
}
}

// Empty when the variable is unset, which makes TempDb use files.
QString serverForTests() { return qEnvironmentVariable("CS_TEST_DATABASE"); }

QString databaseInOwnFolder(const QString &parent)
{
    const QString folder = QDir(parent).filePath(QStringLiteral("数据"));
    const QString path = folder + QStringLiteral("/QTXData1.mdb");
    // The folder is made before createDatabase gets a path inside it; if either step fails, the
    // result is an empty string.
    return QDir().mkpath(folder) && createDatabase(path) ? path : QString();
}

namespace {
// On a server: the name of this program's template database, made once with the production
// schema and dropped when the program ends; every TempDb is a new database copied from it.
QString databaseString(const QString &name) { return serverForTests() + QStringLiteral(" dbname=") + name; }

struct ServerTemplate {
    // The process id keeps apart the templates of test programs running at the same time on one
    // server.
    QString name = QStringLiteral("cs_tpl_%1").arg(QCoreApplication::applicationPid());
    ServerTemplate()
    {
        QString err;
        // Any database already under this name is dropped first, with its result ignored, so that
        // CREATE DATABASE can succeed.
        runOnServer(serverForTests(), QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        if (!runOnServer(serverForTests(), QStringLiteral("CREATE DATABASE ") + name, &err)
            || !createDatabase(databaseString(name), &err))
            qFatal("cannot create the test database on the server: %s", qPrintable(err));
    }
    // Runs at program exit, when the function-local static is destroyed.
    ~ServerTemplate() { runOnServer(serverForTests(), QStringLiteral("DROP DATABASE IF EXISTS ") + name); }
};

QString serverTemplate()
{
    // Built on the first server TempDb only, so runs on files never touch the server.
    static ServerTemplate t;
    return t.name;
}
}

TempDb::TempDb()
{
    if (!serverForTests().isEmpty()) {
        // Counts the server TempDbs of this program so each copy gets its own name; the second one
        // in process 4242 is cs_t_4242_2.
        static int serial = 0;
        m_database = QStringLiteral("cs_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        QString err;
        const QString from = serverTemplate();
        // CREATE DATABASE with TEMPLATE copies the template's schema and rows, so the schema is
        // not rebuilt for each case.
        if (!runOnServer(serverForTests(), QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_database, from), &err))
            qFatal("cannot copy the test database on the server: %s", qPrintable(err));
        m_path = databaseString(m_database);
        m_dm = std::make_unique<TDM1>();
        // The path is the server connection string plus dbname, the same form the template was
        // built with.
        if (!m_dm->openDatabase(m_path)) qFatal("cannot open test database");
        // DM1 is set only after opening succeeded; a failure has already ended the program.
        DM1 = m_dm.get();
        return;
    }
    // Each TempDb has its own temporary directory, so two copies never share a file.
    m_path = QDir(m_dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
    if (!QFile::copy(templatePath(), m_path)) qFatal("cannot copy the test database");
    // Owner read and write are set so the copy can be written, whatever permissions it came with.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    m_dm = std::make_unique<TDM1>();
    if (!m_dm->openDatabase(m_path)) qFatal("cannot open test database");
    // A test database is thrown away after its case: waiting for the disk at every commit
    // only costs time (the transactions behave the same without it).
    if (!conn().isServer()) conn().exec(QStringLiteral("PRAGMA synchronous=OFF"));
    DM1 = m_dm.get();
}

TempDb::~TempDb()
{
    // A TempDb made later may have taken DM1; only this one's own pointer is cleared.
    if (DM1 == m_dm.get()) DM1 = nullptr;
    if (!m_database.isEmpty()) {
        // The module is destroyed first so its connection is closed before the drop. WITH (FORCE)
        // also ends any other session still on the database.
        m_dm.reset();
        runOnServer(serverForTests(), QStringLiteral("DROP DATABASE IF EXISTS ") + m_database + QStringLiteral(" WITH (FORCE)"));
    }
}

bool sqliteShell(const QString &path, const QString &sql, QString *error, QString *output)
{
    QProcess shell;
    // With -bail the shell stops at the first failing statement and exits nonzero. The statements
    // go in through stdin, which is closed so the shell sees the end of its input.
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), path});
    shell.write(sql.toUtf8());
    shell.closeWriteChannel();
    // A crash, a nonzero exit code, or a timeout after 30 seconds gives false; stderr and stdout
    // are read either way.
    const bool ok = shell.waitForFinished(30000) && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
    if (error) *error = QString::fromUtf8(shell.readAllStandardError()).trimmed();
    if (output) *output = QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
    return ok;
}

QStringList column(const Dataset *ds, const QString &field)
{
    QStringList out;
    // A closed dataset gives an empty list.
    if (!ds->isOpen()) return out;
    const int c = ds->fieldIndex(field);
    for (int r = 0; r < ds->recordCount(); ++r) out << ds->textAt(r, c);
    return out;
}

int tableRows(Connection &c, const QString &table)
{
    // The table name is joined into the SQL text rather than bound, so it must be a plain table
    // name.
    return c.scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

QString text(Connection &c, const QString &sql, const Bindings &b) { return c.scalar(sql, b).toString(); }

QString decText(Connection &c, const QString &sql, const Bindings &b)
{
    const QVariant r = c.scalar(sql, b);
    // Decimals come back as raw 64-bit integers and are turned into plain text. When there is no
    // row the value is invalid, and the result is "null".
    return r.isValid() ? Decimal::fromRaw(r.toLongLong()).toPlain() : QStringLiteral("null");
}

int count(Connection &c, const QString &sql, const Bindings &b) { return c.scalar(sql, b).toInt(); }

namespace seed {
namespace {
// The parsed value is dereferenced without a check, so every literal passed in must be valid
// decimal text.
Decimal d(const char *t) { return *Decimal::parse(QString::fromUtf8(t)); }
// Text left out is stored empty, as the screens save it, not NULL.
QString text(const QString &t) { return t.isNull() ? QStringLiteral("") : t; }
}

qint64 goods(Connection &c, const QString &txm, const QString &ppgg, const QString &dw, const char *xj,
             const char *kcjg, const char *kcsl)
{
    // The unit cost also serves as the purchase price jj, and the stock amount follows as cost
    // times stock.
    return goods(c, {.txm = txm, .ppgg = ppgg, .dw = dw, .xj = xj, .jj = kcjg, .kcjg = kcjg, .kcsl = kcsl});
}

qint64 goods(Connection &c, const Article &a)
{
    // Without kcje, the stock amount is kcjg times kcsl by mul2; cost 5 and stock 10 give 50.
    const Decimal kcje = a.kcje ? d(a.kcje) : Decimal::mul2(d(a.kcjg), d(a.kcsl));
    c.exec(QStringLiteral("INSERT INTO sp (lb, txm, ppgg, dw, jj, xj, kcjg, kcsl, kcje, jfjs, ztbj) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           params(a.lb, a.txm, a.ppgg, a.dw, d(a.jj), d(a.xj), d(a.kcjg), d(a.kcsl), kcje, d(a.jfjs), a.ztbj));
    return c.lastInsertId();
}

qint64 member(Connection &c, const QString &bm, const QString &mc, const QString &dj, const char *zk)
{
    return member(c, {.bm = bm, .mc = mc, .dj = dj, .zk = zk});
}

qint64 member(Connection &c, const Member &m)
{
    // A null card date becomes today's date as yyyy-MM-dd, while an empty but non-null one is
    // stored empty.
    const QString kkrq = m.kkrq.isNull() ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) : m.kkrq;
    // zj, yb and bz are always stored as empty text.
    c.exec(QStringLiteral("INSERT INTO kh (bm, mc, xb, dj, zk, zjf, zxf, zj, yb, csrq, lxdh, lxdz, bz, kkrq, ztbj) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, '', '', ?, ?, ?, '', ?, ?)"),
           params(m.bm, m.mc, m.xb, m.dj, d(m.zk), d(m.zjf), d(m.zxf), text(m.csrq), text(m.lxdh), text(m.lxdz), kkrq,
                  m.ztbj));
    return c.lastInsertId();
}

void level(Connection &c, const QString &dj, const char *zk)
{
    c.exec(QStringLiteral("INSERT INTO dj (dj, zk) VALUES (?, ?)"), params(dj, d(zk)));
}

qint64 employee(Connection &c, const QString &xm, const QString &bm, const QString &xb)
{
    c.exec(QStringLiteral("INSERT INTO yg (xm, xb, bm, jbgz) VALUES (?, ?, ?, ?)"), params(xm, xb, bm, Decimal::fromInt(3000)));
    return c.lastInsertId();
}

qint64 slipLine(Connection &c, const QString &dh, const SlipLine &l)
{
    // je is sl times jg, cbje is cbjg times sl, and maoli is their difference. For 2 at 9.99 with
    // cost 5, that gives je 19.98, cbje 10 and maoli 9.98.
    const Decimal je = Decimal::mul2(d(l.sl), d(l.jg)), cbje = Decimal::mul2(d(l.cbjg), d(l.sl));
    // The line is bound as 'dz' with discount 1 and '不打折'. The original price equals the price,
    // the points base is 1, and the points equal je.
    c.exec(QStringLiteral("INSERT INTO xsglc (dh, bj, txm, ppgg, dw, sl, yjg, zk, zkbj, jg, je, jfjs, bcjf, cbjg, cbje, maoli) "
                          "VALUES (?, 'dz', ?, ?, ?, ?, ?, ?, '不打折', ?, ?, ?, ?, ?, ?, ?)"),
           params(dh, QString::fromUtf8(l.txm), QString::fromUtf8(l.ppgg), QString::fromUtf8(l.dw), d(l.sl), d(l.jg),
                  Decimal::fromInt(1), d(l.jg), je, Decimal::fromInt(1), je, d(l.cbjg), cbje, je - cbje));
    return c.lastInsertId();
}

void slipHeader(Connection &c, const QString &dh, const QDate &kdrq, const QString &shbj)
{
    // The date is stored as yyyy-MM-dd text.
    c.exec(QStringLiteral("INSERT INTO xsglz (dh, kdrq, shbj) VALUES (?, ?, ?)"),
           params(dh, kdrq.toString(QStringLiteral("yyyy-MM-dd")), shbj));
}

void shop(Connection &c)
{
    employee(c, QStringLiteral("张三"));
    level(c, QStringLiteral("金卡"), "0.8");
    // Two members of level 金卡: 0001 is usable and 0009 is marked 不可用, both with points 100 and
    // spending 1000.
    for (const auto &[bm, mc, ztbj] : {std::tuple{"0001", "王五", "可用"}, std::tuple{"0009", "赵六", "不可用"}})
        member(c, {.bm = QString::fromUtf8(bm), .mc = QString::fromUtf8(mc), .dj = QStringLiteral("金卡"), .zk = "0.8",
                   .ztbj = QString::fromUtf8(ztbj), .xb = QStringLiteral("女"), .zjf = "100", .zxf = "1000",
                   .lxdz = QStringLiteral("北京路1号"), .lxdh = QStringLiteral("13900000000")});
    // Every article goes into category 食品 with points base 1, and the purchase price jj stays at
    // the default "0".
    auto article = [&](const char *txm, const char *ppgg, const char *dw, const char *xj, const char *ztbj, const char *kcjg,
                       const char *kcsl) {
        goods(c, {.txm = QString::fromUtf8(txm), .ppgg = QString::fromUtf8(ppgg), .dw = QString::fromUtf8(dw),
                  .lb = QStringLiteral("食品"), .ztbj = QString::fromUtf8(ztbj), .xj = xj, .kcjg = kcjg, .kcsl = kcsl,
                  .jfjs = "1"});
    };
    article("6901", "可乐 500ml", "瓶", "9.99", "打折", "5", "10");
    article("6902", "矿泉水", "瓶", "2", "不打折", "1", "10");
    article("6903", "啤酒", "瓶", "3", "打折", "2", "10");
    // Barcode 6903 is added a second time with another unit, so a lookup by barcode finds two
    // rows.
    article("6903", "啤酒", "箱", "30", "打折", "20", "1");
    article("7001", "礼盒", "盒", "37.46", "不打折", "20", "10");
}
}
