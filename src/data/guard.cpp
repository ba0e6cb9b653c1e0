#include "guard.h"

void showStaleRow(const StaleRowError &e)
{
    // The list shows the table as it is now before the operator is told.
    if (Dataset *ds = e.dataset()) {
        try {
            ds->refresh();
        } catch (const DbError &x) {
            msg::engineError(x);
        }
    }
    msg::warning(nullptr, StaleRowError::message());
}
