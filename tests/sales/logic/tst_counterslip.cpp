// The slip in progress at the counter, without its screen: scanning, pricing for the member,
// re-pricing all lines or none, the totals, the checks before saving, holding and taking a held
// slip up again.
#include "counterslip.h"
#include "dbtestsupport.h"
#include <QTest>

using sales::CounterSlip;

namespace {
QString plain(Decimal d) { return d.toPlain(); }
QString todayIso() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// A new slip on the seeded shop, salesperson 张三, member 0001 (金卡, 0.8) unless another card.
struct Till {
    TempDb db;
    CounterSlip slip{db.conn()};
    explicit Till(const QString &card = QStringLiteral("0001"))
    {
        seed::shop(db.conn());
        QVERIFY(slip.startNew(QDate::currentDate()));
        slip.setSalesperson(QStringLiteral("张三"));
        slip.setCard(card);
    }
    bool scan(const char *code)
    {
        slip.setBarcode(QString::fromLatin1(code));
        return slip.addLine() == CounterSlip::Entry::Done;
    }
    QStringList lineField(const char *f) const { return column(slip.linesDataset(), QLatin1String(f)); }
    // What the database holds for the slip's lines (not those kept aside), in order.
    QStringList stored(const char *f)
    {
        QStringList out;
        Statement st = db.conn().prepare(QStringLiteral("SELECT %1 FROM xsglc WHERE dh=? AND bj<>'ds' ORDER BY id")
                                             .arg(QLatin1String(f)),
                                         params(slip.number()));
        while (st.step()) out << st.dec(0).toPlain();
        return out;
    }
};
}

class TstCounterSlip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One scan, one line of quantity 1 priced by the member's discount and level.
    void scanAddsALine_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("jg");
        QTest::addColumn<QString>("bcjf");
        QTest::addColumn<QString>("maoli");
        QTest::newRow("discounted goods, 0.8") << "0001" << "6901" << "7.99" << "7.99" << "2.99";
        QTest::newRow("goods without discount") << "0001" << "6902" << "2" << "2" << "1";
        QTest::newRow("walk-in: list price, no points") << "0000" << "6901" << "9.99" << "0" << "4.99";
        QTest::newRow("unknown card: discount 1, points") << "4711" << "6901" << "9.99" << "9.99" << "4.99";
    }
    void scanAddsALine()
    {
        QFETCH(QString, card);
        QFETCH(QString, code);
        QFETCH(QString, jg);
        QFETCH(QString, bcjf);
        QFETCH(QString, maoli);
        Till t(card);
        t.slip.setBarcode(code);
        QCOMPARE(t.slip.goods().ppgg.isEmpty(), false);
        QCOMPARE(t.slip.addLine(), CounterSlip::Entry::Done);
        QCOMPARE(t.slip.lineCount(), 1);
        QCOMPARE(t.lineField("jg"), QStringList{jg});
        QCOMPARE(t.lineField("je"), QStringList{jg});
        QCOMPARE(t.lineField("bcjf"), QStringList{bcjf});
        QCOMPARE(t.lineField("maoli"), QStringList{maoli});
        QCOMPARE(t.stored("jg"), QStringList{jg});
        QCOMPARE(text(t.db.conn(), QStringLiteral("SELECT bj FROM xsglc WHERE dh=?"), params(t.slip.number())),
                 QStringLiteral("dz"));
        // The goods are emptied for the next scan; the totals follow the line.
        QVERIFY(!t.slip.hasGoods());
        QCOMPARE(t.slip.goods().txm, QString());
        QCOMPARE(plain(t.slip.totalQuantity()), QStringLiteral("1"));
        QCOMPARE(plain(t.slip.totalAmount()), jg);
        QCOMPARE(plain(t.slip.slipPoints()), bcjf);
    }

    // A code of no goods, or one shared by two articles, finds nothing: no line is added.
    void scanOfNoSingleArticle_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("unknown") << "0000000";
        QTest::newRow("two units under one code") << "6903";
    }
    void scanOfNoSingleArticle()
    {
        QFETCH(QString, code);
        Till t;
        t.slip.setBarcode(code);
        QCOMPARE(t.slip.goods().txm, code);
        QVERIFY(!t.slip.hasGoods());
        QCOMPARE(plain(t.slip.goods().yjg), QStringLiteral("0"));
        QCOMPARE(t.slip.addLine(), CounterSlip::Entry::Nothing);
        QCOMPARE(t.slip.lineCount(), 0);
        QCOMPARE(tableRows(t.db.conn(), QStringLiteral("xsglc")), 0);
    }

    void anotherMemberRepricesEveryLine()
    {
        Till t;
        QVERIFY(t.scan("6901"));
        QVERIFY(t.scan("6901"));
        QVERIFY(t.scan("6902"));
        t.slip.linesDataset()->moveTo(1);
        t.slip.setCard(QStringLiteral("0000"));
        QCOMPARE(t.slip.member().hymc, QStringLiteral("散客"));
        QCOMPARE(t.lineField("jg"), QStringList({"9.99", "9.99", "2"}));
        QCOMPARE(t.lineField("bcjf"), QStringList({"0", "0", "0"}));
        QCOMPARE(t.stored("je"), QStringList({"9.99", "9.99", "2"}));
        QCOMPARE(plain(t.slip.totalAmount()), QStringLiteral("21.98"));
        QCOMPARE(plain(t.slip.slipPoints()), QStringLiteral("0"));
        QCOMPARE(t.slip.linesDataset()->recNo(), 1); // the current line stays current
        t.slip.setCard(QStringLiteral("0001"));
        QCOMPARE(t.stored("jg"), QStringList({"7.99", "7.99", "2"}));
        QCOMPARE(t.stored("bcjf"), QStringList({"7.99", "7.99", "2"}));
        QCOMPARE(plain(t.slip.totalAmount()), QStringLiteral("17.98"));
    }

    // The engine fails on the second line of a held slip being changed, after the first line
    // was already written: the first line's new price is taken back with it.
    void repricingIsAllOrNothing()
    {
        Till t;
        QVERIFY(t.scan("6901"));
        QVERIFY(t.scan("6901"));
        t.slip.hold(QDate::currentDate());
        const auto held = sales::heldHeader(t.db.conn(), t.slip.number());
        QVERIFY(held);
        t.slip.loadHeld(*held);
        t.slip.linesDataset()->moveTo(0);
        QCOMPARE(t.slip.changeCurrentLine(Decimal::fromInt(2), *Decimal::parse(QStringLiteral("7.99"))), CounterSlip::Entry::Done);
        const int rows = tableRows(t.db.conn(), QStringLiteral("xsglc"));
        // The second line is still a saved one: keeping it aside is its first statement.
        t.db.conn().failNextStatementContaining(QStringLiteral("INSERT INTO xsglc"));
        QVERIFY_THROWS_EXCEPTION(DbError, t.slip.setCard(QStringLiteral("0000")));
        QCOMPARE(t.stored("jg"), QStringList({"7.99", "7.99"}));
        QCOMPARE(t.stored("je"), QStringList({"15.98", "7.99"}));
        QCOMPARE(tableRows(t.db.conn(), QStringLiteral("xsglc")), rows);
        // What the slip shows is what the database holds.
        QCOMPARE(t.lineField("je"), QStringList({"15.98", "7.99"}));
        QCOMPARE(plain(t.slip.totalAmount()), QStringLiteral("23.97"));
        QCOMPARE(t.db.conn().transactionDepth(), 0);
        // Tried again, it goes through.
        t.slip.setCard(QStringLiteral("0000"));
        QCOMPARE(t.stored("je"), QStringList({"19.98", "9.99"}));
        QCOMPARE(plain(t.slip.totalAmount()), QStringLiteral("29.97"));
    }

    void totalsFollowChangesAndDeletions()
    {
        Till t;
        QVERIFY(t.scan("6901"));
        QVERIFY(t.scan("6902"));
        QVERIFY(t.scan("7001"));
        Dataset *ds = t.slip.linesDataset();
        ds->moveTo(1);
        QCOMPARE(t.slip.currentLine().ppgg, QStringLiteral("矿泉水"));
        // A return of two at a typed price.
        QCOMPARE(t.slip.changeCurrentLine(Decimal::fromInt(-2), *Decimal::parse(QStringLiteral("1.5"))), CounterSlip::Entry::Done);
        QCOMPARE(t.stored("je"), QStringList({"7.99", "-3", "37.46"}));
        QCOMPARE(plain(t.slip.totalQuantity()), QStringLiteral("0"));
        QCOMPARE(plain(t.slip.totalAmount()), QStringLiteral("42.45"));
        QCOMPARE(plain(t.slip.slipPoints()), QStringLiteral("42.45"));
        ds->moveTo(2);
        QVERIFY(t.slip.deleteCurrentLine());
        QCOMPARE(t.slip.lineCount(), 2);
        QCOMPARE(tableRows(t.db.conn(), QStringLiteral("xsglc")), 2);
        QCOMPARE(plain(t.slip.totalQuantity()), QStringLiteral("-1"));
        QCOMPARE(plain(t.slip.totalAmount()), QStringLiteral("4.99"));
        QCOMPARE(plain(t.slip.slipPoints()), QStringLiteral("4.99"));
    }

    // A quantity or price beyond what may be typed, or a line amount that would not fit, is
    // refused: the line and the totals stay as they were, in the database too.
    void lineChangeOutOfRange_data()
    {
        QTest::addColumn<QString>("sl");
        QTest::addColumn<QString>("jg");
        QTest::addColumn<bool>("refused");
        QTest::newRow("largest entries multiplied") << "99999999" << "99999999" << true;
        QTest::newRow("scanned barcode as quantity") << "6901234567890" << "7.99" << true;
        QTest::newRow("price past the range") << "1" << "100000000" << true;
        QTest::newRow("negative quantity past the range") << "-100000000" << "1" << true;
        QTest::newRow("negative price") << "1" << "-1" << true;
        QTest::newRow("a return at its price") << "-1" << "7.99" << false;
        QTest::newRow("large but within") << "9999" << "99999999.99" << false;
    }
    void lineChangeOutOfRange()
    {
        QFETCH(QString, sl);
        QFETCH(QString, jg);
        QFETCH(bool, refused);
        Till t;
        QVERIFY(t.scan("6901"));
        QVERIFY(t.scan("6902"));
        t.slip.linesDataset()->moveTo(0);
        const auto result = t.slip.changeCurrentLine(*Decimal::parse(sl), *Decimal::parse(jg));
        QCOMPARE(result, refused ? CounterSlip::Entry::OutOfRange : CounterSlip::Entry::Done);
        if (!refused) return;
        QCOMPARE(t.stored("sl"), QStringList({"1", "1"}));
        QCOMPARE(t.stored("je"), QStringList({"7.99", "2"}));
        QCOMPARE(t.lineField("je"), QStringList({"7.99", "2"}));
        QCOMPARE(plain(t.slip.totalAmount()), QStringLiteral("9.99"));
    }

    // Goods whose stored price or points base is beyond the range, or below zero (as no goods
    // dialog lets through), give no line: nothing is paid out or taken off the member.
    void goodsPricedPastTheRange_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::newRow("price past the range") << "xj" << "922337203685";
        QTest::newRow("negative price") << "xj" << "-5";
        QTest::newRow("negative points base") << "jfjs" << "-100";
        QTest::newRow("points base past the range") << "jfjs" << "922337203685";
    }
    void goodsPricedPastTheRange()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        Till t;
        t.db.conn().exec(QStringLiteral("UPDATE sp SET %1=? WHERE txm='6901'").arg(column), params(*Decimal::parse(value)));
        t.slip.setBarcode(QStringLiteral("6901"));
        QVERIFY(t.slip.hasGoods());
        QCOMPARE(t.slip.addLine(), CounterSlip::Entry::OutOfRange);
        QCOMPARE(tableRows(t.db.conn(), QStringLiteral("xsglc")), 0);
        QCOMPARE(t.slip.slipPoints(), Decimal());
    }

    // The slip list and the browse window re-query and close the shared line dataset: the
    // slip's own lines, totals and receipt lines stay its own.
    void sharedLinesCannotTouchTheSlip()
    {
        Till t;
        QVERIFY(t.scan("6901"));
        QVERIFY(t.scan("6902"));
        seed::slipLine(t.db.conn(), QStringLiteral("XS201001010001"), {"7001", "礼盒", "盒", "3", "37.46", "20"});
        Dataset *shared = t.db.dm()->AQxsc1;
        shared->setSql(QStringLiteral("SELECT * FROM xsglc WHERE dh='XS201001010001'"));
        shared->open();
        QVERIFY(t.scan("6902"));
        shared->close();
        QVERIFY(t.scan("6902"));
        QCOMPARE(t.lineField("txm"), QStringList({"6901", "6902", "6902", "6902"}));
        QCOMPARE(plain(t.slip.totalAmount()), QStringLiteral("13.99"));
        QCOMPARE(t.slip.lines().size(), size_t(4));
    }

    // The program ended in the middle of a sale: on the next start its lines come back as that
    // slip, under their own number, never under another; changes left on a held slip are
    // taken back.
    void interruptedSaleRecovered()
    {
        QString dh, held;
        TempDb db;
        seed::shop(db.conn());
        {
            CounterSlip first{db.conn()};
            QVERIFY(first.startNew(QDate::currentDate()));
            dh = first.number();
            first.setBarcode(QStringLiteral("6901"));
            QCOMPARE(first.addLine(), CounterSlip::Entry::Done);
            first.setBarcode(QStringLiteral("6902"));
            QCOMPARE(first.addLine(), CounterSlip::Entry::Done);
        }
        // A held slip with a line added and a line kept aside when the program ended.
        held = QStringLiteral("XS") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0007");
        seed::slipHeader(db.conn(), held, QDate::currentDate());
        seed::slipLine(db.conn(), held, {"7001", "礼盒", "盒", "1", "37.46", "20"});
        db.conn().exec(QStringLiteral("INSERT INTO xsglc (dh, bj, txm) VALUES (?, 'ds', '6902')"), params(held));

        CounterSlip next{db.conn()};
        QVERIFY(next.recoverInterrupted(QDate::currentDate()));
        QCOMPARE(next.number(), dh);
        QCOMPARE(next.mode(), sales::Mode::New);
        QCOMPARE(column(next.linesDataset(), QStringLiteral("txm")), QStringList({"6901", "6902"}));
        QCOMPARE(plain(next.totalAmount()), QStringLiteral("11.99")); // no member: list prices
        QVERIFY(next.hasUnsavedLines());
        QCOMPARE(text(db.conn(), QStringLiteral("SELECT group_concat(bj || txm) FROM xsglc WHERE dh=?"), params(held)),
                 QStringLiteral("yz6902"));
        // Nothing left over: a later start finds nothing to recover.
        next.discardUnsaved();
        QCOMPARE(next.lineCount(), 0);
        CounterSlip third{db.conn()};
        QVERIFY(!third.recoverInterrupted(QDate::currentDate()));
        QCOMPARE(tableRows(db.conn(), QStringLiteral("xsglc")), 1);
    }

    // What leaving a slip would throw away: a new slip's lines; a held slip's changes only.
    void unsavedLinesAndDiscarding()
    {
        Till t;
        QVERIFY(!t.slip.hasUnsavedLines());
        QVERIFY(t.scan("6901"));
        QVERIFY(t.slip.hasUnsavedLines());
        const QString dh = t.slip.number();
        t.slip.hold(QDate::currentDate());
        t.slip.loadHeld(*sales::heldHeader(t.db.conn(), dh));
        QVERIFY(!t.slip.hasUnsavedLines());
        QVERIFY(t.scan("6902"));
        QVERIFY(t.slip.hasUnsavedLines());
        t.slip.discardUnsaved();
        QVERIFY(!t.slip.hasUnsavedLines());
        QCOMPARE(t.lineField("txm"), QStringList({"6901"}));
        QCOMPARE(t.stored("je"), QStringList({"7.99"}));
    }

    void checksBeforeSaving_data()
    {
        QTest::addColumn<QString>("jsr");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("line");
        QTest::addColumn<int>("expected");
        using C = CounterSlip::SaveCheck;
        QTest::newRow("complete") << "张三" << "0001" << true << int(C::Ok);
        QTest::newRow("no salesperson first") << " " << "" << false << int(C::NoSalesperson);
        QTest::newRow("unknown card") << "张三" << "4711" << true << int(C::NoMember);
        QTest::newRow("unusable card") << "张三" << "0009" << true << int(C::UnusableCard);
        QTest::newRow("no lines") << "张三" << "0001" << false << int(C::NoLines);
    }
    void checksBeforeSaving()
    {
        QFETCH(QString, jsr);
        QFETCH(QString, card);
        QFETCH(bool, line);
        QFETCH(int, expected);
        Till t;
        if (line) QVERIFY(t.scan("6902"));
        t.slip.setSalesperson(jsr);
        t.slip.setCard(card);
        QCOMPARE(int(t.slip.check()), expected);
    }

    void holdThenTakeUp()
    {
        Till t;
        const QDate today = QDate::currentDate();
        const QString first = t.slip.number();
        t.slip.setRemark(QStringLiteral("留货"));
        t.slip.setOperatorName(QStringLiteral("系统管理员"));
        QVERIFY(t.scan("6901"));
        QVERIFY(t.scan("6902"));
        t.slip.hold(today);
        QCOMPARE(text(t.db.conn(), QStringLiteral("SELECT jsr || hybm || hymc || bz || zhidan || rq FROM xsglz WHERE dh=?"),
                      params(first)),
                 QStringLiteral("张三0001王五留货系统管理员") + todayIso());
        // Ready for the next: number + 1, member gone, salesperson and remark kept.
        QVERIFY(t.slip.moveToNextNumber(today));
        t.slip.clearAfterSave();
        QCOMPARE(t.slip.number(), first.left(10) + QStringLiteral("0002"));
        QCOMPARE(t.slip.member().hybm, QString());
        QCOMPARE(plain(t.slip.member().zk), QStringLiteral("1"));
        QCOMPARE(t.slip.salesperson(), QStringLiteral("张三"));
        QCOMPARE(t.slip.remark(), QStringLiteral("留货"));
        QCOMPARE(t.slip.lineCount(), 0);
        QCOMPARE(plain(t.slip.totalAmount()), QStringLiteral("0"));

        // The member's discount changes meanwhile: the held lines keep their stored prices.
        t.db.conn().exec(QStringLiteral("UPDATE kh SET zk=5000 WHERE bm='0001'"));
        t.db.conn().exec(QStringLiteral("UPDATE xsglz SET hjje=? WHERE dh=?"),
                         params(*Decimal::parse(QStringLiteral("9.98")), first)); // a stored total, not a sum
        const auto held = sales::heldHeader(t.db.conn(), first);
        QVERIFY(held);
        t.slip.loadHeld(*held);
        QCOMPARE(t.slip.mode(), sales::Mode::Change);
        QCOMPARE(t.slip.modeText(), QStringLiteral("修改"));
        QCOMPARE(t.slip.number(), first);
        QCOMPARE(t.slip.member().hymc, QStringLiteral("王五"));
        QCOMPARE(plain(t.slip.member().zk), QStringLiteral("0.5"));
        QCOMPARE(t.lineField("jg"), QStringList({"7.99", "2"}));
        QCOMPARE(plain(t.slip.totalAmount()), QStringLiteral("9.98"));
        QCOMPARE(plain(t.slip.totalQuantity()), QStringLiteral("2"));
        // A line added sums all lines again; holding again saves the same header.
        QVERIFY(t.scan("6902"));
        QCOMPARE(plain(t.slip.totalAmount()), QStringLiteral("11.99"));
        t.slip.hold(today);
        QCOMPARE(count(t.db.conn(), QStringLiteral("SELECT count(*) FROM xsglz")), 1);
        QCOMPARE(decText(t.db.conn(), QStringLiteral("SELECT hjje FROM xsglz")), QStringLiteral("11.99"));
        QCOMPARE(count(t.db.conn(), QStringLiteral("SELECT count(*) FROM xsglc WHERE bj='yz'")), 3);
    }

    // A held slip taken up, a line deleted and another changed, then left without holding:
    // its lines are as they were held.
    void leavingAChangedSlipRestoresIt()
    {
        Till t;
        QVERIFY(t.scan("6901"));
        QVERIFY(t.scan("6902"));
        const QString dh = t.slip.number();
        t.slip.hold(QDate::currentDate());
        t.slip.loadHeld(*sales::heldHeader(t.db.conn(), dh));
        Dataset *ds = t.slip.linesDataset();
        ds->moveTo(0);
        QVERIFY(t.slip.deleteCurrentLine());
        QCOMPARE(t.slip.lineCount(), 1);
        QCOMPARE(t.slip.changeCurrentLine(Decimal::fromInt(4), Decimal::fromInt(2)), CounterSlip::Entry::Done);
        QCOMPARE(plain(t.slip.totalAmount()), QStringLiteral("8"));
        t.slip.leaveChangedSlip();
        QVERIFY(t.slip.startNew(QDate::currentDate()));
        QCOMPARE(t.slip.mode(), sales::Mode::New);
        QCOMPARE(count(t.db.conn(), QStringLiteral("SELECT count(*) FROM xsglc")), 2);
        QCOMPARE(decText(t.db.conn(), QStringLiteral("SELECT sum(je) FROM xsglc WHERE dh=? AND bj='yz'"), params(dh)),
                 QStringLiteral("9.99"));
    }

    // "开单" shows the unsaved lines left under the new number; the day's 9999th slip ends the
    // numbering and leaves the slip as it is, and no number follows it.
    void startingANewSlip()
    {
        Till t;
        QVERIFY(t.scan("6901"));
        const QString dh = t.slip.number();
        QVERIFY(t.slip.startNew(QDate::currentDate()));
        QCOMPARE(t.slip.number(), dh);
        QCOMPARE(t.slip.lineCount(), 1);
        QCOMPARE(plain(t.slip.totalAmount()), QStringLiteral("7.99"));
        QCOMPARE(t.slip.salesperson(), QString());
        QCOMPARE(t.slip.member().hybm, QString());
        const QString last = QStringLiteral("XS") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
            + QStringLiteral("9999");
        seed::slipHeader(t.db.conn(), last, QDate::currentDate());
        t.slip.setSalesperson(QStringLiteral("张三"));
        QVERIFY(!t.slip.startNew(QDate::currentDate()));
        QCOMPARE(t.slip.number(), dh);
        QCOMPARE(t.slip.salesperson(), QStringLiteral("张三"));
        t.slip.loadHeld(*sales::heldHeader(t.db.conn(), last));
        QVERIFY(!t.slip.moveToNextNumber(QDate::currentDate()));
        QCOMPARE(t.slip.number(), last);
    }

    // The checkout posts the lines the database holds and refuses, with nothing written, when
    // they are not those the counter shows (and would print): a restore from another window
    // took them, or another window changed them.
    void checkoutOnlyOfTheLinesShown_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::newRow("lines gone (a restore)") << "DELETE FROM xsglc WHERE dh=?";
        QTest::newRow("a line changed") << "UPDATE xsglc SET je=je+10000 WHERE id=(SELECT min(id) FROM xsglc WHERE dh=?)";
        QTest::newRow("a line added") << "INSERT INTO xsglc (dh, bj, txm, ppgg, dw, sl, jg, je) "
                                         "SELECT dh, bj, txm, ppgg, dw, sl, jg, je FROM xsglc WHERE dh=?";
    }
    void checkoutOnlyOfTheLinesShown()
    {
        QFETCH(QString, elsewhere);
        Till t;
        QVERIFY(t.scan("6901"));
        QVERIFY(t.scan("6902"));
        Connection &c = t.db.conn();
        const QString stockBefore = text(c, QStringLiteral("SELECT kcsl FROM sp WHERE txm='6901'"));
        const QString pointsBefore = text(c, QStringLiteral("SELECT zjf FROM kh WHERE bm='0001'"));
        c.exec(elsewhere, params(t.slip.number()));

        const sales::CheckoutResult r = t.slip.checkout(Decimal::fromInt(20), QDate::currentDate());
        QCOMPARE(r.refusal, sales::linesChanged());
        QVERIFY(r.stale);
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM xsglz")), 0);
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM xsfx")), 0);
        QCOMPARE(text(c, QStringLiteral("SELECT kcsl FROM sp WHERE txm='6901'")), stockBefore);
        QCOMPARE(text(c, QStringLiteral("SELECT zjf FROM kh WHERE bm='0001'")), pointsBefore);

        // Shown again as stored, a slip that still has lines checks out with exactly those.
        t.slip.reloadLines();
        if (t.slip.lineCount() == 0) return;
        const sales::CheckoutResult again = t.slip.checkout(Decimal::fromInt(50), QDate::currentDate());
        QVERIFY2(!again.refused(), qPrintable(again.refusal));
        QCOMPARE(again.totals.lines, t.slip.lineCount());
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM xsfx")), t.slip.lineCount());
    }
};

QTEST_GUILESS_MAIN(TstCounterSlip)
#include "tst_counterslip.moc"
