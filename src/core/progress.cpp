/*
 * Keeps a running job's figures in atomics and its stage text under a lock, so the work thread can
 * write them while a window reads a copy through seen().
 */
#include "progress.h"

namespace job {

bool Progress::report(qint64 done, qint64 total)
{
    m_total.store(total, std::memory_order_relaxed);
    m_done.store(done, std::memory_order_relaxed);
    return !cancelled();
}

void Progress::setStage(const QString &text)
{
    {
        QMutexLocker lock(&m_stageLock);
        m_stage = text;
    }
    m_done.store(0);
    m_total.store(0);
    ++m_stageNumber;
}

Progress::Seen Progress::seen() const
{
    Seen s;
    s.done = m_done.load(std::memory_order_relaxed);
    s.total = m_total.load(std::memory_order_relaxed);
    s.stageNumber = m_stageNumber.load();
    QMutexLocker lock(&m_stageLock);
    s.stage = m_stage;
    return s;
}

} // namespace job
