#pragma once
// Employee commission "员工提成表": each salesperson's quantity and amount commission from the
// commission settings of the goods sold, with a chart of the total per salesperson.
#include "listwindow.h"
#include "statistics.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class StatisticsChart;
struct PrintJob;

class TFxstj2 : public ListWindow {
    Q_OBJECT
public:
    explicit TFxstj2(QWidget *parent = nullptr);
    statistics::CommissionConditions conditions() const;
    StatisticsChart *chartPanel() const { return m_chart; }
    PrintJob printJob() const;
    void refreshStatus() override;
    void fill() override;

protected:
    void onCompute() override;
    void showEvent(QShowEvent *e) override;

private:
    void redrawChart();
    StatisticsChart *m_chart = nullptr;
    QCheckBox *m_dated = nullptr;
    QDateEdit *m_from = nullptr, *m_to = nullptr;
    QLineEdit *m_employee = nullptr;
};
