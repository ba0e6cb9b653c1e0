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
    screens::addChild<TFntoc1>(screen::AmountInCapitals);
    screens::addChild<TFkh1>(screen::Members);
    screens::addDialog<TFtjkh1>(screen::MemberDialog);
    screens::addDialog<TFcxkh1>(screen::MemberQuery);
    screens::addDialog<TFkh2>(screen::MemberChooser);
    screens::addDialog<TFdj1>(screen::MemberLevels);
    screens::addDialog<TFtjdj1>(screen::MemberLevelDialog);
    // Level list: the member dialog's level and discount boxes.
    selection::registerBoxes(screen::MemberLevels, QString(),
                             {{QStringLiteral("dj"), QStringLiteral("Edit8")}, {QStringLiteral("zk"), QStringLiteral("Edit9")}});
    // Member chooser from the counter: the card box, whose change runs the counter's member lookup.
    selection::registerBoxes(screen::MemberChooser, QStringLiteral("tjxs"), {{QStringLiteral("bm"), QStringLiteral("hybm")}});
    // The counter and its goods chooser: each choice adds a line to the open slip.
    screens::addChild<TFtjxsd1>(screen::Counter);
    selection::registerFill(screen::CounterGoodsChooser, QStringLiteral("tjxs"), [](QWidget *caller, const Dataset &goods) {
        TFtjxsd1 *counter = qobject_cast<TFtjxsd1 *>(caller);
        if (!counter) counter = TFtjxsd1::instance();
        if (counter) counter->addGoods(goods);
    });
    // Slip management and sales details.
    screens::addChild<TFxsgl1>(screen::SalesSlips);
    screens::addChild<TFxsfx1>(screen::SalesDetails);
    // Sales statistics with its condition dialog, and the commission.
    screens::addChild<TFxstj1>(screen::SalesStatistics);
    screens::addDialog<TFcxxstj1>(screen::SalesStatisticsQuery);
    screens::addChild<TFxstj2>(screen::Commissions);
    // How customers pay, and the cashier's shift close.
    screens::addDialog<TFzffs1>(screen::Tenders);
    screens::addDialog<TFtjzffs1>(screen::TenderDialog);
    screens::addDialog<TFjiaoban1>(screen::ShiftClose);
    screens::addChild<TFjbfx1>(screen::Shifts);
    screens::addDialog<TFcxjb1>(screen::ShiftQuery);
}
