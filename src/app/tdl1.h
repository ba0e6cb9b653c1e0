#pragma once
#include "serversetting.h"
#include <QDialog>

namespace keys {
class EnterNavigator;
}
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "连接服务器": the database server this computer works on, in plain boxes (server address,
// port, database, user, password) and this till's name among the tills on the server. "测试"
// tries it; "保存" tries it and, when it is this program's database or an empty one, saves it
// for this computer (see serversetting.h). A "保存" with no server address goes back to the
// database file beside the program.
//
// A saved password is never shown: the password box opens empty and the saved password stays
// unless another is typed; it goes only to the server, port, database and user it was saved
// for, so that a changed address cannot draw it out.
//
// Other screens ask for a server through the registry (screen::ServerConnection) with keepsSetting false:
// "确定" then only tries the server and hands the connection string back in setting().
class TFlianjie1 : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool keepsSetting READ keepsSetting WRITE setKeepsSetting)
    Q_PROPERTY(QString connection READ typed WRITE setConnection)
    Q_PROPERTY(QString setting READ setting)
public:
    explicit TFlianjie1(const QString &connectionString, QWidget *parent = nullptr);
    bool test(); // "测试": the outcome shown in Label1; true when the database can be used
    void save(); // "保存"
    // The connection string saved (empty: the file beside the program), once accepted.
    QString setting() const { return m_setting; }
    // The boxes filled from a connection string (its password kept, not shown).
    void setConnection(const QString &connectionString);
    bool keepsSetting() const { return m_keepsSetting; }
    void setKeepsSetting(bool keeps);
    QLineEdit *host, *port, *dbname, *user, *password, *zd;
    QLabel *Label1;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3;

private:
    QString typed() const;
    QString m_setting;
    app::ServerFields m_saved; // what the dialog was opened with, the password among it
    bool m_keepsSetting = true;
    QLabel *m_tillCaption = nullptr;
    keys::EnterNavigator *m_keys = nullptr;
};

// The login dialog: operator name from the list, password checked against its stored hash.
class TFdl1 : public QDialog {
    Q_OBJECT
public:
    explicit TFdl1(QWidget *parent = nullptr);
    void reject() override; // only "取消" (or Esc) ends the dialog without login

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void ok();
    void loadOperators();
    // "连接服务器…": the connection dialog; a new setting saved, the program works on that database.
    void connectServer();
    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QPushButton *SpeedButton1, *SpeedButton2, *SpeedButton3;
    bool m_cancelled = false;
};
