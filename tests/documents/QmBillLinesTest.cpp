// The line grid of the purchase receipt on a real larksrv: which columns the
// user may edit or see by his rights and the account's options, which stay
// locked on a line by what the line is, and which attached files a
// double-click may open.

#include "BillWindowSupport.h"

#include "components/grid/DBGridEx.h"
#include "core/QmModulePower.h"
#include "core/SysCheckPassFr.h"
#include "support/SessionValues.h"
#include "support/WhenShown.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>

bool BillLinkFileMayOpen(const QString &path);

using namespace billtest;

namespace {

struct ColumnCase
{
    const char *what;
    std::function<void(TBillStockPlain &)> set;
    QStringList readOnly;  // of the columns below
    QStringList hidden;
};

const QStringList kWatched = {"Hpbh", "D_DJ", "D_DJTax", "J_JE", "J_JEHS", "ZK", "Ckbh", "BZ_JHMX", "S_SLUnit"};

TEST_F(BillWindow, LineColumnsFollowTheUsersRightsAndTheOptions)
{
    BoxAnswers boxes(ui::IDYES);
    const ColumnCase cases[] = {
        {"all rights, lines in the bill's warehouse", [](TBillStockPlain &) {}, {"Ckbh", "J_JEHS"}, {}},
        {"lines in their own warehouses", [](TBillStockPlain &) { larktest::ChangeSettings([](TQmAppSettings &a) { a.PIQmBillMxUseMultiCk = true; }); }, {"J_JEHS"}, {}},
        {"unit price locked for the user", [](TBillStockPlain &) { larktest::ChangeSettings([](TQmAppSettings &a) { a.PrQmIsLimitEditPrice = true; }); },
         {"Ckbh", "D_DJ", "D_DJTax", "J_JE", "J_JEHS"}, {}},
        {"no right to change prices", [](TBillStockPlain &f) { f.FPower->acPriceEdit = false; },
         {"Ckbh", "D_DJ", "D_DJTax", "J_JE", "J_JEHS"}, {}},
        {"discount locked", [](TBillStockPlain &) { larktest::ChangeSettings([](TQmAppSettings &a) { a.PrQmIsLimitEditZk = true; }); }, {"Ckbh", "J_JEHS", "ZK"}, {}},
        {"prices hidden from the user", [](TBillStockPlain &f) { f.FPower->acPriceHide = true; }, {"Ckbh", "J_JEHS"},
         {"D_DJ", "D_DJTax", "J_JE", "J_JEHS"}},
        {"the user's read-only line fields", [](TBillStockPlain &f) { f.FPower->acReadOnlyMx = QStringLiteral("Hpbh; BZ_JHMX"); },
         {"Ckbh", "J_JEHS", "Hpbh", "BZ_JHMX"}, {}},
    };
    for (const ColumnCase &c : cases) {
        SCOPED_TRACE(c.what);
        larktest::ChangeSettings([](TQmAppSettings &a) {
            a.PIQmBillMxUseMultiCk = false;
            a.PrQmIsLimitEditPrice = false;
            a.PrQmIsLimitEditZk = false;
        });
        delete form;
        open();
        // A taxed bill shows its tax columns (the amount with tax is never typed).
        form->ChooseTaxType(2);
        c.set(*form);
        GridEx().InitGridColumns(form->DBGridQm1);
        for (const QString &field : kWatched) {
            const grid::GridColumn *column = form->DBGridQm1->FindColumnByField(field);
            ASSERT_NE(column, nullptr) << field.toStdString();
            const int at = form->DBGridQm1->columnOfField(field);
            EXPECT_EQ(column->readOnly, c.readOnly.contains(field)) << field.toStdString();
            EXPECT_EQ(!form->DBGridQm1->columnVisible(at), c.hidden.contains(field)) << field.toStdString();
        }
    }
    // Row numbers only where the account shows them.
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PiQmBillShowRowNo = true; });
    GridEx().InitGridColumns(form->DBGridQm1);
    EXPECT_TRUE(form->DBGridQm1->indicator());
}

// A user whose unit prices are locked double-clicks the price of a line:
// another user authorises him, and the price may be typed once that user
// is not price-limited himself; the price typed is the one saved.
TEST_F(BillWindow, APriceLockedForTheUserIsTypedOnceAnotherUserAuthorisesIt)
{
    BoxAnswers boxes(ui::IDYES);
    // A second user, himself kept from changing prices.
    ExecSQL(QStringLiteral("INSERT INTO UserInfo (UserID, UserName, PassWord, IsAdmin) VALUES "
                           "('PL01', '限价员', 'D41D8CD98F00B204E9800998ECF8427E', 0)"));
    ExecSQL(QStringLiteral("INSERT INTO UserPower (UserID, ModuleKey_, PowerID, IsChecked) VALUES "
                           "('PL01', '009NOther-095MQmIsLimitEditPrice-', 'acOpen', 1)"));
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PrQmIsLimitEditPrice = true; });
    const auto unlock = qScopeGuard([] { larktest::ChangeSettings([](TQmAppSettings &a) { a.PrQmIsLimitEditPrice = false; }); });
    open();
    addLine(QStringLiteral("HP001"), 2);
    typeInto("DBEditItembh", QStringLiteral("G001"));
    TDBGridQm *grid = form->DBGridQm1;
    const int price = grid->columnOfField(QStringLiteral("D_DJ"));
    ASSERT_TRUE(grid->FindColumnByField(QStringLiteral("D_DJ"))->readOnly);
    form->activateWindow();
    QApplication::setActiveWindow(form);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, price));

    struct Authoriser {
        const char *user;
        QString refusal;  // what the box says to OK; '' when it lets the price be typed
    };
    const Authoriser authorisers[] = {{"PL01", QStringLiteral("你没有权限使用此功能，请与系统管理员联系！")}, {"SYSTEM", QString()}};
    for (const Authoriser &a : authorisers) {
        SCOPED_TRACE(a.user);
        QString caption, refusal;
        bool shown = false;
        larktest::whenShown<TSysCheckPassBox>(
            [&](TSysCheckPassBox &box) {
                shown = true;
                caption = box.QmLabelCaption->text();
                box.DBEditUserID->setText(QString::fromLatin1(a.user));
                box.DBEditPassword->clear();
                try {
                    box.QmBtnOkClick(box.QmBtnOk);
                } catch (const ui::Exception &e) {
                    refusal = e.message();
                    box.reject();
                }
            });
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(grid->model()->index(0, price)).center());
        ASSERT_TRUE(shown);
        EXPECT_EQ(caption, QStringLiteral("修改单价需要权限！"));
        EXPECT_EQ(refusal, a.refusal);
        EXPECT_EQ(grid->FindColumnByField(QStringLiteral("D_DJ"))->readOnly, !a.refusal.isEmpty());
    }

    // The price typed into its cell, then the bill saved.
    grid->setCurrentIndex(grid->model()->index(0, price));
    QTest::keyClick(grid, Qt::Key_F2);
    auto *edit = qobject_cast<QLineEdit *>(grid->inplaceEditor());
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("3.75"));
    QTest::keyClick(edit, Qt::Key_Return);
    // Enter walks on to the next line the bill offers; the priced line is the first.
    if (form->SqlDetail->State() == db::DataSetState::Insert)
        form->SqlDetail->Cancel();
    form->SqlDetail->First();
    EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("D_DJ")).asFloat(), 3.75);
    form->QmBtnSave->click();
    ASSERT_NE(header("BillNo"), QStringLiteral("NEW")) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT m.D_DJ FROM JHMx m JOIN JH h ON h.IdenGuid = m.BillGuid WHERE h.BillNo=:P1"),
                          {header("BillNo")}, QString())
                  .toDouble(),
              3.75);
    // The saved bill stays open to the price through its next states: the
    // save's, another state update and its lines' columns set up again.
    EXPECT_FALSE(grid->FindColumnByField(QStringLiteral("D_DJ"))->readOnly);
    form->QmEventUpdateState(form);
    EXPECT_FALSE(grid->FindColumnByField(QStringLiteral("D_DJ"))->readOnly);
    GridEx().InitGridColumns(grid);
    EXPECT_FALSE(grid->FindColumnByField(QStringLiteral("D_DJ"))->readOnly);
    // Another bill is locked again.
    form->QmBtnNewBill->click();
    EXPECT_TRUE(grid->FindColumnByField(QStringLiteral("D_DJ"))->readOnly);
}

TEST_F(BillWindow, LineQuantityAndUnitAreLockedByWhatTheLineIs)
{
    BoxAnswers boxes(ui::IDYES);
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PiMultiUnit = true; });
    open();
    addLine(QStringLiteral("HP001"), 2);
    // A serial-managed article takes its quantity from its serial numbers.
    // The demo firm keeps serial numbers.
    ASSERT_TRUE(form->Features().FCalcSil && form->SqlSil->Active());
    form->SqlDetail->Append();
    form->SqlDetail->FieldByName(QStringLiteral("Hpbh")).setText(QStringLiteral("HP099"));
    form->SqlDetail->Post();
    auto lockedOn = [this](const char *code, const char *field) {
        EXPECT_TRUE(form->SqlDetail->Locate(QStringLiteral("Hpbh"), db::Variant(QLatin1String(code))));
        form->SqlDetail->AfterScroll(*form->SqlDetail);
        return form->DBGridQm1->FindColumnByField(QLatin1String(field))->readOnly;
    };
    EXPECT_FALSE(lockedOn("HP001", "S_SLUnit"));
    EXPECT_FALSE(lockedOn("HP001", "HpUnitName"));
    EXPECT_TRUE(lockedOn("HP099", "S_SLUnit"));
    EXPECT_TRUE(lockedOn("HP099", "HpUnitName"));
    // Back on a plain line, it may be edited again.
    EXPECT_FALSE(lockedOn("HP001", "S_SLUnit"));
    // The unit may change only with the option, and not for users whose
    // read-only fields name it.
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PiMultiUnit = false; });
    EXPECT_TRUE(lockedOn("HP001", "HpUnitName"));
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PiMultiUnit = true; });
    form->FPower->acReadOnlyMx = QStringLiteral("HpUnitName");
    EXPECT_TRUE(lockedOn("HP001", "HpUnitName"));
    // A user whose quantities are read-only keeps them so on every line, and
    // the unit that would change them with them.
    form->FPower->acReadOnlyMx = QStringLiteral("S_SLUnit");
    EXPECT_TRUE(lockedOn("HP001", "S_SLUnit"));
    EXPECT_TRUE(lockedOn("HP001", "HpUnitName"));
    EXPECT_TRUE(lockedOn("HP099", "S_SLUnit"));
    form->FPower->acReadOnlyMx.clear();
    EXPECT_FALSE(lockedOn("HP001", "S_SLUnit"));
}

// Deleting a line asks first; No keeps it, Yes takes it and the totals with it.
TEST_F(BillWindow, DeletingALineAsksAndTheTotalsFollow)
{
    BoxAnswers boxes(ui::IDNO);
    open();
    addLine(QStringLiteral("HP001"), 2);
    addLine(QStringLiteral("HP002"), 3);
    const double before = form->SqlMaster->FieldByName(QStringLiteral("S_SLSUM")).asFloat();
    form->QmBtnDelete->click();
    EXPECT_EQ(boxes.texts, QStringList{GetLangText(QStringLiteral("QmBillData_Ask_Delete"))});
    EXPECT_EQ(form->SqlDetail->RecordCount(), 2);
    boxes.answer = ui::IDYES;
    const double gone = form->SqlDetail->FieldByName(QStringLiteral("S_SL")).asFloat();
    form->QmBtnDelete->click();
    EXPECT_EQ(form->SqlDetail->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(form->SqlMaster->FieldByName(QStringLiteral("S_SLSUM")).asFloat(), before - gone);
}

// What a double-click on a line's attached file may start: documents, never programs.
TEST(BillLineFiles, OnlyDocumentsOpenFromALine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto make = [&dir](const char *name, const QByteArray &content, bool executable = false) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    };
    const struct
    {
        const char *what;
        QString path;
        bool opens;
    } rows[] = {
        {"a text document", make("order.txt", "3 boxes"), true},
        {"a picture", make("goods.png", QByteArray::fromHex("89504e470d0a1a0a")), true},
        {"a script marked executable", make("run.txt", "#!/bin/sh\necho hi\n", true), false},
        {"a shell script by its name", make("install.sh", "#!/bin/sh\nrm -rf ~\n"), false},
        {"a Windows program by its name", make("setup.EXE", "MZ"), false},
        {"a desktop launcher", make("open.desktop", "[Desktop Entry]\nExec=sh\n"), false},
        {"a file that is not there", dir.filePath(QStringLiteral("gone.pdf")), false},
        {"a folder", dir.path(), false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(BillLinkFileMayOpen(r.path), r.opens) << r.what;
}

}  // namespace

namespace {

// The operations menu offers what the page and the bill's state allow.
TEST_F(BillWindow, OperationsMenuFollowsThePageAndTheBillsState)
{
    BoxAnswers boxes(ui::IDYES);
    open();
    form->FPower->acVoid = true;
    form->FPower->acBillDraft = true;
    form->FPower->acAuditingRe = true;
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PrQmIsAllowExportExcel = false; });
    auto offered = [this] {
        form->QmBtnOperationClick(form->QmBtnOperation);
        QStringList names;
        for (QAction *a : form->PopupOperation->findChildren<QAction *>())
            if (a->isVisible() && a->isEnabled() && !a->objectName().isEmpty())
                names << a->objectName();
        names.sort();
        return names;
    };
    auto has = [](const QStringList &names, std::initializer_list<const char *> wanted) {
        QStringList missing;
        for (const char *w : wanted)
            if (!names.contains(QLatin1String(w)))
                missing << QLatin1String(w);
        return missing;
    };
    auto hasNone = [](const QStringList &names, std::initializer_list<const char *> unwanted) {
        QStringList there;
        for (const char *w : unwanted)
            if (names.contains(QLatin1String(w)))
                there << QLatin1String(w);
        return there;
    };
    // A new bill: its lines may go, it may be copied; nothing is voided or un-audited.
    QStringList now = offered();
    EXPECT_EQ(has(now, {"NItemDelete", "NItemDeleteAll", "NItemDeleteZero", "NBillCopy", "NBillImport", "NBillExport"}), QStringList());
    EXPECT_EQ(hasNone(now, {"NBillVoid", "NBillDraft", "NBillAuditRe", "NBillImportBat", "NBillAuditAll", "NBillListExp"}),
              QStringList());
    // Saved and posted: it may be voided.
    addLine(QStringLiteral("HP001"), 2);
    typeInto("DBEditItembh", QStringLiteral("G001"));
    form->QmBtnSave->click();
    ASSERT_NE(header("BillNo"), QStringLiteral("NEW"));
    now = offered();
    if (form->Features().FCalcVoid && form->Features().FCalcIsOk)
        EXPECT_TRUE(now.contains(QStringLiteral("NBillVoid")));
    EXPECT_FALSE(now.contains(QStringLiteral("NBillAuditRe")));
    // Audited: read-only, so nothing changes its lines; it may be un-audited.
    changeBill(header("BillNo"), {{"IsAuditing", true}, {"AssessorBh", QStringLiteral("SYSTEM")}});
    form->QmBtnCancelClick(nullptr);
    now = offered();
    EXPECT_EQ(hasNone(now, {"NItemDelete", "NItemDeleteAll", "NItemDeleteZero", "NBillImport", "NBillVoid", "NBillDraft"}),
              QStringList());
    EXPECT_TRUE(now.contains(QStringLiteral("NBillAuditRe")));
    // The browse page: the whole list's commands, not the bill's.
    form->QmBtnTabSwitch->click();
    now = offered();
    EXPECT_EQ(has(now, {"NBillImportBat", "NBillAuditAll", "NBillAudit2All"}), QStringList());
    EXPECT_EQ(hasNone(now, {"NItemDelete", "NBillCopy", "NBillExport", "NBillListExp"}), QStringList());
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PrQmIsAllowExportExcel = true; });
    EXPECT_TRUE(offered().contains(QStringLiteral("NBillListExp")));
}

}  // namespace
