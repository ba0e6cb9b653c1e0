// Finding members by the pinyin initials of their name, and goods at the counter by initials
// typed into the barcode box.
#include "masterscreens.h"
#include "salesfixture.h"
#include "tkh1.h"
#include <QTableView>

using namespace fx;

class TstSalesInitials : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        registerMasterScreens();
        registerSalesScreens();
    }

    void memberSearch_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        for (const char *screen : {"TFkh2", "TFcxkh1"}) {
            auto row = [&](const char *what) -> QTestData & {
                return QTest::addRow("%s %s", screen, what) << QString::fromLatin1(screen);
            };
            row("initials") << "zsf" << QStringList{"张三丰"};
            row("initials in capitals") << "ZX" << QStringList{"张小明"};
            row("first initial") << "z" << QStringList{"赵六", "张三丰", "张小明"};
            row("not from their start") << "sf" << QStringList{};
            row("Chinese") << "张" << QStringList{"张三丰", "张小明"};
        }
    }
    void memberSearch()
    {
        QFETCH(QString, screen);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        TempDb db;
        seedShop(db.conn());
        seed::member(db.conn(), QStringLiteral("0101"), QStringLiteral("张三丰"));
        seed::member(db.conn(), QStringLiteral("0102"), QStringLiteral("张小明"));
        MessageRecorder rec;
        std::unique_ptr<QWidget> w;
        if (screen == QStringLiteral("TFkh2")) w = std::make_unique<TFkh2>();
        else w = std::make_unique<TFcxkh1>();
        w->show();
        child<QLineEdit>(w.get(), "Edit2")->setText(text);
        if (auto *chooser = qobject_cast<Chooser *>(w.get())) QVERIFY(chooser->runQuery());
        else QVERIFY(static_cast<QueryDialog *>(w.get())->runQuery());
        QCOMPARE(column(DM1->AQkh1, QStringLiteral("mc")), found);
        QVERIFY(rec.messages.empty());
    }
};

QTEST_MAIN(TstSalesInitials)
#include "tst_salesinitials.moc"
