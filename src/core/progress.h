#pragma once
// What a long piece of work (a backup, an export, an import) tells while it runs on a thread of
// its own, and how it is told to stop. The work reports how far it got; the window that shows it
// reads those figures now and then and may ask it to stop. Both sides may be on different
// threads: everything here is safe to call from either.
#include <QMutex>
#include <QString>
#include <atomic>

namespace job {

class Progress {
public:
    // The work's side. How far it got in its current stage: `done` of `total` (pages, bytes,
    // rows, pages printed; total 0 or less: not known). False once the work is to stop: it then
    // leaves everything as it was and returns as cancelled.
    bool report(qint64 done, qint64 total);
    // A new stage ("正在检查备份文件……"): its text, and the figures start again.
    void setStage(const QString &text);
    // True once the work was asked to stop.
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    bool keepGoing() const { return !cancelled(); }

    // The window's side.
    void cancel() { m_cancelled.store(true); }
    struct Seen {
        qint64 done = 0, total = 0;
        QString stage; // empty: the work's own label stands
        int stageNumber = 0; // counts the stages begun, so that a window can restart its clock
    };
    Seen seen() const;

    // The reason a cancelled piece of work gives.
    static QString cancelledText() { return QStringLiteral("已取消"); }

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<qint64> m_done{0}, m_total{0};
    std::atomic<int> m_stageNumber{0};
    mutable QMutex m_stageLock;
    QString m_stage;
};

// A piece of work that is told nothing: for callers (tests, tools) that run work directly.
inline bool report(Progress *p, qint64 done, qint64 total) { return !p || p->report(done, total); }
inline bool keepGoing(const Progress *p) { return !p || p->keepGoing(); }
inline void setStage(Progress *p, const QString &text)
{
    if (p) p->setStage(text);
}

} // namespace job
