// The commission queries against a real larksrv with the demo firm: its
// delivery XS202611200001 (1130.20, salesman Y002) received 1000.00 on
// 2026-11-30 earns the rate of its discount tier from the rate sheet in force,
// on time or late by its due day; the deduction summary shows what came in
// after the due day within the period.

#include "QueryWindowSupport.h"

#include "core/QmMessages.h"
#include "core/QmPubUtils.h"

using qtest::QueryWindows;

namespace {

class CommissionQueries : public QueryWindows
{
protected:
    static double value(TQmQuery *q, const char *field)
    {
        return q->SqlQmQuery->FieldByName(QLatin1String(field)).asFloat();
    }
};

const QString kSale = QStringLiteral("XS202611200001");

}  // namespace

TEST_F(CommissionQueries, AReceivedDeliveryEarnsTheRateOfItsTier)
{
    TQmQuery *sum = open("QYXSTCRateSUM1");
    TQmQuery *detail = open("QYXSTCRateMx");
    ASSERT_TRUE(sum);
    ASSERT_TRUE(detail);
    // The demo rate sheet for the drinks (001-): from discount 80 1% on time and 0.5% late, from 90 2%/1%, from 95 3%/1.5%.
    const struct {
        const char *fkDay;  // the sale's due day ('' none: the sale's own day)
        double zk;
        double rate, commission;
    } cases[] = {{"", 100, 1.5, 15.00},         {"2026-11-30", 100, 3, 30.00}, {"2026-11-29", 92, 1, 10.00},
                 {"2026-11-30", 90, 2, 20.00}, {"2026-11-30", 85, 1, 10.00}, {"2026-11-30", 70, 0, 0.00}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fkDay) + " zk " + std::to_string(c.zk));
        ExecSQL(QStringLiteral("UPDATE XS SET FkDay = %1 WHERE BillNo = :P1")
                    .arg(*c.fkDay ? QStringLiteral("'%1'").arg(QLatin1String(c.fkDay)) : QStringLiteral("NULL")),
                {db::Variant(kSale)});
        ExecSQL(QStringLiteral("UPDATE XSMx SET ZK = :P1 WHERE BillGuid = (SELECT IdenGuid FROM XS WHERE BillNo = :P2)"),
                {db::Variant(c.zk), db::Variant(kSale)});
        sum->QmQueryExp->DoExecute(nullptr);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        ASSERT_EQ(sum->SqlQmQuery->RecordCount(), 1);
        EXPECT_EQ(sum->SqlQmQuery->FieldByName(QStringLiteral("Ywbh")).asString(), QStringLiteral("Y002"));
        EXPECT_NEAR(value(sum, "J_FKJE"), 1000, 0.005);
        EXPECT_NEAR(value(sum, "J_TcJE"), c.commission, 0.005);

        // The article HP001's line (677.40 of 1130.20) has its share of the receipt.
        detail->QmQueryExp->DoExecute(nullptr);
        ASSERT_TRUE(detail->SqlQmQuery->Locate(QStringLiteral("BillNo;Hpbh"), {db::Variant(kSale), db::Variant(QStringLiteral("HP001"))}));
        EXPECT_NEAR(value(detail, "J_FKJE"), 599.36, 0.005);
        EXPECT_NEAR(value(detail, "TcRate"), c.rate, 0.0001);
        EXPECT_NEAR(value(detail, "J_TcJE"), std::round(599.3629 * c.rate) / 100, 0.005);
    }

    // Received ten days after its due day: late within November, on time before.
    ExecSQL(QStringLiteral("UPDATE XS SET FkDay = '2026-11-20' WHERE BillNo = :P1"), {db::Variant(kSale)});
    TQmQuery *late = open("QYXSTCDecSUM");
    ASSERT_TRUE(late);
    const struct {
        const char *range;
        double lateReceived;
    } ranges[] = {{"2026-11-01=2026-11-30", 1000}, {"2026-12-01=2026-12-31", 0}};
    for (const auto &r : ranges) {
        SCOPED_TRACE(r.range);
        setRow(late, "NDate", QLatin1String(r.range));
        late->QmQueryExp->DoExecute(nullptr);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        double received = 0;
        for (late->SqlQmQuery->First(); !late->SqlQmQuery->Eof(); late->SqlQmQuery->Next())
            received += value(late, "J_FKJELate");
        EXPECT_NEAR(received, r.lateReceived, 0.005);
    }
}
