/*
 * Adapts a shared Dataset to one grid. GridModel maps each configured column to a dataset field
 * index and forwards the dataset's reset, insert, remove and data-change signals as its own. It
 * answers the display, alignment, colour and header roles from its columns and the row callbacks.
 * bindGrid makes the model a child of the view, sets the view read-only with single-row selection,
 * and links the view's current row with the dataset's recNo in both directions. gridColumn builds
 * a column preset from a ColumnKind.
 */
#include "gridmodel.h"
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

GridModel::GridModel(Dataset *ds, QList<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), m_ds(ds), m_columns(std::move(columns))
{
    // Mapping now, and again on every reset, keeps m_fieldCol one entry per column and matched to
    // the dataset's current fields.
    remap();
    connect(ds, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    // remap runs between the begin and end of the reset, so views read the data again only after
    // the new field indexes are in place.
    connect(ds, &QAbstractItemModel::modelReset, this, [this] { remap(); endResetModel(); });
    // Row ranges pass through unchanged because grid rows are dataset rows one to one.
    connect(ds, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int f, int l) { beginInsertRows({}, f, l); });
    connect(ds, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(ds, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int f, int l) { beginRemoveRows({}, f, l); });
    connect(ds, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(ds, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &tl, const QModelIndex &br) {
        // Dataset columns do not line up with grid columns, so the whole row span is repainted.
        // For example, rows 3 to 5 with four grid columns become (3,0) to (5,3). With no columns,
        // nothing is emitted.
        if (!m_columns.isEmpty()) Q_EMIT dataChanged(index(tl.row(), 0), index(br.row(), int(m_columns.size()) - 1));
    });
}

void GridModel::remap()
{
    // Every entry starts at -1, so a column whose field the dataset lacks shows empty, and without
    // a dataset all columns do.
    m_fieldCol.assign(size_t(m_columns.size()), -1);
    if (!m_ds) return;
    for (int i = 0; i < m_columns.size(); ++i) m_fieldCol[size_t(i)] = m_ds->fieldIndex(m_columns[i].field);
}

int GridModel::columnOf(const QString &field) const
{
    // The match ignores case; the first matching column wins, and -1 means none.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void GridModel::setBoldColumn(int col)
{
    m_bold = col;
    // Every title is reported changed, so the one that was bold before is redrawn regular.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_ds ? 0 : m_ds->recordCount();
}

int GridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QString GridModel::cellText(int row, int col) const
{
    // m_fieldCol is read before the other checks, so col must be a valid grid column; a bad row, a
    // missing field or no dataset gives an empty text.
    const int fc = m_fieldCol[size_t(col)];
    if (fc < 0 || !m_ds || row < 0 || row >= m_ds->recordCount()) return {};
    const GridColumn &gc = m_columns[col];
    // Fixed decimals apply only to non-text, non-null fields: with decimals 2, a value of 3.5
    // shows as 3.50, while a null falls through to textAt.
    if (gc.decimals >= 0 && m_ds->fieldKind(fc) != Dataset::Kind::Text && !m_ds->isNullAt(row, fc))
        return m_ds->decAt(row, fc).toFixed(gc.decimals);
    return m_ds->textAt(row, fc);
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_ds) return {};
    const GridColumn &gc = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole: return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole: return QVariant::fromValue(gc.align);
    case Qt::BackgroundRole: {
        // A valid colour from rowBackground wins over the column tint; otherwise the tint applies,
        // and then the view's default.
        if (rowBackground) {
            const QColor c = rowBackground(*m_ds, index.row());
            if (c.isValid()) return c;
        }
        if (gc.tint.isValid()) return gc.tint;
        return {};
    }
    case Qt::ForegroundRole: {
        if (rowTextColor) {
            const QColor c = rowTextColor(*m_ds, index.row());
            if (c.isValid()) return c;
        }
        return {};
    }
    default: return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const
{
    // Vertical headers and sections outside the columns go to the base class.
    if (o != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, o, role);
    if (role == Qt::DisplayRole) return m_columns[section].title;
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    // Only the column set by setBoldColumn gets a bold font; the others get no font role.
    if (role == Qt::FontRole && section == m_bold) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

GridModel *bindGrid(QTableView *view, Dataset *ds, const QList<GridColumn> &columns)
{
    auto *model = new GridModel(ds, columns, view);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Fixed row height of 20 for every row.
    view->verticalHeader()->setDefaultSectionSize(20);
    // No row-number column: rows are told apart by their own columns.
    view->verticalHeader()->hide();
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    for (int i = 0; i < columns.size(); ++i) {
        view->setColumnWidth(i, columns[i].width);
        view->setColumnHidden(i, !columns[i].visible);
    }
    // Moves the view to the dataset's row, keeping the current column (0 when none) and scrolling
    // to it. An out-of-range row, such as recNo -1 on an empty result, clears the current index
    // instead.
    auto select = [view, model](int row) {
        QItemSelectionModel *sm = view->selectionModel();
        if (!sm) return;
        if (row < 0 || row >= model->rowCount()) {
            sm->clearCurrentIndex();
            return;
        }
        const QModelIndex cur = sm->currentIndex();
        const int col = cur.isValid() ? cur.column() : 0;
        // When the row is already current, nothing is reselected, so the column and the scroll
        // position stay as they are.
        if (cur.row() == row) return;
        sm->setCurrentIndex(model->index(row, col), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->scrollTo(model->index(row, col));
    };
    QObject::connect(ds, &Dataset::currentRowChanged, view, select);
    // After a reset the rows are new, so the dataset's current record is selected again.
    QObject::connect(model, &QAbstractItemModel::modelReset, view, [ds, select] { select(ds->recNo()); });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                     [ds](const QModelIndex &cur) {
                         // moveTo is skipped when the dataset is already on that row, as it is
                         // when select itself moved the view.
                         if (cur.isValid() && cur.row() != ds->recNo()) ds->moveTo(cur.row());
                     });
    QObject::connect(ds, &Dataset::suspendedChanged, view, [view](bool s) {
        // While the dataset is suspended the view stops painting; on resume, one full repaint
        // shows whatever changed in between.
        view->setUpdatesEnabled(!s);
        if (!s) view->viewport()->update();
    });
    // Initial sync before the first show, so the grid opens on the dataset's current record.
    select(ds->recNo());
    return model;
}

GridColumn gridColumn(const char *field, const char *title, int width, ColumnKind kind)
{
    GridColumn c;
    c.field = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    // Text keeps the defaults (left aligned, no tint, plain text). Amount is tinted but has no
    // fixed decimals, while PlainMoney has two decimals but no tint.
    switch (kind) {
    case ColumnKind::Text: break;
    case ColumnKind::Centred: c.align = Qt::AlignCenter; break;
    case ColumnKind::Number: c.align = Qt::AlignRight | Qt::AlignVCenter; break;
    case ColumnKind::Money:
        c.align = Qt::AlignRight | Qt::AlignVCenter;
        c.tint = moneyTint();
        c.decimals = 2;
        break;
    case ColumnKind::Amount:
        c.align = Qt::AlignRight | Qt::AlignVCenter;
        c.tint = amountTint();
        break;
    case ColumnKind::PlainMoney:
        c.align = Qt::AlignRight | Qt::AlignVCenter;
        c.decimals = 2;
        break;
    case ColumnKind::AmountMoney:
        c.align = Qt::AlignRight | Qt::AlignVCenter;
        c.tint = amountTint();
        c.decimals = 2;
        break;
    }
    return c;
}
