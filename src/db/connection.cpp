#include "connection.h"
#include "password.h"
#include "pgengine.h"
#include "schema.h"
#include "decimal.h"
#include "pinyin.h"
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <optional>
#include <sqlite3.h>
#include <cstring>

namespace {
QString engineText(sqlite3 *db) { return QString::fromUtf8(sqlite3_errmsg(db)); }
// The engine's error with its result code, so that the operator can be told what it means.
DbError engineError(sqlite3 *db) { return DbError(engineText(db), db ? sqlite3_extended_errcode(db) : 0); }

// The system's wording of the errors an operator can meet, by the engine's primary result code.
QString operatorTextForCode(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("数据库正被其他程序使用（已锁定），本次操作没有保存。请稍后重试；如一直如此，请关闭其他使用该数据库的程序。");
    case SQLITE_FULL:
        return QStringLiteral("磁盘空间已满，本次操作没有保存。请清理磁盘空间后重试。");
    case SQLITE_READONLY:
        return QStringLiteral("数据库文件只读，不能写入，本次操作没有保存。请检查文件及所在文件夹的写入权限。");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("数据库文件已损坏，本次操作没有保存。请退出软件，从“数据备份库”恢复最近的备份。");
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return QStringLiteral("读写数据库文件出错（磁盘已满、文件过大或磁盘故障），本次操作没有保存。请检查磁盘后重试。");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("要保存的数据与已有的记录重复（单号或名称已存在），本次操作没有保存。请重新查询后再试。");
    default: return {};
    }
}
}

namespace {
// What the engine's text says went wrong with a connection to a server (the client library's and
// the server's own English).
enum class ConnectionFault { None, Login, NoUser, NoDatabase, NotAllowed, NotRunning, NoHost, NoAnswer, NoNetwork, Starting, Full, Lost };

ConnectionFault connectionFaultOf(const QString &text)
{
    const auto has = [&](std::initializer_list<const char *> parts) {
        for (const char *p : parts)
            if (text.contains(QLatin1String(p), Qt::CaseInsensitive)) return true;
        return false;
    };
    if (has({"password authentication failed", "no password supplied", "password is required", "authentication failed for user"}))
        return ConnectionFault::Login;
    if (text.contains(QLatin1String("role \""), Qt::CaseInsensitive) && has({"does not exist"})) return ConnectionFault::NoUser;
    if (text.contains(QLatin1String("database \""), Qt::CaseInsensitive) && has({"does not exist"})) return ConnectionFault::NoDatabase;
    if (has({"no pg_hba.conf entry", "pg_hba.conf rejects"})) return ConnectionFault::NotAllowed;
    if (has({"too many connections", "remaining connection slots are reserved"})) return ConnectionFault::Full;
    if (has({"the database system is starting up", "the database system is shutting down", "the database system is in recovery mode",
             "not yet accepting connections"}))
        return ConnectionFault::Starting;
    if (has({"server closed the connection unexpectedly", "no connection to the server", "terminating connection",
             "connection to server was lost", "could not receive data from server", "could not send data to server",
             "connection reset by peer", "broken pipe", "ssl syscall error", "eof detected"}))
        return ConnectionFault::Lost;
    if (has({"connection refused", "no such file or directory"})) return ConnectionFault::NotRunning;
    if (has({"could not translate host name", "name or service not known", "temporary failure in name resolution"}))
        return ConnectionFault::NoHost;
    if (has({"timeout expired", "timed out"})) return ConnectionFault::NoAnswer;
    if (has({"no route to host", "network is unreachable"})) return ConnectionFault::NoNetwork;
    return ConnectionFault::None;
}
}

QString DbError::connectionAdvice(const QString &engineText)
{
    switch (connectionFaultOf(engineText)) {
    case ConnectionFault::Login: return QStringLiteral("用户名或密码不正确：请检查连接设置中的用户名和密码。");
    case ConnectionFault::NoUser: return QStringLiteral("服务器上没有这个用户：请检查连接设置中的用户名。");
    case ConnectionFault::NoDatabase: return QStringLiteral("服务器上没有这个数据库：请检查连接设置中的数据库名。");
    case ConnectionFault::NotAllowed:
        return QStringLiteral("服务器不接受本机的连接：请服务器管理员在服务器的访问设置（pg_hba.conf）中允许本机。");
    case ConnectionFault::NotRunning:
        return QStringLiteral("这个地址和端口上没有运行中的数据库服务器：请检查服务器是否已经开启，以及连接设置中的地址和端口。");
    case ConnectionFault::NoHost: return QStringLiteral("找不到服务器地址：请检查连接设置中的服务器地址，以及本机的网络。");
    case ConnectionFault::NoAnswer:
        return QStringLiteral("服务器在规定时间内没有应答：请检查网络是否连通、服务器是否正常运行，以及连接设置中的地址和端口。");
    case ConnectionFault::NoNetwork: return QStringLiteral("网络不通：请检查本机的网线或无线网络，以及连接设置中的服务器地址。");
    case ConnectionFault::Starting: return QStringLiteral("数据库服务器正在启动或关闭：请稍候片刻再试。");
    case ConnectionFault::Full: return QStringLiteral("数据库服务器的连接数已满：请关闭不用的收银台，或请管理员调大服务器允许的连接数。");
    case ConnectionFault::Lost: return QStringLiteral("请检查网络是否连通、数据库服务器是否正常运行。");
    case ConnectionFault::None: break;
    }
    return QStringLiteral("请检查数据库服务器是否已经开启、网络是否连通，以及连接设置中的地址、端口、用户名和密码。");
}

QString DbError::operatorText() const
{
    switch (m_code) {
    case FileGone: return Connection::fileGoneText();
    case HeldBack: return {}; // its own text says it all
    case LockTimeout:
        return QStringLiteral("所需的商品（或会员、单据）正被另一收银台使用，本次操作没有保存。请稍后重试。");
    case ConnectionLost:
        return QStringLiteral("与数据库服务器的连接中断，本次操作没有保存，连接恢复后可以重做。") + connectionAdvice(m_text);
    case ConnectionLostInDoubt:
        return QStringLiteral("与数据库服务器的连接在保存时中断，无法确定本次操作是否已经保存：连接恢复后请先查询核对，再决定是否重做。")
            + connectionAdvice(m_text);
    case ServerUnreachable: return QStringLiteral("连接不上数据库服务器，本次操作没有保存。") + connectionAdvice(m_text);
    default: return operatorTextForCode(m_code);
    }
}

QString DbError::operatorTextOf(const QString &text)
{
    if (text.isEmpty()) return {};
    if (text.contains(QLatin1String("constraint failed"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("duplicate key value"), Qt::CaseInsensitive))
        return operatorTextForCode(SQLITE_CONSTRAINT);
    for (int code : {SQLITE_BUSY, SQLITE_LOCKED, SQLITE_FULL, SQLITE_READONLY, SQLITE_CORRUPT, SQLITE_NOTADB,
                     SQLITE_IOERR, SQLITE_CANTOPEN}) {
        // The engine's own wording of each code ("database is locked", "database or disk is full", ...).
        const QString standard = QString::fromUtf8(sqlite3_errstr(code));
        if (text.startsWith(standard, Qt::CaseInsensitive)) return operatorTextForCode(code);
    }
    if (connectionFaultOf(text) != ConnectionFault::None)
        return QStringLiteral("与数据库服务器的连接出错。") + connectionAdvice(text);
    return {};
}

QString DbError::shownText(const QString &operatorText, const QString &engineText)
{
    if (operatorText.isEmpty()) return engineText;
    return operatorText + QStringLiteral("\n\n") + detailMarker() + engineText;
}

QString Connection::readOnlyText() { return QStringLiteral("数据库文件只读，不能写入"); }
QString Connection::newerVersionText() { return QStringLiteral("数据库由较新版本的软件创建，请升级本软件"); }

Statement::Statement(sqlite3 *db, const QString &sql) : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK) {
        const DbError err = engineError(db);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw err;
    }
    if (!m_stmt) throw DbError(QStringLiteral("空的SQL语句"));
}

Statement::Statement(pgengine::Session &server, const QString &sql)
    : m_server(new pgengine::Stmt(server, sql)) {}

Statement::~Statement()
{
    if (m_stmt && m_cache && m_cache->m_db == m_db) m_cache->keepPrepared(m_sql, m_stmt);
    else sqlite3_finalize(m_stmt);
}

sqlite3_stmt *Connection::takePrepared(const QString &sql)
{
    // Taken out while in use, so that a statement nested in another of the same text gets its own.
    return m_prepared.take(sql);
}

void Connection::keepPrepared(const QString &sql, sqlite3_stmt *st)
{
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (m_prepared.size() >= 128 || m_prepared.contains(sql)) sqlite3_finalize(st);
    else m_prepared.insert(sql, st);
}

void Connection::dropPrepared()
{
    for (sqlite3_stmt *st : std::as_const(m_prepared)) sqlite3_finalize(st);
    m_prepared.clear();
}

int Statement::columnCount() const { return m_server ? m_server->columnCount() : sqlite3_column_count(m_stmt); }

QString Statement::columnName(int col) const
{
    return m_server ? m_server->columnName(col) : QString::fromUtf8(sqlite3_column_name(m_stmt, col));
}

Statement::Declared Statement::declared(int col) const
{
    if (m_server) {
        switch (m_server->declared(col)) {
        case pgengine::Stmt::Declared::Decimal: return Declared::Decimal;
        case pgengine::Stmt::Declared::Int: return Declared::Int;
        case pgengine::Stmt::Declared::Text: return Declared::Text;
        case pgengine::Stmt::Declared::Unknown: return Declared::Unknown;
        }
    }
    const char *decl = sqlite3_column_decltype(m_stmt, col);
    if (!decl) return Declared::Unknown;
    const QByteArray d = QByteArray(decl).toUpper();
    if (d == schema::DecimalType) return Declared::Decimal;
    if (d.contains("INT")) return Declared::Int;
    return Declared::Text;
}

Statement::Cell Statement::cell(int col) const
{
    if (m_server) {
        switch (m_server->type(col)) {
        case pgengine::CellType::Integer: return Cell::Integer;
        case pgengine::CellType::Float: return Cell::Float;
        case pgengine::CellType::Text: return Cell::Text;
        case pgengine::CellType::Null: return Cell::Null;
        }
    }
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER: return Cell::Integer;
    case SQLITE_FLOAT: return Cell::Float;
    case SQLITE_NULL: return Cell::Null;
    default: return Cell::Text;
    }
}

const char *Statement::bytes(int col, int *length) const
{
    if (m_server) {
        *length = m_server->length(col);
        return m_server->bytes(col);
    }
    const char *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    *length = sqlite3_column_bytes(m_stmt, col);
    return p ? p : "";
}

void Statement::bindAt(int index, const QVariant &v)
{
    if (m_server) {
        if (!v.isValid() || v.isNull()) {
            m_server->bindNull(index);
        } else if (v.metaType() == QMetaType::fromType<Decimal>()) {
            m_server->bindText(index, QByteArray::number(qlonglong(v.value<Decimal>().raw())));
        } else if (v.metaType().id() == QMetaType::Bool) {
            m_server->bindText(index, v.toBool() ? "1" : "0");
        } else if (v.metaType().id() == QMetaType::QDate) {
            m_server->bindText(index, v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8());
        } else {
            m_server->bindText(index, v.toString().toUtf8());
        }
        return;
    }
    int rc;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else if (v.metaType() == QMetaType::fromType<Decimal>()) {
        rc = sqlite3_bind_int64(m_stmt, index, v.value<Decimal>().raw());
    } else {
        switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
            break;
        default: {
            const QByteArray t = v.metaType().id() == QMetaType::QDate
                ? v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8()
                : v.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK) throw engineError(m_db);
}

void Statement::bind(const Bindings &values)
{
    int positional = 0;
    for (const Binding &b : values) {
        int idx;
        if (b.name.isEmpty()) {
            idx = ++positional;
        } else if (m_server) {
            idx = m_server->parameterIndex(b.name.startsWith(u':') ? b.name.mid(1) : b.name);
            if (idx == 0) continue;
        } else {
            QByteArray n = b.name.toUtf8();
            if (!n.startsWith(':')) n.prepend(':');
            idx = sqlite3_bind_parameter_index(m_stmt, n.constData());
            if (idx == 0) continue; // a value the text does not use
        }
        bindAt(idx, b.value);
    }
}

void Statement::reset()
{
    if (m_server) m_server->reset();
    else sqlite3_reset(m_stmt);
}

void Statement::run(const Bindings &values)
{
    reset();
    bind(values);
    while (step()) {}
}

bool Statement::isNull(int col) const { return cell(col) == Cell::Null; }

QString Statement::text(int col) const
{
    if (m_server) return QString::fromUtf8(m_server->bytes(col), m_server->length(col));
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col)),
                             sqlite3_column_bytes(m_stmt, col));
}

Decimal Statement::dec(int col) const
{
    switch (cell(col)) {
    case Cell::Integer: return Decimal::fromRaw(integer(col));
    case Cell::Null: return {};
    default: return Decimal::parseOr(text(col)); // a real or text written by another program, exact through its text
    }
}

qint64 Statement::integer(int col) const
{
    return m_server ? m_server->integer(col) : sqlite3_column_int64(m_stmt, col);
}

QDate Statement::date(int col) const { return QDate::fromString(text(col), QStringLiteral("yyyy-MM-dd")); }

QVariant Statement::value(int col) const
{
    switch (cell(col)) {
    case Cell::Integer: return QVariant::fromValue<qlonglong>(integer(col));
    case Cell::Null: return {};
    default: return text(col);
    }
}

bool Statement::step()
{
    if (m_server) {
        if (m_server->step()) return true;
        finished();
        return false;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) throw engineError(m_db);
    finished();
    return false;
}

void Statement::finished()
{
    if (!m_conn) return;
    const int changed = m_server ? m_conn->m_server->changes() : sqlite3_changes(m_db);
    if (!m_initials.isEmpty() && changed > 0) m_conn->fillInitials(m_initials);
    m_conn->m_changes = changed;
}

Connection::~Connection()
{
    dropPrepared();
    if (m_db) sqlite3_close_v2(m_db);
}

Connection::OpenFault Connection::checkFile(const QString &path, QString *error)
{
    auto fail = [&](OpenFault f, const QString &why) {
        if (error) *error = why;
        return f;
    };
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) return fail(OpenFault::Missing, QStringLiteral("文件不存在"));
    // The write-ahead log lives beside the file: a folder that cannot be written is as bad.
    if (!fi.isWritable() || !QFileInfo(fi.absolutePath()).isWritable()) return fail(OpenFault::ReadOnly, readOnlyText());
    return OpenFault::None;
}

namespace {
// What an engine error met while opening says about the file.
Connection::OpenFault faultOf(const DbError &e)
{
    switch (e.code() & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Connection::OpenFault::Busy;
    case SQLITE_CORRUPT: return Connection::OpenFault::Damaged;
    case SQLITE_NOTADB: return Connection::OpenFault::NotOurs;
    case SQLITE_READONLY: return Connection::OpenFault::ReadOnly;
    default: return Connection::OpenFault::Failed;
    }
}
}

bool Connection::isConnectionString(const QString &text)
{
    return text.contains(u'=') || text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"));
}

QString Connection::serverName(const QString &connectionString) { return pgengine::Session::serverNameOf(connectionString); }

bool Connection::open(const QString &path, QString *error, bool verify)
{
    if (isConnectionString(path)) {
        close();
        m_path = path;
        m_fault = OpenFault::None;
        return openServer(path, error);
    }
    auto fail = [&](OpenFault f, const QString &why) {
        // Statements kept while the file was examined belong to the handle closed here.
        dropPrepared();
        if (m_db) sqlite3_close_v2(m_db);
        m_db = nullptr;
        m_fault = f;
        if (error) *error = why;
        return false;
    };
    close();
    m_path = path;
    m_fault = OpenFault::None;
    QString why;
    if (const OpenFault f = checkFile(path, &why); f != OpenFault::None) return fail(f, why);
    {
        // The engine's header, read without the engine: anything else is not a database at all.
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return fail(OpenFault::ReadOnly, readOnlyText());
        const QByteArray head = f.read(100);
        static const QByteArray magic("SQLite format 3\0", 16);
        if (head.isEmpty()) return fail(OpenFault::Damaged, QStringLiteral("文件为空"));
        if (!head.startsWith(magic)) return fail(OpenFault::NotOurs, QStringLiteral("不是数据库文件"));
        if (head.size() < 100) return fail(OpenFault::Damaged, QStringLiteral("文件不完整"));
    }
    const QByteArray p = path.toUtf8();
    if (sqlite3_open_v2(p.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK)
        return fail(OpenFault::Failed, m_db ? engineText(m_db) : QStringLiteral("无法打开"));
    // The file itself, so that a write notices when another file stands at the path.
    m_identity = files::identity(path);
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 3000);
    try {
        // Everything up to the upgrade only reads: a refused file is left as it was.
        const int appId = scalar(QStringLiteral("PRAGMA application_id")).toInt();
        const int version = scalar(QStringLiteral("PRAGMA user_version")).toInt();
        QSet<QString> present;
        {
            Statement st = prepare(QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type='table'"));
            while (st.step()) present.insert(st.text(0));
        }
        // A file without the marks (application id, version) is taken for a first-version
        // database of this program only when it has every table that version had.
        bool firstTables = true;
        for (const schema::Table &t : schema::tables())
            if (t.since == 1 && !present.contains(QString::fromLatin1(t.name).toLower())) firstTables = false;
        if (appId != schema::ApplicationId && !(appId == 0 && firstTables))
            return fail(OpenFault::NotOurs, QStringLiteral("不是本软件的数据库文件"));
        if (version > schema::Version) return fail(OpenFault::Newer, newerVersionText());
        const int from = std::max(version, 1);
        // What the file's version had must be there; what later versions added is added below.
        for (const schema::Table &t : schema::tables()) {
            if (t.since > from) continue;
            const QString name = QString::fromLatin1(t.name);
            if (!present.contains(name.toLower())) return fail(OpenFault::Damaged, QStringLiteral("缺少数据表 ") + name);
            QSet<QString> columns;
            Statement st = prepare(QStringLiteral("SELECT lower(name) FROM pragma_table_info(?)"), params(name));
            while (st.step()) columns.insert(st.text(0));
            for (const schema::Column &c : t.columns)
                if (c.since <= from && !columns.contains(QString::fromLatin1(c.name).toLower()))
                    return fail(OpenFault::Damaged, QStringLiteral("缺少字段 ") + name + u'.' + QLatin1String(c.name));
        }
        if (verify) {
            const QVariant check = scalar(QStringLiteral("PRAGMA quick_check"));
            if (check.toString() != QStringLiteral("ok")) return fail(OpenFault::Damaged, check.toString());
        } else {
            // A page or so per table: what the whole check would find first, in no time.
            for (const QString &name : std::as_const(present)) {
                QString quoted = name;
                Statement st = prepare(QStringLiteral("SELECT 1 FROM \"%1\" LIMIT 1").arg(quoted.replace(u'"', QStringLiteral("\"\""))));
                st.step();
            }
        }
        if (sqlite3_db_readonly(m_db, "main") == 1) return fail(OpenFault::ReadOnly, readOnlyText());
        // Accepted. A database of an older version is brought up to date, all of it or nothing.
        if (version < schema::Version || appId != schema::ApplicationId) {
            Transaction t(*this);
            if (appId != schema::ApplicationId)
                exec(QStringLiteral("PRAGMA application_id = %1").arg(schema::ApplicationId));
            upgrade(from);
            t.commit();
        }
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA synchronous=FULL"));
        exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    } catch (const DbError &e) {
        return fail(faultOf(e), e.text());
    }
    fillAllInitials();
    return true;
}

void Connection::upgrade(int from)
{
    for (const QString &sql : schema::upgradeStatements(from, isServer() ? schema::Engine::Server : schema::Engine::File)) {
        // A unique index the stored rows already break (a number repeated before it existed)
        // is left out, with nothing else; the plain index of the column stays.
        if (sql.startsWith(QLatin1String("CREATE UNIQUE INDEX"))) {
            try {
                Transaction unique(*this);
                exec(sql);
                unique.commit();
            } catch (const DbError &) {
            }
            continue;
        }
        exec(sql);
    }
}

namespace {
struct Named {
    const char *table, *name;
};
// The tables whose rows carry the pinyin initials pym of a name.
constexpr Named kInitials[] = {{"sp", "ppgg"}, {"kh", "mc"}, {"zp", "ppgg"}};

// The table among sp, kh and zp whose names a statement writes (an insert, an update setting the
// name or the code), or which it searches by initials (a query reading pym).
QString initialsTableOf(const QString &sql)
{
    qsizetype b = 0;
    while (b < sql.size() && sql[b].isSpace()) ++b;
    if (b >= sql.size()) return {};
    const QChar first = sql[b].toUpper();
    if (first == u'I') {
        static const QRegularExpression inserts(QStringLiteral("^\\s*INSERT\\s+(?:OR\\s+\\w+\\s+)?INTO\\s+(sp|kh|zp)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
        if (const QRegularExpressionMatch m = inserts.match(sql); m.hasMatch()) return m.captured(1).toLower();
    } else if (first == u'U') {
        // A stock or points update leaves the names alone.
        static const QRegularExpression updates(QStringLiteral("^\\s*UPDATE\\s+(sp|kh|zp)\\s+SET\\s(.*?)(?:\\sWHERE\\s.*)?$"),
                                                QRegularExpression::CaseInsensitiveOption
                                                    | QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression names(QStringLiteral("\\b(?:pym|ppgg|mc)\\b"), QRegularExpression::CaseInsensitiveOption);
        if (const QRegularExpressionMatch m = updates.match(sql); m.hasMatch() && names.match(m.captured(2)).hasMatch())
            return m.captured(1).toLower();
    } else if (first == u'S' && sql.contains(QLatin1String("pym"), Qt::CaseInsensitive)) {
        static const QRegularExpression reads(QStringLiteral("\\b(?:FROM|JOIN)\\s+(sp|kh|zp)\\b"), QRegularExpression::CaseInsensitiveOption);
        if (const QRegularExpressionMatch m = reads.match(sql); m.hasMatch()) return m.captured(1).toLower();
    }
    return {};
}
}

void Connection::fillInitials(const QString &table)
{
    if (m_filling) return;
    m_filling = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_filling};
    const char *name = nullptr;
    for (const Named &n : kInitials)
        if (table == QLatin1String(n.table)) name = n.name;
    if (!name) return;
    // Written by a tool, by a dialog or a posting (the table's triggers left pym null): the
    // initials of the name. A code filled in where it was null is left as it is by the triggers.
    std::vector<std::pair<qint64, QString>> stale;
    {
        Statement st = prepare(QStringLiteral("SELECT id, %1 FROM %2 WHERE pym IS NULL").arg(QLatin1String(name), table));
        while (st.step()) stale.emplace_back(st.integer(0), st.text(1));
    }
    if (stale.empty()) return;
    // One transaction of its own, a savepoint in a posting's, or part of a transaction its
    // caller began by hand.
    std::optional<Transaction> t;
    if (m_depth > 0 || !inTransaction()) t.emplace(*this);
    const QString update = QStringLiteral("UPDATE %1 SET pym = ? WHERE id = ? AND pym IS NULL").arg(table);
    for (const auto &[id, text] : stale) exec(update, params(pinyin::initials(text), id));
    if (t) t->commit();
}

void Connection::fillAllInitials()
{
    // Rows written while the program was away; a database another till or tool holds busy just
    // now gets them at the next write or search.
    for (const Named &n : kInitials) {
        try {
            fillInitials(QLatin1String(n.table));
        } catch (const DbError &) {
        }
    }
}

bool Connection::fileGone() const
{
    if (!m_db || !m_identity) return false;
    return files::identity(m_path) != m_identity;
}

QString Connection::fileGoneText()
{
    return QStringLiteral("数据库文件已被删除、移走或替换，本次操作没有保存。\n"
                          "打开的数据仍可另存为一个文件；关闭本软件之前请先另存，否则这些数据将会丢失。");
}

void Connection::refuseWhenFileGone()
{
    if (!fileGone()) return;
    for (auto &fn : m_goneListeners) fn(Gone::Refused);
    throw DbError(QStringLiteral("数据库文件不在原处：") + m_path, DbError::FileGone);
}

void Connection::close()
{
    m_depth = 0;
    if (!isOpen()) return;
    // The last moment the data of a file that is gone can be saved.
    const bool gone = fileGone();
    if (gone)
        for (auto &fn : m_goneListeners) fn(Gone::Closing);
    for (auto &fn : m_closeListeners) fn();
    dropPrepared();
    if (gone) {
        // The engine leaves the log of a moved file unapplied and in place, where it would be
        // replayed into whatever file stands at the path next (pages of another database). The
        // log goes into the file it belongs to (a file moved away is then whole) and is emptied.
        execRaw("ROLLBACK");
        execRaw("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_server.reset();
}

void Connection::reopen()
{
    if (isOpen()) return;
    QString why;
    if (m_path.isEmpty() || !open(m_path, &why, false)) throw DbError(QStringLiteral("无法打开数据库：") + why);
}

sqlite3 *Connection::handle()
{
    reopen();
    if (!m_db) throw DbError(QStringLiteral("服务器上的数据库没有文件句柄"));
    return m_db;
}

void Connection::checkInjectedFailure(const QString &sql)
{
    if (m_counting) {
        m_counted << sql;
        if (m_failOrdinal == m_counted.size()) throw DbError(QStringLiteral("模拟的数据库故障"));
    }
    if (!m_failFragment.isEmpty() && sql.contains(m_failFragment, Qt::CaseInsensitive)) {
        m_failFragment.clear();
        throw DbError(QStringLiteral("模拟的数据库故障"));
    }
}

namespace {
// A statement that begins a transaction or changes rows on its own.
bool startsWriting(const QString &sql)
{
    qsizetype b = 0;
    while (b < sql.size() && sql[b].isSpace()) ++b;
    for (const char *word : {"BEGIN", "INSERT", "UPDATE", "DELETE", "REPLACE"})
        if (QStringView(sql).mid(b).startsWith(QLatin1String(word), Qt::CaseInsensitive)) return true;
    return false;
}
}

Statement Connection::prepare(const QString &sql, const Bindings &values)
{
    checkInjectedFailure(sql);
    if (!m_heldBack.isEmpty() && m_depth == 0 && startsWriting(sql)) throw DbError(m_heldBack, DbError::HeldBack);
    reopen();
    // Nothing is written into a file that is no longer where the program will look for it.
    if (m_db && m_depth == 0 && startsWriting(sql)) refuseWhenFileGone();
    // A transaction whose connection broke is over: its next statement fails as the one that
    // met the loss did, rather than run on a new connection outside any transaction.
    if (m_server && m_depth > 0 && !m_server->inTransaction())
        throw DbError(QStringLiteral("与") + serverName(m_path) + QStringLiteral("的连接已断开"), DbError::ConnectionLost);
    // A search by initials finds rows written since by tools or other tills; names written
    // here get their initials right after the statement.
    QString initials = m_filling ? QString() : initialsTableOf(sql);
    if (!initials.isEmpty() && !sql.trimmed().startsWith(u'I', Qt::CaseInsensitive)
        && !sql.trimmed().startsWith(u'U', Qt::CaseInsensitive)) {
        fillInitials(initials);
        initials.clear();
    }
    if (m_server) {
        Statement st(*m_server, sql);
        st.m_conn = this;
        st.m_initials = initials;
        st.bind(values);
        return st;
    }
    sqlite3_stmt *kept = takePrepared(sql);
    Statement st = kept ? Statement(m_db, kept) : Statement(m_db, sql);
    st.m_cache = this;
    st.m_sql = sql;
    st.m_conn = this;
    st.m_initials = initials;
    st.bind(values);
    return st;
}

int Connection::exec(const QString &sql, const Bindings &values)
{
    Statement st = prepare(sql, values);
    while (st.step()) {}
    return m_changes;
}

bool Connection::exists(const QString &sql, const Bindings &values)
{
    Statement st = prepare(sql, values);
    return st.step();
}

QVariant Connection::scalar(const QString &sql, const Bindings &values)
{
    Statement st = prepare(sql, values);
    if (!st.step() || st.columnCount() < 1) return {};
    return st.value(0);
}

qint64 Connection::lastInsertId()
{
    reopen();
    // The server: the id the last insert of this connection drew from its table's sequence.
    if (m_server) return scalar(QStringLiteral("SELECT lastval()")).toLongLong();
    return sqlite3_last_insert_rowid(m_db);
}

int Connection::changes()
{
    reopen();
    return m_changes;
}

bool Connection::inTransaction() const
{
    if (m_server) return m_server->inTransaction();
    return m_db && !sqlite3_get_autocommit(m_db);
}

void Connection::lockKey(const QString &key)
{
    if (m_depth == 0) throw DbError(QStringLiteral("锁定须在事务之内"));
    if (!m_server) return;
    // The key as a 64-bit number (FNV-1a over its UTF-8 bytes), the same in every till.
    quint64 h = 14695981039346656037ull;
    for (const char ch : key.toUtf8()) h = (h ^ quint8(ch)) * 1099511628211ull;
    exec(QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS bigint))"), params(qint64(h)));
}

void Connection::execRaw(const char *sql)
{
    // Taking back after a failure: the engine may already have rolled back on its own (a full
    // disk), so an error here changes nothing.
    if (m_db) sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (m_server) m_server->execQuiet(sql);
}

namespace {
QString savepointName(int level) { return QStringLiteral("cs_sp") + QString::number(level); }
}

Connection::Transaction::Transaction(Connection &c) : m_c(c), m_level(c.m_depth)
{
    if (m_level == 0) {
        if (c.inTransaction()) throw DbError(QStringLiteral("事务不可嵌套"));
        // The file is held whole from here; on a server each posting locks the rows it changes
        // (lockRows), so tills selling different goods post side by side.
        c.exec(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        c.exec(QStringLiteral("SAVEPOINT ") + savepointName(m_level));
    }
    ++c.m_depth;
}

Connection::Transaction::~Transaction()
{
    if (m_done) return;
    --m_c.m_depth;
    m_c.m_locked.clear(); // a savepoint taken back gives up the row locks taken inside it
    if (!m_c.isOpen() || !m_c.inTransaction()) {
        m_c.m_depth = 0; // the engine ended the transaction itself, or the connection closed
        return;
    }
    if (m_level == 0) {
        m_c.execRaw("ROLLBACK");
    } else {
        const QByteArray name = savepointName(m_level).toLatin1();
        m_c.execRaw(QByteArray("ROLLBACK TO " + name).constData());
        m_c.execRaw(QByteArray("RELEASE " + name).constData());
    }
}

void Connection::Transaction::commit()
{
    if (m_done) return;
    if (m_c.m_depth != m_level + 1) throw DbError(QStringLiteral("内层事务尚未结束"));
    m_c.exec(m_level == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + savepointName(m_level));
    if (m_level == 0) m_c.m_locked.clear();
    m_done = true;
    --m_c.m_depth;
}

void Connection::lockRows(const QString &table, const QString &keyColumn, const QVariantList &keys)
{
    reopen();
    // Outside a transaction there is nothing to hold a lock for (each statement stands alone).
    if (!m_server || keys.isEmpty() || m_depth == 0) return;
    // One statement for all the keys, as an array literal; the rows are locked in the order the
    // statement returns them.
    bool integers = true;
    for (const QVariant &k : keys) {
        const int type = k.typeId();
        if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::UInt && type != QMetaType::ULongLong)
            integers = false;
    }
    QStringList items;
    items.reserve(keys.size());
    for (const QVariant &k : keys) {
        if (integers) {
            items << QString::number(k.toLongLong());
        } else {
            QString t = k.toString();
            t.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
            items << u'"' + t + u'"';
        }
    }
    items.removeDuplicates();
    const QString prefix = table + u'.' + keyColumn + u'=';
    items.removeIf([&](const QString &k) { return m_locked.contains(prefix + k); });
    if (items.isEmpty()) return;
    exec(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ANY(CAST(? AS %3)) ORDER BY %2, id FOR UPDATE")
             .arg(table, keyColumn, integers ? QStringLiteral("bigint[]") : QStringLiteral("citext[]")),
         params(u'{' + items.join(u',') + u'}'));
    for (const QString &k : items) m_locked.insert(prefix + k);
}

bool Connection::retryAfter(const DbError &e, int attempt)
{
    // A deadlock or serialisation conflict is reported as the engine's busy code, a lock waited
    // for too long as its own kind of busy; only the server fails a posting for either.
    if (!m_server || (e.code() & 0xff) != SQLITE_BUSY) return false;
    if (attempt >= (e.code() == DbError::LockTimeout ? LockedAttempts : PostingAttempts)) return false;
    // A short pause, longer each time and not the same for two tills, before running again.
    QThread::usleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(2000, 10000) * attempt));
    return true;
}

namespace {
// The first rows of a new database, on either engine: the shop, the administrator with every
// permission, the walk-in level and the walk-in customer.
void insertFirstRows(const std::function<void(const QString &, const Bindings &)> &run)
{
    run(QStringLiteral("INSERT INTO danwei (mczc, mcdy, lxr, dh, cz, dz, bz1, bz2, dybz1, dybz2, dybz3, dybz4, dy) "
                       "VALUES (?, ?, '', '', '', '', '', '', ?, ?, ?, ?, ?)"),
        {{{}, QStringLiteral("我的店铺")}, {{}, QStringLiteral("我的店铺")},
         {{}, QStringLiteral("谢谢惠顾，欢迎再次光临！")}, {{}, QString()},
         {{}, QStringLiteral("谢谢惠顾")}, {{}, QStringLiteral("欢迎再次光临")},
         {{}, QStringLiteral("同时打印小票")}});
    run(QStringLiteral("INSERT INTO yhsz (yhmc, yhmm) VALUES (?, ?)"),
        {{{}, schema::adminName()}, {{}, password::hash(schema::initialAdminPassword())}});
    for (const QString &q : schema::permissionNames())
        run(QStringLiteral("INSERT INTO quanxian (yh, qx) VALUES (?, ?)"), {{{}, schema::adminName()}, {{}, q}});
    run(QStringLiteral("INSERT INTO dj (dj, zk) VALUES (?, ?)"),
        {{{}, schema::walkInLevel()}, {{}, QVariant::fromValue(Decimal::fromInt(1))}});
    run(QStringLiteral("INSERT INTO kh (bm, mc, xb, dj, zk, zjf, zxf, zj, yb, csrq, lxdh, lxdz, bz, kkrq, ztbj) "
                       "VALUES (?, ?, ?, ?, ?, 0, 0, '', '', '', '', '', ?, ?, ?)"),
        {{{}, schema::walkInCard()}, {{}, QStringLiteral("散客")}, {{}, QStringLiteral("男")},
         {{}, schema::walkInLevel()}, {{}, QVariant::fromValue(Decimal::fromInt(1))},
         {{}, QStringLiteral("不记名顾客")},
         {{}, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))}, {{}, QStringLiteral("可用")}});
}
}

bool createDatabase(const QString &path, QString *error)
{
    if (Connection::isConnectionString(path)) {
        Connection c;
        if (!c.open(path, error)) return false;
        return true;
    }
    if (QFileInfo::exists(path)) {
        if (error) *error = QStringLiteral("文件已存在");
        return false;
    }
    // Made for its owner alone: it holds customer data and password hashes (the engine gives
    // its log and shared memory files the same mode).
    if (!files::createFile(path, files::PrivateFile, error)) return false;
    sqlite3 *db = nullptr;
    const QByteArray p = path.toUtf8();
    if (sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        QFile::remove(path);
        if (error) *error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        sqlite3_close_v2(db);
        return false;
    }
    try {
        auto run = [&](const QString &sql, const Bindings &b = {}) {
            Statement st(db, sql);
            st.bind(b);
            while (st.step()) {}
        };
        run(QStringLiteral("BEGIN"));
        for (const QString &s : schema::createStatements()) run(s);
        insertFirstRows(run);
        run(QStringLiteral("COMMIT"));
        run(QStringLiteral("PRAGMA journal_mode=WAL"));
    } catch (const DbError &e) {
        if (error) *error = e.text();
        sqlite3_close_v2(db);
        QFile::remove(path);
        return false;
    }
    sqlite3_close_v2(db);
    return true;
}

bool runOnServer(const QString &connectionString, const QString &sql, QString *error)
{
    return pgengine::runAdmin(connectionString, sql, error);
}

bool Connection::openServer(const QString &conninfo, QString *error)
{
    const QString server = serverName(conninfo);
    auto fail = [&](OpenFault f, const QString &why) {
        m_server.reset();
        m_fault = f;
        if (error) *error = why;
        return false;
    };
    std::unique_ptr<pgengine::Session, pgengine::Drop> session(new pgengine::Session);
    QString why;
    if (!session->connect(conninfo, &why)) return fail(OpenFault::Unreachable, why);
    session->onReconnect([this] { reconnected(); });
    m_server = std::move(session);
    const QString tables = QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()");
    // Several tills may start at once: the first makes the tables or brings an older database
    // up to date, the others wait for it (an advisory lock, held to the end of the transaction;
    // longer than the tills' usual wait for a lock) and then find the work done.
    auto exclusively = [this] {
        exec(QStringLiteral("SET LOCAL lock_timeout = '60s'"));
        exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(schema::ApplicationId));
    };
    try {
        if (scalar(tables).toLongLong() == 0) {
            // An empty database: this program makes its tables and first rows, once.
            Transaction t(*this);
            exclusively();
            if (scalar(tables).toLongLong() == 0) {
                for (const QString &sql : schema::createStatements(schema::Engine::Server)) exec(sql);
                insertFirstRows([this](const QString &sql, const Bindings &b) { exec(sql, b); });
            }
            t.commit();
        }
        if (!exists(QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = 'cs_meta'")))
            return fail(OpenFault::NotOurs, server + QStringLiteral("不是本软件的数据库"));
        if (scalar(QStringLiteral("PRAGMA application_id")).toLongLong() != schema::ApplicationId)
            return fail(OpenFault::NotOurs, server + QStringLiteral("不是本软件的数据库"));
        int version = scalar(QStringLiteral("PRAGMA user_version")).toInt();
        if (version > schema::Version) return fail(OpenFault::Newer, newerVersionText());
        if (version < schema::Version) {
            // A database of an older version (or restored from an older archive) is brought up
            // to date, all of it or nothing; tills of the older version are refused from then on.
            Transaction t(*this);
            exclusively();
            version = scalar(QStringLiteral("PRAGMA user_version")).toInt();
            if (version > schema::Version) return fail(OpenFault::Newer, newerVersionText());
            if (version < schema::Version) upgrade(std::max(version, 1));
            t.commit();
        }
        QSet<QString> columns;
        {
            Statement st = prepare(QStringLiteral("SELECT lower(table_name) || '.' || lower(column_name) FROM "
                                                  "information_schema.columns WHERE table_schema = current_schema()"));
            while (st.step()) columns.insert(st.text(0));
        }
        for (const schema::Table &t : schema::tables())
            for (const schema::Column &c : t.columns) {
                const QString name = QLatin1String(t.name) + u'.' + QLatin1String(c.name);
                if (!columns.contains(name.toLower())) return fail(OpenFault::Damaged, QStringLiteral("缺少字段 ") + name);
            }
    } catch (const DbError &e) {
        return fail(OpenFault::Failed, server + QStringLiteral("：") + e.text());
    }
    fillAllInitials();
    return true;
}

void Connection::reconnected()
{
    m_locked.clear();
    // A newer till may have brought the database up to date while this one was away.
    if (scalar(QStringLiteral("PRAGMA user_version")).toInt() > schema::Version) throw DbError(newerVersionText());
    for (auto &fn : m_reconnectListeners) fn();
}

namespace {
QString g_tillName;
}

QString Connection::tillName()
{
    const QString named = qEnvironmentVariable("CS_TILL").trimmed();
    if (!named.isEmpty()) return named;
    if (!g_tillName.trimmed().isEmpty()) return g_tillName.trimmed();
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("收银台") : host;
}

void Connection::setTillName(const QString &name) { g_tillName = name; }

QStringList Connection::otherSessions()
{
    reopen();
    if (!m_server) return {};
    // Client sessions on this database but this till's own (a till may hold a further session
    // under its name); those without a user are the server's own workers.
    QStringList out;
    Statement st = prepare(QStringLiteral(
        "SELECT application_name, coalesce(client_hostname, host(client_addr), '') FROM pg_stat_activity "
        "WHERE datname = current_database() AND pid <> pg_backend_pid() AND usesysid IS NOT NULL "
        "AND coalesce(backend_type, 'client backend') = 'client backend' "
        "AND (application_name = '' OR application_name <> current_setting('application_name')) ORDER BY backend_start"));
    while (st.step()) {
        QString name = pgengine::tillOfApplicationName(st.text(0));
        if (name.isEmpty()) name = st.text(1).isEmpty() ? QStringLiteral("其他程序") : st.text(1);
        if (!out.contains(name)) out << name;
    }
    return out;
}
