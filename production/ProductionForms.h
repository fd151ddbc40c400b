#pragma once

// Registers the production documents' form classes by name (called once from start-up).
void RegisterProductionForms();
