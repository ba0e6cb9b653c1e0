#include "connection.h"
#include "password.h"
#include "pgengine.h"
#include "schema.h"
#include "decimal.h"
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <algorithm>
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
    default: return {};
    }
}
}

QString DbError::operatorText() const { return operatorTextForCode(m_code); }

QString DbError::operatorTextOf(const QString &text)
{
    if (text.isEmpty()) return {};
    for (int code : {SQLITE_BUSY, SQLITE_LOCKED, SQLITE_FULL, SQLITE_READONLY, SQLITE_CORRUPT, SQLITE_NOTADB,
                     SQLITE_IOERR, SQLITE_CANTOPEN}) {
        // The engine's own wording of each code ("database is locked", "database or disk is full", ...).
        const QString standard = QString::fromUtf8(sqlite3_errstr(code));
        if (text.startsWith(standard, Qt::CaseInsensitive)) return operatorTextForCode(code);
    }
    return {};
}

QString DbError::shownText(const QString &operatorText, const QString &engineText)
{
    if (operatorText.isEmpty()) return engineText;
    return operatorText + QStringLiteral("\n\n详细信息：") + engineText;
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
    if (m_server) return m_server->step();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw engineError(m_db);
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
        }
        if (sqlite3_db_readonly(m_db, "main") == 1) return fail(OpenFault::ReadOnly, readOnlyText());
        // Accepted. A database of an older version is brought up to date, all of it or nothing.
        if (version < schema::Version || appId != schema::ApplicationId) {
            Transaction t(*this);
            if (appId != schema::ApplicationId)
                exec(QStringLiteral("PRAGMA application_id = %1").arg(schema::ApplicationId));
            for (const QString &sql : schema::upgradeStatements(from)) {
                // A unique index the stored rows already break (a number repeated before it
                // existed) is left out, with nothing else; the plain index of the column stays.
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
            t.commit();
        }
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA synchronous=FULL"));
        exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    } catch (const DbError &e) {
        return fail(faultOf(e), e.text());
    }
    return true;
}

void Connection::close()
{
    m_depth = 0;
    if (!isOpen()) return;
    for (auto &fn : m_closeListeners) fn();
    dropPrepared();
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

Statement Connection::prepare(const QString &sql, const Bindings &values)
{
    checkInjectedFailure(sql);
    reopen();
    if (m_server) {
        Statement st(*m_server, sql);
        st.bind(values);
        return st;
    }
    sqlite3_stmt *kept = takePrepared(sql);
    Statement st = kept ? Statement(m_db, kept) : Statement(m_db, sql);
    st.m_cache = this;
    st.m_sql = sql;
    st.bind(values);
    return st;
}

int Connection::exec(const QString &sql, const Bindings &values)
{
    Statement st = prepare(sql, values);
    while (st.step()) {}
    return m_server ? m_server->changes() : sqlite3_changes(m_db);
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
    return m_server ? m_server->changes() : sqlite3_changes(m_db);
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
    // A deadlock or serialisation conflict is reported as the engine's busy code; only the
    // server breaks one by failing a posting.
    if (!m_server || (e.code() & 0xff) != SQLITE_BUSY || attempt >= PostingAttempts) return false;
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
        {{{}, QStringLiteral("0000")}, {{}, QStringLiteral("散客")}, {{}, QStringLiteral("男")},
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
    sqlite3 *db = nullptr;
    const QByteArray p = path.toUtf8();
    if (sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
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

namespace {
// Every table, index and rule of a new server database. Text columns compare without regard to
// case as the file's NOCASE columns do (also in LIKE); decimals are bigint counts of
// ten-thousandths as in the file; ids are drawn from each table's own sequence. The
// application's marks, kept in the file's header there, live in cs_meta here.
QStringList serverSchemaStatements()
{
    QStringList out;
    out << QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext")
        << QStringLiteral("CREATE TABLE cs_meta (k text PRIMARY KEY, v bigint NOT NULL)")
        << QStringLiteral("INSERT INTO cs_meta (k, v) VALUES ('application_id', %1), ('user_version', %2)")
               .arg(schema::ApplicationId)
               .arg(schema::Version);
    for (const schema::Table &t : schema::tables()) {
        QString sql = QStringLiteral("CREATE TABLE ") + QLatin1String(t.name)
            + QStringLiteral(" (id integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        for (const schema::Column &c : t.columns) {
            sql += QStringLiteral(", ") + QLatin1String(c.name)
                + (c.kind == schema::Kind::Decimal ? QStringLiteral(" bigint") : QStringLiteral(" citext"));
            if (c.initial) sql += QStringLiteral(" DEFAULT ") + QString::fromUtf8(c.initial);
        }
        out << sql + u')';
    }
    for (const QString &sql : schema::createStatements())
        if (sql.startsWith(QLatin1String("CREATE INDEX")) || sql.startsWith(QLatin1String("CREATE UNIQUE INDEX"))) out << sql;
    // The file engine's group_concat(x) and group_concat(x, separator).
    out << QStringLiteral("CREATE FUNCTION cs_concat(a text, v text, sep text) RETURNS text LANGUAGE sql IMMUTABLE AS "
                          "$$SELECT CASE WHEN v IS NULL THEN a WHEN a IS NULL THEN v ELSE a || sep || v END$$")
        << QStringLiteral("CREATE FUNCTION cs_concat(a text, v text) RETURNS text LANGUAGE sql IMMUTABLE AS "
                          "$$SELECT cs_concat(a, v, ',')$$")
        << QStringLiteral("CREATE AGGREGATE group_concat(text) (SFUNC = cs_concat, STYPE = text)")
        << QStringLiteral("CREATE AGGREGATE group_concat(text, text) (SFUNC = cs_concat, STYPE = text)")
        // The file's catalogue of tables and indexes, for code that asks whether one exists.
        << QStringLiteral("CREATE VIEW sqlite_master AS "
                          "SELECT 'table'::text AS type, tablename::text AS name, tablename::text AS tbl_name "
                          "FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                          "UNION ALL SELECT 'index', indexname::text, tablename::text "
                          "FROM pg_catalog.pg_indexes WHERE schemaname = current_schema()")
        // sum() as the file sums: integers give an integer (an overflow is an error, not a
        // wrap), anything else a number.
        << QStringLiteral("CREATE AGGREGATE cs_sum(bigint) (SFUNC = int8pl, STYPE = bigint)")
        << QStringLiteral("CREATE AGGREGATE cs_sum(numeric) (SFUNC = numeric_add, STYPE = numeric)")
        << QStringLiteral("CREATE AGGREGATE cs_sum(double precision) (SFUNC = float8pl, STYPE = double precision)");
    // The pinyin initials: a changed name (or a code written by hand) leaves pym empty (null)
    // for the connection to fill in right after the statement (the initials are worked out by
    // the program); the connection's own filling-in is let through.
    out << QStringLiteral("CREATE FUNCTION cs_pym_stale() RETURNS trigger LANGUAGE plpgsql AS "
                          "$$BEGIN IF current_setting('cs.fill', true) = 'on' THEN RETURN NEW; END IF; "
                          "NEW.pym := NULL; RETURN NEW; END$$");
    for (const auto &[table, name] : {std::pair{"sp", "ppgg"}, std::pair{"kh", "mc"}, std::pair{"zp", "ppgg"}}) {
        out << QStringLiteral("CREATE TRIGGER %1_pym BEFORE INSERT OR UPDATE OF %2, pym ON %1 FOR EACH ROW EXECUTE FUNCTION cs_pym_stale()")
                   .arg(QLatin1String(table), QLatin1String(name))
            << QStringLiteral("CREATE INDEX %1_pym_stale ON %1 (id) WHERE pym IS NULL").arg(QLatin1String(table));
    }
    return out;
}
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
    m_server = std::move(session);
    const QString tables = QStringLiteral("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()");
    try {
        if (scalar(tables).toLongLong() == 0) {
            // An empty database: this program makes its tables and first rows, once, even when
            // several tills start on it at the same moment.
            Transaction t(*this);
            exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(schema::ApplicationId));
            if (scalar(tables).toLongLong() == 0) {
                for (const QString &sql : serverSchemaStatements()) exec(sql);
                insertFirstRows([this](const QString &sql, const Bindings &b) { exec(sql, b); });
            }
            t.commit();
        }
        if (!exists(QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = 'cs_meta'")))
            return fail(OpenFault::NotOurs, server + QStringLiteral("不是本软件的数据库"));
        if (scalar(QStringLiteral("PRAGMA application_id")).toLongLong() != schema::ApplicationId)
            return fail(OpenFault::NotOurs, server + QStringLiteral("不是本软件的数据库"));
        const int version = scalar(QStringLiteral("PRAGMA user_version")).toInt();
        if (version > schema::Version) return fail(OpenFault::Newer, newerVersionText());
        if (version < schema::Version)
            return fail(OpenFault::Failed, server + QStringLiteral("由较旧版本的软件建立，请先升级该数据库"));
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
    return true;
}
