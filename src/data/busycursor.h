#pragma once
// The busy cursor while the window's thread works on something the operator waits for (a query,
// a sort over many rows); the cursor of before comes back when it goes out of scope.
#include <QApplication>

class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};
