#pragma once
// The purchase statistics "采购统计表": quantity and amount per goods item over the purchase
// lines a "按条件统计" selects, optionally per supplier or per handler; "明细" lists the purchase
// lines of a result row in the purchase details list.
#include "listwindow.h"
#include "purchases.h"
#include <QDialog>
#include <functional>

class QRadioButton;
class ConditionBoxes;

class TFcgtj1 : public ListWindow {
    Q_OBJECT
public:
    explicit TFcgtj1(QWidget *parent = nullptr);
    void fill() override;
    void refreshStatus() override;
    // The grouping chosen in the dialog: the result cleared, the group column shown and titled.
    void setGrouping(purchases::Grouping g);
    // Runs the statement into the window; the grouping of the result shown.
    bool compute(const purchases::Criteria &criteria, purchases::Grouping g);
    int groupColumn() const;
    // "打印": the statistics report, its last column following the group column.
    void printStatistics();

protected:
    void onCompute() override;
    void onDetails() override;

private:
    purchases::Grouping m_chosen = purchases::Grouping::None; // the dialog's choice
    purchases::Grouping m_shown = purchases::Grouping::None;  // the grouping of the result shown
};

// "按条件统计": the conditions, the grouping, "统计" and "关闭".
class TFcxcgtj1 : public QDialog {
    Q_OBJECT
public:
    TFcxcgtj1(TFcgtj1 *window, purchases::Grouping current);
    ~TFcxcgtj1() override;
    purchases::Criteria criteria() const;
    purchases::Grouping grouping() const;
    QRadioButton *groupingButton(purchases::Grouping g) const;
    // "统计": the result into the window, "统计完毕！", the dialog closed.
    bool run();

protected:
    void showEvent(QShowEvent *e) override;

private:
    TFcgtj1 *m_window;
    ConditionBoxes *m_boxes;
    QRadioButton *m_group[3] = {};
};
