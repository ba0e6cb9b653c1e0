#pragma once
// Gifts: the list "赠品资料" (stock not above 0 in red), the add-or-change dialog, the query
// "按条件查询" and the chooser "选择赠品资料" of the points exchange.
#include "chooser.h"
#include "listwindow.h"
#include "querydialog.h"
#include "recorddialog.h"

class TFzp1 : public ListWindow {
    Q_OBJECT
public:
    explicit TFzp1(QWidget *parent = nullptr);
    void refreshStatus() override; // total quantity and stock value

protected:
    RecordDialog *makeDialog() override;
    QueryDialog *makeQuery() override;
};

class TFtjzp1 : public RecordDialog {
    Q_OBJECT
public:
    explicit TFtjzp1(QWidget *parent = nullptr);
    void chooseUnit(); // the unit list, writing the chosen unit into the unit box

protected:
    bool checkExtra() override;
    void writeExtra(Dataset &ds) override;
    bool eventFilter(QObject *obj, QEvent *ev) override;
};

class TFcxzp1 : public QueryDialog {
    Q_OBJECT
public:
    explicit TFcxzp1(QWidget *parent = nullptr);
};

// Selection mode "tjdui": the chosen gift goes to the exchange dialog through its onChosen call.
class TFzp2 : public Chooser {
    Q_OBJECT
public:
    explicit TFzp2(QWidget *parent = nullptr);
};
