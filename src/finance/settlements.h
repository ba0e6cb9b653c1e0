#pragma once
// The two settlement lists, built once and configured twice: collections from customers
// ("销售收款（顾客还款）", skfx against ysfx) and payments to suppliers ("采购付款（本店还款）",
// fkfx against yffx). Saving settles the chosen bill in the same transaction as the row; "反审"
// gives the amount back. Each has its dialog, its bill chooser and the shared query.
#include "chooser.h"
#include "financepostings.h"
#include "listwindow.h"
#include "querydialog.h"
#include "recorddialog.h"

class QDateEdit;
class QLineEdit;

struct SettlementScreens {
    const finance::SettlementBook *book;
    QString dataset;        // "AQskfx1"
    QString billDataset;    // "AQysfx1"
    QString title;          // "销售收款（顾客还款）"
    QString refundLegend;   // "销售退款"
    QList<GridColumn> columns;
    QString thing;          // "收款": "新增收款"
    QString amountLabel;    // "本次收款"
    QString mode;           // "tjskfx"
    bool member;            // the party is a member's card and name rather than a supplier
    QString partyFilter;    // what the party text of the query is matched against
    QString billChooser;    // screen::ReceivableChooser
};
const SettlementScreens &collectionScreens();
const SettlementScreens &paymentScreens();

class SettlementList : public ListWindow {
    Q_OBJECT
public:
    SettlementList(const SettlementScreens &s, QWidget *parent);
    void refreshStatus() override;

protected:
    RecordDialog *makeDialog() override;
    QueryDialog *makeQuery() override;

private:
    const SettlementScreens &m_s;
};

class SettlementDialog : public RecordDialog {
    Q_OBJECT
public:
    SettlementDialog(const SettlementScreens &s, QWidget *parent);
    QDateEdit *datePicker() const { return m_date; }
    QLineEdit *outstandingBox() const { return m_qk; }
    // The bill chooser, as its button and the Enter of an empty bill do.
    void chooseBill();

protected:
    bool checkExtra() override;
    void writeExtra(Dataset &ds) override;
    void clearAfterAdd() override;
    void showEvent(QShowEvent *e) override;

private:
    QStringList partyFields() const;
    void chooseEmployee();
    const SettlementScreens &m_s;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_qk = nullptr;
    bool m_shown = false;
};

class BillChooser : public Chooser {
    Q_OBJECT
public:
    BillChooser(const SettlementScreens &s, QWidget *parent);
};

class TFskfx1 : public SettlementList {
    Q_OBJECT
public:
    explicit TFskfx1(QWidget *parent = nullptr) : SettlementList(collectionScreens(), parent) { setObjectName(QStringLiteral("Fskfx1")); }
};
class TFfkfx1 : public SettlementList {
    Q_OBJECT
public:
    explicit TFfkfx1(QWidget *parent = nullptr) : SettlementList(paymentScreens(), parent) { setObjectName(QStringLiteral("Ffkfx1")); }
};
class TFtjskfx1 : public SettlementDialog {
    Q_OBJECT
public:
    explicit TFtjskfx1(QWidget *parent = nullptr) : SettlementDialog(collectionScreens(), parent) { setObjectName(QStringLiteral("Ftjskfx1")); }
};
class TFtjfkfx1 : public SettlementDialog {
    Q_OBJECT
public:
    explicit TFtjfkfx1(QWidget *parent = nullptr) : SettlementDialog(paymentScreens(), parent) { setObjectName(QStringLiteral("Ftjfkfx1")); }
};
class TFxzys1 : public BillChooser {
    Q_OBJECT
public:
    explicit TFxzys1(QWidget *parent = nullptr) : BillChooser(collectionScreens(), parent) { setObjectName(QStringLiteral("Fxzys1")); }
};
class TFxzyf1 : public BillChooser {
    Q_OBJECT
public:
    explicit TFxzyf1(QWidget *parent = nullptr) : BillChooser(paymentScreens(), parent) { setObjectName(QStringLiteral("Fxzyf1")); }
};

// The query of both settlement lists; the hidden st1 names the list ("skfx" or "fkfx").
class TFcxfkfx1 : public QueryDialog {
    Q_OBJECT
public:
    explicit TFcxfkfx1(QWidget *parent = nullptr, const SettlementScreens &s = collectionScreens());

protected:
    void showEvent(QShowEvent *e) override;
};
