#pragma once
// A shared dataset: one SQL text and, while open, its whole result held in memory, a current
// record that every bound grid follows, a client-side sort, and positioned append, edit and
// delete written back to its table by id.
//
// A change or delete of the current record is made only on the row as it was read: inside its
// transaction the row is locked and read again, and when any column of the table that the result
// holds differs (or the row is gone) nothing is written and StaleRowError is thrown. Windows keep
// showing what they read until they query again; what they write is checked against the table.
#include "connection.h"
#include "decimal.h"
#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Dataset;
namespace job {
class Progress;
}

// The current record of a dataset no longer is in its table as it was read: another window or
// till changed or deleted it. Nothing was written; the screen says so and queries again.
class StaleRowError : public DbError {
public:
    StaleRowError(Dataset *dataset, bool gone) : DbError(message()), m_dataset(dataset), m_gone(gone) {}
    Dataset *dataset() const { return m_dataset; }
    bool gone() const { return m_gone; }
    static QString message() { return QStringLiteral("数据已被修改或删除，请重新查询！"); }

private:
    Dataset *m_dataset;
    bool m_gone;
};

class Dataset : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };
    enum class Kind { Int, Decimal, Text };

    Dataset(Connection &conn, const QString &name, const QString &table, const QString &defaultSql,
            QObject *parent = nullptr);

    QString name() const { return m_name; }
    QString table() const { return m_table; }
    Connection &connection() const { return m_conn; }

    // SQL text: lines joined with line breaks when run. Values go in as bound parameters.
    void clearSql();
    void addSql(const QString &line);
    void setSql(const QString &text);
    QStringList sqlLines() const { return m_sql; }
    void bind(const QString &name, const QVariant &value);

    void open();    // runs the text and fetches every row; the first record becomes current
    // The same in three steps, so that the rows of a long query are read on another thread while
    // the window stays live: the statement is prepared here; readRows() runs anywhere, while
    // nothing else uses this dataset's connection; finishOpen() here makes them the result. Until
    // then the dataset holds, and the window shows, what it held.
    class Fetch;
    std::unique_ptr<Fetch> prepareOpen();
    // False when the work was cancelled: no rows are kept, the columns are.
    static bool readRows(Fetch &fetch, job::Progress *progress);
    void finishOpen(std::unique_ptr<Fetch> fetch);
    void execSql(); // runs a statement; the dataset holds no result afterwards
    void close();
    bool isOpen() const { return m_open; }
    // Runs the text again, keeping the sort and, when it is still there, the current record.
    void refresh();

    // Navigation over the result in its current order.
    int recordCount() const { return int(m_order.size()); }
    bool isEmpty() const { return m_order.empty(); }
    bool eof() const { return m_eof; }
    void first();
    void next();
    void prior();
    void last();
    int recNo() const { return m_cur; } // 0-based row of the current record, -1 when none
    void moveTo(int row);

    // Fields of the result.
    int fieldIndex(const QString &field) const;
    QStringList fieldNames() const;
    Kind fieldKind(int col) const { return cols()[size_t(col)].kind; }
    bool hasField(const QString &field) const { return fieldIndex(field) >= 0; }

    // Field values of the current record (the edit buffer while editing).
    QString text(const QString &field) const;
    Decimal dec(const QString &field) const;
    qint64 integer(const QString &field) const;
    bool isNull(const QString &field) const;
    QVariant value(const QString &field) const;
    // Values of any row, by position in the current order.
    QString textAt(int row, int col) const;
    Decimal decAt(int row, int col) const;
    bool isNullAt(int row, int col) const;

    // The result as it is now, in its current order, unchanging, for work on another thread (an
    // export, a print). Taking it costs next to nothing: it shares the values with the dataset,
    // and a later change of the dataset (an edit, a re-query) leaves the snapshot as it was.
    // Empty when the dataset is closed.
    class Rows;
    Rows rows() const;

    // Positioned changes, written to the table at once by post().
    State state() const { return m_state; }
    void append();
    void edit();
    void setValue(const QString &field, const QVariant &value); // a text into a number field is converted
    // Edit: the current row is checked first (StaleRowError, the edit dropped); afterwards the
    // record holds what the table now holds (values its triggers set included).
    void post();
    void cancel();
    void remove(); // deletes the current record, checked as post() checks it

    // The current row against its table, locked until the caller's transaction ends.
    enum class RowState { Same, Changed, Gone };
    RowState lockCurrent();
    // As lockCurrent(), throwing StaleRowError unless the row is the same.
    void verifyCurrent();
    // Reads the current row again from its table into the record (StaleRowError when gone).
    void reloadCurrent();
    // Takes the current record off the result without touching the table (a posting deleted it).
    void forgetCurrent();

    // Client-side order of the fetched result: "field ASC" or "field DESC"; dropped by the next open.
    void setSort(const QString &sort);
    // The same in two steps, the order worked out on another thread while nothing changes the
    // dataset: the rows in that order (nothing when the field is not in the result or the work was
    // cancelled), then taken here.
    std::optional<std::vector<int>> sortedOrder(const QString &sort, job::Progress *progress) const;
    void takeOrder(const QString &sort, std::vector<int> order);
    QString sort() const { return m_sort; }

    // Suspending the bound views around a re-query makes them repaint once.
    void suspend();
    void resume();
    bool isSuspended() const { return m_suspend > 0; }

    // QAbstractItemModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void currentRowChanged(int row);
    void suspendedChanged(bool suspended);
    void openedOrClosed();

private:
    struct Column {
        QString name;
        Kind kind = Kind::Text;
        std::vector<int64_t> num;       // Int and Decimal cells
        std::string bytes;              // Text cells, UTF-8, one after another
        std::vector<uint64_t> start;    // Text cells: offset into bytes
        std::vector<uint32_t> len;      // Text cells: length in bytes
        std::vector<uint8_t> null;
        bool stored = false; // a column of the table (not an expression): checked before a write
        QString textAt(int phys) const;
        Decimal decAt(int phys) const;
    };
    const std::vector<Column> &cols() const { return *m_store; }
    // The columns to change: copied first while a snapshot shares them.
    std::vector<Column> &writableCols();
    // Appends the statement's current row, from its column `first` on, to the columns.
    static void readRow(const Statement &st, std::vector<Column> &cols, int first = 0);
    bool sameCell(int phys, int col, const Column &fresh) const;
    // The stored columns of the row with this id as the table now holds them (one cell each;
    // the other columns empty).
    std::vector<Column> readStoredRow(qlonglong id, bool *found);
    // The stored columns' names, comma-separated, and the stored cells of a statement's row
    // listing them from its column `first` on (one cell each; the other columns empty).
    QString storedNames() const;
    std::vector<Column> freshRow(const Statement &st, int first = 0) const;
    void storeFresh(int phys, const std::vector<Column> &fresh);
    qlonglong currentId() const;
    int physical(int row) const { return m_order[size_t(row)]; }
    int requireField(const QString &field) const;
    void requireOpen() const;
    void requireRecord() const;
    QVariant cellValue(int phys, int col) const;
    QString cellText(int phys, int col) const;
    Decimal cellDec(int phys, int col) const;
    bool cellNull(int phys, int col) const;
    void setCell(int phys, int col, const QVariant &v);
    void appendEmptyPhysicalRow();
    QVariant convertForColumn(int col, const QVariant &v) const;
    QVariant currentValue(int col) const;
    int idColumn() const;
    void setCurrent(int row);
    void adoptOrder(std::vector<int> order);
    void resetResult();

    Connection &m_conn;
    QString m_name, m_table, m_defaultSql;
    QStringList m_sql;
    Bindings m_bindings;
    bool m_open = false;
    std::shared_ptr<std::vector<Column>> m_store = std::make_shared<std::vector<Column>>();
    QHash<QString, int> m_colIndex;
    int m_physRows = 0;
    int m_sizeHint = 0; // rows of the last result
    std::vector<int> m_order; // result order: row -> physical row
    int m_cur = -1;
    bool m_eof = true;
    QString m_sort;
    State m_state = State::Browse;
    QHash<int, QVariant> m_buffer; // column -> new value while editing
    int m_suspend = 0;
};

class Dataset::Rows {
public:
    int recordCount() const { return int(m_order.size()); }
    int columnCount() const;
    int fieldIndex(const QString &field) const;
    Kind fieldKind(int col) const;
    QString textAt(int row, int col) const;
    Decimal decAt(int row, int col) const;
    bool isNullAt(int row, int col) const;

private:
    friend class Dataset;
    std::shared_ptr<const std::vector<Column>> m_cols;
    std::vector<int> m_order;
    QHash<QString, int> m_colIndex;
};

class Dataset::Fetch {
public:
    ~Fetch();
    Fetch(const Fetch &) = delete;
    Fetch &operator=(const Fetch &) = delete;

private:
    friend class Dataset;
    Fetch(Statement st, const QString &table, int sizeHint) : m_st(std::move(st)), m_table(table), m_sizeHint(sizeHint) {}
    Statement m_st;
    QString m_table;
    int m_sizeHint = 0;
    std::vector<Column> m_cols;
    int m_rows = 0;
};
