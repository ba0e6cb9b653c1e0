// Finding members by the pinyin initials of their name, and goods at the counter by initials
// typed into the barcode box.
#include "masterscreens.h"
#include "salesfixture.h"
#include "tkh1.h"
#include "tsp1.h"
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
            row("inside the initials") << "sf" << QStringList{"张三丰"};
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

    // Letters typed into the counter's barcode box and Enter, where no goods has that barcode:
    // the goods chooser opens filtered by those initials (anywhere in the name, or beside Chinese
    // text) and Enter in it adds the article; letters that find nothing say so, and stay in the
    // barcode box to be typed again.
    void counterOpensTheChooserByInitials_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed"); // the chooser's rows; none: no chooser opens
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("line");       // the line the counter then holds
        QTest::newRow("initials") << "kkkl" << QStringList{"可口可乐 330ml"} << QStringList{} << "可口可乐 330ml";
        QTest::newRow("initials in capitals") << "KKKL" << QStringList{"可口可乐 330ml"} << QStringList{} << "可口可乐 330ml";
        QTest::newRow("initials inside the name") << "kl" << QStringList{"可乐 500ml", "可口可乐 330ml"} << QStringList{}
                                                  << "可乐 500ml";
        QTest::newRow("initials and Chinese") << "kk可乐" << QStringList{"可口可乐 330ml"} << QStringList{} << "可口可乐 330ml";
        QTest::newRow("initials finding nothing") << "qqq" << QStringList{} << QStringList{"没有找到符合条件的商品！"} << "";
        QTest::newRow("a barcode of the shop") << "6901" << QStringList{} << QStringList{} << "可乐 500ml";
        QTest::newRow("an unknown barcode") << "6999" << QStringList{} << QStringList{"商品不可为空！"} << "";
    }
    void counterOpensTheChooserByInitials()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, messages);
        QFETCH(QString, line);
        TempDb db;
        seedShop(db.conn());
        seed::goods(db.conn(), QStringLiteral("6911"), QStringLiteral("可口可乐 330ml"), QStringLiteral("听"), "3");
        TestFrame frame;
        MessageRecorder rec;
        Counter c;
        c.scan(typed.toUtf8().constData());
        auto *chooser = c.w->findChild<TFsp3 *>();
        QCOMPARE(chooser && chooser->isVisible(), !listed.isEmpty());
        if (!listed.isEmpty()) {
            QCOMPARE(child<QLineEdit>(chooser, "Edit2")->text(), typed);
            QCOMPARE(column(DM1->AQsp1, QStringLiteral("ppgg")), listed);
            QVERIFY(c.e("txm").isEmpty());
            QCOMPARE(c.lines(), 0);
            QTest::keyClick(chooser->grid(), Qt::Key_Return);
        }
        QCOMPARE(rec.texts(), messages);
        if (!messages.isEmpty()) QCOMPARE(c.e("txm"), typed); // left to be typed again
        QCOMPARE(c.lines(), line.isEmpty() ? 0 : 1);
        if (!line.isEmpty()) QCOMPARE(c.line(0, "ppgg"), line);
    }

    // Without a member the counter refuses as it does for the goods chooser, and opens nothing.
    void counterChecksTheMemberFirst()
    {
        TempDb db;
        seedShop(db.conn());
        TestFrame frame;
        MessageRecorder rec;
        Counter c(nullptr);
        c.scan("kl");
        QVERIFY(!c.w->findChild<TFsp3 *>());
        QVERIFY(rec.texts().contains(QStringLiteral("会员不可为空！")));
    }

    // Pictures for looking at (set CS_SCREENSHOTS to a folder): the chooser the counter opened.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("CS_SCREENSHOTS");
        if (dir.isEmpty()) QSKIP("CS_SCREENSHOTS not set");
        TempDb db;
        seedShop(db.conn());
        for (const char *name : {"可口可乐 330ml", "可口可乐 2L", "康康奶茶", "百事可乐"})
            seed::goods(db.conn(), QStringLiteral("无"), QString::fromUtf8(name), QStringLiteral("瓶"), "3");
        TestFrame frame;
        MessageRecorder rec;
        Counter c;
        c.scan("kkkl");
        auto *chooser = c.w->findChild<TFsp3 *>();
        QVERIFY(chooser);
        QTest::qWait(200);
        QVERIFY(chooser->grab().save(dir + QStringLiteral("/counter-initials-chooser.png")));
    }
};

QTEST_MAIN(TstSalesInitials)
#include "tst_salesinitials.moc"
