// The import and the move of a file onto a server run off the window's thread, on connections of
// their own, over a shop's database of some hundreds of megabytes: the window keeps its events
// going the whole time, and "取消" in the progress window leaves the database as it was.
#include "dm1.h"
#include "jobwatch.h"
#include "maintenancedialogs.h"
#include "tdr1.h"
#include "testsupport.h"
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr qint64 kDatabaseBytes = 200LL * 1024 * 1024;

// Other income and expense with long remarks until the database holds `bytes`: one statement of
// the engine's own.
void fillDatabase(Connection &c, qint64 bytes)
{
    const int rows = int(bytes / 2000) + 1000;
    // The server would compress a repeated text to nothing: its remarks are stored as they are.
    if (c.isServer()) c.exec(QStringLiteral("ALTER TABLE szfx ALTER COLUMN bz SET STORAGE EXTERNAL"));
    const QString remark = c.isServer() ? QStringLiteral("repeat(chr(65 + i % 26), 2000)")
                                        : QStringLiteral("printf('%.2000c', char(65 + i % 26))");
    Connection::Transaction t(c);
    c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "INSERT INTO szfx (rq, lb, xm, se, ze, jsr, bz) "
                          "SELECT '2021-06-01', '支出', '杂费', 0, 10000, '李四', %2 FROM n")
               .arg(rows)
               .arg(remark));
    t.commit();
}

qint64 databaseBytes(Connection &c)
{
    if (c.isServer()) return c.scalar(QStringLiteral("SELECT pg_database_size(current_database())")).toLongLong();
    return QFileInfo(c.path()).size() + QFileInfo(c.path() + QStringLiteral("-wal")).size();
}

// A goods sheet as the template has it, `n` rows with barcodes starting with `prefix`.
QString goodsSheet(const QString &dir, const QString &prefix, int n)
{
    const QString path = dir + u'/' + prefix + QStringLiteral(".csv");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    QByteArray out = QStringLiteral("条码,类别,品名规格型号,单位,采购单价,销售单价,库存数量,库存单价,库存金额,数量提成,"
                                    "金额提成,积分基数,商品描述,备注,打折标记\n").toUtf8();
    for (int i = 0; i < n; ++i)
        out += QStringLiteral("%1%2,饮料,可乐 %2 号 330ml,瓶,2.5,3.5,%3,2.5,%4,0,0,1,描述,,打折\n")
                   .arg(prefix).arg(i).arg(i % 50).arg(QString::number((i % 50) * 2.5, 'f', 2))
                   .toUtf8();
    f.write(out);
    return path;
}

int goodsCount(Connection &c) { return c.scalar(QStringLiteral("SELECT count(*) FROM sp")).toInt(); }

}

class TstLongWork : public QObject {
    Q_OBJECT
    TestFrame m_frame{QStringLiteral("系统管理员"), false};

private Q_SLOTS:
    // Goods imported in full, then a second sheet cancelled while its rows are being written:
    // the first rows stay, none of the second.
    void importKeepsTheWindowLive()
    {
        TempDb db;
        Connection &c = db.conn();
        fillDatabase(c, kDatabaseBytes);
        QVERIFY(databaseBytes(c) >= kDatabaseBytes);
        // Enough rows for some seconds of work on either engine (a server takes each row in a round trip).
        const int kGoods = c.isServer() ? 8000 : 30000;
        const QString first = goodsSheet(db.dir(), QStringLiteral("A"), kGoods);
        const QString second = goodsSheet(db.dir(), QStringLiteral("B"), kGoods);
        const int before = goodsCount(c);
        // One import through the dialog: what it said, and how long the window waited at most.
        struct Seen {
            QStringList texts;
            qint64 longest = 0, elapsed = 0;
        };
        auto importOnce = [&](const QString &file) {
            MessageRecorder rec;
            TFdr1 d;
            d.setProperty("table", QStringLiteral("sp"));
            d.show();
            d.Edit2->setText(file);
            GapWatch gaps;
            d.BitBtn1->click();
            gaps.stop();
            return Seen{rec.texts(), gaps.longestMs(), gaps.elapsedMs()};
        };

        Seen seen = importOnce(first);
        QVERIFY2(seen.elapsed > 1000, "the import is long enough to tell");
        QVERIFY2(seen.longest < 100, qPrintable(QStringLiteral("the window waited %1 ms").arg(seen.longest)));
        QCOMPARE(seen.texts, QStringList{QStringLiteral("批量导入成功!\n新增%1条记录，跳过0条记录（已存在、重复或缺少关键项）").arg(kGoods)});
        QCOMPARE(goodsCount(c), before + kGoods);
        // The list shows the table again, read on the window's own connection.
        QVERIFY(db.dm()->AQsp1->isOpen());
        QCOMPARE(db.dm()->AQsp1->recordCount(), before + kGoods);

        CancelWhen press([](QProgressDialog *d) { return d->labelText().startsWith(QStringLiteral("正在写入数据")) && d->value() > 100; });
        seen = importOnce(second);
        QVERIFY(press.pressed());
        QVERIFY2(seen.longest < 100, qPrintable(QStringLiteral("the window waited %1 ms").arg(seen.longest)));
        QCOMPARE(seen.texts, QStringList{QStringLiteral("导入已取消，没有导入任何数据。")});
        QCOMPARE(goodsCount(c), before + kGoods);
        QVERIFY(!c.exists(QStringLiteral("SELECT 1 FROM sp WHERE txm LIKE 'B%'")));
        QCOMPARE(db.dm()->AQsp1->recordCount(), before + kGoods);
    }

    // A database file of some hundreds of megabytes moved onto a new server database, cancelled
    // well into the copy: the window never waited, the server database holds what it held.
    void moveOntoServerCancelled()
    {
        if (serverForTests().isEmpty()) QSKIP("needs a database server (CS_TEST_DATABASE)");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("QTXData1.mdb"));
        QVERIFY(createDatabase(file));
        {
            Connection src;
            QVERIFY(src.open(file));
            fillDatabase(src, kDatabaseBytes);
            QVERIFY(databaseBytes(src) >= kDatabaseBytes);
        }
        TempDb target;
        const int goods = goodsCount(target.conn());
        MessageRecorder rec;
        TFqianyi1 d;
        d.show();
        d.Edit1->setText(file);
        d.setServer(target.path());
        GapWatch gaps;
        int seen = 0;
        CancelWhen press([&](QProgressDialog *w) {
            if (w->labelText().startsWith(QStringLiteral("正在移入数据"))) seen = std::max(seen, w->value());
            return seen > 0 && gaps.elapsedMs() > 1500;
        });
        d.BitBtn1->click();
        gaps.stop();
        QVERIFY(press.pressed());
        QVERIFY2(seen > 0 && seen < 1000, "the copy's real fraction was shown");
        QVERIFY2(gaps.longestMs() < 100, qPrintable(QStringLiteral("the window waited %1 ms").arg(gaps.longestMs())));
        QCOMPARE(rec.texts().size(), 2);
        QCOMPARE(rec.texts()[1], QStringLiteral("数据移入失败！\n已取消"));
        QVERIFY(d.isVisible());
        QCOMPARE(target.conn().scalar(QStringLiteral("SELECT count(*) FROM szfx")).toInt(), 0);
        QCOMPARE(goodsCount(target.conn()), goods);
    }
};

QTEST_MAIN(TstLongWork)
#include "tst_longwork.moc"
