#include "pgengine.h"
#include "connection.h"
#include "dberror.h"
#include "pinyin.h"
#include <QHash>
#include <QRegularExpression>
#include <QThread>
#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>
#include <cctype>
#include <cstdlib>
#include <utility>
#include <cstring>

namespace pgengine {

void Drop::operator()(Session *s) const { delete s; }
void Drop::operator()(Stmt *s) const { delete s; }

namespace {
bool identStart(QChar c) { return c.isLetter() || c == u'_'; }
bool identChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Statements of the file engine that have a fixed meaning on the server: the application's
// marks live in the table cs_meta; the file's tuning and checks mean nothing there.
bool pragma(const QString &sql, QByteArray *out)
{
    static const QRegularExpression re(QStringLiteral("^\\s*PRAGMA\\s+(\\w+)\\s*(?:=\\s*(-?\\w+))?\\s*;?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch()) return false;
    const QString name = m.captured(1).toLower();
    const QString value = m.captured(2);
    if (name == QLatin1String("application_id") || name == QLatin1String("user_version")) {
        if (value.isEmpty())
            *out = "SELECT v FROM cs_meta WHERE k='" + name.toLatin1() + "'";
        else
            *out = "UPDATE cs_meta SET v=" + QByteArray::number(value.toLongLong()) + " WHERE k='" + name.toLatin1() + "'";
    } else if (name == QLatin1String("quick_check") || name == QLatin1String("integrity_check")) {
        *out = "SELECT 'ok'";
    } else {
        *out = "SELECT NULL WHERE false";
    }
    return true;
}
}

QByteArray translate(const QString &sql, QStringList *names)
{
    QByteArray direct;
    if (pragma(sql, &direct)) return direct;
    QString out;
    out.reserve(sql.size() + 16);
    QHash<QString, int> numbers;
    int count = 0;
    bool orIgnore = false;
    int firstWord = 0; // words seen at the start of the statement
    std::vector<bool> fromParens; // open parentheses: true for a subquery after FROM or JOIN
    int aliases = 0;
    const qsizetype n = sql.size();
    auto lastWordIs = [&](std::initializer_list<const char16_t *> words) {
        qsizetype e = out.size();
        while (e > 0 && out[e - 1].isSpace()) --e;
        qsizetype b = e;
        while (b > 0 && identChar(out[b - 1])) --b;
        const QStringView w = QStringView(out).mid(b, e - b);
        for (const char16_t *x : words)
            if (w.compare(QStringView(x), Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') { // quoted text or name, '' and "" doubled inside
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            out += QStringView(sql).mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype j = sql.indexOf(u'\n', i);
            if (j < 0) j = n;
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u'?') {
            qsizetype j = i + 1;
            while (j < n && sql[j].isDigit()) ++j;
            if (j > i + 1) { // ?NNN: the value numbered NNN, however often it is used
                const int k = sql.mid(i + 1, j - i - 1).toInt();
                while (names->size() < k) names->append(QString());
                count = std::max(count, k);
                out += u'$' + QString::number(k);
                i = j;
                continue;
            }
            ++count;
            names->append(QString());
            out += u'$' + QString::number(count);
            ++i;
            continue;
        }
        if (c == u':' && i + 1 < n && sql[i + 1] == u':') { // a cast in the server's own text
            out += QStringLiteral("::");
            i += 2;
            continue;
        }
        if (c == u'$' && i + 1 < n && sql[i + 1] == u'$') { // the server's own quoted body, $$…$$
            qsizetype j = sql.indexOf(QStringLiteral("$$"), i + 2);
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if ((c == u':' || c == u'@') && i + 1 < n && identStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && identChar(sql[j])) ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            int k = numbers.value(name, 0);
            if (k == 0) {
                k = ++count;
                numbers.insert(name, k);
                names->append(name);
            }
            out += u'$' + QString::number(k);
            i = j;
            continue;
        }
        if (identStart(c)) {
            qsizetype j = i + 1;
            while (j < n && identChar(sql[j])) ++j;
            const QStringView word = QStringView(sql).mid(i, j - i);
            qsizetype k = j;
            while (k < n && sql[k].isSpace()) ++k;
            const bool call = k < n && sql[k] == u'(';
            ++firstWord;
            if (call && word.compare(u"ifnull", Qt::CaseInsensitive) == 0) {
                out += QStringLiteral("coalesce");
            } else if (call && word.compare(u"char", Qt::CaseInsensitive) == 0) {
                out += QStringLiteral("chr");
            } else if (word.compare(u"LIMIT", Qt::CaseInsensitive) == 0 && QStringView(sql).mid(k).startsWith(u"-1")
                       && (k + 2 >= n || !sql[k + 2].isDigit())) {
                out += word + QStringLiteral(" ALL"); // LIMIT -1: no limit
                j = k + 2;
            } else if (call && word.compare(u"sum", Qt::CaseInsensitive) == 0) {
                out += QStringLiteral("cs_sum"); // integers summed stay integers, as in the file
            } else if (firstWord == 2 && word.compare(u"IMMEDIATE", Qt::CaseInsensitive) == 0
                       && out.trimmed().compare(u"BEGIN", Qt::CaseInsensitive) == 0) {
                // BEGIN IMMEDIATE: the connection takes the writers' lock itself
                while (!out.isEmpty() && out.back().isSpace()) out.chop(1);
            } else if (firstWord == 2 && word.compare(u"OR", Qt::CaseInsensitive) == 0
                       && out.trimmed().compare(u"INSERT", Qt::CaseInsensitive) == 0) {
                qsizetype e = k;
                while (e < n && identChar(sql[e])) ++e;
                if (QStringView(sql).mid(k, e - k).compare(u"IGNORE", Qt::CaseInsensitive) == 0) orIgnore = true;
                j = e; // OR IGNORE dropped here, its meaning added at the end
                while (!out.isEmpty() && out.back().isSpace()) out.chop(1);
            } else {
                out += word;
            }
            i = j;
            continue;
        }
        if (c == u'(') {
            fromParens.push_back(lastWordIs({u"FROM", u"JOIN"}));
        } else if (c == u')' && !fromParens.empty()) {
            const bool subquery = fromParens.back();
            fromParens.pop_back();
            if (subquery) {
                // The server wants a name for every subquery in FROM; the file does not.
                qsizetype k = i + 1;
                while (k < n && sql[k].isSpace()) ++k;
                qsizetype e = k;
                while (e < n && identChar(sql[e])) ++e;
                const QStringView next = QStringView(sql).mid(k, e - k);
                static const char16_t *clauses[] = {u"WHERE", u"GROUP", u"ORDER", u"LIMIT", u"UNION", u"JOIN", u"LEFT",
                                                    u"INNER", u"CROSS", u"ON", u"HAVING", u"EXCEPT", u"INTERSECT",
                                                    u"OFFSET", u"WINDOW", u"RIGHT", u"FULL", u"NATURAL"};
                bool named = !next.isEmpty() && identStart(next.front());
                for (const char16_t *w : clauses)
                    if (next.compare(QStringView(w), Qt::CaseInsensitive) == 0) named = false;
                if (!named) {
                    out += c;
                    out += QStringLiteral(" AS cs_sub") + QString::number(++aliases);
                    ++i;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    if (orIgnore) {
        while (!out.isEmpty() && (out.back().isSpace() || out.back() == u';')) out.chop(1);
        out += QStringLiteral(" ON CONFLICT DO NOTHING");
    }
    return out.toUtf8();
}

int resultCodeOf(pg_result *res)
{
    const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    if (!state) return 0;
    const QByteArray s(state);
    if (s == "55P03") return DbError::LockTimeout;
    if (s == "40P01" || s == "40001" || s == "57014") return SQLITE_BUSY;
    if (s == "53100") return SQLITE_FULL;
    if (s == "25006") return SQLITE_READONLY;
    if (s == "XX001" || s == "XX002") return SQLITE_CORRUPT;
    if (s == "58030") return SQLITE_IOERR;
    if (s.startsWith("23")) return SQLITE_CONSTRAINT;
    return SQLITE_ERROR;
}

namespace {
void quietNotices(void *, const char *) {}
}

Session::~Session()
{
    if (m_conn) PQfinish(m_conn); // the statements it kept go with it
}

namespace {
// The server's error as the engine's: the reason, and that the connection is gone when it is
// (lost is the code to report then: whether the work was saved depends on where it broke).
[[noreturn]] void fail(Session &s, pg_result *res, int lost = DbError::ConnectionLost)
{
    QString text = res ? QString::fromUtf8(PQresultErrorMessage(res)).trimmed() : s.errorText();
    if (text.isEmpty()) text = s.errorText();
    int code = resultCodeOf(res);
    if (PQstatus(s.conn()) != CONNECTION_OK) {
        text = QStringLiteral("与") + s.serverName() + QStringLiteral("的连接已断开：") + text;
        code = lost;
    }
    PQclear(res);
    throw DbError(text, code);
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

Stmt::Stmt(Session &s, const QString &sql) : m_s(s)
{
    if (s.m_conninfo.isEmpty()) throw DbError(QStringLiteral("没有连接数据库服务器"));
    const Session::Translated t = s.translated(sql);
    m_sql = t.sql;
    m_names = t.names;
    m_ddl = t.ddl;
    if (m_sql.trimmed().isEmpty()) throw DbError(QStringLiteral("空的SQL语句"));
    m_values.resize(size_t(m_names.size()));
    m_null.assign(size_t(m_names.size()), true);
}

Stmt::~Stmt()
{
    if (m_res) PQclear(m_res);
}

int Stmt::parameterIndex(const QString &name) const
{
    const int i = int(m_names.indexOf(name));
    return i < 0 ? 0 : i + 1;
}

void Stmt::bindNull(int index)
{
    if (index < 1 || index > int(m_values.size())) return;
    m_null[size_t(index - 1)] = true;
}

void Stmt::bindText(int index, const QByteArray &utf8)
{
    if (index < 1 || index > int(m_values.size())) return;
    // The server's text holds no zero character: refused rather than cut short there.
    if (utf8.contains('\0')) throw DbError(QStringLiteral("文字中含有数据库服务器不能保存的空字符"), SQLITE_CONSTRAINT);
    m_values[size_t(index - 1)] = utf8;
    m_null[size_t(index - 1)] = false;
}

void Stmt::reset()
{
    if (m_res) PQclear(m_res);
    m_res = nullptr;
    m_ran = false;
    m_row = -1;
    m_rows = 0;
}

pg_result *Stmt::send()
{
    std::vector<const char *> values(m_values.size());
    for (size_t i = 0; i < m_values.size(); ++i) values[i] = m_null[i] ? nullptr : m_values[i].constData();
    // A statement the server keeps runs by its name: parsed and planned there once per connection.
    pg_result *refused = nullptr;
    const QByteArray name = m_s.kept(m_sql, &refused);
    if (refused) return refused;
    return name.isEmpty()
        ? PQexecParams(m_s.m_conn, m_sql.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0)
        : PQexecPrepared(m_s.m_conn, name.constData(), int(values.size()), values.data(), nullptr, nullptr, 0);
}

void Stmt::run()
{
    m_s.ready();
    // Outside a transaction a statement that only reads (or begins one) is sent once more on a
    // new connection when the old one turns out lost; nothing was written by it.
    const bool idle = PQtransactionStatus(m_s.m_conn) == PQTRANS_IDLE;
    const bool repeatable = startsWithWord(m_sql, {"BEGIN", "SELECT", "VALUES", "SET", "SHOW"});
    m_res = send();
    m_ran = true;
    auto failed = [&] {
        const ExecStatusType st = PQresultStatus(m_res);
        return st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK;
    };
    if (failed() && idle && repeatable && PQstatus(m_s.m_conn) != CONNECTION_OK) {
        PQclear(m_res);
        m_res = nullptr;
        m_s.reconnect();
        m_res = send();
    }
    const ExecStatusType st = PQresultStatus(m_res);
    if (st == PGRES_TUPLES_OK) {
        m_rows = PQntuples(m_res);
        m_s.m_changes = 0;
        return;
    }
    if (st == PGRES_COMMAND_OK) {
        m_rows = 0;
        m_s.m_changes = std::atoi(PQcmdTuples(m_res));
        if (m_ddl) m_s.forgetKept();
        return;
    }
    // Lost inside a transaction before its end: nothing of it was saved (the server takes back
    // what a broken session began). Lost while committing, or while a change made on its own
    // was running: the server may have kept it.
    const bool commit = startsWithWord(m_sql, {"COMMIT", "END"});
    const int lost = commit || (idle && !repeatable) ? DbError::ConnectionLostInDoubt : DbError::ConnectionLost;
    pg_result *res = std::exchange(m_res, nullptr);
    fail(m_s, res, lost);
}

bool Stmt::step()
{
    if (!m_ran) run();
    if (m_row + 1 < m_rows) {
        ++m_row;
        return true;
    }
    m_row = m_rows;
    return false;
}

int Stmt::columnCount() const
{
    if (!m_ran) const_cast<Stmt *>(this)->run();
    return m_res ? PQnfields(m_res) : 0;
}

QString Stmt::columnName(int col) const { return m_res ? QString::fromUtf8(PQfname(m_res, col)) : QString(); }

namespace {
// Type numbers of the server's built-in types.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;
}

Stmt::Declared Stmt::declared(int col) const
{
    if (!m_res) return Declared::Unknown;
    if (PQftable(m_res, col) == InvalidOid) return Declared::Unknown; // an expression
    switch (PQftype(m_res, col)) {
    case kInt8: return Declared::Decimal; // decimals are bigint counts of ten-thousandths
    case kInt2:
    case kInt4: return Declared::Int;     // ids
    default: return Declared::Text;
    }
}

CellType Stmt::type(int col) const
{
    if (!m_res || m_row < 0 || m_row >= m_rows || PQgetisnull(m_res, m_row, col)) return CellType::Null;
    switch (PQftype(m_res, col)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kBool: return CellType::Integer;
    case kNumeric: // a sum of integers is a whole numeric: an integer, as the file engine gives it
        return std::strchr(PQgetvalue(m_res, m_row, col), '.') ? CellType::Float : CellType::Integer;
    case kFloat4:
    case kFloat8: return CellType::Float;
    default: return CellType::Text;
    }
}

const char *Stmt::bytes(int col) const
{
    if (!m_res || m_row < 0 || m_row >= m_rows) return "";
    return PQgetvalue(m_res, m_row, col);
}

int Stmt::length(int col) const
{
    if (!m_res || m_row < 0 || m_row >= m_rows) return 0;
    return PQgetlength(m_res, m_row, col);
}

int64_t Stmt::integer(int col) const
{
    if (type(col) == CellType::Null) return 0;
    const char *v = PQgetvalue(m_res, m_row, col);
    if (PQftype(m_res, col) == kBool) return v[0] == 't' ? 1 : 0;
    return std::strtoll(v, nullptr, 10); // a real is cut toward zero, as the file engine does
}

} // namespace pgengine
