#pragma once
// Other income and expense "其他收支": the bookings list with its three totals, the booking
// dialog, the query, and the item catalogue "收支项目设置" with its add dialog.
#include "codelist.h"
#include "listwindow.h"
#include "querydialog.h"
#include "recorddialog.h"

class QDateEdit;

class TFszfx1 : public ListWindow {
    Q_OBJECT
public:
    explicit TFszfx1(QWidget *parent = nullptr);
    void refreshStatus() override;

protected:
    RecordDialog *makeDialog() override;
    QueryDialog *makeQuery() override;
};

class TFtjszfx1 : public RecordDialog {
    Q_OBJECT
public:
    explicit TFtjszfx1(QWidget *parent = nullptr);
    QDateEdit *datePicker() const { return m_date; }

protected:
    bool checkExtra() override;
    void writeExtra(Dataset &ds) override;
    void showEvent(QShowEvent *e) override;

private:
    void chooseEmployee();
    void chooseItem();
    QDateEdit *m_date = nullptr;
    bool m_shown = false;
};

class TFcxszfx1 : public QueryDialog {
    Q_OBJECT
public:
    explicit TFcxszfx1(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *e) override;
};

class TFszxm1 : public CodeList {
    Q_OBJECT
public:
    explicit TFszxm1(QWidget *parent = nullptr);
};

class TFtjszxm1 : public RecordDialog {
    Q_OBJECT
public:
    explicit TFtjszxm1(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *e) override;
};
