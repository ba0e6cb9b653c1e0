/*
 * Sets up process-wide behaviour. CsApplication turns exceptions thrown out of any event handler
 * into messages, so the program keeps running. setupLocaleAndFonts fixes the Chinese locale, Qt's
 * own translations and substitutes for two Chinese font names. When CS_AUTOMATION_LOG names a
 * file, LogSink writes every message to it through automationNote and answers it at once.
 * endProgram goes through the handler set by setEndProgramHandler, or else leaves the event loop
 * with code 0.
 */
#include "application.h"
#include "dberror.h"
#include "decimal.h"
#include "messages.h"
#include "numberbox.h"
#include <QFile>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>
#include <exception>

CsApplication::CsApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool CsApplication::notify(QObject *receiver, QEvent *event)
{
    // The general error handler: an engine error ends the handler that raised it, the screen stays.
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError &e) {
        msg::engineError(e);
    } catch (const DecimalOverflow &) {
        msg::warning(nullptr, numbers::outOfRangeText());
    } catch (const std::exception &e) {
        msg::engineError(QString::fromLocal8Bit(e.what()));
    }
    // Reached only after a catch: the throwing handler was abandoned partway, and false reports
    // the event to Qt as not handled.
    return false;
}

namespace app {
namespace {
std::function<void()> g_end;

class LogSink : public msg::Sink {
public:
    msg::Answer show(QWidget *, msg::Kind, const QString &title, const QString &text, msg::Buttons buttons) override
    {
        automationNote(title + u'|' + text);
        // Where declining is offered it is chosen: No for yes/no and Cancel for yes/no/cancel,
        // while Ok/Cancel still answers Ok.
        switch (buttons) {
        case msg::Buttons::Ok: return msg::Answer::Ok;
        case msg::Buttons::OkCancel: return msg::Answer::Ok;
        case msg::Buttons::YesNo: return msg::Answer::No;
        case msg::Buttons::YesNoCancel: return msg::Answer::Cancel;
        }
        // Reached only if buttons holds a value outside the four listed.
        return msg::Answer::Ok;
    }
};
}

void setupLocaleAndFonts()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto *qt = new QTranslator(qApp);
    // If no qtbase translation is found for the locale, the translator is left uninstalled and
    // Qt's built-in texts stay as they are.
    if (qt->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    QFont::insertSubstitutions(QStringLiteral("黑体"), {QStringLiteral("WenQuanYi Zen Hei")});
    QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Zen Hei")});
    if (!automationLog().isEmpty()) {
        static LogSink sink;
        msg::setSink(&sink);
    }
}

void endProgram()
{
    // Without a handler, exit(0) only ends the event loop, so code after exec() still runs.
    if (g_end) g_end();
    else QCoreApplication::exit(0);
}

void setEndProgramHandler(std::function<void()> handler) { g_end = std::move(handler); }

QString automationLog() { return qEnvironmentVariable("CS_AUTOMATION_LOG"); }

void automationNote(const QString &line)
{
    const QString path = automationLog();
    if (path.isEmpty()) return;
    QFile f(path);
    // A log that cannot be opened is skipped silently; the file is opened again for each note and
    // closed at the end of the call.
    if (!f.open(QIODevice::Append | QIODevice::Text)) return;
    QTextStream(&f) << line << '\n';
}
}
