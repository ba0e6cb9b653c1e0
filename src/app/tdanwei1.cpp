/*
 * Edits the shop's information and this till's receipt printer settings, all read from and written
 * to the first row of the danwei dataset of the data module. The constructor builds twelve
 * numbered line edits, the print-choice box and the printer group, then calls load to fill them
 * from that row. save checks three required entries and writes every box back into that row,
 * appending one when the table is empty. kBoxes is the single table both directions use to pair an
 * edit's number with its column, and testPrint sends a page built from the boxes as they stand,
 * without saving.
 */
#include "tdanwei1.h"
#include "dm1.h"
#include "guard.h"
#include "keys.h"
#include "messages.h"
#include "receiptprinter.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Box number -> column.
struct Box {
    // The index into m_edit, 1 to 12.
    int number;
    // Column name in danwei; load reads it and save writes it through the same entry.
    const char *field;
};
// Edit9 and Edit11 are the slip footer's upper and lower lines (dybz1, dybz2); Edit10 and Edit12
// are the receipt footer's (dybz3, dybz4). The list runs in column order, so 11 comes before 10.
constexpr Box kBoxes[] = {{1, "mczc"}, {2, "mcdy"}, {3, "lxr"}, {4, "dh"}, {5, "cz"}, {6, "dz"},
                          {7, "bz1"}, {8, "bz2"}, {9, "dybz1"}, {11, "dybz2"}, {10, "dybz3"}, {12, "dybz4"}};
}

TFdanwei1::TFdanwei1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fdanwei1"));
    setWindowTitle(QStringLiteral("填写店铺信息"));
    // Indices 1 to 12 are filled; m_edit[0] stays null and is never touched here.
    for (int i = 1; i <= 12; ++i) {
        m_edit[i] = new QLineEdit(this);
        m_edit[i]->setObjectName(QStringLiteral("Edit") + QString::number(i));
    }
    m_print = new QComboBox(this);
    m_print->setObjectName(QStringLiteral("ComboBox1"));
    // Editable so load can show any stored dy text, even one not among the three items; NoInsert
    // keeps typed text out of the list, while save still stores currentText.
    m_print->setEditable(true);
    m_print->setInsertPolicy(QComboBox::NoInsert);
    m_print->addItems({QStringLiteral("不同时打印"), QStringLiteral("同时打印小票"), QStringLiteral("同时打印单据")});

    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // Logical column col takes grid columns 2*col (right-aligned label) and 2*col+1 (box), so
    // pair(1, 1, …) puts the label at grid column 2 and the box at 3.
    auto pair = [&](int row, int col, const QString &label, QWidget *w) {
        auto *l = new QLabel(label, this);
        l->setBuddy(w);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, col * 2);
        grid->addWidget(w, row, col * 2 + 1);
    };
    pair(0, 0, QStringLiteral("店铺名称"), m_edit[1]);
    pair(0, 1, QStringLiteral("打印抬头"), m_edit[2]);
    pair(1, 0, QStringLiteral("负责人"), m_edit[3]);
    pair(1, 1, QStringLiteral("电话"), m_edit[4]);
    pair(2, 0, QStringLiteral("传真"), m_edit[5]);
    pair(2, 1, QStringLiteral("地址"), m_edit[6]);
    pair(3, 0, QStringLiteral("备注1"), m_edit[7]);
    pair(3, 1, QStringLiteral("备注2"), m_edit[8]);
    outer->addLayout(grid);
    auto *footers = new QHBoxLayout;
    // Each group stacks the upper footer line over the lower one; both groups sit side by side in
    // one row.
    auto footerBox = [&](const QString &title, QLineEdit *upper, QLineEdit *lower) {
        auto *g = new QGroupBox(title, this);
        auto *v = new QVBoxLayout(g);
        v->addWidget(upper);
        v->addWidget(lower);
        footers->addWidget(g);
    };
    footerBox(QStringLiteral("销售单据脚注（上下2行）"), m_edit[9], m_edit[11]);
    footerBox(QStringLiteral("销售小票脚注（上下2行）"), m_edit[10], m_edit[12]);
    outer->addLayout(footers);
    auto *printRow = new QHBoxLayout;
    auto *printLabel = new QLabel(QStringLiteral("销售时默认打印设置"), this);
    printLabel->setBuddy(m_print);
    printRow->addWidget(printLabel);
    printRow->addWidget(m_print, 1);
    printRow->addStretch(1);
    outer->addLayout(printRow);

    // The receipt printer of this till.
    auto *printer = new QGroupBox(QStringLiteral("小票打印机"), this);
    printer->setObjectName(QStringLiteral("GroupBox3"));
    auto *pg = new QGridLayout(printer);
    // Item data is the width as text, "58" or "80", which save stores in xpkd; index 1 (80 mm)
    // also selects the wide column count in testPrint.
    m_width = new QComboBox(printer);
    m_width->setObjectName(QStringLiteral("xpkd"));
    m_width->setAccessibleName(QStringLiteral("纸宽"));
    m_width->addItem(QStringLiteral("58毫米（32列）"), QStringLiteral("58"));
    m_width->addItem(QStringLiteral("80毫米（48列）"), QStringLiteral("80"));
    m_device = new QLineEdit(printer);
    m_device->setObjectName(QStringLiteral("xpsb"));
    m_device->setAccessibleName(QStringLiteral("设备"));
    m_device->setPlaceholderText(QStringLiteral("/dev/usb/lp0、打印机名称或 地址:9100"));
    m_cut = new QCheckBox(QStringLiteral("打印后切纸"), printer);
    m_cut->setObjectName(QStringLiteral("xpqz"));
    m_drawer = new QCheckBox(QStringLiteral("收款时打开钱箱"), printer);
    m_drawer->setObjectName(QStringLiteral("xpqx"));
    auto *test = new QPushButton(QStringLiteral("测试打印"), printer);
    test->setObjectName(QStringLiteral("BitBtn3"));
    test->setAutoDefault(false);
    auto *widthLabel = new QLabel(QStringLiteral("纸宽"), printer);
    widthLabel->setBuddy(m_width);
    auto *deviceLabel = new QLabel(QStringLiteral("设备"), printer);
    deviceLabel->setBuddy(m_device);
    pg->addWidget(widthLabel, 0, 0);
    pg->addWidget(m_width, 0, 1);
    pg->addWidget(m_cut, 0, 2);
    pg->addWidget(m_drawer, 0, 3);
    pg->addWidget(deviceLabel, 1, 0);
    pg->addWidget(m_device, 1, 1, 1, 2);
    pg->addWidget(test, 1, 3);
    outer->addWidget(printer);
    connect(test, &QPushButton::clicked, this, [this] { testPrint(); });
    outer->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setObjectName(QStringLiteral("BitBtn1"));
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_close->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    outer->addLayout(buttons);

    // Row by row through 备注2, then the slip footers, the receipt footers, the print choice.
    const int order[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10, 12};
    // Links each entry of order[] to the next; starting at 1 gives 11 links for 12 boxes: 1→2 …
    // 8→9, 9→11, 11→10, 10→12.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(m_edit[order[i - 1]], m_edit[order[i]]);
    setTabOrder(m_edit[12], m_print);
    setTabOrder(m_print, m_width);
    setTabOrder(m_width, m_cut);
    setTabOrder(m_cut, m_drawer);
    setTabOrder(m_drawer, m_device);
    setTabOrder(m_device, m_save);
    setTabOrder(m_save, m_close);

    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the print choice saves, as it always did; the printer's boxes follow it by Tab,
    // and Enter in the device box saves as well.
    keys::installDialogKeys(this, m_print, m_save, m_close)->pressOn(m_device, m_save);
    setFixedSize(552, 463);
    // Runs after every widget exists, since load writes into all of them.
    load();
}

void TFdanwei1::load()
{
    // An empty table returns before any box is set: the edits stay blank, the width stays at 58 mm
    // and both checkboxes stay unchecked.
    guarded([&] {
        // A backup, restore or compaction closes the connection and the shop information with it.
        Dataset *ds = DM1->danwei();
        if (ds->isEmpty()) return;
        // Only the first row is read; save writes the same row.
        ds->first();
        for (const Box &b : kBoxes) m_edit[b.number]->setText(ds->text(QLatin1String(b.field)));
        m_print->setEditText(ds->text(QStringLiteral("dy")));
        // Only "80" after trimming picks the 80 mm item; an empty or any other value falls back to
        // 58 mm.
        m_width->setCurrentIndex(ds->text(QStringLiteral("xpkd")).trimmed() == QStringLiteral("80") ? 1 : 0);
        m_device->setText(ds->text(QStringLiteral("xpsb")));
        // Anything other than exactly "否", an empty field included, counts as checked, so an empty
        // column turns cutting and the cash drawer on.
        m_cut->setChecked(ds->text(QStringLiteral("xpqz")) != QStringLiteral("否"));
        m_drawer->setChecked(ds->text(QStringLiteral("xpqx")) != QStringLiteral("否"));
    });
}

void TFdanwei1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Each time the dialog is shown, typing starts in the shop name.
    m_edit[1]->setFocus(Qt::OtherFocusReason);
}

bool TFdanwei1::save()
{
    // Checks run in the order shop name, print header, print choice; the first one that is blank
    // (spaces count as blank) is reported and focused, and nothing is written.
    if (m_edit[1]->text().trimmed().isEmpty()) {
        msg::info(this, QStringLiteral("店铺名称不可为空！"));
        m_edit[1]->setFocus();
        return false;
    }
    if (m_edit[2]->text().trimmed().isEmpty()) {
        msg::info(this, QStringLiteral("打印抬头不可为空！"));
        m_edit[2]->setFocus();
        return false;
    }
    if (m_print->currentText().trimmed().isEmpty()) {
        msg::info(this, QStringLiteral("销售打印设置不可为空！"));
        m_print->setFocus();
        return false;
    }
    // A false result from guarded, which comes from the rethrow below, keeps the dialog open.
    const bool ok = guarded([&] {
        Dataset *ds = DM1->danwei();
        try {
            // The first row is the shop's; an empty table gets one.
            if (ds->isEmpty()) ds->append();
            else {
                // Edits the first row, the one load read.
                ds->first();
                ds->edit();
            }
            // Stored as typed: blanks around the shop name are the operator's choice.
            for (const Box &b : kBoxes) ds->setValue(QLatin1String(b.field), m_edit[b.number]->text());
            ds->setValue(QStringLiteral("dy"), m_print->currentText());
            // The item's data, not its caption: "58" or "80".
            ds->setValue(QStringLiteral("xpkd"), m_width->currentData().toString());
            // Only the device is trimmed of surrounding blanks.
            ds->setValue(QStringLiteral("xpsb"), m_device->text().trimmed());
            // Written as 是 or 否; load treats only 否 as off.
            ds->setValue(QStringLiteral("xpqz"), m_cut->isChecked() ? QStringLiteral("是") : QStringLiteral("否"));
            ds->setValue(QStringLiteral("xpqx"), m_drawer->isChecked() ? QStringLiteral("是") : QStringLiteral("否"));
            ds->post();
        } catch (...) {
            // Drops the half-done append or edit so the dataset does not stay in edit state, then
            // rethrows so guarded sees the failure.
            ds->cancel();
            throw;
        }
    });
    if (!ok) return false;
    accept();
    return true;
}

bool TFdanwei1::testPrint()
{
    // Uses the width box's current choice, not the saved xpkd.
    const int columns = m_width->currentIndex() == 1 ? receipt::WideColumns : receipt::Columns;
    const QString device = receiptprinter::devicePath(m_device->text());
    // The header line is the print-header box, trimmed; cut and drawer come from the checkboxes as
    // they stand now.
    const QByteArray page = receipt::testPage(m_edit[2]->text().trimmed(), columns, {m_cut->isChecked(), m_drawer->isChecked()});
    QString error;
    // On failure, error holds send's reason after the prefix; on success the message names
    // devicePath's result rather than the raw box text.
    if (!receiptprinter::send(device, page, &error)) {
        msg::warning(this, QStringLiteral("小票打印失败：") + error);
        return false;
    }
    msg::info(this, QStringLiteral("测试页已发送到 ") + device);
    return true;
}
