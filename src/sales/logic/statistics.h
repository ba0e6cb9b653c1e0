#pragma once
// Sales statistics and employee commission: grouped queries over the posted sales details,
// computed on request and never stored; the totals walked from the result; the figures the
// charts draw.
#include "connection.h"
#include <QHash>
#include "decimal.h"
#include <QDate>
#include <QList>
#include <QStringList>

class Dataset;

namespace statistics {

enum class Grouping { None, Member, Salesperson };
enum class SaleKind { All, Sales, Returns };

// The conditions of a statistics run as the operator typed them.
struct Conditions {
    Grouping grouping = Grouping::None;
    QString member, barcode, name, employee; // "contains"; the member condition always applies
    SaleKind kind = SaleKind::All;
    // Only slips paid (in part) by this tender type; empty: all. Slips without tenders (checked
    // out before they were kept) count as paid in cash.
    QString tender;
    bool dated = false;                      // the date range applies
    QDate from, to;
};

struct CommissionConditions {
    QString employee;
    bool dated = false;
    QDate from, to;
};

// A statement as lines with its bound values.
struct Query {
    QStringList lines;
    Bindings bindings;
    QString text() const { return lines.join(u'\n'); }
};

// One row per goods (and member or salesperson): txm, ppgg, dw, zsl, zje, zcb, zmaoli, with
// fenzu first when grouping.
Query salesQuery(const Conditions &c);
// One row per salesperson: yuangong, sltc, jetc, ztc. Only sales of goods still in the goods
// list count (barcode, name and unit together).
Query commissionQuery(const CommissionConditions &c);
// The sales details of one statistics row, over all dates: the goods, and the group's member or
// salesperson when grouping.
Query detailsQuery(const QString &txm, const QString &ppgg, const QString &dw, Grouping grouping, const QString &fenzu);
// Amount and gross profit per day of what the ungrouped statistics count, in date order.
Query dailyQuery(const Conditions &c);

// Replaces the dataset's statement with the query and opens it.
void open(Dataset &ds, const Query &q);

struct SalesTotals {
    Decimal sl, je, cb, maoli;
};
// Walks the statistics result (zsl, zje, zcb, zmaoli); nothing when it is not open.
SalesTotals salesTotals(const Dataset &ds);

struct CommissionTotals {
    Decimal sltc, jetc, ztc;
};
CommissionTotals commissionTotals(const Dataset &ds);

// One bar or point of a chart: its label and up to two values.
struct ChartPoint {
    QString label;
    Decimal first, second;
    bool operator==(const ChartPoint &) const = default;
};
// Amount and gross profit per day (label yyyy-mm-dd), every day of the chosen range (or, without
// a range, from the first day with sales to the last) with zero for a day without sales.
QList<ChartPoint> dailySales(Connection &c, const Conditions &cond);
// The members' names by card number, for labels that say who a card is ("0001 王五").
QHash<QString, QString> memberNames(Connection &c, const QStringList &cards);
// Amount and gross profit per group of a grouped result, largest amount first; beyond `limit`
// groups the rest are summed under `restLabel`.
QList<ChartPoint> groupSales(const Dataset &ds, int limit, const QString &restLabel);
// Total commission per salesperson of a commission result, in its order.
QList<ChartPoint> commissionBySalesperson(const Dataset &ds);

} // namespace statistics
