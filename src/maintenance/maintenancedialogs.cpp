#include "maintenancedialogs.h"
#include "dm1.h"
#include "frame.h"
#include "guard.h"
#include "jobrunner.h"
#include "keys.h"
#include "maintenance.h"
#include "maintenance_db.h"
#include "messages.h"
#include "migrate.h"
#include "jobrunner.h"
#include "safequestion.h"
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {
const QString kBakFilter = QStringLiteral("数据备份文件（*.bak）(*.bak)");

QString programFolder() { return TDM1::dataFolder(); } // beside the program, or the installed program's data folder
QString backupFolder() { return maintenance::backupFolder(programFolder()); }

// Work that replaces or rewrites the database (a restore, a compaction) on a thread of its own:
// the shared datasets are closed (windows query again afterwards), and every posting meanwhile
// is refused with a message saying why, rather than written into data about to be replaced.
template <class F> auto whileHeldBack(QWidget *parent, const QString &doing, F &&work)
{
    Connection &c = DM1->ADOC1;
    for (Dataset *ds : DM1->datasets()) ds->close();
    c.holdWrites(doing + QStringLiteral("，本次操作没有保存。请等") + doing.mid(2) + QStringLiteral("完成后再试。"));
    struct Release {
        Connection &c;
        ~Release() { c.holdWrites({}); }
    } release{c};
    JobRunner runner(parent, QStringLiteral("提示"), doing + QStringLiteral("……"));
    return runner.run(std::forward<F>(work));
}

QPushButton *button(QDialog *d, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, d);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QToolButton *browseButton(QDialog *d, const QString &hint)
{
    auto *b = new QToolButton(d);
    b->setObjectName(QStringLiteral("SpeedButton1"));
    b->setText(QStringLiteral("…"));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    return b;
}

// The box with its browse button under a caption, the two buttons below.
void layOut(QDialog *d, const QString &caption, QLineEdit *box, QToolButton *browse, QPushButton *main, QPushButton *cancel)
{
    auto *g = new QGridLayout(d);
    g->addWidget(new QLabel(caption, d), 0, 0, 1, 3);
    g->addWidget(box, 1, 0, 1, 2);
    g->addWidget(browse, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(main);
    buttons->addWidget(cancel);
    g->addLayout(buttons, 2, 0, 1, 3);
    d->setMinimumWidth(460);
}

// The message of a failed step, with the reason below it.
QString failure(const QString &text, const QString &reason)
{
    return reason.isEmpty() ? text : text + u'\n' + reason;
}

// Where the data a restore replaced was kept, for every message after that copy was made.
QString keptAt(const QString &safetyCopy)
{
    return safetyCopy.isEmpty() ? QString()
                                : QStringLiteral("\n恢复前的数据已保存为：") + QDir::toNativeSeparators(safetyCopy);
}

// A database server holds every till's data: there only an administrator backs it up, restores,
// compacts it or moves data onto it. True (after the warning) when the work is done on a server
// and the logged-in operator may not do it.
bool refusedOnServer(QWidget *d, Connection &c, const QString &work, bool onServer)
{
    if (!onServer) return false;
    bool may = false;
    if (!guarded([&] { may = maintenance::mayMaintainServer(c, frame() ? frame()->operatorName() : QString()); })) return true;
    if (may) return false;
    msg::warning(d, QStringLiteral("只有系统管理员（或有“用户权限”的操作员）才能在数据库服务器上") + work + QStringLiteral("！"));
    return true;
}
}

QString chooseFile(QWidget *parent, const QString &title, const QString &start, const QString &filter, bool save)
{
    QFileDialog dlg(parent, title, start, filter);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().constFirst();
}

namespace {
// Where a backup is to be written: only a regular file or a new name in an existing folder
// (never a device or a folder), and an existing file is replaced only when the operator says so.
enum class Target { Refused, Kept, Writable };
Target writableTarget(QWidget *parent, const QString &target, const QString &failed, const QString &existing, bool ask)
{
    db::BackupTarget checked;
    QString why;
    if (!db::checkBackupTarget(target, &checked, &why)) {
        msg::info(parent, failure(failed, why));
        return Target::Refused;
    }
    if (checked.exists && ask
        && !msg::yesNoDefaultNo(parent, existing + QDir::toNativeSeparators(target) + QStringLiteral("\n要覆盖它吗？")))
        return Target::Kept;
    return Target::Writable;
}
}

// ---- the database file gone ----

namespace {
// Whether the data was saved since the file was found gone, and an offer is waiting to be made.
bool g_savedSinceGone = false;
bool g_offerPending = false;

void offerAfterMessages(Connection *c)
{
    // The refusal's message first: the offer follows once no message box is open.
    if (qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        QTimer::singleShot(100, qApp, [c] { offerAfterMessages(c); });
        return;
    }
    g_offerPending = false;
    if (msg::yesNo(nullptr, QStringLiteral("数据库文件已不在原处：") + QDir::toNativeSeparators(c->path())
                                + QStringLiteral("\n打开的数据还没有丢失。现在把它另存为一个文件吗？")))
        saveOpenDatabase(nullptr, *c);
}
}

bool saveOpenDatabase(QWidget *parent, Connection &c)
{
    const QString start = QDir(QDir::homePath()).filePath(maintenance::defaultBackupName(QDate::currentDate()));
    const QString chosen = chooseFile(parent, QStringLiteral("另存打开的数据"), start, kBakFilter, true);
    if (chosen.isEmpty()) return false;
    const QString target = maintenance::withBakExtension(chosen);
    if (writableTarget(parent, target, QStringLiteral("数据另存失败！"), QStringLiteral("文件已存在："), true) != Target::Writable)
        return false;
    const auto out = maintenance::backup(c, target);
    if (!out.ok) {
        msg::info(parent, failure(QStringLiteral("数据另存失败！"), out.reason));
        return false;
    }
    g_savedSinceGone = true;
    msg::info(parent, QStringLiteral("数据已另存为：") + QDir::toNativeSeparators(target)
                          + QStringLiteral("\n请退出本软件，把数据库文件放回原处，或用“数据恢复”恢复这个文件。"));
    return true;
}

void watchDatabaseFile(Connection &c)
{
    c.onFileGone([&c](Connection::Gone when) {
        if (when == Connection::Gone::Refused) {
            g_savedSinceGone = false; // refused now: whatever was saved before, ask again
            if (g_offerPending) return;
            g_offerPending = true;
            QTimer::singleShot(0, qApp, [&c] { offerAfterMessages(&c); });
            return;
        }
        if (g_savedSinceGone) return;
        if (msg::yesNo(nullptr, QStringLiteral("数据库文件已被删除、移走或替换：") + QDir::toNativeSeparators(c.path())
                                    + QStringLiteral("\n关闭后打开的数据将会丢失。现在把它另存为一个文件吗？")))
            saveOpenDatabase(nullptr, c);
    });
}

// ---- backup ----

TFbeifen1::TFbeifen1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fbeifen1"));
    setWindowTitle(QStringLiteral("数据备份（请先关闭其他窗口）"));
    Edit1 = new QLineEdit(QDir(backupFolder()).filePath(maintenance::defaultBackupName(QDate::currentDate())), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("保存数据备份文件"));
    SpeedButton1 = browseButton(this, QStringLiteral("保存数据备份文件"));
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("备份"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("取消"));
    layOut(this, QStringLiteral("保存数据备份文件"), Edit1, SpeedButton1, BitBtn1, BitBtn2);
    auto *nav = keys::installDialogKeys(this, Edit1, BitBtn1, BitBtn2);
    nav->callOn(Edit1, [this] { Edit1->text().trimmed().isEmpty() ? browse() : backup(); });
    connect(SpeedButton1, &QToolButton::clicked, this, &TFbeifen1::browse);
    connect(BitBtn1, &QPushButton::clicked, this, &TFbeifen1::backup);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFbeifen1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Edit1->setFocus();
}

void TFbeifen1::browse()
{
    const QString name = chooseFile(this, QStringLiteral("保存数据备份文件"),
                                    QDir(backupFolder()).filePath(QStringLiteral("QTX") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))),
                                    kBakFilter, true);
    if (!name.isEmpty()) Edit1->setText(maintenance::withBakExtension(name));
}

void TFbeifen1::backup()
{
    const QString typed = Edit1->text().trimmed();
    if (typed.isEmpty()) {
        msg::info(this, QStringLiteral("数据库备份文件不可为空！"));
        browse();
        return;
    }
    // A name without a folder goes into the backup folder, not wherever the program was started.
    const QString target = QDir::isRelativePath(typed) ? QDir(backupFolder()).filePath(typed) : typed;
    Connection &c = DM1->ADOC1;
    if (refusedOnServer(this, c, QStringLiteral("备份数据库"), c.isServer())) return;
    // The database file itself is refused by the backup, without asking first.
    switch (writableTarget(this, target, QStringLiteral("数据库备份失败！"), QStringLiteral("备份文件已存在："),
                           !maintenance::isDatabaseFile(c, target))) {
    case Target::Refused: accept(); return; // as after a copy that failed
    case Target::Kept: return;
    case Target::Writable: break;
    }
    // The shared datasets are closed as for every maintenance step; the connection stays open:
    // the copy is taken from it, also when its file was deleted meanwhile.
    // Copied in steps on a thread of its own; the window stays live and may even post meanwhile
    // (what it writes is in the copy too).
    for (Dataset *ds : DM1->datasets()) ds->close();
    JobRunner runner(this, QStringLiteral("提示"), QStringLiteral("正在备份数据库……"));
    const auto out = runner.run([&](job::Progress &p) { return maintenance::backup(c, target, &p); });
    if (out.ok) msg::info(this, QStringLiteral("数据库备份成功！"));
    else msg::info(this, failure(QStringLiteral("数据库备份失败！"), out.reason));
    accept();
}

// ---- restore ----

TFhuifu1::TFhuifu1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fhuifu1"));
    setWindowTitle(QStringLiteral("数据恢复（请先关闭其他窗口）"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("打开数据备份文件"));
    SpeedButton1 = browseButton(this, QStringLiteral("打开数据备份文件"));
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("恢复"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("取消"));
    layOut(this, QStringLiteral("打开数据备份文件"), Edit1, SpeedButton1, BitBtn1, BitBtn2);
    auto *nav = keys::installDialogKeys(this, Edit1, BitBtn1, BitBtn2);
    nav->callOn(Edit1, [this] { Edit1->text().trimmed().isEmpty() ? browse() : restore(); });
    connect(SpeedButton1, &QToolButton::clicked, this, &TFhuifu1::browse);
    connect(BitBtn1, &QPushButton::clicked, this, &TFhuifu1::restore);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFhuifu1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Edit1->clear();
    Edit1->setFocus();
}

void TFhuifu1::browse()
{
    const QString name = chooseFile(this, QStringLiteral("打开数据备份文件"), backupFolder(), kBakFilter, false);
    if (!name.isEmpty()) Edit1->setText(name);
}

void TFhuifu1::restore()
{
    const QString source = Edit1->text().trimmed();
    if (source.isEmpty()) {
        msg::info(this, QStringLiteral("数据库备份文件不可为空！"));
        browse();
        return;
    }
    Connection &c = DM1->ADOC1;
    if (refusedOnServer(this, c, QStringLiteral("恢复数据库"), c.isServer())) return;
    if (c.isServer()) {
        // Every other till must have left: the restore remakes the tables they work on.
        QStringList others;
        if (!guarded([&] { others = maintenance::otherTills(c); })) return;
        if (!others.isEmpty()) {
            msg::warning(this, failure(QStringLiteral("数据库恢复失败！"), maintenance::otherTillsText(others)));
            return;
        }
    }
    if (!msg::confirm(this, QStringLiteral("真的要恢复数据库吗？"))) return;
    // A file that is no sound database of this program is refused with the database untouched;
    // the database replaced is kept in the backup folder first, and every message names that copy.
    // The long part runs on a thread of its own while the connection stays open, its writes
    // held back; the copy then takes the database's place in one step.
    maintenance::PreparedRestore prepared;
    auto out = whileHeldBack(this, QStringLiteral("正在恢复数据库"), [&](job::Progress &p) {
        return maintenance::prepareRestore(c, source, backupFolder(), &prepared, &p);
    });
    if (out.ok) out = maintenance::finishRestore(c, prepared);
    const QString safety = prepared.kept;
    if (!out.ok) {
        msg::info(this, failure(QStringLiteral("数据库恢复失败！"), out.reason) + keptAt(safety));
        return;
    }
    msg::info(this, QStringLiteral("数据库恢复成功！") + keptAt(safety));
    accept();
}

// ---- compaction ----

TFyasuo1::TFyasuo1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fyasuo1"));
    setWindowTitle(QStringLiteral("压缩数据（请先关闭其他窗口）"));
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("压缩"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("取消"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("1、压缩数据能有效减少数据文件大小，提高软件运行速度"), this));
    v->addWidget(new QLabel(QStringLiteral("2、软件使用一段时间后，数据会越来越多，文件越来越大"), this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    v->addLayout(buttons);
    setMinimumWidth(460);
    keys::installDialogKeys(this, BitBtn1, BitBtn1, BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &TFyasuo1::compact);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFyasuo1::compact()
{
    if (refusedOnServer(this, DM1->ADOC1, QStringLiteral("压缩数据库"), DM1->ADOC1.isServer())) return;
    if (!msg::confirm(this, QStringLiteral("确定要压缩当前数据库吗？"))) {
        reject();
        return;
    }
    Connection &c = DM1->ADOC1;
    // Compacted into the ".tmp" file and checked on a thread of its own while the connection stays
    // open, its writes held back; then renamed over the database in one step.
    QString compacted;
    auto out = whileHeldBack(this, QStringLiteral("正在压缩数据库"),
                             [&](job::Progress &p) { return maintenance::prepareCompaction(c, &compacted, &p); });
    if (out.ok) out = maintenance::finishCompaction(c, compacted);
    if (out.ok) msg::info(this, QStringLiteral("数据库压缩成功！"));
    else msg::info(this, failure(QStringLiteral("数据库压缩失败！"), out.reason));
    accept();
}

// ---- clearing ----

TFqingkong1::TFqingkong1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fqingkong1"));
    setWindowTitle(QStringLiteral("数据清空（请先关闭其他窗口）"));
    auto box = [this](const char *name, const QString &caption) {
        auto *b = new QCheckBox(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    CB1 = box("CB1", QStringLiteral("清除所有基本数据（厂商、商品、员工）"));
    CB0 = box("CB0", QStringLiteral("清除所有会员数据（会员、赠品、兑换）"));
    CB2 = box("CB2", QStringLiteral("清除所有采购数据（采购、退货、统计）"));
    CB3 = box("CB3", QStringLiteral("清除所有销售数据（销售、退货、统计）"));
    CB4 = box("CB4", QStringLiteral("清除所有库存数据（入库、出库、查询）"));
    CB5 = box("CB5", QStringLiteral("清除所有财务数据（欠款、还款、收支）"));
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("清除"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("取消"));
    auto *v = new QVBoxLayout(this);
    for (QCheckBox *b : {CB1, CB0, CB2, CB3, CB4, CB5}) v->addWidget(b);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    v->addLayout(buttons);
    setMinimumWidth(380);
    keys::installDialogKeys(this, CB5, BitBtn1, BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &TFqingkong1::clear);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFqingkong1::clear()
{
    using maintenance::Group;
    std::vector<Group> groups;
    const std::pair<QCheckBox *, Group> boxes[] = {{CB1, Group::Basic},     {CB0, Group::Members}, {CB2, Group::Purchases},
                                                   {CB3, Group::Sales},     {CB4, Group::Stock},   {CB5, Group::Finance}};
    for (const auto &[box, group] : boxes)
        if (box->isChecked()) groups.push_back(group);
    // All chosen groups in one transaction: an engine error is shown and nothing is cleared.
    if (!guarded([&] { maintenance::clear(DM1->ADOC1, groups); })) return;
    if (!groups.empty())
        for (Dataset *ds : DM1->datasets()) ds->close(); // they held rows that are gone
    msg::info(this, QStringLiteral("数据清除完毕！"));
    accept();
}

// ---- moving the file onto a server ----

TFqianyi1::TFqianyi1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fqianyi1"));
    setWindowTitle(QStringLiteral("数据移入服务器（请先关闭其他窗口）"));
    Edit1 = new QLineEdit(DM1 && !DM1->ADOC1.isServer() ? DM1->ADOC1.path() : TDM1::databasePath(), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("数据库文件"));
    SpeedButton1 = browseButton(this, QStringLiteral("打开数据库文件"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setAccessibleName(QStringLiteral("服务器连接"));
    Edit2->setReadOnly(true);
    Edit2->setPlaceholderText(QStringLiteral("请按“连接服务器…”选择服务器"));
    BitBtn3 = button(this, "BitBtn3", QStringLiteral("连接服务器…"));
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("移入"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("取消"));
    auto *g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("数据库文件"), this), 0, 0, 1, 3);
    g->addWidget(Edit1, 1, 0, 1, 2);
    g->addWidget(SpeedButton1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("服务器连接（须是新建的空数据库）"), this), 2, 0, 1, 3);
    g->addWidget(Edit2, 3, 0, 1, 2);
    g->addWidget(BitBtn3, 3, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    g->addLayout(buttons, 4, 0, 1, 3);
    setMinimumWidth(520);
    keys::installDialogKeys(this, Edit2, BitBtn1, BitBtn2); // Enter in the connection box: "移入"
    connect(SpeedButton1, &QToolButton::clicked, this, &TFqianyi1::browse);
    connect(BitBtn3, &QPushButton::clicked, this, &TFqianyi1::chooseServer);
    connect(BitBtn1, &QPushButton::clicked, this, &TFqianyi1::migrate);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFqianyi1::setServer(const QString &connectionString)
{
    m_server = connectionString.trimmed();
    Edit2->setText(m_server.isEmpty() ? QString() : Connection::serverName(m_server));
}

void TFqianyi1::chooseServer()
{
    // The program's connection dialog, asked only for a server: this computer's own setting stays.
    std::unique_ptr<QWidget> w(screens::create(screen::ServerConnection, this));
    auto *d = qobject_cast<QDialog *>(w.get());
    if (!d) return;
    d->setProperty("keepsSetting", false);
    if (!m_server.isEmpty()) d->setProperty("connection", m_server);
    if (d->exec() == QDialog::Accepted) setServer(d->property("setting").toString());
}

void TFqianyi1::browse()
{
    const QString name = chooseFile(this, QStringLiteral("打开数据库文件"), QFileInfo(Edit1->text()).absolutePath(),
                                    QStringLiteral("数据库文件（*.mdb）(*.mdb);;所有文件 (*)"), false);
    if (!name.isEmpty()) Edit1->setText(name);
}

void TFqianyi1::migrate()
{
    const QString file = Edit1->text().trimmed();
    if (file.isEmpty()) {
        msg::info(this, QStringLiteral("数据库文件不可为空！"));
        Edit1->setFocus();
        return;
    }
    if (m_server.isEmpty()) {
        msg::info(this, QStringLiteral("服务器连接不可为空！"));
        chooseServer();
        return;
    }
    const QString server = m_server;
    if (DM1 && refusedOnServer(this, DM1->ADOC1, QStringLiteral("移入数据"), true)) return;
    if (!msg::confirm(this, QStringLiteral("确定要把数据库文件移入服务器吗？"))) return;
    // Off the window's thread: the copy reads the file and writes the server on connections of its own.
    JobRunner runner(this, QStringLiteral("提示"), QStringLiteral("正在移入数据……"));
    const maintenance::MigrationOutcome out = runner.run([&](job::Progress &p) {
        return maintenance::migrateFileToServer(file, server, [&p](qint64 done, qint64 total) { return p.report(done, total); },
                                                &p);
    });
    if (!out.ok) {
        msg::info(this, failure(QStringLiteral("数据移入失败！"), out.reason));
        return;
    }
    msg::info(this, QStringLiteral("数据移入成功！\n共 %1 行，%2 个表的行数与 %3 项金额合计核对一致。")
                        .arg(out.rows).arg(out.tables.size()).arg(out.sums));
    accept();
}
