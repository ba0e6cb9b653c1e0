#pragma once
#include <QString>
#include <stdexcept>

// An error raised by the database engine or by a dataset used wrongly (a field read on a closed
// dataset). The general error handler shows its text in a box; the screen stays.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &text, int code = 0)
        : std::runtime_error(text.toStdString()), m_text(text), m_code(code) {}
    // The engine's own text (or this program's, for a fault it found itself).
    QString text() const { return m_text; }
    // The engine's extended result code; 0 when the error is not the engine's.
    int code() const { return m_code; }
    // What an operator is told, in the system's words: a locked or busy database, a full disk, a
    // read-only file, a damaged file, a read or write failure. Empty for any other error.
    QString operatorText() const;
    // The same for an engine text alone (a handler that kept only the text): the engine's
    // standard wording of those errors is recognised.
    static QString operatorTextOf(const QString &engineText);
    // The message shown to the operator: the system's wording with the engine's text as detail,
    // or the text alone when it is not one of those errors.
    static QString shownText(const QString &operatorText, const QString &engineText);
    QString shownText() const { return shownText(operatorText(), m_text); }

private:
    QString m_text;
    int m_code = 0;
};
