#pragma once
// The pinyin initials of a name, the code by which staff find goods, members and gifts without
// typing Chinese: "可口可乐" gives "kkkl", "农夫山泉 550ml" gives "nfsq550ml".
#include <QString>

namespace pinyin {
// Each Chinese character gives the first letter of its reading (a character read in several ways
// takes the reading of the transliteration, which looks at its neighbours: 重庆 gives "cq");
// Latin letters (lower-cased) and digits keep their own characters, full-width ones as their
// plain forms; spaces and other signs are dropped.
QString initials(const QString &text);

// True for a search text that may be initials: Latin letters, possibly with digits, nothing else
// ("kkkl", "nfsq550"). A text with Chinese characters, spaces or signs is searched as typed.
bool isInitialsSearch(const QString &text);
}
