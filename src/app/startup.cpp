#include "startup.h"
#include "application.h"
#include "dm1.h"
#include "maintenance.h"
#include "maintenancedialogs.h"
#include "messages.h"
#include "safequestion.h"
#include "pictures.h"
#include <QApplication>
#include "registerall.h"
#include "serversetting.h"
#include "tdl1.h"
#include "tmain1.h"
#include "tqd1.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QTimer>
#include <memory>

namespace app {
QString refusalText(Connection::OpenFault fault, const QString &path, const QString &why)
{
    using F = Connection::OpenFault;
    if (Connection::isConnectionString(path)) {
        // A database on a server: which server, and why, in place of the file's messages.
        if (fault == F::Unreachable)
            return why + QStringLiteral("\n请检查服务器是否开启、网络是否连通，以及连接设置（登录窗口的“连接服务器…”、--database 或 CS_DATABASE）是否正确。");
        return QStringLiteral("无法使用") + Connection::serverName(path) + QStringLiteral("。")
            + (why.isEmpty() ? QString() : u'\n' + DbError::detailMarker() + why);
    }
    const QString file = QStringLiteral("\n文件：") + QDir::toNativeSeparators(path) + u'\n';
    switch (fault) {
    case F::None:
    case F::Missing: return TDM1::fatalMessage();
    case F::ReadOnly:
        return Connection::readOnlyText() + file
            + QStringLiteral("请取消该文件的只读属性，并确认对它所在的文件夹有写入权限，然后重新启动本软件。");
    case F::InUse:
        return QStringLiteral("数据库正被另一个运行中的本软件使用，不能同时打开。") + file
            + QStringLiteral("请切换到已经打开的本软件窗口；如果它已无响应，请结束它后重新启动。");
    case F::Busy:
        return QStringLiteral("数据库正被其他程序使用（已锁定），暂时无法打开。") + file
            + QStringLiteral("请关闭正在使用该文件的程序（如备份、复制或查看数据库的工具），然后重新启动本软件。");
    case F::NotOurs:
        return QStringLiteral("该文件不是本软件的数据库文件。") + file
            + QStringLiteral("请确认放在这里的是本软件的数据库；可以从“数据备份库”中恢复本软件的数据库备份。");
    case F::Newer: return Connection::newerVersionText() + file + QStringLiteral("请安装较新版本的本软件后再打开。");
    case F::Damaged:
        return QStringLiteral("数据库文件已损坏，软件无法使用它。") + file
            + QStringLiteral("请保留该文件（不要删除或覆盖），从“数据备份库”中恢复最近的备份，或请专业人员修复。")
            + (why.isEmpty() ? QString() : u'\n' + DbError::detailMarker() + why);
    case F::Failed:
    case F::Unreachable:
        return QStringLiteral("无法打开数据库文件。") + file + QStringLiteral("请检查磁盘后重新启动本软件。")
            + (why.isEmpty() ? QString() : u'\n' + DbError::detailMarker() + why);
    }
    return TDM1::fatalMessage();
}

TDM1 *openDataModule() { return openDataModule(TDM1::databasePath()); }

namespace {
// A database file that is missing where the program evidently ran before (backups, settings)
// is lost data, not a first start: it is told, with the newest backup offered. True when the
// start goes on (the backup restored, or a new database wanted, or nothing to tell).
bool missingDatabaseHandled(const QString &path)
{
    if (QFileInfo::exists(path)) return true;
    const maintenance::EarlierUse earlier = maintenance::earlierUse(path);
    if (!earlier.any()) return true; // a first start: made below, or told as missing
    const QString missing = QStringLiteral("数据库文件丢失：") + QDir::toNativeSeparators(path)
        + QStringLiteral("\n这台电脑以前使用过本软件，数据库文件可能被移走、改名或删除了。");
    if (!earlier.backups.isEmpty()) {
        const QFileInfo newest(earlier.backups.constFirst());
        if (!msg::yesNo(nullptr, missing + QStringLiteral("\n\n最新的数据库备份是：") + QDir::toNativeSeparators(newest.absoluteFilePath())
                                     + QStringLiteral("（") + newest.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                     + QStringLiteral("）\n现在用它恢复数据库吗？\n\n选“否”将退出本软件，不做任何改动。")))
            return false;
        const auto out = maintenance::restoreMissing(path, newest.absoluteFilePath());
        if (!out.ok) msg::error(nullptr, QStringLiteral("数据库恢复失败！\n") + out.reason);
        return out.ok;
    }
    // Only an installed program makes a new database; it asks first, No being the default.
    if (TDM1::sharedFolder().isEmpty() || path != TDM1::databasePath()) return true;
    QStringList found;
    for (const QString &f : earlier.traces) found << QFileInfo(f).fileName();
    return msg::yesNoDefaultNo(nullptr, missing + QStringLiteral("\n（发现：") + found.join(QStringLiteral("、"))
                                            + QStringLiteral("；“数据备份库”中没有备份）\n\n如果数据库文件还在，请先把它放回原处。"
                                                             "\n确实要新建一个空数据库吗？"));
}
}

QString databaseSetting(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--database") && i + 1 < arguments.size()) return arguments[i + 1];
        if (arguments[i].startsWith(QLatin1String("--database="))) return arguments[i].mid(11);
    }
    const QString environment = qEnvironmentVariable("CS_DATABASE");
    if (!environment.isEmpty()) return environment;
    return savedDatabaseSetting();
}

TDM1 *openDataModule(const QString &path)
{
    auto *dm = new TDM1();
    DM1 = dm;
    QString why;
    auto fail = [&](const QString &text) -> TDM1 * {
        msg::error(nullptr, text);
        delete dm;
        DM1 = nullptr;
        return nullptr;
    };
    QString database = path;
    for (;;) {
        const bool server = Connection::isConnectionString(database);
        if (!server && !missingDatabaseHandled(database)) {
            delete dm;
            DM1 = nullptr;
            return nullptr;
        }
        // An installed program makes its data folder and, unless it works on a server, a new
        // database on its first start.
        if (!TDM1::prepareDataFolder(&why, !server)) return fail(why);
        QString text;
        useTillName(); // known before the connection is made, for the server to name it by
        if (dm->openDatabase(database, &why, true)) {
            // A file deleted or replaced while the program runs: postings refused, the data offered to be saved.
            if (!server) watchDatabaseFile(dm->ADOC1);
            // One running program per till name on a server.
            const TillClaim::Result till = holdTill(database, &why);
            if (till == TillClaim::Result::Held) {
                // A server restarted ends the session that holds the name: it is taken again as
                // soon as the till works on the server again.
                dm->ADOC1.onReconnect([] { tillClaim().retake(); });
                return dm;
            }
            if (till == TillClaim::Result::Failed) return fail(refusalText(Connection::OpenFault::Failed, database, why));
            text = why + QStringLiteral("\n\n现在更改收银台名称吗？");
        } else {
            if (dm->openFault() != Connection::OpenFault::Unreachable) return fail(refusalText(dm->openFault(), database, why));
            text = refusalText(dm->openFault(), database, why) + QStringLiteral("\n\n现在更改服务器连接设置吗？");
        }
        // A server that cannot be reached, or a till name in use: the setting can be corrected
        // here and tried again.
        if (!msg::yesNo(nullptr, text)) {
            delete dm;
            DM1 = nullptr;
            return nullptr;
        }
        TFlianjie1 d(database);
        if (d.exec() != QDialog::Accepted) {
            delete dm;
            DM1 = nullptr;
            return nullptr;
        }
        database = d.setting().isEmpty() ? TDM1::databasePath() : d.setting();
    }
}

int run(int argc, char **argv)
{
    CsApplication a(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("朗森柜台星通用行业版"));
    // The desktop finds the program's entry (and its icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("counterstar"));
    QApplication::setWindowIcon(pictures::appIconSet());
    a.setQuitOnLastWindowClosed(false);
    setupLocaleAndFonts();

    auto splash = std::make_unique<TFqd1>();
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();
    {
        QEventLoop pause;
        QTimer::singleShot(1000, &pause, &QEventLoop::quit);
        pause.exec();
    }

    registerAllScreens();
    const QString server = databaseSetting(QCoreApplication::arguments());
    std::unique_ptr<TDM1> dm(server.isEmpty() ? openDataModule() : openDataModule(server));
    if (!dm) return 1;

    TFmain1 main;
    createReportForms();
    main.openDiagram();
    splash->hide();
    splash.reset();

    {
        TFdl1 login(&main);
        if (login.exec() != QDialog::Accepted) return 0;
    }
    main.showMaximized();
    // The program ends when the main window has closed.
    a.setQuitOnLastWindowClosed(true);
    return a.exec();
}
}
