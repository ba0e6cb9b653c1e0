// Rows imported from a spreadsheet get the pinyin initials of their name like rows added by hand.
#include "dataimport.h"
#include "dbtestsupport.h"
#include <QFile>
#include <QTest>

class TestImportInitials : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives a table code, a CSV whose first line names its columns, and the space-joined
    // initials expected for the rows the import adds: 张三丰 gives zsf, while Latin letters and
    // digits such as 330ml stay as they are.
    void importedRowsHaveTheirInitials_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("initials"); // of the imported rows, in file order
        QTest::newRow("goods") << "sp"
                               << QByteArray("条码,类别,品名规格型号,单位,采购单价,销售单价,库存数量,库存单价,库存金额,数量提成,金额提成,积分基数,商品描述,备注,打折标记\n"
                                             "6901,饮料,可口可乐 330ml,听,2,3,,,,,,,,,\n6902,饮料,农夫山泉 550ml,瓶,1,2,,,,,,,,,\n")
                               << "kkkl330ml kkky330ml nfsq550ml"; // 乐 also read yue
        QTest::newRow("members") << "kh"
                                 << QByteArray("会员卡号,会员姓名,性别,会员等级,会员折扣,总积分,总消费,证件编码,邮政编码,出生日期,联系方式,联系地址,备注,开卡日期,可用标记\n"
                                               "0101,张三丰,男,金卡,1,0,0,,,,,,,,可用\n")
                                 << "zsf";
        QTest::newRow("gifts") << "zp"
                               << QByteArray("条码,品名规格型号,单位,库存数量,库存单价,库存金额,所需积分\n无,保温杯 500ml,个,10,20,200,100\n")
                               << "bwb500ml";
    }
    void importedRowsHaveTheirInitials()
    {
        QFETCH(QString, code);
        QFETCH(QByteArray, csv);
        QFETCH(QString, initials);
        TempDb db;
        Connection &c = db.conn();
        const QString path = db.dir() + QStringLiteral("/in.csv");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(csv);
        f.close();
        // Rows the table already holds before the import are counted, so only the imported rows
        // are compared.
        const int before = tableRows(c, code);
        const auto r = dataimport::importFile(c, code, path);
        QVERIFY2(r.ok, qPrintable(r.error));
        QStringList got;
        Statement st = c.prepare(QStringLiteral("SELECT pym FROM ") + code + QStringLiteral(" ORDER BY id"));
        // Rows are read in id order, counted from zero; the first `before` of them are the rows
        // that were already there and are skipped.
        for (int row = 0; st.step(); ++row)
            if (row >= before) got << st.text(0);
        // Joining with single spaces lets one comparison check both the values and their order.
        QCOMPARE(got.join(u' '), initials);
    }
};

// Runs the tests with a core application only, with no GUI.
QTEST_GUILESS_MAIN(TestImportInitials)
#include "tst_importinitials.moc"
