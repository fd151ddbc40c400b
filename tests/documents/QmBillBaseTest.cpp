// The bill base form without a server: set-up, the flags of the columns, the
// defaults of a new header and a new line, and the handlers routed through
// the virtual seams that derived bills override.

#include "BillTestSupport.h"

#include "core/QmApplicationFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/SysDataSets.h"
#include "support/SessionValues.h"

#include <gtest/gtest.h>

using namespace billtest;

namespace {

// Each test gets a fresh TCountingBill, built offline in SetUp on a renewed session, and opens the
// datasets itself through openBill, because some tests need other columns or other settings first.
// TCountingBill counts the field changes that reach the derived handler in its changes map. The
// application object is copied before the test and assigned back after it, so a test may alter
// settings freely.
class BillBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureApp();
        if (!QmApplication)
            QmApplication = new TQmApplication;
        // Copied before the session is renewed, so that the assignment in TearDown brings back the
        // session that was current before the test.
        saved = *QmApplication;
        // No server: the clock is the machine's.
        wasOnline = std::exchange(MyLocale.isOnline, false);
        QmApplication->RenewSession();
        form = CreateForm(new TCountingBill);
    }
    void TearDown() override
    {
        // The form is deleted while the test's own application state is still in place; the saved
        // state comes back only afterwards.
        delete form;
        *QmApplication = saved;
        // Written after the application object is put back, so that the assignment cannot
        // overwrite the flag again.
        larktest::ChangeLocale([&](TMyLocale &l) { l.isOnline = wasOnline; });
    }

    void openBill(const QList<db::FieldDef> &header = headerFields(), const QList<db::FieldDef> &lines = lineFields())
    {
        // Without a server the lines are not fetched again as the header moves.
        form->SqlMaster->QmAutoRefreshChild = false;
        // The definitions must be set before CreateDataSet, which builds the empty dataset from
        // them. The header is opened before the lines that depend on it.
        form->SqlMaster->FieldDefs = header;
        form->SqlMaster->CreateDataSet();
        form->SqlDetail->FieldDefs = lines;
        form->SqlDetail->CreateDataSet();
    }

    TQmApplication saved;
    bool wasOnline = true;
    TCountingBill *form = nullptr;
};

TEST_F(BillBase, SetUpKeepsFieldsAndSortsLinesByEntryLast)
{
    EXPECT_TRUE(form->SqlMaster->inKeepField.contains(QStringLiteral("TaxType;TaxRate;TEL;SJ;Address;Fax;Lxr;j_jehssum")));
    EXPECT_TRUE(form->SqlDetail->inKeepField.startsWith(QStringLiteral("CkType;HpUnit;HpLossRate;IsScpc;TaxRate")));
    EXPECT_EQ(form->SqlDetail->Sort(), QStringLiteral("IdenCol"));
    EXPECT_TRUE(form->BillEvent->QmAllowDelMx);
    EXPECT_FALSE(form->BillEvent->QmCalcInvenCur);
    EXPECT_EQ(form->BillEvent->objectName(), QStringLiteral("BillEvent"));
}

TEST_F(BillBase, FlagsFollowTheColumns)
{
    // The form from SetUp was built before this setting changed, so it is deleted and another one
    // is created under the new value.
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PiBillAreaType = 12; });
    delete form;
    form = CreateForm(new TCountingBill);
    // S_SLEx, ZK and R_SLVolume are singled out here, and FCalcUnitEx, FCalcZk and FCalcVolume are
    // expected off below, while area, amount and gift stay on.
    openBill(headerFields(), lineFields({QStringLiteral("S_SLEx"), QStringLiteral("ZK"), QStringLiteral("R_SLVolume")}));
    const BillFeatures &F = form->Features();
    EXPECT_TRUE(F.FCalcTax);
    EXPECT_FALSE(F.FCalcIsOk);
    EXPECT_TRUE(F.FCalcRoot);
    EXPECT_FALSE(F.FCalcUnitEx);
    EXPECT_FALSE(F.FCalcZk);
    EXPECT_TRUE(F.FCalcAmt);
    EXPECT_TRUE(F.FCheckQty);
    EXPECT_TRUE(F.FCalcArea);
    EXPECT_FALSE(F.FCalcVolume);
    EXPECT_TRUE(F.FCalcGift);
    // The comparison is exact, so the order of the keys and the trailing comma both count.
    EXPECT_EQ(form->SqlMaster->inKeyFields, QStringLiteral("BillNo,IdenGuid,"));
    // The clone adds up the lines the header totals.
    EXPECT_TRUE(form->SclDetail->Active());
    EXPECT_TRUE(form->SclDetail->FindAggregate(QStringLiteral("J_JEHS")));
}

struct TaxDefault
{
    // The setting as text; an empty string converts to 0 and so stands for a header with tax type
    // 0.
    const char *type;
    double expectedRate;
};

TEST_F(BillBase, NewHeaderTakesTheDefaultRateOnlyForTaxedTypes)
{
    for (const TaxDefault c : {TaxDefault{"", 0}, TaxDefault{"1", 0}, TaxDefault{"2", 13}, TaxDefault{"3", 13}}) {
        larktest::ChangeSettings([&](TQmAppSettings &a) {
            a.QmDeTaxRateType = QLatin1String(c.type);
            a.QmDeTaxRate = 13;
            a.QmDeCkbh = QStringLiteral("01");
        });
        // The datasets are closed and rebuilt in every round, so each new header is appended under
        // the settings of its own row.
        form->SqlMaster->Close();
        openBill();
        form->SqlMaster->Append();
        EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
        EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("TaxType")).asInteger(), QString::fromLatin1(c.type).toInt());
        // With the default rate at 13, the types 2 and 3 give a header rate of 13, while an empty
        // type and type 1 leave it at 0.
        EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("TaxRate")).asFloat(), c.expectedRate) << c.type;
        // Drops the unposted header, so the next round does not close a dataset with an insert
        // pending.
        form->SqlMaster->Cancel();
    }
}

TEST_F(BillBase, NewLineTakesHeaderValuesWithoutRecalculating)
{
    openBill();
    form->SqlMaster->Append();
    form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).setValue(QStringLiteral("{B1}"));
    form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).setValue(QStringLiteral("K1"));
    form->SqlMaster->FieldByName(QStringLiteral("TaxRate")).setValue(13.0);
    // The header must be filled before this Append, because the new line takes its values from the
    // header at that moment.
    form->SqlDetail->Append();
    EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("BillGuid")).asString(), QStringLiteral("{B1}"));
    EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("ItemBh")).asString(), QStringLiteral("K1"));
    EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("TaxRate")).asFloat(), 13);
    // Defaults are no user input: if they ran the change handler, every new line would be
    // recalculated before anything was typed.
    EXPECT_TRUE(form->changes.empty());
}

TEST_F(BillBase, OneUserChangeRunsTheDerivedHandlerOnce)
{
    openBill();
    form->SqlMaster->Append();
    form->SqlMaster->FieldByName(QStringLiteral("TaxType")).setValue(2);
    form->SqlMaster->FieldByName(QStringLiteral("TaxRate")).setValue(13.0);
    form->SqlDetail->Append();
    form->SqlDetail->FieldByName(QStringLiteral("HpUnitRate")).setValue(1.0);
    // Forgets the changes counted while the line was being prepared, such as the unit rate, so
    // that only the next two inputs are compared.
    form->changes.clear();
    form->SqlDetail->FieldByName(QStringLiteral("D_DJ")).setValue(100.0);
    form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(2.0);
    // Comparing the whole map also rules out extra entries: amounts the calculation writes back
    // must not run the derived handler again.
    EXPECT_EQ(form->changes, (std::map<QString, int>{{QStringLiteral("D_DJ"), 1}, {QStringLiteral("S_SLUnit"), 1}}));
    // 2 × 100 is 200 before tax; 13 percent on top is 26, which makes 226 including tax.
    EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("J_JEHS")).asFloat(), 226);
    // Posting the line brings the header totals up to date.
    form->SqlDetail->Post();
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat(), 226);
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("J_SESUM")).asFloat(), 26);
}

TEST_F(BillBase, CheckChangSeesPendingLineChanges)
{
    openBill();
    EXPECT_FALSE(form->QmBillCheckChang());
    form->SqlMaster->Append();
    form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).setValue(QStringLiteral("{B1}"));
    form->SqlMaster->Post();
    // Makes the posted header count as unchanged; otherwise the check below would report the
    // header instead of the line.
    form->SqlMaster->MergeChangeLog();
    EXPECT_FALSE(form->QmBillCheckChang());
    form->SqlDetail->Append();
    form->SqlDetail->FieldByName(QStringLiteral("Hpbh")).setValue(QStringLiteral("A1"));
    EXPECT_TRUE(form->QmBillCheckChang());
    // The check itself posts the line that was still being inserted, so callers can rely on no
    // edit being open afterwards.
    EXPECT_EQ(form->SqlDetail->State(), db::DataSetState::Browse);
}

// A package line "{R}" with two member lines, and one line of its own.
void packageLines(TCountingBill &form)
{
    form.SqlMaster->Append();
    form.SqlMaster->FieldByName(QStringLiteral("IdenGuid")).setValue(QStringLiteral("{B1}"));
    form.SqlMaster->Post();
    struct L
    {
        const char *guid, *root, *hpbh;
        int type;
    };
    // Type 3 marks the package line; its members carry its IdenGuid in RootGuid. "{X}" has neither
    // and must survive whatever happens to the package.
    for (const L &l : {L{"{R}", nullptr, "PKG", 3}, L{"{M1}", "{R}", "A", 0}, L{"{M2}", "{R}", "B", 0}, L{"{X}", nullptr, "C", 0}}) {
        form.SqlDetail->Append();
        // Keeps the handlers of the goods code quiet while the row is filled, as these codes are
        // made up. The suspension lasts until the end of each round, after the Post.
        db::FieldEventSuspend off(form.SqlDetail->FieldByName(QStringLiteral("Hpbh")));
        form.SqlDetail->FieldByName(QStringLiteral("IdenGuid")).setValue(QString::fromLatin1(l.guid));
        if (l.root)
            form.SqlDetail->FieldByName(QStringLiteral("RootGuid")).setValue(QString::fromLatin1(l.root));
        form.SqlDetail->FieldByName(QStringLiteral("Hpbh")).setValue(QString::fromLatin1(l.hpbh));
        form.SqlDetail->FieldByName(QStringLiteral("HpCalcTypeBase")).setValue(l.type);
        form.SqlDetail->Post();
    }
}

// Walks the visible lines in their sort order and leaves the cursor at the end, so a test has to
// Locate its line again before deleting.
QStringList lineGuids(TDataSetQm &lines)
{
    QStringList guids;
    for (lines.First(); !lines.Eof(); lines.Next())
        guids << lines.FieldByName(QStringLiteral("IdenGuid")).asString();
    return guids;
}

TEST_F(BillBase, DeletingTheLastMemberOfAPackageDeletesItsRoot)
{
    openBill();
    packageLines(*form);
    QStringList recosted;
    // Replaces the engine's cost hook with a recorder, so the test sees for which package a new
    // split was requested.
    form->Engine().hooks.HpModuleCost = [&](const QString &root) { recosted << root; };
    ASSERT_TRUE(form->SqlDetail->Locate(QStringLiteral("IdenGuid"), db::Variant(QStringLiteral("{M1}"))));
    form->QmBillDeleLine();
    EXPECT_EQ(lineGuids(*form->SqlDetail), (QStringList{"{R}", "{M2}", "{X}"}));
    EXPECT_EQ(recosted, QStringList{"{R}"}) << "the package's cost is split again over what is left";
    ASSERT_TRUE(form->SqlDetail->Locate(QStringLiteral("IdenGuid"), db::Variant(QStringLiteral("{M2}"))));
    form->QmBillDeleLine();
    // With "{M2}" gone the package has no members left, so its root line "{R}" goes as well and
    // only the independent line remains.
    EXPECT_EQ(lineGuids(*form->SqlDetail), QStringList{"{X}"});
}

TEST_F(BillBase, DeletingAPackageDeletesItsMembers)
{
    openBill();
    packageLines(*form);
    ASSERT_TRUE(form->SqlDetail->Locate(QStringLiteral("IdenGuid"), db::Variant(QStringLiteral("{R}"))));
    form->QmBillDeleLine();
    EXPECT_EQ(lineGuids(*form->SqlDetail), QStringList{"{X}"});
}

TEST_F(BillBase, DeleteAllReachesFilteredLinesAndAsksFirst)
{
    openBill();
    packageLines(*form);
    // The filter leaves only "{X}" visible, which is why the count after a refused deletion is 1
    // and not 4.
    form->SqlDetail->setFilter(QStringLiteral("Hpbh='C'"));
    form->SqlDetail->setFiltered(true);
    {
        BoxAnswers boxes(ui::IDNO);
        form->QmBillDeleAll();
        EXPECT_EQ(boxes.texts, QStringList{GetLangText(QStringLiteral("QmBillData_Ask_Deleteall"))});
        EXPECT_EQ(form->SqlDetail->RecordCount(), 1);
    }
    {
        BoxAnswers boxes(ui::IDOK);
        // With deletion switched off the user gets a different message and no question, so the
        // answer of the box does not matter.
        form->BillEvent->QmAllowDelMx = false;
        form->QmBillDeleAll();
        EXPECT_EQ(boxes.texts, QStringList{GetLangText(QStringLiteral("QmBillData01"))});
        form->BillEvent->QmAllowDelMx = true;
    }
    BoxAnswers boxes(ui::IDYES);
    form->QmBillDeleAll();
    // The filter must be lifted before the check, or an empty view could hide lines that were not
    // deleted.
    form->SqlDetail->setFiltered(false);
    EXPECT_TRUE(form->SqlDetail->IsEmpty()) << "the hidden lines went too";
}

}  // namespace
