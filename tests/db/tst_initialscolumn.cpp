// The pinyin initials pym of goods, members and gifts follow the name whoever writes the row:
// a plain statement (as postings and the import write), the shared dataset (as the dialogs write).
#include "dbtestsupport.h"
#include "dataset.h"
#include <QTest>

class TstInitialsColumn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsTheName_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("nameColumn");
        QTest::newRow("goods") << "sp" << "ppgg";
        QTest::newRow("members") << "kh" << "mc";
        QTest::newRow("gifts") << "zp" << "ppgg";
    }
    void followsTheName()
    {
        QFETCH(QString, table);
        QFETCH(QString, nameColumn);
        TempDb db;
        Connection &c = db.conn();
        auto pym = [&](qint64 id) {
            return text(c, QStringLiteral("SELECT pym FROM ") + table + QStringLiteral(" WHERE id=?"), params(id));
        };
        c.exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + nameColumn + QStringLiteral(") VALUES (?)"),
               params(QStringLiteral("可口可乐 330ml")));
        const qint64 id = c.lastInsertId();
        QCOMPARE(pym(id), QStringLiteral("kkkl330ml kkky330ml")); // 乐 also read yue

        c.exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + nameColumn + QStringLiteral("=? WHERE id=?"),
               params(QStringLiteral("农夫山泉"), id));
        QCOMPARE(pym(id), QStringLiteral("nfsq"));
        // A code written by hand does not stick: it is the name's.
        c.exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET pym='x' WHERE id=?"), params(id));
        QCOMPARE(pym(id), QStringLiteral("nfsq"));

        // Through the shared dataset: a new row and a changed name.
        Dataset ds(c, QStringLiteral("AQtest"), table, QStringLiteral("select * from ") + table);
        ds.open();
        ds.append();
        ds.setValue(nameColumn, QStringLiteral("康师傅 红烧牛肉面"));
        ds.post();
        const qint64 added = ds.integer(QStringLiteral("id"));
        QCOMPARE(pym(added), QStringLiteral("ksfhsnrm"));
        ds.edit();
        ds.setValue(nameColumn, QStringLiteral("雪碧"));
        ds.post();
        QCOMPARE(pym(added), QStringLiteral("xb"));
    }

    // The file is a database any tool can write: goods, members and gifts that the sqlite3 shell
    // adds or renames while the program has it open are found by their initials in the program's
    // search (as the goods, member and gift queries ask: the name contains the text, or its
    // initials hold it).
    void writtenByTheShell_data() { followsTheName_data(); }
    void writtenByTheShell()
    {
        QFETCH(QString, table);
        QFETCH(QString, nameColumn);
        TempDb db;
        if (db.conn().isServer()) QSKIP("the file written by another tool");
        Connection &c = db.conn();
        c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('可口可乐'), ('农夫山泉')").arg(table, nameColumn));
        QString error;
        QVERIFY2(sqliteShell(db.path(), QStringLiteral("INSERT INTO %1 (%2) VALUES ('康师傅 绿茶');"
                                                       "UPDATE %1 SET %2 = '雪碧' WHERE %2 = '可口可乐';"
                                                       "UPDATE %1 SET pym = 'x' WHERE %2 = '农夫山泉';")
                                            .arg(table, nameColumn),
                             &error),
                 qPrintable(error));
        Dataset ds(c, QStringLiteral("AQtest"), table, QStringLiteral("select * from ") + table);
        auto found = [&](const QString &typed) {
            ds.close();
            ds.clearSql();
            ds.addSql(QStringLiteral("select * from ") + table);
            ds.addSql(QStringLiteral("where (%1 like :f0 or pym like :f1)").arg(nameColumn));
            ds.bind(QStringLiteral(":f0"), QString(u'%' + typed + u'%'));
            ds.bind(QStringLiteral(":f1"), QString(u'%' + typed + u'%'));
            ds.open();
            return column(&ds, nameColumn);
        };
        QCOMPARE(found(QStringLiteral("ksflc")), QStringList{QStringLiteral("康师傅 绿茶")});
        QCOMPARE(found(QStringLiteral("xb")), QStringList{QStringLiteral("雪碧")});
        QCOMPARE(found(QStringLiteral("kkkl")), QStringList());
        QCOMPARE(found(QStringLiteral("nfsq")), QStringList{QStringLiteral("农夫山泉")});

        // Written while the program was away: the codes are there when it opens the file.
        c.close();
        QVERIFY(sqliteShell(db.path(), QStringLiteral("INSERT INTO %1 (%2) VALUES ('王老吉');").arg(table, nameColumn)));
        QVERIFY(c.open(db.path()));
        QString code;
        QVERIFY(sqliteShell(db.path(), QStringLiteral("SELECT pym FROM %1 WHERE %2 = '王老吉';").arg(table, nameColumn), nullptr, &code));
        QCOMPARE(code, QStringLiteral("wlj"));
    }

    // The walk-in member of a new database has its code too.
    void firstRowsHaveTheirCode()
    {
        TempDb db;
        QCOMPARE(text(db.conn(), QStringLiteral("SELECT pym FROM kh WHERE bm='0000'")), QStringLiteral("sk"));
    }
};

QTEST_GUILESS_MAIN(TstInitialsColumn)
#include "tst_initialscolumn.moc"
