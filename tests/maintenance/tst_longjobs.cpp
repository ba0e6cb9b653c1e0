// The backup, the restore and the compaction of a database of a few hundred megabytes, started as
// the operator starts them: the window's thread never goes more than a tenth of a second without
// running its timers while the work runs, a posting meanwhile is refused with a message (restore,
// compaction) rather than lost, and 取消 leaves the database and the target as they were.
#include "dm1.h"
#include "folders.h"
#include "jobwatch.h"
#include "maintenancedialogs.h"
#include "testsupport.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>

namespace {
// Sales details of realistic width (a long remark each) until the database holds about `mb`
// megabytes: made by the engine itself, in one statement.
void grow(Connection &c, int mb)
{
    const int rows = mb * 1100;
    c.exec(QStringLiteral("INSERT INTO xsfx (rq, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli, hybm, hymc, jsr, bz, dh) "
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                          "SELECT '2026-01-01', '69' || i, '商品' || i, '瓶', 10000, 35000, 35000, 20000, 20000, 15000, "
                          "'0000', '散客', '张三', %1, 'XS202601010001' FROM n")
               .arg(c.isServer() ? QStringLiteral("md5(i::text) || repeat(md5((i+1)::text), 24)")
                                 : QStringLiteral("hex(randomblob(400))")),
           params(rows));
}

// What the database holds, to compare before and after.
QString digest(Connection &c)
{
    return text(c, QStringLiteral("SELECT count(*) || ':' || sum(length(bz)) FROM xsfx"));
}

// Tries a posting from another window while the work runs, once it is under way.
class Poster {
public:
    explicit Poster(Connection &c)
    {
        m_later.setSingleShot(true);
        m_later.start(600);
        QObject::connect(&m_later, &QTimer::timeout, [this, &c] {
            try {
                Connection::Transaction t(c);
                c.exec(QStringLiteral("INSERT INTO szxm (xm) VALUES ('写于维护中')"));
                t.commit();
                m_result = QStringLiteral("saved");
            } catch (const DbError &e) {
                m_result = e.text();
            }
        });
    }
    QString result() const { return m_result; }

private:
    QTimer m_later;
    QString m_result;
};

qint64 inode(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_ino) : -1;
}

constexpr qint64 kLongestGapMs = 100;
} // namespace

class TstLongJobs : public QObject {
    Q_OBJECT
    TestFrame m_frame{QStringLiteral("系统管理员"), false};
    std::unique_ptr<TempDb> m_db;
    QString m_before, m_backup;

    Connection &conn() { return m_db->conn(); }
    QString backups() const { return m_db->dir() + QStringLiteral("/数据备份库"); }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TempDb>();
        folders::setForTests(m_db->dir(), {});
        QDir().mkpath(backups());
        grow(conn(), 200);
        if (!conn().isServer()) QVERIFY(QFileInfo(m_db->path()).size() >= 200LL * 1024 * 1024);
        m_before = digest(conn());
        m_backup = backups() + QStringLiteral("/QTX20261213.bak");
    }
    void cleanupTestCase()
    {
        folders::setForTests({}, {});
        m_db.reset();
    }

    // Each job run through, then run again and cancelled while its progress window shows.
    void job_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<bool>("cancel");
        for (const char *job : {"backup", "compaction", "restore"}) {
            QTest::addRow("%s", job) << QString::fromLatin1(job) << false;
            QTest::addRow("%s cancelled", job) << QString::fromLatin1(job) << true;
        }
    }
    void job()
    {
        QFETCH(QString, job);
        QFETCH(bool, cancel);
        Connection &c = conn();
        const bool server = c.isServer();
        const qint64 fileBefore = server ? 0 : inode(m_db->path());
        MessageRecorder rec;
        const QString target = job == u"backup" ? backups() + QStringLiteral("/取消的备份.bak") : m_backup;
        if (job == u"backup" && !cancel) QFile::remove(m_backup);
        const QStringList backupsBefore = QDir(backups()).entryList(QDir::Files);
        qint64 longest = 0;
        QString posted, shown;
        {
            GapWatch gaps;
            // 取消 as soon as the progress window shows, its text remembered.
            std::unique_ptr<CancelWhen> canceller(cancel ? new CancelWhen([&](QProgressDialog *d) {
                if (!d->isVisible()) return false;
                shown = d->labelText();
                return true;
            })
                                                         : nullptr);
            std::unique_ptr<Poster> poster(job != u"backup" ? new Poster(c) : nullptr);
            if (job == u"backup") {
                TFbeifen1 d;
                d.Edit1->setText(cancel ? target : m_backup);
                d.BitBtn1->click();
            } else if (job == u"restore") {
                TFhuifu1 d;
                d.Edit1->setText(m_backup);
                d.BitBtn1->click();
            } else {
                TFyasuo1 d;
                d.BitBtn1->click();
            }
            longest = gaps.longestMs();
            if (poster) posted = poster->result();
            if (canceller) QVERIFY2(canceller->pressed(), "the progress window was never shown");
        }
        qInfo("%s: longest gap %lld ms; progress window said %s", qPrintable(job), longest, qPrintable(shown));
        QVERIFY2(longest < kLongestGapMs, qPrintable(QStringLiteral("the window's thread was held %1 ms").arg(longest)));
        const QString message = rec.messages.empty() ? QString() : rec.messages.back().text;
        if (cancel) {
            QVERIFY2(message.contains(u"已取消"), qPrintable(message));
            // Nothing half-done: the database as it was, no file written, nothing left beside them.
            QCOMPARE(QDir(backups()).entryList(QDir::Files), backupsBefore);
            if (!server) {
                QCOMPARE(inode(m_db->path()), fileBefore);
                for (const char *left : {".tmp", ".restore"}) QVERIFY(!QFileInfo::exists(m_db->path() + QLatin1String(left)));
            }
        } else {
            QVERIFY2(message.endsWith(u"成功！") || message.contains(u"成功！\n"), qPrintable(message));
            if (job == u"backup") QVERIFY(QFileInfo(m_backup).size() > 0);
        }
        // A posting tried meanwhile was refused with the reason (nothing written into data about
        // to be replaced); after the work the connection posts again.
        if (!posted.isEmpty()) QVERIFY2(posted != u"saved" && posted.contains(job == u"restore" ? u"恢复" : u"压缩"), qPrintable(posted));
        QCOMPARE(digest(c), m_before);
        QCOMPARE(text(c, QStringLiteral("SELECT count(*) FROM szxm WHERE xm = '写于维护中'")), QStringLiteral("0"));
        c.exec(QStringLiteral("UPDATE danwei SET bz2 = bz2"));
    }
};

QTEST_MAIN(TstLongJobs)
#include "tst_longjobs.moc"
