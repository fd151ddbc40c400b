// The account options dialog against a real larksrv: every option of the
// catalogue saved and read back, the refusals that save nothing, and the
// bill numbering the next saved bill takes.
#include "admin/AccountOptionFr.h"
#include "admin/AdminSuite.h"
#include "admin/BillNoRules.h"
#include "components/grid/DBGridQm.h"
#include "core/QmAccountOption.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmEncryUtils.h"
#include "core/QmFormClasses.h"
#include "core/QmPubUtilsText.h"
#include "core/SysPublicFx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QUuid>

namespace {

using larktest::ShownBoxes;

// Saving logs in again, as the login form would, with the suite's user.
class OptionSuite : public larktest::AdminSuite
{
protected:
    void SetUp() override
    {
        AdminSuite::SetUp();
        sysData->hooks.LoginArgs = [] {
            TLoginArgs a;
            a.AccountDataBase = QStringLiteral("LarkData");
            a.LoginUserID = QStringLiteral("SYSTEM");
            return a;
        };
    }
};
using AccountOptions = OptionSuite;
using AccountOptionRefusals = OptionSuite;
using BillNumbering = OptionSuite;

std::unique_ptr<TAccountOption, void (*)(TAccountOption *)> openOptions()
{
    auto *form = static_cast<TAccountOption *>(
        CreateFormOfClass(*FindFormClass(QStringLiteral("TAccountOption")), nullptr));
    return {form, [](TAccountOption *f) { f->Free(); }};
}

// The account-wide options as the server holds them.
QHash<QString, QString> storedOptions()
{
    TDataSetQm rows;
    OpenSQL(QStringLiteral("Select OptionName, OptionValue From QmAccountOption Where zdrbh=''"), &rows);
    QHash<QString, QString> out;
    for (rows.First(); !rows.Eof(); rows.Next())
        out.insert(rows.GetFieldValue(QStringLiteral("OptionName")).toString().toLower(),
                   rows.GetFieldValue(QStringLiteral("OptionValue")).toString());
    return out;
}

// Another value for a control of each kind: the other tick, another key,
// another text.
void changeControl(const TAccountOption::TOptionControl &c)
{
    if (auto *check = qobject_cast<QCheckBox *>(c.Control)) {
        check->setChecked(!check->isChecked());
    } else if (auto *edit = qobject_cast<QLineEdit *>(c.Control)) {
        const bool number = c.Kind == QLatin1String("Number") || c.Name == QLatin1String("DeTaxRate");
        edit->setText(number ? QString::number(edit->text().toInt() + 3) : QStringLiteral("文本") + c.Name);
    } else if (auto *combo = qobject_cast<QComboBox *>(c.Control)) {
        if (combo->isEditable())
            combo->setCurrentText(QStringLiteral("10.0.0.9"));
        else if (combo->count() > 1)
            combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
    }
}

TEST_F(AccountOptions, EveryOptionOfTheCatalogueIsSavedAndReadBackThroughTheDialog)
{
    // The shared services form, which reloads the options into the program.
    CreateSysPublic()->QmOpenDefaultData();
    SysPublic->QmGetItemDefaultOption();
    const bool fastBarcode = QmApplication->PiUseFastBarcode;
    const QHash<QString, QString> before = storedOptions();
    std::vector<std::pair<QString, QString>> shown;
    {
        auto dialog = openOptions();
        ASSERT_GT(dialog->OptionControls().size(), 200u);
        for (const auto &c : dialog->OptionControls()) {
            EXPECT_EQ(c.Control->objectName(), QStringLiteral("Pi") + c.Name);
            // Printing after the second audit needs the second audit: the
            // dialog refuses the pair, so the print rule takes its first step.
            if (c.Name != QLatin1String("PrintAuditingLevel"))
                changeControl(c);
        }
        for (const auto &c : dialog->OptionControls())
            shown.emplace_back(c.Name, TAccountOption::ControlValue(c));
        ShownBoxes boxes;
        dialog->QmBtnOkClick();
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("保存成功"))) << boxes.texts[0].toStdString();
    }
    const QHash<QString, QString> after = storedOptions();
    int changed = 0;
    for (const auto &[name, value] : shown) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(after.value(name.toLower()), value);
        changed += before.value(name.toLower()) != value;
    }
    EXPECT_GT(changed, 200);
    // The program reads them at once.
    EXPECT_EQ(GetOptionStr(QStringLiteral("SMSUserSign")), QStringLiteral("文本SMSUserSign"));
    EXPECT_EQ(QmApplication->PiUseFastBarcode, !fastBarcode) << "the barcode entry bar of the bills";
    // Opened again, the dialog shows what was saved.
    auto again = openOptions();
    for (const auto &[name, value] : shown) {
        const auto it = std::find_if(again->OptionControls().begin(), again->OptionControls().end(),
                                     [&](const auto &c) { return c.Name == name; });
        ASSERT_NE(it, again->OptionControls().end());
        EXPECT_EQ(TAccountOption::ControlValue(*it), value) << name.toStdString();
    }
}

// A monthly check-out offers the days of the month, each named with its number.
TEST_F(AccountOptions, AMonthlyCheckOutOffersEachDayByItsNumber)
{
    auto dialog = openOptions();
    auto find = [&dialog](const char *name) -> QComboBox * {
        for (const auto &c : dialog->OptionControls())
            if (c.Name == QLatin1String(name))
                return qobject_cast<QComboBox *>(c.Control);
        return nullptr;
    };
    QComboBox *type = find("DeKhCheckOutType");
    QComboBox *day = find("DeKhCheckOutDay");
    ASSERT_TRUE(type && day);
    type->setCurrentIndex(type->findData(QStringLiteral("2")));
    ASSERT_GE(day->count(), 31);
    EXPECT_EQ(day->itemText(1), QStringLiteral("每月1日"));
    EXPECT_EQ(day->itemText(30), QStringLiteral("每月30日"));
}

TEST_F(AccountOptionRefusals, NothingIsSavedWhatTheDialogRefuses)
{
    auto dialog = openOptions();
    // Opening gave the account set its identifier, once.
    const QHash<QString, QString> before = storedOptions();
    EXPECT_TRUE(before.value(QStringLiteral("deaccountguid")).startsWith(u'{'));
    auto find = [&](const char *name) {
        return std::find_if(dialog->OptionControls().begin(), dialog->OptionControls().end(),
                            [&](const auto &c) { return c.Name == QLatin1String(name); })->Control;
    };
    // A tax rate that is no number: OK does nothing at all.
    qobject_cast<QLineEdit *>(find("DeTaxRate"))->setText(QStringLiteral("十三"));
    qobject_cast<QLineEdit *>(find("SMSUserName"))->setText(QStringLiteral("someone"));
    {
        ShownBoxes boxes;
        dialog->QmBtnOkClick();
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
    EXPECT_EQ(storedOptions(), before);
    // Printing after the second audit without the second audit.
    qobject_cast<QLineEdit *>(find("DeTaxRate"))->setText(QStringLiteral("13"));
    qobject_cast<QCheckBox *>(find("QmRepeatedEnable"))->setChecked(false);
    auto *print = qobject_cast<QComboBox *>(find("PrintAuditingLevel"));
    print->setCurrentIndex(print->findData(QStringLiteral("2")));
    {
        ShownBoxes boxes;
        dialog->QmBtnOkClick();
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts[0], GetLangText(QStringLiteral("AccountOption_ValidPrintType")));
    }
    EXPECT_EQ(storedOptions(), before);
    // A value out of a choice's keys, written past the dialog, is refused by
    // the server and the option stays as it was.
    EXPECT_ANY_THROW(SetOption(QStringLiteral("BillXSJEType"), QStringLiteral("7")));
    EXPECT_EQ(storedOptions(), before);
}

TEST_F(AccountOptionRefusals, AStoredValueThatIsNoLongerAKeyShowsAndSavesTheFirstKey)
{
    // The demo firm's tax type is a text of an older version.
    ASSERT_EQ(storedOptions().value(QStringLiteral("detaxratetype")), QStringLiteral("增值税"));
    auto dialog = openOptions();
    const auto &controls = dialog->OptionControls();
    const auto it = std::find_if(controls.begin(), controls.end(),
                                 [](const auto &c) { return c.Name == QLatin1String("DeTaxRateType"); });
    ASSERT_NE(it, controls.end());
    EXPECT_EQ(TAccountOption::ControlValue(*it), QStringLiteral("0"));
    EXPECT_EQ(qobject_cast<QComboBox *>(it->Control)->currentText(), QStringLiteral("1.收据"));
    // A switch stored as "True" is on, as the program reads it.
    const auto repeated = std::find_if(controls.begin(), controls.end(),
                                       [](const auto &c) { return c.Name == QLatin1String("QmRepeatedEnable"); });
    EXPECT_TRUE(qobject_cast<QCheckBox *>(repeated->Control)->isChecked());
    ShownBoxes boxes;
    dialog->QmBtnOkClick();
    EXPECT_EQ(storedOptions().value(QStringLiteral("detaxratetype")), QStringLiteral("0"));
    EXPECT_EQ(storedOptions().value(QStringLiteral("qmrepeatedenable")), QStringLiteral("1"));
}

// A draft delivery saved as the bill window saves it: the server gives it
// the next number of its kind.
QString saveDelivery()
{
    TDataSetQm xs;
    xs.ProviderName = QStringLiteral("DSPDBSrv");
    xs.RemoteServer = DefaultRemoteServer;
    xs.setQmAlias(QStringLiteral("XS"));
    xs.SetCommandText(QStringLiteral("Select * From XS Where 1=0"));
    xs.Open();
    const QString guid = NewGuid();
    xs.Append();
    xs.SetFieldValue(QStringLiteral("IdenGuid"), guid);
    xs.SetFieldValue(QStringLiteral("BillNo"), QStringLiteral("NEW"));
    xs.SetFieldValue(QStringLiteral("NDate"), db::Variant::fromDateTime(QDateTime(QDate(2026, 12, 15), QTime(9, 0))));
    xs.SetFieldValue(QStringLiteral("ItemBh"), QStringLiteral("K001"));
    xs.SetFieldValue(QStringLiteral("Ckbh"), QStringLiteral("CK01"));
    xs.SetFieldValue(QStringLiteral("ISOK"), false);
    xs.Post();
    QmApplyUpdates({&xs}, QStringLiteral("BillXS"), guid, QStringLiteral("NEW"), QStringLiteral("K001"),
                   QStringLiteral("CK01"), QStringLiteral("销售出货单"));
    return GetSQLValue(QStringLiteral("Select BillNo From XS Where IdenGuid=:P1"), {db::Variant(guid)}, QString()).toString();
}

TEST_F(BillNumbering, TheNextDeliveryTakesTheNumberingJustSaved)
{
    const QString first = saveDelivery();
    ASSERT_TRUE(first.startsWith(QStringLiteral("XS20261215"))) << first.toStdString();
    auto dialog = openOptions();
    dialog->OpenBillNo();
    TDataSetQm &rows = *dialog->SqlBillID;
    ASSERT_TRUE(rows.Locate(QStringLiteral("BillName"), db::Variant(QStringLiteral("BillXS"))));
    // A manager sees the prefix and the kind read-only; only SYSDEV types them.
    const int kind = dialog->DBGridQm1->columnOfField(QStringLiteral("BillName"));
    EXPECT_TRUE(kind < 0 || !dialog->DBGridQm1->columnVisible(kind));
    rows.Edit();
    rows.SetFieldValue(QStringLiteral("BillNoLeft2"), QStringLiteral("CH"));
    rows.SetFieldValue(QStringLiteral("DateMode"), QStringLiteral("yy-MM"));
    rows.SetFieldValue(QStringLiteral("DateSepa"), QStringLiteral("."));
    rows.SetFieldValue(QStringLiteral("BillNoSepa"), QStringLiteral("-"));
    rows.SetFieldValue(QStringLiteral("BillNoLen"), QStringLiteral("000001"));
    rows.Post();
    const QString sample = rows.FieldByName(QStringLiteral("BillNoSample")).displayText();
    EXPECT_EQ(sample, QStringLiteral("CH") + QDate::currentDate().toString(QStringLiteral("yy.MM")) + QStringLiteral("-000001"));
    {
        ShownBoxes boxes;
        dialog->QmBtnBillNoSaveClick();
        ASSERT_EQ(boxes.texts.size(), 1);
    }
    const QString second = saveDelivery();
    const QString third = saveDelivery();
    EXPECT_EQ(second, QStringLiteral("CH26.12-000001"));
    EXPECT_EQ(third, QStringLiteral("CH26.12-000002"));
    // Back to the old form: its numbers go on where they stopped.
    rows.Locate(QStringLiteral("BillName"), db::Variant(QStringLiteral("BillXS")));
    rows.Edit();
    rows.SetFieldValue(QStringLiteral("BillNoLeft2"), QStringLiteral("XS"));
    rows.SetFieldValue(QStringLiteral("DateMode"), QStringLiteral("yyyyMMdd"));
    rows.SetFieldValue(QStringLiteral("DateSepa"), QString());
    rows.SetFieldValue(QStringLiteral("BillNoSepa"), QString());
    rows.SetFieldValue(QStringLiteral("BillNoLen"), QStringLiteral("0001"));
    rows.Post();
    ShownBoxes boxes;
    dialog->QmBtnBillNoSaveClick();
    const QString fourth = saveDelivery();
    EXPECT_NE(fourth, first);
    EXPECT_TRUE(fourth.startsWith(QStringLiteral("XS20261215"))) << fourth.toStdString();
    EXPECT_EQ(GetSQLValue(QStringLiteral("Select count(*) - count(distinct BillNo) From XS"), QString()).toInt(), 0);
}

// Only the developer's user types a bill kind's prefix and texts and sees the
// kinds without a prefix; he is an operator of the account set like any
// other, with a password of his own.
TEST_F(BillNumbering, OnlySysdevTypesThePrefixAndSeesEveryKind)
{
    const QString password = QUuid::createUuid().toString(QUuid::Id128).left(12);
    ExecSQL(QStringLiteral("INSERT INTO UserInfo (UserID, UserName, PassWord) VALUES ('SYSDEV', 'Developer', :P1)"),
            {PasswordHash(password)});
    struct Seen
    {
        bool prefixReadOnly, kindVisible;
        int rows;
    };
    auto seen = [] {
        auto dialog = openOptions();
        dialog->OpenBillNo();
        TDBGridQm &grid = *dialog->DBGridQm1;
        const int prefix = grid.columnOfField(QStringLiteral("BillNoLeft2"));
        const int kind = grid.columnOfField(QStringLiteral("BillName"));
        EXPECT_GE(prefix, 0);
        return Seen{prefix >= 0 && grid.column(prefix).readOnly, kind >= 0 && grid.columnVisible(kind),
                    dialog->SqlBillID->RecordCount()};
    };
    const Seen manager = seen();
    EXPECT_TRUE(manager.prefixReadOnly);
    EXPECT_FALSE(manager.kindVisible);
    loginAs(QStringLiteral("SYSDEV"), password);
    const Seen developer = seen();
    loginAs(QStringLiteral("SYSTEM"), QString());
    EXPECT_FALSE(developer.prefixReadOnly);
    EXPECT_TRUE(developer.kindVisible);
    EXPECT_EQ(developer.rows - manager.rows,
              GetSQLValue(QStringLiteral("Select count(*) From No_BillID Where NoState=0 and BillNoCkbh='' and BillNoLeft2=''"),
                          QString())
                  .toInt());
}

TEST(BillNoRules, TheSampleAndTheSerialPatternFollowTheRow)
{
    const QDate day(2026, 12, 15);
    struct Case
    {
        TBillNoRule rule;
        const char *sample;
    };
    const Case cases[] = {
        {{QStringLiteral("XS"), false, false, QStringLiteral("yyyyMMdd"), QString(), QString(), QStringLiteral("0001")}, "XS202612150001"},
        {{QStringLiteral("XS"), true, true, QStringLiteral("yyyy-MM"), QStringLiteral("/"), QStringLiteral("-"), QStringLiteral("001")}, "XSXXXX-XXXX2026/12-001"},
        {{QStringLiteral("JH"), false, false, QString(), QString(), QStringLiteral("-"), QStringLiteral("00000001")}, "JH-00000001"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BillNoSampleText(c.rule, day), QString::fromUtf8(c.sample));
    EXPECT_EQ(AdjustedBillNoLen(QString(), QStringLiteral("0001")), QStringLiteral("00000001"));
    EXPECT_EQ(AdjustedBillNoLen(QStringLiteral("YYYY"), QStringLiteral("0001")), QStringLiteral("000001"));
    EXPECT_EQ(AdjustedBillNoLen(QStringLiteral("yyyyMMdd"), QStringLiteral("0001")), QStringLiteral("0001"));
    EXPECT_EQ(AdjustedBillNoLen(QString(), QStringLiteral("000001")), QStringLiteral("000001"));
}

}  // namespace
