#include "stockscreens.h"
#include "cgfx1.h"
#include "cgtj1.h"
#include "frame.h"
#include "tjcg1.h"

void registerStockScreens()
{
    screens::addChild<TFcgfx1>();
    screens::addDialog<TFtjcg1>();
    screens::addChild<TFcgtj1>();
}
