#include "financescreens.h"
#include "frame.h"
#include "ledgers.h"
#include "settlements.h"
#include "szfx1.h"

void registerFinanceScreens()
{
    screens::addChild<TFysfx1>();
    screens::addChild<TFyffx1>();
    screens::addDialog<TFtjysfx1>();
    screens::addDialog<TFtjyffx1>();
    screens::addDialog<TFcxyffx1>();
    screens::addChild<TFskfx1>();
    screens::addChild<TFfkfx1>();
    screens::addDialog<TFtjskfx1>();
    screens::addDialog<TFtjfkfx1>();
    screens::addDialog<TFxzys1>();
    screens::addDialog<TFxzyf1>();
    screens::addDialog<TFcxfkfx1>();
    screens::addChild<TFszfx1>();
    screens::addDialog<TFtjszfx1>();
    screens::addDialog<TFcxszfx1>();
    screens::addDialog<TFszxm1>();
    screens::addDialog<TFtjszxm1>();
}
