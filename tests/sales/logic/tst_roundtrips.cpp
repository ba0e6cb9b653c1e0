// How many times a posting goes to the database: the checkout of a slip, its un-audit, a
// purchase and a stock movement each make a small fixed number of round trips whatever the
// number of lines (a server till waits for each one), and what the lines move when they are
// written at once is what they move one after another.
#include "../postedslip.h"
#include "dbtestsupport.h"
#include "movements.h"
#include "purchases.h"
#include "salespostings.h"
#include "stockposting.h"
#include <QTest>

namespace {
Decimal d(const char *t) { return *Decimal::parse(QString::fromUtf8(t)); }
QString iso(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

sales::Slip slipOf(const QString &dh, const char *card = "0001", const char *name = "王五")
{
    return {dh, iso(QDate::currentDate()), QStringLiteral("张三"), QString::fromUtf8(card), QString::fromUtf8(name), QString(),
            QStringLiteral("系统管理员")};
}

// Goods enough for the longest slip: G0000… with 100 in stock at 5 each.
void fillGoods(Connection &c, int n)
{
    Connection::Transaction t(c);
    for (int i = 0; i < n; ++i)
        seed::goods(c, QStringLiteral("G%1").arg(i, 4, 10, QChar(u'0')), QStringLiteral("商品%1").arg(i), QStringLiteral("瓶"),
                    "8", "5", "100");
    t.commit();
}

// A slip of that many lines, each of other goods (and again from the first when there are more
// lines than goods), quantity 1 at 8, cost 5.
QString slipWithLines(Connection &c, int number, int lines, int goods)
{
    const QString dh = seed::slipNumber(number);
    Connection::Transaction t(c);
    for (int i = 0; i < lines; ++i) {
        const QByteArray txm = QStringLiteral("G%1").arg(i % goods, 4, 10, QChar(u'0')).toUtf8();
        const QByteArray ppgg = QStringLiteral("商品%1").arg(i % goods).toUtf8();
        seed::slipLine(c, dh, {txm.constData(), ppgg.constData(), "瓶", "1", "8", "5"});
    }
    t.commit();
    return dh;
}

// The round trips fn makes.
template <class F> quint64 tripsOf(Connection &c, F &&fn)
{
    const quint64 before = c.roundTrips();
    fn();
    return c.roundTrips() - before;
}

Decimal figure(Connection &c, const QString &sql, const Bindings &b = {})
{
    Statement st = c.prepare(sql, b);
    return st.step() ? st.dec(0) : Decimal();
}
}

class TstRoundTrips : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDb> m_db;
    Connection &c() { return m_db->conn(); }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TempDb>();
        seed::shop(c());
        fillGoods(c(), 60);
    }

    // A checkout and the un-audit of the same slip: at most 10 round trips (and the un-audit as
    // few) for a slip of 1, 50 or 200 lines, the same number for each, once the statements are
    // known to the connection (a first slip of the same length checked out before). Paid in full
    // by a member: the details, the goods, the tenders, the member, the slip's lines.
    void checkoutInAHandfulOfTrips_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("1 line") << 1;
        QTest::newRow("50 lines") << 50;
        QTest::newRow("200 lines, goods sold again") << 200;
    }
    void checkoutInAHandfulOfTrips()
    {
        QFETCH(int, lines);
        const QDate today = QDate::currentDate();
        const QString first = slipWithLines(c(), 1, lines, 60), second = slipWithLines(c(), 2, lines, 60);
        QVERIFY(!sales::checkout(c(), slipOf(first), sales::Mode::New, d("100000"), today).refused());
        QCOMPARE(sales::unaudit(c(), first), sales::Reversal::Reversed);
        const Decimal points = figure(c(), QStringLiteral("SELECT zjf FROM kh WHERE bm='0001'"));

        sales::CheckoutResult r;
        const quint64 checkout = tripsOf(c(), [&] { r = sales::checkout(c(), slipOf(second), sales::Mode::New, d("100000"), today); });
        QVERIFY(!r.refused());
        QVERIFY(r.memberFound);
        QVERIFY2(checkout <= 10, qPrintable(QString::number(checkout)));
        QCOMPARE(count(c(), QStringLiteral("SELECT count(*) FROM xsfx WHERE dh=?"), params(second)), lines);
        QCOMPARE(figure(c(), QStringLiteral("SELECT zjf FROM kh WHERE bm='0001'")), points + Decimal::fromInt(8 * lines));

        sales::Reversal back{};
        const quint64 unaudit = tripsOf(c(), [&] { back = sales::unaudit(c(), second); });
        QCOMPARE(back, sales::Reversal::Reversed);
        QVERIFY2(unaudit <= 10, qPrintable(QString::number(unaudit)));
        QCOMPARE(tableRows(c(), QStringLiteral("xsfx")), 0);
        QCOMPARE(figure(c(), QStringLiteral("SELECT zjf FROM kh WHERE bm='0001'")), points);

        // The same slip checked out again, the statements known: as many trips whatever its length.
        QVERIFY(!sales::checkout(c(), slipOf(second), sales::Mode::Change, d("100000"), today).refused());
        QCOMPARE(sales::unaudit(c(), second), sales::Reversal::Reversed);
        static quint64 oneLine = 0;
        const quint64 again = tripsOf(c(), [&] { sales::checkout(c(), slipOf(second), sales::Mode::Change, d("100000"), today); });
        if (lines == 1) oneLine = again;
        else QCOMPARE(again, oneLine);
    }

    // A purchase, a stock-in and a stock-out and their un-audits: each line its own posting of a
    // few round trips, however many lines were entered before.
    void stockLinesInAFewTrips()
    {
        const QDate today = QDate::currentDate();
        const purchases::Line buy{today, QStringLiteral("供应商"), QStringLiteral("张三"), QStringLiteral("G0001"),
                                  QStringLiteral("商品1"), QStringLiteral("瓶"), d("6"), d("10"), d("60"), QString()};
        const movements::Line move{today, QStringLiteral("赠送"), QStringLiteral("张三"), QStringLiteral("G0002"),
                                   QStringLiteral("商品2"), QStringLiteral("瓶"), d("5"), d("2"), d("10"), QString()};
        // The statements made known first.
        purchases::unaudit(c(), purchases::add(c(), buy));
        movements::unaudit(c(), movements::Kind::In, movements::add(c(), movements::Kind::In, move));
        movements::unaudit(c(), movements::Kind::Out, movements::add(c(), movements::Kind::Out, move));
        for (int round = 0; round < 3; ++round) {
            qint64 id = 0;
            QVERIFY(tripsOf(c(), [&] { id = purchases::add(c(), buy); }) <= 6);
            QVERIFY(tripsOf(c(), [&] { purchases::unaudit(c(), id); }) <= 7);
            for (auto kind : {movements::Kind::In, movements::Kind::Out}) {
                QVERIFY(tripsOf(c(), [&] { id = movements::add(c(), kind, move); }) <= 6);
                QVERIFY(tripsOf(c(), [&] { movements::unaudit(c(), kind, id); }) <= 7);
            }
        }
        QCOMPARE(figure(c(), QStringLiteral("SELECT kcsl FROM sp WHERE txm='G0001'")), d("100"));
    }

    // Lines written at once move each goods row as they would one after another: the same goods
    // twice (the second line on what the first left, at another cost), goods whose barcode the
    // line spells in other letters (the same row, as the look-up finds it), goods without a row
    // (made in 未知); and the un-audit takes them back in the same way.
    void linesMoveStockInTheirOrder()
    {
        const QDate today = QDate::currentDate();
        seed::goods(c(), QStringLiteral("AB1"), QStringLiteral("饼干"), QStringLiteral("包"), "4", "2", "10");
        const QString dh = seed::slipNumber(1);
        seed::slipLine(c(), dh, {"G0001", "商品1", "瓶", "2", "8", "6"}); // 100 at 5, 2 at 6 out: 98, 488, 4.98
        seed::slipLine(c(), dh, {"G0001", "商品1", "瓶", "3", "8", "7"}); // 3 at 7 out: 95, 467, 4.92
        seed::slipLine(c(), dh, {"ab1", "饼干", "包", "1", "4", "3"});     // 10 at 2, 1 at 3 out: 9, 17, 1.89
        seed::slipLine(c(), dh, {"X9", "新品", "个", "2", "3", "1.5"});    // made: -2 at 1.5, -3
        seed::slipLine(c(), dh, {"G0002", "商品2", "瓶", "-1", "8", "5"}); // a return: 101, 505, 5
        QVERIFY(!sales::checkout(c(), slipOf(dh), sales::Mode::New, d("100"), today).refused());
        auto stockOf = [&](const char *txm) -> QString {
            Statement st = c().prepare(QStringLiteral("SELECT kcsl, kcje, kcjg, lb FROM sp WHERE txm=? ORDER BY id"), params(QString::fromUtf8(txm)));
            if (!st.step()) return QString();
            return st.dec(0).toPlain() + u' ' + st.dec(1).toPlain() + u' ' + st.dec(2).toPlain() + u' ' + st.text(3);
        };
        QCOMPARE(stockOf("G0001"), QStringLiteral("95 467 4.92 饮料"));
        QCOMPARE(stockOf("AB1"), QStringLiteral("9 17 1.89 饮料"));
        QCOMPARE(stockOf("X9"), QStringLiteral("-2 -3 1.5 未知"));
        QCOMPARE(stockOf("G0002"), QStringLiteral("101 505 5 饮料"));
        QCOMPARE(count(c(), QStringLiteral("SELECT count(*) FROM sp WHERE txm='AB1'")), 1);

        QCOMPARE(sales::unaudit(c(), dh), sales::Reversal::Reversed);
        QCOMPARE(stockOf("G0001"), QStringLiteral("100 500 5 饮料"));
        QCOMPARE(stockOf("AB1"), QStringLiteral("10 20 2 饮料"));
        QCOMPARE(stockOf("X9"), QStringLiteral("0 0 1.5 未知"));
        QCOMPARE(stockOf("G0002"), QStringLiteral("100 500 5 饮料"));
    }

    // The member's points and spending are written over what was read only while the row still
    // holds exactly that; otherwise they are read again under the row's lock: points a tool
    // stored in the file as a real number are raised from what they say.
    void memberFiguresReadAgainWhenNotAsRead()
    {
        if (c().isServer()) QSKIP("a server's columns hold whole counts only");
        c().exec(QStringLiteral("UPDATE kh SET zjf=12.5 WHERE bm='0001'"));
        const QString dh = seed::slipNumber(1);
        seed::slipLine(c(), dh, {"G0001", "商品1", "瓶", "1", "8", "5"});
        const sales::CheckoutResult r = sales::checkout(c(), slipOf(dh), sales::Mode::New, d("8"), QDate::currentDate());
        QVERIFY(!r.refused());
        QVERIFY(r.memberFound);
        QCOMPARE(decText(c(), QStringLiteral("SELECT zjf FROM kh WHERE bm='0001'")), QStringLiteral("20.5"));
        QCOMPARE(decText(c(), QStringLiteral("SELECT zxf FROM kh WHERE bm='0001'")), QStringLiteral("1008"));
    }
};

QTEST_GUILESS_MAIN(TstRoundTrips)
#include "tst_roundtrips.moc"
