#pragma once

// Master-data windows against a real larksrv with the demo firm: a session
// logged in as SYSTEM with the account's message table, the grid set-up the
// program installs, and message boxes answered by the test.

#include "components/grid/DBGridEx.h"
#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormClasses.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/SysDataSets.h"
#include "masterdata/MasterDataForms.h"
#include "documents/QmItemDataFx.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "support/ClientServerSuite.h"
#include "support/SessionValues.h"

#include <QApplication>
#include <QPointer>
#include <QCheckBox>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace mdtest {

inline void ensureApp()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_masterdata";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

class MasterData : public larktest::ClientServerSuite
{
protected:
    static void SetUpTestSuite()
    {
        ensureApp();
        ClientServerSuite::SetUpTestSuite();
        RegisterMasterDataForms();
    }
    static void TearDownTestSuite()
    {
        UnregisterMasterDataForms();
        ClientServerSuite::TearDownTestSuite();
    }

    void SetUp() override
    {
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        sysData = loginClient(nullptr, true);
        InstallGridEx();
        larktest::ChangeLocale([&](TMyLocale &l) { l.LangID = 2052; });
        larktest::ChangeLocale([&](TMyLocale &l) { l.Chinese = true; });
        // The windows read the language from the session, as after a login.
        QmApplication->RenewSession();
        boxes.clear();
        answer = ui::IDYES;
        ui::setMessageBoxHandler([this](const ui::MessageBoxRequest &r) {
            boxes << r.text;
            return (r.flags & 0xF) == ui::MB_OK ? ui::IDOK : answer;
        });
    }

    void TearDown() override
    {
        QList<QPointer<QWidget>> forms;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("TQmForm") && w != SysPublic)
                forms << w;
        for (const QPointer<QWidget> &w : forms)
            delete w.data();
        ui::setMessageBoxHandler({});
        DataSetFieldInitEvent = nullptr;
        logoutClient(sysData);
    }

    // Opens a form of a registered class under a form name, as the opener does.
    template<class T> T *open(const QString &formName)
    {
        PendingFormName = formName;
        T *form = CreateForm(new T);
        form->show();
        QTest::qWait(10);
        return form;
    }

    static QString serverText(const QString &sql, const TVarArray &params = {})
    {
        const db::Variant v = GetSQLValue(sql, params, QString());
        return v.isNull() ? QString() : v.toString();
    }

    QStringList boxes;
    int answer = ui::IDYES;
};

// The list's record dialog of that class, shown as the list shows it.
template<class D> D *openRecordDialog(TQmItemData *list, const char *className)
{
    auto *dialog = qobject_cast<D *>(CreateFormOfClass(*FindFormClass(QLatin1String(className)), list));
    if (dialog) {
        list->FItemEditForm = dialog;
        dialog->show();
        QTest::qWait(10);
    }
    return dialog;
}

// Edit mode of a list, as the user ticks it.
inline void startEditing(TQmItemData *list)
{
    if (!list->DBCheckBoxEditState->isChecked())
        list->DBCheckBoxEditState->click();
}

// The text of the error an action raised, '' when it went through.
inline QString errorOf(const std::function<void()> &act)
{
    try {
        act();
    } catch (const ui::Exception &e) {
        return e.message();
    }
    return {};
}

// Whether a box with this text was shown (boxes pad their text).
inline bool shown(const QStringList &boxes, const QString &text)
{
    for (const QString &b : boxes)
        if (b.trimmed() == text)
            return true;
    return false;
}

}  // namespace mdtest
