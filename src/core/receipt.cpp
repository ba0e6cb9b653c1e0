/*
 * Builds the text lines of a sale receipt or a receipt-paper report, measured in GB18030 columns,
 * and turns lines into printer bytes. Every stored text passes through printable() before it is
 * laid out; lines() and reportLines() give text, encoded() ends each line with CR LF, and
 * printerBytes() wraps the encoded text in the printer's commands.
 */
#include "receipt.h"
#include <QStringEncoder>
#include <algorithm>

namespace receipt {
namespace {
QString spaces(int n) { return QString(std::max(n, 0), u' '); }
// True for a character a printer would take as a command or as a line break of its own.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029; }
QString centred(const QString &text, int columns)
{
    const int w = width(text);
    // Pads on the left only: a 10-column header on 32 columns gets 11 spaces. A text as wide as
    // the paper or wider is left as it is.
    return w >= columns ? text : spaces((columns - w) / 2) + text;
}
QByteArray encoded(const QStringList &lines)
{
    QStringEncoder enc("GB18030");
    // Without the encoder the result is empty, so printerBytes() then sends nothing at all.
    if (!enc.isValid()) return {};
    QByteArray out;
    for (const QString &l : lines) {
        out += QByteArray(enc.encode(l));
        out += "\r\n";
    }
    return out;
}
}

QString printable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool changed = false;
    for (const char32_t c : text.toUcs4()) {
        if (!isControl(c)) {
            out += QString::fromUcs4(&c, 1);
            continue;
        }
        changed = true;
        // A break or a tab inside a name keeps the words apart; every other command byte goes.
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029) out += u' ';
    }
    // An unchanged text is returned as given rather than as the rebuilt copy.
    return changed ? out : text;
}

int width(const QString &text)
{
    QStringEncoder enc("GB18030");
    // Without the encoder each UTF-16 unit counts as one column.
    if (!enc.isValid()) return int(text.size());
    // A Chinese character encodes to two bytes and so counts as two columns.
    return int(QByteArray(enc.encode(text)).size());
}

QString rightAligned(const QString &text, int columns)
{
    const int w = width(text);
    return w >= columns ? text : QString(columns - w, u' ') + text;
}

QStringList lines(const Data &d, int columns)
{
    // Wider paper widens the columns: the quantity starts further right, price and amount get a
    // quarter of the extra room each.
    const int extra = std::max(columns - Columns, 0);
    // For 48 columns, extra is 16, so the indent is 20 and each field is 12; for 32 columns or
    // fewer they are 12 and 8.
    const int indent = 12 + extra / 2, field = 8 + extra / 4;
    const QString rule(columns, u'-');
    QStringList out;
    out << centred(printable(d.header), columns);
    out << QString();
    out << QStringLiteral("单号:") + printable(d.number);
    out << QStringLiteral("时间:") + d.time.toString(QStringLiteral("yy-MM-dd  hh:mm:ss"));
    // The four header words are 8 and 4 columns wide, so these spaces put 数量 at the indent and the
    // two prices at each field's right end.
    out << QStringLiteral("品名规格") + spaces(indent - 8) + QStringLiteral("数量") + spaces(field - 4)
            + QStringLiteral("单价") + spaces(field - 4) + QStringLiteral("金额");
    out << rule;
    for (const Item &it : d.items) {
        out << printable(it.name);
        // The quantity is not padded, so a long quantity pushes the price and amount to the right.
        out << spaces(indent) + it.quantity.toPlain() + rightAligned(it.price.toPlain(), field)
                + rightAligned(it.amount.toPlain(), field);
    }
    out << rule;
    // The count is the number of item lines, not the sum of their quantities.
    out << QStringLiteral("件数:") + Decimal::fromInt(d.items.size()).toFixed(1) + QStringLiteral("         应付:")
            + d.due.toFixed(1);
    out << QStringLiteral("付款:￥") + d.paid.toFixed(1);
    for (const Tender &t : d.tenders) out << QStringLiteral("  ") + printable(t.name) + QStringLiteral(":￥") + t.amount.toFixed(2);
    out << QStringLiteral("找零:￥") + d.change.toFixed(1);
    out << QStringLiteral("会员卡号:") + printable(d.memberCard) + u' ' + printable(d.memberName);
    if (d.withPoints) {
        out << QStringLiteral("本次积分:") + d.slipPoints.toPlain();
        out << QStringLiteral("累计积分:") + d.totalPoints.toPlain();
    }
    out << printable(d.footer1) << printable(d.footer2);
    // Six empty lines are the paper feed.
    for (int i = 0; i < 6; ++i) out << QString();
    return out;
}

QByteArray bytes(const Data &d, int columns) { return encoded(lines(d, columns)); }

QByteArray encode(const QStringList &lines) { return encoded(lines); }

QStringList reportLines(const QString &header, const QString &title, const QList<Row> &rows, int columns)
{
    QStringList out;
    out << centred(printable(header), columns) << centred(printable(title), columns) << QString();
    for (const Row &r : rows) {
        if (r.caption.isEmpty() && r.value.isEmpty()) {
            out << QString(columns, u'-');
            continue;
        }
        const QString caption = printable(r.caption), value = printable(r.value);
        if (value.isEmpty()) {
            out << caption;
            continue;
        }
        // Room is negative when the caption is wider than the paper; the value then goes on its
        // own line.
        const int room = columns - width(caption);
        // A value that does not fit beside its caption goes under it, right-aligned.
        if (width(value) <= room) out << caption + rightAligned(value, room);
        else out << caption << rightAligned(value, columns);
    }
    for (int i = 0; i < 6; ++i) out << QString();
    return out;
}

QByteArray printerBytes(const QByteArray &text, const Commands &c)
{
    // Empty text gives no bytes, so there is no drawer pulse and no cut either.
    if (text.isEmpty()) return {};
    QByteArray out("\x1b\x40"                 // ESC @: initialise
                   "\x1c\x26", 4);            // FS &: Chinese characters
    // The explicit length keeps the zero byte, at which a plain C string would end.
    if (c.drawer) out += QByteArray("\x1b\x70\x00\x19\xfa", 5); // ESC p 0: pulse pin 2, 50 ms on, 500 ms off
    out += text;
    if (c.cut) out += QByteArray("\x1d\x56\x01", 3); // GS V 1: partial cut
    return out;
}

QByteArray testPage(const QString &shop, int columns, const Commands &c)
{
    const QStringList page = {centred(printable(shop), columns), centred(QStringLiteral("小票打印机测试"), columns), QString(columns, u'-'),
                              QStringLiteral("纸宽:") + QString::number(columns) + QStringLiteral("列"), QString(), QString(),
                              QString(), QString()};
    return printerBytes(encoded(page), c);
}
}
