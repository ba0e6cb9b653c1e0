/*
 * Builds search boxes from a list of Condition descriptions, lays them out in a grid and turns
 * what was typed into a Filter; QueryDialog wraps those boxes with 查询 and 关闭 buttons and
 * re-queries its dataset through requery. ConditionBoxes keeps m_conds and m_boxes parallel by
 * index: the constructor makes one Boxes per condition, and place, clear and filter walk both
 * lists together. requery rebuilds the dataset's SQL as select line, filter lines and ordering,
 * reads the rows inside a waiting job, then finishes the open between suspend and resume. Each
 * time the dialog is shown, its boxes are cleared and the first text or choice box takes the
 * focus.
 */
#include "querydialog.h"
#include "dataset.h"
#include "guard.h"
#include "keys.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include "busycursor.h"
#include "jobrunner.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

void requery(Dataset &ds, const QString &select, const Filter &filter, const QString &orderBy)
{
    BusyCursor busy;
    // Clearing first keeps the previous query's filter lines from piling up; the lines then go in
    // as select, filter, ordering.
    ds.clearSql();
    ds.addSql(select);
    filter.addTo(ds);
    if (!orderBy.isEmpty()) ds.addSql(orderBy);
    // The rows are read off the window's thread; the list shows what it showed until they are in.
    std::unique_ptr<Dataset::Fetch> fetch;
    bool whole = false;
    try {
        fetch = ds.prepareOpen();
        // The lambda captures fetch by reference, so the rows read inside the job land in the
        // Fetch that finishOpen takes below; whole is the job's own result.
        whole = JobRunner::forWaiting(QStringLiteral("正在查询……")).run([&](job::Progress &p) { return Dataset::readRows(*fetch, &p); });
    } catch (...) {
        // Any failure while preparing or reading closes the dataset before the error goes on to
        // the caller, where runQuery's guarded receives it.
        ds.close();
        throw;
    }
    // Cancelled: an open list stays as it was, a closed one opens empty.
    if (!whole && ds.isOpen()) return;
    // resume runs on both the normal and the throwing path, so the dataset never stays suspended
    // after finishOpen fails.
    ds.suspend();
    try {
        ds.finishOpen(std::move(fetch));
    } catch (...) {
        ds.resume();
        throw;
    }
    ds.resume();
}

ConditionBoxes::ConditionBoxes(QWidget *owner, QList<Condition> conditions) : m_owner(owner), m_conds(std::move(conditions))
{
    for (const Condition &c : std::as_const(m_conds)) {
        Boxes b;
        switch (c.kind) {
        case Condition::Kind::Like:
            // Every box is parented to owner, which deletes it; Boxes only holds the raw pointers,
            // and fields a kind does not use stay nullptr.
            b.edit = new QLineEdit(owner);
            b.edit->setObjectName(c.box);
            break;
        case Condition::Kind::Choice:
            b.combo = new QComboBox(owner);
            b.combo->setObjectName(c.box);
            b.combo->addItems(c.choices);
            break;
        case Condition::Kind::DateRange: {
            if (c.hasCheck) {
                b.check = new QCheckBox(c.label, owner);
                b.check->setObjectName(c.box);
            }
            auto makeDate = [owner](const QString &name) {
                auto *d = new QDateEdit(owner);
                d->setObjectName(name);
                d->setCalendarPopup(true);
                d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
                return d;
            };
            // Pickers without names from the condition get these fixed object names.
            b.from = makeDate(c.fromBox.isEmpty() ? QStringLiteral("DateTimePicker1") : c.fromBox);
            b.to = makeDate(c.toBox.isEmpty() ? QStringLiteral("DateTimePicker2") : c.toBox);
            // A from date after the to date moves the to date, and the other way round.
            QDateEdit *from = b.from, *to = b.to;
            // Example: moving from past to sets to to the same day; that setDate fires to's
            // handler, which finds d not before from and stops, so the pair never loops.
            QObject::connect(from, &QDateEdit::dateChanged, owner, [from, to](const QDate &d) {
                if (d > to->date()) to->setDate(d);
                Q_UNUSED(from);
            });
            QObject::connect(to, &QDateEdit::dateChanged, owner, [from, to](const QDate &d) {
                if (d < from->date()) from->setDate(d);
                Q_UNUSED(to);
            });
            break;
        }
        }
        m_boxes << b;
    }
    // Boxes start in the same state that every later show gives them.
    clear();
}

void ConditionBoxes::place(QGridLayout *grid, int perRow, int firstRow)
{
    // perRow below 1 is raised to 1, so the division and modulo below never see zero.
    perRow = std::max(1, perRow);
    for (int i = 0; i < m_conds.size(); ++i) {
        const Condition &c = m_conds[i];
        const Boxes &b = m_boxes[i];
        // Each condition takes two grid columns, label then box; with perRow 2 and firstRow 0, i =
        // 3 lands at row 1, column 2.
        const int row = firstRow + i / perRow, col = (i % perRow) * 2;
        if (c.kind == Condition::Kind::DateRange) {
            auto *line = new QHBoxLayout;
            if (b.check) line->addWidget(b.check);
            else line->addWidget(new QLabel(c.label, m_owner));
            line->addWidget(b.from);
            line->addWidget(new QLabel(QStringLiteral("至"), m_owner));
            line->addWidget(b.to);
            // A date range spans both of its columns with its own horizontal line, and a plain
            // label stands in when it has no check box.
            grid->addLayout(line, row, col, 1, 2);
            continue;
        }
        auto *label = new QLabel(c.label, m_owner);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, col);
        // Like conditions own an edit and Choice conditions a combo, so exactly one of the two is
        // set here.
        grid->addWidget(b.edit ? static_cast<QWidget *>(b.edit) : b.combo, row, col + 1);
    }
    const QList<QWidget *> order = boxes();
    // Tab order follows boxes(), condition by condition.
    for (int i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

// Within a date range the order is check box, from, to; other conditions give their single box.
QList<QWidget *> ConditionBoxes::boxes() const
{
    QList<QWidget *> out;
    for (const Boxes &b : m_boxes) {
        if (b.edit) out << b.edit;
        if (b.combo) out << b.combo;
        if (b.check) out << b.check;
        if (b.from) out << b.from << b.to;
    }
    return out;
}

// Text and choice boxes are preferred over date widgets for the first focus; with only date ranges
// the first of boxes() is used, and nullptr when there are no conditions.
QWidget *ConditionBoxes::firstBox() const
{
    for (const Boxes &b : m_boxes) {
        if (b.edit) return b.edit;
        if (b.combo) return b.combo;
    }
    const auto all = boxes();
    return all.isEmpty() ? nullptr : all.first();
}

QWidget *ConditionBoxes::lastBox() const
{
    const auto all = boxes();
    return all.isEmpty() ? nullptr : all.last();
}

void ConditionBoxes::clear()
{
    for (int i = 0; i < m_conds.size(); ++i) {
        const Boxes &b = m_boxes[i];
        if (b.edit) b.edit->clear();
        if (b.combo) b.combo->setCurrentIndex(0);
        if (b.check) b.check->setChecked(m_conds[i].checked);
        if (b.from) {
            const QDate today = QDate::currentDate();
            // to is set before from, so the from date, one month earlier, is never after it and
            // the coupling handlers leave both as set.
            b.to->setDate(today);
            b.from->setDate(today.addMonths(-1));
        }
    }
}

Filter ConditionBoxes::filter() const
{
    Filter f;
    for (int i = 0; i < m_conds.size(); ++i) {
        const Condition &c = m_conds[i];
        const Boxes &b = m_boxes[i];
        switch (c.kind) {
        case Condition::Kind::Like: {
            // Trimmed by the filter, as the stored texts are.
            const QString t = b.edit->text();
            // Example: "  " with always false adds nothing; with always true the untrimmed text
            // goes to the filter, which trims it.
            if (!c.always && t.trimmed().isEmpty()) break;
            if (c.initials.isEmpty()) f.like(c.field, t);
            else f.likeOrInitials(c.field, c.initials, t);
            break;
        }
        case Condition::Kind::Choice:
            // A Choice without apply adds no line; apply receives both the index and the shown
            // text of the entry.
            if (c.apply) c.apply(f, b.combo->currentIndex(), b.combo->currentText());
            break;
        case Condition::Kind::DateRange:
            // A range without a check box always applies; with one, only while it is checked.
            if (!b.check || b.check->isChecked()) f.dateRange(c.field, b.from->date(), b.to->date());
            break;
        }
    }
    return f;
}

QueryDialog::QueryDialog(QueryConfig config, QWidget *parent)
    : QDialog(parent), m_cfg(std::move(config)), m_boxes(this, m_cfg.conditions)
{
    setWindowTitle(m_cfg.title);
    // The default select is built only when a dataset is given; an explicit select is kept.
    if (m_cfg.select.isEmpty() && m_cfg.dataset) m_cfg.select = QStringLiteral("SELECT * FROM ") + m_cfg.dataset->table();
    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_boxes.place(grid, m_cfg.perRow);
    outer->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_query = new QPushButton(QStringLiteral("查询"), this);
    m_query->setObjectName(m_cfg.queryName);
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_close->setObjectName(m_cfg.closeName);
    buttons->addWidget(m_query);
    buttons->addWidget(m_close);
    outer->addLayout(buttons);
    // The buttons join the tab chain after the last box only when at least one box exists.
    if (QWidget *last = m_boxes.lastBox()) {
        setTabOrder(last, m_query);
        setTabOrder(m_query, m_close);
    }
    connect(m_query, &QPushButton::clicked, this, [this] { runQuery(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    keys::installDialogKeys(this, m_boxes.lastBox(), m_query, m_close);
}

void QueryDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Boxes are reset on every show, so an earlier opening's entries do not carry over.
    m_boxes.clear();
    if (QWidget *w = m_boxes.firstBox()) w->setFocus(Qt::OtherFocusReason);
}

bool QueryDialog::runQuery()
{
    // The filter is built once, outside guarded, so beforeOpen and requery see the same lines.
    const Filter f = m_boxes.filter();
    const bool ok = guarded([&] {
        if (m_cfg.beforeOpen) m_cfg.beforeOpen(f);
        requery(*m_cfg.dataset, m_cfg.select, f, m_cfg.orderBy);
    });
    // On failure the dialog stays open with what was typed and queried is not emitted.
    if (!ok) return false;
    Q_EMIT queried();
    accept();
    return true;
}
