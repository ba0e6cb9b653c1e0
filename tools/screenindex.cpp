/*
 * Builds the screen index as Markdown. readIds parses the id header line by line, classFiles scans
 * src/ for the files that define the screen classes, and generate joins both with the registry and
 * the menu into one table per section. Every step reports through one shared error string and
 * returns early once it is set, so the caller's string must start empty. generate registers all
 * screens before it asks the registry whether a class opens as a window or a dialog.
 */
#include "screenindex.h"
#include "frame.h"
#include "registerall.h"
#include "tmain1.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace screenindex {

namespace {
QString readText(const QString &path, QString *error)
{
    QFile f(path);
    // Only a failed open sets the error; a readable file always yields its text, even when it is
    // empty.
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return {};
    }
    return QString::fromUtf8(f.readAll());
}

// The file defining each screen class under src/ (a `class X … {` line), relative to the sources.
QHash<QString, QString> classFiles(const QString &sourceDir, QString *error)
{
    // MultilineOption lets ^ match at each line start. [^;]* stops a forward declaration such as
    // "class TFx;" from counting, while a brace on a later line still matches, because [^;] also
    // matches newlines.
    static const QRegularExpression definition(QStringLiteral(R"(^class\s+(TF\w+)\b[^;]*\{)"),
                                                QRegularExpression::MultilineOption);
    const QDir root(sourceDir);
    QHash<QString, QString> files;
    QDirIterator it(root.filePath(QStringLiteral("src")), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString text = readText(path, error);
        // Stops the whole scan at the first unreadable file rather than returning a partial map.
        if (!error->isEmpty()) return {};
        for (auto m = definition.globalMatch(text); m.hasNext();) {
            const QString cls = m.next().captured(1);
            const QString rel = root.relativeFilePath(path);
            // A class matched in two files, for example a header and a source, cannot be given one
            // file, so it is an error.
            if (files.contains(cls)) {
                *error = QStringLiteral("%1 is defined in %2 and in %3").arg(cls, files.value(cls), rel);
                return {};
            }
            files.insert(cls, rel);
        }
    }
    return files;
}

// Escapes the pipe so that a caption or comment holding one does not split the table cell.
QString cell(QString s) { return s.replace(u'|', QStringLiteral("\\|")); }
}

QList<Id> readIds(const QString &headerText, QString *error)
{
    static const QRegularExpression idLine(
        QStringLiteral(R"re(^inline constexpr QLatin1StringView (\w+)\{"(TF\w+)"\};$)re"));
    static const QRegularExpression namesClass(QStringLiteral(R"("TF\w*")"));
    QList<Id> ids;
    QSet<QString> names, classes;
    QStringList comment; // the comment lines since the last line of anything else
    QString section;
    int lineNo = 0;
    for (const QString &raw : headerText.split(u'\n')) {
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.startsWith(u"//")) {
            comment << line.mid(2).trimmed();
            continue;
        }
        if (line.isEmpty()) {
            // A comment standing alone, a blank line after it, heads the ids below.
            if (comment.size() == 1) section = comment.first();
            comment.clear();
            continue;
        }
        const auto m = idLine.match(line);
        if (m.hasMatch()) {
            const Id id{m.captured(1), m.captured(2), comment.join(u' '), section};
            // The checks run in order: missing comment, repeated name, repeated class. Only the
            // first failure found is reported.
            if (id.comment.isEmpty()) *error = QStringLiteral("line %1: %2 says nothing of its screen").arg(lineNo).arg(id.name);
            else if (names.contains(id.name)) *error = QStringLiteral("line %1: %2 given twice").arg(lineNo).arg(id.name);
            else if (classes.contains(id.className))
                *error = QStringLiteral("line %1: %2 has two ids").arg(lineNo).arg(id.className);
            if (!error->isEmpty()) return {};
            names.insert(id.name);
            classes.insert(id.className);
            ids.append(id);
        } else if (namesClass.match(line).hasMatch()) {
            *error = QStringLiteral("line %1 names a screen but is not read as an id: %2").arg(lineNo).arg(line);
            return {};
        }
        // Any other line ends the pending comment, so that comment cannot attach to a later id.
        comment.clear();
    }
    return ids;
}

QString generate(const QString &sourceDir, QString *error)
{
    const QString headerPath = QStringLiteral("src/data/screenids.h");
    // If the header cannot be read, readIds parses empty text, finds no ids and keeps the read
    // error.
    const QList<Id> ids = readIds(readText(QDir(sourceDir).filePath(headerPath), error), error);
    if (!error->isEmpty()) return {};
    const QHash<QString, QString> files = classFiles(sourceDir, error);
    if (!error->isEmpty()) return {};
    app::registerAllScreens();
    QHash<QString, QStringList> menu;
    // A class reached from several menu entries gets one string per entry. Each string joins its
    // captions with " › ", and the entries are joined with "; " below.
    for (const app::MenuScreen &m : app::menuScreens()) menu[m.className] << m.captions.join(QStringLiteral(" › "));

    QString out;
    out += QStringLiteral("# Screens\n\n"
                          "Every screen the registry opens by name: its id (`%1`), the file that defines its class,\n"
                          "how it opens (a window inside the main window, or a dialog), the menu entry that opens it and\n"
                          "what it is for. Generated from the ids' comments, the registry and the main window's menu by\n"
                          "`cmake --build build --target screen-index`; `tst_screenids` fails while this file differs.\n")
               .arg(headerPath);
    // A sentinel that equals no real section, so the first id always opens a heading, even when
    // its section is empty.
    QString section = QStringLiteral("\x01");
    for (const Id &id : ids) {
        if (id.section != section) {
            section = id.section;
            out += QStringLiteral("\n## %1\n\n").arg(section.isEmpty() ? QStringLiteral("Screens") : section);
            out += QStringLiteral("| Class | Id | Defined in | Opens as | Menu | What it is for |\n"
                                  "|---|---|---|---|---|---|\n");
        }
        const QString file = files.value(id.className);
        if (file.isEmpty()) {
            *error = QStringLiteral("no class %1 under src/").arg(id.className);
            return {};
        }
        // "not registered" marks an id that the registry does not know, even though its class
        // exists under src/.
        const QString kind = !screens::has(id.className) ? QStringLiteral("not registered")
                             : screens::isChild(id.className) ? QStringLiteral("window")
                                                              : QStringLiteral("dialog");
        const QStringList entries = menu.value(id.className);
        out += QStringLiteral("| `%1` | `screen::%2` | `%3` | %4 | %5 | %6 |\n")
                   .arg(id.className, id.name, file, kind,
                        entries.isEmpty() ? QStringLiteral("—") : cell(entries.join(QStringLiteral("; "))), cell(id.comment));
    }
    return out;
}

}
