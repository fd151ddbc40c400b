// How a bill form sets itself up: the text its line fields show and take,
// the line field the article lookup fills, and, on the purchase receipt
// against the real server, the account list, the stock panel beside the
// lines, the header lookup's defaults and the price-type combo.

#include "BillWindowSupport.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmEventFx.h"
#include "platform/ui/FormBuilder.h"
#include "support/SessionValues.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMouseEvent>

using namespace billtest;

namespace {

// ---- the line fields' text ----------------------------------------------------------------

QList<db::FieldDef> linesWithTexts()
{
    // The shared line definitions are extended with the formula text and the attachment name,
    // which the tables below type into or display.
    QList<db::FieldDef> fields = lineFields();
    fields << text("S_SLText", 40) << text("LinkFileName", 200);
    return fields;
}

// One row of the typing table: the text typed into a field and the value or values expected from
// it.
struct TypedCase
{
    const char *what;
    const char *field;
    const char *typed;
    // The field's value afterwards, and another field the typing moved.
    db::Variant expected;
    // Null when no second field is checked; the value after it is then left empty and not read.
    const char *alsoField;
    db::Variant also;
};

TEST(BillLineTexts, TypedTextBecomesTheFieldsValue)
{
    // Centimetres are multiplied by 10 and metres by 1000, so 12cm becomes 120 and 2m becomes
    // 2000. The sum without a unit gives 125 unchanged, which means a bare number already counts
    // as millimetres.
    const TypedCase cases[] = {
        {"length in centimetres is kept in millimetres", "HpLen", "12cm", 120.0, nullptr, {}},
        {"width in metres is kept in millimetres", "HpWidth", "2m", 2000.0, nullptr, {}},
        {"a length typed as a sum", "HpLen", "100+25", 125.0, nullptr, {}},
        {"a quantity typed as a formula keeps the formula", "S_SLText", "3*4", QStringLiteral("3*4"), "S_SLUnit", 12.0},
    };
    for (const TypedCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a bill of its own, so no value typed in one case can satisfy the check of
        // another.
        TestBill bill({}, linesWithTexts());
        BindBillLineTextHandlers(bill.detail, false, false);
        bill.line({{"Hpbh", QStringLiteral("HP001")}});
        // Input goes in as text, not as a value, so that the handlers bound above take part in
        // converting it.
        bill.detail.FieldByName(QLatin1String(c.field)).setText(QString::fromUtf8(c.typed));
        const db::Field &f = bill.detail.FieldByName(QLatin1String(c.field));
        // The type of the expected variant picks the comparison: text must match exactly, so 3*4
        // has to stay a formula, while numbers are compared as doubles.
        if (c.expected.isString())
            EXPECT_EQ(f.asString(), c.expected.toString());
        else
            EXPECT_DOUBLE_EQ(f.asFloat(), c.expected.toDouble());
        if (c.alsoField)
            EXPECT_DOUBLE_EQ(bill.value(c.alsoField), c.also.toDouble());
    }
}

// One row of the display table: the values put on a line and what a field of it must then show.
struct ShownCase
{
    const char *what;
    Values line;
    const char *field;
    // Handed to the handler binding as its pack quantity switch.
    bool packQty;
    // The text shown must contain each part (and be empty when none is given).
    QStringList parts;
};

TEST(BillLineTexts, LineFieldsShowTheirText)
{
    // The margin row expects 50 / 200 = 25%. In the pack row the sizes 1*10*12 make one outer pack
    // 10 * 12 = 120 pieces, so 250 is two outer packs (240) and 10 pieces, with no middle pack
    // left over.
    const ShownCase cases[] = {
        {"a batch never set shows empty", {}, "Scpc", false, {}},
        {"a batch shows as stored", {{"Scpc", QStringLiteral("B2401")}}, "Scpc", false, {QStringLiteral("B2401")}},
        {"an attached file outside the grid shows its bare name",
         {{"LinkFileName", QStringLiteral("Files/{0A1B}/报价单.pdf")}}, "LinkFileName", false, {QStringLiteral("报价单.pdf")}},
        {"the margin shows its rate of the discounted amount first",
         {{"J_JEZK", 200.0}, {"J_JEML", 50.0}}, "J_JEML", false, {QStringLiteral("25% ")}},
        {"a quantity in the base unit shows in packs",
         {{"S_SLUnit", 250.0}, {"Ggxh", QStringLiteral("1*10*12")}, {"UnitPack", QStringLiteral("箱*盒*个")}},
         "S_SLUnit", true, {QStringLiteral("2箱"), QStringLiteral("10个")}},
        {"without pack units the quantity shows as a number",
         {{"S_SLUnit", 250.0}, {"Ggxh", QStringLiteral("1*10*12")}, {"UnitPack", QStringLiteral("箱*盒*个")}},
         "S_SLUnit", false, {QStringLiteral("250")}},
    };
    // Shown in a grid that is not being edited.
    TQmEvent events;
    // A fixed answer replaces the question whether a field is being edited, so no grid is needed.
    // The handlers receive a pointer to this object, which is why it is declared outside the loop
    // and outlives every bill.
    events.EditState = [](const db::Field &, TFieldEditTest) { return TFieldEditState::Showing; };
    for (const ShownCase &c : cases) {
        SCOPED_TRACE(c.what);
        TestBill bill({}, linesWithTexts());
        // This is on in every case, including the one that expects a plain number, so the binding
        // argument alone makes the difference between the last two rows.
        bill.detail.CalcUnitPack = true;
        BindBillLineTextHandlers(bill.detail, false, c.packQty, &events);
        bill.line(c.line);
        bill.detail.Post();
        const QString shown = bill.detail.FieldByName(QLatin1String(c.field)).displayText();
        // An empty list demands empty text. Otherwise each part only has to occur somewhere, which
        // leaves separators and the remaining wording open.
        if (c.parts.isEmpty())
            EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
        for (const QString &part : c.parts)
            EXPECT_TRUE(shown.contains(part)) << shown.toStdString() << " lacks " << part.toStdString();
        // Finding the bare name would also succeed with the folder still in front of it, so the
        // slash is ruled out separately.
        if (QLatin1String(c.field) == QLatin1String("LinkFileName"))
            EXPECT_FALSE(shown.contains(u'/'));
    }
}

TEST(BillLineTexts, OnlyUsersWhoMayEnterNegativeQuantitiesTypeTheMinus)
{
    for (const bool negative : {false, true}) {
        TestBill bill({}, linesWithTexts());
        // All four fields start with a character set that lacks the minus, so a minus found later
        // can only have come from the binding.
        for (const char *name : {"S_SLUnit", "S_SL", "S_SLEx", "D_DJ"})
            bill.detail.FieldByName(QLatin1String(name)).setValidChars(QStringLiteral("0123456789.*+/"));
        BindBillLineTextHandlers(bill.detail, negative, false);
        for (const char *name : {"S_SLUnit", "S_SL", "S_SLEx"})
            EXPECT_EQ(bill.detail.FieldByName(QLatin1String(name)).validChars().contains(u'-'), negative) << name;
        // Checked on both passes, so the price field must stay without a minus even when the
        // quantities gain one.
        EXPECT_FALSE(bill.detail.FieldByName(QStringLiteral("D_DJ")).validChars().contains(u'-'))
            << "prices never take the minus";
    }
}

// ---- the line field of the picked article ----------------------------------------------------

class PickFieldBill : public TCountingBill
{
public:
    using TCountingBill::TCountingBill;
    using TQmBillBase::QmDeltailPickField;
};

// Both key choices are set on a fresh form before its data sets are created, and the pick field is
// read straight afterwards. A preset value wins; otherwise the lookup's key is taken only if the
// line fields contain it, so Hpbh is accepted and HpBarcode leaves the field empty.
TEST(BillLinePickField, TakesTheLookupsKeyFieldWhenTheLinesHaveItAndNothingWasSet)
{
    struct Case
    {
        const char *what;
        const char *preset;
        const char *lookupKey;
        const char *expected;
    } cases[] = {
        {"the lookup's key field of the lines", "", "Hpbh", "Hpbh"},
        {"a key field the lines lack", "", "HpBarcode", ""},
        {"a lookup without key field", "", "", ""},
        {"the form's own choice stays", "Scpc", "Hpbh", "Scpc"},
    };
    ensureApp();
    // The application object is created only when no earlier test has done so, and it is left in
    // place afterwards.
    if (!QmApplication)
        QmApplication = new TQmApplication;
    // The old flag is remembered and switched off in one step, before the session is renewed. The
    // loop uses only non-fatal checks, so a failed case still reaches the line that restores it.
    const bool wasOnline = std::exchange(MyLocale.isOnline, false);
    QmApplication->RenewSession();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<PickFieldBill> form(CreateForm(new PickFieldBill));
        form->QmDeltailPickField = QString::fromLatin1(c.preset);
        form->QmSelectBoxDetail->KeyField = QString::fromLatin1(c.lookupKey);
        // The lines are created from local field definitions below, so opening the master must not
        // try to refresh them.
        form->SqlMaster->QmAutoRefreshChild = false;
        form->SqlMaster->FieldDefs = headerFields();
        form->SqlMaster->CreateDataSet();
        form->SqlDetail->FieldDefs = lineFields();
        form->SqlDetail->CreateDataSet();
        EXPECT_EQ(form->QmDeltailPickField, QString::fromLatin1(c.expected));
    }
    larktest::ChangeLocale([&](TMyLocale &l) { l.isOnline = wasOnline; });
}

// ---- set-up of the purchase receipt on the real server -----------------------------------------

// The purchase receipt with an account list of its own, a price-type combo,
// and a header lookup left without alias and source.
class TSetUpBill : public TBillStockPlain
{
public:
    TSetUpBill()
    {
        // The form is the parent and so owns the data set; the test finds it again by this object
        // name.
        new TDataSetQm(this, QStringLiteral("SQLAccount"));
        // Emptied while the form is constructed, so the alias, source and key field that the test
        // reads later must have been filled in by the form's own set-up.
        QmSelectBoxMaster->QmAlias.clear();
        QmSelectBoxMaster->SourceDb.clear();
        QmSelectBoxMaster->KeyField.clear();
    }

protected:
    void SetupUi() override
    {
        // The base set-up has to run first, because the combo is placed on a panel that belongs to
        // it.
        TBillStockPlain::SetupUi();
        ui::CreateNamed<TDBComboBoxQm>(QmPanelBillEx, "DBComboBoxPriceType");
    }
};

class BillSetUp : public BillWindow
{
protected:
    void SetUp() override
    {
        BillWindow::SetUp();
        // The whole application object is copied, so a test may change any setting without undoing
        // it by hand.
        saved = *QmApplication;
        // The session's accounts, as the login loads them.
        SysDataSet(QStringLiteral("SqlAccount"))->SQLGet(QStringLiteral("SELECT * FROM Item_Account Where StopUse=0"));
    }
    void TearDown() override
    {
        // The form goes first, while the settings and session it was built with are still in
        // force; only then is the saved copy put back and the base fixture taken down.
        delete setUpForm;
        setUpForm = nullptr;
        *QmApplication = saved;
        BillWindow::TearDown();
    }
    // Settings that steer the set-up must be changed before this call. The fixture keeps ownership
    // of the form and remembers just one, so call it once per test.
    TSetUpBill *openSetUp()
    {
        setUpForm = CreateForm(new TSetUpBill);
        setUpForm->show();
        return setUpForm;
    }

    TQmApplication saved;
    TSetUpBill *setUpForm = nullptr;
};

TEST_F(BillSetUp, TheFormTakesTheSessionsAccountsTheStockPanelAndTheLookupDefaults)
{
    larktest::ChangeSettings([](TQmAppSettings &a) {
        a.PiQmBillSQLInv = true;
        // With 1 the lookup does not ask about a repeated article; the next test uses 2 and
        // expects the question along with QmAllowmultiHpbh being false.
        a.PiQmBillMultiHpbhWarn = 1;
    });
    TSetUpBill *bill = openSetUp();

    // The same article twice is not asked about.
    EXPECT_FALSE(bill->QmSelectBoxDetail->IsMultiAsk);
    // The bill's own account list holds the session's accounts.
    auto *accounts = bill->findChild<TDataSetQm *>(QStringLiteral("SQLAccount"));
    TDataSetQm *shared = SysDataSet(QStringLiteral("SqlAccount"));
    // Stops the test before a missing list is dereferenced, and requires both lists to be open
    // before their rows are counted.
    ASSERT_TRUE(accounts && accounts->Active() && shared && shared->Active());
    EXPECT_GT(accounts->RecordCount(), 0);
    // Matching counts tie the bill's list to the session's; the search that follows also checks
    // that real account names came across.
    EXPECT_EQ(accounts->RecordCount(), shared->RecordCount());
    EXPECT_TRUE(accounts->Locate(QStringLiteral("ItemName"), db::Variant(QStringLiteral("现金"))));

    // The stock of the current article stands beside the lines.
    ASSERT_NE(bill->QmPanelRag, nullptr);
    EXPECT_TRUE(bill->QmPanelBottomParent->isAncestorOf(bill->QmPanelRag));
    EXPECT_EQ(bill->DBGridInv->parentWidget(), bill->QmPanelRag);
    EXPECT_EQ(bill->SQLInv->QmAlias(), QStringLiteral("GetBillInven"));
    EXPECT_TRUE(bill->NInvenColorCurr.isNull()) << "the colour item goes with the stock grid";
    EXPECT_TRUE(bill->PopupMenuInv->actions().contains(bill->NInvenStockCurr));
    auto *title = bill->DBGridInv->findChild<QAbstractButton *>(QStringLiteral("IndicatorTitle"));
    ASSERT_NE(title, nullptr);
    // The menu must open on the press alone, as no release is sent. It is hidden again afterwards
    // so that no popup stays open over the remaining checks.
    QTest::mousePress(title, Qt::LeftButton);
    EXPECT_TRUE(bill->PopupMenuInv->isVisible());
    bill->PopupMenuInv->hide();

    // The partner editor's lookup picks customers unless the form said otherwise.
    const TQmSelectBox &box = *bill->QmSelectBoxMaster;
    EXPECT_EQ(box.QmAlias, QStringLiteral("KhdanSelect"));
    EXPECT_EQ(box.SourceDb, QStringLiteral("KhdanEx"));
    EXPECT_EQ(box.SourceKeys, QStringLiteral("ItemBh"));
    EXPECT_EQ(box.SourceKeys2, QStringLiteral("Itemmc"));
    EXPECT_EQ(box.KeyField, QStringLiteral("ItemBh"));
}

TEST_F(BillSetUp, WithoutTheStockOptionNoSidePanelIsBuilt)
{
    larktest::ChangeSettings([](TQmAppSettings &a) {
        a.PiQmBillSQLInv = false;
        a.PiQmBillMultiHpbhWarn = 2;
    });
    TSetUpBill *bill = openSetUp();
    EXPECT_EQ(bill->QmPanelRag, nullptr);
    EXPECT_FALSE(bill->BillEvent->QmAllowmultiHpbh);
    EXPECT_TRUE(bill->QmSelectBoxDetail->IsMultiAsk);
    // The counterpart of the previous test: without the stock panel the colour item is still
    // there.
    EXPECT_FALSE(bill->NInvenColorCurr.isNull());
}

TEST_F(BillSetUp, ThePriceTypeComboOffersThePurchaseCodesAndRepricesOnARightClick)
{
    // Switched off before the form is opened, because the list of offered price keys checked below
    // depends on it.
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PrViewCostPrice = false; });
    TSetUpBill *bill = openSetUp();
    TDBComboBoxQm *combo = bill->PriceTypeCombo();
    ASSERT_NE(combo, nullptr);
    // The purchase keys without the two cost levels.
    EXPECT_EQ(combo->KeyItems.join(u';'), QStringLiteral("101;102;103;105;108;100;0;1;2;3;4"));
    EXPECT_EQ(combo->count(), combo->KeyItems.size());
    EXPECT_EQ(combo->maxVisibleItems(), 18);
    // Whether the combo is bound depends on the columns the server's table has, so the test
    // accepts both layouts and checks the one it finds.
    const bool bound = bill->SqlMaster->FindField(QStringLiteral("PriceTrace")) != nullptr;
    if (bound) {
        // A new bill starts at the partner's price, the level at the purchase price.
        EXPECT_EQ(combo->DataField(), QStringLiteral("PriceTrace"));
        EXPECT_EQ(bill->SqlMaster->FieldByName(QStringLiteral("PriceTrace")).asString(), QStringLiteral("101"));
        if (bill->SqlMaster->FindField(QStringLiteral("PriceTypeJH")))
            EXPECT_EQ(bill->SqlMaster->FieldByName(QStringLiteral("PriceTypeJH")).asString(), QStringLiteral("21"));
    } else {
        // Without a bound field the choice must reach the pricing engine directly. Key 108 is the
        // fifth in the list, so index 4 is selected.
        combo->setCurrentIndex(int(combo->KeyItems.indexOf(QStringLiteral("108"))));
        EXPECT_EQ(bill->Engine().PriceType.Value, QStringLiteral("108"));
    }
    // In place before the press, so the question is answered with No and its text is recorded.
    // Exactly one question may appear, and only the start of its wording is compared.
    BoxAnswers answers(ui::IDNO);
    QTest::mousePress(combo, Qt::RightButton);
    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts.first().startsWith(QStringLiteral("按["))) << answers.texts.first().toStdString();
}

}  // namespace
