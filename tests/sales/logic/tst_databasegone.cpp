// The database file deleted with its folder, moved away or replaced while a till sells: the
// next posting is refused with nothing written anywhere, the program is told (to offer saving),
// what was sold before is still readable through the open connection and saved from it in full;
// the file now at the path, if any, is left untouched.
#include "../postedslip.h"
#include "maintenance_db.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

class TstDatabaseGone : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void postingRefusedAndDataSaved_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("the data folder removed") << "removed";
        QTest::newRow("the file moved away") << "moved";
        QTest::newRow("another database put in its place") << "replaced";
    }
    void postingRefusedAndDataSaved()
    {
        QFETCH(QString, what);
        if (!serverForTests().isEmpty()) QSKIP("a server's database is no file");
        QTemporaryDir outer;
        const QString path = databaseInOwnFolder(outer.path());
        QVERIFY(!path.isEmpty());
        const QString folder = QFileInfo(path).absolutePath();
        Connection c;
        QString why;
        QVERIFY2(c.open(path, &why), qPrintable(why));
        int refused = 0, closing = 0;
        c.onFileGone([&](Connection::Gone g) { ++(g == Connection::Gone::Refused ? refused : closing); });
        seed::shop(c);
        seed::postedSlip(c, seed::slipNumber(1), {{"6901", "可乐 500ml", "瓶", "2", "9.99", "5"}}, "20");
        QVERIFY(!c.fileGone());

        if (what == u"removed") {
            QVERIFY(QDir(folder).removeRecursively());
        } else if (what == u"moved") {
            QVERIFY(QFile::rename(path, outer.filePath(QStringLiteral("QTXData1.mdb"))));
        } else {
            const QString other = outer.filePath(QStringLiteral("other.mdb"));
            QVERIFY(createDatabase(other));
            QCOMPARE(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0); // over it, in one step
        }
        QVERIFY(c.fileGone());

        // The next sale: its lines, its checkout, a statement on its own are all refused.
        auto refusedWrite = [&](const std::function<void()> &write) {
            try {
                write();
            } catch (const DbError &e) {
                return e.code() == DbError::FileGone && e.operatorText() == Connection::fileGoneText();
            }
            return false;
        };
        QVERIFY(refusedWrite([&] { seed::slipLine(c, seed::slipNumber(2), {"6902", "矿泉水", "瓶", "1", "2", "1"}); }));
        QVERIFY(refusedWrite([&] {
            sales::checkout(c, {seed::slipNumber(1), QDate::currentDate().toString(Qt::ISODate), QStringLiteral("张三"),
                                QStringLiteral("0001"), QStringLiteral("王五"), {}, QStringLiteral("系统管理员")},
                            sales::Mode::New, Decimal::fromInt(20), QDate::currentDate());
        }));
        QVERIFY(refusedWrite([&] { c.exec(QStringLiteral("UPDATE kh SET zjf=0")); }));
        QCOMPARE(refused, 3);
        QCOMPARE(closing, 0);

        // What was sold before is still there to read, and saved from the open connection whole.
        QCOMPARE(count(c, "SELECT count(*) FROM xsglz"), 1);
        const QString saved = outer.filePath(QStringLiteral("另存.bak"));
        QVERIFY2(db::backupTo(c, saved, &why), qPrintable(why));
        c.close();
        QCOMPARE(closing, 1); // the last moment to save was told
        Connection back;
        QVERIFY2(back.open(saved, &why), qPrintable(why));
        QCOMPARE(text(back, "SELECT dh FROM xsglz"), seed::slipNumber(1));
        QCOMPARE(count(back, "SELECT count(*) FROM xsfx"), 1);
        QCOMPARE(count(back, "SELECT count(*) FROM xsglc"), 1);
        QCOMPARE(decText(back, "SELECT kcsl FROM sp WHERE txm='6901'"), QStringLiteral("8"));
        back.close();
        if (what == u"replaced") {
            // The database now at the path got nothing of the other one (its log is not replayed
            // into it) and is whole.
            QVERIFY2(db::isSoundDatabase(path, &why), qPrintable(why));
            Connection now;
            QVERIFY2(now.open(path, &why), qPrintable(why));
            QCOMPARE(count(now, "SELECT count(*) FROM xsglz"), 0);
            QCOMPARE(count(now, "SELECT count(*) FROM xsglc"), 0);
        }
        if (what == u"moved") {
            // The file moved away holds everything written before the move; nothing is left at
            // the old place to be taken for a database's log.
            const QString moved = outer.filePath(QStringLiteral("QTXData1.mdb"));
            QVERIFY2(db::isSoundDatabase(moved, &why), qPrintable(why));
            Connection there;
            QVERIFY2(there.open(moved, &why), qPrintable(why));
            QCOMPARE(text(there, "SELECT dh FROM xsglz"), seed::slipNumber(1));
            QCOMPARE(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
        }
    }

    // A file in place is never taken for gone, also after a restore-like rename while closed.
    void fileInPlace()
    {
        TempDb db;
        Connection &c = db.conn();
        int told = 0;
        c.onFileGone([&](Connection::Gone) { ++told; });
        seed::shop(c);
        QVERIFY(!c.fileGone());
        c.close();
        QCOMPARE(told, 0);
        seed::goods(c, QStringLiteral("8801"), QStringLiteral("水杯"), QStringLiteral("个"), "3");
        QVERIFY(!c.fileGone());
        QCOMPARE(told, 0);
    }
};

QTEST_GUILESS_MAIN(TstDatabaseGone)
#include "tst_databasegone.moc"
