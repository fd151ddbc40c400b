// The clerk's road through the sales delivery with the keyboard alone, on a
// real larksrv with the demo firm: goods code, quantity and price typed into
// the line grid, the cash button, the cash typed into the settlement window,
// the save; then the receivable as the server keeps it.

#include "SalesTestSupport.h"

#include "components/grid/DBGridQm.h"
#include "components/edits/QtyPanel.h"
#include "platform/grid/GridModel.h"

#include <QTest>

using namespace salestest;

namespace {

// A button's Alt key: the button clicks a moment later, as it shows the press.
template<class Done> void pressAlt(int key, Done done)
{
    press(key, Qt::AltModifier);
    QTest::qWaitFor(done, 5000);
}

class Keyboard : public SalesServer
{
protected:
    TBillXS *openBill() { return openDeliveryForK001(); }

    // 收款 by its key; the cash typed where the window puts the cursor, Enter;
    // `check` looks at the window before Alt+O saves. True when it saved;
    // `startedOn` is the field the cursor stood on as the window opened.
    static bool payInCash(const QString &cash, const std::function<void(TBillCheckout &)> &check = {},
                          QString *startedOn = nullptr)
    {
        bool settled = false;
        onCheckout([&](TBillCheckout &w) {
            QApplication::setActiveWindow(&w);
            if (startedOn)
                *startedOn = currentField(w.DBGridAcc);
            type(cash);
            press(Qt::Key_Return);
            if (check)
                check(w);
            pressAlt(Qt::Key_O, [&w] { return !w.isVisible(); });
            settled = !w.isVisible();
            if (!settled)
                w.QmBtnCancel->click();
        });
        pressAlt(Qt::Key_K, [&settled] { return settled; });
        return settled;
    }

    // The receivable of a saved bill as the server keeps it: {settled, open}.
    std::pair<double, double> receivable(const QString &guid)
    {
        return {value(QStringLiteral("SELECT J_JEFK AS V FROM Khysmx WHERE IdenGuid=:P1"), {guid}),
                value(QStringLiteral("SELECT J_JEWF AS V FROM Khysmx WHERE IdenGuid=:P1"), {guid})};
    }
};

// However the clerk starts typing into the cash line's amount, the amount is
// taken, and saving with the keyboard settles the receivable. Each bill after
// the first is started by 新单 in the same window and holds its own line alone.
TEST_F(Keyboard, CashTypedIntoTheSettlementWindowSettlesTheReceivable)
{
    enum Start { Click, DoubleClick, F2, Typing };
    struct Row {
        const char *name;
        Start start;
        const char *goods;
    } const rows[] = {{"typing at once", Typing, "HP004"}, {"F2", F2, "HP005"}, {"double click", DoubleClick, "HP006"},
                      {"click", Click, "HP007"}};
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXS *form = nullptr;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        if (!form)
            form = openBill();
        ASSERT_NE(form, nullptr);
        salestest::typeInto(form->DBEditItembh, QStringLiteral("K001"));
        QApplication::setActiveWindow(form);
        enterLine(*form, QLatin1String(r.goods), 2);
        const double total = form->SqlMaster->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat();
        ASSERT_GT(total, 0);
        EXPECT_EQ(form->SqlDetail->RecordCount(), 1);
        EXPECT_DOUBLE_EQ(total, form->SqlDetail->FieldByName(QStringLiteral("J_JEHS")).asFloat()) << "the bill's own line alone";
        QString startedOn, account, shownPaid, debug;
        bool ran = false;
        onCheckout([&](TBillCheckout &w) {
            ran = true;
            QApplication::setActiveWindow(&w);
            startedOn = currentField(w.DBGridAcc) + (w.DBGridAcc->hasFocus() ? QString() : QStringLiteral(" (focus: %1)").arg(focusedName()));
            account = w.SQLAcc->FieldByName(QStringLiteral("AccName")).asString();
            const QModelIndex cell = w.DBGridAcc->currentIndex();
            const QPoint at = w.DBGridAcc->visualRect(cell).center();
            const QString cash = QString::number(total, 'f', 2);
            switch (r.start) {
            case Click:
                QTest::mouseClick(w.DBGridAcc->viewport(), Qt::LeftButton, {}, at);
                QTest::qWait(QApplication::doubleClickInterval() + 100);
                type(cash);
                break;
            case DoubleClick:
                QTest::mouseDClick(w.DBGridAcc->viewport(), Qt::LeftButton, {}, at);
                type(cash);
                break;
            case F2:
                press(Qt::Key_F2);
                type(cash);
                break;
            case Typing:
                type(cash);
                break;
            }
            {
                const int gc = w.DBGridAcc->columnOfField(QStringLiteral("J_Gat"));
                debug = QStringLiteral("editor %1 focus %2 colRO %3 flags %4 state %5 gat %6 cur %7 type %8 gridRO %9")
                            .arg(w.DBGridAcc->editorMode()).arg(focusedName()).arg(w.DBGridAcc->column(gc).readOnly)
                            .arg(int(w.DBGridAcc->gridModel()->flags(w.DBGridAcc->currentIndex())))
                            .arg(int(w.SQLAcc->State())).arg(w.SQLAcc->FieldByName(QStringLiteral("J_Gat")).asString())
                            .arg(w.DBGridAcc->currentIndex().column()).arg(w.SQLAcc->FieldByName(QStringLiteral("AccType")).asString())
                            .arg(w.DBGridAcc->readOnly());
            }
            press(Qt::Key_Return);
            shownPaid = w.DBEditGat->text();
            // The amount covers the bill: the save button has the focus, and Alt+O saves.
            pressAlt(Qt::Key_O, [&w] { return !w.isVisible(); });
            if (w.isVisible())
                w.QmBtnCancel->click();
        });
        if (r.start == Click) {
            // The cash button stands in the Tab order where it stands in the row.
            form->QmBtnLinkXSPick->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Tab);
            EXPECT_EQ(focused(), form->QmBtnCash) << focusedName().toStdString();
        }
        pressAlt(Qt::Key_K, [&ran] { return ran; });
        ASSERT_TRUE(ran) << "Alt+K opened no settlement window " << focusedName().toStdString() << " cash visible "
                         << form->QmBtnCash->isVisible() << " " << form->QmBtnCash->text().toStdString() << " active "
                         << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : std::string("none"))
                         << " boxes " << boxes.texts.join(u'|').toStdString();
        EXPECT_EQ(startedOn, QStringLiteral("J_Gat"));
        EXPECT_EQ(account, QStringLiteral("现金"));
        EXPECT_EQ(shownPaid, QString::number(total, 'f', 2)) << debug.toStdString();
        EXPECT_TRUE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString().startsWith(QLatin1String("XS")));
        EXPECT_DOUBLE_EQ(form->SqlMaster->FieldByName(QStringLiteral("J_JEFK")).asFloat(), total);
        EXPECT_DOUBLE_EQ(form->SqlMaster->FieldByName(QStringLiteral("J_JEWF")).asFloat(), 0);
        EXPECT_EQ(form->SqlDetail->ChangeCount(), 0) << "nothing of the saved bill is left unsaved";
        {
            // As the server keeps it.
            const QString guid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
            const auto [settled, open] = receivable(guid);
            EXPECT_DOUBLE_EQ(settled, total);
            EXPECT_DOUBLE_EQ(open, 0);
            EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT count(*) AS V FROM XSMx WHERE BillGuid=:P1"), {guid}), 1);
        }
        form->QmBtnNewBill->click();
    }
}

// The newcomer's road: two packed articles sold by keyboard alone (one by its
// code in boxes and bottles, one by a scanned bottle barcode), the cash
// button, the cash typed, the save; the receivable is settled on the server.
TEST_F(Keyboard, TwoPackedArticlesSoldAndSettledInCashByKeyboardAlone)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXS *form = openBill();
    ASSERT_NE(form, nullptr);
    auto *grid = form->findChild<TDBGridQm *>(QStringLiteral("DBGridQm1"));
    auto *panel = form->findChild<TQtyPanel *>(QStringLiteral("FQtyPanel"));
    ASSERT_NE(grid, nullptr);
    TDataSetQm *D = form->SqlDetail;
    auto line = [D](const char *field) { return D->FieldByName(QLatin1String(field)).asString(); };
    const QString customer = form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString();
    const double owedBefore = value(QStringLiteral("SELECT J_DueSUM AS V FROM KhdanEx WHERE ItemBh=:P1"), {customer});
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid, Qt::Key_Home);

    // HP001 by its code: the line takes the goods' packing unit, the box.
    type(QStringLiteral("HP001"));
    press(Qt::Key_Return);
    EXPECT_EQ(line("Hpbh"), QStringLiteral("HP001"));
    EXPECT_EQ(line("HpUnitName"), QStringLiteral("箱"));
    EXPECT_EQ(currentField(grid), QStringLiteral("S_SLUnit"));
    type(QStringLiteral("2"));
    press(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(D->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 2);
    EXPECT_EQ(currentField(grid), QStringLiteral("D_DJ"));
    type(QStringLiteral("45"));
    press(Qt::Key_Return);
    EXPECT_EQ(D->State(), db::DataSetState::Insert) << "a new line after the price";
    EXPECT_EQ(currentField(grid), QStringLiteral("Hpbh"));

    // HP002 scanned by its bottle's barcode: a bottle line counting one, whose
    // quantity shows in boxes and bottles, both in sight.
    type(QStringLiteral("6923456000032"));
    press(Qt::Key_Return);
    EXPECT_EQ(line("Hpbh"), QStringLiteral("HP002"));
    EXPECT_EQ(line("HpUnitName"), QStringLiteral("瓶"));
    EXPECT_DOUBLE_EQ(D->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 1);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible()) << focusedName().toStdString();
    EXPECT_GE(panel->FEditUnit2->mapTo(panel, QPoint(0, 0)).x(), 0) << "the box level inside the cell";
    EXPECT_LE(panel->width(), grid->columnWidth(grid->columnOfField(QStringLiteral("S_SLUnit"))));
    // The cursor on the line's own unit, its 1 selected: six bottles typed over it.
    EXPECT_EQ(focused(), panel->FEditUnit1);
    EXPECT_EQ(panel->FEditUnit1->selectedText(), QStringLiteral("1"));
    type(QStringLiteral("6"));
    press(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(D->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 6);
    EXPECT_EQ(currentField(grid), QStringLiteral("D_DJ"));
    type(QStringLiteral("3.5"));
    press(Qt::Key_Return);
    EXPECT_EQ(currentField(grid), QStringLiteral("Hpbh"));
    const double total = RoundDec(D->Lookup(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP001")), QStringLiteral("J_JEHS")).toDouble()
                                      + D->Lookup(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP002")), QStringLiteral("J_JEHS")).toDouble(),
                                  2);
    EXPECT_DOUBLE_EQ(form->SqlMaster->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat(), total);

    // 收款 by its key; a note larger than the bill (2 boxes at 45 and 6 bottles
    // at 3.5) typed where the window puts the cursor: the change shows; Alt+O.
    ASSERT_LT(total, 200);
    QString startedOn;
    ASSERT_TRUE(payInCash(
        QStringLiteral("200"),
        [total](TBillCheckout &w) {
            EXPECT_EQ(w.DBEditGatback->text(), QString::number(200 - total, 'f', 2));
            EXPECT_EQ(focused(), w.QmBtnOK);
        },
        &startedOn));
    EXPECT_EQ(startedOn, QStringLiteral("J_Gat"));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();

    const QString guid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT count(*) AS V FROM XSMx WHERE BillGuid=:P1"), {guid}), 2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT S_SL AS V FROM XSMx WHERE BillGuid=:P1 AND Hpbh='HP001'"), {guid}), 48);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT S_SL AS V FROM XSMx WHERE BillGuid=:P1 AND Hpbh='HP002'"), {guid}), 6);
    const auto [paid, open] = receivable(guid);
    EXPECT_DOUBLE_EQ(paid, total);
    EXPECT_DOUBLE_EQ(open, 0);
    EXPECT_TRUE(form->QmLabelStateEx->isVisible()) << "收款完毕";
    // The change went back to the customer: a cash sale leaves them owing what they owed.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_DueSUM AS V FROM KhdanEx WHERE ItemBh=:P1"), {customer}), owedBefore);
    delete form;
}

// A note so much larger than the bill that the excess reaches the window's
// auto-advance amount (100): the excess stays with the customer as an advance,
// the bill is settled by its total, and the customer owes what they owed.
TEST_F(Keyboard, ALargeNoteLeavesTheExcessAsTheCustomersAdvance)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXS *form = openBill();
    ASSERT_NE(form, nullptr);
    const QString customer = form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString();
    auto partner = [&customer](const char *column) {
        return value(QStringLiteral("SELECT %1 AS V FROM KhdanEx WHERE ItemBh=:P1").arg(QLatin1String(column)), {customer});
    };
    const double owed = partner("J_DueSUM"), advance = partner("J_Advance");
    enterLine(*form, QStringLiteral("HP001"), 2);
    const double total = form->SqlMaster->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat();
    ASSERT_GE(200 - total, 100);
    ASSERT_TRUE(payInCash(QStringLiteral("200")));
    const double excess = RoundDec(200 - total, 2);
    EXPECT_DOUBLE_EQ(form->SqlMaster->FieldByName(QStringLiteral("J_FkAdvance")).asFloat(), excess);
    const auto [paid, open] = receivable(form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString());
    EXPECT_DOUBLE_EQ(paid, total);
    EXPECT_DOUBLE_EQ(open, 0);
    EXPECT_DOUBLE_EQ(partner("J_DueSUM"), owed);
    EXPECT_DOUBLE_EQ(RoundDec(partner("J_Advance"), 2), RoundDec(advance + excess, 2));
    delete form;
}

// Escape drops what is being typed, a step at a time, and leaves the bill open.
TEST_F(Keyboard, EscapeCancelsTheTypingNotTheBill)
{
    billtest::BoxAnswers boxes(ui::IDNO);
    TBillXS *form = openBill();
    ASSERT_NE(form, nullptr);
    auto *grid = form->findChild<TDBGridQm *>(QStringLiteral("DBGridQm1"));
    auto *panel = form->findChild<TQtyPanel *>(QStringLiteral("FQtyPanel"));
    TDataSetQm *D = form->SqlDetail;
    grid->setFocus(Qt::TabFocusReason);
    type(QStringLiteral("6923456000018"));
    press(Qt::Key_Return);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    type(QStringLiteral("5"));
    press(Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_DOUBLE_EQ(D->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 1) << "the typed bottles are dropped";
    EXPECT_EQ(D->FieldByName(QStringLiteral("Hpbh")).asString(), QStringLiteral("HP001")) << "the line stays";
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    // Typing in a cell's editor: Escape closes the editor with its typing.
    const int price = grid->columnOfField(QStringLiteral("D_DJ"));
    grid->setSelectedColumn(price);
    const QString before = D->FieldByName(QStringLiteral("D_DJ")).asString();
    type(QStringLiteral("77"));
    ASSERT_TRUE(grid->editorMode());
    press(Qt::Key_Escape);
    EXPECT_FALSE(grid->editorMode());
    EXPECT_EQ(D->FieldByName(QStringLiteral("D_DJ")).asString(), before);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    delete form;
}

}  // namespace

