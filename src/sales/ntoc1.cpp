/*
 * A window that turns an amount typed in figures into the amount in Chinese capital figures, shown
 * in a read-only box below it. Each show the program starts resets both boxes, and a key filter on
 * the figures box lets only ASCII digits and a single point be typed. Enter or the convert button
 * runs convert, which parses the figures and shows what amountInCapitals returns. Leaving the
 * figures box rewrites its text with two decimals, and any typed change clears the result.
 */
#include "ntoc1.h"
#include "capitals.h"
#include "decimal.h"
#include "keys.h"
#include "messages.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFntoc1::TFntoc1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Fntoc1"));
    setWindowTitle(QStringLiteral("人民币大小写转换"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->addWidget(new QLabel(QStringLiteral("金额小写"), this), 0, 0);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("金额大写"), this), 1, 0);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    Edit2->setMinimumWidth(320);
    grid->addWidget(Edit2, 1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("转换"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    grid->addLayout(buttons, 2, 0, 1, 2);
    setTabOrder(Edit1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, Edit2);

    connect(BitBtn1, &QPushButton::clicked, this, &TFntoc1::convert);
    // A result beside another figure would be read as that figure's: a typed change clears it.
    connect(Edit1, &QLineEdit::textEdited, Edit2, &QLineEdit::clear);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    Edit1->installEventFilter(this);
    keys::escCloses(this, [this] { close(); });
}

void TFntoc1::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Only a show the program starts resets the boxes; one from the window system, such as
    // restoring a minimised window, keeps what was typed.
    if (e->spontaneous()) return;
    Edit1->setText(QStringLiteral("0.00"));
    Edit2->setText(QStringLiteral("零"));
    Edit1->setFocus();
    Edit1->selectAll();
}

bool TFntoc1::eventFilter(QObject *obj, QEvent *ev)
{
    if (obj == Edit1 && ev->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(ev);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            convert();
            return true;
        }
        // Typing accepts digits and one point; editing keys and pasting pass.
        const QString t = k->text();
        // A single printable character is plain typing; editing keys send no text or a control
        // character, and a paste's Ctrl+V sends a control character, so all of these pass
        // unfiltered.
        if (t.size() == 1 && t.at(0).isPrint()) {
            const QChar c = t.at(0);
            // isDigit is also true for full-width and other scripts' digits; only ASCII 0–9 get
            // through.
            if (c.isDigit() && c.unicode() < 128) return false;
            // A point passes when the box has none yet, or when the selection holds the existing
            // one, since typing replaces the selection and leaves one point.
            if (c == u'.' && (!Edit1->text().contains(u'.') || Edit1->selectedText().contains(u'.'))) return false;
            // Any other printable character is swallowed.
            return true;
        }
    } else if (obj == Edit1 && ev->type() == QEvent::FocusOut) {
        // Not consumed: the focus-out still reaches the box after its text is tidied.
        tidyFigures();
    }
    return QWidget::eventFilter(obj, ev);
}

void TFntoc1::tidyFigures()
{
    const QString t = Edit1->text().trimmed();
    if (t.isEmpty()) {
        Edit1->setText(QStringLiteral("0.00"));
        return;
    }
    // Text that does not parse stays as typed for convert to report; "12.5" becomes "12.50".
    if (const auto v = Decimal::parse(t)) Edit1->setText(v->toFixed(2));
}

void TFntoc1::convert()
{
    const QString t = Edit1->text().trimmed();
    if (t.isEmpty()) {
        msg::info(this, QStringLiteral("小写金额不可为空！"));
        Edit1->setFocus();
        return;
    }
    const auto v = Decimal::parse(t);
    if (!v) {
        msg::info(this, QStringLiteral("小写金额不正确！"));
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    // An empty result means the amount lies beyond what the capitals can express.
    const QString capitals = amountInCapitals(*v);
    if (capitals.isEmpty()) {
        msg::info(this, QStringLiteral("金额超出转换范围！"));
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    Edit2->setText(capitals);
}
