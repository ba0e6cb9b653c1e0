// The SQL written in the program's sources outside the file engine's own files keeps to what both
// engines understand: every quoted text of src/ is searched for the file engine's own spellings.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

namespace {
// The quoted texts of a C++ source, comments left out (a text split over lines is read piece by piece).
QStringList quotedTexts(const QString &source)
{
    // Scans the source once, character by character; each branch leaves i on the last character of
    // what it consumed, so the loop's ++i steps past it.
    QStringList out;
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = source[i];
        // A line comment: i jumps to its newline. When no newline follows, nothing else is left to
        // read, so the scan stops.
        if (c == u'/' && i + 1 < n && source[i + 1] == u'/') {
            i = source.indexOf(u'\n', i);
            if (i < 0) break;
        } else if (c == u'/' && i + 1 < n && source[i + 1] == u'*') {
            i = source.indexOf(QStringLiteral("*/"), i + 2);
            if (i < 0) break;
            ++i;
        } else if (c == u'\'') { // a character: '"' is no text
            // For '"' the search starts at i+2 and finds the closing quote there. For '\'' (i on
            // the quote, i+1 the backslash, i+2 the escaped quote), it starts at i+3, so the
            // escaped quote is not taken as the end.
            const qsizetype end = source.indexOf(u'\'', i + (i + 1 < n && source[i + 1] == u'\\' ? 3 : 2));
            if (end < 0) break;
            i = end;
        } else if (c == u'"' && i > 0 && source[i - 1] == u'R' && i + 1 < n && source[i + 1] == u'(') { // R"(…)"
            const qsizetype end = source.indexOf(QStringLiteral(")\""), i + 2);
            if (end < 0) break;
            // For R"(SELECT 1)", i is on the quote, i+2 on 'S' and end on ')', so mid() yields
            // "SELECT 1".
            out << source.mid(i + 2, end - i - 2);
            i = end + 1;
        } else if (c == u'"') {
            QString text;
            qsizetype j = i + 1;
            // A backslash is dropped and the next character is kept as it stands, so \" does not
            // end the text. Adjacent literals of one split string each become their own entry.
            for (; j < n && source[j] != u'"'; ++j) {
                if (source[j] == u'\\' && j + 1 < n) text += source[++j];
                else text += source[j];
            }
            out << text;
            // i rests on the closing quote, or at n when the quote is missing, which ends the
            // loop.
            i = j;
        }
    }
    return out;
}

// Resolved from this test's own source path: two folders up, then src.
QString sourceRoot() { return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../src"); }
}

class TstSqlSubset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each pattern comes with an example it must match. The example is checked before the search,
    // so a broken pattern cannot pass by finding nothing.
    void fileSpellingsStayInTheFileEngine_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("example"); // what the pattern is to find
        QTest::newRow("ifnull") << "\\bifnull\\s*\\(" << "SELECT ifnull(a, '') FROM t";
        QTest::newRow("char()") << "\\bchar\\s*\\(\\s*\\d" << "SELECT a || char(9) FROM t";
        QTest::newRow("INSERT OR …") << "\\bINSERT\\s+OR\\s+(IGNORE|REPLACE|ABORT|FAIL|ROLLBACK)\\b" << "INSERT OR IGNORE INTO lb VALUES (?)";
        QTest::newRow("LIMIT -1") << "\\bLIMIT\\s+-\\s*1\\b" << "SELECT a FROM t LIMIT -1 OFFSET ?";
        QTest::newRow("PRAGMA") << "^\\s*PRAGMA\\b|\\bpragma_\\w+\\s*\\(" << "PRAGMA user_version";
        QTest::newRow("the file's catalogue") << "\\bsqlite_(master|schema)\\b" << "SELECT name FROM sqlite_master";
        QTest::newRow("BEGIN with a lock") << "^\\s*BEGIN\\s+(IMMEDIATE|EXCLUSIVE|DEFERRED)\\b" << "BEGIN IMMEDIATE";
        QTest::newRow("total()") << "\\btotal\\s*\\(" << "SELECT total(je) FROM xsfx";
        QTest::newRow("the server's sum") << "\\bcs_sum\\s*\\(" << "SELECT cs_sum(je) FROM xsfx";
    }
    void fileSpellingsStayInTheFileEngine()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, example);
        const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
        QVERIFY(re.isValid());
        QVERIFY2(re.match(example).hasMatch(), qPrintable(example));
        QStringList found;
        int files = 0;
        for (QDirIterator it(sourceRoot(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString path = it.next();
            // Files whose names start with sqlite inside a /db/ folder are skipped; only they may
            // use these spellings.
            if (QFileInfo(path).fileName().startsWith(QLatin1String("sqlite")) && path.contains(QLatin1String("/db/"))) continue;
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            ++files;
            for (const QString &text : quotedTexts(QString::fromUtf8(f.readAll())))
                if (re.match(text).hasMatch()) found << QFileInfo(path).fileName() + QStringLiteral(": ") + text;
        }
        // A wrong source root would find no files and no hits, so at least 101 files are required.
        QVERIFY2(files > 100, qPrintable(sourceRoot())); // the sources were found
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TstSqlSubset)
#include "tst_sqlsubset.moc"
