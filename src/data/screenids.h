#pragma once
// The screens by name: one constant per screen of the registry (frame.h), which is also the
// screen's class name. Registrations, the menu table and every screen that opens a screen by
// name use these, so that a misspelt name fails to compile instead of opening nothing.
//
// One constant a line, its comment (what the screen is) on the lines just above it: tools/
// screenindex reads them into docs/SCREENS.md, and tests/app/tst_screenids holds this list and
// the registry to each other.
#include <QString>

namespace screen {

// System

// The shop information: name, print header, slip and receipt footers, the receipt printer.
inline constexpr QLatin1StringView ShopInfo{"TFdanwei1"};
// The operators with their passwords; add, change and delete an operator.
inline constexpr QLatin1StringView Operators{"TFyhsz1"};
// An operator's permissions, granted in one step.
inline constexpr QLatin1StringView Permissions{"TFquanxian1"};
// The database server connection dialog, for screens that ask for a server.
inline constexpr QLatin1StringView ServerConnection{"TFlianjie1"};
// Saves the open database to a backup file.
inline constexpr QLatin1StringView Backup{"TFbeifen1"};
// Replaces the database by a backup, keeping a safety copy.
inline constexpr QLatin1StringView Restore{"TFhuifu1"};
// Compacts the database.
inline constexpr QLatin1StringView Compact{"TFyasuo1"};
// Clears the business data of the database.
inline constexpr QLatin1StringView ClearData{"TFqingkong1"};
// Moves a database file onto an empty database on a server.
inline constexpr QLatin1StringView MoveToServer{"TFqianyi1"};
// The spreadsheet import of suppliers, members, goods or gifts.
inline constexpr QLatin1StringView Import{"TFdr1"};

// Master data

// The goods list with the category tree.
inline constexpr QLatin1StringView Goods{"TFsp1"};
// Adds or changes a goods item.
inline constexpr QLatin1StringView GoodsDialog{"TFtjsp1"};
// The query of the goods list and of the current stock.
inline constexpr QLatin1StringView GoodsQuery{"TFcxsp1"};
// The goods chooser of purchases, other stock-in and stock-out, and unit conversion.
inline constexpr QLatin1StringView GoodsChooser{"TFsp2"};
// The counter's goods chooser: stays open, each choice adds a line to the slip.
inline constexpr QLatin1StringView CounterGoodsChooser{"TFsp3"};
// The goods categories, chosen into the goods dialog.
inline constexpr QLatin1StringView Categories{"TFlb1"};
// The units, chosen into the goods and gift dialogs.
inline constexpr QLatin1StringView Units{"TFdw1"};
// The suppliers list.
inline constexpr QLatin1StringView Suppliers{"TFghs1"};
// Adds or changes a supplier.
inline constexpr QLatin1StringView SupplierDialog{"TFtjghs1"};
// The query of the suppliers list.
inline constexpr QLatin1StringView SupplierQuery{"TFcxghs1"};
// The supplier chooser of purchases and payables.
inline constexpr QLatin1StringView SupplierChooser{"TFghs2"};
// The employees list.
inline constexpr QLatin1StringView Employees{"TFyg1"};
// The employee chooser, for the handler or salesperson of slips, bills and bookings.
inline constexpr QLatin1StringView EmployeeChooser{"TFyg2"};

// Members

// The members list.
inline constexpr QLatin1StringView Members{"TFkh1"};
// Adds or changes a member.
inline constexpr QLatin1StringView MemberDialog{"TFtjkh1"};
// The query of the members list.
inline constexpr QLatin1StringView MemberQuery{"TFcxkh1"};
// The member chooser of the counter, receivables and the points exchange.
inline constexpr QLatin1StringView MemberChooser{"TFkh2"};
// The member levels with their discounts, chosen into the member dialog.
inline constexpr QLatin1StringView MemberLevels{"TFdj1"};
// Adds a member level.
inline constexpr QLatin1StringView MemberLevelDialog{"TFtjdj1"};

// Purchases and stock

// The purchase details list.
inline constexpr QLatin1StringView Purchases{"TFcgfx1"};
// Enters or changes a purchase line.
inline constexpr QLatin1StringView PurchaseEntry{"TFtjcg1"};
// The purchase statistics per goods, supplier or handler.
inline constexpr QLatin1StringView PurchaseStatistics{"TFcgtj1"};
// The other stock-in list.
inline constexpr QLatin1StringView StockIns{"TFrkfx1"};
// The other stock-out list.
inline constexpr QLatin1StringView StockOuts{"TFckfx1"};
// Enters or changes an other stock-in line.
inline constexpr QLatin1StringView StockInEntry{"TFtjrk1"};
// Enters or changes an other stock-out line.
inline constexpr QLatin1StringView StockOutEntry{"TFtjck1"};
// The stock-in types, chosen into a stock-in line.
inline constexpr QLatin1StringView StockInTypes{"TFrklx1"};
// The stock-out types, chosen into a stock-out line.
inline constexpr QLatin1StringView StockOutTypes{"TFcklx1"};
// Adds a stock-in type.
inline constexpr QLatin1StringView StockInTypeDialog{"TFtjrklx1"};
// Adds a stock-out type.
inline constexpr QLatin1StringView StockOutTypeDialog{"TFtjcklx1"};
// The current stock of every goods item; stock corrections and unit conversion.
inline constexpr QLatin1StringView CurrentStock{"TFkcfx1"};

// Sales

// The counter: a sales slip by barcode, held slips, checkout and receipt.
inline constexpr QLatin1StringView Counter{"TFtjxsd1"};
// The sales slips with un-audit, delete and the slip's print.
inline constexpr QLatin1StringView SalesSlips{"TFxsgl1"};
// The sales details list.
inline constexpr QLatin1StringView SalesDetails{"TFxsfx1"};
// The sales statistics per goods, member or salesperson, with a chart.
inline constexpr QLatin1StringView SalesStatistics{"TFxstj1"};
// The conditions of the sales statistics.
inline constexpr QLatin1StringView SalesStatisticsQuery{"TFcxxstj1"};
// The salespeople's commission.
inline constexpr QLatin1StringView Commissions{"TFxstj2"};
// The tender types a customer may pay by.
inline constexpr QLatin1StringView Tenders{"TFzffs1"};
// Adds a tender type.
inline constexpr QLatin1StringView TenderDialog{"TFtjzffs1"};
// Closes the cashier's shift and prints its report.
inline constexpr QLatin1StringView ShiftClose{"TFjiaoban1"};
// The closed shifts with their figures.
inline constexpr QLatin1StringView Shifts{"TFjbfx1"};
// The query of the closed shifts.
inline constexpr QLatin1StringView ShiftQuery{"TFcxjb1"};
// An amount in figures written out in Chinese capitals.
inline constexpr QLatin1StringView AmountInCapitals{"TFntoc1"};

// Receivables, payables, other income and expense

// The receivables: what customers owe.
inline constexpr QLatin1StringView Receivables{"TFysfx1"};
// The payables: what the shop owes its suppliers.
inline constexpr QLatin1StringView Payables{"TFyffx1"};
// Adds or changes a receivable.
inline constexpr QLatin1StringView ReceivableDialog{"TFtjysfx1"};
// Adds or changes a payable.
inline constexpr QLatin1StringView PayableDialog{"TFtjyffx1"};
// The query of both receivables and payables.
inline constexpr QLatin1StringView LedgerQuery{"TFcxyffx1"};
// The collections from customers.
inline constexpr QLatin1StringView Collections{"TFskfx1"};
// The payments to suppliers.
inline constexpr QLatin1StringView Payments{"TFfkfx1"};
// Adds or changes a collection.
inline constexpr QLatin1StringView CollectionDialog{"TFtjskfx1"};
// Adds or changes a payment.
inline constexpr QLatin1StringView PaymentDialog{"TFtjfkfx1"};
// Chooses the open receivable a collection settles.
inline constexpr QLatin1StringView ReceivableChooser{"TFxzys1"};
// Chooses the open payable a payment settles.
inline constexpr QLatin1StringView PayableChooser{"TFxzyf1"};
// The query of both collections and payments.
inline constexpr QLatin1StringView SettlementQuery{"TFcxfkfx1"};
// The other income and expense bookings.
inline constexpr QLatin1StringView OtherIncome{"TFszfx1"};
// Adds or changes an income or expense booking.
inline constexpr QLatin1StringView OtherIncomeDialog{"TFtjszfx1"};
// The query of the income and expense bookings.
inline constexpr QLatin1StringView OtherIncomeQuery{"TFcxszfx1"};
// The income and expense items, chosen into a booking.
inline constexpr QLatin1StringView IncomeItems{"TFszxm1"};
// Adds an income or expense item.
inline constexpr QLatin1StringView IncomeItemDialog{"TFtjszxm1"};

// Gifts and points

// The gifts list.
inline constexpr QLatin1StringView Gifts{"TFzp1"};
// Adds or changes a gift.
inline constexpr QLatin1StringView GiftDialog{"TFtjzp1"};
// The query of the gifts list.
inline constexpr QLatin1StringView GiftQuery{"TFcxzp1"};
// The gift chooser of the points exchange.
inline constexpr QLatin1StringView GiftChooser{"TFzp2"};
// The exchanges of members' points for gifts.
inline constexpr QLatin1StringView Exchanges{"TFduihuan1"};
// Enters or changes an exchange.
inline constexpr QLatin1StringView ExchangeDialog{"TFtjdui1"};
// The query of the exchanges.
inline constexpr QLatin1StringView ExchangeQuery{"TFcxdui1"};

}
