// The operator window, the operator dialog in its three modes and the permission window, with
// the permissions reaching the menu at the next login.
#include "operators.h"
#include "password.h"
#include "registerall.h"
#include "schema.h"
#include "testsupport.h"
#include "tmain1.h"
#include "tquanxian1.h"
#include "ttjyh1.h"
#include "tyhsz1.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {
// Returns "(none)" when no widget has focus, so comparisons never touch a null pointer.
QString focused()
{
    const QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(none)");
}
// The operator that init() adds before every test.
const QString kLi = QStringLiteral("小李");
QString stored(Connection &c, const QString &name)
{
    return text(c, QStringLiteral("SELECT yhmm FROM yhsz WHERE yhmc=?"), params(name));
}
// Returned in id order, so permissions appear in the order they were inserted.
QStringList granted(Connection &c, const QString &name)
{
    QStringList out;
    Statement st = c.prepare(QStringLiteral("SELECT qx FROM quanxian WHERE yh=? ORDER BY id"), params(name));
    while (st.step()) out << st.text(0);
    return out;
}
// setCurrentIndex does not emit activated, so the helper emits it to make the window load that
// operator's boxes. A failed QVERIFY here only returns from the helper, not from the test.
void chooseOperator(TFquanxian1 &d, const QString &name)
{
    auto *combo = child<QComboBox>(&d, "ComboBox1");
    const int i = combo->findText(name);
    QVERIFY(i >= 0);
    combo->setCurrentIndex(i);
    Q_EMIT combo->activated(i);
}
// Collects the text of each ticked box among CheckBox1 to CheckBox9. The tests compare these texts
// with stored permission names.
QStringList ticked(TFquanxian1 &d)
{
    QStringList out;
    for (int i = 1; i <= 9; ++i) {
        auto *b = child<QCheckBox>(&d, qPrintable(QStringLiteral("CheckBox%1").arg(i)));
        if (b->isChecked()) out << b->text();
    }
    return out;
}
}

class TstOperators : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDb> m_db;
    // Only valid between init() and cleanup(), while m_db holds a database.
    Connection &c() { return m_db->conn(); }

private Q_SLOTS:
    void initTestCase() { app::registerAllScreens(); }
    // Operator 小李 with password 123 and no permissions.
    void init()
    {
        // Every test starts on a new database in which 小李 has password 123 and no permissions.
        m_db = std::make_unique<TempDb>();
        operators::add(c(), kLi, QStringLiteral("123"));
    }
    void cleanup() { m_db.reset(); }

    void operatorDialog_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pw");      // Edit2: the password, or the old one
        QTest::addColumn<QString>("pw2");     // Edit3: the confirmation, or the new one
        QTest::addColumn<QString>("pw3");     // Edit4: the new one again (change modes)
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");   // where the focus goes after a refusal
        QTest::addColumn<QString>("works");   // the password of `name` that logs in afterwards
        // In the change modes, pw is the old password, pw2 the new one and pw3 the new one again.
        // For example, "change: new typed differently" gives 9 and then 8, so it is refused with
        // focus on Edit4 and 123 still works. "add: blanks around are dropped" matches " ab " with
        // "ab" and stores ab.
        const QString add = QStringLiteral("新增操作员"), change = QStringLiteral("修改操作员"),
                      mine = QStringLiteral("更改我的密码");
        QTest::newRow("add: empty name") << add << " " << "a" << "a" << "" << "用户名称不可为空！" << "Edit1" << "";
        QTest::newRow("add: passwords differ") << add << "小王" << "ab" << "ac" << "" << "密码前后不一致！" << "Edit3" << "";
        QTest::newRow("add: blanks around are dropped") << add << "小王" << " ab " << "ab" << "" << "" << "" << "ab";
        QTest::newRow("add: empty password allowed") << add << "小王" << "" << "" << "" << "" << "" << "";
        QTest::newRow("add: name taken") << add << "小李" << "x" << "x" << "" << "用户名称不可重复！" << "Edit1" << "123";
        QTest::newRow("change: wrong old") << change << "小李" << "12" << "9" << "9" << "原密码录入错误！" << "Edit2" << "123";
        QTest::newRow("change: new typed differently") << change << "小李" << "123" << "9" << "8" << "密码前后不一致！" << "Edit4" << "123";
        QTest::newRow("change: right") << change << "小李" << "123" << "9" << "9" << "修改成功！" << "" << "9";
        QTest::newRow("change: to empty") << change << "小李" << "123" << "" << "" << "修改成功！" << "" << "";
        QTest::newRow("mine: new typed differently") << mine << "小李" << "123" << "x" << "" << "密码前后不一致！" << "Edit4" << "123";
        QTest::newRow("mine: right") << mine << "小李" << "123" << "x" << "x" << "密码更改成功！" << "" << "x";
    }
    void operatorDialog()
    {
        QFETCH(QString, mode);
        QFETCH(QString, name);
        QFETCH(QString, pw);
        QFETCH(QString, pw2);
        QFETCH(QString, pw3);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        QFETCH(QString, works);
        MessageRecorder rec;
        TFtjyh1 d;
        d.setMode(mode, name);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        const bool adding = mode == QStringLiteral("新增操作员");
        // Edit4 is only shown in the two change modes, and there the name box is read-only.
        QCOMPARE(child<QLineEdit>(&d, "Edit4")->isVisible(), !adding);
        QCOMPARE(child<QLineEdit>(&d, "Edit1")->isReadOnly(), !adding);
        if (adding) child<QLineEdit>(&d, "Edit1")->setText(name);
        child<QLineEdit>(&d, "Edit2")->setText(pw);
        child<QLineEdit>(&d, "Edit3")->setText(pw2);
        child<QLineEdit>(&d, "Edit4")->setText(pw3);
        // Enter in the last box of the mode presses "保存".
        QTest::keyClick(child<QLineEdit>(&d, adding ? "Edit3" : "Edit4"), Qt::Key_Return);
        QCOMPARE(rec.lastText(), message);
        if (!focus.isEmpty()) {
            QCOMPARE(focused(), focus);
            QVERIFY(d.isVisible());
        }
        const QString who = name.trimmed();
        if (!who.isEmpty()) {
            // One row of the name when it was stored or taken, none when refused; a hash, never the text.
            const bool refusedAdd = adding && !message.isEmpty() && who != kLi;
            QCOMPARE(count(c(), QStringLiteral("SELECT count(*) FROM yhsz WHERE yhmc=?"), params(who)), refusedAdd ? 0 : 1);
            if (!refusedAdd) {
                QVERIFY(password::verify(stored(c(), who), works));
                // The stored value is a hash, never the password text.
                QVERIFY(stored(c(), who) != works);
            }
        }
        // Adding keeps the dialog open with empty boxes; changing closes it.
        if (message.isEmpty()) QVERIFY(d.isVisible() && child<QLineEdit>(&d, "Edit1")->text().isEmpty());
        if (message.endsWith(QStringLiteral("成功！"))) QVERIFY(!d.isVisible());
    }

    void operatorWindow()
    {
        // All permissions are granted first so that deleting the operator can be seen to remove
        // them.
        operators::grant(c(), kLi, schema::permissionNames());
        MessageRecorder rec;
        TFyhsz1 w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("操作员设置"));
        Dataset *ds = m_db->dm()->AQyhsz1;
        QCOMPARE(column(ds, QStringLiteral("yhmc")), (QStringList{schema::adminName(), kLi}));
        // No hash reaches the grid.
        const QAbstractItemModel *m = w.grid()->model();
        // Column 1 of every row shows "******", never the stored hash.
        for (int r = 0; r < m->rowCount(); ++r) QCOMPARE(m->index(r, 1).data().toString(), QStringLiteral("******"));
        // 系统管理员 is refused before any question.
        ds->first();
        child<QPushButton>(&w, "BitBtn3")->click();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("不可删除“系统管理员”！")});
        QCOMPARE(rec.messages.back().title, QStringLiteral("警告"));
        // "修改" opens the dialog on the current operator.
        ds->last();
        QString seen;
        ModalDriver drv("TFtjyh1", [&](QWidget *d) {
            seen = d->windowTitle() + u'|' + child<QLineEdit>(d, "Edit1")->text();
            static_cast<QDialog *>(d)->reject();
        });
        Q_EMIT w.grid()->doubleClicked(m->index(1, 0));
        QCOMPARE(seen, QStringLiteral("修改操作员|小李"));
        // Cancel keeps the operator; OK takes it with its permissions.
        rec.clear();
        rec.answer(msg::Answer::Cancel);
        child<QPushButton>(&w, "BitBtn3")->click();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("确实要删除此操作员吗？")});
        QVERIFY(operators::exists(c(), kLi));
        // With no answer queued, the delete goes ahead: the operator and all of their permission
        // rows are removed, and the dataset is refreshed to the administrator alone.
        child<QPushButton>(&w, "BitBtn3")->click();
        QVERIFY(!operators::exists(c(), kLi));
        QCOMPARE(granted(c(), kLi), QStringList{});
        QCOMPARE(column(ds, QStringLiteral("yhmc")), QStringList{schema::adminName()});
        QTest::keyClick(w.grid(), Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    void permissionWindow()
    {
        MessageRecorder rec;
        TFquanxian1 d;
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("权限分配"));
        // No operator is chosen at the start, so 授权 is refused with a message.
        QCOMPARE(child<QComboBox>(&d, "ComboBox1")->currentIndex(), -1);
        child<QPushButton>(&d, "BitBtn3")->click();
        QCOMPARE(rec.lastText(), QStringLiteral("操作员不可为空！"));
        // 全选 then 授权: nine rows; a second 授权 with fewer boxes replaces them.
        chooseOperator(d, kLi);
        QCOMPARE(ticked(d), QStringList{});
        // BitBtn1 ticks every box. 授权 then stores all nine names in the order of
        // schema::permissionNames.
        child<QPushButton>(&d, "BitBtn1")->click();
        child<QPushButton>(&d, "BitBtn3")->click();
        QCOMPARE(rec.lastText(), QStringLiteral("授权成功！"));
        QCOMPARE(granted(c(), kLi), schema::permissionNames());
        child<QPushButton>(&d, "BitBtn2")->click();
        QCOMPARE(ticked(d), QStringList{});
        // CheckBox2 and CheckBox6 are 会员管理 and 显示库存价格. Authorising again replaces the nine rows
        // with these two.
        child<QCheckBox>(&d, "CheckBox2")->setChecked(true);
        child<QCheckBox>(&d, "CheckBox6")->setChecked(true);
        child<QPushButton>(&d, "BitBtn3")->click();
        const QStringList two{QStringLiteral("会员管理"), QStringLiteral("显示库存价格")};
        QCOMPARE(granted(c(), kLi), two);
        // The administrator's permissions are shown, not changed.
        const QStringList admin = granted(c(), schema::adminName());
        chooseOperator(d, schema::adminName());
        QCOMPARE(ticked(d), admin);
        child<QPushButton>(&d, "BitBtn2")->click();
        rec.clear();
        // For the administrator, 授权 is refused even with every box cleared, and the stored rows
        // stay as they were.
        child<QPushButton>(&d, "BitBtn3")->click();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("不可更改系统管理员权限！")});
        QCOMPARE(granted(c(), schema::adminName()), admin);
        chooseOperator(d, kLi);
        QCOMPARE(ticked(d), two);
    }

    // The menu reads the permissions once, at login.
    void permissionsApplyAtTheNextLogin()
    {
        // Reopens AQyhsz1 on 小李, as a login does. applyLogin only sees new permissions after this.
        auto login = [&] {
            Dataset *u = m_db->dm()->AQyhsz1;
            u->setSql(QStringLiteral("select * from yhsz where yhmc=:n"));
            u->bind(QStringLiteral(":n"), kLi);
            u->open();
        };
        login();
        TFmain1 before;
        before.applyLogin();
        QVERIFY(!before.entry(QStringLiteral("N206"))->isEnabled());
        operators::grant(c(), kLi, {QStringLiteral("会员管理")});
        // Applying the login again without reopening the dataset still leaves N206 disabled.
        before.applyLogin();
        QVERIFY(!before.entry(QStringLiteral("N206"))->isEnabled());
        login();
        TFmain1 after;
        after.applyLogin();
        // After a fresh login, 会员管理 enables both N206 and N306.
        QVERIFY(after.entry(QStringLiteral("N206"))->isEnabled());
        QVERIFY(after.entry(QStringLiteral("N306"))->isEnabled());
    }

    // Pictures for looking at (set CS_SCREENSHOTS to a folder).
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("CS_SCREENSHOTS");
        if (dir.isEmpty()) QSKIP("CS_SCREENSHOTS not set");
        // A second operator is added so the grid picture shows more than the default rows.
        operators::add(c(), QStringLiteral("收银员"), QString());
        TFyhsz1 w;
        w.show();
        QTest::qWait(200);
        QVERIFY(w.grab().save(dir + QStringLiteral("/operators.png")));
        operators::grant(c(), kLi, {QStringLiteral("基本资料"), QStringLiteral("会员管理"), QStringLiteral("销售管理")});
        TFquanxian1 d;
        d.show();
        chooseOperator(d, kLi);
        QTest::qWait(200);
        QVERIFY(d.grab().save(dir + QStringLiteral("/permissions.png")));
        TFtjyh1 t;
        t.setMode(QStringLiteral("修改操作员"), kLi);
        t.show();
        QTest::qWait(200);
        QVERIFY(t.grab().save(dir + QStringLiteral("/operator-change.png")));
    }
};

QTEST_MAIN(TstOperators)
#include "tst_operators.moc"
