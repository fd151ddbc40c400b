// A delivery above the customer's credit limit settled by keys: the
// customer by his label's key, a line whose price takes the bill past his
// limit; Alt+K asks for a second user's consent before the settlement
// window. Refused by Escape, nothing opens, nothing is stored and the bill
// keeps its line with the keyboard. Asked again, a user with the right
// typed (SYSTEM, Enter over the empty password, Enter on OK) lets the
// settlement window come; Alt+O saves the bill owed in full.
//
// The same consent asked inside the settlement window: the bill was within
// the limit when Alt+K opened it, and another clerk's delivery to the same
// customer, saved from a second client meanwhile, took the room. Alt+O asks;
// Escape closes the settlement window with nothing stored and the bill as it
// was. Once the other clerk's delivery is deleted and another saved in its
// place, the consent asked again at Alt+O and given saves the bill.

#include "MenuSteps.h"

#include "core/SysCheckPassFr.h"
#include "server/BillClient.h"

#include <cmath>

using namespace walk;

namespace {

class CreditWalk : public MenuSteps
{
protected:
    // A user with the right typed into the consent box: SYSTEM, Enter over
    // the empty password, Enter on OK.
    void consentAsSystem(TSysCheckPassBox *box)
    {
        if (QApplication::focusWidget() == box->DBEditUserID) {
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(QStringLiteral("SYSTEM"));
            Press(Qt::Key_Return);
        }
        if (QApplication::focusWidget() != box->DBEditPassword)
            problem(QStringLiteral("Enter after the user went to ") + Describe(QApplication::focusWidget()));
        Press(Qt::Key_Return);
        Press(Qt::Key_Return);
    }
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
                consentAsSystem(box);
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

// The consent asked inside the settlement window, after a second client
// saved a delivery to the customer while it was up.
TEST_F(CreditWalk, TheCreditQuestionInsideTheSettlementAfterAnotherClerksSaveRefusedThenGranted)
{
    StoredRows db(dbFile());
    // A customer of its own: the other walk here takes K006 past its limit.
    const QString customer = QStringLiteral("K007");
    const QString dueSql = QStringLiteral("SELECT J_DueSUM FROM KhdanEx WHERE ItemBh=?");
    const double due = db.value(dueSql, {customer}).toDouble();
    const double limit = db.value(QStringLiteral("SELECT J_DueMax FROM KhdanEx WHERE ItemBh=?"), {customer}).toDouble();
    ASSERT_GT(limit - due, 1000) << db.error().toStdString();
    // This bill takes half the room, the other clerk's three quarters: each
    // fits alone, the two do not (whatever advance the settlement offers
    // this bill, it owes more than a quarter).
    const int price = int((limit - due) / 2);
    const double theirs = std::round((limit - due) * 3 / 4);

    QString fault;
    TQmBillData *bill = newBill(QStringLiteral("NBillXs"), &fault);
    ASSERT_TRUE(bill) << fault.toStdString();
    partner(bill, "K007");
    line(bill, {"HP001", "1", QByteArray::number(price).constData()});
    WaitForServer();
    ASSERT_EQ(bill->SqlDetail->RecordCount(), 1);
    const double total = bill->SqlMaster->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat();
    ASSERT_DOUBLE_EQ(total, price) << "the line's price was not taken";

    larktest::BillClient other(port);
    auto theirDelivery = [&] {
        larktest::Bill b = larktest::newBill("BillXS", "XS", {{"Ckbh", "CK01"}, {"ItemBh", customer}, {"S_SLSUM", 1.0}});
        b.line({{"Hpbh", "HP031"}, {"HpUnitName", "袋"}, {"HpUnitRate", 1.0}, {"S_SLUnit", 1.0}, {"S_SL", 1.0},
                {"D_DJ", theirs}, {"J_JE", theirs}, {"J_JEZK", theirs}, {"J_JEHS", theirs}});
        other.save(b);
        return b;
    };
    const QString mine = QStringLiteral("SELECT count(*) FROM XS WHERE ItemBh=? AND abs(J_JEHSSUM-?)<0.005");
    const QString owed = QStringLiteral("SELECT J_JEWF FROM XS WHERE ItemBh=? AND abs(J_JEHSSUM-?)<0.005");

    // Alt+K, with the other clerk's save while the settlement window is up;
    // Alt+O there brings the consent, which `answer` gives or refuses. What
    // came: the settlement window, the consent, its text.
    struct Round
    {
        bool settlement = false, consent = false;
        QString asked;
    };
    auto settle = [&](larktest::Bill *theirBill, const std::function<void(TSysCheckPassBox *)> &answer) {
        Round r;
        r.settlement = onModal<TBillCheckout>([] { Press(Qt::Key_K, Qt::AltModifier); }, [&](TBillCheckout *w) {
            *theirBill = theirDelivery();
            r.consent = onModal<TSysCheckPassBox>([] { Press(Qt::Key_O, Qt::AltModifier); }, [&](TSysCheckPassBox *box) {
                r.asked = box->QmLabelCaption->text();
                answer(box);
                if (!closes(box, 5000))
                    problem(QStringLiteral("the consent box stayed open"));
            });
            if (!closes(w, 20000))
                problem(QStringLiteral("the settlement window stayed open after the consent on ") + Describe(QApplication::focusWidget()));
        });
        WaitForServer();
        return r;
    };

    larktest::Bill first;
    const Round refused = settle(&first, [](TSysCheckPassBox *) { Press(Qt::Key_Escape); });
    ASSERT_TRUE(refused.settlement) << "Alt+K within the limit opened no settlement window: " << problems.join(u'\n').toStdString();
    ASSERT_TRUE(refused.consent) << "Alt+O after the other clerk's save asked nothing: " << problems.join(u'\n').toStdString()
                                 << shown->all().join(u'|').toStdString();
    EXPECT_TRUE(refused.asked.contains(QStringLiteral("欠款限额为:"))) << refused.asked.toStdString();
    EXPECT_TRUE(refused.asked.contains(QStringLiteral("合计应收:"))) << refused.asked.toStdString();
    EXPECT_EQ(db.value(mine, {customer, QString::number(price)}), QStringLiteral("0")) << "a refused bill was stored";
    EXPECT_NEAR(db.value(dueSql, {customer}).toDouble(), due + theirs, 0.005) << "the other clerk's delivery is not owed";
    EXPECT_EQ(text(*bill->SqlMaster, "BillNo"), QStringLiteral("NEW"));
    EXPECT_EQ(bill->SqlDetail->RecordCount(), 1) << "the bill lost its line";
    EXPECT_EQ(inFrontWithKeyboard(bill), QString());

    // The other clerk's delivery deleted, the room is back: Alt+K asks
    // nothing, and another delivery of theirs takes it again.
    other.remove(first);
    ASSERT_NEAR(db.value(dueSql, {customer}).toDouble(), due, 0.005);
    larktest::Bill second;
    const Round granted = settle(&second, [this](TSysCheckPassBox *box) { consentAsSystem(box); });
    ASSERT_TRUE(granted.settlement && granted.consent) << problems.join(u'\n').toStdString();
    ASSERT_TRUE(savedWithNumber(bill)) << problems.join(u'\n').toStdString() << shown->all().join(u'|').toStdString();
    EXPECT_EQ(db.value(mine, {customer, QString::number(price)}), QStringLiteral("1"));
    // What it owes after the advance the settlement offered is owed on top.
    const double owes = db.value(owed, {customer, QString::number(price)}).toDouble();
    EXPECT_GT(owes, price / 4.0);
    EXPECT_NEAR(db.value(dueSql, {customer}).toDouble(), due + theirs + owes, 0.005);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
