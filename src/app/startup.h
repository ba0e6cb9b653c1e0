#pragma once
#include "connection.h"
#include <QString>
class TDM1;
// Program start: splash, data module, main window, report forms, login, event loop.
namespace app {
int run(int argc, char **argv);
// Creates the data module and opens the database (by default the one in the data folder),
// claiming it for this running program; on failure shows what is wrong with the file and what
// to do, and returns nullptr. A refused file is left as it was. A database file missing where
// the program evidently ran before (backups, settings) is told as lost, the newest backup
// offered for a restore; a new database is made only on an installed program's first start
// (or when the operator asks for one where no backup is left).
TDM1 *openDataModule();
// A server that cannot be reached (or refuses the login) offers the connection dialog to
// correct the setting, and is tried again with what was saved there.
TDM1 *openDataModule(const QString &path);
// The database a till is pointed at: the option --database (or --database=…) with a connection
// string, else the environment variable CS_DATABASE, else the setting saved on this computer by
// the login dialog's "连接服务器…"; empty for the file beside the program.
QString databaseSetting(const QStringList &arguments);
// The message for a database file refused at start-up: what is wrong, the file, what to do.
// why is the connection's own reason, added where it helps (a damaged page, a missing table).
QString refusalText(Connection::OpenFault fault, const QString &path, const QString &why = {});
}
