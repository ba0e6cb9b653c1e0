/*
 * Lays a banded report form out into pages and paints them in units of 1/1200 inch. Report faces
 * are mapped to installed families through a locked per-family cache. A ReportRun copies the
 * form's bands and takes a snapshot of the dataset's rows when it is built. breakNext then walks
 * those rows and records only where each page breaks: how many detail lines it holds and whether
 * the summary is on it. page() turns a break into placed items on demand and keeps only the last
 * few. printRun drives ensurePage, page and paintPage onto a QPrinter, honouring a chosen page
 * range and a progress callback that can stop the job.
 */
#include "reportengine.h"
#include "dataset.h"
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace rpt {

namespace {
// Tolerance when comparing the running height with the body's bottom, so a line that fits exactly
// is not pushed to the next page by rounding.
constexpr double kEps = 1e-6;

// Only the two report faces are mapped; any other family comes back unchanged.
QString substituteFor(const QString &family)
{
    if (family == u"黑体") return QStringLiteral("WenQuanYi Zen Hei");
    if (family == u"宋体") return QStringLiteral("AR PL UMing CN");
    return family;
}
}

void installReportFonts()
{
    // The flag is set before the loop, so a later call does nothing even if a substitute was
    // missing the first time.
    static bool done = false;
    if (done) return;
    done = true;
    for (const QString &f : {QStringLiteral("黑体"), QStringLiteral("宋体")}) {
        const QString sub = substituteFor(f);
        // A substitution is registered only for a family the font database has; otherwise Qt's own
        // fallback chooses the face.
        if (QFontDatabase::hasFamily(sub)) QFont::insertSubstitution(f, sub);
    }
}

// Returns the substitute when it is installed, else the family as given. The answer is cached for
// the life of the process, so a face installed afterwards is not seen here.
QString resolvedFamily(const QString &family)
{
    // Reports are laid out on the window's thread and on a print's own.
    static QMutex lock;
    const QMutexLocker hold(&lock);
    static QHash<QString, QString> cache;
    auto it = cache.constFind(family);
    if (it != cache.constEnd()) return *it;
    const QString sub = substituteFor(family);
    const QString r = QFontDatabase::hasFamily(sub) ? sub : family;
    cache.insert(family, r);
    return r;
}

QFont reportFont(const FontSpec &spec)
{
    QFont f;
    // The resolved face comes first, with the report's own family name as a fallback.
    f.setFamilies({resolvedFamily(spec.family), spec.family});
    // The pixel size is in report units: 10 pt gives 10 × 1200 / 72 = 166.67, rounded to 167; 14
    // pt gives 233. It is never below 1.
    f.setPixelSize(std::max(1, qRound(spec.pointSize * kUnitsPerInch / 72.0)));
    f.setBold(spec.bold);
    // The same glyph advances on the screen and on paper.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

// ---------------------------------------------------------------------------------------------

ReportForm::ReportForm(const QString &name, const QPageSize &pageSize, QPageLayout::Orientation orientation,
                       const QMarginsF &marginsMm, QObject *parent)
    : QObject(parent), m_pageSize(pageSize), m_orientation(orientation), m_margins(marginsMm),
      m_reportTitle(QStringLiteral("打印预览"))
{
    // reportForm() finds forms by this object name.
    setObjectName(name);
}

QSizeF ReportForm::paperSize() const
{
    const QSizeF s = m_pageSize.size(QPageSize::Millimeter);
    // In landscape, A4's 210 × 297 becomes 297 × 210, so height always means the paper's vertical
    // extent as printed.
    return m_orientation == QPageLayout::Landscape ? s.transposed() : s;
}

QPageLayout ReportForm::pageLayout() const
{
    // The layout has zero margins because items are placed from the paper's corner; the form's
    // margins are added when a band is placed.
    return QPageLayout(m_pageSize, m_orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

Band &ReportForm::addBand(BandKind kind, double heightMm)
{
    // The returned reference points into the band vector, so it must not be held across another
    // addBand, which may reallocate.
    m_bands.push_back(Band{kind, heightMm, {}});
    return m_bands.back();
}

Band *ReportForm::band(BandKind kind)
{
    // Returns the first band of that kind, in the order the bands were added.
    for (Band &b : m_bands)
        if (b.kind == kind) return &b;
    return nullptr;
}

ReportItem *ReportForm::item(const QString &name)
{
    // Returns the first item with that name, searching bands in order.
    for (Band &b : m_bands)
        for (ReportItem &i : b.items)
            if (i.name == name) return &i;
    return nullptr;
}

const ReportItem *ReportForm::item(const QString &name) const
{
    // Reuses the non-const lookup; the lookup itself changes nothing.
    return const_cast<ReportForm *>(this)->item(name);
}

bool ReportForm::setText(const QString &name, const QString &text)
{
    ReportItem *i = item(name);
    // An unknown name leaves the form untouched.
    if (!i) return false;
    i->text = text;
    return true;
}

QString ReportForm::text(const QString &name) const
{
    const ReportItem *i = item(name);
    return i ? i->text : QString();
}

// Counts only field boxes in detail bands, not the rules. A five-column table from addTable holds
// 5 fields, 1 bottom rule and 4 vertical rules, so it gives 5.
int ReportForm::columnCount() const
{
    int n = 0;
    for (const Band &b : m_bands)
        if (b.kind == BandKind::Detail)
            for (const ReportItem &i : b.items)
                if (i.kind == ReportItem::Kind::Field) ++n;
    return n;
}

// ---------------------------------------------------------------------------------------------

QStringList Page::texts() const
{
    QStringList r;
    for (const PlacedItem &i : items)
        if (i.kind == PlacedItem::Kind::Text) r << i.text;
    return r;
}

QStringList Page::textsOf(const QString &name) const
{
    QStringList r;
    for (const PlacedItem &i : items)
        if (i.kind == PlacedItem::Kind::Text && i.name == name) r << i.text;
    return r;
}

QString Page::textOf(const QString &name) const
{
    for (const PlacedItem &i : items)
        if (i.kind == PlacedItem::Kind::Text && i.name == name) return i.text;
    return {};
}

QStringList Page::bandTexts(BandKind band) const
{
    QStringList r;
    for (const PlacedItem &i : items)
        if (i.kind == PlacedItem::Kind::Text && i.band == band) r << i.text;
    return r;
}

// ---------------------------------------------------------------------------------------------

ReportRun::ReportRun(const ReportForm &form)
    : m_paper(form.paperSize()), m_layout(form.pageLayout()), m_margins(form.margins()),
      m_width(form.printableWidth()), m_bands(form.bands())
{
    // The rows as they are now, so that the pages can be produced on another thread. A dataset
    // closed or re-queried under a running report ends it at the rows produced by then.
    if (Dataset *ds = form.dataset(); ds && ds->isOpen()) {
        // Later pages read only this snapshot, never the live dataset.
        m_rows = ds->rows();
        m_cut = std::make_shared<std::atomic<bool>>(false);
        // The flag is shared with the lambda and is atomic because breakNext may run on another
        // thread. The connection's context is the dataset, and the destructor disconnects it.
        m_watch = QObject::connect(ds, &QAbstractItemModel::modelAboutToBeReset, ds,
                                   [cut = m_cut] { cut->store(true); });
    }
    for (const Band &b : m_bands) {
        const Band **slot = nullptr;
        switch (b.kind) {
        case BandKind::Title: slot = &m_title; break;
        case BandKind::PageHeader: slot = &m_header; break;
        case BandKind::ColumnHeader: slot = &m_colHeader; break;
        case BandKind::Detail: slot = &m_detail; break;
        case BandKind::Summary: slot = &m_summary; break;
        case BandKind::PageFooter: slot = &m_footer; break;
        }
        // Only the first band of each kind is used; later duplicates are ignored. The pointers
        // refer to this run's own copy of the bands.
        if (!*slot) *slot = &b;
    }
    if (m_detail) {
        for (const ReportItem &i : m_detail->items)
            m_fieldCols.push_back(i.kind == ReportItem::Kind::Field ? m_rows.fieldIndex(i.field) : -1);
        // Without a detail band the total stays 0, so the report is one page of its other bands.
        m_total = m_rows.recordCount();
    }
}

ReportRun::~ReportRun() { QObject::disconnect(m_watch); }

QString ReportRun::fieldText(int row, int fieldCol, int decimals) const
{
    // An absent column or a row beyond the snapshot gives an empty text, which placeBand then
    // drops.
    if (fieldCol < 0 || row >= m_rows.recordCount() || fieldCol >= m_rows.columnCount()) return {};
    // For a numeric column with decimals, a null prints nothing and any other value is formatted
    // from its Decimal.
    if (decimals >= 0 && m_rows.fieldKind(fieldCol) != Dataset::Kind::Text) {
        if (m_rows.isNullAt(row, fieldCol)) return {};
        return m_rows.decAt(row, fieldCol).toFixed(decimals);
    }
    // A text column with decimals goes through moneyText: "28" becomes "28.00", and a non-number
    // stays as it is.
    if (decimals >= 0) return moneyText(m_rows.textAt(row, fieldCol), decimals);
    return m_rows.textAt(row, fieldCol);
}

QString moneyText(const QString &text, int decimals)
{
    if (decimals < 0) return text;
    // Parses the trimmed text but returns the original, untrimmed text when it is no number.
    const auto d = Decimal::parse(text.trimmed());
    return d ? d->toFixed(decimals) : text;
}

QString fitText(const QString &text, const FontSpec &font, double widthMm)
{
    if (text.isEmpty() || widthMm <= 0) return text;
    // One measure per face and size: a report has three or four. Used by one thread at a time.
    static QMutex lock;
    const QMutexLocker hold(&lock);
    static QHash<QString, QFontMetricsF *> metrics;
    // The cache key is face, size and weight, e.g. "宋体/10r"; each measure is created once and kept
    // for the process.
    const QString key = font.family + u'/' + QString::number(font.pointSize) + (font.bold ? u'b' : u'r');
    QFontMetricsF *&fm = metrics[key];
    if (!fm) fm = new QFontMetricsF(reportFont(font));
    // The box width in report units: 40 mm is 40 × 1200 / 25.4 ≈ 1889.8.
    const double width = widthMm * kUnitsPerMm;
    if (fm->horizontalAdvance(text) <= width) return text;
    return fm->elidedText(text, Qt::ElideRight, width);
}

void ReportRun::placeBand(Page &page, const Band &band, double y, int row) const
{
    // y already counts from the paper's top, including the top margin; x adds the left margin
    // here.
    const double x0 = m_margins.left();
    for (size_t k = 0; k < band.items.size(); ++k) {
        const ReportItem &it = band.items[k];
        if (!it.visible) continue;
        PlacedItem p;
        p.band = band.kind;
        p.name = it.name;
        p.rect = it.rect.translated(x0, y);
        p.font = it.font;
        p.align = it.align;
        p.color = it.color;
        switch (it.kind) {
        case ReportItem::Kind::Line: p.kind = PlacedItem::Kind::Line; break;
        case ReportItem::Kind::Label: p.text = moneyText(it.text, it.decimals); break;
        // The number is appended to the prefix, e.g. "（" and page 3 give "（3".
        case ReportItem::Kind::PageNumber: p.text = it.text + QString::number(page.number); break;
        case ReportItem::Kind::Field:
            // Only detail bands have column indexes; a field in any other band gets -1 and prints
            // nothing.
            p.text = fieldText(row, band.kind == BandKind::Detail ? m_fieldCols[k] : -1, it.decimals);
            p.row = row;
            break;
        }
        // Empty texts are not placed, so a null field or an unset label leaves nothing on the
        // page. Lines are always placed.
        if (p.kind == PlacedItem::Kind::Text && p.text.isEmpty()) continue;
        if (p.kind == PlacedItem::Kind::Text) p.text = fitText(p.text, p.font, p.rect.width());
        page.items.push_back(std::move(p));
    }
}

const Page &ReportRun::produceNext()
{
    breakNext();
    return page(pageCount() - 1);
}

void ReportRun::breakNext()
{
    // A dataset closed or re-queried under a running report ends it at what is there by now.
    if (m_cut && m_cut->load(std::memory_order_relaxed)) m_total = m_row;
    Break &page = m_breaks.emplace_back();
    page.firstRow = m_row;
    const bool first = m_breaks.size() == 1;
    // On A4 portrait with 10 mm margins and a 6 mm footer: bottom 287, body bottom 281.
    const double bottom = m_paper.height() - m_margins.bottom();
    const double bodyBottom = bottom - (m_footer ? m_footer->height : 0.0);
    double y = m_margins.top();
    // The title is counted on the first page only. For a list form, 10 + 14 + 7 = 31, so 6 mm
    // lines give (281 − 31) / 6 → 41 lines per page.
    for (const Band *b : {first ? m_title : nullptr, m_header, m_colHeader})
        if (b) y += b->height;
    if (m_detail) {
        // A page takes as many whole lines as fit above the footer (at least one, so that a
        // form whose bands overfill the paper still ends).
        while (m_row < m_total && (y + m_detail->height <= bodyBottom + kEps || page.rowCount == 0)) {
            y += m_detail->height;
            ++m_row;
            ++page.rowCount;
        }
    }
    if (m_row == m_total && !m_summaryDone) {
        // The summary follows the last line when it fits, else it opens the next page.
        if (!m_summary) {
            m_summaryDone = true;
        } else if (y + m_summary->height <= bodyBottom + kEps || page.rowCount == 0) {
            page.hasSummary = true;
            m_summaryDone = true;
        }
    }
    // finished requires both every row and the summary, so the loops in produceAll and ensurePage
    // end.
    m_finished = m_row == m_total && m_summaryDone;
}

Page ReportRun::layOut(int index) const
{
    const Break &b = m_breaks[size_t(index)];
    Page page;
    page.number = index + 1;
    page.firstRow = b.firstRow;
    page.rowCount = b.rowCount;
    page.hasSummary = b.hasSummary;
    const double bottom = m_paper.height() - m_margins.bottom();
    const double bodyBottom = bottom - (m_footer ? m_footer->height : 0.0);
    double y = m_margins.top();
    auto place = [&](const Band *band, int row) {
        placeBand(page, *band, y, row);
        y += band->height;
    };
    // The page is rebuilt from its stored break using the same band order as breakNext, so the
    // positions match those counted there.
    if (m_title && page.number == 1) place(m_title, -1);
    if (m_header) place(m_header, -1);
    if (m_colHeader) place(m_colHeader, -1);
    if (m_detail)
        for (int row = b.firstRow; row < b.firstRow + b.rowCount; ++row) place(m_detail, row);
    if (b.hasSummary) place(m_summary, -1);
    if (m_footer) {
        // The footer is pinned just above the bottom margin, however full the page is.
        y = bodyBottom;
        place(m_footer, -1);
    }
    return page;
}

const Page &ReportRun::page(int index) const
{
    // index must be below pageCount(); layOut reads m_breaks without checking.
    for (const Page &p : m_laidOut)
        if (p.number == index + 1) return p;
    // At most kKeptPages laid-out pages are kept; the oldest one is evicted first. Only its
    // reference becomes invalid, since appending to a deque leaves the others in place.
    if (int(m_laidOut.size()) >= kKeptPages) m_laidOut.pop_front();
    return m_laidOut.emplace_back(layOut(index));
}

void ReportRun::produceAll()
{
    while (!m_finished) breakNext();
}

bool ReportRun::ensurePage(int index)
{
    while (pageCount() <= index && !m_finished) breakNext();
    // A negative index or one past the end of a finished report gives false.
    return index >= 0 && index < pageCount();
}

// ---------------------------------------------------------------------------------------------

void paintPage(QPainter &painter, const Page &page, double devicePixelsPerUnit)
{
    painter.save();
    // Pens are at least 0.2 mm (≈9.45 units) or one device pixel. At 600 dpi one pixel is 2 units,
    // so 9.45 wins; on a 96 dpi screen it is 12.5 units, so one pixel wins.
    const double penWidth = std::max(0.2 * kUnitsPerMm, devicePixelsPerUnit > 0 ? 1.0 / devicePixelsPerUnit : 1.0);
    QPen pen(Qt::black, penWidth);
    pen.setCapStyle(Qt::SquareCap);
    const FontSpec *current = nullptr;
    auto u = [](double mm) { return mm * kUnitsPerMm; };
    for (const PlacedItem &it : page.items) {
        const QRectF r(u(it.rect.x()), u(it.rect.y()), u(it.rect.width()), u(it.rect.height()));
        if (it.kind == PlacedItem::Kind::Line) {
            pen.setColor(it.color);
            painter.setPen(pen);
            painter.drawLine(r.topLeft(), r.bottomRight());
            continue;
        }
        // The font is rebuilt only when the spec changes; current points into page.items, which
        // stays alive for the whole loop.
        if (!current || !(*current == it.font)) {
            painter.setFont(reportFont(it.font));
            current = &it.font;
        }
        painter.setPen(it.color);
        painter.drawText(r, int(it.align) | Qt::TextSingleLine, it.text);
    }
    painter.restore();
}

void setUpPrinter(QPrinter &printer, const QPageLayout &layout)
{
    printer.setFullPage(true);
    printer.setPageLayout(layout);
}

bool printRun(QPrinter &printer, ReportRun &run, const std::function<bool(int)> &progress, bool *cancelled)
{
    if (cancelled) *cancelled = false;
    setUpPrinter(printer, run.pageLayout());
    // The pages chosen in the printer's set-up (from 1), else all of them.
    int first = 0, last = -1;
    // Pages 2 to 4 give indexes 1 to 3. A "to" page below the "from" page prints only the "from"
    // page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = printer.toPage() >= printer.fromPage() ? printer.toPage() - 1 : first;
    }
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // Device pixels per report unit: 600 dpi gives 0.5.
    const double dpu = printer.resolution() / kUnitsPerInch;
    bool ok = true, stopped = false;
    int printed = 0;
    // The loop also ends when ensurePage finds no such page, so a range beyond the report prints
    // what exists, or nothing, and still returns true.
    for (int i = first; (last < 0 || i <= last) && run.ensurePage(i); ++i) {
        // A new page is started only between pages, never before the first.
        if (printed > 0 && !printer.newPage()) {
            ok = false;
            break;
        }
        // The transform is reset for each page so the scaling does not accumulate.
        painter.resetTransform();
        painter.scale(dpu, dpu);
        paintPage(painter, run.page(i), dpu);
        ++printed;
        if (progress && !progress(printed)) {
            stopped = true;
            break;
        }
    }
    if (stopped) printer.abort();
    // A failed end counts as a failure only when the job was not stopped on purpose.
    if (!painter.end() && !stopped) ok = false;
    // Half a report is not kept under the report's name.
    if (stopped && printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        QFile::remove(printer.outputFileName());
    if (cancelled) *cancelled = stopped;
    return ok;
}

} // namespace rpt
