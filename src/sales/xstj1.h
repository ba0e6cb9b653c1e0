#pragma once
// Sales statistics "销售统计表": quantity, amount, cost and gross profit per goods, optionally per
// member or salesperson, with a chart of the result beside the grid, the details of one row, and
// the condition dialog "按条件统计". The chart panel is shared with the commission window.
#include "listwindow.h"
#include "statistics.h"
#include <QDialog>

class QChart;
class QChartView;
class QPrinter;
class QRadioButton;
class ConditionBoxes;
struct PrintJob;

// The chart beside a statistics grid: lines per day or bars per group, redrawn after each run,
// and printed before the report's pages.
class StatisticsChart : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsChart(QWidget *parent = nullptr);
    QChartView *view() const { return m_view; }
    QChart *chart() const;
    QString title() const;
    int seriesCount() const;
    int pointCount() const; // points or bars of the first series

    void clear();
    // Amount and gross profit per day, as two lines over the dates.
    void showDaily(const QString &title, const QList<statistics::ChartPoint> &days);
    // Bars per label: the first values under `first`, the second under `second` (empty: none).
    void showBars(const QString &title, const QList<statistics::ChartPoint> &bars, const QString &first,
                  const QString &second = {});
    // Prints the chart on a page of its own, then the report of the job, on one printer. False
    // when a guard stopped (its message shown) or the printer could not be opened.
    bool print(QWidget *screen, const PrintJob &job, QPrinter &printer);

Q_SIGNALS:
    void printRequested(); // "打印图表"

private:
    QChartView *m_view = nullptr;
};

class TFxstj1 : public ListWindow {
    Q_OBJECT
public:
    explicit TFxstj1(QWidget *parent = nullptr);
    static constexpr int GroupingColumn = 7;

    // A grouping chosen in the condition dialog: the result closes, the totals go back to "0",
    // the grouping column shows under its title or hides.
    void setGrouping(statistics::Grouping g);
    void hideGroupingColumn();
    // A run of the condition dialog: the result, its totals and its chart.
    void compute(const statistics::Conditions &c);
    StatisticsChart *chartPanel() const { return m_chart; }
    PrintJob printJob() const;
    void refreshStatus() override;
    void fill() override;

protected:
    void onCompute() override;
    void onDetails() override;

private:
    void redrawChart();
    StatisticsChart *m_chart = nullptr;
    statistics::Conditions m_last;  // the conditions of the result shown
    bool m_hasResult = false;
};

class TFcxxstj1 : public QDialog {
    Q_OBJECT
public:
    explicit TFcxxstj1(QWidget *parent = nullptr);
    ~TFcxxstj1() override;
    statistics::Conditions conditions() const;
    QPushButton *computeButton() const { return m_compute; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void runStatistics();
    TFxstj1 *m_window = nullptr;
    ConditionBoxes *m_boxes = nullptr;
    QList<QRadioButton *> m_radios;
    QPushButton *m_compute = nullptr, *m_close = nullptr;
};
