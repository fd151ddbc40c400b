#pragma once

// Registers the administration windows by class name; start-up calls it
// before the main window's commands look them up.
void RegisterAdminForms();
// Takes back what RegisterAdminForms registered (program end).
void UnregisterAdminForms();
