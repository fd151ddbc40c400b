#include "TestApp.h"

#include "core/QmApplicationFx.h"
#include "core/QmDialogFormFx.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormUtils.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// What a dialog's close rules saw, kept outside the dialog so that it
// outlives one freed at the end of its run.
struct CloseLog
{
    int closes = 0;
    int destroys = 0;
    std::vector<int> results;  // the modal result each run of the rules saw
    std::vector<bool> visible;  // whether the dialog was still up for them
};

}  // namespace

// A dialog whose close rules count their runs and answer as told: the first
// `refusals` runs keep it open (or throw, when `throwing`), later ones answer
// `action`.
class TRulesDialog : public TQmDialogForm
{
    Q_OBJECT
public:
    TRulesDialog(CloseLog &log, QWidget *owner = nullptr) : TQmDialogForm(owner), log(log) {}
    CloseLog &log;
    int refusals = 0;
    bool throwing = false;
    TCloseAction action = caHide;
    std::function<void(TRulesDialog &)> inRules;

    void FormClose(QObject *Sender, TCloseAction &Action) override
    {
        TQmDialogForm::FormClose(Sender, Action);
        ++log.closes;
        log.results.push_back(ModalResult());
        log.visible.push_back(isVisible());
        if (inRules)
            inRules(*this);
        if (refusals > 0) {
            --refusals;
            if (throwing)
                throw std::runtime_error("the rules failed");
            Action = caNone;
            return;
        }
        Action = action;
    }
    void FormDestroy(QObject *Sender) override
    {
        ++log.destroys;
        TQmDialogForm::FormDestroy(Sender);
    }
};

namespace {

class QmFormCloseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureTestApp()->setExceptionHandler([this](const std::exception_ptr &e) { handled << ui::exceptionText(e); });
    }
    void TearDown() override { ui::Application::instance()->setExceptionHandler(ui::showExceptionBox); }

    TRulesDialog *make() { return CreateForm(new TRulesDialog(log)); }

    // Runs the dialog modally, doing `inside` once it is up; fails instead
    // of hanging when the run does not end.
    static int run(TQmForm *dialog, std::function<void(TQmForm *)> inside)
    {
        QTimer::singleShot(0, dialog, [dialog, inside] { inside(dialog); });
        QTimer guard;
        guard.setSingleShot(true);
        QPointer<TQmForm> form(dialog);
        QObject::connect(&guard, &QTimer::timeout, [form] {
            ADD_FAILURE() << "the modal run did not end";
            if (form)
                form->hide();
        });
        guard.start(10000);
        return dialog->ShowModal();
    }

    CloseLog log;
    QStringList handled;
};

struct Ending
{
    const char *how;
    std::function<void(TQmForm *)> end;
    int result;
    // Asks for the end in one step (a refusal then leaves the dialog up).
    bool oneStep = true;
};

const std::vector<Ending> &endings()
{
    static const std::vector<Ending> table = {
        {"OK button", [](TQmForm *d) { static_cast<TQmDialogForm *>(d)->QmBtnOk->click(); }, ui::mrOk},
        {"Cancel button", [](TQmForm *d) { static_cast<TQmDialogForm *>(d)->QmBtnCancel->click(); }, ui::mrCancel},
        {"Escape", [](TQmForm *d) { QTest::keyClick(d, Qt::Key_Escape); }, ui::mrCancel},
        {"close box", [](TQmForm *d) { d->close(); }, ui::mrCancel},
        {"done from code", [](TQmForm *d) { d->done(ui::mrYes); }, ui::mrYes},
        {"modal result set", [](TQmForm *d) { d->SetModalResult(ui::mrOk); }, ui::mrOk},
        {"accept", [](TQmForm *d) { d->accept(); }, ui::mrOk},
        // An OK handler that sets the result and then closes the form too.
        {"result, then close", [](TQmForm *d) {
             d->SetModalResult(ui::mrOk);
             d->close();
         }, ui::mrOk, false},
        {"close, then result", [](TQmForm *d) {
             d->close();
             d->SetModalResult(ui::mrOk);
         }, ui::mrOk, false},
    };
    return table;
}

// Every way a modal run ends runs the close rules once, with the result the
// run ends with, while the dialog is still up; the dialog shown again runs
// them again for its next run, and a close after the run asks them nothing.
TEST_F(QmFormCloseTest, EveryEndOfAModalRunRunsTheCloseRulesOncePerRun)
{
    for (const Ending &e : endings()) {
        SCOPED_TRACE(e.how);
        log = {};
        std::unique_ptr<TRulesDialog> dialog(make());
        for (int runNo = 1; runNo <= 3; ++runNo) {
            SCOPED_TRACE(runNo);
            EXPECT_EQ(run(dialog.get(), e.end), e.result);
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(log.closes, runNo);
            // "close, then result" ends with Cancel as the close asked, and
            // the run hands back the result set after it.
            const bool closedFirst = std::string(e.how) == "close, then result";
            EXPECT_EQ(log.results.back(), closedFirst ? ui::mrCancel : e.result);
            EXPECT_TRUE(log.visible.back());
        }
        dialog->close();
        EXPECT_EQ(log.closes, 3);
        EXPECT_EQ(log.destroys, 0);
    }
}

// A rule that refuses keeps the dialog up and its run going, whichever way
// the end was asked for, and leaves the modal result as it was; the next
// attempt ends the run. Rules that fail are a refusal too, their error
// passing on to the caller of the end.
TEST_F(QmFormCloseTest, ARefusingRuleKeepsTheDialogOpen)
{
    for (const bool throwing : {false, true})
        for (const Ending &e : endings()) {
            if (!e.oneStep)
                continue;
            SCOPED_TRACE(std::string(e.how) + (throwing ? ", rules failing" : ""));
            log = {};
            std::unique_ptr<TRulesDialog> dialog(make());
            dialog->refusals = 1;
            dialog->throwing = throwing;
            bool upAfterRefusal = false;
            int resultAfterRefusal = -1;
            bool raised = false;
            handled.clear();
            const int r = run(dialog.get(), [&](TQmForm *d) {
                try {
                    e.end(d);
                } catch (const std::runtime_error &) {
                    raised = true;
                }
                upAfterRefusal = d->isVisible();
                resultAfterRefusal = d->ModalResult();
                e.end(d);
            });
            EXPECT_TRUE(upAfterRefusal);
            EXPECT_EQ(resultAfterRefusal, 0);
            // A failure inside an event (a key, the close box) reaches the
            // application's handler; a call from code hears of it.
            if (throwing)
                EXPECT_EQ(raised ? QStringList{QStringLiteral("the rules failed")} : handled,
                          QStringList{QStringLiteral("the rules failed")});
            EXPECT_EQ(r, e.result);
            EXPECT_EQ(log.closes, 2);
            EXPECT_FALSE(dialog->isVisible());
        }
}

// Rules that answer caFree have the form freed once its run is over: the
// caller still reads the result, FormDestroy runs once, and the window goes
// with the next turn of the caller's loop.
TEST_F(QmFormCloseTest, ARuleThatFreesTheFormFreesItAfterTheRun)
{
    for (const Ending &e : endings()) {
        SCOPED_TRACE(e.how);
        log = {};
        QPointer<TRulesDialog> dialog(make());
        dialog->action = caFree;
        EXPECT_EQ(run(dialog, e.end), e.result);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->ModalResult(), e.result);
        EXPECT_EQ(log.closes, 1);
        EXPECT_EQ(log.destroys, 1);
        EXPECT_TRUE(dialog->Destroying());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(dialog);
        delete dialog.data();
    }
}

// A dialog deleted by its run (deleted on close) has had its rules run once
// before it went.
TEST_F(QmFormCloseTest, ADialogDeletedByItsRunRanItsRulesFirst)
{
    for (const Ending &e : endings()) {
        SCOPED_TRACE(e.how);
        log = {};
        QPointer<TRulesDialog> dialog(make());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QTimer::singleShot(0, dialog, [d = dialog.data(), &e] { e.end(d); });
        dialog->exec();
        EXPECT_FALSE(dialog);
        EXPECT_EQ(log.closes, 1);
    }
}

// A dialog shown on its own (no modal run) ends through its rules the same
// way, once, and a refusing rule keeps it up.
TEST_F(QmFormCloseTest, ADialogShownOnItsOwnEndsThroughItsRulesToo)
{
    for (const int refusals : {0, 1})
        for (const Ending &e : endings()) {
            if (refusals && !e.oneStep)
                continue;
            SCOPED_TRACE(std::string(e.how) + (refusals ? ", refused once" : ""));
            log = {};
            std::unique_ptr<TRulesDialog> dialog(make());
            dialog->refusals = refusals;
            dialog->show();
            e.end(dialog.get());
            EXPECT_EQ(dialog->isVisible(), refusals > 0);
            EXPECT_EQ(log.closes, 1);
            if (refusals) {
                e.end(dialog.get());
                EXPECT_FALSE(dialog->isVisible());
                EXPECT_EQ(log.closes, 2);
            }
            dialog->close();
            EXPECT_EQ(log.closes, 1 + refusals);
        }
}

// A run through QDialog's own exec is a modal run too.
TEST_F(QmFormCloseTest, QDialogsExecRunsTheRulesAsShowModalDoes)
{
    std::unique_ptr<TRulesDialog> dialog(make());
    QDialog *plain = dialog.get();
    QTimer::singleShot(0, plain, [plain] { QTest::keyClick(plain, Qt::Key_Escape); });
    EXPECT_EQ(plain->exec(), ui::mrCancel);
    EXPECT_EQ(log.closes, 1);
}

// Rules that end the run themselves (a cancel button pressed on the way)
// are not run again: the run ends once, with the result they asked for.
TEST_F(QmFormCloseTest, RulesThatEndTheRunThemselvesRunOnce)
{
    std::unique_ptr<TRulesDialog> dialog(make());
    dialog->inRules = [](TRulesDialog &d) {
        d.inRules = nullptr;
        d.QmBtnCancel->click();
    };
    EXPECT_EQ(run(dialog.get(), [](TQmForm *d) { d->SetModalResult(ui::mrOk); }), ui::mrCancel);
    EXPECT_EQ(log.closes, 1);
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace

#include "QmFormCloseTest.moc"
