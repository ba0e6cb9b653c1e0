#pragma once
// The cashier's shift close "收银交班": what the operator took at this till since the last close
// (slips, sales, returns, receivables, cash taken, change, refunds, each tender type, the cash
// that should be in the drawer), the cash counted and the difference (red when short). "保存"
// records the shift, prints its report on the receipt printer and opens the drawer; then the
// next shift's float is asked ("下一班备用金").
#include "shifts.h"
#include <QDialog>
#include <QHash>

class QLabel;
class QLineEdit;
class QPushButton;

class TFjiaoban1 : public QDialog {
    Q_OBJECT
public:
    explicit TFjiaoban1(QWidget *parent = nullptr);
    // The till and the operator whose shift is closed (this till and the operator logged in).
    void setShift(const QString &till, const QString &cashier);
    const sales::ShiftFigures &figures() const { return m_figures; }
    // "保存": true when the shift was recorded (printed and the float asked afterwards).
    bool save();
    // The shift recorded by "保存".
    const sales::ClosedShift &closed() const { return m_closed; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void refresh();
    void showDifference();
    // A read-only box of a figure with its caption at that place of a grid.
    QLineEdit *figureBox(class QGridLayout *grid, int row, int column, const QString &name, const QString &caption);
    QString m_till, m_cashier;
    sales::ShiftFigures m_figures;
    sales::ClosedShift m_closed;
    QLabel *m_period = nullptr;
    QHash<QString, QLineEdit *> m_boxes;
    QList<QLineEdit *> m_typeBoxes;
    class QGridLayout *m_grid = nullptr, *m_typeGrid = nullptr; // the figures; each tender type's total
    QLineEdit *m_sdxj = nullptr, *m_ce = nullptr, *m_bz = nullptr;
    QPushButton *m_save = nullptr;
};

// The next shift's float "下一班备用金".
class TFbyj1 : public QDialog {
    Q_OBJECT
public:
    explicit TFbyj1(QWidget *parent = nullptr);
    QLineEdit *box() const { return m_byj; }

private:
    QLineEdit *m_byj;
};
