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
    // The lines of a partner's orders in force (saved, neither void nor
    // ended nor paused) that are not ended themselves and, when `open`
    // asks, still have something to execute; with what is left of each
    // (with all of it, when `open` does not ask).
    const auto orderLines = [&](bool sale, bool open) {
        return [this, sale, open](const QString &partner) {
            std::map<QString, double> lines;
            for (const Order &o : orders)
                if (o.sale == sale && o.partner == partner && o.saved && !o.voided && !o.deleted && !o.ended && !o.paused)
                    for (const OrderLine &l : o.lines)
                        if (!l.ended && (!open || leftOf(l) > 0))
                            lines[l.guid] = open ? leftOf(l) : l.qty;
            return lines;
        };
    };
    const Pick picks[] = {
        // A sales return takes the lines of deliveries to its customer with
        // something left to return.
        {"XSTHSELECTXS", "XS.ItemBh=%1 and (XSMX.S_SL-XSMX.S_THSL-XSMX.S_DepuFin>0)", "S_SL", true, postedLines("XS")},
        // A purchase return the lines of receipts from its supplier.
        {"JHTHSELECTJH", "JH.ItemBh=%1", "S_SL", false, postedLines("JH")},
        // A delivery (a receipt) the open lines of its partner's orders.
        {"XSSelectOrder", "XSOrder.ItemBh=%1 and XSOrder.RunCancel=0 and XSOrder.Runend=0 and XSOrderMx.MxRunEnd=0 and XSOrderMx.S_JHNotSL>0",
         "S_JHNotSL", true, orderLines(true, true)},
        {"JHSelectOrder", "JHOrder.ItemBh=%1 and JHOrder.RunCancel=0 and JHOrder.Runend=0 and JHOrderMx.MxRunEnd=0 and JHOrderMx.S_JHNotSL>0",
         "S_JHNotSL", false, orderLines(false, true)},
        // A production task the lines of the customer's orders not yet
        // given to production or outsourcing.
        {"PDMachiningSelectXSOrder", "XSOrder.ItemBh=%1 and XSOrder.Runend=0 and XSOrderMx.MxRunEnd<>1 and S_SL>S_CSMachSL+S_PDMachSL", "S_SL",
         true, orderLines(true, false)},
    };
    // The bill a line offered stands on, and its state, for the message.
    const auto sourceOf = [&](const QString &line) {
        for (const Order &o : orders)
            if (std::any_of(o.lines.begin(), o.lines.end(), [&](const OrderLine &l) { return l.guid == line; }))
                return o.no + (o.deleted ? QStringLiteral(" deleted") : o.voided ? QStringLiteral(" void")
                               : !o.saved ? QStringLiteral(" draft") : QStringLiteral(" ended, paused or executed"));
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
