#pragma once
// A shop's day in postings, for the crash and fault tests: sales paid in full and on account,
// held slips, reversals and deletions; purchases and other stock movements and their reversals;
// collections of receivables and their reversals; gift exchanges and their reversals. Each step
// is one posting as the screens run it, on plain values. After any interruption the books must
// still agree; invariants() says where they do not.
#include "connection.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <random>

namespace workload {
using Rng = std::mt19937_64;

// The shop of the tests (goods, members, a salesperson) with a gift to exchange, a supplier, a
// stock-in and a stock-out type, and members holding enough points for many exchanges.
void setUp(Connection &c);

// The figures the invariants start from: each goods row's stock, each member's points and
// spending, each gift's stock, as they were before the first posting.
struct Start {
    std::map<qint64, Decimal> stock, points, spending, gifts;
};
Start startOf(Connection &c);

// Lines of a slip as the counter adds them (not yet saved): one to three goods.
void addCounterLines(Connection &c, const QString &dh, Rng &rng);
// A new slip number on a day of the year (the day's numbers are finite).
QString newSlipNumber(Connection &c, Rng &rng, QDate *day);

// One step: picks a posting and runs it. `begin` is called just before the posting starts and
// `end` just after it returned. The name of the posting run.
QString step(Connection &c, Rng &rng, const std::function<void()> &begin, const std::function<void()> &end);

// What disagrees in the books (empty when they agree): the engine's integrity check; every
// audited slip's details equal its header; no details or receivable without an audited slip;
// each goods row's stock is its start less audited sales plus audited receipts and stock-ins
// less audited stock-outs; each member's points and spending are the start plus what audited
// slips gave less what audited exchanges took; each gift's stock the start less audited
// exchanges; each slip sold on account owes its amount due less its audited collections.
QStringList invariants(Connection &c, const Start &start);

// Every row of every table, as text: equal before and after means nothing changed.
QString dump(Connection &c);

// The remark marking a slip sold on account.
QString onAccount();
}
