// Other stock-in and stock-out postings, the stock correction with its log, and the conversion
// between two units of one article: the figures they leave in the goods rows, and failures that
// leave nothing behind.
#include "conversion.h"
#include "dbtestsupport.h"
#include "movements.h"
#include "stockcheck.h"
#include <QTest>

using movements::Kind;

namespace {
Decimal d(const QString &t) { return *Decimal::parse(t); }

// A goods row from "txm dw kcsl kcje kcjg".
qint64 goods(Connection &c, const QString &desc)
{
    const QStringList s = desc.split(u' ');
    const QByteArray sl = s[2].toUtf8(), je = s[3].toUtf8(), jg = s[4].toUtf8();
    return seed::goods(c, {.txm = s[0], .ppgg = QStringLiteral("可乐"), .dw = s[1], .kcjg = jg.constData(),
                           .kcsl = sl.constData(), .kcje = je.constData()});
}
// "kcsl kcje kcjg" of the first goods row with that barcode and unit.
QString stockOf(Connection &c, const QString &txm, const QString &dw = QStringLiteral("瓶"))
{
    Statement st = c.prepare(QStringLiteral("SELECT kcsl, kcje, kcjg, lb FROM sp WHERE txm=? AND dw=? ORDER BY id"), params(txm, dw));
    if (!st.step()) return QStringLiteral("none");
    return st.dec(0).toFixed(2) + u' ' + st.dec(1).toFixed(2) + u' ' + st.dec(2).toFixed(2);
}
// A line of "txm price quantity" on 可乐 in 瓶, its amount price × quantity.
movements::Line line(const QString &desc)
{
    const QStringList s = desc.split(u' ');
    const Decimal jg = d(s[1]), sl = d(s[2]);
    return {QDate(2026, 3, 10), QStringLiteral("赠送"), QStringLiteral("张三"), s[0], QStringLiteral("可乐"),
            QStringLiteral("瓶"), jg, sl, Decimal::mul2(jg, sl), {}};
}
QString markOf(Connection &c, Kind k, qint64 id)
{
    return text(c, QStringLiteral("SELECT shbj FROM ") + movements::book(k).table + QStringLiteral(" WHERE id=?"), params(id));
}
}

class TstStockMoves : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A saved line moves stock in its book's direction; un-audit takes it back exactly.
    void postAndUnaudit_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("start");     // kcsl kcje kcjg
        QTest::addColumn<QString>("movement");  // price quantity
        QTest::addColumn<QString>("saved");
        QTest::newRow("stock-in at cost") << int(Kind::In) << "5 10 2" << "2 5" << "10.00 20.00 2.00";
        QTest::newRow("stock-in: moving average") << int(Kind::In) << "5 10 2" << "4 5" << "10.00 30.00 3.00";
        QTest::newRow("stock-out at the default price") << int(Kind::Out) << "5 10 2" << "2 3" << "2.00 4.00 2.00";
        QTest::newRow("stock-out at a typed price") << int(Kind::Out) << "5 10 2" << "3 3" << "2.00 1.00 0.50";
        QTest::newRow("stock-out below zero") << int(Kind::Out) << "5 10 2" << "2 7" << "-2.00 -4.00 2.00";
    }
    void postAndUnaudit()
    {
        QFETCH(int, kind);
        QFETCH(QString, start);
        QFETCH(QString, movement);
        QFETCH(QString, saved);
        TempDb db;
        Connection &c = db.conn();
        goods(c, QStringLiteral("6901 瓶 ") + start);
        const Kind k = Kind(kind);
        const qint64 id = movements::add(c, k, line(QStringLiteral("6901 ") + movement));
        QCOMPARE(stockOf(c, QStringLiteral("6901")), saved);
        QCOMPARE(markOf(c, k, id), QStringLiteral("已审核"));
        QCOMPARE(movements::unaudit(c, k, id), movements::Reversal::Reversed);
        const QStringList s = start.split(u' ');
        QCOMPARE(stockOf(c, QStringLiteral("6901")), d(s[0]).toFixed(2) + u' ' + d(s[1]).toFixed(2) + u' ' + d(s[2]).toFixed(2));
        QCOMPARE(markOf(c, k, id), QStringLiteral("未审核"));
        QCOMPARE(movements::unaudit(c, k, id), movements::Reversal::AlreadyReversed);
        QCOMPARE(stockOf(c, QStringLiteral("6901")).left(4), d(s[0]).toFixed(2).left(4));
        // Re-entry posts the new values and audits the row again.
        QVERIFY(movements::change(c, k, id, line(QStringLiteral("6901 2 1"))));
        QCOMPARE(markOf(c, k, id), QStringLiteral("已审核"));
        QCOMPARE(movements::find(c, k, id)->sl.toPlain(), QStringLiteral("1"));
    }

    // Goods not found by barcode, name and unit are created in "未知" carrying the movement.
    void unknownGoods_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("after");
        QTest::newRow("stock-in") << int(Kind::In) << "3.00 6.00 2.00";
        QTest::newRow("stock-out") << int(Kind::Out) << "-3.00 -6.00 2.00";
    }
    void unknownGoods()
    {
        QFETCH(int, kind);
        QFETCH(QString, after);
        TempDb db;
        movements::add(db.conn(), Kind(kind), line(QStringLiteral("7777 2 3")));
        QCOMPARE(stockOf(db.conn(), QStringLiteral("7777")), after);
        QCOMPARE(text(db.conn(), QStringLiteral("SELECT lb FROM sp WHERE txm='7777'")), QStringLiteral("未知"));
    }

    // Types: trimmed, not empty, unique within their own list only.
    void types()
    {
        TempDb db;
        Connection &c = db.conn();
        using movements::TypeAdded;
        QCOMPARE(movements::addType(c, Kind::In, QStringLiteral("  盘盈  ")), TypeAdded::Added);
        QCOMPARE(text(c, QStringLiteral("SELECT lx FROM rklx")), QStringLiteral("盘盈"));
        QCOMPARE(movements::addType(c, Kind::In, QStringLiteral("盘盈")), TypeAdded::Duplicate);
        QCOMPARE(movements::addType(c, Kind::In, QStringLiteral("   ")), TypeAdded::Empty);
        QCOMPARE(movements::addType(c, Kind::Out, QStringLiteral("盘盈")), TypeAdded::Added);
        QCOMPARE(movements::addType(c, Kind::In, QStringLiteral("O'Brien's")), TypeAdded::Added);
        QCOMPARE(tableRows(c, QStringLiteral("rklx")), 2);
        QCOMPARE(tableRows(c, QStringLiteral("cklx")), 1);
    }

    // A failure inside a posting leaves neither the row nor the stock change (the same for
    // re-entry, un-audit, correction and conversion).
    void failureLeavesNothing_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("stock-in: stock update fails") << "in" << "UPDATE sp";
        QTest::newRow("stock-out: row insert fails") << "out" << "INSERT INTO ckfx";
        QTest::newRow("stock-out to new goods: insert fails") << "out-new" << "INSERT INTO sp";
        QTest::newRow("re-entry: stock update fails") << "change" << "UPDATE sp";
        QTest::newRow("un-audit: mark fails") << "unaudit" << "UPDATE rkfx";
        QTest::newRow("correction: log fails") << "correct" << "INSERT INTO kctz";
        QTest::newRow("conversion: source update fails") << "convert" << "UPDATE sp";
        // The source row is already changed when the new target cannot be stored.
        QTest::newRow("conversion: new target fails") << "convert-new" << "INSERT INTO sp";
    }
    void failureLeavesNothing()
    {
        QFETCH(QString, step);
        QFETCH(QString, fragment);
        TempDb db;
        Connection &c = db.conn();
        const qint64 sp = goods(c, QStringLiteral("6901 瓶 5 10 2"));
        goods(c, QStringLiteral("6901 箱 1 48 48"));
        const qint64 in = movements::add(c, Kind::In, line(QStringLiteral("6901 2 1")));
        if (step == u"change") movements::unaudit(c, Kind::In, in);
        auto snapshot = [&] {
            QStringList s;
            for (const char *t : {"sp", "rkfx", "ckfx", "kctz"}) s << QString::number(tableRows(c, QLatin1String(t)));
            s << stockOf(c, QStringLiteral("6901")) << stockOf(c, QStringLiteral("6901"), QStringLiteral("箱")) << markOf(c, Kind::In, in);
            return s.join(u'|');
        };
        const QString before = snapshot();
        c.failNextStatementContaining(fragment);
        bool threw = false;
        try {
            if (step == u"in") movements::add(c, Kind::In, line(QStringLiteral("6901 2 3")));
            if (step == u"out") movements::add(c, Kind::Out, line(QStringLiteral("6901 2 3")));
            if (step == u"out-new") movements::add(c, Kind::Out, line(QStringLiteral("8888 2 3")));
            if (step == u"change") movements::change(c, Kind::In, in, line(QStringLiteral("6901 2 4")));
            if (step == u"unaudit") movements::unaudit(c, Kind::In, in);
            if (step == u"correct") stockcheck::correct(c, sp, d(QStringLiteral("9")), d(QStringLiteral("1")), QStringLiteral("系统管理员"), QDate(2026, 3, 10));
            if (step == u"convert")
                conversion::convert(c, sp, {QStringLiteral("6901"), QStringLiteral("可乐"), QStringLiteral("箱")}, d(QStringLiteral("0.5")), d(QStringLiteral("2")));
            if (step == u"convert-new")
                conversion::convert(c, sp, {QStringLiteral("6901"), QStringLiteral("可乐"), QStringLiteral("提")}, d(QStringLiteral("0.5")), d(QStringLiteral("2")));
        } catch (const DbError &) {
            threw = true;
        }
        QVERIFY(threw);
        QCOMPARE(snapshot(), before);
    }

    // The correction stores quantity and cost rounded to two decimals and their product; the log
    // keeps the values before and after.
    void correction_data()
    {
        QTest::addColumn<QString>("typed"); // quantity cost
        QTest::addColumn<QString>("after"); // kcsl kcje kcjg
        QTest::newRow("cost rounded, amount from it") << "5 3.333" << "5.00 16.65 3.33";
        QTest::newRow("quantity rounded half to even") << "2.125 2" << "2.12 4.24 2.00";
        QTest::newRow("zero cost") << "7 0" << "7.00 0.00 0.00";
    }
    void correction()
    {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        TempDb db;
        Connection &c = db.conn();
        const qint64 id = goods(c, QStringLiteral("6901 瓶 -2 -4 2"));
        const QStringList t = typed.split(u' ');
        QCOMPARE(stockcheck::correct(c, id, d(t[0]), d(t[1]), QStringLiteral("小李"), QDate(2026, 3, 10)),
                 stockcheck::Outcome::Corrected);
        QCOMPARE(stockOf(c, QStringLiteral("6901")), after);
        const auto log = stockcheck::history(c, QStringLiteral("6901"), QStringLiteral("可乐"), QStringLiteral("瓶"));
        QCOMPARE(int(log.size()), 1);
        QCOMPARE(log[0].czy, QStringLiteral("小李"));
        QCOMPARE(log[0].rq, QDate(2026, 3, 10));
        QCOMPARE(log[0].ysl.toFixed(2) + u' ' + log[0].yje.toFixed(2), QStringLiteral("-2.00 -4.00"));
        QCOMPARE(log[0].xsl.toFixed(2) + u' ' + log[0].xje.toFixed(2) + u' ' + log[0].xjg.toFixed(2), after);
        QCOMPARE(stockcheck::correct(c, id + 100, d(t[0]), d(t[1]), {}, {}), stockcheck::Outcome::NoGoods);
    }

    // A quantity or cost beyond what may be entered (a barcode scanned into the quantity) is
    // refused by the posting itself, with nothing written.
    void correctionBeyondTheBounds_data()
    {
        QTest::addColumn<QString>("typed"); // quantity cost
        QTest::newRow("a barcode as quantity") << "6901234567890 0";
        QTest::newRow("cost too large") << "1 123456789";
        QTest::newRow("negative quantity") << "-1 1";
    }
    void correctionBeyondTheBounds()
    {
        QFETCH(QString, typed);
        TempDb db;
        Connection &c = db.conn();
        const qint64 id = goods(c, QStringLiteral("6901 瓶 -2 -4 2"));
        const QStringList t = typed.split(u' ');
        QString refused;
        try {
            stockcheck::correct(c, id, d(t[0]), d(t[1]), QStringLiteral("小李"), QDate(2026, 3, 10));
        } catch (const DbError &e) {
            refused = e.text();
        }
        QCOMPARE(refused, QStringLiteral("数值超出范围！"));
        QCOMPARE(stockOf(c, QStringLiteral("6901")), QStringLiteral("-2.00 -4.00 2.00"));
        QCOMPARE(tableRows(c, QStringLiteral("kctz")), 0);
    }

    // Conversion: each row keeps its unit cost and rebuilds its amount; a missing target is
    // created in "未知" at cost 0; equal units are refused with nothing written.
    void convert_data()
    {
        QTest::addColumn<QString>("target");   // unit of the target key
        QTest::addColumn<QString>("move");     // base quantity
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("source");   // after: kcsl kcje kcjg
        QTest::addColumn<QString>("result");
        QTest::newRow("case to bottles") << "瓶" << "12 2" << int(conversion::Outcome::Updated) << "1.00 48.00 48.00" << "34.00 136.00 4.00";
        QTest::newRow("missing target created") << "提" << "6 1" << int(conversion::Outcome::Created) << "2.00 96.00 48.00" << "6.00 0.00 0.00";
        QTest::newRow("more than held: negative") << "瓶" << "12 5" << int(conversion::Outcome::Updated) << "-2.00 -96.00 48.00" << "70.00 280.00 4.00";
        QTest::newRow("same unit refused") << "箱" << "12 2" << int(conversion::Outcome::SameUnit) << "3.00 144.00 48.00" << "10.00 40.00 4.00";
    }
    void convert()
    {
        QFETCH(QString, target);
        QFETCH(QString, move);
        QFETCH(int, outcome);
        QFETCH(QString, source);
        QFETCH(QString, result);
        TempDb db;
        Connection &c = db.conn();
        const qint64 box = goods(c, QStringLiteral("6901 箱 3 144 48"));
        goods(c, QStringLiteral("6901 瓶 10 40 4"));
        const QStringList m = move.split(u' ');
        const auto r = conversion::convert(c, box, {QStringLiteral("6901"), QStringLiteral("可乐"), target}, d(m[0]), d(m[1]));
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(stockOf(c, QStringLiteral("6901"), QStringLiteral("箱")), source);
        QCOMPARE(stockOf(c, QStringLiteral("6901"), target == u"提" ? target : QStringLiteral("瓶")), result);
        if (outcome == int(conversion::Outcome::Created))
            QCOMPARE(text(c, QStringLiteral("SELECT lb FROM sp WHERE dw='提'")), QStringLiteral("未知"));
    }
};

QTEST_GUILESS_MAIN(TstStockMoves)
#include "tst_stockmoves.moc"
