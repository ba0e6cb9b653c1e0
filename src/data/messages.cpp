/*
 * Each public call picks a title with titleFor and hands kind, text and button set to the current
 * Sink, which returns the Answer. By default that sink is BoxSink: a modal QMessageBox with
 * Chinese buttons, long engine details shortened, and the clicked button mapped back to an Answer.
 * setSink swaps the sink, and nullptr puts the boxes back. yesNoDefaultNo tells the sink that No
 * is the default through the shared flag g_defaultNo, which it sets around the call. engineError
 * turns engine texts and DbError values into error boxes without a parent.
 */
#include "messages.h"
#include "dberror.h"
#include "safequestion.h"
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace msg {
namespace {
// True only while yesNoDefaultNo's show call runs; BoxSink reads it directly and other sinks
// through askingDefaultNo().
bool g_defaultNo = false; // the question being shown has No for its default

// A long detail after "详细信息：" (an engine's list of damaged pages) would make the box taller
// than the screen, its buttons off it: the box shows its first lines, the whole text is in the
// box's own "详细信息" part.
QString shortened(const QString &text, QMessageBox *box)
{
    const DbError::Parts p = DbError::splitDetail(text);
    const QStringList lines = p.detail.split(u'\n');
    // A detail of at most 6 lines and 400 characters leaves the text as it is. A 10-line detail
    // moves whole into the box's detailed text, and the main text keeps its first 3 lines, cut to
    // 300 characters, plus the note.
    if (p.detail.isEmpty() || (lines.size() <= 6 && p.detail.size() <= 400)) return text;
    box->setDetailedText(p.detail);
    // The kept head runs up to and including the marker, so the shortened detail still follows
    // "详细信息：".
    const qsizetype at = text.indexOf(DbError::detailMarker()) + DbError::detailMarker().size();
    return text.left(at) + lines.mid(0, 3).join(u'\n').left(300) + QStringLiteral("……（全文见“详细信息”）");
}

class BoxSink : public Sink {
public:
    Answer show(QWidget *parent, Kind kind, const QString &title, const QString &text, Buttons buttons) override
    {
        // Without a parent the box sits over the active window, so it stays on the screen in use.
        QMessageBox box(parent ? parent : QApplication::activeWindow());
        box.setWindowTitle(title);
        // Must run on the box itself, because shortened may fill the box's detailed text before
        // exec.
        box.setText(shortened(text, &box));
        switch (kind) {
        case Kind::Information: box.setIcon(QMessageBox::Information); break;
        case Kind::Question: box.setIcon(QMessageBox::Question); break;
        case Kind::Warning: box.setIcon(QMessageBox::Warning); break;
        case Kind::Error: box.setIcon(QMessageBox::Critical); break;
        }
        QPushButton *ok = nullptr, *cancel = nullptr, *yes = nullptr, *no = nullptr;
        switch (buttons) {
        case Buttons::Ok:
            ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
            // With a single OK button, Esc also answers Ok.
            box.setEscapeButton(ok);
            break;
        case Buttons::OkCancel:
            ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
            cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
            box.setEscapeButton(cancel);
            break;
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
            yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
            no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
            if (buttons == Buttons::YesNoCancel) {
                cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
                // For YesNoCancel, Yes is the default and Esc cancels. For plain YesNo, Esc
                // answers No, and No becomes the default only while g_defaultNo is set.
                box.setDefaultButton(yes);
                box.setEscapeButton(cancel);
                break;
            }
            box.setEscapeButton(no);
            if (g_defaultNo) box.setDefaultButton(no);
            break;
        }
        box.exec();
        QAbstractButton *clicked = box.clickedButton();
        if (clicked == yes) return Answer::Yes;
        if (clicked == no) return Answer::No;
        if (clicked == cancel) return Answer::Cancel;
        if (clicked == ok) return Answer::Ok;
        // Fallback when no known button was clicked: No for YesNo, Cancel for every other set.
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
};

BoxSink g_boxes;
Sink *g_sink = &g_boxes;
}

Sink *setSink(Sink *sink)
{
    Sink *old = g_sink;
    // Returning the old sink lets a test restore it afterwards.
    g_sink = sink ? sink : &g_boxes;
    return old;
}

QString titleFor(Kind kind)
{
    // Information and Question both get "提示".
    switch (kind) {
    case Kind::Warning: return QStringLiteral("警告");
    case Kind::Error: return QStringLiteral("错误");
    default: return QStringLiteral("提示");
    }
}

void info(QWidget *p, const QString &t) { g_sink->show(p, Kind::Information, titleFor(Kind::Information), t, Buttons::Ok); }
void warning(QWidget *p, const QString &t) { g_sink->show(p, Kind::Warning, titleFor(Kind::Warning), t, Buttons::Ok); }
void error(QWidget *p, const QString &t) { g_sink->show(p, Kind::Error, titleFor(Kind::Error), t, Buttons::Ok); }
bool confirm(QWidget *p, const QString &t)
{
    // Only OK gives true; Cancel and Esc give false.
    return g_sink->show(p, Kind::Question, titleFor(Kind::Question), t, Buttons::OkCancel) == Answer::Ok;
}
bool yesNo(QWidget *p, const QString &t)
{
    return g_sink->show(p, Kind::Question, titleFor(Kind::Question), t, Buttons::YesNo) == Answer::Yes;
}
Answer yesNoCancel(QWidget *p, const QString &t)
{
    return g_sink->show(p, Kind::Question, titleFor(Kind::Question), t, Buttons::YesNoCancel);
}
bool yesNoDefaultNo(QWidget *p, const QString &t)
{
    // Raised only around this one show call, so later questions keep Yes as their default.
    g_defaultNo = true;
    const Answer a = g_sink->show(p, Kind::Question, titleFor(Kind::Question), t, Buttons::YesNo);
    g_defaultNo = false;
    return a == Answer::Yes;
}
bool askingDefaultNo() { return g_defaultNo; }
// Takes the operator wording from the raw engine text and keeps that text as the detail.
void engineError(const QString &text) { error(nullptr, DbError::shownText(DbError::operatorTextOf(text), text)); }
void engineError(const DbError &e)
{
    const QString wording = e.operatorText();
    // A refused duplicate is told in the system's words alone: the engine's names of tables and
    // columns mean nothing to a cashier.
    if (e.isConstraint() && !wording.isEmpty()) {
        error(nullptr, wording);
        return;
    }
    error(nullptr, DbError::shownText(wording.isEmpty() ? DbError::operatorTextOf(e.text()) : wording, e.text()));
}
}
