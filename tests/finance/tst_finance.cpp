// The finance screens: the ledgers' numbering and checks, collections and payments settling
// their bills and given back by "反审" (each in one transaction), other income and expense with
// its totals, the queries; and pictures of the screens for looking at.
#include "financescreens.h"
#include "frame.h"
#include "gridmodel.h"
#include "ledgers.h"
#include "masterscreens.h"
#include "preview.h"
#include "reportforms.h"
#include "settlements.h"
#include "szfx1.h"
#include "testsupport.h"
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {
// Date text for the rq and kdrq columns; ledgerNumbering counts its stored bill by comparing kdrq
// with this same text.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
// The eight date digits of a bill number; after the two-letter prefix they make a ten-character
// stem, so mid(10) leaves the four-digit tail.
QString stamp() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

// A list window of type L, shown; closed at the end.
template <class L> struct Shown {
    // QPointer becomes null if the window is destroyed elsewhere, so the destructor never touches
    // a destroyed window.
    QPointer<L> w = new L;
    // Shown on construction, so the list runs its opening query before any test step uses its
    // panels or dataset.
    Shown() { w->show(); }
    ~Shown()
    {
        // Closed only if it still exists.
        if (w) w->close();
        // No event loop runs between test steps, so pending deleteLater calls are delivered here
        // rather than leaking into the next test's database.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Stores a bill directly, dated and entered today, so it counts in the day's numbering; the party
// is a card in ysfx (with a fixed name) or a supplier in yffx.
void bill(Connection &c, const QString &table, const QString &dh, const char *qk, const QString &party = QStringLiteral("0001"))
{
    // Any table other than ysfx gets the payable column layout.
    const bool ys = table == u"ysfx";
    // The parsed amount is dereferenced, so qk must be a valid number; an invalid text would fail
    // here, not in the code under test.
    c.exec(QStringLiteral("INSERT INTO ") + table + (ys ? QStringLiteral(" (dh, rq, kdrq, hybm, hymc, qk, jsr) VALUES (?, ?, ?, ?, '王五', ?, '张三')")
                                                        : QStringLiteral(" (dh, rq, kdrq, ghs, qk, jsr) VALUES (?, ?, ?, ?, ?, '张三')")),
           params(dh, today(), today(), party, *Decimal::parse(QString::fromLatin1(qk))));
}

// Tests compare the result with "null" for a bill that has no row, for example after it was
// settled to zero or deleted.
QString billQk(Connection &c, const QString &table, const QString &dh = QStringLiteral("B1"))
{
    return decText(c, QStringLiteral("SELECT qk FROM ") + table + QStringLiteral(" WHERE dh=?"), params(dh));
}

// The list's status follows a dialog as when the list opened it.
void follow(RecordDialog *d, ListWindow *l) { QObject::connect(d, &RecordDialog::saved, l, [l] { l->refreshStatus(); }); }
// A query dialog's queried signal refreshes the list's status panels, so a panel read after
// runQuery shows the new totals.
void follow(QueryDialog *q, ListWindow *l) { QObject::connect(q, &QueryDialog::queried, l, [l] { l->refreshStatus(); }); }

// Reads row colours from column 0; a role with no colour gives an invalid QColor, which
// incomeAndExpense checks for income rows.
QColor textColor(GridModel *m, int row) { return m->data(m->index(row, 0), Qt::ForegroundRole).value<QColor>(); }
QColor background(GridModel *m, int row) { return m->data(m->index(row, 0), Qt::BackgroundRole).value<QColor>(); }

// Fills a settlement dialog as the bill chooser and the operator would.
void fillSettlement(RecordDialog *d, bool member, const QString &dh, const QString &amount, const QString &jsr = QStringLiteral("张三"))
{
    // Collections carry a card and a name, payments a supplier; these match the parties that
    // bill() stores, so the bill's party matches the settlement's.
    if (member) {
        d->setBoxText(QStringLiteral("hybm"), QStringLiteral("0001"));
        d->setBoxText(QStringLiteral("hymc"), QStringLiteral("王五"));
    } else {
        d->setBoxText(QStringLiteral("ghs"), QStringLiteral("宏达"));
    }
    // The bill number, the amount and the employee, in the order the operator would enter them;
    // the employee box gets a default value.
    d->setBoxText(QStringLiteral("dh"), dh);
    d->setBoxText(QStringLiteral("je"), amount);
    d->setBoxText(QStringLiteral("jsr"), jsr);
}

// Opens a collection or payment dialog in add mode; parent must really be a ListWindow, because it
// is cast without a check.
std::unique_ptr<RecordDialog> settlementDialog(bool member, QWidget *parent)
{
    // Cast to the common base, so both branches of the conditional have the same type.
    std::unique_ptr<RecordDialog> d(member ? static_cast<RecordDialog *>(new TFtjskfx1(parent)) : new TFtjfkfx1(parent));
    d->startAdd();
    // Ties the dialog's saved signal to the list's status refresh, as when the list itself opens
    // the dialog.
    follow(d.get(), static_cast<ListWindow *>(parent));
    return d;
}
}

// Test functions run in declaration order; each one builds its own TempDb, so no rows carry over
// from one function to the next.
class TstFinance : public QObject {
    Q_OBJECT
    TestFrame m_frame;

private Q_SLOTS:
    // Runs once before the first test function, so every test finds the screens and report forms
    // already registered.
    void initTestCase()
    {
        registerMasterScreens();
        registerFinanceScreens();
        createReportForms();
    }

    // "新增" numbers the bill before the dialog shows; the day's 9999th bill is the last: a
    // further "新增" shows no dialog, and saving the 9999th closes the dialog after the message.
    // A number another till stored while the dialog was open is not stored twice: the bill
    // takes the next one, and the list shows it.
    void ledgerNumbering_data()
    {
        // Each row gives the ledger, today's last stored number, the number the dialog shows,
        // whether saving closes it, the number actually stored and whether another till took the
        // shown number.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("lastToday");  // tail of today's last number; empty: none
        QTest::addColumn<QString>("issued");      // tail of the number the dialog got; empty: no dialog
        QTest::addColumn<bool>("closedAfterSave");
        QTest::addColumn<QString>("stored");      // tail of the number stored
        QTest::addColumn<bool>("takenMeanwhile"); // another till stores the number shown first
        // With no bill today, the dialog shows 0001 and stores 0001.
        QTest::newRow("first receivable") << "ysfx" << QString() << "0001" << false << "0001" << false;
        QTest::newRow("first payable") << "yffx" << QString() << "0001" << false << "0001" << false;
        QTest::newRow("0999 to 1000") << "yffx" << "0999" << "1000" << false << "1000" << false;
        // 9998 stored: the dialog shows 9999, saves it, then warns and closes because no further
        // number exists.
        QTest::newRow("reaching 9999") << "ysfx" << "9998" << "9999" << true << "9999" << false;
        // 9999 already stored: "新增" only warns and opens no dialog, so the other columns are
        // empty.
        QTest::newRow("9999 reached") << "ysfx" << "9999" << QString() << false << QString() << false;
        // Another till stores 0001 while 0001 is shown, so the bill is saved as 0002.
        QTest::newRow("receivable taken meanwhile") << "ysfx" << QString() << "0001" << false << "0002" << true;
        // 0041 stored, 0042 shown; another till takes 0042, so 0043 is stored.
        QTest::newRow("payable taken meanwhile") << "yffx" << "0041" << "0042" << false << "0043" << true;
    }
    // Drives "新增" on a ledger list through its modal entry dialog and checks the shown number, the
    // stored row, the messages and the list's total.
    void ledgerNumbering()
    {
        QFETCH(QString, table);
        QFETCH(QString, lastToday);
        QFETCH(QString, issued);
        QFETCH(bool, closedAfterSave);
        QFETCH(QString, stored);
        QFETCH(bool, takenMeanwhile);
        TempDb db;
        seed::member(db.conn(), QStringLiteral("0001"), QStringLiteral("王五"));
        const bool ys = table == u"ysfx";
        const QString stem = (ys ? QStringLiteral("YS") : QStringLiteral("YF")) + stamp();
        // The seeded bill holds qk 10; this is why the total checked at the end becomes 35 rather
        // than 25.
        if (!lastToday.isEmpty()) bill(db.conn(), table, stem + lastToday, "10");
        MessageRecorder rec;
        // Cast to the common base so both list types fit one pointer.
        std::unique_ptr<LedgerList> list(ys ? static_cast<LedgerList *>(new TFysfx1) : new TFyffx1);
        list->show();
        QString got;
        bool stayed = false;
        // The driver runs the lambda when the dialog with this class name opens modally; inside it
        // the dialog is filled and saved.
        ModalDriver drv(ys ? "TFtjysfx1" : "TFtjyffx1", [&](QWidget *w) {
            auto *d = static_cast<LedgerDialog *>(w);
            // The number shown before saving, which is compared with the issued tail below.
            got = d->number();
            if (takenMeanwhile) {
                // A second connection to the same file stands for another till, storing the shown
                // number before this dialog saves.
                Connection other;
                QVERIFY(other.open(db.path(), nullptr, false));
                bill(other, table, got, "10");
            }
            d->setBoxText(ys ? QStringLiteral("hybm") : QStringLiteral("ghs"), ys ? QStringLiteral("0001") : QStringLiteral("宏达"));
            d->setBoxText(QStringLiteral("qk"), QStringLiteral("25"));
            d->setBoxText(QStringLiteral("jsr"), QStringLiteral("张三"));
            d->save();
            // Still visible after saving means the dialog stayed open for the next bill; reject
            // then ends its modal loop so run() can return.
            stayed = d->isVisible();
            if (stayed) d->reject();
        });
        list->run(ListAction::Add);
        // The driver acts only when a dialog opened, that is, when the row expects an issued
        // number.
        QCOMPARE(drv.acted(), !issued.isEmpty());
        if (issued.isEmpty()) {
            // Refused before any dialog: the limit message alone, with the 警告 title.
            QCOMPARE(rec.texts(), QStringList{"每天录入不可超过9999单！"});
            QCOMPARE(rec.messages.back().title, QStringLiteral("警告"));
            return;
        }
        QCOMPARE(got, stem + issued);
        // Exactly one row carries the stored number with today's entry date and 25, so a number
        // taken meanwhile is not stored twice.
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE dh=? AND kdrq=? AND qk=?"),
                       params(stem + stored, today(), Decimal::fromInt(25))), 1);
        // The dialog stays open after every save except the one that uses 9999.
        QCOMPARE(stayed, !closedAfterSave);
        QCOMPARE(rec.texts(), closedAfterSave ? QStringList{"每天录入不可超过9999单！"} : QStringList());
        // The list shows today's bills in number order with their total.
        QCOMPARE(column(list->dataset(), QStringLiteral("dh")).last(), stem + stored);
        // Panel 2 is the day's total: 25 alone, or 25 plus the seeded 10, giving 35.
        QCOMPARE(list->panel(2), Decimal::fromInt(lastToday.isEmpty() ? 25 : 35).toPlain());
    }

    // The receivable dialog's checks in their order, and what a good save stores.
    void receivableSave_data()
    {
        // Each row gives a card, an amount and an employee, then either the expected message or
        // "=" followed by the stored qk.
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("outcome"); // the message, or "=qk" stored
        // A row can only reach a later check if it passes every earlier one; for example, "zero"
        // has no employee yet reports the amount, so the amount is checked before the employee.
        QTest::newRow("no card") << "" << "10" << "张三" << "会员卡号不可为空！";
        QTest::newRow("unknown card") << "0404" << "10" << "张三" << "会员姓名不可为空！";
        // Card 0002 is held by two members, so no name is found and the name check refuses it, as
        // with an unknown card.
        QTest::newRow("shared card") << "0002" << "10" << "张三" << "会员姓名不可为空！";
        QTest::newRow("zero") << "0001" << "0" << "" << "应收金额不可为零！";
        QTest::newRow("minus alone") << "0001" << "-" << "张三" << "应收金额不是有效的数字！";
        QTest::newRow("point alone") << "0001" << "." << "张三" << "应收金额不是有效的数字！";
        QTest::newRow("no employee") << "0001" << "10" << "" << "经办人不可为空！";
        // 12.348 is stored as 12.35, rounded to cents.
        QTest::newRow("rounded to cents") << "0001" << "12.348" << "张三" << "=12.35";
        QTest::newRow("refund due") << "0001" << "-50" << "张三" << "=-50";
    }
    // Saves one receivable through its dialog and checks either the single refusal message or the
    // stored row and the dialog's state for the next bill.
    void receivableSave()
    {
        QFETCH(QString, card);
        QFETCH(QString, amount);
        QFETCH(QString, employee);
        QFETCH(QString, outcome);
        TempDb db;
        // The name contains a quote, so its look-up and storage are tested with that character.
        seed::member(db.conn(), QStringLiteral("0001"), QStringLiteral("O'Brien"));
        seed::member(db.conn(), QStringLiteral("0002"), QStringLiteral("甲"));
        seed::member(db.conn(), QStringLiteral("0002"), QStringLiteral("乙"));
        MessageRecorder rec;
        Shown<TFysfx1> l;
        // Parented to the list window, as when the list opens the dialog.
        TFtjysfx1 d(l.w);
        d.startAdd();
        follow(&d, l.w);
        // The number is set directly, so this test does not depend on the day's numbering.
        d.setNumber(QStringLiteral("YS") + stamp() + QStringLiteral("0001"));
        d.setBoxText(QStringLiteral("hybm"), card);
        d.setBoxText(QStringLiteral("qk"), amount);
        d.setBoxText(QStringLiteral("jsr"), employee);
        const bool saved = d.save();
        // A save succeeds only for rows whose outcome starts with "=".
        QCOMPARE(saved, outcome.startsWith(u'='));
        if (!saved) {
            QCOMPARE(rec.texts(), QStringList{outcome});
            // Check messages carry the 提示 title, unlike the 9999 limit's 警告.
            QCOMPARE(rec.messages.back().title, QStringLiteral("提示"));
            QCOMPARE(tableRows(db.conn(), QStringLiteral("ysfx")), 0);
            return;
        }
        // The name is filled in from the card, quote included.
        QCOMPARE(text(db.conn(), QStringLiteral("SELECT hybm||'/'||hymc FROM ysfx")), QStringLiteral("0001/O'Brien"));
        QCOMPARE(billQk(db.conn(), QStringLiteral("ysfx"), QStringLiteral("YS") + stamp() + QStringLiteral("0001")), outcome.mid(1));
        // Ready for the next bill: the card emptied, the employee kept, the number moved on.
        QCOMPARE(d.boxText(QStringLiteral("hybm")), QString());
        QCOMPARE(d.boxText(QStringLiteral("jsr")), employee);
        QCOMPARE(d.number(), QStringLiteral("YS") + stamp() + QStringLiteral("0002"));
        // The first row is drawn in the warning colour only when the stored amount is negative, as
        // with -50.
        QCOMPARE(textColor(l.w->model(), 0) == warningText(), outcome.startsWith(u"=-"));
        // Panel 2 is the total of the one stored bill, so it equals the amount.
        QCOMPARE(l.w->panel(2), outcome.mid(1));
    }

    // Collections and payments through their dialogs and "反审": the bill after each step, the
    // settlement's mark, its green when reversed and red when negative.
    void settlementExamples_data()
    {
        // Each row gives a ledger, the bill's qk, a list of steps on the list's current
        // settlement, the bill's qk afterwards ("null": no row) and the current settlement's mark.
        QTest::addColumn<QString>("table");        // the ledger
        QTest::addColumn<QString>("qk");
        QTest::addColumn<QStringList>("steps");    // "save:N", "reverse", "change:N" (the current row)
        QTest::addColumn<QString>("left");         // the bill; "null": removed
        QTest::addColumn<QString>("mark");         // the current settlement's mark
        // 100 settled by 100 leaves zero, so the bill row is removed.
        QTest::newRow("100 by 100") << "ysfx" << "100" << QStringList{"save:100"} << "null" << "已审核";
        QTest::newRow("100 by 100 reversed") << "ysfx" << "100" << QStringList{"save:100", "reverse"} << "100" << "未审核";
        QTest::newRow("30 leaves 70") << "ysfx" << "100" << QStringList{"save:30"} << "70" << "已审核";
        QTest::newRow("30 reversed") << "ysfx" << "100" << QStringList{"save:30", "reverse"} << "100" << "未审核";
        QTest::newRow("120 leaves -20") << "ysfx" << "100" << QStringList{"save:120"} << "-20" << "已审核";
        QTest::newRow("-20 removes it") << "ysfx" << "100" << QStringList{"save:120", "save:-20"} << "null" << "已审核";
        // 100 by 30 leaves 70; the reversal gives the 30 back (100, 未审核); changing it to 50
        // settles again, leaving 50 and 已审核.
        QTest::newRow("reversed 30 changed to 50") << "ysfx" << "100" << QStringList{"save:30", "reverse", "change:50"} << "50" << "已审核";
        QTest::newRow("500 by 200 and 300") << "yffx" << "500" << QStringList{"save:200", "save:300"} << "null" << "已审核";
        // 200 and then 300 remove the 500 bill; reversing the current one, the 300, recreates the
        // bill holding 300.
        QTest::newRow("second payment reversed") << "yffx" << "500" << QStringList{"save:200", "save:300", "reverse"} << "300" << "未审核";
        QTest::newRow("600 on 500") << "yffx" << "500" << QStringList{"save:600"} << "-100" << "已审核";
    }
    // Replays each step through the dialogs and the reverse action, then checks the bill, the mark
    // in both the dataset and the table, and the row's colours.
    void settlementExamples()
    {
        QFETCH(QString, table);
        QFETCH(QString, qk);
        QFETCH(QStringList, steps);
        QFETCH(QString, left);
        QFETCH(QString, mark);
        TempDb db;
        const bool member = table == u"ysfx";
        // The bill's party is the same one that fillSettlement enters, so the settlements find
        // their own party's bill.
        bill(db.conn(), table, QStringLiteral("B1"), qk.toLatin1().constData(), member ? QStringLiteral("0001") : QStringLiteral("宏达"));
        MessageRecorder rec;
        std::unique_ptr<SettlementList> l(member ? static_cast<SettlementList *>(new TFskfx1) : new TFfkfx1);
        l->show();
        for (const QString &step : steps) {
            if (step == u"reverse") {
                // Reverse always acts on the list's current row, the settlement saved last.
                l->run(ListAction::Reverse);
                continue;
            }
            const QString amount = step.section(u':', 1);
            // Each step gets a new dialog, as the list would open one per action.
            auto d = settlementDialog(member, l.get());
            if (step.startsWith(u"change")) {
                // Edits the current row, the reversed settlement, with only the amount changed.
                d->startChange();
                d->setBoxText(QStringLiteral("je"), amount);
                QVERIFY(d->save());
            } else {
                fillSettlement(d.get(), member, QStringLiteral("B1"), amount);
                QVERIFY(d->save());
            }
        }
        // The check and refusal messages end in a full-width "！", so an empty filter means none
        // was raised.
        QCOMPARE(rec.texts().filter(QStringLiteral("！")), QStringList());
        QCOMPARE(billQk(db.conn(), table), left);
        Dataset *ds = l->dataset();
        QCOMPARE(ds->text(QStringLiteral("shbj")), mark);
        // The mark is read from the table by the current row's id as well, so the dataset cannot
        // show a mark that was never stored.
        QCOMPARE(text(db.conn(), QStringLiteral("SELECT shbj FROM ") + (member ? QStringLiteral("skfx") : QStringLiteral("fkfx")) + QStringLiteral(" WHERE id=?"),
                      params(ds->integer(QStringLiteral("id")))), mark);
        const int row = ds->recNo();
        // The unaudited tint appears exactly when the mark is 未审核.
        QCOMPARE(background(l->model(), row) == unauditedTint(), mark == u"未审核");
        // The warning colour appears exactly when the settlement's amount is negative, as with
        // -20.
        QCOMPARE(textColor(l->model(), row) == warningText(), ds->dec(QStringLiteral("je")).isNegative());
        // The recreated bill carries the settlement's texts.
        if (left != u"null" && steps.last() == u"reverse")
            QCOMPARE(text(db.conn(), QStringLiteral("SELECT jsr FROM ") + table), QStringLiteral("张三"));
    }

    // A settlement the checks refuse writes nothing and leaves the bill as it was.
    void settlementRefused_data()
    {
        // Each row gives the ledger kind, the chosen number, the bill's qk, the entered amount,
        // the employee, whether the bill is deleted after being chosen, and the single expected
        // message.
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("dh");
        QTest::addColumn<QString>("qk");        // the bill's outstanding amount
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<bool>("billGone");      // deleted after it was chosen
        QTest::addColumn<QString>("message");
        QTest::newRow("no bill") << true << "" << "100" << "10" << "张三" << false << "帐单不可为空！";
        // A bill whose qk is 0 cannot be settled at all.
        QTest::newRow("nothing owed") << true << "B1" << "0" << "10" << "张三" << false << "欠款为零，不可支付！";
        QTest::newRow("bill deleted meanwhile") << true << "B1" << "100" << "10" << "张三" << true << "帐单已不存在，请重新选择！";
        QTest::newRow("payable deleted meanwhile") << false << "B1" << "100" << "10" << "张三" << true << "帐单已不存在，请重新选择！";
        // The message names the amount by its ledger: 收款 for collections, 付款 for payments.
        QTest::newRow("minus alone") << true << "B1" << "100" << "-" << "张三" << false << "本次收款不是有效的数字！";
        QTest::newRow("point alone") << false << "B1" << "100" << "." << "张三" << false << "本次付款不是有效的数字！";
        QTest::newRow("zero collected") << true << "B1" << "100" << "0" << "张三" << false << "收款不可为零！";
        QTest::newRow("zero paid") << false << "B1" << "100" << "0" << "张三" << false << "付款不可为零！";
        QTest::newRow("no employee") << false << "B1" << "100" << "10" << "" << false << "经办人不可为空！";
    }
    // A refused save must leave no settlement row and the bill as it was.
    void settlementRefused()
    {
        QFETCH(bool, member);
        QFETCH(QString, dh);
        QFETCH(QString, qk);
        QFETCH(QString, amount);
        QFETCH(QString, employee);
        QFETCH(bool, billGone);
        QFETCH(QString, message);
        TempDb db;
        const QString ledger = member ? QStringLiteral("ysfx") : QStringLiteral("yffx");
        bill(db.conn(), ledger, QStringLiteral("B1"), qk.toLatin1().constData(), member ? QStringLiteral("0001") : QStringLiteral("宏达"));
        MessageRecorder rec;
        std::unique_ptr<SettlementList> l(member ? static_cast<SettlementList *>(new TFskfx1) : new TFfkfx1);
        l->show();
        auto d = settlementDialog(member, l.get());
        fillSettlement(d.get(), member, dh, amount, employee);
        // Deleting after the dialog is filled stands for another till removing the bill after it
        // was chosen.
        if (billGone) db.conn().exec(QStringLiteral("DELETE FROM ") + ledger);
        QVERIFY(!d->save());
        QCOMPARE(rec.texts(), QStringList{message});
        QCOMPARE(tableRows(db.conn(), member ? QStringLiteral("skfx") : QStringLiteral("fkfx")), 0);
        // A deleted bill reads as "null"; otherwise qk must be unchanged.
        QCOMPARE(billQk(db.conn(), ledger), billGone ? QStringLiteral("null") : qk);
    }

    // A failure between a settlement and its bill leaves neither: on saving, on saving the
    // change of a reversed one, and on "反审".
    void failureLeavesNeither_data()
    {
        // Each row names a statement text to fail, the step it fails in (save, reverse or change)
        // and the settled amount; 100 removes the bill, so its reversal must insert it again.
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("amount");
        QTest::newRow("lowering the bill") << "UPDATE ysfx" << "save" << "30";
        QTest::newRow("removing the bill") << "DELETE FROM ysfx" << "save" << "100";
        QTest::newRow("giving back") << "UPDATE ysfx" << "reverse" << "30";
        QTest::newRow("recreating the bill") << "INSERT INTO ysfx" << "reverse" << "100";
        QTest::newRow("changing a reversed one") << "UPDATE ysfx" << "change" << "30";
    }
    // Forces one statement inside the settlement's transaction to fail and checks that both the
    // settlement and the bill stay as before.
    void failureLeavesNeither()
    {
        QFETCH(QString, fragment);
        QFETCH(QString, step);
        QFETCH(QString, amount);
        TempDb db;
        bill(db.conn(), QStringLiteral("ysfx"), QStringLiteral("B1"), "100");
        MessageRecorder rec;
        Shown<TFskfx1> l;
        auto d = settlementDialog(true, l.w);
        fillSettlement(d.get(), true, QStringLiteral("B1"), amount);
        if (step == u"save") {
            // Set so that the next statement containing the fragment fails, here the bill's UPDATE
            // or DELETE inside the save.
            db.conn().failNextStatementContaining(fragment);
            QVERIFY(!d->save());
            QCOMPARE(tableRows(db.conn(), QStringLiteral("skfx")), 0);
            QCOMPARE(billQk(db.conn(), QStringLiteral("ysfx")), QStringLiteral("100"));
            // A failed save keeps the typed amount, so the operator can retry.
            QCOMPARE(d->boxText(QStringLiteral("je")), amount); // the boxes keep what was typed
            return;
        }
        // A good save comes first; the failure is aimed at the later step.
        QVERIFY(d->save());
        // 70 after settling 30, or "null" after settling 100.
        const QString billBefore = billQk(db.conn(), QStringLiteral("ysfx"));
        if (step == u"change") {
            // Reversed first, so the later change is the re-settling of a reversed settlement.
            l.w->run(ListAction::Reverse);
            auto c = settlementDialog(true, l.w);
            c->startChange();
            c->setBoxText(QStringLiteral("je"), QStringLiteral("50"));
            db.conn().failNextStatementContaining(fragment);
            QVERIFY(!c->save());
            // je is stored scaled by 10000 (30 is stored as 300000), so je/10000 shows 30: the
            // settlement keeps its reversed mark and its old amount.
            QCOMPARE(text(db.conn(), QStringLiteral("SELECT shbj||'/'||(je/10000) FROM skfx")), QStringLiteral("未审核/30"));
            QCOMPARE(billQk(db.conn(), QStringLiteral("ysfx")), QStringLiteral("100"));
            return;
        }
        // Set only now, so the failure happens inside the reversal's transaction.
        db.conn().failNextStatementContaining(fragment);
        l.w->run(ListAction::Reverse);
        QCOMPARE(text(db.conn(), QStringLiteral("SELECT shbj FROM skfx")), QStringLiteral("已审核"));
        // The list's dataset must keep 已审核 as well, not show a reversal that was rolled back.
        QCOMPARE(l.w->dataset()->text(QStringLiteral("shbj")), QStringLiteral("已审核"));
        QCOMPARE(billQk(db.conn(), QStringLiteral("ysfx")), billBefore);
    }

    // The amount's caption in the dialog and its name in the message: "应收金额" both, for the
    // payables "应付款" beside the box and "应付金额不可为零！".
    void amountCaption_data()
    {
        // Each row gives the ledger kind, the caption beside the amount box and the message naming
        // the amount.
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("message");
        QTest::newRow("receivables") << true << "应收金额" << "应收金额不可为零！";
        QTest::newRow("payables") << false << "应付款" << "应付金额不可为零！";
    }
    void amountCaption()
    {
        QFETCH(bool, member);
        QFETCH(QString, caption);
        QFETCH(QString, message);
        TempDb db;
        seed::member(db.conn(), QStringLiteral("0001"), QStringLiteral("王五"));
        MessageRecorder rec;
        std::unique_ptr<LedgerList> ledger(member ? static_cast<LedgerList *>(new TFysfx1) : new TFyffx1);
        std::unique_ptr<LedgerDialog> entry(member ? static_cast<LedgerDialog *>(new TFtjysfx1(ledger.get())) : new TFtjyffx1(ledger.get()));
        entry->startAdd();
        // Edit2 is the amount box; its caption is the label whose buddy it is.
        QWidget *amount = child<QWidget>(entry.get(), "Edit2");
        QString shown;
        for (QLabel *l : entry->findChildren<QLabel *>())
            if (l->buddy() == amount) shown = l->text();
        QCOMPARE(shown, caption);
        entry->setBoxText(member ? QStringLiteral("hybm") : QStringLiteral("ghs"), member ? QStringLiteral("0001") : QStringLiteral("宏达"));
        entry->setBoxText(QStringLiteral("qk"), QStringLiteral("0"));
        entry->setBoxText(QStringLiteral("jsr"), QStringLiteral("张三"));
        // A zero amount, with the other boxes valid, makes the amount message the one raised.
        QVERIFY(!entry->save());
        QCOMPARE(rec.lastText(), message);
    }

    // A bill collected in full and the collection reversed, through the screens: the bill comes
    // back, and bills entered afterwards that day are stored under the next numbers without a
    // word from the engine.
    void billsAfterAReversal_data()
    {
        // One row per ledger.
        QTest::addColumn<bool>("member");
        QTest::newRow("receivables") << true;
        QTest::newRow("payables") << false;
    }
    // Enters a bill, settles it fully, reverses that, then enters more bills through the same
    // dialog and checks the stored numbers and the next one shown.
    void billsAfterAReversal()
    {
        QFETCH(bool, member);
        TempDb db;
        seed::member(db.conn(), QStringLiteral("0001"), QStringLiteral("王五"));
        const QString table = member ? QStringLiteral("ysfx") : QStringLiteral("yffx");
        const QString stem = (member ? QStringLiteral("YS") : QStringLiteral("YF")) + stamp();
        MessageRecorder rec;
        std::unique_ptr<LedgerList> ledger(member ? static_cast<LedgerList *>(new TFysfx1) : new TFyffx1);
        ledger->show();
        // One dialog is used for every bill; after each save it moves on to the next number
        // without being reopened.
        std::unique_ptr<LedgerDialog> entry(member ? static_cast<LedgerDialog *>(new TFtjysfx1(ledger.get())) : new TFtjyffx1(ledger.get()));
        entry->startAdd();
        // Fills the party, the amount and the employee, then saves; returns whether the save
        // succeeded.
        auto enter = [&](const char *amount) {
            entry->setBoxText(member ? QStringLiteral("hybm") : QStringLiteral("ghs"), member ? QStringLiteral("0001") : QStringLiteral("宏达"));
            entry->setBoxText(QStringLiteral("qk"), QString::fromLatin1(amount));
            entry->setBoxText(QStringLiteral("jsr"), QStringLiteral("张三"));
            return entry->save();
        };
        QVERIFY(enter("100"));
        std::unique_ptr<SettlementList> l(member ? static_cast<SettlementList *>(new TFskfx1) : new TFfkfx1);
        l->show();
        auto d = settlementDialog(member, l.get());
        // Settles the first bill, stem plus 0001, in full, which removes its row.
        fillSettlement(d.get(), member, stem + QStringLiteral("0001"), QStringLiteral("100"));
        QVERIFY(d->save());
        QCOMPARE(tableRows(db.conn(), table), 0);
        // Reversing the only collection brings the bill back with its 100.
        l->run(ListAction::Reverse);
        QCOMPARE(billQk(db.conn(), table, stem + QStringLiteral("0001")), QStringLiteral("100"));
        // The dialog already showed 0002 before the reversal; both bills must still be stored
        // without an error message.
        for (const char *amount : {"20", "30"}) QVERIFY(enter(amount));
        QCOMPARE(rec.texts().filter(QStringLiteral("！")), QStringList());
        QStringList stored;
        for (Statement st = db.conn().prepare(QStringLiteral("SELECT dh, qk FROM ") + table + QStringLiteral(" ORDER BY dh")); st.step();)
            stored << st.text(0).mid(10) + u':' + st.dec(1).toPlain();
        QCOMPARE(stored, (QStringList{"0001:100", "0002:20", "0003:30"}));
        // After 0003 the dialog shows 0004.
        QCOMPARE(entry->number(), stem + QStringLiteral("0004"));
    }

    // A settlement whose number now names another party's bill: "反审" of it, and the new
    // settling of a reversed one through "修改", are refused with a message; nothing changes.
    void otherPartysBillRefused_data()
    {
        // Each row gives the ledger kind and whether to reverse an audited settlement or to change
        // a reversed one.
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("step");
        QTest::newRow("collection reversed") << true << "reverse";
        QTest::newRow("payment reversed") << false << "reverse";
        QTest::newRow("reversed collection changed") << true << "change";
        QTest::newRow("reversed payment changed") << false << "change";
    }
    // B1 belongs to another party than the settlement of the same number; both steps must be
    // refused with a warning and change nothing.
    void otherPartysBillRefused()
    {
        QFETCH(bool, member);
        QFETCH(QString, step);
        TempDb db;
        const QString table = member ? QStringLiteral("ysfx") : QStringLiteral("yffx");
        const QString book = member ? QStringLiteral("skfx") : QStringLiteral("fkfx");
        // The bill's party (0002 or 远方) differs from the settlement's (0001 or 宏达), whose row is
        // inserted below.
        bill(db.conn(), table, QStringLiteral("B1"), "60", member ? QStringLiteral("0002") : QStringLiteral("远方"));
        // Reversing needs an audited settlement, changing needs a reversed one.
        const QString mark = step == u"reverse" ? QStringLiteral("已审核") : QStringLiteral("未审核");
        db.conn().exec(QStringLiteral("INSERT INTO ") + book
                           + (member ? QStringLiteral(" (shbj, rq, dh, hybm, hymc, je, jsr) VALUES (?, ?, 'B1', '0001', '王五', ?, '张三')")
                                     : QStringLiteral(" (shbj, rq, dh, ghs, je, jsr) VALUES (?, ?, 'B1', '宏达', ?, '张三')")),
                       params(mark, today(), Decimal::fromInt(100)));
        MessageRecorder rec;
        std::unique_ptr<SettlementList> l(member ? static_cast<SettlementList *>(new TFskfx1) : new TFfkfx1);
        l->show();
        if (step == u"reverse") {
            // Reversal refused: the message, and the dataset keeps the audited mark.
            l->run(ListAction::Reverse);
            QCOMPARE(rec.lastText(), QStringLiteral("单号已属于另一往来单位，不可反审！"));
            QCOMPARE(l->dataset()->text(QStringLiteral("shbj")), mark);
        } else {
            auto d = settlementDialog(member, l.get());
            d->startChange();
            d->setBoxText(QStringLiteral("je"), QStringLiteral("50"));
            // The change to 50 is refused at saving.
            QVERIFY(!d->save());
            QCOMPARE(rec.lastText(), QStringLiteral("单号已属于另一往来单位，请重新选择帐单！"));
        }
        QCOMPARE(rec.messages.back().title, QStringLiteral("警告"));
        // je/10000 still gives 100, and the mark is the same as inserted.
        QCOMPARE(text(db.conn(), QStringLiteral("SELECT shbj||'/'||(je/10000) FROM ") + book), mark + QStringLiteral("/100"));
        // The other party's bill keeps its 60.
        QCOMPARE(billQk(db.conn(), table), QStringLiteral("60"));
    }

    // The bill chooser fills the collection dialog (card, name, number) and the outstanding
    // amount follows; the employee chooser answers the dialog's own call.
    void choosersFillTheDialog()
    {
        // Checks that the bill chooser fills the dialog's party and number, and that Enter in an
        // empty employee box opens the employee chooser.
        TempDb db;
        seed::employee(db.conn(), QStringLiteral("李四"));
        // A second bill for card 0009 gives the chooser more than one row, so the choice of row
        // matters.
        bill(db.conn(), QStringLiteral("ysfx"), QStringLiteral("B0"), "5", QStringLiteral("0009"));
        bill(db.conn(), QStringLiteral("ysfx"), QStringLiteral("B1"), "100");
        MessageRecorder rec;
        Shown<TFskfx1> l;
        auto d = settlementDialog(true, l.w);
        d->show();
        {
            ModalDriver drv("TFxzys1", [](QWidget *w) {
                auto *c = static_cast<Chooser *>(w);
                // Moves the chooser's dataset to row 1, the row the check below expects to be B1.
                DM1->AQysfx1->moveTo(1);
                c->choose();
            });
            // Opens the bill chooser modally; the driver picks the row and closes it.
            static_cast<SettlementDialog *>(d.get())->chooseBill();
            QVERIFY(drv.acted());
        }
        QCOMPARE(d->boxText(QStringLiteral("hybm")) + u'/' + d->boxText(QStringLiteral("hymc")) + u'/' + d->boxText(QStringLiteral("dh")),
                 QStringLiteral("0001/王五/B1"));
        // The outstanding box shows B1's 100 once the bill is chosen.
        QCOMPARE(static_cast<SettlementDialog *>(d.get())->outstandingBox()->text(), QStringLiteral("100"));
        {
            // The employee chooser's current row is the only employee seeded.
            ModalDriver drv("TFyg2", [](QWidget *w) { static_cast<Chooser *>(w)->choose(); });
            // The box is empty here; Enter in an empty employee box opens the chooser.
            QTest::keyClick(d->edit(QStringLiteral("jsr")), Qt::Key_Return); // empty: Enter opens the chooser
            QVERIFY(drv.acted());
        }
        QCOMPARE(d->boxText(QStringLiteral("jsr")), QStringLiteral("李四"));
        d->hide();
    }

    // The queries: the party text matches the card number or the name (a quote in it too); the
    // settlement query's audit list.
    void queries()
    {
        // Covers the party filter of the receivable query and the audit filter of the collection
        // query.
        TempDb db;
        bill(db.conn(), QStringLiteral("ysfx"), QStringLiteral("B1"), "100", QStringLiteral("0001"));
        // The doubled quote in the SQL literal stores a single quote in the name.
        db.conn().exec(QStringLiteral("INSERT INTO ysfx (dh, rq, kdrq, hybm, hymc, qk, jsr) VALUES ('B2', ?, ?, '0002', 'O''Brien', ?, '李四')"),
                       params(today(), today(), Decimal::fromInt(40)));
        MessageRecorder rec;
        {
            Shown<TFysfx1> l;
            // 100 plus 40.
            QCOMPARE(l.w->panel(2), QStringLiteral("140"));
            QCOMPARE(l.w->panel(4), QStringLiteral("默认显示全部数据"));
            // Each triple gives the party text, the expected bill numbers and the total; "000"
            // selects both cards, "1王" neither, and an empty text selects all.
            for (const auto &[p, rows, total] : {std::tuple{"O'Bri", "B2", "40"}, std::tuple{"0001", "B1", "100"}, std::tuple{"", "B1 B2", "140"},
                                                 std::tuple{"000", "B1 B2", "140"}, std::tuple{"1王", "", "0"}}) {
                // A fresh query dialog for each triple, working on the receivable screens.
                TFcxyffx1 q(l.w, receivableScreens());
                follow(&q, l.w);
                q.show();
                child<QLineEdit>(&q, "Edit1")->setText(QString::fromUtf8(p));
                QVERIFY(q.runQuery());
                QCOMPARE(column(l.w->dataset(), QStringLiteral("dh")).join(u' '), QString::fromLatin1(rows));
                QCOMPARE(l.w->panel(2), QString::fromLatin1(total));
            }
        }
        Shown<TFskfx1> l;
        // Collections of 10 and then 20 on B1, leaving 70 outstanding.
        for (const char *amount : {"10", "20"}) {
            auto d = settlementDialog(true, l.w);
            fillSettlement(d.get(), true, QStringLiteral("B1"), QString::fromLatin1(amount));
            QVERIFY(d->save());
        }
        // The current row is the 20, so that is the one reversed.
        l.w->run(ListAction::Reverse); // the second
        // Panel 2 totals both collections, 10 plus 20, the reversed one included.
        QCOMPARE(l.w->panel(2), QStringLiteral("30"));
        // Index 1 gives only the reversed 20, index 2 only the audited 10, and index 0 both.
        for (const auto &[state, ams] : {std::pair{1, "20"}, std::pair{2, "10"}, std::pair{0, "10 20"}}) {
            TFcxfkfx1 q(l.w, collectionScreens());
            follow(&q, l.w);
            q.show();
            child<QComboBox>(&q, "ComboBox1")->setCurrentIndex(state);
            QVERIFY(q.runQuery());
            QCOMPARE(column(l.w->dataset(), QStringLiteral("je")).join(u' '), QString::fromLatin1(ams));
        }
    }

    // Other income and expense: the three totals, expenses in red, a change of category moving
    // the amount, a category that is neither refused.
    void incomeAndExpense()
    {
        // Books one income and one expense, checks the totals and colours, the refused entries, a
        // change of category and the query by category.
        TempDb db;
        MessageRecorder rec;
        Shown<TFszfx1> l;
        QCOMPARE(l.w->panel(6), QStringLiteral("默认显示当天数据"));
        // Each call opens a fresh add dialog, fills it and returns whether the save succeeded.
        auto book = [&](const QString &lb, const QString &xm, const QString &amount) {
            TFtjszfx1 d(l.w);
            d.startAdd();
            follow(&d, l.w);
            d.setBoxText(QStringLiteral("jsr"), QStringLiteral("张三"));
            d.setBoxText(QStringLiteral("lb"), lb);
            d.setBoxText(QStringLiteral("xm"), xm);
            d.setBoxText(QStringLiteral("se"), amount);
            return d.save();
        };
        QVERIFY(book(QStringLiteral("收入"), QStringLiteral("房租"), QStringLiteral("500")));
        QVERIFY(book(QStringLiteral("支出"), QStringLiteral("电费"), QStringLiteral("120")));
        // Income 500, expense 120, balance 500 - 120 = 380.
        QCOMPARE(QStringList({l.w->panel(2), l.w->panel(3), l.w->panel(4)}), QStringList({"500", "120", "380"}));
        // The income row has no colour; the expense row gets the warning colour.
        QCOMPARE(textColor(l.w->model(), 0).isValid(), false);
        QCOMPARE(textColor(l.w->model(), 1), warningText());
        QCOMPARE(rec.texts(), QStringList());
        // Refusals: nothing stored.
        for (const auto &[lb, amount, message] : {std::tuple{"其他", "5", "类别只能是收入或支出！"}, std::tuple{"收入", "0", "金额不可为零！"},
                                                  std::tuple{"支出", ".", "金额不是有效的数字！"}}) {
            // Cleared so each refusal is checked alone.
            rec.clear();
            TFtjszfx1 d(l.w);
            d.startAdd();
            d.show();
            d.setBoxText(QStringLiteral("jsr"), QStringLiteral("张三"));
            d.setBoxText(QStringLiteral("lb"), QString::fromUtf8(lb));
            d.setBoxText(QStringLiteral("xm"), QStringLiteral("杂项"));
            d.setBoxText(QStringLiteral("se"), QString::fromUtf8(amount));
            QVERIFY(!d.save());
            QCOMPARE(rec.texts(), QStringList{QString::fromUtf8(message)});
            // On a bad category, focus returns to the category box or its inner child.
            if (QString::fromUtf8(lb) == u"其他") {
                QWidget *f = d.focusWidget();
                QVERIFY(f && (f == d.box(QStringLiteral("lb")) || f->parentWidget() == d.box(QStringLiteral("lb"))));
            }
            d.hide();
        }
        // The refusals stored nothing, so only the two good bookings remain.
        QCOMPARE(tableRows(db.conn(), QStringLiteral("szfx")), 2);
        // 收入 500 becomes 支出: the amount moves from se to ze.
        DM1->AQszfx1->moveTo(0);
        TFtjszfx1 d(l.w);
        d.startChange();
        follow(&d, l.w);
        d.show();
        // The stored 500 is shown with two decimals.
        QCOMPARE(d.boxText(QStringLiteral("se")), QStringLiteral("500.00"));
        d.setBoxText(QStringLiteral("lb"), QStringLiteral("支出"));
        QVERIFY(d.save());
        // se 0 and ze 5000000, which is 500 in the ×10000 storage, so the amount moved column.
        QCOMPARE(text(db.conn(), QStringLiteral("SELECT se||'/'||ze FROM szfx WHERE xm='房租'")), QStringLiteral("0/5000000"));
        // With both rows expenses: income 0, expense 120 + 500 = 620, balance -620.
        QCOMPARE(QStringList({l.w->panel(2), l.w->panel(3), l.w->panel(4)}), QStringList({"0", "620", "-620"}));
        // The query by category: expenses only, income total 0.
        TFcxszfx1 q(l.w);
        follow(&q, l.w);
        q.show();
        child<QComboBox>(&q, "ComboBox1")->setCurrentIndex(1);
        QVERIFY(q.runQuery());
        // Both rows are now expenses, and the category at index 1 selects none of them; the income
        // total is 0.
        QCOMPARE(l.w->dataset()->recordCount(), 0);
        QCOMPARE(l.w->panel(2), QStringLiteral("0"));
    }

    // The item catalogue: a name once per category.
    void itemCatalogue()
    {
        TempDb db;
        MessageRecorder rec;
        // Sets the catalogue dataset's query and opens it, so the dialog can check names against
        // it.
        DM1->AQszxm1->setSql(QStringLiteral("SELECT * FROM szxm order by id"));
        DM1->AQszxm1->open();
        TFtjszxm1 d;
        d.startAdd();
        // 房租 is accepted under category 0, accepted under category 1, and refused a second time
        // under category 0.
        for (const auto &[lb, xm, ok] : {std::tuple{0, "房租", true}, std::tuple{1, "房租", true}, std::tuple{0, "房租", false}}) {
            d.combo(QStringLiteral("lb"))->setCurrentIndex(lb);
            d.setBoxText(QStringLiteral("xm"), QString::fromUtf8(xm));
            QCOMPARE(d.save(), ok);
        }
        // Only the duplicate raised a message.
        QCOMPARE(rec.texts(), QStringList{"项目不可重复！"});
        // Two rows: one name in each category.
        QCOMPARE(count(db.conn(), QStringLiteral("SELECT count(*) FROM szxm")), 2);
    }

    // Pictures for looking at (set CS_SCREENSHOTS to a folder).
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("CS_SCREENSHOTS");
        // Skipped when no folder is given, so normal runs write no files.
        if (dir.isEmpty()) QSKIP("CS_SCREENSHOTS not set");
        TempDb db;
        seed::member(db.conn(), QStringLiteral("0001"), QStringLiteral("王五"));
        MessageRecorder rec;
        // Negative bills are included so the pictures show the warning colour.
        bill(db.conn(), QStringLiteral("ysfx"), QStringLiteral("YS") + stamp() + QStringLiteral("0001"), "100");
        bill(db.conn(), QStringLiteral("ysfx"), QStringLiteral("YS") + stamp() + QStringLiteral("0002"), "-30");
        bill(db.conn(), QStringLiteral("ysfx"), QStringLiteral("B1"), "80");
        bill(db.conn(), QStringLiteral("yffx"), QStringLiteral("YF") + stamp() + QStringLiteral("0001"), "500", QStringLiteral("宏达商行"));
        bill(db.conn(), QStringLiteral("yffx"), QStringLiteral("YF") + stamp() + QStringLiteral("0002"), "-80", QStringLiteral("宏达商行"));
        bill(db.conn(), QStringLiteral("yffx"), QStringLiteral("B1"), "300", QStringLiteral("宏达商行"));
        for (bool member : {true, false}) {
            std::unique_ptr<SettlementList> l(member ? static_cast<SettlementList *>(new TFskfx1) : new TFfkfx1);
            l->show();
            // Each ledger gets three settlements on B1, one of them negative.
            for (const char *a : {"30", "-10", "20"}) {
                auto d = settlementDialog(member, l.get());
                fillSettlement(d.get(), member, QStringLiteral("B1"), QString::fromLatin1(a));
                QVERIFY(d->save());
            }
            // Reverses the current row, the last one saved, so a tinted row appears in the
            // picture.
            l->run(ListAction::Reverse);
            l->dataset()->moveTo(0);
            l->resize(900, 300);
            // The short wait lets the window paint before it is grabbed.
            QTest::qWait(100);
            QVERIFY(l->grab().save(dir + (member ? QStringLiteral("/skfx1.png") : QStringLiteral("/fkfx1.png"))));
        }
        for (bool ys : {true, false}) {
            std::unique_ptr<LedgerList> l(ys ? static_cast<LedgerList *>(new TFysfx1) : new TFyffx1);
            l->show();
            l->resize(900, 300);
            QTest::qWait(100);
            QVERIFY(l->grab().save(dir + (ys ? QStringLiteral("/ysfx1.png") : QStringLiteral("/yffx1.png"))));
            if (ys) {
                // The observer gets the preview dialog; singleShot(0) runs the export once the
                // dialog's own event loop starts, and reject then closes it so run() returns.
                setPreviewObserver([&](TFdyPreview1 *pv) {
                    QTimer::singleShot(0, pv, [&, pv] {
                        pv->printToPdf(dir + QStringLiteral("/ysfx1.pdf"));
                        pv->reject();
                    });
                });
                l->run(ListAction::Print);
                // Cleared so later previews are not exported.
                setPreviewObserver({});
                TFtjysfx1 d(l.get());
                d.startAdd();
                d.show();
                d.setBoxText(QStringLiteral("hybm"), QStringLiteral("0001"));
                QTest::qWait(100);
                QVERIFY(d.grab().save(dir + QStringLiteral("/tjysfx1.png")));
            }
        }
        {
            Shown<TFskfx1> l;
            auto d = settlementDialog(true, l.w);
            d->show();
            // Grabs the chooser while it is open, then chooses, so chooseBill can return.
            ModalDriver drv("TFxzys1", [&](QWidget *w) {
                QTest::qWait(100);
                w->grab().save(dir + QStringLiteral("/xzys1.png"));
                static_cast<Chooser *>(w)->choose();
            });
            static_cast<SettlementDialog *>(d.get())->chooseBill();
            d->setBoxText(QStringLiteral("je"), QStringLiteral("50"));
            QTest::qWait(100);
            QVERIFY(d->grab().save(dir + QStringLiteral("/tjskfx1.png")));
            d->hide();
        }
        Shown<TFszfx1> s;
        for (const auto &[lb, xm, a] : {std::tuple{"收入", "房租", "500"}, std::tuple{"支出", "电费", "120"}}) {
            TFtjszfx1 d(s.w);
            d.startAdd();
            d.setBoxText(QStringLiteral("jsr"), QStringLiteral("张三"));
            d.setBoxText(QStringLiteral("lb"), QString::fromUtf8(lb));
            d.setBoxText(QStringLiteral("xm"), QString::fromUtf8(xm));
            d.setBoxText(QStringLiteral("se"), QString::fromUtf8(a));
            QVERIFY(d.save());
        }
        // Refreshes the panels after bookings from dialogs that are not tied to the list.
        s.w->refreshStatus();
        s.w->dataset()->moveTo(0);
        s.w->resize(900, 300);
        QTest::qWait(100);
        QVERIFY(s.w->grab().save(dir + QStringLiteral("/szfx1.png")));
    }
};

// QTEST_MAIN builds a QApplication because these tests show widgets.
QTEST_MAIN(TstFinance)
#include "tst_finance.moc"
