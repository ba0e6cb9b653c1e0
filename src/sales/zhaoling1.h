#pragma once
// Checkout "结帐收款": what the customer pays, the change, the receipt, and the posting of the
// slip shown on the counter.
#include "receipt.h"
#include "receiptprinter.h"
#include "salespostings.h"
#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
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
    // "付清": the rest of the amount due by the chosen type (the whole amount when nothing else
    // was paid).
    void payInFull();
    // How the customer pays: a type of the tender list (现金 first chosen). What the payment box
    // holds for the type chosen so far becomes a tender line first; false, and nothing changes,
    // when that line would pay more than is due otherwise than in cash.
    bool chooseTender(const QString &type);
    QString chosenTender() const { return m_type; }
    // "删除支付": the selected tender line (the last one when none is selected) taken back.
    void removeTender();
    // The tender lines so far and what the payment box holds for the chosen type.
    sales::Tenders tenders() const;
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
    void showTenders();
    // Moves what the payment box holds into a tender line; false (with the warning) when it
    // would pay more than is due otherwise than in cash.
    bool keepBoxAmount();
    bool printReceipt(const receipt::Data &data, bool cashMoved);
    QPointer<TFtjxsd1> m_counter;
    QLineEdit *m_bcjf = nullptr, *m_zjf = nullptr, *m_yse = nullptr, *m_zhifu = nullptr, *m_zhaoling = nullptr;
    QPushButton *m_paid = nullptr;
    QRadioButton *m_receipt = nullptr, *m_slip = nullptr, *m_none = nullptr;
    QList<QPushButton *> m_types; // one per tender type, its name as accessible name
    QPushButton *m_remove = nullptr;
    QTableWidget *m_lines = nullptr;
    sales::Tenders m_tenders;     // the lines kept so far
    QString m_type;               // the type the payment box is for
};
