// The module tree against a real larksrv: a module's powers picked from the
// catalogue reach the server when another module is selected, and the
// database gives every operator the new rights rows; a power the module has
// already is switched on again instead of listed twice; "报表模式" adds the
// numbered report powers where the catalogue has them; the report group and
// version are kept with the module.
#include "admin/AdminSuite.h"
#include "admin/ItemTypeModuleFr.h"
#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/views/QmTreeView.h"

#include <QTabWidget>

namespace {

using larktest::ShownBoxes;

// The tests switch between these two modules, since leaving one for the other is what makes the
// window write the powers still pending for the first.
const QString kDelivery = QStringLiteral("003NJXC-020MBillXS-");
const QString kPurchase = QStringLiteral("003NJXC-060MBillJH-");

// Keeps the open window in the fixture, so that a test which stops half way at an ASSERT still has
// it freed.
class ModuleTree : public larktest::AdminSuite
{
protected:
    // Frees the window before the base fixture is taken down. A test that closed its window has
    // set the pointer to null, which skips the Free here.
    void TearDown() override
    {
        if (window)
            window->Free();
        window = nullptr;
        AdminSuite::TearDown();
    }

    // The cast gives null when no form of this class came back, so a test asserts on the result
    // before it touches window.
    TItemTypeModule *open()
    {
        window = qobject_cast<TItemTypeModule *>(
            QmApplication->OpenForm(QStringLiteral("TItemTypeModule"), QStringLiteral("QmModule"), 12));
        return window;
    }

    // Making the node current is how a test leaves one module for another. ASSERT returns from
    // this helper alone, which is also why it has to return void.
    void select(const QString &key)
    {
        window->PageControl1->setCurrentWidget(window->TabSheet1);
        QTreeWidgetItem *node = window->QmTree->FindNodeByKeyField(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        window->QmTree->setCurrentItem(node);
    }

    // The double-click handler works on the catalogue's current row, so the cursor is moved there
    // first. It stays there, and a test can compare the added row with it.
    void addPower(const QString &power)
    {
        ASSERT_TRUE(window->SqlQmPower->Locate(QStringLiteral("PowerID"), db::Variant(power))) << power.toStdString();
        window->DBGridQm2DblClick();
    }

    static int count(const QString &sql) { return GetSQLValue(sql).toInt(); }

    TItemTypeModule *window = nullptr;
};

TEST_F(ModuleTree, PowersPickedFromTheCatalogueGiveEveryOperatorTheRight)
{
    // Answers Yes to whatever box comes up and keeps its text; the last check of this test wants
    // no text at all, so not even the delete may ask.
    ShownBoxes boxes(ui::IDYES);
    ASSERT_TRUE(open());
    EXPECT_EQ(window->QmBtn1->text(), QStringLiteral("增加子模块(&A)"));
    // The places are the table and the module key, so one query serves both QmModulePower and
    // UserPower.
    const QString hasPower = QStringLiteral("SELECT count(*) FROM %1 WHERE ModuleKey_='%2' AND PowerID='acExportFile'");
    // Cleared before the module is selected: the count taken below must not include these powers,
    // and picking them must really add a row.
    ExecSQL(QStringLiteral("DELETE FROM QmModulePower WHERE ModuleKey_=:P1 AND PowerID IN ('acExportFile', 'acEditMemo')"),
            {kDelivery});
    ExecSQL(QStringLiteral("DELETE FROM QmModulePower WHERE ModuleKey_=:P1 AND PowerID='acEditMemo'"), {kPurchase});
    select(kDelivery);
    const int listed = window->SqlQmModulePower->RecordCount();
    EXPECT_EQ(listed, count(QStringLiteral("SELECT count(*) FROM QmModulePower WHERE ModuleKey_='%1'").arg(kDelivery)));

    addPower(QStringLiteral("acExportFile"));
    EXPECT_EQ(window->SqlQmModulePower->RecordCount(), listed + 1);
    EXPECT_EQ(window->SqlQmModulePower->GetFieldValue(QStringLiteral("PowerName")).toString(),
              window->SqlQmPower->GetFieldValue(QStringLiteral("PowerName")).toString());
    // The new row is so far only in the window's data set; the table gets it at the select() of
    // the other module below.
    EXPECT_EQ(count(hasPower.arg(QStringLiteral("QmModulePower"), kDelivery)), 0) << "kept until another module is chosen";

    // A power picked twice stays one row.
    addPower(QStringLiteral("acExportFile"));
    EXPECT_EQ(window->SqlQmModulePower->RecordCount(), listed + 1);

    select(kPurchase);
    EXPECT_EQ(count(hasPower.arg(QStringLiteral("QmModulePower"), kDelivery)), 1);
    // One row for each operator: with five rows in UserInfo, UserPower must hold five for this
    // module and power.
    EXPECT_EQ(count(hasPower.arg(QStringLiteral("UserPower"), kDelivery)), count(QStringLiteral("SELECT count(*) FROM UserInfo")))
        << "the database made every operator's row";

    // A power switched off is switched on again, not added twice; its name
    // carries its traditional form.
    ExecSQL(QStringLiteral("UPDATE QmModulePower SET PowerIsUse=0 WHERE ModuleKey_=:P1 AND PowerID='acExportFile'"), {kDelivery});
    // The power was switched off in the table while the other module was selected, so coming back
    // meets it in that state.
    select(kDelivery);
    addPower(QStringLiteral("acExportFile"));
    ASSERT_TRUE(window->SqlQmModulePower->Locate(QStringLiteral("PowerID"), db::Variant(QStringLiteral("acExportFile"))));
    window->SqlQmModulePower->Edit();
    // Only PowerName is written. The test never sets PowerName1028, so the traditional text read
    // after the Post has to be filled in for it.
    window->SqlQmModulePower->SetFieldValue(QStringLiteral("PowerName"), QStringLiteral("导出报表"));
    window->SqlQmModulePower->Post();
    EXPECT_EQ(window->SqlQmModulePower->GetFieldValue(QStringLiteral("PowerName1028")).toString(), QStringLiteral("導出報表"));

    // Deleted here, gone from the operators' rights once applied.
    ASSERT_TRUE(window->SqlQmModulePower->Locate(QStringLiteral("PowerID"), db::Variant(QStringLiteral("acAuditing"))));
    window->QmBtnDelePower->click();
    select(kPurchase);
    // One count covers three results: the power is switched on, it is there once and not twice,
    // and both the edit and its traditional name reached the table.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QmModulePower WHERE ModuleKey_='%1' AND PowerID='acExportFile' "
                                   "AND PowerIsUse<>0 AND PowerName1028='導出報表'")
                        .arg(kDelivery)),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM UserPower WHERE ModuleKey_='%1' AND PowerID='acAuditing'").arg(kDelivery)), 0);

    // The last module's pending powers are applied as the window closes.
    addPower(QStringLiteral("acEditMemo"));
    window->close();
    // Keeps TearDown from freeing a window that has been closed here.
    window = nullptr;
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QmModulePower WHERE ModuleKey_='%1' AND PowerID='acEditMemo'").arg(kPurchase)), 1);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
}

// The report powers carry the order prefix of older account sets; a
// catalogue without them gets nothing.
TEST_F(ModuleTree, ReportModeAddsTheNumberedReportPowers)
{
    ShownBoxes boxes(ui::IDYES);
    ASSERT_TRUE(open());
    select(kPurchase);
    const int listed = window->SqlQmModulePower->RecordCount();
    // The catalogue has none of the numbered powers yet, so the button must leave the list as long
    // as it was.
    window->QmBtnReportMode->click();
    EXPECT_EQ(window->SqlQmModulePower->RecordCount(), listed);

    ExecSQL(QStringLiteral("INSERT INTO QmPower (PowerID, PowerName, PowerIndex) VALUES ('01acOpen', '打开', 1), "
                           "('10acPrint', '打印', 10), ('11acRptEdit', '修改报表', 11)"));
    // The window opened its catalogue before these rows were inserted, so it is read again before
    // the button looks for them.
    window->SqlQmPower->Refresh();
    window->QmBtnReportMode->click();
    select(kDelivery);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QmModulePower WHERE ModuleKey_='%1' AND PowerIsUse<>0 AND "
                                   "PowerID IN ('01acOpen', '10acPrint', '11acRptEdit')")
                        .arg(kPurchase)),
              3);
    // Puts the catalogue back as it was. The checks above are EXPECTs, which let the test run on,
    // so this is reached even when a count is off.
    ExecSQL(QStringLiteral("DELETE FROM QmModulePower WHERE PowerID IN ('01acOpen', '10acPrint', '11acRptEdit')"));
    ExecSQL(QStringLiteral("DELETE FROM QmPower WHERE PowerID IN ('01acOpen', '10acPrint', '11acRptEdit')"));
}

TEST_F(ModuleTree, AModuleKeepsItsReportGroupAndVersion)
{
    ShownBoxes boxes(ui::IDYES);
    ASSERT_TRUE(open());
    select(kDelivery);
    window->PageControl1->setCurrentWidget(window->TabSheet2);
    EXPECT_EQ(window->DBComboBoxQm1->Value(), QStringLiteral("1000")) << "an ungrouped module";
    // 32767 is the length a Qt line edit allows by default, so no shorter limit may have been put
    // on the key.
    EXPECT_EQ(window->DBEditKey1->maxLength(), 32767);
    // KeyItems runs parallel to the shown items: the position of key 22 is the index to choose,
    // and its text is the group name checked at the end.
    window->DBComboBoxQm1->setCurrentIndex(window->DBComboBoxQm1->KeyItems.indexOf(QStringLiteral("22")));
    window->DBComboBoxVerName->setCurrentText(QStringLiteral("V8"));
    window->QmBtn2Click(window->QmBtn2);
    // Joins both columns into one text, so a single comparison shows that group and version were
    // saved together.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT ModuleGroup || '/' || VerName FROM QmModule WHERE Key_=:P1"), {kDelivery}, QString()).toString(),
              QStringLiteral("22/V8"));
    // Goes away and back, so the values compared below are those shown for a newly selected
    // module. As select() brings the first page forward, the second must be chosen again.
    select(kPurchase);
    select(kDelivery);
    window->PageControl1->setCurrentWidget(window->TabSheet2);
    EXPECT_EQ(window->DBComboBoxQm1->currentText(), QStringLiteral("销售类报表"));
    EXPECT_EQ(window->DBComboBoxVerName->currentText(), QStringLiteral("V8"));
}

}  // namespace
