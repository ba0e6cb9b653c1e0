#include "serversetting.h"
#include "connection.h"
#include "dm1.h"
#include "maintenance_db.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>
#include <algorithm>

namespace app {
namespace {
QString &overridePath()
{
    static QString p;
    return p;
}
const QString kKey = QStringLiteral("database");
const QString kTill = QStringLiteral("till");
const QString kHidden = QStringLiteral("***");
constexpr QFile::Permissions kPrivate = QFile::ReadOwner | QFile::WriteOwner;

QString quoted(const QString &v)
{
    if (!v.isEmpty() && !v.contains(u' ') && !v.contains(u'\'') && !v.contains(u'\\')) return v;
    QString out = v;
    out.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + out + u'\'';
}

// The setting file readable and writable by its owner only, made so before anything is written
// to it (a new file is created 0600; an older one left readable by others is narrowed).
bool keepPrivate(const QString &file)
{
    if (!QFileInfo::exists(file)) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        return f.open(QIODevice::WriteOnly, kPrivate);
    }
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    return !(QFileInfo(file).permissions() & others) || QFile::setPermissions(file, kPrivate);
}

// Saves one value of the setting (an empty one removes the key).
bool write(const QString &key, const QString &value)
{
    const QString file = settingFile();
    if (!keepPrivate(file)) return false;
    QSettings s(file, QSettings::IniFormat);
    if (value.trimmed().isEmpty()) s.remove(key);
    else s.setValue(key, value.trimmed());
    s.sync();
    // The saved file replaces the old one: it must be no wider than it was.
    QFile::setPermissions(file, kPrivate);
    return s.status() == QSettings::NoError;
}

QString read(const QString &key)
{
    const QString file = settingFile();
    if (QFileInfo::exists(file)) keepPrivate(file);
    return QSettings(file, QSettings::IniFormat).value(key).toString().trimmed();
}

// The value of a key=value connection string starting at i (after the '=' and its blanks):
// quoted with '…' (a backslash escapes) or up to the next blank. Returns the index after it,
// or -1 when a quote is not closed.
qsizetype valueEnd(const QString &s, qsizetype i)
{
    if (i < s.size() && s[i] == u'\'') {
        for (++i; i < s.size(); ++i) {
            if (s[i] == u'\\') ++i;
            else if (s[i] == u'\'') return i + 1;
        }
        return -1;
    }
    for (; i < s.size() && !s[i].isSpace(); ++i)
        if (s[i] == u'\\') ++i;
    return std::min(i, s.size());
}

QString uriWithoutPassword(const QString &uri, QStringList *hidden)
{
    QString out = uri;
    const qsizetype start = out.indexOf(QLatin1String("://")) + 3;
    // user:password@ ends at the first '@' before the path ('@' and '/' in a password are %-coded).
    qsizetype at = start;
    while (at < out.size() && out[at] != u'@' && out[at] != u'/' && out[at] != u'?') ++at;
    if (at < out.size() && out[at] == u'@') {
        const qsizetype colon = out.indexOf(u':', start);
        if (colon >= 0 && colon < at) {
            hidden->append(out.mid(colon + 1, at - colon - 1));
            out.replace(colon + 1, at - colon - 1, kHidden);
        }
    }
    const qsizetype q = out.indexOf(u'?');
    if (q < 0) return out;
    QStringList pairs = out.mid(q + 1).split(u'&');
    for (QString &p : pairs)
        if (p.section(u'=', 0, 0).trimmed().compare(QLatin1String("password"), Qt::CaseInsensitive) == 0) {
            hidden->append(p.section(u'=', 1));
            p = p.section(u'=', 0, 0) + u'=' + kHidden;
        }
    return out.left(q + 1) + pairs.join(u'&');
}
}

QString settingFile()
{
    if (!overridePath().isEmpty()) return overridePath();
    return QDir(TDM1::dataFolder()).filePath(QStringLiteral("连接设置.ini"));
}

void setSettingFile(const QString &path) { overridePath() = path; }

QString savedDatabaseSetting() { return read(kKey); }

bool saveDatabaseSetting(const QString &connectionString) { return write(kKey, connectionString); }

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

QString passwordToSend(const ServerFields &typed, const ServerFields &saved)
{
    if (!typed.password.isEmpty()) return typed.password;
    const auto same = [](const QString &a, const QString &b) { return a.trimmed() == b.trimmed(); };
    if (same(typed.host, saved.host) && same(typed.port, saved.port) && same(typed.dbname, saved.dbname)
        && same(typed.user, saved.user))
        return saved.password;
    return {};
}

namespace {
// The connection string with its passwords hidden, and what was hidden (each part as written).
QString hidePasswords(const QString &s, QStringList *hidden)
{
    if (s.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)
        || s.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive))
        return uriWithoutPassword(s, hidden);
    if (!Connection::isConnectionString(s)) return s;
    QString out;
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype keyStart = i;
        while (i < s.size() && s[i].isSpace()) ++i;
        const qsizetype nameStart = i;
        while (i < s.size() && s[i] != u'=' && !s[i].isSpace()) ++i;
        const QString key = s.mid(nameStart, i - nameStart);
        while (i < s.size() && s[i].isSpace()) ++i;
        if (i >= s.size() || s[i] != u'=') {
            // Not key=value: what follows might be (part of) a password; nothing more is shown.
            if (nameStart >= s.size()) return out;
            hidden->append(s.mid(nameStart).split(QRegularExpression(QStringLiteral("[\\s'=]+")), Qt::SkipEmptyParts));
            return out + s.mid(keyStart, nameStart - keyStart) + kHidden;
        }
        ++i;
        while (i < s.size() && s[i].isSpace()) ++i;
        const qsizetype end = valueEnd(s, i);
        if (end < 0) {
            hidden->append(s.mid(i).split(QRegularExpression(QStringLiteral("[\\s'=]+")), Qt::SkipEmptyParts));
            return out + s.mid(keyStart, i - keyStart) + kHidden;
        }
        out += s.mid(keyStart, i - keyStart);
        if (key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0) {
            hidden->append(s.mid(i, end - i));
            out += kHidden;
        } else {
            out += s.mid(i, end - i);
        }
        i = end;
    }
    return out;
}
}

QString withoutPassword(const QString &connectionString)
{
    QStringList hidden;
    return hidePasswords(connectionString, &hidden);
}

QString withoutPassword(const QString &text, const QString &connectionString)
{
    QStringList hidden;
    hidePasswords(connectionString, &hidden);
    if (const QString password = fieldsOf(connectionString).password; !password.isEmpty()) hidden << password;
    // The longest first, so that a part of a longer one leaves nothing of it behind.
    std::sort(hidden.begin(), hidden.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString out = text;
    for (const QString &h : hidden)
        if (!h.isEmpty()) out.replace(h, kHidden);
    return out;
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
    case db::ServerLook::Older:
        return {true, QStringLiteral("连接成功：") + server + QStringLiteral("由较旧版本的软件建立，本软件连接时将把它升级到当前版本。")};
    }
    return {false, why};
}

// ---- the name of this till ----

namespace {
// CS_TILL as the program was started with it (useTillName() sets it for the sales logic later).
const QString &startedAs()
{
    static const QString named = qEnvironmentVariable("CS_TILL").trimmed();
    return named;
}

// The advisory locks of till names: a class of their own beside the number keys, and the name's
// FNV-1a hash (case folded, as the tables compare it), the same in every till.
constexpr int kTillLockClass = 0x7A64; // "zd"
int tillKey(const QString &till)
{
    quint32 h = 2166136261u;
    for (const char ch : till.trimmed().toCaseFolded().toUtf8()) h = (h ^ quint8(ch)) * 16777619u;
    return static_cast<int>(h);
}
}

QString computerName()
{
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("收银台") : host;
}

QString savedTillName() { return read(kTill); }

bool saveTillName(const QString &name) { return write(kTill, name); }

bool tillNamedByEnvironment() { return !startedAs().isEmpty(); }

QString tillName()
{
    if (!startedAs().isEmpty()) return startedAs();
    const QString saved = savedTillName();
    return saved.isEmpty() ? computerName() : saved;
}

void useTillName()
{
    const QString name = tillName();
    qputenv("CS_TILL", name.toUtf8());
}

QString tillInUseText(const QString &till)
{
    return QStringLiteral("收银台名称“") + till
        + QStringLiteral("”已被另一台正在运行本软件的收银台使用，两台收银台不能使用同一名称。\n"
                         "请在登录窗口的“连接服务器…”中为本收银台另设一个名称（或设置环境变量 CS_TILL）。");
}

namespace {
// A lock of the session (not of a transaction) on the till's name: held until the session ends.
bool tryLockTill(Connection &session, const QString &till)
{
    return session
               .scalar(QStringLiteral("SELECT CASE WHEN pg_try_advisory_lock(CAST(? AS integer), CAST(? AS integer)) "
                                      "THEN 1 ELSE 0 END"),
                       params(kTillLockClass, tillKey(till)))
               .toInt()
        == 1;
}
}

TillClaim::TillClaim() = default;
TillClaim::~TillClaim() = default;

void TillClaim::release()
{
    m_session.reset(); // the server lets go of a session's locks when the session ends
    m_till.clear();
}

bool TillClaim::retake()
{
    if (!m_session || m_till.isEmpty()) return true;
    try {
        // The session makes itself anew on its next statement; a lock still held is taken twice
        // by the same session, which the server allows.
        return tryLockTill(*m_session, m_till);
    } catch (const DbError &) {
        return false;
    }
}

TillClaim::Result TillClaim::claim(const QString &database, const QString &till, QString *why)
{
    release();
    if (!Connection::isConnectionString(database)) {
        m_till = till;
        return Result::Held;
    }
    auto session = std::make_unique<Connection>();
    QString reason;
    if (!session->open(database, &reason, false)) {
        if (why) *why = reason;
        return Result::Failed;
    }
    try {
        const bool held = tryLockTill(*session, till);
        if (!held) {
            if (why) *why = tillInUseText(till);
            return Result::InUse;
        }
    } catch (const DbError &e) {
        if (why) *why = e.text();
        return Result::Failed;
    }
    m_session = std::move(session);
    m_till = till;
    return Result::Held;
}

TillClaim &tillClaim()
{
    static TillClaim claim;
    return claim;
}

TillClaim::Result holdTill(const QString &database, QString *why)
{
    const QString till = tillName();
    const TillClaim::Result r = tillClaim().claim(database, till, why);
    if (r == TillClaim::Result::Held) useTillName();
    return r;
}

}
