// The sales postings and look-ups on the connection, without a screen: checkout, un-audit,
// deleting, holding and discarding a slip, each all of it or none of it; members by card and
// goods by barcode.
#include "../postedslip.h"
#include "goods.h"
#include "members.h"
#include <QTest>

namespace {
Decimal d(const char *t) { return *Decimal::parse(QString::fromUtf8(t)); }
QString dh1() { return seed::slipNumber(1); }
sales::Slip slip(const QString &dh, const char *card = "0001", const char *name = "王五")
{
    return {dh, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("张三"), QString::fromUtf8(card),
            QString::fromUtf8(name), QString(), QStringLiteral("系统管理员")};
}
// The marks of a slip's lines in their order: dz added, yz saved, ds kept aside.
QStringList marks(Connection &c, const QString &dh)
{
    QStringList out;
    Statement st = c.prepare(QStringLiteral("SELECT bj || ':' || txm FROM xsglc WHERE dh=? ORDER BY id"), params(dh));
    while (st.step()) out << st.text(0);
    return out;
}
const SlipEffects kBefore{"10", "30", "10", "50", "100", "1000", 0, 0};
const SlipEffects kPosted{"8", "24", "11", "55", "137.46", "1037.5", 2, 1};
}

class TstSalesPostings : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDb> m_db;
    Connection &c() { return m_db->conn(); }

private Q_SLOTS:
    // Every case sells in the shop of the counter tests.
    void init()
    {
        m_db = std::make_unique<TempDb>();
        seed::shop(c());
    }
    void cleanup() { m_db.reset(); }

    // The example: 2 x A at 20.23 (cost 3) and a return of 1 x B at 3 (cost 5); 37.46 due
    // as 37.5, 30 paid.
    void checkoutOfTheExample()
    {
        seed::goods(c(), {.txm = "A01", .ppgg = "商品A", .dw = "个", .xj = "20.23", .kcjg = "3", .kcsl = "10"});
        seed::goods(c(), {.txm = "B01", .ppgg = "商品B", .dw = "个", .xj = "3", .kcjg = "5", .kcsl = "10"});
        QCOMPARE(slipEffects(c()), kBefore);
        const sales::CheckoutResult r = seed::postedSlip(
            c(), dh1(), {{"A01", "商品A", "个", "2", "20.23", "3"}, {"B01", "商品B", "个", "-1", "3", "5"}}, "30");
        QCOMPARE(r.totals.hjje, d("37.46"));
        QCOMPARE(r.totals.hjsl, d("1"));
        QCOMPARE(r.totals.lines, 2);
        QCOMPARE(r.due, d("37.5"));
        QCOMPARE(r.receivable, d("7.5"));
        QVERIFY(r.memberFound);
        // Stock out at cost for the sale, back in at its cost for the return; points by the
        // total, spending by the amount due.
        QCOMPARE(slipEffects(c()), kPosted);
        QCOMPARE(text(c(), "SELECT shbj || kdrq FROM xsglz WHERE dh=?", params(dh1())),
                 sales::audited() + QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(decText(c(), "SELECT hjje FROM xsglz"), QStringLiteral("37.46"));
        QCOMPARE(marks(c(), dh1()), QStringList({"yz:A01", "yz:B01"}));
        QCOMPARE(count(c(), "SELECT count(*) FROM xsfx WHERE dh=? AND hybm='0001' AND hymc='王五' AND jsr='张三' AND bz='备注'",
                       params(dh1())),
                 2);
        QCOMPARE(decText(c(), "SELECT cbje FROM xsfx WHERE txm='B01'"), QStringLiteral("-5"));
        QCOMPARE(decText(c(), "SELECT qk FROM ysfx WHERE dh=? AND bz=?", params(dh1(), dh1())), QStringLiteral("7.5"));
    }

    // The receivable is the amount due (the total to one decimal) less what was paid.
    void receivable_data()
    {
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("receivable");
        QTest::newRow("the amount due") << "37.5" << "null";
        QTest::newRow("more") << "50" << "null";
        QTest::newRow("the total, short of the rounding") << "37.46" << "0.04";
        QTest::newRow("nothing") << "0" << "37.5";
    }
    void receivable()
    {
        QFETCH(QString, paid);
        QFETCH(QString, receivable);
        const QByteArray p = paid.toUtf8();
        const auto r = seed::postedSlip(c(), dh1(), {{"7001", "礼盒", "盒", "1", "37.46", "20"}}, p.constData());
        QCOMPARE(decText(c(), "SELECT qk FROM ysfx"), receivable);
        QCOMPARE(r.receivable.toPlain(), receivable == "null" ? QStringLiteral("0") : receivable);
        QCOMPARE(decText(c(), "SELECT zxf FROM kh WHERE bm='0001'"), QStringLiteral("1037.5"));
    }

    // A customer not among the members (or not by that name) is posted without a member.
    void checkoutWithoutAMember()
    {
        const auto r = seed::postedSlip(c(), dh1(), {{"7001", "礼盒", "盒", "1", "37.46", "20"}}, "100", "0001", "改名");
        QVERIFY(!r.memberFound);
        QCOMPARE(decText(c(), "SELECT zxf FROM kh WHERE bm='0001'"), QStringLiteral("1000"));
        QCOMPARE(count(c(), "SELECT count(*) FROM xsfx"), 1);
    }

    // An engine failure anywhere in checkout leaves nothing of it; the lines stay unsaved.
    void checkoutFailureLeavesNothing_data()
    {
        QTest::addColumn<QString>("fragment");
        QTest::newRow("header") << "INSERT INTO xsglz";
        QTest::newRow("details") << "INSERT INTO xsfx";
        QTest::newRow("stock") << "UPDATE sp";
        QTest::newRow("receivable") << "INSERT INTO ysfx";
        QTest::newRow("member") << "UPDATE kh";
        QTest::newRow("lines saved") << "UPDATE xsglc";
    }
    void checkoutFailureLeavesNothing()
    {
        QFETCH(QString, fragment);
        seed::slipLine(c(), dh1(), {"7001", "礼盒", "盒", "1", "37.46", "20"});
        c().failNextStatementContaining(fragment);
        QVERIFY_THROWS_EXCEPTION(DbError, sales::checkout(c(), slip(dh1()), sales::Mode::New, d("10"), QDate::currentDate()));
        QCOMPARE(count(c(), "SELECT count(*) FROM xsglz"), 0);
        QCOMPARE(count(c(), "SELECT count(*) FROM xsfx"), 0);
        QCOMPARE(count(c(), "SELECT count(*) FROM ysfx"), 0);
        QCOMPARE(decText(c(), "SELECT kcsl FROM sp WHERE txm='7001'"), QStringLiteral("10"));
        QCOMPARE(decText(c(), "SELECT zxf FROM kh WHERE bm='0001'"), QStringLiteral("1000"));
        QCOMPARE(marks(c(), dh1()), QStringList({"dz:7001"}));
        // The same slip then checks out whole.
        sales::checkout(c(), slip(dh1()), sales::Mode::New, d("10"), QDate::currentDate());
        QCOMPARE(decText(c(), "SELECT kcsl FROM sp WHERE txm='7001'"), QStringLiteral("9"));
        QCOMPARE(decText(c(), "SELECT qk FROM ysfx"), QStringLiteral("27.5"));
    }

    // What reaches checkout out of range is refused with its reason, nothing written, never
    // wrapped: a scanned barcode taken as a quantity, a price beyond what may be typed, totals
    // or a stock or member figure that would not fit, a negative or too large payment.
    void checkoutRefusesOutOfRange_data()
    {
        QTest::addColumn<QString>("update"); // run on the fixture before checkout, with value
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("holdRefused");
        QTest::newRow("barcode as quantity") << "UPDATE xsglc SET sl=? WHERE txm='7001'" << "6901234567890" << "10"
                                             << sales::lineOutOfRange() << true;
        QTest::newRow("price past the range") << "UPDATE xsglc SET jg=? WHERE txm='7001'" << "100000000" << "10"
                                              << sales::lineOutOfRange() << true;
        QTest::newRow("total that does not fit") << "UPDATE xsglc SET je=?" << "900000000000000" << "10"
                                                 << sales::totalOutOfRange() << true;
        QTest::newRow("stock that does not fit") << "UPDATE sp SET kcsl=? WHERE txm='7001'" << "-922337203685477" << "10"
                                                 << sales::totalOutOfRange() << false;
        QTest::newRow("spending that does not fit") << "UPDATE kh SET zxf=? WHERE bm='0001'" << "922337203685477" << "10"
                                                    << sales::totalOutOfRange() << false;
        // Lines from goods an import or a tool let in with what no dialog accepts: a return is a
        // negative quantity, never a negative price or points base.
        QTest::newRow("negative price") << "UPDATE xsglc SET jg=? WHERE txm='7001'" << "-5" << "10" << sales::lineNegative() << true;
        QTest::newRow("negative list price") << "UPDATE xsglc SET yjg=? WHERE txm='7001'" << "-5" << "10" << sales::lineNegative() << true;
        QTest::newRow("negative points base") << "UPDATE xsglc SET jfjs=? WHERE txm='6902'" << "-100" << "10" << sales::lineNegative() << true;
        QTest::newRow("negative payment") << "" << "" << "-1" << sales::paymentOutOfRange() << false;
        QTest::newRow("payment past the range") << "" << "" << "100000000" << sales::paymentOutOfRange() << false;
    }
    void checkoutRefusesOutOfRange()
    {
        QFETCH(QString, update);
        QFETCH(QString, value);
        QFETCH(QString, paid);
        QFETCH(QString, refusal);
        QFETCH(bool, holdRefused);
        seed::slipLine(c(), dh1(), {"7001", "礼盒", "盒", "1", "37.46", "20"});
        seed::slipLine(c(), dh1(), {"6902", "矿泉水", "瓶", "1", "2", "1"});
        if (!update.isEmpty()) c().exec(update, params(*Decimal::parse(value)));
        const QString stock = decText(c(), "SELECT kcsl FROM sp WHERE txm='7001'");
        const QString spending = decText(c(), "SELECT zxf FROM kh WHERE bm='0001'");
        const auto r = sales::checkout(c(), slip(dh1()), sales::Mode::New, *Decimal::parse(paid), QDate::currentDate());
        QCOMPARE(r.refusal, refusal);
        QCOMPARE(count(c(), "SELECT count(*) FROM xsglz"), 0);
        QCOMPARE(count(c(), "SELECT count(*) FROM xsfx"), 0);
        QCOMPARE(count(c(), "SELECT count(*) FROM ysfx"), 0);
        QCOMPARE(decText(c(), "SELECT kcsl FROM sp WHERE txm='7001'"), stock);
        QCOMPARE(decText(c(), "SELECT zxf FROM kh WHERE bm='0001'"), spending);
        QCOMPARE(marks(c(), dh1()), QStringList({"dz:7001", "dz:6902"}));
        // Holding checks the lines and totals the same way.
        const sales::Totals held = sales::hold(c(), slip(dh1()), sales::Mode::New, QDate::currentDate());
        QCOMPARE(held.refused(), holdRefused);
        QCOMPARE(count(c(), "SELECT count(*) FROM xsglz"), holdRefused ? 0 : 1);
    }

    // A new slip under a number already saved is refused before anything is posted.
    void checkoutUnderATakenNumber()
    {
        seed::postedSlip(c(), dh1(), {{"7001", "礼盒", "盒", "1", "37.46", "20"}}, "100");
        seed::slipLine(c(), dh1(), {"6902", "矿泉水", "瓶", "1", "2", "1"});
        try {
            sales::checkout(c(), slip(dh1()), sales::Mode::New, d("100"), QDate::currentDate());
            QFAIL("checkout under a taken number went through");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("已存在")), qPrintable(e.text()));
        }
        QCOMPARE(count(c(), "SELECT count(*) FROM xsfx"), 1);
        QCOMPARE(decText(c(), "SELECT kcsl FROM sp WHERE txm='7001'"), QStringLiteral("9"));
        QCOMPARE(decText(c(), "SELECT kcsl FROM sp WHERE txm='6902'"), QStringLiteral("10"));
        QCOMPARE(decText(c(), "SELECT zxf FROM kh WHERE bm='0001'"), QStringLiteral("1037.5"));
    }

    // Un-audit takes back exactly what checkout did; the slip is held with its lines.
    void unauditTakesBackTheCheckout()
    {
        seed::exampleSlip(c());
        QCOMPARE(slipEffects(c()), kPosted);
        QCOMPARE(sales::unaudit(c(), dh1()), sales::Reversal::Reversed);
        QCOMPARE(slipEffects(c()), kBefore);
        QCOMPARE(text(c(), "SELECT shbj FROM xsglz"), sales::unaudited());
        QCOMPARE(decText(c(), "SELECT hjje FROM xsglz"), QStringLiteral("37.46"));
        QCOMPARE(marks(c(), dh1()), QStringList({"yz:A01", "yz:B01"}));
        // Checked out again, it posts as the first time.
        const auto r = sales::checkout(c(), slip(dh1()), sales::Mode::Change, d("30"), QDate::currentDate());
        QCOMPARE(r.receivable, d("7.5"));
        QCOMPARE(slipEffects(c()), kPosted);
        QCOMPARE(count(c(), "SELECT count(*) FROM xsglz"), 1);
    }

    void unauditRefused_data()
    {
        QTest::addColumn<QString>("dh");
        QTest::addColumn<QString>("before"); // SQL run first
        QTest::addColumn<int>("outcome");
        QTest::newRow("already held") << dh1() << "UPDATE xsglz SET shbj='未审核'" << int(sales::Reversal::AlreadyHeld);
        QTest::newRow("member renamed") << dh1() << "UPDATE kh SET mc='改名' WHERE bm='0001'"
                                        << int(sales::Reversal::MemberMissing);
        QTest::newRow("member deleted") << dh1() << "DELETE FROM kh WHERE bm='0001'" << int(sales::Reversal::MemberMissing);
        QTest::newRow("no such slip") << seed::slipNumber(2) << "" << int(sales::Reversal::NoSlip);
    }
    // Refused: nothing changes.
    void unauditRefused()
    {
        QFETCH(QString, dh);
        QFETCH(QString, before);
        QFETCH(int, outcome);
        seed::exampleSlip(c());
        if (!before.isEmpty()) c().exec(before);
        const SlipEffects posted = slipEffects(c());
        const QString state = text(c(), "SELECT shbj FROM xsglz");
        QCOMPARE(int(sales::unaudit(c(), dh)), outcome);
        QCOMPARE(slipEffects(c()), posted);
        QCOMPARE(text(c(), "SELECT shbj FROM xsglz"), state);
    }

    void unauditFailureLeavesItPosted_data()
    {
        QTest::addColumn<QString>("fragment");
        QTest::newRow("member") << "UPDATE kh";
        QTest::newRow("stock") << "UPDATE sp";
        QTest::newRow("details") << "DELETE FROM xsfx";
        QTest::newRow("receivable") << "DELETE FROM ysfx";
        QTest::newRow("header") << "UPDATE xsglz";
    }
    void unauditFailureLeavesItPosted()
    {
        QFETCH(QString, fragment);
        seed::exampleSlip(c());
        c().failNextStatementContaining(fragment);
        QVERIFY_THROWS_EXCEPTION(DbError, sales::unaudit(c(), dh1()));
        QCOMPARE(slipEffects(c()), kPosted);
        QCOMPARE(text(c(), "SELECT shbj FROM xsglz"), sales::audited());
    }

    // Deleting removes the slip's header, lines, details and receivable, no other slip's;
    // stock and member stay as posted. A failure half-way deletes nothing.
    void deleteSlip_data()
    {
        QTest::addColumn<QString>("fragment");
        QTest::newRow("deleted") << "";
        QTest::newRow("failure at the lines") << "DELETE FROM xsglc";
        QTest::newRow("failure at the receivable") << "DELETE FROM ysfx";
        QTest::newRow("failure at the header") << "DELETE FROM xsglz";
    }
    void deleteSlip()
    {
        QFETCH(QString, fragment);
        const QString dh2 = seed::slipNumber(2);
        seed::exampleSlip(c());
        seed::postedSlip(c(), dh2, {{"6902", "矿泉水", "瓶", "1", "2", "1"}}, "0");
        const SlipEffects posted = slipEffects(c());
        QCOMPARE(posted.receivables, 2);
        auto rows = [&](const QString &dh) {
            QStringList n;
            for (const char *t : {"xsglz", "xsglc", "xsfx", "ysfx"})
                n << QString::number(count(c(), QStringLiteral("SELECT count(*) FROM %1 WHERE dh=?").arg(QLatin1String(t)),
                                           params(dh)));
            return n.join(u' ');
        };
        if (!fragment.isEmpty()) {
            c().failNextStatementContaining(fragment);
            QVERIFY_THROWS_EXCEPTION(DbError, sales::deleteSlip(c(), dh1()));
            QCOMPARE(rows(dh1()), QStringLiteral("1 2 2 1"));
        } else {
            sales::deleteSlip(c(), dh1());
            QCOMPARE(rows(dh1()), QStringLiteral("0 0 0 0"));
            QCOMPARE(slipEffects(c()), (SlipEffects{posted.stockA, posted.amountA, posted.stockB, posted.amountB,
                                                    posted.points, posted.spending, 1, 1}));
        }
        QCOMPARE(rows(dh2), QStringLiteral("1 1 1 1"));
    }

    // Holding saves the header "未审核" with the totals of its lines and saves the lines;
    // nothing is posted.
    void holdSavesWithoutPosting()
    {
        seed::slipLine(c(), dh1(), {"7001", "礼盒", "盒", "1", "37.46", "20"});
        seed::slipLine(c(), dh1(), {"6902", "矿泉水", "瓶", "2", "2", "1"});
        const sales::Totals t = sales::hold(c(), slip(dh1()), sales::Mode::New, QDate::currentDate());
        QCOMPARE(t.hjje, d("41.46"));
        QCOMPARE(t.hjsl, d("3"));
        QCOMPARE(t.lines, 2);
        QCOMPARE(text(c(), "SELECT shbj || jsr || hybm || hymc FROM xsglz WHERE dh=?", params(dh1())),
                 sales::unaudited() + QStringLiteral("张三0001王五"));
        QCOMPARE(decText(c(), "SELECT hjje FROM xsglz"), QStringLiteral("41.46"));
        QCOMPARE(decText(c(), "SELECT hjsl FROM xsglz"), QStringLiteral("3"));
        QCOMPARE(marks(c(), dh1()), QStringList({"yz:7001", "yz:6902"}));
        QCOMPARE(count(c(), "SELECT count(*) FROM xsfx"), 0);
        QCOMPARE(count(c(), "SELECT count(*) FROM ysfx"), 0);
        QCOMPARE(decText(c(), "SELECT kcsl FROM sp WHERE txm='7001'"), QStringLiteral("10"));
        QCOMPARE(decText(c(), "SELECT zxf FROM kh WHERE bm='0001'"), QStringLiteral("1000"));
    }

    // A held slip changed and held again: one header with the new totals; a line kept aside
    // before its change is dropped, the changed and added lines saved. A header deleted
    // meanwhile is saved anew rather than the slip lost.
    void holdAgainAfterAChange_data()
    {
        QTest::addColumn<bool>("headerGone");
        QTest::newRow("header kept") << false;
        QTest::newRow("header deleted meanwhile") << true;
    }
    void holdAgainAfterAChange()
    {
        QFETCH(bool, headerGone);
        const qint64 line = seed::slipLine(c(), dh1(), {"7001", "礼盒", "盒", "1", "37.46", "20"});
        sales::hold(c(), slip(dh1()), sales::Mode::New, QDate::currentDate());
        QVERIFY(sales::keepSavedLine(c(), line));
        c().exec(QStringLiteral("UPDATE xsglc SET sl=?, je=?, bj='dz' WHERE id=?"), params(d("2"), d("74.92"), line));
        seed::slipLine(c(), dh1(), {"6902", "矿泉水", "瓶", "1", "2", "1"});
        QCOMPARE(sales::lineTotals(c(), dh1()).hjje, d("76.92")); // the kept line does not count
        if (headerGone) c().exec(QStringLiteral("DELETE FROM xsglz"));
        const sales::Totals t = sales::hold(c(), slip(dh1()), sales::Mode::Change, QDate::currentDate());
        QCOMPARE(t.hjje, d("76.92"));
        QCOMPARE(count(c(), "SELECT count(*) FROM xsglz"), 1);
        QCOMPARE(decText(c(), "SELECT hjje FROM xsglz WHERE dh=?", params(dh1())), QStringLiteral("76.92"));
        QCOMPARE(marks(c(), dh1()), QStringList({"yz:7001", "yz:6902"}));
        QCOMPARE(decText(c(), "SELECT sl FROM xsglc WHERE txm='7001'"), QStringLiteral("2"));
    }

    // Closing the counter: lines added since the last save go, a saved line changed comes back
    // as it was saved; discarding one slip's changes leaves the other slips alone.
    void discardWhatWasNotSaved_data()
    {
        QTest::addColumn<bool>("oneSlip");
        QTest::newRow("closing the counter") << false;
        QTest::newRow("leaving one slip") << true;
    }
    void discardWhatWasNotSaved()
    {
        QFETCH(bool, oneSlip);
        const QString dh2 = seed::slipNumber(2);
        const qint64 line = seed::slipLine(c(), dh1(), {"7001", "礼盒", "盒", "1", "37.46", "20"});
        seed::slipLine(c(), dh1(), {"6901", "可乐 500ml", "瓶", "1", "9.99", "5"});
        sales::hold(c(), slip(dh1()), sales::Mode::New, QDate::currentDate());
        QVERIFY(sales::keepSavedLine(c(), line));
        QVERIFY(!sales::keepSavedLine(c(), line + 100)); // not a saved line
        c().exec(QStringLiteral("UPDATE xsglc SET sl=?, bj='dz' WHERE id=?"), params(d("5"), line));
        seed::slipLine(c(), dh1(), {"6902", "矿泉水", "瓶", "1", "2", "1"});
        seed::slipLine(c(), dh2, {"6903", "啤酒", "瓶", "1", "3", "2"});
        if (oneSlip)
            sales::discardChanges(c(), dh1());
        else
            sales::discardUnsaved(c());
        QCOMPARE(marks(c(), dh1()), QStringList({"yz:6901", "yz:7001"}));
        QCOMPARE(decText(c(), "SELECT sl FROM xsglc WHERE txm='7001'"), QStringLiteral("1"));
        QCOMPARE(sales::lineTotals(c(), dh1()).hjje, d("47.45"));
        QCOMPARE(marks(c(), dh2), oneSlip ? QStringList({"dz:6903"}) : QStringList());
    }

    // Look-ups find exactly one match; a card or barcode held twice finds none; the columns
    // ignore the case of Latin letters.
    void memberByCard_data()
    {
        QTest::addColumn<QStringList>("cards"); // seeded besides the shop's 0000, 0001 and 0009
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("found"); // the name, empty for none
        QTest::newRow("one match") << QStringList{"0002"} << "0001" << "王五";
        QTest::newRow("unusable is still found") << QStringList{} << "0009" << "赵六";
        QTest::newRow("unknown") << QStringList{} << "0003" << "";
        QTest::newRow("empty") << QStringList{} << "" << "";
        QTest::newRow("held twice") << QStringList{"0001"} << "0001" << "";
        QTest::newRow("other case") << QStringList{"VIP01"} << "vip01" << "VIP01";
        QTest::newRow("held twice in two cases") << QStringList{"VIP01", "vip01"} << "Vip01" << "";
        QTest::newRow("a prefix is not the card") << QStringList{"00012"} << "0001" << "王五";
    }
    void memberByCard()
    {
        QFETCH(QStringList, cards);
        QFETCH(QString, card);
        QFETCH(QString, found);
        for (const QString &bm : cards) seed::member(c(), bm, bm);
        const std::optional<members::Member> m = members::byCard(c(), card);
        QCOMPARE(m ? m->mc : QString(), found);
        if (found == QStringLiteral("王五")) {
            QCOMPARE(m->zk, d("0.8"));
            QCOMPARE(m->zjf, d("100"));
            QCOMPARE(m->dj, QStringLiteral("金卡"));
            QCOMPARE(m->addressAndPhone(), QStringLiteral("北京路1号13900000000"));
            QCOMPARE(m->id, c().scalar(QStringLiteral("SELECT id FROM kh WHERE bm='0001'")).toLongLong());
        }
        if (found == QStringLiteral("赵六")) QCOMPARE(m->ztbj, members::unusable());
    }

    void goodsByBarcode_data()
    {
        QTest::addColumn<QStringList>("barcodes"); // seeded besides the shop's goods
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("found"); // the name, empty for none
        QTest::newRow("one match") << QStringList{} << "7001" << "礼盒";
        QTest::newRow("unknown") << QStringList{} << "7002" << "";
        QTest::newRow("one barcode, two units") << QStringList{} << "6903" << "";
        QTest::newRow("held twice") << QStringList{"7001"} << "7001" << "";
        QTest::newRow("other case") << QStringList{"AB01"} << "ab01" << "AB01";
        QTest::newRow("held twice in two cases") << QStringList{"ab01", "AB01"} << "aB01" << "";
    }
    void goodsByBarcode()
    {
        QFETCH(QStringList, barcodes);
        QFETCH(QString, barcode);
        QFETCH(QString, found);
        for (const QString &txm : barcodes) seed::goods(c(), txm, txm, QStringLiteral("个"), "1");
        const std::optional<goods::Article> a = goods::byBarcode(c(), barcode);
        QCOMPARE(a ? a->ppgg : QString(), found);
        if (found == QStringLiteral("礼盒")) {
            QCOMPARE(a->txm, QStringLiteral("7001"));
            QCOMPARE(a->dw, QStringLiteral("盒"));
            QCOMPARE(a->ztbj, QStringLiteral("不打折"));
            QCOMPARE(a->xj, d("37.46"));
            QCOMPARE(a->kcjg, d("20"));
            QCOMPARE(a->jfjs, d("1"));
        }
    }
};

QTEST_GUILESS_MAIN(TstSalesPostings)
#include "tst_salespostings.moc"
