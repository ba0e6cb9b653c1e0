/*
 * Registers the finance screens with the screens registry, pairing each screen class with its
 * screen id in one function. Five ids are added with addChild and the other twelve with addDialog,
 * so each id is bound to exactly one class and one kind of window.
 */
#include "financescreens.h"
#include "frame.h"
#include "ledgers.h"
#include "settlements.h"
#include "szfx1.h"

void registerFinanceScreens()
{
    screens::addChild<TFysfx1>(screen::Receivables);
    screens::addChild<TFyffx1>(screen::Payables);
    screens::addDialog<TFtjysfx1>(screen::ReceivableDialog);
    screens::addDialog<TFtjyffx1>(screen::PayableDialog);
    screens::addDialog<TFcxyffx1>(screen::LedgerQuery);
    screens::addChild<TFskfx1>(screen::Collections);
    screens::addChild<TFfkfx1>(screen::Payments);
    screens::addDialog<TFtjskfx1>(screen::CollectionDialog);
    screens::addDialog<TFtjfkfx1>(screen::PaymentDialog);
    screens::addDialog<TFxzys1>(screen::ReceivableChooser);
    screens::addDialog<TFxzyf1>(screen::PayableChooser);
    screens::addDialog<TFcxfkfx1>(screen::SettlementQuery);
    screens::addChild<TFszfx1>(screen::OtherIncome);
    screens::addDialog<TFtjszfx1>(screen::OtherIncomeDialog);
    screens::addDialog<TFcxszfx1>(screen::OtherIncomeQuery);
    screens::addDialog<TFszxm1>(screen::IncomeItems);
    screens::addDialog<TFtjszxm1>(screen::IncomeItemDialog);
}
