// The login dialog's "连接服务器…": the connection dialog tries what was typed, saves only a
// usable server for this computer, and the login goes on with that database's operators; a
// server that cannot be used is told and the database stays as it was.
#include "dm1.h"
#include "serversetting.h"
#include "tdl1.h"
#include "testsupport.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TstServerLogin : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { app::setSettingFile(m_dir.filePath(QStringLiteral("连接设置.ini"))); }
    void cleanupTestCase() { app::setSettingFile({}); }
    void init() { QVERIFY(app::saveDatabaseSetting({})); }

    void connectFromTheLogin_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<QString>("message");
        QTest::newRow("a server that cannot be reached") << "unreachable" << false << "无法使用该服务器：\n无法连接";
        QTest::newRow("an empty database on the server") << "empty" << true << "";
    }
    void connectFromTheLogin()
    {
        QFETCH(QString, kind);
        QFETCH(bool, switched);
        QFETCH(QString, message);
        if (kind != u"unreachable" && serverForTests().isEmpty()) QSKIP("needs a database server (CS_TEST_DATABASE)");
        TempDb db;
        db.conn().exec(QStringLiteral("INSERT INTO yhsz (yhmc, yhmm) VALUES ('张三', 'x')"));
        const QString before = db.conn().path();
        const QString name = QStringLiteral("cs_l_%1").arg(QCoreApplication::applicationPid());
        app::ServerFields typed{QStringLiteral("/nonexistent-cs-folder"), {}, QStringLiteral("shop"), QStringLiteral("till1"), QStringLiteral("pw")};
        if (kind == u"empty") {
            QVERIFY(runOnServer(serverForTests(), QStringLiteral("CREATE DATABASE ") + name));
            typed = app::fieldsOf(serverForTests());
            typed.dbname = name;
        }
        MessageRecorder rec;
        TFdl1 d;
        d.show();
        auto *combo = child<QComboBox>(&d, "ComboBox1");
        QCOMPARE(combo->count(), 2);
        bool tried = false;
        ModalDriver drv("TFlianjie1", [&](QWidget *w) {
            auto *c = static_cast<TFlianjie1 *>(w);
            c->host->setText(typed.host);
            c->port->setText(typed.port);
            c->dbname->setText(typed.dbname);
            c->user->setText(typed.user);
            c->password->setText(typed.password);
            c->password->setFocus();
            QTest::keyClick(c->password, Qt::Key_Return); // Enter in the last box: "保存"
            tried = !c->Label1->text().isEmpty();
            if (c->isVisible()) c->BitBtn2->click();
        });
        child<QPushButton>(&d, "SpeedButton3")->click();
        QVERIFY(drv.acted());
        QVERIFY(tried);
        const QString expected = switched ? app::connectionString(typed) : QString();
        QCOMPARE(app::savedDatabaseSetting(), expected);
        QCOMPARE(DM1->ADOC1.path(), switched ? expected : before);
        if (message.isEmpty()) QVERIFY2(rec.messages.empty(), qPrintable(rec.lastText()));
        else QVERIFY2(rec.lastText().startsWith(message), qPrintable(rec.lastText()));
        // The login goes on with the operators of the database now open (a new one: the administrator).
        QCOMPARE(combo->count(), switched ? 1 : 2);
        QVERIFY(combo->findText(QStringLiteral("系统管理员")) >= 0);
        if (switched) {
            DM1->ADOC1.close();
            QVERIFY(runOnServer(serverForTests(), QStringLiteral("DROP DATABASE ") + name));
        }
    }

    // Pictures for looking at (set CS_SCREENSHOTS to a folder).
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("CS_SCREENSHOTS");
        if (dir.isEmpty()) QSKIP("CS_SCREENSHOTS not set");
        TempDb db;
        TFdl1 login;
        login.show();
        QTest::qWait(150);
        QVERIFY(login.grab().save(dir + QStringLiteral("/dl1.png")));
        TFlianjie1 d(QStringLiteral("host=192.168.1.10 port=5432 dbname=shop user=till1 password=secret"));
        d.show();
        d.test();
        QTest::qWait(150);
        QVERIFY(d.grab().save(dir + QStringLiteral("/lianjie1.png")));
    }
};

QTEST_MAIN(TstServerLogin)
#include "tst_serverlogin.moc"
