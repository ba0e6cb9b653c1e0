#pragma once
// The line-entry dialog shared by purchases, other stock-in and other stock-out: one line typed
// or scanned (date, a first box chosen from a list, handler, barcode, name, unit, price,
// quantity, amount, remark), stored in its list's dataset and posted into stock in one
// transaction. In "新增" it stays open and keeps date, first box and handler for the next line.
// What differs between the books is a LineEntryConfig.
#include "decimal.h"
#include <QDate>
#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class Connection;
class Dataset;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// One line as the dialog holds it; `first` is the supplier of a purchase or the type of a stock
// movement.
struct EntryLine {
    QDate rq;
    QString first, jsr, txm, ppgg, dw;
    Decimal jg, sl, je;
    QString bz;
};

// What a barcode brings: name, unit and the default price of the book.
struct EntryGoods {
    QString ppgg, dw;
    Decimal price;
};

// A book's own look-up result as the dialog takes it, `price` naming its default price.
template <class Goods>
std::optional<EntryGoods> entryGoods(const std::optional<Goods> &g, Decimal Goods::*price)
{
    if (!g) return std::nullopt;
    return EntryGoods{g->ppgg, g->dw, (*g).*price};
}

struct LineEntryConfig {
    QString title;         // 采购入库: "新增采购入库" / "修改采购入库"
    QString word;          // 采购: 采购单价, 采购数量, 采购金额 and their messages
    QString firstField;    // the column the first box edits: ghs / lx
    QString firstCaption;  // 厂商 / 入库类型; also "…不可为空！"
    QString firstHint;     // 选择厂商 / 选择类型
    QString firstChooser;  // class name of its chooser: TFghs2 / TFrklx1
    QString firstColumn;   // the chosen row's column: mc / lx
    QString mode;          // selection mode of every chooser: tjcg / tjrk / tjck
    QString dataset;       // AQcgfx1 / AQrkfx1 / AQckfx1
    QString priceColumn;   // the goods price a chosen article brings: jj / kcjg
    bool returns = false;  // a negative quantity is a return
    std::function<std::optional<EntryGoods>(Connection &, const QString &txm)> lookUp;
    std::function<void(Connection &, const EntryLine &)> add;  // appended and posted, no list open
    std::function<void(Connection &, const EntryLine &)> post; // the stock posting of a saved line
};

class LineEntryDialog : public QDialog {
    Q_OBJECT
public:
    LineEntryDialog(LineEntryConfig config, QWidget *parent);

    // "新增": today, every other box empty, numbers "0", the barcode look-up on.
    void startAdd();
    // "修改": the boxes from the list's current row, the look-up off while filling.
    void startChange();
    bool adding() const;

    // "保存": true when the line was stored and posted.
    bool save();
    // The amount box from the price and the quantity.
    void recompute();

    void chooseFirst();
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
    void choose(const QString &screen, const std::function<void(const Dataset &)> &fill, bool goods = false);

    LineEntryConfig m_c;
    QLabel *m_st1 = nullptr;
    QDateEdit *m_rq = nullptr;
    QLineEdit *m_first = nullptr, *m_jsr = nullptr, *m_txm = nullptr, *m_ppgg = nullptr, *m_jg = nullptr,
              *m_sl = nullptr, *m_dw = nullptr, *m_je = nullptr, *m_bz = nullptr;
    QPushButton *m_save = nullptr, *m_close = nullptr;
    bool m_lookup = true;
};
