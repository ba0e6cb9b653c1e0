#pragma once
// Typed text matched as it stands inside a LIKE "contains" pattern: the signs LIKE reads as
// wildcards, and the escape character itself, are preceded by the escape character that the
// clause after the pattern names (on the server the backslash is also the escape character of a
// LIKE without that clause). A text without such signs goes in unchanged and needs no clause.
#include <QString>

namespace likepattern {
struct Contains {
    QString pattern;      // "%text%", bound as a value
    bool escaped = false; // the pattern needs the clause below after it
    QString clause() const { return escaped ? QStringLiteral(" escape '\\'") : QString(); }
};

inline Contains contains(const QString &text)
{
    Contains c{QStringLiteral("%"), false};
    for (QChar ch : text) {
        if (ch == u'%' || ch == u'_' || ch == u'\\') {
            c.pattern += u'\\';
            c.escaped = true;
        }
        c.pattern += ch;
    }
    c.pattern += u'%';
    return c;
}
}
