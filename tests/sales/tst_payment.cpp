// How the customer paid, at the counter: the tender chosen by keys alone, split payments, the
// receipt with its tender lines and the drawer pulse only when cash moved; the tender types'
// list; the cashier's shift close with its printed report.
#include "postedslip.h"
#include "salesfixture.h"
#include "shifts.h"
#include "jbfx1.h"
#include "jiaoban1.h"
#include "xsfx1.h"
#include "xsgl1.h"
#include "tzffs1.h"
#include "zhaoling1.h"
#include <QTableView>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWindow>

using namespace fx;

namespace {
// Keys as the cashier presses them into the window that has the keyboard: "20 !W !A" types 20,
// then Alt+W and Alt+A.
void pressKeys(const QString &keys)
{
    for (const QString &k : keys.split(u' ', Qt::SkipEmptyParts)) {
        QWindow *w = QGuiApplication::focusWindow();
        if (!w) qFatal("no window has the keyboard");
        if (k.startsWith(u'!')) QTest::keyClick(w, Qt::Key(k.at(1).unicode()), Qt::AltModifier);
        else
            for (const QChar c : k) QTest::keyClick(w, c.toLatin1());
    }
}
const QByteArray kStart("\x1b\x40\x1c\x26", 4), kPulse("\x1b\x70\x00\x19\xfa", 5), kCut("\x1d\x56\x01", 3);
QStringList textLines(QByteArray bytes)
{
    bytes = bytes.mid(kStart.size(), bytes.size() - kStart.size() - kCut.size());
    if (bytes.startsWith(kPulse)) bytes = bytes.mid(kPulse.size());
    QStringDecoder dec("GB18030");
    return QString(dec.decode(bytes)).split(QStringLiteral("\r\n"));
}
QString stored(Connection &c)
{
    QStringList out;
    for (Statement st = c.prepare(QStringLiteral("SELECT zffs, je, zl FROM xszf ORDER BY id")); st.step();)
        out << st.text(0) + u':' + st.dec(1).toPlain() + u'/' + st.dec(2).toPlain();
    return out.join(u' ');
}
}

class TstPayment : public QObject {
    Q_OBJECT
    TestFrame m_frame;
    ReceiptDevice m_receipt;

    QByteArray printed() const { return m_receipt.printed(); }

private Q_SLOTS:
    void initTestCase()
    {
        registerSalesScreens();
        m_receipt.use();
    }
    void init() { m_receipt.clear(); }

    // A sale of 37.46 (due 37.5) paid by keys alone: the tender buttons' keys, 付清 (Alt+A) for the
    // rest by the chosen type, 删除支付 (Alt+D), Enter to confirm. What is stored, what the receipt
    // says, and whether the drawer opened.
    void tendersByKeys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("tenderLines"); // printed under the payment
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("pulse");
        QTest::newRow("20 cash, the rest WeChat") << "20 !W !A" << "现金:20/0 微信:17.5/0"
                                                << QStringList{"  现金:￥20.00", "  微信:￥17.50"} << "0.0" << true;
        QTest::newRow("WeChat only") << "!W !A" << "微信:37.5/0" << QStringList{"  微信:￥37.50"} << "0.0" << false;
        QTest::newRow("card, then cash over") << "!Y 30 !X 10" << "银行卡:30/0 现金:10/2.5"
                                             << QStringList{"  银行卡:￥30.00", "  现金:￥10.00"} << "2.5" << true;
        QTest::newRow("a line taken back, cash in full") << "!Z 30 !X !D !A" << "现金:37.5/0" << QStringList{} << "0.0" << true;
    }
    void tendersByKeys()
    {
        QFETCH(QString, keys);
        QFETCH(QString, stored);
        QFETCH(QStringList, tenderLines);
        QFETCH(QString, change);
        QFETCH(bool, pulse);
        TempDb db;
        seedShop(db.conn());
        MessageRecorder rec;
        Counter c;
        c.scan("7001");
        QStringList captions;
        ModalDriver drv("TFzhaoling1", [&](QWidget *d) {
            auto *z = static_cast<TFzhaoling1 *>(d);
            QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(z, "zhifu"));
            for (QPushButton *b : z->findChildren<QPushButton *>())
                if (b->objectName().startsWith(QLatin1String("zffs"))) captions << b->text();
            QCOMPARE(z->chosenTender(), QStringLiteral("现金"));
            pressKeys(keys);
            QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(z, "zhifu"));
            QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
        });
        c.key(Qt::Key_F7);
        QVERIFY(drv.acted());
        QCOMPARE(rec.texts(), QStringList());
        // The keys stand on the buttons.
        QCOMPARE(captions, QStringList({"现金(&X)", "微信(&W)", "支付宝(&Z)", "银行卡(&Y)"}));
        QCOMPARE(::stored(db.conn()), stored);
        QCOMPARE(text(db.conn(), "SELECT shbj FROM xsglz"), "已审核");
        const QByteArray bytes = printed();
        QVERIFY(bytes.startsWith(kStart));
        QCOMPARE(bytes.mid(kStart.size(), kPulse.size()) == kPulse, pulse);
        QVERIFY(bytes.endsWith(kCut));
        const QStringList lines = textLines(bytes);
        const int paid = int(lines.indexOf(QRegularExpression(QStringLiteral("付款:.*"))));
        QVERIFY(paid > 0);
        QCOMPARE(lines.at(paid), QStringLiteral("付款:￥") + (change == "2.5" ? "40.0" : "37.5"));
        QCOMPARE(lines.mid(paid + 1, tenderLines.size()), tenderLines);
        QCOMPARE(lines.at(paid + 1 + tenderLines.size()), "找零:￥" + change);
    }

    // A card or a code never pays more than is due: refused where the cashier goes on, nothing
    // posted; the amount stays in the box for the cashier to correct.
    void nonCashOverDueRefused()
    {
        TempDb db;
        seedShop(db.conn());
        MessageRecorder rec;
        Counter c;
        c.scan("7001");
        ModalDriver drv("TFzhaoling1", [&](QWidget *d) {
            auto *z = static_cast<TFzhaoling1 *>(d);
            QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(z, "zhifu"));
            pressKeys("!W 40 !X");
            QCOMPARE(z->chosenTender(), QStringLiteral("微信"));
            QCOMPARE(child<QLineEdit>(z, "zhifu")->text(), QStringLiteral("40"));
            QCOMPARE(child<QTableWidget>(z, "xszf")->rowCount(), 0);
            QVERIFY(!z->confirm());
            z->reject();
        });
        c.key(Qt::Key_F7);
        QVERIFY(drv.acted());
        QCOMPARE(rec.texts(), QStringList({sales::nonCashOverDue(), sales::nonCashOverDue()}));
        QCOMPARE(tableRows(db.conn(), "xszf"), 0);
        QCOMPARE(count(db.conn(), "SELECT count(*) FROM xsglz"), 0);
        QVERIFY(printed().isEmpty());
    }

    // The owner keeps the list of tender types: 现金 stays, another type is retired (slips paid
    // by it keep its name) and a new one added; the checkout offers what the list holds, in
    // its order, each with its key.
    void tenderTypesList()
    {
        TempDb db;
        seedShop(db.conn());
        MessageRecorder rec;
        TFzffs1 list;
        list.show();
        QCOMPARE(column(sales::tenderTypesDataset(), "zffs"), QStringList({"现金", "微信", "支付宝", "银行卡"}));
        sales::tenderTypesDataset()->moveTo(0);
        QVERIFY(!list.removeCurrent());
        QCOMPARE(rec.lastText(), QStringLiteral("不可删除“现金”！"));
        sales::tenderTypesDataset()->moveTo(3);
        QVERIFY(list.removeCurrent());
        ModalDriver add("TFtjzffs1", [](QWidget *d) {
            child<QLineEdit>(d, "zffs")->setText(QStringLiteral("储值卡"));
            QTest::keyClick(child<QLineEdit>(d, "zffs"), Qt::Key_Return);
            static_cast<QDialog *>(d)->reject();
        });
        list.addNew();
        QVERIFY(add.acted());
        QCOMPARE(sales::tenderTypes(db.conn()), QStringList({"现金", "微信", "支付宝", "储值卡"}));
        Counter c;
        c.scan("7001");
        QStringList captions;
        ModalDriver drv("TFzhaoling1", [&](QWidget *d) {
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->objectName().startsWith(QLatin1String("zffs"))) captions << b->text();
            static_cast<QDialog *>(d)->reject();
        });
        c.key(Qt::Key_F7);
        QVERIFY(drv.acted());
        QCOMPARE(captions, QStringList({"现金(&X)", "微信(&W)", "支付宝(&Z)", "储值卡(&C)"}));
    }

    // The shift close at the counter (F12): the figures of this till's cashier since the last
    // close, the counted cash typed and the difference in red when short; 保存 records the shift,
    // prints its report with the drawer pulse, and the next shift's float is asked.
    void shiftCloseWithItsReport()
    {
        TempDb db;
        seedShop(db.conn());
        MessageRecorder rec;
        Connection &k = db.conn();
        QCOMPARE(sales::startShift(k, sales::thisTill(), "系统管理员", d("200"), QDateTime::currentDateTime().addSecs(-7200)), QString());
        const auto sell = [&](int seq, const char *quantity, const sales::Tenders &paidBy, const QString &cashier) {
            seed::slipLine(k, seed::slipNumber(seq), {"7001", "礼盒", "盒", quantity, "37.46", "20"});
            const sales::Slip s{seed::slipNumber(seq), today(), "张三", "0000", "散客", {}, cashier, sales::thisTill()};
            QVERIFY(!sales::checkout(k, s, sales::Mode::New, paidBy, QDate::currentDate()).refused());
        };
        sell(1, "1", {{"现金", d("50")}}, "系统管理员");                       // 37.5, change 12.5
        sell(2, "2", {{"现金", d("20")}, {"微信", d("54.9")}}, "系统管理员");   // 74.9
        sell(3, "-1", {}, "系统管理员");                                         // 37.5 refunded
        sell(4, "1", {{"支付宝", d("37.5")}}, "另一收银员");                    // not this cashier's
        Counter c;
        QString expected, typeBox, shortColour;
        ModalDriver floatAsked("TFbyj1", [&](QWidget *dlg) {
            auto *byj = child<QLineEdit>(dlg, "byj");
            QCOMPARE(byj->text(), QStringLiteral("217")); // what was counted stays, unless changed
            byj->setText(QStringLiteral("100"));
            QTest::keyClick(byj, Qt::Key_Return);
        });
        ModalDriver drv("TFjiaoban1", [&](QWidget *dlg) {
            auto *j = static_cast<TFjiaoban1 *>(dlg);
            QCOMPARE(j->windowTitle(), QStringLiteral("收银交班"));
            expected = child<QLineEdit>(j, "yyxj")->text();
            QCOMPARE(child<QLineEdit>(j, "djs")->text(), QStringLiteral("3"));
            QCOMPARE(child<QLineEdit>(j, "xsje")->text(), QStringLiteral("112.40"));
            QCOMPARE(child<QLineEdit>(j, "thje")->text(), QStringLiteral("37.50"));
            typeBox = child<QLineEdit>(j, "jbzf2")->accessibleName() + u':' + child<QLineEdit>(j, "jbzf2")->text();
            auto *sdxj = child<QLineEdit>(j, "sdxj");
            QTRY_COMPARE(QApplication::focusWidget(), sdxj);
            sdxj->clear();
            QTest::keyClicks(sdxj, "217");
            QCOMPARE(child<QLineEdit>(j, "ce")->text(), QStringLiteral("-3.00"));
            shortColour = child<QLineEdit>(j, "ce")->palette().color(QPalette::Text).name();
            QTest::keyClick(sdxj, Qt::Key_Return);
            child<QLineEdit>(j, "bz")->setText(QStringLiteral("少三元"));
            QTest::keyClick(child<QLineEdit>(j, "bz"), Qt::Key_Return);
        });
        c.key(Qt::Key_F12);
        QVERIFY(drv.acted());
        QVERIFY(floatAsked.acted());
        QCOMPARE(rec.texts(), QStringList());
        // 200 float + 70 cash - 12.5 change - 37.5 refunded.
        QCOMPARE(expected, QStringLiteral("220.00"));
        QCOMPARE(typeBox, QStringLiteral("微信:54.90"));
        QCOMPARE(shortColour, QColor(Qt::red).name());
        QCOMPARE(text(k, "SELECT czy || ':' || bz FROM syjb WHERE jbh IS NOT NULL"), "系统管理员:少三元");
        QCOMPARE(decText(k, "SELECT ce FROM syjb WHERE jbh IS NOT NULL"), "-3");
        QCOMPARE(count(k, "SELECT count(*) FROM xsglz WHERE jbh IS NOT NULL"), 3);
        // The next shift is open with its float.
        const auto next = sales::openShift(k, sales::thisTill(), "系统管理员");
        QVERIFY(next);
        QCOMPARE(next->cashFloat, d("100"));
        // The report went to the receipt printer, the drawer opened.
        const QByteArray bytes = printed();
        QVERIFY(bytes.startsWith(QByteArray(kStart + kPulse)));
        const QStringList lines = textLines(bytes);
        QCOMPARE(lines.value(1).trimmed(), QStringLiteral("收银交班报表"));
        for (const char *l : {"单据数:                        3", "销售金额:                 112.40", "退货金额:                  37.50",
                              "现金收入:                  70.00", "找零:                      12.50", "现金退款:                  37.50",
                              "微信:                      54.90", "支付宝:                     0.00", "应有现金:                 220.00",
                              "实点现金:                 217.00", "差额:                      -3.00", "收银员签字:"})
            QVERIFY2(lines.contains(QString::fromUtf8(l)), l);
        for (const QString &l : lines) QVERIFY2(receipt::width(l) <= receipt::Columns, qPrintable(l));
    }

    // The slip browse window and the sales details say how each slip was paid.
    void slipsAndDetailsShowTheTender()
    {
        TempDb db;
        seedShop(db.conn());
        MessageRecorder rec;
        Connection &k = db.conn();
        seed::slipLine(k, seed::slipNumber(1), {"7001", "礼盒", "盒", "1", "37.46", "20"});
        const sales::Slip s{seed::slipNumber(1), today(), "张三", "0000", "散客", {}, "系统管理员", {}};
        QVERIFY(!sales::checkout(k, s, sales::Mode::New, {{"现金", d("25")}, {"微信", d("17.5")}}, QDate::currentDate()).refused());
        QPointer<TFxsgl1> list = new TFxsgl1;
        list->show();
        DM1->AQxsz1->moveTo(0);
        list->run(ListAction::Details);
        TFllxsd1 *browser = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<TFllxsd1 *>(w)) browser = b;
        QVERIFY(browser);
        QCOMPARE(child<QLineEdit>(browser, "zffs")->text(), QStringLiteral("现金 25.00 找零 5.00，微信 17.50"));
        browser->close();
        list->close();
        QPointer<TFxsfx1> details = new TFxsfx1;
        details->show();
        QCOMPARE(column(DM1->AQxsfx1, "zffs"), QStringList({"现金+微信"}));
        details->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(rec.texts(), QStringList());
    }

    // The past shifts: today's closed ones at first, queried by till, and a shift's slips in the
    // slip list.
    void pastShiftsAndTheirSlips()
    {
        TempDb db;
        seedShop(db.conn());
        MessageRecorder rec;
        Connection &k = db.conn();
        int seq = 0;
        for (const char *till : {"一号台", "一号台", "二号台"}) {
            seed::slipLine(k, seed::slipNumber(++seq), {"7001", "礼盒", "盒", "1", "37.46", "20"});
            const sales::Slip s{seed::slipNumber(seq), today(), "张三", "0000", "散客", {}, "系统管理员", QString::fromUtf8(till)};
            QVERIFY(!sales::checkout(k, s, sales::Mode::New, {{"现金", d("37.5")}}, QDate::currentDate()).refused());
        }
        sales::startShift(k, "一号台", "系统管理员", d("100"), QDateTime::currentDateTime()); // open: not listed
        QVERIFY(!sales::closeShift(k, "一号台", "系统管理员", d("175"), {}, QDateTime::currentDateTime()).refused());
        QVERIFY(!sales::closeShift(k, "二号台", "系统管理员", d("30"), {}, QDateTime::currentDateTime()).refused());
        sales::startShift(k, "一号台", "系统管理员", d("100"), QDateTime::currentDateTime());
        QPointer<TFjbfx1> list = new TFjbfx1;
        list->show();
        Dataset *shifts = list->dataset();
        QCOMPARE(column(shifts, "zd"), QStringList({"一号台", "二号台"}));
        QCOMPARE(column(shifts, "djs"), QStringList({"2", "1"}));
        // The short drawer in red.
        QCOMPARE(list->model()->data(list->model()->index(1, 0), Qt::ForegroundRole).value<QColor>(), warningText());
        ModalDriver query("TFcxjb1", [](QWidget *q) {
            child<QLineEdit>(q, "zd")->setText(QStringLiteral("一号"));
            static_cast<QueryDialog *>(q)->runQuery();
        });
        list->run(ListAction::Query);
        QVERIFY(query.acted());
        QCOMPARE(column(shifts, "zd"), QStringList({"一号台"}));
        shifts->moveTo(0);
        list->run(ListAction::Details);
        QCOMPARE(column(DM1->AQxsz1, "dh"), QStringList({seed::slipNumber(1), seed::slipNumber(2)}));
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFxsgl1 *>(w)) w->close();
        list->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(rec.texts(), QStringList());
    }
};

QTEST_MAIN(TstPayment)
#include "tst_payment.moc"
