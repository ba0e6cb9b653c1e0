// The search boxes' filter over a database: typed pinyin initials against names read in several
// ways, anywhere in the name, beside Chinese text; and typed text matched literally and trimmed.
#include "dataset.h"
#include "dbtestsupport.h"
#include "sqlfilter.h"
#include <QTest>

class TstNameSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDb> m_db;

    QStringList found(const Filter &f)
    {
        Dataset ds(m_db->conn(), QStringLiteral("AQtest"), QStringLiteral("sp"), QStringLiteral("select ppgg from sp"));
        ds.clearSql();
        ds.addSql(QStringLiteral("select ppgg from sp"));
        f.addTo(ds);
        ds.addSql(QStringLiteral("order by id"));
        ds.open();
        return column(&ds, QStringLiteral("ppgg"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TempDb>();
        for (const char *name : {"长城干红 750ml", "曾银行", "可口可乐 330ml", "百事可乐", "农夫山泉 550ml", "KK薯片",
                                 "银行卡套", "a_b 毛巾", "axb 毛巾", "100%1纯牛奶", "两端空格", "反斜杠\\毛巾"})
            seed::goods(m_db->conn(), QStringLiteral("无"), QString::fromUtf8(name), QStringLiteral("个"), "1");
    }
    void cleanupTestCase() { m_db.reset(); }

    // Typed into a name box that also takes initials (goods, members, gifts).
    void initials_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        const QStringList greatWall{"长城干红 750ml"}, bank{"曾银行"};
        // 长 read chang or zhang, 曾 zeng or ceng, 行 hang or xing: any combination.
        QTest::newRow("长 as chang") << "ccgh" << greatWall;
        QTest::newRow("长 as zhang") << "zcgh" << greatWall;
        QTest::newRow("in capitals") << "CCGH" << greatWall;
        QTest::newRow("曾 zeng, 行 hang") << "zyh" << bank;
        QTest::newRow("曾 ceng, 行 hang") << "cyh" << bank;
        QTest::newRow("曾 ceng, 行 xing") << "cyx" << bank;
        // Anywhere in the name, as the name search does.
        QTest::newRow("inside the name") << "yh" << QStringList{"曾银行", "银行卡套"};
        QTest::newRow("end of the name") << "kl" << QStringList{"可口可乐 330ml", "百事可乐"};
        QTest::newRow("initials with digits") << "nfsq550" << QStringList{"农夫山泉 550ml"};
        QTest::newRow("initials or the name's letters") << "kk" << QStringList{"可口可乐 330ml", "KK薯片"};
        QTest::newRow("letters of the name") << "ml" << QStringList{"长城干红 750ml", "可口可乐 330ml", "农夫山泉 550ml"};
        // Mixed: each part in the initials or the name, Chinese in the name.
        QTest::newRow("initials and Chinese") << "kk可乐" << QStringList{"可口可乐 330ml"};
        QTest::newRow("Chinese and letters") << "可乐 330ml" << QStringList{"可口可乐 330ml"};
        QTest::newRow("two parts of initials") << "sq 550" << QStringList{"农夫山泉 550ml"};
        QTest::newRow("Chinese") << "可乐" << QStringList{"可口可乐 330ml", "百事可乐"};
        QTest::newRow("matching nothing") << "qqq" << QStringList{};
        QTest::newRow("initials, Chinese elsewhere") << "kk银行" << QStringList{};
    }
    void initials()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        Filter f;
        f.likeOrInitials(QStringLiteral("ppgg"), QStringLiteral("pym"), typed);
        QCOMPARE(this->found(f), found);
    }

    // Every search box matches what was typed as it stands: % and _ are no wildcards, the escape
    // character is itself; blanks around it are dropped as they are from what is stored.
    void literal_data()
    {
        QTest::addColumn<bool>("withInitials"); // a name box that also takes initials, or a plain one
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        for (const bool initials : {false, true}) {
            auto row = [&](const char *what) -> QTestData & {
                return QTest::addRow("%s, %s", initials ? "name box" : "plain box", what) << initials;
            };
            row("underscore") << "_" << QStringList{"a_b 毛巾"};
            row("underscore between letters") << "a_b" << QStringList{"a_b 毛巾"};
            row("percent") << "%" << QStringList{"100%1纯牛奶"};
            row("percent and digit") << "%1" << QStringList{"100%1纯牛奶"};
            row("backslash") << "\\" << QStringList{"反斜杠\\毛巾"};
            row("escaped-looking percent") << "\\%" << QStringList{};
            row("blanks around") << "  两端空格  " << QStringList{"两端空格"};
            row("full-width blanks around") << "\u3000两端空格\u3000" << QStringList{"两端空格"};
        }
    }
    void literal()
    {
        QFETCH(bool, withInitials);
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        Filter f;
        if (withInitials) f.likeOrInitials(QStringLiteral("ppgg"), QStringLiteral("pym"), typed);
        else f.like(QStringLiteral("ppgg"), typed);
        QCOMPARE(this->found(f), found);
    }
};

QTEST_MAIN(TstNameSearch)
#include "tst_namesearch.moc"
