#include "startup.h"
#include "application.h"
#include "dm1.h"
#include "messages.h"
#include "pictures.h"
#include <QApplication>
#include "registerall.h"
#include "tdl1.h"
#include "tmain1.h"
#include "tqd1.h"
#include <QEventLoop>
#include <QTimer>
#include <memory>

namespace app {
TDM1 *openDataModule()
{
    auto *dm = new TDM1();
    DM1 = dm;
    QString why;
    // An installed program makes its data folder and a new database on its first start.
    const bool ready = TDM1::prepareDataFolder(&why);
    if (!ready || !dm->openDatabase(TDM1::databasePath(), &why)) {
        // A file that is there but cannot be written, or that a newer version made, is reported
        // as exactly that; anything else means the database is missing or damaged.
        const bool known = !ready || why == Connection::readOnlyText() || why == Connection::newerVersionText();
        msg::error(nullptr, known ? why + QStringLiteral("\n") + TDM1::databasePath() : TDM1::fatalMessage());
        delete dm;
        DM1 = nullptr;
        return nullptr;
    }
    return dm;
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
    std::unique_ptr<TDM1> dm(openDataModule());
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
