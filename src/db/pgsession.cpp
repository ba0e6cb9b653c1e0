// One session with the database server: connecting with this till's name and limits, noticing a lost connection and making it again, statements kept by name.
#include "pgengine.h"
#include "connection.h"
#include "dberror.h"
#include <QThread>
#include <libpq-fe.h>
#include <poll.h>
#include <cctype>
#include <cstring>

namespace pgengine {

namespace {
void quietNotices(void *, const char *) {}
}

Session::~Session()
{
    if (m_conn) PQfinish(m_conn); // the statements it kept go with it
}

bool startsWithWord(const QByteArray &sql, std::initializer_list<const char *> words)
{
    qsizetype b = 0;
    while (b < sql.size() && (sql[b] == ' ' || sql[b] == '\n' || sql[b] == '\t' || sql[b] == '\r' || sql[b] == '(')) ++b;
    qsizetype e = b;
    while (e < sql.size() && (std::isalpha(static_cast<unsigned char>(sql[e])))) ++e;
    const QByteArray word = sql.mid(b, e - b).toUpper();
    for (const char *w : words)
        if (word == w) return true;
    return false;
}

Session::Translated Session::translated(const QString &sql)
{
    if (const auto it = m_translated.constFind(sql); it != m_translated.constEnd()) return *it;
    Translated t;
    t.sql = translate(sql, &t.names);
    t.ddl = startsWithWord(t.sql, {"CREATE", "ALTER", "DROP"});
    // Texts made up on the fly (a search's conditions) are many: only so many are remembered.
    if (m_translated.size() < 1024) m_translated.insert(sql, t);
    return t;
}

QByteArray Session::kept(const QByteArray &sql, pg_result **failed)
{
    if (const auto it = m_kept.constFind(sql); it != m_kept.constEnd()) return *it;
    // Kept: queries and changes of rows, up to as many as the file's statement cache keeps.
    if (m_kept.size() >= 128 || !startsWithWord(sql, {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH", "VALUES"})) return {};
    const QByteArray name = "cs_" + QByteArray::number(++m_keptSerial);
    ++m_roundTrips;
    PGresult *r = PQprepare(m_conn, name.constData(), sql.constData(), 0, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        *failed = r;
        return {};
    }
    PQclear(r);
    m_kept.insert(sql, name);
    return name;
}

void Session::forgetKept()
{
    if (m_kept.isEmpty()) return;
    m_kept.clear(); // the serial goes on, so a name the server failed to forget is not reused
    execQuiet("DEALLOCATE ALL");
}

void Session::clearKept()
{
    m_kept.clear();
    m_keptSerial = 0;
}

QString Session::serverNameOf(const QString &conninfo)
{
    QString host, port, db;
    char *err = nullptr;
    if (PQconninfoOption *opts = PQconninfoParse(conninfo.toUtf8().constData(), &err)) {
        for (PQconninfoOption *o = opts; o->keyword; ++o) {
            if (!o->val) continue;
            const QString v = QString::fromUtf8(o->val);
            if (!std::strcmp(o->keyword, "host") || !std::strcmp(o->keyword, "hostaddr")) host = v;
            else if (!std::strcmp(o->keyword, "port")) port = v;
            else if (!std::strcmp(o->keyword, "dbname")) db = v;
        }
        PQconninfoFree(opts);
    }
    if (err) PQfreemem(err);
    if (host.isEmpty()) host = QStringLiteral("localhost");
    QString name = QStringLiteral("数据库服务器 ") + host + (port.isEmpty() ? QString() : u':' + port);
    if (!db.isEmpty()) name += QStringLiteral(" 上的数据库 ") + db;
    return name;
}

QString Session::serverName() const
{
    if (!m_conn) return {};
    QString name = QStringLiteral("数据库服务器 ") + QString::fromUtf8(PQhost(m_conn));
    if (const char *p = PQport(m_conn); p && *p) name += u':' + QString::fromUtf8(p);
    return name + QStringLiteral(" 上的数据库 ") + QString::fromUtf8(PQdb(m_conn));
}

QString Session::errorText() const { return m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() : QString(); }

QByteArray applicationNameOf(const QString &till)
{
    constexpr int most = 63; // the server keeps no more of it
    bool plain = !till.startsWith(QLatin1String("b64:"));
    for (const QChar c : till)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) plain = false;
    if (plain) return till.toLatin1().left(most);
    QString name = till;
    QByteArray coded;
    for (;;) {
        coded = "b64:" + name.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        if (coded.size() <= most) return coded;
        name.chop(name.size() > 1 && name.back().isLowSurrogate() ? 2 : 1);
    }
}

QString tillOfApplicationName(const QString &applicationName)
{
    if (!applicationName.startsWith(QLatin1String("b64:"))) return applicationName;
    return QString::fromUtf8(QByteArray::fromBase64(applicationName.mid(4).toLatin1(),
                                                    QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool Session::connect(const QString &conninfo, QString *error)
{
    m_conninfo = conninfo;
    QString why;
    if (open(ConnectSeconds, &why)) return true;
    if (error)
        *error = QStringLiteral("无法连接") + serverNameOf(conninfo) + QStringLiteral("。") + DbError::connectionAdvice(why)
            + QStringLiteral("\n详细信息：") + why;
    return false;
}

bool Session::open(int timeout, QString *engineText)
{
    if (m_conn) PQfinish(m_conn);
    m_conn = nullptr;
    clearKept();
    // The program's settings come first, so that what the connection string says wins (its
    // own connect timeout, say); the till's name comes last, so that the tills are listed by it.
    const QByteArray info = m_conninfo.toUtf8();
    const QByteArray seconds = QByteArray::number(timeout);
    const QByteArray idle = QByteArray::number(IdleInTransactionSeconds);
    const QByteArray keepalive = QByteArray::number(KeepaliveSeconds);
    const QByteArray app = applicationNameOf(Connection::tillName());
    const QByteArray userTimeout = QByteArray::number(KeepaliveSeconds * 1000);
    // tcp_user_timeout: what was sent and not acknowledged for that long means the server is gone.
    const char *keys[] = {"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count",
                          "tcp_user_timeout", "dbname", "application_name", nullptr};
    const char *values[] = {seconds.constData(), "1", keepalive.constData(), "10", "3", userTimeout.constData(),
                            info.constData(), app.constData(), nullptr};
    m_conn = PQconnectdbParams(keys, values, 1);
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        if (engineText) *engineText = errorText();
        if (m_conn) PQfinish(m_conn);
        m_conn = nullptr;
        return false;
    }
    PQsetNoticeProcessor(m_conn, quietNotices, nullptr);
    PQsetClientEncoding(m_conn, "UTF8");
    // The server's side of the limits (its keepalives check a till that vanished; over a local
    // socket they do nothing).
    const QByteArray limits = "SET lock_timeout = '" + QByteArray::number(LockWaitSeconds) + "s'; "
        "SET idle_in_transaction_session_timeout = '" + idle + "s'; "
        "SET tcp_keepalives_idle = " + keepalive + "; SET tcp_keepalives_interval = 10; SET tcp_keepalives_count = 3";
    PQclear(PQexec(m_conn, limits.constData()));
    m_roundTrips += 2; // the encoding and the limits
    return true;
}

void Session::noticeClosed()
{
    // Nothing is expected from the server between statements: what arrived is read without
    // waiting (a goodbye message, then the end of the connection, which marks it lost).
    for (int i = 0; i < 3 && PQstatus(m_conn) == CONNECTION_OK; ++i) {
        pollfd p{PQsocket(m_conn), POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) return;
        if (!PQconsumeInput(m_conn)) return;
        PQisBusy(m_conn);
        while (PGnotify *n = PQnotifies(m_conn)) PQfreemem(n);
    }
}

void Session::ready()
{
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) == PQTRANS_IDLE) noticeClosed();
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK) return;
    reconnect();
}

void Session::reconnect()
{
    // A server being restarted is back within seconds: a few tries, a short wait between them.
    QString why;
    for (const int wait : {0, 500, 1500}) {
        if (wait) QThread::msleep(static_cast<unsigned long>(wait));
        if (!open(ReconnectSeconds, &why)) continue;
        if (m_reconnected) {
            try {
                m_reconnected();
            } catch (...) {
                PQfinish(m_conn); // not to be used as it is: the next statement tries again
                m_conn = nullptr;
                throw;
            }
        }
        return;
    }
    throw DbError(QStringLiteral("无法重新连接") + serverNameOf(m_conninfo) + QStringLiteral("：") + why, DbError::ServerUnreachable);
}

bool Session::inTransaction() const
{
    if (!m_conn) return false;
    const PGTransactionStatusType t = PQtransactionStatus(m_conn);
    return t == PQTRANS_INTRANS || t == PQTRANS_INERROR || t == PQTRANS_ACTIVE;
}

void Session::execQuiet(const char *sql)
{
    if (!m_conn) return;
    ++m_roundTrips;
    PQclear(PQexec(m_conn, sql));
}

bool runAdmin(const QString &conninfo, const QString &sql, QString *error)
{
    Session s;
    if (!s.connect(conninfo, error)) return false;
    PGresult *r = PQexec(s.conn(), sql.toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok && error) *error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    return ok;
}

} // namespace pgengine

bool runOnServer(const QString &connectionString, const QString &sql, QString *error)
{
    return pgengine::runAdmin(connectionString, sql, error);
}

QString Connection::serverName(const QString &connectionString) { return pgengine::Session::serverNameOf(connectionString); }
