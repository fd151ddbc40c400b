#include "QueryModel.h"

using namespace querymodel;

// Twice: with deliveries posting on save, receipts, sales returns and
// transfers on their audit and purchase returns on the second (levels on),
// then with every family posting on save and transfers received in a second
// step (a line not yet received is in transit), a year later.
TEST_F(QueryModel, EveryWindowTellsWhatTheModelKeeps)
{
    const QString category =
        GetSQLValue(QStringLiteral("SELECT LbType_Hp FROM Hpdan WHERE Hpbh=:P1"), {db::Variant(kUntyped)}, QString()).toString();
    ExecSQL(QStringLiteral("UPDATE Hpdan SET LbType_Hp='' WHERE Hpbh=") + quoted(kUntyped));
    // The silver card earns one and a half points for each twenty yuan,
    // from a purchase of thirty on.
    ExecSQL(QStringLiteral("UPDATE KhVipCardType SET JfJeWhen=20, JfAddStep=1.5, JfJeBegin=30 WHERE Itembh='银卡'"));
    const auto back = qScopeGuard([&] {
        ExecSQL(QStringLiteral("UPDATE KhVipCardType SET JfJeWhen=10, JfAddStep=1, JfJeBegin=0 WHERE Itembh='银卡'"));
        ExecSQL(QStringLiteral("UPDATE Hpdan SET LbType_Hp=%1 WHERE Hpbh=%2").arg(quoted(category), quoted(kUntyped)));
        levels(0);
        ExecSQL(QStringLiteral("DELETE FROM QmAccountOption WHERE OptionName='QmBillZCUseReceive' AND zdrbh=''"));
    });
    // The commission rate sheets, so that every sold line has its share of
    // a receipt by salesman at the rate of its tier.
    addRateSheets();
    for (const auto &[on, start, numbers] : {std::tuple{1, QDate(2027, 4, 1), "QM"}, std::tuple{0, QDate(2028, 4, 1), "QN"}})
        check(on, start, QLatin1String(numbers));
    EXPECT_GT(correctionsSeen, 0) << "a bill taken back leaves a value to set right";
}

// Goods bought at 1.00 and 3.00 and sold after each; the dearer receipt taken
// back leaves the warehouse a value its stock does not carry, set right on
// the latest bill there (the later sale, which went out at the average the
// receipt had raised): the days before keep their values, whichever bill
// has the lowest key.
TEST_F(QueryModel, AValueSetRightKeepsTheBooksOfEarlierDays)
{
    levels(0);
    const QString store = QStringLiteral("CK78"), goods = QStringLiteral("HP007");
    ExecSQL(QStringLiteral("INSERT INTO CkType (Key_, Text) VALUES (%1, %1)").arg(quoted(store)));
    const auto bill = [&](int family, const char *guid, const char *no, const QDate &day, double qty, double price) {
        Bill b;
        b.family = &kFamilies[family];
        b.guid = QLatin1String(guid);
        b.no = QLatin1String(no);
        b.day = day;
        b.store = store;
        b.partner = b.is("XS") ? kCustomers[0] : kSuppliers[0];
        b.lines.push_back({newGuid(), goods, qty, price});
        return b;
    };
    const Bill bills[] = {bill(0, "{00000000-0000-0000-0000-000000000781}", "QV01", QDate(2031, 1, 5), 10, 1),
                          bill(2, "{FFFFFFFF-0000-0000-0000-000000000782}", "QV02", QDate(2031, 1, 10), 5, 4),
                          bill(0, "{FFFFFFFF-0000-0000-0000-000000000783}", "QV03", QDate(2031, 1, 15), 5, 3),
                          bill(2, "{FFFFFFFF-0000-0000-0000-000000000784}", "QV04", QDate(2031, 1, 20), 5, 4)};
    for (const Bill &b : bills)
        ASSERT_TRUE(run(headerInsert(b, "10:00:00") + lineInsert(b, b.lines.front()) + totalUpdate(b))) << refusals.join(u'|').toStdString();
    ASSERT_TRUE(run(QStringLiteral("DELETE FROM JHMx WHERE BillGuid=%1;\r\nDELETE FROM JH WHERE IdenGuid=%1;").arg(quoted(bills[2].guid))))
        << refusals.join(u'|').toStdString();

    auto *summary = qobject_cast<TQyStock *>(QmQueryByName(QStringLiteral("QyStock"), nullptr, 6));
    ASSERT_TRUE(summary);
    const struct {
        QDate from, to;
        double opening, costOfSales, closing;
    } periods[] = {{QDate(2031, 1, 6), QDate(2031, 1, 9), 10, 0, 10},  // before the sales: as bought
                   {QDate(2031, 1, 10), QDate(2031, 1, 14), 10, 5, 5},
                   {QDate(2031, 1, 16), QDate(2031, 1, 31), 5, 5, 0}};  // the later sale at the cost set right
    for (const auto &p : periods) {
        SCOPED_TRACE(range(p.from, p.to).toStdString());
        setRow(summary, "A.NDate", range(p.from, p.to));
        setRow(summary, "B.Ckbh", store);
        setRow(summary, "Hpdan.Hpbh", goods);
        summary->QmQueryExp->DoExecute(nullptr);
        TDataSetQm &r = *summary->SqlQmQuery;
        ASSERT_TRUE(r.Locate(QStringLiteral("Hpbh"), db::Variant(goods)));
        EXPECT_NEAR(number(r, "S_KCJEBe"), p.opening, 0.005);
        EXPECT_NEAR(number(r, "J_JECost_XS"), p.costOfSales, 0.005);
        EXPECT_NEAR(number(r, "S_KCJENow"), p.closing, 0.005);
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}
