#pragma once
// The receipt printer: its settings kept with the shop information and the raw bytes sent to it,
// whether it is a device file (/dev/usb/lp0), a printer queue used raw, or a network printer
// (host:9100).
#include "connection.h"
#include "receipt.h"
#include <QByteArray>
#include <QString>

namespace receiptprinter {
struct Settings {
    int columns = receipt::Columns; // 32 for 58 mm paper, 48 for 80 mm
    QString device;                 // as set; empty: the default device
    bool cut = true, drawer = true;
};
// The settings of the shop information row (danwei: xpkd, xpsb, xpqz, xpqx).
Settings fromShop(Connection &c);

// Where the receipt goes: the environment variable CS_RECEIPT_DEVICE when set (an override for
// a till), else the device set in the shop information, else /dev/usb/lp0.
QString devicePath(const QString &configured = {});

enum class Kind { File, Network, Queue };
// "host:port" is a network printer, a path a device file, any other name a printer queue.
Kind kindOf(const QString &device);

// Sends the bytes whole; false with the reason when the printer cannot be reached or written.
bool send(const QString &device, const QByteArray &bytes, QString *error);
}
