#pragma once

// Registers the trade documents' form classes by name (called once from start-up).
void RegisterTradeForms();
