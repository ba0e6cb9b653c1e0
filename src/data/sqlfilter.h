#pragma once
// The conditions of a query built line by line: the first line starts with "where", the others
// with "and"; every value typed by the operator goes in as a bound parameter, never into the text.
#include "connection.h"
#include <QDate>
#include <QStringList>

class Dataset;

class Filter {
public:
    // "<field> like '%text%'": the field holds the text, trimmed, as it stands (% and _ are
    // matched as themselves, not as wildcards); the text bound. An empty text matches every row
    // with a value.
    void like(const QString &field, const QString &text);
    // "<field> like pattern", the pattern bound as given ("%0101": ends with 0101).
    void pattern(const QString &field, const QString &likePattern);
    // "<field> <op> value", op one of = <> > >= < <=.
    void compare(const QString &field, const QString &op, const QVariant &value);
    void equals(const QString &field, const QVariant &value) { compare(field, QStringLiteral("="), value); }
    // Both ends included; dates as yyyy-mm-dd.
    void dateRange(const QString &field, const QDate &from, const QDate &to);
    // A condition without values, as written ("kcsl>0").
    void raw(const QString &condition);
    // A name search (see pinyin::searchParts): typed initials ("kl") are found anywhere in the
    // name's initials (any of its codes), which also hold the Latin letters and digits of the name
    // itself ("ml" finds "可乐 500ml"); initials beside Chinese text ("kk可乐") one condition per
    // part, the Chinese in the name; any other text as like().
    void likeOrInitials(const QString &field, const QString &initialsField, const QString &text);

    bool isEmpty() const { return m_lines.isEmpty(); }
    const QStringList &lines() const { return m_lines; }
    const Bindings &bindings() const { return m_bindings; }

    // Adds the lines and values to a dataset's SQL text.
    void addTo(Dataset &ds) const;
    // The statement "head" + lines + "tail", for the connection (totals queries).
    QString statement(const QString &head, const QString &tail = {}) const;

private:
    QString param(const QVariant &value);
    // "<field> like :fN", the text bound as a literal part of the field (its wildcard signs
    // escaped); "<field> is not null" for an empty text.
    QString contains(const QString &field, const QString &text);
    QString prefix() const { return m_lines.isEmpty() ? QStringLiteral("where ") : QStringLiteral("and "); }
    QStringList m_lines;
    Bindings m_bindings;
};

// The text of a date column.
inline QString sqlDate(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
