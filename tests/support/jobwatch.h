#pragma once
// Watching long work from the window's thread, as an operator would: how long the window was kept
// from its events at most while the work ran (a timer ticking every few milliseconds records the
// longest gap between its ticks), and "取消" pressed in the work's progress window.
#include "jobrunner.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

// The progress window of the long work running now, or nullptr.
inline QProgressDialog *jobWindow();

// Counts from the moment long work starts (its progress window exists) to its end: the time and
// the longest gap between the ticks of a timer on the window's thread. A thread of the watch's
// own ticks beside it: time in which that thread could not run either (the whole machine was
// held, as a shared test machine is at times) is not the window's waiting and is left out of the
// gap. While the window's thread is held longer than 60 ms, where it is held is printed once.
class GapWatch {
public:
    GapWatch();
    ~GapWatch();
    // The longest gap while the work ran, in milliseconds, and how long it ran.
    qint64 longestMs() const { return m_longest; }
    qint64 elapsedMs() const;
    void stop();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    QTimer m_timer;
    qint64 m_last = 0, m_heldAtLast = 0, m_longest = 0, m_start = -1, m_end = -1;
};

inline QProgressDialog *jobWindow()
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == JobRunner::windowName())
            if (auto *d = qobject_cast<QProgressDialog *>(w)) return d;
    return nullptr;
}

// Presses "取消" in the work's progress window once `when` holds (asked every 20 ms while the
// window exists); what pressed it is recorded in pressed().
class CancelWhen : public QObject {
public:
    explicit CancelWhen(std::function<bool(QProgressDialog *)> when) : m_when(std::move(when))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QProgressDialog *d = jobWindow();
            if (!d || m_pressed || !m_when(d)) return;
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("取消")) {
                    b->click();
                    m_pressed = true;
                }
        });
        m_timer.start(20);
    }
    bool pressed() const { return m_pressed; }

private:
    std::function<bool(QProgressDialog *)> m_when;
    QTimer m_timer;
    bool m_pressed = false;
};
