/*
 * Test helpers that stand in for the user at dialogs. MessageRecorder takes over the message sink
 * for its lifetime, records every message, and answers from its script or with a default.
 * ModalDriver polls for an active modal of a given class, acts on it once, and closes modals still
 * open after its deadline. acceptFileDialog keeps typing a path into a file dialog until the
 * dialog selects it, then accepts.
 */
#include "testsupport.h"
#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include "windowstate.h"

// Window sizes and column widths a test arranges stay in a folder of its own run, so no run
// starts from what an earlier one left.
static void keepWindowStateApart()
{
    static QTemporaryDir dir;
    // The static directory lasts until program exit, and the startup hook sets this path before
    // any test runs.
    windowstate::setFilePath(dir.filePath(QStringLiteral("界面设置.ini")));
}
Q_COREAPP_STARTUP_FUNCTION(keepWindowStateApart)

MessageRecorder::MessageRecorder() { m_previous = msg::setSink(this); }
// Puts back the sink that was set before, so recorders can nest.
MessageRecorder::~MessageRecorder() { msg::setSink(m_previous); }

msg::Answer MessageRecorder::show(QWidget *, msg::Kind kind, const QString &title, const QString &text, msg::Buttons buttons)
{
    messages.push_back({kind, title, text, buttons});
    if (onMessage) onMessage(messages.back());
    if (!m_script.empty()) {
        const msg::Answer a = m_script.front();
        m_script.pop_front();
        return a;
    }
    // With the script empty, the answer is Yes to yes/no questions and Ok to anything else.
    return buttons == msg::Buttons::YesNo || buttons == msg::Buttons::YesNoCancel ? msg::Answer::Yes : msg::Answer::Ok;
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const auto &m : messages) out << m.text;
    return out;
}

ModalDriver::ModalDriver(const char *className, Action action, int deadlineMs)
    : m_class(className), m_action(std::move(action)),
      m_deadline(QDateTime::currentMSecsSinceEpoch() + deadlineMs)
{
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
    m_timer.start();
}

ModalDriver::~ModalDriver() { m_timer.stop(); }

void ModalDriver::poll()
{
    QWidget *w = QApplication::activeModalWidget();
    // Acts only once, on the first active modal that inherits the given class.
    if (!m_acted && w && w->inherits(m_class.constData())) {
        m_acted = true;
        m_action(w);
        return;
    }
    if (QDateTime::currentMSecsSinceEpoch() > m_deadline) {
        m_timer.stop();
        while (QWidget *m = QApplication::activeModalWidget()) {
            if (auto *d = qobject_cast<QDialog *>(m)) d->reject();
            else m->close();
            // Stops when closing did not remove the modal, so the loop cannot spin forever.
            if (QApplication::activeModalWidget() == m) break;
        }
    }
}


void acceptFileDialog(QWidget *fileDialog, const QString &path)
{
    auto *fd = static_cast<QFileDialog *>(fileDialog);
    auto *retype = new QTimer(fd);
    QObject::connect(retype, &QTimer::timeout, fd, [fd, retype, path] {
        fd->setDirectory(QFileInfo(path).path());
        if (auto *name = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) name->setText(QFileInfo(path).fileName());
        // Retried every 50 milliseconds until the dialog's first selected file begins with the
        // path.
        if (!fd->selectedFiles().value(0).startsWith(path)) return; // with or without its suffix
        retype->stop();
        // Queued, so accept runs after this timer slot has returned.
        QMetaObject::invokeMethod(fd, "accept", Qt::QueuedConnection);
    });
    retype->start(50);
}
