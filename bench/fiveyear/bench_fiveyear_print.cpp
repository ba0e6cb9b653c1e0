// The five-year shop's sales details over all dates, printed and exported as the list window does:
// the print preview of all 2,000,000 lines laid out to its page count (the figure the operator is
// asked about before printing), with the resident memory at its peak and after the preview closed;
// the export of 1,500,000 lines, its time and the sheets it fills. Wall-clock time.
#include "dm1.h"
#include "fiveyearshop.h"
#include "memoryuse.h"
#include "gridmodel.h"
#include "preview.h"
#include "printing.h"
#include "reportforms.h"
#include "xlsxexport.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {
void query(Dataset *ds, const QString &sql, int rows)
{
    ds->setSql(sql);
    ds->open();
    if (ds->recordCount() != rows) std::abort();
}

// The preview laid out to its last page by its own timer, as on screen; the seconds to the count.
void preview()
{
    query(DM1->AQxsfx1, QStringLiteral("select * from xsfx order by rq, id"), 2000000);
    const double before = residentMb();
    QElapsedTimer clock;
    clock.start();
    int pages = 0;
    {
        TFdyPreview1 w;
        w.setReport(prepareList(nullptr, listPrintJob(QStringLiteral("TFxsfx1"))));
        QEventLoop loop;
        QObject::connect(&w, &TFdyPreview1::productionFinished, &loop, &QEventLoop::quit);
        if (w.producing()) loop.exec();
        pages = w.pageCount();
    }
    const double seconds = double(clock.elapsed()) / 1000;
    std::printf("preview of 2,000,000 sales lines: %d pages counted in %.2f s; resident %.0f MB before, "
                "peak of the process %ld MB, %.0f MB after the preview closed\n",
                pages, seconds, before, peakResidentMb(), residentMb());
}

// The export's own work, as the list window runs it off its thread: the workbook from a snapshot.
void exportRows()
{
    query(DM1->AQxsfx1, QStringLiteral("select * from xsfx where id <= 1500000 order by id"), 1500000);
    QList<xlsx::Column> columns;
    for (const char *f : {"rq", "txm", "ppgg", "dw", "sl", "jg", "je", "hybm", "hymc", "jsr", "dh"}) {
        xlsx::Column c;
        c.field = QLatin1String(f);
        c.title = c.field;
        c.number = c.field == u"sl" || c.field == u"jg" || c.field == u"je";
        c.decimals = c.field == u"sl" ? -1 : 2;
        c.width = 90;
        columns << c;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("销售明细.xlsx"));
    QElapsedTimer clock;
    clock.start();
    QString why;
    if (xlsx::writeWorkbook(path, DM1->AQxsfx1->rows(), columns, {}, &why, QStringLiteral("销售明细")) !=
        xlsx::Result::Written) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        std::abort();
    }
    const double seconds = double(clock.elapsed()) / 1000;
    const int sheets = (1500000 + xlsx::sheetRowLimit() - 1) / xlsx::sheetRowLimit();
    std::printf("export of 1,500,000 sales lines: %.2f s, %d sheets, %lld MB\n", seconds, sheets,
                QFileInfo(path).size() / (1024 * 1024));
}
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString path = fiveyear::shop().path;
    TDM1 dm;
    if (!dm.openDatabase(path)) std::abort();
    DM1 = &dm; // the list's print and export find the data module as the program's windows do
    createReportForms();
    preview();
    exportRows();
    std::printf("peak resident memory: %ld MB\n", peakResidentMb());
    return 0;
}
