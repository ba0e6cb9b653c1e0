#pragma once
// Filling a master table from a spreadsheet: suppliers "ghs", members "kh", goods "sp" and
// gifts "zp". All rows of a file or none; rows whose key is already in the table, or already
// earlier in the same file, or has an empty part, are skipped. A row to be written passes the
// checks of the table's dialog: numbers are numbers, not negative and within what may be typed
// (Decimal::maxEntry()), and a stock value is the quantity times the unit cost (computed when
// the cell is empty); otherwise the whole sheet is refused, the row and heading named.
#include "connection.h"
#include "sheet.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace dataimport {

struct Field {
    QString heading; // the sheet's heading
    QString column;  // the table's column
};

struct Layout {
    QString code;             // the table
    std::vector<Field> fields; // in the order of the template
    QStringList key;          // the headings whose texts, joined, identify a row
    // The stock value rule of goods and gifts: the value is the quantity times the unit cost
    // (to the cent), as their dialogs compute it. Empty headings: no such rule.
    QString quantity, cost, value;
};

// The layout of a table, or nullptr for a code without import.
const Layout *layout(const QString &code);

struct Result {
    bool ok = false;
    int added = 0;
    int skipped = 0;
    QString error; // names the row and the heading when a value does not fit its column
};

// Checks every row of the sheet, then imports its rows in one transaction; on any error nothing
// is written. `progress` is told the rows checked, then the rows written, and may stop the
// import up to its commit (nothing written, the error job::Progress::cancelledText()).
Result importSheet(Connection &c, const QString &code, const sheet::Sheet &s, job::Progress *progress = nullptr);
// Reads the file (.xls, .xlsx or .csv; progress: how far the reading got) and imports it.
Result importFile(Connection &c, const QString &code, const QString &path, job::Progress *progress = nullptr);

}
