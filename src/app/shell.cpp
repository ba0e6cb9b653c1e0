/*
 * Hands work to the desktop: it starts the first calculator found on the PATH and opens help
 * documents from the shared folder or the program's own folder.
 */
#include "shell.h"
#include "dm1.h"
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace shell {
bool openCalculator()
{
    // Tried in this order; false only when none is found or every start fails.
    for (const char *prog : {"gnome-calculator", "galculator", "kcalc", "mate-calc", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(prog));
        if (!path.isEmpty() && QProcess::startDetached(path, {})) return true;
    }
    return false;
}

QString documentPath(const QString &fileName)
{
    // Installed, the documents are among the program's shared files; otherwise beside it.
    const QString shared = TDM1::sharedFolder();
    return QDir(shared.isEmpty() ? QCoreApplication::applicationDirPath() : shared).filePath(fileName);
}

bool openDocument(const QString &fileName)
{
    const QString path = documentPath(fileName);
    // A missing file returns false without asking the desktop.
    return QFileInfo::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
}
