// Checkout: amount due, change, the underpayment question, the receipt, and the posting of
// details, stock, receivable and member, all of it or none of it.
#include "salesfixture.h"
#include "zhaoling1.h"
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QStringDecoder>
#include <QTemporaryDir>

using namespace fx;

// Each test builds its own database and counter. The fixture and the receipt file last for the
// whole run.
class TstCheckout : public QObject {
    Q_OBJECT
    TestFrame m_frame;
    // The receipt printer for every test here. Its file is named in the environment once, and
    // cleared before each test.
    ReceiptDevice m_receipt;

    // F7 on the counter, the dialog handled by `act`.
    static void checkout(Counter &c, std::function<void(TFzhaoling1 *)> act)
    {
        // Waits for the change dialog to open and runs `act` on it. A dialog still open afterwards
        // is rejected, so F7 returns even when `act` leaves it up, as when a payment is refused.
        ModalDriver drv("TFzhaoling1", [act](QWidget *d) {
            auto *z = static_cast<TFzhaoling1 *>(d);
            act(z);
            if (z->isVisible()) z->reject();
        });
        // F7 opens the dialog modally, so this call returns only once the dialog has closed.
        c.key(Qt::Key_F7);
        // Fails the test if no change dialog appeared, for instance when the counter refused the
        // checkout before asking for payment.
        QVERIFY(drv.acted());
    }
    // Types a payment and presses Return as a cashier would. Return is what confirms, so the
    // posting, or its refusal, runs inside this call.
    static void pay(TFzhaoling1 *z, const char *amount)
    {
        auto *zhifu = child<QLineEdit>(z, "zhifu");
        zhifu->setText(QString::fromUtf8(amount));
        QTest::keyClick(zhifu, Qt::Key_Return);
    }
    // Only what this test printed, since init() removes the file first.
    QByteArray printed() const { return m_receipt.printed(); }

private Q_SLOTS:
    void initTestCase()
    {
        // The dialogs that ModalDriver waits for are looked up by class name, so they must be
        // registered before any test opens the counter.
        registerSalesScreens();
        m_receipt.use();
    }
    // Removing the receipt file lets printed() return empty when a test prints nothing.
    void init() { m_receipt.clear(); }

    // With the variable unset, the printer path falls back to a fixed device.
    void receiptDeviceIsConfigured()
    {
        QCOMPARE(receiptprinter::devicePath(), m_receipt.path);
        // Unset only for this check.
        qunsetenv("CS_RECEIPT_DEVICE");
        QCOMPARE(receiptprinter::devicePath(), QStringLiteral("/dev/usb/lp0"));
        // Restored at once, or later tests would write to a real device instead of the file.
        qputenv("CS_RECEIPT_DEVICE", m_receipt.path.toLocal8Bit());
    }

    // 37.46: due 37.5, change 12.5 from 50, spending + 37.5, the receipt printed, stock taken.
    void checkoutOf3746()
    {
        // The goods 7001 start with 10 in stock. Member 0001 starts with 1000 spent, which is why
        // 37.5 later makes 1037.5.
        TempDb db;
        seedShop(db.conn());
        MessageRecorder rec;
        Counter c;
        const QString dh = c.e("dh");
        // One 7001 makes the slip total 37.46. Its recorded cost of 20 appears in the detail
        // below.
        c.scan("7001");
        QString due, zjf, change;
        QByteArray expected;
        checkout(c, [&](TFzhaoling1 *z) {
            QCOMPARE(z->windowTitle(), QStringLiteral("结帐收款"));
            // The receipt option comes from the shop's print setting, as printChoices shows for
            // each value.
            QVERIFY(child<QRadioButton>(z, "RadioButton1")->isChecked()); // the shop's default
            due = child<QLineEdit>(z, "yse")->text();
            zjf = child<QLineEdit>(z, "zjf")->text();
            QCOMPARE(child<QLineEdit>(z, "zhifu")->text(), QStringLiteral("0"));
            // Focus reaches the payment box only after the dialog becomes active, so this retries
            // instead of checking once.
            QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(z, "zhifu")); // once the dialog is active
            // setText alone updates the change box: 50 − 37.5 = 12.5, read before Return posts
            // anything.
            child<QLineEdit>(z, "zhifu")->setText(QStringLiteral("50"));
            change = child<QLineEdit>(z, "zhaoling")->text();
            // Built from the dialog before Return, so the receipt the counter sends can be
            // compared with it line by line.
            expected = receipt::bytes(z->receiptData());
            QTest::keyClick(child<QLineEdit>(z, "zhifu"), Qt::Key_Return);
        });
        // The due amount is 37.5 while the total stays 37.46. Change and spending use the due
        // amount.
        QCOMPARE(due, QStringLiteral("37.5"));
        // Points are shown with the total's hundredths, 137.46, unlike spending.
        QCOMPARE(zjf, QStringLiteral("137.46"));
        QCOMPARE(change, QStringLiteral("12.5"));
        // A full payment asks no question and reports nothing.
        QCOMPARE(rec.messages.size(), size_t(0));
        Connection &k = db.conn();
        QCOMPARE(text(k, QStringLiteral("SELECT shbj FROM xsglz WHERE dh=?"), {{{}, dh}}), QStringLiteral("已审核"));
        QCOMPARE(decText(k, QStringLiteral("SELECT hjje FROM xsglz")), QStringLiteral("37.46"));
        QCOMPARE(decText(k, QStringLiteral("SELECT zxf FROM kh WHERE bm='0001'")), QStringLiteral("1037.5"));
        QCOMPARE(decText(k, QStringLiteral("SELECT zjf FROM kh WHERE bm='0001'")), QStringLiteral("137.46"));
        // Paying 50 against 37.5 leaves nothing owed, so no receivable is written.
        QCOMPARE(count(k, QStringLiteral("SELECT count(*) FROM ysfx")), 0);
        QCOMPARE(count(k, QStringLiteral("SELECT count(*) FROM xsfx WHERE dh=? AND je=? AND cbje=? AND jsr='张三' AND hymc='王五'"),
                       {{{}, dh}, {{}, v("37.46")}, {{}, v("20")}}),
                 1);
        // Stock of 7001 drops from 10 to 9. Its stock amount becomes 180, which is 9 left at the
        // cost of 20 shown in the detail.
        QCOMPARE(decText(k, QStringLiteral("SELECT kcsl FROM sp WHERE txm='7001'")), QStringLiteral("9"));
        QCOMPARE(decText(k, QStringLiteral("SELECT kcje FROM sp WHERE txm='7001'")), QStringLiteral("180"));
        // The one line of the slip is now marked as posted.
        QCOMPARE(count(k, QStringLiteral("SELECT count(*) FROM xsglc WHERE bj='yz'")), 1);
        // The receipt went to the device as the dialog built it (the clock may have moved on),
        // framed by the printer's commands: initialise, Chinese characters, the drawer (money was
        // taken), the text, the cut.
        QByteArray got = printed();
        // Compared only as raw frame bytes around the text, which is itself checked as decoded
        // lines below.
        const QByteArray head("\x1b\x40\x1c\x26\x1b\x70\x00\x19\xfa", 9), tail("\x1d\x56\x01", 3);
        QVERIFY(got.startsWith(head));
        QVERIFY(got.endsWith(tail));
        // Strips the frame bytes so only the receipt text is decoded.
        got = got.mid(head.size(), got.size() - head.size() - tail.size());
        QStringDecoder dec("GB18030");
        // The receipt's lines are separated by CR LF.
        QStringList gotLines = QString(dec.decode(got)).split(QStringLiteral("\r\n"));
        QStringDecoder dec2("GB18030");
        QStringList expLines = QString(dec2.decode(expected)).split(QStringLiteral("\r\n"));
        QVERIFY(gotLines.size() > 4 && gotLines[3].startsWith(QStringLiteral("时间:")));
        gotLines[3] = expLines[3];
        QCOMPARE(gotLines, expLines);
        QVERIFY(gotLines.contains(QStringLiteral("件数:1.0         应付:37.5")));
        QVERIFY(gotLines.contains(QStringLiteral("找零:￥12.5")));
        QVERIFY(gotLines.contains(QStringLiteral("累计积分:137.46")));
        // The counter shows the next slip.
        QCOMPARE(c.e("dh"), dh.left(10) + QStringLiteral("0002"));
        // The new slip starts empty, with its box E2 back to 0, no member and no lines.
        QCOMPARE(c.e("E2"), QStringLiteral("0"));
        QCOMPARE(c.e("hybm"), QString());
        QCOMPARE(c.lines(), 0);
    }

    void underpayment_data()
    {
        // The answer given to the underpayment question. It decides whether the sale posts with a
        // debt.
        QTest::addColumn<bool>("payAgain");
        QTest::newRow("否: the rest is owed") << false;
        QTest::newRow("是: pay again, nothing saved") << true;
    }
    void underpayment()
    {
        QFETCH(bool, payAgain);
        TempDb db;
        seedShop(db.conn());
        MessageRecorder rec;
        // Every question in this test gets the same answer.
        rec.answer(payAgain ? msg::Answer::Yes : msg::Answer::No);
        Counter c;
        const QString dh = c.e("dh");
        c.scan("7001");
        bool stillOpen = false;
        checkout(c, [&](TFzhaoling1 *z) {
            // Paying 30 against 37.5 falls short by 7.5 and raises the question.
            pay(z, "30");
            // With "是" the dialog stays open and takes focus back for a new payment. This is read
            // before the driver rejects it.
            stillOpen = z->isVisible() && QApplication::focusWidget() == child<QLineEdit>(z, "zhifu");
        });
        QCOMPARE(rec.messages.at(0).text, QStringLiteral("顾客支付＜应收金额，是否重新支付？\n\n　　［是］：重新填写支付\n\n　　［否］：计入顾客欠款"));
        QCOMPARE(rec.messages.at(0).buttons, msg::Buttons::YesNo);
        Connection &k = db.conn();
        if (payAgain) {
            QVERIFY(stillOpen);
            // Answering "是" writes no header, no details, no print, and keeps the same slip
            // number.
            QCOMPARE(count(k, QStringLiteral("SELECT count(*) FROM xsglz")), 0);
            QCOMPARE(count(k, QStringLiteral("SELECT count(*) FROM xsfx")), 0);
            QVERIFY(printed().isEmpty());
            QCOMPARE(c.e("dh"), dh);
            return;
        }
        // Answering "否" records the 7.5 shortfall as a receivable, with the slip number in its
        // remark.
        QCOMPARE(decText(k, QStringLiteral("SELECT qk FROM ysfx WHERE dh=?"), {{{}, dh}}), QStringLiteral("7.5"));
        QCOMPARE(text(k, QStringLiteral("SELECT bz FROM ysfx")), dh);
        QCOMPARE(text(k, QStringLiteral("SELECT kdrq FROM ysfx")), today());
        QCOMPARE(text(k, QStringLiteral("SELECT hybm || hymc || jsr FROM ysfx")), QStringLiteral("0001王五张三"));
        // Spending grows by the amount due whether paid or not.
        QCOMPARE(decText(k, QStringLiteral("SELECT zxf FROM kh WHERE bm='0001'")), QStringLiteral("1037.5"));
    }

    // "付清" settles the amount due exactly: a sale is paid in full, a refund is paid out in full
    // (the customer pays nothing, the change is the refund).
    void payInFull_data()
    {
        // The quantity typed for the one 7001, and the payment and change the pay-in-full button
        // must show.
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("change");
        QTest::newRow("sale") << "1" << "37.5" << "0";
        QTest::newRow("refund") << "-1" << "0" << "37.5";
    }
    void payInFull()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, paid);
        QFETCH(QString, change);
        TempDb db;
        seedShop(db.conn());
        MessageRecorder rec;
        Counter c;
        c.scan("7001");
        // Any quantity other than 1 is typed into the line-change dialog that F10 opens.
        if (quantity != u"1") {
            ModalDriver drv("TFxgxsmx1", [&](QWidget *d) {
                auto *e = child<QLineEdit>(d, "Edit3");
                e->setText(quantity);
                QTest::keyClick(e, Qt::Key_Return);
            });
            c.key(Qt::Key_F10);
            QVERIFY(drv.acted());
        }
        checkout(c, [&](TFzhaoling1 *z) {
            // The button labelled "付清" in the dialog.
            child<QPushButton>(z, "BitBtn3")->click();
            QCOMPARE(child<QLineEdit>(z, "zhifu")->text(), paid);
            QCOMPARE(child<QLineEdit>(z, "zhaoling")->text(), change);
            // confirm() returns true when the checkout went through.
            QVERIFY(z->confirm());
        });
        // Neither case asks anything. A refund paid out in full owes the customer nothing, so no
        // receivable is written.
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM ysfx")), 0);
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM xsglz WHERE shbj='已审核'")), 1);
    }

    // A line of quantity -1 raises the goods' stock at checkout.
    void returnLineRaisesStock()
    {
        TempDb db;
        seedShop(db.conn());
        MessageRecorder rec;
        Counter c;
        c.scan("6902");
        // Sets the single line of 6902 to quantity −1.
        ModalDriver drv("TFxgxsmx1", [](QWidget *d) {
            auto *e = child<QLineEdit>(d, "Edit3");
            e->setText(QStringLiteral("-1"));
            QTest::keyClick(e, Qt::Key_Return);
        });
        c.key(Qt::Key_F10);
        QVERIFY(drv.acted());
        checkout(c, [](TFzhaoling1 *z) { z->confirm(); });
        // Stock of 6902 goes from 10 to 11.
        QCOMPARE(decText(db.conn(), QStringLiteral("SELECT kcsl FROM sp WHERE txm='6902'")), QStringLiteral("11"));
        QCOMPARE(decText(db.conn(), QStringLiteral("SELECT kcje FROM sp WHERE txm='6902'")), QStringLiteral("11"));
        QCOMPARE(decText(db.conn(), QStringLiteral("SELECT sl FROM xsfx")), QStringLiteral("-1"));
        // The shop is owed nothing for a refund: no receivable from paying 0 against -2.
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM ysfx")), 0);
    }

    void printChoices_data()
    {
        // The value stored as the shop's print setting. The next columns give the radio button
        // expected checked and whether a receipt appears.
        QTest::addColumn<QString>("shopDefault");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<bool>("receipt");
        QTest::newRow("receipt") << "同时打印小票" << "RadioButton1" << true;
        QTest::newRow("slip prints nothing here") << "同时打印单据" << "RadioButton2" << false;
        QTest::newRow("nothing") << "不同时打印" << "RadioButton3" << false;
        // A setting the dialog does not know falls back to the receipt option.
        QTest::newRow("unknown keeps the receipt") << "随便" << "RadioButton1" << true;
    }
    void printChoices()
    {
        QFETCH(QString, shopDefault);
        QFETCH(QString, checked);
        QFETCH(bool, receipt);
        TempDb db;
        seedShop(db.conn());
        // Written before the counter exists, so the dialog opened below is created after the new
        // setting is stored.
        db.conn().exec(QStringLiteral("UPDATE danwei SET dy=?"), {{{}, shopDefault}});
        // Reopened after the UPDATE, before the counter is created.
        DM1->ATdanwei1->open();
        MessageRecorder rec;
        Counter c("0000"); // no card: no points lines
        c.scan("6902");
        bool isChecked = false;
        checkout(c, [&](TFzhaoling1 *z) {
            // Radio buttons are found by object name, which the data row gives as text.
            isChecked = child<QRadioButton>(z, checked.toLatin1())->isChecked();
            z->payInFull();
            z->confirm();
        });
        QVERIFY(isChecked);
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM xsglz")), 1);
        const QByteArray p = printed();
        QCOMPARE(!p.isEmpty(), receipt);
        if (receipt) {
            QStringDecoder dec("GB18030");
            const QString t = dec.decode(p);
            // The walk-in member is printed by code and name. A receipt for 0000 shows no points.
            QVERIFY(t.contains(QStringLiteral("会员卡号:0000 散客")));
            QVERIFY(!t.contains(QStringLiteral("积分")));
        }
    }

    // The sale is saved and posted first; the receipt follows the commit. A failed save prints
    // nothing; a printer that fails afterwards is offered again ("是" prints only, the posting
    // is neither undone nor repeated).
    void receiptFollowsTheSave_data()
    {
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<bool>("printerFails");
        // Stored as an int because the data table holds plain types.
        QTest::addColumn<int>("again"); // the answer to "print again?"
        QTest::addColumn<bool>("printed");
        QTest::newRow("save fails: no receipt") << true << false << int(msg::Answer::No) << false;
        QTest::newRow("printer fails, printed again") << false << true << int(msg::Answer::Yes) << true;
        QTest::newRow("printer fails, not again") << false << true << int(msg::Answer::No) << false;
    }
    void receiptFollowsTheSave()
    {
        QFETCH(bool, saveFails);
        QFETCH(bool, printerFails);
        QFETCH(int, again);
        QFETCH(bool, printed);
        TempDb db;
        seedShop(db.conn());
        MessageRecorder rec;
        // A printer that is missing until the operator has answered (switched on, paper in).
        const QString later = m_receipt.dir.filePath(QStringLiteral("later"));
        // Removes the folder, so opening the device file fails until the folder exists again.
        QDir(later).removeRecursively();
        const QString device = printerFails ? later + QStringLiteral("/receipt.txt") : m_receipt.path;
        qputenv("CS_RECEIPT_DEVICE", device.toLocal8Bit());
        int questions = 0;
        // Creates the folder only when the operator answers "是". The second print then finds a
        // device and the file gets the receipt.
        rec.onMessage = [&](const RecordedMessage &m) {
            if (!m.text.startsWith(QStringLiteral("小票打印失败："))) return;
            ++questions;
            if (msg::Answer(again) == msg::Answer::Yes) QDir().mkpath(later);
        };
        // Only the failing printer asks a question. A failed save answers nothing.
        if (printerFails) rec.answer(msg::Answer(again));
        Counter c;
        const QString dh = c.e("dh");
        c.scan("7001");
        // Makes the header insert fail, so the save as a whole fails before anything is printed.
        if (saveFails) db.conn().failNextStatementContaining(QStringLiteral("INSERT INTO xsglz"));
        bool closed = false;
        checkout(c, [&](TFzhaoling1 *z) {
            z->payInFull();
            // The dialog closes only when the save went through.
            closed = z->confirm() && !z->isVisible();
        });
        // Set back before checking, so later tests print to the usual file.
        qputenv("CS_RECEIPT_DEVICE", m_receipt.path.toLocal8Bit());
        QFile receipt(device);
        // Checks the device this test used. When the save fails, the folder was never created and
        // no file exists.
        QCOMPARE(receipt.exists() && receipt.size() > 0, printed);
        // Exactly one question after a failed print, never one after a failed save.
        QCOMPARE(questions, printerFails ? 1 : 0);
        QCOMPARE(closed, !saveFails);
        Connection &k = db.conn();
        const int posted = saveFails ? 0 : 1;
        QCOMPARE(count(k, QStringLiteral("SELECT count(*) FROM xsglz WHERE dh=? AND shbj='已审核'"), params(dh)), posted);
        QCOMPARE(count(k, QStringLiteral("SELECT count(*) FROM xsfx")), posted);
        QCOMPARE(decText(k, QStringLiteral("SELECT kcsl FROM sp WHERE txm='7001'")), saveFails ? QStringLiteral("10") : QStringLiteral("9"));
        // After a failed save the line stays on the counter for another try. After a posted sale
        // the counter is empty.
        QCOMPARE(c.lines(), saveFails ? 1 : 0);
    }

    // A payment beyond what may be typed (20 digits) is refused, never read as 0; nothing is posted.
    void paymentOutOfRange()
    {
        TempDb db;
        seedShop(db.conn());
        MessageRecorder rec;
        Counter c;
        c.scan("7001");
        bool open = false, focused = false;
        checkout(c, [&](TFzhaoling1 *z) {
            // The option that prints nothing, so only the payment check is in play.
            child<QRadioButton>(z, "RadioButton3")->setChecked(true);
            // Twenty digits are more than the box accepts as a number. The value is refused rather
            // than taken as 0, which would otherwise lead to a debt.
            pay(z, "12345678901234567890");
            open = z->isVisible();
            focused = z->focusWidget() == child<QLineEdit>(z, "zhifu");
        });
        QVERIFY(open);
        QVERIFY(focused);
        // The one message is the range error. No underpayment question follows, since no amount
        // was read.
        QCOMPARE(rec.texts(), QStringList({"数值超出范围！"}));
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM xsglz")), 0);
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM ysfx")), 0);
    }

    // An engine failure anywhere in the posting leaves nothing of it: no header, no details,
    // stock, receivable and member as they were, the lines still on the counter.
    void failureMidPostingLeavesNothing_data()
    {
        // The part of a statement whose next run fails. Each row breaks a different step of the
        // posting.
        QTest::addColumn<QString>("fragment");
        QTest::newRow("stock") << "UPDATE sp";
        QTest::newRow("receivable") << "INSERT INTO ysfx";
        QTest::newRow("member") << "UPDATE kh";
        QTest::newRow("lines saved") << "UPDATE xsglc";
    }
    void failureMidPostingLeavesNothing()
    {
        QFETCH(QString, fragment);
        TempDb db;
        seedShop(db.conn());
        MessageRecorder rec;
        // "否" turns the 10 paid into a debt, so the receivable insert runs and its row can break
        // the posting.
        rec.answer(msg::Answer::No); // the rest owed
        Counter c;
        const QString dh = c.e("dh");
        c.scan("7001");
        // Two lines, so a failure after the first stock update still has to be undone.
        c.scan("6901");
        db.conn().failNextStatementContaining(fragment);
        bool open = false;
        checkout(c, [&](TFzhaoling1 *z) {
            child<QRadioButton>(z, "RadioButton3")->setChecked(true);
            // The posting fails inside this Return, and the dialog stays open.
            pay(z, "10");
            open = z->isVisible();
        });
        QVERIFY(open);
        Connection &k = db.conn();
        QCOMPARE(count(k, QStringLiteral("SELECT count(*) FROM xsglz")), 0);
        QCOMPARE(count(k, QStringLiteral("SELECT count(*) FROM xsfx")), 0);
        QCOMPARE(count(k, QStringLiteral("SELECT count(*) FROM ysfx")), 0);
        QCOMPARE(decText(k, QStringLiteral("SELECT kcsl FROM sp WHERE txm='7001'")), QStringLiteral("10"));
        QCOMPARE(decText(k, QStringLiteral("SELECT kcsl FROM sp WHERE txm='6901'")), QStringLiteral("10"));
        // Spending is back at 1000: the member update, if it ran, is undone with the rest.
        QCOMPARE(decText(k, QStringLiteral("SELECT zxf FROM kh WHERE bm='0001'")), QStringLiteral("1000"));
        // Both lines are still marked unposted.
        QCOMPARE(count(k, QStringLiteral("SELECT count(*) FROM xsglc WHERE bj='dz'")), 2);
        // The slip keeps its number for the retry.
        QCOMPARE(c.e("dh"), dh);
        QCOMPARE(c.lines(), 2);
        // Once the engine answers again the same slip checks out whole.
        checkout(c, [&](TFzhaoling1 *z) {
            child<QRadioButton>(z, "RadioButton3")->setChecked(true);
            z->payInFull();
            z->confirm();
        });
        // failNextStatementContaining affected one statement only, so the same slip now posts both
        // details.
        QCOMPARE(count(k, QStringLiteral("SELECT count(*) FROM xsfx WHERE dh=?"), {{{}, dh}}), 2);
        QCOMPARE(decText(k, QStringLiteral("SELECT kcsl FROM sp WHERE txm='7001'")), QStringLiteral("9"));
    }

    // The database lost the slip's lines while the counter showed them (a restore from another
    // window): the checkout is refused and prints nothing; the counter shows what is stored.
    void linesGoneBeforeCheckout()
    {
        TempDb db;
        seedShop(db.conn());
        MessageRecorder rec;
        Counter c;
        c.scan("7001");
        c.scan("6902");
        QCOMPARE(c.lines(), 2);
        // Removes every stored line behind the counter's back. The counter still shows two.
        db.conn().exec(QStringLiteral("DELETE FROM xsglc"));
        checkout(c, [](TFzhaoling1 *z) {
            child<QRadioButton>(z, "RadioButton1")->setChecked(true);
            z->payInFull();
            z->confirm();
        });
        // The same refusal text the postings use when the stored lines differ from those shown.
        QCOMPARE(rec.lastText(), sales::linesChanged());
        QVERIFY(printed().isEmpty());
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM xsglz")), 0);
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM xsfx")), 0);
        // After the refusal the counter reloads from the database and shows no lines.
        QCOMPARE(c.lines(), 0);
    }

    // A held slip another till has in hand is not taken up: F5 says so and the counter keeps
    // its own slip.
    void heldSlipInAnotherHand()
    {
        TempDb db;
        seedShop(db.conn());
        MessageRecorder rec;
        Counter c;
        const QString dh = c.e("dh");
        c.scan("7001");
        // Holds the current slip, which is what makes it available for F5 to take up.
        c.key(Qt::Key_F8);
        // Marks the held slip as in the hand of till 二号机 directly through the postings, as another
        // till taking it up would.
        QVERIFY(sales::takeInHand(db.conn(), dh, QStringLiteral("二号机")));
        ModalDriver drv("TFxzxs1", [](QWidget *d) {
            // choose() picks the held slip in the list. The reject that follows closes the list if
            // it is still open.
            static_cast<TFxzxs1 *>(d)->choose();
            static_cast<QDialog *>(d)->reject();
        });
        c.key(Qt::Key_F5);
        QVERIFY(drv.acted());
        QCOMPARE(rec.lastText(), sales::inOtherHand());
        // The title is still the one for a new slip, not one for a taken-up slip.
        QCOMPARE(c.w->windowTitle(), QStringLiteral("新增销售出库单"));
        // The number on screen is not the held slip's number.
        QVERIFY(c.e("dh") != dh);
    }

    // A taken-up held slip checked out: its header is posted, not duplicated; lines deleted
    // while changing are not posted.
    void heldSlipCheckedOut()
    {
        TempDb db;
        seedShop(db.conn());
        MessageRecorder rec;
        Counter c;
        const QString dh = c.e("dh");
        c.scan("7001");
        c.scan("6902");
        c.key(Qt::Key_F8);
        // Takes up the slip that F8 has just held.
        ModalDriver drv("TFxzxs1", [](QWidget *d) { static_cast<TFxzxs1 *>(d)->choose(); });
        c.key(Qt::Key_F5);
        QVERIFY(drv.acted());
        // Row 1 is the 6902 line, which is deleted before checkout.
        c.linesDataset()->moveTo(1);
        c.key(Qt::Key_Delete);
        checkout(c, [](TFzhaoling1 *z) {
            z->payInFull();
            z->confirm();
        });
        Connection &k = db.conn();
        // One header. The posting updates the held slip's header instead of inserting another.
        QCOMPARE(count(k, QStringLiteral("SELECT count(*) FROM xsglz")), 1);
        QCOMPARE(text(k, QStringLiteral("SELECT shbj FROM xsglz WHERE dh=?"), {{{}, dh}}), QStringLiteral("已审核"));
        // The total 37.46 is that of 7001 alone, so the deleted 6902 line is left out.
        QCOMPARE(decText(k, QStringLiteral("SELECT hjje FROM xsglz")), QStringLiteral("37.46"));
        QCOMPARE(count(k, QStringLiteral("SELECT count(*) FROM xsfx")), 1);
        QCOMPARE(count(k, QStringLiteral("SELECT count(*) FROM xsglc")), 1);
        // The deleted line takes no stock: 6902 stays at 10.
        QCOMPARE(decText(k, QStringLiteral("SELECT kcsl FROM sp WHERE txm='6902'")), QStringLiteral("10"));
        // After the checkout the counter is back to a new slip.
        QCOMPARE(c.w->windowTitle(), QStringLiteral("新增销售出库单"));
    }

    // The day's last number checked out: the number stays, and a second slip under it is
    // refused instead of posting the first slip's lines again.
    void ceilingAtCheckout()
    {
        TempDb db;
        seedShop(db.conn());
        // A stored 9998 makes the counter's new number end in 9999, the last of the day.
        db.conn().exec(QStringLiteral("INSERT INTO xsglz (dh, kdrq, shbj) VALUES (?, ?, '未审核')"),
                       {{{}, QString(QStringLiteral("XS") + todayCompact() + QStringLiteral("9998"))}, {{}, today()}});
        MessageRecorder rec;
        Counter c;
        const QString last = c.e("dh");
        QVERIFY(last.endsWith(QStringLiteral("9999")));
        c.scan("7001");
        checkout(c, [](TFzhaoling1 *z) {
            z->payInFull();
            z->confirm();
        });
        // After the checkout there is no next number, so the counter reports the limit and keeps
        // 9999.
        QCOMPARE(rec.lastText(), QStringLiteral("每天录入不可超过9999单！"));
        QCOMPARE(c.e("dh"), last);
        // The second sale under the same 9999 needs its member set again.
        c.box("hybm")->setText(QStringLiteral("0001"));
        c.scan("7001");
        bool refused = false;
        checkout(c, [&](TFzhaoling1 *z) {
            z->payInFull();
            refused = !z->confirm();
        });
        // The second checkout is refused because 9999 is already stored, not posted again.
        QVERIFY(refused);
        QVERIFY(rec.lastText().contains(QStringLiteral("已存在")));
        // Still one detail, stock 9 and spending 1037.5, all from the first sale only.
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM xsfx")), 1);
        QCOMPARE(decText(db.conn(), QStringLiteral("SELECT kcsl FROM sp WHERE txm='7001'")), QStringLiteral("9"));
        QCOMPARE(decText(db.conn(), QStringLiteral("SELECT zxf FROM kh WHERE bm='0001'")), QStringLiteral("1037.5"));
    }

    // Goods deleted from the list meanwhile: created in "未知" with the sold quantity taken off.
    void goodsMissingAtPosting()
    {
        TempDb db;
        seedShop(db.conn());
        MessageRecorder rec;
        Counter c;
        c.scan("6901");
        // Removes the goods after scanning, so the posting finds no goods row for the line.
        db.conn().exec(QStringLiteral("DELETE FROM sp WHERE txm='6901'"));
        checkout(c, [](TFzhaoling1 *z) {
            z->payInFull();
            z->confirm();
        });
        QCOMPARE(text(db.conn(), QStringLiteral("SELECT lb FROM sp WHERE txm='6901'")), QStringLiteral("未知"));
        // Recreated from zero with the one unit sold taken off. The stock amount of −5 is that
        // unit at its cost of 5.
        QCOMPARE(decText(db.conn(), QStringLiteral("SELECT kcsl FROM sp WHERE txm='6901'")), QStringLiteral("-1"));
        QCOMPARE(decText(db.conn(), QStringLiteral("SELECT kcje FROM sp WHERE txm='6901'")), QStringLiteral("-5"));
    }
};

// A GUI main, since the counter and the dialogs are real widgets.
QTEST_MAIN(TstCheckout)
#include "tst_checkout.moc"
