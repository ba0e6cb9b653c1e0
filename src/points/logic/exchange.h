#pragma once
// The points exchange: a member spends points on a quantity of a gift. Saving takes the points
// from the member and the quantity from the gift's stock; reversing gives both back (recreating
// a gift deleted meanwhile). Each is one transaction, and the balance is tested against the
// member's stored points inside it, never against a figure a screen showed earlier.
#include "connection.h"
#include "decimal.h"
#include <QString>

namespace points {

// One exchange line as the dialog holds it; the points deducted are quantity x points per unit.
struct Exchange {
    QString rq, hybm, hymc, jsr, txm, ppgg, dw, bz;
    Decimal jfjs, sl;
};

// The points an exchange deducts: quantity x points per unit, to two decimals.
Decimal pointsFor(Decimal sl, Decimal jfjs);
// A gift's stock value: quantity x unit cost, to two decimals.
Decimal stockValue(Decimal sl, Decimal jg);

struct Balance {
    bool found = false;
    QString mc;
    Decimal zjf;
};
// The member of a card number (the first one with that card).
Balance member(Connection &c, const QString &hybm);

struct Gift {
    bool found = false;
    QString txm, ppgg, dw;
    Decimal jfjs;
};
// The gift of a barcode when exactly one gift has it (barcodes such as "无" are shared).
Gift giftByBarcode(Connection &c, const QString &txm);

enum class Saved { Saved, NotEnoughPoints, AlreadyAudited };
struct SaveResult {
    Saved outcome = Saved::Saved;
    qint64 id = 0;        // the exchange row
    Decimal bcjf;         // the points deducted
    Decimal balance;      // the member's points after saving (or as stored, when refused)
    bool memberFound = false, giftFound = false;
};
// Saves a new exchange (changeId 0) or applies a reversed one again with new values. Refused
// when the member's stored points are fewer than the points deducted, or when the exchange to
// change is no longer reversed. A member or gift missing at saving is left alone; the exchange
// is still saved.
SaveResult save(Connection &c, const Exchange &e, qint64 changeId = 0);

enum class Reversed { Reversed, AlreadyReversed, MemberMissing, NoExchange };
// Gives the points and the quantity back and marks the exchange "未审核".
Reversed reverse(Connection &c, qint64 id);

}
