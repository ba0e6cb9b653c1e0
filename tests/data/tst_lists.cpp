// The shared list behaviour, exercised through a supplier list configured as a screen would be.
#include "chooser.h"
#include "gridbehaviour.h"
#include "guard.h"
#include "listwindow.h"
#include "numberbox.h"
#include "querydialog.h"
#include "recorddialog.h"
#include "selection.h"
#include "testsupport.h"
#include "windowstate.h"
#include "xlsxexport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QDateEdit>
#include <QFont>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {
// Builds the five supplier grid columns, pairing a table field with its title. The array order is
// the column order, so column 0 is mc and column 4 is yb wherever these columns are used: in the
// supplier list, in the chooser and in the column indexes clicked or walked below.
QList<GridColumn> supplierColumns()
{
    QList<GridColumn> cols;
    // Each pair is {field, title}. Field names are ASCII and read as Latin-1, while the titles
    // hold Chinese and are decoded from UTF-8.
    const char *f[][2] = {{"mc", "名称"}, {"lxr", "联系人"}, {"lxdh", "联系方式"}, {"lxdz", "联系地址"}, {"yb", "邮政编码"}};
    for (auto &p : f) {
        GridColumn c;
        c.field = QLatin1String(p[0]);
        c.title = QString::fromUtf8(p[1]);
        cols << c;
    }
    return cols;
}

// Supplier record dialog with only three boxes, whose object names Edit1, Edit2 and Edit6 the
// tests look up directly. Their order in fields is the order Enter moves through: name, contact,
// postcode.
RecordConfig supplierDialog()
{
    RecordConfig c;
    c.thing = QStringLiteral("厂商");
    c.titleThing = QStringLiteral("厂商资料");
    c.dataset = DM1->AQghs1;
    FieldSpec name(QStringLiteral("mc"), QStringLiteral("名称"), QStringLiteral("Edit1"));
    // A required field makes save refuse a name that is empty after trimming, so "   " gives the
    // "名称不可为空！" information box instead of a stored row.
    name.required = true;
    // The fourth member of an entry is the box kind. The Digits box drops every non-digit key, so
    // typing "1a0-0.8" leaves "1008".
    c.fields = {name, {QStringLiteral("lxr"), QStringLiteral("联系人"), QStringLiteral("Edit2")},
                {QStringLiteral("yb"), QStringLiteral("邮政编码"), QStringLiteral("Edit6"), BoxKind::Digits}};
    return c;
}

// An employee's boxes of every kind: text, an editable choice, a number, an identity number.
RecordConfig employeeDialog(bool refuseOnChange = false)
{
    RecordConfig c;
    c.thing = QStringLiteral("员工");
    c.titleThing = QStringLiteral("员工资料");
    c.dataset = DM1->AQyg1;
    FieldSpec name(QStringLiteral("xm"), QStringLiteral("姓名"), QStringLiteral("Edit1"));
    name.required = true;
    FieldSpec sex(QStringLiteral("xb"), QStringLiteral("性别"), QStringLiteral("ComboBox1"), BoxKind::Choice);
    sex.choices = {QStringLiteral("男"), QStringLiteral("女")};
    // The wage box is a Number box: the stored 333333 is shown as "33.3333", so four decimals are
    // implied in the stored integer.
    FieldSpec wage(QStringLiteral("jbgz"), QStringLiteral("基本工资"), QStringLiteral("Edit6"), BoxKind::Number);
    wage.initial = QStringLiteral("0");
    c.fields = {name, sex, wage, {QStringLiteral("sfz"), QStringLiteral("身份证号"), QStringLiteral("Edit7"), BoxKind::IdNumber},
                {QStringLiteral("bz"), QStringLiteral("备注"), QStringLiteral("Edit8")}};
    // Off by default. Only duplicateKeyOnChange turns it on, to have a rename to another
    // employee's name refused.
    c.refuseDuplicatesOnChange = refuseOnChange;
    return c;
}

// Two employees, the first with a wage of four decimals as postings leave them.
void twoEmployees(Connection &c)
{
    // 张三's wage is the raw stored integer 333333, which the dialog shows as 33.3333. 李四 has an
    // empty identity number and remark, so lookups by 张三's identity number find exactly one row.
    c.exec(QStringLiteral("INSERT INTO yg (xm, xb, jbgz, sfz, bz) VALUES ('张三', '男', 333333, '110105194912310021', '旧'),"
                          " ('李四', '女', 0, '', '')"));
    // Ordering by id and moving to row 0 makes 张三 the current record, so startChange edits 张三 and
    // the checks by xm='张三' see the result.
    DM1->AQyg1->setSql(QStringLiteral("SELECT * FROM yg order by id"));
    DM1->AQyg1->open();
    DM1->AQyg1->moveTo(0);
}

// A list screen says only what differs from every other list.
class SupplierList : public ListWindow {
public:
    // The ListConfig is built by an immediately invoked lambda so the base class receives a
    // finished config. enterMovesOn is captured by value because the lambda runs during base
    // construction.
    explicit SupplierList(bool enterMovesOn = false) : ListWindow([enterMovesOn] {
        ListConfig c;
        c.title = QStringLiteral("厂商资料");
        c.thing = QStringLiteral("厂商");
        c.dataset = DM1->AQghs1;
        c.columns = supplierColumns();
        // Listed out of order on purpose: the tool bar keeps its fixed order.
        c.tools = {{ListAction::Close, QStringLiteral("SB100")}, {ListAction::Export, QStringLiteral("SB99")},
                   {ListAction::Add, QStringLiteral("SB44")}, {ListAction::Change, QStringLiteral("SB55")},
                   {ListAction::Delete, QStringLiteral("SB66")}, {ListAction::Query, QStringLiteral("SB77")},
                   {ListAction::Print, QStringLiteral("SB88")}, {ListAction::Import, QStringLiteral("SB33")}};
        // With addNeedsOpen set, Add on a closed dataset gives the "not open" warning, as the "add
        // closed" row of guardMessages expects.
        c.addNeedsOpen = true;
        // When true, Enter in the grid moves to the next cell as Tab does (see
        // gridEnterStaysInsideItsWindow). It stays false for every other list built here.
        c.enterMovesOn = enterMovesOn;
        return c;
    }())
    {
    }
    // Counts printList calls. guardMessages expects it to stay 0 when Print is refused.
    int printed = 0;

protected:
    // Called by the base for both Add and Change. Each call builds a fresh dialog from
    // supplierDialog, parented to the list.
    RecordDialog *makeDialog() override { return new RecordDialog(supplierDialog(), this); }
    // Four LIKE conditions on Edit1..Edit4. Only the name condition passes true; as
    // filterLinesAndChoices shows, such a condition still adds an "is not null" line when its box
    // is empty, which is why a nameless supplier is never listed.
    QueryDialog *makeQuery() override
    {
        QueryConfig q;
        q.dataset = DM1->AQghs1;
        q.conditions = {Condition::like(QStringLiteral("名称"), QStringLiteral("Edit1"), QStringLiteral("mc"), true),
                        Condition::like(QStringLiteral("联系人"), QStringLiteral("Edit2"), QStringLiteral("lxr")),
                        Condition::like(QStringLiteral("联系方式"), QStringLiteral("Edit3"), QStringLiteral("lxdh")),
                        Condition::like(QStringLiteral("联系地址"), QStringLiteral("Edit4"), QStringLiteral("lxdz"))};
        return new QueryDialog(q, this);
    }
    // Counted instead of printed, so tests can see whether the guard let Print through.
    void printList() override { ++printed; }
};

// Values are bound as statement parameters, so names with quotes such as O'Hara need no escaping.
// A null QVariant for mc stores a NULL name; query relies on this.
void addSupplier(Connection &c, const QVariant &mc, const QString &lxr = {}, const QString &lxdh = {})
{
    c.exec(QStringLiteral("INSERT INTO ghs (mc, lxr, lxdh) VALUES (?, ?, ?)"), {{{}, mc}, {{}, lxr}, {{}, lxdh}});
}

// Clicks 5 pixels right of the section's left edge, at half the header height, in viewport
// coordinates, so the click lands on that title even when the header is scrolled.
void clickTitle(QTableView *v, int section)
{
    QHeaderView *h = v->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
}

// The sorted column's title is marked bold through the model's font role; this reads that flag.
bool isBold(GridModel *m, int section) { return m->headerData(section, Qt::Horizontal, Qt::FontRole).value<QFont>().bold(); }

// Reads a workbook back with openpyxl: per row, per column, the value and the number format.
QJsonObject readWorkbook(const QString &path)
{
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "rows = [[{'v': c.value, 'f': c.number_format} for c in r] for r in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column)]\n"
        "cols = {k: d.number_format if hasattr(d, 'number_format') else None for k, d in ws.column_dimensions.items()}\n"
        "print(json.dumps({'rows': rows, 'maxcol': ws.max_column}))\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    // waitForFinished comes first: if it returns false, the exit code is not read.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning("%s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}
}

class TstLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // initTestCase runs before every other slot, so all window sizes and column widths saved
    // during the run go into the temporary folder m_state.
    void initTestCase()
    {
        // Window sizes and column widths of this program's windows stay in its own folder.
        QVERIFY(m_state.isValid());
        // The state path is set only after m_state has been checked, since an invalid temporary
        // folder would give a file path inside no folder.
        windowstate::setFilePath(m_state.filePath(QStringLiteral("ui.ini")));
    }

    // Showing the list opens its dataset. "order by id" is its own SQL line, and query later
    // checks that it stays the last line after a filter is added.
    void toolBarOrderAndCount()
    {
        TempDb db;
        addSupplier(db.conn(), QStringLiteral("甲"));
        addSupplier(db.conn(), QStringLiteral("乙"));
        SupplierList w;
        w.show();
        QVERIFY(DM1->AQghs1->isOpen());
        QCOMPARE(DM1->AQghs1->sqlLines(), QStringList({QStringLiteral("SELECT * FROM ghs"), QStringLiteral("order by id")}));
        // Panel 0 holds the record-count label and panel 1 the count itself; with two suppliers
        // inserted it reads "2".
        QCOMPARE(w.panel(0), QStringLiteral("记录数："));
        QCOMPARE(w.panel(1), QStringLiteral("2"));
        // Buttons left to right in the fixed order, whatever order the screen listed them in.
        QStringList captions;
        QList<QToolButton *> buttons = w.findChildren<QToolButton *>();
        // findChildren returns children in creation order, so the buttons are sorted by x position
        // to read them left to right.
        std::sort(buttons.begin(), buttons.end(), [](QToolButton *a, QToolButton *b) { return a->x() < b->x(); });
        for (QToolButton *b : buttons) captions << b->text();
        QCOMPARE(captions, QStringList({"导入", "新增", "修改", "删除", "查询", "打印", "导出", "关闭"}));
        QStringList menu;
        // Of the eight tools, only Add, Change and Delete appear in the context menu.
        for (QAction *a : w.contextMenu()->actions()) menu << a->text();
        QCOMPARE(menu, QStringList({"新增", "修改", "删除"}));
    }

    // The names b, c, a have contacts 2, 1, 3, so the id order (b, c, a), the name order and the
    // contact order all differ and each sort is visible.
    void sortCycleAndColumnChange()
    {
        TempDb db;
        addSupplier(db.conn(), QStringLiteral("b"), QStringLiteral("2"));
        addSupplier(db.conn(), QStringLiteral("c"), QStringLiteral("1"));
        addSupplier(db.conn(), QStringLiteral("a"), QStringLiteral("3"));
        SupplierList w;
        w.show();
        Dataset *ds = DM1->AQghs1;
        const QStringList asc{"a", "b", "c"}, desc{"c", "b", "a"};
        // Clicks on one title cycle ASC, DESC, ASC. The fourth click leaves name sorted descending
        // before column 1 is clicked.
        clickTitle(w.grid(), 0);
        QCOMPARE(ds->sort(), QStringLiteral("mc ASC"));
        QCOMPARE(column(ds, QStringLiteral("mc")), asc);
        clickTitle(w.grid(), 0);
        QCOMPARE(ds->sort(), QStringLiteral("mc DESC"));
        QCOMPARE(column(ds, QStringLiteral("mc")), desc);
        // Row 0 of the model is "c" while the dataset is sorted descending, showing that the grid
        // reads rows in the dataset's current order.
        QCOMPARE(w.model()->cellText(0, 0), QStringLiteral("c")); // the grid shows the dataset's order
        clickTitle(w.grid(), 0);
        QCOMPARE(column(ds, QStringLiteral("mc")), asc);
        clickTitle(w.grid(), 0);
        // After a descending sort, another title sorts its column ascending; only it is bold.
        clickTitle(w.grid(), 1);
        QCOMPARE(ds->sort(), QStringLiteral("lxr ASC"));
        QCOMPARE(column(ds, QStringLiteral("lxr")), QStringList({"1", "2", "3"}));
        QVERIFY(isBold(w.model(), 1));
        QVERIFY(!isBold(w.model(), 0));
        // A re-query shows the SQL order again; the next click on the same title starts ascending.
        clickTitle(w.grid(), 1);
        QCOMPARE(ds->sort(), QStringLiteral("lxr DESC"));
        // fill re-queries, so the rows return to id order b, c, a and the remembered sort is
        // dropped; the next click on lxr therefore starts at ASC again.
        w.fill();
        QCOMPARE(column(ds, QStringLiteral("mc")), QStringList({"b", "c", "a"}));
        clickTitle(w.grid(), 1);
        QCOMPARE(ds->sort(), QStringLiteral("lxr ASC"));
        // A closed dataset is not sorted and nothing fails.
        ds->close();
        // Sorting a closed dataset must neither reopen it nor raise an error.
        grid::sortByTitle(w.model(), 0);
        QVERIFY(!ds->isOpen());
    }

    // The action is stored as int because a QTest column needs a registered type. Only Change,
    // Delete and Print get an "empty" row; Export and Add are checked only against a closed
    // dataset.
    void guardMessages_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("message");
        QTest::newRow("change closed") << int(ListAction::Change) << true << "数据表未打开，请先查询！";
        QTest::newRow("change empty") << int(ListAction::Change) << false << "没有数据可修改，请先查询！";
        QTest::newRow("delete closed") << int(ListAction::Delete) << true << "数据表未打开，请先查询！";
        QTest::newRow("delete empty") << int(ListAction::Delete) << false << "没有数据可删除，请先查询！";
        QTest::newRow("print closed") << int(ListAction::Print) << true << "数据表未打开，请先查询！";
        QTest::newRow("print empty") << int(ListAction::Print) << false << "没有数据可打印，请先查询！";
        QTest::newRow("export closed") << int(ListAction::Export) << true << "数据表未打开，请先查询！";
        QTest::newRow("add closed") << int(ListAction::Add) << true << "数据表未打开，请先查询！";
    }
    void guardMessages()
    {
        QFETCH(int, action);
        QFETCH(bool, closed);
        QFETCH(QString, message);
        TempDb db;
        MessageRecorder rec;
        SupplierList w;
        w.show();
        // TempDb starts with no suppliers, so when the dataset is left open it is open but empty,
        // which gives the "nothing to …" message.
        if (closed) DM1->AQghs1->close();
        w.run(ListAction(action));
        // Exactly one warning, with the expected text, title and kind.
        QCOMPARE(rec.texts(), QStringList{message});
        QCOMPARE(rec.messages[0].title, QStringLiteral("警告"));
        QCOMPARE(rec.messages[0].kind, msg::Kind::Warning);
        QCOMPARE(w.printed, 0);
        // No supplier row exists afterwards, so a refused action wrote nothing.
        QCOMPARE(db.conn().scalar(QStringLiteral("select count(*) from ghs")).toInt(), 0);
    }

    // The current row is set to 乙, the second of three. The first Delete is answered Cancel and
    // keeps the count at 3. The second goes through, so the Cancel set above applied only to that
    // first question.
    void deleteAsksAndUpdatesCount()
    {
        TempDb db;
        for (const char *n : {"甲", "乙", "丙"}) addSupplier(db.conn(), QString::fromUtf8(n));
        MessageRecorder rec;
        SupplierList w;
        w.show();
        DM1->AQghs1->moveTo(1);
        rec.answer(msg::Answer::Cancel);
        w.run(ListAction::Delete);
        QCOMPARE(rec.lastText(), QStringLiteral("确定要删除此厂商么？"));
        QCOMPARE(rec.messages.back().buttons, msg::Buttons::OkCancel);
        QCOMPARE(w.panel(1), QStringLiteral("3"));
        w.run(ListAction::Delete);
        QCOMPARE(w.panel(1), QStringLiteral("2"));
        QCOMPARE(db.conn().scalar(QStringLiteral("select count(*) from ghs")).toInt(), 2);
        QVERIFY(!db.conn().exists(QStringLiteral("select 1 from ghs where mc='乙'")));
        // The dataset is refreshed after the delete, and the two remaining rows are in id order.
        QCOMPARE(column(DM1->AQghs1, QStringLiteral("mc")), QStringList({"甲", "丙"}));
    }

    void closingClosesTheDatasetAndFreesTheWindow()
    {
        TempDb db;
        QPointer<ListWindow> w = new SupplierList;
        w->show();
        QVERIFY(DM1->AQghs1->isOpen());
        // Esc on the grid closes the list and its dataset. The window is deleted later, so QTRY
        // keeps the event loop running until the QPointer becomes null.
        QTest::keyClick(w->grid(), Qt::Key_Escape);
        QVERIFY(!DM1->AQghs1->isOpen());
        QTRY_VERIFY(w.isNull());
    }

    void query_data()
    {
        // The four boxes map to Edit1..Edit4 in the order name, contact, phone, address.
        QTest::addColumn<QStringList>("boxes"); // 名称, 联系人, 联系方式, 联系地址
        QTest::addColumn<QStringList>("names");
        QTest::newRow("every box empty: every named row") << QStringList{"", "", "", ""} << QStringList{"甲厂", "乙厂", "O'Hara", "丙"};
        // "张" matches the contacts 张三 and 张飞, giving 甲厂 and O'Hara. In "name and phone", "139"
        // matches two rows, but the nameless one is dropped, leaving 乙厂.
        QTest::newRow("contact only") << QStringList{"", "张", "", ""} << QStringList{"甲厂", "O'Hara"};
        QTest::newRow("blank contact is ignored") << QStringList{"", "  ", "", ""} << QStringList{"甲厂", "乙厂", "O'Hara", "丙"};
        QTest::newRow("name and phone") << QStringList{"厂", "", "139", ""} << QStringList{"乙厂"};
        QTest::newRow("a quote is a character") << QStringList{"O'H", "", "", ""} << QStringList{"O'Hara"};
        // The typed text is matched as a literal, so no name contains it and no row is returned.
        QTest::newRow("statement text typed") << QStringList{"' or '1'='1", "", "", ""} << QStringList{};
    }
    void query()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, names);
        TempDb db;
        Connection &c = db.conn();
        addSupplier(c, QStringLiteral("甲厂"), QStringLiteral("张三"), QStringLiteral("138"));
        addSupplier(c, QStringLiteral("乙厂"), QStringLiteral("李四"), QStringLiteral("139"));
        addSupplier(c, QVariant(), QStringLiteral("王五"), QStringLiteral("139")); // no name: never listed by the query
        addSupplier(c, QStringLiteral("O'Hara"), QStringLiteral("张飞"));
        addSupplier(c, QStringLiteral("丙"));
        MessageRecorder rec;
        SupplierList w;
        w.show();
        // Closing the dataset first means the rows seen afterwards can only come from the query
        // the dialog runs.
        DM1->AQghs1->close();
        // ModalDriver runs the callback on the modal dialog of that class. drv.acted() confirms it
        // ran, since otherwise run would return with nothing checked.
        ModalDriver drv("QueryDialog", [&](QWidget *d) {
            for (int i = 0; i < 4; ++i) child<QLineEdit>(d, qPrintable(QStringLiteral("Edit%1").arg(i + 1)))->setText(boxes[i]);
            // Enter in the last box presses "查询".
            QWidget *last = child<QLineEdit>(d, "Edit4");
            last->setFocus();
            QTest::keyClick(last, Qt::Key_Return);
        });
        w.run(ListAction::Query);
        QVERIFY(drv.acted());
        // Any message shown during the query is joined into the failure text.
        QVERIFY2(rec.messages.empty(), qPrintable(rec.texts().join(u'|')));
        QCOMPARE(column(DM1->AQghs1, QStringLiteral("mc")), names);
        QCOMPARE(w.panel(1), QString::number(names.size()));
        // What was typed never becomes part of the statement.
        for (const QString &b : boxes)
            if (!b.trimmed().isEmpty()) QVERIFY(!DM1->AQghs1->sqlLines().join(u' ').contains(b));
        QCOMPARE(DM1->AQghs1->sqlLines().last(), QStringLiteral("order by id"));
    }

    void filterLinesAndChoices()
    {
        // Choices and date ranges: the lines and the bound values, both ends of a range included.
        TempDb db;
        // Rows dated 1 Jan, 31 Jan and 1 Feb. A range from 1 Jan to 31 Jan includes both ends and
        // gives the first two rows; audit index 1 alone gives the first and third.
        QueryConfig q;
        q.dataset = DM1->AQrkfx1;
        Condition audit;
        audit.kind = Condition::Kind::Choice;
        audit.label = QStringLiteral("审核");
        audit.box = QStringLiteral("ComboBox1");
        audit.choices = {QStringLiteral("全部"), QStringLiteral("已审核"), QStringLiteral("未审核")};
        // Index 0 ("全部") adds no line. Any other index adds an equality on shbj with the chosen
        // text.
        audit.apply = [](Filter &f, int i, const QString &t) {
            if (i > 0) f.equals(QStringLiteral("shbj"), t);
        };
        Condition dates;
        dates.kind = Condition::Kind::DateRange;
        dates.label = QStringLiteral("日期从");
        dates.box = QStringLiteral("CheckBox1");
        dates.field = QStringLiteral("rq");
        q.conditions = {dates, audit, Condition::like(QStringLiteral("类型"), QStringLiteral("Edit1"), QStringLiteral("lx"), true)};
        for (const char *row : {"2026-01-01|已审核", "2026-01-31|未审核", "2026-02-01|已审核"}) {
            const QStringList p = QString::fromUtf8(row).split(u'|');
            db.conn().exec(QStringLiteral("INSERT INTO rkfx (rq, shbj, lx) VALUES (?, ?, '采购')"), {{{}, p[0]}, {{}, p[1]}});
        }
        QueryDialog d(q);
        d.show();
        child<QCheckBox>(&d, "CheckBox1")->setChecked(true);
        auto *from = child<QDateEdit>(&d, "DateTimePicker1");
        auto *to = child<QDateEdit>(&d, "DateTimePicker2");
        // The to date is set first, so raising the from date to 1 Mar is what pushes the to date
        // along.
        to->setDate(QDate(2026, 1, 31));
        from->setDate(QDate(2026, 1, 1));
        // A from date after the to date moves the to date with it.
        from->setDate(QDate(2026, 3, 1));
        QCOMPARE(to->date(), QDate(2026, 3, 1));
        from->setDate(QDate(2026, 1, 1));
        to->setDate(QDate(2026, 1, 31));
        // Index 0 filters nothing on audit, so only the date range decides the rows.
        child<QComboBox>(&d, "ComboBox1")->setCurrentIndex(0);
        QVERIFY(d.runQuery());
        QCOMPARE(column(DM1->AQrkfx1, QStringLiteral("rq")), QStringList({"2026-01-01", "2026-01-31"}));
        d.show();
        child<QCheckBox>(&d, "CheckBox1")->setChecked(false);
        child<QComboBox>(&d, "ComboBox1")->setCurrentIndex(1);
        QVERIFY(d.runQuery());
        QCOMPARE(column(DM1->AQrkfx1, QStringLiteral("rq")), QStringList({"2026-01-01", "2026-02-01"}));
        const Filter f = d.filter();
        // The empty box that is always added: every row with a value.
        QCOMPARE(f.lines(), QStringList({"where shbj=:f0", "and lx is not null"}));
    }

    void recordDialogAddAndChange()
    {
        TempDb db;
        addSupplier(db.conn(), QStringLiteral("甲厂"));
        MessageRecorder rec;
        SupplierList w;
        w.show();
        // "新增": a blank name, then a duplicate (after trimming), then a new one; the dialog stays
        // open with its boxes cleared after the save and the list shows the new row.
        bool stayedOpen = false, cleared = false;
        // Three saves in one dialog. "   " trims to empty and gives the Information message. " 甲厂
        // " trims to an existing name and gives the Warning. " 乙厂 " is stored, after which the
        // dialog stays open with cleared boxes for the next record.
        ModalDriver drv("RecordDialog", [&](QWidget *dw) {
            auto *d = static_cast<RecordDialog *>(dw);
            QCOMPARE(d->windowTitle(), QStringLiteral("新增厂商资料"));
            QCOMPARE(child<QLabel>(d, "ST1")->text(), QStringLiteral("新增"));
            auto *name = child<QLineEdit>(d, "Edit1");
            name->setText(QStringLiteral("   "));
            d->saveButton()->click();
            QCOMPARE(rec.lastText(), QStringLiteral("名称不可为空！"));
            QCOMPARE(rec.messages.back().kind, msg::Kind::Information);
            name->setText(QStringLiteral(" 甲厂 "));
            d->saveButton()->click();
            QCOMPARE(rec.lastText(), QStringLiteral("厂商不可重复！"));
            QCOMPARE(rec.messages.back().kind, msg::Kind::Warning);
            name->setText(QStringLiteral(" 乙厂 "));
            child<QLineEdit>(d, "Edit2")->setText(QStringLiteral("李四"));
            d->saveButton()->click();
            stayedOpen = d->isVisible();
            cleared = name->text().isEmpty() && child<QLineEdit>(d, "Edit2")->text().isEmpty();
            // The list's count goes to 2 while the Add dialog is still open.
            QCOMPARE(w.panel(1), QStringLiteral("2"));
            d->closeButton()->click();
        });
        w.run(ListAction::Add);
        QVERIFY(drv.acted());
        QVERIFY(stayedOpen);
        QVERIFY(cleared);
        QCOMPARE(db.conn().scalar(QStringLiteral("select count(*) from ghs")).toInt(), 2);
        QCOMPARE(db.conn().scalar(QStringLiteral("select lxr from ghs where mc='乙厂'")).toString(), QStringLiteral("李四"));
        // "修改": renaming to a taken name is accepted; the dialog closes.
        DM1->AQghs1->last();
        ModalDriver drv2("RecordDialog", [&](QWidget *dw) {
            auto *d = static_cast<RecordDialog *>(dw);
            QCOMPARE(d->windowTitle(), QStringLiteral("修改厂商资料"));
            QCOMPARE(child<QLineEdit>(d, "Edit1")->text(), QStringLiteral("乙厂"));
            child<QLineEdit>(d, "Edit1")->setText(QStringLiteral("甲厂"));
            d->saveButton()->click();
        });
        rec.clear();
        w.run(ListAction::Change);
        QVERIFY(drv2.acted());
        QVERIFY(rec.messages.empty());
        // Two rows now share the name 甲厂.
        QCOMPARE(db.conn().scalar(QStringLiteral("select count(*) from ghs where mc='甲厂'")).toInt(), 2);
    }

    void rejectedAddKeepsTheBoxes()
    {
        // The engine refuses the insert: its text in the error box, the boxes keep what was
        // typed, nothing is stored, and the next save goes through.
        TempDb db;
        MessageRecorder rec;
        DM1->AQghs1->setSql(QStringLiteral("SELECT * FROM ghs"));
        DM1->AQghs1->open();
        RecordDialog d(supplierDialog());
        d.startAdd();
        d.show();
        child<QLineEdit>(&d, "Edit1")->setText(QStringLiteral("己厂"));
        child<QLineEdit>(&d, "Edit2")->setText(QStringLiteral("周七"));
        // Only the next INSERT into ghs fails. The second save below runs normally and stores the
        // row.
        db.conn().failNextStatementContaining(QStringLiteral("INSERT INTO ghs"));
        QVERIFY(!d.save());
        QCOMPARE(rec.messages.size(), size_t(1));
        QCOMPARE(rec.messages[0].kind, msg::Kind::Error);
        QCOMPARE(child<QLineEdit>(&d, "Edit1")->text(), QStringLiteral("己厂"));
        QCOMPARE(child<QLineEdit>(&d, "Edit2")->text(), QStringLiteral("周七"));
        QCOMPARE(db.conn().scalar(QStringLiteral("select count(*) from ghs")).toInt(), 0);
        // The dataset has no row either, so the failed insert left nothing behind in the list.
        QCOMPARE(DM1->AQghs1->recordCount(), 0);
        QVERIFY(d.save());
        QCOMPARE(db.conn().scalar(QStringLiteral("select lxr from ghs where mc='己厂'")).toString(), QStringLiteral("周七"));
    }

    void escClosesWithoutSaving()
    {
        TempDb db;
        RecordDialog d(supplierDialog());
        DM1->AQghs1->setSql(QStringLiteral("SELECT * FROM ghs"));
        DM1->AQghs1->open();
        d.startAdd();
        d.show();
        auto *name = child<QLineEdit>(&d, "Edit1");
        name->setText(QStringLiteral("丁厂"));
        name->setFocus();
        // Esc rejects the dialog: it hides with Rejected and nothing is stored, although a name
        // was typed.
        QTest::keyClick(name, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(db.conn().scalar(QStringLiteral("select count(*) from ghs")).toInt(), 0);
    }

    void enterMovesOnAndSavesInTheLastBox()
    {
        TempDb db;
        MessageRecorder rec;
        DM1->AQghs1->setSql(QStringLiteral("SELECT * FROM ghs"));
        DM1->AQghs1->open();
        RecordDialog d(supplierDialog());
        d.startAdd();
        d.show();
        // The dialog must be the active window for QApplication::focusWidget to report its boxes.
        QApplication::setActiveWindow(&d);
        auto *e1 = child<QLineEdit>(&d, "Edit1");
        auto *e2 = child<QLineEdit>(&d, "Edit2");
        auto *e6 = child<QLineEdit>(&d, "Edit6");
        e1->setFocus();
        e1->setText(QStringLiteral("戊厂"));
        // Enter in a box that is not the last moves focus along the fields order and does not
        // save.
        QTest::keyClick(e1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e2);
        QCOMPARE(db.conn().scalar(QStringLiteral("select count(*) from ghs")).toInt(), 0);
        QTest::keyClick(e2, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e6);
        QTest::keyClicks(e6, QStringLiteral("1a0-0.8"));
        QCOMPARE(e6->text(), QStringLiteral("1008")); // digits only
        // Enter in the last box saves. The dialog stays visible and focus returns to the first
        // box, ready for the next record.
        QTest::keyClick(e6, Qt::Key_Return);
        QCOMPARE(db.conn().scalar(QStringLiteral("select yb from ghs where mc='戊厂'")).toString(), QStringLiteral("1008"));
        QVERIFY(d.isVisible());
        QCOMPARE(QApplication::focusWidget(), e1);
    }

    void enterMovesOnFromEveryKindOfBox_data()
    {
        // Each row starts in a box of another kind and expects focus in the next box of the
        // employee fields order.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("text") << "Edit1" << "ComboBox1";
        QTest::newRow("editable choice") << "ComboBox1" << "Edit6";
        QTest::newRow("number") << "Edit6" << "Edit7";
        QTest::newRow("identity number") << "Edit7" << "Edit8";
    }
    void enterMovesOnFromEveryKindOfBox()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        TempDb db;
        DM1->AQyg1->setSql(QStringLiteral("SELECT * FROM yg"));
        DM1->AQyg1->open();
        RecordDialog d(employeeDialog());
        d.startAdd();
        d.show();
        QApplication::setActiveWindow(&d);
        // Waiting for activation makes sure the focus calls below take effect.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        child<QWidget>(&d, from.toLatin1().constData())->setFocus();
        // The key goes where the keyboard is: inside an editable combo box, its line edit.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QWidget *target = child<QWidget>(&d, to.toLatin1().constData());
        // Focus may sit in a child of the target, since an editable combo box gives the keyboard
        // to its line edit; the failure text names whichever widget holds the focus.
        QVERIFY2(QApplication::focusWidget() == target || target->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(QApplication::focusWidget()->objectName()));
    }

    void changeWritesOnlyWhatTheOperatorChanged_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qlonglong>("wage");
        QTest::addColumn<QString>("idNumber");
        QTest::addColumn<QString>("remark");
        // Retyping "33.3333" matches the shown text, so the wage keeps 333333. "12.345" is rounded
        // half to even to 12.34 and stored as 123400.
        QTest::newRow("remark only: the wage keeps its four decimals") << "Edit8" << "B2" << 333333LL << "110105194912310021" << "B2";
        QTest::newRow("wage retyped as shown") << "Edit6" << "33.3333" << 333333LL << "110105194912310021" << "旧";
        QTest::newRow("wage changed: rounded as typed") << "Edit6" << "12.345" << 123400LL << "110105194912310021" << "旧";
        // A lowercase x is stored uppercase. In "1101x05" the x is accepted only as the last
        // character, so the digits after it are refused and "1101X" is stored.
        QTest::newRow("identity number ending in x") << "Edit7" << "11010519491231002x" << 333333LL << "11010519491231002X" << "旧";
        QTest::newRow("x only as the last character") << "Edit7" << "1101x05" << 333333LL << "1101X" << "旧";
    }
    void changeWritesOnlyWhatTheOperatorChanged()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(qlonglong, wage);
        QFETCH(QString, idNumber);
        QFETCH(QString, remark);
        TempDb db;
        twoEmployees(db.conn());
        MessageRecorder rec;
        RecordDialog d(employeeDialog());
        d.startChange();
        d.show();
        QApplication::setActiveWindow(&d);
        // Before editing, the box shows the stored 333333 with four decimals.
        QCOMPARE(d.boxText(QStringLiteral("jbgz")), QStringLiteral("33.3333"));
        auto *e = child<QLineEdit>(&d, box.toLatin1().constData());
        e->setFocus();
        // Selecting everything first makes the typed text replace the box's content instead of
        // appending to it.
        e->selectAll();
        QTest::keyClicks(e, typed);
        QVERIFY(d.save());
        QVERIFY(rec.messages.empty());
        const QString who = QStringLiteral(" from yg where xm='张三'");
        // Only the retyped field changes; the other two keep their stored values.
        QCOMPARE(db.conn().scalar(QStringLiteral("select jbgz") + who).toLongLong(), wage);
        QCOMPARE(db.conn().scalar(QStringLiteral("select sfz") + who).toString(), idNumber);
        QCOMPARE(db.conn().scalar(QStringLiteral("select bz") + who).toString(), remark);
    }

    void duplicateKeyOnChange_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        // " 李四 " is trimmed and matches the other employee, so it is refused. Keeping one's own
        // name is never a duplicate, and without the rule a rename to 李四 is stored.
        QTest::newRow("own name kept") << true << "张三" << "" << "张三";
        QTest::newRow("another's name") << true << " 李四 " << "员工不可重复！" << "张三";
        QTest::newRow("a new name") << true << "王五" << "" << "王五";
        QTest::newRow("records without that rule") << false << "李四" << "" << "李四";
    }
    void duplicateKeyOnChange()
    {
        QFETCH(bool, refuse);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TempDb db;
        twoEmployees(db.conn());
        MessageRecorder rec;
        RecordDialog d(employeeDialog(refuse));
        d.startChange();
        d.show();
        // The remark is changed too, so that on a refusal its unchanged "旧" proves nothing at all
        // was written.
        child<QLineEdit>(&d, "Edit8")->setText(QStringLiteral("改"));
        child<QLineEdit>(&d, "Edit1")->setText(name);
        QCOMPARE(d.save(), message.isEmpty());
        QCOMPARE(rec.lastText(), message);
        // The row is looked up by identity number because its name may have changed.
        QCOMPARE(db.conn().scalar(QStringLiteral("select xm from yg where sfz='110105194912310021'")).toString(), stored);
        if (!message.isEmpty()) {
            QCOMPARE(rec.messages.back().kind, msg::Kind::Warning);
            QVERIFY(d.isVisible());
            QCOMPARE(db.conn().scalar(QStringLiteral("select bz from yg where sfz='110105194912310021'")).toString(), QStringLiteral("旧"));
        }
    }

    void gridEnterStaysInsideItsWindow()
    {
        // The list beside another child window of the main window: Enter walks the cells as Tab
        // does in a grid, and never hands the focus to the other window.
        TempDb db;
        addSupplier(db.conn(), QStringLiteral("甲厂"));
        addSupplier(db.conn(), QStringLiteral("乙厂"));
        QMdiArea area;
        area.resize(1200, 700);
        // true sets enterMovesOn, so Enter walks the grid's cells.
        auto *list = new SupplierList(true);
        QMdiSubWindow *listSub = area.addSubWindow(list);
        // A second child window that must never receive focus from the list's Enter.
        auto *other = new QLineEdit;
        area.addSubWindow(other)->show();
        area.show();
        QApplication::setActiveWindow(&area);
        QVERIFY(QTest::qWaitForWindowActive(&area));
        listSub->show();
        area.setActiveSubWindow(listSub);
        QTableView *g = list->grid();
        QVERIFY(!g->verticalHeader()->isVisible()); // no row-number column
        g->setFocus();
        // Starting at column 3 of five: Enter reaches column 4, and the next Enter wraps to row 1,
        // column 0, moving the dataset's current record to 1.
        g->setCurrentIndex(g->model()->index(0, 3));
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(g->currentIndex(), g->model()->index(0, 4));
        QTest::keyClick(g, Qt::Key_Return); // past the last column: the next row
        QCOMPARE(g->currentIndex(), g->model()->index(1, 0));
        QCOMPARE(DM1->AQghs1->recNo(), 1);
        QCOMPARE(QApplication::focusWidget(), g);
        QCOMPARE(area.activeSubWindow(), listSub);
        // Esc still closes the list.
        QPointer<SupplierList> gone(list);
        QTest::keyClick(g, Qt::Key_Escape);
        QTRY_VERIFY(gone.isNull());
    }

    void listOpensToShowItsColumnsAndKeepsItsPlacement()
    {
        TempDb db;
        addSupplier(db.conn(), QStringLiteral("甲厂"));
        // A fresh file, so the first opening has no saved placement to restore.
        windowstate::setFilePath(m_state.filePath(QStringLiteral("placement.ini"))); // nothing kept yet
        QMdiArea area;
        area.resize(1300, 700);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // Each opening creates a new list in its own sub-window and returns both, so every opening
        // starts from what was saved.
        auto open = [&area] {
            auto *w = new SupplierList;
            QMdiSubWindow *sub = area.addSubWindow(w);
            w->show();
            sub->show();
            return std::pair{w, sub};
        };
        auto [w, sub] = open();
        // Every column in sight, as tall as the main window allows, wholly inside it.
        QVERIFY2(w->grid()->viewport()->width() >= w->grid()->horizontalHeader()->length(),
                 qPrintable(QStringLiteral("%1 < %2").arg(w->grid()->viewport()->width()).arg(w->grid()->horizontalHeader()->length())));
        // The first opening fills the main window's full height and lies wholly inside its
        // viewport.
        QCOMPARE(sub->height(), area.viewport()->height());
        QVERIFY(area.viewport()->rect().contains(sub->geometry()));
        // What the operator arranges is there on the next opening.
        w->grid()->setColumnWidth(1, 150);
        sub->resize(640, 420);
        // The size is written under "ListWindow" when the window is resized, before it is closed.
        QCOMPARE(windowstate::placement(QStringLiteral("ListWindow")).size, QSize(640, 420)); // kept while still open
        sub->close();
        QTRY_VERIFY(area.subWindowList().isEmpty());
        auto [w2, sub2] = open();
        QCOMPARE(sub2->size(), QSize(640, 420));
        QCOMPARE(w2->grid()->columnWidth(1), 150);
        // Only the column the operator widened changes; column 0 keeps its width of 80.
        QCOMPARE(w2->grid()->columnWidth(0), 80);
        // A maximized state is saved too and restored on the next opening.
        sub2->showMaximized();
        sub2->close();
        QTRY_VERIFY(area.subWindowList().isEmpty());
        auto [w3, sub3] = open();
        QVERIFY(sub3->isMaximized());
        sub3->close();
    }

    void numberBoxes_data()
    {
        // Kind 0 is an unsigned decimal box, 1 a signed one and 2 a digits-only box.
        QTest::addColumn<int>("kind"); // 0 unsigned, 1 signed, 2 digits
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // A refused key leaves the text as it was: the second point in "12.5.3" is dropped, giving
        // "12.53", and the minus in "5-" is refused because it is not in front.
        QTest::newRow("second point refused") << 0 << "12.5.3" << "12.53";
        QTest::newRow("letters refused") << 0 << "a1b2" << "12";
        QTest::newRow("no minus unless allowed") << 0 << "-5" << "5";
        QTest::newRow("minus where allowed") << 1 << "-5.5" << "-5.5";
        QTest::newRow("minus only in front") << 1 << "5-" << "5";
        QTest::newRow("leading point") << 0 << ".5" << ".5";
        QTest::newRow("digits: no point") << 2 << "12.3" << "123";
        QTest::newRow("digits: no letters") << 2 << "0x01" << "001";
    }
    void numberBoxes()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QLineEdit e;
        if (kind == 2) numbers::makeDigitBox(&e);
        else numbers::makeDecimalBox(&e, kind == 1 ? numbers::Sign::Signed : numbers::Sign::Unsigned);
        QTest::keyClicks(&e, typed);
        QCOMPARE(e.text(), shown);
        // Pasted text follows the same rule.
        QLineEdit p;
        // Inserting ".3" into "1.2" would make two points, so the whole insertion is refused and
        // the text stays "1.2".
        numbers::makeDecimalBox(&p);
        p.setText(QStringLiteral("1.2"));
        p.insert(QStringLiteral(".3"));
        QCOMPARE(p.text(), QStringLiteral("1.2"));
    }

    void roundedBoxText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Only text with more than two decimals is rounded, half to even. "2.125" becomes 2.12,
        // "2.135" becomes 2.14, and "2.12500001" is above half and becomes 2.13. Shorter text such
        // as "3.40" stays exactly as typed.
        QTest::newRow("three decimals") << "1234.567" << "1234.57";
        QTest::newRow("half to even down") << "2.125" << "2.12";
        QTest::newRow("half to even up") << "2.135" << "2.14";
        QTest::newRow("above half in a long tail") << "2.12500001" << "2.13";
        QTest::newRow("two decimals stay as typed") << "3.40" << "3.40";
        QTest::newRow("one decimal stays") << "3.4" << "3.4";
        QTest::newRow("no point stays") << "15" << "15";
        // Rounding carries through every digit: 9.999 becomes 10.00, keeping two decimals.
        QTest::newRow("carry") << "9.999" << "10.00";
    }
    void roundedBoxText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(numbers::roundedText(typed, 2), stored);
    }

    void zeroWhenEmptied()
    {
        QLineEdit e;
        numbers::makeDecimalBox(&e);
        numbers::zeroWhenEmptied(&e);
        e.setText(QStringLiteral("12"));
        e.setFocus();
        e.selectAll();
        // Deleting all of the text puts "0" back and leaves it selected, so the next key replaces
        // it.
        QTest::keyClick(&e, Qt::Key_Backspace);
        QCOMPARE(e.text(), QStringLiteral("0"));
        QTest::keyClicks(&e, QStringLiteral("7"));
        QCOMPARE(e.text(), QStringLiteral("7")); // the zero was selected: typing replaces it
    }

    void exportWorkbook()
    {
        TempDb db;
        Connection &c = db.conn();
        // Prices are bound as Decimal values. The parse result is dereferenced directly, so every
        // literal passed here must parse.
        auto add = [&](const char *txm, const char *ppgg, const char *dw, const char *xj) {
            c.exec(QStringLiteral("INSERT INTO sp (txm, ppgg, dw, xj, lb) VALUES (?, ?, ?, ?, '饮料')"),
                   {{{}, QString::fromUtf8(txm)}, {{}, QString::fromUtf8(ppgg)}, {{}, QString::fromUtf8(dw)},
                    {{}, QVariant::fromValue(*Decimal::parse(QLatin1String(xj)))}});
        };
        add("000123", "  可乐 330ml ", "瓶", "2.5");
        add("0042", "雪碧", "罐", "3");
        add("69", "O'Neil 'quoted'", "箱", "48.75");
        Dataset *ds = DM1->AQsp1;
        ds->setSql(QStringLiteral("select * from sp order by id"));
        ds->open();
        // The current row is set to 1 before export so the test can check that export leaves the
        // operator's row current.
        ds->moveTo(1);
        QTableView view;
        QList<GridColumn> cols;
        for (auto p : {std::pair{"txm", "条码"}, {"ppgg", "品名规格型号"}, {"dw", "单位"}, {"xj", "销售单价"}, {"lb", "类别"}}) {
            GridColumn g;
            g.field = QLatin1String(p.first);
            g.title = QString::fromUtf8(p.second);
            cols << g;
        }
        // A column hidden in the column map is not written at all, so maxcol is 4. The column
        // hidden on the view (index 2) keeps its place but stays empty.
        cols[4].visible = false; // hidden by the screen's column map
        bindGrid(&view, ds, cols);
        view.setColumnHidden(2, true); // and one hidden at run time (the third)
        QTemporaryDir out;
        // Writes go to the temporary folder, and the opener hook records the path instead of
        // starting a desktop program.
        xlsx::setExportDirectory(out.path());
        QString opened;
        xlsx::setOpener([&](QWidget *, const QString &path) {
            opened = path;
            return true;
        });
        MessageRecorder rec;
        const QString path = xlsx::exportGrid(nullptr, &view, QStringLiteral("商品资料"));
        // An empty opener restores the default, so later tests start a real opener unless they set
        // their own.
        xlsx::setOpener({});
        QVERIFY(rec.messages.empty());
        QVERIFY(!path.isEmpty());
        QCOMPARE(opened, path);
        QVERIFY(path.startsWith(out.path()));
        QCOMPARE(ds->recNo(), 1); // the operator's row stays current

        const QJsonObject wb = readWorkbook(path);
        const QJsonArray rows = wb.value(QStringLiteral("rows")).toArray();
        // Four rows: the title row and three goods.
        QCOMPARE(rows.size(), 4);
        auto cell = [&](int r, int col) { return rows[r].toArray()[col].toObject(); };
        auto value = [&](int r, int col) { return cell(r, col).value(QStringLiteral("v")); };
        QCOMPARE(value(0, 0).toString(), QStringLiteral("条码"));
        QCOMPARE(value(0, 1).toString(), QStringLiteral("品名规格型号"));
        QCOMPARE(value(0, 3).toString(), QStringLiteral("销售单价"));
        QCOMPARE(wb.value(QStringLiteral("maxcol")).toInt(), 4); // nothing for the hidden fifth column
        for (int r = 0; r < 4; ++r) {
            QVERIFY2(value(r, 2).isNull(), "the hidden third column stays empty");
            // Every written column, the price included, carries the "@" text format; this is how
            // the leading zeros of the bar codes survive.
            for (int col : {0, 1, 3}) QCOMPARE(cell(r, col).value(QStringLiteral("f")).toString(), QStringLiteral("@"));
        }
        QCOMPARE(value(1, 0).toString(), QStringLiteral("000123")); // leading zeros kept: text
        QCOMPARE(value(2, 0).toString(), QStringLiteral("0042"));
        QCOMPARE(value(1, 1).toString(), QStringLiteral("可乐 330ml")); // trimmed
        QCOMPARE(value(3, 1).toString(), QStringLiteral("O'Neil 'quoted'"));
        QCOMPARE(value(1, 3).toString(), QStringLiteral("2.5"));
        QCOMPARE(value(3, 3).toString(), QStringLiteral("48.75"));
        xlsx::setExportDirectory({});
    }

    void exportFailuresAndCancel()
    {
        TempDb db;
        // 50 suppliers, more than the cancel point below.
        for (int i = 0; i < 50; ++i) addSupplier(db.conn(), QStringLiteral("厂%1").arg(i));
        MessageRecorder rec;
        SupplierList w;
        w.show();
        // A folder that cannot be written: the system's failure message, nothing opened.
        xlsx::setExportDirectory(QStringLiteral("/proc/no-such-folder"));
        bool opened = false;
        xlsx::setOpener([&](QWidget *, const QString &) { return opened = true; });
        w.run(ListAction::Export);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("数据导出失败！")});
        QCOMPARE(rec.messages[0].kind, msg::Kind::Information);
        QVERIFY(!opened);
        xlsx::setOpener({});
        xlsx::setExportDirectory({});
        // Cancelling keeps the rows already written.
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("x.xlsx"));
        // The progress callback returns false once 10 rows are done. The workbook keeps the title
        // row plus those 10 rows, hence 11.
        const auto r = xlsx::writeWorkbook(path, *DM1->AQghs1, xlsx::gridColumns(w.grid()), [](int done) { return done < 10; });
        QCOMPARE(r, xlsx::Result::Cancelled);
        QCOMPARE(readWorkbook(path).value(QStringLiteral("rows")).toArray().size(), 11);
    }

    void exportToldWhereWhenNothingOpensIt()
    {
        // A desktop whose opener finds no program for the workbook.
        QTemporaryDir bin;
        // A fake xdg-open that exits with 3 is placed first on PATH, so the real opener finds no
        // program for the workbook.
        QFile fake(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("#!/bin/sh\nexit 3\n");
        fake.close();
        fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        // /usr/bin and /bin stay on PATH so that other tools are still found.
        qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
        TempDb db;
        addSupplier(db.conn(), QStringLiteral("甲厂"));
        QTemporaryDir out;
        xlsx::setExportDirectory(out.path());
        MessageRecorder rec;
        SupplierList w;
        w.show();
        w.run(ListAction::Export);
        // The message arrives once the opener has run, so QTRY waits for it before PATH is
        // restored.
        QTRY_COMPARE(rec.messages.size(), size_t(1));
        qputenv("PATH", oldPath);
        xlsx::setExportDirectory({});
        const QStringList files = QDir(out.path()).entryList({QStringLiteral("*.xlsx")});
        QCOMPARE(files.size(), 1);
        // The file is named after the list title followed by "_". The message gives its full path
        // in native separators.
        QVERIFY(files[0].startsWith(QStringLiteral("厂商资料_")));
        QCOMPARE(rec.messages[0].kind, msg::Kind::Information);
        QVERIFY(rec.lastText().contains(QDir::toNativeSeparators(out.filePath(files[0]))));
    }

    void exportKeepsTheWindowResponsive()
    {
        TempDb db;
        {
            // 40000 inserts in one transaction keep the setup fast.
            Connection::Transaction t(db.conn());
            for (int i = 0; i < 40000; ++i)
                addSupplier(db.conn(), QStringLiteral("厂商名称%1").arg(i), QStringLiteral("联系人%1").arg(i), QStringLiteral("1390000%1").arg(i));
            t.commit();
        }
        QTemporaryDir out;
        xlsx::setExportDirectory(out.path());
        xlsx::setOpener([](QWidget *, const QString &) { return true; });
        SupplierList w;
        w.show();
        QElapsedTimer clock;
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        // A 5 ms timer counts ticks while export runs. The check asks for at least one tick per
        // 200 ms of export time: an export taking 2000 ms must see 10 or more, which shows the
        // event loop kept running.
        timer.start(5);
        clock.start();
        w.run(ListAction::Export);
        const qint64 took = clock.elapsed();
        timer.stop();
        xlsx::setOpener({});
        xlsx::setExportDirectory({});
        // Timers (and so painting and the cancel button) ran while the rows were written.
        QVERIFY2(ticks >= took / 200, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(took)));
        QVERIFY(ticks > 0);
    }

    void chooserFillsOnlyItsCaller()
    {
        TempDb db;
        addSupplier(db.conn(), QStringLiteral("甲厂"));
        addSupplier(db.conn(), QStringLiteral("乙厂"), QString(), QStringLiteral("北京"));
        // In mode "tjcg", the chosen row's mc field goes into the caller's Edit5.
        selection::registerBoxes(QStringLiteral("Chooser"), QStringLiteral("tjcg"), {{QStringLiteral("mc"), QStringLiteral("Edit5")}});
        QWidget purchase, payable;
        // Both callers get Edit5 and Edit6, so a wrongly aimed fill would show up in either one.
        for (QWidget *caller : {&purchase, &payable})
            for (const char *n : {"Edit5", "Edit6"}) (new QLineEdit(caller))->setObjectName(QLatin1String(n));
        ChooserConfig cfg;
        cfg.title = QStringLiteral("选择厂商资料");
        cfg.thing = QStringLiteral("厂商");
        cfg.dataset = DM1->AQghs1;
        cfg.columns = supplierColumns();
        cfg.search = {Condition::like(QStringLiteral("厂商名称"), QStringLiteral("Edit1"), QStringLiteral("mc"), true)};
        MessageRecorder rec;
        Chooser ch(cfg, &payable);
        // The chooser's parent is payable but purchase is named as the caller, so only purchase's
        // Edit5 may receive 乙厂.
        ch.setMode(QStringLiteral("tjcg"), &purchase);
        QCOMPARE(child<QLabel>(&ch, "xzbj")->text(), QStringLiteral("tjcg"));
        ch.show();
        QCOMPARE(DM1->AQghs1->recordCount(), 2);
        DM1->AQghs1->moveTo(1);
        // Enter on the grid chooses the current row (乙厂) and accepts the dialog.
        QTest::keyClick(ch.grid(), Qt::Key_Return);
        QVERIFY(rec.messages.empty());
        QCOMPARE(child<QLineEdit>(&purchase, "Edit5")->text(), QStringLiteral("乙厂"));
        QVERIFY(child<QLineEdit>(&purchase, "Edit6")->text().isEmpty());
        QVERIFY(child<QLineEdit>(&payable, "Edit5")->text().isEmpty());
        QCOMPARE(ch.result(), int(QDialog::Accepted));
        // Nothing to choose: the message, and the dialog stays.
        Chooser ch2(cfg, &purchase);
        // Without a caller widget, the chooser presumably falls back to its parent, purchase.
        ch2.setMode(QStringLiteral("tjcg"));
        ch2.show();
        child<QLineEdit>(&ch2, "Edit1")->setText(QStringLiteral("无此厂"));
        ch2.runQuery();
        // A search matching no row leaves nothing to choose: choose returns false, shows the
        // message and keeps the dialog open.
        QVERIFY(!ch2.choose());
        QCOMPARE(rec.lastText(), QStringLiteral("没有厂商可选择！"));
        QVERIFY(ch2.isVisible());
    }

    // A number or name the table's unique index refuses is told in the system's words only: the
    // engine's "UNIQUE constraint failed: ysfx.dh" (or the server's "duplicate key value") never
    // reaches the operator.
    void duplicateToldInTheSystemsWords()
    {
        TempDb db;
        MessageRecorder rec;
        const auto insert = [&] {
            db.conn().exec(QStringLiteral("INSERT INTO ysfx (dh, kdrq, qk) VALUES ('YS202612130001', '2026-12-13', 1000000)"));
        };
        // The first insert is stored and guarded returns true. The same number again is refused by
        // the table, and guarded returns false after exactly one message.
        QVERIFY(guarded(insert));
        QVERIFY(!guarded(insert));
        QCOMPARE(rec.messages.size(), size_t(1));
        QVERIFY2(rec.lastText().startsWith(QStringLiteral("要保存的数据与已有的记录重复")), qPrintable(rec.lastText()));
        QVERIFY2(!rec.lastText().contains(QStringLiteral("ysfx")) && !rec.lastText().contains(QStringLiteral("UNIQUE"), Qt::CaseInsensitive),
                 qPrintable(rec.lastText()));
    }

private:
    // A temporary folder alive for the whole run; it holds ui.ini and placement.ini.
    QTemporaryDir m_state;

};

// QTEST_MAIN creates the application and runs each private slot in declaration order, feeding each
// slot with the rows of its _data slot. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TstLists)
#include "tst_lists.moc"
