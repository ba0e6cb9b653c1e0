// Printing a report of many pages runs off the window's thread: the window keeps its events
// going while the pages are laid out and printed, the progress window counts the pages, and
// "取消" leaves no PDF under the chosen name (a file already there stays as it was).
#include "dm1.h"
#include "jobwatch.h"
#include "preview.h"
#include "printing.h"
#include "reportforms.h"
#include "testsupport.h"
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {
// The resident size of this program.
qint64 residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return f.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Receivables enough for some hundreds of pages, made by the engine in one statement.
constexpr int kRows = 30000;
}

class TstLongPrint : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDb> m_db;

    // A preview of all the receivables, none of its pages laid out yet.
    std::unique_ptr<TFdyPreview1> preview()
    {
        auto w = std::make_unique<TFdyPreview1>();
        w->setReport(prepareList(nullptr, listPrintJob(QStringLiteral("TFysfx1"))));
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!serverForTests().isEmpty()) QSKIP("a print reads what the window holds: the same on every engine");
        createReportForms();
        m_db = std::make_unique<TempDb>();
        Connection &c = m_db->conn();
        Connection::Transaction t(c);
        c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                              "INSERT INTO ysfx (rq, dh, hymc, jsr, qk) SELECT '2026-12-11', 'YS20261211' || i, "
                              "'顾客' || (i % 900), '李四', 125000 + i * 100 FROM n"),
               {{{}, kRows}});
        t.commit();
        DM1->AQysfx1->setSql(QStringLiteral("select * from ysfx order by id"));
        DM1->AQysfx1->open();
    }

    // The whole report printed to a PDF while the window's thread never waits 100 ms.
    void windowStaysLive()
    {
        auto w = preview();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("应收.pdf"));
        GapWatch gaps;
        QVERIFY(w->printToPdf(path));
        gaps.stop();
        QVERIFY2(gaps.elapsedMs() > 1000, "the print is long enough to tell");
        QVERIFY2(gaps.longestMs() < 100, qPrintable(QStringLiteral("the window waited %1 ms").arg(gaps.longestMs())));
        QVERIFY(w->run()->finished());
        QVERIFY(w->pageCount() > 300);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("应收.pdf")});
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
    }

    // Every page of a long report asked for, as the preview and a print do, twice: only where
    // the pages break is kept, so the resident size barely moves and is the same both times.
    void memoryBoundedWhateverThePages()
    {
        const qint64 before = residentBytes();
        QVERIFY(before > 0);
        qint64 after[2] = {};
        int pages = 0;
        for (qint64 &size : after) {
            auto w = preview();
            rpt::ReportRun &run = *w->run();
            run.produceAll();
            pages = run.pageCount();
            int rows = 0;
            for (int i = 0; i < pages; ++i) rows += run.page(i).rowCount;
            QCOMPARE(rows, kRows);
            size = residentBytes();
        }
        QVERIFY(pages > 600);
        const qint64 mb = 1024 * 1024;
        QVERIFY2(after[0] - before < 12 * mb, qPrintable(QStringLiteral("grew %1 MB").arg((after[0] - before) / mb)));
        QVERIFY2(qAbs(after[1] - after[0]) < 4 * mb, qPrintable(QStringLiteral("%1 then %2 MB").arg(after[0] / mb).arg(after[1] / mb)));
    }

    // "取消" while laying out the pages and while printing them: the file already under the
    // name stays as it was and nothing else is left; the preview is usable afterwards.
    void cancelLeavesTheTarget_data()
    {
        QTest::addColumn<bool>("laidOut"); // the pages were laid out before: 取消 stops the printing
        QTest::newRow("while laying out") << false;
        QTest::newRow("while printing") << true;
    }
    void cancelLeavesTheTarget()
    {
        QFETCH(bool, laidOut);
        auto w = preview();
        if (laidOut) w->run()->produceAll();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("应收.pdf"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an earlier report");
        old.close();
        CancelWhen press([](QProgressDialog *d) { return d->value() > 20; });
        GapWatch gaps;
        QVERIFY(!w->printToPdf(path));
        QVERIFY(press.pressed());
        QVERIFY(w->cancelled());
        QVERIFY2(gaps.longestMs() < 100, qPrintable(QStringLiteral("the window waited %1 ms").arg(gaps.longestMs())));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("应收.pdf")});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("an earlier report"));
        // Not left busy: the page buttons work and production goes on.
        w->lastPage();
        QVERIFY(w->currentPage() >= 1);
    }
};

QTEST_MAIN(TstLongPrint)
#include "tst_longprint.moc"
