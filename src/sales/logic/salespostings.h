#pragma once
// The postings of the counter: numbering, holding a slip, checkout, reversing (un-audit) and
// deleting a slip, and what closing the counter discards. Plain functions on the connection,
// each posting in one transaction (all of it or none of it), never showing a message; an
// engine error is thrown with nothing written. Holding and checkout check what they receive
// themselves, whatever a screen let through: a quantity or price beyond what a person may
// type, a negative or too large payment, a total that does not fit are refused with the
// reason, nothing written. The screens refresh their datasets afterwards.
#include "connection.h"
#include "decimal.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace sales {
QString audited();   // 已审核
QString unaudited(); // 未审核

// The slip as the counter holds it: number, sale date (yyyy-mm-dd), salesperson, member,
// remark and the operator saving it; the till saving it (empty: thisTill()).
struct Slip {
    QString dh, rq, jsr, hybm, hymc, bz, zhidan;
    QString till;
};
// Mode "新增" (a new slip) or "修改" (a held slip taken up again).
enum class Mode { New, Change };

struct Totals {
    Decimal hjsl, hjje, bcjf;
    int lines = 0;
    // Why the slip was not saved; empty when it was.
    QString refusal;
    bool refused() const { return !refusal.isEmpty(); }
};

// The reasons of a refusal.
QString inOtherHand();       // another till has the slip in hand
QString noLongerHeld();      // the held slip was checked out or deleted meanwhile
QString linesChanged();      // the slip's lines in the database are not those the counter shows
QString lineOutOfRange();    // a line's quantity or price beyond what may be typed
QString lineNegative();      // a line's price or points base below zero (a return has a negative quantity)
QString totalOutOfRange();   // a total (or a stock or member figure it moves) that does not fit
QString paymentOutOfRange(); // a payment below zero or beyond what may be typed

// This till among the tills sharing one database: the name the connection gives its sessions
// (CS_TILL, the connection setting's till name, or the computer's name).
QString thisTill();

// The number of a new slip: after the last number first saved today and after the numbers the
// tills have in hand today, or the day's first. Nothing when the day already has 9999 slips.
std::optional<QString> firstNumber(Connection &c, const QDate &today);
// The number after a hold or checkout: the current sequence + 1 under today's date.
std::optional<QString> numberAfter(const QString &current, const QDate &today);
// A number of the till's own for its next slip, kept (in xszd) as the slip it has in hand: the
// first number free today, and after `after` when given (the slip just saved). Issued in one
// transaction under the day's lock, so that two tills numbering at the same moment never get the
// same number. The till's previous number is let go. Nothing, and the till keeps what it had in
// hand, when the day already has 9999 slips.
std::optional<QString> reserveNumber(Connection &c, const QDate &today, const QString &till,
                                     const QString &after = {});
// The slip the till has in hand from now on (a held slip taken up, an interrupted sale taken
// over). False, and nothing changed, when another till has it in hand.
bool takeInHand(Connection &c, const QString &dh, const QString &till);
// Taking up a held slip: under the slip's lock, still held ("未审核") and in no other till's hand,
// it is this till's from now on (the number the till had is let go); otherwise nothing changes.
enum class TakeUp { Taken, OtherTill, NotHeld };
TakeUp takeUpHeld(Connection &c, const QString &dh, const QString &till);

// Totals of a slip's lines (those not deleted in mode "修改").
Totals lineTotals(Connection &c, const QString &dh);

// Holding: the header saved "未审核" with the totals of its lines, the lines saved, lines
// deleted while changing removed. Nothing is posted. Refused
// (nothing written) when a line or a total is out of range, when another till has the slip in
// hand, or when a held slip being changed was checked out meanwhile.
Totals hold(Connection &c, const Slip &slip, Mode mode, const QDate &today);

// What the counter shows of the slip it saves: the checkout posts the lines the database holds
// and refuses when they are not these (another window, a restore or another till changed them).
struct Shown {
    int lines = 0;
    Decimal hjje;
};

// How the customer paid: tenders of the types of the code list zffs (现金 the cash the drawer
// takes, the others paid to the shop's own code or terminal). Change is given from cash only: the
// non-cash tenders together never exceed the amount due, so what is paid beyond it is cash.
struct Tender {
    QString type;
    Decimal amount;
};
using Tenders = std::vector<Tender>;
QString cashTender();     // 现金
QString nonCashOverDue(); // 非现金支付不可超过应收金额！
QString noTenderType();   // a tender without its type

// What tenders come to against an amount due: the lines by type (in the order first given, the
// amounts of one type added, nothing for a zero amount), what was paid in all, in cash and
// otherwise, the change (from cash) and the unpaid rest (the receivable). Refused (the reason)
// when an amount is negative or beyond what may be typed, the total does not fit, a type is
// missing, or the non-cash tenders exceed what is due.
struct Payment {
    Tenders lines;
    Decimal paid, cash, nonCash, change, receivable;
    QString refusal;
    bool refused() const { return !refusal.isEmpty(); }
};
Payment settle(Decimal due, const Tenders &tenders);

// A slip's tenders as stored: type, amount taken, change given.
struct TenderLine {
    QString type;
    Decimal amount, change;
    bool operator==(const TenderLine &) const = default;
};
// The tenders of a checked-out slip. A slip checked out before tenders were kept counts as paid
// in cash: what was due less its receivable. A held slip has none.
std::vector<TenderLine> slipTenders(Connection &c, const QString &dh);
// How a slip was paid, as one text: "现金 50.00 找零 12.50，微信 17.50"; empty for a held slip.
QString tenderText(const std::vector<TenderLine> &lines);
// The sales details with the tender types of their slip (column zffs, "现金+微信"; slips without
// tenders count as cash), for a list of details.
QString detailsWithTenders();
// The tender types the checkout offers, in their order; a list never kept yet (empty) offers the
// four every shop starts with.
QStringList tenderTypes(Connection &c);
QStringList firstTenderTypes(); // 现金 微信 支付宝 银行卡
// Stores the four first types when the list holds none, so that the owner can change them.
void keepFirstTenderTypes(Connection &c);

struct CheckoutResult {
    Totals totals;
    Decimal due;        // the total rounded to one decimal
    Decimal receivable; // the unpaid rest, zero when paid in full
    Decimal paid, cash, change; // paid in all, of it in cash; the change given (from cash)
    bool memberFound = false;
    QString refusal;    // why nothing was posted; empty when it was
    // The refusal means the counter no longer shows the slip as stored: it shows it again (or
    // lets it go) rather than offering the same checkout once more.
    bool stale = false;
    bool refused() const { return !refusal.isEmpty(); }
};
// Checkout: the header saved "已审核", one sales detail per line, stock taken by the sales
// variant of the stock posting, a receivable for an unpaid rest, the member's points and
// spending raised (spending by the amount due), the lines saved. Refused with nothing written
// when a line, the payment, a total or a figure it moves (stock, points, spending) is out of
// range; when another till has the slip in hand or a held slip was checked out meanwhile; and,
// given what the counter shows, when the stored lines are not those (count and total).
CheckoutResult checkout(Connection &c, const Slip &slip, Mode mode, Decimal paid, const QDate &today,
                        const std::optional<Shown> &shown = std::nullopt);
// The same paid by the tenders given (cash alone above): the tenders stored with the slip, the
// slip marked with its till (slip.till, or thisTill()) and time for its cashier's shift. Refused
// as settle() refuses, nothing written.
CheckoutResult checkout(Connection &c, const Slip &slip, Mode mode, const Tenders &tenders, const QDate &today,
                        const std::optional<Shown> &shown = std::nullopt);

enum class Reversal { Reversed, AlreadyHeld, MemberMissing, NoSlip };
// Un-audit: takes back exactly what checkout did (points, spending, stock, details,
// receivable, tenders); the slip becomes a held slip with its lines unchanged.
Reversal unaudit(Connection &c, const QString &dh);

// Deletes a slip with its lines, details, tenders and receivable; stock and member stay as they are.
void deleteSlip(Connection &c, const QString &dh);

// Closing the counter: lines added since the last save are dropped, saved lines deleted or
// changed while changing a held slip come back as they were saved; the slips other tills have
// in hand are left alone. The till's number is let go.
void discardUnsaved(Connection &c, const QString &till = thisTill());
// Leaving a held slip taken up for change (by "开单" or "取单") without holding it: the same for
// that slip's lines only.
void discardChanges(Connection &c, const QString &dh);

// Before a saved line of a held slip is changed, its saved values are kept aside (as a line
// marked deleted) so that closing without holding restores them; the line itself then counts
// as added. False when the line is not a saved one (nothing to keep).
bool keepSavedLine(Connection &c, qint64 lineId);
}
