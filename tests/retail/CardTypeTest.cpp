// The card type dialog: the points rules are typed only while the type keeps
// points, and a type that keeps points is never stored with a zero step.
#include "retail/RetailSuite.h"

#include "components/edits/DBEditQm.h"
#include "retail/Item_KhVipCardTypeEditFr.h"
#include "retail/MemberCardRules.h"

#include <memory>

using namespace retailtest;

namespace {

// Works the card type dialog and the card type rules against the table KhVipCardType. One test
// fills the dialog's dataset, presses OK and reads the stored row back; the other sets a stop flag
// and asks the rules again.
class CardTypes : public RetailSuite
{
};

TEST_F(CardTypes, PointsRulesFollowTheBoxAndAnEmptyStepIsStoredAsOne)
{
    std::unique_ptr<TItem_KhVipCardTypeEdit> d(CreateForm(new TItem_KhVipCardTypeEdit));
    // The condition 1=2 matches no row, so the dataset opens with its columns but empty, and
    // Append starts a new type.
    d->SQLEdit->SQLGet(QStringLiteral("Select * From KhVipCardType Where 1=2"));
    d->SQLEdit->Append();
    d->SQLEdit->FieldByName(QStringLiteral("Itembh")).setValue(db::Variant(QStringLiteral("测试卡")));
    d->SQLEdit->FieldByName(QStringLiteral("IsUseJf")).setValue(db::Variant(false));
    d->show();
    EXPECT_TRUE(d->DBEditJfJeWhen->isReadOnly());
    d->DBCheckBoxIsUseJf->click();
    EXPECT_TRUE(d->DBCheckBoxIsUseJf->isChecked());
    EXPECT_FALSE(d->DBEditJfJeWhen->isReadOnly());
    // An empty Variant clears the step; after OK the row must hold 1.
    d->SQLEdit->FieldByName(QStringLiteral("JfJeWhen")).setValue(db::Variant());
    Boxes boxes;
    press(d.get(), "QmBtnOk");
    EXPECT_EQ(value(QStringLiteral("SELECT JfJeWhen FROM KhVipCardType WHERE Itembh='测试卡' AND IsUseJf=1")), 1);
}

TEST_F(CardTypes, AStoppedTypeIsNoChoice)
{
    EXPECT_TRUE(MemberCardTypes().contains(QStringLiteral("银卡")));
    ExecSQL(QStringLiteral("UPDATE KhVipCardType SET StopUse=1 WHERE Itembh='银卡'"));
    EXPECT_FALSE(MemberCardTypes().contains(QStringLiteral("银卡")));
    EXPECT_EQ(DefaultMemberCardType(), QStringLiteral("普通卡"));
    // Lifts the stop, so later tests on this database still find 银卡.
    ExecSQL(QStringLiteral("UPDATE KhVipCardType SET StopUse=0 WHERE Itembh='银卡'"));
}

}  // namespace
