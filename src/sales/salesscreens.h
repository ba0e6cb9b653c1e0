#pragma once
#include "frame.h"
#include <QApplication>
#include <QWidget>
// Registers the screens of the sales folder with the screen registry.
void registerSalesScreens();

class Dataset;
// A shared dataset of the sales screens' own tables (the tender types zffs, the shifts syjb),
// made once with the data module under its name and closed with its connection.
Dataset *salesDataset(const char *name, const char *table);

// The window of that class which the menu also opens, for a screen that drills into it: the one
// open brought to the front, else the one the menu would open (so that the menu then finds it
// open), else a new one shown.
template <class W> W *menuChild(const QString &cls)
{
    W *found = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *f = qobject_cast<W *>(w); f && f->isVisible()) found = f;
    if (!found && frame()) found = qobject_cast<W *>(frame()->openMenuChild(cls));
    if (found) {
        if (!frame() || !frame()->activateIfOpen(found)) found->raise();
        return found;
    }
    found = new W(nullptr);
    found->setAttribute(Qt::WA_DeleteOnClose);
    if (frame()) frame()->showChild(found);
    else found->show();
    return found;
}
