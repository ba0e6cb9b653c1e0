/*
 * Holds two dialogs. TFdl1 is the login: each show reloads the operator names from yhsz, ok checks
 * the name and password with operators::verify and leaves that operator's row open in AQyhsz1 for
 * the main window, and only "取消" ends it without a login. Its "连接服务器…" runs TFlianjie1, reopens
 * the chosen database and claims the till's name on it, putting back the former database and claim
 * when either step is refused. TFlianjie1 fills its boxes from a connection string, builds one
 * from them in typed, tests it, and saves the setting and till name.
 */
#include "tdl1.h"
#include "application.h"
#include "dm1.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "operators.h"
#include "pictures.h"
#include "schema.h"
#include "serversetting.h"
#include "startup.h"
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

// CustomizeWindowHint with only WindowTitleHint asks for a title bar without the close and system
// buttons; closeEvent and keyPressEvent handle the other ways to close.
TFdl1::TFdl1(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Fdl1"));
    setWindowTitle(QStringLiteral("登录系统"));
    auto *pic = new pictures::Emblem(this);
    pic->setFixedSize(360, 120);
    auto *hint = new QLabel(QStringLiteral("系统管理员的默认密码") + schema::initialAdminPassword(), this);
    hint->setObjectName(QStringLiteral("Label3"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Not editable: a name can only be chosen from the list loaded from yhsz.
    ComboBox1->setEditable(false);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    SpeedButton1 = new QPushButton(QStringLiteral("确定"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("取消"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton3 = new QPushButton(QStringLiteral("连接服务器…"), this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    // autoDefault off, so no button becomes the dialog's default and takes Enter on its own.
    SpeedButton1->setAutoDefault(false);
    SpeedButton2->setAutoDefault(false);
    SpeedButton3->setAutoDefault(false);

    auto *g = new QGridLayout(this);
    g->addWidget(pic, 0, 0, 1, 3);
    g->addWidget(hint, 1, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("用户名称"), this), 2, 0);
    g->addWidget(ComboBox1, 2, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("用户密码"), this), 3, 0);
    g->addWidget(Edit1, 3, 1, 1, 2);
    g->addWidget(SpeedButton1, 4, 1);
    g->addWidget(SpeedButton2, 4, 2);
    g->addWidget(SpeedButton3, 5, 1, 1, 2);
    g->setSizeConstraint(QLayout::SetFixedSize);

    keys::installDialogKeys(this, Edit1, SpeedButton1); // Esc: keyPressEvent presses "取消"
    // The login and the server change both run inside guarded, so an exception from either ends
    // there and does not leave the slot.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { guarded([this] { ok(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] {
        // Set before reject so that closeEvent lets the dialog close.
        m_cancelled = true;
        QDialog::reject();
    });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { guarded([this] { connectServer(); }); });
}

void TFdl1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Any password typed earlier is cleared each time the dialog appears.
    Edit1->clear();
    loadOperators();
    // With an automation log, the dialog records its title and first operator and then cancels
    // itself; singleShot(0) puts the click after the show has finished.
    if (!app::automationLog().isEmpty()) {
        app::automationNote(QStringLiteral("login|") + windowTitle() + u'|' + ComboBox1->itemText(0));
        QTimer::singleShot(0, SpeedButton2, &QPushButton::click);
    }
}

void TFdl1::loadOperators()
{
    // Cleared before the query, so a failed query leaves an empty list rather than names from
    // another database.
    ComboBox1->clear();
    guarded([this] {
        Dataset *q = DM1->AQyhsz1;
        q->setSql(QStringLiteral("select yhmc from yhsz"));
        q->open();
        for (q->first(); !q->eof(); q->next()) ComboBox1->addItem(q->text(QStringLiteral("yhmc")));
    });
    // No name preselected: the operator must choose one, and ok refuses an empty choice.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setFocus();
}

void TFdl1::connectServer()
{
    Connection &c = DM1->ADOC1;
    // The current database and till name, kept so they can be put back if the new choice is
    // refused.
    const QString before = c.path();
    const QString tillBefore = app::tillClaim().till();
    // On a server the dialog starts from the connection in use; on the file it starts from the
    // saved setting.
    TFlianjie1 d(c.isServer() ? before : app::savedDatabaseSetting(), this);
    if (d.exec() != QDialog::Accepted) return;
    // An empty setting means the file beside the program, opened by its full path.
    const QString target = d.setting().isEmpty() ? TDM1::databasePath() : d.setting();
    bool opened = true;
    // Reopens only when the target differs; saving the same server again skips straight to the
    // till check.
    if (target != before) {
        QString why;
        // Back to the file: an installed program makes it on the way, as on its first start.
        if (d.setting().isEmpty() && !TDM1::prepareDataFolder(&why)) {
            msg::error(this, why);
            return;
        }
        if (!DM1->openDatabase(target, &why, true)) {
            msg::error(this, app::refusalText(DM1->openFault(), target, why));
            // Back to the former database; a failure here is not reported.
            DM1->openDatabase(before, nullptr, true);
            opened = false;
        }
    }
    // The till claim is redone when the database or the till's name changed; after a failed open
    // this is skipped, and the claim on the old database is still in place.
    if (opened && (target != before || app::tillName() != tillBefore)) {
        // The till's name on the database now used: refused while another running till has it.
        QString why;
        if (app::holdTill(target, &why) != app::TillClaim::Result::Held) {
            msg::error(this, why);
            if (target != before) DM1->openDatabase(before, nullptr, true);
            // With no former till name the claim is dropped; otherwise the former name is claimed
            // again on the former database.
            if (tillBefore.isEmpty()) app::tillClaim().release();
            else app::tillClaim().claim(before, tillBefore);
        }
    }
    // Whichever database is open now, the password box and the operator list start over.
    Edit1->clear();
    loadOperators();
}

void TFdl1::ok()
{
    // Trimmed, so a name of blanks gets the "choose a user" message.
    const QString name = ComboBox1->currentText().trimmed();
    if (name.isEmpty()) {
        msg::info(this, QStringLiteral("请选择用户名称！"));
        ComboBox1->setFocus();
        return;
    }
    // Each refusal keeps the dialog open with the name and password as typed.
    switch (operators::verify(DM1->ADOC1, name, Edit1->text())) {
    case operators::Verdict::NoOperator: msg::info(this, QStringLiteral("该用户不存在！")); return;
    case operators::Verdict::WrongPassword: msg::info(this, QStringLiteral("用户密码不正确！")); return;
    case operators::Verdict::Accepted: break;
    }
    // The main window takes the operator from this record.
    Dataset *q = DM1->AQyhsz1;
    // The dataset loadOperators used gets its SQL replaced by a query for this one operator.
    q->clearSql();
    q->addSql(QStringLiteral("select * from yhsz where yhmc=:name"));
    q->bind(QStringLiteral(":name"), name);
    q->open();
    // Accepted only once the operator's row is open; TFmain1::applyLogin reads yhmc from it.
    accept();
}

void TFdl1::reject()
{
    // Esc presses "取消"; nothing else closes the dialog without a login.
    SpeedButton2->click();
}

void TFdl1::closeEvent(QCloseEvent *e)
{
    // The dialog closes only after a login or "取消"; any other close request, such as the window
    // manager's, is refused.
    if (result() == QDialog::Accepted || m_cancelled) e->accept();
    else e->ignore(); // Alt+F4 is swallowed
}

void TFdl1::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        SpeedButton2->click();
        return;
    }
    // Alt+F4 that reaches the dialog as a key press is dropped here.
    if (e->key() == Qt::Key_F4 && (e->modifiers() & Qt::AltModifier)) return;
    QDialog::keyPressEvent(e);
}

// ---- the database server of this computer ----

TFlianjie1::TFlianjie1(const QString &connectionString, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Flianjie1"));
    setWindowTitle(QStringLiteral("连接服务器"));
    auto *g = new QGridLayout(this);
    int row = 0;
    // Adds a caption and a box spanning three columns on the next row and advances row; it returns
    // both so that zd's caption can be hidden later.
    auto box = [&](const char *name, const QString &caption, const QString &hint = {}) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(caption);
        e->setPlaceholderText(hint);
        auto *label = new QLabel(caption, this);
        g->addWidget(label, row, 0);
        g->addWidget(e, row++, 1, 1, 3);
        return std::pair{e, label};
    };
    host = box("host", QStringLiteral("服务器地址"), QStringLiteral("如 192.168.1.10")).first;
    port = box("port", QStringLiteral("端口"), QStringLiteral("5432")).first;
    dbname = box("dbname", QStringLiteral("数据库"), QStringLiteral("如 shop")).first;
    user = box("user", QStringLiteral("用户")).first;
    password = box("password", QStringLiteral("密码")).first;
    password->setEchoMode(QLineEdit::Password);
    // The computer name is the placeholder, shown whenever the box is empty.
    std::tie(zd, m_tillCaption) = box("zd", QStringLiteral("收银台名称"), app::computerName());
    if (app::tillNamedByEnvironment()) {
        // CS_TILL names this till; the box shows it and is not the one that counts.
        zd->setText(app::tillName());
        // Disabled, and save does not store it while CS_TILL is set.
        zd->setEnabled(false);
        zd->setToolTip(QStringLiteral("由环境变量 CS_TILL 指定"));
    } else {
        const QString saved = app::savedTillName();
        // An empty saved name means the computer name; save stores an empty name when the box
        // equals the computer name.
        zd->setText(saved.isEmpty() ? app::computerName() : saved);
    }
    // Runs after all boxes exist, since it fills host through user and sets the password hint.
    setConnection(connectionString);
    // Label1 keeps this hint until test replaces it with a result; setKeepsSetting clears it when
    // an empty address would not be accepted.
    Label1 = new QLabel(QStringLiteral("服务器地址留空则使用本机的数据库文件。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setMinimumHeight(48);
    g->addWidget(Label1, row++, 0, 1, 4);
    BitBtn3 = new QPushButton(QStringLiteral("测试"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {BitBtn3, BitBtn1, BitBtn2}) b->setAutoDefault(false);
    g->addWidget(BitBtn3, row, 1);
    g->addWidget(BitBtn1, row, 2);
    g->addWidget(BitBtn2, row, 3);
    g->setColumnStretch(1, 1);
    setMinimumWidth(420);
    // zd is the last box here; setKeepsSetting hands that role to password when zd is hidden.
    m_keys = keys::installDialogKeys(this, zd, BitBtn1, BitBtn2);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { test(); });
    connect(BitBtn1, &QPushButton::clicked, this, &TFlianjie1::save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFlianjie1::setConnection(const QString &connectionString)
{
    // Kept so that typed can decide whether the saved password may still be sent.
    m_saved = app::fieldsOf(connectionString);
    host->setText(m_saved.host);
    port->setText(m_saved.port);
    dbname->setText(m_saved.dbname);
    user->setText(m_saved.user);
    // The password box always starts empty; only the placeholder tells whether a password is
    // saved.
    password->clear();
    password->setPlaceholderText(m_saved.password.isEmpty() ? QString() : QStringLiteral("已保存，不改则留空"));
}

void TFlianjie1::setKeepsSetting(bool keeps)
{
    m_keepsSetting = keeps;
    // Choosing a server for other work: the till's name is not asked, "确定" hands the server back.
    zd->setVisible(keeps);
    m_tillCaption->setVisible(keeps);
    BitBtn1->setText(keeps ? QStringLiteral("保存") : QStringLiteral("确定"));
    if (!keeps) {
        Label1->clear();
        m_keys->pressOn(password, BitBtn1); // the last box shown
    }
}

QString TFlianjie1::typed() const
{
    app::ServerFields f{host->text(), port->text(), dbname->text(), user->text(), password->text()};
    // passwordToSend decides the password by comparing the boxes with the fields the dialog opened
    // with.
    f.password = app::passwordToSend(f, m_saved);
    return app::connectionString(f);
}

bool TFlianjie1::test()
{
    // An empty address is refused before any connection is tried.
    if (host->text().trimmed().isEmpty()) {
        Label1->setText(QStringLiteral("请填写服务器地址。"));
        host->setFocus();
        return false;
    }
    // The wait cursor stays only while testServer runs and is restored before the outcome is
    // shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const app::ServerTest t = app::testServer(typed());
    QApplication::restoreOverrideCursor();
    Label1->setText(t.text);
    return t.usable;
}

void TFlianjie1::save()
{
    QString setting;
    // Only when the setting is kept can an empty address mean the file; with keepsSetting false it
    // goes on to test and is refused there.
    if (host->text().trimmed().isEmpty() && m_keepsSetting) {
        if (!msg::confirm(this, QStringLiteral("不使用服务器，改用本机的数据库文件吗？"))) return;
    } else {
        if (!test()) {
            msg::info(this, QStringLiteral("无法使用该服务器：\n") + Label1->text());
            return;
        }
        // setting stays empty on the file path and holds the typed connection string otherwise.
        setting = typed();
    }
    if (m_keepsSetting) {
        const QString till = zd->text().trimmed();
        // The till name is saved only after the database setting succeeds; a name equal to the
        // computer name is stored empty, so the default follows the computer's name.
        const bool saved = app::saveDatabaseSetting(setting)
            && (app::tillNamedByEnvironment() || app::saveTillName(till == app::computerName() ? QString() : till));
        // Either save failing keeps the dialog open; the database setting may already be written
        // if only the till name failed.
        if (!saved) {
            msg::info(this, QStringLiteral("无法保存连接设置：") + app::settingFile());
            return;
        }
    }
    // Set only on acceptance, so setting() stays empty after a cancel.
    m_setting = setting;
    accept();
}
