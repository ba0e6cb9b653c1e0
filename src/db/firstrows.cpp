// The schema brought up to date, the first rows of a new database, a new database made, the pinyin initials filled in.
#include "connection.h"
#include "engine.h"
#include "password.h"
#include "pinyin.h"
#include "schema.h"
#include "subset.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>

void Connection::upgrade(int from)
{
    for (const QString &sql : schema::upgradeStatements(from, m_engine->isServer() ? schema::Engine::Server : schema::Engine::File)) {
        // A unique index the stored rows already break (a number repeated before it existed)
        // is left out, with nothing else; the plain index of the column stays.
        if (sql.startsWith(QLatin1String("CREATE UNIQUE INDEX"))) {
            try {
                Transaction unique(*this);
                exec(sql);
                unique.commit();
            } catch (const DbError &) {
            }
            continue;
        }
        exec(sql);
    }
    m_engine->setSchemaVersion(*this, schema::Version);
}

namespace {
struct Named {
    const char *table, *name;
};
// The tables whose rows carry the pinyin initials pym of a name.
constexpr Named kInitials[] = {{"sp", "ppgg"}, {"kh", "mc"}, {"zp", "ppgg"}};

}

void Connection::fillInitials(const QString &table)
{
    if (m_filling) return;
    m_filling = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_filling};
    const char *name = nullptr;
    for (const Named &n : kInitials)
        if (table == QLatin1String(n.table)) name = n.name;
    if (!name) return;
    // Written by a tool, by a dialog or a posting (the table's triggers left pym null): the
    // initials of the name. A code filled in where it was null is left as it is by the triggers.
    std::vector<std::pair<qint64, QString>> stale;
    {
        Statement st = prepare(QStringLiteral("SELECT id, %1 FROM %2 WHERE pym IS NULL").arg(QLatin1String(name), table));
        while (st.step()) stale.emplace_back(st.integer(0), st.text(1));
    }
    if (stale.empty()) return;
    // One transaction of its own, or part of the transaction it is written in (no savepoint: on a
    // server every savepoint of a long transaction slows each later read of the rows it wrote).
    // One statement for all the rows, so that rows a tool wrote in bulk cost one round trip.
    std::optional<Transaction> t;
    if (!inTransaction()) t.emplace(*this);
    Bindings values;
    values.reserve(stale.size() * 2);
    for (const auto &[id, text] : stale) {
        values.push_back({{}, QVariant::fromValue<qlonglong>(id)});
        values.push_back({{}, pinyin::initials(text)});
    }
    sql::execRows(*this, QStringLiteral("UPDATE %1 SET pym = v.column2 FROM (VALUES ").arg(table),
                  QStringLiteral("(CAST(? AS bigint), ?)"),
                  QStringLiteral(") AS v WHERE %1.id = v.column1 AND %1.pym IS NULL").arg(table), values, 2);
    if (t) t->commit();
}

void Connection::fillAllInitials()
{
    // Rows written while the program was away; a database another till or tool holds busy just
    // now gets them at the next write or search.
    for (const Named &n : kInitials) {
        try {
            fillInitials(QLatin1String(n.table));
        } catch (const DbError &) {
        }
    }
}

// The first rows of a new database, on either engine: the shop, the administrator with every
// permission, the walk-in level and the walk-in customer.
void engine::insertFirstRows(const std::function<void(const QString &, const Bindings &)> &run)
{
    run(QStringLiteral("INSERT INTO danwei (mczc, mcdy, lxr, dh, cz, dz, bz1, bz2, dybz1, dybz2, dybz3, dybz4, dy) "
                       "VALUES (?, ?, '', '', '', '', '', '', ?, ?, ?, ?, ?)"),
        {{{}, QStringLiteral("我的店铺")}, {{}, QStringLiteral("我的店铺")},
         {{}, QStringLiteral("谢谢惠顾，欢迎再次光临！")}, {{}, QString()},
         {{}, QStringLiteral("谢谢惠顾")}, {{}, QStringLiteral("欢迎再次光临")},
         {{}, QStringLiteral("同时打印小票")}});
    run(QStringLiteral("INSERT INTO yhsz (yhmc, yhmm) VALUES (?, ?)"),
        {{{}, schema::adminName()}, {{}, password::hash(schema::initialAdminPassword())}});
    for (const QString &q : schema::permissionNames())
        run(QStringLiteral("INSERT INTO quanxian (yh, qx) VALUES (?, ?)"), {{{}, schema::adminName()}, {{}, q}});
    run(QStringLiteral("INSERT INTO dj (dj, zk) VALUES (?, ?)"),
        {{{}, schema::walkInLevel()}, {{}, QVariant::fromValue(Decimal::fromInt(1))}});
    run(QStringLiteral("INSERT INTO kh (bm, mc, xb, dj, zk, zjf, zxf, zj, yb, csrq, lxdh, lxdz, bz, kkrq, ztbj) "
                       "VALUES (?, ?, ?, ?, ?, 0, 0, '', '', '', '', '', ?, ?, ?)"),
        {{{}, schema::walkInCard()}, {{}, QStringLiteral("散客")}, {{}, QStringLiteral("男")},
         {{}, schema::walkInLevel()}, {{}, QVariant::fromValue(Decimal::fromInt(1))},
         {{}, QStringLiteral("不记名顾客")},
         {{}, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))}, {{}, QStringLiteral("可用")}});
}

bool createDatabase(const QString &path, QString *error)
{
    if (Connection::isConnectionString(path)) {
        Connection c;
        if (!c.open(path, error)) return false;
        return true;
    }
    if (QFileInfo::exists(path)) {
        if (error) *error = QStringLiteral("文件已存在");
        return false;
    }
    return engine::createFile(
        path,
        [](const std::function<void(const QString &, const Bindings &)> &run) {
            for (const QString &s : schema::createStatements()) run(s, {});
            engine::insertFirstRows(run);
        },
        error);
}
