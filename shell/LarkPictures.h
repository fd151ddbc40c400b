#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's own pictures, drawn here rather than shipped as files: the
// program icon (a lark on a sky tile) and the glyphs of the navigation
// desktop's buttons, one drawing per kind of command.

QIcon LarkProgramIcon();

enum class TDesktopGlyph {
    Document,   // a bill: a page with lines
    Card,       // master data: a card with a person or a box
    Stock,      // stock: stacked boxes
    Report,     // a query: a chart
    Settings,   // system settings: a cog
    Import,     // data import: an arrow into a tray
};

// The kind of glyph that suits a main-window command (its item name).
TDesktopGlyph DesktopGlyphOf(const QString &commandName);
// A glyph of Size pixels in the colour of its page.
QPixmap DesktopGlyph(TDesktopGlyph kind, const QColor &color, int size = 32);
