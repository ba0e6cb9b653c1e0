#pragma once
// The pinyin initials of a name, the code by which staff find goods, members and gifts without
// typing Chinese: "可口可乐" gives "kkkl", "农夫山泉 550ml" gives "nfsq550ml".
#include <QList>
#include <QString>
#include <QStringList>

namespace pinyin {
// Separates the codes of a name read in several ways in what initials() gives; typed initials
// (letters and digits) never hold it, so a search for them never runs across two codes.
inline constexpr char16_t Separator = u' ';
// At most this many codes for one name: past it, the later characters read in several ways keep
// only the reading of the transliteration.
inline constexpr int MaxCodes = 16;

// The codes of a name, the one of the transliteration first. Each Chinese character gives the
// first letter of its reading: the transliteration reads a character in its context (重庆 gives
// "cq"), and a common character with several readings gives each of them, so that 长城干红 has
// "zcgh" and "ccgh", 曾银行 "cyx", "cyh", "zyx" and "zyh". Latin letters (lower-cased) and digits
// keep their own characters, full-width ones as their plain forms; spaces and other signs are
// dropped.
QStringList codes(const QString &text);
// The codes joined by the separator: what a row stores as its initials ("kkkl kkky" for 可口可乐,
// whose 乐 is also read yue; "nfsq550ml" for a name of one reading).
QString initials(const QString &text);

// True for a search text that may be initials: Latin letters, possibly with digits, nothing else
// ("kkkl", "nfsq550"). A text with Chinese characters, spaces or signs is not.
bool isInitialsSearch(const QString &text);

// One part of what was typed into a name search.
struct SearchPart {
    QString text;
    bool initials = false; // Latin letters and digits: the name's initials or its text may hold it
    bool operator==(const SearchPart &o) const { return text == o.text && initials == o.initials; }
};
// The parts of a name search, trimmed: initials alone ("kkkl") are one part that the initials or
// the name may hold; initials beside Chinese text or other initials ("kk可乐", "可乐 550ml",
// "kk kl") are split into their runs, each held by the initials or the name ("kk") or by the
// name alone ("可乐"); anything else (no Latin letter, or a sign among them) is one literal part.
QList<SearchPart> searchParts(const QString &typed);
}
