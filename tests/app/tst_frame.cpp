/*
 * Drives the main frame and its small dialogs through Qt Test: login, the lock screen, the
 * password change, menu permissions, reuse of MDI child windows, the navigation diagram, long
 * message boxes and a real start of the built program. Each test makes a fresh TempDb. The helpers
 * put an operator into yhsz and leave AQyhsz1 on that operator's record, which TFmain1::applyLogin
 * reads to enable or disable menu entries. initTestCase must run first: it registers the screens,
 * adds the test screen TFsp1 and swaps the end-program handler for a counter. That counter lets
 * lockScreen see a request to end the program without the test process exiting.
 */
#include "application.h"
#include "password.h"
#include "registerall.h"
#include "schema.h"
#include "startup.h"
#include "tdaohang1.h"
#include "tdl1.h"
#include "testsupport.h"
#include "tlikai1.h"
#include "tmain1.h"
#include "ttjyh1.h"
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

// A child screen for the frame tests, registered under a class name the menu uses.
class TFsp1 : public QWidget {
public:
    // Has no content. The frame tests only need a widget that menu entry N201 creates and that
    // openChild("TFsp1") can find again.
    TFsp1() { setObjectName(QStringLiteral("Fsp1")); }
};

class TstFrame : public QObject {
    Q_OBJECT

    // Logs in as the operator: the login leaves AQyhsz1 on the operator's record.
    static void loginAs(TDM1 *dm, const QString &name)
    {
        // The name is bound as :n rather than pasted into the SQL, so names with quotes such as
        // O'Neil work.
        dm->AQyhsz1->setSql(QStringLiteral("select * from yhsz where yhmc=:n"));
        dm->AQyhsz1->bind(QStringLiteral(":n"), name);
        dm->AQyhsz1->open();
    }
    static void addOperator(TempDb &db, const QString &name, const QString &pw)
    {
        db.conn().exec(QStringLiteral("insert into yhsz (yhmc, yhmm) values (?, ?)"), {{{}, name}, {{}, password::hash(pw)}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        app::registerAllScreens();
        // Registered after the full set so that entry N201 creates TFsp1, as
        // activateIfOpenRestoresMinimised shows.
        screens::add(QStringLiteral("TFsp1"), [](QWidget *) { return new TFsp1; }, true);
        // Counts each request to end the program instead of ending it. The count lives in m_ended
        // for the life of the test object.
        app::setEndProgramHandler([this] { ++m_ended; });
    }

    void loginMessages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("accepted");
        // An empty message means no message at all. "blank counts" shows that a trailing blank in
        // the password is not trimmed, so "8888 " fails. O'Neil is added in every run, so the
        // quote row logs in with x.
        QTest::newRow("no name") << "" << "" << "请选择用户名称！" << false;
        QTest::newRow("unknown operator") << "无此人" << "" << "该用户不存在！" << false;
        QTest::newRow("wrong password") << "系统管理员" << "8889" << "用户密码不正确！" << false;
        QTest::newRow("blank counts") << "系统管理员" << "8888 " << "用户密码不正确！" << false;
        QTest::newRow("right password") << "系统管理员" << "8888" << "" << true;
        QTest::newRow("quote in a name") << "O'Neil" << "x" << "" << true;
    }
    void loginMessages()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(bool, accepted);
        TempDb db;
        addOperator(db, QStringLiteral("O'Neil"), QStringLiteral("x"));
        MessageRecorder rec;
        TFdl1 d;
        d.show();
        auto *combo = child<QComboBox>(&d, "ComboBox1");
        // Two operators are listed: the administrator and the O'Neil row added above. Nothing is
        // chosen at the start.
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->currentIndex(), -1);
        // Operators who do not exist cannot be chosen from the list; put them in as a stale entry would be.
        if (!name.isEmpty() && combo->findText(name) < 0) combo->addItem(name);
        // For the "no name" row, findText("") gives -1 because no item is empty, so nothing is
        // selected.
        combo->setCurrentIndex(combo->findText(name));
        child<QLineEdit>(&d, "Edit1")->setText(password);
        child<QLineEdit>(&d, "Edit1")->setFocus();
        QTest::keyClick(child<QLineEdit>(&d, "Edit1"), Qt::Key_Return); // Enter presses "确定"
        QCOMPARE(rec.lastText(), message);
        if (!message.isEmpty()) QCOMPARE(rec.messages.back().title, QStringLiteral("提示"));
        QCOMPARE(d.result() == QDialog::Accepted, accepted);
        // A successful login leaves AQyhsz1 on the chosen operator. A refused one keeps the typed
        // password in the box.
        if (accepted) QCOMPARE(db.dm()->AQyhsz1->text(QStringLiteral("yhmc")), name);
        else QCOMPARE(child<QLineEdit>(&d, "Edit1")->text(), password); // nothing cleared
    }

    void loginEscCancelsAndCloseIsSwallowed()
    {
        TempDb db;
        TFdl1 d;
        d.show();
        // close() is ignored by the login dialog, so it stays visible. Only Esc dismisses it, with
        // Rejected.
        d.close(); // Alt+F4 or the window manager's close
        QVERIFY(d.isVisible());
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }

    void permissionsGateTheMenu()
    {
        TempDb db;
        // This operator has an empty password and only the 销售管理 permission.
        addOperator(db, QStringLiteral("收银员"), QString());
        db.conn().exec(QStringLiteral("insert into quanxian (yh, qx) values ('收银员', '销售管理')"));
        loginAs(db.dm(), QStringLiteral("收银员"));
        TFmain1 w;
        w.applyLogin();
        QCOMPARE(w.operatorName(), QStringLiteral("收银员"));
        // Without the price permission the flag reads "不显价格".
        QCOMPARE(w.priceFlag(), QStringLiteral("不显价格"));
        QCOMPARE(child<QLabel>(&w, "Panel0")->text(), QStringLiteral("操作员：收银员"));
        // These entries stay disabled unless a matching permission is held.
        const QStringList gated = {"N102", "N201", "N202", "N204", "N203", "N206", "N306", "N301", "N406",
                                   "N303", "N304", "N701", "N702", "N704", "N705", "N707", "N104"};
        for (const QString &n : gated) QVERIFY2(!w.entry(n)->isEnabled(), qPrintable(n));
        // These are the entries that 销售管理 turns on.
        for (const char *n : {"N302", "N401", "N402", "N403", "N404"}) QVERIFY(w.entry(QLatin1String(n))->isEnabled());
        // These entries are enabled for every operator, whatever permissions they hold.
        for (const char *n : {"N101", "N105", "N106", "N107", "N112", "N109", "N110", "N111", "N407", "N801", "N802",
                              "N804", "N805", "N806", "N810", "N10"})
            QVERIFY2(w.entry(QLatin1String(n))->isEnabled(), n);
        // The administrator holds everything, the price flag too.
        loginAs(db.dm(), schema::adminName());
        TFmain1 admin;
        admin.applyLogin();
        QCOMPARE(admin.priceFlag(), QStringLiteral("显示价格"));
        for (const QString &n : gated) QVERIFY(admin.entry(n)->isEnabled());
    }

    void menuOrderAndTitle()
    {
        TempDb db;
        // The shop name has blanks around it, which the title keeps. The dataset is reopened so
        // the new TFmain1 reads the updated row.
        db.conn().exec(QStringLiteral("update danwei set mczc=?"), {{{}, QStringLiteral(" 好又多 ")}});
        db.dm()->ATdanwei1->open();
        TFmain1 w;
        QCOMPARE(w.windowTitle(), QStringLiteral("朗森柜台星通用行业版V2010　［使用单位： 好又多 ］"));
        QStringList tops;
        for (QAction *a : w.menuBar()->actions()) tops << a->text();
        QCOMPARE(tops, QStringList({"系统", "资料", "业务", "查询统计", "财务", "帮助", "退出系统"}));
        QStringList help;
        // Menu 5 is the help menu. Separators are recorded as "-" so the comparison also checks
        // where they fall.
        for (QAction *a : w.menuBar()->actions()[5]->menu()->actions()) help << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(help, QStringList({"计算器", "金额大小写转换", "-", "操作说明", "常见问题", "显示业务导航图", "-", "关于本软件"}));
        QVERIFY(child<QLabel>(&w, "Panel1")->text().startsWith(QStringLiteral("现在时刻：")));
        QVERIFY(child<QLabel>(&w, "Panel1")->text().contains(QStringLiteral("星期")));
    }

    void shopInformationFromTheMenu()
    {
        TempDb db;
        loginAs(db.dm(), schema::adminName());
        TFmain1 w;
        w.applyLogin();
        QString title;
        // The driver acts on the modal TFdanwei1 when it appears. It records the title and rejects
        // the dialog so runEntry can return.
        ModalDriver driver("TFdanwei1", [&](QWidget *d) {
            title = d->windowTitle();
            static_cast<QDialog *>(d)->reject();
        });
        w.runEntry(QStringLiteral("N101"));
        QVERIFY(driver.acted());
        QCOMPARE(title, QStringLiteral("填写店铺信息"));
    }

    void activateIfOpenRestoresMinimised()
    {
        TempDb db;
        loginAs(db.dm(), schema::adminName());
        TFmain1 w;
        w.applyLogin();
        w.resize(1000, 700);
        w.show();
        w.runEntry(QStringLiteral("N201"));
        // QPointer becomes null when the widget is deleted, so the test can tell a reused window
        // from a new one.
        QPointer<QWidget> first = w.openChild(QStringLiteral("TFsp1"));
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), QStringLiteral("商品资料"));
        auto *sub = qobject_cast<QMdiSubWindow *>(first->parentWidget());
        QVERIFY(sub);
        sub->showMinimized();
        QVERIFY(sub->isMinimized());
        // Running the entry again finds the open window and restores it from minimised instead of
        // creating a second one.
        w.runEntry(QStringLiteral("N201"));
        QCOMPARE(w.openChild(QStringLiteral("TFsp1")), first.data()); // no second window
        QVERIFY(!sub->isMinimized());
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        // Closed, the variable clears and the menu creates a new one.
        first->close();
        delete first.data();
        // Flushes deferred deletes so the frame stops finding the deleted child, and the next N201
        // then creates a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w.openChild(QStringLiteral("TFsp1")));
        w.runEntry(QStringLiteral("N201"));
        QVERIFY(w.openChild(QStringLiteral("TFsp1")));
        // A screen drilling into a list opens it as the menu does: the menu then finds it open.
        Frame &f = w;
        QWidget *drilled = f.openMenuChild(QStringLiteral("TFsp1"));
        QCOMPARE(drilled, w.openChild(QStringLiteral("TFsp1")));
        QWidget *sales = f.openMenuChild(QStringLiteral("TFxsfx1"));
        QVERIFY(sales);
        QCOMPARE(sales->windowTitle(), QStringLiteral("销售明细表"));
        w.runEntry(QStringLiteral("N402"));
        QCOMPARE(w.openChild(QStringLiteral("TFxsfx1")), sales);
        QCOMPARE(w.mdiArea()->subWindowList().size(), 2);
        // TFdanwei1 is a dialog, so openMenuChild gives nullptr for it.
        QVERIFY(!f.openMenuChild(QStringLiteral("TFdanwei1"))); // a dialog, not a child window
    }

    void diagramRunsOnlyEnabledEntries()
    {
        TempDb db;
        addOperator(db, QStringLiteral("收银员"), QString());
        loginAs(db.dm(), QStringLiteral("收银员"));
        TFmain1 w;
        w.applyLogin();
        w.show();
        w.openDiagram();
        // Entry N806 stays checked while the diagram is open.
        QVERIFY(w.entry(QStringLiteral("N806"))->isChecked());
        auto *diagram = w.findChild<TFdaohang1 *>();
        QVERIFY(diagram);
        NavText *goods = diagram->text(QStringLiteral("○商品"));
        QVERIFY(goods);
        QCOMPARE(goods->pos(), QPoint(490, 408));
        QTest::mouseClick(goods, Qt::LeftButton);
        // Clicking "○商品" opens nothing here, because the operator lacks 基本资料 and the matching
        // entry is disabled.
        QVERIFY(!w.openChild(QStringLiteral("TFsp1"))); // "基本资料" not granted
        // The new grant only takes effect after a fresh login and a new TFmain1 reading it.
        db.conn().exec(QStringLiteral("insert into quanxian (yh, qx) values ('收银员', '基本资料')"));
        loginAs(db.dm(), QStringLiteral("收银员"));
        TFmain1 w2;
        w2.applyLogin();
        w2.openDiagram();
        QTest::mouseClick(w2.findChild<TFdaohang1 *>()->text(QStringLiteral("○商品")), Qt::LeftButton);
        QVERIFY(w2.openChild(QStringLiteral("TFsp1")));
        w2.findChild<TFdaohang1 *>()->close();
        // Deferred deletes are flushed so the closed diagram is gone and N806 is unchecked again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w2.entry(QStringLiteral("N806"))->isChecked());
    }

    // A message with a long detail (an engine's list of damaged pages) keeps its box on the
    // screen: the first lines in the box, the whole detail in its "详细信息" part.
    void longDetailStaysOnScreen()
    {
        QStringList pages;
        // Each of the 100 pages takes two lines, so the detail runs to 200 lines.
        for (int i = 1; i <= 100; ++i) pages << QStringLiteral("*** in database main ***\nPage %1: btreeInitPage() returns error code 11").arg(i);
        const QString detail = pages.join(u'\n');
        QString shown, hidden;
        int height = 0;
        ModalDriver drv("QMessageBox", [&](QWidget *d) {
            auto *box = static_cast<QMessageBox *>(d);
            shown = box->text();
            hidden = box->detailedText();
            height = box->sizeHint().height();
            box->reject();
        });
        msg::error(nullptr, QStringLiteral("数据库文件已损坏，软件无法使用它。\n详细信息：") + detail);
        QVERIFY(drv.acted());
        // At most six line breaks may reach the box text. The whole detail must sit in
        // detailedText, and the box's preferred height must stay under 600.
        QVERIFY2(shown.count(u'\n') <= 6, qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("数据库文件已损坏，软件无法使用它。\n详细信息：*** in database main ***")));
        QCOMPARE(hidden, detail);
        QVERIFY2(height < 600, qPrintable(QString::number(height)));
    }

    void lockScreen()
    {
        TempDb db;
        MessageRecorder rec;
        TFlikai1 lock(schema::adminName());
        lock.show();
        child<QLineEdit>(&lock, "Edit2")->setText(QStringLiteral("wrong"));
        QTest::keyClick(child<QLineEdit>(&lock, "Edit2"), Qt::Key_Return);
        // A wrong password only shows the message. The lock screen stays up, and Esc is ignored as
        // well.
        QCOMPARE(rec.lastText(), QStringLiteral("密码错误，不可解锁！"));
        QVERIFY(lock.isVisible());
        QTest::keyClick(&lock, Qt::Key_Escape); // Esc does not unlock
        QVERIFY(lock.isVisible());
        child<QLineEdit>(&lock, "Edit2")->setText(schema::initialAdminPassword());
        child<QPushButton>(&lock, "BitBtn1")->click();
        QCOMPARE(lock.result(), int(QDialog::Accepted));
        // "取消" ends the program without asking anything.
        rec.clear();
        const int before = m_ended;
        TFlikai1 lock2(schema::adminName());
        lock2.show();
        // "取消" calls the end-program handler once, which raises m_ended by one, and shows no
        // question first.
        child<QPushButton>(&lock2, "BitBtn2")->click();
        QCOMPARE(m_ended, before + 1);
        QVERIFY(rec.messages.empty());
    }

    void changeMyPassword()
    {
        TempDb db;
        MessageRecorder rec;
        TFtjyh1 d;
        d.setMode(QStringLiteral("更改我的密码"), schema::adminName());
        QCOMPARE(d.windowTitle(), QStringLiteral("更改我的密码"));
        QCOMPARE(child<QLabel>(&d, "ST3")->text(), QStringLiteral("原设密码"));
        QCOMPARE(child<QLabel>(&d, "ST4")->text(), QStringLiteral("新设密码"));
        // In this mode Edit1 holds the operator's name and cannot be edited.
        QVERIFY(child<QLineEdit>(&d, "Edit1")->isReadOnly());
        child<QLineEdit>(&d, "Edit2")->setText(QStringLiteral("nope"));
        child<QLineEdit>(&d, "Edit3")->setText(QStringLiteral("new"));
        child<QPushButton>(&d, "BitBtn1")->click();
        QCOMPARE(rec.lastText(), QStringLiteral("原密码录入错误！"));
        auto stored = [&] { return db.conn().scalar(QStringLiteral("select yhmm from yhsz where yhmc=?"), {{{}, schema::adminName()}}).toString(); };
        QVERIFY(password::verify(stored(), schema::initialAdminPassword()));
        child<QLineEdit>(&d, "Edit2")->setText(schema::initialAdminPassword());
        child<QLineEdit>(&d, "Edit3")->setText(QString()); // an empty new password is allowed
        child<QPushButton>(&d, "BitBtn1")->click();
        QCOMPARE(rec.lastText(), QStringLiteral("密码更改成功！"));
        QVERIFY(password::verify(stored(), QString()));
        // The new password is empty, yet the column holds a non-empty hash that verifies against
        // the empty string.
        QVERIFY(!stored().isEmpty()); // a hash, never the text
        // Esc closes without saving.
        TFtjyh1 again;
        again.setMode(QStringLiteral("更改我的密码"), schema::adminName());
        again.show();
        again.findChild<QLineEdit *>(QStringLiteral("Edit3"))->setText(QStringLiteral("other"));
        // Esc in the old-password box closes the dialog and keeps the empty password set above.
        QTest::keyClick(again.findChild<QLineEdit *>(QStringLiteral("Edit2")), Qt::Key_Escape);
        QVERIFY(!again.isVisible());
        QVERIFY(password::verify(stored(), QString()));
    }

    void cancelQuitThenReopen()
    {
        TempDb db;
        loginAs(db.dm(), schema::adminName());
        MessageRecorder rec;
        // Answers are queued in order. Cancel refuses the quit, so the window stays visible.
        rec.answer(msg::Answer::Cancel);
        TFmain1 w;
        w.show();
        w.close();
        QVERIFY(w.isVisible());
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("确定要退出本系统吗？")});
        // The connection is closed even though the quit was cancelled, and the next query opens it
        // again.
        QVERIFY(!db.conn().isOpen());
        db.dm()->AQsp1->open(); // the next query reopens the connection
        QVERIFY(db.conn().isOpen());
        rec.clear();
        // Ok confirms the quit and No declines the backup question, so exactly two questions are
        // asked and the window closes.
        rec.answer(msg::Answer::Ok);
        rec.answer(msg::Answer::No);
        w.close();
        QVERIFY(!w.isVisible());
        QCOMPARE(rec.texts(), QStringList({QStringLiteral("确定要退出本系统吗？"), QStringLiteral("退出时需要备份数据吗？")}));
    }

    void startupFindsDatabaseBesideExecutable()
    {
        // The real program, copied to a folder of its own and started from another directory.
        const QString exe = QStringLiteral(CS_EXECUTABLE);
        QVERIFY(QFile::exists(exe));
        QTemporaryDir progDir, otherDir;
        const QString copy = QDir(progDir.path()).filePath(QStringLiteral("counterstar"));
        QVERIFY(QFile::copy(exe, copy));
        // The copy gets the original's permissions so it can still be run.
        QFile::setPermissions(copy, QFile::permissions(exe));
        const QString log = QDir(otherDir.path()).filePath(QStringLiteral("log.txt"));
        // Runs the copy with a fresh log file, the offscreen platform and a working directory away
        // from the program, waiting up to 30 seconds. It returns the exit code and whatever the
        // program wrote to the log, which is a kind, a "|" and the text.
        auto start = [&] {
            QFile::remove(log);
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("CS_AUTOMATION_LOG"), log);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(otherDir.path());
            p.start(copy, {});
            p.waitForFinished(30000);
            QFile f(log);
            f.open(QIODevice::ReadOnly);
            return qMakePair(p.exitCode(), QString::fromUtf8(f.readAll()));
        };
        // No database beside it: the fatal message, no login.
        auto [code, text] = start();
        QVERIFY(code != 0);
        QCOMPARE(text.trimmed(), QStringLiteral("错误|数据库文件丢失，软件无法运行，请重新复制本软件！"));
        // A stray file of that name is refused as what it is, named, and left alone.
        {
            // 4096 bytes of 'x' under the database file name. The program must refuse the file,
            // name its full path and leave its size unchanged.
            QFile junk(QDir(progDir.path()).filePath(QStringLiteral("QTXData1.mdb")));
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write(QByteArray(4096, 'x'));
        }
        std::tie(code, text) = start();
        QVERIFY(code != 0);
        QVERIFY2(text.startsWith(QStringLiteral("错误|该文件不是本软件的数据库文件。")), qPrintable(text));
        QVERIFY2(text.contains(QDir(progDir.path()).filePath(QStringLiteral("QTXData1.mdb"))), qPrintable(text));
        QCOMPARE(QFileInfo(QDir(progDir.path()).filePath(QStringLiteral("QTXData1.mdb"))).size(), 4096);
        // With its database it reaches the login, whatever the working directory.
        QFile::remove(QDir(progDir.path()).filePath(QStringLiteral("QTXData1.mdb")));
        QVERIFY(createDatabase(QDir(progDir.path()).filePath(QStringLiteral("QTXData1.mdb"))));
        // A valid database in the working directory must not stop the program from starting from
        // the file beside the executable.
        QVERIFY(createDatabase(QDir(otherDir.path()).filePath(QStringLiteral("decoy.mdb"))));
        std::tie(code, text) = start();
        QCOMPARE(code, 0);
        QVERIFY2(text.startsWith(QStringLiteral("login|登录系统|系统管理员")), qPrintable(text));
    }

private:
    // The number of times the end-program handler has been called since initTestCase.
    int m_ended = 0;
};

QTEST_MAIN(TstFrame)
#include "tst_frame.moc"
