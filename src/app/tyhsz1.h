#pragma once
// The operator window "操作员设置": the operators with their passwords masked, "新增", "修改",
// "删除" (never "系统管理员") and "权限" (the permission window).
#include <QDialog>

class QPushButton;
class QTableView;

class TFyhsz1 : public QDialog {
    Q_OBJECT
public:
    explicit TFyhsz1(QWidget *parent = nullptr);
    QTableView *grid() const { return DBGrid1; }
    void refill();
    void addOperator();
    void changeOperator();
    void deleteOperator();
    void permissions();

private:
    QTableView *DBGrid1;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *BitBtn5;
};
