#pragma once
// What the operator arranged and expects to find again on the next run: each window's size and
// its grid's column widths, kept in the INI file "界面设置.ini" of the data folder.
#include <QHash>
#include <QSize>
#include <QString>

namespace windowstate {
// The file in use: the data folder's, unless another was set (tests keep theirs apart).
QString filePath();
void setFilePath(const QString &path);

struct Placement {
    QSize size;           // invalid: none kept
    bool maximized = false;
};
// Under the window's class name ("TFsp1").
Placement placement(const QString &window);
void setPlacement(const QString &window, const Placement &p);
// Column widths by field.
QHash<QString, int> columnWidths(const QString &window);
void setColumnWidth(const QString &window, const QString &field, int width);
// Writes what is kept to the file now.
void sync();
}
