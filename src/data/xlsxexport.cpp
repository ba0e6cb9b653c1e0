#include "xlsxexport.h"
#include "dataset.h"
#include "decimal.h"
#include "gridmodel.h"
#include "messages.h"
#include "jobrunner.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QUrl>
#include <xlsxwriter.h>

namespace xlsx {
namespace {
QString g_dir;
Opener g_opener;
constexpr int kSheetRows = 1048575; // 1,048,576 rows less the header
int g_sheetRows = kSheetRows;

void tellWhere(QWidget *parent, const QString &path)
{
    msg::info(parent, QStringLiteral("没有找到可以打开电子表格的程序，数据已导出到：\n") + QDir::toNativeSeparators(path));
}

bool defaultOpener(QWidget *parent, const QString &path)
{
    QPointer<QWidget> p(parent);
#ifdef Q_OS_UNIX
    // The desktop's opener reports success as soon as it has started; its exit status tells
    // whether a program took the file.
    const QString xdg = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdg.isEmpty()) {
        auto *proc = new QProcess(qApp);
        QObject::connect(proc, &QProcess::finished, proc, [proc, p, path](int code, QProcess::ExitStatus st) {
            if (st != QProcess::NormalExit || code != 0) tellWhere(p, path);
            proc->deleteLater();
        });
        QObject::connect(proc, &QProcess::errorOccurred, proc, [proc, p, path](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart) {
                tellWhere(p, path);
                proc->deleteLater();
            }
        });
        proc->start(xdg, {path});
        return true;
    }
#endif
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) return true;
    tellWhere(p, path);
    return false;
}

QString fileNamePart(QString name)
{
    static const QString bad = QStringLiteral("\\/:*?\"<>|");
    for (QChar &c : name)
        if (bad.contains(c) || c.unicode() < 32) c = u'_';
    return name.trimmed().isEmpty() ? QStringLiteral("导出") : name.trimmed();
}
}

QString exportDirectory()
{
    if (!g_dir.isEmpty()) return g_dir;
    QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (d.isEmpty() || !QDir().mkpath(d) || !QFileInfo(d).isWritable()) d = QDir::tempPath();
    return d;
}

void setExportDirectory(const QString &dir) { g_dir = dir; }
void setOpener(Opener opener) { g_opener = std::move(opener); }

QString sheetNameFor(const QString &title)
{
    static const QString bad = QStringLiteral("[]:*?/\\");
    QString name = title.trimmed();
    for (QChar &c : name)
        if (bad.contains(c) || c.unicode() < 32) c = u'_';
    while (name.startsWith(u'\'')) name.remove(0, 1);
    name = name.left(31);
    while (name.endsWith(u'\'')) name.chop(1);
    return name;
}

QString sheetNameFor(const QString &title, int n)
{
    const QString name = sheetNameFor(title);
    if (n <= 1) return name;
    const QString suffix = QStringLiteral(" (%1)").arg(n);
    QString base = name.isEmpty() ? QStringLiteral("Sheet") : name;
    base = base.left(31 - suffix.size());
    while (base.endsWith(u'\'')) base.chop(1);
    return base + suffix;
}

int sheetRowLimit() { return g_sheetRows; }
void setSheetRowLimit(int rows) { g_sheetRows = rows > 0 ? std::min(rows, kSheetRows) : kSheetRows; }

QList<Column> gridColumns(const QTableView *grid)
{
    QList<Column> out;
    const auto *m = qobject_cast<const GridModel *>(grid->model());
    if (!m) return out;
    for (int i = 0; i < m->columns().size(); ++i) {
        const GridColumn &c = m->columns().at(i);
        // What the grid shows now: a column declared hidden and shown since (a grouping) counts.
        const bool shown = !grid->isColumnHidden(i);
        // The grid's number kinds are right-aligned; codes are centred or left-aligned text.
        const bool number = c.decimals >= 0 || (c.align & Qt::AlignRight);
        out << Column{c.title, c.field, shown, number, c.decimals, shown ? grid->columnWidth(i) : 0};
    }
    return out;
}

Result writeWorkbook(const QString &path, const Dataset::Rows &ds, const QList<Column> &columns,
                     const std::function<bool(int)> &progress, QString *error, const QString &sheetName)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook_options opts{};
    opts.constant_memory = LXW_TRUE; // rows go to disk as they are written
    const QByteArray tmp = QFile::encodeName(QDir::tempPath());
    opts.tmpdir = const_cast<char *>(tmp.constData());
    lxw_workbook *wb = workbook_new_opt(file.constData(), &opts);
    if (!wb) {
        if (error) *error = QStringLiteral("cannot create the workbook");
        return Result::Failed;
    }
    lxw_format *text = workbook_add_format(wb);
    format_set_num_format(text, "@");
    lxw_format *header = workbook_add_format(wb);
    format_set_num_format(header, "@");
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    lxw_format *general = workbook_add_format(wb);
    Result result = Result::Written;
    lxw_error err = LXW_NO_ERROR;

    // Sheet column n is grid column n, counted over hidden columns too.
    struct Out {
        lxw_col_t col;
        int field;
        bool number;
        lxw_format *format;
    };
    std::vector<Out> used;
    QHash<int, lxw_format *> fixed; // decimals -> "0.00" and the like
    for (int c = 0; c < columns.size(); ++c) {
        const Column &col = columns[c];
        if (!col.visible) continue;
        const int f = ds.fieldIndex(col.field);
        // A number only where the grid shows a number and the field holds one: codes stored as
        // text stay text whatever their column looks like.
        const bool number = col.number && f >= 0 && ds.fieldKind(f) != Dataset::Kind::Text;
        lxw_format *format = text;
        if (number && col.decimals >= 0) {
            lxw_format *&fmt = fixed[col.decimals];
            if (!fmt) {
                fmt = workbook_add_format(wb);
                const QByteArray code = col.decimals > 0 ? "0." + QByteArray(col.decimals, '0') : QByteArray("0");
                format_set_num_format(fmt, code.constData());
            }
            format = fmt;
        } else if (number) {
            format = general;
        }
        used.push_back(Out{lxw_col_t(c), f, number, format});
    }
    // A sheet with the columns' widths and formats, the header in its frozen first row.
    int sheets = 0;
    auto newSheet = [&]() -> lxw_worksheet * {
        ++sheets;
        const QByteArray name = sheetNameFor(sheetName, sheets).toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(wb, name.isEmpty() ? nullptr : name.constData());
        if (!ws) ws = workbook_add_worksheet(wb, nullptr);
        if (!ws) {
            err = LXW_ERROR_MEMORY_MALLOC_FAILED;
            return nullptr;
        }
        for (const Out &o : used) {
            const Column &col = columns[int(o.col)];
            if (col.width > 0) worksheet_set_column_pixels(ws, o.col, o.col, uint32_t(col.width), o.format);
            else worksheet_set_column(ws, o.col, o.col, 12, o.format);
        }
        worksheet_freeze_panes(ws, 1, 0);
        for (const Out &o : used) {
            const QByteArray t = columns[int(o.col)].title.toUtf8();
            if ((err = worksheet_write_string(ws, 0, o.col, t.constData(), header)) != LXW_NO_ERROR) break;
        }
        return ws;
    };
    lxw_worksheet *ws = newSheet();
    const int rows = ds.recordCount();
    const int perSheet = g_sheetRows;
    QByteArray cell;
    for (int r = 0; r < rows && err == LXW_NO_ERROR; ++r) {
        // Rows past what a sheet holds continue on the next one, under the same header.
        if (r > 0 && r % perSheet == 0 && !(ws = newSheet())) break;
        const lxw_row_t at = lxw_row_t(r % perSheet + 1);
        for (const Out &o : used) {
            if (o.field < 0 || ds.isNullAt(r, o.field)) continue;
            if (o.number) {
                // Exact to the ten-thousandth: the spreadsheet keeps the value, its format the look.
                const double v = ds.fieldKind(o.field) == Dataset::Kind::Int
                                     ? ds.textAt(r, o.field).toDouble()
                                     : double(ds.decAt(r, o.field).raw()) / double(Decimal::Scale);
                if ((err = worksheet_write_number(ws, at, o.col, v, o.format)) != LXW_NO_ERROR) break;
                continue;
            }
            cell = ds.textAt(r, o.field).trimmed().toUtf8();
            if (cell.isEmpty()) continue;
            if ((err = worksheet_write_string(ws, at, o.col, cell.constData(), text)) != LXW_NO_ERROR) break;
        }
        if (err == LXW_NO_ERROR && progress && !progress(r + 1)) {
            result = Result::Cancelled;
            break;
        }
    }
    const lxw_error closeErr = workbook_close(wb);
    if (err == LXW_NO_ERROR) err = closeErr;
    if (err != LXW_NO_ERROR) {
        if (error) *error = QString::fromUtf8(lxw_strerror(err));
        return Result::Failed;
    }
    return result;
}

Result writeWorkbook(const QString &path, const Dataset &ds, const QList<Column> &columns,
                     const std::function<bool(int)> &progress, QString *error, const QString &sheetName)
{
    return writeWorkbook(path, ds.rows(), columns, progress, error, sheetName);
}

QString exportGrid(QWidget *parent, QTableView *grid, const QString &name)
{
    const auto *m = qobject_cast<const GridModel *>(grid->model());
    Dataset *ds = m ? m->dataset() : nullptr;
    if (!ds || !ds->isOpen()) {
        msg::warning(parent, QStringLiteral("数据表未打开，请先查询！"));
        return {};
    }
    // Never over an earlier export: a second one within the same second gets a number.
    const QString stem = QDir(exportDirectory()).filePath(
        fileNamePart(name) + u'_' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    QString path = stem + QStringLiteral(".xlsx");
    for (int n = 2; QFileInfo::exists(path); ++n) path = stem + u'_' + QString::number(n) + QStringLiteral(".xlsx");
    // What the work needs, taken here: the rows as they are now (shared, not copied) and the
    // grid's columns. The window may re-query or edit meanwhile; the export is of this moment.
    const Dataset::Rows rows = ds->rows();
    const QList<Column> columns = gridColumns(grid);
    const int total = rows.recordCount();
    // Written under a name of its own beside the final one, renamed when whole.
    PartFile part(path);
    QString error;
    Result r = Result::Failed;
    JobRunner runner(parent, QStringLiteral("导出"), QStringLiteral("正在导出数据……"));
    if (!part.path().isEmpty()) {
        const QString temp = part.path();
        try {
            r = runner.run([&](job::Progress &p) {
                return writeWorkbook(temp, rows, columns, [&](int done) { return p.report(done, total); }, &error, name);
            });
        } catch (const std::exception &) {
            r = Result::Failed;
        }
        if (runner.cancelled()) r = Result::Cancelled;
        if (r == Result::Written && !part.commit()) r = Result::Failed;
    }
    if (r == Result::Failed) {
        msg::info(parent, QStringLiteral("数据导出失败！"));
        return {};
    }
    if (r == Result::Cancelled) {
        // Part of a list would pass for the whole of it: nothing is kept.
        msg::info(parent, QStringLiteral("导出已取消，没有保存文件。"));
        return {};
    }
    const Opener open = g_opener ? g_opener : Opener(defaultOpener);
    open(parent, path);
    return path;
}
}
