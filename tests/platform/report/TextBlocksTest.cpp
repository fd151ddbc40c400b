/*
 * Checks that a line LineShaper lays out straight from a font matches what layOutText makes of the
 * same text, box and flags. The first test runs combinations of fonts, texts, alignments and boxes
 * through both, flattens each TextBlock with glyphsOf and compares glyph by glyph. LineShaper
 * returns an empty optional when it declines a line, and the second test pins down inputs it has
 * to decline or accept.
 */
#include "ReportTestSupport.h"

#include "platform/report/ReportPages.h"
#include "platform/report/TextBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace report;

namespace {

struct Glyphs {
    QList<quint32> ids;
    QList<QPointF> at;  // from the box's top-left
    QString family;
    bool underline = false;
};

// Flattening lets two blocks compare equal even if they split the same glyphs into different runs.
// The family kept is the last run's, while one underlined run marks the whole result.
Glyphs glyphsOf(const TextBlock &block)
{
    Glyphs g;
    for (const auto &[from, run] : block.runs) {
        g.ids += run.glyphIndexes();
        // A run's positions are relative to its origin, so the origin is added: a run at (10, 5)
        // with a glyph at (3, 0) gives (13, 5).
        for (const QPointF &p : run.positions())
            g.at.append(from + p);
        g.family = run.rawFont().familyName();
        g.underline = g.underline || run.underline();
    }
    return g;
}

FontStyle style(const QString &family, double size, bool bold = false, bool italic = false, bool underline = false)
{
    FontStyle s;
    s.family = family;
    s.pointSize = size;
    s.bold = bold;
    s.italic = italic;
    s.underline = underline;
    return s;
}

}  // namespace

// A short line laid out straight from the font lands where the general
// layout puts it: the same glyphs at the same points of its box, crossing
// the box where that does.
TEST(LineShaperTest, ALineLandsWhereTheGeneralLayoutPutsIt)
{
    rpttest::ensureApp();
    const FontStyle fonts[] = {style(QStringLiteral("WenQuanYi Micro Hei"), 9), style(QStringLiteral("WenQuanYi Micro Hei"), 14, false, false, true),
                               style(QStringLiteral("DejaVu Sans"), 12), style(QStringLiteral("DejaVu Sans"), 10, true),
                               style(QStringLiteral("DejaVu Serif"), 11, false, true)};
    const QString texts[] = {QStringLiteral("商品123"), QStringLiteral("零售价:3.50"), QStringLiteral("AVAWAY To Ty. Vo, 7/8"),
                             QStringLiteral("office affluent fjord"), QStringLiteral("¥1,234.00 (含税)"), QStringLiteral("ＡＢＣ（全角）。"),
                             QStringLiteral("  spaces around  "), QStringLiteral("Ωμέγα и Кириллица"),
                             // Figures and points the faces kern in pairs, alone and after other scripts.
                             QStringLiteral("6923450012340"), QStringLiteral("0.50"), QStringLiteral("商品10.07"), QStringLiteral("LT.Y.0,7.0 AV 1.1")};
    const int flags[] = {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop,
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap};
    const QSizeF boxes[] = {QSizeF(2000, 120), QSizeF(300, 60)};
    int compared = 0;
    for (const FontStyle &s : fonts) {
        const QFont font = layoutFont(s);
        // One shaper serves all the texts of a font, so a result that depended on earlier calls
        // would show up as a mismatch.
        LineShaper shaper(font);
        for (const QString &text : texts)
            for (int f : flags)
                for (const QSizeF &box : boxes) {
                    SCOPED_TRACE(QStringLiteral("%1 %2pt: \"%3\" flags %4 box %5").arg(s.family).arg(s.pointSize).arg(text).arg(f).arg(box.width()).toStdString());
                    const std::optional<TextBlock> line = shaper.layOut(text, box, f);
                    const TextBlock general = layOutText(font, text, box, f);
                    if (!line) {
                        // Only a line that wraps, that needs another font, or whose face is drawn bolder or
                        // slanted, is left to the general layout.
                        const QRawFont raw = QRawFont::fromFont(font);
                        // Testing one UTF-16 unit at a time is enough here, because none of the
                        // texts holds a surrogate pair.
                        const bool otherFont = std::any_of(text.begin(), text.end(), [&](QChar c) { return !raw.supportsCharacter(c); });
                        // Underline is no excuse: the underlined 14 point font has to be shaped
                        // like a plain one.
                        EXPECT_TRUE((f & Qt::TextWordWrap) || s.bold || s.italic || otherFont);
                        continue;
                    }
                    ++compared;
                    const Glyphs a = glyphsOf(*line), b = glyphsOf(general);
                    EXPECT_EQ(line->overflows, general.overflows);
                    EXPECT_EQ(a.family, b.family);
                    EXPECT_EQ(a.underline, b.underline);
                    ASSERT_EQ(a.ids, b.ids);
                    // The loop below indexes b by a's count, so differing sizes have to end the
                    // test first.
                    ASSERT_EQ(a.at.size(), b.at.size());
                    for (qsizetype i = 0; i < a.at.size(); ++i) {
                        EXPECT_NEAR(a.at[i].x(), b.at[i].x(), 1e-6) << "glyph " << i;
                        EXPECT_NEAR(a.at[i].y(), b.at[i].y(), 1e-6) << "glyph " << i;
                    }
                }
    }
    // Keeps the test from passing because the shaper declined nearly everything. There are 5 * 12
    // * 4 * 2 = 480 combinations; leaving out the bold and the italic font and the wrapping flag
    // still leaves 3 * 12 * 3 * 2 = 216 before missing characters are counted.
    EXPECT_GT(compared, 100);
}

// What the line shaper leaves to the general layout.
TEST(LineShaperTest, BreaksOtherFontsAndOtherDirectionsGoTheGeneralWay)
{
    rpttest::ensureApp();
    LineShaper latin(layoutFont(style(QStringLiteral("DejaVu Sans"), 10)));
    LineShaper chinese(layoutFont(style(QStringLiteral("WenQuanYi Micro Hei"), 9)));
    const QSizeF box(3000, 100);
    // No wrap flag is set, so the line break alone makes the shaper decline.
    EXPECT_FALSE(chinese.layOut(QStringLiteral("商品\n第二行"), box, Qt::AlignLeft));
    EXPECT_FALSE(chinese.layOut(QStringLiteral("a\tb"), box, Qt::AlignLeft));
    EXPECT_FALSE(latin.layOut(QStringLiteral("商品"), box, Qt::AlignLeft)) << "a character of another font";
    EXPECT_FALSE(latin.layOut(QStringLiteral("שלום"), box, Qt::AlignLeft));
    // U+200F is the invisible right-to-left mark; one among Latin letters is enough to decline.
    EXPECT_FALSE(latin.layOut(QStringLiteral("abc \u200Fdef"), box, Qt::AlignLeft));
    // The same text and box are accepted on the next line without TextWordWrap, and the line after
    // shows that the flag alone does not decline a text that fits.
    EXPECT_FALSE(chinese.layOut(QStringLiteral("一个很长很长的商品名称"), QSizeF(200, 100), Qt::AlignLeft | Qt::TextWordWrap));
    EXPECT_TRUE(chinese.layOut(QStringLiteral("一个很长很长的商品名称"), QSizeF(200, 100), Qt::AlignLeft));
    EXPECT_TRUE(chinese.layOut(QStringLiteral("短名"), QSizeF(2000, 100), Qt::AlignLeft | Qt::TextWordWrap));
}
