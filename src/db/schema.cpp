#include "schema.h"
#include "pinyin.h"
#include "sqliteengine.h"
#include <QSet>

namespace schema {
namespace {
constexpr Kind T = Kind::Text, D = Kind::Decimal, R = Kind::Date;
// Which engines have an index, trigger or function.
constexpr unsigned OnFile = 1, OnServer = 2, OnBoth = OnFile | OnServer;

struct Index {
    const char *sql;
    int since = 1;
    int until = 0; // the version whose new databases no longer have it (older ones keep it); 0: kept
    unsigned engines = OnBoth;
};

const std::vector<Table> kTables = {
    // The receipt printer: paper width xpkd ("58" or "80" mm), device xpsb (a device file, a
    // printer queue, or host:port; empty: the default device), cut xpqz and drawer xpqx ("是"/"否").
    {"danwei", {{"mczc", T}, {"mcdy", T}, {"lxr", T}, {"dh", T}, {"cz", T}, {"dz", T}, {"bz1", T},
                {"bz2", T}, {"dybz1", T}, {"dybz2", T}, {"dybz3", T}, {"dybz4", T}, {"dy", T},
                {"xpkd", T, 2, "'58'"}, {"xpsb", T, 2, "''"}, {"xpqz", T, 2, "'是'"}, {"xpqx", T, 2, "'是'"}}},
    {"yhsz", {{"yhmc", T}, {"yhmm", T}}},
    {"quanxian", {{"yh", T}, {"qx", T}}},
    {"sp", {{"txm", T}, {"lb", T}, {"ppgg", T}, {"dw", T}, {"jj", D}, {"xj", D}, {"kcsl", D},
            {"kcjg", D}, {"kcje", D}, {"slt", D}, {"jet", D}, {"jfjs", D}, {"ms", T}, {"bz", T},
            {"ztbj", T}, {"pym", T, 5, "''"}}},
    {"lb", {{"lb", T}}},
    {"dw", {{"dw", T}}},
    {"ghs", {{"mc", T}, {"lxr", T}, {"lxdh", T}, {"lxdz", T}, {"lxcz", T}, {"yb", T}, {"yhmc", T},
             {"yhzh", T}, {"bz", T}}},
    {"yg", {{"xm", T}, {"xb", T}, {"zw", T}, {"bm", T}, {"dh", T}, {"dz", T}, {"jbgz", D},
            {"sfz", T}, {"bz", T}}},
    {"kh", {{"bm", T}, {"mc", T}, {"xb", T}, {"dj", T}, {"zk", D}, {"zjf", D}, {"zxf", D},
            {"zj", T}, {"yb", T}, {"csrq", T}, {"lxdh", T}, {"lxdz", T}, {"bz", T}, {"kkrq", R},
            {"ztbj", T}, {"pym", T, 5, "''"}}},
    {"dj", {{"dj", T}, {"zk", D}}},
    // A checked-out slip carries its till zd, the time of its checkout jzsj (yyyy-mm-dd hh:mm:ss)
    // and, once its cashier's shift is closed, that shift's number jbh (empty: the open shift).
    // Slips checked out before version 9 carry none of them and belong to no shift.
    {"xsglz", {{"shbj", T}, {"dh", T}, {"kdrq", R}, {"zhidan", T}, {"rq", R}, {"jsr", T},
               {"hybm", T}, {"hymc", T}, {"bz", T}, {"hjsl", D}, {"hjje", D}, {"bcjf", D},
               {"zd", T, 9}, {"jzsj", T, 9}, {"jbh", T, 9}}},
    {"xsglc", {{"dh", T}, {"bj", T}, {"txm", T}, {"ppgg", T}, {"dw", T}, {"sl", D}, {"yjg", D},
               {"zk", D}, {"zkbj", T}, {"jg", D}, {"je", D}, {"jfjs", D}, {"bcjf", D},
               {"cbjg", D}, {"cbje", D}, {"maoli", D}}},
    {"xsfx", {{"rq", R}, {"txm", T}, {"ppgg", T}, {"dw", T}, {"sl", D}, {"jg", D}, {"je", D},
              {"cbjg", D}, {"cbje", D}, {"maoli", D}, {"hybm", T}, {"hymc", T}, {"jsr", T},
              {"bz", T}, {"dh", T}}},
    {"xstj1", {{"fenzu", T}, {"txm", T}, {"ppgg", T}, {"dw", T}, {"zsl", D}, {"zje", D},
               {"zcb", D}, {"zmaoli", D}}},
    {"xstj2", {{"yuangong", T}, {"sltc", D}, {"jetc", D}, {"ztc", D}}},
    {"cgfx", {{"shbj", T}, {"rq", R}, {"ghs", T}, {"jsr", T}, {"txm", T}, {"ppgg", T}, {"dw", T},
              {"jg", D}, {"sl", D}, {"je", D}, {"bz", T}}},
    {"rkfx", {{"shbj", T}, {"rq", R}, {"lx", T}, {"jsr", T}, {"txm", T}, {"ppgg", T}, {"dw", T},
              {"jg", D}, {"sl", D}, {"je", D}, {"bz", T}}},
    {"rklx", {{"lx", T}}},
    {"ckfx", {{"shbj", T}, {"rq", R}, {"lx", T}, {"jsr", T}, {"txm", T}, {"ppgg", T}, {"dw", T},
              {"jg", D}, {"sl", D}, {"je", D}, {"bz", T}}},
    {"cklx", {{"lx", T}}},
    // Stock corrected by hand: when, by whom, which goods, the stock before and after.
    {"kctz", {{"rq", R}, {"czy", T}, {"txm", T}, {"ppgg", T}, {"dw", T}, {"ysl", D}, {"yjg", D},
              {"yje", D}, {"xsl", D}, {"xjg", D}, {"xje", D}}, 4},
    {"cgtj1", {{"txm", T}, {"ppgg", T}, {"dw", T}, {"zsl", D}, {"zje", D}, {"fenzu", T}}},
    {"ysfx", {{"dh", T}, {"rq", R}, {"kdrq", R}, {"hybm", T}, {"hymc", T}, {"qk", D}, {"jsr", T},
              {"bz", T}}},
    {"skfx", {{"shbj", T}, {"rq", R}, {"dh", T}, {"hybm", T}, {"hymc", T}, {"je", D}, {"jsr", T},
              {"bz", T}}},
    {"yffx", {{"dh", T}, {"rq", R}, {"kdrq", R}, {"ghs", T}, {"qk", D}, {"jsr", T}, {"bz", T}}},
    {"fkfx", {{"shbj", T}, {"rq", R}, {"dh", T}, {"ghs", T}, {"je", D}, {"jsr", T}, {"bz", T}}},
    {"szfx", {{"rq", R}, {"lb", T}, {"xm", T}, {"se", D}, {"ze", D}, {"jsr", T}, {"bz", T}}},
    {"szxm", {{"lb", T}, {"xm", T}}},
    {"zp", {{"txm", T}, {"ppgg", T}, {"dw", T}, {"sl", D}, {"jg", D}, {"je", D}, {"jfjs", D},
            {"pym", T, 5, "''"}}},
    // The slip each till (zd, its name) has in hand, new or held: its number dh is that till's
    // alone, counted by the next till that numbers a slip, and what the other tills' recovery
    // and discarding leave alone.
    {"xszd", {{"zd", T}, {"dh", T}}, 6},
    // How customers pay (支付方式): the tender types the checkout offers, in their order. Empty
    // (a new or upgraded database) stands for 现金 微信 支付宝 银行卡, stored when the owner first
    // opens the list; 现金 is never deleted, so the list never becomes empty again.
    {"zffs", {{"zffs", T}}, 9},
    // A checked-out slip's tenders: the type, the amount taken and the change given (cash only;
    // a cash refund is change given without an amount taken). A slip without rows was paid in
    // cash, or not at all (its receivable).
    {"xszf", {{"dh", T}, {"zffs", T}, {"je", D}, {"zl", D}}, 9},
    // The cashiers' shifts (收银交班): the day it was closed rq, till, operator, start and end
    // (yyyy-mm-dd hh:mm:ss; no end: the shift is open), the float it started with byj, and, closed, its number jbh and
    // figures: slips djs, sales xsje, returns thje, receivables created qkje, cash taken xjsr,
    // change given zlje, cash refunded xjtk, cash that should be in the drawer yyxj, cash
    // counted sdxj, the difference ce (counted less expected), the note bz.
    {"syjb", {{"jbh", T}, {"rq", R}, {"zd", T}, {"czy", T}, {"kssj", T}, {"jssj", T}, {"byj", D}, {"djs", D},
              {"xsje", D}, {"thje", D}, {"qkje", D}, {"xjsr", D}, {"zlje", D}, {"xjtk", D}, {"yyxj", D},
              {"sdxj", D}, {"ce", D}, {"bz", T}}, 9},
    // A closed shift's total of each tender type (cash net of change and refunds).
    {"jbzf", {{"jbh", T}, {"zffs", T}, {"je", D}}, 9},
    {"duihuan", {{"shbj", T}, {"rq", R}, {"hybm", T}, {"hymc", T}, {"jsr", T}, {"txm", T},
                 {"ppgg", T}, {"dw", T}, {"jfjs", D}, {"sl", D}, {"bcjf", D}, {"bz", T}}},
};

// Lookups of the counter, the postings and the list filters.
const Index kIndexes[] = {
    {"CREATE INDEX sp_txm ON sp(txm)"},
    {"CREATE INDEX sp_triple ON sp(txm, ppgg, dw)"},
    {"CREATE INDEX sp_lb ON sp(lb)"},
    {"CREATE INDEX lb_lb ON lb(lb)"},
    {"CREATE INDEX dw_dw ON dw(dw)"},
    {"CREATE INDEX ghs_mc ON ghs(mc)"},
    {"CREATE INDEX yg_xm ON yg(xm)"},
    {"CREATE INDEX kh_bm ON kh(bm)"},
    {"CREATE INDEX dj_dj ON dj(dj)"},
    {"CREATE INDEX xsglz_dh ON xsglz(dh)", 1, 6},
    {"CREATE INDEX xsglz_kdrq ON xsglz(kdrq)"},
    {"CREATE INDEX xsglz_rq ON xsglz(rq)"},
    {"CREATE INDEX xsglc_dh_bj ON xsglc(dh, bj)"},
    {"CREATE INDEX xsfx_rq ON xsfx(rq)"},
    {"CREATE INDEX xsfx_dh ON xsfx(dh)"},
    {"CREATE INDEX cgfx_rq ON cgfx(rq)"},
    {"CREATE INDEX rkfx_rq ON rkfx(rq)"},
    {"CREATE INDEX ckfx_rq ON ckfx(rq)"},
    {"CREATE INDEX ysfx_dh ON ysfx(dh)", 1, 6},
    {"CREATE INDEX ysfx_kdrq ON ysfx(kdrq)"},
    {"CREATE INDEX skfx_rq ON skfx(rq)"},
    {"CREATE INDEX yffx_dh ON yffx(dh)", 1, 6},
    {"CREATE INDEX yffx_kdrq ON yffx(kdrq)"},
    {"CREATE INDEX fkfx_rq ON fkfx(rq)"},
    {"CREATE INDEX szfx_rq ON szfx(rq)"},
    {"CREATE INDEX zp_triple ON zp(txm, ppgg, dw)"},
    {"CREATE INDEX duihuan_rq ON duihuan(rq)"},
    {"CREATE INDEX yhsz_yhmc ON yhsz(yhmc)"},
    {"CREATE INDEX quanxian_yh ON quanxian(yh, qx)"},
    // The sales statistics per goods, per member and per salesperson (and the commission per
    // salesperson) read one of these in group order instead of the table and a sort: each holds
    // every column the statements group, filter or sum.
    {"CREATE INDEX IF NOT EXISTS xsfx_goods ON xsfx(txm, ppgg, dw, hybm, jsr, rq, sl, je, cbje, maoli)", 3},
    {"CREATE INDEX IF NOT EXISTS xsfx_member ON xsfx(hybm, txm, ppgg, dw, jsr, rq, sl, je, cbje, maoli)", 3},
    {"CREATE INDEX IF NOT EXISTS xsfx_salesperson ON xsfx(jsr, txm, ppgg, dw, hybm, rq, sl, je, cbje, maoli)", 3},
    // The search by pinyin initials from their start; since version 8 they are searched anywhere
    // (dropped by that version's own statements).
    {"CREATE INDEX sp_pym ON sp(pym)", 5, 8},
    {"CREATE INDEX kh_pym ON kh(pym)", 5, 8},
    {"CREATE INDEX zp_pym ON zp(pym)", 5, 8},
    // The last guard of the daily numbers: a slip's or a bill's number is stored once. (A
    // receivable left by a checkout carries its slip's number, also once.) Where an older
    // database already repeats a number, the upgrade leaves the unique index out and the plain
    // index above stays.
    {"CREATE UNIQUE INDEX xsglz_dh_once ON xsglz(dh)", 6},
    {"CREATE UNIQUE INDEX ysfx_dh_once ON ysfx(dh)", 6},
    {"CREATE UNIQUE INDEX yffx_dh_once ON yffx(dh)", 6},
    // The slips of a till's open shift and of a closed one; the tenders of a slip; the shifts of
    // a till and its operator, their tenders; a shift's number stored once.
    {"CREATE INDEX xsglz_shift ON xsglz(zd, zhidan, jbh)", 9},
    {"CREATE INDEX xsglz_jbh ON xsglz(jbh)", 9},
    {"CREATE INDEX xszf_dh ON xszf(dh)", 9},
    {"CREATE INDEX syjb_till ON syjb(zd, czy, jssj)", 9},
    {"CREATE UNIQUE INDEX syjb_jbh_once ON syjb(jbh)", 9},
    {"CREATE INDEX jbzf_jbh ON jbzf(jbh)", 9},
    {"CREATE INDEX syjb_rq ON syjb(rq)", 9},
    // The purchase statistics per goods, per supplier and per handler read one of these in group
    // order, as the sales statistics read theirs.
    {"CREATE INDEX IF NOT EXISTS cgfx_goods ON cgfx(txm, ppgg, dw, ghs, jsr, rq, sl, je)", 10},
    {"CREATE INDEX IF NOT EXISTS cgfx_supplier ON cgfx(ghs, txm, ppgg, dw, jsr, rq, sl, je)", 10},
    {"CREATE INDEX IF NOT EXISTS cgfx_handler ON cgfx(jsr, txm, ppgg, dw, ghs, rq, sl, je)", 10},
    // The rows whose initials are still to be filled (pym null), found without reading the table.
    {"CREATE INDEX IF NOT EXISTS sp_pym_stale ON sp (id) WHERE pym IS NULL", 5, 0, OnServer},
    {"CREATE INDEX IF NOT EXISTS kh_pym_stale ON kh (id) WHERE pym IS NULL", 5, 0, OnServer},
    {"CREATE INDEX IF NOT EXISTS zp_pym_stale ON zp (id) WHERE pym IS NULL", 5, 0, OnServer},
    {"CREATE INDEX IF NOT EXISTS sp_pym_stale ON sp (id) WHERE pym IS NULL", 7, 0, OnFile},
    {"CREATE INDEX IF NOT EXISTS kh_pym_stale ON kh (id) WHERE pym IS NULL", 7, 0, OnFile},
    {"CREATE INDEX IF NOT EXISTS zp_pym_stale ON zp (id) WHERE pym IS NULL", 7, 0, OnFile},
};

// Triggers, and the functions the server's triggers call, each with the version that brought it
// and the one that took it out again (dropped by `drop`, or replaced by a later definition).
struct Rule {
    const char *sql;
    int since;
    int until = 0;
    unsigned engines = OnBoth;
    const char *drop = nullptr;
};

// The pinyin initials pym of goods and gifts (from ppgg) and members (from mc) follow their name
// whoever writes the row: a new row, a changed name, and a code written over a filled one leave
// pym null ("to be filled"); the program fills it with the initials of the name right after its
// own writes, when it opens the database and before it searches by initials. The triggers need
// nothing but plain SQL, so that any tool can write the file.
const Rule kRules[] = {
    // Versions 5 and 6 computed the code in the file's triggers, with a function only this
    // program has: another tool could not write these tables.
    {"CREATE TRIGGER sp_pym_add AFTER INSERT ON sp BEGIN "
     "UPDATE sp SET pym = pinyin_initials(new.ppgg) WHERE id = new.id; END", 5, 7, OnFile, "DROP TRIGGER IF EXISTS sp_pym_add"},
    {"CREATE TRIGGER sp_pym_change AFTER UPDATE OF ppgg, pym ON sp BEGIN "
     "UPDATE sp SET pym = pinyin_initials(new.ppgg) WHERE id = new.id; END", 5, 7, OnFile, "DROP TRIGGER IF EXISTS sp_pym_change"},
    {"CREATE TRIGGER kh_pym_add AFTER INSERT ON kh BEGIN "
     "UPDATE kh SET pym = pinyin_initials(new.mc) WHERE id = new.id; END", 5, 7, OnFile, "DROP TRIGGER IF EXISTS kh_pym_add"},
    {"CREATE TRIGGER kh_pym_change AFTER UPDATE OF mc, pym ON kh BEGIN "
     "UPDATE kh SET pym = pinyin_initials(new.mc) WHERE id = new.id; END", 5, 7, OnFile, "DROP TRIGGER IF EXISTS kh_pym_change"},
    {"CREATE TRIGGER zp_pym_add AFTER INSERT ON zp BEGIN "
     "UPDATE zp SET pym = pinyin_initials(new.ppgg) WHERE id = new.id; END", 5, 7, OnFile, "DROP TRIGGER IF EXISTS zp_pym_add"},
    {"CREATE TRIGGER zp_pym_change AFTER UPDATE OF ppgg, pym ON zp BEGIN "
     "UPDATE zp SET pym = pinyin_initials(new.ppgg) WHERE id = new.id; END", 5, 7, OnFile, "DROP TRIGGER IF EXISTS zp_pym_change"},
    {"CREATE TRIGGER sp_pym_new AFTER INSERT ON sp BEGIN UPDATE sp SET pym = NULL WHERE id = new.id; END", 7, 0, OnFile},
    {"CREATE TRIGGER sp_pym_stale AFTER UPDATE OF ppgg, pym ON sp "
     "WHEN new.ppgg IS NOT old.ppgg OR (old.pym IS NOT NULL AND new.pym IS NOT old.pym) "
     "BEGIN UPDATE sp SET pym = NULL WHERE id = new.id; END", 7, 0, OnFile},
    {"CREATE TRIGGER kh_pym_new AFTER INSERT ON kh BEGIN UPDATE kh SET pym = NULL WHERE id = new.id; END", 7, 0, OnFile},
    {"CREATE TRIGGER kh_pym_stale AFTER UPDATE OF mc, pym ON kh "
     "WHEN new.mc IS NOT old.mc OR (old.pym IS NOT NULL AND new.pym IS NOT old.pym) "
     "BEGIN UPDATE kh SET pym = NULL WHERE id = new.id; END", 7, 0, OnFile},
    {"CREATE TRIGGER zp_pym_new AFTER INSERT ON zp BEGIN UPDATE zp SET pym = NULL WHERE id = new.id; END", 7, 0, OnFile},
    {"CREATE TRIGGER zp_pym_stale AFTER UPDATE OF ppgg, pym ON zp "
     "WHEN new.ppgg IS NOT old.ppgg OR (old.pym IS NOT NULL AND new.pym IS NOT old.pym) "
     "BEGIN UPDATE zp SET pym = NULL WHERE id = new.id; END", 7, 0, OnFile},
    // The server marks in one function. Before version 7 the program's own filling was let
    // through only by a setting of its session (cs.fill, which a bulk copy bringing the codes a
    // file has still sets); now, as on the file, also by the code being null before.
    {"CREATE FUNCTION cs_pym_stale() RETURNS trigger LANGUAGE plpgsql AS "
     "$$BEGIN IF current_setting('cs.fill', true) = 'on' THEN RETURN NEW; END IF; "
     "NEW.pym := NULL; RETURN NEW; END$$", 5, 7, OnServer},
    {"CREATE OR REPLACE FUNCTION cs_pym_stale() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
     "IF current_setting('cs.fill', true) = 'on' THEN RETURN NEW; END IF; "
     "IF TG_OP = 'INSERT' THEN NEW.pym := NULL; RETURN NEW; END IF; "
     "IF TG_TABLE_NAME = 'kh' THEN "
     "IF NEW.mc IS DISTINCT FROM OLD.mc THEN NEW.pym := NULL; RETURN NEW; END IF; "
     "ELSIF NEW.ppgg IS DISTINCT FROM OLD.ppgg THEN NEW.pym := NULL; RETURN NEW; END IF; "
     "IF OLD.pym IS NOT NULL AND NEW.pym IS DISTINCT FROM OLD.pym THEN NEW.pym := NULL; END IF; "
     "RETURN NEW; END$$", 7, 0, OnServer},
    {"CREATE TRIGGER sp_pym BEFORE INSERT OR UPDATE OF ppgg, pym ON sp FOR EACH ROW EXECUTE FUNCTION cs_pym_stale()", 5, 0, OnServer},
    {"CREATE TRIGGER kh_pym BEFORE INSERT OR UPDATE OF mc, pym ON kh FOR EACH ROW EXECUTE FUNCTION cs_pym_stale()", 5, 0, OnServer},
    {"CREATE TRIGGER zp_pym BEFORE INSERT OR UPDATE OF ppgg, pym ON zp FOR EACH ROW EXECUTE FUNCTION cs_pym_stale()", 5, 0, OnServer},
};

} // namespace

const std::vector<Table> &tables() { return kTables; }

const Table *table(const QString &name)
{
    for (const Table &t : kTables)
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

bool isDecimalName(const QString &column)
{
    static const QSet<QString> names = [] {
        QSet<QString> s;
        for (const Table &t : kTables)
            for (const Column &c : t.columns)
                if (c.kind == Kind::Decimal) s.insert(QLatin1String(c.name));
        return s;
    }();
    return names.contains(column.toLower());
}

namespace {
unsigned engineBit(Engine e) { return e == Engine::Server ? OnServer : OnFile; }

// A column as each engine declares it: decimals as integer counts of ten-thousandths, text
// compared without regard to case (the server's citext as the file's NOCASE, also in LIKE).
QString columnDefinition(const Column &c, Engine e)
{
    QString d = QLatin1String(c.name) + u' ';
    if (e == Engine::Server) d += c.kind == Kind::Decimal ? QLatin1String("bigint") : QLatin1String("citext");
    else d += c.kind == Kind::Decimal ? QLatin1String(DecimalType) : QLatin1String("TEXT COLLATE NOCASE");
    if (c.initial) d += QStringLiteral(" DEFAULT ") + QString::fromUtf8(c.initial);
    return d;
}

// A table with the columns it had at that version; ids are the file's row ids, on the server
// drawn from the table's own sequence.
QString createTable(const Table &t, Engine e, int version)
{
    QStringList cols{e == Engine::Server ? QStringLiteral("id integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                         : QStringLiteral("id INTEGER PRIMARY KEY")};
    for (const Column &c : t.columns)
        if (c.since <= version) cols << columnDefinition(c, e);
    return QStringLiteral("CREATE TABLE ") + QLatin1String(t.name) + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + u')';
}

// What a server database has besides the tables: the application's marks (kept in the file's
// header there) and group_concat, the one aggregate the business SQL uses that the server lacks.
// (Databases made before version 11 also had a catalogue view and an integer sum, dropped then.)
QStringList serverSupport(int version)
{
    return {
        QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"),
        QStringLiteral("CREATE TABLE cs_meta (k text PRIMARY KEY, v bigint NOT NULL)"),
        QStringLiteral("INSERT INTO cs_meta (k, v) VALUES ('application_id', %1), ('user_version', %2)").arg(ApplicationId).arg(version),
        // The file engine's group_concat(x) and group_concat(x, separator).
        QStringLiteral("CREATE FUNCTION cs_concat(a text, v text, sep text) RETURNS text LANGUAGE sql IMMUTABLE AS "
                       "$$SELECT CASE WHEN v IS NULL THEN a WHEN a IS NULL THEN v ELSE a || sep || v END$$"),
        QStringLiteral("CREATE FUNCTION cs_concat(a text, v text) RETURNS text LANGUAGE sql IMMUTABLE AS "
                       "$$SELECT cs_concat(a, v, ',')$$"),
        QStringLiteral("CREATE AGGREGATE group_concat(text) (SFUNC = cs_concat, STYPE = text)"),
        QStringLiteral("CREATE AGGREGATE group_concat(text, text) (SFUNC = cs_concat, STYPE = text)"),
    };
}

// Statements of a version's own, after its tables, columns and indexes: what it takes out, what
// it fills in, its triggers.
QStringList versionStatements(int version, Engine e)
{
    QStringList out;
    for (const Rule &r : kRules)
        if (r.until == version && r.drop && (r.engines & engineBit(e))) out << QLatin1String(r.drop);
    if (version == 8)
        out << QStringLiteral("DROP INDEX IF EXISTS sp_pym") << QStringLiteral("DROP INDEX IF EXISTS kh_pym")
            << QStringLiteral("DROP INDEX IF EXISTS zp_pym");
    // The rows there are marked; the program fills in their initials (version 8: a code for each
    // reading).
    if (version == 5 || version == 8)
        out << QStringLiteral("UPDATE sp SET pym = NULL") << QStringLiteral("UPDATE kh SET pym = NULL")
            << QStringLiteral("UPDATE zp SET pym = NULL");
    for (const Rule &r : kRules)
        if (r.since == version && (r.engines & engineBit(e))) out << QLatin1String(r.sql);
    // What the server's older databases had so that the file's SQL ran unchanged, used no more:
    // the view named after the file's catalogue, and every form of the integer sum aggregate.
    if (version == 11 && e == Engine::Server)
        out << QStringLiteral("DROP VIEW IF EXISTS ") + QLatin1String(sqliteengine::CatalogueName)
            << QStringLiteral("DO $$DECLARE f regprocedure; BEGIN "
                              "FOR f IN SELECT p.oid FROM pg_catalog.pg_proc p WHERE p.pronamespace = current_schema()::regnamespace "
                              "AND p.prokind = 'a' AND p.proname = 'cs_sum' LOOP EXECUTE 'DROP AGGREGATE ' || f::text; END LOOP; END$$");
    return out;
}
}

QStringList createStatements(Engine e, int version)
{
    QStringList out;
    if (e == Engine::Server) {
        out << serverSupport(version);
    } else {
        out << sqliteengine::markStatements(version);
    }
    for (const Table &t : kTables)
        if (t.since <= version) out << createTable(t, e, version);
    for (const Index &ix : kIndexes)
        if (ix.since <= version && (!ix.until || ix.until > version) && (ix.engines & engineBit(e))) out << QLatin1String(ix.sql);
    for (const Rule &r : kRules)
        if (r.since <= version && (!r.until || r.until > version) && (r.engines & engineBit(e))) out << QLatin1String(r.sql);
    return out;
}

QStringList upgradeStatements(int fromVersion, Engine e)
{
    QStringList out;
    for (int v = fromVersion + 1; v <= Version; ++v) {
        for (const Table &t : kTables) {
            if (t.since == v) {
                out << createTable(t, e, v);
                continue;
            }
            if (t.since > v) continue;
            for (const Column &c : t.columns)
                if (c.since == v)
                    out << QStringLiteral("ALTER TABLE ") + QLatin1String(t.name) + QStringLiteral(" ADD COLUMN ") + columnDefinition(c, e);
        }
        for (const Index &ix : kIndexes)
            if (ix.since == v && (ix.engines & engineBit(e))) out << QLatin1String(ix.sql);
        out << versionStatements(v, e);
    }
    return out;
}

QString adminName() { return QStringLiteral("系统管理员"); }
QString initialAdminPassword() { return QStringLiteral("8888"); }
QString walkInLevel() { return QStringLiteral("无卡顾客"); }
QString walkInCard() { return QStringLiteral("0000"); }
QStringList permissionNames()
{
    return {QStringLiteral("基本资料"), QStringLiteral("会员管理"), QStringLiteral("采购管理"),
            QStringLiteral("销售管理"), QStringLiteral("库存管理"), QStringLiteral("显示库存价格"),
            QStringLiteral("财务管理"), QStringLiteral("用户权限"), QStringLiteral("数据清空")};
}
}
