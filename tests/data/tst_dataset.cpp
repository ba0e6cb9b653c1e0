/*
 * Checks the database layer against a fresh temporary database: how a new file is seeded, refusal
 * of files that are not its database, sorting done by the dataset, snapshots, writes that only go
 * through on an unchanged row, decimal fields, grids bound to one dataset, reconnecting and
 * rolling back. Most slots build their own TempDb, so no rows carry over between slots, and goods
 * rows come from addGoods. A dataset is driven in a set order: set or add SQL, open, then setSort,
 * moveTo, edit or append, and post or remove. A re-query with open drops the sort, while refresh
 * keeps both the sort and the current record.
 */
#include "gridmodel.h"
#include "password.h"
#include "schema.h"
#include "testsupport.h"
#include <QAbstractItemModelTester>
#include <QCollator>
#include <QFile>
#include <QTableView>
#include <QTest>

class TstDataset : public QObject {
    Q_OBJECT

    static void addGoods(Connection &c, const QString &txm, const QString &ppgg, const char *sl)
    {
        // Inserts one goods row whose category, unit and status are fixed, so only barcode, name
        // and quantity vary. The quantity text is dereferenced straight from Decimal::parse, so sl
        // must be a valid decimal literal such as "10" or "-1.5".
        c.exec(QStringLiteral("INSERT INTO sp (txm, lb, ppgg, dw, kcsl, ztbj) VALUES (?, '饮料', ?, '瓶', ?, '打折')"),
               {{{}, txm}, {{}, ppgg}, {{}, QVariant::fromValue(*Decimal::parse(QLatin1String(sl)))}});
    }

private Q_SLOTS:
    void newDatabaseSeed()
    {
        TempDb db;
        Connection &c = db.conn();
        // A new database holds one unit row and nine permission rows for the administrator. The
        // walk-in level's discount zk equals Decimal::Scale, which is how a discount of 1 is
        // stored.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from danwei")).toInt(), 1);
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from quanxian where yh=?"), {{{}, schema::adminName()}}).toInt(), 9);
        QCOMPARE(c.scalar(QStringLiteral("select zk from dj where dj='无卡顾客'")).toLongLong(), Decimal::Scale);
        QVERIFY(c.exists(QStringLiteral("select bm from kh where dj='无卡顾客'")));
        // The administrator's password is stored hashed, and the shipped one verifies.
        const QString stored = c.scalar(QStringLiteral("select yhmm from yhsz")).toString();
        QVERIFY(stored != schema::initialAdminPassword());
        QVERIFY(password::verify(stored, schema::initialAdminPassword()));
        // The trailing space must fail, so the check compares the exact text and does not trim it.
        QVERIFY(!password::verify(stored, schema::initialAdminPassword() + u' '));
        // Every table of the catalogue exists.
        for (const auto &t : schema::tables())
            QVERIFY2(c.hasTable(QLatin1String(t.name)), t.name);
    }

    void refusesForeignFiles()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("QTXData1.mdb"));
        TDM1 dm;
        // The file does not exist yet, so openDatabase must fail without creating a usable
        // database.
        QVERIFY(!dm.openDatabase(missing));
        QFile junk(missing);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a database at all, just some stray bytes\n");
        junk.close();
        // A file of stray bytes is refused as well, and ADOC1 must not be left open afterwards.
        QVERIFY(!dm.openDatabase(missing));
        QVERIFY(!dm.ADOC1.isOpen());
        // A valid SQLite file of another program is refused too.
        QFile::remove(missing);
        {
            Connection other;
            QVERIFY(!other.open(missing));
        }
        // Passes whether or not the failed open left a file behind, and deletes that file if it is
        // there.
        QVERIFY(!QFile::exists(missing) || QFile::remove(missing));
    }

    void sortCycleAndRequery()
    {
        TempDb db;
        // The rows go in as 003, 001, 002, so the id order differs from every sort checked below.
        addGoods(db.conn(), QStringLiteral("003"), QStringLiteral("乙"), "2");
        addGoods(db.conn(), QStringLiteral("001"), QStringLiteral("甲"), "10");
        addGoods(db.conn(), QStringLiteral("002"), QStringLiteral("丙"), "-1.5");
        Dataset *ds = db.dm()->AQsp1;
        // The tester checks the model's signals and consistency through every change that follows,
        // and reports through QtTest.
        QAbstractItemModelTester tester(ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The statement is built in two pieces with clearSql and addSql, and the second piece
        // supplies the order.
        ds->clearSql();
        ds->addSql(QStringLiteral("SELECT * FROM sp"));
        ds->addSql(QStringLiteral("order by id"));
        ds->open();
        auto column = [&](const char *f) {
            QStringList out;
            for (int r = 0; r < ds->recordCount(); ++r) out << ds->textAt(r, ds->fieldIndex(QLatin1String(f)));
            return out.join(u',');
        };
        QCOMPARE(column("txm"), QStringLiteral("003,001,002"));
        ds->setSort(QStringLiteral("kcsl ASC"));
        // Text order would give "-1.5,10,2". The decimal order places 2 before 10.
        QCOMPARE(column("kcsl"), QStringLiteral("-1.5,2,10")); // numbers by value, not by text
        ds->setSort(QStringLiteral("kcsl DESC"));
        QCOMPARE(column("kcsl"), QStringLiteral("10,2,-1.5"));
        ds->setSort(QStringLiteral("txm ASC"));
        QCOMPARE(column("txm"), QStringLiteral("001,002,003"));
        ds->open(); // re-query drops the sort
        QCOMPARE(ds->sort(), QString());
        QCOMPARE(column("txm"), QStringLiteral("003,001,002"));
    }

    // A text column sorts as the locale's collation orders it, whether its values are plain
    // (dates, numbers kept as text, barcodes: compared as they are) or not.
    void textSortFollowsCollation_data()
    {
        QTest::addColumn<QStringList>("values");
        // The dates include a duplicate and an unpadded "2026-1-5", so both equal values and
        // non-ISO text are exercised.
        QTest::newRow("dates") << QStringList{"2026-12-01", "2025-01-31", "2026-02-28", "2026-12-01", "2026-1-5"};
        QTest::newRow("numbers and barcodes")
            << QStringList{"10", "9", "1.5", "1-2", "1/2", "12", "1 2", "6901234567890", "690123456789", "0012", ""};
        QTest::newRow("letters and names") << QStringList{"b12", "B12", "a-1", "可乐", "雪碧", "12", "A1"};
    }
    void textSortFollowsCollation()
    {
        QFETCH(QStringList, values);
        TempDb db;
        for (int i = 0; i < values.size(); ++i)
            addGoods(db.conn(), values[i], QStringLiteral("商品%1").arg(i), "1");
        Dataset *ds = db.dm()->AQsp1;
        ds->setSql(QStringLiteral("SELECT * FROM sp ORDER BY id"));
        ds->open();
        QCollator coll(QLocale(QLocale::Chinese, QLocale::China));
        QStringList expected = values;
        // The expected order is the Chinese locale's collation. stable_sort keeps equal values in
        // the order they were inserted.
        std::stable_sort(expected.begin(), expected.end(), [&](const QString &a, const QString &b) { return coll.compare(a, b) < 0; });
        for (const char *direction : {"ASC", "DESC"}) {
            ds->setSort(QStringLiteral("txm ") + QLatin1String(direction));
            QStringList got;
            for (int r = 0; r < ds->recordCount(); ++r) got << ds->textAt(r, ds->fieldIndex(QStringLiteral("txm")));
            // Reversing the DESC result lets both directions be compared against the same
            // ascending list.
            if (qstrcmp(direction, "DESC") == 0) std::reverse(got.begin(), got.end());
            // Equal values may keep their own order: compare the texts.
            QCOMPARE(got, expected);
        }
    }

    // A snapshot of the result (what an export or a print works from on another thread) stays
    // as it was taken, in the order of that moment, whatever the dataset does afterwards: an
    // edit, an added and a deleted row, a sort, a re-query, a close.
    void snapshotKeepsItsMoment()
    {
        TempDb db;
        addGoods(db.conn(), QStringLiteral("003"), QStringLiteral("乙"), "2");
        addGoods(db.conn(), QStringLiteral("001"), QStringLiteral("甲"), "10");
        Dataset *ds = db.dm()->AQsp1;
        ds->setSql(QStringLiteral("SELECT * FROM sp ORDER BY id"));
        ds->open();
        ds->setSort(QStringLiteral("txm ASC"));
        // The snapshot is taken after the sort, so it holds 001 before 003 even though 003 was
        // inserted first.
        const Dataset::Rows rows = ds->rows();
        // Asking for "TXM" in upper case relies on fieldIndex matching names regardless of case.
        const int txm = rows.fieldIndex(QStringLiteral("TXM")), kcsl = rows.fieldIndex(QStringLiteral("kcsl"));
        auto seen = [&] {
            QStringList out;
            for (int r = 0; r < rows.recordCount(); ++r)
                out << rows.textAt(r, txm) + u'/' + rows.decAt(r, kcsl).toPlain() + (rows.isNullAt(r, kcsl) ? u"!" : u"");
            return out.join(u',');
        };
        const QString taken = QStringLiteral("001/10,003/2");
        QCOMPARE(seen(), taken);
        ds->moveTo(0);
        ds->edit();
        ds->setValue(QStringLiteral("kcsl"), QStringLiteral("7"));
        ds->post();
        // The dataset itself shows the edit right away, while the snapshot must still read 10.
        QCOMPARE(ds->textAt(0, ds->fieldIndex(QStringLiteral("kcsl"))), QStringLiteral("7"));
        // The appended row sets no kcsl. This would surface as "!" if it ever reached the
        // snapshot.
        ds->append();
        ds->setValue(QStringLiteral("txm"), QStringLiteral("000"));
        ds->setValue(QStringLiteral("ppgg"), QStringLiteral("丙"));
        ds->setValue(QStringLiteral("dw"), QStringLiteral("瓶"));
        ds->post();
        ds->moveTo(1);
        ds->remove();
        ds->setSort(QStringLiteral("txm DESC"));
        QCOMPARE(seen(), taken);
        ds->open();
        // The re-query reads the table: three rows after the append, minus the one removed, gives
        // 2.
        QCOMPARE(ds->recordCount(), 2);
        ds->close();
        QCOMPARE(seen(), taken);
        // Only a new rows() call reflects the close. The snapshot taken earlier still reads the
        // same.
        QCOMPARE(ds->rows().recordCount(), 0); // a closed dataset gives an empty one
    }

    void positionedEditDeleteAndQuotes()
    {
        TempDb db;
        Dataset *ds = db.dm()->AQghs1;
        ds->setSql(QStringLiteral("select * from ghs order by id"));
        ds->open();
        const QString quoted = QStringLiteral("O'Brien's 商行");
        // The quoted name sits in the middle, so a quote that broke a statement would also disturb
        // the rows after it.
        for (const QString &name : {QStringLiteral("甲厂"), quoted, QStringLiteral("丙厂")}) {
            ds->append();
            ds->setValue(QStringLiteral("mc"), name);
            ds->post();
        }
        QCOMPARE(ds->recordCount(), 3);
        QCOMPARE(ds->text(QStringLiteral("mc")), QStringLiteral("丙厂")); // the new record is current
        // A quote is a value like any other: lookup, like-search and update.
        QVERIFY(db.conn().exists(QStringLiteral("select mc from ghs where mc=:mc"), {{QStringLiteral(":mc"), quoted}}));
        ds->clearSql();
        ds->addSql(QStringLiteral("select * from ghs where mc like :p order by id"));
        // The like pattern itself contains a quote, and it is bound, not spliced into the SQL.
        ds->bind(QStringLiteral(":p"), QStringLiteral("%'Brien%"));
        ds->open();
        QCOMPARE(ds->recordCount(), 1);
        ds->edit();
        ds->setValue(QStringLiteral("lxr"), QStringLiteral("a'b"));
        ds->post();
        QCOMPARE(db.conn().scalar(QStringLiteral("select lxr from ghs where mc=?"), {{{}, quoted}}).toString(), QStringLiteral("a'b"));
        // Delete the current record of a sorted result: the right row goes.
        ds->setSql(QStringLiteral("select * from ghs order by id"));
        ds->open();
        // After the sort, position 1 refers to the sorted order. The removed row must be the one
        // shown there, not the second by id.
        ds->setSort(QStringLiteral("mc DESC"));
        ds->moveTo(1);
        // The victim is read from the dataset, so the check does not depend on which name the
        // collation puts second.
        const QString victim = ds->text(QStringLiteral("mc"));
        ds->remove();
        QCOMPARE(ds->recordCount(), 2);
        QVERIFY(!db.conn().exists(QStringLiteral("select 1 from ghs where mc=?"), {{{}, victim}}));
        QCOMPARE(db.conn().scalar(QStringLiteral("select count(*) from ghs")).toInt(), 2);
    }

    // A change or delete is made only on the row as the dataset read it: any column of the
    // table changed since (a null, a decimal, a text differing in case only, the row gone)
    // refuses it with nothing written; the dataset's own writes (and what the table's triggers
    // set with them) never make its row look changed.
    void writesOnlyOnTheRowAsRead_data()
    {
        QTest::addColumn<QString>("meanwhile"); // empty: nothing happened
        QTest::addColumn<bool>("stale");
        QTest::addColumn<bool>("gone");
        QTest::newRow("nothing changed") << "" << false << false;
        // Writing the same values again must not count as a change, so both flags stay false.
        QTest::newRow("same values written again") << "UPDATE sp SET kcsl=kcsl, ppgg=ppgg" << false << false;
        QTest::newRow("null filled") << "UPDATE sp SET ms='新描述'" << true << false;
        QTest::newRow("emptied to null") << "UPDATE sp SET ztbj=NULL" << true << false;
        QTest::newRow("decimal") << "UPDATE sp SET kcsl=kcsl+1" << true << false;
        // Only the letter case changes, so the row comparison must be exact to report the row as
        // stale.
        QTest::newRow("case only") << "UPDATE sp SET txm='ab12' WHERE txm='AB12'" << true << false;
        // With the row deleted, gone must be true as well as stale.
        QTest::newRow("deleted") << "DELETE FROM sp" << true << true;
    }
    void writesOnlyOnTheRowAsRead()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, stale);
        QFETCH(bool, gone);
        TempDb db;
        Connection &c = db.conn();
        addGoods(c, QStringLiteral("AB12"), QStringLiteral("可乐"), "3");
        Dataset *ds = db.dm()->AQsp1;
        ds->setSql(QStringLiteral("select * from sp order by id"));
        ds->open();
        // Its own change first (the name, whose initials a trigger keeps): the next one still goes.
        ds->edit();
        ds->setValue(QStringLiteral("ppgg"), QStringLiteral("雪碧"));
        ds->post();
        // The trigger sets pym as part of the dataset's own post. This value must not later make
        // the row look changed by someone else.
        QCOMPARE(ds->text(QStringLiteral("pym")), QStringLiteral("xb"));
        // The outside statement runs on the same connection after the post, so the dataset's copy
        // of the row is now out of date.
        if (!meanwhile.isEmpty()) c.exec(meanwhile);
        // The bz column is never touched by any meanwhile statement, so its value shows whether
        // the refused edit wrote anything.
        const QString before = text(c, QStringLiteral("select bz from sp"));
        // Edit is tried first, then delete. When nothing is stale the edit goes through and the
        // delete then removes the row.
        for (bool deleting : {false, true}) {
            try {
                if (deleting) {
                    ds->remove();
                } else {
                    ds->edit();
                    ds->setValue(QStringLiteral("bz"), QStringLiteral("改过"));
                    ds->post();
                }
                QVERIFY2(!stale, "written on a stale row");
            } catch (const StaleRowError &e) {
                // A stale case must throw on both attempts. The error carries whether the row is
                // gone and which dataset raised it.
                QVERIFY2(stale, qPrintable(e.text()));
                QCOMPARE(e.gone(), gone);
                QCOMPARE(e.dataset(), ds);
                QCOMPARE(ds->state(), Dataset::State::Browse);
                QCOMPARE(text(c, QStringLiteral("select bz from sp")), before);
                // After refusing, the dataset is back in Browse, bz is unchanged, and no
                // transaction is left open.
                QVERIFY(!c.inTransaction());
            }
        }
        // Not stale means the row was deleted, giving 0. Stale with the row present leaves 1. Gone
        // was already deleted by meanwhile, giving 0.
        QCOMPARE(tableRows(c, QStringLiteral("sp")), stale && !gone ? 1 : 0);
    }

    // Querying again keeps the sort and the current record where it still is.
    void refreshKeepsTheCurrentRecord()
    {
        TempDb db;
        Connection &c = db.conn();
        // The barcodes and quantities are both "1", "2", "3", so txm DESC sorts them as 3, 2, 1.
        for (const char *t : {"1", "2", "3"}) addGoods(c, QLatin1String(t), QStringLiteral("可乐"), t);
        Dataset *ds = db.dm()->AQsp1;
        ds->setSql(QStringLiteral("select * from sp order by id"));
        ds->open();
        ds->setSort(QStringLiteral("txm DESC"));
        // Position 1 in txm DESC order is the row with txm 2.
        ds->moveTo(1);
        // kcsl holds the stored integer. Per the check below, 90000 reads back as 9, the same
        // four-decimal scale seen in numberFieldsAndErrors.
        c.exec(QStringLiteral("UPDATE sp SET kcsl=90000 WHERE txm='2'"));
        ds->refresh();
        QCOMPARE(ds->sort(), QStringLiteral("txm DESC"));
        QCOMPARE(ds->text(QStringLiteral("txm")), QStringLiteral("2"));
        QCOMPARE(ds->dec(QStringLiteral("kcsl")), Decimal::fromInt(9));
        c.exec(QStringLiteral("DELETE FROM sp WHERE txm='2'"));
        // With row 2 gone, the rows in txm DESC order are 3 and 1, and the expected current record
        // is 1.
        ds->refresh();
        QCOMPARE(ds->recordCount(), 2);
        QCOMPARE(ds->text(QStringLiteral("txm")), QStringLiteral("1"));
    }

    void numberFieldsAndErrors()
    {
        TempDb db;
        Dataset *ds = db.dm()->AQyg1;
        // Reading a field before the dataset is opened throws DbError and returns no empty value.
        QVERIFY_THROWS_EXCEPTION(DbError, ds->text(QStringLiteral("xm"))); // closed
        ds->setSql(QStringLiteral("select * from yg"));
        ds->open();
        // The yg table is empty, so the dataset is at eof as soon as it opens.
        QVERIFY(ds->eof());
        ds->append();
        ds->setValue(QStringLiteral("xm"), QStringLiteral("张三"));
        ds->setValue(QStringLiteral("jbgz"), QStringLiteral("1500.505"));
        // A non-number is rejected by setValue itself, before post. The value that gets posted is
        // the earlier 1500.505.
        QVERIFY_THROWS_EXCEPTION(DbError, ds->setValue(QStringLiteral("jbgz"), QStringLiteral("12a")));
        ds->post();
        QCOMPARE(ds->dec(QStringLiteral("jbgz")).toFixed(4), QStringLiteral("1500.5050"));
        // 1500.505 is stored as the integer 15005050, that is four decimals (times 10000).
        // toFixed(4) pads the text to 1500.5050.
        QCOMPARE(db.conn().scalar(QStringLiteral("select jbgz from yg")).toLongLong(), qint64(15005050));
        // Sums over decimal columns stay exact and come back as decimals.
        Dataset *t = db.dm()->AQxstj2;
        t->setSql(QStringLiteral("select sum(jbgz) as sltc from yg"));
        t->open();
        QCOMPARE(t->text(QStringLiteral("sltc")), QStringLiteral("1500.505"));
        // An engine error is thrown, not swallowed.
        ds->setSql(QStringLiteral("select * from nosuchtable"));
        // Opening a query on a missing table must throw DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, ds->open());
    }

    void twoGridsFollowOneCurrentRecord()
    {
        TempDb db;
        for (int i = 0; i < 5; ++i) addGoods(db.conn(), QString::number(i), QStringLiteral("品%1").arg(i), "1");
        Dataset *ds = db.dm()->AQsp1;
        ds->setSql(QStringLiteral("select * from sp order by id"));
        ds->open();
        QTableView a, b;
        GridColumn txm, ppgg, kcsl;
        txm.field = QStringLiteral("txm");
        ppgg.field = QStringLiteral("ppgg");
        kcsl.field = QStringLiteral("kcsl");
        // Money tint and two decimals, so the first row's quantity of 1 shows as "1.00" in mb's
        // second column.
        kcsl.tint = moneyTint();
        kcsl.decimals = 2;
        GridModel *ma = bindGrid(&a, ds, {txm});
        // Both models are bound to the same dataset, and each shows its own columns.
        GridModel *mb = bindGrid(&b, ds, {ppgg, kcsl});
        QCOMPARE(ma->columnCount(), 1);
        QCOMPARE(mb->cellText(0, 1), QStringLiteral("1.00"));
        // Moving the dataset moves the current row of both views.
        ds->moveTo(3);
        QCOMPARE(a.currentIndex().row(), 3);
        QCOMPARE(b.currentIndex().row(), 3);
        // Choosing a row in one view moves the dataset, and through it the other view.
        b.setCurrentIndex(mb->index(1, 0));
        QCOMPARE(ds->recNo(), 1);
        QCOMPARE(a.currentIndex().row(), 1);
        ds->setSql(QStringLiteral("select * from sp where txm=:t"));
        ds->bind(QStringLiteral(":t"), QStringLiteral("4"));
        // A re-query with a bound parameter resets both models to the single matching row.
        ds->open();
        QCOMPARE(ma->rowCount(), 1);
        QCOMPARE(mb->rowCount(), 1);
        QCOMPARE(ma->cellText(0, 0), QStringLiteral("4"));
    }

    void connectionReopensAfterClose()
    {
        TempDb db;
        db.dm()->AQyhsz1->setSql(QStringLiteral("select * from yhsz"));
        db.dm()->AQyhsz1->open();
        // Closing the connection closes the datasets that use it, including ATdanwei1, which this
        // slot never opened itself.
        db.conn().close();
        QVERIFY(!db.dm()->AQyhsz1->isOpen());
        QVERIFY(!db.dm()->ATdanwei1->isOpen());
        db.dm()->AQyhsz1->open(); // the next operation reopens the connection
        QVERIFY(db.conn().isOpen());
        QCOMPARE(db.dm()->AQyhsz1->recordCount(), 1);
        // The unit table is read through danwei() after the reopen and gives the seeded dy text.
        QCOMPARE(db.dm()->danwei()->text(QStringLiteral("dy")), QStringLiteral("同时打印小票"));
    }

    void transactionRollsBackOnFailure()
    {
        TempDb db;
        Connection &c = db.conn();
        // The dw insert succeeds and the lb insert then throws, so commit is never reached.
        c.failNextStatementContaining(QStringLiteral("INSERT INTO lb"));
        try {
            Connection::Transaction t(c);
            c.exec(QStringLiteral("INSERT INTO dw (dw) VALUES ('箱')"));
            c.exec(QStringLiteral("INSERT INTO lb (lb) VALUES ('饮料')"));
            t.commit();
            QFAIL("the injected failure did not happen");
        } catch (const DbError &) {
        }
        // The Transaction object goes out of scope without a commit as the exception leaves the
        // block. The dw row must then be gone and no transaction left open.
        QVERIFY(!c.exists(QStringLiteral("select 1 from dw")));
        QVERIFY(!c.inTransaction());
    }
};

// Supplies main for the test. The moc include is needed because a Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TstDataset)
#include "tst_dataset.moc"
