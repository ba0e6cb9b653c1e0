// The shop information dialog.
#include "tdanwei1.h"
#include "startup.h"
#include "tmain1.h"
#include "testsupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include "receipt.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// Builds the object name from n, so edit(d, 3) looks up the child "Edit3". The qPrintable buffer
// only lives until the end of the full expression, which covers the whole child<> call.
QLineEdit *edit(QWidget *d, int n) { return child<QLineEdit>(d, qPrintable(QStringLiteral("Edit%1").arg(n))); }
// Reads one column of the lowest-id danwei row as text. The column name is pasted into the SQL
// because a column name cannot be a bound parameter, so every caller passes a literal name.
QString stored(Connection &c, const char *column)
{
    return c.scalar(QStringLiteral("select ") + QLatin1String(column) + QStringLiteral(" from danwei order by id limit 1")).toString();
}
}

// Each private slot is run as one test by QTEST_MAIN. A slot ending in _data supplies the rows for
// the slot of the same name. Every test builds its own TempDb, so nothing saved in one test is
// seen by the next.
class TstDanwei : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A picture of the dialog, for looking at (set CS_SCREENSHOTS to a folder).
    void screenshot()
    {
        const QString dir = qEnvironmentVariable("CS_SCREENSHOTS");
        // The test is skipped unless a folder is given, so ordinary runs write no files.
        if (dir.isEmpty()) QSKIP("CS_SCREENSHOTS not set");
        TempDb db;
        TFdanwei1 d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // After the window is exposed, a short wait lets pending paints finish so the grab holds
        // the drawn widgets.
        QTest::qWait(200);
        QVERIFY(d.grab().save(dir + QStringLiteral("/shop-information.png")));
    }

    // Each row fills the three required boxes and names the one message expected and the widget
    // that must then have focus. Two spaces in the shop name still count as empty. "first failure
    // only" leaves all three empty yet expects only the shop-name message, so the checks stop at
    // the first failing box in the order Edit1, Edit2, ComboBox1.
    void requiredBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("print");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::newRow("shop name") << "  " << "抬头" << "不同时打印" << "店铺名称不可为空！" << "Edit1";
        QTest::newRow("print header") << "小店" << "" << "不同时打印" << "打印抬头不可为空！" << "Edit2";
        QTest::newRow("print choice") << "小店" << "抬头" << " " << "销售打印设置不可为空！" << "ComboBox1";
        QTest::newRow("first failure only") << "" << "" << "" << "店铺名称不可为空！" << "Edit1";
    }
    void requiredBoxes()
    {
        QFETCH(QString, name);
        QFETCH(QString, header);
        QFETCH(QString, print);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        TempDb db;
        // Taken before the click so the test can show afterwards that a refused save left mczc as
        // it was.
        const QString before = stored(db.conn(), "mczc");
        MessageRecorder rec;
        TFdanwei1 d;
        d.show();
        // Makes the dialog the active window so QApplication::focusWidget reports the box the
        // dialog moves focus to.
        QApplication::setActiveWindow(&d);
        edit(&d, 1)->setText(name);
        edit(&d, 2)->setText(header);
        // A marker in an optional box. It must not reach lxr, which shows that a refused save
        // writes no column at all, not just the failing one.
        edit(&d, 3)->setText(QStringLiteral("不该写入"));
        // setEditText can put in text that matches no item, such as a single space, which the
        // dialog must treat as empty.
        child<QComboBox>(&d, "ComboBox1")->setEditText(print);
        child<QPushButton>(&d, "BitBtn1")->click();
        QCOMPARE(rec.texts(), QStringList{message});
        QCOMPARE(rec.messages[0].title, QStringLiteral("提示"));
        QCOMPARE(rec.messages[0].kind, msg::Kind::Information);
        // An editable combo hands its focus to its inner line edit, so for ComboBox1 either widget
        // counts as focused.
        QCOMPARE(QApplication::focusWidget() == d.findChild<QWidget *>(focused)
                     || (QApplication::focusWidget() == child<QComboBox>(&d, "ComboBox1")->lineEdit() && focused == QStringLiteral("ComboBox1")),
                 true);
        QVERIFY(d.isVisible());
        QCOMPARE(stored(db.conn(), "mczc"), before);
        QVERIFY(stored(db.conn(), "lxr") != QStringLiteral("不该写入"));
    }

    void savesEveryColumnAsTyped()
    {
        TempDb db;
        MessageRecorder rec;
        TFdanwei1 d;
        QCOMPARE(d.windowTitle(), QStringLiteral("填写店铺信息"));
        QCOMPARE(d.size(), QSize(552, 463)); // with the receipt printer group
        d.show();
        // Slot 0 is nullptr so that columns[i] belongs to Edit i. The order is not sorted: Edit10
        // is saved to dybz3 and Edit11 to dybz2.
        const char *columns[] = {nullptr, "mczc", "mcdy", "lxr", "dh", "cz", "dz", "bz1", "bz2", "dybz1", "dybz3", "dybz2", "dybz4"};
        for (int i = 1; i <= 12; ++i) edit(&d, i)->setText(QStringLiteral(" 值%1 ").arg(i));
        // An apostrophe in lxr checks that quotes in typed text reach the row unchanged.
        edit(&d, 4)->setText(QStringLiteral("O'Brien's 店"));
        child<QComboBox>(&d, "ComboBox1")->setCurrentIndex(2);
        // Enter in the print choice presses "保存".
        auto *combo = child<QComboBox>(&d, "ComboBox1");
        combo->setFocus();
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QVERIFY(rec.messages.empty());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        for (int i = 1; i <= 12; ++i)
            QCOMPARE(stored(db.conn(), columns[i]), i == 4 ? QStringLiteral("O'Brien's 店") : QStringLiteral(" 值%1 ").arg(i));
        QCOMPARE(stored(db.conn(), "dy"), QStringLiteral("同时打印单据"));
        // Still one row, so saving updates the existing row instead of adding a second one.
        QCOMPARE(db.conn().scalar(QStringLiteral("select count(*) from danwei")).toInt(), 1);
    }

    void showsStoredValuesAfterTheConnectionWasClosed()
    {
        TempDb db;
        // mczc gets blanks around it, which the dialog must show untouched, and dybz2 gets a value
        // that must land only in Edit11.
        db.conn().exec(QStringLiteral("update danwei set mczc=?, dybz2=?, dy=?"),
                       {{{}, QStringLiteral("  街角小店 ")}, {{}, QStringLiteral("谢谢惠顾")}, {{}, QStringLiteral("同时打印小票")}});
        // A backup closes the connection and every dataset with it.
        DM1->ADOC1.close();
        QVERIFY(!DM1->ATdanwei1->isOpen());
        // Opening the dialog must bring the shop data back even though the dataset is closed.
        TFdanwei1 d;
        d.show();
        QCOMPARE(edit(&d, 1)->text(), QStringLiteral("  街角小店 "));
        QCOMPARE(edit(&d, 11)->text(), QStringLiteral("谢谢惠顾")); // lower slip footer
        QCOMPARE(edit(&d, 12)->text(), stored(db.conn(), "dybz4"));
        // Edit12 shows dybz4 and not the dybz2 text, so the two footers are not swapped.
        QVERIFY(edit(&d, 12)->text() != QStringLiteral("谢谢惠顾"));
        QCOMPARE(child<QComboBox>(&d, "ComboBox1")->currentText(), QStringLiteral("同时打印小票"));
        QCOMPARE(d.focusWidget(), edit(&d, 1));
        // Tab order: 备注2, slip footers upper then lower, receipt footers upper then lower, print choice.
        QCOMPARE(edit(&d, 8)->nextInFocusChain(), edit(&d, 9));
        QCOMPARE(edit(&d, 9)->nextInFocusChain(), edit(&d, 11));
        QCOMPARE(edit(&d, 11)->nextInFocusChain(), edit(&d, 10));
        QCOMPARE(edit(&d, 10)->nextInFocusChain(), edit(&d, 12));
        // Esc closes without saving.
        edit(&d, 1)->setText(QStringLiteral("改了"));
        QTest::keyClick(edit(&d, 1), Qt::Key_Escape);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(stored(db.conn(), "mczc"), QStringLiteral("  街角小店 "));
    }

    void savingIntoAnEmptyTableCreatesTheRow()
    {
        TempDb db;
        db.conn().exec(QStringLiteral("delete from danwei"));
        // The dataset is closed so the dialog reads the now-empty table rather than an earlier
        // open dataset.
        DM1->ATdanwei1->close();
        TFdanwei1 d;
        d.show();
        QVERIFY(edit(&d, 1)->text().isEmpty());
        edit(&d, 1)->setText(QStringLiteral("新店"));
        edit(&d, 2)->setText(QStringLiteral("新店抬头"));
        child<QComboBox>(&d, "ComboBox1")->setCurrentIndex(0);
        // Saving into the empty table must insert the single row. Item 0 of the combo is stored as
        // "不同时打印".
        QVERIFY(d.save());
        QCOMPARE(db.conn().scalar(QStringLiteral("select count(*) from danwei")).toInt(), 1);
        QCOMPARE(stored(db.conn(), "mcdy"), QStringLiteral("新店抬头"));
        QCOMPARE(stored(db.conn(), "dy"), QStringLiteral("不同时打印"));
    }

    // A database whose shop information row is gone still starts: the main window and the
    // dialog show empty fields, no error before the login.
    void startWithoutShopRow()
    {
        TempDb db;
        db.conn().exec(QStringLiteral("delete from danwei"));
        MessageRecorder rec;
        // A separate data module is opened on the same file and owned by unique_ptr. It must open
        // even when the danwei row is missing.
        std::unique_ptr<TDM1> dm(app::openDataModule(db.path()));
        QVERIFY(dm);
        // With no row, shopText returns an empty QString rather than failing.
        QCOMPARE(dm->shopText(QStringLiteral("mczc")), QString());
        {
            TFmain1 main;
            // The unit name between the brackets is empty when there is no row.
            QVERIFY2(main.windowTitle().endsWith(QStringLiteral("［使用单位：］")), qPrintable(main.windowTitle()));
            TFdanwei1 d;
            QVERIFY(edit(&d, 1)->text().isEmpty());
        }
        QCOMPARE(rec.texts(), QStringList{});
    }

    void receiptPrinterSettings()
    {
        TempDb db;
        MessageRecorder rec;
        QTemporaryDir out;
        // The device path points at an ordinary file in a temporary folder, so the test page can
        // be read back.
        const QString device = out.filePath(QStringLiteral("lp0"));
        qunsetenv("CS_RECEIPT_DEVICE");
        {
            TFdanwei1 d;
            // The defaults are 58 mm at 32 columns with both check boxes ticked.
            QCOMPARE(child<QComboBox>(&d, "xpkd")->currentText(), QStringLiteral("58毫米（32列）"));
            QVERIFY(child<QCheckBox>(&d, "xpqz")->isChecked() && child<QCheckBox>(&d, "xpqx")->isChecked());
            child<QComboBox>(&d, "xpkd")->setCurrentIndex(1);
            child<QLineEdit>(&d, "xpsb")->setText(QStringLiteral(" ") + device);
            child<QCheckBox>(&d, "xpqz")->setChecked(false);
            // The test page goes where the boxes say, before anything is saved.
            QVERIFY(d.testPrint());
            QFile f(device);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The bytes written must equal a test page built from the trimmed print header, 48
            // columns and the two box states in the order xpqz, xpqx.
            QCOMPARE(f.readAll(), receipt::testPage(edit(&d, 2)->text().trimmed(), 48, {false, true}));
            QVERIFY(rec.lastText().startsWith(QStringLiteral("测试页已发送到 ")));
            QVERIFY(d.save());
        }
        // Check boxes are stored as "是" for ticked and "否" for unticked.
        QCOMPARE(stored(db.conn(), "xpkd"), QStringLiteral("80"));
        QCOMPARE(stored(db.conn(), "xpsb"), device);
        QCOMPARE(stored(db.conn(), "xpqz"), QStringLiteral("否"));
        QCOMPARE(stored(db.conn(), "xpqx"), QStringLiteral("是"));
        // A new dialog reads the saved settings back into the boxes.
        TFdanwei1 again;
        QCOMPARE(child<QComboBox>(&again, "xpkd")->currentIndex(), 1);
        QVERIFY(!child<QCheckBox>(&again, "xpqz")->isChecked());
        // A printer that cannot be reached says why.
        child<QLineEdit>(&again, "xpsb")->setText(QStringLiteral("/nonexistent-folder/lp0"));
        // A device in a folder that does not exist makes testPrint return false. The message then
        // starts with the failure text followed by the path.
        QVERIFY(!again.testPrint());
        QVERIFY(rec.lastText().startsWith(QStringLiteral("小票打印失败：/nonexistent-folder/lp0")));
    }
};

QTEST_MAIN(TstDanwei)
#include "tst_danwei.moc"
