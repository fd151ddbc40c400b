#pragma once

// Fonts and colours of the QmVCLUtils unit: the program font of each
// language and the text form in which settings store a font.

#include <QFont>
#include <QString>

// Colours keep the platform's 32-bit form (0x00BBGGRR, or 0xFF0000nn for a
// system colour) because settings store them by that name or number.
using TColor = quint32;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clWindowText = 0xFF000008;
inline constexpr TColor clWindow = 0xFF000005;
inline constexpr TColor clBtnFace = 0xFF00000F;

QString ColorToString(TColor color);
// False (and Color unchanged) for an unknown name.
bool StringToColor(const QString &text, TColor &color);
QColor ColorToQColor(TColor color);

// A font as the settings describe it: Qt fonts have no charset or colour.
struct TFontInfo
{
    QString Name;
    int Charset = 1;
    int Size = 10;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    TColor Color = clWindowText;

    QFont ToQFont() const;
};

// The settings' view of a Qt font: Charset and Color are the font's own,
// which a Qt font does not carry.
TFontInfo FontInfoOf(const QFont &font, int charset, TColor color = clWindowText);

QString FontToStr(const TFontInfo &font, bool withColor);
// Sets Font from a FontToStr text; a malformed text leaves it partly set.
void FontFromStr(const QString &text, TFontInfo &font, bool withColor);

// The program font of the current language, applied to the application.
extern TFontInfo DefaultFont;
void SetDefaultFont();
