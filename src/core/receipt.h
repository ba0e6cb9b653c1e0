#pragma once
// The counter receipt: plain text for a 32-column (58 mm) or 48-column (80 mm) receipt printer,
// widths counted in GB18030 bytes (a Chinese character takes two columns), and its bytes as the
// printer takes them, framed by the printer's commands.
#include "decimal.h"
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace receipt {
inline constexpr int Columns = 32;     // 58 mm paper
inline constexpr int WideColumns = 48; // 80 mm paper

struct Item {
    QString name;                    // goods name and specification
    Decimal quantity, price, amount; // printed as stored, without trailing zeros
};

// A way the customer paid and how much (cash, WeChat, a card...).
struct Tender {
    QString name;
    Decimal amount;
};

struct Data {
    QString header;        // the shop's print header, centred
    QString number;        // slip number
    QDateTime time;        // printed "yy-mm-dd  hh:mm:ss"
    QList<Item> items;
    Decimal due, paid, change;
    // How it was paid, a line each under the payment; none for a sale paid in cash alone.
    QList<Tender> tenders;
    QString memberCard, memberName;
    bool withPoints = true; // false for a customer without a card
    Decimal slipPoints, totalPoints;
    QString footer1, footer2;
};

// The text as it may reach the printer: control characters (ESC, GS, DLE, ...) removed, a
// line break or tab turned into a space, so that a name or a shop text stored with printer
// commands in it prints as text and never moves the drawer, the cutter or the printer's settings.
// Every text of the receipt passes through it; the program's own commands are added around it.
QString printable(const QString &text);
// Columns a text takes on the printer: its length in GB18030 bytes.
int width(const QString &text);
// The text right-aligned in a field of that many columns (a longer text is not cut).
QString rightAligned(const QString &text, int columns);

// The receipt's lines for paper of that many columns, top to bottom, paper feed included.
QStringList lines(const Data &d, int columns = Columns);
// The lines encoded in GB18030, each ended by CR LF. Empty when the encoder is not available.
QByteArray bytes(const Data &d, int columns = Columns);

// A report on receipt paper (the cashier's shift report): the shop's header and the title
// centred, then its rows, a caption on the left and its value on the right; a row without a
// caption and value is a rule, one with a caption alone stands by itself. Paper feed at the end.
struct Row {
    QString caption, value;
};
QStringList reportLines(const QString &header, const QString &title, const QList<Row> &rows, int columns = Columns);
// Lines encoded as bytes() encodes them.
QByteArray encode(const QStringList &lines);

// What the printer is told besides the text.
struct Commands {
    bool cut = true;    // cut the paper after the feed
    bool drawer = true; // open the cash drawer
};
// The printer's commands around the text: initialise (ESC @) and Chinese characters (FS &)
// first, the drawer pulse (ESC p) when asked, the text, then the cut (GS V). Empty when the text
// cannot be encoded.
QByteArray printerBytes(const QByteArray &text, const Commands &c);
// A line of text alone, framed the same way (the test print of the shop information).
QByteArray testPage(const QString &shop, int columns, const Commands &c);
}
