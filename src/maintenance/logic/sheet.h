#pragma once
// Reading the sheet "Sheet1" of a spreadsheet file: Excel 97-2003 (.xls), Excel 2007 and later
// (.xlsx), or comma-separated text (.csv, UTF-8 or GB18030). The first row holds the headings.
#include "progress.h"
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace sheet {

struct Cell {
    QString text;        // numbers as plain decimal text (12.5, 13900000000), dates as yyyy-mm-dd
    bool number = false; // the file stored a number (a date column may hold a day count)
    bool date = false;   // the file stored a day (a date cell), its text yyyy-mm-dd
    bool formula = false; // a formula the file holds no computed value for (nothing to import)
};

struct Row {
    int line = 0; // the row's number as the spreadsheet shows it (the headings are row 1)
    std::vector<Cell> cells;
    bool isBlank() const;
};

struct Sheet {
    QStringList headings; // trimmed
    std::vector<Row> rows; // the rows below the headings
    int column(const QString &heading) const { return int(headings.indexOf(heading)); }
};

// Reads by the file's extension; nullopt with the reason in *error when the file cannot be read
// or has no sheet "Sheet1". `progress` is told how far the reading got (rows of all rows, or of
// the file's size) and may stop it (nullopt, job::Progress::cancelledText()).
std::optional<Sheet> read(const QString &path, QString *error = nullptr, job::Progress *progress = nullptr);
std::optional<Sheet> readXls(const QString &path, QString *error = nullptr, job::Progress *progress = nullptr);
std::optional<Sheet> readXlsx(const QString &path, QString *error = nullptr, job::Progress *progress = nullptr);
std::optional<Sheet> readCsv(const QString &path, QString *error = nullptr, job::Progress *progress = nullptr);

// A number as a spreadsheet stores it, as plain decimal text: 15 significant digits, no exponent.
QString numberText(double v);

}
