#pragma once

// Registers the document forms of this library by class name; start-up
// calls it before the main window's commands look their classes up.
void RegisterDocumentForms();
