/*
 * Implements fixed-point arithmetic on a 64-bit count of ten-thousandths. Intermediate values use
 * __int128, so products, scaled dividends and parsed digits cannot overflow before
 * roundShiftHalfEven brings them back to four decimals with half-to-even rounding. narrow throws
 * DecimalOverflow for results outside int64, and checkedMul turns that into an empty optional.
 * Parsing and formatting share the same four-decimal scale.
 */
#include "decimal.h"

static constexpr int64_t pow10i(int n)
{
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

static int64_t narrow(__int128 v)
{
    if (v > (__int128)INT64_MAX || v < (__int128)INT64_MIN) throw DecimalOverflow();
    return int64_t(v);
}

int64_t roundShiftHalfEven(__int128 value, int shift)
{
    // A shift of zero or less only narrows, since no digits are dropped.
    if (shift <= 0) return narrow(value);
    const __int128 div = pow10i(shift);
    const bool neg = value < 0;
    __int128 mag = neg ? -value : value;
    __int128 q = mag / div;
    const __int128 r = mag % div;
    const __int128 twice = r * 2;
    // Rounding is half to even on the magnitude: 25 shifted by one gives 2, 35 gives 4 and 26
    // gives 3. Working on the magnitude makes negatives mirror positives, so -25 gives -2.
    if (twice > div || (twice == div && (q & 1))) ++q;
    return narrow(neg ? -q : q);
}

std::optional<Decimal> Decimal::parse(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    int i = 0;
    bool neg = false;
    if (t[0] == u'-' || t[0] == u'+') { neg = t[0] == u'-'; ++i; }
    __int128 units = 0;
    __int128 frac = 0;
    int fracDigits = 0;
    bool anyDigit = false, point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.') {
            if (point) return std::nullopt;
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9') return std::nullopt;
        anyDigit = true;
        const int d = c.unicode() - u'0';
        if (!point) {
            units = units * 10 + d;
            // Checking inside the loop keeps units bounded on long inputs; the full range check
            // still follows.
            if (units > (__int128)922337203685477LL) return std::nullopt; // beyond int64 ten-thousandths
        } else if (fracDigits < 18) {
            frac = frac * 10 + d;
            ++fracDigits;
        }
    }
    if (!anyDigit) return std::nullopt;
    __int128 scaledFrac;
    // Example: "1.23456" has five fraction digits, so 23456 is rounded by one digit to 2346 and
    // raw becomes 1 × Scale + 2346 = 12346. "1.5" is padded instead, from 5 to 5000.
    if (fracDigits <= 4) scaledFrac = frac * pow10i(4 - fracDigits);
    else scaledFrac = roundShiftHalfEven(frac, fracDigits - 4);
    // The whole value is bounded, not only its whole part: 922337203685477.99 does not fit.
    __int128 raw = units * Scale + scaledFrac;
    if (neg) raw = -raw;
    if (raw > (__int128)INT64_MAX || raw < (__int128)INT64_MIN) return std::nullopt;
    return fromRaw(int64_t(raw));
}

Decimal Decimal::parseOr(const QString &text, Decimal fallback)
{
    auto d = parse(text);
    return d ? *d : fallback;
}

Decimal Decimal::rounded(int decimals) const
{
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    const int shift = 4 - decimals;
    int64_t r = 0;
    // Rounding drops digits and multiplying back restores the scale. For example, 1.2345 (raw
    // 12345) at two decimals shifts by two to 123 and returns raw 12300.
    if (__builtin_mul_overflow(roundShiftHalfEven(m_raw, shift), pow10i(shift), &r)) throw DecimalOverflow();
    return fromRaw(r);
}

QString Decimal::toFixed(int decimals) const
{
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    const Decimal r = rounded(decimals);
    const int64_t v = r.m_raw;
    // The magnitude is formed without negating INT64_MIN, which has no positive int64 counterpart.
    const uint64_t mag = v < 0 ? uint64_t(-(v + 1)) + 1 : uint64_t(v);
    const uint64_t units = mag / Scale;
    // Example: raw -12345 at two decimals rounds to -12300 and prints "-1.23"; a fraction of 5
    // hundredths is padded to "05".
    const uint64_t frac = (mag % Scale) / uint64_t(pow10i(4 - decimals));
    QString s;
    if (v < 0) s += u'-';
    s += QString::number(units);
    if (decimals > 0) {
        s += u'.';
        s += QString::number(frac).rightJustified(decimals, u'0');
    }
    return s;
}

QString Decimal::toPlain() const
{
    QString s = toFixed(4);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    if (s == u"-0") s = QStringLiteral("0");
    return s;
}

Decimal operator*(Decimal a, Decimal b)
{
    const __int128 p = (__int128)a.m_raw * b.m_raw; // ten-thousandths squared
    // Example: 1.5 × 2.25 is 15000 × 22500 = 337500000 in hundred-millionths, which shifts back
    // four digits to 33750, that is 3.375.
    return Decimal::fromRaw(roundShiftHalfEven(p, 4));
}

Decimal operator/(Decimal a, Decimal b)
{
    // Dividing by zero yields zero instead of throwing.
    if (b.m_raw == 0) return Decimal();
    // a/b in ten-thousandths, computed with two guard digits, then rounded half to even.
    const __int128 num = (__int128)a.m_raw * Decimal::Scale * 100;
    __int128 q = num / b.m_raw;
    const __int128 r = num % b.m_raw;
    // Fold the remainder in as a sticky digit so an inexact .5 is not taken as an exact half.
    q *= 10;
    if (r != 0) q += (num < 0) != (b.m_raw < 0) ? -1 : 1;
    // Example: 1 / 3 gives num 10^10 and q 333333 with remainder 10000. The sticky digit turns q
    // into 3333331, which rounds by three digits to 3333, that is 0.3333.
    return Decimal::fromRaw(roundShiftHalfEven(q, 3));
}

std::optional<Decimal> Decimal::checkedMul(Decimal a, Decimal b)
{
    try {
        return a * b;
    } catch (const DecimalOverflow &) {
        return std::nullopt;
    }
}

std::optional<Decimal> Decimal::checkedAdd(Decimal a, Decimal b)
{
    int64_t r = 0;
    // Addition and subtraction lose no digits, so the only failure is int64 overflow, which yields
    // an empty result.
    if (__builtin_add_overflow(a.m_raw, b.m_raw, &r)) return std::nullopt;
    return fromRaw(r);
}

std::optional<Decimal> Decimal::checkedSub(Decimal a, Decimal b)
{
    int64_t r = 0;
    if (__builtin_sub_overflow(a.m_raw, b.m_raw, &r)) return std::nullopt;
    return fromRaw(r);
}
