#pragma once
// Stock moved between two goods rows of one article held in different units: a quantity taken
// from the source row and quantity times the conversion base put into the target row. Each row
// keeps its unit cost and rebuilds its amount from it (no moving average). Both rows change, and
// a missing target is created in category "未知", in one transaction.
#include "connection.h"
#include "decimal.h"
#include "stockposting.h"
#include <optional>

namespace conversion {

// Base times quantity rounded to two decimals; nothing when the product does not fit.
std::optional<Decimal> total(Decimal base, Decimal quantity);

enum class Outcome { Updated, Created, NoSource, SameUnit };
struct Result {
    Outcome outcome;
    Decimal total;
};
// Takes `quantity` from goods row `sourceId` and puts quantity × base into the goods row found by
// the target key (the first by id), or a new one.
Result convert(Connection &c, qint64 sourceId, const stock::GoodsKey &target, Decimal base, Decimal quantity);
}
