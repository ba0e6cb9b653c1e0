#include "pinyin.h"
#include <QHash>
#include <QMutex>
#include <QStringList>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace pinyin {
namespace {

bool isHan(char32_t c) { return QChar::script(c) == QChar::Script_Han; }

// The transliteration from Chinese characters to toneless Latin syllables, one per character,
// separated by spaces. Building it reads large rule tables, so it is made once; it is not safe
// for use by two threads at a time, hence the lock.
class Readings {
public:
    static Readings &instance()
    {
        static Readings r;
        return r;
    }
    // The first letter of the reading of each character of a run of Chinese characters
    // (a character without a reading gives nothing).
    QString initialsOf(const QList<char32_t> &run)
    {
        QMutexLocker lock(&m_lock);
        if (!m_trans) return {};
        // The run as a whole first, so that a character read in several ways is read in its context;
        // when the syllables do not pair up with the characters, one character at a time.
        const QStringList syllables = transliterate(run);
        QString out;
        if (syllables.size() == run.size()) {
            for (int i = 0; i < run.size(); ++i) out += firstLetter(syllables[i]);
            return out;
        }
        for (char32_t c : run) {
            auto it = m_single.constFind(c);
            if (it == m_single.cend()) {
                const QStringList one = transliterate({c});
                it = m_single.insert(c, one.size() == 1 ? firstLetter(one.first()) : QString());
            }
            out += *it;
        }
        return out;
    }

private:
    Readings()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_trans.reset(icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) m_trans.reset();
    }
    QStringList transliterate(const QList<char32_t> &run) const
    {
        const QString text = QString::fromUcs4(run.constData(), run.size());
        icu::UnicodeString u(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
        m_trans->transliterate(u);
        const QString latin = QString::fromUtf16(reinterpret_cast<const char16_t *>(u.getBuffer()), u.length());
        return latin.split(u' ', Qt::SkipEmptyParts);
    }
    // A syllable's first letter; nothing when the character was left untransliterated.
    static QString firstLetter(const QString &syllable)
    {
        const QChar c = syllable.front();
        return c.isLetter() && c.unicode() < 0x80 ? QString(c.toLower()) : QString();
    }

    QMutex m_lock;
    std::unique_ptr<icu::Transliterator> m_trans;
    QHash<char32_t, QString> m_single;
};

} // namespace

QString initials(const QString &text)
{
    // Full-width letters and digits as their plain forms.
    const QList<uint> chars = text.normalized(QString::NormalizationForm_KC).toUcs4();
    QString out;
    QList<char32_t> run;
    auto flush = [&] {
        if (run.isEmpty()) return;
        out += Readings::instance().initialsOf(run);
        run.clear();
    };
    for (const uint u : chars) {
        const char32_t c = u;
        if (isHan(c)) {
            run << c;
            continue;
        }
        flush();
        if (QChar::isLetterOrNumber(c)) out += QString::fromUcs4(&c, 1).toLower();
    }
    flush();
    return out;
}

bool isInitialsSearch(const QString &text)
{
    bool letter = false;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) return false;
        if (c.isLetter()) letter = true;
        else if (!c.isDigit()) return false;
    }
    return letter;
}

}
