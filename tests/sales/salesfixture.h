#pragma once
// The counter tests' fixture: a frame, the shop they sell in, and the counter window.
#include "frame.h"
#include "salesscreens.h"
#include "testsupport.h"
#include "tjxsd1.h"
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace fx {
inline Decimal d(const char *t) { return *Decimal::parse(QString::fromUtf8(t)); }
inline QVariant v(const char *t) { return QVariant::fromValue(d(t)); }

// Clicks the button of that caption in a box (the counter's three-way question).
inline void clickButton(QWidget *box, const char *caption)
{
    for (QAbstractButton *b : box->findChildren<QAbstractButton *>())
        if (b->text() == QString::fromUtf8(caption)) {
            b->click();
            return;
        }
}

// The receipt printer of the screen tests: a file in a folder of its own, named by
// CS_RECEIPT_DEVICE once use() is called.
struct ReceiptDevice {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("receipt.txt"));
    void use() const { qputenv("CS_RECEIPT_DEVICE", path.toLocal8Bit()); }
    void clear() const { QFile::remove(path); }
    QByteArray printed() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The counter's shop (seed::shop); the seeded walk-in member "0000" 散客 is of level 无卡顾客.
inline void seedShop(Connection &c) { seed::shop(c); }

inline QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
inline QString todayCompact() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

// The counter window, shown, with a salesperson and (optionally) a member; closed at the end.
struct Counter {
    QPointer<TFtjxsd1> w;
    explicit Counter(const char *card = "0001", bool show = true)
    {
        w = new TFtjxsd1;
        if (!show) return;
        w->show();
        w->activateWindow();
        // (A counter that refuses to open closes itself meanwhile.)
        for (int i = 0; i < 100 && w && !w->isActiveWindow(); ++i) QTest::qWait(10);
        if (!w) return;
        box("jsr")->setText(QStringLiteral("张三"));
        if (card) box("hybm")->setText(QString::fromUtf8(card));
    }
    ~Counter()
    {
        if (w) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QLineEdit *box(const char *name) const { return w->box(name); }
    QString e(const char *name) const { return box(name)->text(); }
    // A scanner types the code and Enter into the barcode box.
    void scan(const char *code)
    {
        QLineEdit *t = box("txm");
        t->setFocus();
        t->setText(QString::fromUtf8(code));
        QTest::keyClick(t, Qt::Key_Return);
    }
    void key(Qt::Key k, QWidget *target = nullptr) { QTest::keyClick(target ? target : box("txm"), k); }
    // The counter's own lines.
    Dataset *linesDataset() const { return w->slipModel()->linesDataset(); }
    int lines() const { return linesDataset()->isOpen() ? linesDataset()->recordCount() : -1; }
    QString line(int row, const char *field) const
    {
        const Dataset *ds = linesDataset();
        const int c = ds->fieldIndex(QLatin1String(field));
        return ds->fieldKind(c) == Dataset::Kind::Decimal ? ds->decAt(row, c).toPlain() : ds->textAt(row, c);
    }
};
}
