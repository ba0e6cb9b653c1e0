/*
 * Shows what this till's current cashier has taken during the shift, takes the counted cash and a
 * remark, and on save records the shift, prints its report and asks for the next shift's float.
 * The constructor lays out named figure boxes kept in m_boxes, a grid of tender-type boxes that
 * grows on demand, and the count, difference and remark edits. It then calls setShift, which
 * stores the till and cashier and calls refresh. refresh loads m_figures and fills every box.
 * showDifference compares the count with m_figures.expectedCash on each edit, and save closes the
 * shift for the same till and cashier. TFbyj1 is the small float dialog that save opens last.
 */
#include "jiaoban1.h"
#include "dm1.h"
#include "frame.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "numberbox.h"
#include "receiptout.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kFigureRows = 5; // figures per column of the grid (the tender types three a row)

// The dialog's main button and "返回" (which rejects) on the right of a row under the boxes.
QPushButton *addButtons(QDialog *d, QVBoxLayout *outer, const QString &main)
{
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(main, d);
    // The object names let the dialogs find the buttons with findChild, as both do for BitBtn2.
    // Only 返回 is connected here; the caller connects the main button.
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto *back = new QPushButton(QStringLiteral("返回"), d);
    back->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(back);
    outer->addLayout(buttons);
    QObject::connect(back, &QPushButton::clicked, d, &QDialog::reject);
    return ok;
}
}

TFjiaoban1::TFjiaoban1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fjiaoban1"));
    setWindowTitle(QStringLiteral("收银交班"));
    auto *outer = new QVBoxLayout(this);
    m_period = new QLabel(this);
    m_period->setObjectName(QStringLiteral("kssj"));
    outer->addWidget(m_period);
    m_grid = new QGridLayout;
    outer->addLayout(m_grid);
    const char *const figures[][2] = {{"djs", "单据数"},    {"xsje", "销售金额"}, {"thje", "退货金额"},
                                      {"qkje", "顾客欠款"}, {"byj", "备用金"},     {"xjsr", "现金收入"},
                                      {"zlje", "找零"},      {"xjtk", "现金退款"}, {"yyxj", "应有现金"}};
    int n = 0;
    for (const auto &f : figures) {
        // Boxes fill downward in columns of kFigureRows. For example, n = 0 to 4 land in column 0,
        // rows 0 to 4, and n = 5 to 8 land in column 1, rows 0 to 3. figureBox doubles the column
        // index so each label sits left of its box.
        figureBox(m_grid, n % kFigureRows, n / kFigureRows, QLatin1String(f[0]), QString::fromUtf8(f[1]));
        ++n;
    }
    auto *byType = new QLabel(QStringLiteral("按支付方式（现金已扣除找零和退款）"), this);
    outer->addWidget(byType);
    m_typeGrid = new QGridLayout;
    outer->addLayout(m_typeGrid);

    auto *counted = new QGridLayout;
    // The lambda captures by reference, including counted. Each edit gets a bold font four points
    // larger, with its caption label in column 0 of the same row.
    auto input = [&](const char *name, const char *caption, int row, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(QString::fromUtf8(caption));
        e->setReadOnly(readOnly);
        // Read-only boxes take no focus, so keyboard movement passes over the difference box.
        if (readOnly) e->setFocusPolicy(Qt::NoFocus);
        QFont f = e->font();
        f.setPointSize(f.pointSize() + 4);
        f.setBold(true);
        e->setFont(f);
        counted->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        counted->addWidget(e, row, 1);
        return e;
    };
    m_sdxj = input("sdxj", "实点现金", 0, false);
    m_ce = input("ce", "差额", 1, true);
    m_bz = input("bz", "备注", 2, false);
    m_sdxj->setAlignment(Qt::AlignRight);
    m_ce->setAlignment(Qt::AlignRight);
    numbers::makeDecimalBox(m_sdxj);
    numbers::zeroWhenEmptied(m_sdxj);
    outer->addLayout(counted);

    m_save = addButtons(this, outer, QStringLiteral("保存"));
    // The connection is made before setShift, so the text that refresh sets on the count also
    // passes through showDifference.
    connect(m_sdxj, &QLineEdit::textChanged, this, [this] { showDifference(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    keys::installDialogKeys(this, m_bz, m_save, findChild<QPushButton *>(QStringLiteral("BitBtn2")));

    QString cashier;
    // When frame() is null, the cashier stays empty.
    if (frame()) cashier = frame()->operatorName();
    // This call comes last so that every box that refresh fills already exists.
    setShift(sales::thisTill(), cashier);
}

QLineEdit *TFjiaoban1::figureBox(QGridLayout *grid, int row, int column, const QString &name, const QString &caption)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(name);
    e->setAccessibleName(caption);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    grid->addWidget(new QLabel(caption, this), row, column * 2);
    grid->addWidget(e, row, column * 2 + 1);
    m_boxes.insert(name, e);
    return e;
}

void TFjiaoban1::setShift(const QString &till, const QString &cashier)
{
    m_till = till;
    m_cashier = cashier;
    refresh();
}

void TFjiaoban1::refresh()
{
    // Without the data module nothing is loaded, and the boxes keep what they show.
    if (!DM1) return;
    // When guarded reports a failure, the assignment has not happened and the boxes are filled
    // from the earlier m_figures.
    guarded([&] { m_figures = sales::currentShift(DM1->ADOC1, m_till, m_cashier, QDateTime::currentDateTime()); });
    const sales::ShiftFigures &f = m_figures;
    m_period->setText(QStringLiteral("收银台：") + f.till + QStringLiteral("　收银员：") + f.cashier + QStringLiteral("　时间：")
                      + f.start + QStringLiteral(" 至 ") + f.end);
    const std::pair<const char *, Decimal> values[] = {{"xsje", f.sales},  {"thje", f.returns}, {"qkje", f.receivables},
                                                       {"byj", f.cashFloat}, {"xjsr", f.cashTaken}, {"zlje", f.change},
                                                       {"xjtk", f.refunds}, {"yyxj", f.expectedCash}};
    // djs is a count and is shown as a whole number. Every name in values appears in the
    // constructor's table, so each lookup finds a box.
    m_boxes.value(QStringLiteral("djs"))->setText(QString::number(f.slips));
    for (const auto &[name, value] : values) m_boxes.value(QLatin1String(name))->setText(value.toFixed(2));
    // Each tender type's total after the figures, one box a type.
    for (size_t i = 0; i < f.byType.size(); ++i) {
        if (int(i) >= m_typeBoxes.size())
            m_typeBoxes << figureBox(m_typeGrid, int(i) / 3, int(i) % 3, QStringLiteral("jbzf%1").arg(i + 1), f.byType[i].type);
        m_typeBoxes[int(i)]->setText(f.byType[i].amount.toFixed(2));
    }
    // The count box gets a value, so a difference can be shown right after loading.
    if (m_sdxj->text().isEmpty()) m_sdxj->setText(QStringLiteral("0"));
    showDifference();
}

void TFjiaoban1::showDifference()
{
    // A count that is out of range or unparsable clears the difference instead of leaving the last
    // value showing.
    const auto counted = numbers::inRange(m_sdxj) ? Decimal::parse(m_sdxj->text()) : std::nullopt;
    if (!counted) {
        m_ce->clear();
        return;
    }
    const Decimal ce = sales::cashDifference(*counted, m_figures.expectedCash);
    m_ce->setText(ce.toFixed(2));
    // Short: red.
    QPalette p = m_ce->palette();
    // When the difference is not negative, the dialog's own text colour is restored, so a count
    // that stops being short loses its red.
    p.setColor(QPalette::Text, ce.isNegative() ? QColor(Qt::red) : palette().color(QPalette::Text));
    m_ce->setPalette(p);
}

void TFjiaoban1::showEvent(QShowEvent *e)
{
    // The base class is handled first. The count then gets focus with its text selected, so typing
    // replaces the value.
    QDialog::showEvent(e);
    m_sdxj->setFocus();
    m_sdxj->selectAll();
}

bool TFjiaoban1::save()
{
    // An out-of-range count stops the save before anything is written. roundBox is applied to the
    // text before it is parsed, so the recorded value follows what the box shows.
    if (!numbers::checkRange({m_sdxj})) return false;
    numbers::roundBox(m_sdxj);
    const Decimal counted = Decimal::parseOr(m_sdxj->text());
    sales::ClosedShift closed;
    // If closeShift fails, save returns false with nothing printed and no float asked.
    if (!guarded([&] {
            closed = sales::closeShift(DM1->ADOC1, m_till, m_cashier, counted, m_bz->text().trimmed(), QDateTime::currentDateTime());
        }))
        return false;
    // A refusal is shown and focus goes back to the count, leaving m_closed as it was.
    if (closed.refused()) {
        msg::warning(this, closed.refusal);
        m_sdxj->setFocus();
        return false;
    }
    // m_closed changes only when the shift was recorded.
    m_closed = closed;
    // Recorded: the report on the receipt printer, the drawer opened for the count to be taken out.
    QString header;
    // If the shop text cannot be read, the report is printed with an empty header.
    guarded([&] { header = DM1->shopText(QStringLiteral("mcdy")); });
    // The callback receives the printer's column count, so the report lines are laid out for that
    // width each time they are encoded.
    receiptout::print(
        this,
        [&](int columns) { return receipt::encode(receipt::reportLines(header, sales::shiftReportTitle(), sales::shiftReport(closed), columns)); },
        true, QStringLiteral("交班报表打印失败："), QStringLiteral("本班已交班保存。是否重新打印交班报表？"));
    // The next shift starts with the float left in the drawer.
    TFbyj1 next(this);
    // The float suggested for the next shift is the whole counted cash, as plain text.
    next.box()->setText(closed.counted.toPlain());
    // Cancelling the float dialog starts no shift, but this dialog still closes as saved.
    if (next.exec() == QDialog::Accepted) {
        QString refusal;
        guarded([&] {
            refusal = sales::startShift(DM1->ADOC1, m_till, m_cashier, Decimal::parseOr(next.box()->text()), QDateTime::currentDateTime());
        });
        // A refusal to start the next shift is only shown; the close already recorded stands and
        // accept follows.
        if (!refusal.isEmpty()) msg::warning(this, refusal);
    }
    accept();
    return true;
}

TFbyj1::TFbyj1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fbyj1"));
    setWindowTitle(QStringLiteral("下一班备用金"));
    auto *outer = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("备用金"), this));
    m_byj = new QLineEdit(this);
    m_byj->setObjectName(QStringLiteral("byj"));
    m_byj->setAccessibleName(QStringLiteral("备用金"));
    m_byj->setAlignment(Qt::AlignRight);
    numbers::makeDecimalBox(m_byj);
    numbers::zeroWhenEmptied(m_byj);
    row->addWidget(m_byj);
    outer->addLayout(row);
    QPushButton *ok = addButtons(this, outer, QStringLiteral("确定"));
    // OK accepts only when the float is in range, and rounds it first; 返回 rejects through
    // addButtons.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (!numbers::checkRange({m_byj})) return;
        numbers::roundBox(m_byj);
        accept();
    });
    keys::installDialogKeys(this, m_byj, ok, findChild<QPushButton *>(QStringLiteral("BitBtn2")));
}
