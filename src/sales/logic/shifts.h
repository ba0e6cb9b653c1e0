#pragma once
// The cashier's shift (收银交班): what a till took under one operator since that operator's last
// close there. A slip belongs to the shift of the till and operator that checked it out; it
// joins the shift when the shift is closed (its number in xsglz.jbh), so that a slip checked out
// at another till, or after the close, never counts twice. A shift starts with the float put in
// the drawer (an open row of syjb); closing records the figures, the cash counted and the
// difference in one transaction. Plain functions on the connection, never a message.
#include "connection.h"
#include "decimal.h"
#include "receipt.h"
#include "salespostings.h"
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace sales {
// What a shift took.
struct ShiftFigures {
    QString till, cashier;  // zd, czy
    QString start, end;     // yyyy-mm-dd hh:mm:ss
    Decimal cashFloat;      // the float it started with
    int slips = 0;          // slips checked out
    Decimal sales;          // amounts due of the sales
    Decimal returns;        // amounts refunded for returns (a slip due below zero), as a positive figure
    Decimal receivables;    // left unpaid, on account
    Decimal cashTaken;      // cash the customers handed over
    Decimal change;         // change given on sales
    Decimal refunds;        // cash paid out for returns
    Decimal expectedCash;   // float + cash taken - change - refunds: what the drawer should hold
    std::vector<Tender> byType; // each tender type's total, cash net of change and refunds; the
                                // types of the list first (also those not used), then retired ones
};

// The time as shifts store it.
QString shiftTime(const QDateTime &t);

// The shift open at the till for the operator: its start and float.
struct OpenShift {
    qint64 id = 0;
    QString start;
    Decimal cashFloat;
};
std::optional<OpenShift> openShift(Connection &c, const QString &till, const QString &cashier);

// Starts the operator's shift at the till with the float in the drawer, or sets the float of the
// shift already open. A float below zero or beyond what may be typed is refused (its reason).
QString startShift(Connection &c, const QString &till, const QString &cashier, Decimal cashFloat, const QDateTime &now);

// The figures of the operator's open shift at the till until now, nothing recorded. A shift never
// started has a float of 0 and starts with its first slip (or now).
ShiftFigures currentShift(Connection &c, const QString &till, const QString &cashier, const QDateTime &now);

// The cash counted less the cash expected: below zero the drawer is short.
inline Decimal cashDifference(Decimal counted, Decimal expected) { return counted - expected; }

struct ClosedShift {
    QString jbh; // the shift's number, JB + yyyymmdd + sequence
    ShiftFigures figures;
    Decimal counted, difference;
    QString refusal; // why nothing was recorded; empty when it was
    bool refused() const { return !refusal.isEmpty(); }
};
// Closes the operator's shift at the till: the slips checked out there by the operator since
// the last close join it, its figures, the counted cash, the difference and the note are
// recorded with its number (each tender type's total in jbzf), all in one transaction. Refused,
// nothing written, when the counted cash is out of range or the day already has 9999 shifts.
ClosedShift closeShift(Connection &c, const QString &till, const QString &cashier, Decimal counted, const QString &note,
                       const QDateTime &now);

// The figures of a closed shift as recorded.
std::optional<ClosedShift> recordedShift(Connection &c, const QString &jbh);

// The shift report's rows, as the receipt printer prints them (figures with two decimals).
QList<receipt::Row> shiftReport(const ClosedShift &shift);
QString shiftReportTitle(); // 收银交班报表

QString countedOutOfRange(); // 实点现金超出范围！
QString floatOutOfRange();   // 备用金超出范围！
}
