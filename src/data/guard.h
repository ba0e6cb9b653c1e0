#pragma once
// Runs a screen's handler; an engine error is shown by the general error handler and the screen stays.
// A figure too large for any sum ends the handler with "数值超出范围！"; whatever it was writing
// was in a transaction and is taken back.
#include "dberror.h"
#include "decimal.h"
#include "messages.h"
#include "numberbox.h"
#include <utility>

template <class F> bool guarded(F &&f)
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (const DbError &e) {
        msg::engineError(e.text());
        return false;
    } catch (const DecimalOverflow &) {
        msg::warning(nullptr, numbers::outOfRangeText());
        return false;
    }
}
