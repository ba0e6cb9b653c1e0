#pragma once
// What each engine keeps of a database's marks and catalogue, for tests that change or look at
// them directly (a database made newer, without its mark, an index looked for).
#include "connection.h"

inline void setSchemaVersion(Connection &c, int version)
{
    if (c.isServer()) c.exec(QStringLiteral("UPDATE cs_meta SET v = ? WHERE k = 'user_version'"), params(version));
    else c.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

inline void setApplicationId(Connection &c, int id)
{
    if (c.isServer()) c.exec(QStringLiteral("UPDATE cs_meta SET v = ? WHERE k = 'application_id'"), params(id));
    else c.exec(QStringLiteral("PRAGMA application_id = %1").arg(id));
}

// How many of the named indexes the database has.
inline int indexesNamed(Connection &c, const QStringList &names)
{
    int n = 0;
    for (const QString &name : names)
        n += c.exists(c.isServer() ? QStringLiteral("SELECT 1 FROM pg_catalog.pg_indexes WHERE schemaname = current_schema() AND indexname = ?")
                                   : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"),
                      params(name))
            ? 1 : 0;
    return n;
}
