// Finding gifts by the pinyin initials of their name in the gift chooser and the gift query.
#include "pointsscreens.h"
#include "testsupport.h"
#include "tzp1.h"
#include <QLineEdit>
#include <QTest>

class TstGiftInitials : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerPointsScreens(); }

    void search_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // Each of the four rows below is added once per screen, so TFzp2 and TFcxzp1 are checked
        // against the same text and the same expected names; the screen in the row name keeps the
        // two sets apart.
        for (const char *screen : {"TFzp2", "TFcxzp1"}) {
            auto row = [&](const char *what) -> QTestData & {
                // Starts a row named "<screen> <what>" with the screen column already filled, so
                // each caller appends only the text and the expected names.
                return QTest::addRow("%s %s", screen, what) << QString::fromLatin1(screen);
            };
            row("initials") << "bwb" << QStringList{"保温杯 500ml"};
            row("initials in capitals") << "BWB5" << QStringList{"保温杯 500ml"};
            row("inside the initials") << "wb" << QStringList{"保温杯 500ml"};
            // "杯" is in two of the three names, and both are expected in that order.
            row("Chinese") << "杯" << QStringList{"保温杯 500ml", "玻璃杯"};
        }
    }
    void search()
    {
        QFETCH(QString, screen);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        TempDb db;
        // The three gifts share the barcode 无, so only the name can tell them apart.
        for (const char *name : {"保温杯 500ml", "玻璃杯", "雨伞"})
            db.conn().exec(QStringLiteral("INSERT INTO zp (txm, ppgg, dw, sl, jg, je, jfjs) VALUES ('无', ?, '个', 10000, 0, 0, 0)"),
                           params(QString::fromUtf8(name)));
        MessageRecorder rec;
        std::unique_ptr<QWidget> w;
        if (screen == QStringLiteral("TFzp2")) w = std::make_unique<TFzp2>();
        else w = std::make_unique<TFcxzp1>();
        w->show();
        child<QLineEdit>(w.get(), "Edit2")->setText(text);
        // TFzp2 runs its query as a Chooser and TFcxzp1 as a QueryDialog; either way the rows are
        // read back from DM1->AQzp1.
        if (auto *chooser = qobject_cast<Chooser *>(w.get())) QVERIFY(chooser->runQuery());
        else QVERIFY(static_cast<QueryDialog *>(w.get())->runQuery());
        QCOMPARE(column(DM1->AQzp1, QStringLiteral("ppgg")), found);
        // No message box may appear, whether or not anything is found.
        QVERIFY(rec.messages.empty());
    }
};

QTEST_MAIN(TstGiftInitials)
#include "tst_giftinitials.moc"
