#pragma once

// Connects the base forms to the data layer and the server: closed datasets
// of a form get the server provider, caption rows come from the server while
// it is connected, record files through the database service. Called once at
// start-up; the application object's SQL is installed by the shared services
// (InstallQmAppDataAccess).
void QmFormDataLinkInitialize();
