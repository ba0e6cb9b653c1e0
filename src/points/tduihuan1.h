#pragma once
// Points exchange: the list "积分兑换赠品" of today's exchanges with "反审", the exchange dialog
// (member, employee, gift by barcode "sao" or from the chooser "xuan", quantity, points) and the
// query "按条件查询".
#include "listwindow.h"
#include "querydialog.h"
#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TFduihuan1 : public ListWindow {
    Q_OBJECT
public:
    explicit TFduihuan1(QWidget *parent = nullptr);
    void refreshStatus() override; // total quantity and points deducted

protected:
    void onAdd() override;
    void onChange() override;
    QueryDialog *makeQuery() override;

private:
    void runDialog(bool adding);
};

class TFtjdui1 : public QDialog {
    Q_OBJECT
public:
    explicit TFtjdui1(QWidget *parent = nullptr);
    // "新增": today, everything else empty or "0", lookup by barcode.
    void startAdd();
    // "修改": the exchange of the list's current row (a reversed one), lookup mode "xuan".
    void startChange();
    QString mode() const;       // ST1
    QString lookupMode() const; // SAO: "sao" or "xuan"
    QLineEdit *box(const char *name) const;
    QDateEdit *dateBox() const { return m_rq; }
    void chooseMember();
    void chooseEmployee();
    void chooseGift();
    // "保存": true when the exchange was saved.
    bool save();

Q_SIGNALS:
    void saved();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *ev) override;

private:
    void lookUpMember();
    void lookUpGift();
    void recomputePoints();
    void refuse(const QString &text, QWidget *focus);
    QLabel *ST1, *SAO;
    QDateEdit *m_rq;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9, *Edit10, *Edit11;
    QPushButton *BitBtn1, *BitBtn2;
    qint64 m_id = 0; // the exchange being changed
};

class TFcxdui1 : public QueryDialog {
    Q_OBJECT
public:
    explicit TFcxdui1(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *e) override; // the barcode box takes the focus
};
