/*
 * Builds the employee commission window: a date range and an employee box placed in the tool bar,
 * a compute action that opens the commission query on them, totals in the status panels, and a bar
 * chart of total commission per salesperson beside the grid. fill resets the conditions and closes
 * the result; onCompute closes, reopens, and then refreshes the totals and chart, both of which
 * read the dataset's open state. The chart's print button checks the result itself before the
 * print dialog, then hands the job to StatisticsChart::print.
 */
#include "xstj2.h"
#include "dm1.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "printing.h"
#include "screenids.h"
#include "xstj1.h"
#include <QChart>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>

using namespace statistics;

TFxstj2::TFxstj2(QWidget *parent) : ListWindow([] {
    ListConfig c;
    c.title = QStringLiteral("员工提成表");
    c.thing = QStringLiteral("提成");
    c.dataset = DM1->AQxstj2;
    c.columns = {gridColumn("yuangong", "员工", 110), gridColumn("sltc", "销售提成额", 110, ColumnKind::Money),
                 gridColumn("jetc", "金额提成额", 110, ColumnKind::Money), gridColumn("ztc", "总提成额", 110, ColumnKind::Money)};
    c.tools = {{ListAction::Compute, QStringLiteral("SB1")}, {ListAction::Print, QStringLiteral("SB2")},
               {ListAction::Export, QStringLiteral("SB3")}, {ListAction::Close, QStringLiteral("SB4")}};
    c.panels = {QStringLiteral("总计"), QString(), QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00")};
    c.panelWidths = {60, 20, 110, 110, 110};
    c.countPanel = -1;
    c.menu = {ListAction::Compute, ListAction::Print, ListAction::Export};
    c.doubleClick = ListAction::Details; // nothing
    c.closedMessage = QStringLiteral("数据表未打开，请先统计！");
    c.nothingToPrint = QStringLiteral("没有数据可打印，请先统计！");
    // A salesperson whose returns outweigh the sales, in red.
    c.rowTextColor = [](const Dataset &ds, int row) {
        const int t = ds.fieldIndex(QStringLiteral("ztc"));
        return t >= 0 && ds.decAt(row, t) < Decimal() ? warningText() : QColor();
    };
    c.print = printListWindow;
    c.size = QSize(1000, 520);
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fxstj2"));
    // The conditions stand in the tool bar, left of the buttons.
    auto *bar = findChild<QWidget *>(QStringLiteral("Panel1"));
    // Panel1 is taken to hold a horizontal layout; the condition widgets are inserted into it
    // ahead of the existing buttons.
    auto *barLayout = qobject_cast<QHBoxLayout *>(bar->layout());
    m_dated = new QCheckBox(QStringLiteral("日期范围"), bar);
    m_dated->setObjectName(QStringLiteral("CheckBox1"));
    auto makeDate = [bar](const char *name) {
        auto *d = new QDateEdit(bar);
        d->setObjectName(QLatin1String(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setMinimumWidth(120);
        return d;
    };
    m_from = makeDate("DateTimePicker1");
    m_to = makeDate("DateTimePicker2");
    // The range stays ordered whichever end moves.
    connect(m_from, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        // Setting the start date past the end date drags the end date along to the same day, and
        // the second handler does the reverse.
        if (d > m_to->date()) m_to->setDate(d);
    });
    connect(m_to, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (d < m_from->date()) m_from->setDate(d);
    });
    m_employee = new QLineEdit(bar);
    m_employee->setObjectName(QStringLiteral("Edit1"));
    m_employee->setAccessibleName(QStringLiteral("员工"));
    m_employee->setFixedWidth(110);
    int at = 0;
    for (QWidget *w : std::initializer_list<QWidget *>{m_dated, m_from, new QLabel(QStringLiteral("至"), bar), m_to,
                                                       new QLabel(QStringLiteral("员　　工"), bar), m_employee})
        barLayout->insertWidget(at++, w);
    setTabOrder(m_dated, m_from);
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_employee);
    // Enter moves on; in the employee box it runs the statistics.
    auto *nav = new keys::EnterNavigator(this);
    for (QWidget *w : std::initializer_list<QWidget *>{m_dated, m_from, m_to, m_employee}) nav->watch(w);
    // Enter in the employee box runs the same compute action as the tool button.
    nav->callOn(m_employee, [this] { run(ListAction::Compute); });

    m_chart = new StatisticsChart;
    setSidePanel(m_chart, 420);
    connect(m_chart, &StatisticsChart::printRequested, this, [this] {
        const PrintJob job = printJob();
        // A closed or empty result shows prepareList's message instead of the print dialog.
        if (!dataset()->isOpen() || dataset()->isEmpty()) {
            prepareList(this, job); // its guard message
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("打印图表"));
        if (dialog.exec() == QDialog::Accepted) guarded([&] { m_chart->print(this, job, printer); });
    });
}

PrintJob TFxstj2::printJob() const
{
    PrintJob job = listPrintJob(screen::Commissions);
    job.statusBar = statusBar();
    return job;
}

CommissionConditions TFxstj2::conditions() const
{
    // Brace order must follow the fields of CommissionConditions: employee, date check, start
    // date, end date.
    return {m_employee->text(), m_dated->isChecked(), m_from->date(), m_to->date()};
}

void TFxstj2::fill()
{
    dataset()->close();
    m_dated->setChecked(false);
    // The end date is set to today before the start date, so a start date left later than today is
    // pulled back by the date handler first and then set to a month earlier.
    m_to->setDate(QDate::currentDate());
    m_from->setDate(QDate::currentDate().addMonths(-1));
    m_employee->clear();
    refreshStatus();
    redrawChart();
}

void TFxstj2::showEvent(QShowEvent *e)
{
    ListWindow::showEvent(e);
    m_employee->setFocus();
}

void TFxstj2::refreshStatus()
{
    const CommissionTotals t = commissionTotals(*dataset());
    // Commission totals are always shown with two decimals, matching the "0.00" panels of the
    // initial configuration.
    setPanel(2, t.sltc.toFixed(2));
    setPanel(3, t.jetc.toFixed(2));
    setPanel(4, t.ztc.toFixed(2));
}

void TFxstj2::redrawChart()
{
    if (!dataset()->isOpen()) {
        m_chart->clear();
        m_chart->chart()->setTitle(QStringLiteral("统计后显示图表"));
        return;
    }
    // No second set name is given, so the chart has one set of bars per salesperson and no legend.
    m_chart->showBars(QStringLiteral("员工总提成额"), commissionBySalesperson(*dataset()), QStringLiteral("总提成额"));
}

void TFxstj2::onCompute()
{
    dataset()->close();
    // Closing first means a failed query leaves no earlier result on screen; totals and chart are
    // refreshed either way, and the message appears only on success.
    const bool ok = guarded([&] { open(*dataset(), commissionQuery(conditions())); });
    refreshStatus();
    redrawChart();
    if (ok) msg::info(this, QStringLiteral("统计完毕！"));
}
