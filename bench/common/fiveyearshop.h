#pragma once
// A shop after five years, made once per benchmark run (not stored): 2,000,000 sales lines on
// 490,000 slips, 300,000 purchase lines, 100,000 receivables, 50,000 goods and 20,000 members,
// written with the engine's own statements in one transaction; beside it an empty database.
#include "connection.h"
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace fiveyear {
inline void run(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err);
        std::abort();
    }
}

struct Shop {
    QTemporaryDir dir;
    QString path, empty;
    Shop()
    {
        path = QDir(dir.path()).filePath(QStringLiteral("QTXData1.mdb"));
        empty = QDir(dir.path()).filePath(QStringLiteral("empty/QTXData1.mdb"));
        QDir().mkpath(QDir(dir.path()).filePath(QStringLiteral("empty")));
        if (!createDatabase(path) || !createDatabase(empty)) std::abort();
        Connection c;
        if (!c.open(path)) std::abort();
        sqlite3 *db = c.handle();
        run(db, "BEGIN");
        // Days over five years; a slip of about four lines; goods, members and suppliers by number.
        run(db, "INSERT INTO sp (txm, lb, ppgg, dw, jj, xj, kcsl, kcjg, kcje, slt, jet, jfjs, ms, bz, ztbj) "
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49999) "
                "SELECT '69' || substr('00000000000' || i, -11), '类别' || (i % 50), '商品名称规格型号' || i, "
                "CASE WHEN i % 3 THEN '瓶' ELSE '箱' END, 12300, 19900, 1000000, 12300, 12300000, 0, 0, 10000, '', '', '打折' FROM n");
        run(db, "INSERT INTO kh (bm, mc, xb, dj, zk, zjf, zxf, zj, yb, csrq, lxdh, lxdz, bz, kkrq, ztbj) "
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
                "SELECT '8' || substr('0000000' || i, -7), '会员' || i, '女', '无卡顾客', 10000, 0, 0, '', '', '', '', '', '', "
                "'2022-01-01', '可用' FROM n");
        run(db, "INSERT INTO xsfx (rq, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli, hybm, hymc, jsr, bz, dh) "
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999999) "
                "SELECT date('2022-01-01', '+' || (i / 1100) || ' days'), '69' || substr('00000000000' || (i * 7919 % 50000), -11), "
                "'商品名称规格型号' || (i * 7919 % 50000), '瓶', 10000, 19900, 19900, 12300, 12300, 7600, "
                "'8' || substr('0000000' || (i % 20000), -7), '会员' || (i % 20000), '张三', '', "
                "'XS' || strftime('%Y%m%d', date('2022-01-01', '+' || (i / 1100) || ' days')) || substr('0000' || (i / 4 % 275 + 1), -4) FROM n");
        run(db, "INSERT INTO xsglz (shbj, dh, kdrq, zhidan, rq, jsr, hybm, hymc, bz, hjsl, hjje, bcjf) "
                "SELECT '已审核', dh, min(rq), '张三', min(rq), '张三', min(hybm), min(hymc), '', sum(sl), sum(je), 0 FROM xsfx GROUP BY dh");
        run(db, "INSERT INTO cgfx (shbj, rq, ghs, jsr, txm, ppgg, dw, jg, sl, je, bz) "
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299999) "
                "SELECT '已审核', date('2022-01-01', '+' || (i / 165) || ' days'), '厂商' || (i % 200), '李四', "
                "'69' || substr('00000000000' || (i % 50000), -11), '商品名称规格型号' || (i % 50000), '瓶', 12300, 240000, 2952000, '' FROM n");
        run(db, "INSERT INTO ysfx (dh, rq, kdrq, hybm, hymc, qk, jsr, bz) "
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
                "SELECT 'XS' || i, date('2022-01-01', '+' || (i / 55) || ' days'), date('2022-01-01', '+' || (i / 55) || ' days'), "
                "'8' || substr('0000000' || (i % 20000), -7), '会员' || (i % 20000), 500000, '张三', '' FROM n");
        run(db, "COMMIT");
        run(db, "PRAGMA wal_checkpoint(TRUNCATE)");
        // Opened once as the program opens it: the names written here get their initials now,
        // not in the first measured start.
        c.close();
        if (!c.open(path, nullptr, false)) std::abort();
    }
};

inline Shop &shop()
{
    static Shop s;
    return s;
}
} // namespace fiveyear
