#pragma once
// Registers the screens of purchasing and stock with the screen registry.
void registerStockScreens();
