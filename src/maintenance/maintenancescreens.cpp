/*
 * Ties the five maintenance dialogs and the import dialog each to its screen identifier in the
 * screen registry, all registered as dialogs rather than child windows.
 */
#include "maintenancescreens.h"
#include "frame.h"
#include "maintenancedialogs.h"
#include "tdr1.h"

void registerMaintenanceScreens()
{
    screens::addDialog<TFbeifen1>(screen::Backup);
    screens::addDialog<TFhuifu1>(screen::Restore);
    screens::addDialog<TFyasuo1>(screen::Compact);
    screens::addDialog<TFqingkong1>(screen::ClearData);
    screens::addDialog<TFqianyi1>(screen::MoveToServer);
    screens::addDialog<TFdr1>(screen::Import);
}
