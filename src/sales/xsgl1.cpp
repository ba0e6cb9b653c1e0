/*
 * Runs the sales-slip list over DM1->AQxsz1. From it a slip can be deleted in one transaction,
 * un-audited through sales::unaudit, queried by number, member, employee, audit state and date, or
 * opened in one shared browser, TFllxsd1. The browser steps through the same header dataset the
 * list uses, so its moves also change the list's current record. For each slip it shows the header
 * fields, the member's current card data, the tenders, and the lines loaded from xsglc into
 * DM1->AQxsc1. After a delete or an un-audit, the details and receivables datasets are reloaded.
 */
#include "xsgl1.h"
#include "dm1.h"
#include "frame.h"
#include "gridbehaviour.h"
#include "guard.h"
#include "keys.h"
#include "members.h"
#include "messages.h"
#include "printing.h"
#include "salespostings.h"
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Every list window shares this single browser. Because it is a QPointer, it becomes null once the
// browser deletes itself on close (WA_DeleteOnClose), and the next onDetails builds a new one.
QPointer<TFllxsd1> g_browser;

}

// The SQL of both datasets is replaced by their own table filtered on dh='刷新数据', and each is
// reopened, so any query result they showed before is dropped. This runs after a delete and after
// an un-audit, since both change lines and receivables these lists may show.
void refreshDetailsAndReceivables()
{
    for (Dataset *ds : {DM1->AQxsfx1, DM1->AQysfx1}) {
        ds->clearSql();
        ds->addSql(QStringLiteral("SELECT * FROM ") + ds->table());
        ds->addSql(QStringLiteral("where dh='刷新数据'"));
        ds->open();
    }
}

TFxsgl1::TFxsgl1(QWidget *parent) : ListWindow([] {
    ListConfig c;
    c.print = printListWindow;
    c.title = QStringLiteral("销售出库单");
    c.thing = QStringLiteral("单据");
    c.dataset = DM1->AQxsz1;
    c.columns = {gridColumn("shbj", "审核", 60), gridColumn("dh", "单号", 130), gridColumn("rq", "销售日期", 90), gridColumn("hybm", "会员卡号", 90),
                 gridColumn("hymc", "会员姓名", 90), gridColumn("hjsl", "合计数量", 80, ColumnKind::Amount), gridColumn("hjje", "合计金额", 90, ColumnKind::AmountMoney),
                 gridColumn("bcjf", "本次积分", 70, ColumnKind::Number), gridColumn("jsr", "业务员", 70), gridColumn("zhidan", "操作员", 80),
                 gridColumn("kdrq", "开单日期", 90), gridColumn("bz", "备注", 160)};
    c.tools = {{ListAction::Reverse, QStringLiteral("SB1")}, {ListAction::Details, QStringLiteral("SB2"), {}, QStringLiteral("查单")},
               {ListAction::Delete, QStringLiteral("SB3")}, {ListAction::Query, QStringLiteral("SB4")},
               {ListAction::Print, QStringLiteral("SB5")}, {ListAction::Export, QStringLiteral("SB6")},
               {ListAction::Close, QStringLiteral("SB7")}};
    // The six panels are: 0 the label, 1 a spacer, 2 the quantity total, 3 the amount total, 4 a
    // spacer and 5 the note about today's data.
    c.panels = {QStringLiteral("总计"), QString(), QString(), QString(), QString(), QStringLiteral("默认显示当天数据")};
    c.panelWidths = {60, 20, 100, 100, 20, 140};
    c.countPanel = -1;
    c.menu = {ListAction::Delete};
    c.doubleClick = ListAction::Details;
    c.defaultFilter = todayFilter();
    c.orderBy = QStringLiteral("order by dh");
    // onDelete asks this same question before deleting.
    c.deleteQuestion = QStringLiteral("确定要删除此单据么？\n提醒：同时删除与本单对应的明细和欠款！");
    // Un-audit takes back exactly what checkout did and makes the slip a held slip again.
    c.audit.reverse = [](Connection &db, const Dataset &slip) {
        // NoSlip leaves the switch and falls through to Reversal::nothing(), as does any value not
        // listed.
        switch (sales::unaudit(db, slip.text(QStringLiteral("dh")))) {
        case sales::Reversal::Reversed: return Reversal::done();
        case sales::Reversal::AlreadyHeld: return Reversal::already();
        case sales::Reversal::MemberMissing: return Reversal::refused(QStringLiteral("会员资料不存在，不可反审！"));
        case sales::Reversal::NoSlip: break;
        }
        return Reversal::nothing();
    };
    c.audit.afterReverse = refreshDetailsAndReceivables;
    c.size = QSize(980, 520);
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fxsgl1"));
}

void TFxsgl1::refreshStatus()
{
    setPanel(2, totalText(*dataset(), QStringLiteral("hjsl")));
    setPanel(3, totalText(*dataset(), QStringLiteral("hjje")));
}

void TFxsgl1::onDetails()
{
    // Without a current record the message is shown and nothing opens.
    if (!requireRecord(QStringLiteral("没有数据可查单，请先查询！"))) return;
    // When the frame still hosts the browser, it is brought forward and only refilled from the
    // list's current slip.
    if (g_browser && frame() && frame()->activateIfOpen(g_browser)) {
        g_browser->showSlip();
        return;
    }
    if (!g_browser) {
        // Inside a frame, the browser has no parent and the frame hosts it through showChild.
        // Without a frame, its parent is this list, and the Qt::Window flag makes it a separate
        // window. An existing browser that the frame did not activate is refilled without being
        // shown again.
        g_browser = new TFllxsd1(frame() ? nullptr : this);
        if (!frame()) g_browser->setWindowFlag(Qt::Window);
        if (frame()) frame()->showChild(g_browser);
        else g_browser->show();
    }
    g_browser->showSlip();
}

void TFxsgl1::onDelete()
{
    if (!requireRecord(config().nothingToDelete)) return;
    if (!msg::confirm(this, config().deleteQuestion)) return;
    Dataset *ds = dataset();
    const QString dh = ds->text(QStringLiteral("dh"));
    // Only the slip as the list shows it: one changed or deleted meanwhile is not deleted.
    if (!guarded([&] {
            Connection::Transaction t(ds->connection());
            ds->verifyCurrent();
            sales::deleteSlip(ds->connection(), dh);
            t.commit();
        })) {
        refreshStatus();
        return;
    }
    guarded([&] {
        ds->forgetCurrent(); // the row is gone already; this takes it off the list
        // The row is taken off the list only after the commit, so a failed delete never hides a
        // slip that still exists.
        refreshDetailsAndReceivables();
    });
    refreshStatus();
}

QueryDialog *TFxsgl1::makeQuery() { return new TFcxxsd1(this); }

TFcxxsd1::TFcxxsd1(QWidget *parent) : QueryDialog([] {
    QueryConfig c;
    c.dataset = DM1->AQxsz1;
    const Condition dates = Condition::dateRange(QStringLiteral("日期从"), QStringLiteral("CheckBox1"), QStringLiteral("rq"));
    const Condition state = Condition::choice(QStringLiteral("审　核"), QStringLiteral("ComboBox1"),
                                              {QStringLiteral("全部"), sales::unaudited(), sales::audited()},
                                              [](Filter &f, int index, const QString &text) {
                                                  // The combo items are sales::unaudited() and
                                                  // sales::audited() themselves, so the chosen text is
                                                  // exactly the shbj value it is compared with. Index
                                                  // 0 (全部) adds nothing.
                                                  if (index > 0) f.equals(QStringLiteral("shbj"), text);
                                              });
    c.conditions = {Condition::like(QStringLiteral("单　号"), QStringLiteral("Edit1"), QStringLiteral("dh"), true),
                    Condition::like(QStringLiteral("会员卡号"), QStringLiteral("Edit2"), QStringLiteral("hybm"), true),
                    Condition::like(QStringLiteral("会员姓名"), QStringLiteral("Edit3"), QStringLiteral("hymc"), true),
                    Condition::like(QStringLiteral("员　　工"), QStringLiteral("Edit4"), QStringLiteral("jsr"), true),
                    state, dates};
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fcxxsd1"));
    // Enter in the employee box runs the query.
    auto *nav = new keys::EnterNavigator(this);
    nav->watchAll();
    nav->pressOn(findChild<QWidget *>(QStringLiteral("Edit4")), queryButton());
    // Enter in the audit combo sends focus back to the slip-number box Edit1.
    nav->callOn(findChild<QWidget *>(QStringLiteral("ComboBox1")), [this] { findChild<QWidget *>(QStringLiteral("Edit1"))->setFocus(); });
}

void TFcxxsd1::showEvent(QShowEvent *e)
{
    QueryDialog::showEvent(e);
    // The slip-number box takes focus each time the dialog is shown.
    if (QWidget *w = findChild<QWidget *>(QStringLiteral("Edit1"))) w->setFocus();
}

// ---------------------------------------------------------------------------------------------

TFllxsd1::TFllxsd1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Fllxsd1"));
    setWindowTitle(QStringLiteral("浏览销售出库单"));
    // Closing destroys the window. That clears g_browser and runs closeEvent, which closes the
    // lines dataset.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *outer = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    QFont big = font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    for (const char *t : {"浏览", "销售单"}) {
        auto *l = new QLabel(QString::fromUtf8(t), this);
        l->setFont(big);
        head->addWidget(l);
    }
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("shbj"));
    m_state->setFont(big);
    head->addWidget(m_state);
    head->addStretch();
    head->addWidget(new QLabel(QStringLiteral("NO:"), this));
    // Makes a read-only box named after the field it shows. showSlip fills these boxes, and print
    // reads them back.
    auto ro = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        return e;
    };
    m_dh = ro("dh");
    m_dh->setFixedWidth(150);
    head->addWidget(m_dh);
    outer->addLayout(head);
    auto *g = new QGridLayout;
    m_jsr = ro("jsr");
    m_rq = ro("rq");
    m_hybm = ro("hybm");
    m_hymc = ro("hymc");
    m_ztbj = ro("ztbj");
    m_dj = ro("dj");
    m_zk = ro("zk");
    m_bcjf = ro("bcjf");
    m_dhdz = ro("dhdz");
    m_bz = ro("bz");
    m_zffs = ro("zffs");
    m_zffs->setAccessibleName(QStringLiteral("支付方式"));
    const char *labels[] = {"业务员", "销售日期", "会员卡", "姓名", "卡状态", "等级", "折扣", "本次积分", "地址电话", "备注"};
    QLineEdit *boxes[] = {m_jsr, m_rq, m_hybm, m_hymc, m_ztbj, m_dj, m_zk, m_bcjf, m_dhdz, m_bz};
    // The first eight label-box pairs go four to a row: the row is i/4, the label column is
    // (i%4)*2 and the box sits one column to the right. For example, i=5 (等级) puts its label at
    // row 1, column 2 and its box at column 3.
    for (int i = 0; i < 8; ++i) {
        g->addWidget(new QLabel(QString::fromUtf8(labels[i]), this), i / 4, (i % 4) * 2);
        g->addWidget(boxes[i], i / 4, (i % 4) * 2 + 1);
    }
    // Address and phone, and the remark, each as wide as half the window: the whole text shows.
    for (int i = 8; i < 10; ++i) {
        // Row 2 holds two pairs. For i=8 the label is in column 0 and the box spans columns 1 to
        // 3. For i=9 the label is in column 4 and the box spans columns 5 to 7.
        g->addWidget(new QLabel(QString::fromUtf8(labels[i]), this), 2, (i - 8) * 4);
        g->addWidget(boxes[i], 2, (i - 8) * 4 + 1, 1, 3);
    }
    // How the slip was paid.
    g->addWidget(new QLabel(QStringLiteral("支付方式"), this), 3, 0);
    // Spanning columns 1 to 7 makes the tender text as wide as the whole grid.
    g->addWidget(m_zffs, 3, 1, 1, 7);
    outer->addLayout(g);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    bindGrid(m_grid, DM1->AQxsc1,
             {gridColumn("txm", "条码", 130), gridColumn("ppgg", "品名规格型号", 260), gridColumn("dw", "单位", 50),
              gridColumn("sl", "数量", 70, ColumnKind::Amount), gridColumn("jg", "单价", 80, ColumnKind::PlainMoney), gridColumn("je", "金额", 90, ColumnKind::AmountMoney)});
    grid::standardLook(m_grid);
    outer->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const char *captions[] = {"首单", "前单", "后单", "尾单", "打印", "关闭"};
    for (int i = 0; i < 6; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(captions[i]), this);
        // The buttons are named BitBtn1 to BitBtn6 in caption order, and the connections and
        // move() find them only by these names. Captions and names must therefore stay in step.
        b->setObjectName(QStringLiteral("BitBtn%1").arg(i + 1));
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(button("BitBtn1"), &QPushButton::clicked, this, [this] { first(); });
    connect(button("BitBtn2"), &QPushButton::clicked, this, [this] { prior(); });
    connect(button("BitBtn3"), &QPushButton::clicked, this, [this] { next(); });
    connect(button("BitBtn4"), &QPushButton::clicked, this, [this] { last(); });
    connect(button("BitBtn5"), &QPushButton::clicked, this, [this] { print(); });
    connect(button("BitBtn6"), &QPushButton::clicked, this, &QWidget::close);
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);
    for (int i = 0; i < 5; ++i) {
        auto *l = new QLabel(i == 0 ? QStringLiteral("合计") : QString(), m_status);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        // Even panels are at least 100 wide and odd ones 20. showSlip writes the totals into
        // panels 2 and 4, and print reads them from there.
        l->setMinimumWidth(i % 2 ? 20 : 100);
        m_status->addWidget(l);
        m_panels << l;
    }
    outer->addWidget(m_status);
    keys::escCloses(this, [this] { close(); });
    resize(900, 540);
}

QPushButton *TFllxsd1::button(const char *name) const { return findChild<QPushButton *>(QLatin1String(name)); }
// value() gives nullptr for an index out of range, so a missing panel reads as an empty string.
QString TFllxsd1::panel(int i) const { return m_panels.value(i) ? m_panels[i]->text() : QString(); }

bool TFllxsd1::datasetsOpen()
{
    // Navigation needs both the header and the lines open. Otherwise the user is warned and the
    // window closes.
    if (DM1->AQxsz1->isOpen() && DM1->AQxsc1->isOpen()) return true;
    msg::warning(this, QStringLiteral("数据表未打开，关闭窗口后重新打开！"));
    close();
    return false;
}

void TFllxsd1::showSlip()
{
    const Dataset *h = DM1->AQxsz1;
    // Nothing is filled when the header is closed or has no current record (recNo below 0).
    if (!h->isOpen() || h->recNo() < 0) return;
    const QString state = h->text(QStringLiteral("shbj"));
    m_state->setText(state);
    QPalette p = m_state->palette();
    // An unaudited slip shows its state in red, and any other state in the window's normal text
    // colour.
    p.setColor(QPalette::WindowText, state == sales::unaudited() ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    m_state->setPalette(p);
    m_dh->setText(h->text(QStringLiteral("dh")));
    m_jsr->setText(h->text(QStringLiteral("jsr")));
    m_rq->setText(h->text(QStringLiteral("rq")));
    m_hybm->setText(h->text(QStringLiteral("hybm")));
    m_bcjf->setText(h->dec(QStringLiteral("bcjf")).toPlain());
    m_bz->setText(h->text(QStringLiteral("bz")));
    m_panels[2]->setText(h->dec(QStringLiteral("hjsl")).toPlain());
    m_panels[4]->setText(h->dec(QStringLiteral("hjje")).toPlain());
    // The member as the card reads now; the name is the slip's own.
    members::Member m;
    guarded([&] {
        // When the card is not found or the lookup fails, m keeps its default values, and those
        // fill the status, level, discount and address boxes.
        if (auto found = members::byCard(DM1->ADOC1, m_hybm->text())) m = *found;
    });
    const QString ztbj = m.ztbj, dj = m.dj, dhdz = m.addressAndPhone(), zk = m.zk.toPlain();
    m_ztbj->setText(ztbj);
    m_dj->setText(dj);
    m_zk->setText(zk);
    m_dhdz->setText(dhdz);
    m_hymc->setText(h->text(QStringLiteral("hymc")));
    const QString dh = m_dh->text();
    QString paidBy;
    // A failed tender lookup leaves paidBy empty, and the box is cleared.
    guarded([&] { paidBy = sales::tenderText(sales::slipTenders(DM1->ADOC1, dh)); });
    m_zffs->setText(paidBy);
    guarded([&] {
        Dataset *l = DM1->AQxsc1;
        // The lines dataset is suspended while its SQL is replaced and reopened for this slip
        // number, then resumed, and the rows come in id order.
        l->suspend();
        l->clearSql();
        l->addSql(QStringLiteral("SELECT *FROM xsglc"));
        l->addSql(QStringLiteral("where dh=:dh"));
        l->addSql(QStringLiteral("order by id"));
        l->bind(QStringLiteral(":dh"), dh);
        l->open();
        l->resume();
    });
}

void TFllxsd1::move(int row, bool backwards)
{
    if (!datasetsOpen()) return;
    Dataset *h = DM1->AQxsz1;
    // std::clamp needs its upper bound to be at least its lower bound, and that bound would be -1
    // with no records.
    if (h->isEmpty()) return;
    // Clamping keeps an out-of-range step in place. With 10 records, next at recNo 9 asks for 10
    // and stays at 9, and prior at 0 asks for -1 and stays at 0.
    h->moveTo(std::clamp(row, 0, h->recordCount() - 1));
    showSlip();
    // A backward move always enables next and last, and turns off first and prior only at record
    // 0. A forward move does the mirror at the last record.
    if (backwards) {
        button("BitBtn3")->setEnabled(true);
        button("BitBtn4")->setEnabled(true);
        const bool atStart = h->recNo() == 0;
        button("BitBtn1")->setEnabled(!atStart);
        button("BitBtn2")->setEnabled(!atStart);
    } else {
        button("BitBtn1")->setEnabled(true);
        button("BitBtn2")->setEnabled(true);
        const bool atEnd = h->recNo() == h->recordCount() - 1;
        button("BitBtn3")->setEnabled(!atEnd);
        button("BitBtn4")->setEnabled(!atEnd);
    }
}

void TFllxsd1::first() { move(0, true); }
void TFllxsd1::prior() { move(DM1->AQxsz1->recNo() - 1, true); }
void TFllxsd1::next() { move(DM1->AQxsz1->recNo() + 1, false); }
void TFllxsd1::last() { move(DM1->AQxsz1->recordCount() - 1, false); }

bool TFllxsd1::print()
{
    SlipPrint s;
    s.lines = DM1->AQxsc1;
    s.number = m_dh->text();
    s.date = m_rq->text();
    s.memberCard = m_hybm->text();
    s.memberName = m_hymc->text();
    s.addressAndPhone = m_dhdz->text();
    s.salesperson = m_jsr->text();
    s.remark = m_bz->text();
    // Without a frame the operator name is left empty.
    s.operatorName = frame() ? frame()->operatorName() : QString();
    s.totalQuantity = panel(2);
    s.totalAmountText = panel(4);
    // The amount is parsed back from the text in panel 4, which showSlip filled from hjje.
    s.totalAmount = Decimal::parseOr(panel(4));
    if (!s.lines->isOpen()) {
        // With the lines dataset closed, printSlip is still called for its message. Then the
        // window closes and false is returned.
        printSlip(this, s); // the message
        close();
        return false;
    }
    return printSlip(this, s);
}

void TFllxsd1::closeEvent(QCloseEvent *e)
{
    // Closing the lines here is safe for the browser, because the next showSlip sets the dataset's
    // SQL again and reopens it.
    DM1->AQxsc1->close();
    QWidget::closeEvent(e);
}
