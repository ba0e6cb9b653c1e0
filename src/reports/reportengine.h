#pragma once
// The report engine: a banded report form (title, page header, column header, detail, summary,
// page footer) bound to a dataset, laid out page by page into plain data, and painted with
// QPainter on a printer, a PDF file or the preview window. Positions are in millimetres from
// the paper's top-left corner.
#include "dataset.h"
#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <atomic>
#include <deque>
#include <memory>
#include <functional>
#include <vector>

class QPainter;
class QPrinter;

namespace rpt {

// The report faces: "黑体" and "宋体", drawn with the installed WenQuanYi Zen Hei and
// AR PL UMing (their text survives a PDF round trip; Noto CJK does not).
struct FontSpec {
    QString family = QStringLiteral("宋体");
    double pointSize = 10;
    bool bold = false;
    friend bool operator==(const FontSpec &, const FontSpec &) = default;
};
void installReportFonts();
// The face of a report font actually used, after substitution.
QString resolvedFamily(const QString &family);
// A font for painting in report units (see unitsPerMm).
QFont reportFont(const FontSpec &spec);

// Painting works in units of 1/1200 inch; the painter is scaled to the device.
constexpr double kUnitsPerInch = 1200.0;
constexpr double kUnitsPerMm = kUnitsPerInch / 25.4;

enum class BandKind { Title, PageHeader, ColumnHeader, Detail, Summary, PageFooter };

struct ReportItem {
    enum class Kind { Label, Field, Line, PageNumber };
    Kind kind = Kind::Label;
    QString name;       // QRLdw, QRL1, QRD1, e1 ...
    QRectF rect;        // millimetres inside the band; a line runs from topLeft to bottomRight
    QString text;       // a label's text; the page number's prefix
    QString field;      // a field box's column name
    FontSpec font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color = Qt::black;
    bool visible = true;
    // Money: a field's or total's value with this many decimals (28 prints as 28.00); -1 prints
    // the value as stored, as the grid shows it (quantities, points, codes, text).
    int decimals = -1;
    int underColumn = 0; // a total label: the column (from 1) it stands under; 0 for others
};

struct Band {
    BandKind kind = BandKind::Detail;
    double height = 0; // millimetres
    std::vector<ReportItem> items;
};

// A report form: paper, margins and bands. It holds only layout; a print binds it to a dataset
// and sets its variable texts just before previewing.
class ReportForm : public QObject {
    Q_OBJECT
public:
    ReportForm(const QString &name, const QPageSize &pageSize, QPageLayout::Orientation orientation,
               const QMarginsF &marginsMm, QObject *parent = nullptr);

    QPageSize pageSize() const { return m_pageSize; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    QMarginsF margins() const { return m_margins; }
    QSizeF paperSize() const; // millimetres, as the paper lies (landscape: wider than high)
    QPageLayout pageLayout() const;
    double printableWidth() const { return paperSize().width() - m_margins.left() - m_margins.right(); }

    Band &addBand(BandKind kind, double heightMm);
    Band *band(BandKind kind);
    const std::vector<Band> &bands() const { return m_bands; }
    std::vector<Band> &bands() { return m_bands; }
    ReportItem *item(const QString &name);
    const ReportItem *item(const QString &name) const;
    // Sets a label's text; false when the form has no such item.
    bool setText(const QString &name, const QString &text);
    QString text(const QString &name) const;

    // The dataset the detail band runs over, from its first record to its last in its order.
    void setDataset(Dataset *ds) { m_dataset = ds; }
    Dataset *dataset() const { return m_dataset; }

    // The preview window's title.
    QString reportTitle() const { return m_reportTitle; }
    void setReportTitle(const QString &t) { m_reportTitle = t; }

    // Column boxes (QRD1...) in caption order.
    int columnCount() const;

    // The layout as designed: a print starts from it, so that what one caller of a shared form
    // set (captions, hidden boxes) never shows in another caller's print.
    void saveDesign() { m_design = m_bands; }
    void restoreDesign()
    {
        if (!m_design.empty()) m_bands = m_design;
    }

private:
    QPageSize m_pageSize;
    QPageLayout::Orientation m_orientation;
    QMarginsF m_margins;
    std::vector<Band> m_bands;
    std::vector<Band> m_design;
    QPointer<Dataset> m_dataset;
    QString m_reportTitle;
};

// One laid-out page: what is printed where.
struct PlacedItem {
    enum class Kind { Text, Line };
    Kind kind = Kind::Text;
    BandKind band = BandKind::Detail;
    QString name; // the form item's name
    QRectF rect;  // millimetres on the paper
    QString text;
    FontSpec font;
    Qt::Alignment align;
    QColor color;
    int row = -1; // detail lines: the record's row in the dataset's order
};

struct Page {
    int number = 0; // from 1
    int firstRow = 0;
    int rowCount = 0;
    bool hasSummary = false;
    std::vector<PlacedItem> items;

    // Texts of the page, in the order they are placed; those of one item name; of a band.
    QStringList texts() const;
    QStringList textsOf(const QString &name) const;
    QString textOf(const QString &name) const; // the first one, or an empty text
    QStringList bandTexts(BandKind band) const;
};

// Lays a form out into pages, one at a time, so that a long report can be shown from its first
// page while the rest is still being produced. The form's texts and the dataset's rows (a
// snapshot, Dataset::rows()) are taken when the run starts, so that its pages may be produced and
// printed on another thread, by one thread at a time.
//
// Producing a page only finds where it breaks (its rows, whether the summary is on it); what is
// printed where is laid out from the rows when the page is asked for, and only the last few such
// pages are kept. So a report of any length holds a few numbers per page.
class ReportRun {
public:
    explicit ReportRun(const ReportForm &form);
    ~ReportRun();
    ReportRun(const ReportRun &) = delete; // holds pointers into its own copy of the bands
    ReportRun &operator=(const ReportRun &) = delete;

    QSizeF paperSize() const { return m_paper; }
    QPageLayout pageLayout() const { return m_layout; }
    int recordCount() const { return m_total; }
    int recordsDone() const { return m_row; }
    bool finished() const { return m_finished; }

    // Finds where the next page breaks (precondition: !finished()).
    void breakNext();
    const Page &produceNext(); // breakNext(), and that page laid out
    void produceAll();
    // Produces pages until `index` exists or the report ends; false when there is no such page.
    bool ensurePage(int index);

    int pageCount() const { return int(m_breaks.size()); }
    // A page produced so far, laid out; the reference holds until kKeptPages other pages were asked for.
    const Page &page(int index) const;
    static constexpr int kKeptPages = 8;

private:
    struct Break {
        int firstRow = 0;
        int rowCount = 0;
        bool hasSummary = false;
    };
    Page layOut(int index) const;
    void placeBand(Page &page, const Band &band, double y, int row) const;
    QString fieldText(int row, int fieldCol, int decimals) const;

    QSizeF m_paper;
    QPageLayout m_layout;
    QMarginsF m_margins;
    double m_width = 0;
    std::vector<Band> m_bands; // a copy: later changes to the form do not reach a running report
    const Band *m_title = nullptr, *m_header = nullptr, *m_colHeader = nullptr, *m_detail = nullptr,
               *m_summary = nullptr, *m_footer = nullptr;
    Dataset::Rows m_rows;
    std::shared_ptr<std::atomic<bool>> m_cut; // the dataset was closed or re-queried
    QMetaObject::Connection m_watch;
    std::vector<int> m_fieldCols; // per detail item: dataset column, -1 when absent
    int m_total = 0;
    int m_row = 0;
    bool m_summaryDone = false;
    bool m_finished = false;
    std::vector<Break> m_breaks;
    mutable std::deque<Page> m_laidOut; // the last pages asked for
};

// A text that does not fit its box ends with "…" so that a cut is never silent.
QString fitText(const QString &text, const FontSpec &font, double widthMm);
// Money text with fixed decimals; a text that is no number stays as it is.
QString moneyText(const QString &text, int decimals);

// Paints a page with the painter's current transform mapping report units (kUnitsPerMm per
// millimetre, origin at the paper's corner) to the device. `devicePixelsPerUnit` sizes the pens
// so that a rule is never thinner than one device pixel.
void paintPage(QPainter &painter, const Page &page, double devicePixelsPerUnit);

// Prints the pages of the run on the printer (a real one, or a PDF file when its output format
// is PdfFormat), producing the pages still missing: every page, or the range chosen in the
// printer's set-up. `progress` is told after each page (pages printed so far); returning false
// from it stops and aborts the job (a printer drops it; a PDF file is removed) and sets
// *cancelled. False when the printer cannot be opened or fails.
bool printRun(QPrinter &printer, ReportRun &run, const std::function<bool(int)> &progress = {},
              bool *cancelled = nullptr);
// Prepares a printer for the run's paper: page size, orientation, no margins (the report places
// everything from the paper's corner).
void setUpPrinter(QPrinter &printer, const QPageLayout &layout);

} // namespace rpt
