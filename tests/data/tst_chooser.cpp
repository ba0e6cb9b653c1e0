// A chooser hands its choice to the caller that asked for it, through the caller's own call.
#include "chooser.h"
#include "codelist.h"
#include "testsupport.h"
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {
void addSupplier(Connection &c, const char *mc) { c.exec(QStringLiteral("INSERT INTO ghs (mc) VALUES (?)"), params(QString::fromUtf8(mc))); }
}

class TstChooser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two suppliers are added, so row index 1 (the second row) is 乙厂, and that is the name the
    // caller's call must receive.
    void theCallersCallReceivesTheChoice()
    {
        TempDb db;
        addSupplier(db.conn(), "甲厂");
        addSupplier(db.conn(), "乙厂");
        // A fill registered for the same mode does not run when the caller gives its call.
        QWidget other;
        (new QLineEdit(&other))->setObjectName(QStringLiteral("Edit5"));
        // Without the caller's call, this registration would write the chosen row's mc into the
        // Edit5 box of `other` in mode tjcg. The empty Edit5 afterwards shows that the registered
        // fill was passed over.
        selection::registerBoxes(QStringLiteral("Chooser"), QStringLiteral("tjcg"), {{QStringLiteral("mc"), QStringLiteral("Edit5")}});
        ChooserConfig cfg;
        cfg.title = QStringLiteral("选择厂商资料");
        cfg.thing = QStringLiteral("厂商");
        cfg.dataset = DM1->AQghs1;
        cfg.columns = {gridColumn("mc", "名称", 160)};
        cfg.search = {Condition::like(QStringLiteral("厂商名称"), QStringLiteral("Edit1"), QStringLiteral("mc"), true)};
        MessageRecorder rec;
        Chooser ch(cfg, &other);
        ch.setMode(QStringLiteral("tjcg"), &other);
        QStringList chosen;
        ch.onChosen([&](const Dataset &row) { chosen << row.text(QStringLiteral("mc")); });
        ch.show();
        DM1->AQghs1->moveTo(1);
        // Return on the grid chooses the current row. It hands that row to the onChosen call once,
        // accepts the dialog and shows no message.
        QTest::keyClick(ch.grid(), Qt::Key_Return);
        QCOMPARE(chosen, QStringList{"乙厂"});
        QVERIFY(child<QLineEdit>(&other, "Edit5")->text().isEmpty());
        QCOMPARE(ch.result(), int(QDialog::Accepted));
        QVERIFY(rec.messages.empty());
    }

    void aCodeListHandsItsNameTheSameWay()
    {
        TempDb db;
        db.conn().exec(QStringLiteral("INSERT INTO dw (dw) VALUES ('瓶'), ('箱')"));
        CodeListConfig cfg;
        cfg.title = QStringLiteral("商品单位设置");
        cfg.thing = QStringLiteral("单位");
        cfg.dataset = DM1->AQdw1;
        cfg.field = QStringLiteral("dw");
        cfg.columnTitle = QStringLiteral("单位");
        MessageRecorder rec;
        CodeList list(cfg);
        QString chosen;
        list.onChosen([&](const Dataset &row) { chosen = row.text(QStringLiteral("dw")); });
        list.show();
        DM1->AQdw1->moveTo(1);
        // choose() returns true when it hands over the current row (index 1, 箱) to the onChosen
        // call.
        QVERIFY(list.choose());
        QCOMPARE(chosen, QStringLiteral("箱"));
        // Nothing to choose: the message, and nothing handed over.
        chosen.clear();
        // Deleting every dw row and then refilling leaves the list with no rows. choose() must
        // then refuse, show the "nothing to choose" message and leave `chosen` empty.
        db.conn().exec(QStringLiteral("DELETE FROM dw"));
        list.refill();
        QVERIFY(!list.choose());
        QCOMPARE(rec.lastText(), QStringLiteral("没有单位可选择！"));
        QVERIFY(chosen.isEmpty());
    }
};

QTEST_MAIN(TstChooser)
#include "tst_chooser.moc"
