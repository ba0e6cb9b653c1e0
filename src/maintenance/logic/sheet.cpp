/*
 * Reads the rows of the sheet "Sheet1" from an .xlsx, .xls or .csv file into text cells, chosen by
 * the file's extension. Each reader first collects its rows, with their spreadsheet row numbers,
 * then hands them to fromRows, which takes row 1 as the headings. The .xlsx reader reads the zip's
 * workbook and its relationships to find the sheet's part, then looks up shared strings and date
 * styles by index. Every reader reports progress every 512 rows and stops with the cancelled text
 * when the report returns false.
 */
#include "sheet.h"
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <freexl.h>
#include <zip.h>

namespace sheet {
namespace {

const QString kSheetName = QStringLiteral("Sheet1");

// Returns nullopt so a reader can set the reason and give up in one statement; a null error
// pointer just drops the reason.
std::nullopt_t fail(QString *error, const QString &why)
{
    if (error) *error = why;
    return std::nullopt;
}

QString missingSheet() { return QStringLiteral("找不到工作表Sheet1"); }

// Tells how far the reading got every so many rows; false when it is to stop.
bool readSoFar(job::Progress *progress, size_t rows, qint64 done, qint64 total)
{
    // Only every 512th row reaches the report, so a cancel is noticed at most 511 rows late; every
    // other row returns true without reporting.
    return rows % 512 != 0 || job::report(progress, done, total);
}

// Splits the first row off as the headings.
Sheet fromRows(std::vector<Row> rows)
{
    // An empty list gives a sheet with neither headings nor rows.
    Sheet s;
    if (rows.empty()) return s;
    // Headings are taken only when the first row kept is row 1; a file whose first stored row is
    // row 3 keeps every row as data and has no headings.
    if (rows.front().line == 1) {
        for (const Cell &c : rows.front().cells) s.headings << c.text.trimmed();
        rows.erase(rows.begin());
    }
    s.rows = std::move(rows);
    return s;
}

// Column letters of a cell reference ("AB12") as a 0-based index; -1 without letters.
int columnOf(QStringView ref)
{
    // Only capital letters count and the first other character ends the scan: "AB12" gives A = 1,
    // then 1 * 26 + 2 = 28, minus 1 = 27; "12" has no letters and gives -1.
    int col = 0, letters = 0;
    for (QChar ch : ref) {
        if (ch < u'A' || ch > u'Z') break;
        col = col * 26 + (ch.unicode() - u'A' + 1);
        ++letters;
    }
    return letters ? col - 1 : -1;
}

void put(Row &row, int col, Cell cell)
{
    // A cell without a known column goes after the row's last cell; columns skipped before it stay
    // as empty default cells.
    if (col < 0) col = int(row.cells.size());
    if (int(row.cells.size()) <= col) row.cells.resize(col + 1);
    row.cells[col] = std::move(cell);
}

// --- .xlsx: a zip of XML parts ---

struct Zip {
    // Owns the open archive; zip_discard closes it without writing anything back.
    zip_t *z = nullptr;
    ~Zip()
    {
        if (z) zip_discard(z);
    }
    std::optional<QByteArray> part(const QString &name) const
    {
        // Reads a whole entry into memory. An entry that is missing, has no size or reads short
        // gives nullopt.
        const QByteArray n = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(z, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
        zip_file_t *f = zip_fopen(z, n.constData(), 0);
        if (!f) return std::nullopt;
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        if (got != zip_int64_t(st.size)) return std::nullopt;
        return data;
    }
};

// Compares only the local name, so the namespaced r:id of a sheet is found by asking for "id". A
// missing attribute gives an empty string.
QString attribute(const QXmlStreamReader &x, QStringView localName)
{
    for (const QXmlStreamAttribute &a : x.attributes())
        if (a.name() == localName) return a.value().toString();
    return {};
}

// The part holding the sheet "Sheet1", from the workbook and its relationships.
std::optional<QString> sheetPart(const Zip &zip, QString *error)
{
    const auto workbook = zip.part(QStringLiteral("xl/workbook.xml"));
    if (!workbook) return fail(error, QStringLiteral("不是有效的Excel文件"));
    QString relId;
    QXmlStreamReader x(*workbook);
    // Takes the first sheet named exactly "Sheet1"; a workbook without one fails with the
    // missing-sheet text.
    while (!x.atEnd() && relId.isEmpty())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"sheet"
            && attribute(x, u"name") == kSheetName)
            relId = attribute(x, u"id");
    if (relId.isEmpty()) return fail(error, missingSheet());
    const auto rels = zip.part(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!rels) return fail(error, QStringLiteral("不是有效的Excel文件"));
    QXmlStreamReader r(*rels);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == u"Relationship"
            && attribute(r, u"Id") == relId) {
            const QString target = attribute(r, u"Target");
            // A relative target is relative to the xl folder: "worksheets/sheet1.xml" becomes
            // "xl/worksheets/sheet1.xml". A leading slash means the archive root.
            return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    return fail(error, missingSheet());
}

std::vector<QString> sharedStrings(const Zip &zip)
{
    // The vector index is the string's position among the si elements, which is what an "s" cell's
    // value holds. Without this part the vector is empty and every shared-string cell reads as
    // empty text.
    std::vector<QString> out;
    const auto data = zip.part(QStringLiteral("xl/sharedStrings.xml"));
    if (!data) return out;
    QXmlStreamReader x(*data);
    QString current;
    // A counter rather than a flag, so the text elements of every open rPh are skipped.
    int phonetic = 0; // reading hints inside a string are not part of its text
    while (!x.atEnd()) {
        switch (x.readNext()) {
        case QXmlStreamReader::StartElement:
            if (x.name() == u"si") current.clear();
            else if (x.name() == u"rPh") ++phonetic;
            else if (x.name() == u"t" && !phonetic) current += x.readElementText();
            break;
        case QXmlStreamReader::EndElement:
            if (x.name() == u"si") out.push_back(current);
            else if (x.name() == u"rPh") --phonetic;
            break;
        default: break;
        }
    }
    return out;
}

// The cell styles (by their index, the cells' attribute s) whose number format shows a day: the
// built-in day formats and any format of the file's own that writes a year or a day.
std::vector<bool> dateStyles(const Zip &zip)
{
    // Without a styles part the vector is empty, and no cell is read as a date.
    std::vector<bool> out;
    const auto data = zip.part(QStringLiteral("xl/styles.xml"));
    if (!data) return out;
    QHash<int, bool> custom;
    auto isDayFormat = [](QString code) {
        static const QRegularExpression quoted(QStringLiteral(R"("[^"]*"|\[[^\]]*\]|\\.)"));
        // Quoted text, bracketed sections such as a colour and escaped characters are removed
        // first, so the format "day" 0.00 becomes 0.00 and is not taken as a day.
        code.remove(quoted);
        return code.contains(u'y', Qt::CaseInsensitive) || code.contains(u'd', Qt::CaseInsensitive);
    };
    auto builtInDay = [](int id) { return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58); };
    QXmlStreamReader x(*data);
    bool inXfs = false;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            // A file's own formats are looked up when the cellXfs entries are read, so they count
            // only when the numFmt elements come before cellXfs in the part.
            if (x.name() == u"numFmt")
                custom.insert(attribute(x, u"numFmtId").toInt(), isDayFormat(attribute(x, u"formatCode")));
            else if (x.name() == u"cellXfs") inXfs = true;
            else if (x.name() == u"xf" && inXfs) {
                const int id = attribute(x, u"numFmtId").toInt();
                out.push_back(custom.contains(id) ? custom.value(id) : builtInDay(id));
            }
        } else if (t == QXmlStreamReader::EndElement && x.name() == u"cellXfs") {
            inXfs = false;
        }
    }
    return out;
}

// --- .csv ---

QString decodeText(QByteArray bytes)
{
    // A UTF-8 byte order mark is dropped. If the bytes are not valid UTF-8, the whole text is
    // decoded again as GB18030.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    QStringDecoder gb("GB18030");
    return gb.decode(bytes);
}

} // namespace

bool Row::isBlank() const
{
    // A row without cells, or with only whitespace, counts as blank.
    for (const Cell &c : cells)
        if (!c.text.trimmed().isEmpty()) return false;
    return true;
}

QString numberText(double v)
{
    QString s = QString::number(v, 'g', 15);
    // When 15 significant digits would need an exponent, the number is written with 4 decimals and
    // the trailing zeros and point are cut: 1e20 becomes "100000000000000000000", and 0.00001
    // becomes "0.0000" and then "0".
    if (s.contains(u'e')) {
        s = QString::number(v, 'f', 4);
        while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.'))) s.chop(1);
    }
    return s;
}

std::optional<Sheet> readXls(const QString &path, QString *error, job::Progress *progress)
{
    const void *h = nullptr;
    const QByteArray p = QFile::encodeName(path);
    // Closer holds a reference to the handle, so the file is closed on every return after
    // freexl_open, including the early failures.
    struct Closer {
        const void *&h;
        ~Closer()
        {
            if (h) freexl_close(h);
        }
    } closer{h};
    if (freexl_open(p.constData(), &h) != FREEXL_OK) return fail(error, QStringLiteral("不是有效的Excel 97-2003文件"));
    unsigned int count = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) return fail(error, missingSheet());
    int index = -1;
    for (unsigned short i = 0; i < count && index < 0; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(h, i, &name) == FREEXL_OK && name && QString::fromUtf8(name) == kSheetName)
            index = i;
    }
    if (index < 0 || freexl_select_active_worksheet(h, (unsigned short)index) != FREEXL_OK)
        return fail(error, missingSheet());
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK) return fail(error, missingSheet());
    std::vector<Row> out;
    out.reserve(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        Row row;
        row.line = int(r) + 1;
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            // Cells that cannot be read, or are of any other type, such as empty cells, are
            // skipped and stay default.
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK) continue;
            Cell cell;
            switch (v.type) {
            case FREEXL_CELL_INT: cell = {QString::number(v.value.int_value), true}; break;
            case FREEXL_CELL_DOUBLE: cell = {numberText(v.value.double_value), true}; break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
                // A date or date-time cell keeps its first ten characters, which drops the time of
                // day.
                cell = {QString::fromUtf8(v.value.text_value).left(10), false, true};
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            // A time of day stays plain text and is not marked as a date.
            case FREEXL_CELL_TIME: cell = {QString::fromUtf8(v.value.text_value), false}; break;
            default: continue;
            }
            put(row, c, std::move(cell));
        }
        out.push_back(std::move(row));
        if (!readSoFar(progress, out.size(), r + 1, rows)) return fail(error, job::Progress::cancelledText());
    }
    return fromRows(std::move(out));
}

std::optional<Sheet> readXlsx(const QString &path, QString *error, job::Progress *progress)
{
    Zip zip;
    int err = 0;
    zip.z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!zip.z) return fail(error, QStringLiteral("不是有效的Excel文件"));
    const auto partName = sheetPart(zip, error);
    if (!partName) return std::nullopt;
    const auto data = zip.part(*partName);
    if (!data) return fail(error, missingSheet());
    const std::vector<QString> strings = sharedStrings(zip);
    const std::vector<bool> dayStyles = dateStyles(zip);

    std::vector<Row> out;
    QXmlStreamReader x(*data);
    Row row;
    bool inRow = false;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (x.name() == u"row") {
                // The row number comes from the row's r attribute. Without it the row follows the
                // previous row, or is 1 for the first.
                row = Row();
                const int r = attribute(x, u"r").toInt();
                row.line = r > 0 ? r : (out.empty() ? 1 : out.back().line + 1);
                inRow = true;
            } else if (x.name() == u"c" && inRow) {
                const QString ref = attribute(x, u"r");
                const QString type = attribute(x, u"t");
                const int style = attribute(x, u"s").toInt();
                const int col = ref.isEmpty() ? -1 : columnOf(ref);
                QString value;
                bool hasValue = false, hasFormula = false;
                // The cell's children up to its end: <v>, <is><t>, <f>.
                while (!x.atEnd()) {
                    const auto t = x.readNext();
                    if (t == QXmlStreamReader::EndElement && x.name() == u"c") break;
                    if (t != QXmlStreamReader::StartElement) continue;
                    if (x.name() == u"v") {
                        value = x.readElementText();
                        hasValue = true;
                    } else if (x.name() == u"t") { // inline string
                        value += x.readElementText();
                        hasValue = true;
                    } else if (x.name() == u"f") {
                        hasFormula = true;
                    }
                }
                // A cell without a value is skipped and stays a default cell, unless it holds a
                // formula.
                if (!hasValue || (hasFormula && value.isEmpty())) {
                    // A formula saved without its result (written by a program, never opened in a
                    // spreadsheet): there is no value to take, and it must not be read as empty.
                    if (hasFormula) put(row, col, Cell{QString(), false, false, true});
                    continue;
                }
                Cell cell;
                if (type == u"s") {
                    const int i = value.toInt();
                    // A shared-string index out of range gives empty text instead of failing.
                    cell.text = i >= 0 && i < int(strings.size()) ? strings[i] : QString();
                } else if (type == u"inlineStr" || type == u"str" || type == u"e" || type == u"b" || type == u"d") {
                    cell.text = value;
                } else {
                    bool ok = false;
                    const double d = value.toDouble(&ok);
                    static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
                    // A number under a date style between 1 and 2958466 counts as a day from
                    // 1899-12-30. The fraction is dropped, so 2.75 becomes 1900-01-01.
                    if (ok && style >= 0 && style < int(dayStyles.size()) && dayStyles[size_t(style)] && d >= 1 && d < 2958466)
                        cell = Cell{QDate(1899, 12, 30).addDays(qint64(d)).toString(Qt::ISODate), true, true};
                    else if (ok && digits.match(value).hasMatch())
                        cell = Cell{value, true}; // a whole number keeps every digit (an account number)
                    else
                        cell = ok ? Cell{numberText(d), true} : Cell{value, false};
                }
                put(row, col, std::move(cell));
            }
        } else if (token == QXmlStreamReader::EndElement && x.name() == u"row") {
            out.push_back(std::move(row));
            inRow = false;
            // How far into the sheet's text: a fair share of its rows.
            if (!readSoFar(progress, out.size(), std::min<qint64>(x.characterOffset(), data->size()), data->size()))
                return fail(error, job::Progress::cancelledText());
        }
    }
    // A damaged XML part fails the whole read, even after rows were read, and the parser's message
    // follows the reason.
    if (x.hasError()) return fail(error, QStringLiteral("不是有效的Excel文件：") + x.errorString());
    return fromRows(std::move(out));
}

std::optional<Sheet> readCsv(const QString &path, QString *error, job::Progress *progress)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("无法打开文件"));
    const QString text = decodeText(f.readAll());
    const qsizetype firstLineEnd = text.indexOf(u'\n');
    const QStringView first = QStringView(text).left(firstLineEnd < 0 ? text.size() : firstLineEnd);
    // A tab separates fields only when the first line has a tab and no comma; otherwise the
    // separator is a comma.
    const QChar sep = !first.contains(u',') && first.contains(u'\t') ? QChar(u'\t') : QChar(u',');

    std::vector<Row> out;
    Row row;
    QString field;
    bool quoted = false, fieldStarted = false;
    qsizetype at = 0; // characters read
    auto endField = [&] {
        put(row, -1, Cell{field, false});
        field.clear();
        fieldStarted = false;
    };
    auto endRow = [&] {
        endField();
        // Lines count records, so a line break inside quotes does not add to the number, and a
        // later record's line can be lower than its line in the text.
        row.line = int(out.size()) + 1;
        out.push_back(std::move(row));
        row = Row();
        return readSoFar(progress, out.size(), at, text.size());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        at = i;
        if (quoted) {
            if (ch == u'"') {
                // Inside quotes, a doubled quote gives one quote character, and a separator or
                // line break is kept as part of the field.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
        } else if (ch == u'"' && !fieldStarted) {
            quoted = fieldStarted = true;
        } else if (ch == sep) {
            endField();
        } else if (ch == u'\r') {
            // A \r\n pair ends one row, and a lone \r also ends a row.
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            if (!endRow()) return fail(error, job::Progress::cancelledText());
        } else if (ch == u'\n') {
            if (!endRow()) return fail(error, job::Progress::cancelledText());
        } else {
            field += ch;
            fieldStarted = true;
        }
    }
    // A last line without a line break still becomes a row. A trailing line break adds no empty
    // row, because by then the field and the row are empty.
    if (!field.isEmpty() || !row.cells.empty()) endRow();
    return fromRows(std::move(out));
}

std::optional<Sheet> read(const QString &path, QString *error, job::Progress *progress)
{
    const QFileInfo fi(path);
    if (!fi.isFile()) return fail(error, QStringLiteral("文件不存在"));
    // The extension is compared in lower case, and .txt files are read as comma-separated text.
    const QString ext = fi.suffix().toLower();
    if (ext == u"xlsx") return readXlsx(path, error, progress);
    if (ext == u"csv" || ext == u"txt") return readCsv(path, error, progress);
    if (ext == u"xls") return readXls(path, error, progress);
    return fail(error, QStringLiteral("不支持的文件类型"));
}

}
