// Finding goods by the pinyin initials of their name in the goods query and both goods choosers:
// a text of Latin letters matches the initials anywhere as well as the name itself.
#include "masterscreens.h"
#include "testsupport.h"
#include "tsp1.h"
#include <QLineEdit>
#include <QTest>

class TstGoodsInitials : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerMasterScreens(); }

    void search_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        const QStringList cola{"可口可乐 330ml"};
        for (const char *screen : {"TFsp2", "TFsp3", "TFcxsp1"}) {
            auto row = [&](const char *what) -> QTestData & { return QTest::addRow("%s %s", screen, what) << QString::fromLatin1(screen); };
            row("initials") << "kkkl" << cola;
            row("initials in capitals") << "KKKL" << cola;
            row("initials with digits") << "nfsq550" << QStringList{"农夫山泉 550ml"};
            // Anywhere in the initials, as the name search finds text anywhere in the name.
            row("initials inside the name") << "kl" << QStringList{"可口可乐 330ml", "百事可乐"};
            row("initials and Chinese") << "kk可乐" << QStringList{"可口可乐 330ml"};
            // Latin letters still find the name that holds them.
            row("letters of the name") << "ml" << QStringList{"可口可乐 330ml", "农夫山泉 550ml"};
            row("letters in name and initials") << "kk" << QStringList{"可口可乐 330ml", "KK薯片"};
            // Chinese text searches the name as before.
            row("Chinese") << "可乐" << QStringList{"可口可乐 330ml", "百事可乐"};
            row("empty lists all") << "" << QStringList{"可口可乐 330ml", "农夫山泉 550ml", "百事可乐", "KK薯片"};
        }
    }
    void search()
    {
        QFETCH(QString, screen);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        TempDb db;
        for (const char *name : {"可口可乐 330ml", "农夫山泉 550ml", "百事可乐", "KK薯片"})
            seed::goods(db.conn(), QStringLiteral("无"), QString::fromUtf8(name), QStringLiteral("瓶"), "3");
        MessageRecorder rec;
        if (screen == QStringLiteral("TFcxsp1")) {
            TFcxsp1 query;
            query.show();
            child<QLineEdit>(&query, "Edit2")->setText(text);
            QVERIFY(query.runQuery());
        } else {
            std::unique_ptr<Chooser> chooser;
            if (screen == QStringLiteral("TFsp2")) chooser = std::make_unique<TFsp2>();
            else chooser = std::make_unique<TFsp3>();
            chooser->show();
            child<QLineEdit>(chooser.get(), "Edit2")->setText(text);
            QVERIFY(chooser->runQuery());
        }
        QCOMPARE(column(DM1->AQsp1, QStringLiteral("ppgg")), found);
        QVERIFY(rec.messages.empty());
    }
};

QTEST_MAIN(TstGoodsInitials)
#include "tst_goodsinitials.moc"
