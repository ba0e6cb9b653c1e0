#pragma once
// Registers the maintenance dialogs and the import dialog with the screen registry.
void registerMaintenanceScreens();
