#include "QueryModel.h"

// The pick lists a bill takes its lines from: each offers the lines that can
// be a source, and no others (a draft, a bill still waiting for its audit, a
// void or deleted one cannot: goods that never left cannot come back).
namespace querymodel {

void QueryModel::checkPicks()
{
    // A pick list opened for a partner with the condition its bill gives it,
    // and what the model offers of it: line key, open quantity.
    struct Pick
    {
        const char *dataSet, *condition, *quantity;
        bool customer;
        std::function<std::map<QString, double>(const QString &)> offered;
    };
    // The lines of the posted bills of a family for a partner.
    const auto postedLines = [&](const char *table) {
        return [this, table](const QString &partner) {
            std::map<QString, double> lines;
            for (const Bill &b : bills)
                if (b.posted() && b.is(table) && b.partner == partner)
                    for (const Line &l : b.lines)
                        lines[l.guid] += l.qty;
            return lines;
        };
    };
    const Pick picks[] = {
        // A sales return takes the lines of deliveries to its customer with
        // something left to return.
        {"XSTHSELECTXS", "XS.ItemBh=%1 and (XSMX.S_SL-XSMX.S_THSL-XSMX.S_DepuFin>0)", "S_SL", true, postedLines("XS")},
        // A purchase return the lines of receipts from its supplier.
        {"JHTHSELECTJH", "JH.ItemBh=%1", "S_SL", false, postedLines("JH")},
    };
    // The bill a line offered stands on, and its state, for the message.
    const auto sourceOf = [&](const QString &line) {
        for (const Bill &b : bills)
            if (std::any_of(b.lines.begin(), b.lines.end(), [&](const Line &l) { return l.guid == line; }))
                return b.no + (b.deleted ? QStringLiteral(" deleted") : b.voided ? QStringLiteral(" void")
                               : !b.saved ? QStringLiteral(" draft") : QStringLiteral(" waiting for its audit"));
        return line;
    };
    int offered = 0;
    for (const Pick &p : picks) {
        const QString sql =
            GetSQLValue(QStringLiteral("SELECT DBSQL FROM QmDBSetInfo WHERE DbName=:P1"), {db::Variant(QLatin1String(p.dataSet))}, QString())
                .toString();
        ASSERT_FALSE(sql.isEmpty()) << p.dataSet;
        for (const QString &partner : p.customer ? kCustomers : kSuppliers) {
            SCOPED_TRACE((QLatin1String(p.dataSet) + u' ' + partner).toStdString());
            TDataSetQm r(nullptr, QStringLiteral("Picks"));
            r.SQLGet(sql + QStringLiteral(" and ") + QLatin1String(p.condition).arg(quoted(partner)));
            std::map<QString, double> shown;
            for (r.First(); !r.Eof(); r.Next())
                if (r.GetFieldValue(QStringLiteral("BillNo")).toString().startsWith(prefix))
                    shown[r.GetFieldValue(QStringLiteral("IdenGuid")).toString()] += number(r, p.quantity);
            const std::map<QString, double> model = p.offered(partner);
            for (const auto &[line, qty] : model) {
                const auto it = shown.find(line);
                if (it == shown.end()) {
                    ADD_FAILURE() << "offered: " << line.toStdString();
                    continue;
                }
                EXPECT_NEAR(it->second, qty, 1e-6) << line.toStdString();
                ++offered;
            }
            for (const auto &[line, qty] : shown)
                EXPECT_TRUE(model.count(line)) << "offered but no source: " << sourceOf(line).toStdString();
        }
    }
    EXPECT_GT(offered, 10) << "source lines to check";
}

}  // namespace querymodel
