#pragma once
// The counter: the sales slip entry "新增销售出库单" / "修改销售出库单" with its held-slip
// chooser and its line dialog. The slip in progress is a sales::CounterSlip; the boxes (also the
// hidden ones) show it and are rewritten whenever it changes, and what the operator types into
// the salesperson, card, remark, date and barcode boxes goes to it.
#include "counterslip.h"
#include <QDialog>
#include <QPointer>
#include <QWidget>

class Dataset;
class GridModel;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class TFtjxsd1 : public QWidget {
    Q_OBJECT
public:
    explicit TFtjxsd1(QWidget *parent = nullptr);
    ~TFtjxsd1() override;
    // The counter window that is open, if any.
    static TFtjxsd1 *instance();

    // What the keys and buttons do.
    void newSlip();                  // 开单-F6
    bool addLine();                  // F9: a line from the goods boxes
    bool addGoods(const Dataset &sp); // a line for the current goods row (the goods chooser)
    void deleteLine();               // DEL
    bool holdSlip();                 // 挂单-F8
    void checkout();                 // 结帐-F7
    void closeShift();               // 交班-F12: the cashier's shift close
    void takeUpHeld();               // 取单-F5
    void changeLine(bool price);     // F10 / F11
    void openEmployeeChooser();
    void openMemberChooser();
    // On the search typed in the barcode box (letters of a name), or as it was left.
    void openGoodsChooser(const QString &search = {});
    // The counter in front again, the keyboard in `focus` (one of its boxes) or else in the
    // barcode box: after a pick from the goods chooser, which stays open behind, and when the
    // chooser closes, the next scan goes to the slip.
    void comeForward(QWidget *focus = nullptr);

    // The slip in progress, which the boxes show.
    sales::CounterSlip *slipModel() const { return m_slip; }
    QString mode() const;            // "新增" or "修改"
    sales::Mode slipMode() const;
    QString number() const;
    QString memberLevel() const;
    sales::Slip slip() const;
    Decimal totalAmount() const;
    QTableView *grid() const { return m_grid; }
    QLineEdit *box(const char *name) const;
    // The counter's own slip headers (the held-slip chooser lists them).
    Dataset *headers() const { return m_headers; }

    // Called by the held-slip chooser with the chosen header current in the headers dataset.
    // The refusal when the slip cannot be taken up (another till has it, or it is no longer
    // held); empty when it was.
    QString loadHeld(const Dataset &header);
    // Called by checkout after the posting.
    void slipCheckedOut();
    // Called by checkout when the slip was not posted because the counter no longer shows it as
    // stored: the lines shown again from the database, or a new slip when the slip is not this
    // till's to save any more.
    void slipStale(const QString &refusal);
    // Sums the lines into the totals.
    void recomputeTotals();
    // The two datasets must be open; otherwise the message and the window closes.
    bool datasetsOpen();

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void build();
    void showSlip(); // the boxes written from the slip
    void memberLookup();
    void goodsLookup();
    void clearAfterSave();
    bool memberUsable(); // the checks when the barcode box is entered
    bool checksBeforeSaving();
    void leaveChangedSlip();
    bool handleKey(int key);
    // Before F5 or F6 leave a slip whose lines are neither held nor checked out: 是 holds it,
    // 否 discards its lines, 取消 stays. True when the slip may be left.
    bool mayLeaveSlip();
    // Before Esc closes the window on lines not saved. True when it may close.
    bool mayDiscardSlip();
    bool unsavedLines();
    // A barcode that found no goods: said, and the text selected so that the next scan replaces it.
    void noGoods();
    // The first slip when the window opens: a sale interrupted earlier comes back as its own slip.
    void firstSlip();
    void openTodaysHeaders();
    void tellRecovered();
    // Closes a counter that could not start its slip, without touching the database again.
    void closeUnopened();

    QLabel *m_st1 = nullptr;
    QLineEdit *m_dh = nullptr, *m_jsr = nullptr, *m_hybm = nullptr, *m_hymc = nullptr, *m_ztbj = nullptr,
              *m_dj = nullptr, *m_zk = nullptr, *m_dhdz = nullptr, *m_bz = nullptr, *m_txm = nullptr,
              *m_ppgg = nullptr, *m_dw = nullptr, *m_zkbj = nullptr, *m_yjg = nullptr, *m_cbjg = nullptr,
              *m_jfjs = nullptr, *m_e1 = nullptr, *m_e2 = nullptr, *m_bcjf = nullptr, *m_zjf = nullptr;
    QDateEdit *m_rq = nullptr;
    QTableView *m_grid = nullptr;
    GridModel *m_model = nullptr;
    sales::CounterSlip *m_slip = nullptr;
    Dataset *m_headers = nullptr;
    QPointer<QWidget> m_goodsChooser;
    bool m_showing = false, m_checkingMember = false, m_shown = false, m_closing = false, m_unopened = false;
    // The slip on screen was recovered from an interrupted sale: after saving it, numbering
    // starts over from the day's slips.
    bool m_recovered = false;
};

// The held-slip chooser "选择挂单（未审销售单）".
class TFxzxs1 : public QDialog {
    Q_OBJECT
public:
    explicit TFxzxs1(TFtjxsd1 *counter);
    bool runQuery();
    bool choose();
    QTableView *grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    Dataset *headers() const;
    QPointer<TFtjxsd1> m_counter;
    QLineEdit *m_card = nullptr, *m_name = nullptr;
    QCheckBox *m_check = nullptr;
    QDateEdit *m_from = nullptr, *m_to = nullptr;
    QTableView *m_grid = nullptr;
};

// The line dialog: "修改销售数量" (mode "xgsl") or "修改销售单价" (mode "xgjg").
class TFxgxsmx1 : public QDialog {
    Q_OBJECT
public:
    TFxgxsmx1(TFtjxsd1 *counter, bool price);
    bool save();
    QString mode() const;

private:
    void recompute();
    QPointer<TFtjxsd1> m_counter;
    bool m_price;
    QLabel *m_mode = nullptr;
    QLineEdit *m_txm = nullptr, *m_ppgg = nullptr, *m_sl = nullptr, *m_jg = nullptr, *m_je = nullptr;
};
