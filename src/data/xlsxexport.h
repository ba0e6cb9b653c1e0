#pragma once
// Export of a grid to a spreadsheet ("导出"): an .xlsx workbook on one sheet named after the list,
// the grid's titles in a bold frozen row 1 and one row per record. Number columns of the grid
// (quantities, prices, amounts) are numbers in the grid's format ("0.00" for money), so that a
// sum over them works; every other column (codes such as barcodes, card numbers, postcodes,
// identity numbers, and text) is text ("@") so that leading zeros stay. Sheet columns are as
// wide as the grid's; a hidden grid column leaves its sheet column empty; texts are trimmed.
// Rows beyond what one sheet holds go on further sheets under the same header ("销售明细 (2)").
// Written off the window's thread from a snapshot of the list, with a progress window; the file
// gets its name only once it is whole, so a failed or cancelled export leaves nothing under it.
// The workbook is then opened with the desktop's spreadsheet program; when none opens it, the
// operator is told where the file is.
#include "dataset.h"
#include <QList>
#include <QString>
#include <functional>

class QTableView;
class QWidget;

namespace xlsx {
struct Column {
    QString title;
    QString field;
    bool visible = true;
    bool number = false; // a number column of the grid: numeric fields are written as numbers
    int decimals = -1;   // the grid's fixed decimals (money: 2); -1: as many as the value has
    int width = 0;       // pixels on the grid; 0: the sheet's default
};

enum class Result { Written, Cancelled, Failed };

// Writes the workbook. progress(rows written so far) is asked after every record; false
// cancels (the rows written so far stay in the file). The dataset's current record is kept.
// sheetName names the sheet (cut to what a sheet name may hold); empty: the default name.
// Safe on any thread for a snapshot (Dataset::rows()); a Dataset only on its own thread.
Result writeWorkbook(const QString &path, const Dataset::Rows &rows, const QList<Column> &columns,
                     const std::function<bool(int)> &progress = {}, QString *error = nullptr,
                     const QString &sheetName = {});
Result writeWorkbook(const QString &path, const Dataset &ds, const QList<Column> &columns,
                     const std::function<bool(int)> &progress = {}, QString *error = nullptr,
                     const QString &sheetName = {});

// Data rows on one sheet under its header row: 1,048,575, what a spreadsheet holds less the
// header. Tests set a small one; 0 restores it.
int sheetRowLimit();
void setSheetRowLimit(int rows);
// The name of the n-th sheet (from 1) of a list: the list's sheet name, then "name (2)", ...
QString sheetNameFor(const QString &title, int n);

// A sheet name from a list's title: at most 31 characters, none of []:*?/\.
QString sheetNameFor(const QString &title);

// The grid's columns in grid order, hidden ones included (as hidden), with their kind and width.
QList<Column> gridColumns(const QTableView *grid);

// "导出" of a list window: the guard message when the dataset is closed, the workbook written
// with a progress dialog into the export folder under `name` and the time, then opened.
// Returns the file written (empty when nothing was written).
QString exportGrid(QWidget *parent, QTableView *grid, const QString &name);

// Folder of the exported workbooks (the documents folder unless set).
QString exportDirectory();
void setExportDirectory(const QString &dir);

// Opens a written workbook; returns false when it cannot. The default uses the desktop's
// opener and tells the operator where the file is when no program opens it. Tests replace it.
using Opener = std::function<bool(QWidget *parent, const QString &path)>;
void setOpener(Opener opener); // an empty function restores the default
}
