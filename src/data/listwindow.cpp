/*
 * A list screen built from a ListConfig: a bar of colour legends and tool buttons, a grid over the
 * config's shared Dataset, a right-click menu and optional status panels. Buttons, menu entries,
 * double-click and Esc all go through run(), which sends each action to its handler. Each data
 * change runs inside guarded(), so engine errors, stale rows and overflow are reported and the
 * window stays open. The first show places the window and fills the dataset. Closing closes the
 * dataset and writes the window's placement, which is kept per class name along with the column
 * widths.
 */
#include "listwindow.h"
#include "freedmemory.h"
#include "dm1.h"
#include "auditmark.h"
#include "connection.h"
#include "frame.h"
#include "dataset.h"
#include "gridbehaviour.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "querydialog.h"
#include "recorddialog.h"
#include "windowstate.h"
#include "xlsxexport.h"
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// A total too large for any figure, as the status bar says it.
QString totalTooLarge() { return QStringLiteral("合计超出范围"); }
QStyle::StandardPixmap iconOf(ListAction a)
{
    switch (a) {
    case ListAction::Import: return QStyle::SP_DialogOpenButton;
    case ListAction::Reverse: return QStyle::SP_ArrowBack;
    case ListAction::Compute: return QStyle::SP_BrowserReload;
    case ListAction::Details: return QStyle::SP_FileDialogDetailedView;
    case ListAction::Add: return QStyle::SP_FileDialogNewFolder;
    case ListAction::Change: return QStyle::SP_FileDialogContentsView;
    case ListAction::Delete: return QStyle::SP_TrashIcon;
    case ListAction::Query: return QStyle::SP_FileDialogListView;
    case ListAction::Print: return QStyle::SP_DialogSaveButton;
    case ListAction::Export: return QStyle::SP_DriveFDIcon;
    case ListAction::Close: return QStyle::SP_DialogCloseButton;
    }
    return QStyle::SP_CustomBase;
}
}

// Gives the caption a tool button shows when its ToolSpec has none, and the caption of every menu
// entry. It returns an empty string for a value outside the listed actions.
QString ListWindow::actionCaption(ListAction a)
{
    switch (a) {
    case ListAction::Import: return QStringLiteral("导入");
    case ListAction::Reverse: return QStringLiteral("反审");
    case ListAction::Compute: return QStringLiteral("统计");
    case ListAction::Details: return QStringLiteral("明细");
    case ListAction::Add: return QStringLiteral("新增");
    case ListAction::Change: return QStringLiteral("修改");
    case ListAction::Delete: return QStringLiteral("删除");
    case ListAction::Query: return QStringLiteral("查询");
    case ListAction::Print: return QStringLiteral("打印");
    case ListAction::Export: return QStringLiteral("导出");
    case ListAction::Close: return QStringLiteral("关闭");
    }
    return {};
}

// The date is read each time the returned function runs, at each fill, not when the filter is
// made. A list opened before midnight and filled again after it therefore shows the new day's
// rows.
std::function<Filter()> todayFilter(const QString &dateField)
{
    return [dateField] {
        Filter f;
        f.equals(dateField, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        return f;
    };
}

ListWindow::ListWindow(ListConfig config, QWidget *parent) : QWidget(parent), m_cfg(std::move(config))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The config is completed here, before build() reads it: the legend, the row tint, the query
    // and the delete question.
    if (m_cfg.audit) {
        // Unaudited rows on light green, with the legend saying so.
        const bool hasLegend = std::any_of(m_cfg.legends.cbegin(), m_cfg.legends.cend(),
                                           [](const Legend &l) { return l.color == unauditedTint(); });
        // If the screen already gave a legend of the same colour, it stays as given; otherwise
        // this legend goes first in the bar.
        if (!hasLegend) m_cfg.legends.prepend({unauditedTint(), QStringLiteral("未审数据")});
        if (!m_cfg.rowBackground) {
            const QString field = m_cfg.audit.field;
            // The field's column is looked up on every call. A dataset without that field (index
            // below 0) gets an invalid QColor.
            m_cfg.rowBackground = [field](const Dataset &ds, int row) {
                const int s = ds.fieldIndex(field);
                return s >= 0 && ds.textAt(row, s) == auditmark::unaudited() ? unauditedTint() : QColor();
            };
        }
    }
    if (m_cfg.select.isEmpty()) m_cfg.select = QStringLiteral("SELECT * FROM ") + m_cfg.dataset->table();
    // The question is built from thing: a thing of "订单" asks "确定要删除此订单么？".
    if (m_cfg.deleteQuestion.isEmpty()) m_cfg.deleteQuestion = QStringLiteral("确定要删除此") + m_cfg.thing + QStringLiteral("么？");
    build();
}

ListWindow::~ListWindow() = default;

void ListWindow::build()
{
    setWindowTitle(m_cfg.title);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Panel1"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 2, 6, 2);
    for (const Legend &l : std::as_const(m_cfg.legends)) {
        auto *square = new QLabel(bar);
        square->setFixedSize(16, 16);
        square->setAutoFillBackground(true);
        QPalette p = square->palette();
        p.setColor(QPalette::Window, l.color);
        square->setPalette(p);
        barLayout->addWidget(square);
        barLayout->addWidget(new QLabel(l.text, bar));
        barLayout->addSpacing(12);
    }
    barLayout->addStretch();
    // Buttons right-aligned, always in the same order whatever order the screen lists them in.
    QList<ToolSpec> tools = m_cfg.tools;
    // Tools are sorted by the action's enum value; stable_sort keeps two tools of the same action
    // in the order the screen gave them.
    std::stable_sort(tools.begin(), tools.end(), [](const ToolSpec &a, const ToolSpec &b) { return int(a.action) < int(b.action); });
    for (const ToolSpec &t : std::as_const(tools)) {
        auto *b = new QToolButton(bar);
        b->setObjectName(t.name);
        b->setText(t.caption.isEmpty() ? actionCaption(t.action) : t.caption);
        b->setToolTip(t.hint);
        // Every icon at the same size, so that the captions stand on one line: a style icon that
        // only exists smaller is scaled up rather than drawn small and centred.
        const QSize iconSize(24, 24);
        QIcon icon = style()->standardIcon(iconOf(t.action));
        if (const QPixmap pm = icon.pixmap(iconSize); !pm.isNull() && pm.size() != iconSize)
            icon = QIcon(pm.scaled(iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        b->setIcon(icon);
        b->setIconSize(iconSize);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setMinimumWidth(52);
        // Clicking a tool leaves the keyboard focus where it was, usually on the grid.
        b->setFocusPolicy(Qt::NoFocus);
        const ListAction a = t.action;
        connect(b, &QToolButton::clicked, this, [this, a] { run(a); });
        barLayout->addWidget(b);
        m_buttons.insert(int(a), b);
    }
    outer->addWidget(bar);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // The row colour functions are copied onto the model after the constructor has completed them,
    // so the audit tint reaches the model.
    m_model = bindGrid(m_grid, m_cfg.dataset, m_cfg.columns);
    grid::standardLook(m_grid);
    m_model->rowTextColor = m_cfg.rowTextColor;
    m_model->rowBackground = m_cfg.rowBackground;
    if (m_cfg.titleSort) grid::enableTitleSort(m_grid, m_model);
    if (m_cfg.enterMovesOn) grid::enterMovesOn(m_grid);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Runs the config's doubleClick action wherever in the grid the click fell.
    connect(m_grid, &QTableView::doubleClicked, this, [this] { run(m_cfg.doubleClick); });
    // setSidePanel inserts at index 0 of this row, left of the grid; only the grid takes the extra
    // width.
    m_body = new QHBoxLayout;
    m_body->setSpacing(2);
    m_body->addWidget(m_grid, 1);
    outer->addLayout(m_body, 1);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    for (ListAction a : std::as_const(m_cfg.menu)) {
        QAction *act = m_menu->addAction(actionCaption(a));
        connect(act, &QAction::triggered, this, [this, a] { run(a); });
    }
    connect(m_grid, &QTableView::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_menu->popup(m_grid->viewport()->mapToGlobal(pos)); });

    if (!m_cfg.panels.isEmpty()) {
        m_status = new QStatusBar(this);
        m_status->setObjectName(QStringLiteral("StatusBar1"));
        m_status->setSizeGripEnabled(false);
        for (int i = 0; i < m_cfg.panels.size(); ++i) {
            auto *l = new QLabel(m_status);
            l->setObjectName(QStringLiteral("Panel") + QString::number(i));
            l->setFrameShape(QFrame::Panel);
            l->setFrameShadow(QFrame::Sunken);
            // A panel with no width given at its index is at least 80 pixels wide; setPanel then
            // aligns its text.
            l->setMinimumWidth(m_cfg.panelWidths.value(i, 80));
            m_status->addWidget(l);
            m_panels << l;
            setPanel(i, m_cfg.panels[i]);
        }
        outer->addWidget(m_status);
    }
    // Esc goes through run() to close(), so closeEvent closes the dataset.
    keys::escCloses(this, [this] { run(ListAction::Close); });
    // The dataset is shared: a selection dialog that searches it, or a posting of another window
    // that opens it again, changes what this grid shows, and the record count and the totals
    // follow whatever the grid shows.
    Dataset *ds = m_cfg.dataset;
    connect(ds, &Dataset::openedOrClosed, this, [this] { refreshStatus(); });
    connect(ds, &QAbstractItemModel::rowsInserted, this, [this] { refreshStatus(); });
    connect(ds, &QAbstractItemModel::rowsRemoved, this, [this] { refreshStatus(); });
    connect(ds, &QAbstractItemModel::dataChanged, this, [this] { refreshStatus(); });
    // This is a first size only; placeWindow replaces it at the first show, using the kept size or
    // what the columns need.
    resize(m_cfg.size);
}

void ListWindow::setSidePanel(QWidget *panel, int width)
{
    // The panel becomes this window's child. If it is added before the first show, its width
    // counts in the size placeWindow works out.
    panel->setParent(this);
    panel->setFixedWidth(width);
    m_body->insertWidget(0, panel);
}

Decimal ListWindow::total(const Dataset &ds, const QString &field)
{
    // With the dataset closed or the field missing, the sum is returned as constructed. Otherwise
    // each row's decAt is added, and an overflow on the way comes out as DecimalOverflow.
    Decimal sum;
    const int c = ds.isOpen() ? ds.fieldIndex(field) : -1;
    if (c < 0) return sum;
    for (int r = 0; r < ds.recordCount(); ++r) sum += ds.decAt(r, c);
    return sum;
}

QString ListWindow::totalText(const Dataset &ds, const QString &field, int decimals)
{
    try {
        const Decimal sum = total(ds, field);
        // A negative decimals gives the sum in its own form; otherwise it is shown with that many
        // places.
        return decimals < 0 ? sum.toPlain() : sum.toFixed(decimals);
    } catch (const DecimalOverflow &) {
        // The panel then says "合计超出范围" instead of a figure, and setPanel aligns it right, with the
        // other totals.
        return totalTooLarge();
    }
}

void ListWindow::setPanel(int index, const QString &text)
{
    // An index with no panel, or no status bar at all, is ignored.
    QLabel *l = m_panels.value(index);
    if (!l) return;
    l->setText(text);
    // Totals stand right, as figures do; captions and notes left.
    const bool figure = Decimal::parse(text).has_value() || text == totalTooLarge();
    l->setAlignment((figure ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

QString ListWindow::panel(int index) const
{
    const QLabel *l = m_panels.value(index);
    return l ? l->text() : QString();
}

void ListWindow::addMenuSeparator() { m_menu->addSeparator(); }

void ListWindow::addMenuEntry(const QString &text, std::function<void()> fn)
{
    QAction *act = m_menu->addAction(text);
    // The entry goes after the config's menu actions and any separators, in the order of the
    // calls.
    connect(act, &QAction::triggered, this, [fn = std::move(fn)] { fn(); });
}

void ListWindow::run(ListAction a)
{
    switch (a) {
    case ListAction::Import: onImport(); break;
    case ListAction::Reverse: onReverse(); break;
    case ListAction::Compute: onCompute(); break;
    case ListAction::Details: onDetails(); break;
    case ListAction::Add: onAdd(); break;
    case ListAction::Change: onChange(); break;
    case ListAction::Delete: onDelete(); break;
    case ListAction::Query: onQuery(); break;
    case ListAction::Print: onPrint(); break;
    case ListAction::Export: onExport(); break;
    // Closing always goes through close(), so the work in closeEvent runs whichever way the window
    // closes.
    case ListAction::Close: close(); break;
    }
}

void ListWindow::fill()
{
    // The filter function is called at each fill, so todayFilter reads the current date each time.
    // A failed query is shown by guarded, and the count is still refreshed.
    const Filter f = m_cfg.defaultFilter ? m_cfg.defaultFilter() : Filter();
    guarded([&] { requery(*m_cfg.dataset, m_cfg.select, f, m_cfg.orderBy); });
    refreshStatus();
}

void ListWindow::refreshStatus() { updateCount(); }

// A negative countPanel means there is no count panel; a closed dataset counts 0.
void ListWindow::updateCount()
{
    if (m_cfg.countPanel >= 0)
        setPanel(m_cfg.countPanel, QString::number(m_cfg.dataset->isOpen() ? m_cfg.dataset->recordCount() : 0));
}

bool ListWindow::requireOpen()
{
    if (m_cfg.dataset->isOpen()) return true;
    msg::warning(this, m_cfg.closedMessage);
    return false;
}

bool ListWindow::requireRecord(const QString &nothingMessage)
{
    if (!requireOpen()) return false;
    // Being open is not enough: the dataset must have rows and a current one (recNo 0 or more).
    if (!m_cfg.dataset->isEmpty() && m_cfg.dataset->recNo() >= 0) return true;
    msg::warning(this, nothingMessage);
    return false;
}

void ListWindow::onImport()
{
    // A config without importTitle has no import, and this does nothing.
    if (m_cfg.importTitle.isEmpty() || !requireOpen()) return;
    // The spreadsheet import, when this build has it: title, table and template it is given.
    QWidget *w = screens::create(screen::Import, this);
    if (!w) return;
    w->setWindowTitle(m_cfg.importTitle);
    w->setProperty("table", m_cfg.dataset->table());
    w->setProperty("templatePath", QDir(TDM1::dataFolder())
                                       .filePath(QStringLiteral("数据导入模版/") + m_cfg.importTemplate));
    // Only a dialog is shown, modally. The widget is freed straight after either way, and the
    // count is refreshed for rows the import may have added.
    if (auto *d = qobject_cast<QDialog *>(w)) d->exec();
    delete w;
    refreshStatus();
}

bool ListWindow::writeCurrent(const QString &field, const QVariant &value)
{
    Dataset *ds = m_cfg.dataset;
    return guarded([&] {
        // On any failure the edit is cancelled before the error goes on to guarded, so the dataset
        // is not left in edit; the method then returns false.
        try {
            ds->edit();
            ds->setValue(field, value);
            ds->post();
        } catch (...) {
            ds->cancel();
            throw;
        }
    });
}

bool ListWindow::currentIsAudited() const
{
    const Dataset *ds = m_cfg.dataset;
    // Returns false when no audit is configured, the dataset is closed or there is no current row.
    return m_cfg.audit && ds->isOpen() && ds->recNo() >= 0 && ds->text(m_cfg.audit.field) == auditmark::audited();
}

void ListWindow::onReverse()
{
    const AuditConfig &a = m_cfg.audit;
    if (!a) return;
    if (!requireRecord(a.nothingToReverse)) return;
    if (!msg::confirm(this, a.question)) return;
    Dataset *ds = m_cfg.dataset;
    // This checks the row as shown, before any transaction; the locked re-read below catches a
    // reversal made meanwhile in another window.
    if (ds->text(a.field) == auditmark::unaudited()) {
        msg::warning(this, a.alreadyReversed);
        return;
    }
    Reversal r;
    bool reread = false, reversedElsewhere = false;
    const bool ok = guarded([&] {
        try {
            Connection &db = ds->connection();
            Connection::Transaction t(db);
            // The row locked and read again first: a reversal runs only on the row as the list
            // shows it, so that two windows reversing it post once.
            const Dataset::RowState now = ds->lockCurrent();
            // The row has changed or is gone, so its mark is read from the table by id. A mark
            // already showing "未审核" means another window reversed it; this is reported as Already
            // and nothing is written. Anything else, including no row left, throws StaleRowError,
            // which guarded shows before querying the list again.
            if (now != Dataset::RowState::Same) {
                const QVariant mark = db.scalar(QStringLiteral("SELECT ") + a.field + QStringLiteral(" FROM ") + ds->table()
                                                    + QStringLiteral(" WHERE id=?"),
                                                {{{}, ds->value(QStringLiteral("id"))}});
                if (mark.isValid() && mark.toString() == auditmark::unaudited()) {
                    reversedElsewhere = true;
                    r = Reversal::already();
                    return;
                }
                throw StaleRowError(ds, now == Dataset::RowState::Gone);
            }
            // a.reverse does the screen's own reversal on this connection inside the open
            // transaction, and its result says how it went.
            r = a.reverse(db, *ds);
            if (r.kind == Reversal::Kind::Done) {
                // The reversal may have written the row itself (its mark): the mark goes on what
                // the row now holds.
                reread = true;
                ds->reloadCurrent();
                ds->setValue(a.field, auditmark::unaudited());
                ds->post();
            }
            // Reached only without a throw. The Already return above leaves the transaction
            // uncommitted, having written nothing.
            t.commit();
        } catch (...) {
            ds->cancel();
            // The row on screen said "未审核" while the file kept "已审核": show the file again.
            if (reread) ds->open();
            throw;
        }
    });
    // The list still shows the row as "已审核"; querying again shows the other window's reversal.
    if (reversedElsewhere) guarded([&] { ds->refresh(); });
    if (!ok) {
        refreshStatus();
        return;
    }
    // Only a Done reversal goes on to afterReverse. Refused shows the message that reverse gave,
    // and Nothing stays silent.
    switch (r.kind) {
    case Reversal::Kind::Already: msg::warning(this, a.alreadyReversed); refreshStatus(); return;
    case Reversal::Kind::Refused: msg::warning(this, r.message); return;
    case Reversal::Kind::Nothing: return;
    case Reversal::Kind::Done: break;
    }
    // Runs in a guarded call of its own after the commit, so a failure here is shown but the
    // reversal stands.
    if (a.afterReverse) guarded([&] { a.afterReverse(); });
    refreshStatus();
}

void ListWindow::onAdd()
{
    // addNeedsOpen decides whether adding to a closed list is refused; a null dialog ends the
    // action.
    if (m_cfg.addNeedsOpen && !requireOpen()) return;
    RecordDialog *d = makeDialog();
    if (!d) return;
    d->startAdd();
    connect(d, &RecordDialog::saved, this, [this] { refreshStatus(); });
    d->exec();
    delete d;
}

void ListWindow::onChange()
{
    // A change needs a current row that is not yet audited. A stale row found by the dialog
    // refreshes the count, since the list is then queried again.
    if (!requireRecord(m_cfg.nothingToChange)) return;
    if (currentIsAudited()) {
        msg::warning(this, m_cfg.audit.auditedNoChange);
        return;
    }
    RecordDialog *d = makeDialog();
    if (!d) return;
    d->startChange();
    connect(d, &RecordDialog::saved, this, [this] { refreshStatus(); });
    connect(d, &RecordDialog::rowStale, this, [this] { refreshStatus(); });
    d->exec();
    delete d;
}

void ListWindow::onDelete()
{
    if (!requireRecord(m_cfg.nothingToDelete)) return;
    // refuseDelete returns the reason this row may not be deleted; an empty text lets the delete
    // go on to the question.
    if (m_cfg.refuseDelete) {
        const QString why = m_cfg.refuseDelete(*m_cfg.dataset);
        if (!why.isEmpty()) {
            msg::warning(this, why);
            return;
        }
    }
    if (!msg::confirm(this, m_cfg.deleteQuestion)) return;
    // The count is refreshed whether or not the delete went through.
    guarded([&] { m_cfg.dataset->remove(); });
    refreshStatus();
}

void ListWindow::onQuery()
{
    QueryDialog *d = makeQuery();
    if (!d) return;
    connect(d, &QueryDialog::queried, this, [this] { refreshStatus(); });
    d->exec();
    delete d;
}

void ListWindow::onPrint()
{
    // A screen's own print function also needs a current row; without one, the list itself is
    // printed.
    if (!requireRecord(m_cfg.nothingToPrint)) return;
    if (m_cfg.print) m_cfg.print(*this);
    else printList();
}

void ListWindow::onExport()
{
    if (!requireOpen()) return;
    xlsx::exportGrid(this, m_grid, m_cfg.title);
}

void ListWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Only the first show places and fills the window, so showing it again after minimising keeps
    // the operator's query.
    if (m_filled) return;
    m_filled = true;
    placeWindow();
    fill();
    // Focus goes to the grid, so the keys move through its rows straight away.
    m_grid->setFocus(Qt::OtherFocusReason);
}

void ListWindow::closeEvent(QCloseEvent *e)
{
    // The shared dataset closes with its window; the variable that held the window is a
    // guarded pointer and clears itself when the window is freed.
    m_cfg.dataset->close();
    giveBackFreedMemory();
    // Passing true writes the placement out now, because the program may end right after this
    // window closes.
    keepPlacement(true);
    QWidget::closeEvent(e);
}

void ListWindow::placeWindow()
{
    // Settings are kept per class name, so every window of the same class shares its widths and
    // placement.
    const QString key = QString::fromLatin1(metaObject()->className());
    // Column widths as the operator last left them; from now on every change is kept.
    const QHash<QString, int> widths = windowstate::columnWidths(key);
    const QList<GridColumn> &cols = m_model->columns();
    // Widths are matched by field, not by position, so a moved or added column keeps the right
    // width; a width of 0, or none, leaves the column as built. The resize handler is connected
    // only afterwards, so setting these widths does not write them back.
    for (int i = 0; i < cols.size(); ++i)
        if (const int w = widths.value(cols[i].field); w > 0) m_grid->setColumnWidth(i, w);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this, key](int i, int, int w) {
        if (i < m_model->columns().size()) windowstate::setColumnWidth(key, m_model->columns().at(i).field, w);
    });

    const windowstate::Placement kept = windowstate::placement(key);
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!sub || !sub->mdiArea()) {
        // A window of its own: the size kept, within the screen.
        if (kept.size.isValid()) {
            QSize sz = kept.size;
            if (QScreen *sc = screen()) sz = sz.boundedTo(sc->availableGeometry().size());
            resize(sz);
        }
        // No filter is installed here, so a window of its own has its size kept only by
        // closeEvent.
        return;
    }
    // When maximized, no size is worked out; the filter keeps any later changes.
    if (kept.maximized) {
        sub->showMaximized();
        sub->installEventFilter(this);
        return;
    }
    const QSize room = sub->mdiArea()->viewport()->size();
    QSize want = kept.size;
    if (!want.isValid()) {
        // Wide enough for every column and the side panel, as tall as the main window allows.
        const QSize frameExtra = sub->size() - size();
        // Columns hidden until a choice shows them (a statistics grouping) are counted too.
        int hidden = 0;
        for (int i = 0; i < m_model->columns().size(); ++i)
            if (m_grid->isColumnHidden(i)) hidden += m_model->columns().at(i).width;
        // For example, header length 600, hidden columns 120, frame width 1, scroll bar 16 and
        // frame extra 10 give 600 + 120 + 2 + 16 + 10 + 4 = 752.
        int w = m_grid->horizontalHeader()->length() + hidden + 2 * m_grid->frameWidth()
                + m_grid->verticalScrollBar()->sizeHint().width() + frameExtra.width() + 4;
        for (int i = 0; i < m_body->count(); ++i)
            if (QWidget *side = m_body->itemAt(i)->widget(); side && side != m_grid) w += side->width() + m_body->spacing();
        // Never narrower than the window's own minimum plus its frame, such as a bar holding many
        // buttons needs.
        w = std::max(w, minimumSizeHint().width() + frameExtra.width());
        want = QSize(w, room.height());
    }
    // The size is cut to the room, then grown to the frame's minimum, which wins when the room is
    // smaller.
    want = want.boundedTo(room).expandedTo(sub->minimumSizeHint());
    sub->resize(want);
    // From now on the frame's size is kept as the operator changes it, also when the program
    // ends with the list open.
    sub->installEventFilter(this);
    // Wholly inside the main window.
    QPoint at = sub->pos();
    // std::max keeps the upper bound at 0 or more when want is wider than the room. For example,
    // room 1000, want 800 and x 300 clamp to the range 0 to 200, giving 200.
    at.setX(std::clamp(at.x(), 0, std::max(0, room.width() - want.width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, room.height() - want.height())));
    sub->move(at);
}

bool ListWindow::eventFilter(QObject *obj, QEvent *ev)
{
    // Any resize or change of state of the frame is kept in memory only; closeEvent writes it out.
    if (obj == parentWidget() && (ev->type() == QEvent::Resize || ev->type() == QEvent::WindowStateChange))
        keepPlacement(false);
    return QWidget::eventFilter(obj, ev);
}

void ListWindow::keepPlacement(bool writeNow)
{
    const QString key = QString::fromLatin1(metaObject()->className());
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    QWidget *win = sub ? static_cast<QWidget *>(sub) : this;
    windowstate::Placement p;
    p.maximized = win->isMaximized();
    // No size is kept while the window is maximized; the kept placement then carries only the
    // maximized state.
    if (!p.maximized) p.size = win->size();
    windowstate::setPlacement(key, p);
    if (writeNow) windowstate::sync();
}
