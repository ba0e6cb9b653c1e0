#pragma once
// The four dialogs of the menu "系统" that work on the database file as a whole: backup
// "TFbeifen1", restore "TFhuifu1", compaction "TFyasuo1" and clearing "TFqingkong1"; and moving
// the database file onto a database server, "TFqianyi1".
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// A file chosen in a file dialog of the program (empty when cancelled).
QString chooseFile(QWidget *parent, const QString &title, const QString &start, const QString &filter, bool save);

class Connection;

// The database file deleted, moved away or replaced while the program has it open: every
// posting is refused from then on, and the data still open is offered to be saved to a file the
// operator chooses (a backup taken from the open connection) — after a refusal once its message
// is closed, and before the connection closes (quitting) unless it was saved since.
void watchDatabaseFile(Connection &c);
// Asks for a file and saves the open database there; true when it was saved.
bool saveOpenDatabase(QWidget *parent, Connection &c);

class TFbeifen1 : public QDialog {
    Q_OBJECT
public:
    explicit TFbeifen1(QWidget *parent = nullptr);
    void backup();   // "备份"
    void browse();   // the button beside the box
    QLineEdit *Edit1;
    QToolButton *SpeedButton1;
    QPushButton *BitBtn1, *BitBtn2;

protected:
    void showEvent(QShowEvent *e) override;
};

class TFhuifu1 : public QDialog {
    Q_OBJECT
public:
    explicit TFhuifu1(QWidget *parent = nullptr);
    void restore(); // "恢复"
    void browse();
    QLineEdit *Edit1;
    QToolButton *SpeedButton1;
    QPushButton *BitBtn1, *BitBtn2;

protected:
    void showEvent(QShowEvent *e) override;
};

class TFyasuo1 : public QDialog {
    Q_OBJECT
public:
    explicit TFyasuo1(QWidget *parent = nullptr);
    void compact(); // "压缩"
    QPushButton *BitBtn1, *BitBtn2;
};

class TFqingkong1 : public QDialog {
    Q_OBJECT
public:
    explicit TFqingkong1(QWidget *parent = nullptr);
    void clear(); // "清除"
    QCheckBox *CB1, *CB0, *CB2, *CB3, *CB4, *CB5;
    QPushButton *BitBtn1, *BitBtn2;
};

// Moves a database file onto an empty database server database, one way: the file (the one
// beside the program unless another is chosen) and the server, chosen in the program's
// connection dialog ("连接服务器…", the same boxes as at the login), a progress window with
// "取消", and the outcome with the tables' row counts and sums compared.
class TFqianyi1 : public QDialog {
    Q_OBJECT
public:
    explicit TFqianyi1(QWidget *parent = nullptr);
    void migrate(); // "移入"
    void browse();
    void chooseServer(); // "连接服务器…"
    // The server the file goes to (a connection string); Edit2 names it without its password.
    void setServer(const QString &connectionString);
    QString server() const { return m_server; }
    QLineEdit *Edit1; // the database file
    QLineEdit *Edit2; // the server, as chosen (read-only)
    QToolButton *SpeedButton1;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3;

private:
    QString m_server;
};
