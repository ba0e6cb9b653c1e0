/*
 * Shows a report in a modal dialog while a ReportRun lays out its pages, and prints or saves it. A
 * zero-interval timer calls produceSome, which breaks pages a slice at a time so the event loop
 * keeps running, and the first page appears as soon as it exists. PageView keeps a copy of the
 * shown page and paints it at the scale applyZoom picks from the zoom mode and the viewport.
 * Printing, from the set-up dialog or directly, stops the timer, produces the remaining pages
 * under a JobRunner, asks before long prints, then prints under the same runner. While that runs,
 * m_busy blocks keys, menus, buttons and closing, and finishProduction restarts the timer if
 * production was cut short. previewReport uses the window made at start-up once, then makes a new
 * window for each later preview.
 */
#include "preview.h"
#include "jobrunner.h"
#include "messages.h"
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace rpt;

namespace {
// Window made by createStartupPreview; the QPointer turns null if that window is deleted, and
// previewReport clears it after taking it, so it serves a single preview.
QPointer<TFdyPreview1> g_startup;
// Set by setPreviewObserver and called with each window just before it runs modally; when empty,
// nothing is called.
std::function<void(TFdyPreview1 *)> g_observer;
// Replacement for the system print dialog behind 设置, shared by every preview window; when empty,
// setupPrinter uses QPrintDialog.
TFdyPreview1::PrinterSetup g_setup;

// The pages a print sends: the range chosen in the printer's set-up, else all of them.
int chosenPages(const QPrinter *printer, int all)
{
    // Falls back to all pages when there is no printer, the range is not PageRange, or no start
    // page is set (0). Example: from 3, to 10, all 7 gives to = min(7, max(10, 3)) = 7, so 5
    // pages. A "to" below "from" is raised to "from", and a start past the end gives 0 through the
    // outer max.
    if (!printer || printer->printRange() != QPrinter::PageRange || printer->fromPage() <= 0) return all;
    const int from = printer->fromPage();
    const int to = std::min(all, std::max(printer->toPage(), from));
    return std::max(0, to - from + 1);
}
// Time budget of one timer tick. produceSome stops after 15 ms or kPagesPerTurn breakNext calls,
// whichever comes first, so input and painting run between slices.
constexpr int kSliceMs = 15; // page production per turn of the event loop
constexpr int kPagesPerTurn = 200;
}

// ---------------------------------------------------------------------------------------------

PageView::PageView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QRPreview1"));
    // Allowed because paintEvent first fills the whole rect with grey, so Qt need not clear the
    // background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Sizes the widget for the default 210×297 mm paper at the default scale before any page is
    // set.
    updateSize();
}

// A null page leaves a blank sheet of the given paper size. setReport uses this to show the paper
// before the first page exists.
void PageView::setPage(const Page *page, QSizeF paperMm)
{
    // A copy: the run keeps only its last few pages laid out.
    if (page) m_page = *page;
    else m_page.reset();
    m_paper = paperMm;
    updateSize();
    update();
}

void PageView::setPixelsPerMm(double pxPerMm)
{
    // Floors the scale at 0.05 px/mm. A viewport smaller than the borders gives applyZoom a zero
    // or negative size, and this floor still yields a positive page size.
    m_pxPerMm = std::max(0.05, pxPerMm);
    updateSize();
    update();
}

void PageView::updateSize()
{
    // The widget is the paper in pixels plus kBorder on each side. Example: 210 mm at 96/25.4 ≈
    // 3.78 px/mm is 793 px, plus 24 gives 817 px wide. The scroll area keeps the widget at this
    // size because widgetResizable is left off.
    resize(int(m_paper.width() * m_pxPerMm) + 2 * kBorder, int(m_paper.height() * m_pxPerMm) + 2 * kBorder);
}

void PageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    const QRectF paper(kBorder, kBorder, m_paper.width() * m_pxPerMm, m_paper.height() * m_pxPerMm);
    // Drop shadow: the same sheet offset 3 px down and right, drawn before the white sheet so only
    // its edge shows.
    p.fillRect(paper.translated(3, 3), QColor(64, 64, 64));
    p.fillRect(paper, Qt::white);
    // Without a page, only the blank sheet is drawn.
    if (!m_page) return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Clipping keeps report items that reach past the paper from being painted over the grey
    // border.
    p.setClipRect(paper);
    const double s = m_pxPerMm / kUnitsPerMm; // device pixels per report unit
    // The origin moves to the sheet's corner before scaling, so the border stays kBorder pixels at
    // every zoom and report coordinates start at the paper's edge.
    p.translate(kBorder, kBorder);
    p.scale(s, s);
    paintPage(p, *m_page, s);
}

// ---------------------------------------------------------------------------------------------

TFdyPreview1::TFdyPreview1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FdyPreview1"));
    setWindowTitle(QStringLiteral("打印预览"));
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    layout->addWidget(bar);

    // Makes a toolbar button and appends it to m_buttons, so setBusy can disable them all
    // together, then returns it for connecting. NoFocus stops a click from taking keyboard focus
    // from the page area.
    auto add = [&](const QString &text, const char *name, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        bar->addWidget(b);
        m_buttons << b;
        return b;
    };
    connect(add(QStringLiteral("首页"), "SpeedButton1", QStyle::SP_MediaSkipBackward), &QToolButton::clicked, this,
            &TFdyPreview1::firstPage);
    connect(add(QStringLiteral("上页"), "SpeedButton2", QStyle::SP_MediaSeekBackward), &QToolButton::clicked, this,
            &TFdyPreview1::priorPage);
    connect(add(QStringLiteral("下页"), "SpeedButton3", QStyle::SP_MediaSeekForward), &QToolButton::clicked, this,
            &TFdyPreview1::nextPage);
    connect(add(QStringLiteral("尾页"), "SpeedButton4", QStyle::SP_MediaSkipForward), &QToolButton::clicked, this,
            &TFdyPreview1::lastPage);
    bar->addSeparator();
    connect(add(QStringLiteral("设置"), "SpeedButton5", QStyle::SP_FileDialogDetailedView), &QToolButton::clicked,
            this, &TFdyPreview1::setupPrinter);
    connect(add(QStringLiteral("打印"), "SpeedButton6", QStyle::SP_DialogSaveButton), &QToolButton::clicked, this,
            &TFdyPreview1::printAll);
    // The zoom button has no clicked handler; it only opens m_zoomMenu, set as InstantPopup below.
    QToolButton *zoomButton = add(QStringLiteral("缩放"), "SpeedButton7", QStyle::SP_FileDialogContentsView);
    connect(add(QStringLiteral("关闭"), "SpeedButton8", QStyle::SP_DialogCloseButton), &QToolButton::clicked, this,
            &QDialog::close);

    // The zoom menu drops down just below its button.
    m_zoomMenu = new QMenu(this);
    m_zoomMenu->setObjectName(QStringLiteral("PopupMenu2"));
    auto *group = new QActionGroup(this);
    // The menu order must follow the Zoom enum, because setZoom checks m_zoomActions[int(z)].
    const std::pair<const char16_t *, Zoom> zooms[] = {{u"缩放—全屏", Zoom::WholePage},
                                                       {u"缩放—页宽", Zoom::PageWidth},
                                                       {u"缩放—100%（实际打印效果）", Zoom::Actual},
                                                       {u"缩放—50%", Zoom::Half}};
    for (const auto &[text, z] : zooms) {
        QAction *a = m_zoomMenu->addAction(QString::fromUtf16(text));
        a->setCheckable(true);
        // Actual starts checked to match m_zoom's initial value.
        a->setChecked(z == Zoom::Actual);
        // The group is exclusive, so checking one entry unchecks the one before.
        group->addAction(a);
        // A plain copy, because a structured binding cannot be captured by a lambda before C++20.
        const Zoom zz = z;
        connect(a, &QAction::triggered, this, [this, zz] { setZoom(zz); });
        m_zoomActions << a;
    }
    zoomButton->setMenu(m_zoomMenu);
    zoomButton->setPopupMode(QToolButton::InstantPopup);

    bar->addSeparator();
    m_progress = new QProgressBar(bar);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    // Range 0..1 until setReport knows the record count.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setMaximumWidth(220);
    m_progress->setTextVisible(true);
    bar->addWidget(m_progress);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox1"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    m_view = new PageView;
    m_scroll->setWidget(m_view);
    layout->addWidget(m_scroll, 1);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);
    m_panel0 = new QLabel(m_status);
    m_panel0->setObjectName(QStringLiteral("Panel0"));
    m_panel0->setMinimumWidth(120);
    m_panel1 = new QLabel(m_status);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_status->addWidget(m_panel0);
    // updateStatus writes only to Panel1, which takes the stretch; Panel0 is never filled in this
    // code.
    m_status->addWidget(m_panel1, 1);
    layout->addWidget(m_status);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    connect(m_popup->addAction(QStringLiteral("打印")), &QAction::triggered, this, &TFdyPreview1::printAll);
    connect(m_popup->addAction(QStringLiteral("设置")), &QAction::triggered, this, &TFdyPreview1::setupPrinter);
    connect(m_popup->addAction(QStringLiteral("关闭")), &QAction::triggered, this, &QDialog::close);

    // With interval 0, produceSome runs once per turn of the event loop. setReport and
    // finishProduction start the timer; finishing, closing and every job stop it.
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &TFdyPreview1::produceSome);

    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QSize avail = s->availableGeometry().size();
        // 90% of the primary screen's available area, at least 640×480. Example: 1920×1040
        // available gives 1728×936.
        resize(std::max(640, avail.width() * 9 / 10), std::max(480, avail.height() * 9 / 10));
    } else {
        resize(1000, 700);
    }
    updateStatus();
}

TFdyPreview1::~TFdyPreview1() = default;

// Replaces any earlier run. The form must outlive this window, because m_form is kept and read
// again by askPdfPath and reportName. The view first shows an empty sheet of the run's paper, and
// the timer then starts production.
void TFdyPreview1::setReport(ReportForm *form)
{
    m_form = form;
    m_run = std::make_unique<ReportRun>(*form);
    m_current = 0;
    m_view->setPage(nullptr, m_run->paperSize());
    // max(1, …) keeps the bar's range non-empty when the report has no records.
    m_progress->setRange(0, std::max(1, m_run->recordCount()));
    m_progress->setValue(0);
    setWindowTitle(form->reportTitle());
    // The zoom is recomputed for the new run's paper size.
    applyZoom();
    updateStatus();
    m_timer.start();
}

int TFdyPreview1::pageCount() const { return m_run ? m_run->pageCount() : 0; }

QString TFdyPreview1::statusText() const
{
    return QStringLiteral(" 第 %1 页 共 %2 页").arg(m_current).arg(pageCount());
}

void TFdyPreview1::updateStatus() { m_panel1->setText(statusText()); }

void TFdyPreview1::produceSome()
{
    if (!m_run || m_run->finished()) {
        m_timer.stop();
        return;
    }
    QElapsedTimer t;
    t.start();
    int pages = 0;
    // Before the first page is shown, a tick makes one breakNext call. After that, a tick
    // continues until the run finishes, 200 calls are made or 15 ms pass.
    do {
        m_run->breakNext();
        // The first page shows at once; the rest follow a slice at a time, the count growing
        // in the status bar.
        if (m_current == 0) break;
    } while (!m_run->finished() && ++pages < kPagesPerTurn && t.elapsed() < kSliceMs);
    // A finished run fills the bar even if recordsDone stops short of recordCount.
    m_progress->setValue(m_run->finished() ? m_progress->maximum() : m_run->recordsDone());
    // The first page is shown once it exists. Later ticks only refresh the count, so the page the
    // user is reading stays put.
    if (m_current == 0 && m_run->pageCount() > 0) showPage(1);
    else updateStatus();
    // Emitted on every tick, even when no new page was made.
    Q_EMIT pagesProduced(m_run->pageCount());
    if (m_run->finished()) {
        m_timer.stop();
        Q_EMIT productionFinished();
    }
}

// Clamps n into 1..pageCount, so nextPage at the end stays on the last page. Does nothing while no
// page exists.
void TFdyPreview1::showPage(int n)
{
    if (!m_run || m_run->pageCount() == 0) return;
    n = std::clamp(n, 1, m_run->pageCount());
    m_current = n;
    m_view->setPage(&m_run->page(n - 1), m_run->paperSize());
    // Each newly shown page starts at its top.
    m_scroll->verticalScrollBar()->setValue(0);
    updateStatus();
}

void TFdyPreview1::firstPage() { showPage(1); }
void TFdyPreview1::priorPage() { showPage(std::max(1, m_current - 1)); }
void TFdyPreview1::nextPage() { showPage(m_current + 1); }
// Uses the pages produced so far, so during production this jumps to the latest page.
void TFdyPreview1::lastPage() { showPage(pageCount()); }

double TFdyPreview1::pixelsPerMm() const { return m_view->pixelsPerMm(); }

void TFdyPreview1::setZoom(Zoom z)
{
    m_zoom = z;
    const int idx = int(z);
    if (idx >= 0 && idx < m_zoomActions.size()) m_zoomActions[idx]->setChecked(true);
    applyZoom();
}

void TFdyPreview1::applyZoom()
{
    // Pixels per millimetre at real size. Example: 96 dpi gives 96 / 25.4 ≈ 3.78.
    const double actual = logicalDpiX() / 25.4;
    // A4 paper is assumed when no report is set.
    const QSizeF paper = m_run ? m_run->paperSize() : QSizeF(210, 297);
    const QSize vp = m_scroll->viewport()->size() - QSize(2 * PageView::kBorder, 2 * PageView::kBorder);
    double px = actual;
    switch (m_zoom) {
    // WholePage takes the smaller of the two fits. Example: an 800×1100 px area on A4 gives
    // min(3.81, 3.70) = 3.70 px/mm.
    case Zoom::WholePage: px = std::min(vp.width() / paper.width(), vp.height() / paper.height()); break;
    case Zoom::PageWidth:
        // PageWidth leaves room for the vertical scroll bar, which the taller page will need.
        px = (vp.width() - m_scroll->verticalScrollBar()->sizeHint().width()) / paper.width();
        break;
    case Zoom::Actual: px = actual; break;
    case Zoom::Half: px = actual / 2; break;
    }
    m_view->setPixelsPerMm(px);
}

void TFdyPreview1::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // Only the fitted modes depend on the viewport, so only they are recomputed on resize.
    if (m_zoom == Zoom::WholePage || m_zoom == Zoom::PageWidth) applyZoom();
}

void TFdyPreview1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Recomputes with the viewport size at show time, because setReport may run before the window
    // has its final size.
    applyZoom();
}

void TFdyPreview1::contextMenuEvent(QContextMenuEvent *e)
{
    // No context menu while a job runs.
    if (m_busy) return;
    m_popup->popup(e->globalPos());
}

void TFdyPreview1::keyPressEvent(QKeyEvent *e)
{
    // While busy, every key is swallowed, Esc included, so the window cannot be closed from the
    // keyboard.
    if (m_busy) return;
    switch (e->key()) {
    case Qt::Key_PageDown: nextPage(); return;
    case Qt::Key_PageUp: priorPage(); return;
    case Qt::Key_Home:
        // Only Ctrl+Home and Ctrl+End change pages; the plain keys fall through to QDialog.
        if (e->modifiers() & Qt::ControlModifier) { firstPage(); return; }
        break;
    case Qt::Key_End:
        if (e->modifiers() & Qt::ControlModifier) { lastPage(); return; }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return; // no default button to press here
    default: break;
    }
    QDialog::keyPressEvent(e); // Esc closes
}

void TFdyPreview1::closeEvent(QCloseEvent *e)
{
    // Closing is refused while a job runs, because the job uses this window's run and printer.
    // Otherwise production stops before the close proceeds.
    if (m_busy) {
        e->ignore();
        return;
    }
    m_timer.stop();
    QDialog::closeEvent(e);
}

// Disables only the toolbar buttons. Menus, keys and closing are blocked by each handler's own
// m_busy check.
void TFdyPreview1::setBusy(bool busy)
{
    m_busy = busy;
    for (QToolButton *b : std::as_const(m_buttons)) b->setEnabled(!busy);
}

// Static and shared by all windows; passing an empty function restores the default dialog.
void TFdyPreview1::setPrinterSetup(PrinterSetup setup) { g_setup = std::move(setup); }

void TFdyPreview1::setupPrinter()
{
    if (m_busy) return;
    // The no-printer warning applies only when no replacement set-up is installed.
    if (!g_setup && QPrinterInfo::availablePrinters().isEmpty()) {
        msg::warning(this, QStringLiteral("找不到打印机，请安装打印机！"));
        return;
    }
    // Made once and kept, so the choices made here carry over to later presses of 打印.
    if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The run's page layout is applied before the dialog opens, so the dialog starts from the
    // report's paper settings.
    if (m_run) setUpPrinter(*m_printer, m_run->pageLayout());
    m_printer->setDocName(reportName());
    bool accepted = false;
    if (g_setup) {
        accepted = g_setup(*m_printer, this);
    } else {
        QPrintDialog dlg(m_printer.get(), this);
        dlg.setWindowTitle(QStringLiteral("打印设置"));
        accepted = dlg.exec() == QDialog::Accepted;
    }
    if (!accepted) return;
    // The set-up's own button prints, with what was chosen there.
    m_printerChosen = true;
    if (!confirmPages(m_printer.get())) return;
    // A cancelled print is not a failure and gets no warning.
    if (!printTo(*m_printer) && !m_cancelled) msg::warning(this, QStringLiteral("打印失败！"));
}

// Suggests "<name>.pdf" in Documents, or in the home folder when Documents is missing. Characters
// invalid in file names become '_'; for example, "A/B: 1" becomes "A_B_ 1.pdf". An empty result
// means the user cancelled.
QString TFdyPreview1::askPdfPath()
{
    QString name = m_form ? m_form->text(QStringLiteral("QRLdw")) : QString();
    if (name.isEmpty()) name = windowTitle();
    for (QChar bad : {u'/', u'\\', u':', u'*', u'?', u'"', u'<', u'>', u'|'}) name.replace(bad, u'_');
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::homePath();
    QFileDialog dlg(this, QStringLiteral("打印到PDF文件"), QDir(dir).filePath(name + u".pdf"),
                    QStringLiteral("PDF 文件 (*.pdf)"));
    dlg.setObjectName(QStringLiteral("SaveDialog1"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // Adds .pdf when the typed name has no suffix.
    dlg.setDefaultSuffix(QStringLiteral("pdf"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().constFirst();
}

QString TFdyPreview1::reportName() const
{
    const QString title = m_form ? m_form->text(QStringLiteral("QRLdw")) : QString();
    // Falls back to the window title, which setReport set from the form's report title.
    return title.isEmpty() ? windowTitle() : title;
}

// Lays out the pages still missing (pages printed so far told in the progress window).
static void produceRest(ReportRun &run, job::Progress &p)
{
    // Stops early once keepGoing turns false. Progress is counted in records, not pages.
    p.setStage(QStringLiteral("正在生成报表页……"));
    while (!run.finished() && p.keepGoing()) {
        run.breakNext();
        p.report(run.recordsDone(), run.recordCount());
    }
}

void TFdyPreview1::finishProduction()
{
    // The range is reset as well as the value, because the record count is read again here.
    m_progress->setRange(0, std::max(1, m_run->recordCount()));
    m_progress->setValue(m_run->finished() ? m_progress->maximum() : m_run->recordsDone());
    updateStatus();
    if (m_run->finished()) Q_EMIT productionFinished();
    else m_timer.start(); // cancelled: the preview goes on producing between events
}

// Returns true at once, with no progress window, when the run has already finished.
bool TFdyPreview1::produceAllPages()
{
    if (!m_run) return false;
    if (m_run->finished()) return true;
    // Off the window's thread; the preview's own production waits meanwhile.
    m_timer.stop();
    setBusy(true);
    JobRunner runner(this, QStringLiteral("打印"), QStringLiteral("正在生成报表页……"));
    ReportRun &run = *m_run;
    // Whatever the job throws, busy is cleared and production is resumed or reported finished
    // before the exception propagates.
    try {
        runner.run([&run](job::Progress &p) { produceRest(run, p); });
    } catch (...) {
        setBusy(false);
        finishProduction();
        throw;
    }
    setBusy(false);
    finishProduction();
    // False when cancelled, or when the run still did not finish.
    return !runner.cancelled() && m_run->finished();
}

// A null printer, the PDF path, counts every page, because chosenPages then returns all of them.
bool TFdyPreview1::confirmPages(QPrinter *printer)
{
    if (!m_run) return false;
    // The count needs every page; producing a long report shows its own progress.
    if (!produceAllPages()) return false;
    const int pages = chosenPages(printer, m_run->pageCount());
    // Example: 50 pages go straight on; 51 ask first.
    if (pages <= kAskAbovePages) return true;
    return msg::confirm(this, QStringLiteral("本报表共%1页，确定要打印么？").arg(pages));
}

// A PDF is offered only when 设置 has never been accepted and no printer is listed. Otherwise the
// print goes to the kept printer with its last settings, or to a new default printer.
void TFdyPreview1::printAll()
{
    if (m_busy || !m_run) return;
    // A shop without a printer keeps its reports as PDF files.
    if (!m_printerChosen && QPrinterInfo::availablePrinters().isEmpty()) {
        // Pages are produced and counted before the file name is asked for.
        if (!confirmPages(nullptr)) return;
        const QString path = askPdfPath();
        if (path.isEmpty()) return;
        if (printToPdf(path)) return;
        // m_cancelled, set by printTo, tells a cancel apart from a failure.
        if (m_cancelled) msg::info(this, QStringLiteral("打印已取消，PDF文件未保存。"));
        else msg::warning(this, QStringLiteral("打印失败：") + QDir::toNativeSeparators(path));
        return;
    }
    if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!confirmPages(m_printer.get())) return;
    if (!printTo(*m_printer) && !m_cancelled) msg::warning(this, QStringLiteral("打印失败！"));
}

bool TFdyPreview1::printToPdf(const QString &path)
{
    // A local printer, so the PDF settings never touch m_printer.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return printTo(printer);
}

bool TFdyPreview1::printTo(QPrinter &printer)
{
    // Cleared first, so a refusal here (no run, or busy) never reads as a cancel.
    m_cancelled = false;
    if (!m_run || m_busy) return false;
    // The job (and a PDF's document title) is named after the report.
    printer.setDocName(reportName());
    printer.setCreator(QStringLiteral("朗森柜台星通用行业版"));
    // A PDF is written beside its name and gets it only when whole.
    const QString pdf = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    std::optional<PartFile> part;
    if (!pdf.isEmpty()) {
        part.emplace(pdf);
        // An empty part path ends the print before anything is produced or printed.
        if (part->path().isEmpty()) return false;
        printer.setOutputFileName(part->path());
    }
    // Stops the window's own production so it does not run on the same ReportRun while the job
    // does.
    m_timer.stop();
    setBusy(true);
    const QString name = reportName();
    // Observers hear of each page as it is printed; the print waits for them (tests stop it so).
    const bool observed = isSignalConnected(QMetaMethod::fromSignal(&TFdyPreview1::pagesPrinted));
    ReportRun &run = *m_run;
    bool ok = false, stopped = false;
    int total = 0;
    JobRunner runner(this, QStringLiteral("打印"), QStringLiteral("正在打印：") + name);
    try {
        runner.run([&](job::Progress &p) {
            produceRest(run, p);
            if (!p.keepGoing()) return;
            // Never below 1, so the progress total is never zero. It counts the printer's chosen
            // range, the same way confirmPages did.
            total = std::max(1, chosenPages(&printer, run.pageCount()));
            p.setStage(QStringLiteral("正在打印：%1").arg(name));
            ok = printRun(
                printer, run,
                [&](int printed) {
                    bool stop = false;
                    // The emit runs on the window's thread through BlockingQueuedConnection, which
                    // waits for it to finish, so stop is already set when the return value is
                    // computed.
                    if (observed)
                        QMetaObject::invokeMethod(
                            this,
                            [&] {
                                Q_EMIT pagesPrinted(printed, total);
                                // An observer's 取消 stops the print right after this page.
                                auto *w = findChild<QProgressDialog *>(JobRunner::windowName());
                                stop = w && w->wasCanceled();
                            },
                            Qt::BlockingQueuedConnection);
                    // Returning false stops printRun after this page. Either the progress window's
                    // cancel or the observer's stop does this.
                    return p.report(printed, total) && !stop;
                },
                &stopped);
        });
    } catch (...) {
        // Restores the output name the caller set, so the printer again points at the final PDF
        // path.
        if (!pdf.isEmpty()) printer.setOutputFileName(pdf);
        setBusy(false);
        finishProduction();
        throw;
    }
    if (!pdf.isEmpty()) printer.setOutputFileName(pdf);
    // Either printRun's stop flag or the runner's cancel counts as cancelled.
    m_cancelled = stopped || runner.cancelled();
    // Only a complete, uncancelled print is committed, and a failed commit turns success into
    // failure.
    if (ok && !m_cancelled && part && !part->commit()) ok = false;
    setBusy(false);
    finishProduction();
    return ok && !m_cancelled;
}

// ---------------------------------------------------------------------------------------------

void createStartupPreview()
{
    // Makes the window at most once while an unused one exists.
    if (!g_startup) g_startup = new TFdyPreview1;
}

void setPreviewObserver(std::function<void(TFdyPreview1 *)> observer) { g_observer = std::move(observer); }

void previewReport(ReportForm *form, QWidget *parent)
{
    // Takes the start-up window and clears g_startup, so every later preview makes a new window.
    TFdyPreview1 *w = g_startup.data();
    g_startup = nullptr;
    QWidget *owner = parent ? parent->window() : nullptr;
    // The reused window is moved under the caller's top-level window and keeps its window flags.
    if (w) w->setParent(owner, w->windowFlags());
    else w = new TFdyPreview1(owner);
    // The window is freed when it closes; the form is not owned by it.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowModality(Qt::ApplicationModal);
    w->setReport(form);
    if (g_observer) g_observer(w);
    w->exec();
}
