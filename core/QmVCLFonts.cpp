/*
 * Turns fonts and colours into the text that settings hold and back, and chooses the font the
 * program runs with. At start-up the saved text for the current language goes through the font
 * parser, which hands its last field to the colour parser; without a saved text a font is picked
 * from the installed families and the language. The result lands in DefaultFont and in the
 * application's own font. The application object, the language id and the local ini must therefore
 * be ready before SetDefaultFont is called.
 */
#include "core/QmVCLFonts.h"

#include "core/QmPubUtils.h"
#include "platform/io/IniFile.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>

TFontInfo DefaultFont;

namespace {

struct NamedColor
{
    const char *name;
    TColor value;
};

// Searched by value when writing and by name when reading, so both must stay unique. Red is the
// low byte: clMaroon is 0x000080.
const NamedColor kColors[] = {
    {"clBlack", 0x000000},        {"clMaroon", 0x000080},         {"clGreen", 0x008000},
    {"clOlive", 0x008080},        {"clNavy", 0x800000},           {"clPurple", 0x800080},
    {"clTeal", 0x808000},         {"clGray", 0x808080},           {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},          {"clLime", 0x00FF00},           {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},         {"clFuchsia", 0xFF00FF},        {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},        {"clMoneyGreen", 0xC0DCC0},     {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},        {"clMedGray", 0xA4A0A0},        {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},    {"clScrollBar", 0xFF000000},    {"clBackground", 0xFF000001},
    {"clActiveCaption", 0xFF000002}, {"clInactiveCaption", 0xFF000003}, {"clMenu", 0xFF000004},
    {"clWindow", 0xFF000005},     {"clWindowFrame", 0xFF000006},  {"clMenuText", 0xFF000007},
    {"clWindowText", 0xFF000008}, {"clCaptionText", 0xFF000009},  {"clActiveBorder", 0xFF00000A},
    {"clInactiveBorder", 0xFF00000B}, {"clAppWorkSpace", 0xFF00000C}, {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E}, {"clBtnFace", 0xFF00000F},    {"clBtnShadow", 0xFF000010},
    {"clGrayText", 0xFF000011},   {"clBtnText", 0xFF000012},      {"clInactiveCaptionText", 0xFF000013},
    {"clBtnHighlight", 0xFF000014}, {"cl3DDkShadow", 0xFF000015},  {"cl3DLight", 0xFF000016},
    {"clInfoText", 0xFF000017},   {"clInfoBk", 0xFF000018},
};

} // namespace

// A colour outside the table becomes "$" and eight hex digits, 0x123456 giving "$00123456", which
// StringToColor reads back.
QString ColorToString(TColor color)
{
    for (const NamedColor &c : kColors)
        if (c.value == color)
            return QString::fromLatin1(c.name);
    return QStringLiteral("$%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

bool StringToColor(const QString &text, TColor &color)
{
    const QString t = text.trimmed();
    for (const NamedColor &c : kColors)
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            color = c.value;
            return true;
        }
    bool ok = false;
    // Read as 64 bits and then cut to 32, so a system colour saved as a signed decimal works too:
    // -16777211 becomes 0xFF000005, clWindow.
    const qlonglong v = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
    if (ok)
        color = static_cast<TColor>(v);
    return ok;
}

QColor ColorToQColor(TColor color)
{
    // A top byte of FF marks a system colour, whose low byte is an index answered from the current
    // palette. The result follows the palette of the moment, so it should not be kept across a
    // palette change.
    if ((color & 0xFF000000) == 0xFF000000) {
        const QPalette p = QApplication::palette();
        switch (color & 0xFF) {
        case 0x05: return p.color(QPalette::Base);
        case 0x0D: return p.color(QPalette::Highlight);
        case 0x0E: return p.color(QPalette::HighlightedText);
        case 0x0F: return p.color(QPalette::Button);
        case 0x11: return p.color(QPalette::PlaceholderText);
        case 0x12: return p.color(QPalette::ButtonText);
        case 0x17: return p.color(QPalette::ToolTipText);
        case 0x18: return p.color(QPalette::ToolTipBase);
        // Indexes without a case of their own, such as 0x08 for clWindowText, take the window text
        // colour.
        default: return p.color(QPalette::WindowText);
        }
    }
    // The bytes run blue, green, red from the top: 0xF0CAA6 gives red A6, green CA, blue F0.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

QFont TFontInfo::ToQFont() const
{
    QFont f(Name);
    // Qt refuses a point size of zero or less, so such a size leaves the default one. Charset and
    // Color have no place in a QFont and are dropped here.
    if (Size > 0)
        f.setPointSize(Size);
    f.setBold(Bold);
    f.setItalic(Italic);
    f.setUnderline(Underline);
    f.setStrikeOut(StrikeOut);
    return f;
}

// Gives for example "Tahoma", 1, 10, [Bold|Italic], [clWindowText] with the quotes round the name.
// FontFromStr depends on this order, the commas and the style words, so change the two together.
QString FontToStr(const TFontInfo &font, bool withColor)
{
    QStringList styles;
    if (font.Bold)
        styles << QStringLiteral("Bold");
    if (font.Italic)
        styles << QStringLiteral("Italic");
    if (font.Underline)
        styles << QStringLiteral("Underline");
    if (font.StrikeOut)
        styles << QStringLiteral("Strikeout");
    QString s = QStringLiteral("\"%1\", %2, %3, [%4]")
                    .arg(font.Name)
                    .arg(font.Charset)
                    .arg(font.Size)
                    .arg(styles.join(u'|'));
    if (withColor)
        s += QStringLiteral(", [") + ColorToString(font.Color) + u']';
    return s;
}

TFontInfo FontInfoOf(const QFont &font, int charset, TColor color)
{
    TFontInfo info;
    info.Name = font.family();
    info.Charset = charset;
    // A font sized in pixels reports -1 points; 10 is taken instead.
    info.Size = font.pointSize() > 0 ? font.pointSize() : 10;
    info.Bold = font.bold();
    info.Italic = font.italic();
    info.Underline = font.underline();
    info.StrikeOut = font.strikeOut();
    info.Color = color;
    return info;
}

// Walks the text comma by comma and stores each field as soon as it is read, so fields after the
// point where it stops keep the values the caller passed in.
void FontFromStr(const QString &text, TFontInfo &font, bool withColor)
{
    const qsizetype c1 = text.indexOf(u',');
    if (c1 < 0)
        return;
    // The name must stand in quotes; c1 of at least 2 makes sure the opening and closing quote are
    // two different characters. For "Tahoma", the comma is at 8 and six characters are taken from
    // position 1.
    if (text.startsWith(u'"') && c1 >= 2 && text[c1 - 1] == u'"')
        font.Name = text.mid(1, c1 - 2);
    else
        return;
    const qsizetype c2 = text.indexOf(u',', c1 + 1);
    bool ok = false;
    const int charset = text.mid(c1 + 1, (c2 < 0 ? text.size() : c2) - c1 - 1).trimmed().toInt(&ok);
    if (!ok)
        return;
    font.Charset = charset;
    if (c2 < 0)
        return;
    const qsizetype c3 = text.indexOf(u',', c2 + 1);
    const int size = text.mid(c2 + 1, (c3 < 0 ? text.size() : c3) - c2 - 1).trimmed().toInt(&ok);
    if (!ok)
        return;
    font.Size = size;
    if (c3 < 0)
        return;
    // A text written without colour has no fourth comma; its styles run to the end.
    const qsizetype c4 = text.indexOf(u',', c3 + 1);
    QString styles = text.mid(c3 + 1, (c4 < 0 ? text.size() : c4) - c3 - 1).trimmed();
    if (styles.startsWith(u'['))
        styles.remove(0, 1);
    if (styles.endsWith(u']'))
        styles.chop(1);
    // With a bar in front, the first style looks like the others: "Bold|Italic" becomes
    // "|Bold|Italic", and a word merely ending in Bold does not match. An empty list clears all
    // four styles.
    const QString bar = u'|' + styles;
    font.Bold = bar.contains(QStringLiteral("|Bold"));
    font.Italic = bar.contains(QStringLiteral("|Italic"));
    font.Underline = bar.contains(QStringLiteral("|Underline"));
    font.StrikeOut = bar.contains(QStringLiteral("|Strikeout"));
    if (!withColor || c4 < 0)
        return;
    QString color = text.mid(c4 + 1);
    // The fourth comma is followed by a blank and a bracket; both go, so " [clRed]" leaves
    // "clRed".
    if (color.startsWith(QStringLiteral(" [")))
        color.remove(0, 2);
    if (color.endsWith(u']'))
        color.chop(1);
    // The result is not needed: an unknown colour leaves font.Color as it was.
    StringToColor(color, font.Color);
}

void SetDefaultFont()
{
    // A console application, or none at all, has no application font to set.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const QString saved = LocalIni ? LocalIni->readString(LocalSection, QStringLiteral("DefaultFont") + QString::number(MyLocale.LangID))
                                   : QString();
    TFontInfo f;
    // The family to fall back on when the saved text has no readable name or neither preferred
    // family is installed.
    f.Name = QApplication::font().family();
    if (!saved.isEmpty()) {
        FontFromStr(saved, f, true);
    } else {
        const QStringList families = QFontDatabase::families();
        if (families.contains(QStringLiteral("微软雅黑")))
            f.Name = QStringLiteral("微软雅黑");
        else if (families.contains(QStringLiteral("Tahoma")))
            f.Name = QStringLiteral("Tahoma");
        f.Size = 10;
        // The language decides last: the first three ids replace the family found above, while the
        // others change only the charset.
        switch (MyLocale.LangID) {
        case 1028:
        case 3076:
        case 4100:
            f.Name = QStringLiteral("新細明體");
            f.Charset = 136;
            break;
        case 2052: f.Charset = 134; break;
        default: f.Charset = 1; break;
        }
    }
    // DefaultFont keeps the charset and colour that are lost in the QFont passed on below.
    DefaultFont = f;
    QApplication::setFont(f.ToQFont());
}
