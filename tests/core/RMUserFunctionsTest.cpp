// The report function library: every function through the engine's parser as
// a template calls it, the capital amounts and package units against cases
// worked by hand, and the faults of a template told with its name and object.
#include "TestApp.h"

#include "core/RM_UserFunctions.h"
#include "platform/db/ClientDataSet.h"
#include "platform/report/ReportEngine.h"

#include <gtest/gtest.h>

namespace {

// Puts the expression in brackets, as a template holds it, and returns the result as text in the
// default format. That is why the cases expect strings even for numbers and booleans. The
// functions must be registered before the engine meets them, and registering again on each call
// does no harm.
QString eval(const QString &expression)
{
    TMyFunctionLibrary::Register();
    report::ReportEngine engine;
    return report::formatValue(engine.evaluateText(u'[' + expression + u']'), {});
}

// The tests that go through eval leave out the brackets. The faults test hands its text to a memo
// and writes them itself.
struct Case {
    const char *expression;
    const char *expected;
};

TEST(RMUserFunctions, CapitalAmountsToTheCent)
{
    // A zero is written before the jiao only when the yuan digit is 0: 10.5 gives 壹拾圓零伍角整, but 1.5
    // gives 壹圓伍角. Amounts that end at yuan or jiao close with 整. CurrToBIGSing picks one digit by
    // place: in 123.45, 1 is the 3, 3 is the 1, -1 is the 4 and -2 the 5. Place 0 and places
    // outside the number give ※. The two functions write three with different characters, 參 and 叁.
    const Case cases[] = {
        {"CurrToBIGNum2(0)", "零整"},
        {"CurrToBIGNum2('')", "零整"},
        {"CurrToBIGNum2(1)", "壹圓整"},
        {"CurrToBIGNum2(1.05)", "壹圓零伍分"},
        {"CurrToBIGNum2(10)", "壹拾圓整"},
        {"CurrToBIGNum2(10.5)", "壹拾圓零伍角整"},
        {"CurrToBIGNum2(100)", "壹佰圓整"},
        {"CurrToBIGNum2(100.05)", "壹佰圓零伍分"},
        {"CurrToBIGNum2(0.5)", "零伍角整"},
        {"CurrToBIGNum2(1001.01)", "壹仟零壹圓零壹分"},
        {"CurrToBIGNum2(100010)", "壹拾萬零壹拾圓整"},
        {"CurrToBIGNum2(100000001)", "壹億零壹圓整"},
        {"CurrToBIGNum2(1000000.10)", "壹佰萬圓零壹角整"},
        // 2^31 cents
        {"CurrToBIGNum2(21474836.48)", "貳仟壹佰肆拾柒萬肆仟捌佰參拾陸圓肆角捌分"},
        {"CurrToBIGNum2(1.234)", "壹圓貳角參分肆厘"},
        {"CurrToBIGNum2(-1.5)", "負壹圓伍角整"},
        {"CurrToBIGSing(123.45, 1)", "叁"},
        {"CurrToBIGSing(123.45, 3)", "壹"},
        {"CurrToBIGSing(123.45, 4)", "※"},
        {"CurrToBIGSing(123.45, -1)", "肆"},
        {"CurrToBIGSing(123.45, -2)", "伍"},
        {"CurrToBIGSing(123.45, -3)", "※"},
        {"CurrToBIGSing(123.45, 0)", "※"},
        {"CurrToBIGSing(-12.3, 3)", "※"},
        {"CurrToBIGSing(0.05, 1)", "零"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected)) << c.expression;
    // Called directly, because eval can only pass values that can be written in an expression.
    EXPECT_EQ(CurrToBIGNum2(db::Variant()), QStringLiteral("零整"));
}

TEST(RMUserFunctions, RoundingAndPackageUnits)
{
    // With '1*10*12' a 箱 holds 120 pieces and a 盒 12, so 262 is 2 箱, 1 盒 and 10 个. The last
    // argument 0 shows all units and skips those that are zero, 1 is the smallest unit, and a
    // number past the last unit gives the largest. GetUnitValue with 0 runs the same counts
    // together, 2, 1 and 10 as 2110. Halves round away from zero on the decimal value, so 2.675
    // gives 2.68 although its binary form lies slightly below.
    const Case cases[] = {
        {"QmRound(2.675, 2)", "2.68"},
        {"QmRound(-2.5, 0)", "-3"},
        {"QmRound(1.005, 2)", "1.01"},
        {"QmRound(0.4, 0)", "0"},
        {"QmRound(123.456, 1)", "123.5"},
        {"GetUnitText('箱*盒*个', '1*10*12', 262, 0)", "2箱1盒10个"},
        {"GetUnitText('箱*盒*个', '1*10*12', 262, 1)", "10个"},
        {"GetUnitText('箱*盒*个', '1*10*12', 262, 2)", "1盒"},
        {"GetUnitText('箱*盒*个', '1*10*12', 262, 7)", "2箱"},
        {"GetUnitText('箱*盒*个', '1*10*12', 240, 0)", "2箱"},
        {"GetUnitText('箱*个', '1*x', 5, 0)", "5箱"},
        {"GetUnitText('', '', 5, 2)", ""},
        {"GetUnitText('', '', 5, 1)", "5"},
        {"GetUnitValue('箱*盒*个', '1*10*12', 262, 0)", "2110"},
        {"GetUnitValue('箱*盒*个', '1*10*12', 240, 1)", "0"},
        {"GetUnitValue('', '', 5, 2)", "0"},
        {"GetUnitPrice('箱*个', '1*12', 2.5)", "30/2.5"},
        {"GetUnitPrice('箱*个', '1*12', 2.5, 2)", "30"},
        {"GetUnitPrice('箱*个', '1*12', 2.5, 1)", ""},
        {"GetUnitPrice('箱*个', '1*12', 0)", "0"},
        {"GetUnitPrice('箱*个', '1*a', 2.5, 2)", ""},
        {"REPLICATE('ab', 3)", "ababab"},
        {"REPLICATE('ab', 0)", ""},
        {"StringReplace('AbcABC', 'b', '-')", "A-cA-C"},
        {"LeftStr('条码打印', 2)", "条码"},
        {"RightStr('条码打印', 2)", "打印"},
        {"SameText('Lark', 'LARK')", "True"},
        {"SecondsBetween('2026-12-15 10:00:00', '2026-12-15 10:01:01')", "61"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(eval(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected)) << c.expression;
    // Pins the size of the list and its last entry, so a function added, removed or moved ahead of
    // SecondsBetween must be reflected here.
    EXPECT_EQ(TMyFunctionLibrary::Names().size(), 16);
    EXPECT_EQ(TMyFunctionLibrary::Names().indexOf(QStringLiteral("SecondsBetween")), 15);
}

// The size and position of a data set the report links; unknown: NULL.
TEST(RMUserFunctions, RecordCountAndPositionOfALinkedDataSet)
{
    TMyFunctionLibrary::Register();
    db::ClientDataSet rows;
    db::DataPacket p;
    db::FieldDef f;
    f.name = QStringLiteral("Hpbh");
    f.type = db::FieldType::String;
    f.size = 10;
    p.fields = {f};
    for (int i = 0; i < 3; ++i)
        p.rows.push_back({db::Variant(QStringLiteral("H%1").arg(i))});
    rows.SetData(p);
    // Moves from the first row to the second. The position expected below is 2, so rows are
    // counted from 1.
    rows.Next();
    // The expressions find the data set by the second name, SQLUnit, and not by the first.
    report::ReportDataLink link{QStringLiteral("RMDBUnit"), QStringLiteral("SQLUnit"), &rows};
    report::ReportEngine engine;
    engine.addLink(&link);
    EXPECT_EQ(engine.evaluateText(QStringLiteral("[GetRecordCount('SQLUnit')]")).toInt(), 3);
    EXPECT_EQ(engine.evaluateText(QStringLiteral("[GetDataSetRecno('SQLUnit')]")).toInt(), 2);
    EXPECT_TRUE(engine.evaluateText(QStringLiteral("[GetRecordCount('Nothing')]")).isNull());
}

// A template's faults stop the run with the template and the object named.
TEST(RMUserFunctions, FaultsNameTheTemplateAndTheObject)
{
    TMyFunctionLibrary::Register();
    ensureTestApp();
    db::ClientDataSet rows;
    db::DataPacket p;
    db::FieldDef f;
    f.name = QStringLiteral("Hpbh");
    f.type = db::FieldType::String;
    f.size = 10;
    p.fields = {f};
    p.rows.push_back({db::Variant(QStringLiteral("H1"))});
    rows.SetData(p);
    report::ReportDataLink link{QStringLiteral("RMDbDetail"), QStringLiteral("SqlDetail"), &rows};
    // Each expected text is only the part that follows the template and object names. Function
    // names appear in capitals whatever their case in the template.
    const Case cases[] = {
        {"[QmRound('abc', 2)]", "QMROUND: \"abc\" is not a number"},
        {"[NoSuchFunction(1)]", "unknown function NOSUCHFUNCTION"},
        {"[LeftStr('a', ]", "Error in the report expression"},
    };
    // Each fault gets its own engine, so a run that was stopped cannot affect the next one.
    for (const Case &c : cases) {
        report::ReportEngine engine;
        engine.addLink(&link);
        engine.report.title = QStringLiteral("条码标签");
        report::ReportPage page;
        // The band is tied to the linked data set. Its single row makes the engine print the band
        // and so evaluate the memo.
        report::Band b = report::makeBand(report::BandKind::MasterData, QStringLiteral("Lines"), 8, QStringLiteral("SqlDetail"));
        b.objects.push_back(report::memoObject(QStringLiteral("MemoPrice"), QRectF(0, 0, 50, 8), QString::fromUtf8(c.expression)));
        // The band is copied into the page and the page into the report, so each must be complete
        // before it is added.
        page.bands.push_back(b);
        engine.report.pages.push_back(page);
        try {
            engine.prepare();
            // ADD_FAILURE records the failure without leaving the test, so the remaining cases
            // still run.
            ADD_FAILURE() << c.expression << " ran";
        } catch (const report::ReportError &err) {
            EXPECT_TRUE(err.message().startsWith(QStringLiteral("Report \"条码标签\", object MemoPrice: "))) << err.what();
            EXPECT_TRUE(err.message().contains(QString::fromUtf8(c.expected))) << err.what();
        }
        // The engine must no longer count as running after the exception, even though prepare did
        // not reach its end.
        EXPECT_FALSE(engine.busy());
    }
}

}  // namespace
