#pragma once

#include <QString>
#include <QStringList>

// The windows of the other subsystems that the framework opens by class
// name. Each name not yet registered by its own subsystem is registered as a
// placeholder window that reports the class and its ancestors, so OpenForm,
// QmBillNo2Class, QmItemByName and QmQueryByName find every class they name.
// The program does not call it yet (the main window's own placeholders serve
// it); tests that open those windows do. Calling it again changes nothing.
void RegisterNeighbourFormClasses();

// The class names it covers, by kind (exposed for tests and for the
// subsystems that replace them).
QStringList NeighbourBillClasses();
QStringList NeighbourMdiClasses();
QStringList NeighbourDialogClasses();
