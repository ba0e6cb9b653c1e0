#pragma once
// The database server this computer works on, as the connection dialog sets it: kept in the file
// "连接设置.ini" in the program's data folder (beside the program; the user's data folder for an
// installed program), under the key "database". The start-up order: the option --database, the
// environment variable CS_DATABASE, this saved setting, else the file QTXData1.mdb.
#include <QString>

namespace app {

QString settingFile();
void setSettingFile(const QString &path); // tests: a file of their own; empty: the usual one

// The saved connection string; empty when none (the file beside the program).
QString savedDatabaseSetting();
// Saves it; an empty text removes the setting. False when the file cannot be written.
bool saveDatabaseSetting(const QString &connectionString);

// The boxes of the connection dialog, and the connection string they make (values quoted
// where they hold spaces or quotes; empty boxes left out, the server's defaults apply).
struct ServerFields {
    QString host, port, dbname, user, password;
};
QString connectionString(const ServerFields &f);
ServerFields fieldsOf(const QString &connectionString);

// A connection string tried before it is saved: the server reachable and the database this
// program's, or empty (the program makes its tables there). text says what was found.
struct ServerTest {
    bool usable = false;
    QString text;
};
ServerTest testServer(const QString &connectionString);

}
