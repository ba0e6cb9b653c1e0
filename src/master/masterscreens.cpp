/*
 * Registers the master-data screens (employees, categories, units, goods and suppliers, with their
 * dialogs, queries and choosers) and tells the selection lists which box of which caller receives
 * a chosen value. Screens added with addChild and with addDialog are registered through separate
 * calls.
 */
#include "masterscreens.h"
#include "frame.h"
#include "selection.h"
#include "tghs1.h"
#include "tlb1.h"
#include "tsp1.h"
#include "tyg1.h"

void registerMasterScreens()
{
    screens::addChild<TFyg1>(screen::Employees);
    screens::addDialog<TFyg2>(screen::EmployeeChooser);
    screens::addDialog<TFlb1>(screen::Categories);
    screens::addDialog<TFdw1>(screen::Units);
    screens::addChild<TFsp1>(screen::Goods);
    screens::addDialog<TFtjsp1>(screen::GoodsDialog);
    screens::addDialog<TFcxsp1>(screen::GoodsQuery);
    screens::addDialog<TFsp2>(screen::GoodsChooser);
    screens::addChild<TFsp3>(screen::CounterGoodsChooser);
    screens::addChild<TFghs1>(screen::Suppliers);
    screens::addDialog<TFtjghs1>(screen::SupplierDialog);
    screens::addDialog<TFcxghs1>(screen::SupplierQuery);
    screens::addDialog<TFghs2>(screen::SupplierChooser);

    using selection::registerBoxes;
    // Category list: the goods dialog's category box.
    registerBoxes(screen::Categories, QString(), {{QStringLiteral("lb"), QStringLiteral("Edit1")}});
    // Unit list: the goods dialog's and the gift dialog's unit boxes.
    registerBoxes(screen::Units, QStringLiteral("tjsp"), {{QStringLiteral("dw"), QStringLiteral("Edit4")}});
    // The same unit list fills a box of a different name per caller: Edit4 for "tjsp", Edit3 for
    // "tjzp".
    registerBoxes(screen::Units, QStringLiteral("tjzp"), {{QStringLiteral("dw"), QStringLiteral("Edit3")}});
    // Employee chooser: the callers whose boxes are known; the others register their own.
    registerBoxes(screen::EmployeeChooser, QStringLiteral("tjxs"), {{QStringLiteral("xm"), QStringLiteral("jsr")}});
    // Each pair maps a field of the chosen row (here `xm`) to the caller's box, whose name differs
    // per caller: jsr, Edit3, Edit1.
    registerBoxes(screen::EmployeeChooser, QStringLiteral("tjysfx"), {{QStringLiteral("xm"), QStringLiteral("Edit3")}});
    registerBoxes(screen::EmployeeChooser, QStringLiteral("tjszfx"), {{QStringLiteral("xm"), QStringLiteral("Edit1")}});
}
