// Exporting a list of 100,000 rows by 10 columns (the writer alone, and "导出" with its thread)
// against libxlsxwriter writing the same cells directly, and a title-click sort of 100,000 rows, in the same run.
#include "dm1.h"
#include "gridbehaviour.h"
#include "gridmodel.h"
#include "xlsxexport.h"
#include <QApplication>
#include <QDir>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <string>
#include <vector>
#include <xlsxwriter.h>

namespace {
// The row count used for the fill, the cell cache and the items-processed figures.
constexpr int kRows = 100000;
// The same order drives the grid columns, export columns, titles and cached cells.
// BM_TitleClickSort's argument indexes it: 2 is ppgg, 0 is txm, and 6 is kcsl.
const char *kFields[10] = {"txm", "lb", "ppgg", "dw", "jj", "xj", "kcsl", "kcjg", "kcje", "ms"};

// Shared by every benchmark here. It holds the filled database, the open dataset bound to a table
// view, and a flat copy of the exported texts for the direct writer.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    TDM1 dm;
    QList<xlsx::Column> columns;
    std::vector<std::string> titles;
    std::vector<std::string> cells; // row by row, the texts the export writes
    // Owned by the fixture, so the model bindGrid returns stays usable for the sort benchmark.
    QTableView view;
    GridModel *model = nullptr;

    Fixture()
    {
        path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        createDatabase(path);
        dm.openDatabase(path);
        Connection &c = dm.ADOC1;
        // Barcodes and names arrive out of order (as a sort should meet them); a large page cache
        // keeps their indexes from spilling while the rows go in.
        c.exec(QStringLiteral("PRAGMA cache_size=-262144"));
        // The 100,000 inserts share one transaction, committed before the dataset opens.
        Connection::Transaction t(c);
        Statement st = c.prepare(QStringLiteral(
            "INSERT INTO sp (txm, lb, ppgg, dw, jj, xj, kcsl, kcjg, kcje, ms, ztbj) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '打折')"));
        for (int i = 0; i < kRows; ++i) {
            st.reset();
            // 7919 is prime and shares no factor with 100,000, so each i gives a distinct 13-digit
            // barcode in scrambled order. For example, i=2 gives "0000000015838".
            st.bindAt(1, QStringLiteral("%1").arg((qint64(i) * 7919) % kRows, 13, 10, QLatin1Char('0')));
            st.bindAt(2, QStringLiteral("类别%1").arg(i % 50));
            // 104729 is likewise coprime to 100,000, so the names are distinct and out of order
            // too. For example, i=1 gives suffix 4729.
            st.bindAt(3, QStringLiteral("商品名称规格型号%1").arg((qint64(i) * 104729) % kRows));
            st.bindAt(4, i % 3 ? QStringLiteral("瓶") : QStringLiteral("箱"));
            // jj and xj run through 1,000 values. kcsl and kcje cycle every 200 rows.
            st.bindAt(5, qlonglong(12300 + i % 1000));
            st.bindAt(6, qlonglong(19900 + i % 1000));
            st.bindAt(7, qlonglong((i % 200) * 10000));
            st.bindAt(8, qlonglong(12300));
            st.bindAt(9, qlonglong((i % 200) * 12300));
            st.bindAt(10, QStringLiteral(" 描述 %1 ").arg(i % 97));
            st.step();
        }
        t.commit();
        Dataset *ds = dm.AQsp1;
        // Rows in entry order, the order the export and the cached cells follow.
        ds->setSql(QStringLiteral("SELECT * FROM sp order by id"));
        ds->open();
        QList<GridColumn> grid;
        for (const char *f : kFields) {
            GridColumn g;
            g.field = QLatin1String(f);
            // The title is the field name in capitals, for example "txm" becomes "TXM".
            g.title = QLatin1String(f).toString().toUpper();
            grid << g;
            columns << xlsx::Column{g.title, g.field, true};
            titles.push_back(g.title.toStdString());
        }
        // Binds the open dataset to the view. The returned model is what the title-click sort
        // operates on.
        model = bindGrid(&view, ds, grid);
        view.resize(1000, 600);
        // 1,000,000 strings, one per cell.
        cells.reserve(size_t(kRows) * 10);
        // Trimmed text, so ms's padding (" 描述 n ") reaches the direct writer without its spaces.
        for (int r = 0; r < kRows; ++r)
            for (const char *f : kFields) cells.push_back(ds->textAt(r, ds->fieldIndex(QLatin1String(f))).trimmed().toStdString());
    }
};

// A function static, first built in main before any benchmark runs.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The writer alone, reading straight from the dataset. The callback returns true for every row
// index it is given.
void BM_ExportList(benchmark::State &state)
{
    Fixture &f = fixture();
    // The same file is overwritten on each iteration.
    const QString out = QDir(f.dir.path()).filePath(QStringLiteral("export.xlsx"));
    for (auto _ : state) {
        const auto r = xlsx::writeWorkbook(out, *f.dm.AQsp1, f.columns, [](int) { return true; });
        if (r != xlsx::Result::Written) state.SkipWithError("export failed");
    }
    // Counts cells, so throughput reads as cells per second: 100,000 rows × 10 columns per
    // iteration.
    state.SetItemsProcessed(state.iterations() * kRows * 10);
}

// "导出" as the operator starts it: the rows taken from the list, the workbook written on a
// thread of its own under the progress window, renamed when whole.
void BM_ExportGrid(benchmark::State &state)
{
    // Each run writes into its own temporary directory.
    Fixture &f = fixture();
    QTemporaryDir out;
    xlsx::setExportDirectory(out.path());
    // The opener is replaced by one that deletes the finished workbook. Files then do not pile up
    // and nothing is shown.
    xlsx::setOpener([](QWidget *, const QString &path) { return QFile::remove(path); });
    for (auto _ : state)
        if (xlsx::exportGrid(&f.view, &f.view, QStringLiteral("商品资料")).isEmpty()) state.SkipWithError("export failed");
    // The default opener and export directory are restored after the loop.
    xlsx::setOpener({});
    xlsx::setExportDirectory({});
    state.SetItemsProcessed(state.iterations() * kRows * 10);
}

// The same cells written with libxlsxwriter's own calls: one sheet, text format on every column,
// titles in row 0, data from row 1.
void BM_LibxlsxwriterDirect(benchmark::State &state)
{
    Fixture &f = fixture();
    const QByteArray out = QFile::encodeName(QDir(f.dir.path()).filePath(QStringLiteral("direct.xlsx")));
    const QByteArray tmp = QFile::encodeName(QDir::tempPath());
    for (auto _ : state) {
        lxw_workbook_options opts{};
        // In constant-memory mode libxlsxwriter streams each row to a temporary file in tmpdir.
        // Rows must be written in ascending order, which the loop below keeps.
        opts.constant_memory = LXW_TRUE;
        opts.tmpdir = const_cast<char *>(tmp.constData());
        lxw_workbook *wb = workbook_new_opt(out.constData(), &opts);
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        lxw_format *text = workbook_add_format(wb);
        format_set_num_format(text, "@");
        for (lxw_col_t c = 0; c < 10; ++c) worksheet_set_column(ws, c, c, 12, text);
        for (lxw_col_t c = 0; c < 10; ++c) worksheet_write_string(ws, 0, c, f.titles[c].c_str(), text);
        size_t i = 0;
        // i walks the cached cells in the same row-by-row order they were stored. Empty texts are
        // skipped rather than written as empty strings.
        for (int r = 0; r < kRows; ++r)
            for (lxw_col_t c = 0; c < 10; ++c, ++i)
                if (!f.cells[i].empty()) worksheet_write_string(ws, lxw_row_t(r + 1), c, f.cells[i].c_str(), text);
        // The file is assembled and written only on close, so the close is inside the timed loop.
        if (workbook_close(wb) != LXW_NO_ERROR) state.SkipWithError("direct write failed");
    }
    state.SetItemsProcessed(state.iterations() * kRows * 10);
}

// One click on a title: the sort of the fetched rows and the grid's reset.
void BM_TitleClickSort(benchmark::State &state)
{
    // The column index comes from the registration's Arg.
    Fixture &f = fixture();
    const int column = int(state.range(0));
    for (auto _ : state) {
        grid::sortByTitle(f.model, column);
        // Touching the dataset's record number keeps the sort from being optimised away.
        benchmark::DoNotOptimize(f.dm.AQsp1->recNo());
    }
    // Labels the result with the sorted field's name.
    state.SetLabel(kFields[column]);
}
}

// Each export runs for at least 3 seconds.
BENCHMARK(BM_ExportList)->Unit(benchmark::kMillisecond)->MinTime(3);
// Real time is used because the export runs on another thread. The calling thread's CPU time would
// miss that work.
BENCHMARK(BM_ExportGrid)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_LibxlsxwriterDirect)->Unit(benchmark::kMillisecond)->MinTime(3);
// Sorts by ppgg, txm and kcsl, in that order.
BENCHMARK(BM_TitleClickSort)->Arg(2)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The fixture holds a QTableView, so the application object must exist before fixture() is
    // first called.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The fixture is built before any benchmark starts, so no benchmark's first run absorbs the
    // fill.
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
