#pragma once
// How customers pay: the tender types' list "支付方式设置" and "新增支付方式". The checkout offers
// the types in the list's order; a type taken out of the list (删除) is no longer offered, while
// the slips paid by it keep its name. 现金 stays: the drawer's cash and every change are its own.
// A database starts without a list (the checkout offers 现金 微信 支付宝 银行卡); opening the list
// stores these four first.
#include "codelist.h"
#include "recorddialog.h"

class TFzffs1 : public CodeList {
    Q_OBJECT
public:
    explicit TFzffs1(QWidget *parent = nullptr);
};

class TFtjzffs1 : public RecordDialog {
    Q_OBJECT
public:
    explicit TFtjzffs1(QWidget *parent = nullptr);
};

namespace sales {
// The shared dataset of the tender types (table zffs), made with the data module and closed with
// its connection.
Dataset *tenderTypesDataset();
}
