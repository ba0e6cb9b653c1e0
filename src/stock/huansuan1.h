#pragma once
// "同一商品不同单位换算": stock moved from the stock list's current goods row to another goods row
// of a different unit; quantity × base arrives there. Both rows keep their unit cost.
#include <QDialog>

class Dataset;
class QLineEdit;
class QPushButton;

class TFxgkc2 : public QDialog {
    Q_OBJECT
public:
    explicit TFxgkc2(QWidget *parent = nullptr);
    // The current goods from the stock list's current row.
    void startFrom(const Dataset &row);
    bool save();
    void chooseTarget();
    void recompute();
    QLineEdit *box(const char *name) const;

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void lookUpTarget();
    bool refuse(const QString &text, QLineEdit *focus);
    qint64 m_id = -1;
    QLineEdit *m_txm, *m_ppgg, *m_dw, *m_kcsl, *m_txm2, *m_ppgg2, *m_dw2, *m_hsjs, *m_hssl, *m_wczl;
    QPushButton *m_save, *m_cancel;
};
