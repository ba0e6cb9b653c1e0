// "导出" of a long list runs off the window's thread: the window keeps its events going the
// whole time, the progress window shows how far it got, and "取消" leaves no file at all.
#include "dm1.h"
#include "gridmodel.h"
#include "biglist.h"
#include "jobwatch.h"
#include "testsupport.h"
#include "xlsxexport.h"
#include <QDir>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Sales lines enough for an export of a few seconds here, made by the engine in one statement.
constexpr int kRows = 300000;

QStringList filesIn(const QString &dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden); }
}

class TstLongExport : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDb> m_db;
    QTableView m_view;

private Q_SLOTS:
    void initTestCase()
    {
        if (!serverForTests().isEmpty()) QSKIP("the export reads what the window holds: the same on every engine");
        m_db = std::make_unique<TempDb>();
        addSalesLines(m_db->conn(), kRows);
        Dataset *ds = m_db->dm()->AQxsfx1;
        ds->setSql(QStringLiteral("select * from xsfx order by id"));
        ds->open();
        QCOMPARE(ds->recordCount(), kRows);
        bindGrid(&m_view, ds, salesColumns());
        xlsx::setOpener([](QWidget *, const QString &) { return true; });
    }
    void cleanupTestCase()
    {
        xlsx::setOpener({});
        xlsx::setExportDirectory({});
    }

    // The whole list written while the window's thread never waits 100 ms; the progress window
    // shows a fraction on the way; only the finished workbook is left in the folder.
    void windowStaysLive()
    {
        QTemporaryDir out;
        xlsx::setExportDirectory(out.path());
        int fraction = -1;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            if (QProgressDialog *d = jobWindow(); d && d->maximum() > 0 && d->value() > 0 && d->value() < d->maximum())
                fraction = d->value();
        });
        look.start(50);
        MessageRecorder rec;
        GapWatch gaps;
        const QString path = xlsx::exportGrid(&m_view, &m_view, QStringLiteral("销售明细"));
        gaps.stop();
        QVERIFY2(gaps.elapsedMs() > 1000, "the export is long enough to tell");
        QVERIFY2(gaps.longestMs() < 100, qPrintable(QStringLiteral("the window waited %1 ms").arg(gaps.longestMs())));
        QVERIFY(rec.messages.empty());
        QVERIFY(!path.isEmpty());
        QVERIFY(fraction > 0);
        QCOMPARE(filesIn(out.path()), QStringList{QFileInfo(path).fileName()});
        QVERIFY(QFileInfo(path).size() > 1000000);
    }

    // "取消" half-way: the operator is told, nothing is left under any name, and the list is as it was.
    void cancelLeavesNoFile()
    {
        QTemporaryDir out;
        xlsx::setExportDirectory(out.path());
        CancelWhen press([](QProgressDialog *d) { return d->value() > 50; });
        MessageRecorder rec;
        GapWatch gaps;
        const QString path = xlsx::exportGrid(&m_view, &m_view, QStringLiteral("销售明细"));
        QVERIFY(press.pressed());
        QVERIFY2(gaps.longestMs() < 100, qPrintable(QStringLiteral("the window waited %1 ms").arg(gaps.longestMs())));
        QVERIFY(path.isEmpty());
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("导出已取消，没有保存文件。")});
        QCOMPARE(filesIn(out.path()), QStringList());
        QCOMPARE(m_db->dm()->AQxsfx1->recordCount(), kRows);
    }
};

QTEST_MAIN(TstLongExport)
#include "tst_longexport.moc"
