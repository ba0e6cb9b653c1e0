// Employees, categories and units: the screens as the operator uses them.
#include "frame.h"
#include "masterscreens.h"
#include "selection.h"
#include "testsupport.h"
#include "tlb1.h"
#include "tyg1.h"
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {
// A caller of the choosers: a dialog with the boxes named as the real callers name them.
QWidget *makeCaller(QWidget *owner, const QStringList &boxes)
{
    // The new widget is parented to owner, so it is freed with it. Each listed name becomes an
    // empty QLineEdit carrying that object name, which is how the choosers and lists find the
    // boxes they fill.
    auto *w = new QWidget(owner);
    for (const QString &b : boxes) (new QLineEdit(w))->setObjectName(b);
    return w;
}
// Reads the text of the caller's box of that name, so a test can check which boxes a chooser wrote
// to.
QString box(QWidget *caller, const char *name) { return child<QLineEdit>(caller, name)->text(); }
}

// Each slot builds its own TempDb and seeds its own rows. The screens are still reached through
// the shared DM1 datasets, so a test reads results from those (AQyg1, AQlb1, AQdw1) rather than
// from the widgets.
class TstMaster : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any test, so screens::isChild and screens::create can find screens such as
    // TFyg1 by name.
    void initTestCase() { registerMasterScreens(); }

    // Pictures of the employee list and its add dialog, for looking at (set CS_SCREENSHOTS to a folder).
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("CS_SCREENSHOTS");
        // The pictures are optional: with the variable empty the test is skipped rather than
        // failed.
        if (dir.isEmpty()) QSKIP("CS_SCREENSHOTS not set");
        TempDb db;
        seed::employee(db.conn(), QStringLiteral("张三"), QStringLiteral("销售部"));
        seed::employee(db.conn(), QStringLiteral("李四"), QStringLiteral("仓库"));
        seed::employee(db.conn(), QStringLiteral("王五"), QStringLiteral("财务部"));
        TFyg1 list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QHeaderView *h = list.grid()->horizontalHeader();
        // The x position is the fourth section's left edge plus 5 pixels and the y position is
        // half the header's height, so the click lands on the title of the fourth column before
        // the picture is taken.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(3) + 5, h->height() / 2));
        // Gives the grid time to repaint after the title click, so the saved picture shows the
        // result.
        QTest::qWait(200);
        QVERIFY(list.grab().save(dir + QStringLiteral("/employee-list.png")));
        // The driver is set up before list.run, because the add dialog is modal and run returns
        // only after the lambda has closed it. The lambda fills a name, saves a picture and
        // rejects, so no row is written.
        ModalDriver drv("TFtjyg1", [&](QWidget *d) {
            child<QLineEdit>(d, "Edit1")->setText(QStringLiteral("赵六"));
            QTest::qWait(300);
            d->grab().save(dir + QStringLiteral("/employee-add.png"));
            static_cast<QDialog *>(d)->reject();
        });
        list.run(ListAction::Add);
        // acted() shows the dialog really appeared; a failed run would otherwise pass unnoticed.
        QVERIFY(drv.acted());
    }

    void employeeList()
    {
        TempDb db;
        seed::employee(db.conn(), QStringLiteral("张三"));
        seed::employee(db.conn(), QStringLiteral("李四"));
        QVERIFY(screens::isChild(QStringLiteral("TFyg1")));
        QPointer<QWidget> w = screens::create(QStringLiteral("TFyg1"), nullptr);
        auto *list = qobject_cast<TFyg1 *>(w.data());
        QVERIFY(list);
        // Because the window deletes itself on close, it is held in a QPointer, and the test ends
        // by waiting for that pointer to become null.
        QVERIFY(list->testAttribute(Qt::WA_DeleteOnClose));
        list->show();
        QCOMPARE(list->windowTitle(), QStringLiteral("员工资料"));
        // Panel 1 shows the record count, here the two seeded employees.
        QCOMPARE(list->panel(1), QStringLiteral("2"));
        QStringList buttons;
        for (const char *n : {"SB66", "SB77", "SB88", "SB99", "SB100"}) buttons << child<QToolButton>(list, n)->text();
        QCOMPARE(buttons, QStringList({"新增", "修改", "删除", "导出", "关闭"}));
        // Exactly five tool buttons exist, so the list has no buttons beyond the five named above.
        QCOMPARE(list->findChildren<QToolButton *>().size(), 5);
        // Column 6 of the first row shows 3000.00, the same wage the change dialog shows as "3000"
        // in employeeChangeRefusesAnotherEmployeesName. The grid formats it with two decimals.
        QCOMPARE(list->model()->cellText(0, 6), QStringLiteral("3000.00"));
        QCOMPARE(list->model()->data(list->model()->index(0, 6), Qt::BackgroundRole).value<QColor>(), QColor(222, 253, 254));
        // Double-click is "修改".
        bool changeOpened = false;
        // The dialog is modal, so the check runs inside the lambda. It records whether the
        // double-click opened "修改" on the current row, 李四, and then rejects so nothing changes.
        ModalDriver drv("TFtjyg1", [&](QWidget *d) {
            changeOpened = child<QLabel>(d, "ST1")->text() == QStringLiteral("修改")
                && child<QLineEdit>(d, "Edit1")->text() == QStringLiteral("李四");
            static_cast<QDialog *>(d)->reject();
        });
        DM1->AQyg1->moveTo(1);
        QTableView *grid = list->grid();
        const QRect cell = grid->visualRect(grid->model()->index(1, 0));
        // QTest::mouseDClick sends only the double-click event. The press before it plays the
        // first click of a real double-click.
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(drv.acted());
        QVERIFY(changeOpened);
        // The rejected change dialog left both rows as they were.
        QCOMPARE(tableRows(db.conn(), "yg"), 2);
        // SB100 is "关闭". Closing the list also closes the shared AQyg1 dataset.
        child<QToolButton>(list, "SB100")->click();
        QVERIFY(!DM1->AQyg1->isOpen());
        // Deletion on close is deferred, hence QTRY rather than an immediate check.
        QTRY_VERIFY(w.isNull());
    }

    void employeeAddKeepsTheDialogOpen()
    {
        TempDb db;
        seed::employee(db.conn(), QStringLiteral("张三"));
        MessageRecorder rec;
        TFyg1 list;
        list.show();
        bool ok = false;
        // The whole dialog session happens in this lambda; list.run(ListAction::Add) returns only
        // once closeButton ends it.
        ModalDriver drv("TFtjyg1", [&](QWidget *dw) {
            auto *d = static_cast<TFtjyg1 *>(dw);
            QCOMPARE(d->windowTitle(), QStringLiteral("新增员工资料"));
            // A new employee starts with sex "男", wage "0" and focus in the name box.
            QCOMPARE(child<QComboBox>(d, "ComboBox1")->currentText(), QStringLiteral("男"));
            QCOMPARE(child<QLineEdit>(d, "Edit6")->text(), QStringLiteral("0"));
            QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(d, "Edit1"));
            // 张三 is already seeded, so this save is refused and the table keeps its single row.
            child<QLineEdit>(d, "Edit1")->setText(QStringLiteral("张三"));
            d->saveButton()->click();
            QCOMPARE(rec.lastText(), QStringLiteral("员工不可重复！"));
            QCOMPARE(tableRows(db.conn(), "yg"), 1);
            // A sex of blanks is refused like an empty name.
            child<QLineEdit>(d, "Edit1")->setText(QStringLiteral("王五"));
            // The sex combo is editable. A text of one blank counts as empty, just as a blank name
            // would.
            child<QComboBox>(d, "ComboBox1")->setEditText(QStringLiteral(" "));
            d->saveButton()->click();
            QCOMPARE(rec.lastText(), QStringLiteral("性别不可为空！"));
            child<QComboBox>(d, "ComboBox1")->setEditText(QStringLiteral("女"));
            // Surrounding blanks are trimmed on save: the stored department is "销售部".
            child<QLineEdit>(d, "Edit3")->setText(QStringLiteral("  销售部 "));
            // keyClicks types character by character, so the box's input rules apply. Typing
            // "1101x05" gives 1, 1, 0, 1, then x becomes X, and the 0 and 5 after it are refused.
            // The stored value is "1101X".
            QTest::keyClicks(child<QLineEdit>(d, "Edit7"), QStringLiteral("1101x05"));
            // A wage beyond what may be typed (a barcode scanned into the box) is refused there.
            child<QLineEdit>(d, "Edit6")->setText(QStringLiteral("6901234567890"));
            d->saveButton()->click();
            // The out-of-range wage is refused with a message, focus goes back to the wage box,
            // and no row is added.
            QCOMPARE(rec.lastText(), QStringLiteral("数值超出范围！"));
            QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(d, "Edit6"));
            QCOMPARE(tableRows(db.conn(), "yg"), 1);
            // 1234.567 is accepted. As the stored jbgz below shows, it is rounded to 1234.57.
            child<QLineEdit>(d, "Edit6")->setText(QStringLiteral("1234.567"));
            d->saveButton()->click();
            // Stays open: boxes emptied, wage "0", the sex list keeps its text, focus in the name.
            ok = d->isVisible() && child<QLineEdit>(d, "Edit1")->text().isEmpty()
                && child<QLineEdit>(d, "Edit3")->text().isEmpty() && child<QLineEdit>(d, "Edit6")->text() == QStringLiteral("0")
                && child<QComboBox>(d, "ComboBox1")->currentText() == QStringLiteral("女")
                && QApplication::focusWidget() == child<QLineEdit>(d, "Edit1");
            // While the dialog is still open the list behind it already counts the new row: 2.
            QCOMPARE(list.panel(1), QStringLiteral("2"));
            // In mode "新增" saving leaves the dialog open, so only "关闭" ends the modal session.
            d->closeButton()->click();
        });
        list.run(ListAction::Add);
        QVERIFY(drv.acted());
        QVERIFY(ok);
        // A Bindings entry with an empty name binds positionally to the single "?" in each query
        // below.
        const Bindings who{{{}, QStringLiteral("王五")}};
        QCOMPARE(db.conn().scalar(QStringLiteral("select bm from yg where xm=?"), who).toString(), QStringLiteral("销售部"));
        QCOMPARE(db.conn().scalar(QStringLiteral("select xb from yg where xm=?"), who).toString(), QStringLiteral("女"));
        // An identity number may end in X, and only there.
        QCOMPARE(db.conn().scalar(QStringLiteral("select sfz from yg where xm=?"), who).toString(), QStringLiteral("1101X"));
        // The wage is kept as an integer: 1234.567 rounds to 1234.57, and 1234.57 × 10000 gives
        // 12345700.
        QCOMPARE(db.conn().scalar(QStringLiteral("select jbgz from yg where xm=?"), who).toLongLong(), 12345700LL);
        // After the dialog closes, the list's dataset holds the seeded row and the new one, in
        // that order.
        QCOMPARE(column(DM1->AQyg1, QStringLiteral("xm")), QStringList({"张三", "王五"}));
    }

    void employeeChangeRefusesAnotherEmployeesName()
    {
        // Commission and statistics group by name: a rename to a taken name is refused as on "新增".
        TempDb db;
        seed::employee(db.conn(), QStringLiteral("张三"));
        seed::employee(db.conn(), QStringLiteral("李四"));
        MessageRecorder rec;
        TFyg1 list;
        list.show();
        // Row 1 is 李四, the employee that "修改" opens.
        DM1->AQyg1->moveTo(1);
        ModalDriver drv("TFtjyg1", [&](QWidget *dw) {
            auto *d = static_cast<TFtjyg1 *>(dw);
            QCOMPARE(d->windowTitle(), QStringLiteral("修改员工资料"));
            // The change dialog shows the seeded wage as "3000", with no decimals.
            QCOMPARE(child<QLineEdit>(d, "Edit6")->text(), QStringLiteral("3000"));
            child<QLineEdit>(d, "Edit1")->setText(QStringLiteral("张三"));
            // Enter through to the last box presses "保存".
            QWidget *last = child<QLineEdit>(d, "Edit8");
            last->setFocus();
            // Return in the last box saves. The rename to 张三 is refused, and the dialog stays
            // open.
            QTest::keyClick(last, Qt::Key_Return);
            QCOMPARE(rec.texts(), QStringList{"员工不可重复！"});
            QVERIFY(d->isVisible());
            // Its own name again: saved.
            child<QLineEdit>(d, "Edit1")->setText(QStringLiteral("李四"));
            child<QLineEdit>(d, "Edit2")->setText(QStringLiteral("店长"));
            // This save succeeds and, in mode "修改", closes the dialog itself; that is why the
            // lambda has no close click.
            QTest::keyClick(last, Qt::Key_Return);
        });
        list.run(ListAction::Change);
        QVERIFY(drv.acted());
        // The successful save added no message, so only the one refusal was recorded.
        QCOMPARE(rec.texts(), QStringList{"员工不可重复！"});
        QCOMPARE(db.conn().scalar(QStringLiteral("select count(*) from yg where xm='张三'")).toInt(), 1);
        QCOMPARE(db.conn().scalar(QStringLiteral("select zw from yg where xm='李四'")).toString(), QStringLiteral("店长"));
        // The grid row still shows 李四 after the save refreshed it.
        QCOMPARE(list.model()->cellText(1, 0), QStringLiteral("李四"));
    }

    void quotedNamesAreNamesLikeAnyOther()
    {
        TempDb db;
        MessageRecorder rec;
        TFyg1 list;
        list.show();
        // A name holding a single quote must be stored, found and matched like any other.
        const QString name = QStringLiteral("O'Brien");
        ModalDriver drv("TFtjyg1", [&](QWidget *dw) {
            auto *d = static_cast<TFtjyg1 *>(dw);
            child<QLineEdit>(d, "Edit1")->setText(name);
            d->saveButton()->click();
            // The first save of the quoted name raises no message.
            QVERIFY(rec.messages.empty());
            child<QLineEdit>(d, "Edit1")->setText(name);
            d->saveButton()->click();
            // The same quoted name again is found as a duplicate, so the duplicate check compares
            // it exactly.
            QCOMPARE(rec.lastText(), QStringLiteral("员工不可重复！"));
            child<QLineEdit>(d, "Edit1")->setText(QStringLiteral("x' or '1'='1"));
            // This text of quotes and an or-clause is stored as an ordinary new name. It matches
            // no existing row, so no duplicate message follows.
            d->saveButton()->click();
            d->closeButton()->click();
        });
        list.run(ListAction::Add);
        QVERIFY(drv.acted());
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("员工不可重复！")});
        // Two rows: the quoted name and the or-clause text. The duplicate attempt added nothing.
        QCOMPARE(tableRows(db.conn(), "yg"), 2);
        // The chooser finds it by a part containing the quote and deletes it like any other row.
        QWidget owner;
        // The caller has only the box "jsr", which mode "tjxs" fills (see
        // employeeChooserByMode_data).
        QWidget *caller = makeCaller(&owner, {QStringLiteral("jsr")});
        TFyg2 ch(&owner);
        ch.setMode(QStringLiteral("tjxs"), caller);
        ch.show();
        // A search part that itself holds the quote finds only O'Brien.
        child<QLineEdit>(&ch, "Edit1")->setText(QStringLiteral("'B"));
        ch.runQuery();
        QCOMPARE(column(DM1->AQyg1, QStringLiteral("xm")), QStringList{name});
        // choose() copies the current name into the caller's "jsr" box and reports success.
        QVERIFY(ch.choose());
        QCOMPARE(box(caller, "jsr"), name);
        // The chooser's search left the shared dataset holding only O'Brien, so the list is
        // refilled from the table before deleting.
        list.fill();
        list.run(ListAction::Delete);
        // The recorder was given no Cancel answer here, and the row is deleted after the question:
        // one row remains.
        QCOMPARE(rec.lastText(), QStringLiteral("确定要删除此员工么？"));
        QCOMPARE(tableRows(db.conn(), "yg"), 1);
        QCOMPARE(list.panel(1), QStringLiteral("1"));
    }

    void employeeChooserByMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("filled"); // the box of the caller that gets the name; "" none
        // Each mode names the caller box that receives the chosen name.
        QTest::newRow("sales slip") << "tjxs" << "jsr";
        QTest::newRow("receivable") << "tjysfx" << "Edit3";
        QTest::newRow("income and expense") << "tjszfx" << "Edit1";
        // "tjcg" fills Edit9 only because the test registers that box for it before choosing.
        QTest::newRow("registered later by its caller") << "tjcg" << "Edit9";
        // A mode with no registered box closes with Accepted yet fills none of the boxes.
        QTest::newRow("nobody registered") << "tjxx" << "";
    }
    void employeeChooserByMode()
    {
        QFETCH(QString, mode);
        QFETCH(QString, filled);
        TempDb db;
        seed::employee(db.conn(), QStringLiteral("张三"), QStringLiteral("销售部"));
        seed::employee(db.conn(), QStringLiteral("李四"), QStringLiteral("仓库"));
        seed::employee(db.conn(), QStringLiteral("王五"), QStringLiteral("销售部"));
        // The purchase entry, written later, registers its handler box.
        selection::registerBoxes(QStringLiteral("TFyg2"), QStringLiteral("tjcg"), {{QStringLiteral("xm"), QStringLiteral("Edit9")}});
        // All four boxes exist on both callers, so the loop below can show that only the expected
        // box changed.
        const QStringList names{"jsr", "Edit1", "Edit3", "Edit9"};
        QWidget owner;
        QWidget *caller = makeCaller(&owner, names);
        // A second caller with the same box names checks that only the caller given to setMode is
        // written to.
        QWidget *other = makeCaller(&owner, names);
        MessageRecorder rec;
        TFyg2 ch(&owner);
        ch.setMode(mode, caller);
        ch.show();
        QCOMPARE(ch.windowTitle(), QStringLiteral("选择员工资料"));
        // The chooser opens with all three employees listed.
        QCOMPARE(DM1->AQyg1->recordCount(), 3);
        // Department filter, then Enter in the grid chooses the current row.
        child<QLineEdit>(&ch, "Edit2")->setText(QStringLiteral("销售"));
        // Return in the department box runs the query. "销售" matches part of "销售部", leaving 张三 and
        // 王五.
        QTest::keyClick(child<QLineEdit>(&ch, "Edit2"), Qt::Key_Return);
        QCOMPARE(column(DM1->AQyg1, QStringLiteral("xm")), QStringList({"张三", "王五"}));
        DM1->AQyg1->moveTo(1);
        // Row 1 is 王五. Return in the grid chooses it and accepts the dialog.
        QTest::keyClick(ch.grid(), Qt::Key_Return);
        QCOMPARE(ch.result(), int(QDialog::Accepted));
        for (const QString &n : names) {
            // Only the box for this mode holds 王五. For "tjxx", filled is "" and every box stays
            // empty.
            QCOMPARE(box(caller, qPrintable(n)), n == filled ? QStringLiteral("王五") : QString());
            QVERIFY(box(other, qPrintable(n)).isEmpty());
        }
        QVERIFY(rec.messages.empty());
    }

    void listCountFollowsAChooserSearch()
    {
        // The chooser searches the list's shared dataset: the open list shows its result, and
        // its record count says so.
        TempDb db;
        seed::employee(db.conn(), QStringLiteral("张三"), QStringLiteral("销售部"));
        seed::employee(db.conn(), QStringLiteral("李四"), QStringLiteral("仓库"));
        seed::employee(db.conn(), QStringLiteral("张飞"), QStringLiteral("仓库"));
        TFyg1 list;
        list.show();
        QCOMPARE(list.panel(1), QStringLiteral("3"));
        // The chooser is parented to the list and searches the same AQyg1 dataset.
        TFyg2 ch(&list);
        ch.show();
        child<QLineEdit>(&ch, "Edit1")->setText(QStringLiteral("张"));
        child<QLineEdit>(&ch, "Edit2")->setText(QStringLiteral("仓库"));
        // Both conditions must hold: a name containing 张 and department 仓库 leaves only 张飞.
        ch.runQuery();
        QCOMPARE(list.model()->rowCount(), 1);
        // The list's count panel follows the shared dataset: 1.
        QCOMPARE(list.panel(1), QStringLiteral("1"));
    }

    void employeeChooserNothingToChoose()
    {
        TempDb db;
        MessageRecorder rec;
        TFyg2 ch;
        // No caller is given; with an empty list, nothing can be chosen anyway.
        ch.setMode(QStringLiteral("tjxs"));
        ch.show();
        // Return on an empty grid only shows the message; the chooser stays open.
        QTest::keyClick(ch.grid(), Qt::Key_Return);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("没有员工可选择！")});
        QVERIFY(ch.isVisible());
        // "新增" opens the employee dialog in mode "新增"; what it saves appears in the chooser.
        ModalDriver drv("TFtjyg1", [&](QWidget *dw) {
            auto *d = static_cast<TFtjyg1 *>(dw);
            QCOMPARE(child<QLabel>(d, "ST1")->text(), QStringLiteral("新增"));
            child<QLineEdit>(d, "Edit1")->setText(QStringLiteral("赵六"));
            d->saveButton()->click();
            d->closeButton()->click();
        });
        // "xin" opens the add dialog. After it closes, the chooser's dataset holds the saved row.
        child<QPushButton>(&ch, "xin")->click();
        QVERIFY(drv.acted());
        QCOMPARE(column(DM1->AQyg1, QStringLiteral("xm")), QStringList{QStringLiteral("赵六")});
    }

    void categoryList()
    {
        TempDb db;
        MessageRecorder rec;
        // The category list writes its choice into the Edit1 of its parent, so this widget plays
        // the goods dialog with just that box.
        QWidget goodsDialog;
        (new QLineEdit(&goodsDialog))->setObjectName(QStringLiteral("Edit1"));
        TFlb1 list(&goodsDialog);
        list.show();
        QCOMPARE(list.windowTitle(), QStringLiteral("商品类别设置"));
        // The list opens at a fixed 292 × 453.
        QCOMPARE(list.size(), QSize(292, 453));
        // On an empty list both "xuan" and "chu" refuse with their own messages.
        child<QPushButton>(&list, "xuan")->click();
        QCOMPARE(rec.lastText(), QStringLiteral("没有类别可选择！"));
        child<QPushButton>(&list, "chu")->click();
        QCOMPARE(rec.lastText(), QStringLiteral("没有类别可删除！"));
        // The empty-list messages are cleared so that only the add dialog's messages are compared
        // below.
        rec.clear();
        ModalDriver drv("TFtjlb1", [&](QWidget *dw) {
            auto *d = static_cast<TFtjlb1 *>(dw);
            QCOMPARE(d->windowTitle(), QStringLiteral("新增商品类别"));
            auto *e = child<QLineEdit>(d, "Edit1");
            // Blanks are refused as empty, " 饮料 " is saved trimmed, "饮料" is then a duplicate, and
            // "零食" is saved. That gives the two messages and the two rows checked after the dialog
            // closes.
            for (const char *typed : {"   ", " 饮料 ", "饮料", "零食"}) {
                e->setText(QString::fromUtf8(typed));
                e->setFocus();
                QTest::keyClick(e, Qt::Key_Return); // Enter presses "保存"
            }
            // Saving in mode "新增" never closed the dialog, so Escape is what ends it.
            QVERIFY(d->isVisible());
            QTest::keyClick(e, Qt::Key_Escape);
        });
        child<QPushButton>(&list, "xin")->click();
        QVERIFY(drv.acted());
        QCOMPARE(rec.texts(), QStringList({"类别不可为空！", "类别不可重复！"}));
        // Rows are listed in the order they were saved.
        QCOMPARE(column(DM1->AQlb1, QStringLiteral("lb")), QStringList({"饮料", "零食"}));
        // Title click sorts the category list.
        QHeaderView *h = list.grid()->horizontalHeader();
        // At x = 5 the click lands on the first column title, sorting by "lb" ascending.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(5, h->height() / 2));
        QCOMPARE(DM1->AQlb1->sort(), QStringLiteral("lb ASC"));
        DM1->AQlb1->moveTo(0);
        // The first row after sorting is read from the dataset, so the check doesn't depend on how
        // the two names collate.
        const QString chosen = DM1->AQlb1->text(QStringLiteral("lb"));
        // Return in the grid copies the current category into the parent's Edit1 and accepts the
        // list.
        QTest::keyClick(list.grid(), Qt::Key_Return);
        QCOMPARE(child<QLineEdit>(&goodsDialog, "Edit1")->text(), chosen);
        QCOMPARE(list.result(), int(QDialog::Accepted));
    }

    void deletingACodeSaysHowManyGoodsUseIt_data()
    {
        QTest::addColumn<bool>("unit");
        QTest::addColumn<int>("users");
        QTest::addColumn<QString>("question");
        // The question names the number of goods using the code; with none it is the plain
        // question.
        QTest::newRow("category in use") << false << 2 << "有2种商品使用此类别，确定要删除此类别么？";
        QTest::newRow("category unused") << false << 0 << "确定要删除此类别么？";
        QTest::newRow("unit in use") << true << 1 << "有1种商品使用此单位，确定要删除此单位么？";
        QTest::newRow("unit unused") << true << 0 << "确定要删除此单位么？";
    }
    void deletingACodeSaysHowManyGoodsUseIt()
    {
        QFETCH(bool, unit);
        QFETCH(int, users);
        QFETCH(QString, question);
        TempDb db;
        const QString code = unit ? QStringLiteral("箱") : QStringLiteral("零食");
        // The code table gets exactly this one row, so "删除" has only it to aim at.
        db.conn().exec(unit ? QStringLiteral("INSERT INTO dw (dw) VALUES (?)") : QStringLiteral("INSERT INTO lb (lb) VALUES (?)"),
                       {{{}, code}});
        for (int i = 0; i < users; ++i) {
            // Each article needs its own txm and name; 6901 + i keeps them apart.
            seed::Article a{.txm = QString::number(6901 + i), .ppgg = QStringLiteral("货%1").arg(i)};
            (unit ? a.dw : a.lb) = code;
            seed::goods(db.conn(), a);
        }
        // A further article using neither code shows that only goods with this code are counted.
        seed::goods(db.conn(), {.txm = QStringLiteral("7001"), .ppgg = QStringLiteral("别的")}); // 饮料, 瓶
        MessageRecorder rec;
        // Cancel keeps the row, so only the question's wording is tested.
        rec.answer(msg::Answer::Cancel);
        // Both lists derive from CodeList, so one code path drives either the unit list or the
        // category list.
        std::unique_ptr<CodeList> list(unit ? static_cast<CodeList *>(new TFdw1) : new TFlb1);
        list->show();
        child<QPushButton>(list.get(), "chu")->click();
        QCOMPARE(rec.texts(), QStringList{question});
        QCOMPARE(rec.messages.back().kind, msg::Kind::Question);
        // The single code row is still there, confirming the Cancel answer stopped the delete.
        QCOMPARE(tableRows(db.conn(), unit ? "dw" : "lb"), 1); // answered "取消": kept
    }

    void unitListByMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("goodsBox"); // goods dialog Edit4
        QTest::addColumn<QString>("giftBox");  // gift dialog Edit3
        // "tjsp" fills Edit4 of the goods dialog; "tjzp" fills Edit3 of the gift dialog.
        QTest::newRow("goods dialog") << "tjsp" << "箱" << "";
        QTest::newRow("gift dialog") << "tjzp" << "" << "箱";
        QTest::newRow("other mode copies nothing") << "tjxs" << "" << "";
    }
    void unitListByMode()
    {
        QFETCH(QString, mode);
        QFETCH(QString, goodsBox);
        QFETCH(QString, giftBox);
        TempDb db;
        for (const char *u : {"瓶", "箱"})
            db.conn().exec(QStringLiteral("INSERT INTO dw (dw) VALUES (?)"), {{{}, QString::fromUtf8(u)}});
        QWidget owner;
        // The goods dialog and the gift dialog both have an Edit3 and an Edit4.
        QWidget *goods = makeCaller(&owner, {QStringLiteral("Edit3"), QStringLiteral("Edit4")});
        // Both callers have both boxes, so a write to the wrong box of either would show.
        QWidget *gift = makeCaller(&owner, {QStringLiteral("Edit3"), QStringLiteral("Edit4")});
        TFdw1 list(&owner);
        // Mode "tjzp" gets the gift caller; every other mode gets the goods caller.
        list.setMode(mode, mode == QStringLiteral("tjzp") ? gift : goods);
        // The mode is shown in the "xzbj" label as soon as it is set.
        QCOMPARE(child<QLabel>(&list, "xzbj")->text(), mode);
        list.show();
        DM1->AQdw1->moveTo(1);
        const QPoint at = list.grid()->visualRect(list.grid()->model()->index(1, 0)).center();
        // The press stands for the first click of the double-click on row 1, 箱, which chooses it
        // and accepts.
        QTest::mousePress(list.grid()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list.grid()->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(list.result(), int(QDialog::Accepted));
        QCOMPARE(box(goods, "Edit4"), goodsBox);
        QCOMPARE(box(gift, "Edit3"), giftBox);
        // In each mode the box it doesn't fill stays empty.
        QVERIFY(box(goods, "Edit3").isEmpty());
        QVERIFY(box(gift, "Edit4").isEmpty());
    }

    void unitListHasNoTitleSortAndDeletes()
    {
        TempDb db;
        for (const char *u : {"瓶", "箱", "个"})
            db.conn().exec(QStringLiteral("INSERT INTO dw (dw) VALUES (?)"), {{{}, QString::fromUtf8(u)}});
        MessageRecorder rec;
        TFdw1 list;
        list.show();
        QHeaderView *h = list.grid()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(5, h->height() / 2));
        // Unlike the category list, a title click leaves the unit list unsorted, so rows stay in
        // insertion order.
        QVERIFY(DM1->AQdw1->sort().isEmpty());
        QCOMPARE(column(DM1->AQdw1, QStringLiteral("dw")), QStringList({"瓶", "箱", "个"}));
        // Row 1, 箱, is the one "删除" aims at.
        DM1->AQdw1->moveTo(1);
        rec.answer(msg::Answer::Cancel);
        child<QPushButton>(&list, "chu")->click();
        // The Cancel answer kept all three units.
        QCOMPARE(tableRows(db.conn(), "dw"), 3);
        // This second click deletes 箱, so the Cancel answer applied to one question only.
        child<QPushButton>(&list, "chu")->click();
        QCOMPARE(rec.texts(), QStringList({"确定要删除此单位么？", "确定要删除此单位么？"}));
        QCOMPARE(column(DM1->AQdw1, QStringLiteral("dw")), QStringList({"瓶", "个"}));
        QCOMPARE(tableRows(db.conn(), "dw"), 2);
        // The unit add dialog: its own messages.
        rec.clear();
        TFtjdw1 add;
        // Used on its own, the add dialog must be put into add mode before it is shown.
        add.startAdd();
        add.show();
        QCOMPARE(add.windowTitle(), QStringLiteral("新增计量单位"));
        child<QLineEdit>(&add, "Edit1")->setText(QStringLiteral(""));
        add.save();
        child<QLineEdit>(&add, "Edit1")->setText(QStringLiteral("个"));
        add.save();
        // The blank text and the existing "个" are each refused with the unit dialog's own message,
        // and no row is added.
        QCOMPARE(rec.texts(), QStringList({"单位不可为空！", "单位不可重复！"}));
        QCOMPARE(tableRows(db.conn(), "dw"), 2);
    }
};

QTEST_MAIN(TstMaster)
#include "tst_master.moc"
