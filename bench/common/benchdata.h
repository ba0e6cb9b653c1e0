#pragma once
// Shop data for the benchmarks: goods with barcodes 69..., members with cards 8..., written in
// one transaction by the caller.
#include "connection.h"
#include "decimal.h"
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace benchdata {
// What a client-side static result of the engine's interface keeps: every value copied out, and
// the sums of two decimal columns when their indexes are given. The baseline of the list and
// chooser benchmarks.
struct Copied {
    std::vector<int64_t> numbers;
    std::vector<std::string> texts;
    long rows = 0;
    int64_t sumQuantity = 0, sumAmount = 0;
};

// Steps the statement to its end, every value copied out; finalizes it.
inline Copied copyAll(sqlite3_stmt *st, int quantityCol = -1, int amountCol = -1)
{
    Copied out;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c) {
            if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                out.texts.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, c)), size_t(sqlite3_column_bytes(st, c)));
            else
                out.numbers.push_back(sqlite3_column_int64(st, c));
        }
        if (quantityCol >= 0) out.sumQuantity += sqlite3_column_int64(st, quantityCol);
        if (amountCol >= 0) out.sumAmount += sqlite3_column_int64(st, amountCol);
        ++out.rows;
    }
    sqlite3_finalize(st);
    return out;
}

inline Copied runWithEngine(sqlite3 *db, const char *sql, const std::vector<std::string> &texts, int quantityCol = -1,
                            int amountCol = -1)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    for (size_t i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(st, int(i + 1), texts[i].data(), int(texts[i].size()), SQLITE_TRANSIENT);
    return copyAll(st, quantityCol, amountCol);
}

// The same with the values bound as the program binds them: by name (":name") or, without a
// name, by position; texts as texts, decimals as their count of ten-thousandths.
inline Copied runBound(sqlite3 *db, const QString &sql, const Bindings &values)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), sqlite3_errmsg(db));
        std::abort();
    }
    int position = 0;
    for (const Binding &b : values) {
        ++position;
        const int i = b.name.isEmpty() ? position : sqlite3_bind_parameter_index(st, b.name.toUtf8().constData());
        if (b.value.metaType() == QMetaType::fromType<Decimal>()) {
            sqlite3_bind_int64(st, i, b.value.value<Decimal>().raw());
        } else if (b.value.metaType().id() == QMetaType::LongLong || b.value.metaType().id() == QMetaType::Int) {
            sqlite3_bind_int64(st, i, b.value.toLongLong());
        } else {
            const QByteArray t = b.value.toString().toUtf8();
            sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
    }
    return copyAll(st);
}

inline QString barcode(int i) { return QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')); }
inline QString goodsName(int i) { return QStringLiteral("商品名称规格型号%1").arg(i); }
inline QString goodsUnit(int i) { return i % 3 ? QStringLiteral("瓶") : QStringLiteral("箱"); }
inline QString card(int i) { return QStringLiteral("8%1").arg(i, 7, 10, QLatin1Char('0')); }

// Every seventh article is "不打折"; prices and stock vary with the number.
inline void fillGoods(Connection &c, int count)
{
    Statement sp = c.prepare(QStringLiteral(
        "INSERT INTO sp (txm, lb, ppgg, dw, jj, xj, kcsl, kcjg, kcje, slt, jet, jfjs, ms, bz, ztbj) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 10000, ?, '', ?)"));
    for (int i = 0; i < count; ++i) {
        sp.reset();
        sp.bindAt(1, barcode(i));
        sp.bindAt(2, QStringLiteral("类别%1").arg(i % 50));
        sp.bindAt(3, goodsName(i));
        sp.bindAt(4, goodsUnit(i));
        sp.bindAt(5, qlonglong(12300 + i % 1000));
        sp.bindAt(6, qlonglong(19900 + i % 1000));
        sp.bindAt(7, qlonglong((i % 200) * 10000));
        sp.bindAt(8, qlonglong(12300));
        sp.bindAt(9, qlonglong((i % 200) * 12300));
        sp.bindAt(10, QStringLiteral("描述"));
        sp.bindAt(11, i % 7 ? QStringLiteral("打折") : QStringLiteral("不打折"));
        sp.step();
    }
}

// The lines of a new slip numbered dh, as the counter writes them (entered, not saved yet): goods
// picked at random among the first `goods`, each in the unit its row has (unitOf), one transaction.
inline void writeSlipLines(Connection &c, const QString &dh, std::mt19937 &rnd, int goods, int lines,
                           const std::function<QString(int)> &unitOf)
{
    Connection::Transaction t(c);
    Statement ins = c.prepare(QStringLiteral(
        "INSERT INTO xsglc (dh, bj, txm, ppgg, dw, zkbj, sl, yjg, zk, jg, je, jfjs, bcjf, cbjg, cbje, maoli) "
        "VALUES (?, 'dz', ?, ?, ?, '打折', 10000, 199000, 8000, 159200, 159200, 10000, 159200, 123000, 123000, 36200)"));
    for (int i = 0; i < lines; ++i) {
        const int g = int(rnd() % unsigned(goods));
        ins.reset();
        ins.bind(params(dh, barcode(g), goodsName(g), unitOf(g)));
        ins.step();
    }
    t.commit();
}

inline void fillMembers(Connection &c, int count)
{
    Statement kh = c.prepare(QStringLiteral(
        "INSERT INTO kh (bm, mc, xb, dj, zk, zjf, zxf, zj, yb, csrq, lxdh, lxdz, bz, kkrq, ztbj) "
        "VALUES (?, ?, '女', '普通会员', 9000, 0, 0, '', '', ?, '', '', '', '2026-01-15', '可用')"));
    for (int i = 0; i < count; ++i) {
        kh.reset();
        kh.bindAt(1, card(i));
        kh.bindAt(2, QStringLiteral("会员%1").arg(i));
        kh.bindAt(3, QStringLiteral("1990%1%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        kh.step();
    }
}
}
