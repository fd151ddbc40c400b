// Package goods in a purchase receipt on a real larksrv with the demo firm:
// the member lines a package brings, nested packages, the members following
// the package's quantity, cost rolled up, the content window's choice groups
// and the entry bar filling a package; saved and read back.

#include "BillWindowSupport.h"
#include "ModalScript.h"

#include "core/QmPubUtilsNum.h"
#include "documents/SelectHpModuleFr.h"
#include "platform/ui/Exceptions.h"

#include <QPushButton>

#include <cmath>

using namespace billtest;

namespace {

// The tests count bill lines from these recipes, one line for the package plus one for each member
// at each level. The kitchen set gives 1 + 4 = 5 lines, and the double box gives 1 + 2 + 3 = 6
// because the drinks box inside it brings its own three. A change to the demo recipes has to be
// followed in the expected lists below.
constexpr const char *kKitchenSet = "HP110";  // 厨房调味套装: HP032, HP033, HP034, HP037, one each
constexpr const char *kDoubleBox = "TC002";   // 节日双拼礼盒: the drinks box HP109 and HP123 × 2
constexpr const char *kDrinksBox = "HP109";   // 中秋饮料礼盒: HP001, HP005, HP010, six each
constexpr const char *kChoiceSet = "TC001";   // 自选饮料套餐: HP122 must, 01饮料 two of three, 02零食 one of two
constexpr const char *kWater = "6923456000018";  // HP001 瓶
constexpr const char *kTea = "6923456000032";    // HP002 瓶

// Opens a receipt for supplier G001 and reads its lines through the form's own detail dataset. The
// field and value helpers read the current row, while locate, membersOf and sumOfGoods move it, so
// a test must locate a line again after walking the lines and before reading from it.
class PackageBill : public BillWindow
{
protected:
    void SetUp() override
    {
        BillWindow::SetUp();
        open();
        typeInto("DBEditItembh", QStringLiteral("G001"));
    }

    TDataSetQm &lines() const { return *form->SqlDetail; }
    QString field(const char *name) const { return lines().FieldByName(QLatin1String(name)).asString(); }
    double value(const char *name) const { return lines().FieldByName(QLatin1String(name)).asFloat(); }

    // The line of an article, made current.
    QString locate(const char *hpbh) const
    {
        // A filter left on could hide the line from Locate. It is not switched back on, so the
        // helpers that run afterwards walk the unfiltered lines too.
        lines().setFiltered(false);
        EXPECT_TRUE(lines().Locate(QStringLiteral("Hpbh"), db::Variant(QString::fromLatin1(hpbh)))) << hpbh;
        return field("IdenGuid");
    }

    // "code quantity" of the lines under a package line (LastGuid), sorted.
    QStringList membersOf(const QString &parent) const
    {
        // Matches LastGuid, the direct parent, so for the double box it gives HP109 and HP123 but
        // not the drinks one level down. Sorting makes the result independent of line order. The
        // cursor ends behind the last line.
        QStringList out;
        TDataSetQm &D = lines();
        for (D.First(); !D.Eof(); D.Next())
            if (field("LastGuid") == parent)
                out << field("Hpbh") + u' ' + FloatToStr(value("S_SLUnit"));
        out.sort();
        return out;
    }

    // Sum of a column over the non-package lines of a root.
    double sumOfGoods(const QString &root, const char *name) const
    {
        // A nested package (HpCalcTypeBase 3) already carries the cost of its members, so adding
        // it would count them twice. In the double box HP123 and the three drinks are added and
        // HP109 is skipped. The top package drops out as well, because its own RootGuid is empty.
        double sum = 0;
        TDataSetQm &D = lines();
        for (D.First(); !D.Eof(); D.Next())
            if (field("RootGuid") == root && value("HpCalcTypeBase") != 3)
                sum += value(name);
        return sum;
    }

    void setQty(const char *hpbh, double qty)
    {
        // The article must already have a line, since the edit goes to whichever row is current
        // after locate. The members are expected to be rescaled by the time Post returns; the
        // tests read them straight afterwards.
        locate(hpbh);
        lines().Edit();
        lines().FieldByName(QStringLiteral("S_SLUnit")).setValue(qty);
        lines().Post();
    }
};

TEST_F(PackageBill, APackageBringsItsMembersWhichFollowItsQuantityAndSaveWithIt)
{
    BoxAnswers boxes(ui::IDYES);
    addLine(QString::fromLatin1(kKitchenSet), 1, 39.69);
    ASSERT_EQ(lines().RecordCount(), 5);
    // The package line's own key is what its members carry in RootGuid and LastGuid. It survives
    // the save, so the same value serves for the form's lines, the saved rows and the lines read
    // back.
    const QString root = locate(kKitchenSet);
    EXPECT_TRUE(field("RootGuid").isEmpty()) << "the package line is the root";
    EXPECT_EQ(membersOf(root), (QStringList{"HP032 1", "HP033 1", "HP034 1", "HP037 1"}));
    for (lines().First(); !lines().Eof(); lines().Next())
        if (field("IdenGuid") != root) {
            EXPECT_EQ(field("RootGuid"), root);
            // S_Module is the member's quantity per one package, and S_SLUnit is that times the
            // package's quantity. At 3 packages a member has 1 × 3 = 3 while S_Module stays 1, as
            // the saved rows show further down.
            EXPECT_DOUBLE_EQ(value("S_Module"), 1);
            EXPECT_GT(value("D_DJ"), 0) << "the member's price from the recipe";
        }

    // A root quantity of 3 triples the members; their cost rolls up into the root.
    setQty(kKitchenSet, 3);
    EXPECT_EQ(membersOf(root), (QStringList{"HP032 3", "HP033 3", "HP034 3", "HP037 3"}));
    const double cost = sumOfGoods(root, "J_JECost");
    EXPECT_GT(cost, 0);
    // sumOfGoods has walked to the end of the lines, so the package must be made current again
    // before its cost is read.
    locate(kKitchenSet);
    EXPECT_NEAR(value("J_JECost"), cost, 0.005);
    EXPECT_NEAR(value("D_COST_PRICE"), cost / value("S_SL"), 0.0001);
    // The header total counts the package line alone. Adding the members would give 3 + 4 × 3 =
    // 15.
    EXPECT_DOUBLE_EQ(form->SqlMaster->FieldByName(QStringLiteral("S_SLSUM")).asFloat(), 3)
        << "members are inside their package, not beside it";

    form->QmBtnSave->click();
    // The number stays NEW until a save succeeds, so this stops the test before it queries rows
    // that were never written. The message box texts tell why the save was turned down.
    ASSERT_NE(header("BillNo"), QStringLiteral("NEW")) << boxes.texts.join(u'|').toStdString();
    const db::Variant bill = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).value();
    TDataSetQm saved(nullptr, QStringLiteral("Saved"));
    OpenSQL(QStringLiteral("SELECT Hpbh, S_SLUnit, S_Module, RootGuid, LastGuid FROM JHMx WHERE BillGuid=:P1 ORDER BY Hpbh"),
            {bill}, &saved);
    ASSERT_EQ(saved.RecordCount(), 5);
    for (saved.First(); !saved.Eof(); saved.Next()) {
        const bool isRoot = saved.FieldByName(QStringLiteral("Hpbh")).asString() == QLatin1String(kKitchenSet);
        // The package line is saved without a RootGuid and with S_Module 0; both are what tell it
        // from its members in the table.
        EXPECT_EQ(saved.FieldByName(QStringLiteral("RootGuid")).asString(), isRoot ? QString() : root);
        EXPECT_DOUBLE_EQ(saved.FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 3);
        EXPECT_DOUBLE_EQ(saved.FieldByName(QStringLiteral("S_Module")).asFloat(), isRoot ? 0 : 1);
    }

    // Read back after the save, the package still scales its members and saves again.
    ASSERT_EQ(lines().RecordCount(), 5);
    setQty(kKitchenSet, 2);
    EXPECT_EQ(membersOf(root), (QStringList{"HP032 2", "HP033 2", "HP034 2", "HP037 2"}));
    form->QmBtnSave->click();
    EXPECT_FALSE(form->QmBillCheckChang());
    // Four members at 2 each make 8. The package's own 2 is not in the sum, because its row has no
    // RootGuid to match.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT sum(S_SLUnit) AS N FROM JHMx WHERE BillGuid=:P1 AND RootGuid=:P2"),
                          {bill, root}, QStringLiteral("N"))
                  .toDouble(),
              8.0);
}

TEST_F(PackageBill, APackageInsideAPackageHangsUnderTheTopRootAndRollsUpTwice)
{
    addLine(QString::fromLatin1(kDoubleBox), 1, 106.51);
    ASSERT_EQ(lines().RecordCount(), 6);
    const QString root = locate(kDoubleBox);
    // The cursor rests on the drinks box after this, so the next two checks read its line. It sits
    // directly under the top package, which is why both of its keys name the same line.
    const QString inner = locate(kDrinksBox);
    EXPECT_EQ(field("RootGuid"), root);
    EXPECT_EQ(field("LastGuid"), root);
    EXPECT_EQ(membersOf(root), (QStringList{"HP109 1", "HP123 2"}));
    EXPECT_EQ(membersOf(inner), (QStringList{"HP001 6", "HP005 6", "HP010 6"}));
    for (lines().First(); !lines().Eof(); lines().Next())
        if (field("IdenGuid") != root)
            EXPECT_EQ(field("RootGuid"), root) << field("Hpbh").toStdString() << " carries the top root";

    // The new quantity passes through two levels: the drinks box becomes 1 × 2 = 2, and each drink
    // in it 6 × 2 = 12. HP123 hangs directly under the top and becomes 2 × 2 = 4.
    setQty(kDoubleBox, 2);
    EXPECT_EQ(membersOf(inner), (QStringList{"HP001 12", "HP005 12", "HP010 12"}));
    EXPECT_EQ(membersOf(root), (QStringList{"HP109 2", "HP123 4"}));
    // The inner package costs what its own members cost; the top what all goods cost.
    double innerCost = 0;
    for (lines().First(); !lines().Eof(); lines().Next())
        if (field("LastGuid") == inner)
            innerCost += value("J_JECost");
    locate(kDrinksBox);
    EXPECT_GT(innerCost, 0);
    EXPECT_NEAR(value("J_JECost"), innerCost, 0.005);
    // The inner package is left out of this sum and its drinks are counted instead, so the top's
    // cost is compared with goods only and not with a subtotal on top of them.
    const double all = sumOfGoods(root, "J_JECost");
    locate(kDoubleBox);
    EXPECT_NEAR(value("J_JECost"), all, 0.005);

    // Generating the members again for the same parent adds nothing.
    const QString packageGuid =
        GetSQLValue(QStringLiteral("SELECT IdenGuid FROM Hpdan WHERE Hpbh=:P1"), {QString::fromLatin1(kDoubleBox)},
                    QStringLiteral("IdenGuid"))
            .toString();
    // The two keys are of different kinds: root names the line on this bill, packageGuid the
    // package's record in Hpdan. The count must stay at the 6 lines the package brought when it
    // was added.
    form->QmBillHpModuleInit(nullptr, root, QString(), packageGuid);
    EXPECT_EQ(lines().RecordCount(), 6);
}

TEST_F(PackageBill, ContentWindowBalancesItsGroupsAndRefusesWhatDoesNotAddUp)
{
    QStringList refusals;
    QString shownGroup;
    // Keeps the message of a step that throws and lets the script go on. A step that does not
    // throw adds nothing, so the comparison with the four expected messages also catches a refusal
    // that failed to come.
    auto refused = [&refusals](const std::function<void()> &step) {
        try {
            step();
        } catch (const ui::Exception &e) {
            refusals << e.message();
        }
    };
    // Besides returning the quantity, this makes the article's row current, and the window's
    // buttons and entry field work on the current row. That is why it is often called below with
    // its result dropped.
    auto qty = [](TSelectHpModule *w, const char *hpbh) {
        TDataSetQm *m = w->Module();
        EXPECT_TRUE(m->Locate(QStringLiteral("Hpbh"), db::Variant(QString::fromLatin1(hpbh))));
        return m->FieldByName(QStringLiteral("S_Module")).asFloat();
    };
    std::vector<double> afterTwo;
    // Must be set up before addLine, which opens the window and returns only once it is closed
    // again. Steps expected to be refused call the handler directly, so that the exception reaches
    // the catch in refused instead of passing through Qt's signal delivery.
    ModalScript script({{QStringLiteral("TSelectHpModule"), [&](QWidget *w) {
                             auto *dlg = static_cast<TSelectHpModule *>(w);
                             // The mandatory row may not be left out.
                             qty(dlg, "HP122");
                             dlg->QmBtnDecClick(nullptr);
                             refused([&] { dlg->QmBtnOkClick(nullptr); });
                             qty(dlg, "HP122");
                             dlg->QmBtnAddClick(nullptr);
                             // Two of a group of two: the others give way.
                             qty(dlg, "HP003");
                             shownGroup = dlg->CurrentModuGroup;
                             dlg->EditBar->setText(QStringLiteral("2"));
                             QChar enter(u'\r');
                             dlg->EditBarKeyPress(enter);
                             // Giving HP003 the group's whole quantity of 2 sets HP012 and HP005
                             // to 0. Reading the three leaves the cursor on HP005, so HP003 has to
                             // be selected again before the next step.
                             afterTwo = {qty(dlg, "HP003"), qty(dlg, "HP012"), qty(dlg, "HP005")};
                             qty(dlg, "HP003");
                             refused([&] { dlg->QmBtnAddClick(nullptr); });
                             dlg->EditBar->setText(QStringLiteral("3"));
                             // The key is set afresh so that the second Enter does not depend on
                             // what the first call left in the variable.
                             enter = u'\r';
                             refused([&] { dlg->EditBarKeyPress(enter); });
                             // A group left short is refused at OK.
                             qty(dlg, "HP017");
                             // With HP017 taken down, its group holds 0 of the required 1 and OK
                             // refuses. Adding HP018 fills the group again, and the last OK closes
                             // the window.
                             dlg->QmBtnDecClick(nullptr);
                             refused([&] { dlg->QmBtnOkClick(nullptr); });
                             qty(dlg, "HP018");
                             dlg->QmBtnAddClick(nullptr);
                             dlg->QmBtnOk->click();
                         }}});
    addLine(QString::fromLatin1(kChoiceSet), 1, 23.22);
    EXPECT_EQ(script.done(), 1u);
    EXPECT_EQ(refusals, (QStringList{QStringLiteral("必点项目数量不能为零！"), QStringLiteral("数量不能大于分组数量2!"),
                                     QStringLiteral("数量不能大于分组数量2!"),
                                     QStringLiteral("02零食 已点数量不等于分组数量 1 !")}));
    EXPECT_EQ(shownGroup, QStringLiteral("01饮料"));
    EXPECT_EQ(afterTwo, (std::vector<double>{2, 0, 0}));
    // Rows left at 0 bring no member line.
    const QString root = locate(kChoiceSet);
    EXPECT_EQ(membersOf(root), (QStringList{"HP003 2", "HP018 1", "HP122 1"}));
}

TEST_F(PackageBill, ACancelledContentWindowAddsNoLine)
{
    ModalScript script({{QStringLiteral("TSelectHpModule"), [](QWidget *w) {
                             w->findChild<QPushButton *>(QStringLiteral("QmBtnCancel"))->click();
                         }}});
    TDataSetQm &D = lines();
    // The line is appended by hand, without addLine, because leaving the window may end the
    // assignment with EAbort. A line still being inserted after that is cancelled, so the count
    // shows whether one was really posted.
    D.Append();
    try {
        D.FieldByName(QStringLiteral("Hpbh")).setText(QString::fromLatin1(kChoiceSet));
    } catch (const ui::EAbort &) {
    }
    EXPECT_EQ(script.done(), 1u);
    if (D.State() != db::DataSetState::Browse)
        D.Cancel();
    EXPECT_EQ(D.RecordCount(), 0);
}

TEST_F(PackageBill, TheEntryBarFillsAPackageUntil51EndsIt)
{
    addLine(QString::fromLatin1(kKitchenSet), 1, 39.69);
    const QString root = locate(kKitchenSet);
    const double before = value("J_JECost");
    // 51 is entered while the package line is current, and the next scan then goes into that
    // package. An empty result from enter means the entry was accepted; otherwise it is the
    // message.
    EXPECT_EQ(enter(QStringLiteral("51")), QString());
    EXPECT_EQ(enter(QString::fromLatin1(kWater)), QString());
    EXPECT_EQ(membersOf(root), (QStringList{"HP001 1", "HP032 1", "HP033 1", "HP034 1", "HP037 1"}));
    // A second scan of a member is refused and does not raise its quantity, unlike the first scan,
    // which added HP001 with 1.
    EXPECT_EQ(enter(QString::fromLatin1(kWater)), QStringLiteral("组合套餐中已经存在 HP001！"));
    // The scanned member's cost joins its package.
    const double goods = sumOfGoods(root, "J_JECost");
    locate(kKitchenSet);
    EXPECT_NEAR(value("J_JECost"), goods, 0.005);
    EXPECT_GT(value("J_JECost"), before);
    EXPECT_EQ(enter(QStringLiteral("51")), QString());
    EXPECT_EQ(enter(QString::fromLatin1(kTea)), QString());
    lines().Last();
    EXPECT_EQ(field("Hpbh"), QStringLiteral("HP002"));
    EXPECT_TRUE(field("RootGuid").isEmpty()) << "after 51 a scan is a line of its own";
}

}  // namespace
