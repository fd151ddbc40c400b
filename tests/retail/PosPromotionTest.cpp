// The time-window promotion on a real larksrv: its save checks, the line
// rules between discount and promotion price, and the price a till's line
// takes inside and outside the promotion's dates, hours and weekdays.

#include "PosSupport.h"

#include "core/QmFieldSetup.h"
#include "retail/BillPOSPromotionFr.h"

namespace {

using postest::PosTill;

// Adds a promotion window to the till fixture, so that one test can use the window, the database
// and a till together. The window tests go through openPromotion first, which finds the window and
// keeps it in the shared pointer; line, lineValue and the direct field changes then work on its
// data sets, and saveError turns a refused save into text to compare. The window test for the
// tills leaves that pointer null: it writes one promotion by SQL, changes it for each case and
// opens a new till to see which price a scan takes.
class Promotion : public PosTill
{
protected:
    void TearDown() override
    {
        // Goes before the base teardown, while the till fixture is still up. Deleting null does
        // nothing, so a test that never opened the window passes through here too.
        delete promotion;
        PosTill::TearDown();
    }

    TBillPosPromotion *openPromotion()
    {
        const TMainCommand *command = FindMainCommand(QStringLiteral("NBillPosPromotion"));
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
        // method returns a pointer; the null check below does the stopping.
        EXPECT_NE(command, nullptr);
        if (!command || !OpenMainCommand(*command))
            return nullptr;
        // OpenMainCommand is used here only as a yes or no, so the window is looked up by its type
        // among the application's widgets.
        for (QWidget *w : QApplication::allWidgets())
            if (auto *p = qobject_cast<TBillPosPromotion *>(w))
                promotion = p;
        return promotion;
    }

    // A line as typed: goods code, then the field changes in order.
    void line(const char *code, std::initializer_list<std::pair<const char *, db::Variant>> changes)
    {
        TDataSetQm *D = promotion->SqlDetail;
        D->Append();
        D->FieldByName(QStringLiteral("Hpbh")).setText(QLatin1String(code));
        // The changes apply in the order given, which matters where one field is worked out from
        // another: the price must stand before the discount that is taken from it.
        for (const auto &[field, v] : changes)
            D->FieldByName(QLatin1String(field)).setValue(v);
        D->Post();
    }

    double lineValue(const char *field) const { return promotion->SqlDetail->FieldByName(QLatin1String(field)).asFloat(); }

    // Calls the save handler directly so that its exception arrives here. An empty string means no
    // ui::Exception came; an exception of an unrelated type goes on to the test.
    static QString saveError(TBillPosPromotion &bill)
    {
        try {
            bill.QmBtnSaveClick(bill.QmBtnSave);
        } catch (const ui::Exception &e) {
            return e.message();
        }
        return {};
    }

    TBillPosPromotion *promotion = nullptr;
};

TEST_F(Promotion, ADiscountAndAPromotionPriceFollowEachOther)
{
    ASSERT_NE(openPromotion(), nullptr);
    line("HP002", {{"D_DJ", 50.0}, {"HpDiscount", 80.0}});
    // 80 percent of 50 is 40.
    EXPECT_DOUBLE_EQ(lineValue("D_Promote"), 40);
    promotion->SqlDetail->Edit();
    promotion->SqlDetail->FieldByName(QStringLiteral("D_Promote")).setValue(45.0);
    // The other direction: 45 of 50 is 90 percent.
    EXPECT_DOUBLE_EQ(lineValue("HpDiscount"), 90);
    promotion->SqlDetail->FieldByName(QStringLiteral("IsSpecial")).setValue(true);
    // Marked special, the line drops its discount to 0.
    EXPECT_DOUBLE_EQ(lineValue("HpDiscount"), 0);
    promotion->SqlDetail->Post();
    line("HP001", {{"D_DJ", 0.0}, {"D_Promote", 3.0}});
    // With a price of 0 there is nothing to take a percentage of, so a promotion price of 3 is
    // expected to mark the line special by itself.
    EXPECT_TRUE(promotion->SqlDetail->FieldByName(QStringLiteral("IsSpecial")).asBoolean());
}

TEST_F(Promotion, ASaveNeedsItsDatesInOrderAndAWarehouseWhileActive)
{
    ASSERT_NE(openPromotion(), nullptr);
    TDataSetQm *M = promotion->SqlMaster;
    line("HP002", {{"HpDiscount", 90.0}});
    const double before = value(QStringLiteral("SELECT count(*) AS V FROM PSPromotion"));
    M->Edit();
    M->FieldByName(QStringLiteral("NDateEnd")).setValue(db::Variant::fromDateTime(QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0))));
    M->Post();
    // No warehouse is set yet either, so this message also shows that the dates are checked first.
    EXPECT_EQ(saveError(*promotion), QStringLiteral("促销日期不能大于结束日期！"));
    M->Edit();
    M->FieldByName(QStringLiteral("NDateEnd")).setValue(db::Variant::fromDateTime(QDateTime(QDate::currentDate().addDays(7), QTime(0, 0))));
    M->Post();
    EXPECT_EQ(saveError(*promotion), QStringLiteral("没有指定促销仓库或分店！"));
    // Neither refused save may leave a header row behind.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT count(*) AS V FROM PSPromotion")), before);
    promotion->AddWarehouse(QStringLiteral("CK01"));
    EXPECT_EQ(promotion->SQLCkbh->FieldByName(QStringLiteral("Ckmc")).asString(), QStringLiteral("总仓"));
    EXPECT_EQ(saveError(*promotion), QString());
    const QString guid = M->FieldByName(QStringLiteral("IdenGuid")).asString();
    // The warehouse row is tied to its promotion by the header's IdenGuid, not by the bill number.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT count(*) AS V FROM PSPromotionCk WHERE BillGuid=:P1 AND Ckbh='CK01'"), {guid}), 1);
}

// The window's hours show and take a time of day, not the empty date they
// are stored on.
TEST_F(Promotion, TheHoursShowAndTakeATimeOfDay)
{
    // The program's field set-up, which shows the empty date as nothing.
    QmFieldSetupInitialize();
    ASSERT_NE(openPromotion(), nullptr);
    EXPECT_EQ(promotion->DBTimeBegin->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(promotion->DBTimeEnd->text(), QStringLiteral("23:59:59"));
    TDataSetQm *M = promotion->SqlMaster;
    M->Edit();
    promotion->DBTimeBegin->setText(QStringLiteral("08:30:00"));
    // Set after the text, because setText on a Qt line edit clears the modified flag.
    promotion->DBTimeBegin->setModified(true);
    promotion->DBTimeBegin->UpdateData();
    EXPECT_EQ(M->FieldByName(QStringLiteral("NTimeBegin")).value().toQDateTime(), QDateTime(QDate(1900, 1, 1), QTime(8, 30)));
    EXPECT_EQ(promotion->DBTimeBegin->text(), QStringLiteral("08:30:00"));
    promotion->DBTimeEnd->setText(QStringLiteral("8:3"));
    promotion->DBTimeEnd->setModified(true);
    EXPECT_THROW(promotion->DBTimeEnd->UpdateData(), ui::Exception);
    // The refused text leaves the stored end time as it was.
    EXPECT_EQ(M->FieldByName(QStringLiteral("NTimeEnd")).value().toQDateTime(), QDateTime(QDate(1900, 1, 1), QTime(23, 59, 59)));
}

// One promotion of HP002 at CK01 for the tills, changed row by row: the
// till's line takes its price only inside its dates, hours and weekdays.
TEST_F(Promotion, TheTillsLineTakesThePromotionOnlyInItsWindow)
{
    // The server's date, as the inserts below use the server's getdate() and the test machine's
    // clock may differ.
    const QDateTime now = QmApplication->GetServerTime();
    const QDate today = now.date();
    // The dates here only fill the row; each case sets its own before a till opens. The same guid
    // ties the header to its goods line and warehouse row.
    ExecSQL(QStringLiteral("INSERT INTO PSPromotion (BillNo, NDate, Ckbh, ISOK, IsActive, FRange, NDateBegin, NDateEnd, IdenGuid) "
                           "VALUES ('CXTEST', getdate(), 'CK01', 1, 1, 0, getdate(), getdate(), '{7A1D0C55-0000-4000-8000-000000000001}')"));
    ExecSQL(QStringLiteral("INSERT INTO PSPromotionMx (BillGuid, Hpbh, HpUnitName, D_DJ, D_Promote, IsSpecial) "
                           "VALUES ('{7A1D0C55-0000-4000-8000-000000000001}', 'HP002', '瓶', 3.24, 2.5, 1)"));
    ExecSQL(QStringLiteral("INSERT INTO PSPromotionCk (BillGuid, Ckbh) VALUES ('{7A1D0C55-0000-4000-8000-000000000001}', 'CK01')"));
    struct Case {
        const char *what;
        int beginDays, endDays;  // from today
        const char *timeBegin, *timeEnd;
        bool todayOn;            // its weekday flag of today
        int range;
        bool active;
    };
    // Each inactive case breaks a single condition and leaves the others met, so a failure points
    // at the rule concerned.
    const Case cases[] = {
        {"today, all day", 0, 0, "00:00:00", "23:59:59", true, 0, true},
        {"within a week around today", -3, 3, "00:00:00", "23:59:59", true, 9, true},
        {"starts tomorrow", 1, 5, "00:00:00", "23:59:59", true, 0, false},
        {"ended yesterday", -5, -1, "00:00:00", "23:59:59", true, 0, false},
        {"its hours are an empty window", 0, 0, "00:00:00", "00:00:00", true, 0, false},
        {"not on today's weekday", -3, 3, "00:00:00", "23:59:59", false, 0, false},
        {"for the sales deliveries only", 0, 0, "00:00:00", "23:59:59", true, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString days;
        // Qt counts Monday as 1 and Sunday as 7. On a Wednesday with todayOn false, WeekDay3 is 0
        // and the other six are 1, so reading a neighbouring day's flag would fail the case.
        for (int d = 1; d <= 7; ++d)
            days += QStringLiteral(", WeekDay%1=%2").arg(d).arg(d == today.dayOfWeek() ? int(c.todayOn) : 1);
        // Both dates are stored at midnight. In the all-day case they are equal, and the promotion
        // must still hold, so the end date counts as a whole day.
        ExecSQL(QStringLiteral("UPDATE PSPromotion SET NDateBegin=:P1, NDateEnd=:P2, NTimeBegin=:P3, NTimeEnd=:P4, FRange=:P5")
                    + days + QStringLiteral(" WHERE BillNo='CXTEST'"),
                {db::Variant::fromDateTime(QDateTime(today.addDays(c.beginDays), QTime(0, 0))),
                 db::Variant::fromDateTime(QDateTime(today.addDays(c.endDays), QTime(0, 0))),
                 db::Variant::fromDateTime(QDateTime(QDate(1900, 1, 1), QTime::fromString(QLatin1String(c.timeBegin)))),
                 db::Variant::fromDateTime(QDateTime(QDate(1900, 1, 1), QTime::fromString(QLatin1String(c.timeEnd)))), c.range});
        // The fixture's member of the same name does not get in the way: before a :: the compiler
        // looks only for namespaces and types.
        const auto special = promotion::ActiveSpecial(QStringLiteral("CK01"), QStringLiteral("HP002"), QStringLiteral("瓶"),
                                                      promotion::Range::Till);
        EXPECT_EQ(special.has_value(), c.active);
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(enter(QStringLiteral("6923456000032")), QString());
        // 2.5 is exact in binary, so == is sound here. An inactive case only requires some other
        // price, which is printed if the check fails.
        EXPECT_EQ(till->SqlDetail->FieldByName(QStringLiteral("D_DJ")).asFloat() == 2.5, c.active)
            << till->SqlDetail->FieldByName(QStringLiteral("D_DJ")).asFloat();
        EXPECT_EQ(till->SqlDetail->FieldByName(QStringLiteral("IsSpecial")).asBoolean(), c.active);
        delete till;
        // The next case opens its own till; cleared so that the pointer does not outlive the
        // window.
        till = nullptr;
    }
    // Rows written by SQL are removed by SQL, so the promotion does not stay in the database for
    // other tests.
    ExecSQL(QStringLiteral("DELETE FROM PSPromotionMx WHERE BillGuid='{7A1D0C55-0000-4000-8000-000000000001}'"));
    ExecSQL(QStringLiteral("DELETE FROM PSPromotionCk WHERE BillGuid='{7A1D0C55-0000-4000-8000-000000000001}'"));
    ExecSQL(QStringLiteral("DELETE FROM PSPromotion WHERE BillNo='CXTEST'"));
}

// The promotion names its header, line and warehouse columns through
// handles: each finds its column in the data sets the window opens.
TEST_F(Promotion, EveryHandleFindsItsColumn)
{
    ASSERT_NE(openPromotion(), nullptr);
    ASSERT_TRUE(promotion->SQLCkbh->Active());
    // An empty list means no handle lacks its column; comparing lists shows the missing ones on
    // failure.
    EXPECT_EQ(fields::missing(promotion->Head.all()), QStringList());
    EXPECT_EQ(fields::missing(promotion->Lines.all()), QStringList());
    EXPECT_EQ(fields::missing(promotion->Shops.all()), QStringList());
}

}  // namespace
