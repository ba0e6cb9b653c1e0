// The login dialog's "连接服务器…": the connection dialog tries what was typed, saves only a
// usable server for this computer, and the login goes on with that database's operators; a
// server that cannot be used is told and the database stays as it was. A saved password is
// never shown and goes only to its own server; the till's name set there is the one the sales
// use, and one already held on the server is refused by name, at the login and at start-up.
// "数据移入服务器" asks for its server in the same dialog.
#include "dm1.h"
#include "maintenancedialogs.h"
#include "registerall.h"
#include "salespostings.h"
#include "serversetting.h"
#include "startup.h"
#include "tdl1.h"
#include "testsupport.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
// A listener that speaks just enough of the database server's protocol to be sent a password:
// it declines encryption, asks for the password in clear text, and keeps every byte it gets.
class PasswordTrap {
public:
    PasswordTrap()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&a), n) != 0 || ::listen(m_fd, 4) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &n) != 0)
            qFatal("no listening socket");
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~PasswordTrap()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    QString port() const { return QString::number(m_port); }
    QByteArray received() const
    {
        std::lock_guard lock(m_mutex);
        return m_got;
    }

private:
    static bool readable(int fd, int ms = 3000)
    {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }
    bool take(int fd, char *buf, size_t n)
    {
        for (size_t done = 0; done < n;) {
            if (!readable(fd)) return false;
            const ssize_t r = ::recv(fd, buf + done, n - done, 0);
            if (r <= 0) return false;
            std::lock_guard lock(m_mutex);
            m_got.append(buf + done, r);
            done += size_t(r);
        }
        return true;
    }
    static quint32 be32(const char *p)
    {
        return quint32(quint8(p[0])) << 24 | quint32(quint8(p[1])) << 16 | quint32(quint8(p[2])) << 8 | quint8(p[3]);
    }
    void talk(int c)
    {
        for (;;) {
            char head[8];
            if (!take(c, head, 8)) return;
            const quint32 length = be32(head), code = be32(head + 4);
            if (length < 8 || length > 10000) return;
            QByteArray rest(int(length - 8), '\0');
            if (!take(c, rest.data(), rest.size())) return;
            if (code == 80877103 || code == 80877104) { // SSL or GSS encryption asked for: no
                ::send(c, "N", 1, MSG_NOSIGNAL);
                continue;
            }
            const char askClearText[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
            ::send(c, askClearText, sizeof askClearText, MSG_NOSIGNAL);
            char answer[5]; // the password message, if the client has one: 'p', its length, the text
            if (take(c, answer, 5)) {
                QByteArray password(int(be32(answer + 1)) - 4, '\0');
                take(c, password.data(), password.size());
            }
            return;
        }
    }
    void serve()
    {
        while (!m_stop) {
            if (!readable(m_fd, 50)) continue;
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0) continue;
            talk(c);
            ::close(c);
        }
    }
    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QByteArray m_got;
};
}

class TstServerLogin : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The five boxes of the connection dialog as typed.
    static void fill(TFlianjie1 *c, const app::ServerFields &typed)
    {
        c->host->setText(typed.host);
        c->port->setText(typed.port);
        c->dbname->setText(typed.dbname);
        c->user->setText(typed.user);
        c->password->setText(typed.password);
    }

private Q_SLOTS:
    void initTestCase() { app::setSettingFile(m_dir.filePath(QStringLiteral("连接设置.ini"))); }
    void cleanupTestCase() { app::setSettingFile({}); }
    void init()
    {
        QVERIFY(app::saveDatabaseSetting({}));
        QVERIFY(app::saveTillName({}));
    }
    void cleanup() { app::tillClaim().release(); }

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
            fill(c, typed);
            c->zd->setFocus();
            QTest::keyClick(c->zd, Qt::Key_Return); // Enter in the last box, the till's name: "保存"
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
            app::tillClaim().release();
            QVERIFY(runOnServer(serverForTests(), QStringLiteral("DROP DATABASE ") + name));
        }
    }

    // The dialog opened with the saved password filled in, and a changed port sent it to another
    // listener. Now the box stays empty, and the saved password goes only where it was saved for.
    void savedPasswordStaysWithItsServer_data()
    {
        QTest::addColumn<QString>("change"); // the box changed before "测试"
        QTest::addColumn<QString>("sent");   // the password the listener got; empty: none
        QTest::newRow("nothing: its own server") << "" << "Saved-Pw1";
        QTest::newRow("the port, to another listener") << "port" << "";
        QTest::newRow("the user") << "user" << "";
        QTest::newRow("the database") << "dbname" << "";
        QTest::newRow("the port, with a new password typed") << "port+password" << "Typed-Pw2";
    }
    void savedPasswordStaysWithItsServer()
    {
        QFETCH(QString, change);
        QFETCH(QString, sent);
        qputenv("PGPASSFILE", "/nonexistent-cs-folder/pgpass"); // no password from elsewhere
        PasswordTrap saved, other;
        QVERIFY(app::saveDatabaseSetting(QStringLiteral("host=127.0.0.1 port=%1 dbname=shop user=till1 password=Saved-Pw1").arg(saved.port())));
        TFlianjie1 d(app::savedDatabaseSetting());
        d.show();
        QCOMPARE(d.password->text(), QString());
        QCOMPARE(d.port->text(), saved.port());
        PasswordTrap &reached = change.startsWith(u"port") ? other : saved;
        if (change.startsWith(u"port")) d.port->setText(other.port());
        if (change == u"user") d.user->setText(QStringLiteral("till2"));
        if (change == u"dbname") d.dbname->setText(QStringLiteral("shop2"));
        if (change.endsWith(u"password")) d.password->setText(QStringLiteral("Typed-Pw2"));
        QVERIFY(!d.test());
        const QByteArray got = reached.received();
        QVERIFY2(got.contains("till"), got.constData()); // the start-up message came
        for (const char *pw : {"Saved-Pw1", "Typed-Pw2"})
            QCOMPARE(got.contains(pw), sent == QLatin1String(pw));
        QVERIFY(!(change.startsWith(u"port") ? saved : other).received().contains("Pw"));
    }

    // The till's name set in the dialog is the one the sales give this till's slips; a name that
    // another running till holds on the server is refused by name, and the till stays as it was.
    void tillNameFromTheDialog_data()
    {
        QTest::addColumn<QString>("till");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a name of its own") << "前台2" << false;
        QTest::newRow("the name another till holds") << "前台1" << true;
    }
    void tillNameFromTheDialog()
    {
        QFETCH(QString, till);
        QFETCH(bool, refused);
        if (serverForTests().isEmpty()) QSKIP("needs a database server (CS_TEST_DATABASE)");
        if (app::tillNamedByEnvironment()) QSKIP("CS_TILL is set");
        TempDb db;
        app::TillClaim other;
        QCOMPARE(other.claim(db.path(), QStringLiteral("前台1")), app::TillClaim::Result::Held);
        const QString before = sales::thisTill();
        MessageRecorder rec;
        TFdl1 d;
        d.show();
        ModalDriver drv("TFlianjie1", [&](QWidget *w) {
            auto *c = static_cast<TFlianjie1 *>(w);
            QCOMPARE(c->host->text(), app::fieldsOf(db.path()).host); // the server in use
            c->zd->setText(till);
            c->BitBtn1->click();
            if (c->isVisible()) c->BitBtn2->click();
        });
        child<QPushButton>(&d, "SpeedButton3")->click();
        QVERIFY(drv.acted());
        QCOMPARE(app::savedTillName(), till);
        QCOMPARE(Connection::serverName(DM1->ADOC1.path()), Connection::serverName(db.path())); // the same database
        if (refused) {
            QVERIFY2(rec.lastText().startsWith(QStringLiteral("收银台名称“前台1”已被另一台")), qPrintable(rec.lastText()));
            QCOMPARE(sales::thisTill(), before);
        } else {
            QVERIFY2(rec.messages.empty(), qPrintable(rec.lastText()));
            QCOMPARE(sales::thisTill(), till);
            QCOMPARE(app::tillClaim().till(), till);
        }
    }

    // At start-up a till name held on the server is refused with a message naming it; the
    // name can be changed there and the program goes on.
    void tillNameInUseAtStartUp_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::newRow("declined") << false;
        QTest::newRow("renamed in the dialog") << true;
    }
    void tillNameInUseAtStartUp()
    {
        QFETCH(bool, rename);
        if (serverForTests().isEmpty()) QSKIP("needs a database server (CS_TEST_DATABASE)");
        if (app::tillNamedByEnvironment()) QSKIP("CS_TILL is set");
        TempDb db;
        QVERIFY(app::saveTillName(QStringLiteral("前台1")));
        app::TillClaim other;
        QCOMPARE(other.claim(db.path(), QStringLiteral("前台1")), app::TillClaim::Result::Held);
        MessageRecorder rec;
        rec.answer(rename ? msg::Answer::Yes : msg::Answer::No);
        ModalDriver drv("TFlianjie1", [&](QWidget *w) {
            auto *c = static_cast<TFlianjie1 *>(w);
            c->zd->setText(QStringLiteral("前台3"));
            c->BitBtn1->click();
        });
        std::unique_ptr<TDM1> dm(app::openDataModule(db.path()));
        QVERIFY2(rec.texts().value(0).startsWith(QStringLiteral("收银台名称“前台1”已被另一台")), qPrintable(rec.texts().value(0)));
        QVERIFY(rec.texts().value(0).endsWith(QStringLiteral("现在更改收银台名称吗？")));
        QCOMPARE(bool(dm), rename);
        QCOMPARE(drv.acted(), rename);
        if (rename) QCOMPARE(sales::thisTill(), QStringLiteral("前台3"));
        dm.reset();
        DM1 = db.dm();
    }

    // "数据移入服务器" asks for the server in the connection dialog: no password shown or kept
    // beside the dialog, this computer's own setting untouched, and the file goes over.
    void moveFileChoosesItsServer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a server that cannot be reached") << "unreachable";
        QTest::newRow("a new database on the server") << "new";
    }
    void moveFileChoosesItsServer()
    {
        QFETCH(QString, kind);
        if (kind == u"new" && serverForTests().isEmpty()) QSKIP("needs a database server (CS_TEST_DATABASE)");
        app::registerAllScreens();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("QTXData1.mdb"));
        QVERIFY(createDatabase(path));
        {
            Connection c;
            QVERIFY(c.open(path));
            seed::goods(c, QStringLiteral("6901"), QStringLiteral("可乐"), QStringLiteral("瓶"), "3");
        }
        TempDb target;
        app::ServerFields typed = app::fieldsOf(target.path());
        if (kind == u"unreachable") typed = {QStringLiteral("/nonexistent-cs-folder"), {}, QStringLiteral("shop"), {}, {}};
        typed.password = QStringLiteral("Typed-Pw2");
        MessageRecorder rec;
        TestFrame frame; // the administrator moves the data
        TFqianyi1 d;
        d.show();
        d.Edit1->setText(path);
        ModalDriver drv("TFlianjie1", [&](QWidget *w) {
            auto *c = static_cast<TFlianjie1 *>(w);
            QVERIFY(c->zd->isHidden()); // a server for this work, not this till's setting
            fill(c, typed);
            c->password->setFocus();
            QTest::keyClick(c->password, Qt::Key_Return); // "确定"
            if (c->isVisible()) c->BitBtn2->click();
        });
        d.BitBtn1->click(); // "移入" with no server: told, then asked for one
        QVERIFY(drv.acted());
        QCOMPARE(rec.texts().value(0), QStringLiteral("服务器连接不可为空！"));
        QCOMPARE(app::savedDatabaseSetting(), QString());
        if (kind == u"unreachable") {
            QCOMPARE(d.server(), QString());
            QCOMPARE(d.Edit2->text(), QString());
            return;
        }
        QCOMPARE(d.server(), app::connectionString(typed));
        QCOMPARE(d.Edit2->text(), Connection::serverName(target.path()));
        rec.clear();
        d.BitBtn1->click();
        QCOMPARE(rec.lastText().section(u'\n', 0, 0), QStringLiteral("数据移入成功！"));
        QCOMPARE(text(target.conn(), QStringLiteral("SELECT ppgg FROM sp WHERE txm='6901'")), QStringLiteral("可乐"));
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
