// The audit levels, void and draft of a purchase receipt on a real larksrv
// with the demo firm, whose receipts post only while audited: each step of
// the table starts from the state the one before left, with the rights it
// names, and the bill's state, the stock and the operation log are read back
// from the server.

#include "BillWindowSupport.h"

#include <QAction>
#include <QMenu>

using namespace billtest;

namespace {

// The window acts and the server is asked: stock(), the stored helpers and logs() run their own
// queries instead of trusting what the form shows. The stored helpers and logs() look up the
// form's current bill by its IdenGuid, so they follow whichever row is current.
class BillAudit : public BillWindow
{
protected:
    void SetUp() override
    {
        // The base class logs in first; the statement below needs that session.
        BillWindow::SetUp();
        // Receipts of this suite post only while audited.
        ExecSQL(QStringLiteral("UPDATE No_BillID SET BillOkLevel=1 WHERE BillName='BillJH'"));
        larktest::ChangeSettings([](TQmAppSettings &a) { a.QmRepeatedEnable = true; });
    }

    void TearDown() override
    {
        // Runs after a failed ASSERT as well, so the changed settings don't reach the next test.
        larktest::ChangeSettings([](TQmAppSettings &a) {
            a.QmRepeatedEnable = false;
            a.QmBillAllowAuditingRe = false;
        });
        // Has to come before the base TearDown, which logs the session out.
        ExecSQL(QStringLiteral("UPDATE No_BillID SET BillOkLevel=0 WHERE BillName='BillJH'"));
        BillWindow::TearDown();
    }

    // A new receipt of 10 of HP001 into CK01, saved; its number.
    QString savedBill()
    {
        // Questions raised by the entry or the save are answered with yes. The 10 is entered in
        // the line's own unit, which is why the tests compare stock with billQty() and not with
        // 10.
        BoxAnswers yes(ui::IDYES);
        typeInto("DBEditItembh", QStringLiteral("G001"));
        addLine(QStringLiteral("HP001"), 10);
        form->QmBtnSave->click();
        return header("BillNo");
    }

    static double stock()
    {
        // The sum runs over all Inventory rows of the goods in that warehouse, and coalesce makes
        // it 0 when there are none. The demo firm may hold stock already, so tests compare a value
        // taken before with one taken after.
        return GetSQLValue(QStringLiteral("SELECT coalesce(sum(S_KCSL),0) AS Q FROM Inventory WHERE Hpbh='HP001' AND Ckbh='CK01'"), {},
                           QStringLiteral("Q"))
            .toDouble();
    }

    db::Variant storedValue(const char *field) const
    {
        // A column name can't be a bound parameter, so it is put into the text and must be a
        // literal from the test; the key is bound.
        return GetSQLValue(QStringLiteral("SELECT %1 AS V FROM JH WHERE IdenGuid=:P1").arg(QLatin1String(field)),
                           {form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).value()}, QStringLiteral("V"));
    }
    QString stored(const char *field) const { return storedValue(field).toString(); }
    bool storedFlag(const char *field) const { return storedValue(field).toBool(); }
    // The bill's quantity in the goods' base unit, as the stock counts it.
    double billQty() const { return form->SqlMaster->FieldByName(QStringLiteral("S_SLSUM")).asFloat(); }

    int logs(const QString &type) const
    {
        // Entries add up over the life of a bill, so a repeated action is checked against the
        // count taken before it.
        return GetSQLValue(QStringLiteral("SELECT count(*) AS N FROM QmSysLog WHERE LinkGuid=:P1 AND LogType=:P2"),
                           {form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).value(), type}, QStringLiteral("N"))
            .toInt();
    }

    // Found by object name below the popup menu; the result is null when no action has that name.
    QAction *menuItem(const char *name) const { return form->PopupOperation->findChild<QAction *>(QLatin1String(name)); }

    // Runs an action the way the window starts it; the error it raised, if any.
    static QString attempt(const std::function<void()> &action)
    {
        // An empty result means the action went through. Exceptions not derived from
        // std::exception are not caught here.
        try {
            action();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }
};

// Audit and Audit2 start the same window command and differ only in the button's Tag.
enum class Act { Audit, Audit2, UnAudit, Void, Draft };

// The flags describe the bill after the step, not before it. For a refused step they repeat the
// previous row's state, which is how the table checks that a refusal changed nothing.
struct Step
{
    const char *name;
    Act act;
    bool right;            // the right the action needs
    const char *error;     // a part of the refusal's text; null: none
    bool audited;
    bool second;
    bool isVoid;
    int stockChange;       // in bills: 1 the bill's quantity comes in, -1 goes out
    const char *logType;   // the log entry it adds; null: none
};

TEST_F(BillAudit, TransitionsKeepStateStockAndLogTogether)
{
    open();
    const QString billNo = savedBill();
    ASSERT_TRUE(billNo.startsWith(QStringLiteral("JH"))) << billNo.toStdString();
    // Without these two features the table below would test nothing useful, so the test stops
    // here.
    ASSERT_TRUE(form->Features().FCalcIsOk);
    ASSERT_TRUE(form->Features().FCalcVoid);
    EXPECT_FALSE(storedFlag("ISOK"));

    // The order is part of the test. With q as the bill's quantity, the stock goes +q at the first
    // audit, stays put through the second audit and its removal, goes -q when the first audit is
    // taken back and +q at the last audit, so the run ends q above its start. A void is refused
    // while the bill is audited, so both audits must be undone before it can succeed.
    const Step steps[] = {
        {"audit without the right", Act::Audit, false, "权限", false, false, false, 0, nullptr},
        {"audit posts", Act::Audit, true, nullptr, true, false, false, 1, "BillAudit1"},
        {"second audit without the right", Act::Audit2, false, "权限", true, false, false, 0, nullptr},
        {"second audit", Act::Audit2, true, nullptr, true, true, false, 0, "BillAudit2"},
        {"void of an audited bill", Act::Void, true, "已经审核", true, true, false, 0, nullptr},
        {"un-audit takes the second audit back", Act::UnAudit, true, nullptr, true, false, false, 0, "BillAuditRe"},
        {"un-audit takes the audit back", Act::UnAudit, true, nullptr, false, false, false, -1, "BillAuditRe"},
        {"void", Act::Void, true, nullptr, false, false, true, 0, "BillVoid"},
        {"audit of a void bill", Act::Audit, true, "作废", false, false, true, 0, nullptr},
        {"draft clears the void", Act::Draft, true, nullptr, false, false, false, 0, "BillDraft"},
        {"audit of the draft posts again", Act::Audit, true, nullptr, true, false, false, 1, "BillAudit1"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        BoxAnswers yes(ui::IDYES);
        // A right is withdrawn only in the step that tests it. In the first step acAuditing is
        // false while acAuditing2 and acAuditingRe are true, so a refusal can be put down to that
        // one right.
        form->FPower->acAuditing = s.act != Act::Audit || s.right;
        form->FPower->acAuditing2 = s.act != Act::Audit2 || s.right;
        form->FPower->acAuditingRe = s.act != Act::UnAudit || s.right;
        form->FPower->acVoid = true;
        form->FPower->acBillDraft = true;
        // Called after the rights are changed, so the window works out its state with the new
        // ones.
        form->QmEvent->UpdateState(nullptr);
        const double before = stock();
        // BillAudit1 and BillAuditRe each occur twice in the table, so each step is measured
        // against the count just before it.
        const int logBefore = s.logType ? logs(QLatin1String(s.logType)) : 0;
        const QString error = attempt([&] {
            switch (s.act) {
            case Act::Audit:
            case Act::Audit2:
                // The Tag stays on the button between steps, so it is written for both levels: 0
                // for the first audit, 1 for the second.
                form->QmBtnAuditing->setProperty("Tag", s.act == Act::Audit2 ? 1 : 0);
                form->QmBillAuditAction(form->QmBtnAuditing);
                break;
            case Act::UnAudit: form->QmBillAuditAction(menuItem("NBillAuditRe")); break;
            case Act::Void: form->QmBillVoidClick(menuItem("NBillVoid")); break;
            case Act::Draft: form->QmBillVoidOrDraft(menuItem("NBillDraft")); break;
            }
        });
        // Only a fragment is compared: 权限 speaks of the right, 已经审核 of a bill already audited, 作废
        // of a void one. That tells the reasons for a refusal apart without fixing the whole
        // wording.
        if (s.error) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(s.error))) << error.toStdString();
        } else {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        }
        EXPECT_EQ(storedFlag("IsAuditing"), s.audited);
        // The second audit and the void have no flag of their own here; a filled AssessorBh2 or
        // UserVoid stands for them.
        EXPECT_EQ(stored("AssessorBh2").isEmpty(), !s.second);
        EXPECT_EQ(stored("UserVoid").isEmpty(), !s.isVoid);
        // With a stockChange of 0 this requires an unchanged stock, so refused steps and the
        // second audit are covered too.
        EXPECT_DOUBLE_EQ(stock() - before, s.stockChange * billQty());
        if (s.logType) {
            EXPECT_EQ(logs(QLatin1String(s.logType)), logBefore + 1);
        }
        // The window shows what the server holds.
        EXPECT_FALSE(form->QmBillCheckChang());
    }
    // The void's log names the item, the bill and its totals.
    const QString voidLog = GetSQLValue(QStringLiteral("SELECT LogDesc AS D FROM QmSysLog WHERE BillNo=:P1 AND LogType='BillVoid'"),
                                        {billNo}, QStringLiteral("D"))
                                .toString();
    // The table voids this bill successfully once, so the query finds one entry for its number.
    EXPECT_TRUE(voidLog.startsWith(QStringLiteral("作废单据:") + billNo + QStringLiteral(" 数量:"))) << voidLog.toStdString();
    EXPECT_TRUE(voidLog.contains(QStringLiteral(" 金额:"))) << voidLog.toStdString();
}

TEST_F(BillAudit, DeleteAllActsOnlyOnAnEditableBillAndAsksOnce)
{
    open();
    savedBill();
    // Returns how many boxes came up, which separates a command that was declined (1) from one
    // that stopped before asking (0).
    auto deleteAll = [&](int answer) {
        BoxAnswers box(answer);
        form->QmBillDeleAll();
        return box.texts.size();
    };
    // Declined once: the lines stay and nothing is asked twice.
    EXPECT_EQ(deleteAll(ui::IDNO), 1);
    // The line is still there, so the zero counts further down can't come from an empty bill.
    EXPECT_EQ(form->SqlDetail->RecordCount(), 1);
    // An audited bill is read-only: nothing is asked, nothing deleted.
    {
        BoxAnswers yes(ui::IDYES);
        form->QmBillAuditAction(form->QmBtnAuditing);
    }
    EXPECT_EQ(deleteAll(ui::IDYES), 0);
    EXPECT_EQ(form->SqlDetail->RecordCount(), 1);
    {
        BoxAnswers yes(ui::IDYES);
        // The audit is taken back first, so that the browse page is the only thing left to stop
        // the next attempt.
        form->QmBillAuditAction(menuItem("NBillAuditRe"));
    }
    // The browse page deletes nothing either.
    {
        BoxAnswers no(ui::IDNO);
        // The same button switches both ways: this click leaves the bill page and the one further
        // down returns to it.
        form->QmBtnTabSwitch->click();
    }
    EXPECT_EQ(deleteAll(ui::IDYES), 0);
    {
        BoxAnswers no(ui::IDNO);
        form->QmBtnTabSwitch->click();
    }
    // The same bill on the same page as at the start, now answered with yes: one question, and the
    // lines go. This shows that the two silent attempts were stopped by the bill's state and the
    // page.
    EXPECT_EQ(deleteAll(ui::IDYES), 1);
    EXPECT_EQ(form->SqlDetail->RecordCount(), 0);
    // The header total has to follow the deletion down to 0.
    EXPECT_DOUBLE_EQ(form->SqlMaster->FieldByName(QStringLiteral("S_SLSUM")).asFloat(), 0);
}

TEST_F(BillAudit, TheServerRefusesAVoidBillsAuditHoweverItArrives)
{
    open();
    savedBill();
    {
        BoxAnswers yes(ui::IDYES);
        form->QmBillVoidClick(menuItem("NBillVoid"));
    }
    // The three attempts below mean something only if the void really reached the server.
    ASSERT_FALSE(stored("UserVoid").isEmpty());
    const db::Variant guid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).value();
    const double before = stock();
    // A batch of SQL, the server's own audit procedure and a stale window's apply.
    const QString batch = attempt([&] {
        // Writes the audit columns directly, with no window logic in between. For this path only
        // the presence of an error is checked, while the other two must name the void.
        ExecSQL(QStringLiteral("UPDATE JH SET IsAuditing=1, ISOK=1, AssessorBh='SYSTEM' WHERE IdenGuid=:P1"), {guid});
    });
    EXPECT_FALSE(batch.isEmpty());
    const QString procedure = attempt([&] { DBSrvProxy->QmBillAuditing(guid.toString(), QStringLiteral("JH;JHMx"), form->Caption()); });
    EXPECT_TRUE(procedure.contains(QStringLiteral("作废"))) << procedure.toStdString();
    const QString apply = attempt([&] {
        // The row is read after the void, so the refusal can't be blamed on a record changed since
        // reading; it has to come from the void itself.
        TDataSetQm bill(nullptr, QStringLiteral("StaleBill"));
        bill.setQmAlias(QStringLiteral("JH"));
        OpenSQL(QStringLiteral("SELECT * FROM JH WHERE IdenGuid=:P1"), {guid}, &bill);
        bill.Edit();
        bill.FieldByName(QStringLiteral("IsAuditing")).setValue(true);
        bill.FieldByName(QStringLiteral("ISOK")).setValue(true);
        bill.Post();
        bill.ApplyUpdatesEx();
    });
    EXPECT_TRUE(apply.contains(QStringLiteral("作废"))) << apply.toStdString();
    // Checked after all three attempts, so a refusal that had still written a flag or moved stock
    // would show here.
    EXPECT_FALSE(storedFlag("IsAuditing"));
    EXPECT_FALSE(storedFlag("ISOK"));
    EXPECT_DOUBLE_EQ(stock(), before);
}

// Both windows share one login; what makes them two users is that each holds its own copy of the
// bill.
TEST_F(BillAudit, TwoUsersAuditingOneBill)
{
    open();
    const QString billNo = savedBill();
    const double before = stock();
    // Another window audits the same bill first.
    {
        BoxAnswers yes(ui::IDYES);
        // Declared after the box answers, so the window is destroyed while they are still in
        // force.
        std::unique_ptr<TBillStockPlain> other(CreateForm(new TBillStockPlain));
        other->BillEventBillGoto(billNo);
        // Stops the test if the other window landed elsewhere, since the audit would then hit a
        // different bill.
        ASSERT_EQ(other->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), billNo);
        other->QmBillAuditAction(other->QmBtnAuditing);
    }
    EXPECT_DOUBLE_EQ(stock(), before + billQty());
    // This window still shows it unaudited: its audit is refused and posts nothing twice.
    const QString error = attempt([&] { form->QmBillAuditAction(form->QmBtnAuditing); });
    // The message has to name the bill, so an unrelated error doesn't count as the refusal.
    EXPECT_TRUE(error.contains(billNo)) << error.toStdString();
    EXPECT_DOUBLE_EQ(stock(), before + billQty());
    // The one entry is the other window's; the refused audit must not log a second.
    EXPECT_EQ(logs(QStringLiteral("BillAudit1")), 1);
}

TEST_F(BillAudit, ABillChangedByAnotherUserSinceItWasReadIsNotAudited)
{
    open();
    const QString billNo = savedBill();
    const double before = stock();
    // Another user's save: a new remark, and the stamp every save writes.
    changeBill(billNo, {{"BZ_jh", db::Variant(QStringLiteral("另一个用户改过"))},
                        {"TimeUpdate", db::Variant::fromDateTime(QDateTime::currentDateTime().addSecs(5))}});
    // The form still holds the row as it stood after its own save, while the stored remark and
    // stamp have moved on.
    const QString error = attempt([&] { form->QmBillAuditAction(form->QmBtnAuditing); });
    // Compared as a whole text, so a refusal for another reason, such as a missing right, fails
    // the test.
    EXPECT_EQ(error, GetLangText(QStringLiteral("DBConsts.SRecordChanged")));
    EXPECT_FALSE(storedFlag("IsAuditing"));
    EXPECT_DOUBLE_EQ(stock(), before);
}

}  // namespace

namespace {

// These tests keep several bills at once, so the helpers here look a bill up by its number. Those
// of BillAudit follow the current row, which changes with each new bill and each move in the list.
class BillAuditAll : public BillAudit
{
protected:
    // The browse page over today's receipts, the given bill current.
    void browseTo(const QString &billNo)
    {
        BoxAnswers no(ui::IDNO);
        form->QmBtnTabSwitch->click();
        // ASSERT returns from the function it stands in, which is why this helper returns void.
        ASSERT_EQ(form->PageControl1->currentWidget(), form->TabSheet2);
        // The search reads the list from the server; changes made there afterwards are not in it,
        // and the audit-all test relies on that.
        form->QmBtnSearch->click();
        ASSERT_TRUE(form->SqlMaster->Locate(QStringLiteral("BillNo"), db::Variant(billNo)));
    }

    db::Variant billValue(const QString &billNo, const char *field) const
    {
        return GetSQLValue(QStringLiteral("SELECT %1 AS V FROM JH WHERE BillNo=:P1").arg(QLatin1String(field)), {billNo},
                           QStringLiteral("V"));
    }

    int billLogs(const QString &billNo, const char *type) const
    {
        return GetSQLValue(QStringLiteral("SELECT count(*) AS N FROM QmSysLog WHERE BillNo=:P1 AND LogType=:P2"),
                           {billNo, QString::fromLatin1(type)}, QStringLiteral("N"))
            .toInt();
    }

    QString newSavedBill()
    {
        // savedBill() sets up its own answers inside this scope; both say yes, and the inner one
        // hands back to this one when it ends.
        BoxAnswers yes(ui::IDYES);
        form->QmBtnNewBill->click();
        return savedBill();
    }
};

TEST_F(BillAuditAll, AuditAllSkipsVoidAndAuditedBillsAndKeepsTheCurrentOne)
{
    open();
    const QString plain = savedBill();
    // Taken while the first bill is current, because billQty() reads the current row and the next
    // bill replaces it.
    const double qty = billQty();
    const QString voided = newSavedBill();
    const QString audited = newSavedBill();
    {
        BoxAnswers yes(ui::IDYES);
        form->QmBillAuditAction(form->QmBtnAuditing);
    }
    // Measured after the third bill was audited, so its quantity is already included and only the
    // plain bill's may still come in.
    const double before = stock();
    browseTo(voided);
    // Another user voids one bill of the list after it was read.
    changeBill(voided, {{"UserVoid", db::Variant(QStringLiteral("0001"))}, {"ISOK", db::Variant(false)}});
    {
        BoxAnswers yes(ui::IDYES);
        form->QmBillAuditAll(menuItem("NBillAuditAll"));
        EXPECT_EQ(yes.texts.size(), 1);  // the one question, no refusal on the way
    }
    // Of the three bills only this one was still open for an audit.
    EXPECT_TRUE(billValue(plain, "IsAuditing").toBool());
    EXPECT_TRUE(billValue(plain, "ISOK").toBool());
    EXPECT_FALSE(billValue(voided, "IsAuditing").toBool());
    EXPECT_FALSE(billValue(voided, "UserVoid").toString().isEmpty());
    // The single entry stems from the audit made by hand above; the run over the list must not add
    // another.
    EXPECT_EQ(billLogs(audited, "BillAudit1"), 1);
    // Exactly one bill's quantity is added. Posting the voided bill, or the audited one again,
    // would make it two, as all three bills are entered alike.
    EXPECT_DOUBLE_EQ(stock(), before + qty);
    // The run passes over other bills, yet the row the user stood on must be current again
    // afterwards.
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), voided);
    // The list shows what the server did.
    ASSERT_TRUE(form->SqlMaster->Locate(QStringLiteral("BillNo"), db::Variant(plain)));
    EXPECT_TRUE(form->SqlMaster->FieldByName(QStringLiteral("IsAuditing")).asBoolean());
}

TEST_F(BillAuditAll, SecondAuditOfTheListNeedsTheSecondAuditRight)
{
    // Both bills get their first audit by hand, so the second audit right is the only thing in the
    // way of the list command.
    open();
    const QString first = savedBill();
    {
        BoxAnswers yes(ui::IDYES);
        form->QmBillAuditAction(form->QmBtnAuditing);
    }
    const QString second = newSavedBill();
    {
        BoxAnswers yes(ui::IDYES);
        form->QmBillAuditAction(form->QmBtnAuditing);
    }
    browseTo(first);
    form->FPower->acAuditing2 = false;
    {
        BoxAnswers yes(ui::IDYES);
        const QString error = attempt([&] { form->QmBillAuditAll(menuItem("NBillAudit2All")); });
        EXPECT_TRUE(error.contains(QStringLiteral("权限"))) << error.toStdString();
        EXPECT_TRUE(yes.texts.isEmpty());  // refused before the question
    }
    // The refused run must not have marked part of the list before it stopped.
    for (const QString &bill : {first, second})
        EXPECT_TRUE(billValue(bill, "AssessorBh2").toString().isEmpty());
    form->FPower->acAuditing2 = true;
    {
        BoxAnswers yes(ui::IDYES);
        form->QmBillAuditAll(menuItem("NBillAudit2All"));
    }
    for (const QString &bill : {first, second}) {
        EXPECT_EQ(billValue(bill, "AssessorBh2").toString(), QStringLiteral("SYSTEM"));
        // A count of 1 covers both runs: the refused one logged nothing and the permitted one
        // logged each bill once.
        EXPECT_EQ(billLogs(bill, "BillAudit2"), 1);
    }
}

}  // namespace
