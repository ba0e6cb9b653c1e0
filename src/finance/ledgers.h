#pragma once
// The two ledgers of open bills, built once and configured twice: what customers owe
// ("销售应收（顾客欠款）", ysfx) and what the shop owes its suppliers ("采购应付（本店欠款）", yffx).
// Each has its list, its add-or-change dialog with the daily numbering, and the shared query
// "按条件查询" on the party.
#include "financepostings.h"
#include "listwindow.h"
#include "querydialog.h"
#include "recorddialog.h"

class QDateEdit;
class QLabel;

// What tells one ledger's screens from the other's.
struct LedgerScreens {
    const finance::Ledger *ledger;
    QString dataset;        // the shared dataset, "AQysfx1"
    QString title;          // "销售应收（顾客欠款）"
    QString refundLegend;   // "销售应退款"
    QList<GridColumn> columns;
    QString thing;          // "应收款": "新增应收款"
    QString amountLabel;    // "应收金额": the amount in messages ("应收金额不可为零！")
    QString amountCaption;  // the dialog's caption of the amount: "应收金额", "应付款"
    QStringList notes;      // the two explanation lines of the dialog
    QString mode;           // selection mode of the choosers: "tjysfx"
    bool member;            // the party is a member (card and name) rather than a supplier
    QString partyFilter;    // what the party text of the query is matched against
};
const LedgerScreens &receivableScreens();
const LedgerScreens &payableScreens();

class LedgerList : public ListWindow {
    Q_OBJECT
public:
    LedgerList(const LedgerScreens &s, QWidget *parent);
    void refreshStatus() override;
    const LedgerScreens &screens() const { return m_s; }

protected:
    void onAdd() override;
    RecordDialog *makeDialog() override;
    QueryDialog *makeQuery() override;

private:
    const LedgerScreens &m_s;
};

class LedgerDialog : public RecordDialog {
    Q_OBJECT
public:
    LedgerDialog(const LedgerScreens &s, QWidget *parent);
    // The number the next bill added gets (the hidden dh).
    void setNumber(const QString &dh);
    QString number() const;
    QDateEdit *datePicker() const { return m_date; }

protected:
    bool checkExtra() override;
    void writeExtra(Dataset &ds) override;
    void clearAfterAdd() override;
    void showEvent(QShowEvent *e) override;

private:
    void chooseParty();
    void chooseEmployee();
    const LedgerScreens &m_s;
    QDateEdit *m_date = nullptr;
    QLabel *m_dh = nullptr;
    bool m_shown = false;
};

class TFysfx1 : public LedgerList {
    Q_OBJECT
public:
    explicit TFysfx1(QWidget *parent = nullptr) : LedgerList(receivableScreens(), parent) { setObjectName(QStringLiteral("Fysfx1")); }
};
class TFyffx1 : public LedgerList {
    Q_OBJECT
public:
    explicit TFyffx1(QWidget *parent = nullptr) : LedgerList(payableScreens(), parent) { setObjectName(QStringLiteral("Fyffx1")); }
};
class TFtjysfx1 : public LedgerDialog {
    Q_OBJECT
public:
    explicit TFtjysfx1(QWidget *parent = nullptr) : LedgerDialog(receivableScreens(), parent) { setObjectName(QStringLiteral("Ftjysfx1")); }
};
class TFtjyffx1 : public LedgerDialog {
    Q_OBJECT
public:
    explicit TFtjyffx1(QWidget *parent = nullptr) : LedgerDialog(payableScreens(), parent) { setObjectName(QStringLiteral("Ftjyffx1")); }
};

// The query of both ledgers; the hidden ST1 names the ledger ("ysfx" or "yffx").
class TFcxyffx1 : public QueryDialog {
    Q_OBJECT
public:
    explicit TFcxyffx1(QWidget *parent = nullptr, const LedgerScreens &s = receivableScreens());

protected:
    void showEvent(QShowEvent *e) override;
};
