// The workbook of "导出" read back as a spreadsheet program reads it: numbers where the grid shows
// numbers, codes as text, the header bold and frozen, the grid's widths, the list's sheet name.
#include "dm1.h"
#include "gridmodel.h"
#include "testsupport.h"
#include "xlsxexport.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProgressDialog>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The workbook's one sheet: name, frozen cell, and per cell value, type, format and boldness.
QJsonObject readWorkbook(const QString &path)
{
    // The script loads the workbook with openpyxl. For the active sheet it prints sheet names,
    // freeze pane, column widths, and each cell's value, type, number format and bold flag, all as
    // one JSON object.
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "from openpyxl.utils import get_column_letter\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "ws = wb.active\n"
        "rows = [[{'v': c.value, 't': c.data_type, 'f': c.number_format, 'b': bool(c.font and c.font.b)}\n"
        "         for c in r] for r in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column)]\n"
        "widths = [ws.column_dimensions[get_column_letter(i)].width for i in range(1, ws.max_column + 1)]\n"
        "print(json.dumps({'sheets': wb.sheetnames, 'freeze': ws.freeze_panes, 'rows': rows, 'widths': widths}))\n");
    QProcess p;
    // Needs python3 at this path with openpyxl installed. The workbook path reaches the script as
    // sys.argv[1].
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    // If the script does not finish within 30 seconds or exits non-zero, its stderr is logged and
    // an empty object is returned, so the callers' comparisons fail.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// An unnamed binding, filled by position into a "?" placeholder.
Binding val(const QVariant &v) { return Binding{QString(), v}; }
// Dereferences the parse result directly, so text must be a valid decimal.
QVariant dec(const char *text) { return QVariant::fromValue(*Decimal::parse(QLatin1String(text))); }

// Two members as the member list shows them; the card numbers, postcodes and identity numbers
// have leading zeros or a final X.
void addMembers(Connection &c)
{
    c.exec(QStringLiteral("insert into kh(bm,mc,xb,zk,zjf,zxf,zj,yb) values(?,?,?,?,?,?,?,?)"),
           {val(QStringLiteral("000123")), val(QStringLiteral("张三")), val(QStringLiteral("男")), val(dec("0.95")),
            val(dec("12.3456")), val(dec("28")), val(QStringLiteral("01010519491231002X")), val(QStringLiteral("010020"))});
    // The second name has surrounding spaces, which the export is expected to trim.
    c.exec(QStringLiteral("insert into kh(bm,mc,xb,zk,zjf,zxf,zj,yb) values(?,?,?,?,?,?,?,?)"),
           {val(QStringLiteral("0042")), val(QStringLiteral(" 李四 ")), val(QStringLiteral("女")), val(dec("1")),
            val(dec("7")), val(dec("37.4")), val(QStringLiteral("110105194912310021")), val(QStringLiteral("100000"))});
}

// The member list's columns, kinds as the screen sets them.
QList<GridColumn> memberColumns()
{
    // Columns given no kind are the ones cellTypes expects as text cells with format "@", which
    // keeps leading zeros and the final X.
    return {gridColumn("bm", "会员卡号", 90),       gridColumn("mc", "会员姓名", 80),
            gridColumn("xb", "性别", 40, ColumnKind::Centred), gridColumn("zk", "会员折扣", 60, ColumnKind::Number),
            gridColumn("zjf", "总积分", 70, ColumnKind::Number), gridColumn("zxf", "总消费", 80, ColumnKind::Money),
            gridColumn("zj", "证件编码", 130),       gridColumn("yb", "邮政编码", 64)};
}

// The two members (the walk-in member of every database left out).
Dataset *openMembers()
{
    Dataset *ds = DM1->AQkh1;
    // The bm filter leaves out the walk-in member that every new database holds, so exactly two
    // rows are read.
    ds->setSql(QStringLiteral("select * from kh where bm in ('000123','0042') order by id"));
    ds->open();
    return ds;
}
}

class TstExport : public QObject {
    Q_OBJECT

    QTemporaryDir m_out;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_out.isValid());
        xlsx::setExportDirectory(m_out.path());
        // Exports go to the temporary directory, and the opener stub returns true without opening
        // the written file.
        xlsx::setOpener([](QWidget *, const QString &) { return true; });
    }
    void cleanupTestCase()
    {
        xlsx::setOpener({});
        // Both settings are reset to empty once all slots have run.
        xlsx::setExportDirectory({});
    }

    // Each column of the member list as the workbook holds it.
    void cellTypes_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("type");   // openpyxl: n number, s text
        QTest::addColumn<QString>("format"); // number format
        QTest::addColumn<QString>("first");  // values of the two records as JSON
        QTest::addColumn<QString>("second");
        // Text cells keep their leading zeros, for example "000123" and "0042".
        QTest::newRow("card number") << 0 << "s" << "@" << "\"000123\"" << "\"0042\"";
        QTest::newRow("name, trimmed") << 1 << "s" << "@" << "\"张三\"" << "\"李四\"";
        QTest::newRow("discount") << 3 << "n" << "General" << "0.95" << "1";
        QTest::newRow("points") << 4 << "n" << "General" << "12.3456" << "7";
        // The Money kind gives the "0.00" format. Number columns stay "General".
        QTest::newRow("money") << 5 << "n" << "0.00" << "28" << "37.4";
        QTest::newRow("identity number") << 6 << "s" << "@" << "\"01010519491231002X\"" << "\"110105194912310021\"";
        QTest::newRow("postcode") << 7 << "s" << "@" << "\"010020\"" << "\"100000\"";
    }
    void cellTypes()
    {
        QFETCH(int, column);
        QFETCH(QString, type);
        QFETCH(QString, format);
        QFETCH(QString, first);
        QFETCH(QString, second);
        TempDb db;
        addMembers(db.conn());
        Dataset *ds = openMembers();
        QTableView view;
        bindGrid(&view, ds, memberColumns());
        MessageRecorder rec;
        const QString path = xlsx::exportGrid(nullptr, &view, QStringLiteral("会员资料"));
        // An empty recorder means the export showed the operator no message.
        QVERIFY(rec.messages.empty());
        const QJsonArray rows = readWorkbook(path).value(QStringLiteral("rows")).toArray();
        // One header row plus the two members.
        QCOMPARE(rows.size(), 3);
        // Each expected value is wrapped in brackets before parsing, so a bare number and a quoted
        // string both come out as one JSON value.
        const QJsonValue expected[] = {QJsonDocument::fromJson("[" + first.toUtf8() + "]").array().at(0),
                                       QJsonDocument::fromJson("[" + second.toUtf8() + "]").array().at(0)};
        for (int r = 1; r <= 2; ++r) {
            const QJsonObject cell = rows[r].toArray()[column].toObject();
            QCOMPARE(cell.value(QStringLiteral("t")).toString(), type);
            QCOMPARE(cell.value(QStringLiteral("f")).toString(), format);
            // Numbers are compared as doubles, so the expected "1" matches a stored 1.0.
            if (type == u"n") QCOMPARE(cell.value(QStringLiteral("v")).toDouble(), expected[r - 1].toDouble());
            else QCOMPARE(cell.value(QStringLiteral("v")).toString(), expected[r - 1].toString());
        }
    }

    // A sum over the money column is the list's total; the sheet reads like the list.
    void sheetLayout()
    {
        TempDb db;
        addMembers(db.conn());
        Dataset *ds = openMembers();
        QTableView view;
        bindGrid(&view, ds, memberColumns());
        // Column 2 is hidden and column 1 widened, so the checks below cover both a hidden column
        // and a width the operator changed.
        view.setColumnHidden(2, true);
        view.setColumnWidth(1, 200); // widened by the operator
        const QString path = xlsx::exportGrid(nullptr, &view, QStringLiteral("会员资料"));
        const QString shots = qEnvironmentVariable("CS_SCREENSHOTS"); // kept for looking at
        // Only when CS_SCREENSHOTS is set is a copy of the workbook kept.
        if (!shots.isEmpty()) QFile::copy(path, shots + QStringLiteral("/member-list.xlsx"));
        const QJsonObject book = readWorkbook(path);
        QCOMPARE(book.value(QStringLiteral("sheets")).toArray(), QJsonArray({QStringLiteral("会员资料")}));
        // Freezing at A2 keeps the header row in view.
        QCOMPARE(book.value(QStringLiteral("freeze")).toString(), QStringLiteral("A2"));
        const QJsonArray rows = book.value(QStringLiteral("rows")).toArray();
        const QJsonArray header = rows[0].toArray();
        // Column 2 is skipped because it is hidden. Every other header must be bold and titled as
        // in memberColumns, with data cells not bold.
        for (int c : {0, 1, 3, 4, 5, 6, 7}) {
            QVERIFY2(header[c].toObject().value(QStringLiteral("b")).toBool(), qPrintable(QString::number(c)));
            QCOMPARE(header[c].toObject().value(QStringLiteral("v")).toString(), memberColumns()[c].title);
            QVERIFY(!rows[1].toArray()[c].toObject().value(QStringLiteral("b")).toBool());
        }
        // The column position is kept, so the columns after it stay at their grid index.
        QVERIFY(header[2].toObject().value(QStringLiteral("v")).isNull()); // the hidden column stays empty
        // The money cells are 28 and 37.4, so their sum is 65.4.
        QCOMPARE(rows[1].toArray()[5].toObject().value(QStringLiteral("v")).toDouble() +
                     rows[2].toArray()[5].toObject().value(QStringLiteral("v")).toDouble(),
                 65.4);
        // Widths follow the grid: characters of the default font are about 7 pixels, plus 5.
        const QJsonArray widths = book.value(QStringLiteral("widths")).toArray();
        for (int c : {0, 1, 6, 7}) {
            // For example, 200 pixels corresponds to (200 - 5) / 7, about 27.9 characters. The
            // tolerance of 7 pixels is one character.
            const double px = widths[c].toDouble() * 7 + 5;
            QVERIFY2(qAbs(px - view.columnWidth(c)) <= 7, qPrintable(QStringLiteral("column %1: %2").arg(c).arg(px)));
        }
    }

    // The workbook has the columns the grid shows now: one declared hidden and shown since (the
    // statistics' grouping column) is written, one hidden since is not.
    void columnsAsTheGridShowsThem()
    {
        TempDb db;
        addMembers(db.conn());
        Dataset *ds = openMembers();
        QTableView view;
        QList<GridColumn> columns = memberColumns();
        // Column 6 is declared hidden, so bindGrid hides it. It is then shown and column 7 hidden,
        // which tests the grid's state at export time.
        columns[6].visible = false;
        bindGrid(&view, ds, columns);
        QVERIFY(view.isColumnHidden(6));
        view.setColumnHidden(6, false);
        view.setColumnHidden(7, true);
        const QJsonArray rows = readWorkbook(xlsx::exportGrid(nullptr, &view, QStringLiteral("会员资料")))
                                    .value(QStringLiteral("rows")).toArray();
        QCOMPARE(rows[0].toArray()[6].toObject().value(QStringLiteral("v")).toString(), QStringLiteral("证件编码"));
        QCOMPARE(rows[1].toArray()[6].toObject().value(QStringLiteral("v")).toString(), QStringLiteral("01010519491231002X"));
        // The hidden column 7 may either be missing from the row or be empty.
        QVERIFY(rows[0].toArray().size() < 8 || rows[0].toArray()[7].toObject().value(QStringLiteral("v")).isNull());
    }

    void sheetNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("list title") << QStringLiteral("销售应收（顾客欠款）") << QStringLiteral("销售应收（顾客欠款）");
        QTest::newRow("forbidden characters") << QStringLiteral("a/b:c[1]*?\\") << QStringLiteral("a_b_c_1____");
        QTest::newRow("quotes at the ends") << QStringLiteral("'厂商'") << QStringLiteral("厂商");
        // 40 characters are cut to 31.
        QTest::newRow("too long") << QString(40, u'表') << QString(31, u'表');
    }
    void sheetNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, sheet);
        // sheetNameFor is checked directly, then a real workbook is written to confirm the sheet
        // carries that name.
        QCOMPARE(xlsx::sheetNameFor(title), sheet);
        TempDb db;
        addMembers(db.conn());
        openMembers();
        const QString path = m_out.filePath(QStringLiteral("names.xlsx"));
        QCOMPARE(xlsx::writeWorkbook(path, *DM1->AQkh1, {xlsx::Column{QStringLiteral("会员卡号"), QStringLiteral("bm")}}, {},
                                     nullptr, title),
                 xlsx::Result::Written);
        QCOMPARE(readWorkbook(path).value(QStringLiteral("sheets")).toArray(), QJsonArray({sheet}));
    }

    // Rows beyond what a sheet holds go on to further sheets, each under the same header, named
    // after the list and numbered; every row once, in the list's order.
    void rowsBeyondOneSheet_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("three sheets") << 3 << "会员资料" << QStringList{"会员资料", "会员资料 (2)", "会员资料 (3)"}
                                      << QList<int>{3, 3, 1};
        QTest::newRow("exactly full") << 7 << "会员资料" << QStringList{"会员资料"} << QList<int>{7};
        QTest::newRow("a long title keeps room for the number")
            << 4 << "销售出库单明细表的一个非常长的名字用来测试工作表名称的长度限制之用"
            << QStringList{"销售出库单明细表的一个非常长的名字用来测试工作表名称的长度限制", "销售出库单明细表的一个非常长的名字用来测试工作表名称的 (2)"}
            << QList<int>{4, 3};
    }
    void rowsBeyondOneSheet()
    {
        QFETCH(int, limit);
        QFETCH(QString, title);
        QFETCH(QStringList, sheets);
        QFETCH(QList<int>, rows);
        TempDb db;
        // The seven members M01 to M07 go in in id order, which is the order the export must keep
        // across sheets.
        for (int i = 1; i <= 7; ++i)
            db.conn().exec(QStringLiteral("insert into kh(bm,mc) values(?,?)"),
                           {val(QStringLiteral("M0%1").arg(i)), val(QStringLiteral("会员%1").arg(i))});
        Dataset *ds = DM1->AQkh1;
        ds->setSql(QStringLiteral("select * from kh where bm like 'M0%' order by id"));
        ds->open();
        QCOMPARE(ds->recordCount(), 7);
        xlsx::setSheetRowLimit(limit);
        const QString path = m_out.filePath(QStringLiteral("split.xlsx"));
        const auto r = xlsx::writeWorkbook(path, *ds, {xlsx::Column{QStringLiteral("会员卡号"), QStringLiteral("bm")}}, {},
                                           nullptr, title);
        // The limit is reset to 0 before any check, because a failing QCOMPARE would return and
        // leave the small limit set for later slots.
        xlsx::setSheetRowLimit(0);
        QCOMPARE(r, xlsx::Result::Written);
        QProcess p;
        // A separate script lists each sheet's title, freeze pane and first-column values,
        // covering all sheets and not only the active one.
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import json, sys, openpyxl\n"
                                "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                "print(json.dumps([[ws.title, ws.freeze_panes, [r[0] for r in ws.iter_rows(values_only=True)]] for ws in wb]))\n"),
                 path});
        QVERIFY(p.waitForFinished(30000));
        const QJsonArray got = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        QCOMPARE(got.size(), sheets.size());
        int next = 1;
        for (int i = 0; i < got.size(); ++i) {
            const QJsonArray sheet = got[i].toArray();
            QCOMPARE(sheet[0].toString(), sheets[i]);
            QCOMPARE(sheet[1].toString(), QStringLiteral("A2"));
            const QJsonArray cells = sheet[2].toArray();
            // The cells include the header row, hence one more than the expected row count.
            QCOMPARE(cells.size(), rows[i] + 1);
            QCOMPARE(cells[0].toString(), QStringLiteral("会员卡号"));
            // next runs on across sheets, so each row must appear once and in order.
            for (int k = 1; k < cells.size(); ++k) QCOMPARE(cells[k].toString(), QStringLiteral("M0%1").arg(next++));
        }
        // Ending at 8 means all seven rows were written.
        QCOMPARE(next, 8);
    }

    // "取消" in the progress window: no file that looks whole is left, and the operator is told.
    void cancelledExport()
    {
        TempDb db;
        addMembers(db.conn());
        openMembers();
        QTableView view;
        bindGrid(&view, DM1->AQkh1, memberColumns());
        // A separate directory, so the check that it is empty sees only this export.
        QTemporaryDir out;
        xlsx::setExportDirectory(out.path());
        bool opened = false;
        // Records whether the export tried to open a file, which it must not do after a cancel.
        xlsx::setOpener([&](QWidget *, const QString &) { return opened = true; });
        // The progress window breathes at least once, after the last row.
        QTimer::singleShot(0, [] {
            // Cancels every progress dialog that is open when the timer fires during the export.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<QProgressDialog *>(w)) p->cancel();
        });
        MessageRecorder rec;
        const QString path = xlsx::exportGrid(nullptr, &view, QStringLiteral("会员资料"));
        // The shared directory and opener are restored before the checks, so a failing check does
        // not leave them pointing at this slot's directory.
        xlsx::setExportDirectory(m_out.path());
        xlsx::setOpener([](QWidget *, const QString &) { return true; });
        QVERIFY(path.isEmpty());
        QVERIFY(!opened);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("导出已取消，没有保存文件。")});
        QCOMPARE(rec.messages[0].kind, msg::Kind::Information);
        // No file at all is left in the directory, not even a partial one.
        QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());
    }
};

// Supplies main for the test. The moc include is needed for the Q_OBJECT class declared in this
// .cpp file.
QTEST_MAIN(TstExport)
#include "tst_export.moc"
