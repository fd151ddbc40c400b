#pragma once

// Registers the retail windows by class name and installs the member card
// window's openers; start-up calls it before the main window's commands look
// them up.
void RegisterRetailForms();
// Takes back what RegisterRetailForms registered (program end).
void UnregisterRetailForms();
