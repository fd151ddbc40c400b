// A saved purchase receipt on a real larksrv whose only change is text still
// being typed: in a header editor, or in a line cell whose editor is open.
// The bill counts as changed, the audit refuses it as unsaved, and leaving
// it asks.

#include "BillWindowSupport.h"

#include "components/edits/DBEditQm.h"

#include <QApplication>
#include <functional>

using namespace billtest;

namespace {

class BillPendingText : public BillWindow
{
protected:
    // A saved bill of the demo firm, opened from the browse page unchanged.
    void savedBill()
    {
        open();
        QApplication::setActiveWindow(form);
        form->QmBtnTabSwitch->click();
        form->DBDateTimeEditBegin->setText(QStringLiteral("2026-01-01"));
        form->DBDATETimeEditEnd->setText(QStringLiteral("2026-12-31"));
        form->QmBtnSearch->click();
        // One that is neither audited nor void, so that it can be edited.
        form->SqlMaster->First();
        while (!form->SqlMaster->Eof()
               && (form->SqlMaster->FieldByName(QStringLiteral("IsAuditing")).asInteger() != 0
                   || !form->SqlMaster->FieldByName(QStringLiteral("UserVoid")).asString().isEmpty()))
            form->SqlMaster->Next();
        ASSERT_FALSE(form->SqlMaster->Eof());
        form->QmBtnTabSwitch->click();
        ASSERT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
        ASSERT_GE(form->SqlDetail->RecordCount(), 1);
        ASSERT_FALSE(form->QmBillCheckChang());
    }
};

TEST_F(BillPendingText, TextStillBeingTypedCountsAsAChange)
{
    savedBill();
    const QString number = header("BillNo");
    auto *grid = child<TDBGridQm>("DBGridQm1");
    auto *noteNo = child<TDBEditQm>("DBEditQmUseNo");
    ASSERT_NE(noteNo, nullptr);

    struct Case {
        const char *where;
        // Types the text and leaves the cursor where it is.
        std::function<void()> type;
        // The field the text belongs to, as stored now.
        std::function<QString()> stored;
    };
    const QString typed = QStringLiteral("PX-2031");
    const Case cases[] = {
        {"header editor",
         [&] {
             noteNo->setFocus();
             QTest::keyClicks(noteNo, typed);
         },
         [&] { return header("UseNo"); }},
        {"line cell",
         [&] {
             grid->setFocus();
             form->SqlDetail->First();
             grid->setSelectedColumn(grid->columnOfField(QStringLiteral("BZ_JHMX")));
             grid->showEditor();
             ASSERT_TRUE(grid->editorMode());
             QTest::keyClicks(grid->inplaceEditor(), typed);
         },
         [&] { return form->SqlDetail->FieldByName(QStringLiteral("BZ_JHMX")).asString(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        c.type();
        ASSERT_NE(c.stored(), typed) << "the text is still in the editor only";
        EXPECT_TRUE(form->QmBillCheckChang());
        EXPECT_EQ(c.stored(), typed) << "the typed text is the bill's now";
        form->QmBtnCancelClick(form->QmBtnCancel);
        ASSERT_NE(c.stored(), typed);
        c.type();

        // The audit asks for the bill to be saved first, and audits nothing.
        {
            BoxAnswers boxes(ui::IDOK);
            form->QmBillAuditAction(form->QmBtnAuditing);
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_EQ(boxes.texts.first(), GetLangText(QStringLiteral("QmBillData15")));
        }
        EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT IsAuditing FROM JH WHERE BillNo=:P1"), {number}, QStringLiteral("IsAuditing")).toInt(),
                  0);
        EXPECT_EQ(c.stored(), typed);
        EXPECT_TRUE(form->QmBillCheckChang());

        // Leaving asks; Cancel stays on the bill with the text.
        {
            BoxAnswers boxes(ui::IDCANCEL);
            form->QmBtnTabSwitch->click();
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_TRUE(boxes.texts.first().contains(number)) << boxes.texts.first().toStdString();
        }
        EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
        EXPECT_EQ(header("BillNo"), number);
        EXPECT_EQ(c.stored(), typed);

        // Cancelling the change leaves nothing to ask about.
        form->QmBtnCancelClick(form->QmBtnCancel);
        EXPECT_NE(c.stored(), typed);
        EXPECT_FALSE(form->QmBillCheckChang());
    }
}

}  // namespace
