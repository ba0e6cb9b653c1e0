// Pinyin initials of goods, member and gift names, and which search texts are taken as initials.
#include "pinyin.h"
#include <QSet>
#include <QTest>

class TstPinyin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("plain name") << "农夫山泉" << "nfsq";
        QTest::newRow("name with size") << "农夫山泉 550ml" << "nfsq550ml";
        QTest::newRow("words, spaces and weight") << "康师傅 红烧牛肉面 120g" << "ksfhsnrm120g";
        QTest::newRow("Latin upper case lowered") << "TCL 彩电 LED42" << "tclcdled42";
        QTest::newRow("signs dropped") << "雪碧（柠檬味）-2L*6瓶" << "xbnmw2l6p";
        QTest::newRow("full-width letters and digits") << "ＡＤ钙奶２２０ｍｌ" << "adgn220ml";
        QTest::newRow("only digits") << "12345" << "12345";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("only signs") << " ／-（）" << "";
        // A character read in several common ways gives a code for each reading, the
        // transliteration's (read in context) first.
        QTest::newRow("several readings") << "可口可乐" << "kkkl kkky";
        QTest::newRow("read in context first") << "重庆小面" << "cqxm zqxm";
        QTest::newRow("长 read zhang in context") << "长城干红" << "zcgh ccgh";
        QTest::newRow("two such characters") << "曾银行" << "cyx cyh zyx zyh";
        QTest::newRow("three readings") << "单位" << "dw sw cw";
        QTest::newRow("readings of one letter") << "都市" << "ds";
        QTest::newRow("member name") << "张三" << "zs";
        QTest::newRow("character beyond the basic plane") << "𠀀" << "h";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QCOMPARE(pinyin::initials(name), code);
    }

    // A name of many characters read in several ways keeps a bounded number of codes: the first
    // such characters keep all their readings, the later ones the transliteration's.
    void codesBounded()
    {
        const QString name = QStringLiteral("长乐会行长乐会行 500ml");
        const QStringList codes = pinyin::codes(name);
        QCOMPARE(codes.size(), pinyin::MaxCodes);
        QCOMPARE(codes.first(), pinyin::codes(name).first());
        QCOMPARE(QSet<QString>(codes.cbegin(), codes.cend()).size(), codes.size());
        for (const QString &c : codes) {
            QCOMPARE(c.size(), 13);
            QVERIFY2(c.endsWith(codes.first().mid(4)), qPrintable(c)); // the second 长乐会行 and 500ml as read
        }
        QVERIFY(codes.contains(QStringLiteral("cyhh") + codes.first().mid(4)));
    }

    void searchText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("initials");
        QTest::newRow("letters") << "kkkl" << true;
        QTest::newRow("upper case") << "KKKL" << true;
        QTest::newRow("letters and digits") << "nfsq550" << true;
        QTest::newRow("digits only") << "550" << false;
        QTest::newRow("Chinese") << "可乐" << false;
        QTest::newRow("mixed") << "k可" << false;
        QTest::newRow("with a space") << "kk kl" << false;
        QTest::newRow("like pattern sign") << "k%" << false;
        QTest::newRow("empty") << "" << false;
    }
    void searchText()
    {
        QFETCH(QString, text);
        QFETCH(bool, initials);
        QCOMPARE(pinyin::isInitialsSearch(text), initials);
    }

    // What a name search is split into: initials beside Chinese text or other initials are
    // parts of their own; anything with a sign or without a Latin letter stays whole.
    void searchParts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("initials"); // parts matched as initials or name text
        QTest::addColumn<QStringList>("text");     // parts matched as name text only
        QTest::newRow("initials") << "KKkl" << QStringList{"kkkl"} << QStringList{};
        QTest::newRow("initials then Chinese") << "kk可乐" << QStringList{"kk"} << QStringList{"可乐"};
        QTest::newRow("Chinese, a blank, initials") << "可乐 550ml" << QStringList{"550ml"} << QStringList{"可乐"};
        QTest::newRow("initials split by a blank") << " kk kl " << QStringList{"kk", "kl"} << QStringList{};
        QTest::newRow("Chinese trimmed") << "  两端空格  " << QStringList{} << QStringList{"两端空格"};
        QTest::newRow("digits beside Chinese stay whole") << "可乐500" << QStringList{} << QStringList{"可乐500"};
        QTest::newRow("a sign keeps it whole") << "k%可" << QStringList{} << QStringList{"k%可"};
        QTest::newRow("empty") << "" << QStringList{} << QStringList{""};
    }
    void searchParts()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, initials);
        QFETCH(QStringList, text);
        QStringList gotInitials, gotText;
        for (const pinyin::SearchPart &p : pinyin::searchParts(typed)) (p.initials ? gotInitials : gotText) << p.text;
        QCOMPARE(gotInitials, initials);
        QCOMPARE(gotText, text);
    }
};

QTEST_GUILESS_MAIN(TstPinyin)
#include "tst_pinyin.moc"
