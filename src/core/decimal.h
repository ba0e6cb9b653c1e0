#pragma once
// Exact fixed-point number: a 64-bit count of ten-thousandths.
// Quantities, prices, amounts, points, discounts and rates are all held this way;
// nothing is ever rounded through a binary floating-point value.
#include <QMetaType>
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>

// A result that does not fit: arithmetic never wraps, it throws this instead. A posting that
// meets it inside its transaction is taken back whole.
class DecimalOverflow : public std::overflow_error {
public:
    DecimalOverflow() : std::overflow_error("decimal overflow") {}
};

class Decimal {
    int64_t m_raw;
    constexpr explicit Decimal(int64_t raw, int) : m_raw(raw) {}

public:
    static constexpr int64_t Scale = 10000;

    constexpr Decimal() : m_raw(0) {}
    static constexpr Decimal fromRaw(int64_t raw) { return Decimal(raw, 0); }
    static constexpr Decimal fromInt(int64_t units)
    {
        int64_t raw = 0;
        if (__builtin_mul_overflow(units, Scale, &raw)) throw DecimalOverflow();
        return fromRaw(raw);
    }
    // The largest quantity, price or payment a person may type: 99,999,999.99. Any product of
    // two such values, or of a line amount and a rate, stays far inside the 64-bit range of the
    // totals only when it is checked; the boxes and the postings refuse what lies beyond.
    static constexpr Decimal maxEntry() { return fromRaw(999999999900LL); }
    static constexpr bool withinEntry(Decimal d) { return d.m_raw >= -maxEntry().m_raw && d.m_raw <= maxEntry().m_raw; }

    // Parses the text of an edit box: optional blanks, optional sign, digits with at most one
    // point ("3", "3.5", ".5", "3."). More than four decimals are rounded to four (half to even).
    // A value beyond the 64-bit range (whole part and fraction together) is no number.
    static std::optional<Decimal> parse(const QString &text);
    // Parse, or zero for an empty or malformed text.
    static Decimal parseOr(const QString &text, Decimal fallback = Decimal());

    constexpr int64_t raw() const { return m_raw; }
    constexpr bool isZero() const { return m_raw == 0; }
    constexpr bool isNegative() const { return m_raw < 0; }

    // Rounds to n decimals (0..4); an exact half goes to the even neighbour.
    Decimal rounded(int decimals) const;
    // Fixed number of decimals, as "0.00" or "0.0" formats do: 7.5 -> "7.50".
    QString toFixed(int decimals) const;
    // Plain text without trailing zeros or thousands separators: 1234.50 -> "1234.5", 0 -> "0".
    QString toPlain() const;

    // Products and quotients are exact to the last digit before rounding to four decimals.
    // Every operator throws DecimalOverflow when its result does not fit.
    friend Decimal operator*(Decimal a, Decimal b);
    // Division by zero yields zero (callers check divisors first).
    friend Decimal operator/(Decimal a, Decimal b);
    friend constexpr Decimal operator+(Decimal a, Decimal b)
    {
        int64_t r = 0;
        if (__builtin_add_overflow(a.m_raw, b.m_raw, &r)) throw DecimalOverflow();
        return fromRaw(r);
    }
    friend constexpr Decimal operator-(Decimal a, Decimal b)
    {
        int64_t r = 0;
        if (__builtin_sub_overflow(a.m_raw, b.m_raw, &r)) throw DecimalOverflow();
        return fromRaw(r);
    }
    constexpr Decimal operator-() const { return Decimal() - *this; }
    Decimal &operator+=(Decimal o) { return *this = *this + o; }
    Decimal &operator-=(Decimal o) { return *this = *this - o; }
    friend constexpr auto operator<=>(Decimal a, Decimal b) = default;
    Decimal abs() const { return m_raw < 0 ? -*this : *this; }

    // The same arithmetic for callers who prefer a value: nothing when the result does not fit.
    static std::optional<Decimal> checkedMul(Decimal a, Decimal b);
    static std::optional<Decimal> checkedAdd(Decimal a, Decimal b);
    static std::optional<Decimal> checkedSub(Decimal a, Decimal b);

    // Product or quotient rounded first to four, then to two decimals: the value the screens store.
    static Decimal mul2(Decimal a, Decimal b) { return (a * b).rounded(2); }
    static Decimal div2(Decimal a, Decimal b) { return (a / b).rounded(2); }
};

// Rounds a 128-bit count down by 10^shift with half to even; throws DecimalOverflow when the
// result does not fit 64 bits.
int64_t roundShiftHalfEven(__int128 value, int shift);

Q_DECLARE_METATYPE(Decimal)
