// Every statement of every posting made to fail once, in turn: the posting reports the engine
// error, nothing in the file changed and no transaction is left open. The statements are not
// chosen by hand: a run of the posting counts them, then each is failed by its number. A new
// posting joins by a row in kPostings.
#include "conversion.h"
#include "dbtestsupport.h"
#include "exchange.h"
#include "financepostings.h"
#include "movements.h"
#include "operators.h"
#include "purchases.h"
#include "salespostings.h"
#include "stockcheck.h"
#include "workload.h"
#include <QDir>
#include <QFile>
#include <QTest>

namespace {
const QDate kDay(2026, 3, 10);
// Slip numbers pad n to four digits, so slip(4) gives XS202603100004; the fixture and the postings
// name the same slips this way.
QString slip(int n) { return QStringLiteral("XS20260310%1").arg(n, 4, 10, QChar(u'0')); }
// A sale header for slip dh; passing workload::onAccount() as bz makes the checkout a sale on
// account, which is how the invariants later tell which slips must owe.
sales::Slip slipOf(const QString &dh, const QString &bz = {})
{
    return {dh, QStringLiteral("2026-03-10"), QStringLiteral("张三"), QStringLiteral("0001"), QStringLiteral("王五"), bz,
            QStringLiteral("系统管理员"), {}};
}
// Two counter lines on slip dh: two bottles of cola at 9.99 and one case of beer at 30, so each
// checkout touches two goods rows and totals 19.98 + 30 = 49.98.
void lines(Connection &c, const QString &dh)
{
    seed::slipLine(c, dh, {"6901", "可乐 500ml", "瓶", "2", "9.99", "5"});
    seed::slipLine(c, dh, {"6903", "啤酒", "箱", "1", "30", "20"});
}
// Reads the first column of the first row of sql as an id; postings look their rows up on their
// own fresh copy at run time instead of fixing ids in advance.
qint64 idOf(Connection &c, const QString &sql) { return c.scalar(sql).toLongLong(); }
// A purchase of six bottles of water at 1, amount 6, in the same field order workload's
// purchaseLine fills (price, quantity, amount); the fixture and the purchase postings share it.
purchases::Line purchase()
{
    return {kDay, QStringLiteral("供货商甲"), QStringLiteral("张三"), QStringLiteral("6902"), QStringLiteral("矿泉水"),
            QStringLiteral("瓶"), Decimal::fromInt(1), Decimal::fromInt(6), Decimal::fromInt(6), QString()};
}
// A movement of three bottles of beer at 2, amount 6; lx must be a type setUp created, 赠送 for
// stock-in and 损耗 for stock-out.
movements::Line movement(const QString &lx)
{
    return {kDay, lx, QStringLiteral("张三"), QStringLiteral("6903"), QStringLiteral("啤酒"), QStringLiteral("瓶"),
            Decimal::fromInt(2), Decimal::fromInt(3), Decimal::fromInt(6), QString()};
}
// Member 0001 exchanges two G1 gifts at 5 points each; setUp gave that member the points and the
// gift stock this draws on.
points::Exchange exchange()
{
    return {QStringLiteral("2026-03-10"), QStringLiteral("0001"), QStringLiteral("王五"), QStringLiteral("张三"), QStringLiteral("G1"),
            QStringLiteral("保温杯"), QStringLiteral("个"), QString(), Decimal::fromInt(5), Decimal::fromInt(2)};
}
// Rebuilds the settlement recorded in collection row id, so giveBack returns exactly that amount
// to the same bill and member.
finance::Settlement collectionOf(Connection &c, qint64 id)
{
    Statement st = c.prepare(QStringLiteral("SELECT rq, dh, hybm, hymc, je, jsr, bz FROM skfx WHERE id=?"), params(id));
    st.step();
    return {st.date(0), st.text(1), {st.text(2), st.text(3)}, st.dec(4), st.text(5), st.text(6)};
}

// The books every posting starts from: slip 1 sold and paid, slip 2 sold on account with a
// collection of 10 on it, slip 3 held, slip 4's lines at the counter not yet saved; a purchase,
// a stock-in, a stock-out and an exchange, each audited; a second operator.
void fixture(Connection &c)
{
    // Slip 1 is paid 1000 against its 49.98, so it is sold outright and leaves no receivable.
    lines(c, slip(1));
    sales::checkout(c, slipOf(slip(1)), sales::Mode::New, Decimal::fromInt(1000), kDay);
    lines(c, slip(2));
    // Slip 2 goes on account with nothing paid; the next two steps collect 10 on it, inserting the
    // audited skfx row and lowering the bill by the same amount, as workload's collection step
    // does.
    sales::checkout(c, slipOf(slip(2), workload::onAccount()), sales::Mode::New, Decimal(), kDay);
    c.exec(QStringLiteral("INSERT INTO skfx (shbj, rq, dh, hybm, hymc, je, jsr, bz) VALUES ('已审核', '2026-03-10', ?, "
                          "'0001', '王五', ?, '张三', '')"), params(slip(2), Decimal::fromInt(10)));
    finance::settleBill(c, finance::receivables(), slip(2), Decimal::fromInt(10));
    lines(c, slip(3));
    // Held, so slip 3 stays unaudited; it is what the held-slip checkout, delete and
    // keep-saved-line postings act on.
    sales::hold(c, slipOf(slip(3)), sales::Mode::New, kDay);
    lines(c, slip(4));
    purchases::add(c, purchase());
    movements::add(c, movements::Kind::In, movement(QStringLiteral("赠送")));
    movements::add(c, movements::Kind::Out, movement(QStringLiteral("损耗")));
    points::save(c, exchange());
    // A second operator for the password, grant and remove postings to work on.
    operators::add(c, QStringLiteral("收银员"), QStringLiteral("1234"));
}

// One entry of the table below: name becomes the data row's name and run is the posting whose
// statements get failed one by one.
struct Posting {
    const char *name;
    std::function<void(Connection &)> run;
    // Runs on each fresh copy before the dump is taken, so its changes belong to the starting
    // books and are never counted or failed.
    std::function<void(Connection &)> prepare = {}; // more of a fixture this posting needs
};

// Every posting of the logic libraries, each on the fixture's books.
const std::vector<Posting> kPostings = {
    {"sales: checkout paid in full", [](Connection &c) { sales::checkout(c, slipOf(slip(4)), sales::Mode::New, Decimal::fromInt(500), kDay); }},
    {"sales: checkout on account", [](Connection &c) { sales::checkout(c, slipOf(slip(4), workload::onAccount()), sales::Mode::New, Decimal::fromInt(5), kDay); }},
    {"sales: checkout of a held slip", [](Connection &c) { sales::checkout(c, slipOf(slip(3)), sales::Mode::Change, Decimal::fromInt(500), kDay); }},
    {"sales: hold", [](Connection &c) { sales::hold(c, slipOf(slip(4)), sales::Mode::New, kDay); }},
    {"sales: unaudit", [](Connection &c) { sales::unaudit(c, slip(1)); }},
    {"sales: unaudit on account", [](Connection &c) { sales::unaudit(c, slip(2)); }},
    {"sales: delete slip", [](Connection &c) { sales::deleteSlip(c, slip(3)); }},
    {"sales: discard unsaved", [](Connection &c) { sales::discardUnsaved(c); }},
    {"sales: discard changes", [](Connection &c) { sales::discardChanges(c, slip(4)); }},
    {"sales: keep saved line", [](Connection &c) {
         // Takes the lowest-id line of held slip 3 carrying bj='yz'.
         sales::keepSavedLine(c, idOf(c, QStringLiteral("SELECT min(id) FROM xsglc WHERE dh='%1' AND bj='yz'").arg(slip(3))));
     }},
    {"purchases: add", [](Connection &c) { purchases::add(c, purchase()); }},
    {"purchases: unaudit", [](Connection &c) { purchases::unaudit(c, idOf(c, QStringLiteral("SELECT max(id) FROM cgfx"))); }},
    {"purchases: change", [](Connection &c) { purchases::change(c, idOf(c, QStringLiteral("SELECT max(id) FROM cgfx")), purchase()); },
     [](Connection &c) { purchases::unaudit(c, idOf(c, QStringLiteral("SELECT max(id) FROM cgfx"))); }},
    {"stock-in: add", [](Connection &c) { movements::add(c, movements::Kind::In, movement(QStringLiteral("赠送"))); }},
    {"stock-out: add", [](Connection &c) { movements::add(c, movements::Kind::Out, movement(QStringLiteral("损耗"))); }},
    {"stock-in: unaudit", [](Connection &c) { movements::unaudit(c, movements::Kind::In, idOf(c, QStringLiteral("SELECT max(id) FROM rkfx"))); }},
    {"stock-out: unaudit", [](Connection &c) { movements::unaudit(c, movements::Kind::Out, idOf(c, QStringLiteral("SELECT max(id) FROM ckfx"))); }},
    {"stock-in: add type", [](Connection &c) { movements::addType(c, movements::Kind::In, QStringLiteral("退货")); }},
    {"stock: conversion", [](Connection &c) {
         // Acts on the beer goods row kept by the case, producing the bottle unit of the same
         // barcode.
         conversion::convert(c, idOf(c, QStringLiteral("SELECT id FROM sp WHERE txm='6903' AND dw='箱'")),
                             {QStringLiteral("6903"), QStringLiteral("啤酒"), QStringLiteral("瓶")}, Decimal::fromInt(12), Decimal::fromInt(1));
     }},
    {"stock: correction", [](Connection &c) {
         // Acts on the cola goods row, found by barcode in this copy.
         stockcheck::correct(c, idOf(c, QStringLiteral("SELECT id FROM sp WHERE txm='6901'")), Decimal::fromInt(7),
                             Decimal::fromInt(4), QStringLiteral("系统管理员"), kDay);
     }},
    {"finance: collection", [](Connection &c) {
         // Both writes sit under one transaction, so a failure in the settlement must also roll
         // back the inserted collection row.
         Connection::Transaction t(c);
         c.exec(QStringLiteral("INSERT INTO skfx (shbj, rq, dh, hybm, hymc, je, jsr, bz) VALUES ('已审核', '2026-03-10', ?, "
                               "'0001', '王五', ?, '张三', '')"), params(slip(2), Decimal::fromInt(5)));
         finance::settleBill(c, finance::receivables(), slip(2), Decimal::fromInt(5));
         t.commit();
     }},
    {"finance: collection reversed", [](Connection &c) {
         // The id is read before the transaction opens; on the fixture it is the collection of 10
         // on slip 2.
         const qint64 id = idOf(c, QStringLiteral("SELECT max(id) FROM skfx"));
         Connection::Transaction t(c);
         // The amount goes back to the bill first, then the row is marked unaudited, so the
         // invariants stop counting it as collected only once the bill owes it again.
         finance::giveBack(c, finance::receivables(), collectionOf(c, id));
         c.exec(QStringLiteral("UPDATE skfx SET shbj='未审核' WHERE id=?"), params(id));
         t.commit();
     }},
    {"points: exchange", [](Connection &c) { points::save(c, exchange()); }},
    {"points: exchange reversed", [](Connection &c) { points::reverse(c, idOf(c, QStringLiteral("SELECT max(id) FROM duihuan"))); }},
    {"operators: add", [](Connection &c) { operators::add(c, QStringLiteral("店长"), QStringLiteral("9999")); }},
    {"operators: change password", [](Connection &c) { operators::changePassword(c, QStringLiteral("收银员"), QStringLiteral("1234"), QStringLiteral("4321")); }},
    {"operators: grant", [](Connection &c) { operators::grant(c, QStringLiteral("收银员"), {QStringLiteral("销售管理")}); }},
    {"operators: remove", [](Connection &c) { operators::remove(c, QStringLiteral("收银员")); }},
};
}

// Built once in initTestCase, the fixture file is copied afresh for every case and every failed
// statement, so no run sees another's changes.
class TstInjection : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_template;
    // Taken before the fixture was posted, so every posting of the fixture is a movement the
    // invariants must account for.
    workload::Start m_start;

    // A fresh copy of the fixture's file, open.
    std::unique_ptr<Connection> fresh(const QString &name)
    {
        const QString path = QDir(m_dir.path()).filePath(name);
        // QFile::copy refuses to overwrite, so the previous run's copy has to go first.
        QFile::remove(path);
        if (!QFile::copy(m_template, path)) return nullptr;
        // Makes the copy writable by its owner whatever permissions it carried over from the
        // template.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        auto c = std::make_unique<Connection>();
        if (!c->open(path, nullptr, false)) return nullptr;
        // Durability is not under test here, and dropping syncs keeps the many copies per posting
        // quick.
        c->exec(QStringLiteral("PRAGMA synchronous=OFF"));
        return c;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_template = QDir(m_dir.path()).filePath(QStringLiteral("fixture.mdb"));
        QVERIFY(createDatabase(m_template));
        Connection c;
        QVERIFY(c.open(m_template));
        workload::setUp(c);
        m_start = workload::startOf(c);
        fixture(c);
        // Leaves the template as a single file with no write-ahead log beside it, so copying that
        // one file carries all of its data.
        c.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }

    // The books the crash test checks after every kill agree on the fixture, and each kind of
    // half-written posting is seen.
    void brokenBooksSeen_data()
    {
        QTest::addColumn<QString>("sql");
        // Each row breaks one rule of the books; the test proves invariants notice it rather than
        // calling a half-written posting agreed.
        QTest::newRow("stock moved without a sale") << "UPDATE sp SET kcsl=kcsl-10000 WHERE txm='6902'";
        QTest::newRow("a detail lost") << "DELETE FROM xsfx WHERE id=(SELECT max(id) FROM xsfx)";
        QTest::newRow("a detail without its slip") << "UPDATE xsglz SET shbj='未审核' WHERE dh='XS202603100001'";
        QTest::newRow("a header total changed") << "UPDATE xsglz SET hjje=hjje+100 WHERE dh='XS202603100001'";
        QTest::newRow("a receivable lost") << "DELETE FROM ysfx";
        QTest::newRow("a collection not applied") << "UPDATE ysfx SET qk=qk+100000";
        QTest::newRow("points not given") << "UPDATE kh SET zjf=zjf-10000 WHERE bm='0001'";
        QTest::newRow("spending not raised") << "UPDATE kh SET zxf=zxf-10000 WHERE bm='0000'";
        QTest::newRow("a gift not taken") << "UPDATE zp SET sl=sl+10000";
        QTest::newRow("a purchase not in stock") << "UPDATE cgfx SET sl=sl+10000";
        QTest::newRow("a stock-out not in stock") << "UPDATE ckfx SET shbj='未审核'";
    }
    void brokenBooksSeen()
    {
        QFETCH(QString, sql);
        auto c = fresh(QStringLiteral("broken.mdb"));
        QVERIFY(c);
        // The copy must agree first, so any complaint afterwards comes from the broken row alone.
        QCOMPARE(workload::invariants(*c, m_start), QStringList{});
        // The statement must change at least one row, or an unchanged copy would be counted as
        // broken books that went unseen.
        QVERIFY(c->exec(sql) > 0);
        QVERIFY(!workload::invariants(*c, m_start).isEmpty());
    }

    void everyStatementFails_data()
    {
        QTest::addColumn<int>("posting");
        for (size_t i = 0; i < kPostings.size(); ++i) QTest::newRow(kPostings[i].name) << int(i);
    }
    // A counting run finds how many statements the posting issues; each number from 1 to that
    // count is then failed on its own fresh copy.
    void everyStatementFails()
    {
        QFETCH(int, posting);
        const Posting &p = kPostings[size_t(posting)];
        int statements = 0;
        {
            auto c = fresh(QStringLiteral("count.mdb"));
            QVERIFY(c);
            if (p.prepare) p.prepare(*c);
            const QString before = workload::dump(*c);
            // Counting starts after prepare and the dump, so statement numbers refer to the
            // posting's own statements only.
            c->startCountingStatements();
            p.run(*c);
            statements = int(c->countedStatements().size());
            c->stopCountingStatements();
            // A posting that changed nothing would make the later unchanged-after-failure check
            // prove nothing.
            QVERIFY2(workload::dump(*c) != before, "the posting changes nothing on the fixture");
        }
        QVERIFY(statements > 0);
        for (int n = 1; n <= statements; ++n) {
            auto c = fresh(QStringLiteral("fail.mdb"));
            QVERIFY(c);
            if (p.prepare) p.prepare(*c);
            const QString before = workload::dump(*c);
            c->failStatementNumber(n);
            QString failedAt;
            bool reported = false;
            try {
                p.run(*c);
            } catch (const DbError &) {
                reported = true;
            }
            const QStringList seen = c->countedStatements();
            // If the run stopped before statement n was seen, the message names no statement
            // rather than indexing past the list.
            failedAt = seen.size() >= n ? seen[n - 1] : QString();
            c->stopCountingStatements();
            const QString where = QStringLiteral("statement %1 of %2: %3").arg(n).arg(statements).arg(failedAt);
            QVERIFY2(reported, qPrintable(QStringLiteral("failure not reported at ") + where));
            // Both are checked: an outer transaction closed with a nested level still counted open
            // would also fail here.
            QVERIFY2(!c->inTransaction() && c->transactionDepth() == 0, qPrintable(QStringLiteral("transaction left open at ") + where));
            QVERIFY2(workload::dump(*c) == before, qPrintable(QStringLiteral("changed after a failure at ") + where));
        }
    }
};

QTEST_GUILESS_MAIN(TstInjection)
#include "tst_injection.moc"
