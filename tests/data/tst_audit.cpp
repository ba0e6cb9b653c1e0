// The audited-list machinery: a list that states only its reversal and a dialog that states
// only its posting get "反审", the green unaudited rows, the refusal to change audited rows, and
// one transaction around each posting and the row it marks or writes.
#include "auditmark.h"
#include "listwindow.h"
#include "recorddialog.h"
#include "testsupport.h"
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {
Decimal d(const char *t) { return *Decimal::parse(QString::fromUtf8(t)); }
Decimal stockOf(Connection &c) { return Decimal::fromRaw(c.scalar(QStringLiteral("SELECT kcsl FROM sp WHERE txm='6901'")).toLongLong()); }
QString markOf(Connection &c, const QString &bz)
{
    return c.scalar(QStringLiteral("SELECT shbj FROM rkfx WHERE bz=?"), params(bz)).toString();
}

// A stock-in line moves the article's stock; its reversal takes the quantity out again and
// notes the reversal in the remark of the goods row (two writes, so a failure of the second
// shows whether the first is kept).
void unpost(Connection &c, const Dataset &row)
{
    c.exec(QStringLiteral("UPDATE sp SET kcsl=kcsl-? WHERE txm=?"), params(row.dec(QStringLiteral("sl")), row.text(QStringLiteral("txm"))));
    c.exec(QStringLiteral("UPDATE sp SET bz='reversed' WHERE txm=?"), params(row.text(QStringLiteral("txm"))));
}

// A reversal that counts its calls and takes the stock out again.
std::function<Reversal(Connection &, const Dataset &)> counting(int &calls)
{
    return [&calls](Connection &c, const Dataset &row) {
        ++calls;
        unpost(c, row);
        return Reversal::done();
    };
}

RecordConfig lineDialog()
{
    RecordConfig r;
    r.thing = QStringLiteral("入库");
    r.titleThing = QStringLiteral("其他入库");
    r.dataset = DM1->AQrkfx1;
    r.fields = {FieldSpec(QStringLiteral("txm"), QStringLiteral("条码"), QStringLiteral("Edit1")),
                FieldSpec(QStringLiteral("sl"), QStringLiteral("数量"), QStringLiteral("Edit2"), BoxKind::Number),
                FieldSpec(QStringLiteral("bz"), QStringLiteral("备注"), QStringLiteral("Edit3"))};
    r.uniqueFields = {QStringLiteral("bz")};
    r.auditField = QStringLiteral("shbj");
    r.posting = [](Connection &c, const Dataset &row, bool) {
        c.exec(QStringLiteral("UPDATE sp SET kcsl=kcsl+? WHERE txm=?"), params(row.dec(QStringLiteral("sl")), row.text(QStringLiteral("txm"))));
    };
    return r;
}

class StockInList : public ListWindow {
public:
    StockInList(std::function<Reversal(Connection &, const Dataset &)> reverse) : ListWindow([&] {
        ListConfig c;
        c.title = QStringLiteral("其他入库");
        c.thing = QStringLiteral("入库");
        c.dataset = DM1->AQrkfx1;
        c.columns = {{QStringLiteral("shbj"), QStringLiteral("审核")}, {QStringLiteral("txm"), QStringLiteral("条码")},
                     {QStringLiteral("sl"), QStringLiteral("数量")}, {QStringLiteral("bz"), QStringLiteral("备注")}};
        c.tools = {{ListAction::Reverse, QStringLiteral("SB1")}, {ListAction::Change, QStringLiteral("SB2")}};
        c.audit.reverse = std::move(reverse);
        c.audit.afterReverse = [this] { ++refreshedOthers; };
        return c;
    }())
    {
    }
    int refreshedOthers = 0;
    int dialogs = 0;

protected:
    RecordDialog *makeDialog() override
    {
        ++dialogs;
        return new RecordDialog(lineDialog(), this);
    }
};

struct Fixture {
    TempDb db;
    Fixture()
    {
        seed::goods(db.conn(), QStringLiteral("6901"), QStringLiteral("可乐"), QStringLiteral("瓶"), "3", "2", "10");
        for (const char *bz : {"a", "b"})
            db.conn().exec(QStringLiteral("INSERT INTO rkfx (shbj, rq, txm, ppgg, dw, sl, je, bz) VALUES (?, '2026-12-01', '6901', '可乐', '瓶', ?, 0, ?)"),
                           params(bz[0] == 'a' ? auditmark::audited() : auditmark::unaudited(), d("4"), QString::fromUtf8(bz)));
    }
};
}

class TstAudit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reverseTakesTheEffectOutAndMarksTheRow()
    {
        Fixture f;
        MessageRecorder rec;
        int calls = 0;
        StockInList w(counting(calls));
        w.show();
        QCOMPARE(w.dataset()->recordCount(), 2);
        // The legend and the green row come with the audit description.
        const auto labels = w.findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [](const QLabel *l) { return l->text() == "未审数据"; }));
        QCOMPARE(w.model()->data(w.model()->index(1, 0), Qt::BackgroundRole).value<QColor>(), unauditedTint());
        QVERIFY(w.model()->data(w.model()->index(0, 0), Qt::BackgroundRole).value<QColor>() != unauditedTint());

        w.run(ListAction::Reverse);
        QCOMPARE(rec.texts(), QStringList{"确定要反审么？"});
        QCOMPARE(calls, 1);
        QCOMPARE(stockOf(f.db.conn()), d("6"));
        QCOMPARE(markOf(f.db.conn(), "a"), auditmark::unaudited());
        QCOMPARE(w.dataset()->text("shbj"), auditmark::unaudited());
        QCOMPARE(w.refreshedOthers, 1);

        // Again: the row is already unaudited; nothing more is taken out.
        rec.clear();
        w.run(ListAction::Reverse);
        QCOMPARE(rec.texts(), (QStringList{"确定要反审么？", "数据已经反审！"}));
        QCOMPARE(rec.messages.back().kind, msg::Kind::Warning);
        QCOMPARE(calls, 1);
        QCOMPARE(stockOf(f.db.conn()), d("6"));
    }

    void reverseCancelledRefusedOrFailingChangesNothing_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("cancelled") << 0 << QStringList{"确定要反审么？"};
        QTest::newRow("refused") << 1 << QStringList{"确定要反审么？", "会员资料不存在，不可反审！"};
        QTest::newRow("engine fails half-way") << 2 << QStringList{"确定要反审么？", "模拟的数据库故障"};
    }
    void reverseCancelledRefusedOrFailingChangesNothing()
    {
        QFETCH(int, how);
        QFETCH(QStringList, messages);
        Fixture f;
        MessageRecorder rec;
        if (how == 0) rec.answer(msg::Answer::Cancel);
        StockInList w([&](Connection &c, const Dataset &row) {
            if (how == 1) return Reversal::refused(QStringLiteral("会员资料不存在，不可反审！"));
            c.failNextStatementContaining(QStringLiteral("bz='reversed'"));
            unpost(c, row); // the first write succeeds, the second fails
            return Reversal::done();
        });
        w.show();
        w.run(ListAction::Reverse);
        QCOMPARE(rec.texts(), messages);
        QCOMPARE(stockOf(f.db.conn()), d("10"));
        QCOMPARE(markOf(f.db.conn(), "a"), auditmark::audited());
        QCOMPARE(w.dataset()->text("shbj"), auditmark::audited());
        QCOMPARE(w.refreshedOthers, 0);
        QVERIFY(!f.db.conn().inTransaction());
    }

    // The row as the list shows it is not what the table holds any more: reversed by another
    // window or till (its stock already taken out), changed, or deleted. The reversal runs on
    // the row read again under lock, so nothing is taken out twice; the list shows the table.
    void reverseOnAStaleRow_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("mark"); // the list's row afterwards; empty: gone
        QTest::newRow("reversed elsewhere") << "UPDATE rkfx SET shbj='未审核' WHERE bz='a';UPDATE sp SET kcsl=60000"
                                            << "数据已经反审！" << "未审核";
        QTest::newRow("changed") << "UPDATE rkfx SET sl=50000 WHERE bz='a'" << "数据已被修改或删除，请重新查询！" << "已审核";
        QTest::newRow("deleted") << "DELETE FROM rkfx WHERE bz='a'" << "数据已被修改或删除，请重新查询！" << "";
    }
    void reverseOnAStaleRow()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, message);
        QFETCH(QString, mark);
        Fixture f;
        MessageRecorder rec;
        int calls = 0;
        StockInList w(counting(calls));
        w.show();
        for (const QString &sql : meanwhile.split(u';')) f.db.conn().exec(sql);
        const Decimal stock = stockOf(f.db.conn());
        w.run(ListAction::Reverse);
        QCOMPARE(rec.texts(), (QStringList{"确定要反审么？", message}));
        QCOMPARE(rec.messages.back().kind, msg::Kind::Warning);
        QCOMPARE(calls, 0);
        QCOMPARE(stockOf(f.db.conn()), stock);
        QCOMPARE(w.refreshedOthers, 0);
        QVERIFY(!f.db.conn().inTransaction());
        QCOMPARE(column(w.dataset(), "bz").contains("a"), !mark.isEmpty());
        if (!mark.isEmpty()) QCOMPARE(markOf(f.db.conn(), "a"), mark);
        if (!mark.isEmpty()) QCOMPARE(w.dataset()->text("shbj"), mark);
    }

    void changeRefusedOnAuditedRows()
    {
        Fixture f;
        MessageRecorder rec;
        StockInList w([](Connection &, const Dataset &) { return Reversal::done(); });
        w.show();
        w.run(ListAction::Change);
        QCOMPARE(rec.texts(), QStringList{"审核数据不可修改，请先反审！"});
        QCOMPARE(w.dialogs, 0);
        // An unaudited row opens its dialog.
        w.dataset()->moveTo(1);
        ModalDriver drive("RecordDialog", [](QWidget *d) { static_cast<QDialog *>(d)->reject(); });
        w.run(ListAction::Change);
        QCOMPARE(w.dialogs, 1);
        QVERIFY(drive.acted());
    }

    void saveWritesTheRowAndItsPostingTogether()
    {
        Fixture f;
        MessageRecorder rec;
        DM1->AQrkfx1->setSql(QStringLiteral("SELECT * FROM rkfx ORDER BY id"));
        DM1->AQrkfx1->open();
        RecordDialog dlg(lineDialog());
        dlg.startAdd();
        dlg.setBoxText("txm", "6901");
        dlg.setBoxText("sl", "5");
        dlg.setBoxText("bz", "c");
        QVERIFY(dlg.save());
        QCOMPARE(markOf(f.db.conn(), "c"), auditmark::audited());
        QCOMPARE(stockOf(f.db.conn()), d("15"));

        // The posting fails: no row, no stock, the boxes keep what was typed.
        dlg.setBoxText("txm", "6901");
        dlg.setBoxText("sl", "7");
        dlg.setBoxText("bz", "d");
        f.db.conn().failNextStatementContaining(QStringLiteral("UPDATE sp SET kcsl"));
        QVERIFY(!dlg.save());
        QCOMPARE(rec.lastText(), QStringLiteral("模拟的数据库故障"));
        QCOMPARE(f.db.conn().scalar(QStringLiteral("SELECT count(*) FROM rkfx WHERE bz='d'")).toInt(), 0);
        QCOMPARE(stockOf(f.db.conn()), d("15"));
        QCOMPARE(dlg.boxText("bz"), QStringLiteral("d"));
        QCOMPARE(column(DM1->AQrkfx1, "bz"), (QStringList{"a", "b", "c"}));
        QVERIFY(!f.db.conn().inTransaction());
    }
};

QTEST_MAIN(TstAudit)
#include "tst_audit.moc"
