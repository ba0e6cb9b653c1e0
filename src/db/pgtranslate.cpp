// The placeholders of a statement as the server numbers them: "?", "?NNN" and ":name" become $1, $2, ….
#include "pgengine.h"
#include <QHash>

namespace pgengine {

namespace {
bool identStart(QChar c) { return c.isLetter() || c == u'_'; }
bool identChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Where the text that starts at i and is not SQL to look into (quoted text or a name, a comment,
// the server's own quoted body) ends; i itself when none starts there.
qsizetype skipped(const QString &sql, qsizetype i)
{
    const qsizetype n = sql.size();
    const QChar c = sql[i];
    if (c == u'\'' || c == u'"') { // '' and "" doubled inside
        qsizetype j = i + 1;
        while (j < n) {
            if (sql[j] == c) {
                if (j + 1 < n && sql[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
        const qsizetype j = sql.indexOf(u'\n', i);
        return j < 0 ? n : j;
    }
    if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
        const qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
        return j < 0 ? n : j + 2;
    }
    if (c == u'$' && i + 1 < n && sql[i + 1] == u'$') {
        const qsizetype j = sql.indexOf(QStringLiteral("$$"), i + 2);
        return j < 0 ? n : j + 2;
    }
    if (c == u':' && i + 1 < n && sql[i + 1] == u':') return i + 2; // a cast, x::text
    return i;
}
}

QByteArray translate(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size() + 16);
    QHash<QString, int> numbers;
    int count = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        if (const qsizetype past = skipped(sql, i); past > i) {
            out += QStringView(sql).mid(i, past - i);
            i = past;
            continue;
        }
        const QChar c = sql[i];
        if (c == u'?') {
            qsizetype j = i + 1;
            while (j < n && sql[j].isDigit()) ++j;
            if (j > i + 1) { // ?NNN: the value numbered NNN, however often it is used
                const int k = sql.mid(i + 1, j - i - 1).toInt();
                while (names->size() < k) names->append(QString());
                count = std::max(count, k);
                out += u'$' + QString::number(k);
            } else {
                ++count;
                names->append(QString());
                out += u'$' + QString::number(count);
            }
            i = j;
            continue;
        }
        if ((c == u':' || c == u'@') && i + 1 < n && identStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && identChar(sql[j])) ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            int k = numbers.value(name, 0);
            if (k == 0) {
                k = ++count;
                numbers.insert(name, k);
                names->append(name);
            }
            out += u'$' + QString::number(k);
            i = j;
            continue;
        }
        if (identStart(c)) { // a word whole, so that a name ending in digits is not split
            qsizetype j = i + 1;
            while (j < n && identChar(sql[j])) ++j;
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out.toUtf8();
}

} // namespace pgengine
