#include "server/rules/trade/Poster.h"

// Customer prices: the last price of each goods to each customer.
namespace sql::posting {

// A delivery's lines are its customer's last prices: a "P" step per goods
// and unit priced (customer, goods, unit; price and tax-inclusive price),
// from the last line that prices them, as an earlier line of the same bill
// is never the latest price. Gifts and lines at 0 set no price. The price
// list's own trigger notes the level price a new price stands against.
void Poster::trackPrices(const QString &bill, const Row &h, const std::vector<Row> &lines)
{
    const QString customer = h.text("ItemBh");
    if (customer.isEmpty())
        return;
    const QString date = h.value("NDate").toString();
    std::vector<char> last(lines.size(), 0);
    {
        QSet<std::pair<QString, QString>> met;
        for (size_t i = lines.size(); i-- > 0;) {
            const Row &l = lines[i];
            const QString hpbh = l.text("Hpbh");
            if (hpbh.isEmpty() || l.integer("Gifts") != 0 || isZero(l.number("D_DJ")))
                continue;
            if (!met.contains({hpbh, l.text("HpUnitName")})) {
                met.insert({hpbh, l.text("HpUnitName")});
                last[i] = 1;
            }
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!last[i])
            continue;
        const Row &l = lines[i];
        const QString hpbh = l.text("Hpbh");
        const QString unit = l.text("HpUnitName");
        m_line = l.text("IdenGuid");
        journal(bill, "P", customer, QString(), hpbh, unit, QString(), QString(), QString(), QString(), 0,
                l.number("D_DJ"), l.number("D_DJTax"), 0);
        m_journals[bill].now.back().date = date;
        m_line.clear();
        m_priceKeys.insert({customer, hpbh, unit});
    }
}

// Each customer price a posting touched follows the latest posted delivery
// that priced it (by bill date, then by posting); with none left it is again
// what it was before the first of them, kept in lark_price_base meanwhile.
void Poster::settlePrices()
{
    for (const auto &[customer, hpbh, unit] : m_priceKeys) {
        const std::vector<db::Variant> key{text(customer), text(hpbh), text(unit)};
        // One seek of lark_posting_LastPrice, however many deliveries there were.
        const auto last = m_db.row(QStringLiteral("SELECT Amount, Amount2, SaleDate AS NDate FROM lark_posting "
                                                  "WHERE Kind = 'P' AND Target = ? AND Hpbh = ? AND Scpc = ? "
                                                  "ORDER BY SaleDate COLLATE LARKDATE DESC, rowid DESC LIMIT 1"),
                                   key);
        const auto now = m_db.row(QStringLiteral("SELECT D_Price, D_PriceTax, D_PriceCurr FROM Price_Kh "
                                                 "WHERE ItemBh = ? AND Hpbh = ? AND HpUnitName = ?"),
                                  key);
        if (last) {
            std::vector<db::Variant> base = key;
            base.push_back(db::Variant(now ? 1 : 0));
            for (const char *c : {"D_Price", "D_PriceTax", "D_PriceCurr"})
                base.push_back(db::Variant(now ? now->number(c) : 0.0));
            m_db.exec(QStringLiteral("INSERT OR IGNORE INTO lark_price_base (ItemBh, Hpbh, HpUnitName, Existed, D_Price, "
                                     "D_PriceTax, D_PriceCurr) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      base);
            const std::vector<db::Variant> values{db::Variant(last->number("Amount")), db::Variant(last->number("Amount2")),
                                                  last->value("NDate"), key[0], key[1], key[2]};
            // The row's number as the table's identity trigger would give it,
            // given here so that the trigger has nothing to do.
            static const QString insert = QStringLiteral("INSERT INTO Price_Kh (D_Price, D_PriceTax, NDate, ItemBh, Hpbh, "
                                                         "HpUnitName, IdenCol) VALUES (?, ?, ?, ?, ?, ?, %1)")
                                              .arg(nextIdentity(QStringLiteral("Price_Kh"), QStringLiteral("IdenCol")));
            if (!now)
                m_db.exec(insert, values);
            else if (!isZero(now->number("D_Price") - last->number("Amount"))
                     || !isZero(now->number("D_PriceTax") - last->number("Amount2")))
                m_db.exec(QStringLiteral("UPDATE Price_Kh SET D_Price = ?, D_PriceTax = ?, NDate = ? "
                                         "WHERE ItemBh = ? AND Hpbh = ? AND HpUnitName = ?"),
                          values);
            continue;
        }
        const auto base = m_db.row(QStringLiteral("SELECT Existed, D_Price, D_PriceTax, D_PriceCurr FROM lark_price_base "
                                                  "WHERE ItemBh = ? AND Hpbh = ? AND HpUnitName = ?"),
                                   key);
        if (!base)
            continue;
        if (base->integer("Existed") == 0) {
            m_db.exec(QStringLiteral("DELETE FROM Price_Kh WHERE ItemBh = ? AND Hpbh = ? AND HpUnitName = ?"), key);
        } else if (now) {
            m_db.exec(QStringLiteral("UPDATE Price_Kh SET D_Price = ?, D_PriceTax = ? WHERE ItemBh = ? AND Hpbh = ? "
                                     "AND HpUnitName = ?"),
                      {db::Variant(base->number("D_Price")), db::Variant(base->number("D_PriceTax")), key[0], key[1], key[2]});
            // Apart, so that the level price it stood against comes back too.
            m_db.exec(QStringLiteral("UPDATE Price_Kh SET D_PriceCurr = ? WHERE ItemBh = ? AND Hpbh = ? AND HpUnitName = ?"),
                      {db::Variant(base->number("D_PriceCurr")), key[0], key[1], key[2]});
        }
        m_db.exec(QStringLiteral("DELETE FROM lark_price_base WHERE ItemBh = ? AND Hpbh = ? AND HpUnitName = ?"), key);
    }
    m_priceKeys.clear();
}

}  // namespace sql::posting
