/*
 * The stock list window and its manual correction dialog. TFkcfx1 configures a ListWindow over the
 * goods table. After each fill it hides the stock price and amount columns unless the main
 * window's price flag is "显示价格". Its status panels carry the quantity and amount totals. It adds a
 * category tree plus menu entries for conversion and the correction log, and its print button
 * opens a two-entry menu. onChange reloads the current row before opening TFxgkc1. TFxgkc1
 * compares its boxes with the figures it was opened with and passes only the changed ones to
 * stockcheck::correct, then reloads the list row and refreshes the totals.
 */
#include "kcfx1.h"
#include "dm1.h"
#include "frame.h"
#include "goodstree.h"
#include "guard.h"
#include "huansuan1.h"
#include "keys.h"
#include "messages.h"
#include "numberbox.h"
#include "printing.h"
#include "purchases.h"
#include "stockcheck.h"
#include "tsp1.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Matches the main window's price flag exactly; any other value hides prices.
const QString kPriceShown = QStringLiteral("显示价格");

// Builds one grid column; tint adds the money tint, which is used here for the quantity and amount
// columns.
GridColumn col(const char *field, const char *title, int width, ColumnKind kind = ColumnKind::Text, bool tint = false)
{
    GridColumn c = gridColumn(field, title, width, kind);
    if (tint) c.tint = moneyTint();
    return c;
}
}

// The configuration is built by a lambda invoked in place, because ListWindow needs it in its
// initializer.
TFkcfx1::TFkcfx1(QWidget *parent) : ListWindow([] {
    ListConfig c;
    c.title = QStringLiteral("库存明细表");
    c.thing = QStringLiteral("库存");
    c.dataset = DM1->AQkcfx1;
    c.select = QStringLiteral("SELECT * FROM sp");
    c.columns = {col("txm", "条码", 110, ColumnKind::Centred), col("ppgg", "品名规格型号", 230), col("dw", "单位", 52, ColumnKind::Centred),
                 col("kcsl", "库存数量", 70, ColumnKind::Number, true), col("kcjg", "库存单价", 70, ColumnKind::PlainMoney), col("kcje", "库存金额", 80, ColumnKind::Money, true),
                 col("xj", "销售价", 80, ColumnKind::PlainMoney), col("ms", "商品描述", 200), col("bz", "备注", 200),
                 col("ztbj", "打折标记", 70, ColumnKind::Number), col("lb", "类别", 130)};
    // The Compute tool is captioned "换算"; onCompute opens the conversion dialog.
    c.tools = {{ListAction::Compute, QStringLiteral("SB1"), QString(), QStringLiteral("换算")},
               {ListAction::Change, QStringLiteral("SB2")}, {ListAction::Delete, QStringLiteral("SB3")},
               {ListAction::Query, QStringLiteral("SB4")}, {ListAction::Print, QStringLiteral("SB5")},
               {ListAction::Export, QStringLiteral("SB6")}, {ListAction::Close, QStringLiteral("SB7")}};
    c.legends = {{warningText(), QStringLiteral("不正常库存")}};
    // Seven panels: index 2 holds the quantity total and index 4 the amount total, both set by
    // refreshStatus; the others are captions or spacers. panelWidths gives one width per panel.
    c.panels = {QStringLiteral("总计"), QString(), QStringLiteral("0"), QString(), QStringLiteral("0.00"), QString(),
                QStringLiteral("默认显示全部库存")};
    c.panelWidths = {60, 20, 100, 20, 100, 20, 140};
    c.countPanel = -1;
    c.menu = {ListAction::Change, ListAction::Delete};
    c.deleteQuestion = QStringLiteral("确定要删除此库存么？\n特别提醒：\n为保证数据完整，不建议删除非0库存！");
    c.nothingToChange = QStringLiteral("没有数据可修改，请先查询！");
    // Zero or negative stock is abnormal.
    c.rowTextColor = [](const Dataset &ds, int row) {
        const int sl = ds.fieldIndex(QStringLiteral("kcsl"));
        // A row with kcsl 0 or -3 is drawn in the warning colour, one with 0.01 in the default
        // colour; without a kcsl column, every row uses the default colour.
        return sl >= 0 && ds.decAt(row, sl) <= Decimal() ? warningText() : QColor();
    };
    c.size = QSize(1100, 560);
    return c;
}(), parent)
{
    setObjectName(QStringLiteral("Fkcfx1"));
    // Filtering through the tree refreshes the totals.
    m_tree = new CategoryTree(dataset(), [this] { refreshStatus(); }, this);
    setSidePanel(m_tree, 140);
    addMenuSeparator();
    addMenuEntry(QStringLiteral("单位换算"), [this] { convert(); });
    addMenuEntry(QStringLiteral("修改记录"), [this] { showCorrections(); });
    // This menu pops up from onPrint; entry 1 prints without stock prices, entry 2 with them.
    m_printMenu = new QMenu(this);
    m_printMenu->addAction(QStringLiteral("1、不带库存价打印"), this, [this] { printReport(1); });
    m_printMenu->addAction(QStringLiteral("2、带库存价打印"), this, [this] { printReport(2); });
    // Stock moved by the conversion dialog shows its target rows here.
}

// With no main window, prices count as hidden.
bool TFkcfx1::pricesShown() { return frame() && frame()->priceFlag() == kPriceShown; }

void TFkcfx1::fill()
{
    ListWindow::fill();
    // Applied after every fill, so the price columns follow the flag as it stands at that moment.
    applyPriceColumns();
}

void TFkcfx1::applyPriceColumns()
{
    const bool shown = pricesShown();
    for (const char *f : {"kcjg", "kcje"}) {
        const int c = model()->columnOf(QLatin1String(f));
        if (c >= 0) grid()->setColumnHidden(c, !shown);
    }
}

void TFkcfx1::refreshStatus()
{
    const bool open = dataset()->isOpen();
    // A closed dataset shows zero totals.
    setPanel(2, open ? totalText(*dataset(), QStringLiteral("kcsl")) : QStringLiteral("0"));
    setPanel(4, open ? totalText(*dataset(), QStringLiteral("kcje"), 2) : QStringLiteral("0.00"));
}

// Requeries with the list's own select and order, restricted to rows whose barcode, name and unit
// all equal the given key.
void TFkcfx1::showGoods(const QString &txm, const QString &ppgg, const QString &dw)
{
    Filter f;
    f.equals(QStringLiteral("txm"), txm);
    f.equals(QStringLiteral("ppgg"), ppgg);
    f.equals(QStringLiteral("dw"), dw);
    guarded([&] { requery(*dataset(), config().select, f, config().orderBy); });
    refreshStatus();
}

QueryDialog *TFkcfx1::makeQuery()
{
    return new TFcxsp1(this, QStringLiteral("kc"));
}

void TFkcfx1::onChange()
{
    // Refused while prices are hidden, because the dialog shows and edits the unit cost.
    if (!pricesShown()) {
        msg::warning(this, QStringLiteral("库存价格未显示，不可修改！"));
        return;
    }
    if (!requireRecord(config().nothingToChange)) return;
    // The dialog shows the goods row as the table holds it now, not as the list last read it (a
    // purchase or sale may have moved the stock since); the list's row follows.
    bool stale = false;
    guarded([&] { dataset()->reloadCurrent(); }, &stale);
    // When the reload reports the row as stale, only the totals are refreshed and no dialog opens.
    if (stale) {
        refreshStatus();
        return;
    }
    refreshStatus();
    TFxgkc1 d(this);
    d.startFrom(*dataset());
    d.exec();
}

void TFkcfx1::onPrint()
{
    if (!requireRecord(config().nothingToPrint)) return;
    QToolButton *b = button(ListAction::Print);
    // The menu appears just below the print button, or at the cursor when there is no such button.
    m_printMenu->popup(b ? b->mapToGlobal(QPoint(0, b->height())) : QCursor::pos());
}

void TFkcfx1::printReport(int which)
{
    // Only the exact flag "不显价格" blocks printing with prices; any other flag, or no main window,
    // lets entry 2 print.
    if (which == 2 && frame() && frame()->priceFlag() == QStringLiteral("不显价格")) {
        msg::warning(this, QStringLiteral("库存价格未显示，不可打印！"));
        return;
    }
    // Entry 2 uses the screen::CurrentStock layout; entry 1 uses the "TFkcfx1/价格" layout.
    PrintJob job = listPrintJob(which == 2 ? screen::CurrentStock : QStringLiteral("TFkcfx1/价格"));
    job.statusBar = statusBar();
    ::printList(this, job);
}

void TFkcfx1::convert()
{
    if (!requireRecord(QStringLiteral("没有数据可换算，请先查询！"))) return;
    TFxgkc2 d(this);
    d.startFrom(*dataset());
    d.exec();
}

void TFkcfx1::showCorrections()
{
    if (!requireRecord(QStringLiteral("没有数据可查看，请先查询！"))) return;
    const Dataset &row = *dataset();
    std::vector<stockcheck::LogEntry> log;
    // The log is read before any dialog is built; if reading fails, nothing is shown.
    if (!guarded([&] {
            log = stockcheck::history(DM1->ADOC1, row.text(QStringLiteral("txm")), row.text(QStringLiteral("ppgg")),
                                      row.text(QStringLiteral("dw")));
        }))
        return;
    QDialog d(this);
    d.setObjectName(QStringLiteral("Fkctz1"));
    d.setWindowTitle(QStringLiteral("库存修改记录"));
    auto *lay = new QVBoxLayout(&d);
    // The heading names the goods key whose corrections are listed.
    lay->addWidget(new QLabel(row.text(QStringLiteral("txm")) + u' ' + row.text(QStringLiteral("ppgg")) + u' ' + row.text(QStringLiteral("dw")), &d));
    const bool prices = pricesShown();
    QStringList heads{QStringLiteral("日期"), QStringLiteral("操作员"), QStringLiteral("原库存数量"), QStringLiteral("新库存数量")};
    // With prices shown the table has eight columns, otherwise four; heads decides the column
    // count.
    if (prices) heads << QStringLiteral("原库存单价") << QStringLiteral("原库存金额") << QStringLiteral("新库存单价") << QStringLiteral("新库存金额");
    auto *t = new QTableWidget(int(log.size()), heads.size(), &d);
    t->setObjectName(QStringLiteral("DBGrid1"));
    t->setHorizontalHeaderLabels(heads);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    for (int r = 0; r < int(log.size()); ++r) {
        const stockcheck::LogEntry &e = log[size_t(r)];
        QStringList cells{e.rq.toString(QStringLiteral("yyyy-MM-dd")), e.czy, e.ysl.toPlain(), e.xsl.toPlain()};
        // The price figures are added only when their headers were added, so cells always match
        // the columns.
        if (prices) cells << e.yjg.toFixed(2) << e.yje.toFixed(2) << e.xjg.toFixed(2) << e.xje.toFixed(2);
        for (int c = 0; c < cells.size(); ++c) t->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    lay->addWidget(t);
    auto *close = new QPushButton(QStringLiteral("关闭"), &d);
    connect(close, &QPushButton::clicked, &d, &QDialog::reject);
    lay->addWidget(close, 0, Qt::AlignRight);
    // The wider size fits the four extra price columns.
    d.resize(prices ? 760 : 460, 320);
    d.exec();
}

// ---------------------------------------------------------------- correction dialog

TFxgkc1::TFxgkc1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fxgkc1"));
    setWindowTitle(QStringLiteral("修改商品库存"));
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Each box is named after its field, so startFrom fills it by object name and box() finds it.
    auto add = [&](const char *name, const QString &caption, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(caption);
        e->setReadOnly(readOnly);
        e->setMinimumWidth(200);
        form->addRow(caption, e);
        return e;
    };
    m_lb = add("lb", QStringLiteral("类别"), true);
    m_txm = add("txm", QStringLiteral("条码"), true);
    m_ppgg = add("ppgg", QStringLiteral("品名规格"), true);
    m_dw = add("dw", QStringLiteral("计量单位"), true);
    m_kcsl = add("kcsl", QStringLiteral("库存数量"), false);
    m_kcjg = add("kcjg", QStringLiteral("库存单价"), false);
    // Quantity and unit cost are the only editable boxes, and both are decimal entries.
    for (QLineEdit *e : {m_kcsl, m_kcjg}) {
        numbers::makeDecimalBox(e);
        numbers::zeroWhenEmptied(e);
    }
    outer->addLayout(form);
    const keys::SaveRow row = keys::addSaveRow(this, outer, QStringLiteral("取消"));
    m_save = row.save;
    m_cancel = row.close;
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    keys::EnterNavigator *nav = keys::installDialogKeys(this, m_kcjg, m_save, m_cancel);
    // Enter on any read-only box jumps to the quantity, with its text selected.
    for (QLineEdit *e : {m_lb, m_txm, m_ppgg, m_dw}) nav->callOn(e, [this] { m_kcsl->setFocus(); m_kcsl->selectAll(); });
    setTabOrder(m_kcsl, m_kcjg);
    setTabOrder(m_kcjg, m_save);
    setTabOrder(m_save, m_cancel);
    m_kcsl->setFocus();
}

QLineEdit *TFxgkc1::box(const char *name) const { return findChild<QLineEdit *>(QLatin1String(name)); }

void TFxgkc1::startFrom(const Dataset &row)
{
    guarded([&] {
        m_id = row.integer(QStringLiteral("id"));
        for (QLineEdit *e : {m_lb, m_txm, m_ppgg, m_dw}) e->setText(row.text(e->objectName()));
        m_kcsl->setText(row.dec(QStringLiteral("kcsl")).toPlain());
        m_kcjg->setText(row.dec(QStringLiteral("kcjg")).toPlain());
    });
    // The opening figures, compared in save to tell which boxes the operator changed.
    m_shownSl = m_kcsl->text();
    m_shownJg = m_kcjg->text();
    m_kcsl->setFocus();
    m_kcsl->selectAll();
}

bool TFxgkc1::save()
{
    // A box the operator did not touch stands for whatever the row holds when the correction is
    // stored: a purchase posted meanwhile is not overwritten by the figure shown.
    const bool slTouched = m_kcsl->text().trimmed() != m_shownSl.trimmed();
    // E.g. opened with "5" and still "5 " after trimming: untouched; changed to "5.004": touched.
    const bool jgTouched = m_kcjg->text().trimmed() != m_shownJg.trimmed();
    // Rounding happens after the touch check, so rounding alone never marks a box as touched.
    numbers::roundBox(m_kcsl, 2);
    numbers::roundBox(m_kcjg, 2);
    const auto sl = Decimal::parse(m_kcsl->text()), jg = Decimal::parse(m_kcjg->text());
    auto refuse = [this](const QString &text, QLineEdit *focus) {
        msg::info(this, text);
        focus->setFocus();
        focus->selectAll();
        return false;
    };
    // Beyond what may be typed (a barcode scanned into the box) is no stock figure.
    auto entered = [](const std::optional<Decimal> &v) { return v && !v->isNegative() && Decimal::withinEntry(*v); };
    // Only touched boxes are validated; an untouched negative stock figure passes unchanged.
    if (slTouched && !entered(sl)) return refuse(QStringLiteral("库存数量输入有误！"), m_kcsl);
    // A touched quantity of zero is refused here, before any write.
    if (slTouched && sl->isZero()) return refuse(QStringLiteral("数量不可为0！"), m_kcsl);
    if (jgTouched && !entered(jg)) return refuse(QStringLiteral("库存单价输入有误！"), m_kcjg);
    // The amount range is checked whenever both boxes parse, touched or not.
    if (sl && jg && !purchases::amount(*jg, *sl)) return refuse(QStringLiteral("库存金额超出范围！"), m_kcsl);
    auto *list = qobject_cast<TFkcfx1 *>(parentWidget());
    Dataset *ds = DM1->AQkcfx1;
    // The correction reads the goods row under lock, logs what it really held, and stores the
    // new figures: one transaction.
    stockcheck::Outcome outcome = stockcheck::Outcome::Corrected;
    const bool written = guarded([&] {
        // An untouched box is passed as nullopt so the stored figure stands; the log gets the
        // operator name (empty without a main window) and today's date.
        outcome = stockcheck::correct(ds->connection(), m_id, slTouched ? sl : std::nullopt, jgTouched ? jg : std::nullopt,
                                      frame() ? frame()->operatorName() : QString(), QDate::currentDate());
    });
    if (!written) return false;
    switch (outcome) {
    // The stored outcome is refused with the same message as a typed zero.
    case stockcheck::Outcome::ZeroQuantity: return refuse(QStringLiteral("数量不可为0！"), m_kcsl);
    case stockcheck::Outcome::NoGoods:
        // Deleted since the list read it.
        showStaleRow(StaleRowError(ds, true));
        // The totals are refreshed and the dialog closes without saving.
        if (list) list->refreshStatus();
        reject();
        return false;
    case stockcheck::Outcome::Corrected: break;
    }
    // The list shows what was stored.
    bool stale = false;
    // Reloads only when the dataset is open and has a current row; a stale reload here does not
    // undo the stored correction, so the dialog still accepts.
    guarded([&] { if (ds->isOpen() && ds->recNo() >= 0) ds->reloadCurrent(); }, &stale);
    if (list) list->refreshStatus();
    accept();
    return true;
}
