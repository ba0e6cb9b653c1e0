/*
 * Unit tests for the fixed-point Decimal type, for document-number generation and for date
 * formatting, run with QtTest. Each `_data` slot fills a table of rows, and the slot of the same
 * name runs once per row, reading the columns with QFETCH. A Decimal holds its value in a 64-bit
 * raw integer with four fractional digits. The tests fix half-to-even rounding at parse, at four
 * places and at display, and they fix the exception or empty result when a value leaves that
 * integer's range.
 */
#include "dates.h"
#include "decimal.h"
#include "docnumber.h"
#include <QTest>

class TstCore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rounding_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("fixed");
        // Rounding is half to even: in 2.125 the digit before the dropped 5 is an even 2, so it
        // stays 2.12, while 2.135 goes up to the even 4.
        QTest::newRow("half down to even") << "2.125" << 2 << "2.12";
        QTest::newRow("half up to even") << "2.135" << 2 << "2.14";
        QTest::newRow("one decimal half to even") << "37.45" << 1 << "37.4";
        QTest::newRow("above half") << "37.46" << 1 << "37.5";
        QTest::newRow("negative half") << "-2.125" << 2 << "-2.12";
        // Any nonzero digit after the 5 makes the rest more than half, so the magnitude rounds
        // away from zero.
        QTest::newRow("negative above half") << "-2.1251" << 2 << "-2.13";
        QTest::newRow("pads zeros") << "7.5" << 2 << "7.50";
        QTest::newRow("zero") << "0" << 2 << "0.00";
        QTest::newRow("to units") << "2.5" << 0 << "2";
        QTest::newRow("to units odd") << "3.5" << 0 << "4";
        // The result prints as 0.00, with no minus sign on zero.
        QTest::newRow("tiny negative rounds to zero") << "-0.001" << 2 << "0.00";
    }
    void rounding()
    {
        QFETCH(QString, value);
        QFETCH(int, decimals);
        QFETCH(QString, fixed);
        const auto d = Decimal::parse(value);
        QVERIFY(d);
        // Formatting directly and rounding the value before formatting must give the same text.
        QCOMPARE(d->toFixed(decimals), fixed);
        QCOMPARE(d->rounded(decimals).toFixed(decimals), fixed);
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("plain");
        // toPlain drops trailing fractional zeros, drops the point when no digit is left after it,
        // and never groups digits.
        QTest::newRow("trailing zero") << "1234.50" << "1234.5";
        QTest::newRow("whole") << "1234.00" << "1234";
        QTest::newRow("nothing") << "0" << "0";
        QTest::newRow("negative") << "-0.50" << "-0.5";
        QTest::newRow("four places") << "0.0001" << "0.0001";
        QTest::newRow("large, no separators") << "1234567.8" << "1234567.8";
    }
    void plainText()
    {
        QFETCH(QString, value);
        QFETCH(QString, plain);
        QCOMPARE(Decimal::parse(value)->toPlain(), plain);
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("raw");
        // raw is the value times 10000: "3" gives 30000 and "-1.25" gives -12500.
        QTest::newRow("integer") << "3" << true << qint64(30000);
        QTest::newRow("blanks") << "  3.5 " << true << qint64(35000);
        QTest::newRow("leading point") << ".5" << true << qint64(5000);
        QTest::newRow("trailing point") << "3." << true << qint64(30000);
        QTest::newRow("minus") << "-1.25" << true << qint64(-12500);
        // Digits past the fourth are rounded half to even at parse: 0.00005 lies halfway between
        // raw 0 and 1 and goes to even 0, and 0.00015 goes to even 2.
        QTest::newRow("five places round to even") << "0.00005" << true << qint64(0);
        QTest::newRow("five places round up") << "0.00015" << true << qint64(2);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
        QTest::newRow("letters") << "12a" << false << qint64(0);
        QTest::newRow("only point") << "." << false << qint64(0);
        QTest::newRow("thousands separator") << "1,000" << false << qint64(0);
        // INT64_MAX read at four places is exactly this text. A fraction of .99 would need raw
        // 9223372036854779900, which is past INT64_MAX, so parse fails instead of wrapping.
        QTest::newRow("largest value") << "922337203685477.5807" << true << qint64(INT64_MAX);
        QTest::newRow("fraction pushes past the range") << "922337203685477.99" << false << qint64(0);
        QTest::newRow("negative fraction past the range") << "-922337203685477.99" << false << qint64(0);
        QTest::newRow("twenty digits") << "12345678901234567890" << false << qint64(0);
    }
    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, raw);
        const auto d = Decimal::parse(text);
        QCOMPARE(bool(d), ok);
        if (ok) QCOMPARE(d->raw(), raw);
    }

    void products_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("product2");
        QTest::newRow("stock value") << "3" << "2.5" << "7.50";
        // mul2 rounds the exact product to two places: 9.99 × 0.8 = 7.992 gives 7.99.
        QTest::newRow("discounted price") << "9.99" << "0.8" << "7.99"; // 7.992
        QTest::newRow("half cent to even") << "0.25" << "0.5" << "0.12";   // 0.125
        // Parse has already rounded 1.00005 to 1.0000 by half to even, so the product is exactly
        // 1.
        QTest::newRow("double rounding through four places") << "1.00005" << "1" << "1.00";
        QTest::newRow("negative quantity") << "-2" << "3.335" << "-6.67";
    }
    void products()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, product2);
        // Every row holds valid numbers, so the parse results are dereferenced without a check.
        QCOMPARE(Decimal::mul2(*Decimal::parse(a), *Decimal::parse(b)).toFixed(2), product2);
    }

    void quotients()
    {
        auto q = [](const char *a, const char *b) {
            return Decimal::div2(*Decimal::parse(QLatin1String(a)), *Decimal::parse(QLatin1String(b))).toFixed(2);
        };
        QCOMPARE(q("10", "3"), QStringLiteral("3.33"));
        QCOMPARE(q("20", "3"), QStringLiteral("6.67"));
        QCOMPARE(q("7.5", "3"), QStringLiteral("2.50"));
        QCOMPARE(q("-10", "4"), QStringLiteral("-2.50"));
        QCOMPARE(q("1", "0"), QStringLiteral("0.00")); // no division by zero
        // Exactly 0.00125 at four places rounds to 0.0012, then 0.00.
        QCOMPARE((*Decimal::parse(QStringLiteral("0.01")) / Decimal::fromInt(8)).raw(), qint64(12));
        // 1/3 exact to four places, not pushed by the remainder.
        QCOMPARE((Decimal::fromInt(1) / Decimal::fromInt(3)).raw(), qint64(3333));
        // 2/3 = 0.66666… is rounded at the fourth place to raw 6667, while 1/3 stays at 3333.
        QCOMPARE((Decimal::fromInt(2) / Decimal::fromInt(3)).raw(), qint64(6667));
    }

    // No operator wraps: a result beyond 64 bits throws, and the checked forms give nothing.
    void overflow_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("result"); // empty: does not fit
        // 99999999 is raw 999999990000, and the squared value would need a raw near 10^20, far
        // past about 9.2×10^18.
        QTest::newRow("largest entries multiplied") << "*" << "99999999" << "99999999" << "";
        QTest::newRow("scanned barcode as quantity") << "*" << "6901234567890" << "200" << "";
        // 99999999.99 × 9000000 = 899999999910000 stays under the integer-part limit of
        // 922337203685477.
        QTest::newRow("product that fits") << "*" << "99999999.99" << "9000000" << "899999999910000";
        QTest::newRow("negative product") << "*" << "-99999999" << "99999999" << "";
        QTest::newRow("sum past the top") << "+" << "922337203685477" << "1" << "";
        QTest::newRow("sum that fits") << "+" << "922337203685476" << "1" << "922337203685477";
        QTest::newRow("difference past the bottom") << "-" << "-922337203685477" << "1" << "";
        // Dividing by 0.5 doubles the value and pushes it past the top, while 92233720368547
        // doubles to 184467440737094, which fits.
        QTest::newRow("quotient past the top") << "/" << "922337203685477" << "0.5" << "";
        QTest::newRow("quotient that fits") << "/" << "92233720368547" << "0.5" << "184467440737094";
    }
    void overflow()
    {
        QFETCH(QString, op);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, result);
        const Decimal x = *Decimal::parse(a), y = *Decimal::parse(b);
        auto apply = [&]() -> Decimal {
            if (op == u"*") return x * y;
            if (op == u"/") return x / y;
            if (op == u"+") { Decimal s = x; s += y; return s; }
            Decimal s = x;
            s -= y;
            return s;
        };
        // An empty result means the operator must throw DecimalOverflow and the checked form for
        // that operator must return nothing. Division is checked only for the throw.
        if (result.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(DecimalOverflow, apply());
            if (op == u"*") QVERIFY(!Decimal::checkedMul(x, y));
            if (op == u"+") QVERIFY(!Decimal::checkedAdd(x, y));
            if (op == u"-") QVERIFY(!Decimal::checkedSub(x, y));
        } else {
            QCOMPARE(apply().toPlain(), result);
        }
    }
    void overflowAtTheEdges()
    {
        const Decimal top = Decimal::fromRaw(INT64_MAX), bottom = Decimal::fromRaw(INT64_MIN);
        // INT64_MIN has no positive counterpart in 64 bits, so negation and abs both throw, while
        // negating top gives -INT64_MAX.
        QVERIFY_THROWS_EXCEPTION(DecimalOverflow, -bottom);
        QVERIFY_THROWS_EXCEPTION(DecimalOverflow, bottom.abs());
        // Rounding 922337203685477.5807 to units gives 922337203685478, whose raw value is past
        // INT64_MAX.
        QVERIFY_THROWS_EXCEPTION(DecimalOverflow, top.rounded(0));
        // fromInt scales by 10000, and (INT64_MAX / 1000) × 10000 is past INT64_MAX.
        QVERIFY_THROWS_EXCEPTION(DecimalOverflow, Decimal::fromInt(INT64_MAX / 1000));
        QCOMPARE((-top).raw(), -INT64_MAX);
        // withinEntry accepts magnitudes up to 99999999.99 with at most two decimals. 100000000 is
        // too large, and 99999999.991 has a third decimal.
        QVERIFY(Decimal::withinEntry(*Decimal::parse(QStringLiteral("99999999.99"))));
        QVERIFY(Decimal::withinEntry(*Decimal::parse(QStringLiteral("-99999999.99"))));
        QVERIFY(!Decimal::withinEntry(*Decimal::parse(QStringLiteral("100000000"))));
        QVERIFY(!Decimal::withinEntry(*Decimal::parse(QStringLiteral("99999999.991"))));
    }

    void documentNumbers_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("next");
        // A number is the prefix, the date as yyyyMMdd and a four-digit serial. With no last
        // number, the serial starts at 0001.
        QTest::newRow("first of the day") << "" << "XS201004050001";
        QTest::newRow("carry into tens") << "XS201004050009" << "XS201004050010";
        QTest::newRow("last allowed") << "XS201004059998" << "XS201004059999";
        // A last number from another date does not carry over, so the serial starts again at 0001.
        QTest::newRow("yesterday's number does not continue") << "XS201004049999" << "XS201004050001";
        // After serial 9999, next returns nothing instead of adding a fifth digit.
        QTest::newRow("ceiling") << "XS201004059999" << "";
    }
    void documentNumbers()
    {
        QFETCH(QString, last);
        QFETCH(QString, next);
        // Every row uses the prefix XS and the date 2010-04-05.
        const auto n = docnumber::next(QStringLiteral("XS"), QDate(2010, 4, 5), last);
        if (next.isEmpty()) QVERIFY(!n);
        else QCOMPARE(*n, next);
    }

    void clockText()
    {
        const QDateTime t(QDate(2010, 7, 11), QTime(14, 5, 9));
        // clockText writes a zero-padded year, month and day, then the weekday name, then hour,
        // minute and second, each followed by its unit character. 2010-07-11 is a Sunday.
        QCOMPARE(dates::clockText(t), QStringLiteral("2010年07月11日 星期日 14时05分09秒"));
        QCOMPARE(dates::iso(QDate(2010, 7, 1)), QStringLiteral("2010-07-01"));
        // fromIso needs a zero-padded month and day, so "2010-7-1" gives an invalid date.
        QVERIFY(!dates::fromIso(QStringLiteral("2010-7-1")).isValid());
    }
};

// The test main is built without an application object, and the moc output is included because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_APPLESS_MAIN(TstCore)
#include "tst_core.moc"
