// The receipt text and the arithmetic of a slip line: pure functions.
#include "receipt.h"
#include "saleline.h"
#include <QStringDecoder>
#include <QTest>

namespace {
// Callers pass only literals that parse, because the result of Decimal::parse is dereferenced
// without a check.
Decimal d(const char *t) { return *Decimal::parse(QString::fromUtf8(t)); }

// One fixed slip shared by the receipt tests: two sales and a return of quantity -1, so negative
// numbers are printed too. Only withPoints differs between calls.
receipt::Data sample(bool withPoints)
{
    receipt::Data r;
    r.header = QStringLiteral("朗森超市");
    r.number = QStringLiteral("XS201004050001");
    r.time = QDateTime(QDate(2010, 4, 5), QTime(9, 3, 7));
    // Each item is name, quantity, price and amount. The amounts add to 22.49, while the due below
    // is 22.5, the total rounded to a tenth as amountDue does.
    r.items = {{QStringLiteral("可乐 500ml"), d("1"), d("7.99"), d("7.99")},
               {QStringLiteral("矿泉水"), d("12"), d("1.5"), d("18")},
               {QStringLiteral("退货 口香糖"), d("-1"), d("3.5"), d("-3.5")}};
    r.due = d("22.5");
    r.paid = d("50");
    // Held to the cent but printed to one decimal, so 27.51 appears as 27.5 and the paid 50 as
    // 50.0.
    r.change = d("27.51");
    r.memberCard = QStringLiteral("0001");
    r.memberName = QStringLiteral("张三");
    r.withPoints = withPoints;
    // Points keep their two decimals when printed, unlike payment and change.
    r.slipPoints = d("22.49");
    r.totalPoints = d("122.49");
    r.footer1 = QStringLiteral("谢谢惠顾");
    r.footer2 = QStringLiteral("欢迎再次光临");
    return r;
}
}

class TstReceipt : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void receiptBytes_data()
    {
        QTest::addColumn<bool>("withPoints");
        QTest::newRow("member with points") << true;
        QTest::newRow("customer without a card") << false;
    }
    void receiptBytes()
    {
        QFETCH(bool, withPoints);
        // On 32 columns the header gets (32 - 8) / 2 = 12 spaces, because 朗森超市 is four
        // double-width characters. Each item prints its name on one line and its numbers on the
        // next: 12 spaces, the quantity as it is, then price and amount right-aligned in 8 columns
        // each. 件数 shows 3.0 for three items whose quantities add to 12.
        QStringList expected = {
            QStringLiteral("            朗森超市"),
            QString(),
            QStringLiteral("单号:XS201004050001"),
            QStringLiteral("时间:10-04-05  09:03:07"),
            QStringLiteral("品名规格    数量    单价    金额"),
            QStringLiteral("--------------------------------"),
            QStringLiteral("可乐 500ml"),
            QStringLiteral("            1    7.99    7.99"),
            QStringLiteral("矿泉水"),
            QStringLiteral("            12     1.5      18"),
            QStringLiteral("退货 口香糖"),
            QStringLiteral("            -1     3.5    -3.5"),
            QStringLiteral("--------------------------------"),
            QStringLiteral("件数:3.0         应付:22.5"),
            QStringLiteral("付款:￥50.0"),
            QStringLiteral("找零:￥27.5"),
            QStringLiteral("会员卡号:0001 张三"),
        };
        // The member line is printed either way; only the two points lines depend on withPoints.
        if (withPoints) expected << QStringLiteral("本次积分:22.49") << QStringLiteral("累计积分:122.49");
        expected << QStringLiteral("谢谢惠顾") << QStringLiteral("欢迎再次光临");
        // Six empty lines close the receipt.
        for (int i = 0; i < 6; ++i) expected << QString();
        QCOMPARE(receipt::lines(sample(withPoints)), expected);

        // The same lines as bytes: GB18030 with CR LF after each line, the last one included.
        const QByteArray bytes = receipt::bytes(sample(withPoints));
        // GB18030 as the printer reads it: the shop header's first character, the yen sign.
        QVERIFY(bytes.startsWith(QByteArray(QByteArray(12, ' ') + QByteArray("\xC0\xCA", 2))));
        QVERIFY(bytes.contains(QByteArray("\xB8\xB6\xBF\xEE:\xA3\xA4" "50.0\r\n")));
        QVERIFY(bytes.endsWith(QByteArray(QByteArray("\xBB\xB6\xD3\xAD\xD4\xD9\xB4\xCE\xB9\xE2\xC1\xD9\r\n") + QByteArray("\r\n").repeated(6))));
        // One CR LF per expected line shows that no field adds a line break of its own.
        QCOMPARE(bytes.count("\r\n"), expected.size());
        QStringDecoder dec("GB18030");
        // Decoding the whole output gives exactly the lines joined by CR LF plus a final CR LF, so
        // no byte is added or lost.
        QCOMPARE(QString(dec.decode(bytes)), expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }

    // 80 mm paper: 48 columns, the quantity further right, price and amount four columns wider.
    void wideReceipt()
    {
        // At 48 columns the header gets (48 - 8) / 2 = 20 spaces, the quantity starts after 20
        // spaces, and price and amount are right-aligned in 12 columns: 20 + 1 + 12 + 12 = 45 for
        // the first item.
        const QStringList l = receipt::lines(sample(false), receipt::WideColumns);
        QCOMPARE(l[0], QString(20, u' ') + QStringLiteral("朗森超市"));
        QCOMPARE(l[4], QStringLiteral("品名规格            数量        单价        金额"));
        QCOMPARE(l[5], QString(48, u'-'));
        QCOMPARE(l[7], QString(20, u' ') + QStringLiteral("1        7.99        7.99"));
        QCOMPARE(l[9], QString(20, u' ') + QStringLiteral("12         1.5          18"));
        for (const QString &line : l) QVERIFY2(receipt::width(line) <= receipt::WideColumns, qPrintable(line));
        // The heading fills the paper exactly: 8 + 12 + 4 + 8 + 4 + 8 + 4 = 48.
        QCOMPARE(receipt::width(l[4]), receipt::WideColumns);
        // The 32-column receipt is what it always was.
        QCOMPARE(receipt::lines(sample(false), receipt::Columns), receipt::lines(sample(false)));
    }

    void printerCommands_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("drawer");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("tail");
        // These are head and tail as printerBytes must build them. init always comes first, pulse
        // follows it only when the drawer is opened, and cut follows the text only when the paper
        // is cut.
        const QByteArray init("\x1b\x40\x1c\x26", 4), pulse("\x1b\x70\x00\x19\xfa", 5), cut("\x1d\x56\x01", 3);
        QTest::newRow("cut and drawer") << true << true << init + pulse << cut;
        QTest::newRow("cut only") << true << false << init << cut;
        QTest::newRow("drawer only") << false << true << init + pulse << QByteArray();
        QTest::newRow("neither") << false << false << init << QByteArray();
    }
    void printerCommands()
    {
        QFETCH(bool, cut);
        QFETCH(bool, drawer);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, tail);
        // The commands depend only on the two flags, not on the width of the text they wrap.
        for (int columns : {receipt::Columns, receipt::WideColumns}) {
            const QByteArray text = receipt::bytes(sample(true), columns);
            const QByteArray got = receipt::printerBytes(text, {cut, drawer});
            QCOMPARE(got, head + text + tail);
            // The text itself is GB18030 with CR LF: the yen sign of the payment line.
            QVERIFY(text.contains(QByteArray("\xB8\xB6\xBF\xEE:\xA3\xA4" "50.0\r\n")));
        }
        // With no text nothing at all is sent, not even init or the pulse, whatever the flags.
        QVERIFY(receipt::printerBytes(QByteArray(), {cut, drawer}).isEmpty());
    }

    // Printer commands typed into a goods name, the member, the shop's header or footer are
    // printed as text: the only command bytes reaching the printer are the program's own.
    void commandsInTexts_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed");
        const QString drawer = QStringLiteral("可乐\x1bp0\x19\x19");       // ESC p 0: the drawer pulse
        const QString cut = QStringLiteral("\x1dV\x01矿泉水");              // GS V 1: cut the paper
        const QString pulse = QStringLiteral("口香糖\x10\x14\x01\x00\x05"); // DLE DC4: real-time drawer pulse
        const QString reset = QStringLiteral("\x1b@\x1b!\x38大字");         // ESC @, ESC ! 56: the print mode
        // Control bytes vanish while a command's printable letters and digits stay as text: 可乐,
        // ESC, p, 0 and two control bytes print as 可乐p0.
        QTest::newRow("goods name, drawer") << "name" << drawer << QStringLiteral("可乐p0");
        QTest::newRow("goods name, cut") << "name" << cut << QStringLiteral("V矿泉水");
        QTest::newRow("goods name, real-time pulse") << "name" << pulse << QStringLiteral("口香糖");
        // A C1 control is dropped, while the line feed and the line separator U+2028 each become
        // one space, so the item prints as AB C D on a single line.
        QTest::newRow("goods name, C1 and a break") << "name" << QStringLiteral("A\u009bB\nC\u2028D") << QStringLiteral("AB C D");
        QTest::newRow("member name") << "member" << reset << QStringLiteral("@!8大字");
        QTest::newRow("member card") << "card" << drawer << QStringLiteral("可乐p0");
        QTest::newRow("shop header") << "header" << cut << QStringLiteral("V矿泉水");
        QTest::newRow("footer") << "footer" << pulse << QStringLiteral("口香糖");
        QTest::newRow("slip number") << "number" << reset << QStringLiteral("@!8大字");
    }
    void commandsInTexts()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, printed);
        // Only the field named by the row is replaced, so the line count can be compared with the
        // unchanged sample.
        receipt::Data r = sample(true);
        if (field == u"name") r.items[1].name = text;
        if (field == u"member") r.memberName = text;
        if (field == u"card") r.memberCard = text;
        if (field == u"header") r.header = text;
        if (field == u"footer") r.footer2 = text;
        if (field == u"number") r.number = text;
        const QByteArray body = receipt::bytes(r);
        const QByteArray sent = receipt::printerBytes(body, {true, true});
        // Initialise, Chinese characters, the drawer pulse; the text; the cut.
        const QByteArray head("\x1b\x40\x1c\x26\x1b\x70\x00\x19\xfa", 9), tail("\x1d\x56\x01", 3);
        QVERIFY(sent.startsWith(head));
        QVERIFY(sent.endsWith(tail));
        // The body between head and tail is exactly what receipt::bytes produced, so printerBytes
        // only wraps the text and never alters it.
        QCOMPARE(sent.mid(head.size(), sent.size() - head.size() - tail.size()), body);
        // Between them no byte below a space but the line ends, and no DEL.
        QByteArray text8 = body;
        // With CR LF removed, every remaining byte must be 0x20 or above and not 0x7f. GB18030
        // writes Chinese characters with bytes of 0x30 and above, so they pass this check.
        text8.replace("\r\n", "");
        for (const char ch : std::as_const(text8)) QVERIFY2(quint8(ch) >= 0x20 && quint8(ch) != 0x7f, QByteArray::number(quint8(ch), 16));
        // The cleaned text still has one CR LF per line of the unchanged slip, so a break inside a
        // field never starts a new line.
        QCOMPARE(body.count("\r\n"), receipt::lines(sample(true)).size());
        QStringDecoder dec("GB18030");
        QVERIFY2(QString(dec.decode(body)).contains(printed), qPrintable(QString(dec.decode(body))));
        // A text without commands prints unchanged.
        QCOMPARE(receipt::printable(QStringLiteral("可乐 500ml")), QStringLiteral("可乐 500ml"));
    }

    void headerCentring_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("spaces");
        // The spaces are the paper width less the header's byte width, halved and rounded down. A
        // counts 1 and each Chinese character counts 2.
        QTest::newRow("odd width rounds down") << QStringLiteral("A朗森") << 13; // 5 bytes: 27 / 2
        // Sixteen double-width characters fill 32 exactly. Twenty of them take 40, yet the spaces
        // never go below 0 and the header is not cut.
        QTest::newRow("exactly 32 bytes") << QString(16, QChar(0x6717)) << 0;
        QTest::newRow("longer than the paper") << QString(20, QChar(0x6717)) << 0;
        // An empty header is still centred: (32 - 0) / 2 = 16 spaces.
        QTest::newRow("empty") << QString() << 16;
    }
    void headerCentring()
    {
        QFETCH(QString, header);
        QFETCH(int, spaces);
        receipt::Data r = sample(true);
        r.header = header;
        QCOMPARE(receipt::lines(r).first(), QString(spaces, u' ') + header);
    }

    void widthsInBytes()
    {
        // Width counts bytes as printed: four Chinese characters give 8, and the full-width yen
        // counts 2, so ab￥ is 1 + 1 + 2 = 4.
        QCOMPARE(receipt::width(QStringLiteral("品名规格")), 8);
        QCOMPARE(receipt::width(QStringLiteral("ab￥")), 4);
        QCOMPARE(receipt::rightAligned(QStringLiteral("7.99"), 8), QStringLiteral("    7.99"));
        // A value wider than its field comes back whole rather than cut.
        QCOMPARE(receipt::rightAligned(QStringLiteral("123456789"), 8), QStringLiteral("123456789"));
    }

    // The line rule: discount only for goods flagged "打折", points only for members with a card.
    void newLine_data()
    {
        QTest::addColumn<QString>("listPrice");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("profit");
        // cost 5, points base 2
        QTest::newRow("discounted 9.99 at 0.8") << "9.99" << "0.8" << "打折" << "金卡" << "7.99" << "15.98" << "2.99";
        // Without the 打折 flag the 0.8 is ignored: 9.99 stays, so points are 19.98 and profit 4.99.
        QTest::newRow("not discounted keeps list price") << "9.99" << "0.8" << "不打折" << "金卡" << "9.99" << "19.98" << "4.99";
        // The level 无卡顾客 zeroes the points but leaves the discounted price.
        QTest::newRow("no card: no points") << "9.99" << "0.8" << "打折" << "无卡顾客" << "7.99" << "0" << "2.99";
        // 2.5 × 0.85 = 2.125 rounds to 2.12, the even cent. Points are 2.12 × 2 = 4.24, and profit
        // 2.12 − 5 = −2.88 may be negative.
        QTest::newRow("half cent to even") << "2.5" << "0.85" << "打折" << "金卡" << "2.12" << "4.24" << "-2.88";
    }
    void newLine()
    {
        QFETCH(QString, listPrice);
        QFETCH(QString, discount);
        QFETCH(QString, flag);
        QFETCH(QString, level);
        QFETCH(QString, price);
        QFETCH(QString, points);
        QFETCH(QString, profit);
        // The fourth argument multiplies the amount into points and the fifth is the unit cost.
        // For example, 9.99 × 0.8 = 7.992 gives a price of 7.99, points of 15.98 and a profit of
        // 2.99.
        const saleline::Line l = saleline::newLine(*Decimal::parse(listPrice), *Decimal::parse(discount), flag, d("2"),
                                                   d("5"), level);
        // A new line has quantity 1, so its amount equals its price and its cost amount equals the
        // unit cost.
        QCOMPARE(l.sl.toPlain(), QStringLiteral("1"));
        QCOMPARE(l.jg.toPlain(), price);
        QCOMPARE(l.je.toPlain(), price);
        QCOMPARE(l.bcjf.toPlain(), points);
        QCOMPARE(l.cbje.toPlain(), QStringLiteral("5"));
        QCOMPARE(l.maoli.toPlain(), profit);
    }

    void repriceAndChange()
    {
        saleline::Line l = saleline::newLine(d("9.99"), d("1"), QStringLiteral("打折"), d("1"), d("5"), QStringLiteral("金卡"));
        // change sets quantity and price as typed: 3 × 9 = 27, and the cost amount follows the
        // quantity, 3 × 5 = 15.
        saleline::change(l, d("3"), d("9"), QStringLiteral("金卡")); // a price typed with F11
        QCOMPARE(l.je.toPlain(), QStringLiteral("27"));
        QCOMPARE(l.cbje.toPlain(), QStringLiteral("15"));
        // Another member: the discount rule replaces the typed price.
        saleline::reprice(l, d("0.8"), QStringLiteral("金卡"));
        // reprice keeps quantity 3 but derives the price again from the list price: 9.99 × 0.8 =
        // 7.99. That gives an amount of 23.97, points of 23.97 at factor 1, and a profit of 23.97
        // − 15 = 8.97.
        QCOMPARE(l.jg.toPlain(), QStringLiteral("7.99"));
        QCOMPARE(l.je.toPlain(), QStringLiteral("23.97"));
        QCOMPARE(l.bcjf.toPlain(), QStringLiteral("23.97"));
        QCOMPARE(l.maoli.toPlain(), QStringLiteral("8.97"));
        // Repricing for a customer without a card keeps the line but clears its points.
        saleline::reprice(l, d("1"), QStringLiteral("无卡顾客"));
        QCOMPARE(l.bcjf.toPlain(), QStringLiteral("0"));
        // A return: quantity -2 at 5 is -10 with negative points.
        saleline::change(l, d("-2"), d("5"), QStringLiteral("金卡"));
        // Amount, points and cost amount all take the sign of the quantity: -2 × 5 = -10.
        QCOMPARE(l.je.toPlain(), QStringLiteral("-10"));
        QCOMPARE(l.bcjf.toPlain(), QStringLiteral("-10"));
        QCOMPARE(l.cbje.toPlain(), QStringLiteral("-10"));
    }

    void amountDue_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("due");
        // The due is the total rounded to a tenth, with halves going to the even digit. So 37.45
        // gives 37.4 and 37.55 gives 37.6. A return rounds the same way by magnitude: -12.55 gives
        // -12.6.
        QTest::newRow("37.46") << "37.46" << "37.5";
        QTest::newRow("half to even down") << "37.45" << "37.4";
        QTest::newRow("half to even up") << "37.55" << "37.6";
        QTest::newRow("return slip") << "-12.55" << "-12.6";
    }
    void amountDue()
    {
        QFETCH(QString, total);
        QFETCH(QString, due);
        QCOMPARE(saleline::amountDue(*Decimal::parse(total)).toFixed(1), due);
    }
};

QTEST_GUILESS_MAIN(TstReceipt)
#include "tst_receipt.moc"
