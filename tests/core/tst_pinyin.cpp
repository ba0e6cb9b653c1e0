// Pinyin initials of goods, member and gift names, and which search texts are taken as initials.
#include "pinyin.h"
#include <QTest>

class TstPinyin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("plain name") << "可口可乐" << "kkkl";
        QTest::newRow("name with size") << "农夫山泉 550ml" << "nfsq550ml";
        QTest::newRow("words, spaces and weight") << "康师傅 红烧牛肉面 120g" << "ksfhsnrm120g";
        QTest::newRow("Latin upper case lowered") << "TCL 彩电 LED42" << "tclcdled42";
        QTest::newRow("signs dropped") << "雪碧（柠檬味）-2L*6瓶" << "xbnmw2l6p";
        QTest::newRow("full-width letters and digits") << "ＡＤ钙奶２２０ｍｌ" << "adgn220ml";
        QTest::newRow("only digits") << "12345" << "12345";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("only signs") << " ／-（）" << "";
        // Characters read in several ways take the transliteration's reading.
        QTest::newRow("polyphone read in context") << "重庆小面" << "cqxm";
        QTest::newRow("polyphone alone") << "重量" << "zl";
        QTest::newRow("polyphone 长") << "长城干红" << "zcgh";
        QTest::newRow("polyphone 行") << "银行卡套" << "yxkt";
        QTest::newRow("member name") << "张三" << "zs";
        QTest::newRow("character beyond the basic plane") << "𠀀" << "h";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QCOMPARE(pinyin::initials(name), code);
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
};

QTEST_GUILESS_MAIN(TstPinyin)
#include "tst_pinyin.moc"
