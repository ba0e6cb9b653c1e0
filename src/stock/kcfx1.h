#pragma once
// The stock list "库存明细表": every goods row with its stock, filtered by the category tree or the
// goods query in its stock mode; abnormal stock (zero or below) in red; stock values shown only
// to operators holding "显示库存价格". From it stock is corrected by hand ("修改商品库存"), goods
// rows deleted, stock converted between two units ("换算"), the corrections of a goods item
// looked up, and the list printed with or without stock prices.
#include "listwindow.h"
#include <QDialog>

class CategoryTree;
class QLineEdit;
class QMenu;
class QPushButton;

class TFkcfx1 : public ListWindow {
    Q_OBJECT
public:
    explicit TFkcfx1(QWidget *parent = nullptr);
    CategoryTree *tree() const { return m_tree; }
    void refreshStatus() override;
    void fill() override;
    // True when the operator may see stock prices (the main window's flag is "显示价格").
    static bool pricesShown();
    // Shows the goods rows of one goods key (after a conversion) with their totals.
    void showGoods(const QString &txm, const QString &ppgg, const QString &dw);
    // The print menu's entries: 1 without stock prices, 2 with them.
    void printReport(int which);
    QMenu *printMenu() const { return m_printMenu; }
    // "修改记录": the corrections of the current goods item.
    void showCorrections();
    void convert(); // "换算"

protected:
    void onChange() override;
    void onPrint() override;
    void onCompute() override { convert(); }
    QueryDialog *makeQuery() override;

private:
    void applyPriceColumns();
    CategoryTree *m_tree = nullptr;
    QMenu *m_printMenu = nullptr;
};

// "修改商品库存": the current goods row's stock quantity and unit cost overwritten (and logged).
class TFxgkc1 : public QDialog {
    Q_OBJECT
public:
    explicit TFxgkc1(QWidget *parent = nullptr);
    // Fills the boxes from the stock list's current row (read again from the table by the list).
    void startFrom(const class Dataset &row);
    bool save();
    QLineEdit *box(const char *name) const;

private:
    QLineEdit *m_lb, *m_txm, *m_ppgg, *m_dw, *m_kcsl, *m_kcjg;
    QPushButton *m_save, *m_cancel;
    qint64 m_id = -1;
    QString m_shownSl, m_shownJg; // the figures the boxes were opened with
};
