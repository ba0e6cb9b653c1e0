// The database as a whole on a shop of 1,000,000 sales details (about 200 MB; CS_BENCH_DETAILS
// sets another number, 2,000,000 for a shop after five years): the checked backup beside the
// engine's own shell ".backup", the checked compaction beside the shell's "VACUUM INTO", the
// checked restore (which also keeps a copy of the data it replaces) beside the shell's
// ".restore"; the same shop moved onto a database server (CS_BENCH_DATABASE, or a throw-away
// server started here), its backup, restore and compaction beside the server's own pg_dump,
// pg_restore and VACUUM ANALYZE; and the import of 100,000 goods rows from an .xlsx file beside
// reading the same file with the reader alone and inserting its rows through the engine's
// interface in one transaction. All in one run on the same files; wall-clock time. The program's
// jobs run as the window runs them: on a thread of their own, reporting their progress.
#include "benchdata.h"
#include "benchserver.h"
#include "maintenance_db.h"
#include "migrate.h"
#include "progress.h"
#include "dataimport.h"
#include "maintenance.h"
#include "sheet.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <sqlite3.h>
#include <memory>
#include <thread>
#include <xlsxwriter.h>

namespace {
// Goods rows written into the workbook, and the count each program import must report as added.
constexpr int kImportRows = 100000;
// Read once at static initialisation. A value that does not parse as a number gives 0, which
// leaves the shop with no sales rows.
const int kDetails = qEnvironmentVariableIsSet("CS_BENCH_DETAILS") ? qEnvironmentVariableIntValue("CS_BENCH_DETAILS") : 1000000;

// A program's job run as the window runs it: on a thread of its own, reporting to a progress.
template <class F> void onItsOwnThread(F &&work)
{
    // The progress object lives on the caller's stack. The join below keeps it, and the lambda's
    // reference to work, alive for the thread's whole life.
    job::Progress progress;
    std::thread t([&] {
        // A job reporting failure aborts the whole run, so no timing comes from a failed job.
        if (!work(progress)) std::abort();
    });
    t.join();
}

// Runs SQL through the engine's plain interface. Any error prints the statement with the engine's
// message and aborts.
void run(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        fprintf(stderr, "%s: %s\n", sql, err);
        std::abort();
    }
}

// Wraps a path in single quotes. It is used both for the shell argument and inside dot-commands
// and SQL.
QString quoted(const QString &s) { return u'\'' + s + u'\''; }

// Builds the line sqlite3 'db' "command" and runs it through the system shell, so the sqlite3
// program must be found there. A non-zero exit status aborts.
void shell(const QString &db, const QString &command)
{
    const QByteArray line = QStringLiteral("sqlite3 %1 \"%2\"").arg(quoted(db), command).toUtf8();
    if (std::system(line.constData()) != 0) std::abort();
}

// The file shop every file benchmark works on. It is filled through the engine's own interface
// with kDetails sales lines in one transaction.
struct Shop {
    QTemporaryDir dir;
    QString path;
    Connection c;
    Shop()
    {
        path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        createDatabase(path);
        c.open(path);
        sqlite3 *db = c.handle();
        // One transaction for every insert. Without it, each row would be its own commit.
        run(db, "BEGIN");
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO xsfx (rq, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli, hybm, hymc, jsr, bz, dh) "
                               "VALUES (?, ?, ?, '瓶', 10000, ?, ?, 123000, 123000, ?, '80000001', '会员1', '张三', '', ?)",
                           -1, &st, nullptr);
        for (int i = 0; i < kDetails; ++i) {
            // The day cycles over 365 consecutive days from a fixed start.
            const QByteArray day = QDate(2026, 1, 1).addDays(i % 365).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
            const QByteArray txm = benchdata::barcode(i % 100000).toUtf8();
            const QByteArray ppgg = QStringLiteral("商品名称规格型号%1").arg(i % 100000).toUtf8();
            // The order number is "XS", the day without dashes, and a four-digit counter. The
            // counter is "0001" for i=0 and "9999" for i=9998, then wraps back to "0001" at
            // i=9999.
            const QByteArray dh = QStringLiteral("XS%1%2").arg(QString::fromLatin1(day).remove(u'-')).arg(i % 9999 + 1, 4, 10, QLatin1Char('0')).toUtf8();
            // SQLITE_TRANSIENT makes the engine copy the text, because these byte arrays are
            // destroyed at the end of each iteration.
            sqlite3_bind_text(st, 1, day.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, txm.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, ppgg.constData(), -1, SQLITE_TRANSIENT);
            // jg and je are bound the same value.
            sqlite3_bind_int64(st, 4, 199000 + i % 1000);
            sqlite3_bind_int64(st, 5, 199000 + i % 1000);
            sqlite3_bind_int64(st, 6, 76000 + i % 1000);
            sqlite3_bind_text(st, 7, dh.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            // The reset readies the statement for the next row. Every parameter is bound again
            // each time.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        run(db, "COMMIT");
        // Some deleted rows, as months of use leave them, for the compaction to take out.
        run(db, "DELETE FROM xsfx WHERE id % 20 = 0");
        // Writes logged pages into the main database file and empties the log. The shell commands
        // and file copies then see every row in the file itself.
        run(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    }
};

// A function static, built on first use. Both the file benchmarks and the server shop's migration
// use it.
Shop &shop()
{
    static Shop s;
    return s;
}

// The same destination is written each iteration. The MB counter is the size the last backup left.
void BM_Backup_Program(benchmark::State &state)
{
    Shop &s = shop();
    const QString dest = s.dir.filePath(QStringLiteral("QTX20100711.bak"));
    for (auto _ : state)
        onItsOwnThread([&](job::Progress &p) { return maintenance::backup(s.c, dest, &p).ok; });
    state.counters["MB"] = double(QFileInfo(dest).size()) / 1e6;
}

void BM_Backup_EngineShell(benchmark::State &state)
{
    Shop &s = shop();
    const QString dest = s.dir.filePath(QStringLiteral("shell.bak"));
    // The program's connection is closed before the shell works on the file.
    s.c.close();
    for (auto _ : state) shell(s.path, QStringLiteral(".backup ") + quoted(dest));
}

// The job prepares the compacted copy on its thread and reports its path. finishCompaction then
// runs on the benchmark's thread with that path.
void BM_Compact_Program(benchmark::State &state)
{
    Shop &s = shop();
    for (auto _ : state) {
        QString compacted;
        onItsOwnThread([&](job::Progress &p) { return maintenance::prepareCompaction(s.c, &compacted, &p).ok; });
        if (!maintenance::finishCompaction(s.c, compacted).ok) std::abort();
    }
}

void BM_Compact_EngineShell(benchmark::State &state)
{
    Shop &s = shop();
    // VACUUM INTO fails when its target file exists and is not empty. So the previous copy is
    // removed before each run, outside the timed part.
    const QString dest = s.dir.filePath(QStringLiteral("vacuum.tmp"));
    s.c.close();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(dest);
        state.ResumeTiming();
        shell(s.path, QStringLiteral("VACUUM INTO ") + quoted(dest));
    }
}

// A backup of the shop to restore from, made by the engine.
QString shopBackup()
{
    // A static initialised once by a lambda, so both restore benchmarks restore from the same
    // backup file, made only once.
    static const QString path = [] {
        Shop &s = shop();
        const QString dest = s.dir.filePath(QStringLiteral("restore-from.bak"));
        s.c.close();
        shell(s.path, QStringLiteral(".backup ") + quoted(dest));
        return dest;
    }();
    return path;
}

void BM_Restore_Program(benchmark::State &state)
{
    Shop &s = shop();
    const QString source = shopBackup();
    // The job keeps the replaced data here. It is removed after each iteration, untimed, so the
    // next restore starts without it.
    const QString kept = s.dir.filePath(QStringLiteral("kept"));
    for (auto _ : state) {
        maintenance::PreparedRestore prepared;
        onItsOwnThread([&](job::Progress &p) { return maintenance::prepareRestore(s.c, source, kept, &prepared, &p).ok; });
        if (!maintenance::finishRestore(s.c, prepared).ok) std::abort();
        state.PauseTiming();
        QDir(kept).removeRecursively();
        state.ResumeTiming();
    }
}

void BM_Restore_EngineShell(benchmark::State &state)
{
    Shop &s = shop();
    const QString source = shopBackup();
    // Closed so the shell's .restore can write the file alone.
    s.c.close();
    for (auto _ : state) shell(s.path, QStringLiteral(".restore ") + quoted(source));
}

// ---- the same shop on a database server ----

struct ServerShop {
    benchdata::Server pg;
    Connection c;
    QStringList env;
    QTemporaryDir dir;
    ServerShop()
    {
        if (!pg.start()) std::abort();
        // The file shop is closed before its data is moved.
        shop().c.close();
        const auto moved = maintenance::migrateFileToServer(shop().path, pg.database());
        if (!moved.ok) {
            std::fprintf(stderr, "cannot move the shop onto the server: %s\n", qPrintable(moved.reason));
            std::abort();
        }
        QString why;
        if (!c.open(pg.database(), &why, false)) std::abort();
        // Entries of the form "NAME=value", used by tool() and database().
        env = db::serverToolEnvironment(pg.database());
    }
    // Closes the connection before stopping the server it points to.
    ~ServerShop()
    {
        c.close();
        pg.stop();
    }
    // One of the server's own programs, run as an administrator runs it by hand.
    void tool(const QString &program, const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // Splits on the first '=': "PGDATABASE=shop" gives key PGDATABASE and value shop. A value
        // that itself contains '=' stays whole.
        for (const QString &kv : env) e.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
        p.setProcessEnvironment(e);
        p.start(program, args);
        // Waits with no time limit. A crash or non-zero exit prints the tool's error output and
        // aborts.
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(program), p.readAllStandardError().constData());
            std::abort();
        }
    }
    // Finds the PGDATABASE entry and drops its 11-character prefix. It returns an empty string
    // when there is none.
    QString database() const
    {
        for (const QString &kv : env)
            if (kv.startsWith(QLatin1String("PGDATABASE="))) return kv.mid(11);
        return {};
    }
};

// Held in a pointer rather than a function static so main can destroy it, and stop the server,
// before returning.
std::unique_ptr<ServerShop> g_serverShop;
ServerShop &serverShop()
{
    // Created on first use, so the server starts only when a server benchmark runs.
    if (!g_serverShop) g_serverShop = std::make_unique<ServerShop>();
    return *g_serverShop;
}

void BM_ServerBackup_Program(benchmark::State &state)
{
    ServerShop &s = serverShop();
    // The MB counter after the loop reflects the last backup written here.
    const QString dest = s.dir.filePath(QStringLiteral("server.bak"));
    for (auto _ : state)
        onItsOwnThread([&](job::Progress &p) { return maintenance::backup(s.c, dest, &p).ok; });
    state.counters["MB"] = double(QFileInfo(dest).size()) / 1e6;
}

void BM_ServerBackup_Engine(benchmark::State &state)
{
    ServerShop &s = serverShop();
    const QString dest = s.dir.filePath(QStringLiteral("pg_dump.bak"));
    // Custom-format dump. The tool reaches the database through the environment variables tool()
    // sets.
    for (auto _ : state) s.tool(QStringLiteral("pg_dump"), {QStringLiteral("--format=custom"), QStringLiteral("--file=") + dest});
}

void BM_ServerRestore_Program(benchmark::State &state)
{
    ServerShop &s = serverShop();
    // Restores from the dump BM_ServerBackup_Engine writes, so that file must already exist in the
    // shop's directory.
    const QString source = s.dir.filePath(QStringLiteral("pg_dump.bak"));
    const QString kept = s.dir.filePath(QStringLiteral("kept"));
    for (auto _ : state) {
        maintenance::PreparedRestore prepared;
        onItsOwnThread([&](job::Progress &p) { return maintenance::prepareRestore(s.c, source, kept, &prepared, &p).ok; });
        if (!maintenance::finishRestore(s.c, prepared).ok) std::abort();
    }
}

void BM_ServerRestore_Engine(benchmark::State &state)
{
    ServerShop &s = serverShop();
    const QString source = s.dir.filePath(QStringLiteral("pg_dump.bak"));
    // Closed so pg_restore's --clean can drop and recreate the tables.
    s.c.close();
    for (auto _ : state)
        s.tool(QStringLiteral("pg_restore"), {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--single-transaction"),
                                              QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                                              QStringLiteral("--dbname=") + s.database(), source});
}

void BM_ServerCompact_Program(benchmark::State &state)
{
    ServerShop &s = serverShop();
    for (auto _ : state) {
        // A fresh string on each iteration for the path the job reports.
        QString compacted;
        onItsOwnThread([&](job::Progress &p) { return maintenance::prepareCompaction(s.c, &compacted, &p).ok; });
    }
}

void BM_ServerCompact_Engine(benchmark::State &state)
{
    ServerShop &s = serverShop();
    // -q suppresses psql's messages; -c runs the one command.
    for (auto _ : state) s.tool(QStringLiteral("psql"), {QStringLiteral("-qc"), QStringLiteral("VACUUM ANALYZE")});
}

// 100,000 goods rows as a shop owner's workbook: texts in the shared string table, numbers as numbers.
struct Workbook {
    // The workbook file for both import benchmarks, written once with libxlsxwriter.
    QTemporaryDir dir;
    QString path;
    Workbook()
    {
        path = dir.filePath(QStringLiteral("goods.xlsx"));
        lxw_workbook *wb = workbook_new(path.toUtf8().constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, "Sheet1");
        // Row 0 carries the headings of the sp layout's fields, in the layout's order.
        const dataimport::Layout *l = dataimport::layout(QStringLiteral("sp"));
        for (size_t c = 0; c < l->fields.size(); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), l->fields[c].heading.toUtf8().constData(), nullptr);
        for (int i = 0; i < kImportRows; ++i) {
            const lxw_row_t r = lxw_row_t(i + 1);
            // Columns 0 to 12 and 14 are written for each row. Column 13 gets no cell.
            worksheet_write_string(ws, r, 0, benchdata::barcode(i).toUtf8().constData(), nullptr);
            worksheet_write_string(ws, r, 1, QStringLiteral("类别%1").arg(i % 50).toUtf8().constData(), nullptr);
            worksheet_write_string(ws, r, 2, QStringLiteral("商品名称规格型号%1").arg(i).toUtf8().constData(), nullptr);
            worksheet_write_string(ws, r, 3, i % 3 ? "瓶" : "箱", nullptr);
            // Prices and stock are written as numbers, so the reader meets numeric cells as well
            // as shared-string text.
            worksheet_write_number(ws, r, 4, 12.3 + i % 100, nullptr);
            worksheet_write_number(ws, r, 5, 19.9 + i % 100, nullptr);
            worksheet_write_number(ws, r, 6, i % 200, nullptr);
            worksheet_write_number(ws, r, 7, 12.3, nullptr);
            worksheet_write_number(ws, r, 8, 12.3 * (i % 200), nullptr);
            worksheet_write_number(ws, r, 9, 0, nullptr);
            worksheet_write_number(ws, r, 10, 0, nullptr);
            worksheet_write_number(ws, r, 11, 1, nullptr);
            worksheet_write_string(ws, r, 12, "描述", nullptr);
            worksheet_write_string(ws, r, 14, i % 7 ? "打折" : "不打折", nullptr);
        }
        // The file is written only on close. A failure aborts before any import is timed.
        if (workbook_close(wb) != LXW_NO_ERROR) std::abort();
    }
};

// A function static, so the 100,000-row workbook is built once for both import benchmarks.
Workbook &workbook()
{
    static Workbook w;
    return w;
}

// A fresh empty database for each import benchmark, removed with its directory when the benchmark
// returns.
struct EmptyShop {
    QTemporaryDir dir;
    Connection c;
    EmptyShop()
    {
        const QString path = dir.filePath(QStringLiteral("QTXData1.mdb"));
        createDatabase(path);
        c.open(path);
    }
};

void BM_ImportXlsx_Program(benchmark::State &state)
{
    Workbook &w = workbook();
    EmptyShop s;
    for (auto _ : state) {
        state.PauseTiming();
        // The table is emptied outside the timed part, so each iteration adds all 100,000 rows
        // anew.
        s.c.exec(QStringLiteral("DELETE FROM sp"));
        state.ResumeTiming();
        const auto r = dataimport::importFile(s.c, QStringLiteral("sp"), w.path);
        // The import must succeed and report exactly kImportRows added, or the run aborts.
        if (!r.ok || r.added != kImportRows) std::abort();
    }
}

// The reader alone, then the rows inserted through the engine's interface in one transaction.
void BM_ImportXlsx_ReaderAndEngine(benchmark::State &state)
{
    Workbook &w = workbook();
    EmptyShop s;
    sqlite3 *db = s.c.handle();
    for (auto _ : state) {
        state.PauseTiming();
        run(db, "DELETE FROM sp");
        state.ResumeTiming();
        // The reader alone. A failed read aborts.
        const auto sheet = sheet::readXlsx(w.path);
        if (!sheet) std::abort();
        run(db, "BEGIN");
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO sp (txm, lb, ppgg, dw, jj, xj, kcsl, kcjg, kcje, slt, jet, jfjs, ms, bz, ztbj) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &st, nullptr);
        for (const sheet::Row &row : sheet->rows) {
            for (int c = 0; c < 15; ++c) {
                // Cells past the end of a row are bound as empty text.
                const QByteArray t = c < int(row.cells.size()) ? row.cells[c].text.toUtf8() : QByteArray();
                // Columns 4 to 11 are parsed and bound as the Decimal's raw integer. All other
                // columns are bound as text.
                if (c >= 4 && c <= 11) sqlite3_bind_int64(st, c + 1, Decimal::parseOr(QString::fromUtf8(t)).raw());
                else sqlite3_bind_text(st, c + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        run(db, "COMMIT");
    }
}
}

// Real time, because the work runs on job threads and in child processes. Iteration counts are
// fixed because each run moves hundreds of megabytes.
BENCHMARK(BM_Backup_Program)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Backup_EngineShell)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Compact_Program)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Compact_EngineShell)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Restore_Program)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Restore_EngineShell)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ServerBackup_Program)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ServerBackup_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ServerRestore_Program)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ServerRestore_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ServerCompact_Program)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ServerCompact_Engine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImportXlsx_Program)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImportXlsx_ReaderAndEngine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv)
{
    // A core application without widgets, since no window is built here.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_serverShop.reset(); // the server stopped while the program can still run the script
    return 0;
}
