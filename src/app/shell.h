#pragma once
#include <QString>
// Requests to the desktop: the calculator and the help documents. Each says whether it was served.
namespace shell {
bool openCalculator();
// The help document's path: among the installed program's shared files, or beside the executable.
QString documentPath(const QString &fileName);
bool openDocument(const QString &fileName);
}
