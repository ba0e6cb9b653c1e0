// Transactions that nest: an inner transaction is a savepoint inside the outer one.
#include "dbtestsupport.h"
#include <QTest>

namespace {
// Counts the rows of dw.
int units(Connection &c) { return c.scalar(QStringLiteral("SELECT count(*) FROM dw")).toInt(); }
void addUnit(Connection &c, const QString &name) { c.exec(QStringLiteral("INSERT INTO dw (dw) VALUES (?)"), params(name)); }
}

class TstTransactions : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDb> db;
private Q_SLOTS:
    // A fresh TempDb for every test function, dropped in cleanup, so no rows or open transactions
    // carry over between tests.
    void init() { db = std::make_unique<TempDb>(); }
    void cleanup() { db.reset(); }

    // 箱 and 包 are inserted inside the inner level, and the injected failure on 包 throws before
    // inner commits. Leaving its scope rolls back to the savepoint, taking 箱 too, and the outer
    // level stays open at depth 1.
    void innerFailureRollsBackToItsSavepoint()
    {
        Connection &c = db->conn();
        {
            Connection::Transaction outer(c);
            addUnit(c, QStringLiteral("瓶"));
            try {
                Connection::Transaction inner(c);
                QCOMPARE(c.transactionDepth(), 2);
                addUnit(c, QStringLiteral("箱"));
                // Armed after 箱, so only the next matching insert, 包, fails.
                c.failNextStatementContaining(QStringLiteral("INSERT INTO dw"));
                addUnit(c, QStringLiteral("包"));
                inner.commit();
                QFAIL("the injected failure was not raised");
            } catch (const DbError &) {
            }
            QCOMPARE(c.transactionDepth(), 1);
            QVERIFY(c.inTransaction());
            // A second inner transaction after the failed one works and is kept.
            {
                Connection::Transaction again(c);
                addUnit(c, QStringLiteral("袋"));
                again.commit();
            }
            outer.commit();
        }
        QVERIFY(!c.inTransaction());
        QCOMPARE(c.transactionDepth(), 0);
        // The ORDER BY id subquery fixes the concatenation order to insertion order: 瓶 first, then
        // 袋.
        QCOMPARE(c.scalar(QStringLiteral("SELECT group_concat(dw, ',') FROM (SELECT dw FROM dw ORDER BY id) AS d")).toString(),
                 QStringLiteral("瓶,袋"));
    }

    // Inner commits only hand their rows to the enclosing level. When 袋 fails, the outer level
    // leaves by exception and 瓶, 箱 and 包 are all rolled back, so the count is unchanged.
    void outerFailureRollsBackEverything()
    {
        Connection &c = db->conn();
        const int before = units(c);
        try {
            Connection::Transaction outer(c);
            addUnit(c, QStringLiteral("瓶"));
            {
                Connection::Transaction inner(c);
                addUnit(c, QStringLiteral("箱"));
                inner.commit(); // kept for the outer transaction, not yet in the file
            }
            {
                Connection::Transaction inner2(c);
                // Declared in one scope, so they are destroyed in reverse. Commits go innermost
                // first, as the outer-while-inner-open test requires.
                Connection::Transaction innermost(c);
                QCOMPARE(c.transactionDepth(), 3);
                addUnit(c, QStringLiteral("包"));
                innermost.commit();
                inner2.commit();
            }
            c.failNextStatementContaining(QStringLiteral("INSERT INTO dw"));
            addUnit(c, QStringLiteral("袋"));
            outer.commit();
            QFAIL("the injected failure was not raised");
        } catch (const DbError &) {
        }
        QVERIFY(!c.inTransaction());
        QCOMPARE(c.transactionDepth(), 0);
        QCOMPARE(units(c), before);
    }

    // The uncommitted inner level undoes only 箱 when its scope closes; the outer commit still
    // keeps 瓶.
    void innerLeftWithoutCommitTakesBackOnlyItsOwn()
    {
        Connection &c = db->conn();
        {
            Connection::Transaction outer(c);
            addUnit(c, QStringLiteral("瓶"));
            {
                Connection::Transaction inner(c);
                addUnit(c, QStringLiteral("箱"));
            } // left without commit
            outer.commit();
        }
        QCOMPARE(c.scalar(QStringLiteral("SELECT group_concat(dw) FROM dw")).toString(), QStringLiteral("瓶"));
    }

    // A refused outer commit leaves both levels usable: once inner commits, the same outer commits
    // and no transaction remains.
    void outerCannotCommitWhileInnerIsOpen()
    {
        Connection &c = db->conn();
        Connection::Transaction outer(c);
        Connection::Transaction inner(c);
        QVERIFY_THROWS_EXCEPTION(DbError, outer.commit());
        inner.commit();
        outer.commit();
        QVERIFY(!c.inTransaction());
    }

    // Both transaction objects go out of scope after the connection is closed. Afterwards the
    // depth is 0, 瓶 is gone, and the connection works again for a new transaction.
    void closingTheConnectionEndsEveryLevel()
    {
        Connection &c = db->conn();
        {
            Connection::Transaction outer(c);
            Connection::Transaction inner(c);
            addUnit(c, QStringLiteral("瓶"));
            c.close(); // a maintenance step closing the file drops what was not committed
        }
        QCOMPARE(c.transactionDepth(), 0);
        QCOMPARE(units(c), 0); // reopens on the next statement
        Connection::Transaction again(c);
        addUnit(c, QStringLiteral("箱"));
        again.commit();
        QCOMPARE(units(c), 1);
    }
};

QTEST_GUILESS_MAIN(TstTransactions)
#include "tst_transactions.moc"
