// A change or delete made from a list whose row was changed or deleted meanwhile (by a posting,
// another window, another till) writes nothing, says so and queries the list again, on the
// program's own list screens: the shared dialog machinery, not each screen, makes it so.
#include "auditmark.h"
#include "frame.h"
#include "lineentry.h"
#include "listwindow.h"
#include "recorddialog.h"
#include "registerall.h"
#include "testsupport.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// Statements separated by ";", with today as :d and a row id as :id.
void run(Connection &c, const QString &statements, qint64 id = 0)
{
    for (const QString &s : statements.split(u';', Qt::SkipEmptyParts)) {
        Bindings b;
        if (s.contains(QStringLiteral(":d"))) b.push_back({QStringLiteral(":d"), today()});
        if (s.contains(QStringLiteral(":id"))) b.push_back({QStringLiteral(":id"), id});
        c.exec(s, b);
    }
}

// Makes the row with this id the list's current row; false when the list does not hold it.
bool moveToId(Dataset *ds, qint64 id)
{
    const int idc = ds->fieldIndex(QStringLiteral("id"));
    for (int r = 0; r < ds->recordCount(); ++r)
        if (ds->textAt(r, idc) == QString::number(id)) {
            ds->moveTo(r);
            return true;
        }
    return false;
}

// Every row of a table, column by column, as text: what "nothing written" is checked against.
QStringList dump(Connection &c, const QString &table)
{
    QStringList rows;
    Statement st = c.prepare(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY id"));
    while (st.step()) {
        QStringList cells;
        for (int i = 0; i < st.columnCount(); ++i) cells << (st.isNull(i) ? QStringLiteral("<null>") : st.text(i));
        rows << cells.join(u'|');
    }
    return rows;
}

// Types a value into the change dialog's box and presses "保存".
void changeAndSave(QWidget *w, const QString &field, const QString &value)
{
    if (auto *d = qobject_cast<RecordDialog *>(w)) {
        d->setBoxText(field, value);
        d->saveButton()->click();
    } else if (auto *d = qobject_cast<LineEntryDialog *>(w)) {
        d->findChild<QLineEdit *>(field)->setText(value);
        d->saveButton()->click();
    } else {
        QFAIL("not a change dialog");
    }
}
}

class TstStaleRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { app::registerAllScreens(); }

    void changeOrDeleteOfAStaleRow_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("seed");     // what the list needs, its row last
        QTest::addColumn<QString>("field");    // the box the operator changes, and to what (none: the list deletes only)
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("meanwhile"); // what happens to the row after the list read it
        QTest::addColumn<QString>("column");   // a column the re-queried list shows as the table has it
        QTest::addColumn<QString>("expected"); // its value ("" when the row is gone)

        const QString rice = QStringLiteral("INSERT INTO sp (lb, ppgg, txm, dw, kcsl, kcjg, kcje) VALUES ('粮油', '大米', '6901', '袋', 100000, 50000, 500000)");
        const struct {
            const char *name, *screen, *table;
            QString seed;
            const char *field, *typed;
            QString changed;
            const char *column, *value;
        } lists[] = {
            // A bill partly collected meanwhile; the operator lowers it from the 100 still shown.
            {"receivable", "TFysfx1", "ysfx",
             QStringLiteral("INSERT INTO ysfx (dh, rq, kdrq, hybm, hymc, qk, jsr) VALUES ('YS202612130002', :d, :d, '1001', '王五', 1000000, '张三')"),
             "qk", "80", QStringLiteral("UPDATE ysfx SET qk=600000 WHERE id=:id"), "qk", "60"},
            // A purchase posted into the goods meanwhile; the operator changes the remark.
            {"goods", "TFsp1", "sp", rice, "bz", "新到", QStringLiteral("UPDATE sp SET kcsl=150000, kcje=666500 WHERE id=:id"), "kcsl", "15"},
            // A sale gave the member points meanwhile.
            {"member", "TFkh1", "kh",
             QStringLiteral("INSERT INTO kh (bm, mc, xb, dj, zk, zjf, zxf, ztbj, kkrq) VALUES ('1001', '王五', '男', '无卡顾客', 10000, 0, 0, '可用', :d)"),
             "bz", "老顾客", QStringLiteral("UPDATE kh SET zjf=85000, zxf=85000 WHERE id=:id"), "zjf", "8.5"},
            // Another till saved the unaudited purchase line (audited, posted into stock).
            {"purchase", "TFcgfx1", "cgfx",
             rice + QStringLiteral(";INSERT INTO cgfx (shbj, rq, ghs, jsr, txm, ppgg, dw, jg, sl, je, bz) "
                                   "VALUES ('未审核', :d, '宏达', '张三', '6901', '大米', '袋', 33300, 50000, 166500, '')"),
             "sl", "6", QStringLiteral("UPDATE cgfx SET shbj='已审核', sl=40000, je=133200 WHERE id=:id;UPDATE sp SET kcsl=140000, kcje=633200"),
             "sl", "4"},
            // A sales slip reversed in another window: its deletion would take its receivable.
            {"sales slip", "TFxsgl1", "xsglz",
             QStringLiteral("INSERT INTO ysfx (dh, rq, kdrq, hybm, hymc, qk, jsr) VALUES ('XS202612130001', :d, :d, '1001', '王五', 35000, '张三');"
                            "INSERT INTO xsglz (shbj, dh, kdrq, rq, hybm, hymc, hjsl, hjje, bcjf, jsr, zhidan, bz) "
                            "VALUES ('已审核', 'XS202612130001', :d, :d, '1001', '王五', 20000, 85000, 85000, '张三', '系统管理员', '')"),
             "", "", QStringLiteral("UPDATE xsglz SET shbj='未审核' WHERE id=:id"), "shbj", "未审核"},
            // Another window raised the employee's wage.
            {"employee", "TFyg1", "yg", QStringLiteral("INSERT INTO yg (xm, xb, jbgz) VALUES ('张三', '男', 0)"), "bz", "店长",
             QStringLiteral("UPDATE yg SET jbgz=30000000 WHERE id=:id"), "jbgz", "3000"},
        };
        for (const auto &l : lists) {
            QTest::addRow("%s, row changed", l.name) << QString::fromLatin1(l.screen) << QString::fromLatin1(l.table) << l.seed
                                                     << QString::fromUtf8(l.field) << QString::fromUtf8(l.typed) << l.changed
                                                     << QString::fromLatin1(l.column) << QString::fromUtf8(l.value);
            QTest::addRow("%s, row deleted", l.name) << QString::fromLatin1(l.screen) << QString::fromLatin1(l.table) << l.seed
                                                     << QString::fromUtf8(l.field) << QString::fromUtf8(l.typed)
                                                     << QStringLiteral("DELETE FROM ") + QLatin1String(l.table) + QStringLiteral(" WHERE id=:id")
                                                     << QString::fromLatin1(l.column) << QString();
        }
    }
    void changeOrDeleteOfAStaleRow()
    {
        QFETCH(QString, screen);
        QFETCH(QString, table);
        QFETCH(QString, seed);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, meanwhile);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        TempDb db;
        TestFrame frame;
        MessageRecorder rec;
        Connection &c = db.conn();
        run(c, seed);
        const qint64 id = c.scalar(QStringLiteral("SELECT max(id) FROM ") + table).toLongLong();

        // "修改" (or "删除" where the list has no change) on the row changed or deleted meanwhile;
        // then "删除" on a row another window changed after the list was queried again.
        QList<ListAction> actions;
        if (!field.isEmpty()) actions << ListAction::Change;
        actions << ListAction::Delete;
        for (int pass = 0; pass < actions.size(); ++pass) {
            const ListAction action = actions[pass];
            QPointer<ListWindow> list = qobject_cast<ListWindow *>(screens::create(screen, nullptr));
            QVERIFY(list);
            list->show();
            Dataset *ds = list->dataset();
            QVERIFY(moveToId(ds, id));
            run(c, pass == 0 ? meanwhile : QStringLiteral("UPDATE ") + table + QStringLiteral(" SET bz='另一窗口' WHERE id=:id"), id);
            const QStringList rows = dump(c, table), goods = dump(c, QStringLiteral("sp")), bills = dump(c, QStringLiteral("ysfx"));

            rec.clear();
            std::unique_ptr<ModalDriver> drive;
            if (action == ListAction::Change)
                drive = std::make_unique<ModalDriver>("QDialog", [&](QWidget *w) { changeAndSave(w, field, typed); });
            list->run(action);
            if (drive) QVERIFY(drive->acted());

            // Refused with the warning, nothing written (the purchase's stock posting neither).
            QVERIFY(!rec.messages.empty());
            QCOMPARE(rec.lastText(), QStringLiteral("数据已被修改或删除，请重新查询！"));
            QCOMPARE(rec.messages.back().kind, msg::Kind::Warning);
            QCOMPARE(dump(c, table), rows);
            QCOMPARE(dump(c, QStringLiteral("sp")), goods);
            QCOMPARE(dump(c, QStringLiteral("ysfx")), bills);
            QVERIFY(!c.inTransaction());
            // The list shows the table as it is now.
            QCOMPARE(moveToId(ds, id), !expected.isEmpty());
            if (!expected.isEmpty()) {
                QCOMPARE(ds->text(column), expected);
                if (pass > 0) QCOMPARE(ds->text(QStringLiteral("bz")), QStringLiteral("另一窗口"));
            }
            list->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (expected.isEmpty()) break; // the row is gone: nothing left to delete
        }
    }
};

QTEST_MAIN(TstStaleRows)
#include "tst_stalerows.moc"
