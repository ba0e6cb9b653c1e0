// Operator postings without a screen: adding, changing a password, deleting, granting; each
// all of it or none of it, "系统管理员" protected.
#include "dbtestsupport.h"
#include "operators.h"
#include "password.h"
#include "schema.h"
#include <QTest>

namespace {
// Reads the stored password yhmm of one operator, so the tests can check that it is not kept as
// typed.
QString stored(Connection &c, const QString &name)
{
    return text(c, QStringLiteral("SELECT yhmm FROM yhsz WHERE yhmc=?"), params(name));
}
QStringList rows(Connection &c, const QString &name)
{
    QStringList out;
    Statement st = c.prepare(QStringLiteral("SELECT qx FROM quanxian WHERE yh=? ORDER BY id"), params(name));
    while (st.step()) out << st.text(0);
    return out;
}
}

class TstOperatorPostings : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDb> m_db;
    Connection &c() { return m_db->conn(); }

private Q_SLOTS:
    void init()
    {
        // Each test starts on a fresh database holding one operator, 小李, with the password 123;
        // cleanup drops that database.
        m_db = std::make_unique<TempDb>();
        QCOMPARE(operators::add(c(), QStringLiteral("小李"), QStringLiteral("123")), operators::Added::Added);
    }
    void cleanup() { m_db.reset(); }

    void addingKeepsNamesUniqueAndPasswordsHashed()
    {
        QCOMPARE(operators::add(c(), QStringLiteral("小李"), QStringLiteral("other")), operators::Added::Duplicate);
        QCOMPARE(count(c(), QStringLiteral("SELECT count(*) FROM yhsz WHERE yhmc='小李'")), 1);
        QVERIFY(stored(c(), QStringLiteral("小李")) != QStringLiteral("123"));
        QVERIFY(password::verify(stored(c(), QStringLiteral("小李")), QStringLiteral("123")));
        // The names list has the administrator first and then 小李.
        QCOMPARE(operators::names(c()), (QStringList{schema::adminName(), QStringLiteral("小李")}));
    }

    void changePassword_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("works"); // the password that logs in afterwards
        QTest::newRow("wrong old leaves it") << "12" << "x" << int(operators::Changed::WrongPassword) << "123";
        // Blanks are not trimmed: "123 " with a trailing space is a wrong old password, and the
        // stored one still verifies as 123.
        QTest::newRow("blanks count") << "123 " << "x" << int(operators::Changed::WrongPassword) << "123";
        QTest::newRow("right old") << "123" << "456" << int(operators::Changed::Changed) << "456";
        // An empty new password is accepted, and the empty text then verifies.
        QTest::newRow("empty new allowed") << "123" << "" << int(operators::Changed::Changed) << "";
    }
    void changePassword()
    {
        QFETCH(QString, old);
        QFETCH(QString, fresh);
        QFETCH(int, outcome);
        QFETCH(QString, works);
        QCOMPARE(int(operators::changePassword(c(), QStringLiteral("小李"), old, fresh)), outcome);
        QVERIFY(password::verify(stored(c(), QStringLiteral("小李")), works));
        // An unknown operator gives NoOperator even when both passwords are empty.
        QCOMPARE(operators::changePassword(c(), QStringLiteral("无此人"), QString(), QString()), operators::Changed::NoOperator);
    }

    // The login, the lock screen and the change of password all ask this one question.
    void verifying_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("verdict");
        QTest::newRow("right") << "小李" << "123" << int(operators::Verdict::Accepted);
        QTest::newRow("wrong") << "小李" << "124" << int(operators::Verdict::WrongPassword);
        QTest::newRow("blanks count") << "小李" << " 123" << int(operators::Verdict::WrongPassword);
        QTest::newRow("empty typed") << "小李" << "" << int(operators::Verdict::WrongPassword);
        QTest::newRow("administrator") << schema::adminName() << schema::initialAdminPassword()
                                       << int(operators::Verdict::Accepted);
        QTest::newRow("unknown operator") << "无此人" << "123" << int(operators::Verdict::NoOperator);
        // A name containing quotes is matched as plain text and finds no operator.
        QTest::newRow("quote in a name") << "小李' or '1'='1" << "123" << int(operators::Verdict::NoOperator);
    }
    void verifying()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(int, verdict);
        QCOMPARE(int(operators::verify(c(), name, typed)), verdict);
    }

    // What the main window enables comes from one statement, whatever order or repeats the
    // rows have; names outside the permission list are no permission.
    void permissionsInOneLookUp()
    {
        // Five rows with one repeat (会员管理) and one name outside the permission list (超级); the
        // expected result holds each known name once, in an order different from the order of
        // insertion.
        for (const char *qx : {"数据清空", "会员管理", "超级", "会员管理", "基本资料"})
            c().exec(QStringLiteral("INSERT INTO quanxian (yh, qx) VALUES (?, ?)"), params(QStringLiteral("小李"), QString::fromUtf8(qx)));
        // Counting brackets only the single call, proving that the permissions are read with one
        // statement.
        c().startCountingStatements();
        const QStringList held = operators::permissionsOf(c(), QStringLiteral("小李"));
        QCOMPARE(c().countedStatements().size(), 1);
        c().stopCountingStatements();
        QCOMPARE(held, (QStringList{QStringLiteral("基本资料"), QStringLiteral("会员管理"), QStringLiteral("数据清空")}));
        // The administrator gets the full permission list whatever rows it holds.
        QCOMPARE(operators::permissionsOf(c(), schema::adminName()), schema::permissionNames());
        QCOMPARE(operators::permissionsOf(c(), QStringLiteral("无此人")), QStringList{});
    }

    void granting_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QStringList>("expected");
        const QStringList all = schema::permissionNames();
        // A grant replaces the previous set, so granting all nine twice leaves nine rows, not
        // eighteen.
        QTest::newRow("all nine, then all again: no duplicates") << all << all << all;
        QTest::newRow("all nine, then fewer replaces them")
            << all << QStringList{QStringLiteral("数据清空"), QStringLiteral("会员管理")}
            << QStringList{QStringLiteral("会员管理"), QStringLiteral("数据清空")};
        QTest::newRow("some, then none") << QStringList{QStringLiteral("基本资料")} << QStringList{} << QStringList{};
        QTest::newRow("unknown names and repeats ignored")
            << QStringList{} << QStringList{QStringLiteral("销售管理"), QStringLiteral("销售管理"), QStringLiteral("超级")}
            << QStringList{QStringLiteral("销售管理")};
    }
    void granting()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(QStringList, expected);
        QCOMPARE(operators::grant(c(), QStringLiteral("小李"), first), operators::Granted::Granted);
        // None of the first lists holds repeats or unknown names, so its row count equals the list
        // size.
        QCOMPARE(rows(c(), QStringLiteral("小李")).size(), first.size());
        QCOMPARE(operators::grant(c(), QStringLiteral("小李"), second), operators::Granted::Granted);
        QCOMPARE(rows(c(), QStringLiteral("小李")), expected);
        QCOMPARE(operators::permissionsOf(c(), QStringLiteral("小李")), expected);
    }

    // A failure after the old rows were deleted leaves the operator with exactly what it had.
    void grantingFailingHalfwayChangesNothing()
    {
        const QStringList before{QStringLiteral("基本资料"), QStringLiteral("财务管理")};
        operators::grant(c(), QStringLiteral("小李"), before);
        // The next insert into quanxian fails after grant has already deleted the old rows; the
        // checks below require the old rows to be back and no transaction left open.
        c().failNextStatementContaining(QStringLiteral("INSERT INTO quanxian"));
        QVERIFY_THROWS_EXCEPTION(DbError, operators::grant(c(), QStringLiteral("小李"), schema::permissionNames()));
        QCOMPARE(rows(c(), QStringLiteral("小李")), before);
        QVERIFY(!c().inTransaction());
    }

    void administratorIsProtected()
    {
        const QStringList before = rows(c(), schema::adminName());
        // An empty grant and a removal are both refused for the administrator, and its permission
        // rows and its user row stay as they were.
        QCOMPARE(operators::grant(c(), schema::adminName(), {}), operators::Granted::Protected);
        QCOMPARE(operators::remove(c(), schema::adminName()), operators::Deleted::Protected);
        QCOMPARE(rows(c(), schema::adminName()), before);
        QCOMPARE(count(c(), QStringLiteral("SELECT count(*) FROM yhsz WHERE yhmc=?"), params(schema::adminName())), 1);
        // A grant to an unknown operator writes no permission rows.
        QCOMPARE(operators::grant(c(), QStringLiteral("无此人"), {QStringLiteral("基本资料")}), operators::Granted::NoOperator);
        QCOMPARE(count(c(), QStringLiteral("SELECT count(*) FROM quanxian WHERE yh='无此人'")), 0);
    }

    void deletingTakesThePermissionsAlong()
    {
        operators::grant(c(), QStringLiteral("小李"), schema::permissionNames());
        // The delete of the user row fails; the count of 9 below shows that the permission rows it
        // would take along are all still there.
        c().failNextStatementContaining(QStringLiteral("DELETE FROM yhsz"));
        QVERIFY_THROWS_EXCEPTION(DbError, operators::remove(c(), QStringLiteral("小李")));
        QCOMPARE(rows(c(), QStringLiteral("小李")).size(), 9); // nothing half done
        QCOMPARE(operators::remove(c(), QStringLiteral("小李")), operators::Deleted::Deleted);
        QCOMPARE(count(c(), QStringLiteral("SELECT count(*) FROM yhsz WHERE yhmc='小李'")), 0);
        QCOMPARE(count(c(), QStringLiteral("SELECT count(*) FROM quanxian WHERE yh='小李'")), 0);
        // A second removal finds no operator.
        QCOMPARE(operators::remove(c(), QStringLiteral("小李")), operators::Deleted::NoOperator);
    }
};

QTEST_GUILESS_MAIN(TstOperatorPostings)
#include "tst_operatorpostings.moc"
