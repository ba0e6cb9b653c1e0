/*
 * Wraps a QProgressDialog that appears after 400 ms and never closes or resets itself on reaching
 * the maximum. keepGoing limits redraws and event processing to every 40 ms, or to the last call.
 */
#include "progresswindow.h"
#include <QCoreApplication>

ProgressWindow::ProgressWindow(QWidget *parent, const QString &title, const QString &label, int maximum)
    : m_window(label, QStringLiteral("取消"), 0, maximum, parent)
{
    m_window.setWindowTitle(title);
    m_window.setWindowModality(Qt::WindowModal);
    m_window.setMinimumDuration(400);
    m_window.setAutoClose(false);
    m_window.setAutoReset(false);
    m_window.setValue(0);
    m_breath.start();
}

bool ProgressWindow::keepGoing(int value, bool last)
{
    if (last || m_breath.elapsed() >= 40) {
        m_breath.restart();
        // A value of -1 leaves the bar as it was.
        if (value >= 0) m_window.setValue(value);
        QCoreApplication::processEvents();
    }
    return !m_window.wasCanceled();
}
