#pragma once
// The spreadsheet import "TFdr1": its caller sets the title and the properties `table` ("ghs",
// "kh", "sp" or "zp") and `templatePath` (the template in the folder "数据导入模版").
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TFdr1 : public QDialog {
    Q_OBJECT
public:
    explicit TFdr1(QWidget *parent = nullptr);
    void import();       // "导入"
    void chooseSource(); // the button beside Edit2
    void openTemplate(); // the button beside Edit1
    QLabel *ST;          // hidden: the table
    QLineEdit *Edit1, *Edit2;
    QToolButton *SpeedButton1, *SpeedButton2;
    QPushButton *BitBtn1, *BitBtn2;

protected:
    void showEvent(QShowEvent *e) override;
};
