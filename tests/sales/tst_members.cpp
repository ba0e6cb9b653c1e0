// Members and member levels: the list, the dialog, the query with its birthday condition, the
// member chooser, the level list.
#include "frame.h"
#include "ntoc1.h"
#include "reportforms.h"
#include "salesscreens.h"
#include "selection.h"
#include "tdj1.h"
#include "testsupport.h"
#include "tkh1.h"
#include <QComboBox>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {
// Fields left out of a brace initializer keep these defaults, so only members 1002 and 1004 differ
// in status or opening date. Every other member is usable, opened 2026-01-15 and at the one seeded
// level.
struct Member {
    const char *bm, *mc, *csrq;
    const char *ztbj = "可用";
    const char *kkrq = "2026-01-15";
    const char *dj = "普通会员";
};

// Converts the UTF-8 literals to QString for seed::member. Discount "0.9" and sex 女 are the same
// for every member, so tests vary only card, name, birth date, status, opening date and level.
void addMember(Connection &c, const Member &m)
{
    seed::member(c, {.bm = QString::fromUtf8(m.bm), .mc = QString::fromUtf8(m.mc), .dj = QString::fromUtf8(m.dj), .zk = "0.9",
                     .ztbj = QString::fromUtf8(m.ztbj), .xb = QStringLiteral("女"), .csrq = QString::fromUtf8(m.csrq),
                     .kkrq = QString::fromUtf8(m.kkrq)});
}

// The walk-in customer of a new database (0000), and members around the year's end.
void someMembers(Connection &c)
{
    // Seeds the level the members carry, at the discount they are given. The level list then shows
    // it beside the walk-in level the new database already holds ("无卡顾客" then "普通会员").
    seed::level(c, QStringLiteral("普通会员"), "0.9");
    // Birth dates sit around the year's end on purpose. On 31 Dec the birthday query finds 1001
    // (1231) for today, 1002 (0101) for tomorrow and 1003 (0102) for the day after.
    addMember(c, {"1001", "张丽", "19901231"});
    // 1002 is the only unusable member in the seed. The list paints it red and the "unusable"
    // query returns it. Its opening date of 2026-03-01 falls outside the query test's range.
    addMember(c, {"1002", "王芳", "19850101", "不可用", "2026-03-01"});
    addMember(c, {"1003", "李娜", "19920102"});
    // Opened 2025-12-31, so it falls outside the 2026-01-01 to 2026-02-28 range. Its 30 Dec
    // birthday answers the "30 Dec, today" row.
    addMember(c, {"1004", "赵敏", "19881230", "可用", "2025-12-31"});
    // The apostrophe checks that a quote typed into the name query ("'H") still matches. A 29 Feb
    // birthday is "tomorrow" on 28 Feb only in a leap year.
    addMember(c, {"1005", "O'Hara", "19960229"});
}

// Splices only the field name into the SQL text and binds the card as a positional value. It
// returns the raw column, so tests compare scaled integers, e.g. 0.9 stored as 9000.
QVariant stored(Connection &c, const char *field, const QString &bm)
{
    return c.scalar(QStringLiteral("select ") + QLatin1String(field) + QStringLiteral(" from kh where bm=?"), {{{}, bm}});
}

QLineEdit *box(QWidget *d, const char *name) { return child<QLineEdit>(d, name); }

// Key clicks go to the focused widget, which needs an active window. So this waits for activation,
// not just exposure, before the caller types or checks focus.
void showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Matches the visible text exactly and returns the first hit. qFatal stops the whole test run when
// no entry has that text, instead of failing only the current test.
QAction *menuEntry(ListWindow &w, const QString &text)
{
    for (QAction *a : w.contextMenu()->actions())
        if (a->text() == text) return a;
    qFatal("no menu entry");
}

// The member dialog filled with what a save needs; the level as the level list writes it.
void fillRequired(QWidget *d, const QString &bm, const QString &mc)
{
    box(d, "Edit1")->setText(bm);
    box(d, "Edit2")->setText(mc);
    box(d, "Edit8")->setText(QStringLiteral("普通会员"));
    box(d, "Edit9")->setText(QStringLiteral("0.9"));
}
}

// Each test builds its own TempDb and seeds it. The screens share DM1's datasets (AQkh1 for
// members, AQdj1 for levels), so moveTo on those datasets chooses the record a list action works
// on.
class TstMembers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Registers the screens by name, so screens::isChild and screens::create in memberList can
    // find "TFkh1".
    void initTestCase() { registerSalesScreens(); }
    // Puts a null date back after every test, so a "today" fixed by one test does not carry into
    // the next.
    void cleanup() { members::setToday(QDate()); }

    // Pictures of the member list and the member chooser (set CS_SCREENSHOTS to a folder).
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("CS_SCREENSHOTS");
        // Screenshots are opt-in. Without the variable the test is skipped, not failed.
        if (dir.isEmpty()) QSKIP("CS_SCREENSHOTS not set");
        TempDb db;
        someMembers(db.conn());
        TFkh1 list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Gives the list 200 ms to fill and paint before grab() captures it.
        QTest::qWait(200);
        QVERIFY(list.grab().save(dir + QStringLiteral("/member-list.png")));
        TFkh2 ch;
        // The same mode the chooser test uses with the counter's hybm box.
        ch.setMode(QStringLiteral("tjxs"));
        ch.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ch));
        QTest::qWait(200);
        QVERIFY(ch.grab().save(dir + QStringLiteral("/member-chooser.png")));
        TFtjkh1 d;
        d.startAdd();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(d.grab().save(dir + QStringLiteral("/member-dialog.png")));
    }

    void memberList()
    {
        TempDb db;
        someMembers(db.conn());
        MessageRecorder rec;
        QVERIFY(screens::isChild(QStringLiteral("TFkh1")));
        // Held in a QPointer so the end of the test can see the window delete itself once it is
        // closed.
        QPointer<QWidget> w = screens::create(QStringLiteral("TFkh1"), nullptr);
        auto *list = qobject_cast<TFkh1 *>(w.data());
        QVERIFY(list);
        list->show();
        QCOMPARE(list->windowTitle(), QStringLiteral("会员资料"));
        // The status panel shows the row count: five members plus the walk-in customer 0000.
        QCOMPARE(list->panel(1), QStringLiteral("6"));
        QStringList titles;
        for (int c = 0; c < list->model()->columnCount(); ++c) titles << list->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, QStringList({"会员卡号", "会员姓名", "性别", "会员等级", "会员折扣", "总积分", "总消费", "证件编码",
                                      "邮政编码", "出生日期", "联系方式", "联系地址", "备注", "开卡日期", "可用标记"}));
        const QString red = QColor(255, 0, 0).name();
        // Reads the foreground of column 0 and compares it as a colour name, e.g. "#ff0000" for
        // red.
        auto colorOf = [&](int row) { return list->model()->data(list->model()->index(row, 0), Qt::ForegroundRole).value<QColor>().name(); };
        // Rows follow card order with 0000 at row 0, so row 2 is 1002.
        QCOMPARE(colorOf(2), red);   // 王芳, 不可用
        QVERIFY(colorOf(1) != red);
        // The markers: a status it already has is refused with its message.
        DM1->AQkh1->moveTo(2);
        menuEntry(*list, QStringLiteral("改标记：不可用"))->trigger();
        menuEntry(*list, QStringLiteral("改标记：可用"))->trigger();
        QCOMPARE(stored(db.conn(), "ztbj", QStringLiteral("1002")).toString(), QStringLiteral("可用"));
        QVERIFY(colorOf(2) != red);
        DM1->AQkh1->moveTo(1);
        menuEntry(*list, QStringLiteral("改标记：不可用"))->trigger();
        QCOMPARE(stored(db.conn(), "ztbj", QStringLiteral("1001")).toString(), QStringLiteral("不可用"));
        QCOMPARE(colorOf(1), red);
        // Only the refusal raised a message. Both successful status changes were silent.
        QCOMPARE(rec.texts(), QStringList{"“不可用”标记，无须修改！"});
        // The walk-in customer stays: the counter sells to it when no card is shown.
        rec.clear();
        // Remembers row 1 (1001) so the plain delete below acts on a real member after the walk-in
        // check.
        const int current = DM1->AQkh1->recNo();
        DM1->AQkh1->moveTo(0);
        QCOMPARE(DM1->AQkh1->text(QStringLiteral("bm")), QStringLiteral("0000"));
        // Deleting 0000 is refused with a warning, and the table keeps all six rows.
        list->run(ListAction::Delete);
        QCOMPARE(rec.texts(), QStringList{"不可删除“散客”！"});
        QCOMPARE(rec.messages.back().kind, msg::Kind::Warning);
        QCOMPARE(tableRows(db.conn(), "kh"), 6);
        DM1->AQkh1->moveTo(current);
        // "删除" asks; other records that name the member are not touched.
        rec.clear();
        list->run(ListAction::Delete);
        QCOMPARE(rec.texts(), QStringList{"确定要删除此会员么？"});
        // The question was asked and the row still went, so the recorder's answer lets the delete
        // proceed. The panel count follows it from 6 to 5.
        QCOMPARE(tableRows(db.conn(), "kh"), 5);
        QCOMPARE(list->panel(1), QStringLiteral("5"));
        // "打印": the member list, previewed.
        ModalDriver preview("TFdyPreview1", [](QWidget *p) { static_cast<QDialog *>(p)->reject(); });
        list->run(ListAction::Print);
        QVERIFY(preview.acted());
        // The report form's title label must end with the member table's name. Only its ending is
        // checked.
        QVERIFY(reportForm(QStringLiteral("TFdykh1"))->text(QStringLiteral("QRLdw")).endsWith(QStringLiteral("会员信息表")));
        // An empty result: the guards.
        rec.clear();
        // Empties the table behind the list's back, then fill() reloads it, so every guard meets
        // an empty dataset.
        db.conn().exec(QStringLiteral("DELETE FROM kh"));
        list->fill();
        list->run(ListAction::Change);
        list->run(ListAction::Delete);
        // The status entry is guarded by the same "nothing to change" message as Change, as the
        // third expected text shows.
        menuEntry(*list, QStringLiteral("改标记：可用"))->trigger();
        list->run(ListAction::Print);
        QCOMPARE(rec.texts(), QStringList({"没有数据可修改，请先查询！", "没有数据可删除，请先查询！", "没有数据可修改，请先查询！",
                                           "没有数据可打印，请先查询！"}));
        list->close();
        // Deletion after close is deferred, hence QTRY. Closing the list also closes the shared
        // member dataset.
        QTRY_VERIFY(w.isNull());
        QVERIFY(!DM1->AQkh1->isOpen());
    }

    void addMemberRulesAndStayOpen()
    {
        TempDb db;
        someMembers(db.conn());
        // Fixes the date a new member's card is opened on. It is checked as 2026-12-11 once the
        // dialog is gone.
        members::setToday(QDate(2026, 12, 11));
        MessageRecorder rec;
        TFkh1 list;
        list.show();
        // The lambda runs while the dialog is modal inside list.run(Add). All its checks finish
        // before run returns.
        ModalDriver drv("TFtjkh1", [&](QWidget *dw) {
            auto *d = static_cast<TFtjkh1 *>(dw);
            QCOMPARE(d->windowTitle(), QStringLiteral("新增会员资料"));
            // Focus reaches Edit1 only once the dialog becomes active, hence QTRY.
            QTRY_COMPARE(QApplication::focusWidget(), box(d, "Edit1"));
            QCOMPARE(child<QComboBox>(d, "ComboBox1")->currentText(), QStringLiteral("女"));
            QCOMPARE(box(d, "Edit9")->text(), QStringLiteral("1"));
            QCOMPARE(box(d, "Edit10")->text(), QStringLiteral("0"));
            QCOMPARE(box(d, "Edit11")->text(), QStringLiteral("0"));
            // Required boxes in order.
            d->save();
            box(d, "Edit1")->setText(QStringLiteral("2001"));
            d->save();
            box(d, "Edit2")->setText(QStringLiteral("钱多多"));
            // A single space in the sex box counts as empty, so the text is trimmed before the
            // check.
            child<QComboBox>(d, "ComboBox1")->setEditText(QStringLiteral(" "));
            d->save();
            child<QComboBox>(d, "ComboBox1")->setEditText(QStringLiteral("男"));
            d->save();
            QCOMPARE(rec.texts(), QStringList({"会员卡号不可为空！", "会员姓名不可为空！", "会员性别不可为空！", "会员等级不可为空！"}));
            // A card number in use: refused, the focus in the name box, nothing appended.
            rec.clear();
            // " 1001 " with spaces still collides with 1001, so the card is trimmed before the
            // uniqueness check. The focus then goes to the name box, not the card box.
            fillRequired(d, QStringLiteral(" 1001 "), QStringLiteral("钱多多"));
            QVERIFY(!d->save());
            QCOMPARE(rec.texts(), QStringList{"会员卡号不可重复！"});
            QCOMPARE(rec.messages.back().title, QStringLiteral("警告"));
            QCOMPARE(QApplication::focusWidget(), box(d, "Edit2"));
            QCOMPARE(tableRows(db.conn(), "kh"), 6);
            // Birth date and post code take digits and points only, 8 and 6 at most.
            box(d, "Edit1")->setText(QStringLiteral("2001"));
            box(d, "Edit3")->setFocus();
            // Non-digits are dropped and the box stops at 8 characters. "1990a02-0512" keeps
            // 1,9,9,0,0,2,0,5, and the trailing "12" is refused.
            QTest::keyClicks(box(d, "Edit3"), QStringLiteral("1990a02-0512"));
            QCOMPARE(box(d, "Edit3")->text(), QStringLiteral("19900205"));
            box(d, "Edit5")->setFocus();
            // The letter is dropped and six characters are kept. "10x0.0850" becomes "100.08".
            QTest::keyClicks(box(d, "Edit5"), QStringLiteral("10x0.0850"));
            QCOMPARE(box(d, "Edit5")->text(), QStringLiteral("100.08"));
            // Three decimals typed here end up stored as 123400: rounded to 12.34, times 10000.
            box(d, "Edit10")->setText(QStringLiteral("12.345"));
            // Emptying the spending box puts "0" back at once.
            box(d, "Edit11")->setText(QString()); // emptied: "0"
            QCOMPARE(box(d, "Edit11")->text(), QStringLiteral("0"));
            box(d, "Edit12")->setFocus();
            // Enter in the remark box saves, so the table grows from 6 to 7 rows.
            QTest::keyClick(box(d, "Edit12"), Qt::Key_Return); // Enter in the remark saves
            QCOMPARE(tableRows(db.conn(), "kh"), 7);
            // Ready for the next member: sex, level and discount kept.
            QVERIFY(d->isVisible());
            // After a save the per-member boxes are cleared and points go back to "0". Sex, level
            // and discount are kept for the next entry.
            for (const char *n : {"Edit1", "Edit2", "Edit3", "Edit5", "Edit12"}) QVERIFY(box(d, n)->text().isEmpty());
            QCOMPARE(box(d, "Edit10")->text(), QStringLiteral("0"));
            QCOMPARE(child<QComboBox>(d, "ComboBox1")->currentText(), QStringLiteral("男"));
            QCOMPARE(box(d, "Edit8")->text(), QStringLiteral("普通会员"));
            QCOMPARE(box(d, "Edit9")->text(), QStringLiteral("0.9"));
            QCOMPARE(QApplication::focusWidget(), box(d, "Edit1"));
            // Escape closes the dialog and ends the modal run.
            QTest::keyClick(box(d, "Edit1"), Qt::Key_Escape);
        });
        list.run(ListAction::Add);
        QVERIFY(drv.acted());
        const QString card = QStringLiteral("2001");
        // Points 12.345 give 123400, spending emptied gives 0, and discount 0.9 gives 9000. The
        // opening date comes from the fixed today, and the status defaults to usable.
        QCOMPARE(stored(db.conn(), "zjf", card).toLongLong(), 123400LL);
        QCOMPARE(stored(db.conn(), "zxf", card).toLongLong(), 0LL);
        QCOMPARE(stored(db.conn(), "zk", card).toLongLong(), 9000LL);
        QCOMPARE(stored(db.conn(), "kkrq", card).toString(), QStringLiteral("2026-12-11"));
        QCOMPARE(stored(db.conn(), "ztbj", card).toString(), QStringLiteral("可用"));
        QCOMPARE(stored(db.conn(), "csrq", card).toString(), QStringLiteral("19900205"));
        QCOMPARE(list.panel(1), QStringLiteral("7"));
    }

    // The same text goes into points and spending. "shown" is the points box after the save, and
    // "stored" is the column scaled by 10000.
    void pointsRounded_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qlonglong>("stored");
        // Exactly half: 12.345 rounds to the even 12.34, stored as 123400.
        QTest::newRow("three decimals, half to even") << "12.345" << "12.34" << 123400LL;
        QTest::newRow("beyond the half") << "12.3451" << "12.35" << 123500LL;
        QTest::newRow("two decimals as typed") << "8.5" << "8.5" << 85000LL;
        QTest::newRow("emptied") << "" << "0" << 0LL;
    }
    void pointsRounded()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(qlonglong, stored);
        TempDb db;
        someMembers(db.conn());
        MessageRecorder rec;
        TFkh1 list;
        list.show();
        // Row 1 is 1001, the member whose stored values are read afterwards.
        DM1->AQkh1->moveTo(1);
        ModalDriver drv("TFtjkh1", [&](QWidget *d) {
            box(d, "Edit10")->setText(typed);
            box(d, "Edit11")->setText(typed);
            // The save rewrites the box to the rounded figure, which is checked right after.
            static_cast<TFtjkh1 *>(d)->save();
            QCOMPARE(box(d, "Edit10")->text(), shown);
        });
        list.run(ListAction::Change);
        QVERIFY(drv.acted());
        QVERIFY(rec.messages.empty());
        // The QFETCH variable named stored hides the free helper, hence the global qualifier.
        QCOMPARE(::stored(db.conn(), "zjf", QStringLiteral("1001")).toLongLong(), stored);
        QCOMPARE(::stored(db.conn(), "zxf", QStringLiteral("1001")).toLongLong(), stored);
    }

    void changeRefusesATakenCardAndKeepsWhatWasNotTouched()
    {
        TempDb db;
        someMembers(db.conn());
        // Four-decimal points and spending, so a change that never touches them can be checked to
        // keep every digit (123456, 999999).
        seed::member(db.conn(), {.bm = QStringLiteral("1006"), .mc = QStringLiteral("周六"), .dj = QStringLiteral("普通会员"), .zk = "0.9",
                                 .zjf = "12.3456", .zxf = "99.9999", .kkrq = QStringLiteral("2025-06-01")});
        members::setToday(QDate(2026, 12, 11));
        MessageRecorder rec;
        TFkh1 list;
        list.show();
        // Row 3 in card order.
        DM1->AQkh1->moveTo(3); // 李娜, opened 2026-01-15
        ModalDriver drv("TFtjkh1", [&](QWidget *dw) {
            auto *d = static_cast<TFtjkh1 *>(dw);
            QCOMPARE(d->windowTitle(), QStringLiteral("修改会员资料"));
            QCOMPARE(child<QLabel>(d, "ST1")->text(), QStringLiteral("修改"));
            QCOMPARE(box(d, "Edit1")->text(), QStringLiteral("1003"));
            QCOMPARE(box(d, "Edit3")->text(), QStringLiteral("19920102"));
            QCOMPARE(box(d, "Edit9")->text(), QStringLiteral("0.9"));
            // Another member's card: refused as on "新增", the dialog stays.
            box(d, "Edit1")->setText(QStringLiteral("1001"));
            // Clicks the real save button. A refusal leaves the dialog open for another try.
            d->saveButton()->click();
            QCOMPARE(rec.texts(), QStringList{"会员卡号不可重复！"});
            QVERIFY(d->isVisible());
            box(d, "Edit1")->setText(QStringLiteral("1003"));
            box(d, "Edit6")->setText(QStringLiteral("13900001111"));
            d->saveButton()->click();
        });
        list.run(ListAction::Change);
        QVERIFY(drv.acted());
        QCOMPARE(rec.texts(), QStringList{"会员卡号不可重复！"});
        QCOMPARE(db.conn().scalar(QStringLiteral("select count(*) from kh where bm='1001'")).toInt(), 1);
        // The card's opening date is kept on "修改".
        const Bindings who{{{}, QStringLiteral("李娜")}};
        QCOMPARE(db.conn().scalar(QStringLiteral("select lxdh from kh where mc=?"), who).toString(), QStringLiteral("13900001111"));
        QCOMPARE(db.conn().scalar(QStringLiteral("select kkrq from kh where mc=?"), who).toString(), QStringLiteral("2026-01-15"));
        QCOMPARE(db.conn().scalar(QStringLiteral("select ztbj from kh where mc=?"), who).toString(), QStringLiteral("可用"));
        // Six seeded rows plus 1006. The refused card change added nothing.
        QCOMPARE(tableRows(db.conn(), "kh"), 7);
        // Only the phone changed: points and spending stay as the postings left them.
        rec.clear();
        // Row 6 is 1006, the last in card order.
        DM1->AQkh1->moveTo(6);
        ModalDriver drv2("TFtjkh1", [&](QWidget *d) {
            // The box shows the stored four decimals unchanged, not rounded to two.
            QCOMPARE(box(d, "Edit10")->text(), QStringLiteral("12.3456"));
            box(d, "Edit6")->setText(QStringLiteral("13900002222"));
            static_cast<TFtjkh1 *>(d)->save();
        });
        list.run(ListAction::Change);
        QVERIFY(drv2.acted());
        QVERIFY(rec.messages.empty());
        const QString card = QStringLiteral("1006");
        QCOMPARE(stored(db.conn(), "zjf", card).toLongLong(), 123456LL);
        QCOMPARE(stored(db.conn(), "zxf", card).toLongLong(), 999999LL);
        QCOMPARE(stored(db.conn(), "kkrq", card).toString(), QStringLiteral("2025-06-01"));
        QCOMPARE(stored(db.conn(), "lxdh", card).toString(), QStringLiteral("13900002222"));
    }

    void birthDateIsADateOrEmpty_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // empty with `refused`: nothing stored
        QTest::addColumn<bool>("refused");
        QTest::newRow("a date") << "19900205" << "19900205" << false;
        QTest::newRow("empty") << "" << "" << false;
        // The point is not typed, which leaves 1990020. Seven digits are not a date.
        QTest::newRow("a point is not typed") << "19900.20" << "" << true; // 1990020: seven digits
        QTest::newRow("no such day") << "19900230" << "" << true;
        QTest::newRow("no such month") << "19901301" << "" << true;
    }
    void birthDateIsADateOrEmpty()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, refused);
        TempDb db;
        someMembers(db.conn());
        MessageRecorder rec;
        TFkh1 list;
        list.show();
        // Parented to the list, as when the list opens it.
        TFtjkh1 d(&list);
        d.startAdd();
        d.show();
        // Activated directly so the key clicks reach the focused birth-date box.
        QApplication::setActiveWindow(&d);
        fillRequired(&d, QStringLiteral("2001"), QStringLiteral("钱多多"));
        box(&d, "Edit3")->setFocus();
        QTest::keyClicks(box(&d, "Edit3"), typed);
        // save() returns true when a row was written and false on a refusal.
        QCOMPARE(d.save(), !refused);
        if (refused) {
            QCOMPARE(rec.texts(), QStringList{"出生日期不是有效的日期，格式19900205！"});
            // After the refusal the focus returns to the birth-date box for correction.
            QTRY_COMPARE(QApplication::focusWidget(), box(&d, "Edit3"));
            QCOMPARE(tableRows(db.conn(), "kh"), 6);
        } else {
            QVERIFY(rec.messages.empty());
            QCOMPARE(::stored(db.conn(), "csrq", QStringLiteral("2001")).toString(), stored);
        }
    }

    // The capitals window (beside the member screens in this library): a result never stands
    // beside a figure it was not converted from.
    void capitalsClearedWhenTheFigureChanges_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("typed") << "type";
        QTest::newRow("deleted") << "backspace";
        QTest::newRow("pasted") << "paste";
    }
    void capitalsClearedWhenTheFigureChanges()
    {
        QFETCH(QString, action);
        MessageRecorder rec;
        TFntoc1 w;
        showActive(&w);
        auto *edit1 = child<QLineEdit>(&w, "Edit1");
        auto *edit2 = child<QLineEdit>(&w, "Edit2");
        edit1->setFocus();
        edit1->selectAll();
        // 12.5 converts to 壹拾贰圆伍角整 on Enter.
        QTest::keyClicks(edit1, QStringLiteral("12.5"));
        QTest::keyClick(edit1, Qt::Key_Return);
        QCOMPARE(edit2->text(), QStringLiteral("壹拾贰圆伍角整"));
        // Moves the cursor to the end without selecting, so the next key edits the figure instead
        // of replacing it.
        edit1->end(false);
        if (action == u"type") QTest::keyClick(edit1, Qt::Key_1);
        else if (action == u"backspace") QTest::keyClick(edit1, Qt::Key_Backspace);
        else edit1->insert(QStringLiteral("3")); // as a paste inserts
        QVERIFY(edit2->text().isEmpty());
        // Enter converts the new figure, filling the result again.
        QTest::keyClick(edit1, Qt::Key_Return);
        QVERIFY(!edit2->text().isEmpty());
        // Leaving the box writes the same figure with two decimals: the result stays.
        const QString result = edit2->text();
        // Leaving the box rewrites the figure to two decimals. Its value is unchanged, so that
        // rewrite must not clear the result.
        child<QPushButton>(&w, "BitBtn1")->setFocus();
        QCOMPARE(edit2->text(), result);
        QVERIFY(rec.messages.empty());
    }

    void levelFromTheLevelList()
    {
        TempDb db;
        someMembers(db.conn());
        // 金卡 is row 2 of the level list, after 无卡顾客 and 普通会员.
        seed::level(db.conn(), QStringLiteral("金卡"), "0.8");
        TFtjkh1 d;
        d.startAdd();
        showActive(&d);
        // Enter in the empty level box opens the level list; its choice fills level and discount.
        ModalDriver drv("TFdj1", [](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("会员等级设置"));
            auto *grid = w->findChild<QTableView *>();
            QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("折扣"));
            DM1->AQdj1->moveTo(2);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        box(&d, "Edit8")->setFocus();
        // Enter in the empty level box is what opens the level list.
        QTest::keyClick(box(&d, "Edit8"), Qt::Key_Return);
        QVERIFY(drv.acted());
        QCOMPARE(box(&d, "Edit8")->text(), QStringLiteral("金卡"));
        QCOMPARE(box(&d, "Edit9")->text(), QStringLiteral("0.8"));
        // With a level, Enter goes on to the points.
        showActive(&d);
        box(&d, "Edit8")->setFocus();
        QTest::keyClick(box(&d, "Edit8"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), box(&d, "Edit10"));
    }

    void levels()
    {
        TempDb db;
        someMembers(db.conn());
        MessageRecorder rec;
        QWidget memberDialog;
        TFdj1 list(&memberDialog);
        list.show();
        // Reads the level column top to bottom. The walk-in level comes from the new database, the
        // other from someMembers.
        QCOMPARE(column(DM1->AQdj1, "dj"), QStringList({"无卡顾客", "普通会员"}));
        // The walk-in level stays.
        DM1->AQdj1->moveTo(0);
        // Row 0 is the walk-in level, so the delete is refused with a warning.
        child<QPushButton>(&list, "chu")->click();
        QCOMPARE(rec.texts(), QStringList{"不可删除“无卡顾客”！"});
        QCOMPARE(rec.messages.back().title, QStringLiteral("警告"));
        // Another level goes; the members that carry it keep it.
        DM1->AQdj1->moveTo(1);
        child<QPushButton>(&list, "chu")->click();
        // The question is answered, and the dj table drops from 2 rows to 1.
        QCOMPARE(rec.lastText(), QStringLiteral("确定要删除此等级么？"));
        QCOMPARE(tableRows(db.conn(), "dj"), 1);
        // Five members keep level 普通会员 and discount 9000 (0.9 times 10000). Deleting a level
        // leaves members alone.
        QCOMPARE(db.conn().scalar(QStringLiteral("select count(*) from kh where dj='普通会员' and zk=9000")).toInt(), 5);
        // New levels: required, unique, discount "1" when emptied, the dialog stays open.
        rec.clear();
        ModalDriver drv("TFtjdj1", [&](QWidget *dw) {
            auto *d = static_cast<TFtjdj1 *>(dw);
            QCOMPARE(d->windowTitle(), QStringLiteral("新增会员等级"));
            QCOMPARE(box(d, "Edit2")->text(), QStringLiteral("1"));
            // First save with an empty name, then " 无卡顾客 ": trimmed, it collides with the walk-in
            // level.
            d->save();
            box(d, "Edit1")->setText(QStringLiteral(" 无卡顾客 "));
            d->save();
            box(d, "Edit1")->setText(QStringLiteral("银卡"));
            // Emptying the discount puts "1" back.
            box(d, "Edit2")->setText(QString());
            QCOMPARE(box(d, "Edit2")->text(), QStringLiteral("1"));
            box(d, "Edit2")->setText(QStringLiteral("0.95"));
            box(d, "Edit2")->setFocus();
            // Enter in the discount box saves. The dialog clears the name and resets the discount
            // to "1" for the next level.
            QTest::keyClick(box(d, "Edit2"), Qt::Key_Return); // Enter in the discount saves
            QVERIFY(d->isVisible());
            QVERIFY(box(d, "Edit1")->text().isEmpty());
            QCOMPARE(box(d, "Edit2")->text(), QStringLiteral("1"));
            d->closeButton()->click();
        });
        child<QPushButton>(&list, "xin")->click();
        QVERIFY(drv.acted());
        QCOMPARE(rec.texts(), QStringList({"等级不可为空！", "等级不可重复！"}));
        // The discount 0.95 is stored scaled by 10000.
        QCOMPARE(db.conn().scalar(QStringLiteral("select zk from dj where dj='银卡'")).toLongLong(), 9500LL);
        // Nothing left to delete or choose.
        rec.clear();
        // Empties the level table, then refill() reloads the list, so delete and choose both find
        // nothing.
        db.conn().exec(QStringLiteral("DELETE FROM dj"));
        list.refill();
        child<QPushButton>(&list, "chu")->click();
        child<QPushButton>(&list, "xuan")->click();
        QCOMPARE(rec.texts(), QStringList({"没有等级可删除！", "没有等级可选择！"}));
    }

    void birthday_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("choice"); // 1 今天, 2 明天, 3 后天
        QTest::addColumn<QStringList>("cards");
        const QDate eve(2026, 12, 31);
        // Only month and day count. On 31 Dec, one day on is 1 Jan of the next year, which finds
        // 1002.
        QTest::newRow("31 Dec, today") << eve << 1 << QStringList{"1001"};
        QTest::newRow("31 Dec, tomorrow is 1 Jan") << eve << 2 << QStringList{"1002"};
        QTest::newRow("31 Dec, the day after is 2 Jan") << eve << 3 << QStringList{"1003"};
        QTest::newRow("30 Dec, the day after is 1 Jan") << QDate(2026, 12, 30) << 3 << QStringList{"1002"};
        QTest::newRow("30 Dec, today") << QDate(2026, 12, 30) << 1 << QStringList{"1004"};
        // 2028 is a leap year, so the day after 28 Feb is 29 Feb, 1005's birthday. In 2027 it is 1
        // Mar, which finds nobody.
        QTest::newRow("leap year, 28 Feb, tomorrow") << QDate(2028, 2, 28) << 2 << QStringList{"1005"};
        QTest::newRow("common year, 28 Feb, tomorrow is 1 Mar") << QDate(2027, 2, 28) << 2 << QStringList();
    }
    void birthday()
    {
        QFETCH(QDate, today);
        QFETCH(int, choice);
        QFETCH(QStringList, cards);
        TempDb db;
        someMembers(db.conn());
        // The birthday condition counts from this injected date, not the clock.
        members::setToday(today);
        TFkh1 list;
        list.show();
        ModalDriver drv("TFcxkh1", [&](QWidget *d) {
            child<QComboBox>(d, "ComboBox1")->setCurrentIndex(choice);
            static_cast<TFcxkh1 *>(d)->queryButton()->click();
        });
        list.run(ListAction::Query);
        QVERIFY(drv.acted());
        QCOMPARE(column(DM1->AQkh1, "bm"), cards);
        // The panel count follows the query's result.
        QCOMPARE(list.panel(1), QString::number(cards.size()));
    }

    void query_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status"); // 0 全部, 1 可用, 2 不可用
        QTest::addColumn<bool>("range"); // opening dates 2026-01-01 to 2026-02-28
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("everything") << "" << "" << 0 << false << QStringList({"0000", "1001", "1002", "1003", "1004", "1005"});
        QTest::newRow("unusable") << "" << "" << 2 << false << QStringList{"1002"};
        QTest::newRow("usable, card part") << "100" << "" << 1 << false << QStringList({"1001", "1003", "1004", "1005"});
        // 1001, 1003 and 1005 were opened 2026-01-15. 1002 (2026-03-01) and 1004 (2025-12-31) fall
        // outside, and 0000 was moved to 2020.
        QTest::newRow("opening dates") << "" << "" << 0 << true << QStringList({"1001", "1003", "1005"});
        // A quote in the name part still matches O'Hara and nobody else.
        QTest::newRow("quote in the name") << "" << "'H" << 0 << false << QStringList{"1005"};
    }
    void query()
    {
        QFETCH(QString, card);
        QFETCH(QString, name);
        QFETCH(int, status);
        QFETCH(bool, range);
        QFETCH(QStringList, cards);
        TempDb db;
        someMembers(db.conn());
        // The walk-in customer was opened with the database: today.
        db.conn().exec(QStringLiteral("UPDATE kh SET kkrq='2020-01-01' WHERE bm='0000'"));
        TFkh1 list;
        list.show();
        ModalDriver drv("TFcxkh1", [&](QWidget *d) {
            // The dialog becomes the active window when the platform gets to it (later under load).
            QTRY_COMPARE(QApplication::focusWidget(), box(d, "Edit1"));
            // The default range runs from a month back to today, measured by the real clock.
            QCOMPARE(child<QDateEdit>(d, "DateTimePicker2")->date(), QDate::currentDate());
            QCOMPARE(child<QDateEdit>(d, "DateTimePicker1")->date(), QDate::currentDate().addMonths(-1));
            child<QCheckBox>(d, "CheckBox1")->setChecked(range);
            child<QDateEdit>(d, "DateTimePicker1")->setDate(QDate(2026, 1, 1));
            child<QDateEdit>(d, "DateTimePicker2")->setDate(QDate(2026, 2, 28));
            box(d, "Edit1")->setText(card);
            box(d, "Edit2")->setText(name);
            // Index 0 all, 1 usable, 2 unusable, as the data column says.
            child<QComboBox>(d, "ComboBox2")->setCurrentIndex(status);
            box(d, "Edit4")->setFocus();
            QTest::keyClick(box(d, "Edit4"), Qt::Key_Return); // Enter in the address queries
        });
        list.run(ListAction::Query);
        QVERIFY(drv.acted());
        QCOMPARE(column(DM1->AQkh1, "bm"), cards);
    }

    void chooserListsUnusableMembersAndStartsTheCallersLookup()
    {
        TempDb db;
        someMembers(db.conn());
        MessageRecorder rec;
        // The counter's card box: its change runs the counter's own member lookup.
        QWidget counter;
        // In mode "tjxs" the chooser writes the chosen card into the parent's child named hybm.
        auto *hybm = new QLineEdit(&counter);
        hybm->setObjectName(QStringLiteral("hybm"));
        QStringList lookups;
        // Records every text change, so the test can prove the choice caused exactly one lookup.
        QObject::connect(hybm, &QLineEdit::textChanged, [&](const QString &t) { lookups << t; });
        TFkh2 ch(&counter);
        ch.setMode(QStringLiteral("tjxs"));
        ch.show();
        QCOMPARE(ch.windowTitle(), QStringLiteral("选择会员资料"));
        // The chooser opens with all six members.
        QCOMPARE(DM1->AQkh1->recordCount(), 6);
        // The unusable member is listed, in red, and can be chosen.
        box(&ch, "Edit2")->setText(QStringLiteral("王"));
        ch.runQuery();
        QCOMPARE(column(DM1->AQkh1, "bm"), QStringList{"1002"});
        QCOMPARE(ch.model()->data(ch.model()->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
        const QRect cell = ch.grid()->visualRect(ch.grid()->model()->index(0, 1));
        // Press, then double-click, on a cell of row 0. The chooser accepts and copies the card.
        QTest::mousePress(ch.grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(ch.grid()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(ch.result(), int(QDialog::Accepted));
        QCOMPARE(hybm->text(), QStringLiteral("1002"));
        QCOMPARE(lookups, QStringList{"1002"});
        QVERIFY(rec.messages.empty());
        // A mode whose caller has not registered copies nothing.
        TFkh2 other(&counter);
        other.setMode(QStringLiteral("tjdui"));
        other.show();
        QVERIFY(other.choose());
        QCOMPARE(lookups.size(), 1);
        // Nothing found, nothing to choose.
        TFkh2 none(&counter);
        none.show();
        // No member has card 9999, so the query returns nothing and choose() has nothing to pick.
        box(&none, "Edit1")->setText(QStringLiteral("9999"));
        none.runQuery();
        none.choose();
        QCOMPARE(rec.texts(), QStringList{"没有会员可选择！"});
    }

    void sharedMemberDataset()
    {
        TempDb db;
        someMembers(db.conn());
        // Built on the heap because closing deletes it. The QPointer below watches for that.
        TFkh1 *list = new TFkh1;
        list->show();
        QCOMPARE(list->model()->rowCount(), 6);
        TFkh2 ch;
        ch.show();
        box(&ch, "Edit1")->setText(QStringLiteral("1003"));
        ch.runQuery();
        // The chooser's query narrowed the dataset the list also shows, so the list drops to that
        // one member.
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->model()->cellText(0, 1), QStringLiteral("李娜"));
        QPointer<TFkh1> gone(list);
        list->close();
        QTRY_VERIFY(gone.isNull());
        // Closing the list closes the shared dataset, which empties the chooser as well.
        QCOMPARE(ch.model()->rowCount(), 0);
    }
};

QTEST_MAIN(TstMembers)
#include "tst_members.moc"
