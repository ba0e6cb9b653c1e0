#pragma once
// The progress window of work that runs a while (an export, a backup, moving a file onto a
// server): shown after a moment, with "取消"; the window stays responsive while the work runs,
// pending events being processed as often as the eye can see a difference rather than after each
// of a hundred thousand rows.
#include <QElapsedTimer>
#include <QProgressDialog>

class ProgressWindow {
public:
    // maximum 0: a busy bar without figures.
    ProgressWindow(QWidget *parent, const QString &title, const QString &label, int maximum = 0);
    // Asked by the work now and then, with how far it got (-1: unknown); false once "取消" was
    // pressed. `last` shows the figure at once (the work's end).
    bool keepGoing(int value = -1, bool last = false);
    void close() { m_window.close(); }

private:
    QProgressDialog m_window;
    QElapsedTimer m_breath;
};
