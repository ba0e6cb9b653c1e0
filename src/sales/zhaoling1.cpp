#include "zhaoling1.h"
#include "dberror.h"
#include "dm1.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "numberbox.h"
#include "saleline.h"
#include "counterslip.h"
#include "receiptout.h"
#include "tjxsd1.h"
#include "pinyin.h"
#include <QButtonGroup>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
QString shop(const char *field)
{
    Dataset *d = DM1 ? DM1->danwei() : nullptr;
    if (!d || !d->isOpen() || d->isEmpty()) return {};
    const int c = d->fieldIndex(QLatin1String(field));
    return c < 0 ? QString() : d->textAt(0, c);
}

bool isCash(const QString &type) { return type.compare(sales::cashTender(), Qt::CaseInsensitive) == 0; }

// The key of a tender type's button: the first of its initials' letters still free (现金 X,
// 微信 W, 支付宝 Z, 银行卡 Y), else any free letter; none when every letter is taken.
QChar tenderKey(const QString &type, QString &taken)
{
    QString candidates = pinyin::initials(type).section(u' ', 0, 0).toUpper() + type.toUpper();
    for (char c = 'A'; c <= 'Z'; ++c) candidates += QLatin1Char(c);
    for (const QChar c : std::as_const(candidates))
        if (c >= u'A' && c <= u'Z' && !taken.contains(c)) {
            taken += c;
            return c;
        }
    return {};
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

    // How the customer pays: a button per tender type, the lines paid so far. The types' keys
    // leave A (付清) and D (删除支付) and the digits of the printing free.
    QStringList types;
    guarded([&] { types = sales::tenderTypes(DM1->ADOC1); });
    if (!types.contains(sales::cashTender(), Qt::CaseInsensitive)) types.prepend(sales::cashTender());
    auto *typeRow = new QHBoxLayout;
    auto *typeLabel = new QLabel(QStringLiteral("支付方式"), this);
    typeRow->addWidget(typeLabel);
    auto *group = new QButtonGroup(this);
    QString taken = QStringLiteral("AD");
    int n = 0;
    for (const QString &type : std::as_const(types)) {
        const QChar key = tenderKey(type, taken);
        auto *b = new QPushButton(key.isNull() ? type : type + QStringLiteral("(&") + key + u')', this);
        b->setObjectName(QStringLiteral("zffs%1").arg(++n));
        b->setAccessibleName(type);
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->installEventFilter(this);
        group->addButton(b);
        typeRow->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, type] { chooseTender(type); });
        m_types << b;
    }
    typeRow->addStretch();
    outer->addLayout(typeRow);
    auto *lineRow = new QHBoxLayout;
    m_lines = new QTableWidget(0, 2, this);
    m_lines->setObjectName(QStringLiteral("xszf"));
    m_lines->setAccessibleName(QStringLiteral("支付明细"));
    m_lines->setHorizontalHeaderLabels({QStringLiteral("支付方式"), QStringLiteral("金额")});
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lines->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lines->setFocusPolicy(Qt::ClickFocus);
    m_lines->verticalHeader()->hide();
    m_lines->horizontalHeader()->setStretchLastSection(true);
    m_lines->setFixedHeight(96);
    lineRow->addWidget(m_lines, 1);
    m_remove = new QPushButton(QStringLiteral("删除支付(&D)"), this);
    m_remove->setObjectName(QStringLiteral("BitBtn5"));
    m_remove->setAccessibleName(QStringLiteral("删除支付"));
    m_remove->setAutoDefault(false);
    m_remove->setFocusPolicy(Qt::NoFocus); // by its key or the mouse; Tab stays with the payment
    m_remove->installEventFilter(this);
    connect(m_remove, &QPushButton::clicked, this, [this] { removeTender(); });
    lineRow->addWidget(m_remove, 0, Qt::AlignTop);
    outer->addLayout(lineRow);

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
    m_type = sales::cashTender();
    for (QPushButton *b : std::as_const(m_types)) b->setChecked(isCash(b->accessibleName()));
    showTenders();
    resize(520, 500);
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
    // A payment beyond the range shows no change; confirming then refuses it. The change is what
    // the tender lines and the box pay beyond the amount due (negative: still to pay).
    std::optional<Decimal> paid = numbers::inRange(m_zhifu) ? std::optional(Decimal::parseOr(m_zhifu->text())) : std::nullopt;
    for (const sales::Tender &t : m_tenders)
        if (paid) paid = Decimal::checkedAdd(*paid, t.amount);
    const auto change = paid ? Decimal::checkedSub(*paid, Decimal::parseOr(m_yse->text())) : std::nullopt;
    m_zhaoling->setText(change ? change->toPlain() : QString());
}

void TFzhaoling1::showTenders()
{
    m_lines->setRowCount(int(m_tenders.size()));
    for (int i = 0; i < int(m_tenders.size()); ++i) {
        m_lines->setItem(i, 0, new QTableWidgetItem(m_tenders[size_t(i)].type));
        auto *amount = new QTableWidgetItem(m_tenders[size_t(i)].amount.toFixed(2));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_lines->setItem(i, 1, amount);
    }
    m_remove->setEnabled(!m_tenders.empty());
    recompute();
}

sales::Tenders TFzhaoling1::tenders() const
{
    sales::Tenders all = m_tenders;
    const Decimal box = Decimal::parseOr(m_zhifu->text());
    if (!box.isZero()) all.push_back({m_type, box});
    return all;
}

bool TFzhaoling1::keepBoxAmount()
{
    if (!numbers::checkRange({m_zhifu})) return false;
    numbers::roundBox(m_zhifu);
    const Decimal box = Decimal::parseOr(m_zhifu->text());
    if (box.isZero()) return true;
    const sales::Payment p = sales::settle(Decimal::parseOr(m_yse->text()), tenders());
    if (p.refused()) {
        msg::warning(this, p.refusal);
        m_zhifu->setFocus();
        m_zhifu->selectAll();
        return false;
    }
    // One line per type: a second amount of the same type adds to it.
    auto same = std::find_if(m_tenders.begin(), m_tenders.end(), [&](const sales::Tender &t) { return t.type == m_type; });
    if (same != m_tenders.end()) same->amount = same->amount + box;
    else m_tenders.push_back({m_type, box});
    m_zhifu->setText(QStringLiteral("0"));
    showTenders();
    return true;
}

bool TFzhaoling1::chooseTender(const QString &type)
{
    if (type != m_type && !keepBoxAmount()) {
        for (QPushButton *b : std::as_const(m_types)) b->setChecked(b->accessibleName() == m_type);
        return false;
    }
    m_type = type;
    for (QPushButton *b : std::as_const(m_types)) b->setChecked(b->accessibleName() == type);
    m_zhifu->setFocus(Qt::ShortcutFocusReason);
    m_zhifu->selectAll();
    return true;
}

void TFzhaoling1::removeTender()
{
    if (m_tenders.empty()) return;
    const int row = m_lines->currentRow();
    m_tenders.erase(m_tenders.begin() + (row >= 0 && row < int(m_tenders.size()) ? row : int(m_tenders.size()) - 1));
    showTenders();
    m_zhifu->setFocus(Qt::OtherFocusReason);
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
    else if (obj == m_remove) removeTender();
    else if (auto *r = qobject_cast<QRadioButton *>(obj)) r->setChecked(true);
    else if (auto *b = qobject_cast<QPushButton *>(obj); b && m_types.contains(b)) return chooseTender(b->accessibleName()), true;
    else return false;
    m_zhifu->setFocus(Qt::ShortcutFocusReason);
    return true;
}

void TFzhaoling1::payInFull()
{
    // A refund (a negative amount due) is paid out in full: the customer pays nothing and the
    // change is the refund.
    const Decimal due = Decimal::parseOr(m_yse->text());
    if (m_tenders.empty()) {
        m_zhifu->setText(due < Decimal() ? QStringLiteral("0") : m_yse->text());
    } else {
        Decimal kept;
        for (const sales::Tender &t : m_tenders) kept += t.amount;
        m_zhifu->setText(due > kept ? (due - kept).toPlain() : QStringLiteral("0"));
    }
    recompute();
    m_zhifu->setFocus(Qt::OtherFocusReason);
}

receipt::Data TFzhaoling1::receiptData() const
{
    receipt::Data r;
    r.header = shop("mcdy");
    r.time = QDateTime::currentDateTime();
    r.due = Decimal::parseOr(m_yse->text());
    const sales::Payment p = sales::settle(r.due, tenders());
    r.paid = p.paid;
    r.change = Decimal::parseOr(m_zhaoling->text());
    // A sale paid in cash alone prints as it always did; otherwise each tender on its line.
    if (!p.refused() && !(p.lines.size() <= 1 && p.nonCash.isZero()))
        for (const sales::Tender &t : p.lines) r.tenders << receipt::Tender{t.type, t.amount};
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
    const Decimal due = Decimal::parseOr(m_yse->text());
    const sales::Tenders paidBy = tenders();
    const sales::Payment payment = sales::settle(due, paidBy);
    if (payment.refused()) {
        msg::warning(this, payment.refusal);
        m_zhifu->setFocus();
        m_zhifu->selectAll();
        return false;
    }
    const Decimal paid = payment.paid;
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
    if (!guarded([&] { posted = slip()->checkout(paidBy, QDate::currentDate()); })) return false;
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
    if (printing) printReceipt(data, !posted.cash.isZero() || !posted.change.isZero());
    m_counter->slipCheckedOut();
    accept();
    return true;
}

bool TFzhaoling1::printReceipt(const receipt::Data &data, bool cashMoved)
{
    // The drawer opens when cash is taken or given back, never for a sale paid by code or card.
    // The sale stays saved whatever the printer does: only the printing is tried again.
    return receiptout::print(
        this, [&](int columns) { return receipt::bytes(data, columns); }, cashMoved, QStringLiteral("小票打印失败："),
        QStringLiteral("本单已结帐保存。是否重新打印小票？"));
}
