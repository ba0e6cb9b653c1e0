/*
 * Builds the selection dialog. The constructor lays out the search boxes, four buttons and a grid
 * bound to the configured dataset, and wires Enter, double-click and the buttons to choose,
 * runQuery, addNew and reject. runQuery turns the boxes into a Filter and requeries the shared
 * dataset under guarded. showEvent runs the first query, or the pending searchOnShow text instead.
 * choose hands the dataset's current record to selection::chooseCurrent with the mode label and
 * the caller. openChooser creates a registered screen by class name and runs it modally as a
 * Chooser or a CodeList.
 */
#include "chooser.h"
#include "codelist.h"
#include "frame.h"
#include "dataset.h"
#include "gridbehaviour.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "selection.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>
#include <utility>

Chooser::Chooser(ChooserConfig config, QWidget *parent)
    : QDialog(parent), m_cfg(std::move(config)), m_search(this, m_cfg.search), m_caller(parent)
{
    setWindowTitle(m_cfg.title);
    // An empty select falls back to every column of the dataset's table; runQuery passes it to
    // requery together with the filter and orderBy.
    if (m_cfg.select.isEmpty()) m_cfg.select = QStringLiteral("SELECT * FROM ") + m_cfg.dataset->table();
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *grid = new QGridLayout;
    // std::max keeps the count given to place at 1 or more: a config with no conditions passes 1,
    // one with three passes 3.
    m_search.place(grid, std::max<qsizetype>(1, m_cfg.search.size()));
    top->addLayout(grid);
    top->addStretch();
    auto button = [this, top](const char *text, const char *name) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        top->addWidget(b);
        return b;
    };
    m_cha = button("查询", "cha");
    m_xuan = button("选择", "xuan");
    m_xin = button("新增", "xin");
    m_guan = button("关闭", "guan");
    // The button row goes either here, above the grid, or after the body when searchBelow is set;
    // exactly one of the two branches adds it.
    if (!m_cfg.searchBelow) outer->addLayout(top);
    // The hidden label is where the mode is kept: setMode writes its text and mode() reads it
    // back.
    m_xzbj = new QLabel(this);
    m_xzbj->setObjectName(QStringLiteral("xzbj"));
    m_xzbj->hide();
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_model = bindGrid(m_grid, m_cfg.dataset, m_cfg.columns);
    grid::standardLook(m_grid);
    if (m_cfg.titleSort) grid::enableTitleSort(m_grid, m_model);
    // Enter, double-click and the "选择" button all reach the same choose().
    grid::onEnter(m_grid, [this] { choose(); });
    m_body = new QHBoxLayout;
    m_body->setSpacing(2);
    m_body->addWidget(m_grid, 1);
    outer->addLayout(m_body, 1);
    if (m_cfg.searchBelow) outer->addLayout(top);
    connect(m_grid, &QTableView::doubleClicked, this, [this] { choose(); });
    connect(m_cha, &QPushButton::clicked, this, [this] { runQuery(); });
    connect(m_xuan, &QPushButton::clicked, this, [this] { choose(); });
    connect(m_xin, &QPushButton::clicked, this, [this] { addNew(); });
    connect(m_guan, &QPushButton::clicked, this, &QDialog::reject);
    const auto boxes = m_search.boxes();
    // Tab from the last search box goes next to the query button.
    if (!boxes.isEmpty()) setTabOrder(boxes.last(), m_cha);
    keys::installDialogKeys(this, m_search.lastBox(), m_cha, m_guan);
    resize(m_cfg.size);
}

void Chooser::setSidePanel(QWidget *panel, int width)
{
    // Reparenting gives the dialog ownership of the panel. Index 0 places it left of the grid,
    // whose stretch of 1 takes the remaining width.
    panel->setParent(this);
    panel->setFixedWidth(width);
    m_body->insertWidget(0, panel);
}

void Chooser::setMode(const QString &mode, QWidget *caller)
{
    m_xzbj->setText(mode);
    // A null caller keeps the current one, which starts as the parent.
    if (caller) m_caller = caller;
}

QString Chooser::mode() const { return m_xzbj->text(); }

void Chooser::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A chooser that stays open (the counter's goods) keeps its search when shown again, so
    // several articles are picked from one search; a modal chooser starts afresh each time.
    if (m_shown && !isModal()) return;
    m_shown = true;
    m_search.clear();
    if (!m_searchOnShow.isEmpty()) {
        // std::exchange empties the pending text as it is used, so it applies to one show only.
        // The return skips the unfiltered query because search has already run one.
        search(std::exchange(m_searchOnShow, QString()));
        return;
    }
    runQuery();
}

bool Chooser::runQuery()
{
    const Filter f = m_search.filter();
    // guarded's result is kept for lastQueryRan. The grid gets focus whether or not the query ran.
    m_lastRan = guarded([&] { requery(*m_cfg.dataset, m_cfg.select, f, m_cfg.orderBy); });
    m_grid->setFocus(Qt::OtherFocusReason);
    return m_lastRan;
}

bool Chooser::search(const QString &text)
{
    // When the first box is not a QLineEdit, or there is none, the text is dropped and the query
    // runs on the boxes as they stand.
    if (auto *box = qobject_cast<QLineEdit *>(m_search.firstBox())) box->setText(text);
    return runQuery();
}

bool Chooser::choose()
{
    // The record handed over is the dataset's current row, which bindGrid keeps in step with the
    // grid's current row.
    return selection::chooseCurrent(this, m_cfg.thing, selectionClass(), mode(), m_caller, *m_cfg.dataset, m_chosen);
}

void Chooser::addNew() { selection::runAddDialog(m_cfg.makeAdd, this); }

bool openChooser(QWidget *caller, const QString &className, const QString &mode, selection::Chosen chosen,
                 const std::function<void(Chooser &)> &prepare)
{
    // unique_ptr deletes the dialog when openChooser returns, after exec. A null from create (an
    // unknown name) or a widget of another type fails both casts and yields false.
    std::unique_ptr<QWidget> w(screens::create(className, caller));
    if (auto *c = qobject_cast<Chooser *>(w.get())) {
        c->setMode(mode, caller);
        if (prepare) prepare(*c);
        // Set after prepare, so this callback replaces any that prepare installed.
        c->onChosen(std::move(chosen));
        c->exec();
        return true;
    }
    // Code lists get no prepare step.
    if (auto *l = qobject_cast<CodeList *>(w.get())) {
        l->setMode(mode, caller);
        l->onChosen(std::move(chosen));
        l->exec();
        return true;
    }
    return false;
}
