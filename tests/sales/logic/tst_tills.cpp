// Several tills on one database, each on its own connection: a slip number, once a till shows
// it, is that till's alone; a till's recovery and its closing touch its own slip only.
#include "counterslip.h"
#include "dbtestsupport.h"
#include <QSet>
#include <QTest>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using sales::CounterSlip;

namespace {
QDate today() { return QDate::currentDate(); }

// A second till on the same database.
struct OtherTill {
    Connection conn;
    explicit OtherTill(const TempDb &db) { QVERIFY(conn.open(db.path(), nullptr, false)); }
};

// A slip of the till with one line of 6901, left unsaved.
void scanOne(CounterSlip &s)
{
    s.setBarcode(QStringLiteral("6901"));
    QCOMPARE(s.addLine(), CounterSlip::Entry::Done);
}
}

class TstTills : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Tills starting, holding and starting again all at once: every slip held under a number
    // no other till used, with exactly its own lines.
    void numbersApartAtOnce_data()
    {
        QTest::addColumn<int>("tills");
        QTest::addColumn<int>("slipsEach");
        QTest::newRow("two tills") << 2 << 40;
        QTest::newRow("four tills") << 4 << 20;
    }
    void numbersApartAtOnce()
    {
        QFETCH(int, tills);
        QFETCH(int, slipsEach);
        TempDb db;
        seed::shop(db.conn());
        std::atomic<int> failures{0};
        std::vector<QStringList> held(static_cast<size_t>(tills));
        std::vector<std::thread> running;
        for (int t = 0; t < tills; ++t) {
            running.emplace_back([&, t] {
                Connection conn;
                if (!conn.open(db.path(), nullptr, false)) {
                    ++failures;
                    return;
                }
                try {
                    CounterSlip slip(conn);
                    slip.setTill(QStringLiteral("收银%1").arg(t));
                    if (!slip.startNew(today())) ++failures;
                    slip.setSalesperson(QStringLiteral("张三"));
                    for (int i = 0; i < slipsEach; ++i) {
                        slip.setCard(QStringLiteral("0001"));
                        // Lines as many as the till's number (1 to 4), to tell the slips apart.
                        for (int l = 0; l <= t; ++l) {
                            slip.setBarcode(QStringLiteral("6902"));
                            if (slip.addLine() != CounterSlip::Entry::Done) ++failures;
                        }
                        const QString dh = slip.number();
                        if (slip.hold(today()).refused()) ++failures;
                        held[size_t(t)] << dh;
                        if (!slip.moveToNextNumber(today())) ++failures;
                        slip.clearAfterSave();
                    }
                } catch (const DbError &e) {
                    qWarning() << e.text();
                    ++failures;
                }
            });
        }
        for (std::thread &r : running) r.join();
        QCOMPARE(failures.load(), 0);
        QSet<QString> all;
        for (int t = 0; t < tills; ++t)
            for (const QString &dh : held[size_t(t)]) {
                all.insert(dh);
                QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM xsglc WHERE dh=?"), params(dh)), t + 1);
            }
        QCOMPARE(all.size(), tills * slipsEach);
        QCOMPARE(tableRows(db.conn(), QStringLiteral("xsglz")), tills * slipsEach);
    }

    // Two tills with a sale in progress each, one of them ending without a save: on opening
    // again it takes up its own slip, never the other's (later) one; closing takes away its
    // own lines only; a third till finds nothing of theirs.
    void ownSlipRecoveredOnly()
    {
        TempDb db;
        seed::shop(db.conn());
        OtherTill second(db);
        QString mine;
        {
            CounterSlip a(db.conn());
            a.setTill(QStringLiteral("一号机"));
            QVERIFY(a.startNew(today()));
            mine = a.number();
            scanOne(a);
        } // the program of till one ends here
        CounterSlip b(second.conn);
        b.setTill(QStringLiteral("二号机"));
        QVERIFY(b.startNew(today()));
        QVERIFY(b.number() != mine);
        scanOne(b);
        scanOne(b);

        CounterSlip again(db.conn());
        again.setTill(QStringLiteral("一号机"));
        QVERIFY(again.recoverInterrupted(today()));
        QCOMPARE(again.number(), mine);
        QCOMPARE(again.lineCount(), 1);

        CounterSlip third(db.conn());
        third.setTill(QStringLiteral("三号机"));
        QVERIFY(!third.recoverInterrupted(today()));
        QVERIFY(third.startNew(today()));
        QVERIFY(third.number() != mine && third.number() != b.number());
        QCOMPARE(third.lineCount(), 0);

        // Till one closes: its lines go, till two's stay and its slip keeps its number.
        sales::discardUnsaved(db.conn(), QStringLiteral("一号机"));
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM xsglc WHERE dh=?"), params(mine)), 0);
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM xsglc WHERE dh=?"), params(b.number())), 2);
        CounterSlip fourth(db.conn());
        fourth.setTill(QStringLiteral("一号机"));
        QVERIFY(fourth.startNew(today()));
        QVERIFY(fourth.number() != b.number() && fourth.number() != third.number());
    }

    // A slip whose number another till stored meanwhile is refused with the reason, nothing of
    // it posted: no detail, no stock taken, its lines still unsaved.
    void numberStoredMeanwhileRefused_data()
    {
        QTest::addColumn<bool>("checkout");
        QTest::newRow("hold") << false;
        QTest::newRow("checkout") << true;
    }
    void numberStoredMeanwhileRefused()
    {
        QFETCH(bool, checkout);
        TempDb db;
        seed::shop(db.conn());
        CounterSlip a(db.conn());
        QVERIFY(a.startNew(today()));
        a.setSalesperson(QStringLiteral("张三"));
        a.setCard(QStringLiteral("0001"));
        scanOne(a);
        const QString stock = decText(db.conn(), QStringLiteral("SELECT kcsl FROM sp WHERE txm='6901'"));
        OtherTill second(db);
        seed::slipHeader(second.conn, a.number(), today());
        QString refusal;
        try {
            if (checkout) a.checkout(Decimal::fromInt(100), today());
            else a.hold(today());
        } catch (const DbError &e) {
            refusal = e.text();
        }
        QCOMPARE(refusal, QStringLiteral("单号") + a.number() + QStringLiteral("已存在，请重新开单！"));
        QCOMPARE(tableRows(db.conn(), QStringLiteral("xsfx")), 0);
        QCOMPARE(decText(db.conn(), QStringLiteral("SELECT kcsl FROM sp WHERE txm='6901'")), stock);
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM xsglz WHERE dh=?"), params(a.number())), 1);
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM xsglc WHERE dh=? AND bj='dz'"), params(a.number())), 1);
    }

    // A held slip taken up by a till is that till's: another till's recovery leaves its
    // changes alone.
    void heldSlipInHandLeftAlone()
    {
        TempDb db;
        seed::shop(db.conn());
        OtherTill second(db);
        CounterSlip a(db.conn());
        a.setTill(QStringLiteral("一号机"));
        QVERIFY(a.startNew(today()));
        a.setSalesperson(QStringLiteral("张三"));
        a.setCard(QStringLiteral("0001"));
        scanOne(a);
        const QString dh = a.number();
        QVERIFY(!a.hold(today()).refused());
        QVERIFY(a.moveToNextNumber(today()));
        CounterSlip b(second.conn);
        b.setTill(QStringLiteral("二号机"));
        b.loadHeld(*sales::heldHeader(second.conn, dh));
        scanOne(b);

        CounterSlip c(db.conn());
        c.setTill(QStringLiteral("三号机"));
        QVERIFY(!c.recoverInterrupted(today()));
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM xsglc WHERE dh=? AND bj='dz'"), params(dh)), 1);
        QVERIFY(b.hasUnsavedLines());
    }

    // One held slip taken up by two tills at once (or, on one till, by two windows): it is in
    // one hand only, and it is checked out once, whatever order the two follow. The other is
    // told so and writes nothing: one set of details, stock and points moved once.
    void heldSlipCheckedOutOnce_data()
    {
        QTest::addColumn<bool>("sameTill");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("two tills, in turn") << false << false;
        QTest::newRow("two tills, at once") << false << true;
        QTest::newRow("two windows of one till") << true << false;
    }
    void heldSlipCheckedOutOnce()
    {
        QFETCH(bool, sameTill);
        QFETCH(bool, atOnce);
        TempDb db;
        seed::shop(db.conn());
        QString dh;
        {
            CounterSlip a(db.conn());
            a.setTill(QStringLiteral("一号机"));
            QVERIFY(a.startNew(today()));
            a.setSalesperson(QStringLiteral("张三"));
            a.setCard(QStringLiteral("0001"));
            scanOne(a);
            dh = a.number();
            QVERIFY(!a.hold(today()).refused());
            QVERIFY(a.moveToNextNumber(today()));
        }
        const auto figure = [&](const char *sql, const Bindings &b = {}) {
            Statement st = db.conn().prepare(QString::fromUtf8(sql), b);
            return st.step() ? st.dec(0) : Decimal();
        };
        const Decimal stock = figure("SELECT kcsl FROM sp WHERE txm='6901'"),
                      points = figure("SELECT zjf FROM kh WHERE bm='0001'");
        // Both tills list the slip as held before either takes it up.
        const auto held = sales::heldHeader(db.conn(), dh);
        QVERIFY(held);

        struct Side {
            QString till;
            Connection conn;
            std::unique_ptr<CounterSlip> slip;
            sales::TakeUp taken = sales::TakeUp::NotHeld;
            sales::CheckoutResult posted;
            QString error;
        };
        Side sides[2];
        for (int i = 0; i < 2; ++i) {
            sides[i].till = i == 1 && !sameTill ? QStringLiteral("二号机") : QStringLiteral("一号机");
            QVERIFY(sides[i].conn.open(db.path(), nullptr, false));
            sides[i].slip = std::make_unique<CounterSlip>(sides[i].conn);
            sides[i].slip->setTill(sides[i].till);
        }
        // Each side takes the slip up, then (whether it got it or not) tries to check out what it
        // shows: in turn, both take it up before either checks out.
        const auto guardedStep = [](Side &side, const std::function<void()> &fn) {
            try {
                fn();
            } catch (const DbError &e) {
                side.error = e.text();
            }
        };
        const auto takeUp = [&](Side &side) { guardedStep(side, [&] { side.taken = side.slip->loadHeld(*held); }); };
        const auto checkOut = [&](Side &side) {
            guardedStep(side, [&] { side.posted = side.slip->checkout(Decimal::fromInt(20), today()); });
        };
        if (atOnce) {
            std::atomic<int> ready{0};
            const auto race = [&](Side &side) {
                ++ready;
                while (ready < 2) std::this_thread::yield();
                takeUp(side);
                checkOut(side);
            };
            std::thread other([&] { race(sides[1]); });
            race(sides[0]);
            other.join();
        } else {
            takeUp(sides[0]);
            takeUp(sides[1]);
            checkOut(sides[0]);
            checkOut(sides[1]);
        }
        QVERIFY2(sides[0].error.isEmpty() && sides[1].error.isEmpty(), qPrintable(sides[0].error + sides[1].error));
        int posted = 0;
        for (const Side &s : sides) {
            if (s.posted.refused()) {
                QVERIFY(s.posted.refusal == sales::inOtherHand() || s.posted.refusal == sales::noLongerHeld()
                        || s.posted.refusal == sales::linesChanged());
                QVERIFY(s.posted.stale);
            } else {
                QCOMPARE(s.taken, sales::TakeUp::Taken);
                ++posted;
            }
        }
        QCOMPARE(posted, 1);
        if (!atOnce) {
            // Another till is refused the slip at once; a second window of the same till gets it
            // but cannot check it out again.
            QCOMPARE(sides[1].taken, sameTill ? sales::TakeUp::Taken : sales::TakeUp::OtherTill);
            QCOMPARE(sides[1].posted.refusal, sameTill ? sales::noLongerHeld() : sales::linesChanged());
        }
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM xsfx WHERE dh=?"), params(dh)), 1);
        QCOMPARE(figure("SELECT kcsl FROM sp WHERE txm='6901'"), stock - Decimal::fromInt(1));
        QCOMPARE(figure("SELECT zjf FROM kh WHERE bm='0001'"), points + figure("SELECT bcjf FROM xsglz WHERE dh=?", params(dh)));
    }
};

QTEST_GUILESS_MAIN(TstTills)
#include "tst_tills.moc"
