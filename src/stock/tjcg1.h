#pragma once
// The purchase entry dialog "新增采购入库" / "修改采购入库": the line-entry dialog with the
// supplier as its first box, the purchase price as the default price, a negative quantity as a
// return, posted into stock as a purchase.
#include "lineentry.h"

class TFtjcg1 : public LineEntryDialog {
    Q_OBJECT
public:
    explicit TFtjcg1(QWidget *parent = nullptr);
    void chooseSupplier() { chooseFirst(); }
};
