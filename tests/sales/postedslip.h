#pragma once
// Slips checked out by the postings themselves, without the counter: for the tests of the
// postings and of the screens that list posted slips. Widget-free.
#include "dbtestsupport.h"
#include "salespostings.h"
#include <QList>

namespace seed {
// Today's slip number of that sequence: XS + yyyyMMdd + 4 digits.
inline QString slipNumber(int seq)
{
    return QStringLiteral("XS") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
           QString::number(seq).rightJustified(4, u'0');
}

// A slip posted as the counter would: its lines added, then checkout today with what was paid,
// salesperson 张三, remark 备注, saved by 系统管理员.
inline sales::CheckoutResult postedSlip(Connection &c, const QString &dh, const QList<SlipLine> &lines, const char *paid,
                                        const char *card = "0001", const char *name = "王五")
{
    for (const SlipLine &l : lines) slipLine(c, dh, l);
    const sales::Slip s{dh, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("张三"),
                        QString::fromUtf8(card), QString::fromUtf8(name), QStringLiteral("备注"), QStringLiteral("系统管理员")};
    return sales::checkout(c, s, sales::Mode::New, *Decimal::parse(QString::fromUtf8(paid)), QDate::currentDate());
}

// The example slip on top of seed::shop: goods A01 (20.23, cost 3) and B01 (3, cost 5), 10 of
// each; 2 x A01 sold and 1 x B01 returned, total 37.46, 30 paid, member 0001 王五.
inline void exampleSlip(Connection &c, const QString &dh = slipNumber(1))
{
    goods(c, {.txm = QStringLiteral("A01"), .ppgg = QStringLiteral("商品A"), .dw = QStringLiteral("个"),
              .lb = QStringLiteral("食品"), .ztbj = QStringLiteral("不打折"), .xj = "20.23", .kcjg = "3", .kcsl = "10",
              .jfjs = "1"});
    goods(c, {.txm = QStringLiteral("B01"), .ppgg = QStringLiteral("商品B"), .dw = QStringLiteral("个"),
              .lb = QStringLiteral("食品"), .ztbj = QStringLiteral("不打折"), .xj = "3", .kcjg = "5", .kcsl = "10",
              .jfjs = "1"});
    postedSlip(c, dh, {{"A01", "商品A", "个", "2", "20.23", "3"}, {"B01", "商品B", "个", "-1", "3", "5"}}, "30");
}
}

// What the example slip's postings touch: stock and stock amount of A01 and B01, points and
// spending of member 0001, the number of sales details and of receivables.
struct SlipEffects {
    QString stockA, amountA, stockB, amountB, points, spending;
    int details, receivables;
    bool operator==(const SlipEffects &) const = default;
};
inline SlipEffects slipEffects(Connection &c)
{
    return {decText(c, QStringLiteral("SELECT kcsl FROM sp WHERE txm='A01'")),
            decText(c, QStringLiteral("SELECT kcje FROM sp WHERE txm='A01'")),
            decText(c, QStringLiteral("SELECT kcsl FROM sp WHERE txm='B01'")),
            decText(c, QStringLiteral("SELECT kcje FROM sp WHERE txm='B01'")),
            decText(c, QStringLiteral("SELECT zjf FROM kh WHERE bm='0001'")),
            decText(c, QStringLiteral("SELECT zxf FROM kh WHERE bm='0001'")),
            count(c, QStringLiteral("SELECT count(*) FROM xsfx")),
            count(c, QStringLiteral("SELECT count(*) FROM ysfx"))};
}
inline char *toString(const SlipEffects &s)
{
    return qstrdup(QStringList({s.stockA, s.amountA, s.stockB, s.amountB, s.points, s.spending, QString::number(s.details),
                                QString::number(s.receivables)})
                       .join(u' ')
                       .toUtf8());
}
