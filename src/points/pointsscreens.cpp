#include "pointsscreens.h"
#include "frame.h"
#include "tduihuan1.h"
#include "tzp1.h"

void registerPointsScreens()
{
    screens::addChild<TFzp1>();
    screens::addDialog<TFtjzp1>();
    screens::addDialog<TFcxzp1>();
    screens::addDialog<TFzp2>();
    screens::addChild<TFduihuan1>();
    screens::addDialog<TFtjdui1>();
    screens::addDialog<TFcxdui1>();
}
