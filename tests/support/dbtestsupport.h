#pragma once
// Test fixtures without widgets: a temporary database with the data module on it, and a few
// helpers to read what a posting left.
#include "dm1.h"
#include <QDate>
#include <QTemporaryDir>
#include <memory>

// The database server the tests run against (a connection string in CS_TEST_DATABASE, naming
// a database the tests may create databases from); empty: the tests run on files.
QString serverForTests();

// A new database, DM1 open on it. On a server (CS_TEST_DATABASE) it is a new database there,
// dropped afterwards, and path() is its connection string. Every TempDb of a test program is a copy of one template made
// from the production schema the first time it is needed (the administrator's password is
// hashed once per program, not once per case).
class TempDb {
public:
    TempDb();
    ~TempDb();
    QString path() const { return m_path; }
    QString dir() const { return m_dir.path(); }
    TDM1 *dm() const { return m_dm.get(); }
    Connection &conn() const { return m_dm->ADOC1; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_database; // on a server: the database's name
    std::unique_ptr<TDM1> m_dm;
};

// A new database file "QTXData1.mdb" in a folder of its own ("数据") under `parent`, for tests that
// remove, move or replace the file or its folder; its path, empty when it could not be made.
QString databaseInOwnFolder(const QString &parent);

// Runs statements on a database file with the standard sqlite3 shell, as any tool writes it;
// false with the shell's complaint; what it printed in *output.
bool sqliteShell(const QString &path, const QString &sql, QString *error = nullptr, QString *output = nullptr);

// The texts of one column over the rows the dataset holds, in its order (none when closed).
QStringList column(const Dataset *ds, const QString &field);
// The number of rows of a table.
int tableRows(Connection &c, const QString &table);
// The first value of a query: as text; a decimal as plain text ("null" when there is no row); a
// count.
QString text(Connection &c, const QString &sql, const Bindings &b = {});
QString decText(Connection &c, const QString &sql, const Bindings &b = {});
int count(Connection &c, const QString &sql, const Bindings &b = {});

namespace seed {
// An article: barcode, name and specification, unit, sale price and unit cost; category 饮料,
// stock as given, the stock amount at that cost.
qint64 goods(Connection &c, const QString &txm, const QString &ppgg, const QString &dw, const char *xj,
             const char *kcjg = "0", const char *kcsl = "0");

// An article in full; the stock amount is the stock at the unit cost unless given.
struct Article {
    QString txm{}, ppgg{}, dw = QStringLiteral("瓶"), lb = QStringLiteral("饮料"), ztbj{};
    const char *xj = "0", *jj = "0", *kcjg = "0", *kcsl = "0", *jfjs = "0";
    const char *kcje = nullptr;
};
qint64 goods(Connection &c, const Article &a);

// A usable member of the walk-in level's discount unless a level and discount are given.
qint64 member(Connection &c, const QString &bm, const QString &mc, const QString &dj = QStringLiteral("无卡顾客"),
              const char *zk = "1");

// A member in full; the card date is today unless given.
struct Member {
    QString bm{}, mc{}, dj = QStringLiteral("无卡顾客");
    const char *zk = "1";
    QString ztbj = QStringLiteral("可用"), xb = QStringLiteral("男");
    const char *zjf = "0", *zxf = "0";
    QString csrq{}, kkrq{}, lxdz{}, lxdh{};
};
qint64 member(Connection &c, const Member &m);

// A member level and its discount.
void level(Connection &c, const QString &dj, const char *zk);
// An employee (a salesperson) with a basic wage of 3000.
qint64 employee(Connection &c, const QString &xm, const QString &bm = {}, const QString &xb = QStringLiteral("男"));

// A line of a sales slip as the counter adds it ('dz', not yet saved): quantity, price (no
// discount, points base 1) and unit cost.
struct SlipLine {
    const char *txm, *ppgg, *dw, *sl, *jg, *cbjg;
};
qint64 slipLine(Connection &c, const QString &dh, const SlipLine &l);
// A sales slip header of that day and state, without lines.
void slipHeader(Connection &c, const QString &dh, const QDate &kdrq, const QString &shbj = QStringLiteral("未审核"));

// A small shop to sell in: salesperson 张三; level 金卡 at 0.8 with member 0001 王五 (points 100,
// spending 1000, 北京路1号 13900000000) and the unusable card 0009 赵六; goods 6901 可乐 500ml
// (9.99, discounted, cost 5), 6902 矿泉水 (2, no discount, cost 1), 6903 啤酒 by the bottle (3,
// cost 2) and by the case (30, cost 20, 1 in stock), 7001 礼盒 (37.46, no discount, cost 20); 10
// of each in stock unless said, points base 1, category 食品.
void shop(Connection &c);
}
