// "BOM导入" on the purchase order, on a real larksrv with the demo firm: the
// materials of a bill of materials for a number of products become the
// order's lines, a material already ordered has its quantity replaced, and
// the saved order holds them.

#include "SalesTestSupport.h"

#include "trade/BillJHOrderFr.h"

#include "components/pickers/SelectFormFr.h"
#include "support/WhenShown.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace salestest;

namespace {

// Both tests depend on this key: readMaterials binds it as BillGuid, and the keyboard test
// searches the selection dialog for it in IdenGuid.
QString demoBom()
{
    return QStringLiteral("{253D707C-CCB4-57D3-AEAD-90C5BB9667A3}");
}

// The materials the demo's bill of materials needs for one product.
void readMaterials(TDataSetQm &materials)
{
    // Hpbh is the material and S_SLSing the quantity one product takes, so an import for 3
    // products must give 3 * S_SLSing on each line.
    OpenSQL(QStringLiteral("SELECT Hpbh, S_SLSing FROM HpListStruMx WHERE BillGuid=:P1"), {demoBom()}, &materials);
    // With a single material, the later count checks could not tell one line per material from one
    // line in all. An ASSERT leaves just this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_GE(materials.RecordCount(), 2) << "the demo's bill of materials";
}

// A purchase order opened from its command, as the clerk opens it.
void openOrder(QPointer<TBillJHOrder> &form)
{
    // The form is handed back through the reference because the ASSERT macros need a function that
    // returns void. A window of another class makes the cast null and fails the last check.
    const TMainCommand *command = FindMainCommand(QStringLiteral("NBillJHOrder"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(OpenMainCommand(*command));
    form = qobject_cast<TBillJHOrder *>(QmApplication->GetForm(nullptr, QStringLiteral("BillJHOrder")));
    ASSERT_NE(form, nullptr);
}

}  // namespace

TEST_F(SalesServer, ABillOfMaterialsBecomesThePurchaseOrdersLines)
{
    // Every box shown during the test is answered Yes, and its text is kept in boxes.texts, which
    // a failed save prints.
    billtest::BoxAnswers boxes(ui::IDYES);
    const QString bom = demoBom();
    TDataSetQm materials(nullptr, QStringLiteral("materials"));
    ASSERT_NO_FATAL_FAILURE(readMaterials(materials));
    QPointer<TBillJHOrder> form;
    ASSERT_NO_FATAL_FAILURE(openOrder(form));
    // Runs on an early return from a failed ASSERT too. The QPointer is null if the window is
    // already gone, and deleting null does nothing.
    const auto close = qScopeGuard([&] { delete form.data(); });
    ASSERT_TRUE(form->QmBtnLinkBOM && !form->QmBtnLinkBOM->isHidden()) << "the button is there";

    // Without a supplier nothing is imported.
    QString refused;
    try {
        // The handler is called directly, so its exception arrives in this catch instead of
        // passing through a button's click.
        form->QmBtnLinkBOMClick(form->QmBtnLinkBOM);
    } catch (const ui::Exception &e) {
        refused = e.message();
    }
    EXPECT_EQ(refused, GetLangText(QStringLiteral("QmBillData_ValidItembh")));

    salestest::typeInto(form->DBEditItembh, QStringLiteral("G001"));
    materials.First();
    const QString ordered = materials.FieldByName(QStringLiteral("Hpbh")).asString();
    // One material is on the order with 50 before the import. If the import appended blindly,
    // there would be one line more than there are materials.
    form->SqlDetail->Append();
    form->SqlDetail->FieldByName(QStringLiteral("Hpbh")).setText(ordered);
    form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(50);
    form->SqlDetail->Post();

    form->ImportBomLines(bom, 3);
    EXPECT_EQ(form->SqlDetail->RecordCount(), materials.RecordCount()) << "one line per material";
    form->QmBtnSave->click();
    const QString billNo = form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
    // The number stays NEW until the order is stored, so this stops the test before it queries
    // rows that do not exist.
    ASSERT_NE(billNo, QStringLiteral("NEW")) << boxes.texts.join(u'|').toStdString();
    const QString guid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    for (materials.First(); !materials.Eof(); materials.Next()) {
        const QString hpbh = materials.FieldByName(QStringLiteral("Hpbh")).asString();
        SCOPED_TRACE(hpbh.toStdString());
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM JHOrderMx WHERE BillGuid=:P1 AND Hpbh=:P2"), {guid, hpbh}), 1);
        // Read from the server, not the window. A material needing 2 per product must hold 3 * 2 =
        // 6; for the one ordered beforehand, 56 would mean the import added to the 50.
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT S_SL AS V FROM JHOrderMx WHERE BillGuid=:P1 AND Hpbh=:P2"), {guid, hpbh}),
                         3 * materials.FieldByName(QStringLiteral("S_SLSing")).asFloat());
    }
}

namespace {

void typeOver(QLineEdit *edit, const QString &text)
{
    edit->setFocus(Qt::MouseFocusReason);
    // Selecting everything makes the typed text replace what the field holds; Return then enters
    // it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// While the quantity box is up: Text typed over its proposal and Enter.
void answerInputBox(const QString &text, QString *asked)
{
    // The box appears after this function has returned, so a timer owned by the application looks
    // for it every 20 ms from within the event loop. The string behind asked must live until then.
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text, asked] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("InputQueryEx") && w->isVisible()) {
                // Stopped before any key is sent, so that events handled while typing cannot start
                // a second answer to the same box.
                timer->stop();
                timer->deleteLater();
                *asked = w->windowTitle();
                auto *edit = w->findChild<QLineEdit *>(QStringLiteral("EditValue"));
                QApplication::setActiveWindow(w);
                edit->selectAll();
                QTest::keyClicks(edit, text);
                QTest::keyClick(edit, Qt::Key_Return);
                return;
            }
    });
    timer->start();
}

}  // namespace

// The same by the clerk's keys: the button pressed with Space, the bill of
// materials chosen in its selection dialog with Enter, the number of products
// typed into the box that asks for it, the order saved with its key.
TEST_F(SalesServer, TheClerkImportsABillOfMaterialsIntoAnOrderByKeyboard)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    const QString bom = demoBom();
    TDataSetQm materials(nullptr, QStringLiteral("materials"));
    ASSERT_NO_FATAL_FAILURE(readMaterials(materials));
    QPointer<TBillJHOrder> form;
    ASSERT_NO_FATAL_FAILURE(openOrder(form));
    const auto close = qScopeGuard([&] { delete form.data(); });
    form->activateWindow();
    QApplication::setActiveWindow(form);
    typeOver(form->DBEditItembh, QStringLiteral("G001"));
    ASSERT_EQ(form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString(), QStringLiteral("G001"));

    bool listed = false;
    // Set up before Space is pressed, because the dialog comes up in the course of that key press.
    // The second function is the condition to wait for: the list is open and has finished reading.
    larktest::whenShown<TSelectForm>(
        [&](TSelectForm &dialog) {
            QApplication::setActiveWindow(&dialog);
            // The result is kept and checked after the import, outside the callback. Locate also
            // makes the demo's bill the current row, which Return then chooses.
            listed = dialog.SqlItem->Locate(QStringLiteral("IdenGuid"), db::Variant(bom));
            dialog.DBGridQm1->setFocus();
            press(Qt::Key_Return);
        },
        [](TSelectForm &dialog) { return dialog.SqlItem->Active() && !dialog.SqlItem->Reading(); });
    QString asked;
    answerInputBox(QStringLiteral("3"), &asked);
    form->QmBtnLinkBOM->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space);
    // The import passes through two windows answered from the event loop, so the test waits up to
    // 30 seconds for the lines.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->SqlDetail->RecordCount() == materials.RecordCount(); }, 30000))
        << "one line per material; " << form->SqlDetail->RecordCount() << " " << boxes.texts.join(u'|').toStdString();
    EXPECT_TRUE(listed) << "the demo's bill is offered";
    EXPECT_EQ(asked, QStringLiteral("BOM导入"));

    form->activateWindow();
    QApplication::setActiveWindow(form);
    form->DBEditItembh->setFocus();
    press(Qt::Key_S, Qt::AltModifier);
    // The number changing from NEW shows the save is through; the order's IdenGuid can then be
    // used to find its rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString() != QStringLiteral("NEW"); }, 30000))
        << boxes.texts.join(u'|').toStdString();
    const QString guid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    for (materials.First(); !materials.Eof(); materials.Next()) {
        const QString hpbh = materials.FieldByName(QStringLiteral("Hpbh")).asString();
        SCOPED_TRACE(hpbh.toStdString());
        // Nothing was ordered beforehand here, so every quantity comes from the import alone: 3
        // times the need of one product.
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT S_SL AS V FROM JHOrderMx WHERE BillGuid=:P1 AND Hpbh=:P2"), {guid, hpbh}),
                         3 * materials.FieldByName(QStringLiteral("S_SLSing")).asFloat());
    }
}
