/*
 * Builds the tender-type list and its add dialog over one shared dataset for table zffs. The list
 * keeps the cash type from being deleted. When the data module exists, it stores the checkout's
 * first tender types before anything is shown.
 */
#include "tzffs1.h"
#include "dm1.h"
#include "guard.h"
#include "salespostings.h"
#include "salesscreens.h"
#include "selection.h"

namespace sales {
Dataset *tenderTypesDataset() { return salesDataset("AQzffs1", "zffs"); }
}

TFzffs1::TFzffs1(QWidget *parent) : CodeList([] {
    CodeListConfig c;
    c.title = QStringLiteral("支付方式设置");
    c.thing = QStringLiteral("支付方式");
    c.dataset = sales::tenderTypesDataset();
    c.field = QStringLiteral("zffs");
    c.columnTitle = QStringLiteral("支付方式");
    c.columnWidth = 200;
    c.titleSort = false; // the checkout's order
    c.refuseDelete = [](const Dataset &ds) {
        // The match ignores letter case, so any spelling of the cash tender that differs only in
        // case is refused as well. Returning an empty string lets the delete go ahead.
        return ds.text(QStringLiteral("zffs")).compare(sales::cashTender(), Qt::CaseInsensitive) == 0
                   ? QStringLiteral("不可删除“现金”！")
                   : QString();
    };
    c.makeAdd = selection::addDialog<TFtjzffs1>();
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fzffs1"));
    // The types the checkout offers, stored to be changed.
    if (DM1) guarded([] { sales::keepFirstTenderTypes(DM1->ADOC1); });
}

TFtjzffs1::TFtjzffs1(QWidget *parent) : RecordDialog([] {
    RecordConfig c;
    c.thing = QStringLiteral("支付方式");
    c.titleThing = QStringLiteral("支付方式");
    c.dataset = sales::tenderTypesDataset();
    FieldSpec zffs{QStringLiteral("zffs"), QStringLiteral("支付方式"), QStringLiteral("zffs")};
    zffs.required = true;
    c.fields = {zffs};
    c.fixedSize = QSize(300, 120);
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Ftjzffs1"));
}
