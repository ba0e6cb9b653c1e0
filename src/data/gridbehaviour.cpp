#include "gridbehaviour.h"
#include "busycursor.h"
#include "jobrunner.h"
#include "gridmodel.h"
#include "guard.h"
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTableView>

namespace grid {
namespace {
// White cells on the grey of the grid: a cell without a colour of its own is painted white.
class WhiteCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->backgroundBrush.style() == Qt::NoBrush) option->backgroundBrush = QBrush(Qt::white);
    }
};

class EnterFilter : public QObject {
public:
    EnterFilter(QTableView *v, std::function<void()> fn) : QObject(v), m_fn(std::move(fn)) { v->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *ev) override
    {
        if (ev->type() != QEvent::KeyPress) return false;
        const int k = static_cast<QKeyEvent *>(ev)->key();
        if (k != Qt::Key_Return && k != Qt::Key_Enter) return false;
        const auto fn = m_fn;
        fn();
        return true;
    }

private:
    std::function<void()> m_fn;
};
}

void standardLook(QTableView *view)
{
    view->horizontalHeader()->setHighlightSections(false);
    view->verticalHeader()->setHighlightSections(false);
    QPalette p = view->palette();
    p.setColor(QPalette::Base, QColor(212, 208, 200));
    view->setPalette(p);
    view->setAlternatingRowColors(false);
    view->setItemDelegate(new WhiteCells(view));
}

void sortByTitle(GridModel *model, int column)
{
    Dataset *ds = model->dataset();
    if (!ds || !ds->isOpen() || column < 0 || column >= model->columns().size()) return;
    const QString field = model->columns().at(column).field;
    if (!ds->hasField(field)) return;
    const QString asc = field + QStringLiteral(" ASC");
    bool sorted = false;
    guarded([&] {
        BusyCursor busy;
        const QString sort = ds->sort() == asc ? field + QStringLiteral(" DESC") : asc;
        // Worked out off the window's thread; cancelled, the rows keep their order.
        std::optional<std::vector<int>> order =
            JobRunner::forWaiting(QStringLiteral("正在排序……")).run([&](job::Progress &p) { return ds->sortedOrder(sort, &p); });
        if (order) ds->takeOrder(sort, std::move(*order));
        sorted = order.has_value();
    });
    if (sorted) model->setBoldColumn(column);
}

void enableTitleSort(QTableView *view, GridModel *model)
{
    QHeaderView *h = view->horizontalHeader();
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(false);
    QObject::connect(h, &QHeaderView::sectionClicked, view, [model](int section) { sortByTitle(model, section); });
}

void onEnter(QTableView *view, std::function<void()> fn) { new EnterFilter(view, std::move(fn)); }

void enterMovesOn(QTableView *view)
{
    // As Tab in the grid: the next cell of the row, then the first cell of the next row. The focus
    // stays in the grid, so it never wanders into another window of the main window.
    onEnter(view, [view] {
        const QAbstractItemModel *m = view->model();
        if (!m) return;
        const QModelIndex cur = view->currentIndex();
        int row = cur.isValid() ? cur.row() : 0, col = cur.isValid() ? cur.column() : -1;
        for (;;) {
            if (++col >= m->columnCount()) {
                col = 0;
                ++row;
            }
            if (row >= m->rowCount()) return;
            if (!view->isColumnHidden(col)) break;
        }
        view->setCurrentIndex(m->index(row, col));
    });
}
}
