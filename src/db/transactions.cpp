// Transactions and savepoints, row and key locks, postings run again after a conflict.
#include "connection.h"
#include "engine.h"
#include <QRandomGenerator>
#include <QThread>

bool Connection::inTransaction() const { return m_engine && m_engine->inTransaction(); }

void Connection::lockKey(const QString &key)
{
    if (m_depth == 0) throw DbError(QStringLiteral("锁定须在事务之内"));
    const QString lock = m_engine->keyLockStatement();
    if (lock.isEmpty()) return;
    // The key as a 64-bit number (FNV-1a over its UTF-8 bytes), the same in every till.
    quint64 h = 14695981039346656037ull;
    for (const char ch : key.toUtf8()) h = (h ^ quint8(ch)) * 1099511628211ull;
    exec(lock, params(qint64(h)));
}

namespace {
QString savepointName(int level) { return QStringLiteral("cs_sp") + QString::number(level); }
}

Connection::Transaction::Transaction(Connection &c) : m_c(c), m_level(c.m_depth)
{
    if (m_level == 0) {
        if (c.inTransaction()) throw DbError(QStringLiteral("事务不可嵌套"));
        // Spelled by the engine: the file is held whole from here; on a server each posting locks
        // the rows it changes (lockRows), so tills selling different goods post side by side.
        // A closed connection opens again first, as for any statement (unless writes are held
        // back: the begin is refused then, nothing opened).
        if (!c.m_engine && c.m_heldBack.isEmpty()) c.reopen();
        c.exec(c.m_engine ? c.m_engine->beginStatement() : QStringLiteral("BEGIN"));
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
    // Taking back after a failure: the engine may already have rolled back on its own (a full
    // disk), so an error here changes nothing.
    if (m_level == 0) {
        m_c.m_engine->quiet("ROLLBACK");
    } else {
        const QByteArray name = savepointName(m_level).toLatin1();
        m_c.m_engine->quiet("ROLLBACK TO " + name);
        m_c.m_engine->quiet("RELEASE " + name);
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
    if (keys.isEmpty() || m_depth == 0) return;
    bool integers = true;
    for (const QVariant &k : keys) {
        const int type = k.typeId();
        if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::UInt && type != QMetaType::ULongLong)
            integers = false;
    }
    // The file is held whole by the posting's transaction: nothing to spell out per row.
    const QString lock = m_engine->rowLockStatement(table, keyColumn, integers);
    if (lock.isEmpty()) return;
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
    exec(lock, params(u'{' + items.join(u',') + u'}'));
    for (const QString &k : items) m_locked.insert(prefix + k);
}

QString Connection::lockingClause(const QString &table)
{
    reopen();
    return m_depth == 0 ? QString() : m_engine->lockingClause(table);
}

quint64 Connection::roundTrips() const { return m_engine ? m_engine->roundTrips() : 0; }

bool Connection::retryAfter(const DbError &e, int attempt)
{
    // Only the server fails a posting for another till being in the way (a deadlock, a
    // serialisation conflict, a lock waited for too long).
    if (!m_engine || !m_engine->retryable(e)) return false;
    if (attempt >= (e.code() == DbError::LockTimeout ? LockedAttempts : PostingAttempts)) return false;
    // A short pause, longer each time and not the same for two tills, before running again.
    QThread::usleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(2000, 10000) * attempt));
    return true;
}

