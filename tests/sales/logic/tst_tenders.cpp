// How the customer paid and the cashier's shift, without a screen: tenders against the amount
// due (split, change from cash only, non-cash overpayment refused), stored with the checkout
// and taken back by un-audit; a shift's figures over a table of slips against sums computed
// here, the counted cash and its difference, the close in one transaction, also when the
// program is killed in the middle of it.
#include "../postedslip.h"
#include "shifts.h"
#include "statistics.h"
#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
Decimal d(const QString &t) { return *Decimal::parse(t); }
// "现金:20 微信:17.5" as tenders.
sales::Tenders tenders(const QString &text)
{
    sales::Tenders out;
    for (const QString &part : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList kv = part.split(u':');
        out.push_back({kv.value(0), d(kv.value(1))});
    }
    return out;
}
// A slip's stored tenders as "现金:20/2.5 微信:17.5/0" (amount/change).
QString stored(Connection &c, const QString &dh)
{
    QStringList out;
    for (const sales::TenderLine &t : sales::slipTenders(c, dh))
        out << t.type + u':' + t.amount.toPlain() + u'/' + t.change.toPlain();
    return out.join(u' ');
}
QString today() { return QDate::currentDate().toString(Qt::ISODate); }
sales::Slip slip(const QString &dh, const QString &till = QStringLiteral("一号台"), const QString &cashier = QStringLiteral("收银员甲"))
{
    return {dh, today(), QStringLiteral("张三"), QStringLiteral("0000"), QStringLiteral("散客"), QString(), cashier, till};
}
// A slip of one line of gift boxes (7001, 37.46 each) of that quantity, checked out.
sales::CheckoutResult sell(Connection &c, const QString &dh, const char *quantity, const QString &paidBy,
                           const QString &till = QStringLiteral("一号台"), const QString &cashier = QStringLiteral("收银员甲"))
{
    seed::slipLine(c, dh, {"7001", "礼盒", "盒", quantity, "37.46", "20"});
    return sales::checkout(c, slip(dh, till, cashier), sales::Mode::New, tenders(paidBy), QDate::currentDate());
}
const QDateTime kNow = QDateTime::currentDateTime();

// The kill test's child: checkouts and shift closes at one till until it is killed.
[[noreturn]] void closingTill(const QString &database)
{
    Connection c;
    QString why;
    if (!c.open(database, &why, false)) _exit(3);
    const QString till = QStringLiteral("一号台");
    for (int i = 0;; ++i) {
        const auto dh = sales::reserveNumber(c, QDate::currentDate(), till);
        if (!dh) _exit(4);
        seed::slipLine(c, *dh, {"7001", "礼盒", "盒", "1", "37.46", "20"});
        sales::Slip s = slip(*dh, till);
        sales::checkout(c, s, sales::Mode::New, tenders(QStringLiteral("现金:20 微信:17.5")), QDate::currentDate());
        if (i % 2 == 0) {
            sales::closeShift(c, till, s.zhidan, Decimal::fromInt(100 + i), QStringLiteral("交班"), QDateTime::currentDateTime());
            sales::startShift(c, till, s.zhidan, Decimal::fromInt(50), QDateTime::currentDateTime());
        }
    }
}

// Every closed shift whole: its slips carry its number and add up to its figures, a total per
// tender type stored; no slip names a shift that is not recorded; at most one open shift.
QStringList shiftsWhole(Connection &c)
{
    QStringList bad;
    QStringList numbers;
    for (Statement st = c.prepare(QStringLiteral("SELECT jbh FROM syjb WHERE jssj IS NOT NULL")); st.step();) numbers << st.text(0);
    for (const QString &jbh : numbers) {
        const auto r = sales::recordedShift(c, jbh);
        if (!r) {
            bad << jbh + QStringLiteral(" unreadable");
            continue;
        }
        const int slips = count(c, QStringLiteral("SELECT count(*) FROM xsglz WHERE jbh=?"), params(jbh));
        if (slips != r->figures.slips) bad << jbh + QStringLiteral(" slips %1 of %2").arg(slips).arg(r->figures.slips);
        if (r->figures.sales != Decimal::fromRaw(375000) * Decimal::fromInt(slips))
            bad << jbh + QStringLiteral(" sales ") + r->figures.sales.toPlain();
        if (r->figures.byType.empty()) bad << jbh + QStringLiteral(" without its tender totals");
        Decimal byType;
        for (const sales::Tender &t : r->figures.byType) byType += t.amount;
        if (byType != r->figures.sales) bad << jbh + QStringLiteral(" tenders ") + byType.toPlain();
        if (r->difference != r->counted - r->figures.expectedCash) bad << jbh + QStringLiteral(" difference");
    }
    if (count(c, QStringLiteral("SELECT count(*) FROM xsglz WHERE jbh IS NOT NULL AND jbh NOT IN (SELECT jbh FROM syjb WHERE jbh IS NOT NULL)")))
        bad << QStringLiteral("a slip in a shift not recorded");
    if (count(c, QStringLiteral("SELECT count(*) FROM syjb WHERE jssj IS NULL")) > 1) bad << QStringLiteral("two open shifts");
    return bad;
}
}

class TstTenders : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDb> m_db;
    Connection &c() { return m_db->conn(); }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TempDb>();
        seed::shop(c());
    }
    void cleanup() { m_db.reset(); }

    // What tenders come to against the amount due.
    void settle_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("paidBy");
        QTest::addColumn<QString>("lines");   // merged, as stored
        QTest::addColumn<QString>("figures"); // paid cash change receivable
        QTest::addColumn<QString>("refusal");
        const QString over = sales::nonCashOverDue(), range = sales::paymentOutOfRange();
        QTest::newRow("cash, exact") << "37.5" << "现金:37.5" << "现金:37.5" << "37.5 37.5 0 0" << "";
        QTest::newRow("cash with change") << "37.5" << "现金:50" << "现金:50" << "50 50 12.5 0" << "";
        QTest::newRow("20 cash, the rest WeChat") << "37.5" << "现金:20 微信:17.5" << "现金:20 微信:17.5" << "37.5 20 0 0" << "";
        QTest::newRow("card exact, cash over") << "37.5" << "银行卡:30 现金:10" << "银行卡:30 现金:10" << "40 10 2.5 0" << "";
        QTest::newRow("one type twice, zero dropped") << "37.5" << "微信:10 现金:0 微信:5" << "微信:15" << "15 0 0 22.5" << "";
        QTest::newRow("WeChat exactly due") << "37.5" << "微信:37.5" << "微信:37.5" << "37.5 0 0 0" << "";
        QTest::newRow("WeChat over due") << "37.5" << "微信:40" << "" << "" << over;
        QTest::newRow("non-cash together over due") << "37.5" << "微信:20 支付宝:20 现金:5" << "" << "" << over;
        QTest::newRow("short: the rest on account") << "37.5" << "现金:10 支付宝:7.5" << "现金:10 支付宝:7.5" << "17.5 10 0 20" << "";
        QTest::newRow("refund in cash") << "-10" << "" << "" << "0 0 10 0" << "";
        QTest::newRow("refund to a card") << "-10" << "银行卡:5" << "" << "" << over;
        QTest::newRow("negative amount") << "37.5" << "现金:-1" << "" << "" << range;
        QTest::newRow("beyond the range") << "37.5" << "现金:99999999.99 微信:1" << "" << "" << range;
        QTest::newRow("without a type") << "37.5" << ":5" << "" << "" << sales::noTenderType();
    }
    void settle()
    {
        QFETCH(QString, due);
        QFETCH(QString, paidBy);
        QFETCH(QString, lines);
        QFETCH(QString, figures);
        QFETCH(QString, refusal);
        const sales::Payment p = sales::settle(d(due), tenders(paidBy));
        QCOMPARE(p.refusal, refusal);
        if (p.refused()) return;
        QStringList got;
        for (const sales::Tender &t : p.lines) got << t.type + u':' + t.amount.toPlain();
        QCOMPARE(got.join(u' '), lines);
        QCOMPARE(QStringList({p.paid.toPlain(), p.cash.toPlain(), p.change.toPlain(), p.receivable.toPlain()}).join(u' '), figures);
    }

    // A database starts without a list of types and offers the four every shop starts with;
    // stored once (for the owner to change), the list is what is offered.
    void firstTenderTypes()
    {
        QCOMPARE(tableRows(c(), "zffs"), 0);
        QCOMPARE(sales::tenderTypes(c()), QStringList({"现金", "微信", "支付宝", "银行卡"}));
        sales::keepFirstTenderTypes(c());
        sales::keepFirstTenderTypes(c());
        QCOMPARE(tableRows(c(), "zffs"), 4);
        c().exec("DELETE FROM zffs WHERE zffs='银行卡'");
        c().exec("INSERT INTO zffs (zffs) VALUES ('美团')");
        QCOMPARE(sales::tenderTypes(c()), QStringList({"现金", "微信", "支付宝", "美团"}));
    }

    // The checkout stores its tenders with the slip, in its one transaction: the change with the
    // cash, the unpaid rest as the receivable; a refused payment writes nothing at all.
    void checkoutStoresTenders_data()
    {
        QTest::addColumn<QString>("paidBy");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("receivable");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("split") << "现金:20 微信:17.5" << "现金:20/0 微信:17.5/0" << "null" << "";
        QTest::newRow("split, cash over") << "现金:25 支付宝:17.5" << "现金:25/5 支付宝:17.5/0" << "null" << "";
        QTest::newRow("WeChat and the rest owed") << "微信:30" << "微信:30/0" << "7.5" << "";
        QTest::newRow("non-cash over due") << "现金:1 微信:40" << "" << "null" << sales::nonCashOverDue();
    }
    void checkoutStoresTenders()
    {
        QFETCH(QString, paidBy);
        QFETCH(QString, stored);
        QFETCH(QString, receivable);
        QFETCH(QString, refusal);
        const QString dh = seed::slipNumber(1);
        const sales::CheckoutResult r = sell(c(), dh, "1", paidBy);
        QCOMPARE(r.refusal, refusal);
        QCOMPARE(::stored(c(), dh), stored);
        QCOMPARE(decText(c(), "SELECT qk FROM ysfx WHERE dh=?", params(dh)), receivable);
        // Refused: not posted at all (no header, no detail, stock untouched).
        QCOMPARE(count(c(), "SELECT count(*) FROM xsglz WHERE dh=?", params(dh)), refusal.isEmpty() ? 1 : 0);
        QCOMPARE(decText(c(), "SELECT kcsl FROM sp WHERE txm='7001'"), refusal.isEmpty() ? "9" : "10");
        if (refusal.isEmpty()) QCOMPARE(text(c(), "SELECT zd || ':' || zhidan FROM xsglz WHERE dh=?", params(dh)), "一号台:收银员甲");
    }

    // A refund is cash paid out: change given without cash taken.
    void refundIsCashOut()
    {
        const QString dh = seed::slipNumber(1);
        QVERIFY(!sell(c(), dh, "-1", "").refused());
        QCOMPARE(stored(c(), dh), "现金:0/37.5");
    }

    // Un-audit takes the tenders back with the rest; checked out again, the slip has only its
    // new tenders. Deleting a slip deletes them too.
    void unauditReversesTenders()
    {
        const QString dh = seed::slipNumber(1);
        QVERIFY(!sell(c(), dh, "1", "现金:20 微信:17.5").refused());
        QCOMPARE(sales::unaudit(c(), dh), sales::Reversal::Reversed);
        QCOMPARE(tableRows(c(), "xszf"), 0);
        QCOMPARE(stored(c(), dh), "");
        const sales::CheckoutResult again =
            sales::checkout(c(), slip(dh), sales::Mode::Change, tenders("支付宝:37.5"), QDate::currentDate());
        QVERIFY2(!again.refused(), qPrintable(again.refusal));
        QCOMPARE(stored(c(), dh), "支付宝:37.5/0");
        sales::deleteSlip(c(), dh);
        QCOMPARE(tableRows(c(), "xszf"), 0);
    }

    // A slip checked out before tenders were kept counts as paid in cash: what was due less what
    // it left owing.
    void olderSlipsCountAsCash()
    {
        const QString paid = seed::slipNumber(1), owing = seed::slipNumber(2);
        QVERIFY(!sell(c(), paid, "1", "微信:37.5").refused());
        QVERIFY(!sell(c(), owing, "1", "现金:30").refused());
        c().exec("DELETE FROM xszf");
        c().exec("UPDATE xsglz SET zd=NULL, jzsj=NULL");
        QCOMPARE(stored(c(), paid), "现金:37.5/0");
        QCOMPARE(stored(c(), owing), "现金:30/0");
        // They belong to no shift.
        QCOMPARE(sales::currentShift(c(), "一号台", "收银员甲", kNow).slips, 0);
    }

    // A shift's figures over a table of slips equal the sums over the same table computed here;
    // the slips of another operator or another till, and a slip reversed, are not in it.
    void shiftFiguresOverSlips()
    {
        struct Sale {
            const char *quantity, *paidBy, *till, *cashier;
            bool reversed;
        };
        const Sale sales[] = {
            {"1", "现金:50", "一号台", "收银员甲", false},                  // due 37.5, change 12.5
            {"2", "现金:20 微信:55", "一号台", "收银员甲", false},          // due 74.9
            {"1", "支付宝:37.5", "一号台", "收银员甲", false},
            {"3", "银行卡:100 现金:20", "一号台", "收银员甲", false},      // due 112.4, change 7.6
            {"1", "现金:10", "一号台", "收银员甲", false},                  // 27.5 on account
            {"-1", "", "一号台", "收银员甲", false},                        // 37.5 refunded in cash
            {"1", "微信:37.5", "一号台", "收银员甲", true},                 // reversed: not counted
            {"1", "现金:37.5", "一号台", "收银员乙", false},                // another cashier
            {"1", "现金:37.5", "二号台", "收银员甲", false},                // another till
        };
        // The sums, from the table alone.
        Decimal sold, returned, owed, cashIn, change, refunds;
        QMap<QString, Decimal> byType;
        int slips = 0;
        int seq = 0;
        for (const Sale &s : sales) {
            const QString dh = seed::slipNumber(++seq);
            const sales::CheckoutResult r = sell(c(), dh, s.quantity, QString::fromUtf8(s.paidBy), QString::fromUtf8(s.till),
                                                 QString::fromUtf8(s.cashier));
            QVERIFY2(!r.refused(), qPrintable(r.refusal));
            if (s.reversed) QCOMPARE(sales::unaudit(c(), dh), sales::Reversal::Reversed);
            if (s.reversed || QString::fromUtf8(s.till) != "一号台" || QString::fromUtf8(s.cashier) != "收银员甲") continue;
            ++slips;
            const Decimal due = (d("37.46") * d(QString::fromUtf8(s.quantity))).rounded(1);
            Decimal paid, cash;
            for (const sales::Tender &t : tenders(QString::fromUtf8(s.paidBy))) {
                paid += t.amount;
                byType[t.type] += t.amount;
                if (t.type == "现金") cash += t.amount;
            }
            if (due.isNegative()) {
                returned += -due;
                refunds += paid - due;
            } else {
                sold += due;
                if (paid > due) change += paid - due;
                else owed += due - paid;
            }
            cashIn += cash;
        }
        byType["现金"] = byType["现金"] - change - refunds;

        QCOMPARE(sales::startShift(c(), "一号台", "收银员甲", d("200"), kNow.addSecs(-3600)), QString());
        const sales::ShiftFigures f = sales::currentShift(c(), "一号台", "收银员甲", kNow);
        QCOMPARE(f.slips, slips);
        QCOMPARE(f.sales, sold);
        QCOMPARE(f.returns, returned);
        QCOMPARE(f.receivables, owed);
        QCOMPARE(f.cashTaken, cashIn);
        QCOMPARE(f.change, change);
        QCOMPARE(f.refunds, refunds);
        QCOMPARE(f.cashFloat, d("200"));
        QCOMPARE(f.expectedCash, d("200") + cashIn - change - refunds);
        QCOMPARE(f.start, sales::shiftTime(kNow.addSecs(-3600)));
        QStringList got, want;
        for (const sales::Tender &t : f.byType) got << t.type + u':' + t.amount.toPlain();
        // Every type of the list in its order, the unused ones at 0.
        for (const char *t : {"现金", "微信", "支付宝", "银行卡"}) want << QString::fromUtf8(t) + u':' + byType.value(QString::fromUtf8(t)).toPlain();
        QCOMPARE(got, want);

        // Closing records exactly these figures with the counted cash; the next shift is empty
        // and the other till's and cashier's slips still wait for their own close.
        const sales::ClosedShift closed = sales::closeShift(c(), "一号台", "收银员甲", f.expectedCash - d("3"), "少三元", kNow);
        QVERIFY2(!closed.refused(), qPrintable(closed.refusal));
        QCOMPARE(closed.jbh, "JB" + QDate::currentDate().toString("yyyyMMdd") + "0001");
        QCOMPARE(closed.difference, d("-3"));
        const auto recorded = sales::recordedShift(c(), closed.jbh);
        QVERIFY(recorded);
        QCOMPARE(recorded->figures.slips, slips);
        QCOMPARE(recorded->figures.sales, sold);
        QCOMPARE(recorded->figures.expectedCash, f.expectedCash);
        QCOMPARE(recorded->figures.byType.size(), f.byType.size());
        QCOMPARE(recorded->counted, f.expectedCash - d("3"));
        QCOMPARE(recorded->difference, d("-3"));
        QCOMPARE(text(c(), "SELECT bz || ':' || kssj FROM syjb WHERE jbh=?", params(closed.jbh)), "少三元:" + f.start);
        QCOMPARE(count(c(), "SELECT count(*) FROM xsglz WHERE jbh=?", params(closed.jbh)), slips);
        QVERIFY(!sales::openShift(c(), "一号台", "收银员甲"));
        QCOMPARE(sales::currentShift(c(), "一号台", "收银员甲", kNow).slips, 0);
        QCOMPARE(sales::currentShift(c(), "一号台", "收银员乙", kNow).slips, 1);
        QCOMPARE(sales::currentShift(c(), "二号台", "收银员甲", kNow).slips, 1);
        // The next slip goes to the next shift, numbered on.
        QVERIFY(!sell(c(), seed::slipNumber(++seq), "1", "现金:37.5").refused());
        const sales::ClosedShift next = sales::closeShift(c(), "一号台", "收银员甲", d("37.5"), {}, kNow);
        QCOMPARE(next.jbh, "JB" + QDate::currentDate().toString("yyyyMMdd") + "0002");
        QCOMPARE(next.figures.slips, 1);
        QCOMPARE(next.difference, d("0"));
    }

    // The difference is the counted cash less the expected: short below zero.
    void difference_data()
    {
        QTest::addColumn<QString>("counted");
        QTest::addColumn<QString>("difference");
        QTest::newRow("exact") << "237.5" << "0";
        QTest::newRow("short") << "230" << "-7.5";
        QTest::newRow("over") << "240.1" << "2.6";
        QTest::newRow("nothing counted") << "0" << "-237.5";
    }
    void difference()
    {
        QFETCH(QString, counted);
        QFETCH(QString, difference);
        QCOMPARE(sales::startShift(c(), "一号台", "收银员甲", d("200"), kNow), QString());
        QVERIFY(!sell(c(), seed::slipNumber(1), "1", "现金:50").refused());
        const sales::ClosedShift r = sales::closeShift(c(), "一号台", "收银员甲", d(counted), {}, kNow);
        QCOMPARE(r.figures.expectedCash, d("237.5"));
        QCOMPARE(r.difference.toPlain(), difference);
        QCOMPARE(decText(c(), "SELECT ce FROM syjb WHERE jbh=?", params(r.jbh)), difference);
    }

    void outOfRangeRefused()
    {
        QCOMPARE(sales::startShift(c(), "一号台", "收银员甲", d("-1"), kNow), sales::floatOutOfRange());
        QCOMPARE(sales::closeShift(c(), "一号台", "收银员甲", d("100000000"), {}, kNow).refusal, sales::countedOutOfRange());
        QCOMPARE(tableRows(c(), "syjb"), 0);
    }

    // A close failing at any of its writes records nothing: the shift stays open with its
    // slips, and closes whole afterwards.
    void failedCloseLeavesTheShiftOpen_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("slips joining") << "UPDATE xsglz SET jbh";
        QTest::newRow("the shift's figures") << "UPDATE syjb SET jbh";
        QTest::newRow("a tender total") << "INSERT INTO jbzf";
    }
    void failedCloseLeavesTheShiftOpen()
    {
        QFETCH(QString, statement);
        QCOMPARE(sales::startShift(c(), "一号台", "收银员甲", d("100"), kNow), QString());
        QVERIFY(!sell(c(), seed::slipNumber(1), "1", "现金:20 微信:17.5").refused());
        c().failNextStatementContaining(statement);
        QVERIFY_THROWS_EXCEPTION(DbError, sales::closeShift(c(), "一号台", "收银员甲", d("120"), {}, kNow));
        QCOMPARE(count(c(), "SELECT count(*) FROM syjb WHERE jssj IS NOT NULL"), 0);
        QCOMPARE(tableRows(c(), "jbzf"), 0);
        QCOMPARE(count(c(), "SELECT count(*) FROM xsglz WHERE jbh IS NOT NULL"), 0);
        QVERIFY(sales::openShift(c(), "一号台", "收银员甲"));
        QCOMPARE(sales::closeShift(c(), "一号台", "收银员甲", d("120"), {}, kNow).figures.slips, 1);
        QCOMPARE(shiftsWhole(c()), QStringList());
    }

    // The statistics limited to a tender type count the slips paid (in part) by it; a slip
    // without tenders (checked out before they were kept) counts as cash.
    void statisticsByTender_data()
    {
        QTest::addColumn<QString>("tender");
        QTest::addColumn<QString>("amount");
        QTest::newRow("all") << "" << "149.84";
        QTest::newRow("cash") << "现金" << "112.38"; // cash, split, older
        QTest::newRow("WeChat") << "微信" << "74.92"; // WeChat, split
        QTest::newRow("card") << "银行卡" << "0";
    }
    void statisticsByTender()
    {
        QFETCH(QString, tender);
        QFETCH(QString, amount);
        QVERIFY(!sell(c(), seed::slipNumber(1), "1", "现金:37.5").refused());
        QVERIFY(!sell(c(), seed::slipNumber(2), "1", "微信:37.5").refused());
        QVERIFY(!sell(c(), seed::slipNumber(3), "1", "现金:20 微信:17.5").refused());
        QVERIFY(!sell(c(), seed::slipNumber(4), "1", "现金:37.5").refused());
        c().exec("DELETE FROM xszf WHERE dh=?", params(seed::slipNumber(4)));
        statistics::Conditions cond;
        cond.tender = tender;
        const statistics::Query q = statistics::salesQuery(cond);
        Decimal total;
        for (Statement st = c().prepare(q.text(), q.bindings); st.step();) total += st.dec(4);
        QCOMPARE(total.toPlain(), amount);
    }

    // A till killed again and again while it checks out and closes shifts: after every kill each
    // shift is recorded whole or not at all.
    void killedDuringClose()
    {
        m_db->conn().exec("UPDATE sp SET kcsl = 100000 WHERE txm='7001'");
        const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit(), db = m_db->path().toLocal8Bit();
        std::mt19937 rng(std::random_device{}());
        for (int k = 0; k < 12; ++k) {
            const pid_t pid = fork();
            if (pid == 0) {
                execl(self.constData(), self.constData(), "--closing-till", db.constData(), nullptr);
                _exit(5);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(80, 400)(rng)));
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
            QVERIFY2(WIFSIGNALED(status), "the till ended by itself");
            Connection c;
            QVERIFY(c.open(m_db->path(), nullptr, false));
            sales::discardUnsaved(c, "一号台");
            QCOMPARE(shiftsWhole(c), QStringList());
        }
        QVERIFY2(count(c(), "SELECT count(*) FROM syjb WHERE jssj IS NOT NULL") > 0, "no shift was closed between the kills");
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--closing-till") == 0) {
        QCoreApplication app(argc, argv);
        closingTill(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TstTenders tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_tenders.moc"
