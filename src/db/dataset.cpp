/*
 * Holds a query result in memory, column by column, and serves it as a flat Qt table model with a
 * current record, buffered edits and sorting. Each Column keeps a null flag per physical row plus
 * either one byte buffer with a start offset and length per row (text) or one int64 per row
 * (numbers and decimals as raw values). m_order maps view rows to physical rows, so sorting and
 * deleting only rearrange or shorten m_order. Opening is split into prepareOpen, readRows (which
 * can report progress and be cancelled) and finishOpen, and open() runs them in turn. Changes wait
 * in m_buffer under the Edit or Insert state until post writes them and copies back what the table
 * really holds; the columns sit behind a shared_ptr that Rows snapshots share, and every write
 * goes through writableCols.
 */
#include "dataset.h"
#include "schema.h"
#include "progress.h"
#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace {
// The message requireOpen throws, after the dataset's name, when a dataset is used while closed.
QString closedText() { return QStringLiteral("数据集未打开，不能执行此操作"); }

// A column of the table that a result column of this name stands for (the key excepted). A table
// the catalogue does not know takes every column that comes from a table.
bool isTableColumn(const QString &table, const QString &column)
{
    // The key is never a stored column, so storedNames never lists id and "RETURNING id," plus
    // those names has no repeat.
    if (column.compare(u"id", Qt::CaseInsensitive) == 0) return false;
    const schema::Table *t = schema::table(table);
    // Only columns whose type the statement declares reach this test (readRows checks that first),
    // so computed expressions stay out even here.
    if (!t) return true;
    for (const schema::Column &c : t->columns)
        if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return true;
    return false;
}
}

// Appends one row from the statement's columns first, first+1, … to cols in order; every column
// gets exactly one null flag and one value slot, null or not, so its vectors stay as long as the
// row count.
void Dataset::readRow(const Statement &st, std::vector<Column> &cols, int first)
{
    const int n = int(cols.size());
    for (int k = 0; k < n; ++k) {
        Column &col = cols[size_t(k)];
        // With first = 1, cols[0] reads result column 1, which is how a row after a leading
        // "RETURNING id" is read.
        const int c = first + k;
        const Statement::Cell type = st.cell(c);
        const bool isNull = type == Statement::Cell::Null;
        col.null.push_back(isNull ? 1 : 0);
        if (col.kind == Kind::Text) {
            int len = 0;
            const char *p = st.bytes(c, &len);
            // start is the byte offset where this row's text begins; an empty or null text adds no
            // bytes and keeps length 0.
            col.start.push_back(col.bytes.size());
            col.len.push_back(uint32_t(len));
            if (len > 0) col.bytes.append(p, size_t(len));
        } else if (type == Statement::Cell::Float) {
            // A non-integer value in a number column (written by another program): keep it exact
            // to four decimals through its text.
            int len = 0;
            const char *p = st.bytes(c, &len);
            // Raw is the value at the Decimal scale; an Int column keeps raw / Scale, truncated
            // toward zero by integer division, so 2.75 becomes 2 and -2.75 becomes -2.
            const auto d = Decimal::parse(QString::fromUtf8(p, len));
            // Text that does not parse is kept as 0, with its null flag unset.
            const int64_t raw = d ? d->raw() : 0;
            col.num.push_back(col.kind == Kind::Decimal ? raw : raw / Decimal::Scale);
        } else if (type == Statement::Cell::Text && col.kind == Kind::Decimal) {
            int len = 0;
            const char *p = st.bytes(c, &len);
            // parseOr supplies the value kept when the text does not parse, so a bad cell never
            // throws here.
            col.num.push_back(Decimal::parseOr(QString::fromUtf8(p, len)).raw());
        } else {
            // An integer cell goes in unchanged, so a Decimal column takes it as its raw value; a
            // null cell keeps 0 behind its null flag.
            col.num.push_back(isNull ? 0 : st.integer(c));
        }
    }
}

Dataset::Dataset(Connection &conn, const QString &name, const QString &table, const QString &defaultSql,
                 QObject *parent)
    : QAbstractTableModel(parent), m_conn(conn), m_name(name), m_table(table), m_defaultSql(defaultSql)
{
    setObjectName(name);
    // The default statement is the text until clearSql or setSql replace it.
    m_sql << defaultSql;
}

void Dataset::clearSql()
{
    m_sql.clear();
    // Bindings go with the text they were made for, so a new statement never picks up old
    // parameter values.
    m_bindings.clear();
}

void Dataset::addSql(const QString &line) { m_sql << line; }

void Dataset::setSql(const QString &text)
{
    clearSql();
    m_sql << text;
}

void Dataset::bind(const QString &name, const QVariant &value)
{
    // A name bound again keeps its place and takes the new value; a new name is appended after the
    // others.
    for (Binding &b : m_bindings)
        if (b.name == name) { b.value = value; return; }
    m_bindings.push_back({name, value});
}

void Dataset::resetResult()
{
    // A new store rather than clearing the old one: a Rows snapshot still holding the old pointer
    // keeps its data.
    m_store = std::make_shared<std::vector<Column>>();
    m_colIndex.clear();
    m_physRows = 0;
    std::vector<int>().swap(m_order); // its memory given back, not kept for the next result
    m_cur = -1;
    m_eof = true;
    m_sort.clear();
    m_state = State::Browse;
    m_buffer.clear();
}

void Dataset::close()
{
    // Already closed with no columns: nothing to reset, so views get no needless reset or signals.
    if (!m_open && cols().empty()) return;
    beginResetModel();
    m_open = false;
    resetResult();
    endResetModel();
    Q_EMIT currentRowChanged(-1);
    Q_EMIT openedOrClosed();
}

void Dataset::open()
{
    // Closed first, so a failing prepare or read leaves the dataset closed and its views empty.
    close();
    std::unique_ptr<Fetch> fetch = prepareOpen();
    readRows(*fetch, nullptr);
    finishOpen(std::move(fetch));
}

Dataset::Fetch::~Fetch() = default;

std::unique_ptr<Dataset::Fetch> Dataset::prepareOpen()
{
    // The statement's lines are joined with newlines; m_sizeHint travels with the fetch so
    // readRows can reserve space.
    return std::unique_ptr<Fetch>(new Fetch(m_conn.prepare(m_sql.join(u'\n'), m_bindings), m_table, m_sizeHint));
}

bool Dataset::readRows(Fetch &f, job::Progress *progress)
{
    // Builds the columns apart from the model and leaves them in f; returns false, with no rows
    // kept, when progress reports a cancel.
    Statement &st = f.m_st;
    const int n = st.columnCount();
    std::vector<Column> cols(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) {
        Column &col = cols[size_t(c)];
        col.name = st.columnName(c);
        // Expressions whose type the statement does not declare take Decimal when their name marks
        // a decimal, and Text otherwise.
        switch (st.declared(c)) {
        case Statement::Declared::Decimal: col.kind = Kind::Decimal; break;
        case Statement::Declared::Int: col.kind = Kind::Int; break;
        case Statement::Declared::Text: col.kind = Kind::Text; break;
        case Statement::Declared::Unknown:
            col.kind = schema::isDecimalName(col.name) ? Kind::Decimal : Kind::Text;
        }
        // Stored columns are the ones lockCurrent re-reads and compares, RETURNING hands back, and
        // storeFresh overwrites.
        col.stored = st.declared(c) != Statement::Declared::Unknown && isTableColumn(f.m_table, col.name);
    }
    // The columns alone, for a result that was cancelled.
    const std::vector<Column> empty = cols;
    // The last result's size is a good guess for the next one: grow the columns once.
    if (f.m_sizeHint > 0) {
        for (Column &col : cols) {
            col.null.reserve(size_t(f.m_sizeHint));
            if (col.kind == Kind::Text) {
                col.start.reserve(size_t(f.m_sizeHint));
                col.len.reserve(size_t(f.m_sizeHint));
            } else {
                col.num.reserve(size_t(f.m_sizeHint));
            }
        }
    }
    int rows = 0;
    while (st.step()) {
        readRow(st, cols);
        ++rows;
        // Cancel is checked every 8192 rows and the stage text set every 65536: 200000 rows give
        // 24 checks and 3 stage updates.
        if (progress && rows % 8192 == 0) {
            if (progress->cancelled()) {
                // The columns without rows, so finishOpen can still build a model with the right
                // headers.
                f.m_cols = empty;
                f.m_rows = 0;
                return false;
            }
            if (rows % 65536 == 0) progress->setStage(QStringLiteral("正在查询……已读取 %1 行").arg(rows));
        }
    }
    f.m_cols = std::move(cols);
    f.m_rows = rows;
    return true;
}

void Dataset::finishOpen(std::unique_ptr<Fetch> fetch)
{
    // Drops whatever result is open now, since finishOpen can be reached after prepareOpen and
    // readRows ran on their own.
    close();
    std::vector<Column> cols = std::move(fetch->m_cols);
    const int rows = fetch->m_rows;
    const int n = int(cols.size());
    fetch.reset(); // the statement goes back to its connection here, on the connection's thread
    beginResetModel();
    m_store = std::make_shared<std::vector<Column>>(std::move(cols));
    // Keys are lower-case names, which makes every field lookup case-insensitive.
    for (int c = 0; c < n; ++c) m_colIndex.insert((*m_store)[size_t(c)].name.toLower(), c);
    m_physRows = rows;
    // This result's size becomes the reserve for the next open.
    m_sizeHint = rows;
    m_order.resize(size_t(rows));
    // The view starts in physical order; setSort or takeOrder rearrange it later.
    for (int i = 0; i < rows; ++i) m_order[size_t(i)] = i;
    m_open = true;
    // The first row becomes current; with no rows there is no current record and eof is set.
    m_cur = rows > 0 ? 0 : -1;
    m_eof = rows == 0;
    endResetModel();
    Q_EMIT currentRowChanged(m_cur);
    Q_EMIT openedOrClosed();
}

void Dataset::execSql()
{
    close();
    // The statement runs with the current bindings and no result is kept; the dataset stays closed
    // afterwards.
    m_conn.exec(m_sql.join(u'\n'), m_bindings);
}

void Dataset::setCurrent(int row)
{
    // The signal is sent only on a real change; callers that must send it anyway set m_cur to -2
    // first.
    if (row == m_cur) return;
    m_cur = row;
    Q_EMIT currentRowChanged(m_cur);
}

void Dataset::first()
{
    requireOpen();
    // eof is cleared here unless the result is empty.
    m_eof = m_order.empty();
    setCurrent(m_order.empty() ? -1 : 0);
}

void Dataset::next()
{
    requireOpen();
    // On the last row next does not move; it only sets eof.
    if (m_cur + 1 < recordCount()) setCurrent(m_cur + 1);
    else m_eof = true;
}

void Dataset::prior()
{
    requireOpen();
    if (m_cur > 0) setCurrent(m_cur - 1);
    // Unlike next, prior clears eof whenever the result has rows, even when already on the first
    // row.
    m_eof = m_order.empty();
}

void Dataset::last()
{
    requireOpen();
    m_eof = m_order.empty();
    // On an empty result this makes the current row -1.
    setCurrent(recordCount() - 1);
}

void Dataset::moveTo(int row)
{
    // Quietly ignores a closed dataset or a row out of range, where first, next, prior and last
    // throw when closed.
    if (!m_open || row < 0 || row >= recordCount()) return;
    m_eof = false;
    setCurrent(row);
}

// Returns -1 for a name the result does not have; requireField turns that into a DbError.
int Dataset::fieldIndex(const QString &field) const { return m_colIndex.value(field.toLower(), -1); }

QStringList Dataset::fieldNames() const
{
    QStringList out;
    for (const Column &c : cols()) out << c.name;
    return out;
}

void Dataset::requireOpen() const
{
    if (!m_open) throw DbError(m_name + u": " + closedText());
}

void Dataset::requireRecord() const
{
    requireOpen();
    if (m_cur < 0) throw DbError(m_name + QStringLiteral(": 没有当前记录"));
}

int Dataset::requireField(const QString &field) const
{
    requireOpen();
    const int c = fieldIndex(field);
    if (c < 0) throw DbError(m_name + QStringLiteral(": 找不到字段“") + field + u"”");
    return c;
}

// phys is a physical row, the index into the column vectors, not a view row.
bool Dataset::cellNull(int phys, int col) const { return cols()[size_t(col)].null[size_t(phys)] != 0; }

QString Dataset::Column::textAt(int phys) const
{
    // A null cell gives an empty string whatever the kind; decimals give their plain text.
    if (null[size_t(phys)]) return {};
    switch (kind) {
    case Kind::Text: return QString::fromUtf8(bytes.data() + start[size_t(phys)], qsizetype(len[size_t(phys)]));
    case Kind::Decimal: return Decimal::fromRaw(num[size_t(phys)]).toPlain();
    case Kind::Int: return QString::number(num[size_t(phys)]);
    }
    return {};
}

Decimal Dataset::Column::decAt(int phys) const
{
    if (null[size_t(phys)]) return {};
    switch (kind) {
    case Kind::Decimal: return Decimal::fromRaw(num[size_t(phys)]);
    case Kind::Int: return Decimal::fromInt(num[size_t(phys)]);
    case Kind::Text: {
        const QString t = textAt(phys);
        // A blank text counts as no value; any other text that does not parse throws DbError.
        if (t.trimmed().isEmpty()) return {};
        const auto d = Decimal::parse(t);
        if (!d) throw DbError(u"“" + t + QStringLiteral("”不是有效的数值"));
        return *d;
    }
    }
    return {};
}

QString Dataset::cellText(int phys, int col) const { return cols()[size_t(col)].textAt(phys); }

Decimal Dataset::cellDec(int phys, int col) const { return cols()[size_t(col)].decAt(phys); }

std::vector<Dataset::Column> &Dataset::writableCols()
{
    // A snapshot taken for work on another thread keeps the values it shares as they were.
    if (m_store.use_count() > 1) m_store = std::make_shared<std::vector<Column>>(*m_store);
    return *m_store;
}

Dataset::Rows Dataset::rows() const
{
    Rows r;
    // A closed dataset gives an empty Rows, whose columnCount is 0.
    if (!m_open) return r;
    // The columns are shared, not read again: a later change here goes through writableCols and
    // leaves them alone.
    r.m_cols = m_store;
    r.m_order = m_order;
    r.m_colIndex = m_colIndex;
    return r;
}

int Dataset::Rows::columnCount() const { return m_cols ? int(m_cols->size()) : 0; }
int Dataset::Rows::fieldIndex(const QString &field) const { return m_colIndex.value(field.toLower(), -1); }
Dataset::Kind Dataset::Rows::fieldKind(int col) const { return (*m_cols)[size_t(col)].kind; }
// Rows map their view rows through the order taken at the time of the snapshot.
QString Dataset::Rows::textAt(int row, int col) const { return (*m_cols)[size_t(col)].textAt(m_order[size_t(row)]); }
Decimal Dataset::Rows::decAt(int row, int col) const { return (*m_cols)[size_t(col)].decAt(m_order[size_t(row)]); }
bool Dataset::Rows::isNullAt(int row, int col) const { return (*m_cols)[size_t(col)].null[size_t(m_order[size_t(row)])] != 0; }

QVariant Dataset::cellValue(int phys, int col) const
{
    const Column &c = cols()[size_t(col)];
    // Null gives an invalid QVariant; decimals stay Decimal and integers qlonglong, so an edit
    // keeps the column's type.
    if (c.null[size_t(phys)]) return {};
    switch (c.kind) {
    case Kind::Decimal: return QVariant::fromValue(Decimal::fromRaw(c.num[size_t(phys)]));
    case Kind::Int: return QVariant::fromValue<qlonglong>(c.num[size_t(phys)]);
    case Kind::Text: return cellText(phys, col);
    }
    return {};
}

QVariant Dataset::currentValue(int col) const
{
    // While editing or inserting, a field set through setValue shows its new value before it is
    // posted.
    if (m_state != State::Browse && m_buffer.contains(col)) return m_buffer.value(col);
    // A new record has no stored row: a field not yet set reads as null.
    if (m_state == State::Insert) return {};
    requireRecord();
    return cellValue(physical(m_cur), col);
}

QString Dataset::text(const QString &field) const
{
    const int c = requireField(field);
    // Browsing reads the column straight away, without going through a QVariant.
    if (m_state == State::Browse) {
        requireRecord();
        return cellText(physical(m_cur), c);
    }
    const QVariant v = currentValue(c);
    if (v.metaType() == QMetaType::fromType<Decimal>()) return v.value<Decimal>().toPlain();
    return v.toString();
}

Decimal Dataset::dec(const QString &field) const
{
    const int c = requireField(field);
    if (m_state == State::Browse) {
        requireRecord();
        return cellDec(physical(m_cur), c);
    }
    const QVariant v = currentValue(c);
    if (v.metaType() == QMetaType::fromType<Decimal>()) return v.value<Decimal>();
    // An unset field in Insert, or a null one, gives the default Decimal.
    if (!v.isValid() || v.isNull()) return {};
    if (v.metaType().id() == QMetaType::LongLong) return Decimal::fromInt(v.toLongLong());
    return Decimal::parseOr(v.toString());
}

qint64 Dataset::integer(const QString &field) const
{
    const int c = requireField(field);
    const QVariant v = currentValue(c);
    // Decimals are rounded to no decimals and then divided down to an integer; other values go
    // through toLongLong, which gives 0 for null or non-numeric text.
    if (v.metaType() == QMetaType::fromType<Decimal>()) return v.value<Decimal>().rounded(0).raw() / Decimal::Scale;
    return v.toLongLong();
}

bool Dataset::isNull(const QString &field) const
{
    const int c = requireField(field);
    const QVariant v = currentValue(c);
    // In Insert, a field not set yet counts as null.
    return !v.isValid() || v.isNull();
}

QVariant Dataset::value(const QString &field) const { return currentValue(requireField(field)); }

// View row to physical row; the Rows helpers do the same through their own order.
QString Dataset::textAt(int row, int col) const { return cellText(physical(row), col); }
Decimal Dataset::decAt(int row, int col) const { return cellDec(physical(row), col); }
bool Dataset::isNullAt(int row, int col) const { return cellNull(physical(row), col); }

int Dataset::idColumn() const
{
    const int c = fieldIndex(QStringLiteral("id"));
    // Posting, removing and locating a record all need the id column and stop here without it.
    if (c < 0) throw DbError(m_name + QStringLiteral(": 结果中没有id字段，无法定位记录"));
    return c;
}

void Dataset::append()
{
    requireOpen();
    // A pending insert or edit is posted first; if that throws, the new record is not started.
    if (m_state != State::Browse) post();
    m_buffer.clear();
    m_state = State::Insert;
}

void Dataset::edit()
{
    requireRecord();
    // Already editing keeps the buffered changes; a pending insert is posted before editing the
    // current record.
    if (m_state == State::Edit) return;
    if (m_state == State::Insert) post();
    m_buffer.clear();
    m_state = State::Edit;
}

QVariant Dataset::convertForColumn(int col, const QVariant &v) const
{
    const Kind k = cols()[size_t(col)].kind;
    if (!v.isValid() || v.isNull()) return {};
    const bool isDec = v.metaType() == QMetaType::fromType<Decimal>();
    switch (k) {
    case Kind::Decimal: {
        if (isDec) return v;
        if (v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::LongLong)
            return QVariant::fromValue(Decimal::fromInt(v.toLongLong()));
        const QString t = v.toString();
        // E.g. "12.30" becomes the Decimal 12.30, "  " becomes null and "abc" throws.
        if (t.trimmed().isEmpty()) return {}; // an empty text makes a number field null
        const auto d = Decimal::parse(t);
        if (!d) throw DbError(u"“" + t + QStringLiteral("”不是有效的数值"));
        return QVariant::fromValue(*d);
    }
    case Kind::Int: {
        // Decimal into an integer column keeps the whole part, truncated toward zero.
        if (isDec) return QVariant::fromValue<qlonglong>(v.value<Decimal>().raw() / Decimal::Scale);
        bool ok = false;
        // Trimmed, so " 42 " gives 42; a text that is blank after trimming does not parse and
        // throws.
        const qlonglong n = v.toString().trimmed().toLongLong(&ok);
        if (!ok) throw DbError(u"“" + v.toString() + QStringLiteral("”不是有效的整数"));
        return n;
    }
    case Kind::Text:
        if (isDec) return v.value<Decimal>().toPlain();
        return v.toString();
    }
    return v;
}

void Dataset::setValue(const QString &field, const QVariant &value)
{
    const int c = requireField(field);
    // The edit starts before conversion, so a value that fails to convert leaves the dataset in
    // Edit with its buffer unchanged.
    if (m_state == State::Browse) edit();
    m_buffer.insert(c, convertForColumn(c, value));
}

void Dataset::appendEmptyPhysicalRow()
{
    for (Column &c : writableCols()) {
        // Every column gains a null slot, so the new row is null everywhere until setCell fills
        // it.
        c.null.push_back(1);
        if (c.kind == Kind::Text) {
            c.start.push_back(c.bytes.size());
            c.len.push_back(0);
        } else {
            c.num.push_back(0);
        }
    }
    ++m_physRows;
}

void Dataset::setCell(int phys, int col, const QVariant &v)
{
    Column &c = writableCols()[size_t(col)];
    const bool isNull = !v.isValid() || v.isNull();
    c.null[size_t(phys)] = isNull ? 1 : 0;
    if (c.kind == Kind::Text) {
        // New text is appended to the buffer and start points at the copy; the row's old bytes
        // stay where they were.
        const QByteArray u = isNull ? QByteArray() : v.toString().toUtf8();
        c.start[size_t(phys)] = c.bytes.size();
        c.len[size_t(phys)] = uint32_t(u.size());
        c.bytes.append(u.constData(), size_t(u.size()));
    } else if (c.kind == Kind::Decimal) {
        // A Decimal column expects a Decimal variant, which convertForColumn makes sure of.
        c.num[size_t(phys)] = isNull ? 0 : v.value<Decimal>().raw();
    } else {
        c.num[size_t(phys)] = isNull ? 0 : v.toLongLong();
    }
}

qlonglong Dataset::currentId() const
{
    // The id is read from the column's numbers as stored for the current record.
    return cols()[size_t(idColumn())].num[size_t(physical(m_cur))];
}

QString Dataset::storedNames() const
{
    QStringList names;
    for (const Column &c : cols())
        if (c.stored) names << c.name;
    // A comma list of names, used as is in the SELECT of readStoredRow and in RETURNING.
    return names.join(u',');
}

std::vector<Dataset::Column> Dataset::freshRow(const Statement &st, int first) const
{
    // fresh has one entry per result column; columns that are not stored stay empty, with no null
    // flag, and storeFresh skips them.
    std::vector<Column> fresh(cols().size()), read;
    for (size_t c = 0; c < cols().size(); ++c) {
        fresh[c].kind = cols()[c].kind;
        if (!cols()[c].stored) continue;
        Column col;
        col.kind = cols()[c].kind;
        read.push_back(std::move(col));
    }
    if (read.empty()) return fresh;
    // Stored columns are read in result order from first on: with stored name and price after id,
    // first = 1 reads name from column 1 and price from column 2.
    readRow(st, read, first);
    size_t i = 0;
    for (size_t c = 0; c < cols().size(); ++c)
        if (cols()[c].stored) fresh[c] = std::move(read[i++]);
    return fresh;
}

std::vector<Dataset::Column> Dataset::readStoredRow(qlonglong id, bool *found)
{
    const QString names = storedNames();
    // With no stored columns, only id is read, which still tells whether the row exists.
    Statement st = m_conn.prepare(QStringLiteral("SELECT ") + (names.isEmpty() ? QStringLiteral("id") : names)
                                      + QStringLiteral(" FROM ") + m_table + QStringLiteral(" WHERE id=?"),
                                  {{{}, QVariant::fromValue(id)}});
    *found = st.step();
    // A missing row gives empty columns in the result's shape.
    return *found ? freshRow(st) : std::vector<Column>(cols().size());
}

bool Dataset::sameCell(int phys, int col, const Column &fresh) const
{
    const Column &c = cols()[size_t(col)];
    const bool na = c.null[size_t(phys)] != 0, nb = fresh.null[0] != 0;
    // Two nulls are equal; a null and a value never are.
    if (na || nb) return na == nb;
    if (c.kind != Kind::Text) return c.num[size_t(phys)] == fresh.num[0];
    const uint32_t len = c.len[size_t(phys)];
    // Text is equal when the lengths match and the bytes are the same.
    return len == fresh.len[0] && std::equal(c.bytes.data() + c.start[size_t(phys)], c.bytes.data() + c.start[size_t(phys)] + len,
                                             fresh.bytes.data());
}

void Dataset::storeFresh(int phys, const std::vector<Column> &fresh)
{
    // Writes the table's values over the stored columns of row phys; columns with no fresh value
    // keep theirs.
    std::vector<Column> &all = writableCols();
    for (size_t col = 0; col < all.size(); ++col) {
        Column &c = all[col];
        const Column &f = fresh[col];
        if (!c.stored || f.null.empty()) continue;
        c.null[size_t(phys)] = f.null[0];
        if (c.kind == Kind::Text) {
            c.start[size_t(phys)] = c.bytes.size();
            c.len[size_t(phys)] = f.len[0];
            c.bytes.append(f.bytes.data(), f.len[0]);
        } else {
            c.num[size_t(phys)] = f.num[0];
        }
    }
}

Dataset::RowState Dataset::lockCurrent()
{
    requireRecord();
    const qlonglong id = currentId();
    // The row is locked through the connection before it is read again, so the comparison that
    // follows decides on the row the write will meet.
    m_conn.lockRows(m_table, QStringLiteral("id"), {QVariant::fromValue(id)});
    bool found = false;
    const std::vector<Column> fresh = readStoredRow(id, &found);
    if (!found) return RowState::Gone;
    const int phys = physical(m_cur);
    for (size_t c = 0; c < cols().size(); ++c)
        if (cols()[c].stored && !sameCell(phys, int(c), fresh[c])) return RowState::Changed;
    return RowState::Same;
}

void Dataset::verifyCurrent()
{
    const RowState now = lockCurrent();
    // The flag tells StaleRowError whether the row is gone or only changed.
    if (now != RowState::Same) throw StaleRowError(this, now == RowState::Gone);
}

// Takes the table's current values into the current record without comparing; columns that are not
// stored keep what the query gave.
void Dataset::reloadCurrent()
{
    requireRecord();
    bool found = false;
    const std::vector<Column> fresh = readStoredRow(currentId(), &found);
    if (!found) throw StaleRowError(this, true);
    storeFresh(physical(m_cur), fresh);
    Q_EMIT dataChanged(index(m_cur, 0), index(m_cur, columnCount() - 1));
}

void Dataset::post()
{
    // Nothing pending: posting in Browse does nothing.
    if (m_state == State::Browse) return;
    const QString table = m_table;
    if (m_state == State::Insert) {
        const int idc = idColumn();
        QStringList names, marks;
        Bindings values;
        for (auto it = m_buffer.cbegin(); it != m_buffer.cend(); ++it) {
            // The id is never inserted; the table assigns it and RETURNING hands it back.
            if (it.key() == idc) continue;
            names << cols()[size_t(it.key())].name;
            marks << QStringLiteral("?");
            values.push_back({{}, it.value()});
        }
        QString sql = QStringLiteral("INSERT INTO ") + table;
        // With nothing set, the row is made from the table's defaults alone.
        if (names.isEmpty()) sql += QStringLiteral(" DEFAULT VALUES");
        else sql += QStringLiteral(" (") + names.join(u',') + QStringLiteral(") VALUES (") + marks.join(u',') + u')';
        // The row as the table holds it, handed back by the insert itself: defaults and values
        // set by triggers included, so that a later change of it is checked against what is
        // really there. Its id comes first.
        const QString stored = storedNames();
        sql += QStringLiteral(" RETURNING id") + (stored.isEmpty() ? QString() : u',' + stored);
        Statement st = m_conn.prepare(sql, values);
        // No row back: the insert stays pending with its buffer, so the caller can cancel or
        // retry.
        if (!st.step()) throw DbError(QStringLiteral("新增的记录未写入：") + table);
        const qint64 id = st.integer(0);
        // Column 0 is the id, so the stored columns start at 1.
        std::vector<Column> fresh = freshRow(st, 1);
        while (st.step()) {} // to its end: committed when no transaction holds it
        // Initials are filled in right after the statement: read once more to hold them too.
        bool found = true;
        if (st.fillsInitials()) fresh = readStoredRow(id, &found);
        // The new record is appended at the end of the view, whatever the sort order.
        const int row = recordCount();
        beginInsertRows({}, row, row);
        appendEmptyPhysicalRow();
        const int phys = m_physRows - 1;
        for (auto it = m_buffer.cbegin(); it != m_buffer.cend(); ++it) setCell(phys, it.key(), it.value());
        setCell(phys, idc, QVariant::fromValue<qlonglong>(id));
        // When the second read finds nothing, the record keeps the buffered values and its id.
        if (found) storeFresh(phys, fresh);
        m_order.push_back(phys);
        endInsertRows();
        m_state = State::Browse;
        m_buffer.clear();
        m_eof = false;
        // The new record becomes current and eof is cleared.
        setCurrent(row);
        return;
    }
    // Edit: the changed fields of the current record, written only on the row as it was read.
    const int idc = idColumn();
    const int phys = physical(m_cur);
    std::vector<Column> fresh;
    try {
        // Verify, update and re-read belong to one transaction, committed only when all three
        // succeed.
        Connection::Transaction t(m_conn);
        verifyCurrent();
        QStringList sets;
        Bindings values;
        for (auto it = m_buffer.cbegin(); it != m_buffer.cend(); ++it) {
            if (it.key() == idc) continue;
            sets << cols()[size_t(it.key())].name + QStringLiteral("=?");
            values.push_back({{}, it.value()});
        }
        // The id is bound last, matching the single mark in WHERE id=?.
        values.push_back({{}, QVariant::fromValue<qlonglong>(cols()[size_t(idc)].num[size_t(phys)])});
        // With only the id buffered there is no UPDATE, but the row is still checked and read
        // again.
        if (!sets.isEmpty()) {
            const int n = m_conn.exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(u',')
                                          + QStringLiteral(" WHERE id=?"),
                                      values);
            // No row updated means the row is gone; more than one counts as changed.
            if (n != 1) throw StaleRowError(this, n == 0);
        }
        bool found = false;
        fresh = readStoredRow(currentId(), &found);
        if (!found) throw StaleRowError(this, true);
        t.commit();
    } catch (const StaleRowError &) {
        cancel(); // a change made on a stale row is never written
        throw;
    }
    // The local copy is updated only after commit; other errors leave the record and its buffer as
    // they were.
    for (auto it = m_buffer.cbegin(); it != m_buffer.cend(); ++it)
        if (it.key() != idc) setCell(phys, it.key(), it.value());
    // The table's values come last, so values set by the table itself show in place of the
    // buffered ones.
    storeFresh(phys, fresh);
    m_state = State::Browse;
    m_buffer.clear();
    Q_EMIT dataChanged(index(m_cur, 0), index(m_cur, columnCount() - 1));
}

void Dataset::cancel()
{
    m_state = State::Browse;
    m_buffer.clear();
}

void Dataset::remove()
{
    // A record not yet posted is only discarded; nothing reaches the table.
    if (m_state == State::Insert) { cancel(); return; }
    // A pending edit of the current record is dropped before deleting it.
    m_state = State::Browse;
    m_buffer.clear();
    requireRecord();
    Connection::Transaction t(m_conn);
    verifyCurrent();
    const int n = m_conn.exec(QStringLiteral("DELETE FROM ") + m_table + QStringLiteral(" WHERE id=?"),
                              {{{}, QVariant::fromValue(currentId())}});
    // The delete is committed only when exactly one row went; otherwise the transaction is not
    // committed.
    if (n != 1) throw StaleRowError(this, n == 0);
    t.commit();
    forgetCurrent();
}

// Drops the current record from the view only; its physical row stays in the columns, out of
// m_order.
void Dataset::forgetCurrent()
{
    requireRecord();
    const int row = m_cur;
    beginRemoveRows({}, row, row);
    m_order.erase(m_order.begin() + row);
    endRemoveRows();
    const int n = recordCount();
    m_eof = n == 0;
    m_cur = -2; // force the signal
    // The record now at the same place becomes current, or the last one when the removed record
    // was last.
    setCurrent(n == 0 ? -1 : std::min(row, n - 1));
}

void Dataset::refresh()
{
    // The current record is remembered by its id, so it can be found again after reopening and
    // re-sorting.
    const bool hadRecord = m_open && m_cur >= 0 && fieldIndex(QStringLiteral("id")) >= 0;
    const qlonglong id = hadRecord ? currentId() : -1;
    const int row = m_cur;
    const QString sort = m_sort;
    open();
    if (!sort.isEmpty()) setSort(sort);
    if (isEmpty()) return;
    if (hadRecord) {
        const int idc = fieldIndex(QStringLiteral("id"));
        for (int r = 0; r < recordCount(); ++r)
            if (idc >= 0 && !isNullAt(r, idc) && cols()[size_t(idc)].num[size_t(physical(r))] == id) {
                moveTo(r);
                return;
            }
    }
    // When the id is not found, the same position is kept, held within the new row count.
    if (row >= 0) moveTo(std::min(row, recordCount() - 1));
}

void Dataset::setSort(const QString &sort)
{
    requireOpen();
    m_sort = sort.trimmed();
    // An unknown sort field leaves the order unchanged, though m_sort still takes the new text.
    if (std::optional<std::vector<int>> order = sortedOrder(m_sort, nullptr)) adoptOrder(std::move(*order));
}

void Dataset::takeOrder(const QString &sort, std::vector<int> order)
{
    requireOpen();
    m_sort = sort.trimmed();
    adoptOrder(std::move(order));
}

std::optional<std::vector<int>> Dataset::sortedOrder(const QString &sort, job::Progress *progress) const
{
    // The sort text is a field name, then DESC in any case for descending; any other second word
    // sorts ascending, e.g. "price desc" is descending.
    const QStringList parts = sort.split(u' ', Qt::SkipEmptyParts);
    const int c = parts.isEmpty() ? -1 : fieldIndex(parts.first());
    if (c < 0) return std::nullopt;
    const bool desc = parts.size() > 1 && parts[1].compare(u"DESC", Qt::CaseInsensitive) == 0;
    const Column &col = cols()[size_t(c)];
    // Every 16384 rows progress gets a report; a report returning false stops the sort.
    const auto stopped = [progress, this](int done) {
        return progress && done % 16384 == 0 && !progress->report(done, m_physRows);
    };
    // Rows still in the result (deleted rows are gone from m_order).
    std::vector<int> order(m_order.begin(), m_order.end());
    // Dates, numbers kept as text, barcodes: digits and the marks between them sort by the
    // locale's collation exactly as by their codes (space, then - . /, then the digits), so they
    // are compared as they are, ten times faster than through collation keys.
    const auto plain = [&] {
        // Every physical row is checked, including rows already removed from the view.
        for (int p = 0; p < m_physRows; ++p) {
            if (col.null[size_t(p)]) continue;
            for (const QChar ch : cellText(p, c)) {
                const char16_t u = ch.unicode();
                if (!((u >= u'0' && u <= u'9') || u == u'-' || u == u'.' || u == u'/' || u == u' ')) return false;
            }
        }
        return true;
    };
    // The texts are copied once, so the sort does not decode UTF-8 on every comparison.
    if (col.kind == Kind::Text && plain()) {
        std::vector<QString> texts;
        texts.reserve(size_t(m_physRows));
        for (int p = 0; p < m_physRows; ++p) {
            texts.push_back(cellText(p, c));
            if (stopped(p)) return std::nullopt;
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const bool na = col.null[size_t(a)], nb = col.null[size_t(b)];
            if (na != nb) return desc ? nb : na; // nulls first ascending
            const int r = QString::compare(texts[size_t(a)], texts[size_t(b)], Qt::CaseSensitive);
            return desc ? r > 0 : r < 0;
        });
    } else if (col.kind == Kind::Text) {
        // One collation key per physical row, made once, instead of collating at every comparison.
        QCollator coll(QLocale(QLocale::Chinese, QLocale::China));
        coll.setNumericMode(false);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(m_physRows));
        for (int p = 0; p < m_physRows; ++p) {
            keys.push_back(coll.sortKey(cellText(p, c)));
            if (stopped(p)) return std::nullopt;
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const bool na = col.null[size_t(a)], nb = col.null[size_t(b)];
            if (na != nb) return desc ? nb : na; // nulls first ascending
            const int r = keys[size_t(a)].compare(keys[size_t(b)]);
            return desc ? r > 0 : r < 0;
        });
    } else {
        // Raw numbers compare directly; decimals share one scale, so raw order is value order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const bool na = col.null[size_t(a)], nb = col.null[size_t(b)];
            if (na != nb) return desc ? nb : na;
            const int64_t x = col.num[size_t(a)], y = col.num[size_t(b)];
            return desc ? x > y : x < y;
        });
    }
    // A cancel arriving during the sort discards its order.
    if (progress && progress->cancelled()) return std::nullopt;
    return order;
}

void Dataset::adoptOrder(std::vector<int> order)
{
    // The current record is followed by its physical row, so it stays current at its new place.
    const int curPhys = m_cur >= 0 ? physical(m_cur) : -1;
    beginResetModel();
    m_order = std::move(order);
    endResetModel();
    int row = -1;
    if (curPhys >= 0)
        row = int(std::find(m_order.begin(), m_order.end(), curPhys) - m_order.begin());
    // -2 forces the signal even when the current position does not change.
    m_cur = -2;
    setCurrent(row);
}

void Dataset::suspend()
{
    // Calls nest: only the first suspend and the last matching resume send the signal.
    if (m_suspend++ == 0) Q_EMIT suspendedChanged(true);
}

void Dataset::resume()
{
    // A resume without a suspend is ignored, so the count never goes below 0.
    if (m_suspend > 0 && --m_suspend == 0) Q_EMIT suspendedChanged(false);
}

// A flat table: an item has no children.
int Dataset::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : recordCount(); }
int Dataset::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(cols().size()); }

QVariant Dataset::data(const QModelIndex &index, int role) const
{
    // Rows or columns out of range give an invalid value rather than an out-of-range read.
    if (!index.isValid() || index.row() >= recordCount() || index.column() >= columnCount()) return {};
    // Display shows text, decimals in their plain form; editing gets the typed value from
    // cellValue.
    if (role == Qt::DisplayRole) return textAt(index.row(), index.column());
    if (role == Qt::EditRole) return cellValue(physical(index.row()), index.column());
    return {};
}

QVariant Dataset::headerData(int section, Qt::Orientation o, int role) const
{
    // Horizontal headers show the result's column names; everything else is left to the base
    // class.
    if (role == Qt::DisplayRole && o == Qt::Horizontal && section < columnCount())
        return cols()[size_t(section)].name;
    return QAbstractTableModel::headerData(section, o, role);
}
