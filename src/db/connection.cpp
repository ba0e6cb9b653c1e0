// The connection: opening and closing either engine, statements through the checks every write passes, the test hooks, the tills.
#include "connection.h"
#include "engine.h"
#include "schema.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

QString Connection::readOnlyText() { return QStringLiteral("数据库文件只读，不能写入"); }
QString Connection::newerVersionText() { return QStringLiteral("数据库由较新版本的软件创建，请升级本软件"); }

Connection::Connection() = default;

Connection::~Connection()
{
    dropPrepared();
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

bool Connection::isConnectionString(const QString &text)
{
    return text.contains(u'=') || text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"));
}


bool Connection::open(const QString &path, QString *error, bool verify)
{
    close();
    m_path = path;
    m_fault = OpenFault::None;
    m_engine = isConnectionString(path) ? engine::serverEngine() : engine::fileEngine();
    ++m_generation;
    QString why;
    const OpenFault fault = m_engine->open(*this, path, verify, &why);
    if (fault != OpenFault::None) {
        // Statements kept while the database was examined belong to the handle closed here.
        dropPrepared();
        m_engine.reset();
        m_depth = 0;
        m_fault = fault;
        if (error) *error = why;
        return false;
    }
    fillAllInitials();
    return true;
}

bool Connection::fileGone() const { return m_engine && m_engine->fileGone(m_path); }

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
    m_engine->closing(gone);
    m_engine.reset();
}

void Connection::reopen()
{
    if (isOpen()) return;
    QString why;
    if (m_path.isEmpty() || !open(m_path, &why, false)) throw DbError(QStringLiteral("无法打开数据库：") + why);
}

int Connection::schemaVersion()
{
    reopen();
    return m_engine->schemaVersion(*this);
}

int Connection::applicationId()
{
    reopen();
    return m_engine->applicationId(*this);
}

bool Connection::hasTable(const QString &name)
{
    reopen();
    return m_engine->tableNames(*this).contains(name.toLower());
}

QString Connection::integrityCheck(bool full)
{
    reopen();
    const engine::CheckResult r = m_engine->check(*this, full);
    return r.sound() ? QStringLiteral("ok") : r.problem;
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
    if (m_depth == 0 && startsWriting(sql)) refuseWhenFileGone();
    // A transaction whose connection broke is over: its next statement fails as the one that
    // met the loss did, rather than run on a new connection outside any transaction.
    if (m_depth > 0 && !m_engine->inTransaction())
        throw DbError(QStringLiteral("与") + serverName(m_path) + QStringLiteral("的连接已断开"), DbError::ConnectionLost);
    // A search by initials finds rows written since by tools or other tills; names written
    // here get their initials right after the statement.
    QString initials = m_filling ? QString() : initialsTableOf(sql);
    if (!initials.isEmpty() && !sql.trimmed().startsWith(u'I', Qt::CaseInsensitive)
        && !sql.trimmed().startsWith(u'U', Qt::CaseInsensitive)) {
        fillInitials(initials);
        initials.clear();
    }
    std::unique_ptr<engine::Statement> kept = takePrepared(sql);
    Statement st(kept ? std::move(kept) : m_engine->prepare(sql), this, sql);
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
    return m_engine->lastInsertId(*this);
}

int Connection::changes()
{
    reopen();
    return m_changes;
}

void Connection::reconnected()
{
    m_locked.clear();
    // A newer till may have brought the database up to date while this one was away.
    if (schemaVersion() > schema::Version) throw DbError(newerVersionText());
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
    return m_engine->otherSessions(*this);
}
