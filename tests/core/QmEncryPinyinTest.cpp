/*
 * Pins the results of the text helpers: hashes, Base64 of UTF-16 text, the keyed EncryStr and
 * DecryStr pair, the check code and the pinyin search codes. Many cases are fixed pairs of input
 * and output, so a change in encoding, line breaks or lookup tables shows at once. The EncryStr
 * test also changes the default key that calls without a key rely on, so the order of its steps
 * matters. The last test reads the demo seed files and compares their stored codes with what the
 * pinyin function gives.
 */
#include "support/TestPaths.h"
#include "core/QmEncryUtils.h"
#include "core/QmPinyinUtils.h"
#include "platform/io/Gbk.h"
#include "platform/ui/Exceptions.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(PasswordHash, KnownValues)
{
    struct Case
    {
        QString password;
        const char *hash;
    };
    // The hash is taken over the Base64 text, line breaks included, not over the bare password. 57
    // bytes are 19 groups of three, which give 19 * 4 = 76 characters, exactly one line.
    const Case cases[] = {
        {QString(), "D41D8CD98F00B204E9800998ECF8427E"},
        {QStringLiteral("123"), "6FD742A61BD034804C00C49B18045020"},
        {QStringLiteral("密码"), "9F4C438784C18332833C227EB7FA06B6"},
        // 57 bytes give one full Base64 line that ends with CR LF; 58 spill over.
        {QString(57, u'a'), "7A737EEF913954C871CC1B22FF2D6EEE"},
        {QString(58, u'a'), "5B8A1EE7D5DE18554CA8A784A5822A20"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PasswordHash(c.password), QString::fromLatin1(c.hash)) << c.password.size();
}

TEST(MD5Hex, EncodingsAndNonAscii)
{
    EXPECT_EQ(MD5Hex(QStringLiteral("abc")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    // In the default encoding both characters turn into "?", so the three texts hash alike. Utf8
    // keeps them apart, so it has to be passed where such texts must differ.
    EXPECT_EQ(MD5Hex(QStringLiteral("a中b")), MD5Hex(QStringLiteral("a国b")));
    EXPECT_EQ(MD5Hex(QStringLiteral("a中b")), MD5Hex(QStringLiteral("a?b")));
    EXPECT_NE(MD5Hex(QStringLiteral("a中b"), QStringConverter::Utf8), MD5Hex(QStringLiteral("a国b"), QStringConverter::Utf8));
}

TEST(Base64W, Utf16LittleEndianWithLineBreaks)
{
    // The characters are 4E2D and 6587; with the low byte first they become 2D 4E 87 65, which is
    // LU6HZQ== in Base64.
    EXPECT_EQ(Base64EncodeW(QStringLiteral("中文")), QStringLiteral("LU6HZQ=="));
    const QString longText(100, u'x');
    // 100 characters are 200 bytes and give 268 Base64 characters, more than one line of 76, so
    // the decoder has to skip the breaks.
    const QString b64 = Base64EncodeW(longText);
    EXPECT_EQ(b64.mid(76, 2), QStringLiteral("\r\n"));
    EXPECT_EQ(Base64DecodeW(b64), longText);
}

TEST(EncryStr, MatchesItsFixedStartOutputAndRoundTrips)
{
    EXPECT_EQ(EncryDefaultKey(), QStringLiteral("LarkQ"));
    // The start value is written as the last byte, 5A here, so DecryStr can read it from the text
    // and needs only the key. The text becomes 8 Base64 characters at two hex digits each, plus
    // two for the start: 18 digits.
    EXPECT_EQ(EncryStrWithStart(QStringLiteral("abc"), QString(), 0x5A), QStringLiteral("FF300002121503365A"));
    EXPECT_EQ(EncryStrWithStart(QStringLiteral("Image/图片.jpg"), QStringLiteral("LarkQ"), 0),
              QStringLiteral("1F1121FE1114380B0ED45BA695B3BAB78781B0A941CB72D86B9E818AA0B656F600"));
    EXPECT_EQ(EncryStrWithStart(QString(), QString(), 7), QStringLiteral("07"));
    EXPECT_EQ(DecryStr(QStringLiteral("07")), QString());
    EXPECT_EQ(DecryStr(QString()), QString());

    const QString text = QStringLiteral("QmFiles/{6F9619FF-8B86-D011-B42D-00C04FC964FF}/合同.pdf");
    // The start value fills one byte, so 0 and 255 are its ends.
    for (int start : {0, 1, 128, 254, 255})
        EXPECT_EQ(DecryStr(EncryStrWithStart(text, QString(), start)), text) << start;
    const QString a = EncryStr(text, QStringLiteral("M1234"));
    EXPECT_EQ(a.size(), Base64EncodeW(text).size() * 2 + 2);
    EXPECT_EQ(DecryStr(a.toLower(), QStringLiteral("M1234")), text);
    EXPECT_NE(DecryStr(a, QStringLiteral("M9999")), text);

    // The key is a setting; a changed one stops the built-in one from reading the text.
    SetEncryDefaultKey(QStringLiteral("Other"));
    const QString withSetting = EncryStrWithStart(text, QString(), 9);
    EXPECT_EQ(DecryStr(withSetting), text);
    SetEncryDefaultKey(QString());
    EXPECT_NE(DecryStr(withSetting), text);

    // A default key with characters outside ASCII is not used; the built-in one applies instead.
    // Passed directly such a key does work, and the output length still depends on the text alone.
    SetEncryDefaultKey(QStringLiteral("中文键"));
    EXPECT_EQ(EncryDefaultKey(), BuiltInEncryKey);
    const QString wide = EncryStrWithStart(text, QStringLiteral("键"), 3);
    EXPECT_EQ(wide.size(), Base64EncodeW(text).size() * 2 + 2);
    EXPECT_EQ(DecryStr(wide, QStringLiteral("键")), text);

    // ZZ is not hex, and a single digit is not a whole byte.
    EXPECT_THROW(DecryStr(QStringLiteral("ZZ00")), ui::EConvertError);
    EXPECT_THROW(DecryStr(QStringLiteral("A")), ui::EConvertError);
}

TEST(CheckCode8, EightDigitsAndDeterministic)
{
    const QString c = CheckCode8(QStringLiteral("QJ20240101001"));
    EXPECT_EQ(c.size(), 8);
    EXPECT_TRUE(std::all_of(c.begin(), c.end(), [](QChar ch) { return ch.isDigit(); }));
    EXPECT_EQ(CheckCode8(QStringLiteral("QJ20240101001")), c);
    EXPECT_NE(CheckCode8(QStringLiteral("QJ20240101002")), c);
}

TEST(Pinyin, InitialsAndSyllables)
{
    struct Case
    {
        QString text;
        int flags;
        const char *expected;
    };
    // The flags add up: 1 gives whole syllables instead of initials, 2 puts ? where a character
    // has no code, and 4 keeps blanks and punctuation, so 6 combines the last two. A negative
    // value gives an empty result.
    const Case cases[] = {
        {QStringLiteral("中国abc"), 2, "ZGABC"},
        {QStringLiteral("中国abc"), 1, "ZHONGGUOABC"},
        {QStringLiteral("长行重乐"), 1, "ZHANGHANGZHONGLE"},
        {QStringLiteral("女绿略啊一商"), 1, "NVLVLUEAYISHANG"},
        {QStringLiteral("丂"), 1, "YU"},
        {QStringLiteral("送给佛山"), 2, "S??S"},
        {QStringLiteral("送给佛山"), 0, "SS"},
        {QStringLiteral("a b,c"), 0, "ABC"},
        {QStringLiteral("a b,c"), 4, "A B,C"},
        {QStringLiteral("上海，北京。"), 2, "SHBJ?"},
        {QStringLiteral("上海，北京"), 6, "SH,BJ"},
        {QStringLiteral("ａa"), 2, "aA"},
        {QStringLiteral("θα"), 0, "THA"},
        {QStringLiteral("①⑵Ⅻ"), 0, "1212"},
        {QStringLiteral("中国"), -1, ""},
        {QStringLiteral("厦门曾辗"), 2, "XMZZ"},
        {QStringLiteral("厦门曾"), 1, "XIAMENZENG"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetPinyinCode(io::toGbk(c.text), c.flags, 100), QString::fromUtf8(c.expected)) << c.text.toStdString();

    EXPECT_EQ(GetPinyinShortOf(QStringLiteral("深圳市云雀商贸有限公司")), QStringLiteral("SZSYQSMYXGS"));
    // 120 characters go in and 100 letters come out, so the short code is cut at 100.
    EXPECT_EQ(GetPinyinShortOf(QString(120, QChar(0x4E2D))).size(), 100);
    // A lone lead byte at the end is not a character.
    EXPECT_EQ(GetPinyinShort(QByteArray("A\xD6")), QStringLiteral("A"));
    // No lead byte reads outside the table, whatever follows it.
    for (int trail = 0x40; trail <= 0xFF; ++trail)
        EXPECT_EQ(GetPinyinShort(QByteArray("\xFF") + char(trail) + "A"), QStringLiteral("?A")) << trail;
}

// The search codes of the demo firm's goods and partners are what the program
// gives their names, so a clerk finds them by typing the initials.
TEST(PinyinInitials, DemoFirmSearchCodesAreTheProgramsOwn)
{
    struct Table
    {
        const char *file;
        const char *name;
    };
    int checked = 0;
    for (const Table &t : {Table{"Hpdan", "Hpmc"}, Table{"Khdan", "Itemmc"}, Table{"Gysdan", "Itemmc"}}) {
        QFile f((larktest::sourceDir() + QStringLiteral("/server/seed/demo/%1.txt")).arg(QLatin1String(t.file)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << t.file;
        QStringList header;
        while (!f.atEnd()) {
            // readLine keeps the line feed, and chopped(1) removes it; the last line of the file
            // needs one too, or it would lose a character.
            const QString line = QString::fromUtf8(f.readLine()).chopped(1);
            if (line.startsWith(u'#'))
                continue;
            const QStringList cells = line.split(u'\t');
            // The first line that is not a comment names the columns. Cells are found by these
            // names, so the column order in the file is free.
            if (header.isEmpty()) {
                header = cells;
                continue;
            }
            const QString name = cells.value(int(header.indexOf(QLatin1String(t.name))));
            const QString code = cells.value(int(header.indexOf(QStringLiteral("py"))));
            static const QRegularExpression plain(QStringLiteral("^[A-Z0-9]+$"));
            EXPECT_TRUE(plain.match(code).hasMatch()) << t.file << " " << name.toStdString() << ": " << code.toStdString();
            // The stored codes hold at most 50 characters, so the computed one is cut before
            // comparing.
            EXPECT_EQ(code, GetPinyinShortOf(name).left(50)) << t.file << " " << name.toStdString();
            ++checked;
        }
    }
    // Keeps the test from passing when the files hold hardly any rows.
    EXPECT_GT(checked, 100);
}
