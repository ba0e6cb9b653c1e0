#pragma once
// Registers the screens of the gifts and points folder with the screen registry.
void registerPointsScreens();
