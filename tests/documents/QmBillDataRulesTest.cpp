// The bill window's rules on the demo firm's purchase receipts: the tax type
// flowing to the lines and their columns, the browse conditions, read-only
// states, two users saving the same bill, and the save checks of the window.

#include "BillWindowSupport.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/panels/PageControlQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/SysPublicReport.h"
#include "platform/io/ChineseConvert.h"
#include "server/BillClient.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

using namespace billtest;

namespace {

// A saved bill of three lines, current on the edit page; its number.
QString saveThreeLineBill(BillWindow &t, TBillStockPlain *form)
{
    (void)t;
    form->SqlMaster->Edit();
    form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).setValue(QStringLiteral("G002"));
    for (const char *code : {"HP001", "HP002", "HP003"}) {
        form->SqlDetail->Append();
        form->SqlDetail->FieldByName(QStringLiteral("Hpbh")).setText(QString::fromLatin1(code));
        form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(3.0);
        form->SqlDetail->Post();
    }
    form->QmBtnSave->click();
    return form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
}

// The list holds the one bill and not the other (bills of other tests on
// the same server may stand beside them).
testing::AssertionResult listsOnly(const QStringList &listed, const QString &in, const QString &out)
{
    if (listed.contains(in) && !listed.contains(out))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << listed.join(u' ').toStdString() << " should hold " << in.toStdString() << " and not "
                                       << out.toStdString();
}

bool columnShown(TBillStockPlain *form, const char *field)
{
    const int c = form->DBGridQm1->columnOfField(QLatin1String(field));
    return c >= 0 && form->DBGridQm1->columnVisible(c);
}

TEST_F(BillWindow, TaxTypeFlowsToEveryLineAndShowsOrHidesTheTaxColumns)
{
    BoxAnswers boxes(ui::IDYES);
    larktest::ChangeSettings([](TQmAppSettings &a) { a.QmDeTaxRate = 13; });
    open();
    ASSERT_TRUE(form->Features().FCalcTax);
    addLine(QStringLiteral("HP001"), 10);
    addLine(QStringLiteral("HP004"), 2);

    form->ChooseTaxType(2);
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("TaxRate")).asFloat(), 13);
    double tax = 0;
    for (form->SqlDetail->First(); !form->SqlDetail->Eof(); form->SqlDetail->Next()) {
        EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("TaxRate")).asFloat(), 13);
        EXPECT_GT(form->SqlDetail->FieldByName(QStringLiteral("J_SE")).asFloat(), 0);
        tax += form->SqlDetail->FieldByName(QStringLiteral("J_SE")).asFloat();
    }
    EXPECT_NEAR(form->SqlMaster->FieldByName(QStringLiteral("J_SESUM")).asFloat(), tax, 1e-9);
    for (const char *f : {"TaxRate", "J_SE", "D_DJTax", "J_JEHS"})
        EXPECT_TRUE(columnShown(form, f)) << f;

    form->ChooseTaxType(0);
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("TaxType")).asInteger(), 0);
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("TaxRate")).asFloat(), 0);
    for (form->SqlDetail->First(); !form->SqlDetail->Eof(); form->SqlDetail->Next()) {
        EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("TaxRate")).asFloat(), 0);
        EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("J_SE")).asFloat(), 0);
    }
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("J_SESUM")).asFloat(), 0);
    for (const char *f : {"TaxRate", "J_SE", "D_DJTax", "J_JEHS"})
        EXPECT_FALSE(columnShown(form, f)) << f;
    EXPECT_FALSE(form->QmLabelTaxRate->isEnabled());
}

TEST_F(BillWindow, BrowsePageFiltersByEachCondition)
{
    BoxAnswers boxes(ui::IDYES);
    open();
    const QString mine = saveThreeLineBill(*this, form);
    // A second bill of another maker, partner and warehouse, audited.
    form->QmBtnNewBill->click();
    form->SetHeaderWarehouse(QStringLiteral("CK02"));
    form->SqlMaster->Edit();
    form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).setValue(QStringLiteral("G003"));
    addLine(QStringLiteral("HP006"), 1);
    form->QmBtnSave->click();
    const QString other = header("BillNo");
    ASSERT_NE(other, QStringLiteral("NEW"));
    EXPECT_EQ(header("Ckbh"), QStringLiteral("CK02"));
    changeBill(other, {{"zdrbh", QStringLiteral("0001")}, {"IsAuditing", true}, {"AssessorBh", QStringLiteral("SYSTEM")}});
    form->QmBtnTabSwitch->click();
    form->DBDateTimeEditBegin->setText(QStringLiteral("2026-01-01"));
    form->DBDATETimeEditEnd->setText(QDate::currentDate().toString(Qt::ISODate));
    auto listed = [this] {
        form->QmBtnSearch->click();
        QStringList numbers;
        for (form->SqlMaster->First(); !form->SqlMaster->Eof(); form->SqlMaster->Next())
            numbers << form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
        return numbers;
    };
    const QStringList all = listed();
    ASSERT_TRUE(all.contains(mine));
    ASSERT_TRUE(all.contains(other));

    // The partner filter.
    form->DBEditQmQryItemBh->setText(QStringLiteral("G002"));
    EXPECT_EQ(listed(), QStringList{mine});
    form->DBEditQmQryItemBh->clear();
    // The warehouse filter, as the tree button leaves it.
    // (Other tests of this server may have saved bills there too.)
    form->DBEditQmQryCkbh->setText(QStringLiteral("CK02|原料仓"));
    EXPECT_TRUE(listsOnly(listed(), other, mine));
    for (form->SqlMaster->First(); !form->SqlMaster->Eof(); form->SqlMaster->Next())
        EXPECT_TRUE(header("Ckbh").startsWith(QStringLiteral("CK02"))) << header("BillNo").toStdString();
    form->DBEditQmQryCkbh->clear();
    // The audit state.
    form->DBComboBoxAuditing->setCurrentIndex(form->DBComboBoxAuditing->KeyItems.indexOf(QStringLiteral("1")));
    EXPECT_TRUE(listsOnly(listed(), other, mine));
    form->DBComboBoxAuditing->setCurrentIndex(form->DBComboBoxAuditing->KeyItems.indexOf(QStringLiteral("0")));
    EXPECT_FALSE(listed().contains(other));
    // Void bills only under their own state.
    changeBill(mine, {{"UserVoid", QStringLiteral("SYSTEM")}});
    EXPECT_FALSE(listed().contains(mine));
    form->DBComboBoxAuditing->setCurrentIndex(form->DBComboBoxAuditing->KeyItems.indexOf(QStringLiteral("5")));
    EXPECT_EQ(listed(), QStringList{mine});
    form->DBComboBoxAuditing->setCurrentIndex(0);
    // The maker.
    const int maker = form->DBLookupComboboxQryZdrbh->findText(QStringLiteral("0001"), Qt::MatchContains);
    if (maker >= 0) {
        form->DBLookupComboboxQryZdrbh->setCurrentIndex(maker);
        EXPECT_TRUE(listsOnly(listed(), other, mine));
        form->DBLookupComboboxQryZdrbh->setCurrentIndex(-1);
    }
    // Users who see only their own bills.
    form->FPower->acBillViewOther = true;
    EXPECT_FALSE(listed().contains(other));
    form->FPower->acBillViewOther = false;
    // The date range, and the age limit of the user.
    form->DBDateTimeEditBegin->setText(QStringLiteral("2000-01-01"));
    form->DBDATETimeEditEnd->setText(QStringLiteral("2000-01-31"));
    EXPECT_TRUE(listed().isEmpty());
    larktest::ChangeSettings([](TQmAppSettings &a) { a.RgViewBillDays = 7; });
    form->DBDATETimeEditEnd->setText(QDate::currentDate().toString(Qt::ISODate));
    const QStringList recent = listed();
    EXPECT_TRUE(recent.contains(other));
    EXPECT_EQ(form->DBDateTimeEditBegin->text(), QDate::currentDate().addDays(-7).toString(Qt::ISODate));
    // Rows are drawn by state: audited green, void red.
    grid::CellParams params;
    ASSERT_TRUE(form->SqlMaster->Locate(QStringLiteral("BillNo"), db::Variant(other)));
    form->DBGridQm2GetCellParams(0, nullptr, params);
    EXPECT_EQ(params.fontColor, billcolor::Green);
    form->DBComboBoxAuditing->setCurrentIndex(form->DBComboBoxAuditing->KeyItems.indexOf(QStringLiteral("5")));
    ASSERT_EQ(listed(), QStringList{mine});
    params = {};
    form->DBGridQm2GetCellParams(0, nullptr, params);
    EXPECT_EQ(params.fontColor, billcolor::Red);
}

TEST_F(BillWindow, ReadOnlyByStateAndRight)
{
    BoxAnswers boxes(ui::IDYES);
    open();
    const QString number = saveThreeLineBill(*this, form);
    const QString me = MyLocale.LoginUserID;
    struct Case
    {
        const char *what;
        bool audited = false;
        const char *voidBy = "";
        const char *maker = nullptr;  // null: the user himself
        bool editSelf = true;
        bool editOther = true;
        int closedDaysAfterBill = 0;  // the closing date this many days after the bill's date
        const char *branch = "";      // the user's warehouse branches
        bool mayEditDate = true;
        bool priceLocked = false;
        bool readOnly = false;
    } cases[] = {
        {.what = "saved"},
        {.what = "audited", .audited = true, .readOnly = true},
        // The server audits no void bill: an audited bill voided later is the way to both.
        {.what = "audited and void", .audited = true, .voidBy = "SYSTEM", .readOnly = true},
        {.what = "void", .voidBy = "SYSTEM", .readOnly = true},
        {.what = "own bill without the right to change own bills", .editSelf = false, .readOnly = true},
        {.what = "own bill, others' bills locked", .editOther = false},
        {.what = "another user's bill without the right to change it", .maker = "0001", .editOther = false, .readOnly = true},
        {.what = "another user's bill with the right", .maker = "0001", .editSelf = false},
        {.what = "dated before the closing date", .closedDaysAfterBill = 1, .readOnly = true},
        {.what = "closing date on the bill's day", .closedDaysAfterBill = 0},
        {.what = "warehouse outside the user's branches", .branch = "FG01", .readOnly = true},
        {.what = "warehouse within one of the user's branches", .branch = "FG01;CK"},
        {.what = "bill date locked for the user", .mayEditDate = false},
        {.what = "unit price locked for the user", .priceLocked = true},
    };
    // Controls added to the page after it was built follow as well: an edit
    // in a panel of its own, and the grid's own search edit.
    auto *later = new TDBEditQm(new QWidget(form->QmPanel13));
    later->setObjectName(QStringLiteral("DBEditAddedLater"));
    form->DBGridQm1->setFocus();
    form->DBGridQm1->QmSearchBegin();
    auto *search = form->DBGridQm1->findChild<TDBEditQm *>(QStringLiteral("EditSearch"));
    ASSERT_NE(search, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        changeBill(number, {{"IsAuditing", c.audited},
                            {"AssessorBh", c.audited ? QStringLiteral("SYSTEM") : QString()},
                            {"UserVoid", QString::fromLatin1(c.voidBy)},
                            {"zdrbh", c.maker ? QString::fromLatin1(c.maker) : me}});
        form->FPower->acBillEditSelf = c.editSelf;
        form->FPower->acBillEditOther = c.editOther;
        const QDate billDay = form->SqlMaster->FieldByName(QStringLiteral("NDate")).value().toQDateTime().date();
        AccountDateMax = c.closedDaysAfterBill ? QDateTime(billDay.addDays(c.closedDaysAfterBill), QTime(0, 0)) : QDateTime();
        larktest::ChangeSettings([&c](TQmAppSettings &a) {
            a.RgCkbh1 = QString::fromLatin1(c.branch);
            a.PrBillNDateEdit = c.mayEditDate;
            a.PrQmIsLimitEditPrice = c.priceLocked;
        });
        form->QmBtnCancelClick(nullptr);

        EXPECT_EQ(form->QmEvent->QmReadOnly, c.readOnly);
        EXPECT_EQ(form->QmBtnSave->isEnabled(), !c.readOnly);
        EXPECT_EQ(form->QmBtnDelete->isEnabled(), !c.readOnly);
        EXPECT_EQ(form->QmBtnAddNew->isEnabled(), !c.readOnly);
        EXPECT_EQ(form->DBGridQm1->readOnly(), c.readOnly);
        EXPECT_EQ(form->DBEditItembh->isReadOnly(), c.readOnly);
        EXPECT_EQ(form->DBEditYwbh->isReadOnly(), c.readOnly);
        EXPECT_EQ(form->DBDateTimeEditNDate->isReadOnly(), c.readOnly || !c.mayEditDate);
        EXPECT_EQ(later->isReadOnly(), c.readOnly);
        EXPECT_EQ(search->isReadOnly(), c.readOnly);
        // Read-only by design whatever the state.
        EXPECT_TRUE(form->DBEditItemmc->isReadOnly());
        EXPECT_TRUE(form->DBEditQmBillNo->isReadOnly());
        EXPECT_TRUE(form->DBComboBoxAuditing->isEnabled());
        if (c.priceLocked)
            EXPECT_TRUE(form->DBGridQm1->FindColumnByField(QStringLiteral("D_DJ"))->readOnly);
        // Every move stays possible.
        for (TQmBtn *b : {form->QmBtnCancel, form->QmBtnExit, form->QmBtnPrior, form->QmBtnNext, form->QmBtnTabSwitch})
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    }
    AccountDateMax = QDateTime();
    larktest::ChangeSettings([](TQmAppSettings &a) {
        a.RgCkbh1.clear();
        a.PrQmIsLimitEditPrice = false;
    });
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), number);
    // Without the right to make bills the new-bill button is off and a new bill is refused.
    form->FPower->acNew = false;
    form->QmEvent->UpdateState(nullptr);
    EXPECT_FALSE(form->QmBtnNewBill->isEnabled());
}

TEST_F(BillWindow, SecondUserSavingTheSameBillIsRefusedAndKeepsTheTypedLines)
{
    BoxAnswers boxes(ui::IDYES);
    open();
    const QString number = saveThreeLineBill(*this, form);
    TBillStockPlain *first = form;
    auto *second = CreateForm(new TBillStockPlain);
    second->setObjectName(QStringLiteral("BillJH2"));
    second->QmBtnTabSwitch->click();
    second->DBEditQryBillNo->setText(number);
    second->QmBrowseExecute(second->QmLabelSearch);
    second->DBGridQm2DblClick(second->DBGridQm2);
    ASSERT_EQ(second->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), number);

    first->SqlDetail->First();
    first->SqlDetail->Edit();
    first->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(7.0);
    first->SqlDetail->Post();
    first->QmBtnSave->click();

    second->SqlMaster->Edit();
    second->SqlMaster->FieldByName(QStringLiteral("BZ_jh")).setValue(QStringLiteral("第二个用户"));
    second->SqlDetail->Append();
    second->SqlDetail->FieldByName(QStringLiteral("Hpbh")).setText(QStringLiteral("HP005"));
    second->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(2.0);
    second->SqlDetail->Post();
    std::string error;
    try {
        second->QmBtnSaveClick(second->QmBtnSave);
    } catch (const std::exception &e) {
        error = e.what();
    }
    // The bill named, and why: another user saved it after it was opened.
    EXPECT_EQ(QString::fromStdString(error),
              GetLangTextFmt(QStringLiteral("QmBillData_SaveChangedByOther"), {second->Caption(), number}))
        << error;
    EXPECT_TRUE(QString::fromStdString(error).contains(number)) << error;
    EXPECT_EQ(second->SqlDetail->RecordCount(), 4);
    EXPECT_EQ(second->SqlMaster->FieldByName(QStringLiteral("BZ_jh")).asString(), QStringLiteral("第二个用户"));
    EXPECT_TRUE(second->QmBillCheckChang());
    EXPECT_FALSE(second->QmEvent->QmReadOnly);
    delete second;
}

// Another session, another user, saves the bill this window has open: the
// refusal names the bill and says why, in the user's language; what was
// typed stays for another try.
TEST_F(BillWindow, ASaveAfterAnotherSessionChangedTheBillNamesTheBill)
{
    BoxAnswers boxes(ui::IDYES);
    open();
    const QString number = saveThreeLineBill(*this, form);
    ASSERT_TRUE(number.startsWith(QStringLiteral("JH"))) << number.toStdString();
    larktest::BillClient other(port, QStringLiteral("0001"));
    other.execute(QStringLiteral("UPDATE JH SET BZ_jh = N'另一个会话' WHERE BillNo = '%1'").arg(number));

    form->SqlMaster->Edit();
    form->SqlMaster->FieldByName(QStringLiteral("BZ_jh")).setValue(QStringLiteral("这个窗口"));
    form->SqlDetail->First();
    form->SqlDetail->Edit();
    form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(8.0);
    form->SqlDetail->Post();
    QString error;
    try {
        form->QmBtnSaveClick(form->QmBtnSave);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    EXPECT_EQ(error, GetLangTextFmt(QStringLiteral("QmBillData_SaveChangedByOther"), {form->Caption(), number}));
    EXPECT_TRUE(error.contains(number) && error.contains(form->Caption())) << error.toStdString();
    EXPECT_TRUE(form->QmBillCheckChang());
    EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 8.0);
    // The message table says it in each of its languages.
    const int lang = MyLocale.LangID;
    QStringList texts;
    for (const int id : {2052, 1028, 1033, 1036}) {
        larktest::ChangeLocale([&](TMyLocale &l) { l.LangID = id; });
        texts << GetLangTextFmt(QStringLiteral("QmBillData_SaveChangedByOther"), {form->Caption(), number});
        EXPECT_TRUE(texts.last().contains(number)) << id;
        EXPECT_FALSE(texts.last().contains(QStringLiteral("QmBillData"))) << id;
    }
    larktest::ChangeLocale([&](TMyLocale &l) { l.LangID = lang; });
    EXPECT_EQ(texts.removeDuplicates(), 0) << texts.join(u'|').toStdString();
}

// A negative line on a receipt (goods sent back) is asked about; No keeps
// the bill unsaved, Yes saves it.
TEST_F(BillWindow, ANegativeLineOnAReceiptIsAskedAbout)
{
    BoxAnswers boxes(ui::IDNO);
    open();
    typeInto("DBEditItembh", QStringLiteral("G001"));
    addLine(QStringLiteral("HP001"), -5);
    const QString question = GetLangTextFmt(
        QStringLiteral("QmBillData_ValidNumeric3"),
        {QStringLiteral("HP001"), form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).displayLabel()});
    EXPECT_THROW(form->QmBtnSaveClick(form->QmBtnSave), ui::EAbort);
    EXPECT_EQ(boxes.texts, QStringList{question});
    EXPECT_EQ(header("BillNo"), QStringLiteral("NEW"));
    boxes.answer = ui::IDYES;
    boxes.texts.clear();
    form->QmBtnSaveClick(form->QmBtnSave);
    EXPECT_EQ(boxes.texts.count(question), 1) << boxes.texts.join(u'|').toStdString();
    EXPECT_TRUE(header("BillNo").startsWith(QStringLiteral("JH")));
}

// What the window shows a user: accelerators as accelerators, whole dates,
// the auditor by name, the browse quantity with its unit named.
TEST_F(BillWindow, TheWindowShowsWhatTheUserReads)
{
    BoxAnswers boxes(ui::IDYES);
    open();
    // A caption with an accelerator labels the editor after it.
    EXPECT_EQ(form->QmLabelItembh->buddy(), form->DBEditItembh);
    EXPECT_EQ(form->QmLabelItembh->text(), QStringLiteral("供应商&G"));
    for (QLabel *label : form->findChildren<QLabel *>()) {
        const QString shown = QString(label->text()).remove(QStringLiteral("&&"));
        if (shown.contains(u'&'))
            EXPECT_NE(label->buddy(), nullptr) << label->objectName().toStdString() << ' ' << label->text().toStdString();
    }
    // The bill date shows with its time, not cut at its start.
    form->resize(900, 600);
    form->DBDateTimeEditNDate->setText(QStringLiteral("2026-12-15 01:14:10"));
    QApplication::processEvents();
    const QLineEdit *date = form->DBDateTimeEditNDate;
    EXPECT_GE(date->width(), date->fontMetrics().horizontalAdvance(date->text()) + 6) << date->width();

    // Audited by the user: the auditor shows by name, as the maker does.
    const QString number = saveThreeLineBill(*this, form);
    double base = 0;
    for (form->SqlDetail->First(); !form->SqlDetail->Eof(); form->SqlDetail->Next())
        base += form->SqlDetail->FieldByName(QStringLiteral("S_SL")).asFloat();
    form->QmBillAuditAction(form->QmBtnAuditing);
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("AssessorBh")).asString(), QStringLiteral("SYSTEM"));
    EXPECT_EQ(form->DBEditQmAssessorBh->text(), form->DBEditQmZdrmc->text());
    EXPECT_EQ(form->DBEditQmAssessorBh->text(), QStringLiteral("系统管理员"));
    changeBill(number, {{"AssessorBh", db::Variant(QStringLiteral("0001"))}});
    form->QmBtnTabSwitch->click();
    form->DBEditQryBillNo->setText(number);
    form->QmBrowseExecute(form->QmLabelSearch);
    ASSERT_EQ(form->SqlMaster->RecordCount(), 1);
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("AssessorBh")).text(), QStringLiteral("王小丽"));
    // Painted while another call waits for the server, an auditor not looked
    // up yet shows by code and asks nothing: the channel takes one call at a
    // time. Painted after it, by name.
    ExecSQL(QStringLiteral("INSERT INTO UserInfo (UserID, UserName, PassWord) VALUES ('0009', '李大山', '')"), {});
    TDataSetQm *users = SysDataSet(QStringLiteral("SqlUserInfo"));
    const bool usersOpen = users && users->Active();
    if (usersOpen)
        users->Close();
    db::Field &auditor = form->SqlMaster->FieldByName(QStringLiteral("AssessorBh2"));
    // Not shown yet: the window's editors wait.
    form->SqlMaster->DisableControls();
    form->SqlMaster->Edit();
    auditor.setValue(db::Variant(QStringLiteral("0009")));
    QString painted, failure;
    QTimer paint;
    paint.setInterval(1);
    QObject::connect(&paint, &QTimer::timeout, form, [&] {
        if (!SysData->RODataSnapConnection.Channel()->isWaiting())
            return;
        paint.stop();
        try {
            painted = auditor.text();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
    });
    paint.start();
    // A read long enough that the wait runs the event loop.
    GetSQLValue(QStringLiteral("SELECT COUNT(*) AS N FROM QmDBSetStru a, QmDBSetStru b WHERE a.Col_ID + b.Col_ID < 0"), {},
                QStringLiteral("N"));
    paint.stop();
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(painted, QStringLiteral("0009"));
    EXPECT_EQ(auditor.text(), QStringLiteral("李大山"));
    form->SqlMaster->Cancel();
    form->SqlMaster->EnableControls();
    ExecSQL(QStringLiteral("DELETE FROM UserInfo WHERE UserID = '0009'"), {});
    if (usersOpen)
        users->Open();
    // The browse page's quantity is in base units, and says so.
    const int qty = form->DBGridQm2->columnOfField(QStringLiteral("S_SLSUM"));
    ASSERT_GE(qty, 0);
    EXPECT_TRUE(form->DBGridQm2->column(qty).title.contains(QStringLiteral("基本单位")))
        << form->DBGridQm2->column(qty).title.toStdString();
    EXPECT_DOUBLE_EQ(form->SqlMaster->FieldByName(QStringLiteral("S_SLSUM")).asFloat(), base);
    ExecSQL(QStringLiteral("UPDATE JH SET IsAuditing=0, AssessorBh='' WHERE BillNo=:P1"), {number});
}

// Switched to traditional Chinese with the bill open, the grids' column
// titles change with the captions; back in simplified Chinese they are
// the design texts again.
TEST_F(BillWindow, GridTitlesFollowTraditionalChinese)
{
    if (!io::chineseConversionAvailable())
        GTEST_SKIP() << "no character mapping in this build";
    open();
    const auto title = [this] {
        const int c = form->DBGridQm1->columnOfField(QStringLiteral("S_SLUnit"));
        return c < 0 ? QString() : form->DBGridQm1->model()->headerData(c, Qt::Horizontal).toString();
    };
    ASSERT_EQ(title(), QStringLiteral("数量"));
    const QString label = form->QmLabelItembh->text();
    SetLanguageID(1028);
    form->SetControlFont(form);
    EXPECT_EQ(form->QmLabelItembh->text(), ToTraditional(label));
    EXPECT_EQ(title(), QStringLiteral("數量"));
    SetLanguageID(2052);
    form->SetControlFont(form);
    EXPECT_EQ(title(), QStringLiteral("数量"));
    larktest::ChangeLocale([&](TMyLocale &l) { l.LangID = 2052; });
}

TEST_F(BillWindow, SaveChecksOfTheWindowRefuseAndKeepTheBill)
{
    BoxAnswers boxes(ui::IDYES);
    open();
    auto refused = [this]() -> QString {
        try {
            form->QmBtnSaveClick(form->QmBtnSave);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    };
    addLine(QStringLiteral("HP001"), 1);
    // The supplier is required where the form shows it.
    EXPECT_EQ(refused(), GetLangText(QStringLiteral("QmBillData_ValidItembh")));
    form->SqlMaster->Edit();
    form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).setValue(QStringLiteral("G001"));
    // The staff member when the account asks for one.
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PiUseYwbhNeed = true; });
    EXPECT_EQ(refused(), QStringLiteral("经手人不能为空!"));
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PiUseYwbhNeed = false; });
    // A bill date too far back for the date window; the message names the server's day.
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PiBillNDateMin = 3; });
    form->SqlMaster->Edit();
    form->SqlMaster->FieldByName(QStringLiteral("NDate")).setValue(db::Variant::fromDateTime(QDateTime::currentDateTime().addDays(-3)));
    EXPECT_TRUE(refused().contains(QDate::currentDate().addDays(-2).toString(Qt::ISODate)));
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PiBillNDateMin = 0; });
    // Far from the working date: No leaves the bill unsaved, silently.
    boxes.answer = ui::IDNO;
    boxes.texts.clear();
    form->SqlMaster->Edit();
    form->SqlMaster->FieldByName(QStringLiteral("NDate")).setValue(db::Variant::fromDateTime(QDateTime::currentDateTime().addDays(8)));
    EXPECT_TRUE(refused().isEmpty());
    EXPECT_EQ(boxes.texts, QStringList{GetLangText(QStringLiteral("QmBillData_ValidDate2"))});
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    EXPECT_EQ(form->SqlDetail->RecordCount(), 1);
    // A user restricted to another branch.
    larktest::ChangeSettings([](TQmAppSettings &a) { a.RgCkbh1 = QStringLiteral("FG01"); });
    form->SqlMaster->Edit();
    form->SqlMaster->FieldByName(QStringLiteral("NDate")).setValue(db::Variant::fromDateTime(QDateTime::currentDateTime()));
    EXPECT_EQ(refused(), GetLangText(QStringLiteral("QmBillData_ValidZdrbh1")));
    larktest::ChangeSettings([](TQmAppSettings &a) { a.RgCkbh1 = QStringLiteral("FG01;CK"); });
    boxes.answer = ui::IDYES;
    EXPECT_TRUE(refused().isEmpty());
    EXPECT_NE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    larktest::ChangeSettings([](TQmAppSettings &a) { a.RgCkbh1.clear(); });
}

}  // namespace

namespace {

// A suite of its own: its server goes away in the middle of the test.
class BillWindowServerLost : public BillWindow
{
};

TEST_F(BillWindowServerLost, ServerLostDuringSaveReportsAndLeavesTheBillEditableAndUnsaved)
{
    BoxAnswers boxes(ui::IDNO);
    open();
    typeInto("DBEditItembh", QStringLiteral("G001"));
    addLine(QStringLiteral("HP001"), 2);
    addLine(QStringLiteral("HP002"), 3);
    server->stop();
    std::string error;
    try {
        form->QmBtnSaveClick(form->QmBtnSave);
    } catch (const std::exception &e) {
        error = e.what();
    }
    // The system's own message of a lost connection.
    EXPECT_TRUE(QString::fromStdString(error).contains(QStringLiteral("服务器"))) << error;
    EXPECT_EQ(header("BillNo"), QStringLiteral("NEW"));
    EXPECT_EQ(form->SqlDetail->RecordCount(), 2);
    EXPECT_TRUE(form->QmBtnSave->isEnabled());
    EXPECT_FALSE(form->QmEvent->QmReadOnly);
}

}  // namespace

namespace {

// A form whose partners are branches, as the requisitions are.
class TDeeperBill : public TBillStockPlain
{
    Q_OBJECT
public:
    using TBillStockPlain::TBillStockPlain;
    bool PartnersAreBranches() const override { return true; }
};

TEST_F(BillWindow, LookupConditionsOfTheHeaderEditors)
{
    BoxAnswers boxes(ui::IDYES);
    open();
    // The partner lookup over customers leaves members out of a plain document.
    form->QmSelectBoxMaster->SourceDb = QStringLiteral("KhdanEx");
    form->QmSelectBoxMaster->QmAlias = QStringLiteral("Khdan");
    EXPECT_EQ(form->QmSelectBoxMasterGetWhereEx(nullptr), QStringLiteral("KhdanEx.StopUse=0 and KhdanEx.ItemType<>8"));
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PIBillXSUseVIP = true; });
    EXPECT_EQ(form->QmSelectBoxMasterGetWhereEx(nullptr), QStringLiteral("KhdanEx.StopUse=0"));
    std::unique_ptr<TDeeperBill> deeper(CreateForm(new TDeeperBill));
    deeper->setObjectName(QStringLiteral("BillJH3"));
    deeper->QmSelectBoxMaster->SourceDb = QStringLiteral("KhdanEx");
    deeper->QmSelectBoxMaster->QmAlias = QStringLiteral("Khdan");
    EXPECT_EQ(deeper->QmSelectBoxMasterGetWhereEx(nullptr),
              QStringLiteral("KhdanEx.StopUse=0 and KhdanEx.ItemType in (11, 13, 20, 30) "));
    larktest::ChangeSettings([](TQmAppSettings &a) { a.RgCkType = 11; });
    EXPECT_EQ(deeper->QmSelectBoxMasterGetWhereEx(nullptr), QStringLiteral("KhdanEx.StopUse=0"));

    // Staff: sales staff in use, or the header department's staff.
    EXPECT_EQ(form->QmSelectBoxYwbhGetWhereEx(nullptr), QStringLiteral(" IsSales=1 and StopUse=0"));
    form->SqlMaster->Edit();
    form->SqlMaster->FieldByName(QStringLiteral("DeptBh")).setValue(QStringLiteral("001-"));
    // The staff as the documents read them keep the department in RyDept.
    EXPECT_EQ(form->QmSelectBoxYwbhGetWhereEx(nullptr), QStringLiteral("RyDept='001-'"));
    // That department's staff are found, salespeople or not.
    addLine(QStringLiteral("HP001"), 1);
    addLine(QStringLiteral("HP002"), 1);
    typeInto("DBEditYwbh", QStringLiteral("Y001"));
    EXPECT_EQ(header("Ywbh"), QStringLiteral("Y001"));
    // A salesman of another department takes the bill there, and every line with him.
    form->SqlMaster->Edit();
    form->SqlMaster->FieldByName(QStringLiteral("DeptBh")).setValue(QString());
    typeInto("DBEditYwbh", QStringLiteral("Y002"));
    EXPECT_EQ(header("Ywbh"), QStringLiteral("Y002"));
    EXPECT_EQ(header("DeptBh"), QStringLiteral("002-001-"));
    for (form->SqlDetail->First(); !form->SqlDetail->Eof(); form->SqlDetail->Next())
        EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("Ywbh")).asString(), QStringLiteral("Y002"));
    form->SqlMaster->Edit();
    form->SqlMaster->FieldByName(QStringLiteral("DeptBh")).setValue(QStringLiteral("001-"));
    // A line's warehouse lies below the bill's; elsewhere within the user's branch.
    EXPECT_EQ(form->QmSelectBoxDetailCkbhGetWhereEx(form->DBGridQm1), QStringLiteral("CkType.Key_ Like 'CK01%'"));
    larktest::ChangeSettings([](TQmAppSettings &a) { a.RgCkbh1 = QStringLiteral("FG01"); });
    EXPECT_EQ(form->QmSelectBoxDetailCkbhGetWhereEx(form->DBEditCkbh), QStringLiteral("CkType.Key_ Like 'FG01%'"));
    larktest::ChangeSettings([](TQmAppSettings &a) { a.RgCkbh1.clear(); });
    EXPECT_EQ(form->QmSelectBoxDetailCkbhGetWhereEx(form->DBEditCkbh), QString());
    // Picking an empty warehouse key changes nothing.
    form->SetHeaderWarehouse(QString());
    EXPECT_EQ(header("Ckbh"), QStringLiteral("CK01"));
}

}  // namespace

#include "QmBillDataRulesTest.moc"
#include "support/SessionValues.h"

TEST_F(BillWindow, PrintFromCodePreviewsTheSavedBillThroughItsTemplateAndKeepsTheAuditRule)
{
    BoxAnswers boxes(ui::IDYES);
    open();
    const QString number = saveThreeLineBill(*this, form);
    // The print rule of the account set: an unaudited bill is refused.
    larktest::ChangeSettings([](TQmAppSettings &a) { a.QmPrintAuditingLevel = 1; });
    EXPECT_ANY_THROW(form->QmBtnPrintClick(nullptr));
    larktest::ChangeSettings([](TQmAppSettings &a) { a.QmPrintAuditingLevel = 0; });

    QString text;
    auto *timer = new QTimer(form);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &text] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w->objectName() != QLatin1String("ReportPreview"))
            return;
        timer->stop();
        for (const auto &page : QmApplication->Services().Report()->RMReportQm1.prepared().pages)
            text += page.plainText();
        static_cast<QDialog *>(w)->accept();
    });
    timer->start();
    form->QmBtnPrintClick(nullptr);
    EXPECT_EQ(QmApplication->Services().Report()->LastMode, 1);
    EXPECT_EQ(QmApplication->Services().Report()->ReportType(), QStringLiteral("BillJH"));
    EXPECT_TRUE(text.contains(number)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("HP001")) || text.contains(header("Itemmc"))) << text.toStdString();
    // The shared report lets go of the window's data when the window goes.
    delete form;
    form = nullptr;
    EXPECT_EQ(QmApplication->Services().Report()->RMDBMaster.dataSet, nullptr);
    EXPECT_EQ(QmApplication->Services().Report()->RMDBDetail.dataSet, nullptr);
}

namespace {

// The bill with the package being edited at hand.
class TPackageBill : public TBillStockPlain
{
public:
    using TBillStockPlain::TBillStockPlain;
    using TQmBillBase::SCurrentLastGuid;
};

}  // namespace

// In the line grid a package shows bold, its members italic, and the lines
// of the package being edited coloured in the article columns; the rule
// reads the columns the lines are open with now, a reopen with other
// columns included.
TEST_F(BillWindow, LineCellsMarkPackagesAndTheirMembers)
{
    std::unique_ptr<TPackageBill> bill(CreateForm(new TPackageBill));
    grid::GridColumn code;
    code.fieldName = QStringLiteral("Hpbh");
    grid::GridColumn amount;
    amount.fieldName = QStringLiteral("J_JE");
    const auto look = [&bill](const char *guid, int column) {
        EXPECT_TRUE(bill->SqlDetail->Locate(QStringLiteral("IdenGuid"), db::Variant(QString::fromLatin1(guid))));
        grid::CellParams p;
        bill->DBGridQm1GetCellParams(column, nullptr, p);
        return QString::fromLatin1(p.font.bold() ? "b" : "") + QString::fromLatin1(p.font.italic() ? "i" : "")
            + QString::fromLatin1(p.background.isValid() ? "c" : "");
    };
    for (const QStringList &without : {QStringList{}, QStringList{QStringLiteral("S_CheckQty")}}) {
        SCOPED_TRACE(without.join(u',').toStdString());
        bill->SqlMaster->QmAutoRefreshChild = false;
        bill->SqlMaster->FieldDefs = headerFields();
        bill->SqlMaster->CreateDataSet();
        bill->SqlDetail->FieldDefs = lineFields(without);
        bill->SqlDetail->CreateDataSet();
        bill->DBGridQm1->setColumns({code, amount});
        bill->SqlMaster->Append();
        bill->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).setValue(QStringLiteral("{B1}"));
        bill->SqlMaster->Post();
        struct L {
            const char *guid, *root;
            int type;
        };
        for (const L &l : {L{"{R}", nullptr, 3}, L{"{M1}", "{R}", 0}, L{"{X}", nullptr, 0}}) {
            bill->SqlDetail->Append();
            bill->SqlDetail->FieldByName(QStringLiteral("IdenGuid")).setValue(QString::fromLatin1(l.guid));
            if (l.root)
                bill->SqlDetail->FieldByName(QStringLiteral("RootGuid")).setValue(QString::fromLatin1(l.root));
            bill->SqlDetail->FieldByName(QStringLiteral("HpCalcTypeBase")).setValue(l.type);
            bill->SqlDetail->Post();
        }
        bill->SCurrentLastGuid = QStringLiteral("{R}");
        EXPECT_EQ(look("{R}", 0), QStringLiteral("bc"));
        EXPECT_EQ(look("{R}", 1), QStringLiteral("b"));
        EXPECT_EQ(look("{M1}", 0), QStringLiteral("i"));
        EXPECT_EQ(look("{X}", 0), QString());
    }
}
