#pragma once
// Long work (a backup, a restore, a compaction, an import, an export, a print of many pages)
// runs on a thread of its own while the window stays live: the clock ticks, other windows
// repaint. A progress window appears after a moment with what the work does, how far it got
// and the time left, and "取消", which asks the work to stop (job::Progress::cancelled()); the
// work then leaves everything as it was. One runner per piece of work; the dialogs only say what
// to run and what to tell afterwards.
//
// The work must not touch widgets or the window's models, and needs a database connection of
// its own, or the open connection's engine handle alone (the engine serialises its use), while
// the window may still use that connection.
#include "progress.h"
#include <QString>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

class JobRunner {
public:
    JobRunner(QWidget *parent, const QString &title, const QString &label);

    // Runs work(progress) and returns its result once it has ended, throwing again what it threw.
    template <class F> auto run(F &&work) -> std::invoke_result_t<F, job::Progress &>
    {
        using R = std::invoke_result_t<F, job::Progress &>;
        if constexpr (std::is_void_v<R>) {
            runBody([&](job::Progress &p) { work(p); });
        } else {
            std::optional<R> result;
            runBody([&](job::Progress &p) { result.emplace(work(p)); });
            return std::move(*result);
        }
    }
    // Work that is often short (a query, a sort) is first waited for on the window's thread for
    // up to this long, as if done there, and needs no event loop at all when it ends in time.
    void setWaitFirst(int ms) { m_waitFirst = ms; }
    // The progress window appears once the work has run this long (400 ms unless set).
    void setShowAfter(int ms) { m_showAfter = ms; }
    // For a query or a sort the operator waits for in the active window: waited for a twentieth of a
    // second, with a progress window past a second.
    static JobRunner forWaiting(const QString &label);
    // True when "取消" was pressed during the last run.
    bool cancelled() const { return m_cancelled; }

    // The progress window's object name, by which tests find it.
    static QString windowName() { return QStringLiteral("jobProgress"); }
    // What the window says under the work's label: the part done and the time left.
    static QString remainingText(double fraction, qint64 elapsedMs);

private:
    void runBody(const std::function<void(job::Progress &)> &body);
    QPointer<QWidget> m_parent;
    QString m_title, m_label;
    bool m_cancelled = false;
    int m_waitFirst = 0, m_showAfter = 400;
};

// A file written by long work under a name of its own beside its final one, given that name only
// once it is whole: a failed or cancelled piece of work leaves nothing under the final name (and
// a file already there as it was).
class PartFile {
public:
    explicit PartFile(const QString &finalPath);
    ~PartFile(); // the part is removed unless committed
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;
    // Where to write; empty when the folder takes no new file.
    QString path() const { return m_part; }
    // Puts the part in the place of the final name; false (the part removed) when it cannot.
    bool commit();

private:
    QString m_final, m_part;
};
