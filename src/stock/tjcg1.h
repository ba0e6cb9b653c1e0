#pragma once
// The purchase entry dialog "新增采购入库" / "修改采购入库": one purchase line typed or scanned,
// stored in the purchase list's dataset and posted into stock in one transaction. In "新增" it
// stays open and keeps date, supplier and handler for the next line.
#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
namespace keys { class EnterNavigator; }

class TFtjcg1 : public QDialog {
    Q_OBJECT
public:
    explicit TFtjcg1(QWidget *parent = nullptr);

    // "新增": today, every other box empty, numbers "0", the barcode look-up on.
    void startAdd();
    // "修改": the boxes from the purchase list's current row, the look-up off while filling.
    void startChange();
    bool adding() const;

    // "保存": true when the line was stored and posted.
    bool save();
    // The amount box from the price and the quantity.
    void recompute();

    void chooseSupplier();
    void chooseHandler();
    void chooseGoods();

    QLineEdit *box(const char *name) const;
    QDateEdit *dateBox() const { return m_rq; }
    QPushButton *saveButton() const { return m_save; }
    bool lookupOn() const { return m_lookup; }

Q_SIGNALS:
    void saved();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    void lookUpBarcode();
    void clearAfterAdd();
    bool refuse(const QString &text, QWidget *focus);
    void focusBox(QWidget *w);

    QLabel *m_st1 = nullptr;
    QDateEdit *m_rq = nullptr;
    QLineEdit *m_ghs = nullptr, *m_jsr = nullptr, *m_txm = nullptr, *m_ppgg = nullptr, *m_jg = nullptr,
              *m_sl = nullptr, *m_dw = nullptr, *m_je = nullptr, *m_bz = nullptr;
    QPushButton *m_save = nullptr, *m_close = nullptr;
    bool m_lookup = true;
};
