#pragma once
// The cashiers' past shifts "收银交班记录": a list of the closed shifts (today's at first) with
// their figures, queried by date, cashier and till, printed and exported; "查单" lists the slips
// of the current shift in the slip list.
#include "listwindow.h"
#include "querydialog.h"

class TFjbfx1 : public ListWindow {
    Q_OBJECT
public:
    explicit TFjbfx1(QWidget *parent = nullptr);
    void refreshStatus() override;

protected:
    void onDetails() override; // 查单: the shift's slips
    QueryDialog *makeQuery() override;
};

class TFcxjb1 : public QueryDialog {
    Q_OBJECT
public:
    explicit TFcxjb1(QWidget *parent = nullptr);
};
