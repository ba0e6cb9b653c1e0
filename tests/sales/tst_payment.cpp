// How the customer paid, at the counter: the tender chosen by keys alone, split payments, the
// receipt with its tender lines and the drawer pulse only when cash moved; the tender types'
// list; the cashier's shift close with its printed report.
#include "salesfixture.h"
#include "shifts.h"
#include "zhaoling1.h"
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
    QTemporaryDir m_dir;
    QString m_device;

    QByteArray printed() const
    {
        QFile f(m_device);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        registerSalesScreens();
        m_device = m_dir.filePath(QStringLiteral("receipt.txt"));
        qputenv("CS_RECEIPT_DEVICE", m_device.toLocal8Bit());
    }
    void init() { QFile::remove(m_device); }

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
};

QTEST_MAIN(TstPayment)
#include "tst_payment.moc"
