/*
 * Builds the permission dialog and runs it. Each time it opens, it reloads the operator names and
 * clears every box. Choosing an operator ticks the boxes of the permissions stored for it, and
 * "授权" passes the ticked captions to operators::grant for that operator. The captions come from
 * schema::permissionNames, so the text of a box is the permission name that is both read and
 * written. Database calls run inside guarded, and grant stops when guarded reports failure.
 */
#include "tquanxian1.h"
#include "dm1.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "operators.h"
#include "schema.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFquanxian1::TFquanxian1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fquanxian1"));
    setWindowTitle(QStringLiteral("权限分配"));
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("选择操作员"), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setAccessibleName(QStringLiteral("选择操作员"));
    ComboBox1->setEditable(false);
    ComboBox1->setMinimumWidth(160);
    top->addWidget(ComboBox1, 1);
    outer->addLayout(top);
    auto *group = new QGroupBox(QStringLiteral("选择权限"), this);
    auto *g = new QGridLayout(group);
    const QStringList names = schema::permissionNames();
    for (int i = 0; i < names.size(); ++i) {
        auto *b = new QCheckBox(names[i], group);
        b->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        m_boxes << b;
        // Boxes fill column by column: index i goes to row i % 3 and column i / 3, so the fifth
        // name (i = 4) sits in row 1, column 1.
        g->addWidget(b, i % 3, i / 3); // three columns of three
    }
    outer->addWidget(group);
    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *text, const char *name) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    BitBtn1 = button("全选", "BitBtn1");
    BitBtn2 = button("全否", "BitBtn2");
    BitBtn3 = button("授权", "BitBtn3");
    BitBtn4 = button("关闭", "BitBtn4");
    outer->addLayout(buttons);
    // QComboBox::activated is emitted only on a user choice, so filling the list in showEvent does
    // not tick any boxes by itself.
    connect(ComboBox1, &QComboBox::activated, this, [this](int i) { showOperator(ComboBox1->itemText(i)); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { checkAll(false); });
    connect(BitBtn3, &QPushButton::clicked, this, &TFquanxian1::grant);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
    keys::installDialogKeys(this, nullptr, nullptr, BitBtn4);
}

void TFquanxian1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The list is reloaded on every show, so operators added or deleted since the last opening
    // appear. Index -1 then leaves no operator chosen, with all boxes clear, until one is picked.
    ComboBox1->clear();
    guarded([this] { ComboBox1->addItems(operators::names(DM1->ADOC1)); });
    ComboBox1->setCurrentIndex(-1);
    checkAll(false);
    ComboBox1->setFocus();
}

void TFquanxian1::showOperator(const QString &name)
{
    ComboBox1->setCurrentIndex(ComboBox1->findText(name));
    QStringList granted;
    guarded([&] { granted = operators::permissionsOf(DM1->ADOC1, name); });
    // A box is ticked exactly when its caption is in the stored list. If the guarded call fails,
    // granted stays empty and every box is cleared.
    for (QCheckBox *b : std::as_const(m_boxes)) b->setChecked(granted.contains(b->text()));
}

void TFquanxian1::checkAll(bool on)
{
    for (QCheckBox *b : std::as_const(m_boxes)) b->setChecked(on);
}

QStringList TFquanxian1::checked() const
{
    QStringList out;
    for (QCheckBox *b : m_boxes)
        if (b->isChecked()) out << b->text().trimmed();
    return out;
}

void TFquanxian1::grant()
{
    const QString name = ComboBox1->currentText().trimmed();
    if (name.isEmpty()) {
        msg::info(this, QStringLiteral("操作员不可为空！"));
        ComboBox1->setFocus();
        return;
    }
    // The administrator is refused before any database work, so its stored permissions are never
    // replaced from this dialog.
    if (name == schema::adminName()) {
        msg::info(this, QStringLiteral("不可更改系统管理员权限！"));
        ComboBox1->setFocus();
        return;
    }
    operators::Granted r = operators::Granted::NoOperator;
    // A false result from guarded means the call did not complete, so no message follows. r starts
    // as NoOperator, so only a grant that answers Granted reaches the success message.
    if (!guarded([&] { r = operators::grant(DM1->ADOC1, name, checked()); })) return;
    if (r != operators::Granted::Granted) return; // deleted meanwhile: nothing to grant to
    msg::info(this, QStringLiteral("授权成功！"));
}
