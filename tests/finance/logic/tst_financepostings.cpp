// Finance postings without widgets: the daily numbering of both ledgers, settling a bill and
// giving it back to the bill it settled, the member look-up of the receivable dialog, and where a
// booking's amount goes.
#include "auditmark.h"
#include "dbtestsupport.h"
#include "financepostings.h"
#include <QTest>
#include <atomic>
#include <thread>

using namespace finance;

namespace {
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
QString stamp(const QDate &d = QDate::currentDate()) { return d.toString(QStringLiteral("yyyyMMdd")); }

const Ledger &ledgerNamed(const QString &t) { return t == u"ysfx" ? receivables() : payables(); }

void bill(Connection &c, const Ledger &l, const QString &dh, const char *qk, const QString &kdrq = today())
{
    c.exec(QStringLiteral("INSERT INTO ") + l.table + QStringLiteral(" (dh, rq, kdrq, qk, jsr) VALUES (?, ?, ?, ?, '张三')"),
           params(dh, today(), kdrq, *Decimal::parse(QString::fromLatin1(qk))));
}

QString billQk(Connection &c, const Ledger &l, const QString &dh)
{
    return decText(c, QStringLiteral("SELECT qk FROM ") + l.table + QStringLiteral(" WHERE dh=?"), params(dh));
}

// One case per ledger, by its table.
void ledgerRows()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("receivables") << "ysfx";
    QTest::newRow("payables") << "yffx";
}

const SettlementBook &bookOf(const Ledger &l) { return &l == &receivables() ? collections() : payments(); }

// A party of the ledger: a member's card and name, or a supplier.
QStringList party(const Ledger &l, const QString &who)
{
    return l.party.size() == 2 ? QStringList{who, QStringLiteral("会员") + who} : QStringList{QStringLiteral("厂商") + who};
}

// Binds the party texts after the other values.
Bindings withParty(Bindings b, const QStringList &p)
{
    for (const QString &t : p) b.push_back({{}, t});
    return b;
}
QString partyMarks(const QStringList &p) { return QStringLiteral(", ?").repeated(p.size()); }

void partyBill(Connection &c, const Ledger &l, const QString &dh, const QStringList &p, const char *qk, const QString &kdrq = today())
{
    c.exec(QStringLiteral("INSERT INTO ") + l.table + QStringLiteral(" (dh, rq, kdrq, qk, jsr, ") + l.party.join(u',')
               + QStringLiteral(") VALUES (?, ?, ?, ?, '张三'") + partyMarks(p) + u')',
           withParty(params(dh, today(), kdrq.isEmpty() ? QVariant() : QVariant(kdrq), *Decimal::parse(QString::fromLatin1(qk))), p));
}

// A new bill of the day as the dialog stores it: its number issued in the saving transaction.
QString enterBill(Connection &c, const Ledger &l, const QStringList &p, const char *qk)
{
    Connection::Transaction tr(c);
    const auto dh = issueNumber(c, l, QDate::currentDate());
    if (!dh) throw DbError(QStringLiteral("no number"));
    partyBill(c, l, *dh, p, qk);
    tr.commit();
    return *dh;
}

// A settlement as the dialog stores it, with its bill settled in the same transaction; its id.
qint64 settle(Connection &c, const Ledger &l, const QString &dh, const QStringList &p, const char *je)
{
    Connection::Transaction tr(c);
    const Decimal amount = *Decimal::parse(QString::fromLatin1(je));
    c.exec(QStringLiteral("INSERT INTO ") + bookOf(l).table + QStringLiteral(" (shbj, rq, dh, je, jsr, bz, ") + l.party.join(u',')
               + QStringLiteral(") VALUES (?, ?, ?, ?, '李四', '还款'") + partyMarks(p) + u')',
           withParty(params(auditmark::audited(), today(), dh, amount), p));
    const qint64 id = c.lastInsertId();
    const Settled done = settleBill(c, l, dh, amount, p);
    if (done != Settled::Lowered && done != Settled::Cleared) throw DbError(QStringLiteral("not settled"));
    tr.commit();
    return id;
}

QString mark(Connection &c, const Ledger &l, qint64 id)
{
    return text(c, QStringLiteral("SELECT shbj FROM ") + bookOf(l).table + QStringLiteral(" WHERE id=?"), params(id));
}

// Each bill of a ledger: number, party texts and outstanding amount, in number order.
QStringList bills(Connection &c, const Ledger &l)
{
    QStringList out;
    Statement st = c.prepare(QStringLiteral("SELECT dh, ") + l.party.join(QStringLiteral("||'/'||")) + QStringLiteral(", qk FROM ") + l.table
                             + QStringLiteral(" ORDER BY dh"));
    while (st.step()) out << st.text(0).right(4) + u' ' + st.text(1) + u' ' + st.dec(2).toPlain();
    return out;
}
}

class TstFinancePostings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The next number of a ledger from the bills entered today (number: the tail after the
    // prefix and today's date; "none": the day is full).
    void numbering_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("todays");    // numbers entered today ("@" stands for prefix + today)
        QTest::addColumn<QString>("yesterdays");
        QTest::addColumn<QStringList>("kept");      // numbers only a settlement ("skfx:") or a bill without entry date ("bill:") keeps
        QTest::addColumn<QString>("expected");
        QTest::newRow("first of the day") << "ysfx" << QStringList() << QString() << QStringList() << "0001";
        QTest::newRow("payables first") << "yffx" << QStringList() << QString() << QStringList() << "0001";
        QTest::newRow("after three") << "ysfx" << QStringList{"@0001", "@0002", "@0003"} << QString() << QStringList() << "0004";
        QTest::newRow("0009 to 0010") << "ysfx" << QStringList{"@0009"} << QString() << QStringList() << "0010";
        QTest::newRow("0099 to 0100") << "yffx" << QStringList{"@0099"} << QString() << QStringList() << "0100";
        QTest::newRow("0999 to 1000") << "ysfx" << QStringList{"@0999"} << QString() << QStringList() << "1000";
        QTest::newRow("9999 refused") << "yffx" << QStringList{"@9999"} << QString() << QStringList() << "none";
        QTest::newRow("yesterday does not count") << "ysfx" << QStringList() << "0005" << QStringList() << "0001";
        QTest::newRow("after today's sales slips") << "ysfx" << QStringList{"XS" + stamp() + "0007", "XS" + stamp() + "0003"} << QString() << QStringList() << "0008";
        QTest::newRow("own number after slips") << "ysfx" << QStringList{"XS" + stamp() + "0007", "@0008"} << QString() << QStringList() << "0009";
        QTest::newRow("a number without a sequence") << "ysfx" << QStringList{"@0002", "ZZ"} << QString() << QStringList() << "0003";
        // A bill settled to zero is removed; its settlement keeps the number.
        QTest::newRow("bill settled and removed") << "ysfx" << QStringList() << QString() << QStringList{"skfx:@0001"} << "0002";
        QTest::newRow("payable settled and removed") << "yffx" << QStringList{"@0002"} << QString() << QStringList{"fkfx:@0005"} << "0006";
        // A bill recreated by a reversal has no entry date: its number is not issued again.
        QTest::newRow("bill recreated by a reversal") << "ysfx" << QStringList() << QString() << QStringList{"bill:@0001"} << "0002";
        QTest::newRow("recreated above the day's last") << "yffx" << QStringList{"@0003"} << QString() << QStringList{"bill:@0007"} << "0008";
        QTest::newRow("slips above the own numbers") << "ysfx" << QStringList{"XS" + stamp() + "0009"} << QString() << QStringList{"bill:@0004"} << "0010";
    }
    void numbering()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, todays);
        QFETCH(QString, yesterdays);
        QFETCH(QStringList, kept);
        QFETCH(QString, expected);
        TempDb db;
        const Ledger &l = ledgerNamed(table);
        const QString stem = l.prefix + stamp();
        for (QString dh : todays) bill(db.conn(), l, dh.replace(QStringLiteral("@"), stem), "10");
        const QDate yesterday = QDate::currentDate().addDays(-1);
        if (!yesterdays.isEmpty())
            bill(db.conn(), l, l.prefix + stamp(yesterday) + yesterdays, "10", yesterday.toString(QStringLiteral("yyyy-MM-dd")));
        for (QString k : kept) {
            const QString where = k.section(u':', 0, 0), dh = k.section(u':', 1).replace(QStringLiteral("@"), stem);
            if (where == u"bill") partyBill(db.conn(), l, dh, party(l, QStringLiteral("1001")), "10", QString());
            else db.conn().exec(QStringLiteral("INSERT INTO ") + where + QStringLiteral(" (shbj, rq, dh, je) VALUES ('已审核', ?, ?, ?)"),
                                params(today(), dh, Decimal::fromInt(10)));
        }
        const auto next = nextNumber(db.conn(), l, QDate::currentDate());
        QCOMPARE(next ? next->mid(stem.size()) : QStringLiteral("none"), expected);
        if (next) QCOMPARE(next->left(stem.size()), stem);
    }

    // The number after the one just saved, as the dialog moves on.
    void numberAfterSaving_data()
    {
        QTest::addColumn<QString>("issued");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0009") << "0009" << "0010";
        QTest::newRow("0999") << "0999" << "1000";
        QTest::newRow("9998 reaches the ceiling") << "9998" << "9999";
        QTest::newRow("9999 is the last") << "9999" << "none";
    }
    void numberAfterSaving()
    {
        QFETCH(QString, issued);
        QFETCH(QString, expected);
        const QDate d = QDate::currentDate();
        const auto next = numberAfter(payables(), QStringLiteral("YF") + stamp(d) + issued, d);
        QCOMPARE(next ? next->mid(10) : QStringLiteral("none"), expected);
    }

    // Tills adding bills at the same moment, each on its own connection, all shown the same
    // number first: each bill stored under a number of its own, issued as it is saved.
    void billsApartAtOnce_data() { ledgerRows(); }
    void billsApartAtOnce()
    {
        QFETCH(QString, table);
        constexpr int tills = 3, billsEach = 20;
        TempDb db;
        const Ledger &l = ledgerNamed(table);
        const QDate day = QDate::currentDate();
        std::atomic<int> failures{0};
        std::vector<std::thread> running;
        for (int t = 0; t < tills; ++t) {
            running.emplace_back([&] {
                Connection till;
                if (!till.open(db.path(), nullptr, false)) {
                    ++failures;
                    return;
                }
                for (int i = 0; i < billsEach; ++i) {
                    try {
                        const auto shown = nextNumber(till, l, day); // as the dialog opens
                        Connection::Transaction tr(till);
                        const auto dh = issueNumber(till, l, day);
                        if (!shown || !dh || *dh < *shown) ++failures;
                        if (dh) bill(till, l, *dh, "10");
                        tr.commit();
                    } catch (const DbError &e) {
                        qWarning() << e.text();
                        ++failures;
                    }
                }
            });
        }
        for (std::thread &r : running) r.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(DISTINCT dh) FROM ") + l.table), tills * billsEach);
        const auto next = nextNumber(db.conn(), l, day);
        QCOMPARE(next.value_or(QString()).mid(10), QString::number(tills * billsEach + 1).rightJustified(4, u'0'));
    }

    // Settling a bill amount by amount: what is left, or the bill removed when exactly zero is
    // left; giving the last amount back afterwards.
    void settling_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("qk");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("left");      // "removed": no bill
        QTest::addColumn<QString>("afterGiveBack");
        QTest::newRow("100 by 100") << "ysfx" << "100" << QStringList{"100"} << "removed" << "100";
        QTest::newRow("100 by 30") << "ysfx" << "100" << QStringList{"30"} << "70" << "100";
        QTest::newRow("100 by 120 leaves a refund") << "ysfx" << "100" << QStringList{"120"} << "-20" << "100";
        QTest::newRow("then -20 settles it") << "ysfx" << "100" << QStringList{"120", "-20"} << "removed" << "-20";
        QTest::newRow("500 by 200 and 300") << "yffx" << "500" << QStringList{"200", "300"} << "removed" << "300";
        QTest::newRow("600 on 500") << "yffx" << "500" << QStringList{"600"} << "-100" << "500";
        QTest::newRow("cents exactly") << "yffx" << "0.3" << QStringList{"0.1", "0.2"} << "removed" << "0.2";
    }
    void settling()
    {
        QFETCH(QString, table);
        QFETCH(QString, qk);
        QFETCH(QStringList, amounts);
        QFETCH(QString, left);
        QFETCH(QString, afterGiveBack);
        TempDb db;
        const Ledger &l = ledgerNamed(table);
        bill(db.conn(), l, QStringLiteral("B1"), qk.toLatin1().constData());
        Settled last{};
        for (const QString &a : amounts) last = settleBill(db.conn(), l, QStringLiteral("B1"), *Decimal::parse(a));
        QCOMPARE(last == Settled::Cleared, left == u"removed");
        QCOMPARE(billQk(db.conn(), l, QStringLiteral("B1")), left == u"removed" ? QStringLiteral("null") : left);
        Settlement s;
        s.rq = QDate(2010, 7, 11);
        s.dh = QStringLiteral("B1");
        s.je = *Decimal::parse(amounts.last());
        giveBack(db.conn(), l, s);
        QCOMPARE(billQk(db.conn(), l, QStringLiteral("B1")), afterGiveBack);
        QCOMPARE(tableRows(db.conn(), l.table), 1);
    }

    // A bill removed at zero comes back with the settlement's own texts (a quote in a name
    // included); its entry date stays empty, so it never disturbs the day's numbering.
    void giveBackRecreatesTheBill_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("party");
        QTest::addColumn<QString>("partyColumns");
        QTest::newRow("receivable") << "ysfx" << QStringList{"0001", "O'Brien 王"} << "hybm||'/'||hymc";
        QTest::newRow("payable") << "yffx" << QStringList{"宏达'商行"} << "ghs";
    }
    void giveBackRecreatesTheBill()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, party);
        QFETCH(QString, partyColumns);
        TempDb db;
        const Ledger &l = ledgerNamed(table);
        giveBack(db.conn(), l, {QDate(2010, 7, 11), QStringLiteral("YF201007110001"), party, Decimal::fromInt(300), QStringLiteral("李四"), QStringLiteral("第二次")});
        QCOMPARE(text(db.conn(), QStringLiteral("SELECT rq||'|'||dh||'|'||") + partyColumns + QStringLiteral("||'|'||jsr||'|'||bz||'|'||coalesce(kdrq,'') FROM ") + l.table),
                 QStringLiteral("2010-07-11|YF201007110001|") + party.join(u'/') + QStringLiteral("|李四|第二次|"));
        QCOMPARE(billQk(db.conn(), l, QStringLiteral("YF201007110001")), QStringLiteral("300"));
    }

    // A bill collected in full, the next bill of the day for another party, then the first
    // collection reversed: the next bill gets a number of its own, and the reversal gives the
    // amount back to the first party's bill, recreated, not to the second's. New bills can still
    // be entered that day, each under a number no bill holds.
    void reversalGivesBackToItsOwnBill_data() { ledgerRows(); }
    void reversalGivesBackToItsOwnBill()
    {
        QFETCH(QString, table);
        TempDb db;
        Connection &c = db.conn();
        const Ledger &l = ledgerNamed(table);
        const QStringList first = party(l, QStringLiteral("1001")), second = party(l, QStringLiteral("1002"));
        const QString dh1 = enterBill(c, l, first, "100");
        const qint64 collected = settle(c, l, dh1, first, "100");
        QCOMPARE(tableRows(c, l.table), 0);
        const QString dh2 = enterBill(c, l, second, "60");
        QVERIFY2(dh2 != dh1, qPrintable(dh2));
        QCOMPARE(reverseSettlement(c, bookOf(l), collected), Reversed::Reversed);
        QCOMPARE(mark(c, l, collected), auditmark::unaudited());
        QCOMPARE(bills(c, l), (QStringList{"0001 " + first.join(u'/') + " 100", "0002 " + second.join(u'/') + " 60"}));
        // The recreated bill has no entry date; the numbering still steps over it.
        QCOMPARE(enterBill(c, l, second, "5").right(4), QStringLiteral("0003"));
        QCOMPARE(enterBill(c, l, first, "7").right(4), QStringLiteral("0004"));
        // Reversed once only; a settlement deleted meanwhile is nothing to reverse.
        QCOMPARE(reverseSettlement(c, bookOf(l), collected), Reversed::AlreadyReversed);
        QCOMPARE(reverseSettlement(c, bookOf(l), collected + 1000), Reversed::NoSettlement);
        QCOMPARE(billQk(c, l, dh1), QStringLiteral("100"));
    }

    // A number that another party's bill carries (older data numbered it twice, or the bill's
    // party was changed): neither the reversal of a settlement nor the new settling of a
    // reversed one moves money to that party; nothing changes.
    void otherPartysNumberRefused_data() { ledgerRows(); }
    void otherPartysNumberRefused()
    {
        QFETCH(QString, table);
        TempDb db;
        Connection &c = db.conn();
        const Ledger &l = ledgerNamed(table);
        const QStringList first = party(l, QStringLiteral("1001")), second = party(l, QStringLiteral("1002"));
        const QString dh = l.prefix + stamp() + QStringLiteral("0001");
        partyBill(c, l, dh, first, "100");
        const qint64 collected = settle(c, l, dh, first, "100");
        partyBill(c, l, dh, second, "60");
        const QStringList before = bills(c, l);
        QCOMPARE(reverseSettlement(c, bookOf(l), collected), Reversed::OtherParty);
        QCOMPARE(mark(c, l, collected), auditmark::audited());
        QCOMPARE(bills(c, l), before);
        // The settlement's own party, blanks around it aside, is still its bill's.
        QStringList spaced;
        for (const QString &t : second) spaced << u' ' + t + u' ';
        QCOMPARE(settleBill(c, l, dh, Decimal::fromInt(30), first), Settled::OtherParty);
        QCOMPARE(bills(c, l), before);
        QCOMPARE(settleBill(c, l, dh, Decimal::fromInt(30), spaced), Settled::Lowered);
        QCOMPARE(billQk(c, l, dh), QStringLiteral("30"));
    }

    // Tills reversing the collections of one removed bill at the same moment: the bill comes
    // back once, with every amount.
    void reversalsOfOneBillAtOnce()
    {
        constexpr int tills = 4;
        TempDb db;
        const Ledger &l = receivables();
        const QStringList who = party(l, QStringLiteral("1001"));
        const QString dh = enterBill(db.conn(), l, who, "100");
        std::vector<qint64> ids;
        for (int i = 0; i < tills; ++i) ids.push_back(settle(db.conn(), l, dh, who, "25"));
        QCOMPARE(tableRows(db.conn(), l.table), 0);
        std::atomic<int> failures{0};
        std::vector<std::thread> running;
        for (int t = 0; t < tills; ++t) {
            running.emplace_back([&, t] {
                Connection till;
                if (!till.open(db.path(), nullptr, false)) {
                    ++failures;
                    return;
                }
                try {
                    if (till.retrying([&] { return reverseSettlement(till, collections(), ids[t]); }) != Reversed::Reversed) ++failures;
                } catch (const DbError &e) {
                    qWarning() << e.text();
                    ++failures;
                }
            });
        }
        for (std::thread &r : running) r.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(bills(db.conn(), l), QStringList{"0001 " + who.join(u'/') + " 100"});
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM skfx WHERE shbj=?"), params(auditmark::unaudited())), tills);
    }

    // Settling a number no bill carries changes nothing; an amount that does not fit is
    // refused and leaves the bill as it was.
    void settlingRefusals()
    {
        TempDb db;
        bill(db.conn(), receivables(), QStringLiteral("B1"), "100");
        QCOMPARE(settleBill(db.conn(), receivables(), QStringLiteral("B2"), Decimal::fromInt(10)), Settled::NoBill);
        QCOMPARE(tableRows(db.conn(), QStringLiteral("ysfx")), 1);
        const Decimal huge = Decimal::fromRaw(std::numeric_limits<int64_t>::max() - 5);
        QVERIFY_THROWS_EXCEPTION(DbError, settleBill(db.conn(), receivables(), QStringLiteral("B1"), -huge));
        QCOMPARE(billQk(db.conn(), receivables(), QStringLiteral("B1")), QStringLiteral("100"));
        QCOMPARE(outstanding(db.conn(), receivables(), QStringLiteral("B1")), std::optional<Decimal>(Decimal::fromInt(100)));
        QVERIFY(!outstanding(db.conn(), receivables(), QStringLiteral("B2")));
    }

    // The receivable dialog's name: only a card that exactly one member holds.
    void memberByCard()
    {
        TempDb db;
        seed::member(db.conn(), QStringLiteral("0001"), QStringLiteral("O'Brien"));
        seed::member(db.conn(), QStringLiteral("0002"), QStringLiteral("甲"));
        seed::member(db.conn(), QStringLiteral("0002"), QStringLiteral("乙"));
        QCOMPARE(memberName(db.conn(), QStringLiteral("0001")), std::optional<QString>(QStringLiteral("O'Brien")));
        QVERIFY(!memberName(db.conn(), QStringLiteral("0002")));
        QVERIFY(!memberName(db.conn(), QStringLiteral("0003")));
    }

    // Where a booking's amount goes by its category; any other category has no column.
    void bookingColumns_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("columns"); // "se/ze" or "none"
        QTest::newRow("income") << "收入" << "500/0";
        QTest::newRow("expense") << "支出" << "0/500";
        QTest::newRow("blanks around") << " 支出 " << "0/500";
        QTest::newRow("other text") << "收入支出" << "none";
        QTest::newRow("empty") << "" << "none";
    }
    void bookingColumns()
    {
        QFETCH(QString, category);
        QFETCH(QString, columns);
        const auto a = split(category, Decimal::fromInt(500));
        QCOMPARE(a ? a->se.toPlain() + u'/' + a->ze.toPlain() : QStringLiteral("none"), columns);
    }
};

QTEST_GUILESS_MAIN(TstFinancePostings)
#include "tst_financepostings.moc"
