/*
 * The sales counter window, drawing and editing a sales::CounterSlip that holds the slip's header,
 * member, looked-up goods, lines and totals. What the operator types goes to the slip through its
 * setters, and the slip's changed signal redraws every box through showSlip; m_showing keeps that
 * redraw from echoing back as edits. An application-wide event filter gives the counter its
 * function keys before any box, and each key and button goes through handleKey to hold, check out,
 * take up a held slip or change a line. The first show recovers an interrupted slip or starts a
 * new one, and closing discards what was neither held nor checked out. TFxzxs1 picks a held slip
 * for loadHeld, and TFxgxsmx1 changes the current line's quantity or price.
 */
#include "tjxsd1.h"
#include "chooser.h"
#include "dm1.h"
#include "docnumber.h"
#include "frame.h"
#include "gridbehaviour.h"
#include "gridmodel.h"
#include "goods.h"
#include "members.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "numberbox.h"
#include "querydialog.h"
#include "sqlfilter.h"
#include "jiaoban1.h"
#include "zhaoling1.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopedValueRollback>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Points at the most recently constructed counter and becomes null once that window is destroyed,
// so instance() then returns null.
QPointer<TFtjxsd1> g_counter;

QString closedText() { return QStringLiteral("数据表未打开，关闭窗口后重新打开！"); }
// The sale date as text, bound as kdrq when the day's headers are queried.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
// A box shown from the slip: written only when its text differs, so typing is not disturbed.
void put(QLineEdit *e, const QString &text)
{
    if (e->text() != text) e->setText(text);
}

QList<GridColumn> lineColumns()
{
    return {gridColumn("txm", "条码", 130), gridColumn("ppgg", "品名规格型号", 260), gridColumn("dw", "单位", 50),
            gridColumn("sl", "数量", 70, ColumnKind::Amount), gridColumn("jg", "单价", 80, ColumnKind::PlainMoney), gridColumn("je", "金额", 90, ColumnKind::AmountMoney)};
}

// The tooltip is set only for a non-empty hint.
QLineEdit *edit(QWidget *parent, const char *name, bool readOnly = false, const QString &hint = {})
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    if (!hint.isEmpty()) e->setToolTip(hint);
    return e;
}
// Kept out of the focus chain so Tab and Enter move between boxes without stopping on it.
QToolButton *chooserButton(QWidget *parent, const char *name, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("…"));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
}

TFtjxsd1 *TFtjxsd1::instance() { return g_counter.data(); }

TFtjxsd1::TFtjxsd1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ftjxsd1"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Set before anything else so that choosers opened during construction or the first show can
    // find this counter through instance().
    g_counter = this;
    // The slip's lines and the headers the counter reads are its own: the slip list and the
    // browse window re-query and close the shared datasets without touching a sale.
    m_slip = new sales::CounterSlip(DM1->ADOC1, this);
    // Owned by this window, so the counter's own queries on the day's headers never move the
    // record of a dataset another screen uses.
    m_headers = new Dataset(DM1->ADOC1, QStringLiteral("AQxsz1"), QStringLiteral("xsglz"), QStringLiteral("SELECT * FROM xsglz"), this);
    if (frame()) m_slip->setOperatorName(frame()->operatorName());
    build();
    connect(m_slip, &sales::CounterSlip::changed, this, [this] { showSlip(); });
    // Filters every object's events, so a function key pressed in any box of this window reaches
    // handleKey first; removed again in closeEvent and the destructor.
    qApp->installEventFilter(this);
}

TFtjxsd1::~TFtjxsd1()
{
    // The destructor may run after the application object has gone.
    if (qApp) qApp->removeEventFilter(this);
}

QLineEdit *TFtjxsd1::box(const char *name) const { return findChild<QLineEdit *>(QLatin1String(name)); }

void TFtjxsd1::build()
{
    auto *outer = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("销售单"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    // The mode label starts at 新增 (new); showSlip rewrites it from the slip.
    m_st1 = new QLabel(QStringLiteral("新增"), this);
    m_st1->setObjectName(QStringLiteral("ST1"));
    m_st1->setFont(f);
    head->addWidget(m_st1);
    head->addWidget(title);
    head->addStretch();
    head->addWidget(new QLabel(QStringLiteral("NO:"), this));
    m_dh = edit(this, "dh", true);
    m_dh->setFixedWidth(150);
    head->addWidget(m_dh);
    m_rq = new QDateEdit(QDate::currentDate(), this);
    m_rq->setObjectName(QStringLiteral("rq"));
    m_rq->setToolTip(QStringLiteral("销售日期"));
    m_rq->setCalendarPopup(true);
    m_rq->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    head->addWidget(m_rq);
    outer->addLayout(head);

    auto *g = new QGridLayout;
    m_jsr = edit(this, "jsr", true);
    auto *bJsr = chooserButton(this, "SpeedButton1", QStringLiteral("选择业务员"));
    m_hybm = edit(this, "hybm");
    auto *bKh = chooserButton(this, "SpeedButton2", QStringLiteral("选择会员"));
    m_hymc = edit(this, "hymc", true);
    m_ztbj = edit(this, "ztbj", true, QStringLiteral("卡状态"));
    m_dj = edit(this, "dj", true);
    m_zk = edit(this, "zk", true);
    m_dhdz = edit(this, "dhdz", true, QStringLiteral("联系地址和联系方式"));
    m_bz = edit(this, "bz");
    m_txm = edit(this, "txm");
    auto *bSp = chooserButton(this, "SpeedButton3", QStringLiteral("选择商品"));
    m_ppgg = edit(this, "ppgg", true);
    // Puts a box and its chooser button side by side with no gap.
    auto pair = [](QWidget *a, QWidget *b) {
        auto *h = new QHBoxLayout;
        h->setSpacing(0);
        h->addWidget(a);
        h->addWidget(b);
        return h;
    };
    g->addWidget(new QLabel(QStringLiteral("业务员"), this), 0, 0);
    g->addLayout(pair(m_jsr, bJsr), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("会员卡"), this), 0, 2);
    g->addLayout(pair(m_hybm, bKh), 0, 3);
    g->addWidget(new QLabel(QStringLiteral("姓名"), this), 0, 4);
    g->addWidget(m_hymc, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("状态"), this), 1, 0);
    g->addWidget(m_ztbj, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("等级"), this), 1, 2);
    g->addWidget(m_dj, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("折扣"), this), 1, 4);
    g->addWidget(m_zk, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("地址电话"), this), 2, 0);
    g->addWidget(m_dhdz, 2, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("备注项"), this), 2, 4);
    g->addWidget(m_bz, 2, 5);
    g->addWidget(new QLabel(QStringLiteral("条码"), this), 3, 0);
    g->addLayout(pair(m_txm, bSp), 3, 1);
    g->addWidget(new QLabel(QStringLiteral("品名"), this), 3, 2);
    g->addWidget(m_ppgg, 3, 3, 1, 3);
    outer->addLayout(g);

    // The looked-up goods and the slip's points, kept out of sight.
    m_dw = edit(this, "dw", true);
    m_zkbj = edit(this, "zkbj", true);
    m_yjg = edit(this, "yjg", true);
    m_cbjg = edit(this, "cbjg", true);
    m_jfjs = edit(this, "jfjs", true);
    m_bcjf = edit(this, "bcjf", true);
    m_zjf = edit(this, "zjf", true);
    // Never drawn, so their texts are not laid out either (a scan rewrites most of them twice).
    for (QLineEdit *e : {m_dw, m_zkbj, m_yjg, m_cbjg, m_jfjs, m_bcjf, m_zjf}) {
        e->setHidden(true);
        e->setFocusPolicy(Qt::NoFocus);
        // NoEcho keeps the hidden boxes from laying out their text.
        e->setEchoMode(QLineEdit::NoEcho);
    }

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // The grid shows the slip's own lines dataset, not a shared one.
    m_model = bindGrid(m_grid, m_slip->linesDataset(), lineColumns());
    grid::standardLook(m_grid);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    connect(menu->addAction(QStringLiteral("删除明细")), &QAction::triggered, this, [this] { deleteLine(); });
    connect(menu->addAction(QStringLiteral("改数量")), &QAction::triggered, this, [this] { changeLine(false); });
    connect(menu->addAction(QStringLiteral("改价格")), &QAction::triggered, this, [this] { changeLine(true); });
    // The menu opens where the click was, mapped from viewport to screen coordinates.
    connect(m_grid, &QTableView::customContextMenuRequested, this,
            [this, menu](const QPoint &p) { menu->popup(m_grid->viewport()->mapToGlobal(p)); });
    connect(m_grid, &QTableView::doubleClicked, this, [this] { changeLine(false); });
    outer->addWidget(m_grid, 1);

    auto *foot = new QHBoxLayout;
    foot->addWidget(new QLabel(QStringLiteral("总数量:"), this));
    m_e1 = edit(this, "E1", true);
    m_e2 = edit(this, "E2", true);
    QFont big = m_e2->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_e1->setFont(big);
    m_e2->setFont(big);
    m_e1->setAlignment(Qt::AlignRight);
    m_e2->setAlignment(Qt::AlignRight);
    foot->addWidget(m_e1);
    foot->addWidget(new QLabel(QStringLiteral("总金额:"), this));
    foot->addWidget(m_e2);
    outer->addLayout(foot);

    auto *buttons = new QHBoxLayout;
    struct B {
        const char *name, *text, *hint;
        int key;
    };
    // Each button sends the same key code to handleKey that the keyboard does, so clicking and
    // pressing share one path.
    const B bs[] = {{"F5", "取单-F5", "打开挂单", Qt::Key_F5},
                    {"F6", "开单-F6", "新增单据", Qt::Key_F6},
                    {"F7", "结帐-F7", "正式保存并审核，收款，过帐", Qt::Key_F7},
                    {"F8", "挂单-F8", "临时保存不审核，不收款，不过帐", Qt::Key_F8},
                    {"ESC", "关闭-ESC", "", Qt::Key_Escape},
                    {"F9", "F9", "增明细", Qt::Key_F9},
                    {"DEL", "DEL", "删明细", Qt::Key_Delete},
                    {"F10", "F10", "改数量", Qt::Key_F10},
                    {"F11", "F11", "改价格", Qt::Key_F11},
                    {"F12", "交班-F12", "收银交班：清点钱箱，打印交班报表", Qt::Key_F12}};
    for (const B &b : bs) {
        auto *p = new QPushButton(QString::fromUtf8(b.text), this);
        p->setObjectName(QLatin1String(b.name));
        p->setToolTip(QString::fromUtf8(b.hint));
        // Clicking a button leaves the keyboard in the box being typed.
        p->setFocusPolicy(Qt::NoFocus);
        // Without this, Enter in a box could click a button; Enter is handled by the navigator
        // below.
        p->setAutoDefault(false);
        const int key = b.key;
        connect(p, &QPushButton::clicked, this, [this, key] { handleKey(key); });
        buttons->addWidget(p);
    }
    outer->addLayout(buttons);

    connect(bJsr, &QToolButton::clicked, this, [this] { openEmployeeChooser(); });
    connect(bKh, &QToolButton::clicked, this, [this] { openMemberChooser(); });
    connect(bSp, &QToolButton::clicked, this, [this] { openGoodsChooser(); });
    // What the operator types goes to the slip; what the slip shows is written back by showSlip.
    connect(m_hybm, &QLineEdit::textChanged, this, [this] { memberLookup(); });
    connect(m_txm, &QLineEdit::textChanged, this, [this] { goodsLookup(); });
    // showSlip writes these boxes too; m_showing stops those writes from being passed back to the
    // slip as edits.
    connect(m_jsr, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!m_showing) m_slip->setSalesperson(t);
    });
    connect(m_bz, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!m_showing) m_slip->setRemark(t);
    });
    connect(m_rq, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_showing) m_slip->setSaleDate(d);
    });

    // Enter through the header.
    auto *nav = new keys::EnterNavigator(this);
    nav->watchAll();
    // Enter on an empty salesperson box opens the chooser; otherwise it moves on to the card box.
    nav->callOn(m_jsr, [this] {
        if (m_jsr->text().trimmed().isEmpty()) openEmployeeChooser();
        else m_hybm->setFocus();
    });
    for (QLineEdit *e : {m_hybm, m_hymc})
        nav->callOn(e, [this, e] {
            if (e->text().trimmed().isEmpty()) openMemberChooser();
            else m_txm->setFocus();
        });
    for (QLineEdit *e : {m_ztbj, m_dj, m_zk, m_dhdz, m_bz}) nav->callOn(e, [this] { m_txm->setFocus(); });
    // Enter on an empty barcode opens the goods chooser; a barcode or letters go to addLine.
    nav->callOn(m_txm, [this] {
        if (m_txm->text().trimmed().isEmpty()) openGoodsChooser();
        else addLine();
    });

    setTabOrder(m_rq, m_jsr);
    setTabOrder(m_jsr, m_hybm);
    setTabOrder(m_hybm, m_hymc);
    setTabOrder(m_hymc, m_ztbj);
    setTabOrder(m_ztbj, m_dj);
    setTabOrder(m_dj, m_zk);
    setTabOrder(m_zk, m_dhdz);
    setTabOrder(m_dhdz, m_bz);
    setTabOrder(m_bz, m_txm);
    setTabOrder(m_txm, m_ppgg);
    setTabOrder(m_ppgg, m_grid);
    resize(900, 580);
}

void TFtjxsd1::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Only the first show opens a slip; later shows, such as restoring the window, keep the
    // current one.
    if (m_shown) return;
    m_shown = true;
    firstSlip();
}

void TFtjxsd1::firstSlip()
{
    bool recovered = false;
    // A database that cannot be read or written now (another program holds it) is said once,
    // and the counter does not open without a slip number.
    if (!guarded([&] { recovered = m_slip->recoverInterrupted(QDate::currentDate()); })) {
        closeUnopened();
        return;
    }
    if (!recovered) {
        newSlip();
        // An empty number after newSlip means it either failed inside guarded or hit the day's
        // number ceiling.
        if (m_slip->number().isEmpty()) closeUnopened();
        return;
    }
    // newSlip was not called on this path, so the day's headers that the numbering and the
    // held-slip chooser read are opened here.
    guarded([&] { openTodaysHeaders(); });
    tellRecovered();
    m_jsr->setFocus();
}

void TFtjxsd1::closeUnopened()
{
    // Stops closeEvent from discarding anything; the close is queued so it runs after the current
    // show event returns.
    m_unopened = true;
    QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
}

void TFtjxsd1::tellRecovered()
{
    // Marks the slip as recovered, so that holding or checking it out moves on through newSlip
    // rather than moveToNextNumber.
    m_recovered = true;
    msg::info(this, QStringLiteral("上次未完成的销售单已恢复：单号") + m_slip->number() + QStringLiteral("，明细")
                        + QString::number(m_slip->lineCount()) + QStringLiteral("条。\n请结帐、挂单，或按ESC放弃本单。"));
}

bool TFtjxsd1::unsavedLines()
{
    bool unsaved = false;
    // If the check throws, guarded handles it and the answer stays false, so the slip is treated
    // as having nothing to save.
    guarded([&] { unsaved = m_slip->hasUnsavedLines(); });
    return unsaved;
}

bool TFtjxsd1::mayLeaveSlip()
{
    // Yes holds the slip and reports whether holding succeeded; No discards the unsaved lines and
    // forgets the recovery only when that succeeded; Cancel stays.
    if (!unsavedLines()) return true;
    switch (msg::yesNoCancel(this, QStringLiteral("当前单据尚未挂单或结帐！\n\n　　［是］：挂单保存\n\n　　［否］：放弃本单明细\n\n　　［取消］：返回本单"))) {
    case msg::Answer::Yes: return holdSlip();
    case msg::Answer::No: {
        const bool ok = guarded([&] { m_slip->discardUnsaved(); });
        if (ok) m_recovered = false;
        return ok;
    }
    default: return false;
    }
}

bool TFtjxsd1::mayDiscardSlip()
{
    // The confirmation is asked only when there are unsaved lines.
    return !unsavedLines() || msg::confirm(this, QStringLiteral("当前单据尚未结账，确定要放弃吗？"));
}

bool TFtjxsd1::handleKey(int key)
{
    // True for every key handled here, so eventFilter consumes it; false lets any other key go on
    // to its box.
    switch (key) {
    case Qt::Key_F5:
        if (mayLeaveSlip()) takeUpHeld();
        return true;
    case Qt::Key_F6:
        if (!mayLeaveSlip()) return true;
        // A held slip opened for change is left before the new number is taken.
        leaveChangedSlip();
        newSlip();
        return true;
    case Qt::Key_F7: checkout(); return true;
    case Qt::Key_F8: holdSlip(); return true;
    case Qt::Key_Escape:
        if (mayDiscardSlip()) close();
        return true;
    case Qt::Key_F9: addLine(); return true;
    case Qt::Key_Delete: deleteLine(); return true;
    case Qt::Key_F10: changeLine(false); return true;
    case Qt::Key_F11: changeLine(true); return true;
    case Qt::Key_F12: closeShift(); return true;
    default: return false;
    }
}

bool TFtjxsd1::eventFilter(QObject *obj, QEvent *ev)
{
    const QEvent::Type t = ev->type();
    // Inside the main window the frame's close button (and its menu's 关闭) closes the frame,
    // which closes the counter without the operator's hand showing: asked as Esc asks, unless the
    // main window is closing everything on quitting.
    if (t == QEvent::Close && obj == parentWidget() && qobject_cast<QMdiSubWindow *>(obj)
        && !(frame() && frame()->closingAll()) && !mayDiscardSlip()) {
        ev->ignore();
        return true;
    }
    if (t == QEvent::KeyPress || t == QEvent::ShortcutOverride) {
        // The window sees its keys before its boxes do (none of them while a dialog is up).
        auto *w = qobject_cast<QWidget *>(obj);
        // Only events for this window or its children count, and none while a modal dialog is up,
        // so a dialog's own Esc and F keys reach it.
        if (!w || (w != this && !isAncestorOf(w)) || QApplication::activeModalWidget()) return false;
        auto *ke = static_cast<QKeyEvent *>(ev);
        // Ctrl and Alt combinations are left to the menus and shortcuts.
        if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        switch (ke->key()) {
        case Qt::Key_F5: case Qt::Key_F6: case Qt::Key_F7: case Qt::Key_F8: case Qt::Key_F9:
        case Qt::Key_F10: case Qt::Key_F11: case Qt::Key_F12: case Qt::Key_Delete: case Qt::Key_Escape:
            // Accepting the override keeps an application shortcut on the same key from firing, so
            // the key comes back as a KeyPress and is handled once.
            if (t == QEvent::ShortcutOverride) { ev->accept(); return true; }
            return handleKey(ke->key());
        default: return false;
        }
    }
    if (t == QEvent::MouseButtonDblClick) {
        if (obj == m_jsr) { openEmployeeChooser(); return true; }
        if (obj == m_hybm) { openMemberChooser(); return true; }
        if (obj == m_txm) { openGoodsChooser(); return true; }
    }
    // Entering the barcode box first checks the member; m_checkingMember stops this from running
    // again while memberUsable itself moves the focus.
    if (t == QEvent::FocusIn && obj == m_txm && !m_checkingMember) {
        memberUsable();
        return false;
    }
    return false;
}

QString TFtjxsd1::mode() const { return m_slip->modeText(); }
sales::Mode TFtjxsd1::slipMode() const { return m_slip->mode(); }
QString TFtjxsd1::number() const { return m_slip->number(); }
QString TFtjxsd1::memberLevel() const { return m_slip->member().dj; }
Decimal TFtjxsd1::totalAmount() const { return m_slip->totalAmount(); }

sales::Slip TFtjxsd1::slip() const
{
    // The operator name is refreshed from the frame in case another operator signed in since the
    // counter opened.
    if (frame()) m_slip->setOperatorName(frame()->operatorName());
    return m_slip->slip();
}

void TFtjxsd1::showSlip()
{
    // m_showing stays true for the whole redraw and is restored on any exit, so the boxes' change
    // handlers ignore what is written here.
    const QScopedValueRollback<bool> showing(m_showing, true);
    const bool change = m_slip->mode() == sales::Mode::Change;
    // Labels, title and date are compared before being set so that an unchanged value sends no
    // change signal.
    if (m_st1->text() != m_slip->modeText()) m_st1->setText(m_slip->modeText());
    const QString caption = change ? QStringLiteral("修改销售出库单") : QStringLiteral("新增销售出库单");
    if (windowTitle() != caption) setWindowTitle(caption);
    put(m_dh, m_slip->number());
    if (m_rq->date() != m_slip->saleDate()) m_rq->setDate(m_slip->saleDate());
    put(m_jsr, m_slip->salesperson());
    const sales::CounterSlip::Member &m = m_slip->member();
    put(m_hybm, m.hybm);
    put(m_hymc, m.hymc);
    put(m_ztbj, m.ztbj);
    put(m_dj, m.dj);
    put(m_zk, m.zk.toPlain());
    put(m_dhdz, m.dhdz);
    put(m_zjf, m.zjf.toPlain());
    put(m_bz, m_slip->remark());
    const sales::CounterSlip::Goods &g = m_slip->goods();
    put(m_txm, g.txm);
    put(m_ppgg, g.ppgg);
    put(m_dw, g.dw);
    put(m_zkbj, g.zkbj);
    put(m_yjg, g.yjg.toPlain());
    put(m_cbjg, g.cbjg.toPlain());
    put(m_jfjs, g.jfjs.toPlain());
    put(m_e1, m_slip->totalQuantity().toPlain());
    put(m_e2, m_slip->totalAmount().toPlain());
    put(m_bcjf, m_slip->slipPoints().toPlain());
}

bool TFtjxsd1::datasetsOpen()
{
    // Both the slip's lines and the day's headers must be open; otherwise the operator is warned
    // and the window closes, and the caller stops.
    if (m_slip->linesOpen() && m_headers->isOpen()) return true;
    msg::warning(this, closedText());
    close();
    return false;
}

// The day's slip headers, which the numbering and the held-slip chooser read.
void TFtjxsd1::openTodaysHeaders()
{
    // The statement is rebuilt each time with today's date bound, so a counter left open past
    // midnight reads the new day's slips; ordered by dh.
    m_headers->clearSql();
    m_headers->addSql(QStringLiteral("SELECT * FROM xsglz"));
    m_headers->addSql(QStringLiteral("where kdrq=:kdrq"));
    m_headers->addSql(QStringLiteral("order by dh"));
    m_headers->bind(QStringLiteral(":kdrq"), today());
    m_headers->open();
}

void TFtjxsd1::newSlip()
{
    // startNew returning false means no further number is left for the day.
    bool ceiling = false;
    const bool ok = guarded([&] {
        openTodaysHeaders();
        ceiling = !m_slip->startNew(QDate::currentDate());
    });
    // A failure inside guarded has already been reported; firstSlip sees the empty number and
    // closes the counter.
    if (!ok) return;
    if (ceiling) {
        msg::warning(this, docnumber::ceilingMessage());
        // Queued, because newSlip also runs from the first show and from key and dialog handlers
        // that still use the window.
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
        return;
    }
    m_recovered = false;
    // Lines already under the new number were left by an interrupted sale: never taken silently.
    if (m_slip->lineCount() > 0) tellRecovered();
    m_jsr->setFocus();
}

void TFtjxsd1::memberLookup()
{
    // Ignored while showSlip writes the box; otherwise each typed change looks the card up.
    if (m_showing) return;
    guarded([&] { m_slip->setCard(m_hybm->text()); });
}

void TFtjxsd1::goodsLookup()
{
    if (m_showing) return;
    guarded([&] { m_slip->setBarcode(m_txm->text()); });
}

// A member is usable when it has a name and its card state is not members::unusable(); otherwise
// focus goes back to the card box with the reason.
bool TFtjxsd1::memberUsable()
{
    QString text;
    const sales::CounterSlip::Member &m = m_slip->member();
    if (m.hymc.trimmed().isEmpty()) text = QStringLiteral("会员不可为空！");
    else if (m.ztbj == members::unusable()) text = QStringLiteral("该会员卡不可用！");
    if (text.isEmpty()) return true;
    // Set while focus moves, so the FocusIn filter on the barcode box does not check the member
    // again in the middle of this one.
    m_checkingMember = true;
    // Focus is put on the card box both before the message and after it, as closing the message
    // box hands focus back to the widget active before it.
    m_hybm->setFocus();
    msg::info(this, text);
    m_hybm->setFocus();
    m_checkingMember = false;
    return false;
}

void TFtjxsd1::noGoods()
{
    msg::info(this, QStringLiteral("商品不可为空！"));
    m_txm->setFocus();
    m_txm->selectAll();
}

bool TFtjxsd1::addLine()
{
    if (!datasetsOpen()) return false;
    if (!m_slip->hasGoods()) {
        // Letters in place of a barcode are the pinyin initials of a name, or part of it ("kkkl",
        // "kl" or "kk可乐" for 可口可乐): the goods chooser opens filtered by them, so the article is
        // picked without leaving the keyboard. When they find nothing the cashier is told so.
        const QString typed = m_txm->text().trimmed();
        // One letter anywhere is enough to treat the text as a name search rather than a barcode.
        const bool letters = std::any_of(typed.cbegin(), typed.cend(), [](QChar ch) { return ch.isLetter(); });
        if (letters) {
            if (!memberUsable()) return false;
            // Cleared first, so the barcode lookup sees an empty box while the chooser searches.
            m_txm->clear();
            openGoodsChooser(typed);
            // m_goodsChooser is the chooser just opened or brought forward; a search that ran and
            // found no rows closes it and gives the typed text back to the box.
            if (auto *chooser = qobject_cast<Chooser *>(m_goodsChooser.data())) {
                if (chooser->lastQueryRan() && chooser->model()->rowCount() == 0) {
                    chooser->close();
                    msg::info(this, QStringLiteral("没有找到符合条件的商品！"));
                    m_txm->setText(typed);
                    m_txm->setFocus();
                    m_txm->selectAll();
                }
            }
            // The letters path never adds a line itself; a pick in the chooser adds it through
            // addGoods.
            return false;
        }
        noGoods();
        return false;
    }
    auto added = sales::CounterSlip::Entry::Nothing;
    if (!guarded([&] { added = m_slip->addLine(); })) return false;
    if (added == sales::CounterSlip::Entry::OutOfRange) {
        msg::warning(this, numbers::outOfRangeText());
        m_txm->setFocus();
        m_txm->selectAll();
        return false;
    }
    // Any other result adds nothing and returns false without a message here.
    if (added != sales::CounterSlip::Entry::Done) return false;
    m_txm->setFocus();
    return true;
}

// Called with the chooser's current goods row: the article is put on the slip as if its barcode
// had been looked up, then added as a line.
bool TFtjxsd1::addGoods(const Dataset &sp)
{
    goods::Article a;
    a.txm = sp.text(QStringLiteral("txm"));
    a.ppgg = sp.text(QStringLiteral("ppgg"));
    a.dw = sp.text(QStringLiteral("dw"));
    a.ztbj = sp.text(QStringLiteral("ztbj"));
    a.xj = sp.dec(QStringLiteral("xj"));
    a.kcjg = sp.dec(QStringLiteral("kcjg"));
    a.jfjs = sp.dec(QStringLiteral("jfjs"));
    m_slip->setGoods(a);
    const bool added = addLine();
    // The chooser keeps its search for the next pick; the keys go back to the slip, to the box
    // the line's checks left them in.
    comeForward(QApplication::focusWidget());
    return added;
}

void TFtjxsd1::comeForward(QWidget *focus)
{
    // When the frame does not manage this window, it is raised and activated directly.
    if (!frame() || !frame()->activateIfOpen(this)) {
        raise();
        activateWindow();
    }
    // Focus outside this window, or on a hidden box, falls back to the barcode box.
    if (!focus || !isAncestorOf(focus) || !focus->isVisible()) focus = m_txm;
    focus->setFocus(Qt::OtherFocusReason);
}

void TFtjxsd1::recomputeTotals() { m_slip->recomputeTotals(); }

void TFtjxsd1::deleteLine()
{
    if (!datasetsOpen()) return;
    if (!m_slip->hasCurrentLine()) {
        msg::warning(this, QStringLiteral("没有明细可删除！"));
        return;
    }
    // Deleting asks first; the slip deletes its current line inside guarded.
    if (!msg::confirm(this, QStringLiteral("确定要删除此明细么？"))) return;
    guarded([&] { m_slip->deleteCurrentLine(); });
}

bool TFtjxsd1::checksBeforeSaving()
{
    if (!datasetsOpen()) return false;
    auto refuse = [this](const QString &text, QWidget *focus) {
        msg::info(this, text);
        if (focus) focus->setFocus();
        return false;
    };
    // Each refusal puts the focus on the box that needs filling; an empty slip has no box to point
    // at.
    switch (m_slip->check()) {
    case sales::CounterSlip::SaveCheck::NoSalesperson: return refuse(QStringLiteral("业务员不可为空！"), m_jsr);
    case sales::CounterSlip::SaveCheck::NoMember: return refuse(QStringLiteral("会员不可为空！"), m_hybm);
    case sales::CounterSlip::SaveCheck::UnusableCard: return refuse(QStringLiteral("该会员卡不可用！"), m_hybm);
    case sales::CounterSlip::SaveCheck::NoLines: return refuse(QStringLiteral("明细不可为空！"), nullptr);
    case sales::CounterSlip::SaveCheck::Ok: break;
    }
    // The operator name is refreshed last, so a saved slip records whoever is signed in now.
    if (frame()) m_slip->setOperatorName(frame()->operatorName());
    return true;
}

void TFtjxsd1::clearAfterSave()
{
    guarded([&] { m_slip->clearAfterSave(); });
    // After a save the next customer starts at the card box.
    m_hybm->setFocus();
}

bool TFtjxsd1::holdSlip()
{
    if (!checksBeforeSaving()) return false;
    const sales::Mode mode = m_slip->mode();
    sales::Totals held;
    // A failure inside guarded has already been reported; a refusal from the slip is shown here.
    if (!guarded([&] { held = m_slip->hold(QDate::currentDate()); })) return false;
    if (held.refused()) {
        msg::warning(this, held.refusal);
        return false;
    }
    // A changed or recovered slip is followed by newSlip, which reads the day's headers for a
    // fresh number; a new slip only moves to the next number.
    if (mode == sales::Mode::Change || m_recovered) {
        newSlip();
        return true;
    }
    if (!m_slip->moveToNextNumber(QDate::currentDate())) {
        msg::warning(this, docnumber::ceilingMessage());
        // The slip is already held, so true is returned even though the counter closes for lack of
        // numbers.
        close();
        return true;
    }
    clearAfterSave();
    return true;
}

void TFtjxsd1::checkout()
{
    if (!checksBeforeSaving()) return;
    TFzhaoling1 d(this);
    // exec blocks until the change dialog closes.
    d.exec();
    // The till's keys come back to the counter (to the card box after a sale) even where no
    // window manager hands the activation back to the window under the dialog.
    if (!window()->isActiveWindow()) window()->activateWindow();
}

void TFtjxsd1::closeShift()
{
    // The slip in progress stays as it is: it goes to the next shift when it is checked out.
    TFjiaoban1 d(this);
    // The shift dialog is given the slip's till and the operator the slip carries.
    d.setShift(m_slip->till(), m_slip->operatorName());
    d.exec();
    if (!window()->isActiveWindow()) window()->activateWindow();
}

void TFtjxsd1::slipCheckedOut()
{
    // Mirrors what follows a hold, except that running out of numbers only warns and the counter
    // stays open.
    if (m_slip->mode() == sales::Mode::Change || m_recovered) {
        newSlip();
        return;
    }
    if (!m_slip->moveToNextNumber(QDate::currentDate())) msg::warning(this, docnumber::ceilingMessage());
    clearAfterSave();
}

void TFtjxsd1::leaveChangedSlip()
{
    // A held slip left without holding keeps what it had when it was held.
    guarded([&] { m_slip->leaveChangedSlip(); });
}

void TFtjxsd1::takeUpHeld()
{
    TFxzxs1 d(this);
    // The held-slip chooser loads its choice through loadHeld before it accepts.
    d.exec();
}

void TFtjxsd1::slipStale(const QString &refusal)
{
    // A slip now in another till's hand or no longer held is dropped for a new one; otherwise only
    // its lines are read again and the slip stays.
    if (refusal == sales::inOtherHand() || refusal == sales::noLongerHeld()) {
        newSlip();
        return;
    }
    guarded([&] { m_slip->reloadLines(); });
    m_txm->setFocus();
}

// Returns the refusal to show; empty text lets the chooser close. A failure inside guarded also
// returns empty text.
QString TFtjxsd1::loadHeld(const Dataset &h)
{
    sales::HeldHeader held;
    held.dh = h.text(QStringLiteral("dh"));
    held.rq = h.text(QStringLiteral("rq"));
    held.jsr = h.text(QStringLiteral("jsr"));
    held.hybm = h.text(QStringLiteral("hybm"));
    held.hymc = h.text(QStringLiteral("hymc"));
    held.bz = h.text(QStringLiteral("bz"));
    held.bcjf = h.dec(QStringLiteral("bcjf"));
    held.hjsl = h.dec(QStringLiteral("hjsl"));
    held.hjje = h.dec(QStringLiteral("hjje"));
    // Copies the chosen header row field by field for the slip to take up.
    sales::TakeUp taken = sales::TakeUp::Taken;
    if (!guarded([&] { taken = m_slip->loadHeld(held); })) return {};
    if (taken == sales::TakeUp::OtherTill) return sales::inOtherHand();
    if (taken == sales::TakeUp::NotHeld) return QStringLiteral("该单据已经结帐或删除，请重新选择！");
    m_txm->setFocus();
    return {};
}

void TFtjxsd1::changeLine(bool price)
{
    if (!datasetsOpen()) return;
    if (!m_slip->hasCurrentLine()) {
        msg::warning(this, QStringLiteral("没有明细可修改！"));
        return;
    }
    // The dialog edits the price when price is true, else the quantity.
    TFxgxsmx1 d(this, price);
    d.exec();
}

void TFtjxsd1::openEmployeeChooser()
{
    // The chooser is owned here and deleted when this method returns; exec keeps it modal until
    // then.
    std::unique_ptr<QWidget> w(screens::create(screen::EmployeeChooser, this));
    auto *c = qobject_cast<Chooser *>(w.get());
    if (!c) return;
    // The mode matches the tjxs registration of the member chooser, so a choice fills the card box
    // and its change runs memberLookup.
    c->setMode(QStringLiteral("tjxs"), this);
    c->exec();
}

void TFtjxsd1::openMemberChooser()
{
    std::unique_ptr<QWidget> w(screens::create(screen::MemberChooser, this));
    auto *c = qobject_cast<Chooser *>(w.get());
    if (!c) return;
    c->setMode(QStringLiteral("tjxs"), this);
    c->exec();
}

void TFtjxsd1::openGoodsChooser(const QString &search)
{
    // Goods are chosen only for a usable member.
    if (!memberUsable()) return;
    // One goods chooser is kept while it exists and brought forward again, with the new search if
    // one is given.
    if (m_goodsChooser) {
        if (!frame() || !frame()->activateIfOpen(m_goodsChooser)) {
            m_goodsChooser->show();
            m_goodsChooser->raise();
            m_goodsChooser->activateWindow();
        }
        if (auto *c = qobject_cast<Chooser *>(m_goodsChooser.data()); c && !search.isEmpty()) c->search(search);
        return;
    }
    QWidget *w = screens::create(screen::CounterGoodsChooser, this);
    if (!w) return;
    if (auto *c = qobject_cast<Chooser *>(w)) {
        c->setMode(QStringLiteral("tjxs"), this);
        // Opened on what was typed: its first query is the search, not every article first.
        if (!search.isEmpty()) c->searchOnShow(search);
    }
    m_goodsChooser = w;
    if (frame()) frame()->showChild(w);
    else w->show();
    // Closed (Esc, 关闭, its close button), the chooser hands the keyboard back to the slip rather
    // than to whichever window happens to be next.
    connect(w, &QObject::destroyed, this, [this] {
        // m_closing keeps a chooser closed by the counter's own close from pulling the closing
        // counter forward.
        if (!m_closing && !(frame() && frame()->closingAll())) comeForward();
    });
}

void TFtjxsd1::closeEvent(QCloseEvent *e)
{
    // The window's own close button asks as Esc does.
    if (e->spontaneous() && !mayDiscardSlip()) {
        e->ignore();
        return;
    }
    // Set before the chooser is closed below, so its destroyed handler does nothing.
    m_closing = true;
    // Whatever was neither held nor checked out is discarded (a counter that never opened has
    // nothing, and would only meet the same refusal again).
    if (!m_unopened) guarded([&] { sales::discardUnsaved(DM1->ADOC1); });
    if (m_goodsChooser) m_goodsChooser->close();
    // Removed here as well as in the destructor, so no key reaches a closed counter.
    qApp->removeEventFilter(this);
    QWidget::closeEvent(e);
}

// ---------------------------------------------------------------------------------------------

TFxzxs1::TFxzxs1(TFtjxsd1 *counter) : QDialog(counter), m_counter(counter)
{
    setObjectName(QStringLiteral("Fxzxs1"));
    setWindowTitle(QStringLiteral("选择挂单（未审销售单）"));
    auto *outer = new QVBoxLayout(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // The grid reads headers(), the counter's own dataset when a counter was given.
    GridModel *model = bindGrid(m_grid, headers(),
                                {gridColumn("shbj", "审核", 60), gridColumn("dh", "单号", 130), gridColumn("rq", "销售日期", 90),
                                 gridColumn("hybm", "会员卡号", 90), gridColumn("hymc", "会员姓名", 90), gridColumn("hjsl", "销售数量", 70, ColumnKind::Number),
                                 gridColumn("hjje", "销售金额", 80, ColumnKind::PlainMoney), gridColumn("bcjf", "本次积分", 70, ColumnKind::Number), gridColumn("jsr", "业务员", 70)});
    grid::standardLook(m_grid);
    grid::enableTitleSort(m_grid, model);
    grid::onEnter(m_grid, [this] { choose(); });
    connect(m_grid, &QTableView::doubleClicked, this, [this] { choose(); });
    outer->addWidget(m_grid, 1);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("会员"), this));
    m_card = edit(this, "Edit1", false, QStringLiteral("会员卡号"));
    m_name = edit(this, "Edit2", false, QStringLiteral("会员姓名"));
    row->addWidget(m_card);
    row->addWidget(m_name);
    m_check = new QCheckBox(QStringLiteral("日期"), this);
    m_check->setObjectName(QStringLiteral("CheckBox1"));
    m_from = new QDateEdit(this);
    m_from->setObjectName(QStringLiteral("DateTimePicker1"));
    m_to = new QDateEdit(this);
    m_to->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit *d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    // The range stays ordered.
    connect(m_from, &QDateEdit::dateChanged, this, [this](const QDate &d) { if (d > m_to->date()) m_to->setDate(d); });
    connect(m_to, &QDateEdit::dateChanged, this, [this](const QDate &d) { if (d < m_from->date()) m_from->setDate(d); });
    row->addWidget(m_check);
    row->addWidget(m_from);
    row->addWidget(m_to);
    auto *cha = new QPushButton(QStringLiteral("查询"), this);
    cha->setObjectName(QStringLiteral("BitBtn1"));
    auto *xuan = new QPushButton(QStringLiteral("选择"), this);
    xuan->setObjectName(QStringLiteral("BitBtn2"));
    auto *guan = new QPushButton(QStringLiteral("关闭"), this);
    guan->setObjectName(QStringLiteral("BitBtn3"));
    for (QPushButton *b : {cha, xuan, guan}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    outer->addLayout(row);
    connect(cha, &QPushButton::clicked, this, [this] { runQuery(); });
    connect(xuan, &QPushButton::clicked, this, [this] { choose(); });
    connect(guan, &QPushButton::clicked, this, &QDialog::reject);
    auto *nav = new keys::EnterNavigator(this);
    nav->watchAll();
    nav->callOn(m_name, [this] { runQuery(); });
    // The search starts from the member on the counter's slip.
    if (counter) {
        m_card->setText(counter->slipModel()->member().hybm);
        m_name->setText(counter->slipModel()->member().hymc);
    }
    resize(820, 420);
}

void TFxzxs1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Each show resets the range to the last month up to today, unchecked, and runs the search.
    m_to->setDate(QDate::currentDate());
    m_from->setDate(QDate::currentDate().addMonths(-1));
    m_check->setChecked(false);
    runQuery();
}

// The counter's own headers; the shared ones when opened without a counter.
Dataset *TFxzxs1::headers() const { return m_counter ? m_counter->headers() : DM1->AQxsz1; }

bool TFxzxs1::runQuery()
{
    Filter f;
    // Card and name are contains conditions, the date range applies only when checked, and only
    // unaudited slips (shbj) are listed.
    f.like(QStringLiteral("hybm"), m_card->text());
    f.like(QStringLiteral("hymc"), m_name->text());
    if (m_check->isChecked()) f.dateRange(QStringLiteral("rq"), m_from->date(), m_to->date());
    f.equals(QStringLiteral("shbj"), sales::unaudited());
    const bool ok = guarded([&] { requery(*headers(), QStringLiteral("SELECT * FROM xsglz"), f); });
    m_grid->setFocus();
    return ok;
}

bool TFxzxs1::choose()
{
    Dataset *ds = headers();
    // Refuses when the list is closed, empty or has no current row.
    if (!ds->isOpen() || ds->isEmpty() || ds->recNo() < 0) {
        msg::warning(this, QStringLiteral("没有单据可选择！"));
        return false;
    }
    if (m_counter) {
        const QString refusal = m_counter->loadHeld(*ds);
        if (!refusal.isEmpty()) {
            msg::warning(this, refusal);
            // The list is queried again after a refusal, so it shows what is held now.
            runQuery();
            return false;
        }
    }
    accept();
    return true;
}

// ---------------------------------------------------------------------------------------------

TFxgxsmx1::TFxgxsmx1(TFtjxsd1 *counter, bool price) : QDialog(counter), m_counter(counter), m_price(price)
{
    setObjectName(QStringLiteral("Fxgxsmx1"));
    setWindowTitle(price ? QStringLiteral("修改销售单价") : QStringLiteral("修改销售数量"));
    // The hidden label carries xgjg for a price change and xgsl for a quantity change; mode()
    // returns it.
    m_mode = new QLabel(price ? QStringLiteral("xgjg") : QStringLiteral("xgsl"), this);
    m_mode->setObjectName(QStringLiteral("ST1"));
    m_mode->setHidden(true);
    auto *g = new QGridLayout(this);
    m_txm = edit(this, "Edit1", true);
    m_ppgg = edit(this, "Edit2", true);
    m_sl = edit(this, "Edit3");
    m_jg = edit(this, "Edit4");
    m_je = edit(this, "Edit5", true);
    m_je->setFocusPolicy(Qt::NoFocus);
    // The quantity box allows a sign, since a negative quantity is a return.
    numbers::makeDecimalBox(m_sl, numbers::Sign::Signed);
    numbers::makeDecimalBox(m_jg);
    // The value not being changed is read-only, out of the focus chain and tinted.
    QLineEdit *fixed = price ? m_sl : m_jg;
    fixed->setReadOnly(true);
    fixed->setFocusPolicy(Qt::NoFocus);
    fixed->setStyleSheet(QStringLiteral("background: rgb(255, 251, 240);"));
    const char *labels[] = {"条码", "品名", "数量", "售价", "金额"};
    QLineEdit *boxes[] = {m_txm, m_ppgg, m_sl, m_jg, m_je};
    for (int i = 0; i < 5; ++i) {
        g->addWidget(new QLabel(QString::fromUtf8(labels[i]), this), i, 0);
        g->addWidget(boxes[i], i, 1);
    }
    g->addWidget(new QLabel(QStringLiteral("数量＜0：退货"), this), 2, 2);
    auto *save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("BitBtn1"));
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("BitBtn2"));
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(save);
    row->addWidget(back);
    g->addLayout(row, 5, 0, 1, 3);
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    auto *nav = keys::installDialogKeys(this, nullptr, save, back);
    // Enter in either editable box presses save.
    nav->pressOn(m_sl, save);
    nav->pressOn(m_jg, save);

    // Filled from the counter's current line; the change handlers are connected only afterwards,
    // so this fill does not recompute the amount.
    if (counter) {
        const sales::CounterSlip::LineView l = counter->slipModel()->currentLine();
        m_txm->setText(l.txm);
        m_ppgg->setText(l.ppgg);
        m_sl->setText(l.sl.toPlain());
        m_jg->setText(l.jg.toPlain());
        m_je->setText(l.je.toPlain());
    }
    // Emptied boxes show 0 rather than staying blank.
    numbers::zeroWhenEmptied(m_sl);
    numbers::zeroWhenEmptied(m_jg);
    connect(m_sl, &QLineEdit::textChanged, this, [this] { recompute(); });
    connect(m_jg, &QLineEdit::textChanged, this, [this] { recompute(); });
    (price ? m_jg : m_sl)->setFocus();
}

QString TFxgxsmx1::mode() const { return m_mode->text(); }

void TFxgxsmx1::recompute()
{
    // A lone minus while a negative quantity is being typed shows an amount of 0.
    if (m_sl->text() == QStringLiteral("-")) {
        m_je->setText(QStringLiteral("0"));
        return;
    }
    // A product beyond the range shows nothing; saving then refuses it.
    QString amount;
    try {
        // Price 3.00 and quantity 2.5 give the product 7.5, shown as "7.50"; a box out of range or
        // an overflow leaves the amount empty.
        if (numbers::inRange(m_jg) && numbers::inRange(m_sl))
            amount = Decimal::mul2(Decimal::parseOr(m_jg->text()), Decimal::parseOr(m_sl->text())).toFixed(2);
    } catch (const DecimalOverflow &) {
    }
    m_je->setText(amount);
}

bool TFxgxsmx1::save()
{
    // A lone sign or point counts as 0 before the checks.
    if (m_sl->text() == QStringLiteral("-") || m_sl->text() == QStringLiteral(".")) m_sl->setText(QStringLiteral("0"));
    // Only the box being changed is range-checked; the other was taken from the line as it was.
    if (!numbers::checkRange({m_price ? m_jg : m_sl})) return false;
    numbers::roundBox(m_sl);
    numbers::roundBox(m_jg);
    numbers::roundBox(m_je);
    const Decimal sl = Decimal::parseOr(m_sl->text()), jg = Decimal::parseOr(m_jg->text());
    // A zero quantity is refused only when the quantity is what is changed.
    if (!m_price && sl.isZero()) {
        msg::info(this, QStringLiteral("数量不可为0！"));
        m_sl->setFocus();
        return false;
    }
    // Without a counter there is no line to change.
    if (!m_counter) return false;
    sales::CounterSlip *slip = m_counter->slipModel();
    auto changed = sales::CounterSlip::Entry::Nothing;
    if (!guarded([&] { changed = slip->changeCurrentLine(sl, jg); })) return false;
    if (changed == sales::CounterSlip::Entry::OutOfRange) {
        // The amount, or the slip's totals with it, would not fit.
        msg::warning(this, numbers::outOfRangeText());
        QLineEdit *box = m_price ? m_jg : m_sl;
        box->setFocus();
        box->selectAll();
        return false;
    }
    // Any other result leaves the dialog open without a message here.
    if (changed != sales::CounterSlip::Entry::Done) return false;
    accept();
    return true;
}
