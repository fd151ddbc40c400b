#pragma once

// The goods lists against the real larksrv: a manager's session (costs
// shown, no kind restriction) and a goods list opened as the main window
// opens it, in edit mode.

#include "MasterDataSupport.h"

#include "core/SysPublicFx.h"
#include "masterdata/Item_HpdanFr.h"

#include <QCheckBox>

namespace mdtest {

class Goods : public MasterData
{
protected:
    void SetUp() override
    {
        MasterData::SetUp();
        SysDataSet(QStringLiteral("SqlAccountOption"))->Open();
        // After the options are read, as at the login.
        larktest::ChangeSettings([](TQmAppSettings &s) {
            s.PrViewCostPrice = true;
            s.RgHpCalcType = -1;
        });
        CreateSysPublic();
    }

    // The goods command's way: the class by name, the list's name (none: the
    // class's own), right type 6.
    static TItem_Hpdan *openGoods(const QString &formName = QString())
    {
        TQmForm *form = QmApplication->OpenForm(QStringLiteral("TItem_Hpdan"), formName, 6, true);
        QTest::qWait(10);
        return qobject_cast<TItem_Hpdan *>(form);
    }

    static void startEditing(TQmItemData *list)
    {
        if (!list->DBCheckBoxEditState->isChecked())
            list->DBCheckBoxEditState->click();
    }
};

}  // namespace mdtest
