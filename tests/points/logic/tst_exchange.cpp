// The points exchange without a screen: the balance tested against the stored points, saving
// and reversing each all of it or none of it, a deleted gift recreated, a deleted member
// refusing the reversal.
#include "dbtestsupport.h"
#include "exchange.h"
#include <QTest>

namespace {
Decimal d(const char *t) { return *Decimal::parse(QString::fromUtf8(t)); }

// A gift: name, stock, unit cost, points per unit; barcode G1 and unit 个.
void gift(Connection &c, const char *ppgg, const char *sl, const char *jg, const char *jfjs, const char *txm = "G1")
{
    c.exec(QStringLiteral("INSERT INTO zp (txm, ppgg, dw, sl, jg, je, jfjs) VALUES (?, ?, '个', ?, ?, ?, ?)"),
           params(QString::fromUtf8(txm), QString::fromUtf8(ppgg), d(sl), d(jg), points::stockValue(d(sl), d(jg)), d(jfjs)));
}
points::Exchange exchange(const char *ppgg, const char *sl, const char *jfjs)
{
    return {QStringLiteral("2026-12-12"), QStringLiteral("0001"), QStringLiteral("王五"), QStringLiteral("张三"),
            QStringLiteral("G1"), QString::fromUtf8(ppgg), QStringLiteral("个"), QString(), d(jfjs), d(sl)};
}
// Member 0001's points; the gift's stock, value and unit cost.
QString zjf(Connection &c) { return decText(c, QStringLiteral("SELECT zjf FROM kh WHERE bm='0001'")); }
QString stock(Connection &c, const char *ppgg = "水杯")
{
    Statement st = c.prepare(QStringLiteral("SELECT sl, je, jg FROM zp WHERE ppgg=?"), params(QString::fromUtf8(ppgg)));
    if (!st.step()) return QStringLiteral("none");
    return st.dec(0).toPlain() + u'/' + st.dec(1).toPlain() + u'/' + st.dec(2).toPlain();
}
}

class TstExchange : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDb> m_db;
    Connection &c() { return m_db->conn(); }

private Q_SLOTS:
    // Member 0001 王五 with 100 points; gift 水杯: 10 in stock at 2.5, 30 points each.
    void init()
    {
        m_db = std::make_unique<TempDb>();
        seed::member(c(), {.bm = QStringLiteral("0001"), .mc = QStringLiteral("王五"), .zjf = "100"});
        gift(c(), "水杯", "10", "2.5", "30");
    }
    void cleanup() { m_db.reset(); }

    void balance_data()
    {
        QTest::addColumn<QString>("sl");
        QTest::addColumn<QString>("jfjs");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("giftStock"); // stock / value / unit cost
        QTest::newRow("3 x 30 leaves 10") << "3" << "30" << true << "10" << "7/17.5/2.5";
        QTest::newRow("4 x 30 refused") << "4" << "30" << false << "100" << "10/25/2.5";
        QTest::newRow("exactly 100 accepted") << "4" << "25" << true << "0" << "6/15/2.5";
        QTest::newRow("a hundredth over refused") << "3.34" << "30" << false << "100" << "10/25/2.5";
        QTest::newRow("more than in stock goes negative") << "12" << "5" << true << "40" << "-2/-5/2.5";
    }
    void balance()
    {
        QFETCH(QString, sl);
        QFETCH(QString, jfjs);
        QFETCH(bool, accepted);
        QFETCH(QString, points);
        QFETCH(QString, giftStock);
        const points::SaveResult r = points::save(c(), exchange("水杯", sl.toLatin1(), jfjs.toLatin1()));
        QCOMPARE(r.outcome == points::Saved::Saved, accepted);
        QCOMPARE(zjf(c()), points);
        QCOMPARE(stock(c()), giftStock);
        QCOMPARE(tableRows(c(), QStringLiteral("duihuan")), accepted ? 1 : 0);
        if (accepted) {
            QCOMPARE(r.balance.toPlain(), points);
            QCOMPARE(text(c(), QStringLiteral("SELECT shbj FROM duihuan")), QStringLiteral("已审核"));
            QCOMPARE(decText(c(), QStringLiteral("SELECT bcjf FROM duihuan")), points::pointsFor(d(sl.toLatin1()), d(jfjs.toLatin1())).toPlain());
        }
    }

    // Each exchange is tested against what is stored when it is saved: the balance left by the
    // one before, or lowered meanwhile by something else.
    void testedAgainstTheStoredBalance()
    {
        QCOMPARE(points::save(c(), exchange("水杯", "2", "30")).outcome, points::Saved::Saved);
        const points::SaveResult second = points::save(c(), exchange("水杯", "2", "30"));
        QCOMPARE(second.outcome, points::Saved::NotEnoughPoints);
        QCOMPARE(second.balance, d("40"));
        QCOMPARE(points::save(c(), exchange("水杯", "1", "30")).outcome, points::Saved::Saved);
        QCOMPARE(zjf(c()), QStringLiteral("10"));
        c().exec(QStringLiteral("UPDATE kh SET zjf=? WHERE bm='0001'"), params(d("5")));
        QCOMPARE(points::save(c(), exchange("水杯", "0.5", "30")).outcome, points::Saved::NotEnoughPoints);
        QCOMPARE(stock(c()), QStringLiteral("7/17.5/2.5"));
    }

    void savingIsAllOrNothing()
    {
        c().failNextStatementContaining(QStringLiteral("UPDATE zp"));
        QVERIFY_THROWS_EXCEPTION(DbError, points::save(c(), exchange("水杯", "1", "30")));
        QCOMPARE(tableRows(c(), QStringLiteral("duihuan")), 0);
        QCOMPARE(zjf(c()), QStringLiteral("100"));
        QCOMPARE(stock(c()), QStringLiteral("10/25/2.5"));
    }

    void reversal_data()
    {
        QTest::addColumn<bool>("deleteGift");
        QTest::addColumn<bool>("deleteMember");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("giftStock");
        QTest::addColumn<QString>("shbj");
        QTest::newRow("points and stock back") << false << false << int(points::Reversed::Reversed) << "100" << "10/25/2.5" << "未审核";
        QTest::newRow("deleted gift recreated at no cost") << true << false << int(points::Reversed::Reversed) << "100" << "3/0/0" << "未审核";
        QTest::newRow("deleted member refuses") << false << true << int(points::Reversed::MemberMissing) << "null" << "7/17.5/2.5" << "已审核";
    }
    void reversal()
    {
        QFETCH(bool, deleteGift);
        QFETCH(bool, deleteMember);
        QFETCH(int, outcome);
        QFETCH(QString, points);
        QFETCH(QString, giftStock);
        QFETCH(QString, shbj);
        const qint64 id = points::save(c(), exchange("水杯", "3", "30")).id;
        if (deleteGift) c().exec(QStringLiteral("DELETE FROM zp"));
        if (deleteMember) c().exec(QStringLiteral("DELETE FROM kh"));
        QCOMPARE(int(points::reverse(c(), id)), outcome);
        QCOMPARE(zjf(c()), points);
        QCOMPARE(stock(c()), giftStock);
        QCOMPARE(text(c(), QStringLiteral("SELECT shbj FROM duihuan WHERE id=?"), params(id)), shbj);
        if (deleteGift) QCOMPARE(decText(c(), QStringLiteral("SELECT jfjs FROM zp")), QStringLiteral("30"));
        if (outcome == int(points::Reversed::Reversed)) {
            QCOMPARE(points::reverse(c(), id), points::Reversed::AlreadyReversed);
            QCOMPARE(zjf(c()), points); // not given back twice
        }
    }

    // A reversed exchange changed and saved again applies the new values once; one in effect
    // cannot be applied a second time.
    void changingAReversedExchange()
    {
        const qint64 id = points::save(c(), exchange("水杯", "3", "30")).id;
        QCOMPARE(points::save(c(), exchange("水杯", "1", "30"), id).outcome, points::Saved::AlreadyAudited);
        QCOMPARE(zjf(c()), QStringLiteral("10"));
        QCOMPARE(points::reverse(c(), id), points::Reversed::Reversed);
        const points::SaveResult r = points::save(c(), exchange("水杯", "2", "30"), id);
        QCOMPARE(r.outcome, points::Saved::Saved);
        QCOMPARE(r.id, id);
        QCOMPARE(tableRows(c(), QStringLiteral("duihuan")), 1);
        QCOMPARE(zjf(c()), QStringLiteral("40"));
        QCOMPARE(stock(c()), QStringLiteral("8/20/2.5"));
        QCOMPARE(decText(c(), QStringLiteral("SELECT sl FROM duihuan")), QStringLiteral("2"));
    }

    // Gifts sharing a barcode are told apart by name and unit; a barcode look-up finds a gift
    // only when it is the only one with that barcode.
    void giftsFoundByTheirTriple()
    {
        gift(c(), "台灯", "5", "10", "50", "无");
        gift(c(), "雨伞", "5", "8", "40", "无");
        QVERIFY(points::giftByBarcode(c(), QStringLiteral("G1")).found);
        QCOMPARE(points::giftByBarcode(c(), QStringLiteral("G1")).jfjs, d("30"));
        QVERIFY(!points::giftByBarcode(c(), QStringLiteral("无")).found);
        points::Exchange e = exchange("雨伞", "1", "40");
        e.txm = QStringLiteral("无");
        QCOMPARE(points::save(c(), e).outcome, points::Saved::Saved);
        QCOMPARE(stock(c(), "雨伞"), QStringLiteral("4/32/8"));
        QCOMPARE(stock(c(), "台灯"), QStringLiteral("5/50/10"));
        // A gift missing at saving: the exchange and the points are still saved.
        const points::SaveResult r = points::save(c(), exchange("已删除", "1", "10"));
        QCOMPARE(r.outcome, points::Saved::Saved);
        QVERIFY(!r.giftFound);
        QCOMPARE(zjf(c()), QStringLiteral("50"));
    }
};

QTEST_GUILESS_MAIN(TstExchange)
#include "tst_exchange.moc"
