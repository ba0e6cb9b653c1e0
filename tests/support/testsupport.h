#pragma once
// Test fixtures of screens: a recorder in place of the message boxes and a driver for modal
// dialogs, beside the database fixtures.
#include "dbtestsupport.h"
#include "frame.h"
#include "messages.h"
#include <QDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

struct RecordedMessage {
    msg::Kind kind;
    QString title;
    QString text;
    msg::Buttons buttons;
};

// Records every message and answers from a script (OK / Yes when the script is empty).
class MessageRecorder : public msg::Sink {
public:
    MessageRecorder();
    ~MessageRecorder() override;
    msg::Answer show(QWidget *, msg::Kind kind, const QString &title, const QString &text, msg::Buttons buttons) override;
    void answer(msg::Answer a) { m_script.push_back(a); }
    std::vector<RecordedMessage> messages;
    QString lastText() const { return messages.empty() ? QString() : messages.back().text; }
    QStringList texts() const;
    void clear() { messages.clear(); }
    // Called with each message as it is shown (for example to close a dialog meanwhile).
    std::function<void(const RecordedMessage &)> onMessage;

private:
    std::deque<msg::Answer> m_script;
    msg::Sink *m_previous;
};

// Acts on the next modal dialog of type T while a blocking exec() runs; rejects every modal
// widget at the deadline so that a test fails instead of hanging.
class ModalDriver : public QObject {
public:
    using Action = std::function<void(QWidget *)>;
    ModalDriver(const char *className, Action action, int deadlineMs = 10000);
    ~ModalDriver() override;
    bool acted() const { return m_acted; }

private:
    void poll();
    QByteArray m_class;
    Action m_action;
    QTimer m_timer;
    bool m_acted = false;
    qint64 m_deadline;
};

// The frame of screen tests: the operator and the price flag as set, a child shown on its own;
// a window asked for again is shown and raised, unless `activates` is false (the screen then
// opens a new one).
class TestFrame : public Frame {
public:
    explicit TestFrame(QString operatorName = QStringLiteral("系统管理员"), bool activatesOpen = true)
        : name(std::move(operatorName)), activates(activatesOpen)
    {
        setFrame(this);
    }
    ~TestFrame() override { setFrame(nullptr); }
    QString operatorName() const override { return name; }
    QString priceFlag() const override { return flag; }
    QWidget *mainWindow() override { return nullptr; }
    void showChild(QWidget *w) override { w->show(); }
    bool activateIfOpen(QWidget *w) override
    {
        if (!activates || !w) return false;
        w->show();
        w->raise();
        return true;
    }
    QString name;
    QString flag = QStringLiteral("显示价格");
    bool activates = true;
};

// Chooses a file in a file dialog that a ModalDriver caught, and accepts it. The dialog reads its
// folder in the background and may put its proposed name back meanwhile: folder and name are
// typed again until they hold.
void acceptFileDialog(QWidget *fileDialog, const QString &path);

// Finds a child widget by object name or fails the test.
template <class T> T *child(QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(QLatin1String(name));
    if (!w) qFatal("child %s not found", name);
    return w;
}
