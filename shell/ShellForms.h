#pragma once

// The shell's form classes by name: the favourite-report dialog and the
// placeholders of the main window's commands whose windows are not built.
// Registered once from main, in start-up order, before the main window.
void RegisterShellForms();
