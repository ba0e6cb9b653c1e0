#include "serversetting.h"
#include "connection.h"
#include "dm1.h"
#include "maintenance_db.h"
#include <QDir>
#include <QSettings>

namespace app {
namespace {
QString &overridePath()
{
    static QString p;
    return p;
}
const QString kKey = QStringLiteral("database");

QString quoted(const QString &v)
{
    if (!v.isEmpty() && !v.contains(u' ') && !v.contains(u'\'') && !v.contains(u'\\')) return v;
    QString out = v;
    out.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + out + u'\'';
}
}

QString settingFile()
{
    if (!overridePath().isEmpty()) return overridePath();
    return QDir(TDM1::dataFolder()).filePath(QStringLiteral("连接设置.ini"));
}

void setSettingFile(const QString &path) { overridePath() = path; }

QString savedDatabaseSetting()
{
    return QSettings(settingFile(), QSettings::IniFormat).value(kKey).toString().trimmed();
}

bool saveDatabaseSetting(const QString &connectionString)
{
    QSettings s(settingFile(), QSettings::IniFormat);
    if (connectionString.trimmed().isEmpty()) s.remove(kKey);
    else s.setValue(kKey, connectionString.trimmed());
    s.sync();
    return s.status() == QSettings::NoError;
}

QString connectionString(const ServerFields &f)
{
    QStringList parts;
    const std::pair<const char *, QString> items[] = {
        {"host", f.host.trimmed()}, {"port", f.port.trimmed()}, {"dbname", f.dbname.trimmed()},
        {"user", f.user.trimmed()}, {"password", f.password}};
    for (const auto &[key, value] : items)
        if (!value.isEmpty()) parts << QLatin1String(key) + u'=' + quoted(value);
    return parts.join(u' ');
}

ServerFields fieldsOf(const QString &connectionString)
{
    ServerFields f;
    for (const QString &kv : db::serverToolEnvironment(connectionString)) {
        const QString value = kv.section(u'=', 1);
        if (kv.startsWith(QLatin1String("PGHOST="))) f.host = value;
        else if (kv.startsWith(QLatin1String("PGPORT="))) f.port = value;
        else if (kv.startsWith(QLatin1String("PGDATABASE="))) f.dbname = value;
        else if (kv.startsWith(QLatin1String("PGUSER="))) f.user = value;
        else if (kv.startsWith(QLatin1String("PGPASSWORD="))) f.password = value;
    }
    return f;
}

ServerTest testServer(const QString &connectionString)
{
    if (!Connection::isConnectionString(connectionString)) return {false, QStringLiteral("请填写服务器地址")};
    const QString server = Connection::serverName(connectionString);
    // A server that does not answer is given up after a few seconds, not the system's minutes.
    const bool uri = connectionString.contains(QLatin1String("://"));
    const QString tried = uri || connectionString.contains(QLatin1String("connect_timeout"))
        ? connectionString
        : connectionString + QStringLiteral(" connect_timeout=5");
    QString why;
    switch (db::lookAtServer(tried, &why)) {
    case db::ServerLook::Unreachable: return {false, why};
    case db::ServerLook::Empty: return {true, QStringLiteral("连接成功：") + server + QStringLiteral("是空数据库，本软件将在其中建立数据表。")};
    case db::ServerLook::Ours: return {true, QStringLiteral("连接成功：") + server + QStringLiteral("。")};
    case db::ServerLook::NotOurs: return {false, server + QStringLiteral("不是本软件的数据库")};
    case db::ServerLook::Newer: return {false, server + QStringLiteral("：") + Connection::newerVersionText()};
    case db::ServerLook::Older: return {false, server + QStringLiteral("由较旧版本的软件建立，请先升级该数据库")};
    }
    return {false, why};
}

}
