#pragma once

// Registers the stock and production documents' form classes by name (called once from start-up).
void RegisterProductionForms();
