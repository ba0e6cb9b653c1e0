/*
 * Keeps each window's size, maximized flag and column widths by field in one INI file, grouped
 * under the window's name. A single QSettings is cached and opened again only when filePath
 * changes, so setFilePath redirects every later read and write. Values may wait in memory until
 * sync writes them.
 */
#include "windowstate.h"
#include "dm1.h"
#include <QDir>
#include <QSettings>
#include <memory>

namespace windowstate {
namespace {
QString &overridePath()
{
    static QString p;
    return p;
}
// One store per file, kept open: a dragged column edge writes many widths, the file is written
// once in a while and when the window closes.
QSettings &store()
{
    static std::unique_ptr<QSettings> s;
    const QString path = filePath();
    // A changed path, after setFilePath, opens a new store on the new file.
    if (!s || s->fileName() != path) s = std::make_unique<QSettings>(path, QSettings::IniFormat);
    return *s;
}
QString group(const QString &window) { return window + QStringLiteral("/"); }
}

QString filePath()
{
    if (!overridePath().isEmpty()) return overridePath();
    return QDir(TDM1::dataFolder()).filePath(QStringLiteral("界面设置.ini"));
}

void setFilePath(const QString &path)
{
    // Pending values are written to the current file before the switch. When both paths are empty,
    // the file stays the same and nothing is written.
    if (!overridePath().isEmpty() || !path.isEmpty()) sync();
    overridePath() = path;
}

Placement placement(const QString &window)
{
    QSettings &s = store();
    Placement p;
    p.size = s.value(group(window) + QStringLiteral("size")).toSize();
    p.maximized = s.value(group(window) + QStringLiteral("maximized"), false).toBool();
    return p;
}

void setPlacement(const QString &window, const Placement &p)
{
    QSettings &s = store();
    // An invalid size is not written, so a size kept earlier stays.
    if (p.size.isValid()) s.setValue(group(window) + QStringLiteral("size"), p.size);
    s.setValue(group(window) + QStringLiteral("maximized"), p.maximized);
}

QHash<QString, int> columnWidths(const QString &window)
{
    QSettings &s = store();
    QHash<QString, int> out;
    s.beginGroup(window + QStringLiteral("/columns"));
    for (const QString &k : s.childKeys()) {
        bool ok = false;
        const int w = s.value(k).toInt(&ok);
        // Entries that are not numbers, or are zero or less, are left out.
        if (ok && w > 0) out.insert(k, w);
    }
    s.endGroup();
    return out;
}

void setColumnWidth(const QString &window, const QString &field, int width)
{
    if (width > 0) store().setValue(window + QStringLiteral("/columns/") + field, width);
}

void sync() { store().sync(); }
}
