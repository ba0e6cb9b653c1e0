/*
 * The stock conversion dialog. startFrom loads the stock list's current goods row as the source.
 * The operator names a target goods row by typing a barcode (looked up on each change) or by
 * picking it in the goods chooser, then enters a base and a quantity; the read-only total box
 * follows both as they change. save checks the boxes in a fixed order and stops at the first
 * refusal, leaving focus on the box at fault. It then hands source id, target key, base and
 * quantity to conversion::convert, shows the target goods in the parent stock list when it is one,
 * and accepts. m_id stays -1 until startFrom runs.
 */
#include "huansuan1.h"
#include "chooser.h"
#include "conversion.h"
#include "dm1.h"
#include "frame.h"
#include "goods.h"
#include "guard.h"
#include "kcfx1.h"
#include "keys.h"
#include "messages.h"
#include "numberbox.h"
#include "gridmodel.h"
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

TFxgkc2::TFxgkc2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fxgkc2"));
    setWindowTitle(QStringLiteral("同一商品不同单位换算"));
    auto *outer = new QVBoxLayout(this);
    // Each group box gets its own form layout and is stacked in the outer layout, keeping the
    // current goods apart from the target goods.
    auto group = [&](const QString &title) {
        auto *g = new QGroupBox(title, this);
        auto *f = new QFormLayout(g);
        outer->addWidget(g);
        return f;
    };
    // Each box's object name is its field name, so box() and startFrom can find and fill it by
    // that name; a widget passed as beside shares the row, to the right of the box.
    auto add = [this](QFormLayout *f, const char *name, const QString &caption, bool readOnly, QWidget *beside = nullptr) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(caption);
        e->setReadOnly(readOnly);
        e->setMinimumWidth(220);
        if (beside) {
            auto *cell = new QHBoxLayout;
            cell->setSpacing(2);
            cell->addWidget(e, 1);
            cell->addWidget(beside);
            f->addRow(caption, cell);
        } else {
            f->addRow(caption, e);
        }
        return e;
    };
    QFormLayout *current = group(QStringLiteral("当前商品"));
    m_txm = add(current, "txm", QStringLiteral("条码"), true);
    m_ppgg = add(current, "ppgg", QStringLiteral("品名规格"), true);
    m_dw = add(current, "dw", QStringLiteral("计量单位"), true);
    m_kcsl = add(current, "kcsl", QStringLiteral("当前库存"), true);
    QFormLayout *target = group(QStringLiteral("换算商品"));
    auto *pick = new QToolButton(this);
    pick->setText(QStringLiteral("…"));
    pick->setToolTip(QStringLiteral("选择商品"));
    pick->setAccessibleName(QStringLiteral("选择商品"));
    pick->setFocusPolicy(Qt::NoFocus);
    connect(pick, &QToolButton::clicked, this, [this] { chooseTarget(); });
    // The pick button takes no focus, so Tab and Enter never stop on it; it only opens the chooser
    // when clicked.
    m_txm2 = add(target, "txm2", QStringLiteral("条码"), false, pick);
    m_ppgg2 = add(target, "ppgg2", QStringLiteral("品名规格"), true);
    m_dw2 = add(target, "dw2", QStringLiteral("计量单位"), true);
    m_hsjs = add(target, "hsjs", QStringLiteral("换算基数"), false);
    m_hssl = add(target, "hssl", QStringLiteral("换算数量"), false);
    m_wczl = add(target, "wczl", QStringLiteral("完成总量"), true);
    // Both number boxes start at "0" and recompute on every text change, so the total box always
    // reflects the current base and quantity.
    for (QLineEdit *e : {m_hsjs, m_hssl}) {
        numbers::makeDecimalBox(e);
        numbers::zeroWhenEmptied(e);
        e->setText(QStringLiteral("0"));
        connect(e, &QLineEdit::textChanged, this, [this] { recompute(); });
    }
    // The same "0.00" that recompute shows when it has no valid total.
    m_wczl->setText(QStringLiteral("0.00"));
    const keys::SaveRow row = keys::addSaveRow(this, outer, QStringLiteral("取消"));
    m_save = row.save;
    m_cancel = row.close;
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    QWidget *order[] = {m_txm2, m_ppgg2, m_dw2, m_hsjs, m_hssl, m_wczl, m_save, m_cancel};
    // Chains each widget to the next, so Tab runs barcode, name, unit, base, quantity, total,
    // save, cancel.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    keys::EnterNavigator *nav = keys::installDialogKeys(this, m_wczl, m_save, m_cancel);
    auto focus = [](QLineEdit *e) {
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
    };
    // Enter on any read-only current-goods box jumps to the target barcode.
    for (QLineEdit *e : {m_txm, m_ppgg, m_dw, m_kcsl}) nav->callOn(e, [this, focus] { focus(m_txm2); });
    // Enter on the target barcode opens the chooser while the lookup has found no name; otherwise
    // it moves on to the base.
    nav->callOn(m_txm2, [this, focus] { m_ppgg2->text().trimmed().isEmpty() ? chooseTarget() : focus(m_hsjs); });
    for (QLineEdit *e : {m_ppgg2, m_dw2}) nav->callOn(e, [this, focus] { focus(m_hsjs); });
    nav->callOn(m_hsjs, [this, focus] { focus(m_hssl); });
    // Enter on the quantity presses save.
    nav->pressOn(m_hssl, m_save);
    // Every change to the barcode, including a chooser's fill, looks it up again; double-clicking
    // the box opens the chooser through eventFilter.
    connect(m_txm2, &QLineEdit::textChanged, this, [this] { lookUpTarget(); });
    m_txm2->installEventFilter(this);
}

// Returns the box whose object name was given in add, e.g. box("hsjs") is the base box; returns
// nullptr for a name never used.
QLineEdit *TFxgkc2::box(const char *name) const { return findChild<QLineEdit *>(QLatin1String(name)); }

void TFxgkc2::startFrom(const Dataset &row)
{
    guarded([&] {
        m_id = row.integer(QStringLiteral("id"));
        // The box names are the field names, so this loop reads txm, ppgg and dw from the row.
        for (QLineEdit *e : {m_txm, m_ppgg, m_dw}) e->setText(row.text(e->objectName()));
        m_kcsl->setText(row.dec(QStringLiteral("kcsl")).toPlain());
    });
}

void TFxgkc2::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    m_txm2->setFocus(Qt::OtherFocusReason);
}

bool TFxgkc2::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == m_txm2 && e->type() == QEvent::MouseButtonDblClick) chooseTarget();
    return QDialog::eventFilter(obj, e);
}

void TFxgkc2::lookUpTarget()
{
    // Exactly one goods row with the barcode names the target; otherwise nothing does.
    QString ppgg, dw;
    guarded([&] {
        // A failed lookup, or a call that throws, leaves ppgg and dw empty, so the target name is
        // cleared and save refuses until a valid target is named.
        if (const std::optional<goods::Article> a = goods::byBarcode(DM1->ADOC1, m_txm2->text())) {
            ppgg = a->ppgg;
            dw = a->dw;
        }
    });
    m_ppgg2->setText(ppgg);
    m_dw2->setText(dw);
}

void TFxgkc2::recompute()
{
    const auto base = Decimal::parse(m_hsjs->text()), qty = Decimal::parse(m_hssl->text());
    // The total is shown to two decimals; a box that does not parse, or a product that
    // conversion::total rejects, shows "0.00".
    const auto total = base && qty ? conversion::total(*base, *qty) : std::nullopt;
    m_wczl->setText(total ? total->toFixed(2) : QStringLiteral("0.00"));
}

void TFxgkc2::chooseTarget()
{
    openChooser(
        this, screen::GoodsChooser, QStringLiteral("xgkc2"),
        [this](const Dataset &row) {
            // The choice stands even when its barcode names several goods rows.
            m_txm2->setText(row.text(QStringLiteral("txm")));
            m_ppgg2->setText(row.text(QStringLiteral("ppgg")));
            m_dw2->setText(row.text(QStringLiteral("dw")));
        },
        [](Chooser &c) {
            // The chooser hides the stock price and description columns and shows the remark
            // column; columns absent from the model are skipped.
            for (const char *f : {"kcjg", "ms"}) {
                const int col = c.model()->columnOf(QLatin1String(f));
                if (col >= 0) c.grid()->setColumnHidden(col, true);
            }
            const int bz = c.model()->columnOf(QStringLiteral("bz"));
            if (bz >= 0) c.grid()->setColumnHidden(bz, false);
        });
}

bool TFxgkc2::refuse(const QString &text, QLineEdit *focus)
{
    // Returns false so that save can return the refusal directly.
    msg::info(this, text);
    focus->setFocus(Qt::OtherFocusReason);
    focus->selectAll();
    return false;
}

bool TFxgkc2::save()
{
    // Both inputs are rounded to two decimals first, and the total is recomputed when either
    // changed, so the checks and the conversion use the figures on screen.
    const bool a = numbers::roundBox(m_hsjs, 2), b = numbers::roundBox(m_hssl, 2);
    if (a || b) recompute();
    numbers::roundBox(m_wczl, 2);
    if (m_ppgg2->text().trimmed().isEmpty()) return refuse(QStringLiteral("换算商品不可为空！"), m_txm2);
    // This checks the units as shown; conversion::convert checks them again against the stored
    // rows (SameUnit below).
    if (m_dw->text().trimmed() == m_dw2->text().trimmed()) return refuse(QStringLiteral("计量单位相同，不可转换！"), m_txm2);
    const auto base = Decimal::parse(m_hsjs->text());
    if (!base) return refuse(QStringLiteral("换算基数输入有误！"), m_hsjs);
    if (base->isZero()) return refuse(QStringLiteral("换算基数不可为0！"), m_hsjs);
    const auto qty = Decimal::parse(m_hssl->text());
    if (!qty) return refuse(QStringLiteral("换算数量输入有误！"), m_hssl);
    if (qty->isZero()) return refuse(QStringLiteral("换算数量不可为0！"), m_hssl);
    // An out-of-range total is refused before anything is written.
    if (!conversion::total(*base, *qty)) return refuse(QStringLiteral("完成总量超出范围！"), m_hssl);
    const stock::GoodsKey target{m_txm2->text().trimmed(), m_ppgg2->text().trimmed(), m_dw2->text().trimmed()};
    conversion::Result r{conversion::Outcome::NoSource, {}};
    // When the call fails, the dialog stays open with what was typed.
    if (!guarded([&] { r = conversion::convert(DM1->ADOC1, m_id, target, *base, *qty); })) return false;
    // NoSource: the source goods row no longer exists in the table.
    if (r.outcome == conversion::Outcome::NoSource) return refuse(QStringLiteral("当前商品已不存在！"), m_txm2);
    if (r.outcome == conversion::Outcome::SameUnit) return refuse(QStringLiteral("计量单位相同，不可转换！"), m_txm2);
    // The stock list shows the target goods with their totals.
    if (auto *list = qobject_cast<TFkcfx1 *>(parentWidget())) list->showGoods(target.txm, target.ppgg, target.dw);
    accept();
    return true;
}
