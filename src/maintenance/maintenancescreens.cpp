#include "maintenancescreens.h"
#include "frame.h"
#include "maintenancedialogs.h"
#include "tdr1.h"

void registerMaintenanceScreens()
{
    screens::addDialog<TFbeifen1>();
    screens::addDialog<TFhuifu1>();
    screens::addDialog<TFyasuo1>();
    screens::addDialog<TFqingkong1>();
    screens::addDialog<TFqianyi1>();
    screens::addDialog<TFdr1>();
}
