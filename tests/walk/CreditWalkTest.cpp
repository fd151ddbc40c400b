// A delivery above the customer's credit limit settled by keys: the
// customer by his label's key, a line whose price takes the bill past his
// limit; Alt+K asks for a second user's consent before the settlement
// window. Refused by Escape, nothing opens, nothing is stored and the bill
// keeps its line with the keyboard. Asked again, a user with the right
// typed (SYSTEM, Enter over the empty password, Enter on OK) lets the
// settlement window come; Alt+O saves the bill owed in full.

#include "MenuSteps.h"

#include "core/SysCheckPassFr.h"

using namespace walk;

namespace {

class CreditWalk : public MenuSteps
{
};

TEST_F(CreditWalk, TheCreditQuestionAtTheSettlementRefusedByEscapeThenGranted)
{
    QString fault;
    TQmBillData *bill = newBill(QStringLiteral("NBillXs"), &fault);
    ASSERT_TRUE(bill) << fault.toStdString();
    partner(bill, "K006");
    line(bill, {"HP001", "2", "30000"});
    WaitForServer();
    ASSERT_EQ(bill->SqlDetail->RecordCount(), 1);
    ASSERT_GT(bill->SqlMaster->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat(), 50000) << "the line's price was not taken";

    StoredRows db(dbFile());
    const QString before = db.value(QStringLiteral("SELECT count(*) FROM XS WHERE ItemBh='K006'"));
    QString askedText;
    const bool refused = onModal<TSysCheckPassBox>([] { Press(Qt::Key_K, Qt::AltModifier); }, [&](TSysCheckPassBox *box) {
        askedText = box->QmLabelCaption->text();
        Press(Qt::Key_Escape);
        if (!closes(box, 5000))
            problem(QStringLiteral("Escape left the consent box open"));
    });
    ASSERT_TRUE(refused) << "Alt+K asked nothing: " << problems.join(u'\n').toStdString();
    EXPECT_TRUE(askedText.contains(QStringLiteral("欠款限额为:"))) << askedText.toStdString();
    WaitForServer();
    EXPECT_FALSE(qobject_cast<TBillCheckout *>(QApplication::activeModalWidget())) << "a refusal opened the settlement window";
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM XS WHERE ItemBh='K006'")), before) << "a refused bill was stored";
    EXPECT_EQ(text(*bill->SqlMaster, "BillNo"), QStringLiteral("NEW"));
    EXPECT_EQ(bill->SqlDetail->RecordCount(), 1) << "the bill lost its line";
    EXPECT_EQ(inFrontWithKeyboard(bill), QString());

    // The settlement window comes once the consent is given.
    bool granted = false;
    const bool settled = onModal<TBillCheckout>(
        [&] {
            granted = onModal<TSysCheckPassBox>([] { Press(Qt::Key_K, Qt::AltModifier); }, [&](TSysCheckPassBox *box) {
                if (QApplication::focusWidget() == box->DBEditUserID) {
                    Press(Qt::Key_A, Qt::ControlModifier);
                    Type(QStringLiteral("SYSTEM"));
                    Press(Qt::Key_Return);
                }
                if (QApplication::focusWidget() != box->DBEditPassword)
                    problem(QStringLiteral("Enter after the user went to ") + Describe(QApplication::focusWidget()));
                Press(Qt::Key_Return);
                Press(Qt::Key_Return);
                if (!closes(box, 5000))
                    problem(QStringLiteral("Enter on OK left the consent box open"));
            });
        },
        [&](TBillCheckout *w) {
            Press(Qt::Key_O, Qt::AltModifier);
            if (!closes(w, 20000))
                problem(QStringLiteral("Alt+O left the settlement window open"));
        });
    ASSERT_TRUE(granted) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(settled) << "the consent opened no settlement window";
    ASSERT_TRUE(savedWithNumber(bill)) << problems.join(u'\n').toStdString() << shown->all().join(u'|').toStdString();
    const auto stored = db.rows(QStringLiteral("SELECT ItemBh AS who, J_JEHSSUM AS total, J_JEWF AS owed FROM XS WHERE BillNo=?"),
                                {text(*bill->SqlMaster, "BillNo")});
    ASSERT_EQ(stored.size(), 1) << db.error().toStdString();
    EXPECT_EQ(stored.first().value("who"), QStringLiteral("K006"));
    EXPECT_GT(stored.first().value("total").toDouble(), 50000);
    EXPECT_EQ(stored.first().value("owed"), stored.first().value("total"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
