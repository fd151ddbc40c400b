#pragma once

#include "admin/AdminForms.h"
#include "core/QmApplicationFx.h"
#include "documents/DocumentForms.h"
#include "masterdata/MasterDataForms.h"
#include "production/ProductionForms.h"
#include "queries/QueryForms.h"
#include "retail/RetailForms.h"
#include "shell/InfoMainCommands.h"
#include "shell/ShellForms.h"
#include "trade/TradeForms.h"

// Form classes by name, library by library, as the program starts. The
// commands whose window no library has built yet get a placeholder last, so
// a library registered after them would never be reached. What a library
// hands down goes on the application object's services.
inline void RegisterAllForms()
{
    QmApplicationInitialize();
    RegisterShellForms();
    RegisterDocumentForms(QmApplication->Services());
    RegisterMasterDataForms();
    RegisterTradeForms();
    RegisterProductionForms();
    RegisterQueryForms();
    RegisterRetailForms();
    RegisterAdminForms();
    RegisterMainCommandPlaceholders();
}
