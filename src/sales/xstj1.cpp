/*
 * Builds the sales statistics window: a list window whose dataset is opened from a condition
 * dialog, with a chart panel beside the grid that redraws from the same result. TFcxxstj1 reads
 * its boxes and radio buttons into Conditions and calls TFxstj1::compute. That opens the query,
 * keeps the conditions as m_last and sets m_hasResult, and refreshStatus and redrawChart read that
 * state. Choosing a grouping in the dialog closes the result at once through setGrouping, and
 * grouping column 7 is shown or hidden to match the statement that ran. StatisticsChart draws
 * daily lines or group bars, and prints its chart on a page ahead of the report's pages.
 */
#include "xstj1.h"
#include "salesscreens.h"
#include "salespostings.h"
#include "dm1.h"
#include "frame.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "printing.h"
#include "querydialog.h"
#include "xsfx1.h"
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

using namespace statistics;

namespace {
// Chart values are drawn, never stored: a double is good enough for a bar's height.
double plotted(Decimal d) { return double(d.raw()) / double(Decimal::Scale); }

// Amount and profit keep these colours in both the line chart and the bar chart, so the two
// figures read alike in either kind.
const QColor kAmountColour(52, 120, 196);
const QColor kProfitColour(230, 140, 40);

// The value axis of money: from zero (or below) to the largest value, labelled in 元 with the
// decimals the figures need (a commission below one yuan reads 0.25, 0.50, not 0, 0).
void moneyAxis(QValueAxis *axis, double lo, double hi)
{
    // Room beyond the longest bar for the value written at its end.
    lo = std::min(lo * 1.12, 0.0);
    // Both ends are stretched by 12 % and clamped so that zero always lies on the axis: a largest
    // value of 1000 becomes 1120 before applyNiceNumbers rounds the range.
    hi = std::max(hi * 1.12, 0.0);
    // Since lo is at most 0 and hi at least 0, they are equal only when both are 0; the range
    // becomes 0 to 1 so the axis is never empty.
    if (lo == hi) hi = 1;
    axis->setRange(lo, hi);
    axis->applyNiceNumbers();
    const double span = axis->max() - axis->min();
    // The decimals follow the span after rounding: a span of 0.5 gets two decimals, 50 gets one,
    // and 500 gets none.
    axis->setLabelFormat(span < 10 ? QStringLiteral("%.2f") : span < 100 ? QStringLiteral("%.1f") : QStringLiteral("%.0f"));
    axis->setTitleText(QStringLiteral("元"));
}

QString groupingTitle(Grouping g)
{
    // Every grouping but Member is titled 经办人, None included; setGrouping calls this only after
    // None has already returned.
    return g == Grouping::Member ? QStringLiteral("会员卡号") : QStringLiteral("经办人");
}
}

// ---------------------------------------------------------------------------------------------
// The chart panel

StatisticsChart::StatisticsChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChartPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The chart is made without a parent and handed to QChartView, which takes it over; chart()
    // always reads it back from the view.
    auto *chart = new QChart;
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setBackgroundRoundness(0);
    m_view = new QChartView(chart, this);
    m_view->setObjectName(QStringLiteral("Chart1"));
    m_view->setRenderHint(QPainter::Antialiasing);
    // With NoFocus the chart stays out of the tab order and Enter navigation of the grid window.
    m_view->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_view, 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    auto *print = new QToolButton(this);
    print->setObjectName(QStringLiteral("SBchart"));
    print->setText(QStringLiteral("打印图表"));
    print->setToolTip(QStringLiteral("统计图和统计表一起打印"));
    print->setFocusPolicy(Qt::NoFocus);
    print->setAutoRaise(true);
    // The button only emits printRequested, and each owning window connects it to its own print
    // path.
    connect(print, &QToolButton::clicked, this, &StatisticsChart::printRequested);
    bar->addWidget(print);
    layout->addLayout(bar);
    // An empty chart with no title; each window sets its own placeholder title after clearing.
    clear();
}

QChart *StatisticsChart::chart() const { return m_view->chart(); }
QString StatisticsChart::title() const { return chart()->title(); }
int StatisticsChart::seriesCount() const { return int(chart()->series().size()); }

int StatisticsChart::pointCount() const
{
    const QList<QAbstractSeries *> all = chart()->series();
    if (all.isEmpty()) return 0;
    // Only the first series is counted: the points of a line series, or the values of the first
    // set of a bar series; any other series type counts 0.
    if (auto *line = qobject_cast<QLineSeries *>(all.first())) return int(line->count());
    if (auto *bars = qobject_cast<QAbstractBarSeries *>(all.first()))
        return bars->barSets().isEmpty() ? 0 : int(bars->barSets().first()->count());
    return 0;
}

void StatisticsChart::clear()
{
    QChart *c = chart();
    // removeAllSeries deletes the series, but removeAxis only detaches an axis and returns it to
    // the caller, so each one is deleted here; otherwise every redraw would leave the old axes
    // alive.
    c->removeAllSeries();
    for (QAbstractAxis *a : c->axes()) {
        c->removeAxis(a);
        delete a;
    }
    c->setTitle(QString());
}

void StatisticsChart::showDaily(const QString &title, const QList<ChartPoint> &days)
{
    clear();
    QChart *c = chart();
    c->setTitle(title);
    auto *amount = new QLineSeries;
    amount->setName(QStringLiteral("金额"));
    auto *profit = new QLineSeries;
    profit->setName(QStringLiteral("毛利润"));
    double lo = 0, hi = 0;
    qint64 first = 0, last = 0;
    for (const ChartPoint &p : days) {
        // Each label is read as an ISO date, and x is its local midnight in milliseconds, the unit
        // QDateTimeAxis works in.
        const qint64 x = QDateTime(QDate::fromString(p.label, Qt::ISODate), QTime(0, 0)).toMSecsSinceEpoch();
        // first and last are the x of the first and last points in list order, and they bound the
        // time axis below.
        if (amount->count() == 0) first = x;
        last = x;
        amount->append(double(x), plotted(p.first));
        profit->append(double(x), plotted(p.second));
        // lo and hi start at 0, so the value axis always includes zero even when every figure is
        // positive.
        lo = std::min({lo, plotted(p.first), plotted(p.second)});
        hi = std::max({hi, plotted(p.first), plotted(p.second)});
    }
    for (QLineSeries *s : {amount, profit}) {
        // Point markers are drawn only when there are fewer than 60 days.
        s->setPointsVisible(days.size() < 60);
        c->addSeries(s);
    }
    amount->setColor(kAmountColour);
    profit->setColor(kProfitColour);
    auto *x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("MM-dd"));
    // One day alone stands on a tick of its own in the middle.
    int ticks = std::clamp(int(days.size()), 2, 7);
    // This also holds for an empty list, where both stay 0. Widening by one day on each side with
    // 3 ticks puts the single day on the middle tick.
    if (first == last) {
        first -= 24 * 3600 * 1000LL;
        last += 24 * 3600 * 1000LL;
        ticks = 3;
    }
    x->setRange(QDateTime::fromMSecsSinceEpoch(first), QDateTime::fromMSecsSinceEpoch(last));
    x->setTickCount(ticks);
    auto *y = new QValueAxis;
    moneyAxis(y, lo, hi);
    // Each axis is added to the chart before a series attaches to it, because attachAxis works
    // only with axes the chart already holds.
    c->addAxis(x, Qt::AlignBottom);
    c->addAxis(y, Qt::AlignLeft);
    for (QLineSeries *s : {amount, profit}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
}

void StatisticsChart::showBars(const QString &title, const QList<ChartPoint> &bars, const QString &first,
                               const QString &second)
{
    clear();
    QChart *c = chart();
    c->setTitle(title);
    // Up to six groups stand upright; more lie down, so that every name has the width of the
    // chart to itself instead of being cut to "…".
    const bool lying = bars.size() > 6;
    // Both kinds share QAbstractBarSeries, so the rest of the method fills either one the same
    // way; 7 groups give horizontal bars, and 6 stay upright.
    QAbstractBarSeries *series = lying ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                                       : static_cast<QAbstractBarSeries *>(new QBarSeries);
    auto *a = new QBarSet(first);
    a->setColor(kAmountColour);
    QBarSet *b = nullptr;
    // An empty name for the second set means one set only: b stays null, and every use below
    // checks it.
    if (!second.isEmpty()) {
        b = new QBarSet(second);
        b->setColor(kProfitColour);
    }
    QStringList labels;
    double lo = 0, hi = 0;
    // Lying bars read from the top down in the order given.
    QList<ChartPoint> ordered = bars;
    if (lying) std::reverse(ordered.begin(), ordered.end());
    for (const ChartPoint &p : std::as_const(ordered)) {
        // An empty group label is shown as (无), so that no category on the axis is left blank.
        labels << (p.label.isEmpty() ? QStringLiteral("(无)") : p.label);
        *a << plotted(p.first);
        lo = std::min(lo, plotted(p.first));
        hi = std::max(hi, plotted(p.first));
        if (b) {
            *b << plotted(p.second);
            lo = std::min(lo, plotted(p.second));
            hi = std::max(hi, plotted(p.second));
        }
    }
    series->append(a);
    if (b) series->append(b);
    // Value labels take the palette's window text colour rather than the bar colour.
    for (QBarSet *set : {a, b})
        if (set) set->setLabelColor(QApplication::palette().color(QPalette::WindowText));
    // The value on each bar, with the figures' decimals.
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value"));
    // Labels sit past the end of each bar, in the 12 % of room that moneyAxis adds.
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    c->addSeries(series);
    auto *names = new QBarCategoryAxis;
    names->append(labels);
    auto *values = new QValueAxis;
    moneyAxis(values, lo, hi);
    // Lying bars swap the axes' sides: names go on the left and values along the bottom.
    c->addAxis(names, lying ? Qt::AlignLeft : Qt::AlignBottom);
    c->addAxis(values, lying ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(names);
    series->attachAxis(values);
    // The legend shows only with two sets; a single set is named by the chart title.
    c->legend()->setVisible(b != nullptr);
}

bool StatisticsChart::print(QWidget *screen, const PrintJob &job, QPrinter &printer)
{
    // prepareList returns null after showing its guard message, and then nothing is printed.
    rpt::ReportForm *form = prepareList(screen, job);
    if (!form) return false;
    rpt::ReportRun run(*form);
    // The printer takes the report's page layout before the painter begins, so the chart page and
    // the report pages share one paper size.
    rpt::setUpPrinter(printer, run.pageLayout());
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // dpu converts report units to printer pixels; the painter is scaled by it for the heading and
    // for every report page.
    const double dpu = printer.resolution() / rpt::kUnitsPerInch;

    // The chart's page: the report's title over the chart, inside margins of 15 mm.
    const double pxPerMm = printer.resolution() / 25.4;
    const QSizeF paper = run.paperSize();
    // Paper size is taken in millimetres here, so on A4 paper 210 mm wide the area is 180 mm wide
    // and starts 15 mm in.
    const QRectF area(15 * pxPerMm, 15 * pxPerMm, (paper.width() - 30) * pxPerMm, (paper.height() - 30) * pxPerMm);
    // "…销售统计表" is headed "…销售统计图" on the chart's page.
    QString heading = form->text(QStringLiteral("QRLdw"));
    if (heading.endsWith(u'表')) heading.chop(1);
    heading += u'图';
    // save and restore keep the report-unit scale away from the chart rendering below, which works
    // in printer pixels.
    painter.save();
    painter.scale(dpu, dpu);
    painter.setFont(rpt::reportFont({QStringLiteral("黑体"), 16, true}));
    painter.drawText(QRectF(15 * rpt::kUnitsPerMm, 15 * rpt::kUnitsPerMm, (paper.width() - 30) * rpt::kUnitsPerMm,
                            12 * rpt::kUnitsPerMm),
                     Qt::AlignCenter, heading);
    painter.restore();
    // Drawn at a size of its own, as wide as the page allows and two thirds as high.
    QChart *c = chart();
    const QSizeF shown = c->size();
    // The chart is laid out 800 wide, with a height ratio capped at 0.66 or at what remains under
    // the 14 mm heading. On A4 portrait (267 − 14) / 180 is above 0.66, so it is 528 high.
    const QSizeF drawn(800, 800 * std::min(0.66, (area.height() - 14 * pxPerMm) / area.width()));
    c->resize(drawn);
    // The target keeps that ratio at the full area width and starts 14 mm down, under the heading.
    const QRectF target(area.left(), area.top() + 14 * pxPerMm, area.width(), area.width() * drawn.height() / drawn.width());
    c->scene()->render(&painter, target, QRectF(c->pos(), drawn));
    // The on-screen size is put back so the panel beside the grid is not left at print size.
    c->resize(shown);

    bool ok = true;
    // The chart already used the first sheet, so each report page starts with newPage. A failed
    // newPage stops the loop and makes print return false.
    for (int i = 0; run.ensurePage(i); ++i) {
        if (!printer.newPage()) {
            ok = false;
            break;
        }
        // The transform is reset before scaling, so the scales of successive pages do not
        // compound.
        painter.resetTransform();
        painter.scale(dpu, dpu);
        rpt::paintPage(painter, run.page(i), dpu);
    }
    return painter.end() && ok;
}

namespace {
// "打印图表": the printer the operator chooses, the chart and the report on it.
void printChartAndReport(QWidget *screen, StatisticsChart *chart, const PrintJob &job)
{
    // A missing, closed or empty result never opens the print dialog.
    if (!job.dataset || !job.dataset->isOpen() || job.dataset->isEmpty()) {
        prepareList(screen, job); // its guard message
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, screen);
    dialog.setWindowTitle(QStringLiteral("打印图表"));
    // Cancelling the dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted) return;
    guarded([&] { chart->print(screen, job, printer); });
}
}

// ---------------------------------------------------------------------------------------------
// The statistics window

TFxstj1::TFxstj1(QWidget *parent) : ListWindow([] {
    ListConfig c;
    c.title = QStringLiteral("销售统计表");
    c.thing = QStringLiteral("统计");
    c.dataset = DM1->AQxstj1;
    // Column order matters: fenzu is index 7, the GroupingColumn that the window hides and shows.
    c.columns = {gridColumn("txm", "条码", 110), gridColumn("ppgg", "品名规格型号", 180), gridColumn("dw", "单位", 50),
                 gridColumn("zsl", "数量", 70, ColumnKind::Amount), gridColumn("zje", "金额", 80, ColumnKind::AmountMoney),
                 gridColumn("zcb", "成本", 80, ColumnKind::AmountMoney), gridColumn("zmaoli", "毛利润", 80, ColumnKind::AmountMoney),
                 gridColumn("fenzu", "分组", 90)};
    c.tools = {{ListAction::Compute, QStringLiteral("SB1")}, {ListAction::Details, QStringLiteral("SB2")},
               {ListAction::Print, QStringLiteral("SB3")}, {ListAction::Export, QStringLiteral("SB4")},
               {ListAction::Close, QStringLiteral("SB5")}};
    c.legends = {{warningText(), QStringLiteral("销售退货")}};
    // Panels 2 to 5 hold the quantity, amount, cost and profit totals that refreshStatus writes.
    c.panels = {QStringLiteral("总计"), QString(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    c.panelWidths = {60, 20, 100, 100, 100, 100};
    c.countPanel = -1;
    c.menu = {ListAction::Compute, ListAction::Print, ListAction::Export};
    c.doubleClick = ListAction::Details;
    c.closedMessage = QStringLiteral("数据表未打开，请先统计！");
    c.nothingToPrint = QStringLiteral("没有数据可打印，请先统计！");
    // Goods returned more than sold, in red.
    c.rowTextColor = [](const Dataset &ds, int row) {
        const int s = ds.fieldIndex(QStringLiteral("zsl"));
        // A negative total quantity is drawn in the colour of the 销售退货 legend.
        return s >= 0 && ds.decAt(row, s) < Decimal() ? warningText() : QColor();
    };
    // The print action goes through TFxstj1::printJob, so the report carries the status bar and
    // the grouping shown in the grid.
    c.print = [](ListWindow &w) { ::printList(&w, static_cast<TFxstj1 &>(w).printJob()); };
    c.size = QSize(1180, 560);
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fxstj1"));
    m_chart = new StatisticsChart;
    setSidePanel(m_chart, 420);
    connect(m_chart, &StatisticsChart::printRequested, this, [this] { printChartAndReport(this, m_chart, printJob()); });
    // The column starts hidden, since no grouped result exists before the first run.
    grid()->setColumnHidden(GroupingColumn, true);
}

PrintJob TFxstj1::printJob() const
{
    PrintJob job = listPrintJob(screen::SalesStatistics);
    job.statusBar = statusBar();
    // The grouping is read from the grid's column, so the printed report follows what is on
    // screen.
    job.grouping = groupingOf(grid(), GroupingColumn);
    return job;
}

void TFxstj1::fill()
{
    // The window opens without a result: "统计" makes one.
    dataset()->close();
    // With the result closed and m_hasResult false, refreshStatus shows the totals of a closed
    // dataset and the chart shows its placeholder.
    m_hasResult = false;
    refreshStatus();
    redrawChart();
}

void TFxstj1::refreshStatus()
{
    // The totals are summed from the dataset by salesTotals, and each is written in plain form
    // into its panel.
    const SalesTotals t = salesTotals(*dataset());
    setPanel(2, t.sl.toPlain());
    setPanel(3, t.je.toPlain());
    setPanel(4, t.cb.toPlain());
    setPanel(5, t.maoli.toPlain());
}

void TFxstj1::hideGroupingColumn() { grid()->setColumnHidden(GroupingColumn, true); }

void TFxstj1::setGrouping(Grouping g)
{
    dataset()->close();
    m_hasResult = false;
    refreshStatus();
    redrawChart();
    if (g == Grouping::None) {
        hideGroupingColumn();
        return;
    }
    model()->column(GroupingColumn).title = groupingTitle(g);
    // The title is changed in the model, then headerDataChanged makes the view repaint the header
    // with it.
    Q_EMIT model()->headerDataChanged(Qt::Horizontal, GroupingColumn, GroupingColumn);
    grid()->setColumnHidden(GroupingColumn, false);
}

void TFxstj1::compute(const Conditions &c)
{
    // open runs first, and m_last and m_hasResult change only after it returns, so a run that
    // throws leaves the earlier conditions in place.
    open(*dataset(), salesQuery(c));
    m_last = c;
    m_hasResult = true;
    refreshStatus();
    redrawChart();
}

void TFxstj1::redrawChart()
{
    // Both checks are needed: fill and setGrouping clear m_hasResult, and the dataset itself may
    // be closed.
    if (!m_hasResult || !dataset()->isOpen()) {
        m_chart->clear();
        m_chart->chart()->setTitle(QStringLiteral("统计后显示图表"));
        return;
    }
    if (m_last.grouping == Grouping::None) {
        QList<ChartPoint> days;
        // Daily figures come from a separate query on the dataset's connection with m_last, not
        // from the grid rows. If it fails, guarded leaves days empty and an empty line chart is
        // drawn.
        guarded([&] { days = dailySales(dataset()->connection(), m_last); });
        m_chart->showDaily(QStringLiteral("每日金额和毛利润"), days);
        return;
    }
    const bool members = m_last.grouping == Grouping::Member;
    // The bars come from the rows of the open result, with 12 and 其他 passed to groupSales.
    QList<ChartPoint> groups = groupSales(*dataset(), 12, QStringLiteral("其他"));
    // A card number says little: the member's name beside it.
    if (members) {
        QStringList cards;
        for (const ChartPoint &p : std::as_const(groups)) cards << p.label;
        QHash<QString, QString> names;
        // All card numbers are looked up in one call; if it fails, names stays empty and every
        // label stays a bare card number.
        guarded([&] { names = memberNames(dataset()->connection(), cards); });
        // A card with a known name becomes the card number, a space and the name; a card without
        // one keeps its number alone.
        for (ChartPoint &p : groups)
            if (const QString name = names.value(p.label); !name.isEmpty()) p.label += u' ' + name;
    }
    const QString by = members ? QStringLiteral("按会员") : QStringLiteral("按经办人");
    m_chart->showBars(by + QStringLiteral("的金额和毛利润"), groups, QStringLiteral("金额"), QStringLiteral("毛利润"));
}

void TFxstj1::onCompute()
{
    // The dialog hides the grouping column when it opens; closed without computing (and without
    // choosing another grouping, which closes the result), the result shown keeps it.
    const bool wasHidden = grid()->isColumnHidden(GroupingColumn);
    // Both states are read before exec, because the dialog's showEvent hides the column and a
    // grouping click closes the result.
    const bool hadResult = dataset()->isOpen();
    TFcxxstj1 d(this);
    // Accepted means runStatistics already ran compute and set the column for the new result.
    if (d.exec() == QDialog::Accepted) return;
    // The column is restored only when the same result is still open; a result closed by a
    // grouping click keeps the dialog's state.
    if (hadResult && dataset()->isOpen()) grid()->setColumnHidden(GroupingColumn, wasHidden);
}

void TFxstj1::onDetails()
{
    // requireOpen stops here when no result is open.
    if (!requireOpen()) return;
    Dataset *ds = dataset();
    // An empty result or no current row gives no details.
    if (ds->isEmpty() || ds->recNo() < 0) return;
    // The grouping of the row is the grouping of the result shown.
    const Grouping g = ds->hasField(QStringLiteral("fenzu")) ? m_last.grouping : Grouping::None;
    // Rows of a grouped run carry fenzu, and its value narrows the details to that member or
    // salesperson; without grouping an empty value is passed.
    const Query q = detailsQuery(ds->text(QStringLiteral("txm")), ds->text(QStringLiteral("ppgg")), ds->text(QStringLiteral("dw")), g,
                                 g == Grouping::None ? QString() : ds->text(QStringLiteral("fenzu")));
    // The details window: the open one to the front, else a new one (which first fills itself
    // with today's lines, then takes these).
    TFxsfx1 *details = menuChild<TFxsfx1>(screen::SalesDetails);
    // Totals of the details window are refreshed only when its dataset opened without error.
    if (guarded([&] { open(*DM1->AQxsfx1, q); })) details->refreshStatus();
}

// ---------------------------------------------------------------------------------------------
// The condition dialog

TFcxxstj1::TFcxxstj1(QWidget *parent) : QDialog(parent), m_window(qobject_cast<TFxstj1 *>(parent))
{
    setObjectName(QStringLiteral("Fcxxstj1"));
    setWindowTitle(QStringLiteral("按条件统计"));
    // The object names given to the conditions are what conditions() later finds the boxes by.
    Condition dates = Condition::dateRange(QStringLiteral("日期从"), QStringLiteral("CheckBox1"), QStringLiteral("rq"));
    // The order of the choices (全部, 销货, 退货) matters, because conditions() casts the combo index
    // straight to SaleKind.
    const Condition kind = Condition::choice(QStringLiteral("类　型"), QStringLiteral("ComboBox1"),
                                             {QStringLiteral("全部"), QStringLiteral("销货"), QStringLiteral("退货")}, {});
    QStringList tenders{QStringLiteral("全部")};
    // If the tender types fail to load, the combo offers only 全部.
    guarded([&] { tenders << sales::tenderTypes(DM1->ADOC1); });
    const Condition tender = Condition::choice(QStringLiteral("支付方式"), QStringLiteral("ComboBox2"), tenders, {});
    m_boxes = new ConditionBoxes(this, {dates, kind, tender, Condition::like(QStringLiteral("会　员"), QStringLiteral("Edit1"), QStringLiteral("hybm")),
                                        Condition::like(QStringLiteral("条　　码"), QStringLiteral("Edit2"), QStringLiteral("txm")),
                                        Condition::like(QStringLiteral("品名规格"), QStringLiteral("Edit3"), QStringLiteral("ppgg")),
                                        Condition::like(QStringLiteral("员　　工"), QStringLiteral("Edit4"), QStringLiteral("jsr"))});
    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_boxes->place(grid);
    outer->addLayout(grid);

    auto *group = new QGroupBox(this);
    auto *radios = new QHBoxLayout(group);
    const QStringList captions{QStringLiteral("不分组统计"), QStringLiteral("会员分组统计"), QStringLiteral("员工分组统计")};
    for (int i = 0; i < captions.size(); ++i) {
        auto *r = new QRadioButton(captions[i], group);
        r->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        radios->addWidget(r);
        m_radios << r;
    }
    // The first radio button, ungrouped, is the initial choice.
    m_radios.first()->setChecked(true);
    outer->addWidget(group);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_compute = new QPushButton(QStringLiteral("统计"), this);
    m_compute->setObjectName(QStringLiteral("BitBtn1"));
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_close->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(m_compute);
    buttons->addWidget(m_close);
    outer->addLayout(buttons);

    // Choosing a grouping (even the one checked already) empties the window's result at once.
    for (int i = 0; i < m_radios.size(); ++i)
        connect(m_radios[i], &QRadioButton::clicked, this, [this, i] {
            // Radio index i is cast to Grouping, so the order of the captions follows the enum's
            // order, with ungrouped as 0.
            if (m_window) m_window->setGrouping(Grouping(i));
        });
    connect(m_compute, &QPushButton::clicked, this, [this] { runStatistics(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    QWidget *last = m_boxes->lastBox();
    // Tab runs through the condition boxes, then the three radio buttons, then 统计 and 关闭.
    QWidget::setTabOrder(last, m_radios[0]);
    for (int i = 1; i < m_radios.size(); ++i) QWidget::setTabOrder(m_radios[i - 1], m_radios[i]);
    QWidget::setTabOrder(m_radios.last(), m_compute);
    QWidget::setTabOrder(m_compute, m_close);
    keys::EnterNavigator *nav = keys::installDialogKeys(this, m_radios.last(), m_compute, m_close);
    // Enter in the type goes to the member box; on a grouping, to the barcode box.
    nav->callOn(findChild<QWidget *>(QStringLiteral("ComboBox1")), [this] { findChild<QWidget *>(QStringLiteral("Edit1"))->setFocus(); });
    for (QRadioButton *r : std::as_const(m_radios))
        nav->callOn(r, [this] { findChild<QWidget *>(QStringLiteral("Edit2"))->setFocus(); });
}

TFcxxstj1::~TFcxxstj1() { delete m_boxes; }

Conditions TFcxxstj1::conditions() const
{
    Conditions c;
    // The radio buttons share one group box and exclude each other, so only one sets the grouping.
    for (int i = 0; i < m_radios.size(); ++i)
        if (m_radios[i]->isChecked()) c.grouping = Grouping(i);
    auto text = [this](const char *name) { return findChild<QLineEdit *>(QLatin1String(name))->text(); };
    c.member = text("Edit1");
    c.barcode = text("Edit2");
    c.name = text("Edit3");
    c.employee = text("Edit4");
    c.kind = SaleKind(findChild<QComboBox *>(QStringLiteral("ComboBox1"))->currentIndex());
    // Index 0 is 全部, which leaves c.tender empty, meaning no tender filter.
    if (const auto *tender = findChild<QComboBox *>(QStringLiteral("ComboBox2")); tender && tender->currentIndex() > 0)
        c.tender = tender->currentText();
    c.dated = findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->isChecked();
    c.from = findChild<QDateEdit *>(QStringLiteral("DateTimePicker1"))->date();
    c.to = findChild<QDateEdit *>(QStringLiteral("DateTimePicker2"))->date();
    return c;
}

void TFcxxstj1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The boxes are cleared on every show, so each run of the dialog starts from empty conditions.
    m_boxes->clear();
    // The column is hidden while the dialog is open; onCompute saved its state before exec.
    if (m_window) m_window->hideGroupingColumn();
    if (QWidget *w = findChild<QWidget *>(QStringLiteral("Edit2"))) w->setFocus();
}

void TFcxxstj1::runStatistics()
{
    // Without a TFxstj1 parent there is no window to compute into, and the button does nothing.
    if (!m_window) return;
    const Conditions c = conditions();
    // On failure the dialog stays open with its conditions, and the guard's message is the only
    // feedback.
    if (!guarded([&] { m_window->compute(c); })) return;
    // The grouping column follows the statement that ran.
    if (c.grouping != Grouping::None) m_window->grid()->setColumnHidden(TFxstj1::GroupingColumn, false);
    msg::info(this, QStringLiteral("统计完毕！"));
    // accept makes exec return Accepted, so onCompute leaves the column as set here.
    accept();
}
