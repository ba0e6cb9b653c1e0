/*
 * Shows the operators in DBGrid1 through DM1->AQyhsz1 and opens the dialogs that change them.
 * refill reopens that dataset with the password column replaced by a literal mask. The grid's
 * current row supplies the name for changing and deleting. Adding connects the child dialog's
 * saved signal to refill, so new operators appear at once. Deleting removes the row through
 * operators::remove, refills and puts the cursor back near where it was.
 */
#include "tyhsz1.h"
#include "dm1.h"
#include "gridbehaviour.h"
#include "gridmodel.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "operators.h"
#include "schema.h"
#include "tquanxian1.h"
#include "ttjyh1.h"
#include <QGridLayout>
#include <QPushButton>
#include <QTableView>

namespace {
QString currentName()
{
    Dataset *q = DM1->AQyhsz1;
    // The name is empty when the dataset is closed or has no rows, and callers treat an empty name
    // as no selection.
    return q->isOpen() && !q->isEmpty() ? q->text(QStringLiteral("yhmc")) : QString();
}
}

TFyhsz1::TFyhsz1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fyhsz1"));
    setWindowTitle(QStringLiteral("操作员设置"));
    auto button = [this](const char *text, const char *name) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("新增", "BitBtn1");
    BitBtn2 = button("修改", "BitBtn2");
    BitBtn5 = button("关闭", "BitBtn5");
    BitBtn3 = button("删除", "BitBtn3");
    BitBtn4 = button("权限", "BitBtn4");
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The password column shows a mask: the stored hash means nothing to anyone.
    bindGrid(DBGrid1, DM1->AQyhsz1,
             {gridColumn("yhmc", "用户名称", 120), gridColumn("yhmm", "用户密码", 110, ColumnKind::Centred)});
    grid::standardLook(DBGrid1);
    grid::enterMovesOn(DBGrid1);
    auto *g = new QGridLayout(this);
    g->addWidget(BitBtn1, 0, 0);
    g->addWidget(BitBtn2, 0, 1);
    g->addWidget(BitBtn5, 0, 2);
    g->addWidget(BitBtn3, 1, 0);
    g->addWidget(BitBtn4, 1, 1);
    g->addWidget(DBGrid1, 2, 0, 1, 3);
    connect(BitBtn1, &QPushButton::clicked, this, &TFyhsz1::addOperator);
    connect(BitBtn2, &QPushButton::clicked, this, &TFyhsz1::changeOperator);
    connect(BitBtn3, &QPushButton::clicked, this, &TFyhsz1::deleteOperator);
    connect(BitBtn4, &QPushButton::clicked, this, &TFyhsz1::permissions);
    connect(BitBtn5, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFyhsz1::changeOperator);
    keys::installDialogKeys(this, nullptr, nullptr, BitBtn5);
    resize(292, 360);
    refill();
}

void TFyhsz1::refill()
{
    guarded([] {
        Dataset *q = DM1->AQyhsz1;
        q->suspend();
        q->clearSql();
        // The literal '******' takes the place of yhmm in the query, so the stored hash never
        // reaches the model. Ordering by id gives a stable row order for the position that
        // deleteOperator restores.
        q->addSql(QStringLiteral("SELECT id, yhmc, '******' AS yhmm FROM yhsz"));
        q->addSql(QStringLiteral("order by id"));
        q->open();
        q->resume();
    });
}

void TFyhsz1::addOperator()
{
    TFtjyh1 d(this);
    d.setMode(QStringLiteral("新增操作员"));
    // saved fires after each added operator while the dialog stays open, so the list grows at
    // once.
    connect(&d, &TFtjyh1::saved, this, &TFyhsz1::refill);
    d.exec();
}

void TFyhsz1::changeOperator()
{
    const QString name = currentName();
    if (name.isEmpty()) {
        msg::warning(this, QStringLiteral("没有操作员可修改！"));
        return;
    }
    TFtjyh1 d(this);
    // The dialog gets the name from the current row and cannot edit it, so only that operator's
    // password can change.
    d.setMode(QStringLiteral("修改操作员"), name);
    d.exec();
}

void TFyhsz1::deleteOperator()
{
    const QString name = currentName();
    if (name.isEmpty()) {
        msg::warning(this, QStringLiteral("没有操作员可删除！"));
        return;
    }
    if (name == schema::adminName()) {
        msg::warning(this, QStringLiteral("不可删除“系统管理员”！"));
        return;
    }
    if (!msg::confirm(this, QStringLiteral("确实要删除此操作员吗？"))) return;
    // The position is taken before refill reopens the dataset. qMin then clamps it to the shorter
    // list, so deleting the last of three rows lands on the new last row instead of past the end.
    const int row = DM1->AQyhsz1->recNo();
    guarded([&] { operators::remove(DM1->ADOC1, name); });
    refill();
    // The emptiness check prevents moving to position -1 when the list has become empty.
    if (!DM1->AQyhsz1->isEmpty()) DM1->AQyhsz1->moveTo(qMin(row, DM1->AQyhsz1->recordCount() - 1));
}

void TFyhsz1::permissions()
{
    TFquanxian1 d(this);
    // The permission dialog is modal, so the operator list cannot change while permissions are
    // being edited.
    d.exec();
}
