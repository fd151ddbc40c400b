#pragma once

// Connects the base forms to the data layer and the server: closed datasets
// of a form get the server provider, record files come through the database
// service. Called once at start-up.
void QmFormDataLinkInitialize();
