/*
 * Registers the gift and exchange lists as child windows, and their add, query and gift-chooser
 * dialogs as dialogs, each under its screen id.
 */
#include "pointsscreens.h"
#include "frame.h"
#include "tduihuan1.h"
#include "tzp1.h"

void registerPointsScreens()
{
    screens::addChild<TFzp1>(screen::Gifts);
    screens::addDialog<TFtjzp1>(screen::GiftDialog);
    screens::addDialog<TFcxzp1>(screen::GiftQuery);
    screens::addDialog<TFzp2>(screen::GiftChooser);
    screens::addChild<TFduihuan1>(screen::Exchanges);
    screens::addDialog<TFtjdui1>(screen::ExchangeDialog);
    screens::addDialog<TFcxdui1>(screen::ExchangeQuery);
}
