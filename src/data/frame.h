#pragma once
// What screens may ask of the main window without depending on it: the logged-in operator,
// the price-display flag, showing a child window and bringing an open one to the front, and
// creating the screens of other folders by class name.
#include "screenids.h"
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class Frame {
public:
    virtual ~Frame() = default;
    virtual QString operatorName() const = 0; // STyhm
    virtual QString priceFlag() const = 0;    // STkcjg: "显示价格" or "不显价格"
    virtual QWidget *mainWindow() = 0;        // parent of modal dialogs
    virtual void showChild(QWidget *w) = 0;   // shows a child window inside the main window
    // Brings the window held by the variable to the front; false when the caller must create it.
    virtual bool activateIfOpen(QWidget *w) = 0;
    // The child window the menu opens for this class (a list another screen drills into): the
    // open one brought to the front, or a new one. Nothing when the frame cannot open it.
    virtual QWidget *openMenuChild(const QString &className) { return nullptr; }
    // True while the main window closes every child window on quitting (no child asks then).
    virtual bool closingAll() const { return false; }
};
Frame *frame();
void setFrame(Frame *f);

namespace screens {
using Factory = std::function<QWidget *(QWidget *parent)>;
// Child windows (list screens) and modal dialogs, by their class name (screen::Goods, "TFsp1").
void add(const QString &className, Factory factory, bool child);
bool has(const QString &className);
bool isChild(const QString &className);
QWidget *create(const QString &className, QWidget *parent);
// Every class name registered, sorted.
QStringList registered();

// Stops the program when a screen is registered under an id that is not its class name.
void checkId(QLatin1StringView id, const QMetaObject &screen);

// Registers a screen under its id (screenids.h), which is its class name: a child window of the
// main window, or a dialog.
template <class Screen> void addChild(QLatin1StringView id)
{
    checkId(id, Screen::staticMetaObject);
    add(id, [](QWidget *p) -> QWidget * { return new Screen(p); }, true);
}
template <class Screen> void addDialog(QLatin1StringView id)
{
    checkId(id, Screen::staticMetaObject);
    add(id, [](QWidget *p) -> QWidget * { return new Screen(p); }, false);
}
}
