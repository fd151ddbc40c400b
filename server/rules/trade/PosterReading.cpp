#include "server/rules/trade/Poster.h"

// Reading a bill's lines and goods for its posting.
namespace sql::posting {

// Whether the serial row's last move is another bill's than Bill's: its link
// names a serial row of another bill that still stands.
bool Poster::movedOnSince(const QString &row, const QString &bill, QString *serial)
{
    // The families' serial tables in their order, in one statement: the
    // first that holds the link names its owner. A long bill asks this for
    // each of its serials when it is posted again.
    static const QString sql = [] {
        QStringList owners;
        for (const Family &f : families())
            if (f.sil)
                owners << QStringLiteral("SELECT coalesce(BillGuid, '') FROM %1Sil WHERE IdenGuid = s.LinkGuid")
                              .arg(QLatin1String(f.header));
        return QStringLiteral("SELECT s.LinkGuid, s.Barcode1, (%1 LIMIT 1) AS Owner FROM InvenSil s WHERE s.IdenGuid = ?")
            .arg(owners.join(QStringLiteral(" UNION ALL ")));
    }();
    const auto sil = m_db.row(sql, {text(row)});
    if (!sil || sil->text("LinkGuid").isEmpty())
        return false;
    *serial = sil->text("Barcode1");
    const db::Variant owner = sil->value("Owner");
    if (owner.isNull())
        return false;
    return owner.toString().trimmed().compare(bill, Qt::CaseInsensitive) != 0;
}

// The goods of a bill's lines, each read once however many lines it has,
// many to a statement rather than one a line.
void Poster::readGoods(const std::vector<Row> &lines)
{
    std::vector<QString> wanted;
    QSet<QString> asked;
    for (const Row &l : lines) {
        const QString hpbh = l.text("Hpbh");
        if (!hpbh.isEmpty() && !m_goods.count(hpbh) && !asked.contains(hpbh)) {
            asked.insert(hpbh);
            wanted.push_back(hpbh);
        }
    }
    // Statements of a few sizes, the last codes repeated to fill one.
    constexpr size_t kMost = 64;
    for (size_t at = 0; at < wanted.size(); at += kMost) {
        const size_t n = std::min(kMost, wanted.size() - at);
        size_t size = 1;
        while (size < n)
            size *= 2;
        const QString sql =
            QStringLiteral("WITH want(code) AS (VALUES %1) SELECT want.code AS lark_hpbh, g.IsNotCalcStock, g.HpCalcTypeBase, "
                           "g.BarcodeType, g.IsSil FROM want JOIN Hpdan g ON g.Hpbh = want.code")
                .arg(QStringList(qsizetype(size), QStringLiteral("(?)")).join(QStringLiteral(", ")));
        std::vector<db::Variant> codes;
        for (size_t k = 0; k < size; ++k)
            codes.push_back(text(wanted[at + std::min(k, n - 1)]));
        for (Row &g : m_db.rows(sql, codes)) {
            const QString hpbh = g.text("lark_hpbh");
            m_goods.try_emplace(hpbh, std::move(g));
        }
        for (size_t k = 0; k < n; ++k)
            m_goods.try_emplace(wanted[at + k], std::nullopt);
    }
}

// The bill's lines with the columns posting reads, in their order.
std::vector<Row> Poster::linesOf(const Family &f, const QString &billGuid)
{
    // Put in order here: SQLite would sort the whole rows for it.
    std::vector<Row> lines = m_db.rows(QStringLiteral("SELECT %1, IdenCol AS lark_order FROM %2Mx WHERE BillGuid = ?")
                                           .arg(lineColumns(f), QLatin1String(f.header)),
                                       {text(billGuid)});
    std::vector<std::pair<std::optional<qint64>, size_t>> order;
    order.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const db::Variant v = lines[i].value("lark_order");
        order.push_back({v.isNull() ? std::nullopt : std::optional<qint64>(v.toInt64()), i});
    }
    // Empty first, as SQLite orders them.
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<Row> sorted;
    sorted.reserve(lines.size());
    for (const auto &[key, i] : order)
        sorted.push_back(std::move(lines[i]));
    return sorted;
}

const Row *Poster::goodsRow(const QString &hpbh)
{
    auto it = m_goods.find(hpbh);
    if (it == m_goods.end())
        it = m_goods.emplace(hpbh, m_db.row(QStringLiteral("SELECT IsNotCalcStock, HpCalcTypeBase, BarcodeType, IsSil "
                                                           "FROM Hpdan WHERE Hpbh = ?"),
                                            {text(hpbh)}))
                 .first;
    return it->second.has_value() ? &*it->second : nullptr;
}

double Poster::goodsCost(const QString &hpbh)
{
    auto it = m_goodsCost.find(hpbh);
    if (it == m_goodsCost.end()) {
        const auto g = m_db.row(QStringLiteral("SELECT Cost_Price FROM Hpdan WHERE Hpbh = ?"), {text(hpbh)});
        it = m_goodsCost.insert(hpbh, g ? g->number("Cost_Price") : 0);
    }
    return *it;
}

bool Poster::warehouseExists(const QString &ckbh)
{
    auto it = m_warehouses.find(ckbh);
    if (it == m_warehouses.end())
        it = m_warehouses.insert(ckbh, m_db.row(QStringLiteral("SELECT 1 FROM CkType WHERE Key_ = ?"), {text(ckbh)})
                                           .has_value());
    return *it;
}

// The line columns posting reads, of those the family's lines have. Kept from
// one posting to the next while the table's columns are the same ones.
QString Poster::lineColumns(const Family &f)
{
    const QString table = QLatin1String(f.header) + QStringLiteral("Mx");
    const std::shared_ptr<const TableColumns> columns = m_statements.columns(table);
    thread_local QHash<const Family *, std::pair<std::shared_ptr<const TableColumns>, QString>> kept;
    auto it = kept.find(&f);
    if (it == kept.end() || it->first != columns) {
        static const QStringList common = {QStringLiteral("Hpbh"), QStringLiteral("Ckbh"), QStringLiteral("Ckbhto"), QStringLiteral("S_SL"),
                              QStringLiteral("S_SLUnit"), QStringLiteral("Scpc"), QStringLiteral("Scpc2"),
                              QStringLiteral("SCDate"), QStringLiteral("BZDate"), QStringLiteral("J_JE"),
                              QStringLiteral("J_JEZK"), QStringLiteral("J_JEHS"), QStringLiteral("J_SE"),
                              QStringLiteral("D_COST_PRICE"), QStringLiteral("IdenGuid"), QStringLiteral("JHGuid"),
                              QStringLiteral("LinkXSBillGuid"), QStringLiteral("J_FKJE"), QStringLiteral("J_FkLos"),
                              QStringLiteral("JHNOID"), QStringLiteral("JHNO"), QStringLiteral("NoType"),
                              QStringLiteral("IsReceive"), QStringLiteral("S_SLLoss"), QStringLiteral("J_JELoss"),
                              QStringLiteral("J_JECost"), QStringLiteral("J_Inven"), QStringLiteral("HpUnitName"),
                              QStringLiteral("D_DJ"), QStringLiteral("D_DJTax"), QStringLiteral("Gifts")};
        QStringList wanted = common;
        for (const Link &k : f.links) {
            wanted << QLatin1String(k.column);
            if (k.exempt)
                wanted << QLatin1String(k.exempt);
        }
        // In the order of the table's columns, as the rows are read.
        std::vector<int> at;
        for (const QString &w : std::as_const(wanted))
            if (const int i = columns->find(w); i >= 0 && std::find(at.begin(), at.end(), i) == at.end())
                at.push_back(i);
        std::sort(at.begin(), at.end());
        QStringList present;
        for (int i : at)
            present << u'"' + columns->list[i].name + u'"';
        it = kept.insert(&f, {columns, present.join(QStringLiteral(", "))});
    }
    return it->second;
}

}  // namespace sql::posting
