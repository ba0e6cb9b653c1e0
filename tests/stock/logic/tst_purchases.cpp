// Purchase postings without widgets: a line stored with its stock posting (all or nothing),
// un-audit and re-entry, the amount rule, the barcode look-up, and the purchase statistics.
#include "purchases.h"
#include "dbtestsupport.h"
#include <QTest>

using namespace purchases;

namespace {
// Test text must always parse, because the parsed result is dereferenced with no check.
Decimal d(const QString &t) { return *Decimal::parse(t); }
// The default date of every line; rowOf renders it as 2026-03-10.
const QDate kDay(2026, 3, 10);

// "txm ppgg dw jg sl je" with the supplier and the handler given.
Line line(const QString &spec, const QString &ghs = QStringLiteral("华联"), const QDate &rq = kDay,
          const QString &jsr = QStringLiteral("张三"))
{
    // Splits on single spaces, so the spec needs exactly six fields and no doubled blanks. Fields
    // 3 to 5 go through d().
    const QStringList p = spec.split(u' ');
    // Fields in order: date, supplier, handler, then barcode, name, unit, price, quantity, amount,
    // and an empty trailing member.
    return {rq, ghs, jsr, p[0], p[1], p[2], d(p[3]), d(p[4]), d(p[5]), {}};
}

// The stock of one goods row as "kcsl kcje kcjg" with two decimals.
QString stockOf(Connection &c, const QString &txm, const QString &dw = QStringLiteral("瓶"))
{
    // Matches on barcode and unit together, so 6901 by the bottle and 6901 by the case are
    // separate rows.
    Statement st = c.prepare(QStringLiteral("SELECT kcsl, kcje, kcjg FROM sp WHERE txm=? AND dw=?"), params(txm, dw));
    // "none" when no goods row has that barcode and unit.
    if (!st.step()) return QStringLiteral("none");
    // Fixed to two decimals, so expected values read like "20.00 120.00 6.00".
    return st.dec(0).toFixed(2) + u' ' + st.dec(1).toFixed(2) + u' ' + st.dec(2).toFixed(2);
}

// The goods 6901 可乐 by the bottle with "kcsl kcje kcjg".
void cola(Connection &c, const QString &stock)
{
    const QStringList s = stock.split(u' ');
    // The named byte arrays keep the UTF-8 text alive while seed::goods reads the constData
    // pointers.
    const QByteArray q = s[0].toUtf8(), a = s[1].toUtf8(), p = s[2].toUtf8();
    // No unit is given here, yet stockOf finds the row under its default 瓶, as every caller
    // expects. The purchase price is always 5.
    seed::goods(c, {.txm = QStringLiteral("6901"), .ppgg = QStringLiteral("可乐"), .jj = "5", .kcjg = p.constData(),
                    .kcsl = q.constData(), .kcje = a.constData()});
}

// Renders a purchase row as "mark date quantity amount", or "none" when the id is absent.
QString rowOf(Connection &c, qint64 id)
{
    Statement st = c.prepare(QStringLiteral("SELECT shbj, rq, sl, je FROM cgfx WHERE id=?"), params(id));
    if (!st.step()) return QStringLiteral("none");
    // toPlain keeps the figures as entered, so a return reads "-2 -10", not "-2.00 -10.00".
    return st.text(0) + u' ' + st.text(1) + u' ' + st.dec(2).toPlain() + u' ' + st.dec(3).toPlain();
}

// Each row becomes "group:barcode quantity amount", with the prefix only when the group is
// non-empty. An empty vector gives "", which the "nothing matches" case expects.
QString statText(const std::vector<StatRow> &rows)
{
    QStringList out;
    for (const StatRow &r : rows)
        out << (r.fenzu.isEmpty() ? QString() : r.fenzu + u':') + r.txm + u' ' + r.zsl.toPlain() + u' ' + r.zje.toPlain();
    return out.join(QStringLiteral(" | "));
}
}

// Each test makes its own TempDb, so ids start fresh and no data carries over between slots.
class TstPurchases : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Saving stores the row audited and posts it by the stock rule on the goods' three keys.
    void addPostsIntoStock_data()
    {
        // An empty string seeds no goods, so add has to create the row.
        QTest::addColumn<QString>("before"); // kcsl kcje kcjg; empty: no such goods
        QTest::addColumn<QString>("line");   // txm ppgg dw jg sl je
        QTest::addColumn<QString>("after");
        // 10 at 50.00 plus 10 at 70.00 gives 20 at 120.00, and 120/20 = 6.00.
        QTest::newRow("moving average") << "10 50 5" << "6901 可乐 瓶 7 10 70" << "20.00 120.00 6.00";
        // 3 − 3 = 0 leaves amount 0. The unit cost stays 4.00 instead of being derived from 0/0.
        QTest::newRow("return empties the stock: amount 0, cost kept") << "3 12 4" << "6901 可乐 瓶 5 -3 -15" << "0.00 0.00 4.00";
        // The amount is 0, so the new amount comes from the cost: 4 × 5.00 = 20.00.
        QTest::newRow("free goods: amount rebuilt from cost") << "0 0 5" << "6901 可乐 瓶 0 4 0" << "4.00 20.00 5.00";
        // 10 − 2 = 8 and 50 − 10 = 40, so the cost stays 40/8 = 5.00.
        QTest::newRow("return of 2 at 5.00") << "10 50 5" << "6901 可乐 瓶 5 -2 -10" << "8.00 40.00 5.00";
        // The key includes the unit, so a 箱 line makes a new row: 1, 60.00, 60.00.
        QTest::newRow("same barcode, other unit: goods created") << "10 50 5" << "6901 可乐 箱 60 1 60" << "1.00 60.00 60.00";
        // 6/2 gives the new row a cost of 3.00.
        QTest::newRow("unknown goods created") << "" << "7777 新品 瓶 3 2 6" << "2.00 6.00 3.00";
    }
    void addPostsIntoStock()
    {
        QFETCH(QString, before);
        QFETCH(QString, line);
        QFETCH(QString, after);
        TempDb db;
        if (!before.isEmpty()) cola(db.conn(), before);
        // Qualified, because the local QString named line hides the helper.
        const Line l = ::line(line);
        const qint64 id = add(db.conn(), l);
        QCOMPARE(stockOf(db.conn(), l.txm, l.dw), after);
        QCOMPARE(rowOf(db.conn(), id), "已审核 2026-03-10 " + l.sl.toPlain() + u' ' + l.je.toPlain());
        // Goods that add creates get the category 未知.
        if (before.isEmpty())
            QCOMPARE(text(db.conn(), QStringLiteral("SELECT lb FROM sp WHERE txm=?"), params(l.txm)), QStringLiteral("未知"));
    }

    // A failure between the row and its posting leaves neither (and the same for un-audit and
    // re-entry: the mark and the stock move together).
    void failureLeavesNothing_data()
    {
        QTest::addColumn<QString>("step");     // add, change, unaudit
        QTest::addColumn<QString>("fragment"); // the statement that fails
        QTest::newRow("add: stock update fails") << "add" << "UPDATE sp";
        // An unknown barcode, 8888, makes add insert a goods row instead of updating one.
        QTest::newRow("add: new goods insert fails") << "add-new" << "INSERT INTO sp";
        QTest::newRow("add: row insert fails") << "add" << "INSERT INTO cgfx";
        QTest::newRow("change: stock update fails") << "change" << "UPDATE sp";
        QTest::newRow("unaudit: stock update fails") << "unaudit" << "UPDATE sp";
        QTest::newRow("unaudit: mark fails") << "unaudit" << "UPDATE cgfx";
    }
    void failureLeavesNothing()
    {
        QFETCH(QString, step);
        QFETCH(QString, fragment);
        TempDb db;
        Connection &c = db.conn();
        cola(c, QStringLiteral("10 50 5"));
        // An existing audited line, so that change and unaudit have something to act on.
        const qint64 id = add(c, line(QStringLiteral("6901 可乐 瓶 5 2 10")));
        // For re-entry the row is un-audited first, the same order unauditAndReenter uses.
        if (step == u"change") unaudit(c, id);
        // Snapshot of stock, row and table counts, compared again after the failure.
        const QString stockBefore = stockOf(c, QStringLiteral("6901")), rowBefore = rowOf(c, id);
        const int goods = tableRows(c, QStringLiteral("sp")), lines = tableRows(c, QStringLiteral("cgfx"));
        // Arms a failure of the next statement whose text contains the fragment.
        c.failNextStatementContaining(fragment);
        bool threw = false;
        try {
            // Only the branch matching step runs.
            if (step == u"add") add(c, line(QStringLiteral("6901 可乐 瓶 6 5 30")));
            if (step == u"add-new") add(c, line(QStringLiteral("8888 新品 瓶 6 5 30")));
            if (step == u"change") change(c, id, line(QStringLiteral("6901 可乐 瓶 6 5 30")));
            if (step == u"unaudit") unaudit(c, id);
        } catch (const DbError &) {
            threw = true;
        }
        // The failure must reach the caller as a DbError, not be swallowed.
        QVERIFY(threw);
        QCOMPARE(stockOf(c, QStringLiteral("6901")), stockBefore);
        QCOMPARE(rowOf(c, id), rowBefore);
        QCOMPARE(tableRows(c, QStringLiteral("sp")), goods);
        QCOMPARE(tableRows(c, QStringLiteral("cgfx")), lines);
        // The connection is usable afterwards.
        add(c, line(QStringLiteral("6901 可乐 瓶 5 1 5")));
    }

    // Un-audit takes the line out of stock; a second un-audit does nothing; re-entry posts the
    // new values and audits the row again.
    void unauditAndReenter()
    {
        TempDb db;
        Connection &c = db.conn();
        cola(c, QStringLiteral("10 50 5"));
        // A return of 2 at 5: 10 − 2 = 8 and 50 − 10 = 40.
        const qint64 ret = add(c, line(QStringLiteral("6901 可乐 瓶 5 -2 -10")));
        QCOMPARE(stockOf(c, QStringLiteral("6901")), QStringLiteral("8.00 40.00 5.00"));
        // Reversing the return adds the 2 back and restores 10 50 5.
        QCOMPARE(unaudit(c, ret), Reversal::Reversed);
        QCOMPARE(stockOf(c, QStringLiteral("6901")), QStringLiteral("10.00 50.00 5.00"));
        // The mark changes, but the row keeps its values.
        QCOMPARE(rowOf(c, ret), QStringLiteral("未审核 2026-03-10 -2 -10"));
        // A second un-audit reports AlreadyReversed and leaves stock as it was.
        QCOMPARE(unaudit(c, ret), Reversal::AlreadyReversed);
        QCOMPARE(stockOf(c, QStringLiteral("6901")), QStringLiteral("10.00 50.00 5.00"));
        // An id that was never stored gives NoLine.
        QCOMPARE(unaudit(c, ret + 100), Reversal::NoLine);
        // Re-entry posts 10 at 70 on top of 10 50 5, giving 20 120 6, the same as the
        // moving-average case.
        QVERIFY(change(c, ret, line(QStringLiteral("6901 可乐 瓶 7 10 70"))));
        QCOMPARE(rowOf(c, ret), QStringLiteral("已审核 2026-03-10 10 70"));
        QCOMPARE(stockOf(c, QStringLiteral("6901")), QStringLiteral("20.00 120.00 6.00"));
        // change on a missing id returns false and posts nothing.
        QVERIFY(!change(c, ret + 100, line(QStringLiteral("6901 可乐 瓶 7 10 70"))));
        QCOMPARE(stockOf(c, QStringLiteral("6901")), QStringLiteral("20.00 120.00 6.00"));
    }

    void amountRule_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        // "none" marks an amount that amount() refuses by returning nothing.
        QTest::addColumn<QString>("amount"); // "none": refused
        QTest::newRow("plain") << "5" << "10" << "50.00";
        QTest::newRow("return") << "5" << "-2" << "-10.00";
        // 0.25 × 8.5 = 2.125, and the tie goes to the even digit, giving 2.12.
        QTest::newRow("half to even, down") << "0.25" << "8.5" << "2.12";
        // 0.35 × 6.1 = 2.135, and the tie goes to the even digit, giving 2.14.
        QTest::newRow("half to even, up") << "0.35" << "6.1" << "2.14";
        QTest::newRow("largest amount") << "9999999999.99" << "1" << "9999999999.99";
        // 5000000000 × 2 = 10000000000.00, which is above 9999999999.99, so it is refused.
        QTest::newRow("just beyond what is kept") << "5000000000" << "2" << "none";
        // The product 8.1e23 is far beyond a signed 64-bit range, so it is refused instead of
        // wrapping.
        QTest::newRow("would wrap a 64-bit count") << "900000000000" << "900000000000" << "none";
    }
    void amountRule()
    {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, amount);
        const auto a = purchases::amount(d(price), d(quantity));
        // An empty result is shown as "none".
        QCOMPARE(a ? a->toFixed(2) : QStringLiteral("none"), amount);
    }

    // The barcode fills the dialog only when exactly one goods row carries it.
    void barcodeLookup()
    {
        TempDb db;
        Connection &c = db.conn();
        seed::goods(c, {.txm = QStringLiteral("6903"), .ppgg = QStringLiteral("啤酒"), .dw = QStringLiteral("瓶"), .jj = "2.5"});
        seed::goods(c, {.txm = QStringLiteral("6903"), .ppgg = QStringLiteral("啤酒"), .dw = QStringLiteral("箱"), .jj = "28"});
        seed::goods(c, {.txm = QStringLiteral("6904"), .ppgg = QStringLiteral("O'Neil 饼干"), .jj = "3.2"});
        // 6903 exists in two units, so the look-up gives nothing.
        QVERIFY(!goodsByBarcode(c, QStringLiteral("6903")));
        QVERIFY(!goodsByBarcode(c, QStringLiteral("0000")));
        const auto g = goodsByBarcode(c, QStringLiteral("6904"));
        QVERIFY(g);
        // No unit was seeded for 6904, and it comes back as 瓶. The quote in the name survives the
        // round trip.
        QCOMPARE(g->ppgg + u' ' + g->dw + u' ' + g->jj.toPlain(), QStringLiteral("O'Neil 饼干 瓶 3.2"));
        // A barcode holding quotes and OR is matched as a literal value, so it finds nothing.
        QVERIFY(!goodsByBarcode(c, QStringLiteral("6904' OR '1'='1")));
    }

    void statistics_data()
    {
        QTest::addColumn<int>("grouping");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("filter"); // "field=text" or "dates"
        QTest::addColumn<QString>("result");
        // Lines: 6901 +10 (华联, 3-10), 6901 -4 (华联, 3-12), 6901 +5 (O'Hara's, 3-12), 6902 -1 (华联, 3-15)
        const int none = int(Grouping::None), bySupplier = int(Grouping::Supplier), byHandler = int(Grouping::Handler);
        // 6901 nets 10 − 4 + 5 = 11 and 60 − 23 + 25 = 62.
        QTest::newRow("purchases and returns net out") << none << int(Kind::All) << "" << "6901 11 62 | 6902 -1 -3";
        // Only the positive lines count: 10 + 5 = 15 and 60 + 25 = 85.
        QTest::newRow("purchases only") << none << int(Kind::In) << "" << "6901 15 85";
        QTest::newRow("returns only: negative") << none << int(Kind::Return) << "" << "6901 -4 -23 | 6902 -1 -3";
        // 华联's 6901 is 10 − 4 = 6 and 60 − 23 = 37. O'Hara's comes first in the output.
        QTest::newRow("two suppliers: two rows by supplier") << bySupplier << int(Kind::All) << ""
                                                              << "O'Hara's:6901 5 25 | 华联:6901 6 37 | 华联:6902 -1 -3";
        QTest::newRow("by handler") << byHandler << int(Kind::All) << "" << "张三:6901 6 37 | 张三:6902 -1 -3 | 李四:6901 5 25";
        // Part of the supplier name is enough to match, and the quote in it is passed through as
        // text.
        QTest::newRow("supplier with a quote") << none << int(Kind::All) << "ghs=O'Hara" << "6901 5 25";
        // From 3-10 to 3-12, name 可 and handler 张 keep lines one and two. Line three fails on the
        // handler and line four on the date.
        QTest::newRow("dates, both ends included") << none << int(Kind::All) << "dates" << "6901 6 37";
        QTest::newRow("nothing matches") << none << int(Kind::All) << "txm=9999" << "";
        // If _ were a wildcard, 690_ would match 6901. It matches nothing.
        QTest::newRow("an underscore is no wildcard") << none << int(Kind::All) << "txm=690_" << "";
        // The surrounding blanks are removed before " O'Hara " is matched.
        QTest::newRow("blanks around are trimmed") << none << int(Kind::All) << "ghs= O'Hara " << "6901 5 25";
    }
    void statistics()
    {
        QFETCH(int, grouping);
        QFETCH(int, kind);
        QFETCH(QString, filter);
        QFETCH(QString, result);
        TempDb db;
        Connection &c = db.conn();
        add(c, line(QStringLiteral("6901 可乐 瓶 6 10 60")));
        add(c, line(QStringLiteral("6901 可乐 瓶 5.75 -4 -23"), QStringLiteral("华联"), kDay.addDays(2)));
        add(c, line(QStringLiteral("6901 可乐 瓶 5 5 25"), QStringLiteral("O'Hara's"), kDay.addDays(2), QStringLiteral("李四")));
        add(c, line(QStringLiteral("6902 水 瓶 3 -1 -3"), QStringLiteral("华联"), kDay.addDays(5)));
        Criteria k;
        // kind and grouping travel through the data table as ints and are cast back here.
        k.kind = Kind(kind);
        if (filter == u"dates") {
            k.byDate = true;
            k.from = kDay;
            k.to = kDay.addDays(2);
            k.ppgg = QStringLiteral("可");
            k.jsr = QStringLiteral("张");
        } else if (filter.startsWith(u"ghs=")) {
            k.ghs = filter.mid(4);
        } else if (filter.startsWith(u"txm=")) {
            k.txm = filter.mid(4);
        }
        QCOMPARE(statText(computeStatistics(c, k, Grouping(grouping))), result);
    }

    // The drill-down of a supplier row lists that supplier's lines of those goods, of every date.
    void detailsOfAStatisticsRow()
    {
        TempDb db;
        Connection &c = db.conn();
        // Line one is a year old, to show the drill-down ignores dates.
        add(c, line(QStringLiteral("6901 可乐 瓶 6 10 60"), QStringLiteral("华联"), kDay.addYears(-1)));
        add(c, line(QStringLiteral("6901 可乐 瓶 6 3 18"), QStringLiteral("华联"), kDay));
        add(c, line(QStringLiteral("6901 可乐 箱 60 1 60"), QStringLiteral("华联"), kDay));
        add(c, line(QStringLiteral("6901 可乐 瓶 5 5 25"), QStringLiteral("O'Hara's"), kDay));
        auto ids = [&](Grouping g, const QString &fenzu) {
            const Sql f = detailsFilter(QStringLiteral("6901"), QStringLiteral("可乐"), QStringLiteral("瓶"), g, fenzu);
            // The filter text is appended after the SELECT, and its bound values are passed with
            // it.
            Statement st = c.prepare(QStringLiteral("SELECT id FROM cgfx\n") + f.text() + QStringLiteral("\norder by id"), f.values);
            QStringList out;
            while (st.step()) out << QString::number(st.integer(0));
            return out.join(u' ');
        };
        QCOMPARE(ids(Grouping::Supplier, QStringLiteral("华联")), QStringLiteral("1 2"));
        QCOMPARE(ids(Grouping::Supplier, QStringLiteral("O'Hara's")), QStringLiteral("4"));
        QCOMPARE(ids(Grouping::None, QString()), QStringLiteral("1 2 4"));
    }
};

// Runs every private slot without creating a GUI application.
QTEST_GUILESS_MAIN(TstPurchases)
#include "tst_purchases.moc"
