#pragma once
// The database's tables and columns, the statements that create a new database and its first rows.
#include <QString>
#include <QStringList>
#include <vector>

namespace schema {
enum class Kind { Text, Decimal, Date };

struct Column {
    const char *name;
    Kind kind;
    int since = 1;                 // the schema version that added it
    const char *initial = nullptr; // SQL literal the rows of an older database take ("'58'")
};
struct Table {
    const char *name;
    std::vector<Column> columns; // every table also has "id INTEGER PRIMARY KEY"
    int since = 1;
};
// Marks a file as a database of this program (PRAGMA application_id).
inline constexpr int ApplicationId = 0x51545831; // "QTX1"
// The schema version (PRAGMA user_version). Each version adds tables, columns and indexes (their
// `since`) and may run statements of its own; an older database is brought up to date when opened.
// 2: the receipt printer's settings in danwei.
// 3: the sales statistics' indexes on xsfx.
// 4: kctz, the log of stock corrections made by hand.
// 5: pym, the pinyin initials of goods, members and gifts, indexed, kept by triggers.
// 6: xszd, the slip each till has in hand; the numbers of slips and bills unique. An older
//    database whose rows already repeat a number keeps its plain index of that column instead.
// 7: the file's initials triggers only mark a row whose code is to be filled (pym null), as the
//    server's do, so that any tool can write the file; the program fills in the codes.
// 8: pym holds a code for each reading of a name whose characters are read in several ways
//    (searched anywhere, no longer from its start: its index is gone); every code filled anew.
// 9: how customers pay (zffs, the tender types; xszf, a slip's tenders) and the cashiers'
//    shifts (syjb, jbzf); a checked-out slip's till, time and shift in xsglz. Older slips belong
//    to no shift and count as paid in cash; no shift is open.
// 10: the purchase statistics' indexes on cgfx.
// 11: a server database no longer imitates the file: the view named after the file's catalogue
//    and the integer sum aggregate (cs_sum) its older versions made are dropped. Nothing on the file.
inline constexpr int Version = 11;
// Declared type of the decimal columns: INTEGER counts of ten-thousandths.
inline constexpr const char *DecimalType = "DEC4";

const std::vector<Table> &tables();
const Table *table(const QString &name);
// True when a result column of this name holds a decimal (the same name means the same in every table).
bool isDecimalName(const QString &column);

// The two engines: the database file, a database on a server. Each declares the same tables in
// its own words.
enum class Engine { File, Server };

// Statements creating every table, index and trigger of an empty database, as a program of that
// version made it (a new database is made at the current version; older ones serve the tests of
// upgrades).
QStringList createStatements(Engine engine = Engine::File, int version = Version);
// Statements bringing a database of an older version up to this one, in order (run in one
// transaction, after which the engine marks the database with the version).
QStringList upgradeStatements(int fromVersion, Engine engine = Engine::File);

// The operator who always exists, and the password a new database ships with.
QString adminName();
QString initialAdminPassword();
QString walkInLevel(); // 无卡顾客
QString walkInCard();  // 0000: the walk-in customer 散客, made with every database and never deleted
QStringList permissionNames(); // the nine permissions in their fixed order
}
