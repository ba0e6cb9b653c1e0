#include "zhaoling1.h"
#include "dberror.h"
#include "dm1.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "numberbox.h"
#include "saleline.h"
#include "counterslip.h"
#include "receiptprinter.h"
#include "tjxsd1.h"
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
QString shop(const char *field)
{
    Dataset *d = DM1 ? DM1->danwei() : nullptr;
    if (!d || !d->isOpen() || d->isEmpty()) return {};
    const int c = d->fieldIndex(QLatin1String(field));
    return c < 0 ? QString() : d->textAt(0, c);
}
}

sales::CounterSlip *TFzhaoling1::slip() const { return m_counter ? m_counter->slipModel() : nullptr; }

TFzhaoling1::TFzhaoling1(TFtjxsd1 *counter) : QDialog(counter), m_counter(counter)
{
    setObjectName(QStringLiteral("Fzhaoling1"));
    setWindowTitle(QStringLiteral("结帐收款"));
    auto *outer = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    auto box = [this](const char *name, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        e->setAlignment(Qt::AlignRight);
        QFont f = e->font();
        f.setPointSize(f.pointSize() + 6);
        f.setBold(true);
        e->setFont(f);
        if (readOnly) e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    m_bcjf = box("bcjf", true);
    m_zjf = box("zjf", true);
    m_yse = box("yse", true);
    m_zhifu = box("zhifu", false);
    m_zhaoling = box("zhaoling", true);
    const char *captions[] = {"本次积分", "累计积分", "应收金额", "顾客支付", "本店找零"};
    QLineEdit *boxes[] = {m_bcjf, m_zjf, m_yse, m_zhifu, m_zhaoling};
    for (int i = 0; i < 5; ++i) {
        auto *l = new QLabel(QString::fromUtf8(captions[i]), this);
        QFont f = l->font();
        f.setPointSize(f.pointSize() + 4);
        l->setFont(f);
        g->addWidget(l, i, 0);
        g->addWidget(boxes[i], i, 1);
    }
    // Worked by keys alone: Alt+A pays in full and Alt+1/2/3 choose the printing, each leaving the
    // keys in the payment box, whose Enter confirms; Tab reaches every control.
    auto *paid = new QPushButton(QStringLiteral("付清(&A)"), this);
    paid->setObjectName(QStringLiteral("BitBtn3"));
    paid->setAccessibleName(QStringLiteral("付清"));
    paid->setAutoDefault(false);
    paid->installEventFilter(this);
    m_paid = paid;
    g->addWidget(paid, 3, 2);
    outer->addLayout(g);

    auto *radios = new QHBoxLayout;
    m_receipt = printingChoice("同时打印小票", 1);
    m_slip = printingChoice("同时打印单据", 2);
    m_none = printingChoice("不同时打印", 3);
    m_receipt->setChecked(true);
    for (QRadioButton *r : {m_receipt, m_slip, m_none}) radios->addWidget(r);
    outer->addLayout(radios);

    auto *buttons = new QHBoxLayout;
    auto *preview = new QPushButton(QStringLiteral("预览单据"), this);
    preview->setObjectName(QStringLiteral("BitBtn4"));
    preview->setToolTip(QStringLiteral("只可预览单据241mm"));
    preview->setHidden(true);
    auto *ok = new QPushButton(QStringLiteral("确定收款"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addStretch();
    buttons->addWidget(preview);
    buttons->addWidget(ok);
    buttons->addWidget(back);
    outer->addLayout(buttons);

    numbers::makeDecimalBox(m_zhifu);
    numbers::zeroWhenEmptied(m_zhifu);
    connect(m_zhifu, &QLineEdit::textChanged, this, [this] { recompute(); });
    connect(m_yse, &QLineEdit::textChanged, this, [this] { recompute(); });
    connect(paid, &QPushButton::clicked, this, [this] { payInFull(); });
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    auto *nav = keys::installDialogKeys(this, nullptr, ok, back);
    nav->pressOn(m_zhifu, ok);

    if (const sales::CounterSlip *s = slip()) {
        m_bcjf->setText(s->slipPoints().toPlain());
        m_zjf->setText(s->pointsAfterSlip().toPlain());
        m_yse->setText(s->totalAmount().toFixed(1));
    }
    m_zhifu->setText(QStringLiteral("0"));
    m_zhifu->selectAll();
    resize(460, 360);
}

void TFzhaoling1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    const QString dy = shop("dy");
    for (QRadioButton *r : {m_receipt, m_slip, m_none})
        if (r->accessibleName() == dy) r->setChecked(true);
    m_zhifu->setFocus();
    m_zhifu->selectAll();
}

void TFzhaoling1::recompute()
{
    // A payment beyond the range shows no change; confirming then refuses it.
    const auto change = numbers::inRange(m_zhifu)
                            ? Decimal::checkedSub(Decimal::parseOr(m_zhifu->text()), Decimal::parseOr(m_yse->text()))
                            : std::nullopt;
    m_zhaoling->setText(change ? change->toPlain() : QString());
}

QRadioButton *TFzhaoling1::printingChoice(const char *caption, int key)
{
    const QString text = QString::fromUtf8(caption);
    auto *r = new QRadioButton(text + QStringLiteral("(&%1)").arg(key), this);
    r->setObjectName(QStringLiteral("RadioButton%1").arg(key));
    r->setAccessibleName(text);
    r->installEventFilter(this);
    return r;
}

bool TFzhaoling1::eventFilter(QObject *obj, QEvent *e)
{
    // A button's key acts at once (not after a pressed look), and the keys stay with the payment.
    if (e->type() != QEvent::Shortcut) return QDialog::eventFilter(obj, e);
    if (obj == m_paid) payInFull();
    else if (auto *r = qobject_cast<QRadioButton *>(obj)) r->setChecked(true);
    else return false;
    m_zhifu->setFocus(Qt::ShortcutFocusReason);
    return true;
}

void TFzhaoling1::payInFull()
{
    // A refund (a negative amount due) is paid out in full: the customer pays nothing and the
    // change is the refund.
    const Decimal due = Decimal::parseOr(m_yse->text());
    m_zhifu->setText(due < Decimal() ? QStringLiteral("0") : m_yse->text());
    recompute();
    m_zhifu->setFocus(Qt::OtherFocusReason);
}

receipt::Data TFzhaoling1::receiptData() const
{
    receipt::Data r;
    r.header = shop("mcdy");
    r.time = QDateTime::currentDateTime();
    r.due = Decimal::parseOr(m_yse->text());
    r.paid = Decimal::parseOr(m_zhifu->text());
    r.change = Decimal::parseOr(m_zhaoling->text());
    r.slipPoints = Decimal::parseOr(m_bcjf->text());
    r.totalPoints = Decimal::parseOr(m_zjf->text());
    r.footer1 = shop("dybz3");
    r.footer2 = shop("dybz4");
    const sales::CounterSlip *s = slip();
    if (!s) return r;
    r.number = s->number();
    r.memberCard = s->member().hybm;
    r.memberName = s->member().hymc;
    r.withPoints = s->member().dj != saleline::noCardLevel();
    for (const sales::CounterSlip::LineView &l : s->lines()) r.items << receipt::Item{l.ppgg, l.sl, l.jg, l.je};
    return r;
}

bool TFzhaoling1::confirm()
{
    // A payment is never read as something else: beyond the range it is refused, not taken as 0.
    if (!numbers::checkRange({m_zhifu})) return false;
    numbers::roundBox(m_zhifu);
    const Decimal due = Decimal::parseOr(m_yse->text()), paid = Decimal::parseOr(m_zhifu->text());
    if (due > paid
        && msg::yesNo(this, QStringLiteral("顾客支付＜应收金额，是否重新支付？\n\n　　［是］：重新填写支付\n\n　　［否］：计入顾客欠款"))) {
        m_zhifu->setFocus();
        m_zhifu->selectAll();
        return false;
    }
    if (!m_counter || !m_counter->datasetsOpen()) {
        reject();
        return false;
    }
    // The sale is saved and posted first, in one transaction; the receipt follows the commit,
    // so that a failed save never leaves the customer a receipt for an unrecorded sale. The
    // receipt is taken from the slip before the counter moves on to the next one.
    const bool printing = m_receipt->isChecked();
    const receipt::Data data = printing ? receiptData() : receipt::Data{};
    sales::CheckoutResult posted;
    if (!guarded([&] { posted = slip()->checkout(paid, QDate::currentDate()); })) return false;
    if (posted.refused() && posted.stale) {
        msg::warning(this, posted.refusal);
        reject();
        m_counter->slipStale(posted.refusal);
        return false;
    }
    if (posted.refused()) {
        msg::warning(this, posted.refusal);
        m_zhifu->setFocus();
        m_zhifu->selectAll();
        return false;
    }
    if (printing) printReceipt(data, paid);
    m_counter->slipCheckedOut();
    accept();
    return true;
}

bool TFzhaoling1::printReceipt(const receipt::Data &data, Decimal paid)
{
    receiptprinter::Settings printer;
    guarded([&] { printer = receiptprinter::fromShop(DM1->ADOC1); });
    // The drawer opens when money is taken.
    const receipt::Commands commands{printer.cut, printer.drawer && paid > Decimal()};
    const QByteArray bytes = receipt::printerBytes(receipt::bytes(data, printer.columns), commands);
    for (;;) {
        QString error;
        if (receiptprinter::send(receiptprinter::devicePath(printer.device), bytes, &error)) return true;
        // The sale stays saved whatever the printer does: only the printing is tried again.
        // The question before the printer's own detail, which may be long.
        const DbError::Parts p = DbError::splitDetail(error);
        if (!msg::yesNo(this, QStringLiteral("小票打印失败：") + p.words + QStringLiteral("\n\n本单已结帐保存。是否重新打印小票？")
                                  + (p.detail.isEmpty() ? QString() : u'\n' + DbError::detailMarker() + p.detail)))
            return false;
    }
}
