#pragma once

class TQmServices;

// Registers the document forms of this library by class name and sets what
// the framework hands down on the application's services; start-up calls it
// before the main window's commands look their classes up.
void RegisterDocumentForms(TQmServices &services);
