/*
 * Checks the seed tables built into the server, first for their own form and then against the
 * client's source code. The tables come from the Qt resource tree under :/larksrv/seed, the code
 * from the source folder on disk, so both must be there when the tests run. The message and option
 * tests first load their seed file into a lookup, then scan the listed folders with a regular
 * expression and collect each name that is not covered. Gaps are gathered in a list, so one run
 * names them together, and minimum counts keep a scan that finds nothing from passing.
 */
#include "support/TestPaths.h"
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

// The initial-data tables as shipped inside the server: one header line of
// distinct column names, the same number of cells on every row, LF line ends.
// (Whether the table and its columns exist is checked by loading them.)
TEST(SqlSeedCheck, SeedFilesAreWellFormed)
{
    QDirIterator it(QStringLiteral(":/larksrv/seed"), QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QLatin1String(".txt")))
            continue;
        ++files;
        SCOPED_TRACE(path.toStdString());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
        EXPECT_FALSE(raw.contains('\r')) << "CR in a seed file";
        EXPECT_TRUE(raw.endsWith('\n')) << "no line end after the last row";
        // Stays -1 until the header line is read; that line then sets the cell count for the rows
        // after it.
        int width = -1;
        int lineNo = 0;
        // The text after the final line end is an empty string, which the next check skips.
        // Skipped lines still count in lineNo, so a reported number matches the file.
        for (const QString &line : QString::fromUtf8(raw).split(u'\n')) {
            ++lineNo;
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            // Empty cells are kept by split, so a row "a", tab, tab has three cells and blank
            // trailing values must still have their tabs.
            const QStringList cells = line.split(u'\t');
            if (width < 0) {
                width = int(cells.size());
                QSet<QString> names;
                for (const QString &c : cells) {
                    EXPECT_FALSE(c.trimmed().isEmpty()) << "empty column name";
                    // Names are compared in lower case, as SQLite takes ItemBh and itembh for the
                    // same column.
                    EXPECT_FALSE(names.contains(c.toLower())) << "column twice: " << c.toStdString();
                    names.insert(c.toLower());
                }
                continue;
            }
            EXPECT_EQ(cells.size(), width) << "line " << lineNo;
        }
        EXPECT_GT(width, 0) << "no header line";
    }
    // A resource folder that is missing or empty would otherwise run no check and pass.
    EXPECT_GT(files, 0);
}

// Every message key the client's code asks for has a row with a Chinese and
// an English text, so no user ever meets a bare key. Keys are the literal
// first arguments of the message functions; "@" literals, Chinese texts used
// as their own key and key prefixes (ending in "_") are not keys.
TEST(SqlSeedCheck, EveryMessageKeyOfTheCodeHasItsTexts)
{
    QFile seed(QStringLiteral(":/larksrv/seed/account/QmMessages.txt"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    // The whole row is kept under its first cell; a key that appears twice keeps its last row.
    QHash<QString, QStringList> rows;
    QStringList header;
    for (const QString &line : QString::fromUtf8(seed.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList cells = line.split(u'\t');
        if (header.isEmpty())
            header = cells;
        else
            rows.insert(cells.value(0), cells);
    }
    const qsizetype zh = header.indexOf(QStringLiteral("ObjC2052"));
    const qsizetype en = header.indexOf(QStringLiteral("ObjC1033"));
    // A missing column gives index -1, and each key would then be reported as lacking its texts
    // instead of the header being named.
    ASSERT_GE(zh, 0);
    ASSERT_GE(en, 0);

    // Group 1 catches the key of the named functions, group 2 that of langText, which counts only
    // when the literal is its sole argument. The \s* lets the first literal stand on the line
    // after the parenthesis.
    static const QRegularExpression call(
        QStringLiteral(R"re(\b(?:GetLangText|GetLangTextFmt|MsgBox|MsgBoxFmt|RaiseMsg|RaiseMsgFmt|QmMsgAbort|QmMsgAbortFmt)\(\s*QStringLiteral\("([^"]*)"\))re"
                       R"re(|\blangText\(QStringLiteral\("([^"]*)"\)\))re"));
    static const QRegularExpression keyShape(QStringLiteral(R"re(^[A-Za-z][A-Za-z0-9_.]*$)re"));
    QStringList missing;
    int keys = 0;
    for (const char *folder : {"core", "components", "documents", "shell", "masterdata", "trade", "production",
                               "queries", "retail", "admin", "app"}) {
        QDirIterator it((larktest::sourceDir() + QStringLiteral("/")) + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.inc")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            const QString code = QString::fromUtf8(f.readAll());
            for (auto m = call.globalMatch(code); m.hasNext();) {
                const auto match = m.next();
                QString key = match.captured(1).isNull() ? match.captured(2) : match.captured(1);
                // One leading '#' belongs to the call and not to the key: "#Save" is looked up as
                // "Save".
                if (key.startsWith(u'#'))
                    key = key.mid(1);
                // A Chinese text or an "@" literal fails the shape, as the first character must be
                // a Latin letter; "Err_" passes the shape and is dropped for its ending.
                if (!keyShape.match(key).hasMatch() || key.endsWith(u'_'))
                    continue;
                ++keys;
                // An unknown key gives an empty row, and value() past its end gives an empty
                // string, so a missing row and a blank text are caught by the same test.
                const QStringList row = rows.value(key);
                if (row.value(zh).isEmpty() || row.value(en).isEmpty())
                    missing << key + QStringLiteral(" (") + QFileInfo(path).fileName() + u')';
            }
        }
    }
    // Counts calls, not different keys; it fails if the pattern or the folders no longer match the
    // code.
    EXPECT_GT(keys, 20);
    missing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}

// Every account option the client's code reads by name stands in the option
// catalogue, with a kind, and a choice has a text for each of its keys.
TEST(SqlSeedCheck, EveryOptionTheCodeReadsIsInTheCatalogue)
{
    QFile seed(QStringLiteral(":/larksrv/seed/account/QmOptionCatalogue.txt"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    QSet<QString> names;
    QStringList header;
    static const QSet<QString> kinds = {QStringLiteral("Check"),   QStringLiteral("Number"),  QStringLiteral("Text"),
                                        QStringLiteral("Choice"),  QStringLiteral("Combo"),   QStringLiteral("Payment"),
                                        QStringLiteral("Outside"), QStringLiteral("Program")};
    for (const QString &line : QString::fromUtf8(seed.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList cells = line.split(u'\t');
        if (header.isEmpty()) {
            header = cells;
            continue;
        }
        // If the header lacks a column, indexOf gives -1 and value() an empty string, so a lost
        // OptionKind column shows up as an unknown kind on each row.
        const QString name = cells.value(int(header.indexOf(QStringLiteral("OptionName"))));
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(names.contains(name.toLower())) << "twice";
        names.insert(name.toLower());
        const QString kind = cells.value(int(header.indexOf(QStringLiteral("OptionKind"))));
        EXPECT_TRUE(kinds.contains(kind)) << kind.toStdString();
        const QString keys = cells.value(int(header.indexOf(QStringLiteral("ChoiceKeys"))));
        const QString texts = cells.value(int(header.indexOf(QStringLiteral("ChoiceTexts"))));
        if (kind == QLatin1String("Choice")) {
            EXPECT_FALSE(keys.isEmpty());
            // Keys and texts pair up by position: "0|1|2" needs three texts, as in "A|B|C". Empty
            // texts, and texts starting with '#', are not split or counted.
            if (!texts.isEmpty() && !texts.startsWith(u'#'))
                EXPECT_EQ(keys.split(u'|').size(), texts.split(u'|').size());
        }
    }
    EXPECT_GT(names.size(), 200);

    // Group 1 is a name read through an option function. Group 2 is a name in a braced table entry
    // followed by a TQmApplication member, except members whose name begins with Pr.
    static const QRegularExpression read(
        QStringLiteral(R"re(\b(?:GetOption(?:Str|Int|Bool|Float)|Option(?:Text|Int|Float|Bool))\(\s*(?:QStringLiteral|QLatin1String)\("([^"]*)"\))re"
                       R"re(|\{"([A-Za-z0-9_.]+)", &TQmApplication::(?!Pr))re"));
    QStringList missing;
    int reads = 0;
    for (const char *folder : {"core", "components", "documents", "shell", "masterdata", "trade", "production",
                               "queries", "retail", "admin", "app"}) {
        QDirIterator it((larktest::sourceDir() + QStringLiteral("/")) + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            const QString code = QString::fromUtf8(f.readAll());
            for (auto m = read.globalMatch(code); m.hasNext();) {
                const auto match = m.next();
                const QString name = match.captured(1).isNull() ? match.captured(2) : match.captured(1);
                ++reads;
                // The catalogue names were stored in lower case, so the case used in the code does
                // not matter.
                if (!names.contains(name.toLower()))
                    missing << name + QStringLiteral(" (") + QFileInfo(path).fileName() + u')';
            }
        }
    }
    EXPECT_GT(reads, 150);
    missing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}
