/*
 * A dialog that imports a spreadsheet or CSV file into one table, with a template file to copy
 * from. The caller sets the properties `table` and `templatePath`; each showEvent reads them
 * again, caches the table in the hidden label ST and empties the source box. import closes the
 * table's dataset, runs dataimport::importFile through a JobRunner on a connection of its own,
 * then reopens the dataset on the whole table and reports the rows added and skipped. Enter in the
 * source box, the "导入" button and the two "…" buttons all lead into import, chooseSource or
 * openTemplate.
 */
#include "tdr1.h"
#include "dataimport.h"
#include "dm1.h"
#include "jobrunner.h"
#include "keys.h"
#include "maintenancedialogs.h"
#include "messages.h"
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

TFdr1::TFdr1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fdr1"));
    ST = new QLabel(this);
    ST->setObjectName(QStringLiteral("ST"));
    ST->hide();
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setAccessibleName(QStringLiteral("模版文件"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setAccessibleName(QStringLiteral("导入源文件"));
    // Builds each "…" button; its hint serves both as tooltip and as accessible name.
    auto tool = [this](const char *name, const QString &hint) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(QStringLiteral("…"));
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        return b;
    };
    SpeedButton1 = tool("SpeedButton1", QStringLiteral("打开模版"));
    SpeedButton2 = tool("SpeedButton2", QStringLiteral("选择文件"));
    BitBtn1 = new QPushButton(QStringLiteral("导入"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (auto *b : {BitBtn1, BitBtn2}) b->setAutoDefault(false);

    auto *g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("步骤一、参考此文件模版制作导入源文件"), this), 0, 0, 1, 2);
    g->addWidget(Edit1, 1, 0);
    g->addWidget(SpeedButton1, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("步骤二、选择正确的源文件进行导入操作"), this), 2, 0, 1, 2);
    g->addWidget(Edit2, 3, 0);
    g->addWidget(SpeedButton2, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    g->addLayout(buttons, 4, 0, 1, 2);
    setMinimumWidth(520);

    auto *nav = keys::installDialogKeys(this, Edit2, BitBtn1, BitBtn2);
    // Enter in an empty source box opens the file chooser instead of reporting an empty source.
    nav->callOn(Edit2, [this] { Edit2->text().trimmed().isEmpty() ? chooseSource() : import(); });
    connect(SpeedButton1, &QToolButton::clicked, this, &TFdr1::openTemplate);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFdr1::chooseSource);
    connect(BitBtn1, &QPushButton::clicked, this, &TFdr1::import);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFdr1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Read on every show, so a dialog reused for another table picks up the new table and
    // template.
    ST->setText(property("table").toString());
    Edit1->setText(QDir::toNativeSeparators(property("templatePath").toString()));
    // Cleared on every show so a source from an earlier import is never offered again.
    Edit2->clear();
    Edit2->setFocus();
}

void TFdr1::openTemplate()
{
    // Edit1 holds native separators, so they are turned back before building the file URL; an
    // empty box opens nothing.
    if (!Edit1->text().isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::fromNativeSeparators(Edit1->text())));
}

void TFdr1::chooseSource()
{
    const QString name = chooseFile(this, QStringLiteral("选择正确的源文件"), QDir::homePath(),
                                    QStringLiteral("Excel文件(*.xls *.xlsx *.csv);;Excel 97-2003文件(*.xls);;Excel 2007文件(*.xlsx);;CSV文件(*.csv)"),
                                    false);
    // A cancelled chooser returns an empty name and leaves the box as it was.
    if (!name.isEmpty()) Edit2->setText(QDir::toNativeSeparators(name));
}

void TFdr1::import()
{
    const QString source = Edit2->text().trimmed();
    if (source.isEmpty()) {
        msg::info(this, QStringLiteral("导入源文件不可为空！"));
        Edit2->setFocus();
        return;
    }
    // Falls back to the property when ST is empty; with table "sp" the dataset looked up is
    // "AQsp1".
    const QString table = ST->text().isEmpty() ? property("table").toString() : ST->text();
    Dataset *ds = DM1->dataset(QStringLiteral("AQ") + table + QStringLiteral("1"));
    // Closed while another connection writes the table, and reopened afterwards so it shows the
    // new rows.
    if (ds) ds->close();
    // All rows or none: a value that does not fit its column names the row and the heading.
    // The work runs on a connection of its own to the same database, off the window's thread.
    const QString database = DM1->ADOC1.path();
    const QString file = QDir::fromNativeSeparators(source);
    // run returns the job's result, so the locals captured by reference outlive the job.
    JobRunner runner(this, QStringLiteral("导入"), QStringLiteral("正在导入数据……"));
    dataimport::Result r;
    try {
        r = runner.run([&](job::Progress &p) {
            Connection own;
            dataimport::Result out;
            // A failed open returns `out` with its error filled, reported below like a failed
            // import.
            if (!own.open(database, &out.error, false)) return out;
            return dataimport::importFile(own, table, file, &p);
        });
    } catch (const std::exception &e) {
        // An exception from the job is reset to a default result carrying only its message.
        r = {};
        r.error = QString::fromLocal8Bit(e.what());
    }
    // Reopened whatever the outcome, on the whole table; a reopening error is shown, and the
    // import's own outcome is still reported after it.
    if (ds) {
        try {
            ds->setSql(QStringLiteral("select * from ") + table);
            ds->open();
        } catch (const DbError &e) {
            msg::engineError(e.text());
        }
    }
    // A run that was cancelled but still reports ok is not treated as cancelled and gets the
    // success message.
    if (runner.cancelled() && !r.ok) {
        msg::info(this, QStringLiteral("导入已取消，没有导入任何数据。"));
        return;
    }
    if (!r.ok) {
        msg::warning(this, QStringLiteral("批量导入失败!\n") + r.error);
        return;
    }
    // Example: 12 rows read, 9 new and 3 already present gives "新增9条记录，跳过3条记录".
    msg::info(this, QStringLiteral("批量导入成功!\n新增%1条记录，跳过%2条记录（已存在、重复或缺少关键项）").arg(r.added).arg(r.skipped));
    accept();
}
