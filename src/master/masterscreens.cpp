#include "masterscreens.h"
#include "frame.h"
#include "selection.h"
#include "tghs1.h"
#include "tlb1.h"
#include "tsp1.h"
#include "tyg1.h"

void registerMasterScreens()
{
    screens::addChild<TFyg1>();
    screens::addDialog<TFyg2>();
    screens::addDialog<TFlb1>();
    screens::addDialog<TFdw1>();
    screens::addChild<TFsp1>();
    screens::addDialog<TFtjsp1>();
    screens::addDialog<TFcxsp1>();
    screens::addDialog<TFsp2>();
    screens::addChild<TFsp3>();
    screens::addChild<TFghs1>();
    screens::addDialog<TFtjghs1>();
    screens::addDialog<TFcxghs1>();
    screens::addDialog<TFghs2>();

    using selection::registerBoxes;
    // Category list: the goods dialog's category box.
    registerBoxes(QStringLiteral("TFlb1"), QString(), {{QStringLiteral("lb"), QStringLiteral("Edit1")}});
    // Unit list: the goods dialog's and the gift dialog's unit boxes.
    registerBoxes(QStringLiteral("TFdw1"), QStringLiteral("tjsp"), {{QStringLiteral("dw"), QStringLiteral("Edit4")}});
    registerBoxes(QStringLiteral("TFdw1"), QStringLiteral("tjzp"), {{QStringLiteral("dw"), QStringLiteral("Edit3")}});
    // Employee chooser: the callers whose boxes are known; the others register their own.
    registerBoxes(QStringLiteral("TFyg2"), QStringLiteral("tjxs"), {{QStringLiteral("xm"), QStringLiteral("jsr")}});
    registerBoxes(QStringLiteral("TFyg2"), QStringLiteral("tjysfx"), {{QStringLiteral("xm"), QStringLiteral("Edit3")}});
    registerBoxes(QStringLiteral("TFyg2"), QStringLiteral("tjszfx"), {{QStringLiteral("xm"), QStringLiteral("Edit1")}});
}
