#include "jobrunner.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <cstdio>

JobRunner::JobRunner(QWidget *parent, const QString &title, const QString &label)
    : m_parent(parent), m_title(title), m_label(label)
{
}

JobRunner JobRunner::forWaiting(const QString &label)
{
    JobRunner runner(QApplication::activeWindow(), QStringLiteral("提示"), label);
    runner.setWaitFirst(50);
    runner.setShowAfter(1000);
    return runner;
}

QString JobRunner::remainingText(double fraction, qint64 elapsedMs)
{
    const int percent = int(fraction * 100);
    QString text = QStringLiteral("已完成 %1%").arg(percent);
    // A guess only once the work has run a little and got somewhere.
    if (elapsedMs < 1000 || fraction < 0.01 || fraction >= 1.0) return text;
    const qint64 left = qint64(double(elapsedMs) * (1.0 - fraction) / fraction / 1000.0) + 1;
    if (left < 60) return text + QStringLiteral("，剩余约 %1 秒").arg(left);
    return text + QStringLiteral("，剩余约 %1 分钟").arg((left + 59) / 60);
}

namespace {
// Refuses the operator closing any window but the progress window while work runs under it.
class CloseRefusal : public QObject {
public:
    explicit CloseRefusal(QWidget *progressWindow) : m_window(progressWindow) { qApp->installEventFilter(this); }
    ~CloseRefusal() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the operator's closing (through the window manager): the program's own goes through.
        if (event->type() != QEvent::Close || !event->spontaneous() || watched == m_window) return false;
        event->ignore();
        return true;
    }

private:
    QWidget *m_window;
};
} // namespace

void JobRunner::runBody(const std::function<void(job::Progress &)> &body)
{
    m_cancelled = false;
    job::Progress progress;
    std::exception_ptr failure;
    QThread *thread = QThread::create([&] {
        try {
            body(progress);
        } catch (...) {
            failure = std::current_exception();
        }
    });

    QProgressDialog window(m_label, QStringLiteral("取消"), 0, 1000, m_parent);
    window.setObjectName(windowName());
    window.setWindowTitle(m_title);
    window.setWindowModality(Qt::WindowModal);
    window.setMinimumDuration(m_showAfter);
    window.setAutoClose(false);
    window.setAutoReset(false);
    window.setMinimumWidth(360);
    window.setValue(0);
    QObject::connect(&window, &QProgressDialog::canceled, &window, [&] {
        m_cancelled = true;
        progress.cancel();
    });

    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    // Until the progress window shows, the operator's keys and clicks wait (in their order) for
    // the work to end, as they would with the work on the window's thread, and no window is
    // closed under it; then the window-modal progress window keeps them from its window.
    bool holding = true;
    CloseRefusal refuseClose(&window);
    int stage = -1;
    QElapsedTimer stageClock;
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, &window, [&] {
        if (!m_cancelled && window.wasCanceled()) { // cancel() called on the window itself
            m_cancelled = true;
            progress.cancel();
        }
        if (holding && window.isVisible()) loop.quit(); // on with the operator's input let through
        if (m_cancelled) return;
        const job::Progress::Seen s = progress.seen();
        if (s.stageNumber != stage) {
            stage = s.stageNumber;
            stageClock.start();
        }
        const QString label = s.stage.isEmpty() ? m_label : s.stage;
        if (s.total > 0) {
            const double fraction = std::clamp(double(s.done) / double(s.total), 0.0, 1.0);
            if (window.maximum() == 0) window.setRange(0, 1000);
            window.setValue(int(fraction * 1000));
            window.setLabelText(label + u'\n' + remainingText(fraction, stageClock.elapsed()));
        } else {
            if (window.maximum() != 0) window.setRange(0, 0); // a busy bar: no figures yet
            window.setLabelText(label);
        }
    });
    thread->start();
    if (m_waitFirst <= 0 || !thread->wait(QDeadlineTimer(m_waitFirst))) {
        tick.start();
        if (!thread->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
        holding = false;
        if (!thread->isFinished()) loop.exec();
    }
    thread->wait();
    delete thread;
    tick.stop();
    // "取消" pressed as the work ended still counts: the caller keeps nothing of it.
    if (window.wasCanceled()) m_cancelled = true;
    // Closing the window says "canceled" too: the work has ended, nothing is to be stopped now.
    QObject::disconnect(&window, &QProgressDialog::canceled, nullptr, nullptr);
    window.close();
    if (failure) std::rethrow_exception(failure);
}

PartFile::PartFile(const QString &finalPath) : m_final(finalPath)
{
    const QFileInfo target(finalPath);
    QTemporaryFile reserve(target.dir().filePath(u'.' + target.fileName() + QStringLiteral(".XXXXXX.part")));
    reserve.setAutoRemove(false);
    if (!reserve.open()) return;
    m_part = reserve.fileName();
    reserve.close();
    // Written afresh under that name, with the mode any new file of the user gets.
    QFile::remove(m_part);
}

PartFile::~PartFile()
{
    if (!m_part.isEmpty()) QFile::remove(m_part);
}

bool PartFile::commit()
{
    if (m_part.isEmpty() || !QFileInfo::exists(m_part)) return false;
    // One step on this system: the final name is never missing nor half written.
    const bool ok = std::rename(QFile::encodeName(m_part).constData(), QFile::encodeName(m_final).constData()) == 0;
    if (ok) m_part.clear();
    return ok;
}
