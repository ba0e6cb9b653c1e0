#pragma once
// Other stock-in "其他入库" and other stock-out "其他出库": one list, one line dialog, one query
// and one type list, each configured twice by the book they work on (tables, texts, selection
// modes, the direction of the posting).
#include "codelist.h"
#include "lineentry.h"
#include "listwindow.h"
#include "movements.h"
#include "querydialog.h"
#include "recorddialog.h"
#include <QDialog>

// What differs between the two books.
struct MovementTexts {
    movements::Kind kind;
    QString title;      // 其他入库
    QString word;       // 入库: 入库类型, 入库单价, 入库数量, 入库金额, 新增其他入库
    QString mode;       // selection mode of the employee and goods choosers: tjrk
    QString queryMode;  // rkfx
    QString dataset, typeDataset; // AQrkfx1, AQrklx1
    QString typeList, typeAdd;    // class names: TFrklx1, TFtjrklx1
    static const MovementTexts &of(movements::Kind kind);
};

class MovementList : public ListWindow {
    Q_OBJECT
public:
    MovementList(const MovementTexts &t, QWidget *parent);
    void refreshStatus() override;
    const MovementTexts &texts() const { return m_t; }

protected:
    void onAdd() override;
    void onChange() override;
    QueryDialog *makeQuery() override;

private:
    const MovementTexts &m_t;
};

class TFrkfx1 : public MovementList {
    Q_OBJECT
public:
    explicit TFrkfx1(QWidget *parent = nullptr);
};
class TFckfx1 : public MovementList {
    Q_OBJECT
public:
    explicit TFckfx1(QWidget *parent = nullptr);
};

// The line dialog "新增其他入库" / "修改其他入库" (and its stock-out twin): the line-entry dialog
// with the book's type as its first box, the unit cost as the default price, posted in the
// book's direction.
class MovementDialog : public LineEntryDialog {
    Q_OBJECT
public:
    MovementDialog(const MovementTexts &t, QWidget *parent);
    void chooseType() { chooseFirst(); }
};

class TFtjrk1 : public MovementDialog {
    Q_OBJECT
public:
    explicit TFtjrk1(QWidget *parent = nullptr);
};
class TFtjck1 : public MovementDialog {
    Q_OBJECT
public:
    explicit TFtjck1(QWidget *parent = nullptr);
};

// "按条件查询" in mode "rkfx" or "ckfx": dates, audit state, type, barcode, name, employee.
class TFcxrk1 : public QueryDialog {
    Q_OBJECT
public:
    TFcxrk1(const MovementTexts &t, QWidget *parent = nullptr);
    QString mode() const { return m_mode; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    QString m_mode;
};

// The type lists "入库类型设置" / "出库类型设置" and their add dialogs.
class TFrklx1 : public CodeList {
    Q_OBJECT
public:
    explicit TFrklx1(QWidget *parent = nullptr);
};
class TFcklx1 : public CodeList {
    Q_OBJECT
public:
    explicit TFcklx1(QWidget *parent = nullptr);
};
// "新增入库类型" / "新增出库类型": the label names the list it writes.
class TypeAddDialog : public RecordDialog {
    Q_OBJECT
public:
    TypeAddDialog(const MovementTexts &t, QWidget *parent);

protected:
    bool checkExtra() override;
};
class TFtjrklx1 : public TypeAddDialog {
    Q_OBJECT
public:
    explicit TFtjrklx1(QWidget *parent = nullptr);
};
class TFtjcklx1 : public TypeAddDialog {
    Q_OBJECT
public:
    explicit TFtjcklx1(QWidget *parent = nullptr);
};
