#include "stockscreens.h"
#include "cgfx1.h"
#include "cgtj1.h"
#include "frame.h"
#include "kcfx1.h"
#include "rkfx1.h"
#include "tjcg1.h"

void registerStockScreens()
{
    screens::addChild<TFcgfx1>();
    screens::addDialog<TFtjcg1>();
    screens::addChild<TFcgtj1>();
    screens::addChild<TFrkfx1>();
    screens::addChild<TFckfx1>();
    screens::addDialog<TFtjrk1>();
    screens::addDialog<TFtjck1>();
    screens::addDialog<TFrklx1>();
    screens::addDialog<TFcklx1>();
    screens::addDialog<TFtjrklx1>();
    screens::addDialog<TFtjcklx1>();
    screens::addChild<TFkcfx1>();
}
