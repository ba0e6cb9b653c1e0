/*
 * Builds an add-or-change form from FieldSpecs and writes it into a shared dataset; m_boxes and
 * m_cells hold, at the same index as m_cfg.fields, each field's box and the layout cell around it,
 * and field lookups rely on that index. startAdd and startChange set the mode and the box texts;
 * startChange also records the loaded texts in m_loaded, which boxChanged compares against, so
 * only edited boxes are written. save rounds and range-checks changed number boxes, checks
 * required boxes and checkExtra, tests for duplicates, then sets fields, audit mark, post and
 * posting inside one transaction. After adding, the dialog stays open with cleared boxes; a change
 * accepts it, and a stale row closes it with rowStale.
 */
#include "recorddialog.h"
#include "auditmark.h"
#include "connection.h"
#include "dataset.h"
#include "decimal.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "numberbox.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

RecordDialog::RecordDialog(RecordConfig config, QWidget *parent) : QDialog(parent), m_cfg(std::move(config))
{
    // With no fields, uniqueFields stays empty.
    if (m_cfg.uniqueFields.isEmpty() && !m_cfg.fields.isEmpty()) m_cfg.uniqueFields << m_cfg.fields.first().field;
    build();
}

void RecordDialog::build()
{
    auto *outer = new QVBoxLayout(this);
    m_st1 = new QLabel(QStringLiteral("新增"), this);
    m_st1->setObjectName(QStringLiteral("ST1"));
    m_st1->hide();
    if (!m_cfg.note.isEmpty()) {
        auto *note = new QLabel(m_cfg.note, this);
        note->setObjectName(QStringLiteral("Label0"));
        note->setAlignment(Qt::AlignRight);
        note->setStyleSheet(QStringLiteral("color: red"));
        outer->addWidget(note);
    }
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    const int perRow = std::max(1, m_cfg.columns);
    for (int i = 0; i < m_cfg.fields.size(); ++i) {
        const FieldSpec &f = m_cfg.fields[i];
        QWidget *w = nullptr;
        if (f.kind == BoxKind::Choice) {
            auto *cb = new QComboBox(this);
            // NoInsert keeps typed text as edit text only; the list of choices never grows.
            cb->setEditable(true);
            cb->setInsertPolicy(QComboBox::NoInsert);
            cb->addItems(f.choices);
            cb->setEditText(f.initial);
            w = cb;
        } else {
            auto *e = new QLineEdit(this);
            switch (f.kind) {
            case BoxKind::Number: numbers::makeDecimalBox(e); numbers::zeroWhenEmptied(e); break;
            case BoxKind::SignedNumber: numbers::makeDecimalBox(e, numbers::Sign::Signed); numbers::zeroWhenEmptied(e); break;
            case BoxKind::Digits: numbers::makeDigitBox(e); break;
            case BoxKind::IdNumber:
                // Eighteen characters at most, the last a check character that may be X.
                e->setMaxLength(18);
                // The validator matches the whole text: "1234X" passes, "12X3" is refused, and the
                // length cap above limits it to eighteen characters.
                e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*[0-9Xx]?")), e));
                break;
            case BoxKind::ReadOnly: e->setReadOnly(true); break;
            default: break;
            }
            e->setText(f.initial);
            w = e;
        }
        w->setObjectName(f.box);
        w->setMinimumWidth(150);
        // Required boxes get a full-width asterisk in front of their caption.
        auto *label = new QLabel((f.required ? QStringLiteral("＊") : QString()) + f.label, this);
        label->setBuddy(w);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // With columns 2, field 3 goes to row 1, label in column 2 and box in column 3.
        const int row = i / perRow, col = (i % perRow) * 2;
        grid->addWidget(label, row, col);
        // Each box sits in its own cell, so addButtonBeside and addTextBeside can append widgets
        // to its right; m_cells stays parallel to m_boxes.
        auto *cell = new QHBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(w, 1);
        grid->addLayout(cell, row, col + 1);
        m_boxes << w;
        m_cells << cell;
    }
    outer->addLayout(grid);
    outer->addStretch();
    const keys::SaveRow row = keys::addSaveRow(this, outer, QStringLiteral("关闭"));
    m_save = row.save;
    m_close = row.close;
    for (int i = 1; i < m_boxes.size(); ++i) setTabOrder(m_boxes[i - 1], m_boxes[i]);
    if (!m_boxes.isEmpty()) {
        setTabOrder(m_boxes.last(), m_save);
        setTabOrder(m_save, m_close);
    }
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    // With no fields the navigator gets nullptr as its last box.
    m_nav = keys::installDialogKeys(this, m_boxes.isEmpty() ? nullptr : m_boxes.last(), m_save, m_close);
    // A default-constructed QSize is invalid, so the size is fixed only when the screen set one.
    if (m_cfg.fixedSize.isValid()) setFixedSize(m_cfg.fixedSize);
    setWindowTitle(QStringLiteral("新增") + m_cfg.titleThing);
}

QToolButton *RecordDialog::addButtonBeside(const QString &field, const QString &hint, std::function<void()> fn)
{
    QWidget *w = box(field);
    if (!w) return nullptr;
    auto *b = new QToolButton(this);
    b->setText(QStringLiteral("…"));
    b->setToolTip(hint);
    // NoFocus keeps the button out of the tab chain that runs from box to box.
    b->setFocusPolicy(Qt::NoFocus);
    // Because box returned w from m_boxes, its index there is also its cell's index.
    m_cells[m_boxes.indexOf(w)]->addWidget(b);
    connect(b, &QToolButton::clicked, this, [fn = std::move(fn)] { fn(); });
    return b;
}

QLabel *RecordDialog::addTextBeside(const QString &field, const QString &text)
{
    QWidget *w = box(field);
    if (!w) return nullptr;
    auto *l = new QLabel(text, this);
    m_cells[m_boxes.indexOf(w)]->addWidget(l);
    return l;
}

// Boxes are searched by object name first, then any child widget of the dialog, such as one added
// beside a box.
QWidget *RecordDialog::boxByName(const QString &name) const
{
    for (QWidget *w : m_boxes)
        if (w->objectName() == name) return w;
    return findChild<QWidget *>(name);
}

QWidget *RecordDialog::box(const QString &field) const
{
    // Column names match case-insensitively, and the first match wins; an unknown field gives
    // nullptr.
    for (int i = 0; i < m_cfg.fields.size(); ++i)
        if (m_cfg.fields[i].field.compare(field, Qt::CaseInsensitive) == 0) return m_boxes[i];
    return nullptr;
}

QLineEdit *RecordDialog::edit(const QString &field) const { return qobject_cast<QLineEdit *>(box(field)); }
QComboBox *RecordDialog::combo(const QString &field) const { return qobject_cast<QComboBox *>(box(field)); }

QString RecordDialog::boxText(const QString &field) const
{
    QWidget *w = box(field);
    if (auto *e = qobject_cast<QLineEdit *>(w)) return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w)) return c->currentText();
    // Unknown fields give an empty string.
    return {};
}

void RecordDialog::setBoxText(const QString &field, const QString &text)
{
    QWidget *w = box(field);
    if (auto *e = qobject_cast<QLineEdit *>(w)) e->setText(text);
    else if (auto *c = qobject_cast<QComboBox *>(w)) c->setEditText(text);
}

void RecordDialog::resetBoxes(bool afterAdd)
{
    for (int i = 0; i < m_cfg.fields.size(); ++i) {
        const FieldSpec &f = m_cfg.fields[i];
        // After a save in "新增", fields marked keepAfterAdd keep what was typed.
        if (afterAdd && f.keepAfterAdd) continue;
        setBoxText(f.field, f.initial);
    }
}

void RecordDialog::startAdd()
{
    m_mode = Mode::Add;
    m_loaded.clear();
    m_st1->setText(QStringLiteral("新增"));
    setWindowTitle(QStringLiteral("新增") + m_cfg.titleThing);
    resetBoxes(false);
}

void RecordDialog::startChange()
{
    m_mode = Mode::Change;
    m_st1->setText(QStringLiteral("修改"));
    setWindowTitle(QStringLiteral("修改") + m_cfg.titleThing);
    Dataset *ds = m_cfg.dataset;
    guarded([&] {
        // Columns the dataset lacks keep whatever their boxes held before.
        for (const FieldSpec &f : std::as_const(m_cfg.fields))
            if (ds->hasField(f.field)) setBoxText(f.field, ds->text(f.field));
    });
    m_loaded.clear();
    // m_loaded is taken from the boxes after filling, so boxChanged compares box text with box
    // text, combos included.
    for (const FieldSpec &f : std::as_const(m_cfg.fields)) m_loaded << boxText(f.field);
}

bool RecordDialog::boxChanged(const QString &field) const
{
    if (m_mode == Mode::Add) return true;
    for (int i = 0; i < m_cfg.fields.size(); ++i)
        if (m_cfg.fields[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i >= m_loaded.size() || boxText(field).trimmed() != m_loaded[i].trimmed();
    return true;
}

void RecordDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_boxes.isEmpty()) focusBox(m_boxes.first());
}

void RecordDialog::focusBox(QWidget *w)
{
    if (!w) return;
    w->setFocus(Qt::OtherFocusReason);
    // Selecting all lets the first keystroke replace the shown text.
    if (auto *le = qobject_cast<QLineEdit *>(w)) le->selectAll();
}

void RecordDialog::clearAfterAdd()
{
    resetBoxes(true);
    QWidget *f = m_cfg.focusAfterAdd.isEmpty() ? (m_boxes.isEmpty() ? nullptr : m_boxes.first())
                                                : boxByName(m_cfg.focusAfterAdd);
    focusBox(f);
}

bool RecordDialog::isDuplicate(bool changing)
{
    QStringList conds;
    Bindings values;
    for (const QString &field : std::as_const(m_cfg.uniqueFields)) {
        conds << field + QStringLiteral("=?");
        // Values are trimmed like the stored texts and bound by position, one per "=?".
        values.push_back({{}, boxText(field).trimmed()});
    }
    // A change may keep its own key: only other rows count.
    if (changing) {
        conds << QStringLiteral("id<>?");
        // Example: uniqueFields [name] while changing gives "select name from T where name=? and
        // id<>?" bound to the trimmed name and the current row's id.
        values.push_back({{}, m_cfg.dataset->integer(QStringLiteral("id"))});
    }
    const QString sql = QStringLiteral("select ") + m_cfg.uniqueFields.join(u',') + QStringLiteral(" from ")
        + m_cfg.dataset->table() + QStringLiteral(" where ") + conds.join(QStringLiteral(" and "));
    return m_cfg.dataset->connection().exists(sql, values);
}

void RecordDialog::writeFields(Dataset &ds)
{
    for (const FieldSpec &f : std::as_const(m_cfg.fields)) {
        if (!boxChanged(f.field)) continue; // "修改" leaves what the operator did not touch as stored
        QString t = boxText(f.field).trimmed();
        // A lower-case x check character is stored as X.
        if (f.kind == BoxKind::IdNumber) t = t.toUpper();
        if (f.kind == BoxKind::Number || f.kind == BoxKind::SignedNumber) {
            if (t.isEmpty()) {
                // An empty number box is written as a default-constructed Decimal.
                ds.setValue(f.field, QVariant::fromValue(Decimal()));
                continue;
            }
            const auto d = Decimal::parse(t);
            // This throw happens inside save's transaction, so the catch there cancels the row
            // before passing it on.
            if (!d) throw DbError(u"“" + t + QStringLiteral("”不是有效的数值"));
            ds.setValue(f.field, QVariant::fromValue(*d));
        } else {
            ds.setValue(f.field, t);
        }
    }
    // writeExtra runs last, with the dataset still in edit or insert state, before post.
    writeExtra(ds);
}

bool RecordDialog::save()
{
    // Decimals beyond what is kept are rounded in the box first, so the operator sees what is
    // stored; a number the operator did not change is left as stored.
    for (const FieldSpec &f : std::as_const(m_cfg.fields))
        if ((f.kind == BoxKind::Number || f.kind == BoxKind::SignedNumber) && f.decimals >= 0 && boxChanged(f.field))
            if (auto *e = edit(f.field)) numbers::roundBox(e, f.decimals);
    // A figure beyond what may be typed is refused before anything is written.
    for (const FieldSpec &f : std::as_const(m_cfg.fields))
        if ((f.kind == BoxKind::Number || f.kind == BoxKind::SignedNumber) && boxChanged(f.field))
            if (auto *e = edit(f.field); e && !numbers::checkRange({e})) return false;
    for (int i = 0; i < m_cfg.fields.size(); ++i) {
        const FieldSpec &f = m_cfg.fields[i];
        if (!f.required || !boxText(f.field).trimmed().isEmpty()) continue;
        // Only the first empty required box, in field order, is reported, and it takes the focus.
        msg::info(this, f.requiredText.isEmpty() ? f.label + QStringLiteral("不可为空！") : f.requiredText);
        focusBox(m_boxes[i]);
        return false;
    }
    if (!checkExtra()) return false;
    Dataset *ds = m_cfg.dataset;
    const bool adding = m_mode == Mode::Add;
    bool keyChanged = false;
    if (!adding && m_cfg.refuseDuplicatesOnChange)
        for (const QString &f : std::as_const(m_cfg.uniqueFields)) keyChanged = keyChanged || boxChanged(f);
    if (m_cfg.refuseDuplicates && (adding || keyChanged)) {
        bool dup = false;
        // A failed duplicate query stops the save without writing anything.
        if (!guarded([&] { dup = isDuplicate(!adding); })) return false;
        if (dup) {
            msg::warning(this, m_cfg.thing + QStringLiteral("不可重复！"));
            // value(0) yields nullptr when there are no boxes, which focusBox ignores.
            focusBox(m_cfg.duplicateFocus.isEmpty() ? m_boxes.value(0) : boxByName(m_cfg.duplicateFocus));
            return false;
        }
    }
    // The row and its posting are one transaction. A change is made only on the row as the list
    // read it: when another window changed or deleted it meanwhile, nothing is written (the
    // posting neither), the list is queried again and the dialog closes.
    bool stored = false, stale = false;
    const bool written = guarded([&] {
        try {
            Connection::Transaction t(ds->connection());
            if (adding) {
                // A closed dataset is opened before a new row is appended to it.
                if (!ds->isOpen()) ds->open();
                ds->append();
            } else {
                ds->edit();
            }
            writeFields(*ds);
            if (!m_cfg.auditField.isEmpty()) ds->setValue(m_cfg.auditField, auditmark::audited());
            ds->post();
            // stored becomes true only after post, so the reopen in the catch runs only when
            // posting or commit failed after the row was posted.
            stored = true;
            if (m_cfg.posting) m_cfg.posting(ds->connection(), *ds, adding);
            t.commit();
        } catch (...) {
            // The pending insert or edit is dropped and t is left uncommitted.
            ds->cancel();
            // The list showed a row the file no longer holds: show the file again.
            if (stored) ds->open();
            throw;
        }
    }, &stale);
    // Only a change reacts to a stale row; when adding, the result falls through to the written
    // check.
    if (stale && !adding) {
        Q_EMIT rowStale();
        reject();
        return false;
    }
    if (adding) {
        if (!written) return false; // the boxes keep what was typed
        Q_EMIT saved();
        // saved is emitted before the boxes are cleared, so listeners can still read what was
        // typed.
        clearAfterAdd();
        return true;
    }
    if (!written) return false;
    Q_EMIT saved();
    // A successful change closes the dialog with accept.
    accept();
    return true;
}
