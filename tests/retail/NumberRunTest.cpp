// Numbered runs of member cards and coupons: the padding and the six skip
// rules as a table, then runs against the server: existing numbers passed
// over, the stop question, the check code of every coupon.
#include "retail/RetailSuite.h"

#include "core/QmEncryUtils.h"
#include "masterdata/Item_KhdanFr.h"
#include "retail/Item_KhVIPGenFr.h"
#include "retail/NumberRun.h"
#include "retail/QmCouponFr.h"
#include "retail/QmCouponGenFr.h"
#include "support/WhenShown.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>

#include <QRegularExpression>
#include <QScopeGuard>

using namespace retailtest;

namespace {

// The same numbers are judged under three rule sets: the defaults, all six rules on, and all six
// off. Since `all` only adds End7, Twin7 and Any4, and `none` only clears End4, Twin4 and Pair47,
// the test also pins down which three are on by default.
TEST(NumberRun, PaddingAndTheSixSkipRules)
{
    // The width counts the digits alone, not the prefix: 7 at width 3 becomes VIP007. A number
    // longer than the width is kept whole, as 12345 at width 3 shows.
    EXPECT_EQ(RunNumber(QString(), 104, 5), QStringLiteral("00104"));
    EXPECT_EQ(RunNumber(QStringLiteral("VIP"), 7, 3), QStringLiteral("VIP007"));
    EXPECT_EQ(RunNumber(QStringLiteral("A"), 12345, 3), QStringLiteral("A12345"));
    const TSkipRules defaults;
    TSkipRules all;
    all.End7 = all.Twin7 = all.Any4 = true;
    TSkipRules none;
    none.End4 = none.Twin4 = none.Pair47 = false;
    struct Case
    {
        const char *number;
        bool byDefault, byAll, byNone;
    };
    // 00140 falls to Any4 alone, and 00107 to End7. 00170 passes every set, because its 7 is
    // neither last nor doubled nor preceded by a 4. In 4A0100 the only 4 is in the prefix and
    // still counts, so the rules look at the whole number and not just its digits part.
    const Case cases[] = {
        {"00100", false, false, false}, {"00104", true, true, false}, {"00144", true, true, false},
        {"00147", true, true, false},   {"00140", false, true, false}, {"00177", false, true, false},
        {"00170", false, false, false}, {"00107", false, true, false}, {"4A0100", false, true, false},
        {"P4" "410", true, true, false},  // a prefix ending in 4 before a number starting with 4
    };
    for (const Case &c : cases) {
        const QString n = QLatin1String(c.number);
        EXPECT_EQ(RunSkips(n, defaults), c.byDefault) << c.number;
        EXPECT_EQ(RunSkips(n, all), c.byAll) << c.number;
        EXPECT_EQ(RunSkips(n, none), c.byNone) << c.number;
    }
}

// The tests work on a database that already holds cards and coupons. Each run is marked by its own
// prefix (G, LB, S, N) or by its coupon amount, and the queries select by that mark, so a new test
// needs a mark of its own.
class Runs : public RetailSuite
{
protected:
    static int count(const QString &sql) { return int(value(sql)); }
};

TEST_F(Runs, ACardRunKeepsItsZerosSkipsByTheRulesAndPassesOverExistingCards)
{
    TCardRun run;
    // The length of First sets the padding, so the cards are G00100, G00101 and so on.
    run.First = QStringLiteral("00100");
    run.Last = QStringLiteral("00199");
    run.Prefix = QStringLiteral("G");
    run.Begin = db::dateTimeToDays(QDateTime(QDate(2026, 1, 1), QTime()));
    run.End = db::dateTimeToDays(QDateTime(QDate(2046, 1, 1), QTime()));
    run.CardType = QStringLiteral("银卡");
    run.Opening = 50;
    run.Password = QStringLiteral("12345");
    // The existing record is of type 5, not a card of type 8, yet it takes the number all the
    // same.
    ExecSQL(QStringLiteral("INSERT INTO Khdan (ItemBh, ItemType, Itemmc) VALUES ('G00101', 5, '客户')"));
    TDataSetQm cards(nullptr, QStringLiteral("SQLCards"));
    const QString rows = QStringLiteral("SELECT ItemBh, ItemType, VIPBegin, VIPEnd, VIPType, J_VIPQC, J_VIPJE, VIPKeys, "
                                        "PriceTypeJH, PriceTrace FROM Khdan");
    // The query has no filter on ItemType, so G00101 is among the rows. The run passes over
    // numbers it finds in this dataset; one left out of it is only met at the insert, as a later
    // test shows.
    cards.SQLGet(rows);
    int asked = 0;
    // The callback gets the number reached and how many are left, and returns whether to go on.
    // The first question comes at first + 10, here 110 with 199 - 110 = 89 left.
    const int written = GenerateMemberCards(cards, run, [&](qint64 n, qint64 left) {
        ++asked;
        EXPECT_EQ(n, asked == 1 ? 110 : 199);
        EXPECT_EQ(left, 199 - n);
        return true;
    });
    // 100 numbers; 10 end in 4 (144 among them), 147 holds the pair; G00101 exists.
    EXPECT_EQ(written, 100 - 10 - 1 - 1);
    EXPECT_EQ(asked, 1);  // first + 100 is past the last number
    // ItemType=8 keeps the older G00101 out of the count. The opening value of 50 must appear in
    // both J_VIPQC and J_VIPJE.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Khdan WHERE ItemBh LIKE 'G00%' AND ItemType=8 AND VIPType='银卡' "
                                   "AND J_VIPQC=50 AND J_VIPJE=50 AND PriceTypeJH=21 AND PriceTrace=200")),
              written);
    // One number for each default rule: 104 ends in 4, 144 has the double 4, and 147 has the pair
    // 47.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Khdan WHERE ItemBh IN ('G00104','G00144','G00147')")), 0);
    // The card stores the hash of the password, not the text typed for the run.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT VIPKeys FROM Khdan WHERE ItemBh='G00100'")).toString(),
              PasswordHash(QStringLiteral("12345")));
    // The count stays 0 for a null VIPOut as well as for a date at the very start of 1900, so
    // either form of an unset date passes.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Khdan WHERE ItemBh='G00100' AND VIPOut > '1900-01-02'")), 0);
    // Again over an overlapping range: only the new numbers.
    run.Last = QStringLiteral("00205");
    // Read again so that the dataset holds the cards of the first run before the second one looks
    // for taken numbers.
    cards.SQLGet(rows);
    EXPECT_EQ(GenerateMemberCards(cards, run, [](qint64, qint64) { return true; }), 5);  // 200..205 less 204
}

// "批量会员" of the member list (the customer list as "会员资料") opens the
// generator over the card types in use; the run it makes is in the list
// when the dialog closes.
TEST_F(Runs, TheCustomerListOpensTheGeneratorAndShowsItsRun)
{
    // A stopped type is needed to show that the generator leaves it out of its choices.
    ExecSQL(QStringLiteral("UPDATE KhVipCardType SET StopUse=1 WHERE Itembh='银卡'"));
    // The guard also runs when an ASSERT returns early, so the type is not left stopped for other
    // tests.
    const auto again = qScopeGuard([] { ExecSQL(QStringLiteral("UPDATE KhVipCardType SET StopUse=0 WHERE Itembh='银卡'")); });
    // Must be set before the form is created: the same class serves as customer list and member
    // list, and this name selects which.
    PendingFormName = QStringLiteral("KhVIPInfo");
    std::unique_ptr<TItem_Khdan> list(CreateForm(new TItem_Khdan));
    list->show();
    ASSERT_NE(list->QmBtnBat, nullptr);
    QStringList types;
    bool shown = false;
    // Registered before the button is pressed, because the press returns only after the dialog has
    // closed. The second function holds the first one back until the card types are loaded.
    larktest::whenShown<TItem_KhVIPGen>(
        [&](TItem_KhVIPGen &g) {
            shown = true;
            for (int i = 0; i < g.DBComboBoxCardType->count(); ++i)
                types << g.DBComboBoxCardType->itemText(i);
            // Prefix, first and last number: LB01 to LB03. None holds a 4 or a 7, so no skip rule
            // can change the count.
            g.DBEditID0->setText(QStringLiteral("LB"));
            g.DBEditID1->setText(QStringLiteral("01"));
            g.DBEditID2->setText(QStringLiteral("03"));
            press(&g, "QmBtnOk");
        },
        [](TItem_KhVIPGen &g) { return g.DBComboBoxCardType->count() > 0; });
    // The message has its values filled in at %s, so it is recognised by up to six characters of
    // the fixed text after the last placeholder.
    Boxes boxes({GetLangText(QStringLiteral("Item_KhVipCardsGen3")).split(QStringLiteral("%s")).last().left(6)});
    press(list.get(), "QmBtnBat");
    // If the dialog never came up, `types` would be empty and the check that 银卡 is absent would
    // pass for nothing.
    ASSERT_TRUE(shown);
    EXPECT_TRUE(types.contains(QStringLiteral("普通卡"))) << types.join(u',').toStdString();
    EXPECT_FALSE(types.contains(QStringLiteral("银卡")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Khdan WHERE ItemBh IN ('LB01','LB02','LB03') AND ItemType=8")), 3);
    // Nothing here reloads the list, so finding LB02 shows that it refreshed itself after the run.
    EXPECT_TRUE(list->SqlItem->Locate(QStringLiteral("ItemBh"), db::Variant(QStringLiteral("LB02"))));
}

TEST_F(Runs, ARunThatIsRefusedOrStoppedAddsWhatItShould)
{
    TDataSetQm cards(nullptr, QStringLiteral("SQLCards"));
    cards.SQLGet(QStringLiteral("SELECT ItemBh, ItemType, VIPBegin, VIPEnd, VIPType, J_VIPQC, J_VIPJE, VIPKeys, PriceTypeJH, "
                                "PriceTrace FROM Khdan"));
    TCardRun run;
    run.Begin = 46000;
    run.End = 47000;
    run.CardType = QStringLiteral("普通卡");
    struct Refusal
    {
        const char *first, *last, *key;
    };
    // 99 to 100 is refused because the two ends differ in length, and 12a because it is no number,
    // both with the same message; 200 to 100 runs backwards and has its own.
    const Refusal refusals[] = {{"99", "100", "Item_KhVipCardsGen2"}, {"12a", "123", "Item_KhVipCardsGen2"},
                                {"200", "100", "Item_KhVipCardsGen1"}};
    for (const Refusal &r : refusals) {
        run.First = QLatin1String(r.first);
        run.Last = QLatin1String(r.last);
        try {
            GenerateMemberCards(cards, run, {});
            // ADD_FAILURE does not leave the test, so the remaining refusals are still tried.
            ADD_FAILURE() << r.first;
        } catch (const std::exception &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()).trimmed(), GetLangText(QLatin1String(r.key)).trimmed());
        }
    }
    // Stopped after first + 10: the cards up to there are written.
    run.First = QStringLiteral("500");
    run.Last = QStringLiteral("599");
    run.Prefix = QStringLiteral("S");
    // All six rules are off, so the number of cards written depends only on where the run stops.
    run.Rules = TSkipRules{false, false, false, false, false, false};
    // The question comes after the card for first + 10 is counted: 500 to 510 makes 11 cards.
    EXPECT_EQ(GenerateMemberCards(cards, run, [](qint64, qint64) { return false; }), 11);
    // A run that meets a number the server refuses adds no card at all.
    ExecSQL(QStringLiteral("INSERT INTO Khdan (ItemBh, ItemType) VALUES ('S700', 5)"));
    run.First = QStringLiteral("695");
    run.Last = QStringLiteral("705");
    // S700 is kept out of the dataset on purpose. The run cannot pass over what it does not see,
    // so it tries to add the number and the server refuses it.
    cards.SQLGet(QStringLiteral("SELECT ItemBh, ItemType, VIPBegin, VIPEnd, VIPType, J_VIPQC, J_VIPJE, VIPKeys, PriceTypeJH, "
                                "PriceTrace FROM Khdan WHERE ItemBh <> 'S700'"));
    EXPECT_ANY_THROW(GenerateMemberCards(cards, run, {}));
    // The one row is S700 itself; S695 to S699, which come before it in the run, must not have
    // stayed behind.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Khdan WHERE ItemBh BETWEEN 'S695' AND 'S705'")), 1);
}

TEST_F(Runs, CouponsCountTakenNumbersAndCarryTheirCheckCode)
{
    TCouponRun run;
    run.First = QStringLiteral("100");
    // A coupon run is given by its length rather than by a last number, so where it ends depends
    // on how many numbers the rules skip.
    run.Count = 20;
    run.Amount = 5;
    run.CouponType = 0;
    run.Begin = 46000;
    run.End = 47000;
    run.Hpbh = QStringLiteral("HP001");  // a general coupon keeps no goods
    run.Time = QmServerTime();
    TDataSetQm coupons(nullptr, QStringLiteral("SQLWork"));
    coupons.SQLGet(QStringLiteral("SELECT * FROM QmCoupon"));
    int asked = 0;
    // The question comes after ten coupons with ten left. After the twentieth nothing is left to
    // ask about, so there is no second one.
    EXPECT_EQ(GenerateCoupons(coupons, run, [&](qint64 done, qint64 left) {
                  ++asked;
                  EXPECT_EQ(done, 10);
                  EXPECT_EQ(left, 10);
                  return true;
              }),
              20);
    EXPECT_EQ(asked, 1);
    TDataSetQm made(nullptr, QStringLiteral("made"));
    // The amount of 5 singles out this run. Sorting by CouponNo as text agrees with the numeric
    // order because all the numbers have three digits.
    made.SQLGet(QStringLiteral("SELECT CouponNo, CouponCode, IdenGuid, Hpbh, StopUse FROM QmCoupon WHERE CouponAmt=5 ORDER BY CouponNo"));
    QStringList numbers;
    for (made.First(); !made.Eof(); made.Next()) {
        const QString no = made.FieldByName(QStringLiteral("CouponNo")).asString();
        numbers << no;
        const QString code = made.FieldByName(QStringLiteral("CouponCode")).asString();
        // The code is the number followed by a check code over number and IdenGuid, so it can be
        // worked out again from the saved row alone; the guid stored must be the one the code was
        // made with.
        EXPECT_EQ(code, no + CheckCode8(no + made.FieldByName(QStringLiteral("IdenGuid")).asString()));
        EXPECT_TRUE(made.FieldByName(QStringLiteral("Hpbh")).asString().isEmpty());
        EXPECT_EQ(made.FieldByName(QStringLiteral("StopUse")).asInteger(), 5);
    }
    QStringList expected;
    // 104 and 114 end in 4 and are skipped without counting, so twenty coupons reach to 121. 107
    // and 117 stay, since End7 is off by default.
    for (int n : {100, 101, 102, 103, 105, 106, 107, 108, 109, 110, 111, 112, 113, 115, 116, 117, 118, 119, 120, 121})
        expected << QString::number(n);
    EXPECT_EQ(numbers, expected);
    // The same range again writes nothing but still counts the numbers.
    coupons.SQLGet(QStringLiteral("SELECT * FROM QmCoupon"));
    // A run that looked for twenty free numbers instead would go on from 122 and return 20.
    EXPECT_EQ(GenerateCoupons(coupons, run, [](qint64, qint64) { return true; }), 0);
    // Refusals.
    run.First = QStringLiteral("x1");
    EXPECT_ANY_THROW(GenerateCoupons(coupons, run, {}));
    run.First = QStringLiteral("1");
    // First is a valid number again, so the missing goods are what is left to refuse: type 1 needs
    // them, while type 0 above dropped them.
    run.CouponType = 1;
    run.Hpbh.clear();
    EXPECT_ANY_THROW(GenerateCoupons(coupons, run, {}));
}

// "批量生成" of the coupon list, typed as the clerk does: after the run the
// list shows that run's coupons alone, so a print after it takes only them.
TEST_F(Runs, AfterACouponRunTheListShowsThatRunAlone)
{
    // Every coupon so far was made long before this run.
    ExecSQL(QStringLiteral("UPDATE QmCoupon SET TimeInsert='2026-01-01 08:00:00'"));
    PendingFormName = QStringLiteral("QmCoupon");
    std::unique_ptr<TQmCoupon> list(CreateForm(new TQmCoupon));
    list->show();
    ASSERT_TRUE(list->SqlItem->Active());
    // With no older coupons in the list beforehand, showing the new run alone would prove nothing.
    ASSERT_GE(list->SqlItem->RecordCount(), 2);  // the demo's coupons at least
    Boxes boxes({GetLangText(QStringLiteral("QmCouponGen02")).split(QStringLiteral("%s")).last().left(6)});
    bool shown = false;
    larktest::whenShown<TQmCouponGen>([&](TQmCouponGen &g) {
        shown = true;
        // Focus and key events need an active window; without one QApplication::focusWidget()
        // below would be null.
        g.activateWindow();
        QApplication::setActiveWindow(&g);
        const std::pair<QWidget *, const char *> typed[] = {
            {g.DBEditPrefix, "N"}, {g.DBEditFirst, "01"}, {g.DBEditCount, "3"}, {g.DBEditAmount, "8"}};
        for (const auto &[edit, text] : typed) {
            // The focus moves from field to field as it does for a clerk, so whatever an edit does
            // on being left happens too. Moving on to the date does this for the amount.
            edit->setFocus();
            QTest::keyClicks(edit, QLatin1String(text));
        }
        g.DBDATETimeEditEnd->setFocus();
        QTest::keyClick(g.DBDATETimeEditEnd, Qt::Key_Up);  // a year later
        // Alt+G is what starts the run; the test clicks no button in this dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::AltModifier);
        (void)QTest::qWaitFor([&] { return boxes.texts.size() >= 2; }, 30000);
        // Closing the dialog lets the press on QmBtnGen return. It is reached even when the wait
        // runs out, so missing boxes show up as a failed count below and not as a hang.
        g.close();
    });
    press(list.get(), "QmBtnGen");
    ASSERT_TRUE(shown);
    ASSERT_EQ(boxes.texts.size(), 2) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QmCoupon WHERE CouponNo IN ('N01','N02','N03') AND CouponAmt=8")), 3);
    QStringList listed;
    for (list->SqlItem->First(); !list->SqlItem->Eof(); list->SqlItem->Next())
        listed << list->SqlItem->FieldByName(QStringLiteral("CouponNo")).asString();
    // Sorted here because the order of the list is not under test. Comparing the whole list,
    // rather than looking for three numbers in it, is what shows that no older coupon remains.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("N01"), QStringLiteral("N02"), QStringLiteral("N03")}));
}

}  // namespace
