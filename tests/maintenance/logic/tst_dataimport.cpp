// Importing master rows from spreadsheets: every table from .xls, .xlsx and .csv; all rows or
// none; a value that does not fit names its row and heading; keys already in the table or earlier
// in the file, and keys with an empty part, are skipped; what no dialog accepts (a negative
// number, one beyond the range, a stock value that is not quantity times cost) refuses the sheet.
#include "dataimport.h"
#include "dbtestsupport.h"
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {
// Resolves a file under the test's data directory with QFINDTESTDATA, which searches beside the
// test source and binary and gives an empty string when nothing is found.
QString fixture(const QString &name) { return QFINDTESTDATA(QStringLiteral("data/") + name); }

// Writes the bytes to dir/name and returns the path. A file that cannot be opened stops the whole
// run with qFatal instead of failing one case. The QFile closes at scope end, so the bytes are on
// disk before the caller uses the path.
QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir + u'/' + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

// Fifteen goods columns in the order the CSV rows below fill them; each goods row in the data
// functions has fifteen cells to match.
const QByteArray kGoodsHeadings = "条码,类别,品名规格型号,单位,采购单价,销售单价,库存数量,库存单价,库存金额,数量提成,金额提成,积分基数,商品描述,备注,打折标记\n";
// Fifteen member columns. workbook() trims the trailing newline before splitting these into header
// cells.
const QByteArray kMemberHeadings = "会员卡号,会员姓名,性别,会员等级,会员折扣,总积分,总消费,证件编码,邮政编码,出生日期,联系方式,联系地址,备注,开卡日期,可用标记\n";
}

// QtTest runs each test slot once per row of its _data slot, and each run builds its own TempDb,
// so cases share no rows.
class TestDataImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachTableFromEachFormat_data();
    void eachTableFromEachFormat();
    void badValueWritesNothing_data();
    void badValueWritesNothing();
    void skipRules_data();
    void skipRules();
    void valuesAsTheSheetShowsThem_data();
    void valuesAsTheSheetShowsThem();
};

void TestDataImport::eachTableFromEachFormat_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("probe");    // a query over the imported rows
    QTest::addColumn<QString>("expected"); // its first value
    // Three formats times four tables gives twelve rows, tagged like "goods sp.xlsx". Each expects
    // the same stored content whatever the fixture's format.
    for (const char *ext : {"xls", "xlsx", "csv"}) {
        auto row = [&](const char *code, const char *what) -> QTestData & { return QTest::addRow("%s %s.%s", what, code, ext); };
        // In SQLite, || with a NULL operand yields NULL, so a NULL column would drop its row from
        // the list. The trailing slash after 乙厂's phone shows its remark is stored as an empty
        // string.
        row("ghs", "names") << "ghs" << QString::fromLatin1(ext) << "SELECT group_concat(mc || '/' || lxdh || '/' || bz, ';') FROM ghs"
                            << "甲厂/13800000000/老客户;乙厂/13700000000/";
        // Leaves out card 0000, so the list holds only the members this import added.
        row("kh", "members") << "kh" << QString::fromLatin1(ext)
                             << "SELECT group_concat(bm || '/' || mc || '/' || zk || '/' || zxf || '/' || csrq || '/' || kkrq || '/' || lxdh, ';') FROM kh WHERE bm<>'0000'"
                             << "0001/王五/8000/10005000/19800101/2010-07-11/13900000000;0002/赵六/10000/0//2010-07-12/";
        row("sp", "goods") << "sp" << QString::fromLatin1(ext)
                           << "SELECT group_concat(txm || '/' || ppgg || '/' || jj || '/' || xj || '/' || kcsl || '/' || kcje || '/' || slt, ';') FROM sp"
                           << "6901/可乐 500ml/20000/35000/100000/200000/0;6902/雪碧 500ml/21000/32000/0/0/1000";
        row("zp", "gifts") << "zp" << QString::fromLatin1(ext) << "SELECT group_concat(txm || '/' || jg || '/' || jfjs, ';') FROM zp"
                           << "8801/100000/2000000;8802/255000/5000000";
    }
}

void TestDataImport::eachTableFromEachFormat()
{
    QFETCH(QString, code);
    QFETCH(QString, ext);
    QFETCH(QString, probe);
    QFETCH(QString, expected);
    TempDb db;
    Connection &c = db.conn();
    // Counted first, so the checks hold whatever rows the fresh database already carries.
    const int before = tableRows(c, code);
    const QString file = fixture(code + u'.' + ext);
    // Two new rows; a row repeating the first key, and a row with an empty key part, skipped.
    auto r = dataimport::importFile(c, code, file);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.added, 2);
    QCOMPARE(r.skipped, 2);
    QCOMPARE(tableRows(c, code), before + 2);
    QCOMPARE(text(c, probe), expected);
    // The same file again adds nothing.
    r = dataimport::importFile(c, code, file);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.added, 0);
    QCOMPARE(r.skipped, 4);
    QCOMPARE(tableRows(c, code), before + 2);
}

void TestDataImport::badValueWritesNothing_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("message");
    // Row numbers count the heading as row 1. Here 6901 is row 2 and 6902 is row 3, so the message
    // says 第3行.
    QTest::newRow("price not a number")
        << "sp" << kGoodsHeadings + "6901,饮料,可乐,瓶,2,3,,,,,,,,,\n6902,饮料,雪碧,瓶,2元,3,,,,,,,,,\n"
        << "第3行“采购单价”不是数字：2元";
    // The quoted "1,000" is one CSV cell. It is refused as text rather than read as a thousand.
    QTest::newRow("quantity with a thousands separator")
        << "sp" << kGoodsHeadings + "6901,饮料,可乐,瓶,2,3,\"1,000\",,,,,,,,\n" << "第2行“库存数量”不是数字：1,000";
    QTest::newRow("card date not a date")
        << "kh" << kMemberHeadings + "0001,王五,男,金卡,0.8,0,0,,,,,,,2010-07-11,可用\n0002,赵六,女,金卡,1,0,0,,,,,,,2010-13-01,可用\n"
        << "第3行“开卡日期”不是日期：2010-13-01";
    // What no dialog accepts: a negative number, one beyond what may be typed, a stock value
    // that is not the quantity times the unit cost; the sheet is refused at the first such cell.
    const QByteArray good = "6901,饮料,可乐,瓶,2,3,10,2,20,0,0,1,,,打折\n";
    QTest::newRow("negative sale price")
        << "sp" << kGoodsHeadings + good + "6902,饮料,雪碧,瓶,2,-5,0,0,0,0,0,1,,,打折\n" << "第3行“销售单价”不可为负数：-5";
    QTest::newRow("sale price beyond the range")
        << "sp" << kGoodsHeadings + good + "6902,饮料,雪碧,瓶,2,99999999999,0,0,0,0,0,1,,,打折\n" << "第3行“销售单价”数值超出范围：99999999999";
    // With no good row before it, the value is refused on row 2.
    QTest::newRow("sale price at the limit of the numbers")
        << "sp" << kGoodsHeadings + "6902,饮料,雪碧,瓶,2,922337203685477,0,0,0,0,0,1,,,打折\n" << "第2行“销售单价”数值超出范围：922337203685477";
    QTest::newRow("negative points base")
        << "sp" << kGoodsHeadings + good + "6902,饮料,雪碧,瓶,2,3,0,0,0,0,0,-100,,,打折\n" << "第3行“积分基数”不可为负数：-100";
    QTest::newRow("negative stock")
        << "sp" << kGoodsHeadings + "6902,饮料,雪碧,瓶,2,3,-1,2,-2,0,0,1,,,打折\n" << "第2行“库存数量”不可为负数：-1";
    // 10 × 2 is 20, not the 25 given, so the message quotes the expected 20.
    QTest::newRow("stock value not quantity times cost")
        << "sp" << kGoodsHeadings + good + "6902,饮料,雪碧,瓶,2,3,10,2,25,0,0,1,,,打折\n" << "第3行“库存金额”应为“库存数量”×“库存单价”：20";
    // Stock value is left empty, but the product of quantity and cost is itself out of range, so
    // the row is refused rather than filled in.
    QTest::newRow("stock value of a product too large")
        << "sp" << kGoodsHeadings + "6902,饮料,雪碧,瓶,2,3,99999999,99999999,,0,0,1,,,打折\n" << "第2行“库存数量”乘以“库存单价”数值超出范围";
    QTest::newRow("negative commission")
        << "sp" << kGoodsHeadings + "6902,饮料,雪碧,瓶,2,3,0,0,0,-0.5,0,1,,,打折\n" << "第2行“数量提成”不可为负数：-0.5";
    QTest::newRow("member with negative points")
        << "kh" << kMemberHeadings + "0001,王五,男,金卡,0.8,-10,0,,,,,,,2010-07-11,可用\n" << "第2行“总积分”不可为负数：-10";
    QTest::newRow("member spending beyond the range")
        << "kh" << kMemberHeadings + "0001,王五,男,金卡,0.8,0,100000000,,,,,,,2010-07-11,可用\n" << "第2行“总消费”数值超出范围：100000000";
    // The gift sheet has its own seven headings. 5 × 10 is 50, not 49.
    QTest::newRow("gift value not quantity times cost")
        << "zp" << QByteArray("条码,品名规格型号,单位,库存数量,库存单价,库存金额,所需积分\n8801,水杯,个,5,10,49,200\n")
        << "第2行“库存金额”应为“库存数量”×“库存单价”：50";
    QTest::newRow("gift with negative points")
        << "zp" << QByteArray("条码,品名规格型号,单位,库存数量,库存单价,库存金额,所需积分\n8801,水杯,个,5,10,50,-200\n")
        << "第2行“所需积分”不可为负数：-200";
    // Only 库存单价 is named, though 库存金额 and 所需积分 are missing too.
    QTest::newRow("missing heading") << "zp" << QByteArray("条码,品名规格型号,单位,库存数量\n8801,水杯,个,1\n")
                                     << "源文件缺少列“库存单价”";
    // An empty CSV tells the test to use the nosheet1.xlsx fixture instead of writing a file.
    QTest::newRow("no sheet named Sheet1") << "sp" << QByteArray() << "找不到工作表Sheet1";
}

void TestDataImport::badValueWritesNothing()
{
    QFETCH(QString, code);
    QFETCH(QByteArray, csv);
    QFETCH(QString, message);
    TempDb db;
    Connection &c = db.conn();
    const int before = tableRows(c, code);
    // Data rows with text go to a fresh in.csv in the temporary directory.
    const QString file = csv.isEmpty() ? fixture(QStringLiteral("nosheet1.xlsx"))
                                       : writeFile(db.dir(), QStringLiteral("in.csv"), csv);
    const auto r = dataimport::importFile(c, code, file);
    QVERIFY(!r.ok);
    QCOMPARE(r.error, message);
    QCOMPARE(r.added, 0);
    // Nothing is kept, not even valid rows before the bad one such as 6901, and no transaction is
    // left open.
    QCOMPARE(tableRows(c, code), before);
    QVERIFY(!c.inTransaction());
}

void TestDataImport::skipRules_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("existing"); // a statement run before the import
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("skipped");
    // The first ABC row matches the existing row except for the barcode's case, so it is skipped.
    // The second differs in unit and is added: 1 added, 1 skipped.
    QTest::newRow("goods already in the table, barcode in other case")
        << "sp" << "INSERT INTO sp (txm, ppgg, dw) VALUES ('abc', '可乐', '瓶')"
        << kGoodsHeadings + "ABC,饮料,可乐,瓶,2,3,,,,,,,,,\nABC,饮料,可乐,箱,20,30,,,,,,,,,\n" << 1 << 1;
    // Rows with an empty barcode, name or unit are skipped. The row whose barcode is the text 无 is
    // added.
    QTest::newRow("goods without barcode, name or unit")
        << "sp" << "" << kGoodsHeadings + ",饮料,散糖,斤,5,8,,,,,,,,,\n6901,饮料,,瓶,2,3,,,,,,,,,\n6901,饮料,可乐,,2,3,,,,,,,,,\n无,饮料,散糖,斤,5,8,,,,,,,,,\n"
        << 1 << 3;
    // The spaces around 6901 and 可乐 are trimmed, so the second key repeats the first and is
    // skipped even though its prices differ.
    QTest::newRow("goods key twice in the file")
        << "sp" << "" << kGoodsHeadings + "6901,饮料,可乐,瓶,2,3,,,,,,,,,\n 6901 ,饮料,可乐 ,瓶,9,9,,,,,,,,,\n" << 1 << 1;
    // Card 00 with name 01王五 joins to the same text as the existing 0001 with 王五, so that row is
    // skipped. 0002 is added.
    QTest::newRow("member card and name joined equal an existing one")
        << "kh" << "INSERT INTO kh (bm, mc) VALUES ('0001', '王五')"
        << kMemberHeadings + "00,01王五,男,金卡,1,0,0,,,,,,,,可用\n0002,王五,男,金卡,1,0,0,,,,,,,,可用\n" << 1 << 1;
    // 10 × 2.5 fills in 25, which the check at the end of skipRules reads back.
    QTest::newRow("stock value left empty: quantity times cost")
        << "sp" << "" << kGoodsHeadings + "6901,饮料,可乐,瓶,2,3,10,2.5,,0,0,1,,,打折\n" << 1 << 0;
    // A row of empty cells and an empty line count neither as added nor as skipped.
    QTest::newRow("blank rows are no rows") << "ghs" << "" << QByteArray("名称,联系人,联系方式,传真号码,联系地址,邮政编码,开户银行,银行帐号,备注\n甲厂,,,,,,,,\n,,,,,,,,\n\n")
                                            << 1 << 0;
}

void TestDataImport::skipRules()
{
    QFETCH(QString, code);
    QFETCH(QString, existing);
    QFETCH(QByteArray, csv);
    QFETCH(int, added);
    QFETCH(int, skipped);
    TempDb db;
    Connection &c = db.conn();
    // Runs before the row count, so the seeded row is part of "before".
    if (!existing.isEmpty()) c.exec(existing);
    const int before = tableRows(c, code);
    const auto r = dataimport::importFile(c, code, writeFile(db.dir(), QStringLiteral("in.csv"), csv));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.added, added);
    QCOMPARE(r.skipped, skipped);
    QCOMPARE(tableRows(c, code), before + added);
    // The extra check is keyed on the tag text, so renaming that row's tag silently drops the
    // check.
    if (QTest::currentDataTag() == QByteArray("stock value left empty: quantity times cost"))
        QCOMPARE(decText(c, "SELECT kcje FROM sp WHERE txm='6901'"), QStringLiteral("25"));
}


// A workbook as a spreadsheet program writes it, made by openpyxl: the member or goods headings,
// then one row given as Python values (a day as a date cell, a long whole number as a number, a
// formula saved without its result).
static QString workbook(const QString &dir, const QByteArray &headings, const QByteArray &row)
{
    // Always in.xlsx in the given directory, so a second call there overwrites the first.
    const QString path = dir + QStringLiteral("/in.xlsx");
    // argv[1] is the output path, argv[2] the comma-joined headings, and argv[3] a Python list
    // literal run through eval. Date cells get a yyyy-mm-dd format so they display as dates.
    // Integers above 2**53, such as 6222020200001234945, have the float text openpyxl wrote
    // replaced by their exact digits, and the zip is rewritten.
    const QString script = QStringLiteral(
        "import sys, datetime, openpyxl\n"
        "wb = openpyxl.Workbook()\n"
        "ws = wb.active\n"
        "ws.title = 'Sheet1'\n"
        "ws.append(sys.argv[2].split(','))\n"
        "ws.append(eval(sys.argv[3]))\n"
        "for c in ws[2]:\n"
        "    if isinstance(c.value, datetime.date): c.number_format = 'yyyy-mm-dd'\n"
        "wb.save(sys.argv[1])\n"
        // openpyxl writes a whole number beyond a double's digits as a double; a program that
        // writes it whole (as the sheet at hand did) keeps its digits in the file.
        "import zipfile, shutil\n"
        "big = [v for v in eval(sys.argv[3]) if isinstance(v, int) and abs(v) > 2**53]\n"
        "if big:\n"
        "    src = zipfile.ZipFile(sys.argv[1]); parts = {n: src.read(n) for n in src.namelist()}; src.close()\n"
        "    for v in big:\n"
        "        parts['xl/worksheets/sheet1.xml'] = parts['xl/worksheets/sheet1.xml'].replace(('<v>%r</v>' % float(v)).encode(), ('<v>%d</v>' % v).encode())\n"
        "    out = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
        "    for n, b in parts.items(): out.writestr(n, b)\n"
        "    out.close()\n");
    QProcess p;
    // Runs python3 from a fixed path with -c, then the script's three arguments.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path, QString::fromUtf8(headings.trimmed()),
                                                 QString::fromUtf8(row)});
    // Waits up to 30 seconds. A timeout or nonzero exit stops the run and prints the script's
    // stderr.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) qFatal("openpyxl: %s", p.readAllStandardError().constData());
    return path;
}

void TestDataImport::valuesAsTheSheetShowsThem_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("row");     // Python values of the one row
    QTest::addColumn<QString>("probe");      // empty: the sheet is refused
    QTest::addColumn<QString>("expected");   // the probe's value, or the refusal
    // %1 fills 证件编码 (column 8), %2 fills 出生日期 (column 10) and %3 fills 开卡日期 (column 14).
    const QByteArray member = "['0001','王五','男','无卡顾客',1,0,0,%1,'',%2,'','','',%3,'可用']";
    // The two date cells are stored differently: the birthday as 19910203, the card date as
    // 2010-07-11.
    QTest::newRow("a birthday as a date cell: yyyymmdd")
        << "kh" << QByteArray(member).replace("%1", "''").replace("%2", "datetime.date(1991,2,3)").replace("%3", "datetime.date(2010,7,11)")
        << "SELECT csrq || '/' || kkrq FROM kh WHERE bm='0001'" << "19910203/2010-07-11";
    QTest::newRow("a 19-digit number keeps its digits")
        << "kh" << QByteArray(member).replace("%1", "6222020200001234945").replace("%2", "''").replace("%3", "''")
        << "SELECT zj FROM kh WHERE bm='0001'" << "6222020200001234945";
    const QByteArray goods = "['6901','饮料','可乐','瓶',1,%1,0,0,0,0,0,1,'','','打折']";
    // The string '=1+1' becomes a formula cell saved with no cached result, and the import refuses
    // it.
    QTest::newRow("a formula without its result")
        << "sp" << QByteArray(goods).replace("%1", "'=1+1'") << QString()
        << "第2行“销售单价”是没有计算结果的公式，请在表格软件中打开并保存后再导入";
    // 9999999999999999 is above 2**53, so workbook() writes its exact digits. The refusal then
    // comes from the importer's range check, not from rounding.
    QTest::newRow("a number too large for any figure")
        << "sp" << QByteArray(goods).replace("%1", "9999999999999999") << QString()
        << "第2行“销售单价”数值超出范围：9999999999999999";
}

void TestDataImport::valuesAsTheSheetShowsThem()
{
    QFETCH(QString, code);
    QFETCH(QByteArray, row);
    QFETCH(QString, probe);
    QFETCH(QString, expected);
    TempDb db;
    Connection &c = db.conn();
    const int before = tableRows(c, code);
    // kh gets the member headings, and every other code gets the goods headings.
    const auto r = dataimport::importFile(c, code, workbook(db.dir(), code == u"kh" ? kMemberHeadings : kGoodsHeadings, row));
    // An empty probe marks a refusal: the error text must match and the row count must not change.
    if (probe.isEmpty()) {
        QVERIFY(!r.ok);
        QCOMPARE(r.error, expected);
        QCOMPARE(tableRows(c, code), before);
        return;
    }
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(text(c, probe), expected);
}

QTEST_GUILESS_MAIN(TestDataImport)
#include "tst_dataimport.moc"
