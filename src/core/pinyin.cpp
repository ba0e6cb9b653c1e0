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
    // The first letter of the reading of each character of a run of Chinese characters, one
    // per character (a null character where it has no reading).
    QList<QChar> initialsOf(const QList<char32_t> &run)
    {
        QMutexLocker lock(&m_lock);
        if (!m_trans) return QList<QChar>(run.size());
        // The run as a whole first, so that a character read in several ways is read in its context;
        // when the syllables do not pair up with the characters, one character at a time.
        const QStringList syllables = transliterate(run);
        QList<QChar> out;
        out.reserve(run.size());
        if (syllables.size() == run.size()) {
            for (const QString &s : syllables) out << firstLetter(s);
            return out;
        }
        for (char32_t c : run) {
            auto it = m_single.constFind(c);
            if (it == m_single.cend()) {
                const QStringList one = transliterate({c});
                it = m_single.insert(c, one.size() == 1 ? firstLetter(one.first()) : QChar());
            }
            out << *it;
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
    // A syllable's first letter; null when the character was left untransliterated.
    static QChar firstLetter(const QString &syllable)
    {
        const QChar c = syllable.front();
        return c.isLetter() && c.unicode() < 0x80 ? c.toLower() : QChar();
    }

    QMutex m_lock;
    std::unique_ptr<icu::Transliterator> m_trans;
    QHash<char32_t, QChar> m_single;
};


// Common characters with several readings, and the first letters of those readings. The
// transliteration reads such a character one way (in its context); a name is also found by the
// initials of the other readings, as staff type them: 长城 as "cc" or "zc", 银行 as "yh" or "yx".
// Readings of one first letter (都 du/dou, 角 jiao/jue) need no entry.
struct MultiReading {
    char16_t character;
    const char *letters;
};
constexpr MultiReading kMultiReadings[] = {
    {u'长', "cz"}, {u'行', "hx"}, {u'曾', "zc"}, {u'重', "cz"}, {u'乐', "ly"}, {u'单', "dsc"}, {u'还', "hx"},
    {u'藏', "cz"}, {u'传', "cz"}, {u'朝', "cz"}, {u'调', "dt"}, {u'降', "jx"}, {u'率', "ls"}, {u'省', "sx"},
    {u'便', "bp"}, {u'会', "hk"}, {u'解', "jx"}, {u'盛', "sc"}, {u'弹', "dt"}, {u'参', "cs"}, {u'区', "qo"},
    {u'查', "cz"}, {u'仇', "cq"}, {u'朴', "p"},  {u'翟', "zd"}, {u'召', "zs"}, {u'尉', "wy"}, {u'覃', "qt"},
    {u'厦', "sx"}, {u'秘', "mb"}, {u'系', "xj"}, {u'校', "xj"}, {u'给', "gj"}, {u'奇', "qj"}, {u'强', "qj"},
    {u'宿', "sx"}, {u'壳', "kq"}, {u'折', "zs"}, {u'乘', "cs"}, {u'识', "sz"}, {u'扁', "bp"}, {u'巷', "xh"},
    {u'畜', "cx"}, {u'夹', "jg"}, {u'提', "td"}, {u'番', "fp"}, {u'囤', "dt"}, {u'炮', "pb"}, {u'曝', "pb"},
    {u'卡', "kq"}, {u'咖', "kg"}, {u'茄', "qj"}, {u'芥', "jg"}, {u'蛤', "gh"}, {u'脯', "fp"}, {u'粘', "nz"},
    {u'枸', "gj"}, {u'纤', "xq"}, {u'泊', "bp"}, {u'阿', "ae"}, {u'车', "cj"}, {u'圈', "qj"}, {u'禅', "cs"},
    {u'颈', "jg"}, {u'恶', "ew"}, {u'栅', "zs"}, {u'伺', "sc"}, {u'泌', "mb"}, {u'槛', "jk"}, {u'荨', "qx"},
    {u'吓', "xh"}, {u'贾', "jg"}, {u'膀', "bp"}, {u'刨', "pb"}, {u'稽', "jq"}, {u'蔓', "mw"}, {u'石', "sd"},
};

// The first letters of every reading of a character: the transliteration's first, then the
// table's others.
QString lettersOf(QChar read, char32_t c)
{
    static const QHash<char32_t, const char *> table = [] {
        QHash<char32_t, const char *> h;
        for (const MultiReading &m : kMultiReadings) h.insert(m.character, m.letters);
        return h;
    }();
    QString out;
    if (!read.isNull()) out += read;
    if (const char *letters = table.value(c))
        for (const char *l = letters; *l; ++l)
            if (!out.contains(QLatin1Char(*l))) out += QLatin1Char(*l);
    return out;
}

bool isLatin(QChar c) { return c.unicode() < 0x80 && c.isLetterOrNumber(); }

} // namespace

QStringList codes(const QString &text)
{
    // The name as a row of places, each with its choices: a character read in several ways has
    // one letter per reading; Latin letters and digits one choice, themselves.
    QList<QString> places;      // a place's choices: letters, or (Latin) one fixed text
    QList<bool> fixed;          // true: the place's text is its only choice
    const QList<uint> chars = text.normalized(QString::NormalizationForm_KC).toUcs4();
    QList<char32_t> run;
    auto flush = [&] {
        if (run.isEmpty()) return;
        const QList<QChar> read = Readings::instance().initialsOf(run);
        for (int i = 0; i < run.size(); ++i) {
            const QString letters = lettersOf(read.value(i), run[i]);
            if (letters.isEmpty()) continue;
            places << letters;
            fixed << false;
        }
        run.clear();
    };
    for (const uint u : chars) {
        const char32_t c = u;
        if (isHan(c)) {
            run << c;
            continue;
        }
        flush();
        if (QChar::isLetterOrNumber(c)) {
            places << QString::fromUcs4(&c, 1).toLower();
            fixed << true;
        }
    }
    flush();

    // Every combination while there are at most MaxCodes of them; past that, a place keeps only
    // its first choice.
    QList<int> choices(places.size(), 1);
    int combinations = 1;
    for (int i = 0; i < places.size(); ++i) {
        if (fixed[i] || places[i].size() < 2 || combinations * places[i].size() > MaxCodes) continue;
        choices[i] = int(places[i].size());
        combinations *= choices[i];
    }
    QStringList out;
    out.reserve(combinations);
    QList<int> pick(places.size(), 0);
    for (int n = 0; n < combinations; ++n) {
        QString code;
        for (int i = 0; i < places.size(); ++i) code += fixed[i] ? places[i] : QString(places[i][pick[i]]);
        out << code;
        // The next combination: the last place with choices changes fastest.
        for (int i = int(places.size()) - 1; i >= 0; --i) {
            if (++pick[i] < choices[i]) break;
            pick[i] = 0;
        }
    }
    return out;
}

QString initials(const QString &text) { return codes(text).join(Separator); }

bool isInitialsSearch(const QString &text)
{
    bool letter = false;
    for (QChar c : text) {
        if (!isLatin(c)) return false;
        if (c.isLetter()) letter = true;
    }
    return letter;
}

QList<SearchPart> searchParts(const QString &typed)
{
    const QString t = typed.trimmed();
    if (isInitialsSearch(t)) return {{t.toLower(), true}};
    // Split only a text of Latin letters and digits, Chinese characters and blanks that has a
    // Latin letter; each run of Latin letters and digits with a letter is initials.
    bool letter = false;
    for (const uint u : t.toUcs4()) {
        const char32_t c = u;
        if (c < 0x80 && QChar::isLetter(c)) letter = true;
        else if (!(c < 0x80 && QChar::isDigit(c)) && !isHan(c) && !QChar::isSpace(c)) return {{t, false}};
    }
    if (!letter) return {{t, false}};
    QList<SearchPart> parts;
    QString latin, other;
    auto flushLatin = [&] {
        if (latin.isEmpty()) return;
        if (isInitialsSearch(latin)) parts.push_back({latin.toLower(), true});
        else parts.push_back({latin, false});
        latin.clear();
    };
    auto flushOther = [&] {
        const QString o = other.trimmed();
        if (!o.isEmpty()) parts.push_back({o, false});
        other.clear();
    };
    for (QChar c : t) {
        if (isLatin(c)) {
            flushOther();
            latin += c;
        } else if (c.isSpace()) {
            flushLatin();
            flushOther();
        } else {
            flushLatin();
            other += c;
        }
    }
    flushLatin();
    flushOther();
    return parts;
}

}
