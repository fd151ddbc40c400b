/*
 * Checks conversion between Unicode text and GBK bytes, and between simplified and traditional
 * Chinese, against literal expected results. The tests share no state, and the second one is
 * skipped when the converter is unavailable.
 */
#include "platform/io/ChineseConvert.h"
#include "platform/io/Gbk.h"

#include <gtest/gtest.h>

TEST(Gbk, RoundTripAndReplacement)
{
    const QString text = QStringLiteral("中国abc，。");
    const QByteArray gbk = io::toGbk(text);
    EXPECT_EQ(gbk, QByteArray("\xD6\xD0\xB9\xFA" "abc" "\xA3\xAC\xA1\xA3"));
    EXPECT_EQ(io::fromGbk(gbk), text);
    // Characters outside GBK become "?", as with the Windows code page.
    EXPECT_EQ(io::toGbk(QStringLiteral("a😀b")), QByteArray("a?b"));
    // A space cannot be a GBK trail byte, so the broken lead byte alone becomes U+FFFD and the
    // space survives.
    EXPECT_EQ(io::fromGbk(QByteArray("\xD6 a")), QStringLiteral("\uFFFD a"));
    EXPECT_EQ(io::fromGbk(QByteArray("a\xD6")), QStringLiteral("a\uFFFD"));
}

TEST(ChineseConvert, MapsCharacterByCharacterKeepingLength)
{
    if (!io::chineseConversionAvailable())
        GTEST_SKIP() << "OpenCC not available";
    struct Case
    {
        QString simplified, traditional;
    };
    const Case cases[] = {
        {QStringLiteral("销售单据"), QStringLiteral("銷售單據")},
        {QStringLiteral("国家"), QStringLiteral("國家")},
        {QStringLiteral("信息 OK 123"), QStringLiteral("信息 OK 123")},
    };
    for (const Case &c : cases) {
        const QString t = io::toTraditional(c.simplified);
        EXPECT_EQ(t.size(), c.simplified.size());
        EXPECT_EQ(t, c.traditional);
        EXPECT_EQ(io::toSimplified(c.traditional), c.simplified);
    }
    // Each character maps on its own, whatever its neighbours.
    const QString mixed = QStringLiteral("发票里面的面条");
    // 面 stands in two different words here; a converter working by phrases could give it two
    // different forms.
    const QString t = io::toTraditional(mixed);
    EXPECT_EQ(t.size(), mixed.size());
    for (qsizetype i = 0; i < mixed.size(); ++i)
        EXPECT_EQ(t.mid(i, 1), io::toTraditional(mixed.mid(i, 1)));
    // The first character takes two UTF-16 units, so with the letter the size is 3.
    EXPECT_EQ(io::toTraditional(QStringLiteral("𠀀a")).size(), 3);
    EXPECT_EQ(io::toTraditional(QString()), QString());
}
