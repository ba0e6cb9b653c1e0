// The maintenance dialogs and the import dialog as the operator uses them: the proposed backup
// name, the messages, asking before a backup overwrites a file, a refused restore leaving the
// data, the copy a restore keeps named, the work on a server kept to its administrator and a
// restore there waiting for the other tills, clearing all or nothing, importing a file into the
// list's table.
#include "enginemarks.h"
#include "frame.h"
#include "guard.h"
#include "maintenance.h"
#include "maintenancedialogs.h"
#include "tdr1.h"
#include "testsupport.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include "dm1.h"
#include "folders.h"
#include "maintenance_db.h"
#include "safequestion.h"
#include "schema.h"

namespace {
// QFINDTESTDATA looks for logic/data/<name> beside the test binary and its sources, and gives an
// empty string with a warning when nothing is found.
QString fixture(const QString &name) { return QFINDTESTDATA(QStringLiteral("logic/data/") + name); }
// Outcome messages can carry a detail after a line break, so comparing only the text before the
// first '\n' checks the outcome without pinning the detail; a text without '\n' comes back whole.
QString firstLine(const QString &s) { return s.section(u'\n', 0, 0); }

// The main window as the dialogs see it: who is logged in.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}
}

// Each private slot is one test, run in order; each slot_data fills the rows its slot runs once
// per row. TempDb gives every test a database of its own.
class TstMaintenanceScreens : public QObject {
    Q_OBJECT
    TestFrame m_frame{QStringLiteral("系统管理员"), false};

private Q_SLOTS:
    // Runs before every test function and every data row. serverWorkKeptToTheAdministrator sets a
    // cashier's name, which must not carry into later tests.
    void init() { m_frame.name = QStringLiteral("系统管理员"); }

    void backupProposesTodaysNameAndAddsBak()
    {
        TempDb db;
        MessageRecorder rec;
        TFbeifen1 d;
        QCOMPARE(d.windowTitle(), QStringLiteral("数据备份（请先关闭其他窗口）"));
        // fromNativeSeparators turns the box's backslashes on Windows into '/', so the text
        // compares with the path built here.
        QCOMPARE(QDir::fromNativeSeparators(d.Edit1->text()),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/数据备份库/QTX")
                     + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".bak"));
        // An empty box: the message, then the browse dialog; the name "abc" becomes abc.bak.
        d.Edit1->clear();
        // No suffix, so the check below sees the dialog add ".bak" to the browsed name.
        const QString chosen = db.dir() + QStringLiteral("/abc");
        // The driver answers the QFileDialog when it opens, with the name chosen here; acted()
        // proves the dialog was reached.
        ModalDriver drv("QFileDialog", [&](QWidget *w) { acceptFileDialog(w, chosen); });
        d.BitBtn1->click();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("数据库备份文件不可为空！")});
        QVERIFY(drv.acted());
        QCOMPARE(d.Edit1->text(), chosen + QStringLiteral(".bak"));
    }

    void backupMessages_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        // Relative targets are joined to the test's directory before they are typed into the
        // dialog.
        QTest::newRow("into a folder that exists") << "QTX20100711.bak" << "数据库备份成功！";
        QTest::newRow("into a missing folder") << "没有的文件夹/QTX20100711.bak" << "数据库备份失败！";
    }
    void backupMessages()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        TempDb db;
        seed::goods(db.conn(), QStringLiteral("6901"), QStringLiteral("可乐"), QStringLiteral("瓶"), "3");
        MessageRecorder rec;
        TFbeifen1 d;
        d.Edit1->setText(db.dir() + u'/' + target);
        d.BitBtn1->click();
        // Exactly one message: the target does not exist yet, so no overwrite question comes
        // first.
        QCOMPARE(rec.messages.size(), size_t(1));
        QCOMPARE(firstLine(rec.lastText()), message);
        QCOMPARE(rec.messages[0].title, QStringLiteral("提示"));
        // Both rows expect Accepted, so the dialog ends Accepted after a failed backup too.
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The file is there only in the row whose message reports success.
        QCOMPARE(QFileInfo::exists(db.dir() + u'/' + target), message == u"数据库备份成功！");
        QCOMPARE(tableRows(db.conn(), QStringLiteral("sp")), 1); // the connection works again
    }

    // What is typed as the target: a name without a folder goes into the backup folder (not the
    // folder the program was started from); a device is refused and left a device.
    void backupTargetAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // With the folders redirected, a bare name must land in the backup folder under the test
        // directory.
        QTest::newRow("a name alone") << "QTX20100711.bak" << "数据库备份成功！";
        QTest::newRow("a name under a folder of the backup folder") << "旧/QTX20100711.bak" << "数据库备份成功！";
        // Starts with '/', so the check below takes the device branch.
        QTest::newRow("a device") << "/dev/null" << "数据库备份失败！\n备份目标不是普通文件（设备或管道等），不能写入";
    }
    void backupTargetAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TempDb db;
        seed::goods(db.conn(), QStringLiteral("6901"), QStringLiteral("可乐"), QStringLiteral("瓶"), "3");
        // Redirects the program's folders into this test's directory, so the backup folder becomes
        // <dir>/数据备份库.
        folders::setForTests(db.dir(), {});
        const QString backups = db.dir() + QStringLiteral("/数据备份库");
        // mkpath creates the backup folder together with its subfolder 旧, which the second row
        // writes into.
        QVERIFY(QDir().mkpath(backups + QStringLiteral("/旧")));
        MessageRecorder rec;
        {
            TFbeifen1 d;
            d.Edit1->setText(typed);
            d.BitBtn1->click();
        }
        folders::setForTests({}, {});
        QCOMPARE(rec.texts(), QStringList{message});
        if (typed.startsWith(u'/')) {
            QVERIFY(QFileInfo(typed).exists() && !QFileInfo(typed).isFile()); // still the device
        } else {
            QVERIFY(QFileInfo(backups + u'/' + typed).isFile());
            // A relative name must not also resolve against the process's working directory.
            QVERIFY(!QFileInfo::exists(QDir::current().filePath(typed)));
        }
        QCOMPARE(tableRows(db.conn(), QStringLiteral("sp")), 1);
    }

    // The data folder removed while the program runs: a posting is refused with its message,
    // then the data still open is offered to be saved and saved where the operator chooses;
    // declined, it is offered again at the next refusal and once more before the connection
    // closes (quitting), not after it was saved.
    void databaseFolderRemovedWhileRunning()
    {
        if (!serverForTests().isEmpty()) QSKIP("a server's database is no file");
        QTemporaryDir outer;
        // The database sits in a subfolder of outer, so removing that subfolder keeps outer, where
        // the data is saved later.
        const QString path = databaseInOwnFolder(outer.path());
        QVERIFY(!path.isEmpty());
        const QString folder = QFileInfo(path).absolutePath();
        TDM1 dm;
        QString why;
        QVERIFY2(dm.openDatabase(path, &why, true), qPrintable(why));
        TDM1 *const previous = DM1;
        // The dialogs and guards reach the data module through the global DM1, so it points at
        // this test's module until it is restored at the end.
        DM1 = &dm;
        watchDatabaseFile(dm.ADOC1);
        Connection &c = dm.ADOC1;
        seed::goods(c, QStringLiteral("6901"), QStringLiteral("可乐"), QStringLiteral("瓶"), "3");
        // Deletes the folder, database file included, while the connection stays open.
        QVERIFY(QDir(folder).removeRecursively());

        // Lies in outer, which survives the removal.
        const QString saved = outer.filePath(QStringLiteral("另存.bak"));
        {
            MessageRecorder rec; // the refusal taken as read, the offer answered Yes
            ModalDriver drv("QFileDialog", [&](QWidget *w) { acceptFileDialog(w, saved); });
            // The posting fails, and guarded reports that with false instead of letting the error
            // leave the test.
            QVERIFY(!guarded([&] { seed::goods(c, QStringLiteral("6902"), QStringLiteral("雪碧"), QStringLiteral("瓶"), "3"); }));
            QCOMPARE(rec.messages.size(), size_t(1)); // the offer waits for the refusal's message
            QVERIFY(rec.lastText().startsWith(Connection::fileGoneText()));
            QCOMPARE(rec.messages[0].kind, msg::Kind::Error);
            // QTRY_COMPARE processes events and polls, with a time limit, until the offer and the
            // saved message have arrived. They come only after the refusal's message was taken.
            QTRY_COMPARE(rec.messages.size(), size_t(3));
            QVERIFY(drv.acted());
            QCOMPARE(rec.messages[1].buttons, msg::Buttons::YesNo);
            // The offer names the vanished file in native separators.
            QVERIFY(rec.messages[1].text.contains(QDir::toNativeSeparators(path)));
            QVERIFY2(rec.messages[2].text.startsWith(QStringLiteral("数据已另存为：") + QDir::toNativeSeparators(saved)),
                     qPrintable(rec.messages[2].text));
        }
        {
            Connection back;
            QVERIFY2(back.open(saved, &why), qPrintable(why));
            // Only the first goods row is in the saved copy, because the second posting was
            // refused.
            QCOMPARE(text(back, "SELECT txm FROM sp"), QStringLiteral("6901"));
        }
        {
            MessageRecorder rec;
            // Queued answers are used in order: Ok for the refusal, then No for the offer.
            rec.answer(msg::Answer::Ok);
            rec.answer(msg::Answer::No); // the offer declined this time
            QVERIFY(!guarded([&] { c.exec(QStringLiteral("DELETE FROM sp")); }));
            QTRY_COMPARE(rec.messages.size(), size_t(2));
            rec.answer(msg::Answer::No);
            c.close(); // quitting: asked once more, the last moment
            // Three messages: the refusal, the declined offer, and the question asked as the
            // connection closes.
            QCOMPARE(rec.messages.size(), size_t(3));
            QVERIFY(rec.lastText().contains(QStringLiteral("关闭后打开的数据将会丢失")));
        }
        // Put back so later tests see the module they had before.
        DM1 = previous;
    }

    // A file already at the target: asked first, No being the default; the database file itself
    // is refused without a question.
    void backupOverAnExistingFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message"); // the last one; empty: none after the question
        // The answer is queued for the overwrite question. An empty message means only the
        // question is expected.
        QTest::newRow("the day's backup, kept") << "QTX20100711.bak" << int(msg::Answer::No) << "";
        QTest::newRow("the day's backup, replaced") << "QTX20100711.bak" << int(msg::Answer::Yes) << "数据库备份成功！";
        // -1 means no file is written in advance and no answer is queued: the refusal must come
        // without a question.
        QTest::newRow("the database file itself") << "QTXData1.mdb" << -1 << "数据库备份失败！\n不能备份到数据库文件本身";
    }
    void backupOverAnExistingFile()
    {
        QFETCH(QString, target);
        QFETCH(int, answer);
        QFETCH(QString, message);
        TempDb db;
        if (target == u"QTXData1.mdb" && db.conn().isServer()) QSKIP("a server's database is no file");
        seed::goods(db.conn(), QStringLiteral("6901"), QStringLiteral("可乐"), QStringLiteral("瓶"), "3");
        const QString path = db.dir() + u'/' + target;
        // Content written in advance makes the target exist, which is what triggers the question.
        if (answer >= 0) {
            QFile f(path); // the good backup of the day, as a stand-in
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the day's good backup");
        }
        const QByteArray before = bytesOf(path);
        MessageRecorder rec;
        if (answer >= 0) rec.answer(msg::Answer(answer));
        QList<bool> defaultNo;
        // Records askingDefaultNo while each message is up, so the default button of the question
        // is seen as it was shown.
        rec.onMessage = [&](const RecordedMessage &) { defaultNo << msg::askingDefaultNo(); };
        TFbeifen1 d;
        d.show();
        d.Edit1->setText(path);
        d.BitBtn1->click();
        if (answer >= 0) {
            QCOMPARE(rec.messages.front().buttons, msg::Buttons::YesNo);
            QVERIFY(defaultNo.first()); // Enter keeps the file
            QVERIFY(rec.messages.front().text.contains(QDir::toNativeSeparators(path)));
        }
        // Worked counts: kept → 1 (the question alone); replaced → 2 (question, then success); the
        // database file itself → 1 (the refusal, no question).
        QCOMPARE(rec.messages.size(), size_t(message.isEmpty() ? 1 : answer >= 0 ? 2 : 1));
        if (!message.isEmpty()) QCOMPARE(rec.lastText(), message);
        const bool replaced = answer == int(msg::Answer::Yes);
        // The bytes stay as they were when the file is kept, and change when it is replaced.
        if (answer >= 0) QCOMPARE(bytesOf(path) == before, !replaced);
        QCOMPARE(d.isVisible(), message.isEmpty()); // kept: the dialog stays for another name
        QCOMPARE(tableRows(db.conn(), QStringLiteral("sp")), 1);
        // Only a file database can be checked this way; it must still be whole after each row, the
        // refused self-backup included.
        if (!db.conn().isServer()) QVERIFY(db::isSoundDatabase(db.path()));
    }

    // A restore names the copy it keeps of the data it replaced; a backup of a newer version is
    // refused before anything changes and the database goes on working.
    void restoreMessages_data()
    {
        QTest::addColumn<bool>("newer");
        QTest::newRow("a backup of this version") << false;
        QTest::newRow("a backup of a newer version") << true;
    }
    void restoreMessages()
    {
        QFETCH(bool, newer);
        TempDb db;
        Connection &c = db.conn();
        seed::goods(c, QStringLiteral("6901"), QStringLiteral("可乐"), QStringLiteral("瓶"), "3");
        const QString backup = db.dir() + QStringLiteral("/QTX20100711.bak");
        // The backup is taken while the database claims the next schema version. The version is
        // set back right after, so the live data stays current.
        if (newer) setSchemaVersion(c, schema::Version + 1);
        QVERIFY(maintenance::backup(c, backup).ok);
        if (newer) setSchemaVersion(c, schema::Version);
        // Added after the backup: a restore that works drops back to 1 row, and a refused one
        // leaves 2.
        seed::goods(c, QStringLiteral("6902"), QStringLiteral("雪碧"), QStringLiteral("瓶"), "3");
        folders::setForTests(db.dir(), {}); // the backup folder beside this database
        MessageRecorder rec;
        TFhuifu1 d;
        d.show();
        d.Edit1->setText(backup);
        d.BitBtn1->click();
        // Reset before the checks, for the same reason as in backupTargetAsTyped.
        folders::setForTests({}, {});
        // Two messages: the confirming question and the outcome.
        QCOMPARE(rec.messages.size(), size_t(2));
        const QString said = rec.lastText();
        const QString folder = db.dir() + QStringLiteral("/数据备份库");
        // The backup folder holds only what the restore kept of the replaced data.
        const QStringList kept = QDir(folder).entryList(QDir::Files);
        if (newer) {
            QCOMPARE(said, QStringLiteral("数据库恢复失败！\n") + Connection::newerVersionText());
            // A refused restore makes no copy.
            QVERIFY(kept.isEmpty());
            QVERIFY(d.isVisible());
            QCOMPARE(tableRows(c, QStringLiteral("sp")), 2); // the next screen still works on the data
        } else {
            QCOMPARE(kept.size(), 1);
            QVERIFY(kept.first().contains(QStringLiteral("恢复前")));
            QCOMPARE(said, QStringLiteral("数据库恢复成功！\n恢复前的数据已保存为：")
                               + QDir::toNativeSeparators(QDir(folder).filePath(kept.first())));
            QCOMPARE(tableRows(c, QStringLiteral("sp")), 1);
        }
    }

    // On a server the administrator alone (or an operator who grants rights) backs up, restores,
    // compacts and moves data; on the file everyone still may, except move data onto a server.
    void serverWorkKeptToTheAdministrator_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("operatorName");
        // Four dialogs times two operators give eight rows.
        for (const char *dialog : {"备份", "恢复", "压缩", "移入"}) {
            QTest::addRow("%s by a cashier", dialog) << QString::fromUtf8(dialog) << QStringLiteral("收银员");
            QTest::addRow("%s by the administrator", dialog) << QString::fromUtf8(dialog) << QStringLiteral("系统管理员");
        }
    }
    void serverWorkKeptToTheAdministrator()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, operatorName);
        TempDb db;
        Connection &c = db.conn();
        // A second user, holding only the sales right.
        c.exec(QStringLiteral("INSERT INTO yhsz (yhmc, yhmm) VALUES ('收银员', 'x')"));
        c.exec(QStringLiteral("INSERT INTO quanxian (yh, qx) VALUES ('收银员', '销售管理')"));
        m_frame.name = operatorName;
        // Worked cases: a cashier on a server is refused every dialog; on a file only 移入 is
        // refused. A cashier compacting a file therefore gets through.
        const bool refused = operatorName == u"收银员" && (c.isServer() || dialog == u"移入");
        MessageRecorder rec;
        // An allowed dialog that asks first is cancelled here, so no real work is done.
        rec.answer(msg::Answer::Cancel); // the question that follows, if any
        // The unique_ptr deletes whichever dialog was built when the test ends.
        std::unique_ptr<QDialog> d;
        QPushButton *go = nullptr;
        if (dialog == u"备份") {
            auto *b = new TFbeifen1;
            b->Edit1->setText(db.dir() + QStringLiteral("/没有的文件夹/x.bak")); // fails harmlessly when let through
            go = b->BitBtn1;
            d.reset(b);
        } else if (dialog == u"恢复") {
            auto *r = new TFhuifu1;
            d.reset(r);
            r->show();
            r->Edit1->setText(db.dir() + QStringLiteral("/没有的.bak"));
            go = r->BitBtn1;
        } else if (dialog == u"压缩") {
            auto *y = new TFyasuo1;
            go = y->BitBtn1;
            d.reset(y);
        } else {
            auto *m = new TFqianyi1;
            // The socket folder does not exist, so an allowed move fails without reaching any
            // server.
            m->setServer(QStringLiteral("host=/nonexistent-cs-folder dbname=shop"));
            go = m->BitBtn1;
            d.reset(m);
        }
        go->click();
        // Every path, refused or allowed, shows at least one message.
        QVERIFY(!rec.messages.empty());
        const RecordedMessage &first = rec.messages.front();
        if (refused) {
            QCOMPARE(rec.messages.size(), size_t(1));
            QCOMPARE(first.title, QStringLiteral("警告"));
            QVERIFY2(first.text.startsWith(QStringLiteral("只有系统管理员")), qPrintable(first.text));
        } else {
            // When allowed, the first message is the dialog's own question or failure, never the
            // refusal.
            QVERIFY2(!first.text.startsWith(QStringLiteral("只有系统管理员")), qPrintable(first.text));
        }
    }

    // On a server a restore waits until every other till has left, naming them.
    void serverRestoreNamesTheOtherTills()
    {
        if (serverForTests().isEmpty()) QSKIP("needs a database server (CS_TEST_DATABASE)");
        TempDb db;
        Connection &c = db.conn();
        seed::goods(c, QStringLiteral("6901"), QStringLiteral("可乐"), QStringLiteral("瓶"), "3");
        const QString backup = db.dir() + QStringLiteral("/QTX20100711.bak");
        QVERIFY(maintenance::backup(c, backup).ok);
        Connection other;
        // The till name applies to connections opened while it is set. It is cleared right after,
        // so the dialog's own connection does not carry it.
        Connection::setTillName(QStringLiteral("二号收银台")); // another program, named by its own setting
        const bool opened = other.open(db.path());
        Connection::setTillName(QString());
        QVERIFY(opened);
        // The other till reads the data before the restore is tried.
        QCOMPARE(tableRows(other, QStringLiteral("sp")), 1);
        MessageRecorder rec;
        TFhuifu1 d;
        d.show();
        d.Edit1->setText(backup);
        d.BitBtn1->click();
        QCOMPARE(rec.messages.size(), size_t(1)); // not even asked
        QCOMPARE(rec.messages[0].title, QStringLiteral("警告"));
        QVERIFY2(rec.lastText().contains(QStringLiteral("二号收银台")), qPrintable(rec.lastText()));
        QVERIFY(d.isVisible());
        // The other till still sees its row: nothing was restored.
        QCOMPARE(tableRows(other, QStringLiteral("sp")), 1);
    }

    void restoreOfATextFileIsRefused()
    {
        TempDb db;
        seed::goods(db.conn(), QStringLiteral("6901"), QStringLiteral("可乐"), QStringLiteral("瓶"), "3");
        const QString text = db.dir() + QStringLiteral("/说明.bak");
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database");
        f.close();
        MessageRecorder rec;
        TFhuifu1 d;
        d.show();
        // The restore dialog opens with an empty box, without proposing a name.
        QVERIFY(d.Edit1->text().isEmpty());
        d.Edit1->setText(text);
        // Only the first question gets Cancel; the second click finds no queued answer.
        rec.answer(msg::Answer::Cancel);
        d.BitBtn1->click(); // "真的要恢复数据库吗？" cancelled: nothing happens
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("真的要恢复数据库吗？")});
        d.BitBtn1->click();
        // The question, the question again, and the failure make three.
        QCOMPARE(rec.messages.size(), size_t(3));
        QCOMPARE(firstLine(rec.lastText()), QStringLiteral("数据库恢复失败！"));
        QVERIFY(d.isVisible()); // the dialog stays
        QCOMPARE(tableRows(db.conn(), QStringLiteral("sp")), 1);
    }

    void compactionReportsSuccess()
    {
        TempDb db;
        seed::goods(db.conn(), QStringLiteral("6901"), QStringLiteral("可乐"), QStringLiteral("瓶"), "3");
        MessageRecorder rec;
        TFyasuo1 d;
        d.BitBtn1->click();
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("确定要压缩当前数据库吗？"), QStringLiteral("数据库压缩成功！")}));
        QCOMPARE(tableRows(db.conn(), QStringLiteral("sp")), 1);
        // Compaction leaves no temporary file beside the database.
        QVERIFY(!QFileInfo::exists(db.path() + QStringLiteral(".tmp")));
    }

    void clearing_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("stock box") << false;
        QTest::newRow("engine error half way") << true;
    }
    void clearing()
    {
        QFETCH(bool, fail);
        TempDb db;
        Connection &c = db.conn();
        seed::goods(c, QStringLiteral("6901"), QStringLiteral("可乐"), QStringLiteral("瓶"), "3");
        // Rows that one box of the clearing dialog covers (ckfx), and rows that none of the boxes
        // ticked here covers (cgfx).
        c.exec(QStringLiteral("INSERT INTO ckfx (txm) VALUES ('6901')"));
        c.exec(QStringLiteral("INSERT INTO cgfx (txm) VALUES ('6901')"));
        MessageRecorder rec;
        TFqingkong1 d;
        d.show();
        // All six boxes start unticked, so nothing is cleared unless the operator asks.
        for (QCheckBox *b : {d.CB1, d.CB0, d.CB2, d.CB3, d.CB4, d.CB5}) QVERIFY(!b->isChecked());
        d.CB4->setChecked(true);
        // Makes the engine fail on the statement that clears ckfx.
        if (fail) c.failNextStatementContaining(QStringLiteral("delete from ckfx"));
        d.BitBtn1->click();
        QCOMPARE(rec.messages.size(), size_t(1));
        if (fail) {
            QCOMPARE(rec.messages[0].title, QStringLiteral("错误"));
            QVERIFY(d.isVisible());
            // sp keeps its row even though the clearing failed partway: nothing of it stays.
            QCOMPARE(tableRows(c, QStringLiteral("sp")), 1);
        } else {
            QCOMPARE(rec.lastText(), QStringLiteral("数据清除完毕！"));
            QCOMPARE(tableRows(c, QStringLiteral("sp")), 0);
            QCOMPARE(tableRows(c, QStringLiteral("ckfx")), 0);
        }
        // cgfx keeps its row in both rows.
        QCOMPARE(tableRows(c, QStringLiteral("cgfx")), 1);
    }

    void importIntoTheListsTable_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows");
        // The fixture's rows yield 2 added and 2 skipped. On success the list must then show 2
        // records.
        QTest::newRow("goods") << "sp.xlsx" << "批量导入成功!\n新增2条记录，跳过2条记录（已存在、重复或缺少关键项）" << 2;
        QTest::newRow("no sheet Sheet1") << "nosheet1.xlsx" << "批量导入失败!\n找不到工作表Sheet1" << 0;
        // -1 means the list is not checked, because nothing was imported.
        QTest::newRow("no file chosen") << "" << "导入源文件不可为空！" << -1;
    }
    void importIntoTheListsTable()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(int, rows);
        TempDb db;
        MessageRecorder rec;
        TFdr1 d;
        d.setWindowTitle(QStringLiteral("导入商品资料"));
        d.setProperty("table", QStringLiteral("sp"));
        d.setProperty("templatePath", QStringLiteral("/opt/qtx/数据导入模版/商品资料.xls"));
        d.show();
        QCOMPARE(d.ST->text(), QStringLiteral("sp"));
        QCOMPARE(d.Edit1->text(), QStringLiteral("/opt/qtx/数据导入模版/商品资料.xls"));
        QVERIFY(d.Edit2->text().isEmpty());
        if (!file.isEmpty()) d.Edit2->setText(fixture(file));
        d.BitBtn1->click();
        QCOMPARE(rec.texts(), QStringList{message});
        // The dialog closes only on success (rows > 0); a failure or an empty box keeps it open.
        QCOMPARE(d.isVisible(), rows <= 0);
        if (rows >= 0) {
            // After an import the list's query is open again and shows the table as it now is.
            QVERIFY(db.dm()->AQsp1->isOpen());
            QCOMPARE(db.dm()->AQsp1->recordCount(), rows);
        }
    }

    void moveFileOntoServer_data()
    {
        QTest::addColumn<QString>("file");   // "db": a database file of this program
        QTest::addColumn<QString>("server"); // "test": a new database on the test server
        QTest::addColumn<QString>("message");
        // The empty file box is checked before the server box.
        QTest::newRow("no file") << "" << "host=x" << "数据库文件不可为空！";
        QTest::newRow("no server") << "db" << "" << "服务器连接不可为空！";
        QTest::newRow("a server that cannot be reached") << "db" << "host=/nonexistent-cs-folder dbname=shop" << "数据移入失败！";
        QTest::newRow("into a new database on the server") << "db" << "test" << "数据移入成功！";
    }
    void moveFileOntoServer()
    {
        QFETCH(QString, file);
        QFETCH(QString, server);
        QFETCH(QString, message);
        // Only the last row needs a real server; the others fail before connecting or against a
        // socket folder that does not exist.
        if (server == u"test" && serverForTests().isEmpty()) QSKIP("needs a database server (CS_TEST_DATABASE)");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("QTXData1.mdb"));
        QVERIFY(createDatabase(path));
        {
            Connection c;
            QVERIFY(c.open(path));
            seed::goods(c, QStringLiteral("6901"), QStringLiteral("可乐"), QStringLiteral("瓶"), "3");
        }
        // The target database lives to the end of the test, so its rows can be read after the
        // move.
        std::unique_ptr<TempDb> target;
        if (server == u"test") {
            target = std::make_unique<TempDb>();
            // "test" is replaced by the connection text of the fresh target database.
            server = target->path();
        }
        MessageRecorder rec;
        TFqianyi1 d;
        d.show();
        d.Edit1->setText(file == u"db" ? path : QString());
        d.setServer(server); // as the connection dialog hands it over
        d.Edit2->setFocus();
        QTest::keyClick(d.Edit2, Qt::Key_Return); // Enter in the connection box: "移入"
        QCOMPARE(firstLine(rec.lastText()), message);
        const bool moved = message == u"数据移入成功！";
        // The question comes only when both boxes are filled; an empty one is refused before
        // anything is asked.
        if (!file.isEmpty() && !server.isEmpty())
            QCOMPARE(rec.texts().constFirst(), QStringLiteral("确定要把数据库文件移入服务器吗？"));
        QCOMPARE(d.isVisible(), !moved);
        // The goods row seeded in the file has arrived in the server database.
        if (moved) QCOMPARE(text(target->conn(), QStringLiteral("SELECT ppgg FROM sp WHERE txm='6901'")), QStringLiteral("可乐"));
    }

    // Pictures for looking at (set CS_SCREENSHOTS to a folder).
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("CS_SCREENSHOTS");
        if (dir.isEmpty()) QSKIP("CS_SCREENSHOTS not set");
        TempDb db;
        auto shoot = [&](QDialog &d, const char *name) {
            d.show();
            // qWait processes events so the dialog is laid out and painted before grab() takes the
            // picture.
            QTest::qWait(150);
            QVERIFY(d.grab().save(dir + u'/' + QLatin1String(name) + QStringLiteral(".png")));
        };
        TFbeifen1 b;
        shoot(b, "beifen1");
        TFhuifu1 h;
        h.Edit1->setText(QStringLiteral("/opt/qtx/数据备份库/QTX20100711.bak"));
        shoot(h, "huifu1");
        TFyasuo1 y;
        shoot(y, "yasuo1");
        TFqingkong1 q;
        q.CB4->setChecked(true);
        shoot(q, "qingkong1");
        TFdr1 d;
        d.setWindowTitle(QStringLiteral("导入商品资料"));
        d.setProperty("table", QStringLiteral("sp"));
        d.setProperty("templatePath", QString(QCoreApplication::applicationDirPath() + QStringLiteral("/数据导入模版/商品资料.xls")));
        shoot(d, "dr1");
        TFqianyi1 m;
        m.setServer(QStringLiteral("host=192.168.1.10 dbname=shop user=till1"));
        shoot(m, "qianyi1");
    }
};

// QTEST_MAIN creates the application object the dialogs need and runs the slots. The moc include
// is required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstMaintenanceScreens)
#include "tst_maintenancescreens.moc"
