#pragma once
// The counter's two moments that a queue waits for, for any shop whose goods carry the barcodes
// 69 + eleven digits: a barcode scanned into the counter screen (goods looked up, line appended,
// totals shown) and the checkout posting of a 50-line slip; each beside the engine's own
// interface doing the same reads and writes in one transaction, statements prepared once.
#include "benchdata.h"
#include "connection.h"
#include "salespostings.h"
#include "tjxsd1.h"
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace counterbench {
constexpr int kSlipLines = 50;

using benchdata::barcode;

inline void run(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err);
        sqlite3_free(err);
        std::abort();
    }
}
inline sqlite3_stmt *prep(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        std::abort();
    }
    return st;
}
inline void text(sqlite3_stmt *st, int i, const QByteArray &t) { sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT); }

// The shop the moments run on: its connection, how many goods it has (barcodes 0 to goods - 1),
// the member whose card the cashier types, the next free slip number of today, and the unit of
// each goods row (a slip's lines carry it, so that they find their row).
struct Shop {
    Connection *conn = nullptr;
    int goods = 0;
    QString card, member;
    std::function<QString()> newNumber;
    std::function<QString(int)> unit = [](int) { return QStringLiteral("瓶"); };
};

// The counter screen, open with a salesperson and the member's card typed.
class Counter {
public:
    explicit Counter(const Shop &s) : m_shop(s)
    {
        w = new TFtjxsd1;
        w->show();
        header();
    }
    // Lines of a slip in progress are dropped every 50 scans, so the slip stays the size of a
    // large sale.
    void dropLines()
    {
        m_shop.conn->exec(QStringLiteral("DELETE FROM xsglc WHERE bj='dz'"));
        w->newSlip();
        header();
    }
    TFtjxsd1 *w = nullptr;

private:
    void header()
    {
        w->box("jsr")->setText(QStringLiteral("张三"));
        w->box("hybm")->setText(m_shop.card);
    }
    Shop m_shop;
};

// The scanner's code arrives in the barcode box at once (one lookup), then Enter adds the line.
inline void scanProgram(benchmark::State &state, const Shop &s, Counter &counter)
{
    TFtjxsd1 *w = counter.w;
    QLineEdit *txm = w->box("txm"), *total = w->box("E2");
    std::mt19937 rnd(11);
    int n = 0;
    for (auto _ : state) {
        txm->setText(barcode(int(rnd() % unsigned(s.goods))));
        if (!w->addLine()) state.SkipWithError("no line");
        benchmark::DoNotOptimize(total->text());
        if (++n % kSlipLines == 0) {
            state.PauseTiming();
            counter.dropLines();
            state.ResumeTiming();
        }
    }
}

// The same with the engine's interface: the goods row read, the line written, in one
// transaction, statements prepared once.
inline void scanEngine(benchmark::State &state, const Shop &s)
{
    sqlite3 *db = s.conn->handle();
    sqlite3_stmt *sel = prep(db, "SELECT ppgg, dw, ztbj, xj, kcjg, jfjs FROM sp WHERE txm=?");
    sqlite3_stmt *ins = prep(db, "INSERT INTO xsglc (dh, bj, txm, ppgg, dw, zkbj, sl, yjg, zk, jg, je, jfjs, bcjf, cbjg, cbje, maoli) "
                                 "VALUES ('XS000000000000', 'dz', ?, ?, ?, ?, 10000, ?, 8000, ?, ?, ?, ?, ?, ?, ?)");
    std::mt19937 rnd(11);
    int n = 0;
    for (auto _ : state) {
        run(db, "BEGIN");
        const QByteArray code = barcode(int(rnd() % unsigned(s.goods))).toUtf8();
        sqlite3_reset(sel);
        text(sel, 1, code);
        if (sqlite3_step(sel) != SQLITE_ROW) state.SkipWithError("no goods");
        const int64_t xj = sqlite3_column_int64(sel, 3), kcjg = sqlite3_column_int64(sel, 4);
        const int64_t jg = (xj * 8000 / 10000 + 50) / 100 * 100;
        sqlite3_reset(ins);
        text(ins, 1, code);
        for (int c = 0; c < 3; ++c)
            sqlite3_bind_text(ins, 2 + c, reinterpret_cast<const char *>(sqlite3_column_text(sel, c)), sqlite3_column_bytes(sel, c),
                              SQLITE_TRANSIENT);
        sqlite3_bind_int64(ins, 5, xj);
        sqlite3_bind_int64(ins, 6, jg);
        sqlite3_bind_int64(ins, 7, jg);
        sqlite3_bind_int64(ins, 8, 10000);
        sqlite3_bind_int64(ins, 9, jg);
        sqlite3_bind_int64(ins, 10, kcjg);
        sqlite3_bind_int64(ins, 11, kcjg);
        sqlite3_bind_int64(ins, 12, jg - kcjg);
        sqlite3_step(ins);
        run(db, "COMMIT");
        if (++n % kSlipLines == 0) {
            state.PauseTiming();
            run(db, "DELETE FROM xsglc WHERE bj='dz'");
            state.ResumeTiming();
        }
    }
    sqlite3_finalize(sel);
    sqlite3_finalize(ins);
}

// Fifty lines of a new slip, as the counter writes them.
inline QString prepareSlip(const Shop &s, std::mt19937 &rnd)
{
    const QString dh = s.newNumber();
    benchdata::writeSlipLines(*s.conn, dh, rnd, s.goods, kSlipLines, s.unit);
    return dh;
}

inline void checkoutProgram(benchmark::State &state, const Shop &s)
{
    std::mt19937 rnd(17);
    for (auto _ : state) {
        state.PauseTiming();
        sales::Slip slip;
        slip.dh = prepareSlip(s, rnd);
        slip.rq = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        slip.jsr = QStringLiteral("张三");
        slip.hybm = s.card;
        slip.hymc = s.member;
        slip.zhidan = QStringLiteral("系统管理员");
        state.ResumeTiming();
        const auto r = sales::checkout(*s.conn, slip, sales::Mode::New, Decimal::fromInt(70), QDate::currentDate());
        benchmark::DoNotOptimize(r.due);
    }
}

// The same reads and writes with the engine's interface in one transaction, statements
// prepared once: lines read, header written, per line a detail and the goods row read and
// updated, a receivable, the member, the lines marked saved.
inline void checkoutEngine(benchmark::State &state, const Shop &s)
{
    sqlite3 *db = s.conn->handle();
    const QByteArray card = s.card.toUtf8(), member = s.member.toUtf8();
    sqlite3_stmt *lines = prep(db, "SELECT txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli, bcjf FROM xsglc WHERE dh=? AND bj<>'ds' ORDER BY id");
    sqlite3_stmt *head = prep(db, "INSERT INTO xsglz (shbj, dh, kdrq, zhidan, rq, jsr, hybm, hymc, bz, hjsl, hjje, bcjf) "
                                  "VALUES ('已审核', ?, ?, '系统管理员', ?, '张三', ?, ?, '', ?, ?, ?)");
    sqlite3_stmt *det = prep(db, "INSERT INTO xsfx (rq, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli, hybm, hymc, jsr, bz, dh) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '张三', '', ?)");
    sqlite3_stmt *goods = prep(db, "SELECT id, kcsl, kcje, kcjg FROM sp WHERE txm=? AND ppgg=? AND dw=? ORDER BY id");
    sqlite3_stmt *upd = prep(db, "UPDATE sp SET kcsl=?, kcje=?, kcjg=? WHERE id=?");
    sqlite3_stmt *ys = prep(db, "INSERT INTO ysfx (dh, rq, jsr, hybm, hymc, qk, bz, kdrq) VALUES (?, ?, '张三', ?, ?, ?, ?, ?)");
    sqlite3_stmt *kh = prep(db, "UPDATE kh SET zjf=zjf+?, zxf=zxf+? WHERE id=(SELECT id FROM kh WHERE bm=? AND mc=?)");
    sqlite3_stmt *saved = prep(db, "UPDATE xsglc SET bj='yz' WHERE dh=? AND bj='dz'");
    std::mt19937 rnd(19);
    const QByteArray rq = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray dh = prepareSlip(s, rnd).toUtf8();
        state.ResumeTiming();
        run(db, "BEGIN IMMEDIATE");
        struct Row {
            QByteArray txm, ppgg, dw;
            int64_t sl, jg, je, cbjg, cbje, maoli;
        };
        std::vector<Row> rows;
        int64_t hjsl = 0, hjje = 0, bcjf = 0;
        sqlite3_reset(lines);
        text(lines, 1, dh);
        while (sqlite3_step(lines) == SQLITE_ROW) {
            auto t = [&](int i) { return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(lines, i)), sqlite3_column_bytes(lines, i)); };
            rows.push_back({t(0), t(1), t(2), sqlite3_column_int64(lines, 3), sqlite3_column_int64(lines, 4),
                            sqlite3_column_int64(lines, 5), sqlite3_column_int64(lines, 6), sqlite3_column_int64(lines, 7),
                            sqlite3_column_int64(lines, 8)});
            hjsl += rows.back().sl;
            hjje += rows.back().je;
            bcjf += sqlite3_column_int64(lines, 9);
        }
        sqlite3_reset(head);
        text(head, 1, dh); text(head, 2, rq); text(head, 3, rq); text(head, 4, card); text(head, 5, member);
        sqlite3_bind_int64(head, 6, hjsl); sqlite3_bind_int64(head, 7, hjje); sqlite3_bind_int64(head, 8, bcjf);
        sqlite3_step(head);
        for (const Row &r : rows) {
            sqlite3_reset(det);
            text(det, 1, rq); text(det, 2, r.txm); text(det, 3, r.ppgg); text(det, 4, r.dw);
            sqlite3_bind_int64(det, 5, r.sl); sqlite3_bind_int64(det, 6, r.jg); sqlite3_bind_int64(det, 7, r.je);
            sqlite3_bind_int64(det, 8, r.cbjg); sqlite3_bind_int64(det, 9, r.cbje); sqlite3_bind_int64(det, 10, r.maoli);
            text(det, 11, card); text(det, 12, member); text(det, 13, dh);
            sqlite3_step(det);
            sqlite3_reset(goods);
            text(goods, 1, r.txm); text(goods, 2, r.ppgg); text(goods, 3, r.dw);
            if (sqlite3_step(goods) == SQLITE_ROW) {
                const int64_t id = sqlite3_column_int64(goods, 0);
                const int64_t kcsl = sqlite3_column_int64(goods, 1) - r.sl, kcje = sqlite3_column_int64(goods, 2) - r.cbje;
                int64_t kcjg = sqlite3_column_int64(goods, 3);
                if (kcsl && kcje) kcjg = kcje * 100 / kcsl * 100; // approximate: the engine side only needs the write
                sqlite3_reset(upd);
                sqlite3_bind_int64(upd, 1, kcsl); sqlite3_bind_int64(upd, 2, kcje); sqlite3_bind_int64(upd, 3, kcjg);
                sqlite3_bind_int64(upd, 4, id);
                sqlite3_step(upd);
            }
        }
        const int64_t due = (hjje + 500) / 1000 * 1000, paid = 700000;
        if (due > paid) {
            sqlite3_reset(ys);
            text(ys, 1, dh); text(ys, 2, rq); text(ys, 3, card); text(ys, 4, member);
            sqlite3_bind_int64(ys, 5, due - paid); text(ys, 6, dh); text(ys, 7, rq);
            sqlite3_step(ys);
        }
        sqlite3_reset(kh);
        sqlite3_bind_int64(kh, 1, bcjf); sqlite3_bind_int64(kh, 2, due); text(kh, 3, card); text(kh, 4, member);
        sqlite3_step(kh);
        sqlite3_reset(saved);
        text(saved, 1, dh);
        sqlite3_step(saved);
        run(db, "COMMIT");
    }
    for (sqlite3_stmt *st : {lines, head, det, goods, upd, ys, kh, saved}) sqlite3_finalize(st);
}
} // namespace counterbench
