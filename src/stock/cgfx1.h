#pragma once
// The purchase details list "采购明细表": today's purchase lines with their totals, returns in
// red, un-audited lines on light green; "反审" takes a line's posting out of stock, "新增" and
// "修改" open the purchase entry dialog, "查询" the query "按条件查询".
#include "listwindow.h"
#include "purchases.h"
#include "querydialog.h"

class TFcgfx1 : public ListWindow {
    Q_OBJECT
public:
    explicit TFcgfx1(QWidget *parent = nullptr);
    void refreshStatus() override;
    // Shows every purchase line the filter lines select (the drill-down of the statistics).
    void showLines(const purchases::Sql &filter);
    // The window open now, if any.
    static TFcgfx1 *current();

protected:
    void onAdd() override;
    void onChange() override;
    QueryDialog *makeQuery() override;
};

// "按条件查询" of the purchase list: dates, type, supplier, barcode, name, employee.
class TFcxcg1 : public QueryDialog {
    Q_OBJECT
public:
    explicit TFcxcg1(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *e) override;
};
