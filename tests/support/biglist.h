#pragma once
// A long list for the tests of long work on it: sales lines made by the engine in one statement,
// and the columns of the sales details' grid.
#include "connection.h"
#include "gridmodel.h"

inline void addSalesLines(Connection &c, int n)
{
    Connection::Transaction t(c);
    c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                          "INSERT INTO xsfx (rq, txm, ppgg, dw, sl, jg, je, cbjg, cbje, maoli, hybm, hymc, jsr, dh) "
                          "SELECT '2026-03-01', '0069' || i, '商品 ' || i || ' 500ml', '瓶', 10000 * (i % 7 + 1), 35000, "
                          "35000 * (i % 7 + 1), 20000, 20000 * (i % 7 + 1), 15000 * (i % 7 + 1), '000' || (i % 500), "
                          "'顾客' || (i % 500), '店员', 'XS20260301' || i FROM n"),
           {{{}, n}});
    t.commit();
}

inline QList<GridColumn> salesColumns()
{
    return {gridColumn("rq", "日期", 80),          gridColumn("txm", "条码", 110),
            gridColumn("ppgg", "品名规格型号", 160), gridColumn("dw", "单位", 40, ColumnKind::Centred),
            gridColumn("sl", "数量", 60, ColumnKind::Number), gridColumn("jg", "单价", 70, ColumnKind::Money),
            gridColumn("je", "金额", 80, ColumnKind::Money),  gridColumn("hybm", "会员卡号", 80),
            gridColumn("hymc", "顾客", 80),          gridColumn("dh", "单号", 130)};
}

