// The goods rules without a screen: the barcode, name and unit that identify an article, its
// stock value at cost, and how many goods use a category or unit.
#include "dbtestsupport.h"
#include "goods.h"
#include <QTest>

class TstGoodsRules : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDb> m_db;
    // Ids of the first two seeded rows, kept so that a taken() row can leave one of them out of
    // the check.
    qint64 m_cola = 0, m_sprite = 0;
    Connection &c() { return m_db->conn(); }

private Q_SLOTS:
    void init()
    {
        // Each test function gets a fresh database from init() and loses it in cleanup(), so these
        // four rows are all any row sees. The expected results count the rows seeded without dw or
        // lb as 瓶 and 饮料, which gives 瓶 twice, 箱 once and 个 once, and 饮料 three times against 日用
        // once.
        m_db = std::make_unique<TempDb>();
        m_cola = seed::goods(c(), {.txm = QStringLiteral("无"), .ppgg = QStringLiteral("可乐")});
        m_sprite = seed::goods(c(), {.txm = QStringLiteral("6904"), .ppgg = QStringLiteral("雪碧")});
        seed::goods(c(), {.txm = QStringLiteral("6904"), .ppgg = QStringLiteral("雪碧"), .dw = QStringLiteral("箱")});
        seed::goods(c(), {.txm = QStringLiteral("7001"), .ppgg = QStringLiteral("O'Neil"), .dw = QStringLiteral("个"),
                          .lb = QStringLiteral("日用")});
    }
    void cleanup() { m_db.reset(); }

    void taken_data()
    {
        QTest::addColumn<QString>("txm");
        QTest::addColumn<QString>("ppgg");
        QTest::addColumn<QString>("dw");
        QTest::addColumn<QString>("except"); // "" any row, "cola" or "sprite": that row left out
        QTest::addColumn<bool>("taken");
        QTest::newRow("same three") << "无" << "可乐" << "瓶" << "" << true;
        QTest::newRow("blanks trimmed") << " 6904 " << " 雪碧 " << "瓶 " << "" << true;
        QTest::newRow("other unit") << "6904" << "雪碧" << "袋" << "" << false;
        QTest::newRow("other name") << "6904" << "芬达" << "瓶" << "" << false;
        QTest::newRow("other barcode") << "6905" << "雪碧" << "瓶" << "" << false;
        QTest::newRow("its own three on a change") << "6904" << "雪碧" << "瓶" << "sprite" << false;
        QTest::newRow("another row's three on a change") << "无" << "可乐" << "瓶" << "sprite" << true;
        QTest::newRow("quote in the name") << "7001" << "O'Neil" << "个" << "" << true;
        // The name is matched as a whole value, so a quote in it neither breaks the lookup nor
        // matches other rows.
        QTest::newRow("a quote that would widen the test") << "7001" << "x' or '1'='1" << "个" << "" << false;
    }
    void taken()
    {
        QFETCH(QString, txm);
        QFETCH(QString, ppgg);
        QFETCH(QString, dw);
        QFETCH(QString, except);
        QFETCH(bool, taken);
        // The last argument is the id whose own row is ignored, and 0 ignores none. Leaving out
        // the sprite row frees its own 6904/雪碧/瓶, because the other 6904/雪碧 row is in 箱, while the
        // cola triple still counts as taken.
        const qint64 id = except == u"cola" ? m_cola : except == u"sprite" ? m_sprite : 0;
        QCOMPARE(goods::isTaken(c(), txm, ppgg, dw, id), taken);
    }

    void stockValue_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("value"); // as plain text; "" refused
        QTest::newRow("3 x 2.5") << "3" << "2.5" << "7.5";
        // The exact product is rounded to the cent with ties to the even cent: 0.5 × 0.25 = 0.125
        // gives 0.12, and 1.5 × 0.25 = 0.375 gives 0.38.
        QTest::newRow("to the cent, half to even down") << "0.5" << "0.25" << "0.12";
        QTest::newRow("to the cent, half to even up") << "1.5" << "0.25" << "0.38";
        QTest::newRow("short stock") << "-2" << "1.255" << "-2.51";
        QTest::newRow("nothing in stock") << "0" << "99999999.99" << "0";
        // The product, about 1e16, does not fit, so stockValue returns no value; the negative
        // product is refused the same way.
        QTest::newRow("largest entries do not fit") << "99999999.99" << "99999999.99" << "";
        QTest::newRow("negative beyond the range") << "-99999999.99" << "99999999.99" << "";
    }
    void stockValue()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, cost);
        QFETCH(QString, value);
        // Every literal in the table parses, so the parsed optionals are dereferenced directly; an
        // empty result is compared as an empty string.
        const std::optional<Decimal> v = goods::stockValue(*Decimal::parse(quantity), *Decimal::parse(cost));
        QCOMPARE(v ? v->toPlain() : QString(), value);
    }

    void countUsing_data()
    {
        QTest::addColumn<bool>("unit");
        QTest::addColumn<QString>("value");
        QTest::addColumn<qlonglong>("count");
        QTest::newRow("category of three") << false << "饮料" << 3LL;
        QTest::newRow("category of one") << false << "日用" << 1LL;
        // Matching is on the whole value: 饮, the start of 饮料, counts nothing.
        QTest::newRow("start of a category is none") << false << "饮" << 0LL;
        QTest::newRow("unit of two") << true << "瓶" << 2LL;
        QTest::newRow("unit of one") << true << "箱" << 1LL;
        QTest::newRow("a category is no unit") << true << "饮料" << 0LL;
        QTest::newRow("unused unit") << true << "袋" << 0LL;
    }
    void countUsing()
    {
        QFETCH(bool, unit);
        QFETCH(QString, value);
        QFETCH(qlonglong, count);
        // The Code picks which column is counted, so 饮料 looked up as a unit finds no goods.
        QCOMPARE(goods::countUsing(c(), unit ? goods::Code::Unit : goods::Code::Category, value), count);
    }
};

QTEST_GUILESS_MAIN(TstGoodsRules)
#include "tst_goodsrules.moc"
