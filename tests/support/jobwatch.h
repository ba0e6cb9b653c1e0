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

// The progress window of the long work running now, or nullptr.
inline QProgressDialog *jobWindow();

// Counts from the moment long work starts (its progress window exists) to its end: the time and
// the longest gap between the ticks of a timer on the window's thread.
class GapWatch {
public:
    GapWatch()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            const bool running = jobWindow() != nullptr;
            if (running && m_start < 0) m_start = now;
            if (m_start >= 0 && m_end < 0) m_longest = std::max(m_longest, now - m_last);
            if (!running && m_start >= 0 && m_end < 0) m_end = now;
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    // The longest gap while the work ran, in milliseconds, and how long it ran.
    qint64 longestMs() const { return m_longest; }
    qint64 elapsedMs() const { return m_start < 0 ? 0 : (m_end < 0 ? m_clock.elapsed() : m_end) - m_start; }
    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_longest = 0, m_start = -1, m_end = -1;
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
