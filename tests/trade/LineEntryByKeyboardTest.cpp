// Lines whose pick field is no goods code, typed as a clerk types them on a
// real larksrv with the demo firm: an income or expense item, an adjustment
// type, a goods category. What is typed is taken, the item brings its
// default amount, and the save stores every line the clerk sees, or stops
// and keeps them.

#include "SalesTestSupport.h"

#include "trade/BillAccAdjFx.h"
#include "trade/BillMoneyFx.h"
#include "trade/BillXSTcRateFr.h"

#include "components/grid/DBGridQm.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/views/QmTreeView.h"
#include "platform/ui/FormUtils.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

using namespace salestest;

namespace {

template<class Form> Form *openForm(const char *item)
{
    const TMainCommand *command = FindMainCommand(QLatin1String(item));
    EXPECT_NE(command, nullptr) << item;
    QSet<Form *> before;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *f = qobject_cast<Form *>(w))
            before.insert(f);
    if (!command || !OpenMainCommand(*command))
        return nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *f = qobject_cast<Form *>(w); f && !before.contains(f))
            return f;
    return nullptr;
}

// The grid's cell of a field on the current line, with its editor open.
void enterCell(TQmBillData &form, const char *field)
{
    TDBGridQm *grid = form.DBGridQm1;
    grid->setFocus(Qt::OtherFocusReason);
    grid->setSelectedColumn(grid->columnOfField(QLatin1String(field)));
    grid->showEditor();
    if (QWidget *editor = grid->inplaceEditor())
        editor->setFocus(Qt::OtherFocusReason);
}

}  // namespace

// The item typed on a line of other income or other expense is taken and
// brings its default amount; the saved bill has its line and its total; a
// receivables adjustment takes the type 折让 and the amount typed after it.
TEST_F(SalesServer, ItemsTypedOnMoneyAndAdjustmentLinesAreSavedWithTheirAmounts)
{
    struct Case {
        const char *item, *table, *partner, *type, *amount;
        double expected;
    } const cases[] = {
        {"NBillEarnOther", "EarnOther", nullptr, "租金收入", nullptr, 1500},
        {"NBillPayOther", "PayOther", nullptr, "房租", nullptr, 4000},
        {"NBillXsAdj", "XSAdj", "K010", "折让", "-20.5", -20.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        billtest::BoxAnswers boxes(ui::IDYES);
        QPointer<TQmBillStock> form = openForm<TQmBillStock>(c.item);
        ASSERT_NE(form, nullptr);
        const auto close = qScopeGuard([&] { delete form.data(); });
        QApplication::setActiveWindow(form->window());
        if (c.partner)
            salestest::typeInto(form->DBEditItembh, QLatin1String(c.partner));
        else if (form->SqlMaster->FieldByName(QStringLiteral("Fkfs")).asString().isEmpty()) {
            form->SqlMaster->Edit();
            form->SqlMaster->FieldByName(QStringLiteral("Fkfs")).setValue(QStringLiteral("现金"));
        }
        form->QmBtnAddNew->click();
        enterCell(*form, "ItemName");
        type(QString::fromUtf8(c.type));
        press(Qt::Key_Return);
        EXPECT_EQ(boxes.texts.join(u'|'), QString()) << "typing the item showed no box";
        EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("ItemName")).asString(), QString::fromUtf8(c.type));
        if (c.amount) {
            enterCell(*form, "J_JE");
            type(QLatin1String(c.amount));
            press(Qt::Key_Return);
        }
        EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("J_JE")).asFloat(), c.expected);
        form->QmBtnSave->click();
        const QString billNo = form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
        ASSERT_NE(billNo, QStringLiteral("NEW")) << boxes.texts.join(u'|').toStdString();
        const QString guid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
        const QString lines = QStringLiteral("SELECT count(*) AS V FROM %1Mx WHERE BillGuid=:P1").arg(QLatin1String(c.table));
        EXPECT_EQ(value(lines, {guid}), 1) << billNo.toStdString();
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT sum(J_JE) AS V FROM %1Mx WHERE BillGuid=:P1 AND ItemName=:P2")
                                   .arg(QLatin1String(c.table)),
                               {guid, QString::fromUtf8(c.type)}),
                         c.expected);
    }
}

// A line the clerk filled but whose item is empty is never dropped by a save:
// the save stops with the field to fill and keeps the line and the bill.
TEST_F(SalesServer, ASaveStopsOnALineWithoutItsItemAndKeepsIt)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    QPointer<TBillMoneyFx> form = openForm<TBillMoneyFx>("NBillEarnOther");
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    QApplication::setActiveWindow(form->window());
    form->SqlMaster->Edit();
    form->SqlMaster->FieldByName(QStringLiteral("Fkfs")).setValue(QStringLiteral("现金"));
    form->QmBtnAddNew->click();
    enterCell(*form, "J_JE");
    type(QStringLiteral("88.8"));
    press(Qt::Key_Return);
    const int before = int(value(QStringLiteral("SELECT count(*) AS V FROM EarnOther")));
    try {
        form->QmBtnSave->click();
    } catch (const ui::Exception &e) {
        boxes.texts << e.message();
    }
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    EXPECT_EQ(int(value(QStringLiteral("SELECT count(*) AS V FROM EarnOther"))), before) << "nothing stored";
    const QString label = form->SqlDetail->FieldByName(QStringLiteral("ItemName")).displayLabel();
    EXPECT_TRUE(boxes.texts.join(u'|').contains(QStringLiteral("[%1]").arg(label))) << boxes.texts.join(u'|').toStdString();
    ASSERT_EQ(form->SqlDetail->RecordCount(), 1) << "the line stays";
    EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("J_JE")).asFloat(), 88.8);

    // With its item typed the same line saves.
    boxes.texts.clear();
    enterCell(*form, "ItemName");
    type(QStringLiteral("租金收入"));
    press(Qt::Key_Return);
    form->QmBtnSave->click();
    ASSERT_NE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"))
        << boxes.texts.join(u'|').toStdString();
    const QString guid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT sum(J_JE) AS V FROM EarnOtherMx WHERE BillGuid=:P1"), {guid}), 88.8);
}

// On the commission rate sheet the goods category typed into its cell is
// taken as typed; the drop-down opens its category tree under the cell and
// its choice is taken too; the saved sheet has both lines.
TEST_F(SalesServer, CategoriesTypedOrPickedOnTheCommissionSheetAreSaved)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    QPointer<TBillXSTcRate> form = openForm<TBillXSTcRate>("NBillXSTcRate");
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    QApplication::setActiveWindow(form->window());
    form->QmBtnAddNew->click();
    enterCell(*form, "LbType_hp");
    type(QStringLiteral("001-001-"));
    press(Qt::Key_Return);
    EXPECT_EQ(boxes.texts.join(u'|'), QString()) << "typing the category showed no box";
    // Enter on the line's last column goes on to a new line.
    ASSERT_TRUE(form->SqlDetail->Locate(QStringLiteral("LbType_hp"), db::Variant(QStringLiteral("001-001-"))));
    // The first tier's rate.
    form->SqlDetail->Edit();
    form->SqlDetail->FieldByName(QStringLiteral("fRateA1")).setValue(1.5);
    form->SqlDetail->Post();

    // The second line's category through the drop-down, chosen in its tree.
    form->QmBtnAddNew->click();
    enterCell(*form, "LbType_hp");
    QRect shownAt;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TPopSelectItemType *popup = PopSelectItemTypeFind(QStringLiteral("HPTYPE"));
        if (!popup || !popup->isVisible())
            return;
        poll.stop();
        shownAt = popup->geometry();
        if (popup->QmTree->Qmdbgotokey(QStringLiteral("002-001-")))
            popup->QmTreeChange();
        ClosePopup(popup, ui::mrOk);
    });
    poll.start();
    form->LbTypeHpButtonClick();
    const QPoint cell = form->DBGridQm1->viewport()->mapToGlobal(
        form->DBGridQm1->visualRect(form->DBGridQm1->currentIndex()).bottomLeft());
    EXPECT_LE(qAbs(shownAt.top() - cell.y()), 8) << "under the cell, not at " << shownAt.top() << "," << shownAt.left();
    EXPECT_LE(qAbs(shownAt.left() - cell.x()), 8);
    EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("LbType_hp")).asString(), QStringLiteral("002-001-"));

    form->QmBtnSave->click();
    ASSERT_NE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"))
        << boxes.texts.join(u'|').toStdString();
    const QString guid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    TDataSetQm rows(nullptr, QStringLiteral("rows"));
    OpenSQL(QStringLiteral("SELECT LbType_hp, fRateA1 FROM XSTcRateMX WHERE BillGuid=:P1 ORDER BY LbType_hp"), {guid}, &rows);
    ASSERT_EQ(rows.RecordCount(), 2);
    rows.First();
    EXPECT_EQ(rows.FieldByName(QStringLiteral("LbType_hp")).asString(), QStringLiteral("001-001-"));
    EXPECT_DOUBLE_EQ(rows.FieldByName(QStringLiteral("fRateA1")).asFloat(), 1.5);
    rows.Next();
    EXPECT_EQ(rows.FieldByName(QStringLiteral("LbType_hp")).asString(), QStringLiteral("002-001-"));
}

// The adjusted total under an adjustment's lines follows the amount the
// clerk types, before the line is left, and is what the save stores.
TEST_F(SalesServer, AnAdjustmentsTotalFollowsTheAmountBeingTyped)
{
    struct Case {
        const char *item, *table, *partner;
    } const cases[] = {{"NBillXsAdj", "XSAdj", "K010"}, {"NBillJHAdj", "JHAdj", "G012"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        billtest::BoxAnswers boxes(ui::IDYES);
        QPointer<TBillAccAdjFx> form = openForm<TBillAccAdjFx>(c.item);
        ASSERT_NE(form, nullptr);
        const auto close = qScopeGuard([&] { delete form.data(); });
        QApplication::setActiveWindow(form->window());
        salestest::typeInto(form->DBEditItembh, QLatin1String(c.partner));
        const auto shownTotal = [&] { return form->DBEditJESUM->text().toDouble(); };
        const std::pair<const char *, const char *> lines[] = {{"尾差", "-20.5"}, {"尾差", "12.25"}};
        double total = 0;
        for (const auto &[type, amount] : lines) {
            form->QmBtnAddNew->click();
            enterCell(*form, "ItemName");
            ::type(QString::fromUtf8(type));
            press(Qt::Key_Return);
            enterCell(*form, "J_JE");
            ::type(QLatin1String(amount));
            press(Qt::Key_Return);
            total += QByteArray(amount).toDouble();
            EXPECT_DOUBLE_EQ(shownTotal(), total) << "after " << amount;
        }
        // A third line given up with Esc leaves the total as it was.
        form->QmBtnAddNew->click();
        enterCell(*form, "ItemName");
        ::type(QStringLiteral("尾差"));
        press(Qt::Key_Return);
        enterCell(*form, "J_JE");
        ::type(QStringLiteral("5"));
        press(Qt::Key_Return);
        EXPECT_DOUBLE_EQ(shownTotal(), total + 5);
        press(Qt::Key_Escape);
        EXPECT_EQ(form->SqlDetail->RecordCount(), 2);
        EXPECT_DOUBLE_EQ(shownTotal(), total);
        // Another amount typed over the first line's.
        form->SqlDetail->First();
        enterCell(*form, "J_JE");
        press(Qt::Key_A, Qt::ControlModifier);
        ::type(QStringLiteral("-30"));
        press(Qt::Key_Return);
        EXPECT_DOUBLE_EQ(shownTotal(), -17.75);
        form->QmBtnSave->click();
        ASSERT_NE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"))
            << boxes.texts.join(u'|').toStdString();
        const QString guid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JESUM AS V FROM %1 WHERE IdenGuid=:P1").arg(QLatin1String(c.table)), {guid}),
                         -17.75);
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT sum(J_JE) AS V FROM %1Mx WHERE BillGuid=:P1").arg(QLatin1String(c.table)), {guid}),
                         -17.75);
    }
}
