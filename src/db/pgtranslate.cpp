// The file dialect's SQL as the server is sent it: placeholders numbered, the few spellings the server differs in rewritten.
#include "pgengine.h"
#include <QHash>
#include <QRegularExpression>

namespace pgengine {

namespace {
bool identStart(QChar c) { return c.isLetter() || c == u'_'; }
bool identChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Statements of the file engine that have a fixed meaning on the server: the application's
// marks live in the table cs_meta; the file's tuning and checks mean nothing there.
bool pragma(const QString &sql, QByteArray *out)
{
    static const QRegularExpression re(QStringLiteral("^\\s*PRAGMA\\s+(\\w+)\\s*(?:=\\s*(-?\\w+))?\\s*;?\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch()) return false;
    const QString name = m.captured(1).toLower();
    const QString value = m.captured(2);
    if (name == QLatin1String("application_id") || name == QLatin1String("user_version")) {
        if (value.isEmpty())
            *out = "SELECT v FROM cs_meta WHERE k='" + name.toLatin1() + "'";
        else
            *out = "UPDATE cs_meta SET v=" + QByteArray::number(value.toLongLong()) + " WHERE k='" + name.toLatin1() + "'";
    } else if (name == QLatin1String("quick_check") || name == QLatin1String("integrity_check")) {
        *out = "SELECT 'ok'";
    } else {
        *out = "SELECT NULL WHERE false";
    }
    return true;
}
}

QByteArray translate(const QString &sql, QStringList *names)
{
    QByteArray direct;
    if (pragma(sql, &direct)) return direct;
    QString out;
    out.reserve(sql.size() + 16);
    QHash<QString, int> numbers;
    int count = 0;
    bool orIgnore = false;
    int firstWord = 0; // words seen at the start of the statement
    std::vector<bool> fromParens; // open parentheses: true for a subquery after FROM or JOIN
    int aliases = 0;
    const qsizetype n = sql.size();
    auto lastWordIs = [&](std::initializer_list<const char16_t *> words) {
        qsizetype e = out.size();
        while (e > 0 && out[e - 1].isSpace()) --e;
        qsizetype b = e;
        while (b > 0 && identChar(out[b - 1])) --b;
        const QStringView w = QStringView(out).mid(b, e - b);
        for (const char16_t *x : words)
            if (w.compare(QStringView(x), Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') { // quoted text or name, '' and "" doubled inside
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            out += QStringView(sql).mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype j = sql.indexOf(u'\n', i);
            if (j < 0) j = n;
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u'?') {
            qsizetype j = i + 1;
            while (j < n && sql[j].isDigit()) ++j;
            if (j > i + 1) { // ?NNN: the value numbered NNN, however often it is used
                const int k = sql.mid(i + 1, j - i - 1).toInt();
                while (names->size() < k) names->append(QString());
                count = std::max(count, k);
                out += u'$' + QString::number(k);
                i = j;
                continue;
            }
            ++count;
            names->append(QString());
            out += u'$' + QString::number(count);
            ++i;
            continue;
        }
        if (c == u':' && i + 1 < n && sql[i + 1] == u':') { // a cast in the server's own text
            out += QStringLiteral("::");
            i += 2;
            continue;
        }
        if (c == u'$' && i + 1 < n && sql[i + 1] == u'$') { // the server's own quoted body, $$…$$
            qsizetype j = sql.indexOf(QStringLiteral("$$"), i + 2);
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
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
        if (identStart(c)) {
            qsizetype j = i + 1;
            while (j < n && identChar(sql[j])) ++j;
            const QStringView word = QStringView(sql).mid(i, j - i);
            qsizetype k = j;
            while (k < n && sql[k].isSpace()) ++k;
            const bool call = k < n && sql[k] == u'(';
            ++firstWord;
            if (call && word.compare(u"ifnull", Qt::CaseInsensitive) == 0) {
                out += QStringLiteral("coalesce");
            } else if (call && word.compare(u"char", Qt::CaseInsensitive) == 0) {
                out += QStringLiteral("chr");
            } else if (word.compare(u"LIMIT", Qt::CaseInsensitive) == 0 && QStringView(sql).mid(k).startsWith(u"-1")
                       && (k + 2 >= n || !sql[k + 2].isDigit())) {
                out += word + QStringLiteral(" ALL"); // LIMIT -1: no limit
                j = k + 2;
            } else if (call && word.compare(u"sum", Qt::CaseInsensitive) == 0) {
                out += QStringLiteral("cs_sum"); // integers summed stay integers, as in the file
            } else if (firstWord == 2 && word.compare(u"IMMEDIATE", Qt::CaseInsensitive) == 0
                       && out.trimmed().compare(u"BEGIN", Qt::CaseInsensitive) == 0) {
                // BEGIN IMMEDIATE: the connection takes the writers' lock itself
                while (!out.isEmpty() && out.back().isSpace()) out.chop(1);
            } else if (firstWord == 2 && word.compare(u"OR", Qt::CaseInsensitive) == 0
                       && out.trimmed().compare(u"INSERT", Qt::CaseInsensitive) == 0) {
                qsizetype e = k;
                while (e < n && identChar(sql[e])) ++e;
                if (QStringView(sql).mid(k, e - k).compare(u"IGNORE", Qt::CaseInsensitive) == 0) orIgnore = true;
                j = e; // OR IGNORE dropped here, its meaning added at the end
                while (!out.isEmpty() && out.back().isSpace()) out.chop(1);
            } else {
                out += word;
            }
            i = j;
            continue;
        }
        if (c == u'(') {
            fromParens.push_back(lastWordIs({u"FROM", u"JOIN"}));
        } else if (c == u')' && !fromParens.empty()) {
            const bool subquery = fromParens.back();
            fromParens.pop_back();
            if (subquery) {
                // The server wants a name for every subquery in FROM; the file does not.
                qsizetype k = i + 1;
                while (k < n && sql[k].isSpace()) ++k;
                qsizetype e = k;
                while (e < n && identChar(sql[e])) ++e;
                const QStringView next = QStringView(sql).mid(k, e - k);
                static const char16_t *clauses[] = {u"WHERE", u"GROUP", u"ORDER", u"LIMIT", u"UNION", u"JOIN", u"LEFT",
                                                    u"INNER", u"CROSS", u"ON", u"HAVING", u"EXCEPT", u"INTERSECT",
                                                    u"OFFSET", u"WINDOW", u"RIGHT", u"FULL", u"NATURAL"};
                bool named = !next.isEmpty() && identStart(next.front());
                for (const char16_t *w : clauses)
                    if (next.compare(QStringView(w), Qt::CaseInsensitive) == 0) named = false;
                if (!named) {
                    out += c;
                    out += QStringLiteral(" AS cs_sub") + QString::number(++aliases);
                    ++i;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    if (orIgnore) {
        while (!out.isEmpty() && (out.back().isSpace() || out.back() == u';')) out.chop(1);
        out += QStringLiteral(" ON CONFLICT DO NOTHING");
    }
    return out.toUtf8();
}

} // namespace pgengine
