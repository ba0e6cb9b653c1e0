#pragma once
#include <QString>
#include <stdexcept>

// An error raised by the database engine or by a dataset used wrongly (a field read on a closed
// dataset). The general error handler shows its text in a box; the screen stays.
class DbError : public std::runtime_error {
public:
    // The kinds of engine error the program tells apart, whichever engine met it (code()); 0:
    // not the engine's. Each engine sorts its own errors into them.
    static constexpr int Other = 1;        // any other engine error
    static constexpr int Busy = 2;         // another program holds the database; on a server a deadlock or conflict
    static constexpr int Locked = 3;       // a table locked by another statement of the same program
    static constexpr int Constraint = 4;   // a value the table's rules refuse
    static constexpr int Full = 5;         // the disk (or the server's disk) is full
    static constexpr int ReadOnly = 6;     // the database cannot be written
    static constexpr int Damaged = 7;      // unreadable pages
    static constexpr int NotADatabase = 8; // not a database at all
    static constexpr int IoError = 9;      // reading or writing failed
    static constexpr int CannotOpen = 10;  // the file cannot be opened
    // A row (goods, a member, a slip) another till holds longer than a posting waits for it.
    static constexpr int LockTimeout = 11;
    // The connection broke inside a piece of work: nothing of it was saved.
    static constexpr int ConnectionLost = 12;
    // The connection broke while the work was being committed (or a single change made on its
    // own): the server may or may not have kept it.
    static constexpr int ConnectionLostInDoubt = 13;
    // The server cannot be reached (again): nothing was sent.
    static constexpr int ServerUnreachable = 14;
    // The database file was deleted, moved away or replaced by another file while the program
    // had it open: a write would go into a file nobody will find again.
    static constexpr int FileGone = 15;
    // A write refused while the database is being restored or compacted (Connection::holdWrites):
    // nothing was written; the text says why and when to try again.
    static constexpr int HeldBack = 16;

    explicit DbError(const QString &text, int code = 0)
        : std::runtime_error(text.toStdString()), m_text(text), m_code(code) {}
    // The engine's own text (or this program's, for a fault it found itself).
    QString text() const { return m_text; }
    // The kind of engine error (above); 0 when the error is not the engine's.
    int code() const { return m_code; }
    // A value the table's rules refuse (a number or name already stored): the operator is told
    // so in the system's words alone, never in the engine's.
    bool isConstraint() const { return m_code == Constraint; }
    // What an operator is told, in the system's words: a locked or busy database, a full disk, a
    // read-only file, a damaged file, a read or write failure; on a server rows held by another
    // till, a connection lost or not made (with what to check, from the engine's text). Empty
    // for any other error.
    QString operatorText() const;
    // The same for an engine text alone (a handler that kept only the text): the engine's
    // standard wording of those errors is recognised.
    static QString operatorTextOf(const QString &engineText);
    // What to check when a connection to a database server failed, in the system's words ("用户名或
    // 密码不正确：请检查……"), from the engine's text; a general sentence when the text says nothing
    // more precise.
    static QString connectionAdvice(const QString &engineText);
    // The message shown to the operator: the system's wording with the engine's text as detail,
    // or the text alone when it is not one of those errors.
    static QString shownText(const QString &operatorText, const QString &engineText);
    QString shownText() const { return shownText(operatorText(), m_text); }
    // A text of the system's words followed by "详细信息：" and a detail (as shownText() and the
    // program's other messages write it), split: the words without the line breaks before the
    // marker, and the detail; the detail empty when the text has none.
    struct Parts {
        QString words, detail;
    };
    static QString detailMarker() { return QStringLiteral("详细信息："); }
    static Parts splitDetail(const QString &text)
    {
        const qsizetype at = text.indexOf(detailMarker());
        if (at < 0) return {text, {}};
        QString words = text.left(at);
        while (words.endsWith(u'\n')) words.chop(1);
        return {words, text.mid(at + detailMarker().size())};
    }

private:
    QString m_text;
    int m_code = 0;
};
