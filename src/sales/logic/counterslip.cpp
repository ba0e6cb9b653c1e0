/*
 * Keeps one counter sales slip being entered: its number, mode, date, salesperson, remark, member,
 * the goods under the scanner and the lines dataset. It turns edits into posted rows of xsglc and
 * passes holding and checkout to the sales functions. The bj column marks each line's state. dz
 * marks a line not yet saved, yz a saved line of a held slip, and ds a saved line deleted while
 * the slip is changed. showLines picks which of these the dataset loads. m_e1, m_e2 and m_bcjf
 * carry the sums of sl, je and bcjf, and totalsFit checks them before a line is added or changed.
 * Most operations announce themselves through changed(), several through a Notify guard so the
 * signal also goes out when they throw.
 */
#include "counterslip.h"
#include "goods.h"
#include "members.h"
#include <functional>

namespace sales {
namespace {
// Wraps a Decimal in a QVariant for Dataset::setValue.
QVariant v(Decimal d) { return QVariant::fromValue(d); }
// The slip date is stored as yyyy-MM-dd text.
QString iso(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Tells the views once the operation is over, whether it finished or threw.
class Notify {
public:
    // The optional callback runs before the signal, so views see totals recomputed from the final
    // lines.
    explicit Notify(CounterSlip *s, std::function<void()> before = {}) : m_s(s), m_before(std::move(before)) {}
    ~Notify()
    {
        if (m_before) m_before();
        Q_EMIT m_s->changed();
    }
    // Copying is disabled so a single guard emits the signal exactly once.
    Notify(const Notify &) = delete;
    Notify &operator=(const Notify &) = delete;

private:
    CounterSlip *m_s;
    std::function<void()> m_before;
};

// Runs one step of a several-step operation; the first engine error is kept for the caller to
// throw once every step has had its turn.
template <class F> void step(std::optional<DbError> &first, F &&f)
{
    // Only DbError is caught; any other exception leaves at once. Errors after the first are
    // dropped.
    try {
        f();
    } catch (const DbError &e) {
        if (!first) first = e;
    }
}
}

// Returns the first row by id whose dh matches and whose shbj equals unaudited(), or nullopt when
// there is none. Columns are read by position in the select's order.
std::optional<HeldHeader> heldHeader(Connection &c, const QString &dh)
{
    Statement st = c.prepare(QStringLiteral("SELECT dh, rq, jsr, hybm, hymc, bz, bcjf, hjsl, hjje FROM xsglz "
                                            "WHERE dh=? AND shbj=? ORDER BY id"),
                             params(dh, unaudited()));
    if (!st.step()) return std::nullopt;
    return HeldHeader{st.text(0), st.text(1), st.text(2), st.text(3), st.text(4), st.text(5),
                      st.dec(6),  st.dec(7),  st.dec(8)};
}

// The lines dataset is parented to this object, which owns it.
CounterSlip::CounterSlip(Connection &c, QObject *parent)
    : QObject(parent), m_conn(c),
      m_lines(new Dataset(c, QStringLiteral("AQxsc1"), QStringLiteral("xsglc"), QStringLiteral("SELECT * FROM xsglc"), this))
{
}

QString CounterSlip::modeText() const
{
    return m_mode == Mode::Change ? QStringLiteral("修改") : QStringLiteral("新增");
}

void CounterSlip::setSaleDate(const QDate &d)
{
    // An invalid date, or the same date again, changes nothing and emits no signal.
    if (!d.isValid() || d == m_rq) return;
    m_rq = d;
    Q_EMIT changed();
}

void CounterSlip::setSalesperson(const QString &jsr)
{
    if (jsr == m_jsr) return;
    m_jsr = jsr;
    Q_EMIT changed();
}

void CounterSlip::setRemark(const QString &bz)
{
    if (bz == m_bz) return;
    m_bz = bz;
    Q_EMIT changed();
}

// The name is set without emitting changed().
void CounterSlip::setOperatorName(const QString &zhidan) { m_zhidan = zhidan; }

// ---- the member ------------------------------------------------------------------------------

void CounterSlip::clearMember(bool keepCard)
{
    // With keepCard set, only the card number survives; every other member field goes back to its
    // default.
    Member m;
    if (keepCard) m.hybm = m_member.hybm;
    m_member = m;
}

void CounterSlip::lookUpMember(const QString &hybm)
{
    // The card is set first, so clearMember(true) keeps the new number. An unknown card leaves
    // only hybm filled.
    m_member.hybm = hybm;
    clearMember(true);
    const auto found = members::byCard(m_conn, hybm);
    if (!found) return;
    m_member.hymc = found->mc;
    m_member.ztbj = found->ztbj;
    m_member.dj = found->dj;
    m_member.zk = found->zk;
    m_member.dhdz = found->addressAndPhone();
    m_member.zjf = found->zjf;
}

void CounterSlip::setCard(const QString &hybm)
{
    // The guard emits changed() on every exit. A failed lookup is remembered, and the lines are
    // still repriced with the member fields it left.
    Notify n(this);
    std::optional<DbError> error;
    step(error, [&] { lookUpMember(hybm); });
    // With no lines to reprice, the remembered error is thrown at once.
    if (!linesOpen() || m_lines->isEmpty()) {
        if (error) throw *error;
        return;
    }
    // Every line priced again for this member, all of them or none.
    const int keep = m_lines->recNo();
    try {
        try {
            // repriceLines commits only after every row is written. On failure, the pending edit
            // is cancelled and the lines are reloaded from the database.
            repriceLines();
        } catch (const DecimalOverflow &) {
            // A discount that prices a line beyond the range: no line is priced again.
            throw DbError(totalOutOfRange());
        }
    } catch (const DbError &e) {
        if (!error) error = e;
        m_lines->cancel();
        step(error, [&] { showCurrentLines(); });
    }
    // The old position is restored only when it is still a valid row.
    if (m_lines->isOpen() && keep >= 0 && keep < m_lines->recordCount()) m_lines->moveTo(keep);
    // Totals are recomputed from whatever lines are loaded, whether repricing worked or not.
    recomputeTotals();
    if (error) throw *error;
}

void CounterSlip::repriceLines()
{
    // The transaction is committed only after the last row, so a throw partway through leaves it
    // uncommitted.
    Connection::Transaction t(m_conn);
    for (int r = 0; r < m_lines->recordCount(); ++r) {
        m_lines->moveTo(r);
        // This reads the row moveTo just made current.
        saleline::Line l = currentSaleLine();
        saleline::reprice(l, m_member.zk, m_member.dj);
        writeLine(l);
    }
    t.commit();
}

// ---- the goods -------------------------------------------------------------------------------

void CounterSlip::setBarcode(const QString &txm)
{
    Notify n(this);
    // Each call starts over from empty goods and keeps only the typed barcode, so the view shows
    // it even when nothing is found.
    m_goods = Goods{};
    m_goods.txm = txm;
    // A blank box finds nothing (the box is emptied after every line).
    if (txm.trimmed().isEmpty()) return;
    const auto a = goods::byBarcode(m_conn, txm);
    if (!a) return;
    m_goods.ppgg = a->ppgg;
    m_goods.dw = a->dw;
    m_goods.zkbj = a->ztbj;
    m_goods.yjg = a->xj;
    m_goods.cbjg = a->kcjg;
    m_goods.jfjs = a->jfjs;
}

void CounterSlip::setGoods(const goods::Article &a)
{
    // The fields map the same way as in setBarcode: ztbj to zkbj, xj to yjg, kcjg to cbjg.
    m_goods = Goods{a.txm, a.ppgg, a.dw, a.ztbj, a.xj, a.kcjg, a.jfjs};
    Q_EMIT changed();
}

void CounterSlip::clearGoods()
{
    m_goods = Goods{};
    Q_EMIT changed();
}

// ---- the lines -------------------------------------------------------------------------------

bool CounterSlip::linesOpen() const { return m_lines && m_lines->isOpen(); }
// A closed dataset counts as zero lines.
int CounterSlip::lineCount() const { return linesOpen() ? m_lines->recordCount() : 0; }
bool CounterSlip::hasCurrentLine() const { return linesOpen() && !m_lines->isEmpty() && m_lines->recNo() >= 0; }

CounterSlip::LineView CounterSlip::currentLine() const
{
    // When there is no current line, a default LineView is returned.
    if (!hasCurrentLine()) return {};
    return {m_lines->text(QStringLiteral("txm")), m_lines->text(QStringLiteral("ppgg")), m_lines->text(QStringLiteral("dw")),
            m_lines->dec(QStringLiteral("sl")),   m_lines->dec(QStringLiteral("jg")),    m_lines->dec(QStringLiteral("je"))};
}

std::vector<CounterSlip::LineView> CounterSlip::lines() const
{
    std::vector<LineView> out;
    if (!linesOpen()) return out;
    const Dataset *ds = m_lines;
    // Field indices are looked up once and reused for every row.
    const int ct = ds->fieldIndex(QStringLiteral("txm")), cn = ds->fieldIndex(QStringLiteral("ppgg")),
              cd = ds->fieldIndex(QStringLiteral("dw")), cs = ds->fieldIndex(QStringLiteral("sl")),
              cj = ds->fieldIndex(QStringLiteral("jg")), ce = ds->fieldIndex(QStringLiteral("je"));
    out.reserve(size_t(ds->recordCount()));
    for (int i = 0; i < ds->recordCount(); ++i)
        out.push_back({ds->textAt(i, ct), ds->textAt(i, cn), ds->textAt(i, cd), ds->decAt(i, cs), ds->decAt(i, cj),
                       ds->decAt(i, ce)});
    return out;
}

// Reads the dataset's current row; the caller must position it first.
saleline::Line CounterSlip::currentSaleLine() const
{
    const Dataset &ds = *m_lines;
    saleline::Line l;
    l.sl = ds.dec(QStringLiteral("sl"));
    l.yjg = ds.dec(QStringLiteral("yjg"));
    l.zk = ds.dec(QStringLiteral("zk"));
    l.zkbj = ds.text(QStringLiteral("zkbj"));
    l.jg = ds.dec(QStringLiteral("jg"));
    l.je = ds.dec(QStringLiteral("je"));
    l.jfjs = ds.dec(QStringLiteral("jfjs"));
    l.bcjf = ds.dec(QStringLiteral("bcjf"));
    l.cbjg = ds.dec(QStringLiteral("cbjg"));
    l.cbje = ds.dec(QStringLiteral("cbje"));
    l.maoli = ds.dec(QStringLiteral("maoli"));
    return l;
}

void CounterSlip::writeLine(const saleline::Line &l)
{
    Dataset &ds = *m_lines;
    // A saved line of a held slip is kept aside before its first change, so that leaving the
    // slip without holding brings it back as it was saved.
    if (m_mode == Mode::Change && ds.text(QStringLiteral("bj")) == QStringLiteral("yz")
        && keepSavedLine(m_conn, ds.integer(QStringLiteral("id"))))
        ds.setValue(QStringLiteral("bj"), QStringLiteral("dz"));
    ds.setValue(QStringLiteral("sl"), v(l.sl));
    ds.setValue(QStringLiteral("zk"), v(l.zk));
    ds.setValue(QStringLiteral("jg"), v(l.jg));
    ds.setValue(QStringLiteral("je"), v(l.je));
    ds.setValue(QStringLiteral("bcjf"), v(l.bcjf));
    ds.setValue(QStringLiteral("cbje"), v(l.cbje));
    ds.setValue(QStringLiteral("maoli"), v(l.maoli));
    // The caller supplies any transaction around this post.
    ds.post();
}

// Example: m_e2 is 100.00, and the row being replaced has je 30.00 while the new line has je
// 45.00; the check computes 100.00 - 30.00 + 45.00 = 115.00. An overflow at any step leaves
// nullopt, and the later additions for that total are skipped. skipRow -1 means nothing is
// replaced.
bool CounterSlip::totalsFit(const saleline::Line &l, int skipRow) const
{
    // The kept totals are the lines' sums: the replaced line taken out, the new one put in.
    std::optional<Decimal> sl = m_e1, je = m_e2, jf = m_bcjf;
    if (skipRow >= 0) {
        const Dataset *ds = m_lines;
        sl = Decimal::checkedSub(*sl, ds->decAt(skipRow, ds->fieldIndex(QStringLiteral("sl"))));
        je = Decimal::checkedSub(*je, ds->decAt(skipRow, ds->fieldIndex(QStringLiteral("je"))));
        jf = Decimal::checkedSub(*jf, ds->decAt(skipRow, ds->fieldIndex(QStringLiteral("bcjf"))));
    }
    if (sl) sl = Decimal::checkedAdd(*sl, l.sl);
    if (je) je = Decimal::checkedAdd(*je, l.je);
    if (jf) jf = Decimal::checkedAdd(*jf, l.bcjf);
    return sl && je && jf;
}

CounterSlip::Entry CounterSlip::addLine()
{
    // Returns Nothing when there are no goods or the lines are closed.
    if (!hasGoods() || !linesOpen()) return Entry::Nothing;
    if (!Decimal::withinEntry(m_goods.yjg) || !Decimal::withinEntry(m_goods.cbjg)) return Entry::OutOfRange;
    // A sale price or points base below zero (as no goods dialog lets through) would pay the
    // customer and take points off the member: refused as beyond what may be typed.
    if (m_goods.yjg.isNegative() || m_goods.jfjs.isNegative() || !Decimal::withinEntry(m_goods.jfjs)) return Entry::OutOfRange;
    saleline::Line l;
    try {
        // The line is computed from the sale price, member discount, zkbj, points base, cost and
        // dj. An overflow there is reported as OutOfRange.
        l = saleline::newLine(m_goods.yjg, m_member.zk, m_goods.zkbj, m_goods.jfjs, m_goods.cbjg, m_member.dj);
    } catch (const DecimalOverflow &) {
        return Entry::OutOfRange;
    }
    // The check comes before appending, so a line that would overflow the totals never reaches the
    // dataset.
    if (!totalsFit(l, -1)) return Entry::OutOfRange;
    Dataset *ds = m_lines;
    try {
        ds->append();
        ds->setValue(QStringLiteral("dh"), m_dh);
        ds->setValue(QStringLiteral("bj"), QStringLiteral("dz"));
        ds->setValue(QStringLiteral("txm"), m_goods.txm);
        ds->setValue(QStringLiteral("ppgg"), m_goods.ppgg);
        ds->setValue(QStringLiteral("dw"), m_goods.dw);
        ds->setValue(QStringLiteral("zkbj"), l.zkbj);
        ds->setValue(QStringLiteral("sl"), v(l.sl));
        ds->setValue(QStringLiteral("yjg"), v(l.yjg));
        ds->setValue(QStringLiteral("zk"), v(l.zk));
        ds->setValue(QStringLiteral("jg"), v(l.jg));
        ds->setValue(QStringLiteral("je"), v(l.je));
        ds->setValue(QStringLiteral("jfjs"), v(l.jfjs));
        ds->setValue(QStringLiteral("bcjf"), v(l.bcjf));
        ds->setValue(QStringLiteral("cbjg"), v(l.cbjg));
        ds->setValue(QStringLiteral("cbje"), v(l.cbje));
        ds->setValue(QStringLiteral("maoli"), v(l.maoli));
        ds->post();
    } catch (const DbError &) {
        // The half-made row is cancelled and the error passes on. m_goods is kept, so the same
        // goods can be tried again.
        ds->cancel();
        throw;
    }
    m_goods = Goods{};
    recomputeTotals(); // tells the views
    return Entry::Done;
}

CounterSlip::Entry CounterSlip::changeCurrentLine(Decimal sl, Decimal jg)
{
    // Returns Nothing when the lines are closed or no row is current.
    if (!linesOpen() || m_lines->recNo() < 0) return Entry::Nothing;
    // A negative quantity passes; a negative price is refused.
    if (!Decimal::withinEntry(sl) || !Decimal::withinEntry(jg) || jg.isNegative()) return Entry::OutOfRange;
    saleline::Line l = currentSaleLine();
    try {
        saleline::change(l, sl, jg, m_member.dj);
    } catch (const DecimalOverflow &) {
        return Entry::OutOfRange;
    }
    // The current row's old values are taken out of the totals before the changed line is put in.
    if (!totalsFit(l, m_lines->recNo())) return Entry::OutOfRange;
    try {
        Connection::Transaction t(m_conn);
        writeLine(l);
        t.commit();
    } catch (const DbError &) {
        // The pending edit is cancelled, and the totals stay as they were.
        m_lines->cancel();
        throw;
    }
    recomputeTotals();
    Q_EMIT changed();
    return Entry::Done;
}

bool CounterSlip::deleteCurrentLine()
{
    if (!hasCurrentLine()) return false;
    // The totals are recomputed before changed() is emitted, whichever branch runs.
    Notify n(this, [this] { recomputeTotals(); });
    Dataset *ds = m_lines;
    if (m_mode == Mode::Change && ds->text(QStringLiteral("bj")) == QStringLiteral("yz")) {
        // A saved line of a held slip: marked, so that leaving without holding restores it.
        ds->setValue(QStringLiteral("bj"), QStringLiteral("ds"));
        ds->post();
        // The lines are reloaded without ds rows, so the line disappears from view while its row
        // stays in the database.
        showLines(QStringLiteral("and bj<>'ds'"));
    } else {
        // A line never saved goes at once (holding would otherwise save it with the slip).
        ds->remove();
    }
    return true;
}

void CounterSlip::showLines(const QString &condition)
{
    Dataset *ds = m_lines;
    ds->suspend();
    // The resume is done in a destructor, so it runs even when open throws.
    struct Resume {
        Dataset *ds;
        ~Resume() { ds->resume(); }
    } resume{ds};
    ds->clearSql();
    ds->addSql(QStringLiteral("SELECT * FROM xsglc"));
    ds->addSql(QStringLiteral("where dh=:dh"));
    // The condition is inserted as raw SQL between the where and order clauses, so it must begin
    // with "and".
    ds->addSql(condition);
    ds->addSql(QStringLiteral("order by id"));
    ds->bind(QStringLiteral(":dh"), m_dh);
    ds->open();
}

void CounterSlip::showCurrentLines()
{
    // In Change mode, yz and dz lines are shown, not ds. In New mode, only dz lines are shown.
    showLines(m_mode == Mode::Change ? QStringLiteral("and bj<>'ds'") : QStringLiteral("and bj='dz'"));
}

// ---- totals and saving -----------------------------------------------------------------------

void CounterSlip::recomputeTotals()
{
    Decimal sl, je, jf;
    if (linesOpen()) {
        const Dataset *ds = m_lines;
        const int csl = ds->fieldIndex(QStringLiteral("sl")), cje = ds->fieldIndex(QStringLiteral("je")),
                  cjf = ds->fieldIndex(QStringLiteral("bcjf"));
        // In Change mode, the first recompute replaces the header totals loadHeld set with these
        // sums.
        for (int r = 0; r < ds->recordCount(); ++r) {
            sl += ds->decAt(r, csl);
            je += ds->decAt(r, cje);
            jf += ds->decAt(r, cjf);
        }
    }
    m_e1 = sl;
    m_e2 = je;
    m_bcjf = jf;
    Q_EMIT changed();
}

CounterSlip::SaveCheck CounterSlip::check() const
{
    // The checks run in order and the first failure is returned. For example, a slip with no
    // salesperson and no lines reports NoSalesperson.
    if (m_jsr.trimmed().isEmpty()) return SaveCheck::NoSalesperson;
    if (m_member.hymc.trimmed().isEmpty()) return SaveCheck::NoMember;
    if (m_member.ztbj == members::unusable()) return SaveCheck::UnusableCard;
    if (!m_lines || m_lines->isEmpty()) return SaveCheck::NoLines;
    return SaveCheck::Ok;
}

Slip CounterSlip::slip() const
{
    Slip s;
    s.dh = m_dh;
    s.rq = iso(m_rq);
    s.jsr = m_jsr;
    s.hybm = m_member.hybm;
    s.hymc = m_member.hymc;
    s.bz = m_bz;
    s.zhidan = m_zhidan;
    s.till = m_till;
    return s;
}

Totals CounterSlip::hold(const QDate &today) { return sales::hold(m_conn, slip(), m_mode, today); }

// A cash-only payment becomes a single cash tender.
CheckoutResult CounterSlip::checkout(Decimal paid, const QDate &today) { return checkout(Tenders{{cashTender(), paid}}, today); }

CheckoutResult CounterSlip::checkout(const Tenders &tenders, const QDate &today)
{
    // The lines the counter shows (and the receipt prints), to be found in the database.
    Shown shown;
    // The line count and the sum of je come from the lines currently loaded.
    shown.lines = lineCount();
    for (const LineView &l : lines()) shown.hjje += l.je;
    return sales::checkout(m_conn, slip(), m_mode, tenders, today, shown);
}

void CounterSlip::reloadLines()
{
    Notify n(this, [this] { recomputeTotals(); });
    showCurrentLines();
}

// ---- numbering and starting over -------------------------------------------------------------

bool CounterSlip::startNew(const QDate &today)
{
    // When no number is reserved, the method returns false with no state changed and no signal.
    const auto n = reserveNumber(m_conn, today, m_till);
    if (!n) return false;
    Notify notify(this);
    openNew(*n, today);
    return true;
}

void CounterSlip::openNew(const QString &dh, const QDate &today)
{
    m_dh = dh;
    m_mode = Mode::New;
    m_rq = today;
    m_jsr.clear();
    m_bz.clear();
    clearMember();
    m_goods = Goods{};
    // The new number starts with only its dz lines loaded.
    showLines(QStringLiteral("and bj='dz'"));
    recomputeTotals();
}

bool CounterSlip::moveToNextNumber(const QDate &today)
{
    // The current number is passed as well, and only m_dh changes.
    const auto next = reserveNumber(m_conn, today, m_till, m_dh);
    if (!next) return false;
    m_dh = *next;
    Q_EMIT changed();
    return true;
}

void CounterSlip::clearAfterSave()
{
    Notify n(this);
    std::optional<DbError> error;
    // A reload failure is remembered, the member and goods are still cleared and the totals
    // recomputed, and the error is then thrown.
    step(error, [&] { showLines(QStringLiteral("and bj='dz'")); });
    clearMember();
    m_goods = Goods{};
    recomputeTotals();
    if (error) throw *error;
}

void CounterSlip::leaveChangedSlip()
{
    // Nothing is discarded for a new slip.
    if (m_mode == Mode::Change) discardChanges(m_conn, m_dh);
}

bool CounterSlip::hasUnsavedLines() const
{
    // A new slip counts its loaded lines. A held slip asks the database for dz or ds rows, which
    // include deletions no longer shown.
    if (m_mode == Mode::New) return lineCount() > 0;
    return m_conn.exists(QStringLiteral("SELECT 1 FROM xsglc WHERE dh=? AND bj IN ('dz','ds')"), params(m_dh));
}

void CounterSlip::discardUnsaved()
{
    Notify n(this, [this] { recomputeTotals(); });
    discardChanges(m_conn, m_dh);
    showCurrentLines();
}

bool CounterSlip::recoverInterrupted(const QDate &today)
{
    {
        // Changes left on held slips: the slips come back as they were held.
        QStringList held;
        {
            // Held slips are those with a header in xsglz, and only ones not assigned in xszd to
            // another till.
            Statement st = m_conn.prepare(QStringLiteral("SELECT DISTINCT dh FROM xsglc WHERE bj IN ('dz','ds') "
                                                         "AND dh IN (SELECT dh FROM xsglz) "
                                                         "AND dh NOT IN (SELECT dh FROM xszd WHERE zd<>?)"),
                                          params(m_till));
            while (st.step()) held << st.text(0);
        }
        for (const QString &dh : std::as_const(held)) discardChanges(m_conn, dh);
    }
    // Lines of a slip never saved: the sale that was going on when the program ended, the
    // latest first; another till's slip in progress is never one of them.
    QStringList unsaved;
    {
        // Newest rows come first. The contains check keeps each dh at its first, most recent
        // occurrence, so candidates follow their latest line.
        Statement st = m_conn.prepare(QStringLiteral("SELECT dh FROM xsglc WHERE bj='dz' "
                                                     "AND dh NOT IN (SELECT dh FROM xsglz) "
                                                     "AND dh NOT IN (SELECT dh FROM xszd WHERE zd<>?) ORDER BY id DESC"),
                                      params(m_till));
        while (st.step())
            if (!unsaved.contains(st.text(0))) unsaved << st.text(0);
    }
    QString dh;
    // The first candidate that takeInHand accepts is used; when none is accepted, the method
    // returns false.
    for (const QString &candidate : std::as_const(unsaved))
        if (takeInHand(m_conn, candidate, m_till)) {
            dh = candidate;
            break;
        }
    if (dh.isEmpty()) return false;
    Notify notify(this);
    // A recovered slip is opened as New with today's date.
    openNew(dh, today);
    return true;
}

TakeUp CounterSlip::loadHeld(const HeldHeader &h)
{
    // The held slip is this till's from now on, or it is not taken up at all.
    const QString leaving = m_mode == Mode::Change ? m_dh : QString();
    const TakeUp taken = takeUpHeld(m_conn, h.dh, m_till);
    // A slip that is not taken up returns before any state changes, leaving the current slip as it
    // was.
    if (taken != TakeUp::Taken) return taken;
    Notify n(this);
    std::optional<DbError> error;
    // The previous held slip's pending changes are discarded only after the new slip has been
    // taken.
    if (!leaving.isEmpty()) step(error, [&] { discardChanges(m_conn, leaving); });
    m_mode = Mode::Change;
    m_dh = h.dh;
    const QDate rq = QDate::fromString(h.rq, QStringLiteral("yyyy-MM-dd"));
    // An unparsable stored date keeps the current m_rq.
    if (rq.isValid()) m_rq = rq;
    m_jsr = h.jsr;
    // The held lines keep their stored prices and points: the member is looked up only.
    step(error, [&] { lookUpMember(h.hybm); });
    // The stored name replaces whatever the lookup filled in or cleared.
    m_member.hymc = h.hymc;
    m_bcjf = h.bcjf;
    m_bz = h.bz;
    // The totals are taken from the header; no recompute happens here.
    m_e1 = h.hjsl;
    m_e2 = h.hjje;
    // Only yz lines are loaded.
    step(error, [&] { showLines(QStringLiteral("and bj='yz'")); });
    // By this point the mode, number and fields already belong to the new slip, even when an error
    // is thrown.
    if (error) throw *error;
    return TakeUp::Taken;
}
}
