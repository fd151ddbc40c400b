#pragma once

// Registers the master-data lists, edit dialogs and category trees by class
// name; start-up calls it before the main window's commands look them up.
void RegisterMasterDataForms();
// Takes back what RegisterMasterDataForms registered (program end).
void UnregisterMasterDataForms();
