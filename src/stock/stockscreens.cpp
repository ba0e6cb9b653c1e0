/*
 * Registers each purchasing and stock screen class under its screen id, so the other screens
 * create them through screens::create by id. addChild registers the list, statistics and stock
 * windows, and addDialog registers the entry and type dialogs.
 */
#include "stockscreens.h"
#include "cgfx1.h"
#include "cgtj1.h"
#include "frame.h"
#include "kcfx1.h"
#include "rkfx1.h"
#include "tjcg1.h"

void registerStockScreens()
{
    screens::addChild<TFcgfx1>(screen::Purchases);
    screens::addDialog<TFtjcg1>(screen::PurchaseEntry);
    screens::addChild<TFcgtj1>(screen::PurchaseStatistics);
    screens::addChild<TFrkfx1>(screen::StockIns);
    screens::addChild<TFckfx1>(screen::StockOuts);
    screens::addDialog<TFtjrk1>(screen::StockInEntry);
    screens::addDialog<TFtjck1>(screen::StockOutEntry);
    screens::addDialog<TFrklx1>(screen::StockInTypes);
    screens::addDialog<TFcklx1>(screen::StockOutTypes);
    screens::addDialog<TFtjrklx1>(screen::StockInTypeDialog);
    screens::addDialog<TFtjcklx1>(screen::StockOutTypeDialog);
    screens::addChild<TFkcfx1>(screen::CurrentStock);
}
