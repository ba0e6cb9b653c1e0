// Hostile values at the logic layer, whatever a screen let through: each text is parsed as a
// number exactly or refused; stored as a text it comes back byte for byte and finds only
// itself; as a number it reaches the postings, which store it exactly or refuse it (a negative
// payment, a quantity that is no quantity, a value beyond what may be typed), never wrapping it.
#include "dbtestsupport.h"
#include "exchange.h"
#include "movements.h"
#include "purchases.h"
#include "salespostings.h"
#include "workload.h"
#include <QTest>

namespace {
struct Row {
    QString text;
    const char *parsed; // the exact value, or nullptr when the text is no number
};
QString s(const char16_t *t) { return QString::fromUtf16(t); }

std::vector<Row> rows()
{
    std::vector<Row> r = {
        // Texts: quotes, wildcards, escapes, characters outside the basic plane, control
        // characters, very long texts.
        {s(u"'"), nullptr}, {s(u"''"), nullptr}, {s(u"\""), nullptr}, {s(u"O'Brien"), nullptr},
        {s(u"'; DROP TABLE sp; --"), nullptr}, {s(u"\" OR \"1\"=\"1"), nullptr}, {s(u"%"), nullptr}, {s(u"%%"), nullptr},
        {s(u"_"), nullptr}, {s(u"a_b"), nullptr}, {s(u"100%"), nullptr}, {s(u"\\"), nullptr}, {s(u"\\\\"), nullptr},
        {s(u"a\\%b"), nullptr}, {s(u"[abc]"), nullptr}, {s(u"*"), nullptr}, {s(u"?"), nullptr}, {s(u"😀"), nullptr},
        {s(u"𠮷野家"), nullptr}, {s(u"可乐😀500ml"), nullptr}, {s(u"\t"), nullptr}, {s(u"\n"), nullptr}, {s(u"a\r\nb"), nullptr},
        {s(u"\x01"), nullptr}, {s(u"\x1b[31m红"), nullptr}, {s(u"a") + QChar(0) + s(u"b"), nullptr},
        {s(u"\u202e反向"), nullptr}, {s(u"\ufeffBOM"), nullptr}, {s(u"ｆｕｌｌ"), nullptr}, {s(u"NULL"), nullptr},
        {s(u"null"), nullptr}, {s(u"<b>粗</b>"), nullptr}, {s(u"&amp;"), nullptr}, {s(u"$1"), nullptr}, {s(u"{0}"), nullptr},
        {s(u"%1%2"), nullptr}, {s(u"%s%n"), nullptr}, {s(u"\u0301"), nullptr}, {s(u"é"), nullptr},
        {QString(10000, u'x'), nullptr}, {QString(10000, u'汉'), nullptr}, {QString(5000, QChar(0xd83d)).replace(QChar(0xd83d), s(u"😀")), nullptr},
        // Numbers as a person or a scanner might type them.
        {s(u"0"), "0"}, {s(u"-0"), "0"}, {s(u"+0"), "0"}, {s(u"1"), "1"}, {s(u"-1"), "-1"}, {s(u"+7"), "7"},
        {s(u"1.2.3"), nullptr}, {s(u"1e9"), nullptr}, {s(u"1E9"), nullptr}, {s(u"0x10"), nullptr}, {s(u"1,000"), nullptr},
        {s(u"1 000"), nullptr}, {s(u"12,5"), nullptr}, {s(u"∞"), nullptr}, {s(u"NaN"), nullptr}, {s(u"inf"), nullptr},
        {s(u"-inf"), nullptr}, {s(u".5"), "0.5"}, {s(u"5."), "5"}, {s(u"."), nullptr}, {s(u"-"), nullptr}, {s(u"+"), nullptr},
        {s(u"--1"), nullptr}, {s(u"+-1"), nullptr}, {s(u" 3 "), "3"}, {s(u"3 4"), nullptr}, {s(u""), nullptr},
        {s(u" "), nullptr}, {s(u"１２３"), nullptr}, {s(u"٣"), nullptr}, {s(u"0.00005"), "0"}, {s(u"0.00015"), "0.0002"},
        {s(u"0.0001"), "0.0001"}, {s(u"-0.00005"), "0"}, {s(u"0.1"), "0.1"}, {s(u"1.23456789"), "1.2346"},
        {s(u"007"), "7"}, {s(u"00000000000000000000001"), "1"}, {s(u"99999999.99"), "99999999.99"},
        {s(u"-99999999.99"), "-99999999.99"}, {s(u"99999999.999"), "99999999.999"}, {s(u"100000000"), "100000000"},
        {s(u"6901234567890"), "6901234567890"}, {s(u"0000000000001"), "1"},
        {s(u"922337203685477.5807"), "922337203685477.5807"}, {s(u"922337203685477.99"), nullptr},
        {s(u"922337203685477.5808"), nullptr}, {s(u"-922337203685477.5808"), "-922337203685477.5808"},
        {s(u"9223372036854775807"), nullptr}, {s(u"99999999999999999999"), nullptr},
        {s(u"123456789012345678901234567890.5"), nullptr}, {s(u"1.5e-3"), nullptr}, {s(u"¥12"), nullptr},
        {s(u"12元"), nullptr}, {s(u"12.5%"), nullptr}, {s(u"(5)"), nullptr}, {s(u"5-"), nullptr},
    };
    return r;
}

const QDate kDay(2026, 3, 10);
bool storable(const Decimal &v) { return v > Decimal() && v <= Decimal::maxEntry(); }
}

class TstHostile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void values_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("parsed");
        QTest::addColumn<bool>("number");
        int n = 0;
        for (const Row &r : rows()) {
            QString label = r.text.left(24);
            for (QChar &ch : label)
                if (ch.category() == QChar::Other_Control || ch.isSurrogate()) ch = u'~';
            QTest::addRow("%d %s", ++n, qPrintable(label)) << r.text << QString::fromUtf8(r.parsed ? r.parsed : "") << (r.parsed != nullptr);
        }
    }
    void values()
    {
        QFETCH(QString, text);
        QFETCH(QString, parsed);
        QFETCH(bool, number);
        const std::optional<Decimal> v = Decimal::parse(text);
        QCOMPARE(v.has_value(), number);
        if (number) QCOMPARE(v->toPlain(), parsed);

        TempDb db;
        Connection &c = db.conn();
        workload::setUp(c);

        // A database server holds no zero character in a text: such a text is refused there,
        // with nothing written, rather than stored cut short.
        if (!serverForTests().isEmpty() && text.contains(QChar(0))) {
            const QString before = workload::dump(c);
            QVERIFY_THROWS_EXCEPTION(DbError, purchases::add(c, {kDay, text, QStringLiteral("张三"), text, text, QStringLiteral("个"),
                                                                  Decimal::fromInt(1), Decimal::fromInt(1), Decimal::fromInt(1), text}));
            QCOMPARE(workload::dump(c), before);
            return;
        }
        // As texts of a purchase line: stored byte for byte; the barcode finds that goods row
        // only, and a search for the text as part of a barcode finds only lines containing it.
        QVERIFY(!purchases::goodsByBarcode(c, text).has_value() || text == QStringLiteral("6901"));
        const Decimal one = Decimal::fromInt(1);
        purchases::add(c, {kDay, text, QStringLiteral("张三"), text, text, QStringLiteral("个"), one, one, one, text});
        Statement st = c.prepare(QStringLiteral("SELECT ghs, txm, ppgg, bz FROM cgfx ORDER BY id DESC LIMIT 1"));
        QVERIFY(st.step());
        for (int i = 0; i < 4; ++i) QVERIFY2(st.text(i) == text, qPrintable(QStringLiteral("column %1 changed").arg(i)));
        const auto found = purchases::goodsByBarcode(c, text);
        QVERIFY(found && found->ppgg == text && found->txm == text);
        if (!text.trimmed().isEmpty()) {
            purchases::Criteria crit;
            crit.txm = text;
            for (const purchases::StatRow &row : purchases::computeStatistics(c, crit, purchases::Grouping::None))
                QVERIFY2(row.txm.contains(text, Qt::CaseInsensitive), qPrintable(QStringLiteral("found ") + row.txm.left(40)));
        }
        if (!v) return;

        // As a payment: below zero or beyond what may be typed is refused with nothing written;
        // otherwise the unpaid rest is owed exactly.
        {
            const QString dh = QStringLiteral("XS202603100001");
            seed::slipLine(c, dh, {"6902", "矿泉水", "瓶", "3", "2", "1"});
            const QString before = workload::dump(c);
            const sales::Slip slip{dh, QStringLiteral("2026-03-10"), QStringLiteral("张三"), QStringLiteral("0001"),
                                   QStringLiteral("王五"), QString(), QStringLiteral("系统管理员"), {}};
            const auto r = sales::checkout(c, slip, sales::Mode::New, *v, kDay);
            if (v->isNegative() || *v > Decimal::maxEntry()) {
                QCOMPARE(r.refusal, sales::paymentOutOfRange());
                QCOMPARE(workload::dump(c), before);
            } else {
                QVERIFY(!r.refused());
                const Decimal owed = *v < Decimal::fromInt(6) ? Decimal::fromInt(6) - *v : Decimal();
                QCOMPARE(r.receivable.toPlain(), owed.toPlain());
            }
        }
        // As a quantity of a stock-in and of a gift exchanged: a positive quantity that may be
        // typed is stored exactly; anything else is refused with nothing written.
        {
            const QString before = workload::dump(c);
            bool refused = false;
            try {
                movements::add(c, movements::Kind::In, {kDay, QStringLiteral("赠送"), QStringLiteral("张三"), QStringLiteral("6902"),
                                                        QStringLiteral("矿泉水"), QStringLiteral("瓶"), one, *v, *v, QString()});
            } catch (const std::exception &) {
                refused = true;
            }
            if (storable(*v)) {
                QVERIFY(!refused);
                QCOMPARE(c.scalar(QStringLiteral("SELECT sl FROM rkfx ORDER BY id DESC LIMIT 1")).toLongLong(), v->raw());
            } else {
                QVERIFY2(refused, "a stock-in of this quantity was posted");
                QCOMPARE(workload::dump(c), before);
            }
        }
        {
            const QString before = workload::dump(c);
            bool refused = false;
            try {
                const auto r = points::save(c, {QStringLiteral("2026-03-10"), QStringLiteral("0001"), QStringLiteral("王五"),
                                                QStringLiteral("张三"), QStringLiteral("G1"), QStringLiteral("保温杯"),
                                                QStringLiteral("个"), QString(), Decimal::fromInt(5), *v});
                refused = r.outcome != points::Saved::Saved;
            } catch (const std::exception &) {
                refused = true;
            }
            if (!storable(*v) || *v > Decimal::fromInt(2000000)) { // the member holds 10,000,000 points, 5 a gift
                QVERIFY2(refused, "an exchange of this quantity was posted");
                QCOMPARE(workload::dump(c), before);
            } else {
                QVERIFY(!refused);
                QCOMPARE(c.scalar(QStringLiteral("SELECT sl FROM duihuan ORDER BY id DESC LIMIT 1")).toLongLong(), v->raw());
            }
        }
    }
};

QTEST_GUILESS_MAIN(TstHostile)
#include "tst_hostile.moc"
