/*
 * Fills the purchase type combos from the one list SysPublic keeps and reads the user's zero-price
 * right.
 */
#include "trade/PurchaseForms.h"

#include "components/edits/DBComboBoxQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmUserPowers.h"
#include "core/SysPublicFx.h"

void LoadPurchaseTypes(TDBComboBoxQm *edit, TDBComboBoxQm *browse)
{
    if (!SysPublic)
        return;
    SysPublic->InitDBComboBoxJHType();
    const QComboBox *shared = SysPublic->DBComboBoxJHType;
    for (TDBComboBoxQm *combo : {edit, browse}) {
        if (!combo)
            continue;
        combo->clear();
        if (shared)
            for (int i = 0; i < shared->count(); ++i)
                combo->addItem(shared->itemText(i));
        combo->KeyItems = SysPublic->JHTypeKeyItems;
    }
    // Adding items to an empty QComboBox selects the first one, so the filter is reset to no
    // choice; otherwise it would start on a purchase type.
    if (browse)
        browse->setCurrentIndex(-1);
}

bool HasPriceZeroRight()
{
    return UserHasPower(QStringLiteral("QmBillJhPriceZero"), QStringLiteral("acOpen"), false);
}
