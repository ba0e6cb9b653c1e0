#pragma once
// Checkout "结帐收款": what the customer pays, the change, the receipt, and the posting of the
// slip shown on the counter.
#include "receipt.h"
#include "receiptprinter.h"
#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;
class QRadioButton;
class TFtjxsd1;
namespace sales {
class CounterSlip;
}


class TFzhaoling1 : public QDialog {
    Q_OBJECT
public:
    explicit TFzhaoling1(TFtjxsd1 *counter);
    // "确定收款": true when the slip was posted. The receipt is printed after the posting is
    // committed; a printer failure offers to print again and never touches the posting.
    bool confirm();
    void payInFull(); // "付清"
    // The receipt of the slip on the counter, as it would be printed now.
    receipt::Data receiptData() const;
    // The counter's slip in progress, which this dialog takes payment for.
    sales::CounterSlip *slip() const;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    // A printing option: its caption (the shop's default names it) with Alt+key.
    QRadioButton *printingChoice(const char *caption, int key);
    void recompute();
    bool printReceipt(const receipt::Data &data, Decimal paid);
    QPointer<TFtjxsd1> m_counter;
    QLineEdit *m_bcjf = nullptr, *m_zjf = nullptr, *m_yse = nullptr, *m_zhifu = nullptr, *m_zhaoling = nullptr;
    QPushButton *m_paid = nullptr;
    QRadioButton *m_receipt = nullptr, *m_slip = nullptr, *m_none = nullptr;
};
