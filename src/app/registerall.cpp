/*
 * Registers every screen of the program once: the shop, operator, permission and connection
 * dialogs always, and each optional group of screens only when its header exists at compile time;
 * report forms are made the same way.
 */
#include "registerall.h"
#include "frame.h"
#include "serversetting.h"
#include "tdanwei1.h"
#include "tdl1.h"
#include "tquanxian1.h"
#include "tyhsz1.h"
#if __has_include("masterscreens.h")
#include "masterscreens.h"
// Each optional header found defines its CS_HAVE_ flag, which later enables that group's
// registration call.
#define CS_HAVE_MASTER 1
#endif
#if __has_include("stockscreens.h")
#include "stockscreens.h"
#define CS_HAVE_STOCK 1
#endif
#if __has_include("salesscreens.h")
#include "salesscreens.h"
#define CS_HAVE_SALES 1
#endif
#if __has_include("financescreens.h")
#include "financescreens.h"
#define CS_HAVE_FINANCE 1
#endif
#if __has_include("pointsscreens.h")
#include "pointsscreens.h"
#define CS_HAVE_POINTS 1
#endif
#if __has_include("maintenancescreens.h")
#include "maintenancescreens.h"
#define CS_HAVE_MAINTENANCE 1
#endif
#if __has_include("reportforms.h")
#include "reportforms.h"
#define CS_HAVE_REPORTS 1
#endif

namespace app {
void registerAllScreens()
{
    // The static flag makes later calls do nothing, so no screen is registered twice.
    static bool done = false;
    if (done) return;
    done = true;
    screens::addDialog<TFdanwei1>(screen::ShopInfo);
    screens::addDialog<TFyhsz1>(screen::Operators);
    screens::addDialog<TFquanxian1>(screen::Permissions);
    // The connection dialog, for screens that ask for a server (moving the file onto one).
    screens::add(screen::ServerConnection, [](QWidget *p) -> QWidget * { return new TFlianjie1(savedDatabaseSetting(), p); },
                 false);
#ifdef CS_HAVE_MASTER
    registerMasterScreens();
#endif
#ifdef CS_HAVE_STOCK
    registerStockScreens();
#endif
#ifdef CS_HAVE_SALES
    registerSalesScreens();
#endif
#ifdef CS_HAVE_FINANCE
    registerFinanceScreens();
#endif
#ifdef CS_HAVE_POINTS
    registerPointsScreens();
#endif
#ifdef CS_HAVE_MAINTENANCE
    registerMaintenanceScreens();
#endif
}

// Without reports compiled in this does nothing; the :: qualifier calls the global function of the
// same name, not this one recursively.
void createReportForms()
{
#ifdef CS_HAVE_REPORTS
    ::createReportForms();
#endif
}
}
