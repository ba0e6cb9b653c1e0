#pragma once
// The database server this computer works on, as the connection dialog sets it: kept in the file
// "连接设置.ini" in the program's data folder (beside the program; the user's data folder for an
// installed program), under the key "database". The start-up order: the option --database, the
// environment variable CS_DATABASE, this saved setting, else the file QTXData1.mdb.
//
// The setting may hold the server's password, so the file is readable by its owner only (mode
// 0600); a file left readable by others is made private when it is next read or written.
#include "connection.h"
#include <QString>
#include <memory>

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
// The password a connection made from the boxes carries: the one typed, else the saved one,
// but only to the server, port, database and user it was saved for (never to another listener).
QString passwordToSend(const ServerFields &typed, const ServerFields &saved);

// A connection string as it may be shown or printed: every password replaced by "***" (the
// key=value form, and the user:password@ and ?password= parts of a postgresql:// address). A
// file path comes back as it is.
QString withoutPassword(const QString &connectionString);
// A message about that connection (an engine's error, which may quote the string) with every
// part of its password replaced by "***".
QString withoutPassword(const QString &text, const QString &connectionString);

// A connection string tried before it is saved: the server reachable and the database this
// program's, or empty (the program makes its tables there). text says what was found.
struct ServerTest {
    bool usable = false;
    QString text;
};
ServerTest testServer(const QString &connectionString);

// ---- the name of this till ----
// Tills sharing a server tell their slips apart by name. The name is CS_TILL when the program was
// started with it, else the name saved with the setting (key "till"), else the computer's name.
QString computerName();
QString savedTillName();
bool saveTillName(const QString &name); // empty: the computer's name
QString tillName();
// True when CS_TILL names the till (the saved name then does not apply).
bool tillNamedByEnvironment();
// Makes tillName() the name the sales logic gives this till's slips (it reads CS_TILL).
void useTillName();
// The refusal of a name another running till already holds on the server.
QString tillInUseText(const QString &till);

// Holds a till's name on a database server while the program runs: a session of its own keeps
// an advisory lock on the name (case does not count, as in the tables), so a second program
// under the same name on the same database is refused at start-up. On the file nothing is
// needed: the file's lock keeps a second program off it.
class TillClaim {
public:
    enum class Result { Held, InUse, Failed };
    TillClaim();
    ~TillClaim();
    // Lets go of the name held so far and takes this one; *why tells a refusal or failure.
    Result claim(const QString &database, const QString &till, QString *why = nullptr);
    // After the server was restarted (its sessions and their locks are gone): the name held is
    // taken again on a new session. False when another till took it meanwhile.
    bool retake();
    void release();
    QString till() const { return m_till; }

private:
    std::unique_ptr<Connection> m_session;
    QString m_till;
};
// The claim of this running program.
TillClaim &tillClaim();
// The program's till name claimed on the database (nothing to do on the file) and, once held,
// given to the sales logic.
TillClaim::Result holdTill(const QString &database, QString *why = nullptr);

}
