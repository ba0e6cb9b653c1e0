#pragma once
// The slip in progress at the counter: its number and mode, the sale date, the salesperson, the
// member with the discount that prices the lines, the remark, the goods being entered, the
// lines and their totals. The counter screen shows it and sends it what the operator types;
// it never shows a message. Engine errors are thrown as DbError, with the slip left as the
// database has it. The lines are kept in a dataset of the slip's own, so that no other window
// re-querying or closing the shared line dataset can change what the counter charges.
#include "dataset.h"
#include "decimal.h"
#include "saleline.h"
#include "salespostings.h"
#include <QDate>
#include <QObject>
#include <QString>
#include <optional>
#include <vector>

namespace goods {
struct Article;
}

namespace sales {

// A held slip's header as the held-slip chooser lists it.
struct HeldHeader {
    QString dh, rq, jsr, hybm, hymc, bz; // rq yyyy-mm-dd
    Decimal bcjf, hjsl, hjje;
};
// The header of the held slip with this number, if there is one.
std::optional<HeldHeader> heldHeader(Connection &c, const QString &dh);

class CounterSlip : public QObject {
    Q_OBJECT
public:
    // The member on the slip: the card as typed, and what the card found (nothing found: no
    // name, discount 1, no points).
    struct Member {
        QString hybm, hymc, ztbj, dj, dhdz;
        Decimal zk = Decimal::fromInt(1), zjf;
    };
    // The goods being entered: the barcode as typed and the article it found.
    struct Goods {
        QString txm, ppgg, dw, zkbj;
        Decimal yjg, cbjg, jfjs;
    };
    // A line as the screens and the receipt show it.
    struct LineView {
        QString txm, ppgg, dw;
        Decimal sl, jg, je;
    };
    // What stops a slip from being held or checked out, in the order it is checked.
    enum class SaveCheck { Ok, NoSalesperson, NoMember, UnusableCard, NoLines };
    // What became of a line added or changed: done, nothing to do (no goods, no current line),
    // or refused because a price, quantity, amount or total would leave the range.
    enum class Entry { Done, Nothing, OutOfRange };

    // The lines are kept in a dataset of the slip's own (of table xsglc).
    explicit CounterSlip(Connection &c, QObject *parent = nullptr);

    Connection &connection() const { return m_conn; }
    // The till the slip is on (thisTill() unless set): its numbers and its interrupted sale are
    // its own.
    QString till() const { return m_till; }
    void setTill(const QString &till) { m_till = till; }
    Dataset *linesDataset() const { return m_lines; }

    // The header.
    QString number() const { return m_dh; }
    Mode mode() const { return m_mode; }
    QString modeText() const; // "新增" or "修改"
    QDate saleDate() const { return m_rq; }
    QString salesperson() const { return m_jsr; }
    QString remark() const { return m_bz; }
    QString operatorName() const { return m_zhidan; }
    void setSaleDate(const QDate &d);
    void setSalesperson(const QString &jsr);
    void setRemark(const QString &bz);
    void setOperatorName(const QString &zhidan);

    // The member: looked up by card (exactly one member holding it), and every line priced again
    // for the new discount and level in one transaction; when that fails no line is changed
    // and the error is thrown.
    const Member &member() const { return m_member; }
    void setCard(const QString &hybm);
    // The accumulated points the member will have after this slip.
    Decimal pointsAfterSlip() const { return m_member.zjf + m_bcjf; }

    // The goods: looked up by barcode (exactly one article carrying it), or taken as chosen.
    const Goods &goods() const { return m_goods; }
    void setBarcode(const QString &txm);
    void setGoods(const goods::Article &a);
    bool hasGoods() const { return !m_goods.ppgg.isEmpty(); }
    void clearGoods();

    // The lines.
    bool linesOpen() const;
    int lineCount() const;
    bool hasCurrentLine() const;
    LineView currentLine() const;
    std::vector<LineView> lines() const;
    // A line of quantity 1 for the goods being entered, priced for the member; the goods are
    // emptied afterwards. Nothing when no goods are entered; refused (nothing written) when the
    // goods' prices or points base are out of range (below zero among them) or the totals would
    // not fit.
    Entry addLine();
    // The current line with a quantity and price typed by the operator (rounded to two
    // decimals). A saved line of a held slip is kept aside first, so that leaving the slip
    // without holding it brings the line back. Nothing without a current line; refused
    // (nothing written) when the quantity or price is out of range or a figure would not fit.
    Entry changeCurrentLine(Decimal sl, Decimal jg);
    // Deletes the current line: a saved line of a held slip is only marked deleted until the
    // slip is saved. False without a current line.
    bool deleteCurrentLine();

    // The totals: quantity (E1), amount (E2) and points. Summed over the lines, or, for a held
    // slip just taken up, those stored with it.
    Decimal totalQuantity() const { return m_e1; }
    Decimal totalAmount() const { return m_e2; }
    Decimal slipPoints() const { return m_bcjf; }
    void recomputeTotals();

    // Saving.
    SaveCheck check() const;
    Slip slip() const;
    Totals hold(const QDate &today);
    CheckoutResult checkout(Decimal paid, const QDate &today); // in cash
    CheckoutResult checkout(const Tenders &tenders, const QDate &today);

    // Numbering and starting over.
    // A new slip numbered after the last slip first saved today and the numbers other tills have
    // in hand (the number is the till's own from now on), in mode "新增", dated today, every
    // header box emptied; the lines of that number not yet saved are shown. False (and nothing
    // changed) when the day already has 9999 slips.
    bool startNew(const QDate &today);
    // After a hold or checkout in mode "新增": the sequence + 1 under today's date, or the first
    // number after those other tills took meanwhile. False when the sequence is already 9999
    // (the number stays).
    bool moveToNextNumber(const QDate &today);
    // After a save: the (new) number's unsaved lines shown, the member and goods emptied; the
    // salesperson, sale date and remark stay.
    void clearAfterSave();
    // A held slip taken up in mode "修改": its header, the member looked up without pricing the
    // held lines again, the stored totals, its saved lines. A held slip being changed is left
    // first as it was held. Taken up only when it is still held and no other till has it in
    // hand; otherwise the counter keeps the slip it shows.
    TakeUp loadHeld(const HeldHeader &h);
    // The lines and totals as the database holds them now (after a refused checkout).
    void reloadLines();
    // Leaves a held slip being changed without holding it: its lines as they were held.
    void leaveChangedSlip();
    // True when leaving the slip now would throw work away: a new slip with lines, or a held
    // slip with lines added, changed or deleted since it was taken up.
    bool hasUnsavedLines() const;
    // Throws away what was not saved: a new slip's lines, or a held slip's changes; the slip
    // shows what is left (a new slip: nothing).
    void discardUnsaved();
    // On opening the counter: lines left by a sale that was interrupted (the program ended
    // without holding or checking it out) are taken up as that slip, under their own number,
    // in mode "新增"; changes left on held slips are taken back. What other tills have in hand
    // is left alone. True when a slip was taken up.
    bool recoverInterrupted(const QDate &today);

Q_SIGNALS:
    // Anything shown changed: header, member, goods, lines or totals.
    void changed();

private:
    void lookUpMember(const QString &hybm);
    void repriceLines();
    void showLines(const QString &condition);
    void showCurrentLines();
    // An empty new slip under the number given, dated today.
    void openNew(const QString &dh, const QDate &today);
    void writeLine(const saleline::Line &l);
    saleline::Line currentSaleLine() const;
    void clearMember(bool keepCard = false);
    // Whether the totals still fit with this line in place of the line at skipRow (-1: added).
    bool totalsFit(const saleline::Line &l, int skipRow) const;

    Connection &m_conn;
    Dataset *m_lines;
    QString m_till = thisTill();
    QString m_dh, m_jsr, m_bz, m_zhidan;
    Mode m_mode = Mode::New;
    QDate m_rq = QDate::currentDate();
    Member m_member;
    Goods m_goods;
    Decimal m_e1, m_e2, m_bcjf;
};
}
