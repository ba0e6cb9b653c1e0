/*
 * Builds the code-list dialog: a button row above a grid whose first column is the configured
 * field, followed by any further columns. Enter, double-click and the buttons are wired to choose,
 * addNew, removeCurrent and reject. The dataset is filled only on the first show, with every row
 * of its table; later shows just refocus the grid. The mode is kept in m_mode, so it works without
 * the hidden label. removeCurrent checks that there is a current row, asks refuseDelete, puts
 * deleteNote before the question, confirms, then removes the row under guarded.
 */
#include "codelist.h"
#include "dataset.h"
#include "gridbehaviour.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "querydialog.h"
#include "selection.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

CodeList::CodeList(CodeListConfig config, QWidget *parent) : QDialog(parent), m_cfg(std::move(config)), m_caller(parent)
{
    setWindowTitle(m_cfg.title);
    auto *outer = new QVBoxLayout(this);
    auto *panel = new QHBoxLayout;
    auto button = [this, panel](const char *text, const char *name) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        // Without auto-default, a focused button does not become the dialog's default button for
        // Return.
        b->setAutoDefault(false);
        panel->addWidget(b);
        return b;
    };
    QPushButton *xuan = button("选择", "xuan");
    QPushButton *xin = button("新增", "xin");
    QPushButton *chu = button("删除", "chu");
    QPushButton *guan = button("关闭", "guan");
    panel->addStretch();
    outer->addLayout(panel);
    // Without hasMode there is no label; setMode checks m_xzbj for null, and mode() reads m_mode
    // instead.
    if (m_cfg.hasMode) {
        m_xzbj = new QLabel(this);
        m_xzbj->setObjectName(QStringLiteral("xzbj"));
        m_xzbj->hide();
    }
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    GridColumn col;
    col.field = m_cfg.field;
    col.title = m_cfg.columnTitle;
    col.width = m_cfg.columnWidth;
    // The name column is always grid column 0, followed by moreColumns in their order.
    m_model = bindGrid(m_grid, m_cfg.dataset, QList<GridColumn>{col} + m_cfg.moreColumns);
    grid::standardLook(m_grid);
    if (m_cfg.titleSort) grid::enableTitleSort(m_grid, m_model);
    grid::onEnter(m_grid, [this] { choose(); });
    outer->addWidget(m_grid, 1);
    connect(m_grid, &QTableView::doubleClicked, this, [this] { choose(); });
    connect(xuan, &QPushButton::clicked, this, [this] { choose(); });
    connect(xin, &QPushButton::clicked, this, [this] { addNew(); });
    connect(chu, &QPushButton::clicked, this, [this] { removeCurrent(); });
    connect(guan, &QPushButton::clicked, this, &QDialog::reject);
    // No search box and no query button here, so only the close button is handed to the dialog
    // keys.
    keys::installDialogKeys(this, nullptr, nullptr, guan);
    setFixedSize(m_cfg.size);
}

void CodeList::setMode(const QString &mode, QWidget *caller)
{
    m_mode = mode;
    if (m_xzbj) m_xzbj->setText(mode);
    if (caller) m_caller = caller;
}

void CodeList::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // m_filled is set before refill, so a query that fails is not tried again on a later show.
    if (!m_filled) {
        m_filled = true;
        refill();
    }
    m_grid->setFocus(Qt::OtherFocusReason);
}

void CodeList::refill()
{
    // An empty Filter selects every row of the table; guarded's success flag is discarded.
    guarded([&] { requery(*m_cfg.dataset, QStringLiteral("SELECT * FROM ") + m_cfg.dataset->table(), Filter()); });
}

bool CodeList::choose()
{
    return selection::chooseCurrent(this, m_cfg.thing, selectionClass(), m_mode, m_caller, *m_cfg.dataset, m_chosen);
}

void CodeList::addNew() { selection::runAddDialog(m_cfg.makeAdd, this); }

bool CodeList::removeCurrent()
{
    Dataset *ds = m_cfg.dataset;
    // A closed dataset, an empty one, or no current record (recNo below 0) all end in the same
    // "没有…可删除！" warning.
    if (!ds->isOpen() || ds->isEmpty() || ds->recNo() < 0) {
        msg::warning(this, QStringLiteral("没有") + m_cfg.thing + QStringLiteral("可删除！"));
        return false;
    }
    if (m_cfg.refuseDelete) {
        const QString why = m_cfg.refuseDelete(*ds);
        // An empty reason from refuseDelete lets the delete go on.
        if (!why.isEmpty()) {
            msg::warning(this, why);
            return false;
        }
    }
    QString question = QStringLiteral("确定要删除此") + m_cfg.thing + QStringLiteral("么？");
    if (m_cfg.deleteNote) {
        QString note;
        // A deleteNote that throws stops the delete before any question is asked. A note
        // "有3种商品使用此类别" with thing "类别" gives "有3种商品使用此类别，确定要删除此类别么？".
        if (!guarded([&] { note = m_cfg.deleteNote(*ds); })) return false;
        if (!note.isEmpty()) question = note + QStringLiteral("，") + question;
    }
    if (!msg::confirm(this, question)) return false;
    // The result is whether the removal itself got through guarded.
    return guarded([&] { ds->remove(); });
}
