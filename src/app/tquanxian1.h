#pragma once
// The permission window "权限分配": an operator chosen from the list, its nine permissions as
// check boxes, "全选", "全否", and "授权" replacing the operator's permissions in one transaction.
// "系统管理员" is shown but cannot be changed. Changes apply at the operator's next login.
#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QPushButton;

class TFquanxian1 : public QDialog {
    Q_OBJECT
public:
    explicit TFquanxian1(QWidget *parent = nullptr);
    void showOperator(const QString &name); // ticks the boxes of its permissions
    void checkAll(bool on);
    void grant();
    QStringList checked() const;

protected:
    void showEvent(QShowEvent *e) override;

private:
    QComboBox *ComboBox1;
    QList<QCheckBox *> m_boxes; // CheckBox1 .. CheckBox9 in the order of the permission list
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4;
};
