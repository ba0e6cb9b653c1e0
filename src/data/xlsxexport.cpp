#include "xlsxexport.h"
#include "dataset.h"
#include "decimal.h"
#include "gridmodel.h"
#include "messages.h"
#include "progresswindow.h"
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

Result writeWorkbook(const QString &path, const Dataset &ds, const QList<Column> &columns,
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
    const QByteArray sheet = sheetNameFor(sheetName).toUtf8();
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheet.isEmpty() ? nullptr : sheet.constData());
    if (!ws) ws = workbook_add_worksheet(wb, nullptr);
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
        const int f = ds.isOpen() ? ds.fieldIndex(col.field) : -1;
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
        if (col.width > 0) worksheet_set_column_pixels(ws, lxw_col_t(c), lxw_col_t(c), uint32_t(col.width), format);
        else worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), 12, format);
    }
    worksheet_freeze_panes(ws, 1, 0);
    for (const Out &o : used) {
        const QByteArray t = columns[int(o.col)].title.toUtf8();
        if ((err = worksheet_write_string(ws, 0, o.col, t.constData(), header)) != LXW_NO_ERROR) break;
    }
    const int rows = ds.isOpen() ? ds.recordCount() : 0;
    QByteArray cell;
    for (int r = 0; r < rows && err == LXW_NO_ERROR; ++r) {
        for (const Out &o : used) {
            if (o.field < 0 || ds.isNullAt(r, o.field)) continue;
            if (o.number) {
                // Exact to the ten-thousandth: the spreadsheet keeps the value, its format the look.
                const double v = ds.fieldKind(o.field) == Dataset::Kind::Int
                                     ? ds.textAt(r, o.field).toDouble()
                                     : double(ds.decAt(r, o.field).raw()) / double(Decimal::Scale);
                if ((err = worksheet_write_number(ws, lxw_row_t(r + 1), o.col, v, o.format)) != LXW_NO_ERROR) break;
                continue;
            }
            cell = ds.textAt(r, o.field).trimmed().toUtf8();
            if (cell.isEmpty()) continue;
            if ((err = worksheet_write_string(ws, lxw_row_t(r + 1), o.col, cell.constData(), text)) != LXW_NO_ERROR) break;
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
    const int rows = ds->recordCount();
    ProgressWindow progress(parent, QStringLiteral("导出"), QStringLiteral("正在导出数据……"), std::max(rows, 1));
    auto step = [&](int done) { return progress.keepGoing(done, done == rows); };
    QString error;
    const Result r = writeWorkbook(path, *ds, gridColumns(grid), step, &error, name);
    progress.close();
    if (r == Result::Failed) {
        msg::info(parent, QStringLiteral("数据导出失败！"));
        return {};
    }
    if (r == Result::Cancelled) {
        // Part of a list would pass for the whole of it: nothing is kept.
        QFile::remove(path);
        msg::info(parent, QStringLiteral("导出已取消，没有保存文件。"));
        return {};
    }
    const Opener open = g_opener ? g_opener : Opener(defaultOpener);
    open(parent, path);
    return path;
}
}
