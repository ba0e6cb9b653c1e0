#include "dataimport.h"
#include "decimal.h"
#include "schema.h"
#include <QDate>
#include <QRegularExpression>
#include <QSet>

namespace dataimport {
namespace {

std::vector<Layout> makeLayouts()
{
    auto f = [](const char16_t *heading, const char *column) {
        return Field{QString::fromUtf16(heading), QLatin1String(column)};
    };
    return {
        {QStringLiteral("ghs"),
         {f(u"名称", "mc"), f(u"联系人", "lxr"), f(u"联系方式", "lxdh"), f(u"传真号码", "lxcz"), f(u"联系地址", "lxdz"),
          f(u"邮政编码", "yb"), f(u"开户银行", "yhmc"), f(u"银行帐号", "yhzh"), f(u"备注", "bz")},
         {QStringLiteral("名称")}, {}, {}, {}},
        {QStringLiteral("kh"),
         {f(u"会员卡号", "bm"), f(u"会员姓名", "mc"), f(u"性别", "xb"), f(u"会员等级", "dj"), f(u"会员折扣", "zk"),
          f(u"总积分", "zjf"), f(u"总消费", "zxf"), f(u"证件编码", "zj"), f(u"邮政编码", "yb"), f(u"出生日期", "csrq"),
          f(u"联系方式", "lxdh"), f(u"联系地址", "lxdz"), f(u"备注", "bz"), f(u"开卡日期", "kkrq"), f(u"可用标记", "ztbj")},
         {QStringLiteral("会员卡号"), QStringLiteral("会员姓名")}, {}, {}, {}},
        {QStringLiteral("sp"),
         {f(u"条码", "txm"), f(u"类别", "lb"), f(u"品名规格型号", "ppgg"), f(u"单位", "dw"), f(u"采购单价", "jj"),
          f(u"销售单价", "xj"), f(u"库存数量", "kcsl"), f(u"库存单价", "kcjg"), f(u"库存金额", "kcje"),
          f(u"数量提成", "slt"), f(u"金额提成", "jet"), f(u"积分基数", "jfjs"), f(u"商品描述", "ms"), f(u"备注", "bz"),
          f(u"打折标记", "ztbj")},
         {QStringLiteral("条码"), QStringLiteral("品名规格型号"), QStringLiteral("单位")},
         QStringLiteral("库存数量"), QStringLiteral("库存单价"), QStringLiteral("库存金额")},
        {QStringLiteral("zp"),
         {f(u"条码", "txm"), f(u"品名规格型号", "ppgg"), f(u"单位", "dw"), f(u"库存数量", "sl"), f(u"库存单价", "jg"),
          f(u"库存金额", "je"), f(u"所需积分", "jfjs")},
         {QStringLiteral("条码"), QStringLiteral("品名规格型号"), QStringLiteral("单位")},
         QStringLiteral("库存数量"), QStringLiteral("库存单价"), QStringLiteral("库存金额")},
    };
}

schema::Kind kindOf(const schema::Table &t, const QString &column)
{
    for (const schema::Column &c : t.columns)
        if (column == QLatin1String(c.name)) return c.kind;
    return schema::Kind::Text;
}

// A day as the sheet holds it: 2010-07-11, 2010/7/11, 2010.7.11, 20100711, with or without a
// time after it, or a spreadsheet day number.
std::optional<QDate> dayOf(const sheet::Cell &cell)
{
    const QString t = cell.text.trimmed();
    if (cell.number) {
        bool ok = false;
        const double serial = t.toDouble(&ok);
        if (ok && serial >= 1 && serial < 2958466) return QDate(1899, 12, 30).addDays(qint64(serial));
    }
    static const QRegularExpression re(QStringLiteral(R"(^(\d{4})[-/.年](\d{1,2})[-/.月](\d{1,2})日?(?:[ T].*)?$)"));
    static const QRegularExpression compact(QStringLiteral(R"(^(\d{4})(\d{2})(\d{2})$)"));
    QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch()) m = compact.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid()) return std::nullopt;
    return d;
}

QString keyText(const QString &s) { return s.toCaseFolded(); }

} // namespace

const Layout *layout(const QString &code)
{
    static const std::vector<Layout> all = makeLayouts();
    for (const Layout &l : all)
        if (l.code == code) return &l;
    return nullptr;
}

Result importSheet(Connection &c, const QString &code, const sheet::Sheet &s, job::Progress *progress)
{
    Result r;
    const Layout *l = layout(code);
    const schema::Table *table = schema::table(code);
    if (!l || !table) {
        r.error = QStringLiteral("不能导入的数据表：") + code;
        return r;
    }
    std::vector<int> at;
    std::vector<schema::Kind> kinds;
    QStringList columns, marks;
    for (const Field &f : l->fields) {
        const int i = s.column(f.heading);
        if (i < 0) {
            r.error = QStringLiteral("源文件缺少列“%1”").arg(f.heading);
            return r;
        }
        at.push_back(i);
        kinds.push_back(kindOf(*table, f.column));
        columns << f.column;
        marks << QStringLiteral("?");
    }
    // The fields of the stock value rule, by their place in the layout.
    auto fieldIndex = [&](const QString &heading) {
        for (size_t i = 0; i < l->fields.size(); ++i)
            if (l->fields[i].heading == heading) return int(i);
        return -1;
    };
    const int quantityAt = fieldIndex(l->quantity), costAt = fieldIndex(l->cost), valueAt = fieldIndex(l->value);
    std::vector<int> keyAt;
    QStringList keyColumns;
    for (const QString &h : l->key) {
        keyAt.push_back(s.column(h));
        for (const Field &f : l->fields)
            if (f.heading == h) keyColumns << f.column;
    }

    // One walk over the sheet's rows: which to skip (the keys already in the table, or earlier in
    // the file, or with an empty part) and the values of the others as the dialogs check them.
    // Done once to check the whole sheet before anything is written, and again inside the
    // transaction, from the keys the table holds then, to write.
    auto walk = [&](bool write, Statement *insert, Result &r) -> bool {
        // The keys already in the table, joined as the skip rule joins them.
        QSet<QString> known;
        {
            Statement q = c.prepare(QStringLiteral("SELECT ") + keyColumns.join(u',') + QStringLiteral(" FROM ") + code);
            while (q.step()) {
                QString joined;
                bool whole = true;
                for (int i = 0; i < keyColumns.size(); ++i) {
                    if (q.isNull(i)) whole = false;
                    joined += q.text(i);
                }
                if (whole) known.insert(keyText(joined));
            }
        }
        static const sheet::Cell none;
        Bindings values(l->fields.size());
        const qint64 total = qint64(s.rows.size());
        qint64 done = 0;
        for (const sheet::Row &row : s.rows) {
            if (++done % 256 == 0 && !job::report(progress, done, total)) {
                r = Result();
                r.error = job::Progress::cancelledText();
                return false;
            }
            if (row.isBlank()) continue;
            auto cell = [&](int col) -> const sheet::Cell & {
                return col >= 0 && col < int(row.cells.size()) ? row.cells[col] : none;
            };
            QString joined;
            bool whole = true;
            for (int k : keyAt) {
                const QString part = cell(k).text.trimmed();
                if (part.isEmpty()) whole = false;
                joined += part;
            }
            joined = keyText(joined);
            if (!whole || known.contains(joined)) {
                ++r.skipped;
                continue;
            }
            // The sheet refused, naming the row and the heading (nothing written: a refusal while
            // writing takes back every row written so far).
            auto refused = [&row, &r](const QString &heading, const QString &what) {
                r = {false, 0, 0, QStringLiteral("第%1行“%2”").arg(row.line).arg(heading) + what};
                return false;
            };
            for (size_t i = 0; i < at.size(); ++i) {
                const sheet::Cell &v = cell(at[i]);
                const QString text = v.text.trimmed();
                const QString &heading = l->fields[i].heading;
                if (v.formula) return refused(heading, QStringLiteral("是没有计算结果的公式，请在表格软件中打开并保存后再导入"));
                switch (kinds[i]) {
                case schema::Kind::Decimal: {
                    if (text.isEmpty()) {
                        values[i].value = QVariant::fromValue(Decimal());
                        break;
                    }
                    const auto d = Decimal::parse(text);
                    if (!d) {
                        // Digits too many for any figure are a number all the same: out of range.
                        static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)$)"));
                        if (number.match(text).hasMatch())
                            return refused(heading, QStringLiteral("数值超出范围：") + text);
                        return refused(heading, QStringLiteral("不是数字：") + text);
                    }
                    // As the dialogs' number boxes take them: no minus sign, no more than may be typed.
                    if (*d < Decimal())
                        return refused(heading, QStringLiteral("不可为负数：") + text);
                    if (!Decimal::withinEntry(*d))
                        return refused(heading, QStringLiteral("数值超出范围：") + text);
                    values[i].value = QVariant::fromValue(*d);
                    break;
                }
                case schema::Kind::Date: {
                    if (text.isEmpty()) {
                        values[i].value = QVariant();
                        break;
                    }
                    const auto d = dayOf(v);
                    if (!d) {
                        return refused(heading, QStringLiteral("不是日期：") + text);
                    }
                    values[i].value = *d;
                    break;
                }
                // A day in a text column (出生日期) is kept as the dialogs write it: yyyymmdd.
                case schema::Kind::Text:
                    values[i].value = v.date ? QDate::fromString(text, Qt::ISODate).toString(QStringLiteral("yyyyMMdd")) : text;
                    break;
                }
            }
            if (valueAt >= 0) {
                // The stock value as the dialog computes it: a value given must be that one.
                const Decimal quantity = values[size_t(quantityAt)].value.value<Decimal>();
                const Decimal cost = values[size_t(costAt)].value.value<Decimal>();
                const auto product = Decimal::checkedMul(quantity, cost);
                if (!product)
                    return refused(l->quantity, QStringLiteral("乘以“%1”数值超出范围").arg(l->cost));
                const Decimal value = product->rounded(2);
                if (!cell(at[size_t(valueAt)]).text.trimmed().isEmpty() && values[size_t(valueAt)].value.value<Decimal>() != value)
                    return refused(l->value, QStringLiteral("应为“%1”×“%2”：%3").arg(l->quantity, l->cost, value.toPlain()));
                values[size_t(valueAt)].value = QVariant::fromValue(value);
            }
            if (write) insert->run(values);
            known.insert(joined);
            ++r.added;
        }
        return true;
    };

    try {
        // Read and checked first: a sheet that cannot go in is refused before the write begins.
        job::setStage(progress, QStringLiteral("正在检查数据……"));
        Result checked;
        if (!walk(false, nullptr, checked)) return checked;
        job::setStage(progress, QStringLiteral("正在写入数据……"));
        Connection::Transaction t(c);
        Connection::InitialsAtTheEnd initials(c);
        Statement insert = c.prepare(QStringLiteral("INSERT INTO ") + code + QStringLiteral(" (") + columns.join(u',')
                                     + QStringLiteral(") VALUES (") + marks.join(u',') + u')');
        if (!walk(true, &insert, r)) return r;
        initials.done(code);
        // The last look: "取消" up to the commit leaves the table as it was.
        if (!job::keepGoing(progress)) {
            r = Result();
            r.error = job::Progress::cancelledText();
            return r;
        }
        t.commit();
    } catch (const DbError &e) {
        r = Result();
        r.error = e.text();
        return r;
    }
    r.ok = true;
    return r;
}

Result importFile(Connection &c, const QString &code, const QString &path, job::Progress *progress)
{
    QString why;
    job::setStage(progress, QStringLiteral("正在读取源文件……"));
    const auto s = sheet::read(path, &why, progress);
    if (!s) {
        Result r;
        r.error = why;
        return r;
    }
    return importSheet(c, code, *s, progress);
}

}
