// The stock posting rule: purchase form and sales variant, on a goods row found by barcode,
// name and unit together.
#include "stockposting.h"
#include "dbtestsupport.h"
#include <QTest>

namespace {
// Turns a literal into a Decimal by dereferencing the parse result, so it only takes text that
// parses; every call here passes a plain number.
Decimal d(const char *t) { return *Decimal::parse(QString::fromUtf8(t)); }

// Seeds one goods row with the given barcode, name and unit and the three stock values as text.
// The designated initialisers list kcjg before kcsl, so the seed argument type declares its fields
// in that relative order.
void addGoods(Connection &c, const QString &txm, const QString &ppgg, const QString &dw, const char *kcsl,
              const char *kcje, const char *kcjg)
{
    seed::goods(c, {.txm = txm, .ppgg = ppgg, .dw = dw, .kcjg = kcjg, .kcsl = kcsl, .kcje = kcje});
}

struct Row {
    QString lb, kcsl, kcje, kcjg;
};
// Reads every row with this barcode and unit in id order. The name is not filtered on. Each
// decimal is formatted to two places so that rows compare as text with the expected strings.
QList<Row> rows(Connection &c, const QString &txm, const QString &dw)
{
    QList<Row> out;
    Statement st = c.prepare(QStringLiteral("SELECT lb, kcsl, kcje, kcjg FROM sp WHERE txm=? AND dw=? ORDER BY id"),
                             {{{}, txm}, {{}, dw}});
    while (st.step()) {
        out << Row{st.text(0), st.dec(1).toFixed(2), st.dec(2).toFixed(2), st.dec(3).toFixed(2)};
    }
    return out;
}
// The key is built in the order barcode, name, unit, matching how the tests read it back as txm,
// ppgg and dw.
const stock::GoodsKey kCola{QStringLiteral("6901"), QStringLiteral("可乐 500ml"), QStringLiteral("瓶")};
}

class TstStockPosting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each case seeds one row from the "before" triple and posts one movement with the given
    // direction. Direction -1 subtracts the quantity and the amount, as the stock-out rows show: 1
    // 5 5 minus 3 15 gives -2 -10.
    void purchaseForm_data()
    {
        QTest::addColumn<QString>("before"); // kcsl kcje kcjg
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("movement"); // quantity amount price
        QTest::addColumn<QString>("after");
        // The average is taken as amount over quantity: 10+10 = 20 pieces, 50+70 = 120, and 120/20
        // = 6.00.
        QTest::newRow("moving average") << "10 50 5" << 1 << "10 70 7" << "20.00 120.00 6.00";
        QTest::newRow("return to supplier lowers stock") << "10 50 5" << 1 << "-2 -10 5" << "8.00 40.00 5.00";
        // 3-3 leaves no stock, and 12-15 would be -3. The amount is set to 0 instead, while the
        // unit cost 4 stays.
        QTest::newRow("stock used up: amount nothing, cost kept") << "3 12 4" << 1 << "-3 -15 5" << "0.00 0.00 4.00";
        // The amount stays 0 while 4 pieces are held, so it is rebuilt as 4 × the kept cost 5 =
        // 20. The zero price of the movement does not replace the cost.
        QTest::newRow("free goods: amount rebuilt from cost") << "0 0 5" << 1 << "4 0 0" << "4.00 20.00 5.00";
        // 4-2 leaves 2 pieces, but 8-8 leaves no amount, so the amount is rebuilt as 2 × the kept
        // cost 2 = 4.00.
        QTest::newRow("amount used up with stock left: rebuilt") << "4 8 2" << -1 << "2 8 4" << "2.00 4.00 2.00";
        // 10/3 = 3.333… is stored as 3.33, while the amount stays 10.00 rather than 3 × 3.33.
        QTest::newRow("average rounded to two decimals") << "0 0 0" << 1 << "3 10 3.33" << "3.00 10.00 3.33";
        QTest::newRow("stock-out into negative stock") << "1 5 5" << -1 << "3 15 5" << "-2.00 -10.00 5.00";
        QTest::newRow("stock-out reversed") << "-2 -10 5" << 1 << "3 15 5" << "1.00 5.00 5.00";
    }
    // Posting onto an existing row must report Updated and leave exactly one row under the key.
    void purchaseForm()
    {
        QFETCH(QString, before);
        QFETCH(int, direction);
        QFETCH(QString, movement);
        QFETCH(QString, after);
        TempDb db;
        const QStringList b = before.split(u' '), m = movement.split(u' ');
        addGoods(db.conn(), kCola.txm, kCola.ppgg, kCola.dw, b[0].toUtf8(), b[1].toUtf8(), b[2].toUtf8());
        QCOMPARE(stock::post(db.conn(), kCola, direction, d(m[0].toUtf8()), d(m[1].toUtf8()), d(m[2].toUtf8())),
                 stock::Outcome::Updated);
        const QList<Row> r = rows(db.conn(), kCola.txm, kCola.dw);
        QCOMPARE(r.size(), 1);
        QCOMPARE(QStringList({r[0].kcsl, r[0].kcje, r[0].kcjg}).join(u' '), after);
    }

    // Goods not found by all three of barcode, name and unit get a new row in category "未知"
    // carrying the movement; the same barcode in another unit is left alone.
    void unknownGoods_data()
    {
        QTest::addColumn<bool>("sale");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("after");
        // The goods are seeded only in unit 箱 and the post uses 瓶, so the three-part key misses.
        // The new row takes quantity 3, amount 10 and price 4 from the movement itself.
        QTest::newRow("purchase") << false << 1 << "3.00 10.00 4.00";
        // The direction sign reaches the quantity and the amount of the created row, but not its
        // price.
        QTest::newRow("stock-out") << false << -1 << "-3.00 -10.00 4.00";
        // Sales variant: the line's unit cost, the amount unit cost times stock.
        QTest::newRow("sale") << true << -1 << "-3.00 -12.00 4.00";
        // With direction +1 the sale reversal creates positive stock: 3 × 4 = 12.00.
        QTest::newRow("sale reversed") << true << 1 << "3.00 12.00 4.00";
    }
    void unknownGoods()
    {
        QFETCH(bool, sale);
        QFETCH(int, direction);
        QFETCH(QString, after);
        TempDb db;
        // Same barcode and name, different unit: this row must survive the post untouched.
        addGoods(db.conn(), kCola.txm, kCola.ppgg, QStringLiteral("箱"), "5", "100", "20");
        const auto outcome = sale ? stock::postSale(db.conn(), kCola, direction, d("3"), d("10"), d("4"))
                                  : stock::post(db.conn(), kCola, direction, d("3"), d("10"), d("4"));
        QCOMPARE(outcome, stock::Outcome::Created);
        const QList<Row> created = rows(db.conn(), kCola.txm, kCola.dw);
        QCOMPARE(created.size(), 1);
        QCOMPARE(created[0].lb, QStringLiteral("未知"));
        QCOMPARE(QStringList({created[0].kcsl, created[0].kcje, created[0].kcjg}).join(u' '), after);
        // The created row takes its name from the key, not from the existing 箱 row.
        QCOMPARE(db.conn().scalar(QStringLiteral("SELECT ppgg FROM sp WHERE lb='未知'")).toString(), kCola.ppgg);
        const QList<Row> box = rows(db.conn(), kCola.txm, QStringLiteral("箱"));
        // The 箱 row keeps its 5 pieces and amount 100. Matching on barcode alone would have
        // changed them.
        QCOMPARE(box[0].kcsl, QStringLiteral("5.00"));
        QCOMPARE(box[0].kcje, QStringLiteral("100.00"));
    }

    void salesVariant_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("line"); // sl cbje cbjg
        QTest::addColumn<QString>("after");
        // Direction -1 with quantity 2 takes 10 pieces to 8 and the amount to 24, which equals
        // both 30-6 and 8 × 3.
        QTest::newRow("sale at cost") << -1 << "2 6 3" << "8.00 24.00 3.00";
        // A negative line with direction -1 adds stock: 10+1 = 11 and 30+3 = 33.
        QTest::newRow("return line raises stock") << -1 << "-1 -3 3" << "11.00 33.00 3.00";
        QTest::newRow("reversal puts it back") << 1 << "2 6 3" << "12.00 36.00 3.00";
        // Selling all 10 leaves 0 pieces and 0 amount while the cost 3 is kept.
        QTest::newRow("sold out") << -1 << "10 30 3" << "0.00 0.00 3.00";
    }
    void salesVariant()
    {
        QFETCH(int, direction);
        QFETCH(QString, line);
        QFETCH(QString, after);
        TempDb db;
        addGoods(db.conn(), kCola.txm, kCola.ppgg, kCola.dw, "10", "30", "3");
        const QStringList l = line.split(u' ');
        // The outcome is not checked here; only the row's values are.
        stock::postSale(db.conn(), kCola, direction, d(l[0].toUtf8()), d(l[1].toUtf8()), d(l[2].toUtf8()));
        // value(0) yields an empty Row when nothing matches, so a missing row fails the comparison
        // instead of indexing out of range.
        const Row r = rows(db.conn(), kCola.txm, kCola.dw).value(0);
        QCOMPARE(QStringList({r.kcsl, r.kcje, r.kcjg}).join(u' '), after);
    }

    // Two rows with one key: only the first is posted. Letters of a barcode in either case match.
    void firstOfSeveralRowsAndCase()
    {
        TempDb db;
        // Two identical rows share one key, so only their order by id tells them apart.
        addGoods(db.conn(), QStringLiteral("ab01"), kCola.ppgg, kCola.dw, "1", "5", "5");
        addGoods(db.conn(), QStringLiteral("ab01"), kCola.ppgg, kCola.dw, "1", "5", "5");
        // The key's barcode is upper case while the rows hold "ab01".
        stock::post(db.conn(), {QStringLiteral("AB01"), kCola.ppgg, kCola.dw}, 1, d("1"), d("7"), d("7"));
        const QList<Row> r = rows(db.conn(), QStringLiteral("ab01"), kCola.dw);
        QCOMPARE(r.size(), 2);
        // The first row gets 1+1 = 2 pieces and (5+7)/2 = 6.00; the second row still holds 1.
        QCOMPARE(r[0].kcsl, QStringLiteral("2.00"));
        QCOMPARE(r[0].kcjg, QStringLiteral("6.00"));
        QCOMPARE(r[1].kcsl, QStringLiteral("1.00"));
    }

    // The posting runs inside its caller's transaction: rolled back, nothing of it stays.
    void insideTheCallersTransaction()
    {
        TempDb db;
        addGoods(db.conn(), kCola.txm, kCola.ppgg, kCola.dw, "10", "50", "5");
        {
            // The transaction is never committed, so it ends when its scope closes; the checks
            // below show everything is rolled back.
            Connection::Transaction t(db.conn());
            stock::post(db.conn(), kCola, 1, d("10"), d("70"), d("7"));
            // An unknown key creates a row inside the same transaction. The count of 1 afterwards
            // shows that the creation is rolled back too.
            stock::post(db.conn(), {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}, 1, d("1"), d("1"), d("1"));
            QVERIFY(db.conn().inTransaction());
        }
        QCOMPARE(rows(db.conn(), kCola.txm, kCola.dw)[0].kcsl, QStringLiteral("10.00"));
        QCOMPARE(db.conn().scalar(QStringLiteral("SELECT count(*) FROM sp")).toInt(), 1);
    }

    void movedIsPure()
    {
        // The three recompute steps on the values the previous one left.
        const stock::Stock s = stock::moved({d("2"), d("0.02"), d("9")}, d("1"), d("0"));
        // Quantity 2+1 = 3 and amount 0.02+0 = 0.02, so the cost becomes 0.02/3 ≈ 0.0067, shown as
        // 0.01.
        QCOMPARE(s.kcjg.toFixed(2), QStringLiteral("0.01"));
        // The amount stays 0.02 rather than being rebuilt as 3 × 0.01, because it is not zero.
        QCOMPARE(s.kcje.toFixed(2), QStringLiteral("0.02"));
    }
};

QTEST_GUILESS_MAIN(TstStockPosting)
#include "tst_stockposting.moc"
