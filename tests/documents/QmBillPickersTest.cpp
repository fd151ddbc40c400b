// Each picker of the purchase receipt opened the way the user opens it (its
// key or button in a line cell or a header editor) against the real server,
// and what is chosen in it written back to the bill; and the shared grid
// menu over the bill's lines.

#include "BillWindowSupport.h"

#include "components/grid/Item_MemoFr.h"
#include "components/pickers/PopupPickers.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/PopSelectScpcFr.h"
#include "components/pickers/PopSelectUnitFr.h"
#include "components/pickers/QmPopupCalendarTimeFr.h"
#include "components/pickers/QmPopupMemoFr.h"
#include "components/views/QmTreeView.h"
#include "components/edits/QtyPanel.h"
#include "components/buttons/QmSPBtnDate.h"
#include "components/menus/SysPublicMenus.h"
#include "core/SysPublicFx.h"
#include "core/QmAccountOption.h"
#include "core/QmFormFx.h"
#include "platform/db/DataSource.h"
#include "support/TestQueryWindow.h"
#include "support/SessionValues.h"

#include <QAction>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimeEdit>
#include <QTimer>

#include <functional>

namespace billtest {

namespace {

// Runs Step on the next shown window of class T (its modal or pop-up loop is running).
template<class T> void whenShown(std::function<void(T &)> step, bool *ran = nullptr)
{
    // A picker runs its own event loop, so the test's code stands still until it closes. The timer
    // keeps ticking in that loop and does the user's part there, which means whenShown has to be
    // called before the picker is opened. It looks every 20 ms for a visible top-level window of
    // class T.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, step, ran] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<T *>(w); form && form->isVisible()) {
                // Stopped before the step runs, because a step may process events itself, and
                // another tick would then run it a second time on the same window.
                timer->stop();
                timer->deleteLater();
                if (ran)
                    *ran = true;
                // The flag is already set at this point, so it tells that the window opened even
                // when an ASSERT leaves the step early. An ASSERT inside a step ends only the
                // step, not the test, and the flag's variable must outlive the picker.
                step(*form);
                return;
            }
    });
    timer->start();
}

}  // namespace

// A receipt with one goods line and the options for several units and for a warehouse per line
// switched on. The tests share one order: select the cell, arm whenShown, open the picker, check
// that the step ran, and only then read the line or header the choice was written to.
class BillPickers : public BillWindow
{
protected:
    void SetUp() override
    {
        BillWindow::SetUp();
        // The options are switched on before the bill is opened, so the window is built with them
        // in force.
        larktest::ChangeSettings([](TQmAppSettings &a) {
            a.PiMultiUnit = true;
            a.PIQmBillMxUseMultiCk = true;
        });
        SysDataSet(QStringLiteral("SqlAccountOption"))->Open();
        open();
        QApplication::setActiveWindow(form);
        addLine(QStringLiteral("HP001"), 50);
        grid = child<TDBGridQm>("DBGridQm1");
    }
    void TearDown() override
    {
        // The settings outlive the window, so they are put back for the tests that follow. The
        // pickers are freed before the base class tears down the bill they were opened from.
        larktest::ChangeSettings([](TQmAppSettings &a) {
            a.PiMultiUnit = false;
            a.PIQmBillMxUseMultiCk = false;
        });
        FreePopupPickers();
        BillWindow::TearDown();
    }
    // The user puts the cursor on the line's cell of Field.
    void selectCell(const char *field)
    {
        // The grid needs the focus because pickerKey sends its key there. First makes the goods
        // line from SetUp current again, whatever row an earlier step left.
        grid->setFocus();
        form->SqlDetail->First();
        const int col = grid->columnOfField(QLatin1String(field));
        ASSERT_GE(col, 0) << field;
        grid->setSelectedColumn(col);
    }
    // Alt+Down is the same key for all line pickers; the selected column decides which one opens,
    // so selectCell comes first.
    void pickerKey() { QTest::keyClick(grid, Qt::Key_Down, Qt::AltModifier); }
    void setLine(std::initializer_list<std::pair<const char *, db::Variant>> values)
    {
        // Writes straight into the dataset in one edit, in the order given, without a cell editor.
        // It works on the first line and leaves it posted.
        TDataSetQm *D = form->SqlDetail;
        D->First();
        D->Edit();
        for (const auto &[name, value] : values)
            D->FieldByName(QLatin1String(name)).setValue(value);
        D->Post();
    }
    QString line(const char *field) const { return form->SqlDetail->FieldByName(QLatin1String(field)).asString(); }

    TDBGridQm *grid = nullptr;
};

TEST_F(BillPickers, UnitPickerWritesTheUnitItsRateAndTheClickedPrice)
{
    selectCell("HpUnitName");
    bool ran = false;
    whenShown<TPopSelectUnit>(
        [](TPopSelectUnit &p) {
            ASSERT_TRUE(p.SQLUnit->Locate(QStringLiteral("UnitName"), db::Variant(QStringLiteral("箱"))));
            // A purchase user without the cost right sees no D_PRICE.
            const int price = p.DBGridQM1->columnOfField(QStringLiteral("D_PRICE"));
            EXPECT_TRUE(price < 0 || !p.DBGridQM1->columnVisible(price));
            // The clicked column decides the price taken along with the unit. D_JH gives 28.22 for
            // the box here, while a click on the unit's name gives no price, as a later test
            // shows.
            p.DBGridQM1CellClick(p.DBGridQM1->columnOfField(QStringLiteral("D_JH")));
            EXPECT_EQ(p.QmSelectUnitName, QStringLiteral("箱"));
            EXPECT_DOUBLE_EQ(p.QmSelectPrice, 28.22);
            EXPECT_TRUE(p.QmLabelPrice->text().contains(QStringLiteral("箱")));
            p.QmBtnOk->click();
        },
        &ran);
    pickerKey();
    ASSERT_TRUE(ran);
    EXPECT_EQ(line("HpUnitName"), QStringLiteral("箱"));
    // A box holds 24 bottles, so the rate moves together with the unit's name; one without the
    // other would give a wrong base quantity.
    EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("HpUnitRate")).asFloat(), 24);
    EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("D_DJ")).asFloat(), 28.22);
}

TEST_F(BillPickers, BatchPickerListsTheStockedBatchesAndWritesTheChosenOne)
{
    // Three batches of the same goods in one warehouse, with stock 10, 4 and 0, so that stock
    // alone decides which of them are listed.
    ExecSQL(QStringLiteral("INSERT INTO Inventory (Ckbh,Hpbh,Scpc,S_KCSL) VALUES ('CK01','HP001','B1',10)"));
    ExecSQL(QStringLiteral("INSERT INTO Inventory (Ckbh,Hpbh,Scpc,S_KCSL) VALUES ('CK01','HP001','B2',4)"));
    ExecSQL(QStringLiteral("INSERT INTO Inventory (Ckbh,Hpbh,Scpc,S_KCSL) VALUES ('CK01','HP001','B0',0)"));
    selectCell("Scpc");
    bool ran = false;
    whenShown<TPopSelectScpc>(
        [](TPopSelectScpc &p) {
            // Batches without stock are not offered.
            EXPECT_FALSE(p.SqlScpc->Locate(QStringLiteral("Scpc"), db::Variant(QStringLiteral("B0"))));
            EXPECT_TRUE(p.SqlScpc->Locate(QStringLiteral("Scpc"), db::Variant(QStringLiteral("B1"))));
            // Located last on purpose: OK takes the batch the cursor is on, and the searches
            // before it moved the cursor.
            ASSERT_TRUE(p.SqlScpc->Locate(QStringLiteral("Scpc"), db::Variant(QStringLiteral("B2"))));
            p.QmBtnOk->click();
        },
        &ran);
    pickerKey();
    ASSERT_TRUE(ran);
    EXPECT_EQ(line("Scpc"), QStringLiteral("B2"));
}

TEST_F(BillPickers, BatchPickerWithoutBatchesSaysSoAndOpensNothing)
{
    // The stock rows of this fixture's goods are not in FG01, so the picker has nothing to list
    // for the line.
    setLine({{"Ckbh", QStringLiteral("FG01")}});
    selectCell("Scpc");
    bool shown = false;
    // One look is enough here, where whenShown would go on waiting for a window that must not
    // come. If the picker did open, its Cancel ends the loop, and the test fails instead of
    // hanging.
    QTimer::singleShot(200, [&shown] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TPopSelectScpc *>(w); p && p->isVisible()) {
                shown = true;
                p->QmBtnCancel->click();
            }
    });
    pickerKey();
    // Outlasts the 200 ms timer, so the look has happened before the flag is checked and while the
    // variable it writes to still exists.
    QTest::qWait(300);
    EXPECT_FALSE(shown);
    EXPECT_EQ(line("Scpc"), QString());
}

TEST_F(BillPickers, WarehouseTreeOfTheLineAndOfTheHeaderWriteTheChosenKey)
{
    selectCell("Ckbh");
    bool ran = false;
    whenShown<TPopSelectItemType>(
        [](TPopSelectItemType &p) {
            // The object name tells the two warehouse trees apart: POckType belongs to the line's
            // cell and POCkType0 to the header's editor.
            EXPECT_EQ(p.objectName(), QStringLiteral("POckType"));
            // Typing searches: the node whose key begins with it is selected.
            QTest::keyClicks(p.QmTree, QStringLiteral("CK02"));
            EXPECT_EQ(p.DBEditKey_->text(), QStringLiteral("CK02"));
            EXPECT_EQ(p.DBEditText->text(), QStringLiteral("原料仓"));
            p.QmBtnOk->click();
        },
        &ran);
    pickerKey();
    ASSERT_TRUE(ran);
    EXPECT_EQ(line("Ckbh"), QStringLiteral("CK02"));

    // The header's warehouse: its ellipsis button drops the tree of the form's warehouses.
    auto *ck = child<TDBEditQm>("DBEditCkbh");
    // Reset, because it is still true from the first picker and would hide that the second one
    // never opened.
    ran = false;
    whenShown<TPopSelectItemType>(
        [](TPopSelectItemType &p) {
            EXPECT_EQ(p.objectName(), QStringLiteral("POCkType0"));
            p.DBEditSearch->setText(QStringLiteral("西湖"));
            EXPECT_EQ(p.DBEditKey_->text(), QStringLiteral("CK03"));
            p.QmBtnOk->click();
        },
        &ran);
    ck->EditButtons.front().OnClick(ck);
    ASSERT_TRUE(ran);
    EXPECT_EQ(header("Ckbh"), QStringLiteral("CK03"));
    form->SqlDetail->First();
    // The line held CK02 from its own picker a moment ago. Choosing CK03 in the header overwrites
    // that, so the header's warehouse wins over one set in the line.
    EXPECT_EQ(line("Ckbh"), QStringLiteral("CK03"));
    // "&A全部" is OK with no key.
    ran = false;
    whenShown<TPopSelectItemType>([](TPopSelectItemType &p) { p.QmBtnAll->click(); }, &ran);
    // Called directly to see the return value: choosing all counts as confirmed although the key
    // is empty. The caller must therefore go by the result and not take an empty key for a
    // cancelled picker. The starting key CK01 shows that the old key is not kept.
    EXPECT_TRUE(PopSelectItemTypeExecute(ck, QStringLiteral("CkType0"), QStringLiteral("CK01")));
    EXPECT_EQ(PopSelectItemTypeGetKey(QStringLiteral("CkType0")), QString());
}

TEST_F(BillPickers, HeadOfficeRootStandsAboveTheWarehousesOfCktype3)
{
    bool ran = false;
    whenShown<TPopSelectItemType>(
        [](TPopSelectItemType &p) {
            ASSERT_GE(p.QmTree->topLevelItemCount(), 1);
            // The head office node carries an empty key, so a choice of it can be told from a
            // closed picker only by the return value, which is false for the close button below.
            EXPECT_EQ(TQmTreeView::NodeData(p.QmTree->topLevelItem(0)).Key, QString());
            EXPECT_TRUE(p.QmTree->topLevelItem(0)->text(0).contains(QStringLiteral("总部(总公司)")));
            p.QmBtnClose->click();
        },
        &ran);
    EXPECT_FALSE(PopSelectItemTypeExecute(form, QStringLiteral("cktype3"), QString()));
    EXPECT_TRUE(ran);
}

TEST_F(BillPickers, RemarkCellIsEditedInTheMemoAndCtrlDoubleClickKeepsThePhraseSwitch)
{
    selectCell("BZ_JHMX");
    const int col = grid->selectedColumn();
    bool ran = false;
    whenShown<TQmPopupMemo>(
        [](TQmPopupMemo &p) {
            // Selecting everything first makes the inserted text replace the old remark. The text
            // has a line break to show that it reaches the field whole.
            p.Memo1->selectAll();
            p.Memo1->insertPlainText(QStringLiteral("轻放\n勿压"));
            p.QmBtnOk->click();
        },
        &ran);
    grid->clickEditButton(col);
    ASSERT_TRUE(ran);
    EXPECT_EQ(line("BZ_JHMX"), QStringLiteral("轻放\n勿压"));

    ran = false;
    whenShown<TItem_Memo>(
        [](TItem_Memo &d) {
            // The name is built from form, dataset and field, and it is the key the column's
            // phrases and its MultiSelect switch are stored under. The option read at the end of
            // this test is this name with .MultiSelect added.
            EXPECT_EQ(d.SObjectName, QStringLiteral("BillJH.SqlDetail.BZ_JHMX"));
            d.DBCheckBoxMultiSelect->setChecked(true);
            d.QmBtnOk->click();
        },
        &ran);
    const QRect cell = grid->visualRect(grid->currentIndex());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    ASSERT_TRUE(ran);
    // Closing and opening the options reads them from the database again, so the check sees what
    // was saved and not what was still in memory.
    SysDataSet(QStringLiteral("SqlAccountOption"))->Close();
    SysDataSet(QStringLiteral("SqlAccountOption"))->Open();
    EXPECT_TRUE(GetOptionBool(QStringLiteral("BillJH.SqlDetail.BZ_JHMX.MultiSelect"), QString(), false));
}

TEST_F(BillPickers, BillDateCalendarRefusesDaysBeforeTheClosingAndTodayTwiceConfirms)
{
    // The closing date is a global that other bills check as well, so it is kept here and put back
    // at the end.
    const QDateTime savedMax = AccountDateMax;
    child<TDBDateTimeEditQm>("DBDateTimeEditNDate")->setReadOnly(false);
    // With the closing two days ago, the day five days back lies before it and is refused, while
    // today lies after it and is accepted.
    AccountDateMax = QDateTime(QDate::currentDate().addDays(-2), QTime(0, 0));
    auto *date = child<TDBDateTimeEditQm>("DBDateTimeEditNDate");
    bool ran = false;
    whenShown<TQmPopupCalendarTime>(
        [](TQmPopupCalendarTime &p) {
            const QDate today = QDate::currentDate();
            p.CalendarView->setSelectedDate(today.addDays(-5));
            {
                // Before the closing date: refused with the bill's own message, and the calendar stays open.
                BoxAnswers boxes(ui::IDOK);
                QTest::mouseClick(p.QmBtnOK, Qt::LeftButton);
                ASSERT_EQ(boxes.texts.size(), 1);
                EXPECT_EQ(boxes.texts.first(),
                          GetLangTextFmt(QStringLiteral("QmBillData_ValidDate3"),
                                         {AccountDateMax.date().toString(MyLocale.FormatSettings.ShortDateFormat)}));
                EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("结账日期"))) << boxes.texts.first().toStdString();
            }
            EXPECT_TRUE(p.isVisible());
            // The first click only moves the selection to today and leaves the calendar open,
            // which gives time to set 10:30. The second click finds today already selected and
            // confirms it with that time.
            p.QmBtnToday->click();
            EXPECT_EQ(p.CalendarView->selectedDate(), today);
            EXPECT_TRUE(p.isVisible());
            p.DBTimeEdit->setTime(QTime(10, 30));
            p.QmBtnToday->click();
        },
        &ran);
    date->OnButtonDown(date, false);
    ASSERT_TRUE(ran);
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("NDate")).value().toQDateTime(),
              QDateTime(QDate::currentDate(), QTime(10, 30)));
    AccountDateMax = savedMax;
}

TEST_F(BillPickers, QuantityPanelSplitsTheLineIntoPacksAndWritesTheTypedSum)
{
    // The panel is a child of the form and runs no loop of its own, so it is found directly and
    // driven without whenShown.
    auto *panel = form->findChild<TQtyPanel *>(QStringLiteral("FQtyPanel"));
    ASSERT_NE(panel, nullptr);
    // A line in boxes (rate 24) gets no panel; one in the base unit does.
    selectCell("S_SLUnit");
    EXPECT_FALSE(panel->isVisible());
    selectCell("Hpbh");
    // The cursor has left the quantity cell before the unit changes. Entering the cell again makes
    // the panel work out its levels from the new unit and quantity.
    setLine({{"HpUnitName", QStringLiteral("瓶")}, {"HpUnitRate", 1}, {"S_SLUnit", 50}});
    selectCell("S_SLUnit");
    ASSERT_TRUE(panel->isVisible());
    // 50 bottles at 24 a box: 2 boxes and 2 bottles; the third level stays hidden.
    EXPECT_EQ(panel->FEditUnit2->text(), QStringLiteral("2"));
    EXPECT_EQ(panel->FEditUnit1->text(), QStringLiteral("2"));
    EXPECT_EQ(panel->FLabelUnit2->text(), QStringLiteral("箱"));
    EXPECT_FALSE(panel->FEditUnit3->isVisible());
    // The cursor on the line's own unit; Shift+Tab reaches the boxes. Each
    // level is entered with its figure selected, so typing replaces it.
    EXPECT_EQ(QApplication::focusWidget(), panel->FEditUnit1);
    QTest::keyClick(panel->FEditUnit1, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), panel->FEditUnit2);
    QTest::keyClicks(panel->FEditUnit2, QStringLiteral("1"));
    QTest::keyClick(panel->FEditUnit2, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), panel->FEditUnit1);
    QTest::keyClicks(panel->FEditUnit1, QStringLiteral("3"));
    // Enter adds the levels up again: 1 box × 24 + 3 bottles = 27. The panel closes once the sum
    // is written.
    QTest::keyClick(panel->FEditUnit1, Qt::Key_Return);
    // The line's quantity, wherever Enter took the cursor after it.
    EXPECT_DOUBLE_EQ(form->SqlDetail->Lookup(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP001")), QStringLiteral("S_SLUnit")).toDouble(), 27);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(BillPickers, QuantityPanelRefusesTextThatIsNoNumberAndPackSizesItCannotConvert)
{
    auto *panel = form->findChild<TQtyPanel *>(QStringLiteral("FQtyPanel"));
    ASSERT_NE(panel, nullptr);
    // Types text into one level and leaves it; returns the one message it raised.
    auto typeLevel = [this](TQtyEdit *level, const QString &text, Qt::Key leave) {
        BoxAnswers boxes(ui::IDOK);
        level->setFocus();
        level->selectAll();
        QTest::keyClicks(level, text);
        QTest::keyClick(level, leave);
        EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 50) << "nothing written";
        // With no message or with several, the count comes back as text. The caller's search for
        // the refused input then fails and its output shows how many there were.
        return boxes.texts.size() == 1 ? boxes.texts.first() : QStringLiteral("%1 messages").arg(boxes.texts.size());
    };
    selectCell("Hpbh");
    setLine({{"HpUnitName", QStringLiteral("瓶")}, {"HpUnitRate", 1}, {"S_SLUnit", 50}});
    selectCell("S_SLUnit");
    ASSERT_TRUE(panel->isVisible());
    QString shown = typeLevel(panel->FEditUnit1, QStringLiteral("1.2.3"), Qt::Key_Return);
    EXPECT_TRUE(shown.contains(QStringLiteral("1.2.3"))) << shown.toStdString();
    EXPECT_TRUE(panel->isVisible()) << "the panel stays for the quantity to be typed again";
    // The refused text is gone and the level shows its share of the unchanged 50 again, which is
    // 50 - 2 × 24 = 2.
    EXPECT_EQ(panel->FEditUnit1->text(), QStringLiteral("2"));
    // Goods whose pack sizes do not say how many bottles make a box.
    panel->hide();
    // Leaving the cell and entering it again is needed for the panel to take up the pack size text
    // changed in between.
    selectCell("Hpbh");
    setLine({{"Ggxh", QStringLiteral("1*箱")}});
    selectCell("S_SLUnit");
    ASSERT_TRUE(panel->isVisible());
    // Moving up out of the level is enough to raise the message; the quantity need not be
    // confirmed with Enter. The message quotes the pack size text that gives no number of bottles.
    shown = typeLevel(panel->FEditUnit2, QStringLiteral("3"), Qt::Key_Up);
    EXPECT_TRUE(shown.contains(QStringLiteral("1*箱"))) << shown.toStdString();
}

TEST_F(BillPickers, PhraseAddedForTheRemarkColumnIsPickedIntoItsCells)
{
    selectCell("BZ_JHMX");
    const int col = grid->selectedColumn();
    bool ran = false;
    whenShown<TItem_Memo>(
        [](TItem_Memo &d) {
            TDataSetQm *memo = SysDataSet(QStringLiteral("SqlMemo"));
            memo->Append();
            // Only the text is set here. The key of the column is added on the way to the table,
            // as the saved row's ObjectName shows below.
            memo->FieldByName(QStringLiteral("MemoText")).setValue(QStringLiteral("易碎品轻放"));
            memo->Post();
            // With the switch off, the column is expected to edit through a plain drop-down list,
            // which the cast to QComboBox further down relies on.
            d.DBCheckBoxMultiSelect->setChecked(false);
            d.QmBtnOk->click();
        },
        &ran);
    const QRect cell = grid->visualRect(grid->currentIndex());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
    ASSERT_TRUE(ran);
    // The phrase is saved for this column of this form, and the column offers it.
    TDataSetQm saved;
    OpenSQL(QStringLiteral("SELECT ObjectName, ISMX FROM Item_Memo WHERE MemoText=:P1"), {QStringLiteral("易碎品轻放")}, &saved);
    ASSERT_EQ(saved.RecordCount(), 1);
    EXPECT_EQ(saved.FieldByName(QStringLiteral("ObjectName")).asString(), QStringLiteral("BillJH.SqlDetail.BZ_JHMX"));
    EXPECT_TRUE(grid->column(col).pickList.contains(QStringLiteral("易碎品轻放")));
    // Picked from the column's list, it becomes the cell's text.
    grid->showEditor();
    auto *choice = qobject_cast<QComboBox *>(grid->inplaceEditor());
    ASSERT_NE(choice, nullptr) << "a column with phrases edits through their list";
    choice->setCurrentIndex(choice->findText(QStringLiteral("易碎品轻放")));
    // The editor's text is written before the editor is hidden, and CheckBrowseMode then posts the
    // line. Only after these steps does reading the field show the stored remark.
    ASSERT_TRUE(grid->writeEditor());
    grid->hideEditor();
    form->SqlDetail->CheckBrowseMode();
    EXPECT_EQ(line("BZ_JHMX"), QStringLiteral("易碎品轻放"));
}

}  // namespace billtest

namespace billtest {

TEST_F(BillPickers, UnitChosenWithoutAPriceBecomesTheCurrentGoodsRowForThePriceRules)
{
    selectCell("HpUnitName");
    bool ran = false;
    whenShown<TPopSelectUnit>(
        [](TPopSelectUnit &p) {
            ASSERT_TRUE(p.SQLUnit->Locate(QStringLiteral("UnitName"), db::Variant(QStringLiteral("瓶"))));
            // A click on the unit's name picks the row but no price column, so the chosen price
            // stays 0 while the unit and its rate are still written to the line.
            p.DBGridQM1CellClick(p.DBGridQM1->columnOfField(QStringLiteral("UnitName")));
            EXPECT_DOUBLE_EQ(p.QmSelectPrice, 0);
            p.QmBtnOk->click();
        },
        &ran);
    pickerKey();
    ASSERT_TRUE(ran);
    EXPECT_EQ(line("HpUnitName"), QStringLiteral("瓶"));
    EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("HpUnitRate")).asFloat(), 1);
    ASSERT_NE(GlobalSQLHP, nullptr);
    // The price rules read the goods from this shared row, so it has to stand on the unit just
    // chosen. If it stayed on another unit, the price would be worked out for that one.
    EXPECT_EQ(GlobalSQLHP->GetFieldValue(QStringLiteral("UnitName")).toString(), QStringLiteral("瓶"));
}

}  // namespace billtest

namespace billtest {

TEST_F(BillPickers, BrowseDateButtonFillsItsRangeFromThePeriodMenuAndSearches)
{
    // Creates the shared menus; it has to come before SharedMenu, which only looks one up by name.
    CreateSysPublic();
    auto *button = child<TQmSPBtnDate>("QmSPBtnDate");
    QMenu *menu = SharedMenu(QStringLiteral("PopupMenuSelectDate"));
    ASSERT_NE(menu, nullptr);
    // The periods are counted from the login date and not from the clock. With 15 May 2024 this
    // item gives the whole month before, 1 to 30 April, so the expected dates hold on whatever day
    // the test runs.
    larktest::ChangeLocale([&](TMyLocale &l) { l.LoginDate = QDateTime(QDate(2024, 5, 15), QTime(0, 0)); });
    int searches = 0;
    QObject::connect(child<QPushButton>("QmBtnSearch"), &QPushButton::clicked, [&searches] { ++searches; });
    // The menu is shared by the date buttons, and this global tells it which one it was opened
    // for. It must be set before an item is triggered.
    PopupDateButton = button;
    menu->findChild<QAction *>(QStringLiteral("NItemDate8"))->trigger();
    EXPECT_EQ(child<TDBDateTimeEditQm>("DBDateTimeEditBegin")->text().left(10), QStringLiteral("2024-04-01"));
    EXPECT_EQ(child<TDBDateTimeEditQm>("DBDATETimeEditEnd")->text().left(10), QStringLiteral("2024-04-30"));
    EXPECT_EQ(button->GetValue().left(11), QStringLiteral("2024-04-01="));
    // Choosing a period starts the search by itself, and exactly once although two date fields
    // change.
    EXPECT_EQ(searches, 1);
    larktest::ChangeLocale([&](TMyLocale &l) { l.LoginDate = QDateTime(QDate::currentDate(), QTime(0, 0)); });
}

}  // namespace billtest

namespace billtest {

// Adds the shared grid menu to the picker fixture. The menu fits its items to the focused grid as
// it is about to show, so a test moves the focus first and asks for the items afterwards.
class BillGridMenu : public BillPickers
{
protected:
    void SetUp() override
    {
        BillPickers::SetUp();
        CreateSysPublic();
        menu = SharedMenu(QStringLiteral("PopupMenuGridRight"));
        ASSERT_NE(menu, nullptr);
    }
    QAction *item(const char *name) const { return menu->findChild<QAction *>(QLatin1String(name)); }
    // The items the menu shows when it pops up over the focused grid.
    QStringList shown() const
    {
        // Sending the signal makes the menu set its items up without popping up, which would start
        // a loop of its own. The list then holds the visible items that have a name.
        emit menu->aboutToShow();
        QStringList out;
        for (QAction *a : menu->actions())
            if (a->isVisible() && !a->objectName().isEmpty())
                out << a->objectName();
        return out;
    }

    QMenu *menu = nullptr;
};

TEST_F(BillGridMenu, HistoryItemsFollowTheGridAndOpenTheirQueryWithTheLinesGoods)
{
    larktest::ChangeSettings([](TQmAppSettings &a) {
        a.PrLinkViewXS = true;
        a.PrLinkViewJh = true;
    });
    // Put back through a guard, because a failed ASSERT leaves the test at once and would
    // otherwise leave the settings on for later tests.
    const auto linksOff = qScopeGuard([] {
        larktest::ChangeSettings([](TQmAppSettings &a) {
            a.PrLinkViewXS = false;
            a.PrLinkViewJh = false;
        });
    });
    // The lines of a purchase bill: every goods item but the customer's sales.
    selectCell("Hpbh");
    QStringList items = shown();
    for (const char *name : {"N11", "NViewHistoryXS2", "NViewHistoryXSQuote", "NViewHistoryJH", "NViewHistoryJH2", "NViewInventoryMx"})
        EXPECT_TRUE(items.contains(QLatin1String(name))) << name;
    EXPECT_FALSE(items.contains(QStringLiteral("NViewHistoryXS")));

    // "货品最近进货" opens its query with the line's goods as condition.
    const larktest::TestQueryWindow queryWindow;
    // An entry of the same name is removed first, so the query has just the one definition
    // inserted here.
    ExecSQL(QStringLiteral("DELETE FROM QmDBSetInfo WHERE DbName='ViewHistoryJH2'"));
    ExecSQL(QStringLiteral("INSERT INTO QmDBSetInfo (DbName, DBCaption, DBSQL) VALUES ('ViewHistoryJH2', '货品最近进货', "
                           "'Select JHAllMx.Hpbh, JHAllMx.S_SL, JHAllMx.IdenGuid From JHMx JHAllMx')"));
    {
        BoxAnswers boxes(ui::IDOK);
        item("NViewHistoryJH2")->trigger();
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    }
    {
        TQmForm *q = QmApplication->GetForm(nullptr, QStringLiteral("ViewHistoryJH2"));
        ASSERT_NE(q, nullptr);
        // The query window is freed at the end of this block, before the part below needs the
        // keyboard back in the bill's window.
        const auto freeQuery = qScopeGuard([q] { q->Free(); });
        TDataSetQm *rows = larktest::TestQueryWindow::Rows(q);
        const int bought = GetSQLValue(QStringLiteral("SELECT count(*) AS N FROM JHMx WHERE Hpbh='HP001'"), {}, QStringLiteral("N")).toInt();
        // Without a bought line the query could return nothing and the counts would still agree at
        // 0.
        ASSERT_GT(bought, 0);
        EXPECT_EQ(rows->RecordCount(), bought);
        for (rows->First(); !rows->Eof(); rows->Next())
            EXPECT_EQ(rows->GetFieldValue(QStringLiteral("Hpbh")).toString(), QStringLiteral("HP001"));
    }

    // A grid without goods: none of them, and no separator before them. The
    // menu follows the keyboard: the bill's window takes it back from the
    // query first, which the platform does in its own time.
    TDataSetQm plain(form, QStringLiteral("SqlPlain"));
    OpenSQL(QStringLiteral("SELECT Key_, Text FROM CkType"), &plain);
    db::DataSource source;
    source.setDataSet(&plain);
    TDBGridQm other(form);
    other.setDataSource(&source);
    other.show();
    form->activateWindow();
    other.setFocus();
    QElapsedTimer guard;
    guard.start();
    // Activation is only a request to the window system, so it is repeated while events are
    // processed. The loop ends as soon as the grid has the focus; the 60 seconds are the limit for
    // a busy machine.
    while (QApplication::focusWidget() != &other && guard.elapsed() < 60000) {
        form->activateWindow();
        other.setFocus();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_EQ(QApplication::focusWidget(), &other);
    items = shown();
    for (const char *name : {"N11", "NViewHistoryXS2", "NViewHistoryXSQuote", "NViewHistoryJH", "NViewHistoryJH2", "NViewInventoryMx"})
        EXPECT_FALSE(items.contains(QLatin1String(name))) << name;
}

TEST_F(BillGridMenu, SortIsSavedAndRestoredButNotWhenItsTextIsTooLong)
{
    selectCell("Hpbh");
    grid->autoSortMarking = true;
    TDataSetQm *lines = form->SqlDetail;
    const QString option = form->objectName() + QStringLiteral(".SqlDetail.Sort");
    lines->setSort(QStringLiteral("Hpbh DESC"));
    // The sort is read back from the dataset, so the later comparisons hold even if the dataset
    // writes the text in another form than it was given.
    const QString saved = lines->Sort();
    {
        BoxAnswers boxes(ui::IDYES);
        item("NDBGridOrderSave")->trigger();
        ASSERT_EQ(boxes.texts.size(), 1) << "asked first";
    }
    // The options are read from the database again, so the check is on the saved value.
    SysDataSet(QStringLiteral("SqlAccountOption"))->Close();
    SysDataSet(QStringLiteral("SqlAccountOption"))->Open();
    EXPECT_EQ(GetOptionStr(option), saved);

    // 51 characters or more are refused, and the saved sort stays.
    lines->setSort(QStringLiteral("Hpbh DESC,HpUnitName DESC,S_SLUnit DESC,D_DJ DESC,Ckbh"));
    ASSERT_GE(lines->Sort().length(), 51);
    {
        BoxAnswers boxes(ui::IDYES);
        item("NDBGridOrderSave")->trigger();
        // The first box is the question whether to save, the second the refusal, so the length is
        // checked only after the user has agreed.
        ASSERT_EQ(boxes.texts.size(), 2);
        EXPECT_EQ(boxes.texts[1], GetLangText(QStringLiteral("SysPublic_SaveDatasetSort3")));
    }
    SysDataSet(QStringLiteral("SqlAccountOption"))->Close();
    SysDataSet(QStringLiteral("SqlAccountOption"))->Open();
    EXPECT_EQ(GetOptionStr(option), saved);

    // "恢复到保存的排序" brings the saved one back.
    item("NDBGridOrderRest")->trigger();
    // The dataset still carried the long sort until now, so getting the short one back can only
    // come from the saved option.
    EXPECT_EQ(lines->Sort(), saved);
}

}  // namespace billtest

namespace billtest {
namespace {

// Whatever the bill date holds, its calendar opens on a day a bill can carry,
// and Escape gives the keyboard back to the bill.
TEST_F(BillPickers, BillDateCalendarOpensOnTodayForNoDateAndEscapeGivesTheBillBack)
{
    auto *date = child<TDBDateTimeEditQm>("DBDateTimeEditNDate");
    date->setReadOnly(false);
    // Three ways a bill date can be without a usable day. The calendar must not open on the stored
    // value for any of them.
    const struct {
        const char *name;
        db::Variant value;
    } rows[] = {
        {"no date", db::Variant()},
        {"the empty date", db::Variant::fromDateTime(QDateTime(QDate(1900, 1, 1), QTime(0, 0)))},
        {"day zero of the calendar", db::Variant(db::DateTime{-2415019})},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        form->SqlMaster->Edit();
        form->SqlMaster->FieldByName(QStringLiteral("NDate")).setValue(r.value);
        QApplication::setActiveWindow(form);
        QDate shown, selected;
        bool ran = false;
        whenShown<TQmPopupCalendarTime>(
            [&](TQmPopupCalendarTime &p) {
                // The page shown and the day selected are kept apart, since a calendar can select
                // one day and show another month. Both are expected to be of today.
                shown = QDate(p.CalendarView->yearShown(), p.CalendarView->monthShown(), 1);
                selected = p.CalendarView->selectedDate();
                // A clerk presses Escape once the calendar has the keyboard,
                // which on a busy machine comes a moment after it shows.
                const auto inCalendar = [&p] {
                    const QWidget *focus = QApplication::focusWidget();
                    return focus && (focus == &p || p.isAncestorOf(focus));
                };
                QTest::qWaitFor(inCalendar, 5000);
                // If the focus has not come after five seconds, Escape goes to the calendar window
                // itself. It still closes then, so the test fails on its checks and does not wait
                // forever.
                QWidget *target = inCalendar() ? QApplication::focusWidget() : &p;
                QTest::keyClick(target, Qt::Key_Escape);
            },
            &ran);
        date->OnButtonDown(date, false);
        ASSERT_TRUE(ran);
        const QDate today = QDate::currentDate();
        EXPECT_EQ(shown, QDate(today.year(), today.month(), 1));
        EXPECT_EQ(selected, today);
        // The bill's window becomes active again only some time after the calendar closes, so it
        // is waited for. The focus must then be on the date edit, where the user left off.
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == form; }, 1000))
            << "the keyboard is the bill's again";
        EXPECT_EQ(QApplication::focusWidget(), date);
    }
}

// Text that is no date is refused with a message and leaves the field as it
// was; the edit shows what the field holds.
TEST_F(BillPickers, BillDateRefusesTextThatIsNoDate)
{
    auto *date = child<TDBDateTimeEditQm>("DBDateTimeEditNDate");
    date->setReadOnly(false);
    QApplication::setActiveWindow(form);
    const QString before = header("NDate");
    date->setFocus(Qt::MouseFocusReason);
    date->selectAll();
    QTest::keyClicks(date, QStringLiteral("2026-13-45"));
    // What leaving the edit does; the program's event loop shows the refusal.
    QString refused;
    try {
        // Called directly so that the exception lands in the catch here; with a real focus change
        // it would be thrown inside Qt's event handling.
        date->UpdateData();
    } catch (const ui::Exception &e) {
        refused = e.message();
    }
    EXPECT_EQ(refused, GetLangTextFmt(QStringLiteral("QmDateEdit_Invalid"), {QStringLiteral("2026-13-45")}));
    EXPECT_EQ(header("NDate"), before);
    // The edit is compared with the field's display text and not its value, since that is the form
    // the user sees after the refused text is dropped.
    EXPECT_EQ(date->text(), form->SqlMaster->FieldByName(QStringLiteral("NDate")).text());
    date->setFocus(Qt::MouseFocusReason);
    date->selectAll();
    // A valid date typed next shows that the refusal leaves the edit usable. Enter alone is enough
    // to store it in the field.
    QTest::keyClicks(date, QStringLiteral("2026-12-10"));
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("NDate")).value().toQDateTime().date(), QDate(2026, 12, 10));
}

}  // namespace
}  // namespace billtest
