#pragma once

class QWidget;

// Draws a line edit's panel (its background and frame) from a pixmap kept per
// look: the platform's antialiased frame costs more than the rest of the
// edit's painting, and a form repaints its read-only figures after every
// save. Only what the cache draws to the same pixels is taken from it.
void UseCachedEditPanel(QWidget *edit);
