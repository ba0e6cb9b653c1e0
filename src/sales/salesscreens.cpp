#include "salesscreens.h"
#include "dm1.h"
#include "frame.h"
#include "jbfx1.h"
#include "jiaoban1.h"
#include "ntoc1.h"
#include "selection.h"
#include "tdj1.h"
#include "tkh1.h"
#include "tzffs1.h"
#include "tjxsd1.h"
#include "xsfx1.h"
#include "xsgl1.h"
#include "xstj1.h"
#include "xstj2.h"

Dataset *salesDataset(const char *name, const char *table)
{
    if (!DM1) return nullptr;
    const QString n = QLatin1String(name);
    if (auto *d = DM1->findChild<Dataset *>(n)) return d;
    auto *d = new Dataset(DM1->ADOC1, n, QLatin1String(table), QStringLiteral("select*from ") + QLatin1String(table), DM1);
    d->setObjectName(n);
    DM1->ADOC1.onClose([d] { d->close(); });
    return d;
}

void registerSalesScreens()
{
    screens::addChild<TFntoc1>();
    screens::addChild<TFkh1>();
    screens::addDialog<TFtjkh1>();
    screens::addDialog<TFcxkh1>();
    screens::addDialog<TFkh2>();
    screens::addDialog<TFdj1>();
    screens::addDialog<TFtjdj1>();
    // Level list: the member dialog's level and discount boxes.
    selection::registerBoxes(QStringLiteral("TFdj1"), QString(),
                             {{QStringLiteral("dj"), QStringLiteral("Edit8")}, {QStringLiteral("zk"), QStringLiteral("Edit9")}});
    // Member chooser from the counter: the card box, whose change runs the counter's member lookup.
    selection::registerBoxes(QStringLiteral("TFkh2"), QStringLiteral("tjxs"), {{QStringLiteral("bm"), QStringLiteral("hybm")}});
    // The counter and its goods chooser: each choice adds a line to the open slip.
    screens::addChild<TFtjxsd1>();
    selection::registerFill(QStringLiteral("TFsp3"), QStringLiteral("tjxs"), [](QWidget *caller, const Dataset &goods) {
        TFtjxsd1 *counter = qobject_cast<TFtjxsd1 *>(caller);
        if (!counter) counter = TFtjxsd1::instance();
        if (counter) counter->addGoods(goods);
    });
    // Slip management and sales details.
    screens::addChild<TFxsgl1>();
    screens::addChild<TFxsfx1>();
    // Sales statistics with its condition dialog, and the commission.
    screens::addChild<TFxstj1>();
    screens::addDialog<TFcxxstj1>();
    screens::addChild<TFxstj2>();
    // How customers pay, and the cashier's shift close.
    screens::addDialog<TFzffs1>();
    screens::addDialog<TFtjzffs1>();
    screens::addDialog<TFjiaoban1>();
    screens::addChild<TFjbfx1>();
    screens::addDialog<TFcxjb1>();
}
