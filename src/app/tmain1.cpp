/*
 * Builds the main window from the kMenu table. Each entry becomes a menu action stored in
 * m_actions under its component name and wired by its Act kind to open a screen, lock, change the
 * password, quit or run a helper. Modal screens run and are freed at once; child screens live in
 * the MDI area, one per screen name, tracked in m_children and brought forward when opened again.
 * On the first show, applyLogin reads the operator left by the login dialog and enables or
 * disables entries by kPermissions. The status bar shows the operator and a clock updated every
 * second; closing asks before quitting and offers a backup.
 */
#include "tmain1.h"
#include "dates.h"
#include "dm1.h"
#include "guard.h"
#include "keys.h"
#include "listwindow.h"
#include "operators.h"
#include "schema.h"
#include "screenids.h"
#include "shell.h"
#include "tdaohang1.h"
#include "tgy1.h"
#include "tlikai1.h"
#include "ttjyh1.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

namespace {
// What a menu entry does when triggered: Modal and Child open the entry's screen, the others run a
// fixed method.
enum class Act { Modal, Child, Lock, ChangePassword, Quit, Calculator, Document, Diagram, About, Separator };

struct MenuEntry {
    const char16_t *menu;  // top-level menu caption
    const char16_t *text;  // entry caption ("-" for a separator)
    const char *component; // N101 ...
    Act act;
    QLatin1StringView screen; // the screen it opens by name (Modal, Child)
    const char16_t *title;    // title the caller gives the screen (empty: the screen's own); a document's file
};

// Menus appear in the order their captions first occur here, and entries in row order. Component
// names are the keys used by m_actions, kPermissions and runEntry; N806 is also looked up by name
// when the diagram opens.
const MenuEntry kMenu[] = {
    {u"系统", u"店铺信息", "N101", Act::Modal, screen::ShopInfo, u"填写店铺信息"},
    {u"系统", u"操作员与权限", "N102", Act::Modal, screen::Operators, u"操作员设置"},
    {u"系统", u"-", "N103", Act::Separator, {}, u""},
    {u"系统", u"清空数据库", "N104", Act::Modal, screen::ClearData, u"数据清空（请先关闭其他窗口）"},
    {u"系统", u"备份数据库", "N105", Act::Modal, screen::Backup, u"数据备份（请先关闭其他窗口）"},
    {u"系统", u"恢复数据库", "N106", Act::Modal, screen::Restore, u"数据恢复（请先关闭其他窗口）"},
    {u"系统", u"压缩数据库", "N107", Act::Modal, screen::Compact, u"压缩数据（请先关闭其他窗口）"},
    {u"系统", u"数据移入服务器", "N112", Act::Modal, screen::MoveToServer, u"数据移入服务器（请先关闭其他窗口）"},
    {u"系统", u"-", "N108", Act::Separator, {}, u""},
    {u"系统", u"暂时离开系统", "N109", Act::Lock, {}, u""},
    {u"系统", u"更改我的密码", "N110", Act::ChangePassword, {}, u""},
    {u"系统", u"退出", "N111", Act::Quit, {}, u""},
    {u"资料", u"商品资料", "N201", Act::Child, screen::Goods, u"商品资料"},
    {u"资料", u"厂商资料", "N202", Act::Child, screen::Suppliers, u"厂商资料"},
    {u"资料", u"会员资料", "N203", Act::Child, screen::Members, u"会员资料"},
    {u"资料", u"员工资料", "N204", Act::Child, screen::Employees, u"员工资料"},
    {u"资料", u"-", "N205", Act::Separator, {}, u""},
    {u"资料", u"赠品资料", "N206", Act::Child, screen::Gifts, u"赠品资料"},
    {u"资料", u"支付方式", "N207", Act::Modal, screen::Tenders, u"支付方式设置"},
    {u"业务", u"采购", "N301", Act::Child, screen::Purchases, u"采购明细表"},
    {u"业务", u"销售", "N302", Act::Child, screen::Counter, u""},
    {u"业务", u"其他入库", "N303", Act::Child, screen::StockIns, u"其他入库"},
    {u"业务", u"其他出库", "N304", Act::Child, screen::StockOuts, u"其他出库"},
    {u"业务", u"-", "N305", Act::Separator, {}, u""},
    {u"业务", u"积分兑换赠品", "N306", Act::Child, screen::Exchanges, u"积分兑换赠品"},
    {u"业务", u"-", "N307", Act::Separator, {}, u""},
    {u"业务", u"收银交班", "N308", Act::Modal, screen::ShiftClose, u"收银交班"},
    {u"业务", u"交班记录", "N309", Act::Child, screen::Shifts, u"收银交班记录"},
    {u"查询统计", u"销售单据", "N401", Act::Child, screen::SalesSlips, u"销售出库单"},
    {u"查询统计", u"销售明细", "N402", Act::Child, screen::SalesDetails, u"销售明细表"},
    {u"查询统计", u"销售统计", "N403", Act::Child, screen::SalesStatistics, u"销售统计表"},
    {u"查询统计", u"员工提成", "N404", Act::Child, screen::Commissions, u"员工提成表"},
    {u"查询统计", u"-", "N405", Act::Separator, {}, u""},
    {u"查询统计", u"采购统计", "N406", Act::Child, screen::PurchaseStatistics, u"采购统计表"},
    {u"查询统计", u"商品当前库存", "N407", Act::Child, screen::CurrentStock, u"库存明细表"},
    {u"财务", u"采购应付（本店欠款）", "N701", Act::Child, screen::Payables, u"采购应付（本店欠款）"},
    {u"财务", u"销售应收（顾客欠款）", "N702", Act::Child, screen::Receivables, u"销售应收（顾客欠款）"},
    {u"财务", u"采购付款（本店还款）", "N704", Act::Child, screen::Payments, u"采购付款（本店还款）"},
    {u"财务", u"销售收款（顾客还款）", "N705", Act::Child, screen::Collections, u"销售收款（顾客还款）"},
    {u"财务", u"-", "N706", Act::Separator, {}, u""},
    {u"财务", u"其他费用（收入支出）", "N707", Act::Child, screen::OtherIncome, u"其他收支"},
    {u"帮助", u"计算器", "N801", Act::Calculator, {}, u""},
    {u"帮助", u"金额大小写转换", "N802", Act::Child, screen::AmountInCapitals, u"人民币大小写转换"},
    {u"帮助", u"-", "N803", Act::Separator, {}, u""},
    {u"帮助", u"操作说明", "N804", Act::Document, {}, u"朗森软件操作说明书.doc"},
    {u"帮助", u"常见问题", "N805", Act::Document, {}, u"朗森软件功能问答.txt"},
    {u"帮助", u"显示业务导航图", "N806", Act::Diagram, {}, u""},
    {u"帮助", u"-", "N807", Act::Separator, {}, u""},
    {u"帮助", u"关于本软件", "N810", Act::About, {}, u""},
};

// The entries each permission enables; "显示库存价格" sets the price flag instead.
struct Permission {
    // The permission's name as held for an operator, matched against operators::permissionsOf's
    // list.
    const char16_t *name;
    std::initializer_list<const char *> entries;
};
// Entries named under no permission, such as N101 or the backup and restore entries, are never
// disabled by applyLogin.
const Permission kPermissions[] = {
    {u"用户权限", {"N102"}},
    {u"基本资料", {"N201", "N202", "N204", "N207"}},
    {u"会员管理", {"N203", "N206", "N306"}},
    {u"采购管理", {"N301", "N406"}},
    {u"销售管理", {"N302", "N308", "N309", "N401", "N402", "N403", "N404"}},
    {u"库存管理", {"N303", "N304"}},
    {u"显示库存价格", {}},
    {u"财务管理", {"N701", "N702", "N704", "N705", "N707"}},
    {u"数据清空", {"N104"}},
};

QString str(const char16_t *s) { return QString::fromUtf16(s); }
}

QList<app::MenuScreen> app::menuScreens()
{
    // Only Modal and Child entries open a named screen, so separators and fixed actions are left
    // out; each is paired with its menu and entry captions.
    QList<MenuScreen> r;
    for (const MenuEntry &e : kMenu)
        if (e.act == Act::Modal || e.act == Act::Child) r.append(MenuScreen{e.screen, {str(e.menu), str(e.text)}});
    return r;
}

TFmain1::TFmain1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Fmain1"));
    QString shop;
    // If the read fails, the title ends with an empty shop name.
    guarded([&] { shop = DM1->shopText(QStringLiteral("mczc")); });
    setWindowTitle(QStringLiteral("朗森柜台星通用行业版V2010") + QStringLiteral("　［使用单位：") + shop + QStringLiteral("］"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    m_mdi->setBackground(QColor(128, 128, 128));
    setCentralWidget(m_mdi);
    // STyhm and STkcjg are hidden labels whose text holds the logged-in operator and the price
    // flag, read back by operatorName and priceFlag.
    STyhm = new QLabel(this);
    STyhm->setObjectName(QStringLiteral("STyhm"));
    STyhm->hide();
    STkcjg = new QLabel(QStringLiteral("不显价格"), this);
    STkcjg->setObjectName(QStringLiteral("STkcjg"));
    STkcjg->hide();
    buildMenu();

    QStatusBar *sb = statusBar();
    sb->setObjectName(QStringLiteral("StatusBar1"));
    sb->setSizeGripEnabled(false);
    // Fixed panel widths in pixels; panel 0 shows the operator and panel 1 the clock.
    const int widths[4] = {150, 400, 200, 100};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        m_panels[i]->setFixedWidth(widths[i]);
        m_panels[i]->setAlignment(i == 3 ? (Qt::AlignRight | Qt::AlignVCenter) : Qt::AlignCenter);
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        sb->addWidget(m_panels[i]);
    }
    m_panels[0]->setText(QStringLiteral("操作员："));
    m_panels[2]->setText(QStringLiteral("关注朗森网站，下载最新版本"));
    m_panels[3]->setText(QStringLiteral("祝您生意兴隆"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    auto tick = [this] { m_panels[1]->setText(QStringLiteral("现在时刻：") + dates::clockText(QDateTime::currentDateTime())); };
    connect(Timer1, &QTimer::timeout, this, tick);
    // Called once now so the clock shows immediately rather than a second later.
    tick();
    Timer1->start();
    setFrame(this);
}

TFmain1::~TFmain1()
{
    // Clears the frame only if it is still this window, so a window registered later keeps its
    // registration.
    if (frame() == this) setFrame(nullptr);
}

void TFmain1::buildMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    QHash<QString, QMenu *> menus;
    for (const MenuEntry &e : kMenu) {
        const QString menuName = str(e.menu);
        QMenu *menu = menus.value(menuName);
        // The first entry with a new caption creates that menu; later entries find it in the hash.
        if (!menu) {
            menu = bar->addMenu(menuName);
            menus.insert(menuName, menu);
        }
        const QString comp = QLatin1String(e.component);
        // Separators get the component name but no m_actions entry, so runEntry and kPermissions
        // cannot reach them.
        if (e.act == Act::Separator) {
            QAction *sep = menu->addSeparator();
            sep->setObjectName(comp);
            continue;
        }
        QAction *a = menu->addAction(str(e.text));
        a->setObjectName(comp);
        m_actions.insert(comp, a);
        // Copied into QStrings so the lambdas below capture their own copies.
        const QString screen = e.screen;
        const QString title = str(e.title);
        switch (e.act) {
        // Modal passes false and Child passes true to openScreen.
        case Act::Modal: connect(a, &QAction::triggered, this, [=, this] { openScreen(screen, title, false); }); break;
        case Act::Child: connect(a, &QAction::triggered, this, [=, this] { openScreen(screen, title, true); }); break;
        case Act::Lock: connect(a, &QAction::triggered, this, &TFmain1::lockScreen); break;
        case Act::ChangePassword: connect(a, &QAction::triggered, this, &TFmain1::changeMyPassword); break;
        case Act::Quit: connect(a, &QAction::triggered, this, &QWidget::close); break;
        case Act::Calculator:
            connect(a, &QAction::triggered, this, [this] {
                if (!shell::openCalculator()) msg::info(this, QStringLiteral("没有找到计算器程序，请先安装一个计算器！"));
            });
            break;
        case Act::Document:
            connect(a, &QAction::triggered, this, [this, title] {
                if (!shell::openDocument(title))
                    msg::info(this, QStringLiteral("无法打开“") + title + QStringLiteral("”：文件不存在，或没有可以打开它的程序。"));
            });
            break;
        case Act::Diagram:
            // Checkable, so the menu shows whether the diagram is open.
            a->setCheckable(true);
            connect(a, &QAction::triggered, this, [this] {
                openDiagram();
                // After openDiagram, the check follows whether the diagram window exists.
                m_actions.value(QStringLiteral("N806"))->setChecked(bool(m_diagram));
            });
            break;
        case Act::About:
            connect(a, &QAction::triggered, this, [this] {
                TFgy1 about(this);
                about.exec();
            });
            break;
        case Act::Separator: break;
        }
    }
    // An action on the menu bar itself that closes the window like "退出"; kept in m_actions under
    // N10.
    QAction *quit = bar->addAction(QStringLiteral("退出系统"));
    quit->setObjectName(QStringLiteral("N10"));
    m_actions.insert(QStringLiteral("N10"), quit);
    connect(quit, &QAction::triggered, this, &QWidget::close);
}

QString TFmain1::operatorName() const { return STyhm->text(); }
QString TFmain1::priceFlag() const { return STkcjg->text(); }

void TFmain1::runEntry(const QString &component)
{
    QAction *a = m_actions.value(component);
    // An entry disabled for lack of permission does not run, and an unknown component is ignored.
    if (a && a->isEnabled()) a->trigger();
}

void TFmain1::showChild(QWidget *w)
{
    // Read before addSubWindow, which may resize the widget.
    const QSize intended = w->size();
    QMdiSubWindow *sub = m_mdi->addSubWindow(w);
    // Closing the frame frees it together with the screen inside.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A screen that closes itself takes its frame with it.
    connect(w, &QObject::destroyed, sub, [sub] { sub->close(); });
    w->show();
    sub->show();
    // Lists size and place themselves; other windows open at their own size, wholly inside the
    // main window: a screen at the top left (the counter shows its header and lines), a window
    // opened beside a screen (the counter's goods chooser) at the bottom right, clear of that
    // screen's title and boxes.
    if (!qobject_cast<ListWindow *>(w)) {
        const QSize room = m_mdi->viewport()->size();
        // The frame's margins are added to the screen's own size, then the result is capped to the
        // visible area and kept at least the frame's minimum. Example: intended 800×600 in a frame
        // adding 8×30, with 1000×600 of room, gives 808×600.
        const QSize want = (intended + (sub->size() - w->size())).boundedTo(room).expandedTo(sub->minimumSizeHint());
        sub->resize(want);
        const bool beside = qobject_cast<QDialog *>(w) != nullptr;
        // A dialog goes to the bottom right, clamped at 0: with room 1000×600 and want 808×600 it
        // lands at (192, 0). Any other screen goes to the top left.
        sub->move(beside ? QPoint(std::max(0, room.width() - want.width()), std::max(0, room.height() - want.height()))
                         : QPoint(0, 0));
    }
    m_mdi->setActiveSubWindow(sub);
}

bool TFmain1::activateIfOpen(QWidget *w)
{
    // The variable is cleared when its window is freed, so a window it still holds exists.
    if (!w) return false;
    QWidget *win = w;
    // A screen inside the MDI area is restored and raised through its frame.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget())) win = sub;
    if (win->isMinimized()) win->showNormal();
    else win->show();
    w->show();
    win->raise();
    // Makes it the MDI area's active frame, not only the topmost one.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(win)) m_mdi->setActiveSubWindow(sub);
    win->activateWindow();
    // The keys go back to the box the operator left, not to the window as a whole (where a scan
    // would be lost); a window never used yet gets its first box.
    QWidget *box = w->focusWidget();
    // The remembered focus is used only if it still lies inside the window and is visible and
    // enabled; otherwise keys::nextBox picks a box, and the window itself takes focus when none is
    // found.
    if (!box || box == w || !w->isAncestorOf(box) || !box->isVisible() || !box->isEnabled()) box = keys::nextBox(w, w);
    (box ? box : w)->setFocus(Qt::ActiveWindowFocusReason);
    return true;
}

QWidget *TFmain1::openMenuChild(const QString &className)
{
    // With the menu's own title, into the same variable the menu uses: one window of each kind.
    for (const MenuEntry &e : kMenu) {
        // Only Child entries with this screen name match; the first match opens with its menu
        // title.
        if (e.act != Act::Child || e.screen != className) continue;
        openScreen(className, QString::fromUtf16(e.title), true);
        // Null when the screen could not be created.
        return m_children.value(className);
    }
    return nullptr;
}

void TFmain1::openScreen(const QString &className, const QString &title, bool child)
{
    guarded([&] {
        if (child) {
            // operator[] inserts an empty slot the first time a screen name is seen; later opens
            // reuse that slot.
            QPointer<QWidget> &var = m_children[className];
            if (activateIfOpen(var)) return;
            // Created without a parent; addSubWindow in showChild gives it its frame.
            QWidget *w = screens::create(className, nullptr);
            if (!w) return; // the screen is not part of this build
            // Freed on close, which clears var and, through showChild's connection, closes the
            // frame.
            w->setAttribute(Qt::WA_DeleteOnClose);
            if (!title.isEmpty()) w->setWindowTitle(title);
            var = w;
            showChild(w);
            return;
        }
        // A modal screen is parented to the main window and freed as soon as it ends.
        QWidget *w = screens::create(className, this);
        if (!w) return;
        if (!title.isEmpty()) w->setWindowTitle(title);
        // A dialog blocks here until it is closed.
        if (auto *d = qobject_cast<QDialog *>(w)) d->exec();
        else w->show();
        delete w;
    });
}

void TFmain1::openDiagram()
{
    if (activateIfOpen(m_diagram)) return;
    // The diagram runs menu entries through runEntry, so it respects the same enabled states as
    // the menu.
    auto *d = new TFdaohang1([this](const QString &entry) { runEntry(entry); });
    m_diagram = d;
    QAction *check = m_actions.value(QStringLiteral("N806"));
    check->setChecked(true);
    // When the diagram is freed, the menu check is cleared.
    connect(d, &QObject::destroyed, this, [check] { check->setChecked(false); });
    // A frame with title, system menu, minimize and close buttons, but no maximize button.
    QMdiSubWindow *sub = m_mdi->addSubWindow(d, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                                     | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(d, &QObject::destroyed, sub, [sub] { sub->close(); });
    d->show();
    // The frame takes the diagram's own preferred size.
    sub->adjustSize();
    sub->show();
}

void TFmain1::applyLogin()
{
    // Runs once, although showEvent comes again each time the window is shown.
    if (m_loginApplied) return;
    m_loginApplied = true;
    guarded([this] {
        Dataset *u = DM1->AQyhsz1;
        // The operator's name comes from the row TFdl1::ok left open; without an open row STyhm
        // stays empty.
        if (u->isOpen() && u->recNo() >= 0) STyhm->setText(u->text(QStringLiteral("yhmc")));
        m_panels[0]->setText(QStringLiteral("操作员：") + STyhm->text());
        // The permission names this operator holds in the open database.
        const QStringList held = operators::permissionsOf(DM1->ADOC1, STyhm->text());
        for (const Permission &p : kPermissions) {
            const bool granted = held.contains(str(p.name));
            // A permission with no entries sets the price flag: "显示价格" when held, "不显价格"
            // otherwise.
            if (p.entries.size() == 0) STkcjg->setText(granted ? QStringLiteral("显示价格") : QStringLiteral("不显价格"));
            // Each listed entry is enabled exactly when the permission is held; for example,
            // holding 采购管理 enables N301 and N406.
            for (const char *e : p.entries) m_actions.value(QLatin1String(e))->setEnabled(granted);
        }
    });
}

void TFmain1::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    applyLogin();
}

void TFmain1::lockScreen()
{
    // Modal: returns only once the operator's password unlocks it, and its "取消" ends the program.
    TFlikai1 lock(operatorName(), this);
    lock.exec();
}

void TFmain1::changeMyPassword()
{
    TFtjyh1 d(this);
    // Opened in the 更改我的密码 mode for the logged-in operator.
    d.setMode(QStringLiteral("更改我的密码"), operatorName());
    d.exec();
}

void TFmain1::closeEvent(QCloseEvent *e)
{
    // Close the file first so that a backup can copy it; it reopens on the next query.
    DM1->ADOC1.close();
    // Declining keeps the window open.
    if (!msg::confirm(this, QStringLiteral("确定要退出本系统吗？"))) {
        e->ignore();
        return;
    }
    // The backup runs as a modal screen before the child windows close.
    if (msg::yesNo(this, QStringLiteral("退出时需要备份数据吗？"))) openScreen(screen::Backup, QStringLiteral("数据备份（请先关闭其他窗口）"), false);
    // m_closingAll is true only while the child windows are being closed.
    m_closingAll = true;
    m_mdi->closeAllSubWindows();
    m_closingAll = false;
    e->accept();
}
