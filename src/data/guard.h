#pragma once
// Runs a screen's handler; an engine error is shown by the general error handler and the screen stays.
// A figure too large for any sum ends the handler with "数值超出范围！"; whatever it was writing
// was in a transaction and is taken back. A change refused because its row was changed or deleted
// since the list read it ("数据已被修改或删除，请重新查询！") queries that list again; `stale`,
// when given, tells the caller so (a change dialog then closes: the row it shows is gone).
#include "dataset.h"
#include "dberror.h"
#include "decimal.h"
#include "messages.h"
#include "numberbox.h"
#include <utility>

// Queries the stale row's dataset again and shows the warning.
void showStaleRow(const StaleRowError &e);

template <class F> bool guarded(F &&f, bool *stale = nullptr)
{
    if (stale) *stale = false;
    try {
        std::forward<F>(f)();
        return true;
    } catch (const StaleRowError &e) {
        if (stale) *stale = true;
        showStaleRow(e);
        return false;
    } catch (const DbError &e) {
        msg::engineError(e);
        return false;
    } catch (const DecimalOverflow &) {
        msg::warning(nullptr, numbers::outOfRangeText());
        return false;
    }
}
