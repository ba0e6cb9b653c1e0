// Numbers beyond what a person may type, outside the counter: the goods dialog refuses a price,
// a stock or a unit cost out of range, and a stock value (stock times unit cost) that would not
// fit, before anything is written.
#include "testsupport.h"
#include "tsp1.h"
#include <QApplication>
#include <QLineEdit>
#include <QTest>

class TstEntryRanges : public QObject {
    Q_OBJECT

    static QLineEdit *box(QWidget *d, const char *name) { return child<QLineEdit>(d, name); }

private Q_SLOTS:
    void goodsDialogRefusesOutOfRange_data()
    {
        QTest::addColumn<QString>("stock");   // 库存数量
        QTest::addColumn<QString>("cost");    // 库存单价
        QTest::addColumn<QString>("price");   // 销售单价
        QTest::addColumn<QString>("focused"); // the box refused, empty when saved
        QTest::addColumn<QString>("kcje");
        QTest::newRow("stock times cost past the range") << "99999999" << "99999999" << "1" << "Edit9" << "";
        QTest::newRow("scanned code as stock") << "6901234567890" << "1" << "1" << "Edit9" << "";
        QTest::newRow("fraction pushing a price past 64 bits") << "1" << "1" << "922337203685477.99" << "Edit6" << "";
        QTest::newRow("large but within") << "99999999" << "9000000" << "1" << "" << "899999991000000";
    }
    void goodsDialogRefusesOutOfRange()
    {
        QFETCH(QString, stock);
        QFETCH(QString, cost);
        QFETCH(QString, price);
        QFETCH(QString, focused);
        QFETCH(QString, kcje);
        TempDb db;
        MessageRecorder rec;
        TFtjsp1 d;
        d.startAdd();
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        box(&d, "Edit1")->setText(QStringLiteral("饮料"));
        box(&d, "Edit2")->setText(QStringLiteral("可乐"));
        box(&d, "Edit4")->setText(QStringLiteral("瓶"));
        box(&d, "Edit6")->setText(price);
        box(&d, "Edit9")->setText(stock);
        box(&d, "Edit10")->setText(cost);
        QCOMPARE(d.save(), focused.isEmpty());
        if (focused.isEmpty()) {
            QCOMPARE(rec.texts(), QStringList());
            QCOMPARE(decText(db.conn(), QStringLiteral("SELECT kcje FROM sp")), kcje);
            return;
        }
        QCOMPARE(rec.texts(), QStringList({"数值超出范围！"}));
        QCOMPARE(QApplication::focusWidget(), box(&d, focused.toLatin1().constData()));
        QCOMPARE(tableRows(db.conn(), QStringLiteral("sp")), 0);
    }
};

QTEST_MAIN(TstEntryRanges)
#include "tst_entryranges.moc"
