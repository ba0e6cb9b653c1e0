/*
 * Builds the operator dialog and saves according to its mode, which the hidden label ST1 holds.
 * The constructor sets the add mode, and setMode switches it: it rewrites the captions, makes the
 * name read-only in the change modes and shows the second confirmation box only there. showEvent
 * and save read the mode back through mode(). Adding calls operators::add and keeps the dialog
 * open for the next operator. Changing verifies the old password, calls operators::changePassword
 * and closes. Both paths emit saved on success.
 */
#include "ttjyh1.h"
#include "dm1.h"
#include "guard.h"
#include "keys.h"
#include "operators.h"
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFtjyh1::TFtjyh1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Ftjyh1"));
    ST1 = new QLabel(this);
    ST1->setObjectName(QStringLiteral("ST1"));
    // ST1 is never shown; its text is the mode, which mode() returns and the other methods compare
    // with the mode captions.
    ST1->hide();
    ST3 = new QLabel(QStringLiteral("用户密码"), this);
    ST3->setObjectName(QStringLiteral("ST3"));
    ST4 = new QLabel(QStringLiteral("密码确认"), this);
    ST4->setObjectName(QStringLiteral("ST4"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    ST5 = new QLabel(QStringLiteral("密码确认"), this);
    ST5->setObjectName(QStringLiteral("ST5"));
    Edit4 = new QLineEdit(this);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setAccessibleName(QStringLiteral("密码确认"));
    for (auto *e : {Edit2, Edit3, Edit4}) e->setEchoMode(QLineEdit::Password);
    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("关闭"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (auto *b : {BitBtn1, BitBtn2}) b->setAutoDefault(false);
    auto *g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("用户名称"), this), 0, 0);
    g->addWidget(Edit1, 0, 1, 1, 2);
    g->addWidget(ST3, 1, 0);
    g->addWidget(Edit2, 1, 1, 1, 2);
    g->addWidget(ST4, 2, 0);
    g->addWidget(Edit3, 2, 1, 1, 2);
    g->addWidget(ST5, 3, 0);
    g->addWidget(Edit4, 3, 1, 1, 2);
    g->addWidget(BitBtn1, 4, 1);
    g->addWidget(BitBtn2, 4, 2);
    auto *nav = keys::installDialogKeys(this, Edit4, BitBtn1, BitBtn2);
    // The last box of the mode presses "保存".
    nav->callOn(Edit3, [this] {
        // isVisibleTo answers relative to the dialog, so it holds even before the dialog is shown.
        // In add mode Edit4 is hidden, so Enter in Edit3 saves directly.
        if (Edit4->isVisibleTo(this)) Edit4->setFocus();
        else BitBtn1->click();
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded([this] { save(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    setMode(QStringLiteral("新增操作员"));
}

QString TFtjyh1::mode() const { return ST1->text(); }

void TFtjyh1::setMode(const QString &mode, const QString &operatorName)
{
    ST1->setText(mode);
    setWindowTitle(mode);
    // Any mode other than "新增操作员" counts as a change mode, so "修改操作员" and "更改我的密码" differ only in
    // their success message.
    const bool add = mode == QStringLiteral("新增操作员");
    ST3->setText(add ? QStringLiteral("用户密码") : QStringLiteral("原设密码"));
    ST4->setText(add ? QStringLiteral("密码确认") : QStringLiteral("新设密码"));
    Edit1->setText(add ? QString() : operatorName);
    // In the change modes the name comes from the caller and cannot be edited, so the password
    // check applies to that operator only.
    Edit1->setReadOnly(!add);
    ST5->setVisible(!add);
    Edit4->setVisible(!add);
    // The passwords are cleared on every mode switch, so nothing typed for one operator carries
    // over to the next.
    Edit2->clear();
    Edit3->clear();
    Edit4->clear();
}

void TFtjyh1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    (mode() == QStringLiteral("新增操作员") ? Edit1 : Edit2)->setFocus();
}

void TFtjyh1::save()
{
    Connection &c = DM1->ADOC1;
    const QString m = mode();
    if (m == QStringLiteral("新增操作员")) {
        const QString name = Edit1->text().trimmed();
        if (name.isEmpty()) {
            msg::info(this, QStringLiteral("用户名称不可为空！"));
            Edit1->setFocus();
            return;
        }
        // In add mode Edit2 and Edit3 hold the password and its confirmation. They are compared
        // after trimming, and the trimmed Edit2 is what operators::add receives.
        if (Edit2->text().trimmed() != Edit3->text().trimmed()) {
            msg::info(this, QStringLiteral("密码前后不一致！"));
            Edit3->setFocus();
            return;
        }
        if (operators::add(c, name, Edit2->text().trimmed()) == operators::Added::Duplicate) {
            msg::warning(this, QStringLiteral("用户名称不可重复！"));
            Edit1->setFocus();
            return;
        }
        // On success the dialog stays open: saved lets the owner refresh its list, and the boxes
        // are emptied for the next operator.
        Q_EMIT saved();
        Edit1->clear();
        Edit2->clear();
        Edit3->clear();
        Edit1->setFocus();
        return;
    }
    // "修改操作员" and "更改我的密码": the old password first, then the new one typed twice.
    const QString name = Edit1->text();
    // The old password is checked before the two new entries are compared, so a wrong old password
    // is reported first. NoOperator ends the save silently.
    switch (operators::verify(c, name, Edit2->text())) {
    case operators::Verdict::NoOperator: return;
    case operators::Verdict::WrongPassword:
        msg::info(this, QStringLiteral("原密码录入错误！"));
        Edit2->setFocus();
        return;
    case operators::Verdict::Accepted: break;
    }
    if (Edit3->text() != Edit4->text()) {
        msg::info(this, QStringLiteral("密码前后不一致！"));
        Edit4->setFocus();
        return;
    }
    // changePassword checks the old password again and can still answer WrongPassword, so that
    // case is handled a second time here.
    switch (operators::changePassword(c, name, Edit2->text(), Edit3->text())) {
    case operators::Changed::NoOperator: return;
    case operators::Changed::WrongPassword:
        msg::info(this, QStringLiteral("原密码录入错误！"));
        Edit2->setFocus();
        return;
    case operators::Changed::Changed: break;
    }
    Q_EMIT saved();
    msg::info(this, m == QStringLiteral("修改操作员") ? QStringLiteral("修改成功！") : QStringLiteral("密码更改成功！"));
    // The dialog closes only after the change succeeded; every failure above returns with it still
    // open.
    accept();
}
