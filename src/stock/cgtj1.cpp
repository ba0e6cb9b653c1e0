/*
 * Purchase statistics window and its "按条件统计" dialog. TFcgtj1 opens with no result; onCompute runs
 * TFcxcgtj1, which reads its condition boxes and grouping radios and calls compute, which opens
 * the dataset on the SQL from purchases::statistics. m_chosen follows the grouping picked in the
 * dialog, m_shown the grouping of the result actually displayed; onDetails uses m_shown and the
 * current row to open the purchase list filtered to those lines. Choosing a grouping radio calls
 * setGrouping at once, closing the current result.
 */
#include "cgtj1.h"
#include "cgfx1.h"
#include "dm1.h"
#include "frame.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "printing.h"
#include "querydialog.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using purchases::Grouping;

namespace {
GridColumn tinted(GridColumn c)
{
    c.tint = moneyTint();
    return c;
}

// Supplier gets 厂商; every other grouping, None included, gets 经办人, though the title is only set
// for non-None groupings.
QString groupTitle(Grouping g) { return g == Grouping::Supplier ? QStringLiteral("厂商") : QStringLiteral("经办人"); }
}

TFcgtj1::TFcgtj1(QWidget *parent) : ListWindow([] {
    ListConfig c;
    c.title = QStringLiteral("采购统计表");
    c.dataset = DM1->AQcgtj1;
    // The group column exists in every result but is shown only when a grouping other than None
    // was computed.
    GridColumn fenzu = gridColumn("fenzu", "分组", 160);
    fenzu.visible = false;
    c.columns = {gridColumn("txm", "条码", 120, ColumnKind::Centred), gridColumn("ppgg", "品名规格型号", 230),
                 gridColumn("dw", "单位", 62, ColumnKind::Centred), tinted(gridColumn("zsl", "数量", 90, ColumnKind::Number)),
                 gridColumn("zje", "金额", 90, ColumnKind::Money), fenzu};
    c.tools = {{ListAction::Compute, QStringLiteral("SB1")}, {ListAction::Details, QStringLiteral("SB2")},
               {ListAction::Print, QStringLiteral("SB3")}, {ListAction::Export, QStringLiteral("SB4")},
               {ListAction::Close, QStringLiteral("SB5")}};
    c.legends = {{warningText(), QStringLiteral("采购退货")}};
    c.panels = {QStringLiteral("总计"), QString(), QStringLiteral("0"), QStringLiteral("0"), QString()};
    c.panelWidths = {60, 20, 100, 100, 20};
    c.countPanel = -1;
    c.menu = {ListAction::Compute, ListAction::Print, ListAction::Export};
    c.doubleClick = ListAction::Details;
    c.closedMessage = QStringLiteral("数据表未打开，请先统计！");
    c.nothingToPrint = QStringLiteral("没有数据可打印，请先统计！");
    // Net returns in red (zero is not).
    c.rowTextColor = [](const Dataset &ds, int row) {
        const int zsl = ds.fieldIndex(QStringLiteral("zsl"));
        // Strictly below zero, unlike the purchase list: a net zero is not red.
        return zsl >= 0 && ds.decAt(row, zsl) < Decimal() ? warningText() : QColor();
    };
    c.print = [](ListWindow &w) { static_cast<TFcgtj1 &>(w).printStatistics(); };
    c.size = QSize(860, 500);
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fcgtj1"));
}

// Found by field name, so it follows the column wherever the configuration puts it.
int TFcgtj1::groupColumn() const { return model()->columnOf(QStringLiteral("fenzu")); }

// Opening shows no result: totals "0", the group column hidden.
void TFcgtj1::fill()
{
    dataset()->close();
    grid()->setColumnHidden(groupColumn(), true);
    refreshStatus();
}

void TFcgtj1::refreshStatus()
{
    setPanel(2, totalText(*dataset(), QStringLiteral("zsl")));
    setPanel(3, totalText(*dataset(), QStringLiteral("zje")));
}

void TFcgtj1::setGrouping(Grouping g)
{
    // Only m_chosen changes here; m_shown keeps the grouping of the last computed result until
    // compute succeeds again.
    m_chosen = g;
    // Closing the dataset drops a result whose grouping no longer matches the dialog's choice, and
    // the totals follow.
    dataset()->close();
    refreshStatus();
    if (g != Grouping::None) {
        const int col = groupColumn();
        model()->column(col).title = groupTitle(g);
        // Without this signal the view would keep showing the old header title.
        Q_EMIT model()->headerDataChanged(Qt::Horizontal, col, col);
    }
    grid()->setColumnHidden(groupColumn(), g == Grouping::None);
}

bool TFcgtj1::compute(const purchases::Criteria &criteria, Grouping g)
{
    Dataset *ds = dataset();
    const purchases::Sql sql = purchases::statistics(criteria, g);
    const bool ok = guarded([&] {
        ds->suspend();
        try {
            ds->clearSql();
            for (const QString &l : sql.lines) ds->addSql(l);
            for (const Binding &b : sql.values) ds->bind(b.name, b.value);
            ds->open();
        } catch (...) {
            ds->resume();
            throw;
        }
        ds->resume();
    });
    // On failure the grouping members, the column and the panels are left as they were.
    if (!ok) return false;
    // m_shown is set only here, so a drill-down always reads the group column with the grouping
    // those rows were computed by.
    m_chosen = m_shown = g;
    grid()->setColumnHidden(groupColumn(), g == Grouping::None);
    refreshStatus();
    return true;
}

void TFcgtj1::onCompute()
{
    // Saved before the dialog, because its constructor hides the group column and its radios may
    // call setGrouping.
    const bool wasHidden = grid()->isColumnHidden(groupColumn());
    const Grouping before = m_chosen;
    TFcxcgtj1 d(this, m_chosen);
    // Accepted only after compute succeeded (run), which has already set the column and the
    // totals.
    if (d.exec() == QDialog::Accepted) return;
    // Closed without computing and without another grouping: the result shown keeps its column.
    if (m_chosen == before) grid()->setColumnHidden(groupColumn(), wasHidden);
}

void TFcgtj1::onDetails()
{
    Dataset *ds = dataset();
    if (!ds->isOpen()) {
        msg::warning(this, config().closedMessage);
        return;
    }
    // An empty result or no current row opens nothing.
    if (ds->isEmpty() || ds->recNo() < 0) return;
    // The group value is passed only when the shown result is grouped; e.g. with m_shown None an
    // empty string goes in and fenzu is not read.
    const purchases::Sql filter = purchases::detailsFilter(ds->text(QStringLiteral("txm")), ds->text(QStringLiteral("ppgg")),
                                                           ds->text(QStringLiteral("dw")), m_shown,
                                                           m_shown == Grouping::None ? QString() : ds->text(QStringLiteral("fenzu")));
    TFcgfx1 *list = TFcgfx1::current();
    // An already open list is brought forward and reused.
    if (list && frame()) frame()->activateIfOpen(list);
    // The list the menu would open, so that the menu then finds it open.
    if (!list && frame()) list = qobject_cast<TFcgfx1 *>(frame()->openMenuChild(screen::Purchases));
    if (!list) {
        // Last resort without a frame or menu child; an object of another type is deleted and
        // nothing is shown.
        QWidget *w = screens::create(screen::Purchases, nullptr);
        list = qobject_cast<TFcgfx1 *>(w);
        if (!list) {
            delete w;
            return;
        }
        list->setWindowTitle(QStringLiteral("采购明细表"));
        if (frame()) frame()->showChild(list);
        else list->show();
    }
    list->showLines(filter);
}

void TFcgtj1::printStatistics()
{
    PrintJob job = listPrintJob(screen::PurchaseStatistics);
    job.statusBar = statusBar();
    // The print job carries the status bar's totals and the grouping read from the group column.
    job.grouping = groupingOf(grid(), groupColumn());
    ::printList(this, job);
}

// ---------------------------------------------------------------------------------------------

TFcxcgtj1::TFcxcgtj1(TFcgtj1 *window, Grouping current) : QDialog(window), m_window(window)
{
    setObjectName(QStringLiteral("Fcxcgtj1"));
    setWindowTitle(QStringLiteral("按条件统计"));
    // The type needs no filter of its own: criteria() casts the combo box's index (全部, 进货, 退货) to
    // purchases::Kind, so this order must match that enum.
    const Condition type = Condition::choice(QStringLiteral("类型"), QStringLiteral("lx"),
                                             {QStringLiteral("全部"), QStringLiteral("进货"), QStringLiteral("退货")}, {});
    m_boxes = new ConditionBoxes(this, {Condition::dateRange(QStringLiteral("日期从"), QStringLiteral("rq"), QStringLiteral("rq")), type,
                                        Condition::like(QStringLiteral("厂商"), QStringLiteral("ghs"), QStringLiteral("ghs"), true),
                                        Condition::like(QStringLiteral("条码"), QStringLiteral("txm"), QStringLiteral("txm"), true),
                                        Condition::like(QStringLiteral("品名规格"), QStringLiteral("ppgg"), QStringLiteral("ppgg"), true),
                                        Condition::like(QStringLiteral("员工"), QStringLiteral("jsr"), QStringLiteral("jsr"), true)});
    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_boxes->place(grid);
    outer->addLayout(grid);
    auto *groups = new QHBoxLayout;
    // Radio i stands for Grouping(i) both here and in grouping(), so the captions must keep the
    // enum's order: none, supplier, employee.
    const char *captions[] = {"不分组统计", "厂商分组统计", "员工分组统计"};
    for (int i = 0; i < 3; ++i) {
        m_group[i] = new QRadioButton(QString::fromUtf8(captions[i]), this);
        m_group[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        groups->addWidget(m_group[i]);
    }
    // Checked before the toggled connections below exist, so opening the dialog does not call
    // setGrouping.
    m_group[int(current)]->setChecked(true);
    outer->addLayout(groups);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *compute = new QPushButton(QStringLiteral("统计"), this);
    compute->setObjectName(QStringLiteral("BitBtn1"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(compute);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    // Tab runs from the last condition box through the three radios to 统计 and 关闭.
    QWidget *prev = m_boxes->lastBox();
    for (QRadioButton *r : m_group) {
        setTabOrder(prev, r);
        prev = r;
    }
    setTabOrder(prev, compute);
    setTabOrder(compute, close);
    connect(compute, &QPushButton::clicked, this, [this] { run(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    keys::EnterNavigator *nav = keys::installDialogKeys(this, findChild<QWidget *>(QStringLiteral("jsr")), compute, close);
    QWidget *txm = findChild<QWidget *>(QStringLiteral("txm"));
    // Enter on the type combo box moves on to the supplier box.
    nav->callOn(findChild<QWidget *>(QStringLiteral("lx")), [this] { findChild<QWidget *>(QStringLiteral("ghs"))->setFocus(); });
    for (int i = 0; i < 3; ++i) {
        nav->watch(m_group[i]);
        // Enter on any grouping radio returns to the barcode box.
        nav->callOn(m_group[i], [txm] { txm->setFocus(); });
        // Choosing a grouping clears the window's result at once.
        connect(m_group[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // Only the radio being switched on acts; the one switched off sends toggled(false) and
            // is ignored.
            if (on) m_window->setGrouping(Grouping(i));
        });
    }
    // The group column is hidden while the conditions are chosen (its title stays).
    m_window->grid()->setColumnHidden(m_window->groupColumn(), true);
}

// The condition boxes are deleted here, with the dialog.
TFcxcgtj1::~TFcxcgtj1() { delete m_boxes; }

QRadioButton *TFcxcgtj1::groupingButton(Grouping g) const { return m_group[int(g)]; }

Grouping TFcxcgtj1::grouping() const
{
    for (int i = 0; i < 3; ++i)
        if (m_group[i]->isChecked()) return Grouping(i);
    // Reached only when no radio is checked.
    return Grouping::None;
}

purchases::Criteria TFcxcgtj1::criteria() const
{
    purchases::Criteria k;
    // These widgets are found by the object names the condition boxes give them: the date range
    // named rq yields the check box rq and the date edits DateTimePicker1 and DateTimePicker2.
    k.byDate = findChild<QCheckBox *>(QStringLiteral("rq"))->isChecked();
    k.from = findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->date();
    k.to = findChild<QDateEdit *>(QStringLiteral("DateTimePicker2"))->date();
    k.kind = purchases::Kind(findChild<QComboBox *>(QStringLiteral("lx"))->currentIndex());
    k.ghs = findChild<QLineEdit *>(QStringLiteral("ghs"))->text();
    k.txm = findChild<QLineEdit *>(QStringLiteral("txm"))->text();
    k.ppgg = findChild<QLineEdit *>(QStringLiteral("ppgg"))->text();
    k.jsr = findChild<QLineEdit *>(QStringLiteral("jsr"))->text();
    return k;
}

bool TFcxcgtj1::run()
{
    // On failure the dialog stays open with its conditions, so they can be corrected and tried
    // again.
    if (!m_window->compute(criteria(), grouping())) return false;
    msg::info(this, QStringLiteral("统计完毕！"));
    accept();
    return true;
}

void TFcxcgtj1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Each time the dialog shows, the focus starts at the barcode box.
    findChild<QWidget *>(QStringLiteral("txm"))->setFocus(Qt::OtherFocusReason);
}
