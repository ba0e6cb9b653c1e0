#include "sqlfilter.h"
#include "dataset.h"
#include "likepattern.h"
#include "pinyin.h"

QString Filter::param(const QVariant &value)
{
    const QString name = QStringLiteral(":f") + QString::number(m_bindings.size());
    m_bindings.push_back({name, value});
    return name;
}

// Typed text matched as it stands (likepattern.h).
QString Filter::contains(const QString &field, const QString &text)
{
    // Nothing typed: every row with a value (as "like '%%'" would, without a match per row).
    if (text.isEmpty()) return field + QStringLiteral(" is not null");
    const likepattern::Contains c = likepattern::contains(text);
    return field + QStringLiteral(" like ") + param(c.pattern) + c.clause();
}

void Filter::like(const QString &field, const QString &text)
{
    m_lines << prefix() + contains(field, text.trimmed());
}

void Filter::pattern(const QString &field, const QString &likePattern)
{
    const QString p = param(likePattern);
    m_lines << prefix() + field + QStringLiteral(" like ") + p;
}

void Filter::compare(const QString &field, const QString &op, const QVariant &value)
{
    static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"),
                                    QStringLiteral(">="), QStringLiteral("<"), QStringLiteral("<=")};
    const QString o = ops.contains(op) ? op : QStringLiteral("=");
    const QString p = param(value);
    m_lines << prefix() + field + o + p;
}

void Filter::dateRange(const QString &field, const QDate &from, const QDate &to)
{
    const QString a = param(sqlDate(from));
    const QString b = param(sqlDate(to));
    m_lines << prefix() + field + QStringLiteral(">=") + a + QStringLiteral(" and ") + field + QStringLiteral("<=") + b;
}

void Filter::raw(const QString &condition) { m_lines << prefix() + condition; }

void Filter::likeOrInitials(const QString &field, const QString &initialsField, const QString &text)
{
    // Each part as one condition: typed letters and digits anywhere in the name's codes, Chinese
    // text anywhere in the name. The codes keep the name's own Latin letters and digits in their
    // order (only signs and blanks dropped), so letters the name holds as typed are in every code
    // too: one scan of the codes finds both.
    for (const pinyin::SearchPart &part : pinyin::searchParts(text))
        m_lines << prefix() + contains(part.initials ? initialsField : field, part.text);
}

void Filter::addTo(Dataset &ds) const
{
    for (const QString &l : m_lines) ds.addSql(l);
    for (const Binding &b : m_bindings) ds.bind(b.name, b.value);
}

QString Filter::statement(const QString &head, const QString &tail) const
{
    QStringList all{head};
    all << m_lines;
    if (!tail.isEmpty()) all << tail;
    return all.join(u'\n');
}
