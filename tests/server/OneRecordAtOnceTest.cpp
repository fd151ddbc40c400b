// Clerks of the real larksrv on one record at the same moment, each on a
// connection of its own and all released at one barrier: deliveries and
// receipts taking the open lines of one order, receipts finishing one
// production task or outsourcing order, tills registering one member, users
// saving one customer or goods record or adding one code or one barcode,
// and users entering one month's wages or closing one period. What is stored afterwards is what
// the same calls leave one after another: what is taken of a line is the
// sum of what was saved, and a refusal is the one the program gives a clerk
// who comes second.
#include "ClientsAtOnce.h"
#include "PostingFirm.h"

using namespace postingtest;
using namespace larktest::atonce;

namespace {

const QString kRecordChanged = QStringLiteral("Record not found or changed by another user");
const QString kDuplicateKey = QStringLiteral("Violation of PRIMARY KEY constraint");

class OneRecordAtOnce : public PostingSuite {
protected:
    void SetUp() override { admin = std::make_unique<BillClient>(port); }

    std::unique_ptr<BillClient> admin;
};

// A source line that later bills take from, and the bill that takes from it.
struct Source {
    const char *name;
    std::function<Bill(const QString &line)> source;          // its line keyed
    std::function<Bill(const QString &line, double qty)> take;  // a bill taking qty of it
    const char *done;     // the quantity taken of the line
    const char *open;     // what is left open of it ('' when the line keeps none)
    double ordered;       // the line's quantity
    double each;          // what every clerk takes
    QString over;         // the refusal of a take beyond the line, without what it leaves ('' when there is none)
};

std::vector<Source> sources()
{
    auto header = [](const char *billName, const char *table, const char *partner) {
        return newBill(billName, table, {{"Ckbh", "CK01"}, {"ItemBh", partner}});
    };
    return {
        {"deliveries from a sales order",
         [=](const QString &line) {
             Bill o = header("BillXSOrder", "XSOrder", "TK01");
             o.line(goods("TP01", 40, 15), line);
             return o;
         },
         [=](const QString &line, double qty) {
             Bill b = header("BillXS", "XS", "TK01");
             b.line(goods("TP01", qty, 15, {{"JHOrderID", line}}));
             return b;
         },
         "SELECT S_JHSL FROM XSOrderMx WHERE IdenGuid = '%1'", "SELECT S_JHNotSL FROM XSOrderMx WHERE IdenGuid = '%1'", 40, 3,
         QString()},
        {"receipts from a purchase order",
         [=](const QString &line) {
             Bill o = header("BillJHOrder", "JHOrder", "TG01");
             o.line(goods("TP01", 40, 10), line);
             return o;
         },
         [=](const QString &line, double qty) {
             Bill b = header("BillJH", "JH", "TG01");
             b.line(goods("TP01", qty, 10, {{"JHOrderID", line}}));
             return b;
         },
         "SELECT S_JHSL FROM JHOrderMx WHERE IdenGuid = '%1'", "SELECT S_JHNotSL FROM JHOrderMx WHERE IdenGuid = '%1'", 40, 3,
         QString()},
        {"production receipts finishing a task",
         [](const QString &task) {
             // A task's product stands on its header.
             Bill t = newBill("BillPDMachining", "PDMachining",
                              {{"Ckbh", "CK01"}, {"Hpbh", "TP01"}, {"S_SLUnit", 40.0}, {"S_SL", 40.0}, {"S_SLUnf", 40.0}});
             t.keyed(task);
             return t;
         },
         [](const QString &task, double qty) {
             Bill b = newBill("BillPdMachStock", "PDMachStock", {{"Ckbh", "CK01"}});
             b.line(goods("TP01", qty, 10, {{"LinkGuid", task}}));
             return b;
         },
         "SELECT S_SLFin FROM PDMachining WHERE IdenGuid = '%1'", "", 40, 3, QString()},
        // An outsourcing order is received up to its quantity.
        {"receipts of an outsourcing order",
         [=](const QString &line) {
             Bill o = header("BillCsMachining", "CsMachining", "TG01");
             o.line(goods("TP01", 10, 20), line);
             return o;
         },
         [=](const QString &line, double qty) {
             Bill b = header("BillCsMachStock", "CsMachStock", "TG01");
             b.line(goods("TP01", qty, 20, {{"LinkGuid", line}}));
             return b;
         },
         "SELECT S_JHSL FROM CsMachiningMx WHERE IdenGuid = '%1'", "SELECT S_JHNotSL FROM CsMachiningMx WHERE IdenGuid = '%1'", 10,
         4, QStringLiteral("货品TP01的入仓数量超过了加工单未入仓数量")},
    };
}

// Several rounds of clerks taking from one line at once, and the same bills
// saved one after another from a second line: the taken quantity is the sum
// of what was saved, never one clerk's figure written over another's, and
// where the line bounds what is taken, the clerks past it are refused as a
// clerk saving after the others is.
TEST_F(OneRecordAtOnce, WhatClerksTakeOfOneLineIsTheSumOfTheirBills)
{
    constexpr int kClerks = 4, kRounds = 3;
    Clients clerks = clients(port, kClerks);
    for (const Source &s : sources()) {
        SCOPED_TRACE(s.name);
        const QString together = larktest::newGuid(), inTurn = larktest::newGuid();
        for (const QString &line : {together, inTurn}) {
            Bill source = s.source(line);
            admin->save(source);
        }
        auto figure = [&](const char *sql, const QString &line) { return admin->number(QString::fromUtf8(sql).arg(line)); };
        int saved = 0, savedInTurn = 0;
        QStringList refusedInTurn;
        for (int round = 0; round < kRounds; ++round) {
            const QStringList refusals = atOnce(clerks, [&](BillClient &c, int) {
                Bill b = s.take(together, s.each);
                c.save(b);
            });
            saved += done(refusals);
            for (const QString &r : refusals)
                if (!r.isEmpty()) {
                    ASSERT_FALSE(s.over.isEmpty()) << r.toStdString();
                    EXPECT_TRUE(r.contains(s.over)) << r.toStdString();
                }
            for (int i = 0; i < kClerks; ++i) {
                const QString refusal = larktest::failureMessage([&] {
                    Bill b = s.take(inTurn, s.each);
                    admin->save(b);
                });
                if (refusal.isEmpty())
                    ++savedInTurn;
                else
                    refusedInTurn << refusal;
            }
        }
        EXPECT_EQ(saved, savedInTurn);
        EXPECT_NEAR(figure(s.done, together), saved * s.each, 1e-9);
        EXPECT_NEAR(figure(s.done, together), figure(s.done, inTurn), 1e-9);
        if (*s.open)
            EXPECT_NEAR(figure(s.open, together), std::max(0.0, s.ordered - saved * s.each), 1e-9);
        if (s.over.isEmpty()) {
            EXPECT_EQ(saved, kClerks * kRounds);
        } else {
            EXPECT_LE(saved * s.each, s.ordered);
            ASSERT_FALSE(refusedInTurn.isEmpty());
            EXPECT_TRUE(refusedInTurn.front().contains(s.over)) << refusedInTurn.front().toStdString();
        }
    }
}

// A member as the till's issuing window saves him: his card number (his
// mobile unless another card is typed) and his mobile.
Bill member(const QString &card, const QString &mobile)
{
    return larktest::plainRows("Khdan", {{"ItemBh", card},
                                         {"Itemmc", QStringLiteral("会员") + card},
                                         {"ItemType", 8},
                                         {"VIPType", QStringLiteral("普通卡")},
                                         {"SJ", mobile}});
}

// Tills registering one new member at once: whether they typed the same card
// or the same mobile, one member is registered, and the other tills are
// refused as a till that registers him after the first is.
TEST_F(OneRecordAtOnce, TillsRegisteringOneMemberAtOnceRegisterHimOnce)
{
    struct Case {
        const char *name;
        std::function<Bill(int till)> registration;
        QString refusal;
    };
    const std::vector<Case> cases = {
        {"the same card",
         [](int till) { return member(QStringLiteral("M9001"), QStringLiteral("1390000100%1").arg(till)); }, kDuplicateKey},
        {"the same mobile",
         [](int till) { return member(QStringLiteral("M910%1").arg(till), QStringLiteral("13900002000")); },
         QStringLiteral("已经有会员使用此手机号！")},
    };
    Clients tills = clients(port, 4);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const QStringList refusals = atOnce(tills, [&](BillClient &c, int i) {
            Bill b = k.registration(i);
            c.save(b);
        });
        EXPECT_EQ(done(refusals), 1) << refusals.join(u'|').toStdString();
        expectRefusedWith(refusals, k.refusal);
        // One after another: the second till is refused the same way.
        Bill again = k.registration(9);
        EXPECT_TRUE(larktest::failureMessage([&] { admin->save(again); }).contains(k.refusal));
    }
    EXPECT_EQ(admin->number(QStringLiteral("SELECT count(*) FROM Khdan WHERE ItemBh = 'M9001'")), 1);
    EXPECT_EQ(admin->number(QStringLiteral("SELECT count(*) FROM Khdan WHERE SJ = '13900002000'")), 1);
    // A member's own mobile saved again, or changed to one no one has, is his.
    const QString mine = admin->select(QStringLiteral("SELECT IdenGuid FROM Khdan WHERE SJ = '13900002000'")).rows[0][0].toString();
    EXPECT_EQ(larktest::failureMessage([&] {
                  admin->execute(QStringLiteral("UPDATE Khdan SET SJ = '13900002000', Itemmc = '会员' WHERE IdenGuid = '%1'").arg(mine));
                  admin->execute(QStringLiteral("UPDATE Khdan SET SJ = '13900002999' WHERE IdenGuid = '%1'").arg(mine));
              }),
              QString());
}

// Users saving one master record at once, each with the name and the phone
// he typed over the same stored values: one of them wins whole, the others
// are told the record changed, and the row holds the winner's name and phone
// together.
TEST_F(OneRecordAtOnce, UsersSavingOneMasterRecordAtOnceLeaveOneOfThemWhole)
{
    admin->execute(QStringLiteral("INSERT INTO Khdan (ItemBh, Itemmc, Tel) VALUES ('TK90', '客户', '0571-1')"));
    admin->execute(QStringLiteral("INSERT INTO Hpdan (Hpbh, Hpmc, Ggxh) VALUES ('TP90', '货品', '1')"));
    struct Case {
        const char *name, *table, *key, *code, *nameColumn, *otherColumn;
        const char *storedName, *storedOther;
    };
    const Case cases[] = {{"customer", "Khdan", "ItemBh", "TK90", "Itemmc", "Tel", "客户", "0571-1"},
                          {"goods", "Hpdan", "Hpbh", "TP90", "Hpmc", "Ggxh", "货品", "1"}};
    constexpr int kUsers = 4;
    Clients users = clients(port, kUsers);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const QString guid = admin->select(QStringLiteral("SELECT IdenGuid FROM %1 WHERE %2 = '%3'")
                                               .arg(QLatin1String(k.table), QLatin1String(k.key), QLatin1String(k.code)))
                                 .rows[0][0]
                                 .toString();
        const QStringList refusals = atOnce(users, [&](BillClient &c, int i) {
            Bill record = larktest::plainRows(k.table, {{k.nameColumn, k.storedName}, {k.otherColumn, k.storedOther}});
            record.keyed(guid);
            c.editHeader(record, {{k.nameColumn, QStringLiteral("%1%2").arg(QString::fromUtf8(k.storedName)).arg(i)},
                                  {k.otherColumn, QStringLiteral("%1-%2").arg(QString::fromUtf8(k.storedOther)).arg(i)}});
        });
        ASSERT_EQ(done(refusals), 1) << refusals.join(u'|').toStdString();
        expectRefusedWith(refusals, kRecordChanged);
        const int winner = int(std::find(refusals.begin(), refusals.end(), QString()) - refusals.begin());
        const db::DataPacket row = admin->select(QStringLiteral("SELECT %1, %2 FROM %3 WHERE IdenGuid = '%4'")
                                                     .arg(QLatin1String(k.nameColumn), QLatin1String(k.otherColumn),
                                                          QLatin1String(k.table), guid));
        EXPECT_EQ(row.rows[0][0].toString(), QStringLiteral("%1%2").arg(QString::fromUtf8(k.storedName)).arg(winner));
        EXPECT_EQ(row.rows[0][1].toString(), QStringLiteral("%1-%2").arg(QString::fromUtf8(k.storedOther)).arg(winner));
    }
}

// Users adding a record of one code at once: customers and goods are known
// by their code, and one of them adds it.
TEST_F(OneRecordAtOnce, ACodeAddedByUsersAtOnceIsAddedOnce)
{
    struct Case {
        const char *name;
        std::function<void(BillClient &, int)> add;
        const char *count;
        QString refusal;
    };
    const std::vector<Case> cases = {
        {"customer code",
         [](BillClient &c, int i) {
             Bill b = larktest::plainRows("Khdan", {{"ItemBh", "TK91"}, {"Itemmc", QStringLiteral("客户%1").arg(i)}});
             c.save(b);
         },
         "SELECT count(*) FROM Khdan WHERE ItemBh = 'TK91'", kDuplicateKey},
        {"goods code",
         [](BillClient &c, int i) {
             Bill b = larktest::plainRows("Hpdan", {{"Hpbh", "TP91"}, {"Hpmc", QStringLiteral("货品%1").arg(i)}});
             c.save(b);
         },
         "SELECT count(*) FROM Hpdan WHERE Hpbh = 'TP91'", kDuplicateKey},
    };
    Clients users = clients(port, 4);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const QStringList refusals = atOnce(users, k.add);
        EXPECT_EQ(done(refusals), 1) << refusals.join(u'|').toStdString();
        expectRefusedWith(refusals, k.refusal);
        EXPECT_EQ(admin->number(QString::fromUtf8(k.count)), 1);
    }
}

// A goods record with its base unit, as the goods list saves a new one.
Bill goodsWithBarcode(const QString &code, const QString &barcode)
{
    Bill b = larktest::plainRows("Hpdan", {{"Hpbh", code}, {"Hpmc", QStringLiteral("货品") + code}, {"HpUnit", QStringLiteral("瓶")},
                                           {"UnitBarcode", barcode}});
    b.rowsOf(QStringLiteral("HpdanUnit"))
        .push_back({{"HPIdenGuid", b.guid}, {"UnitName", QStringLiteral("瓶")}, {"UnitRate", 1.0}, {"UnitBasic", true},
                    {"UnitBarcode", barcode}, {"IdenGuid", larktest::newGuid()}});
    return b;
}

// Users giving one barcode at once to goods of their own, wherever the goods
// list or its barcode dialog stores it: one of them stores it, and the others
// are refused with the window's words naming the goods and unit that hold
// it, as a user who comes after the first is. A barcode that the account lets
// repeat is stored by all of them, and a record that holds a duplicate from
// before still saves what else its user changed.
TEST_F(OneRecordAtOnce, ABarcodeGivenByUsersAtOnceIsStoredOnce)
{
    constexpr int kUsers = 4;
    // Each user's goods record with its base unit, to add to.
    std::vector<QString> goodsKeys;
    for (int i = 0; i < kUsers; ++i) {
        Bill g = goodsWithBarcode(QStringLiteral("TB0%1").arg(i), QString());
        admin->save(g);
        goodsKeys.push_back(g.guid);
    }
    // The base unit row of user i's goods, to change its barcode: read here,
    // as the administrator's connection is not the users' to share.
    std::vector<QString> baseUnits;
    for (int i = 0; i < kUsers; ++i)
        baseUnits.push_back(admin->select(QStringLiteral("SELECT IdenGuid FROM HpdanUnit WHERE HPIdenGuid = '%1'").arg(goodsKeys[size_t(i)]))
                                .rows[0][0]
                                .toString());
    auto baseUnit = [&](int i) { return baseUnits[size_t(i)]; };
    auto furtherBarcode = [&](int i, const QString &barcode, larktest::Values more) {
        Bill b = larktest::plainRows("HpdanBarcode", {{"HPIdenGuid", goodsKeys[size_t(i)]}, {"Hpbh", QStringLiteral("TB0%1").arg(i)},
                                                      {"HpUnitName", QStringLiteral("瓶")}, {"Barcode", barcode}});
        for (auto &m : more)
            b.header.push_back(std::move(m));
        return b;
    };
    struct Case {
        const char *name;
        const char *barcode;
        std::function<void(BillClient &, int user, const QString &barcode)> give;
    };
    const std::vector<Case> cases = {
        {"new goods records", "6970000000011",
         [](BillClient &c, int i, const QString &barcode) {
             Bill g = goodsWithBarcode(QStringLiteral("TB1%1").arg(i), barcode);
             c.save(g);
         }},
        {"a new unit of each one's goods", "6970000000028",
         [&](BillClient &c, int i, const QString &barcode) {
             Bill u = larktest::plainRows("HpdanUnit", {{"HPIdenGuid", goodsKeys[size_t(i)]}, {"UnitName", QStringLiteral("箱%1").arg(i)},
                                                        {"UnitRate", 12.0}, {"UnitBarcode", barcode}});
             c.save(u);
         }},
        {"the base unit's barcode changed", "6970000000035",
         [&](BillClient &c, int i, const QString &barcode) {
             Bill u = larktest::plainRows("HpdanUnit", {{"UnitBarcode", ""}});
             u.keyed(baseUnit(i));
             c.editHeader(u, {{"UnitBarcode", barcode}});
         }},
        {"further barcodes", "6970000000042",
         [&](BillClient &c, int i, const QString &barcode) {
             Bill b = furtherBarcode(i, barcode, {});
             c.save(b);
         }},
        {"colour and size barcodes", "6970000000059",
         [&](BillClient &c, int i, const QString &barcode) {
             Bill b = furtherBarcode(i, barcode, {{"ColorBh", "01"}, {"ColorName", QStringLiteral("红")}, {"SizeBh", "M"}, {"SizeName", "M"}});
             c.save(b);
         }},
    };
    const QString exists = QStringLiteral("编号或名称已经存在：");
    auto stored = [&](const QString &barcode) {
        return admin->number(QStringLiteral("SELECT (SELECT count(*) FROM HpdanUnit WHERE UnitBarcode = '%1') "
                                            "+ (SELECT count(*) FROM HpdanBarcode WHERE Barcode = '%1')")
                                 .arg(barcode));
    };
    Clients users = clients(port, kUsers);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const QString barcode = QString::fromLatin1(k.barcode);
        const QStringList refusals = atOnce(users, [&](BillClient &c, int i) { k.give(c, i, barcode); });
        ASSERT_EQ(done(refusals), 1) << refusals.join(u'|').toStdString();
        expectRefusedWith(refusals, exists);
        expectRefusedWith(refusals, QStringLiteral(",") + barcode);
        EXPECT_EQ(stored(barcode), 1);
        // One after another: the user who comes second is refused the same way.
        const int second = int(std::find(refusals.begin(), refusals.end(), QString()) - refusals.begin() + 1) % kUsers;
        const QString refusal = larktest::failureMessage([&] { k.give(*admin, second, barcode); });
        EXPECT_TRUE(refusal.contains(exists + QStringLiteral("TB")) && refusal.contains(u',' + barcode)) << refusal.toStdString();
        EXPECT_EQ(stored(barcode), 1);
    }

    // With repeats allowed every user stores it; a record holding a duplicate
    // from then still saves once repeats are refused again.
    admin->execute(QStringLiteral("DELETE FROM QmAccountOption WHERE OptionName = 'DeBarcodeRepeat' AND zdrbh = ''; "
                                  "INSERT INTO QmAccountOption (OptionName, zdrbh, OptionValue) VALUES ('DeBarcodeRepeat', '', '1')"));
    const QString repeated = QStringLiteral("6970000000066");
    const QStringList refusals = atOnce(users, [&](BillClient &c, int i) {
        Bill g = goodsWithBarcode(QStringLiteral("TB3%1").arg(i), repeated);
        c.save(g);
    });
    EXPECT_EQ(done(refusals), kUsers) << refusals.join(u'|').toStdString();
    admin->execute(QStringLiteral("UPDATE QmAccountOption SET OptionValue = '0' WHERE OptionName = 'DeBarcodeRepeat'"));
    EXPECT_EQ(larktest::failureMessage([&] {
                  admin->execute(QStringLiteral("UPDATE Hpdan SET Hpmc = '改名' WHERE Hpbh = 'TB30'"));
                  admin->execute(QStringLiteral("UPDATE HpdanUnit SET UnitBarcode = '%1', D_SJ0 = 5 WHERE UnitBarcode = '%1'").arg(repeated));
              }),
              QString());
    EXPECT_EQ(admin->number(QStringLiteral("SELECT count(*) FROM Hpdan WHERE UnitBarcode = '%1'").arg(repeated)), kUsers);
}

// Users entering one month's wage sheet of one department, or closing one
// period, at once: the month has one sheet, the period one closing, and the
// others are refused as a user who comes after the first is.
TEST_F(OneRecordAtOnce, OneMonthsWagesAndOnePeriodsClosingAreEnteredOnce)
{
    Clients users = clients(port, 4);
    {
        SCOPED_TRACE("wage sheet");
        auto sheet = [](int i) {
            Bill b = newBill("BillPeWage", "PeWage", {{"DeptBh", "D01"}, {"Ywbh", QStringLiteral("%1").arg(i)}});
            return b;
        };
        const QStringList refusals = atOnce(users, [&](BillClient &c, int i) {
            Bill b = sheet(i);
            c.save(b);
        });
        const QString taken = QStringLiteral("2026年12月的工资数据已经录入，不能重复录入！");
        EXPECT_EQ(done(refusals), 1) << refusals.join(u'|').toStdString();
        expectRefusedWith(refusals, taken);
        Bill again = sheet(9);
        EXPECT_TRUE(larktest::failureMessage([&] { admin->save(again); }).contains(taken));
        EXPECT_EQ(admin->number(QStringLiteral("SELECT count(*) FROM PeWage WHERE DeptBh = 'D01'")), 1);
        // Another department's sheet of the month is its own.
        Bill other = newBill("BillPeWage", "PeWage", {{"DeptBh", "D02"}});
        EXPECT_EQ(larktest::failureMessage([&] { admin->save(other); }), QString());
    }
    {
        SCOPED_TRACE("closing");
        const QString closing = QStringLiteral("Insert Into QmBalance(NDate, IdenGuid) Values('2026-12-01 00:00:00',NewID())");
        const double before = admin->number(QStringLiteral("SELECT count(*) FROM QmBalanceStock"));
        const QStringList refusals = atOnce(users, [&](BillClient &c, int) { c.execute(closing); });
        EXPECT_EQ(done(refusals), 1) << refusals.join(u'|').toStdString();
        EXPECT_EQ(admin->number(QStringLiteral("SELECT count(*) FROM QmBalance WHERE NDate = '2026-12-01 00:00:00'")), 1);
        EXPECT_EQ(larktest::failureMessage([&] { admin->execute(closing); }).isEmpty(), false);
        const double kept = admin->number(QStringLiteral("SELECT count(*) FROM QmBalanceStock")) - before;
        EXPECT_EQ(admin->number(QStringLiteral("SELECT count(*) FROM QmBalanceStock WHERE NDate = '2026-12-01 00:00:00'")), kept);
        admin->execute(QStringLiteral("DELETE FROM QmBalance WHERE NDate = '2026-12-01 00:00:00'"));
    }
}

}  // namespace
