// Option reading from the cache and the condition rows that UpdateStruFilter
// sets, on in-memory rows.
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"
#include "core/SysDataSets.h"

#include <gtest/gtest.h>

using db::DataPacket;
using db::FieldDef;
using db::FieldType;
using db::Variant;

namespace {

// Builds one column description for the packets below. The size stays 0 for types given without a
// length, such as Smallint and Boolean.
FieldDef def(const char *name, FieldType type, int size = 0)
{
    FieldDef d;
    d.name = QString::fromUtf8(name);
    d.type = type;
    d.size = size;
    return d;
}

// Answers every request with one fixed packet and counts the requests.
class FixedRows : public db::DataProvider
{
public:
    explicit FixedRows(DataPacket p) : packet(std::move(p)) {}
    DataPacket getRecords(const QString &, const std::vector<db::Param> &) override
    {
        ++requests;
        // Command and parameters are ignored and a copy of the packet is returned, so opening a
        // dataset again gives the same starting rows, whatever a test changed in between.
        return packet;
    }
    DataPacket packet;
    int requests = 0;
};

// An empty literal becomes a Variant holding empty text, which differs from Variant(), the null
// value. The rows "Empty" and "NullValue" depend on that difference.
Variant s(const char *text)
{
    return Variant(QString::fromUtf8(text));
}

// Puts fixed rows behind the shared dataset SqlAccountOption, so the GetOption functions called by
// the tests read these rows instead of a server's. A test may append rows through `cache`; they
// last until TearDown.
class OptionCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each row pushed below must list its values in this column order: name, user, value,
        // guid.
        DataPacket p{{def("OptionName", FieldType::String, 200), def("zdrbh", FieldType::String, 20),
                      def("OptionValue", FieldType::String, 4000), def("IdenGuid", FieldType::Guid, 38)},
                     {}};
        const std::pair<const char *, const char *> rows[] = {
            {"BoolTrueCaps", "TRUE"}, {"BoolOne", "1"},       {"BoolOnePointZero", "1.0"}, {"BoolZero", "0"},
            {"BoolWord", "yes"},      {"Empty", ""},          {"Int", "42"},              {"IntLetters", "12ab"},
            {"IntSpaces", " 7 "},     {"Float", "13.5"},      {"FloatBad", "1,5x"},       {"Text", "现金"},
        };
        // These rows carry an empty zdrbh, which makes them account-wide: they answer a request
        // that names no user.
        for (const auto &[name, value] : rows)
            p.rows.push_back({s(name), s(""), s(value), Variant()});
        // An existing row with a null value. It has to be told apart both from "Empty", whose
        // value is empty text, and from "Missing", which has no row at all.
        p.rows.push_back({s("NullValue"), s(""), Variant(), Variant()});
        // The one row bound to a user. No account-wide row of the same name exists, so a request
        // without a user must end in the default.
        p.rows.push_back({s("PerUser"), s("U01"), s("user"), Variant()});
        provider = std::make_shared<FixedRows>(p);
        cache = SysDataSet(QStringLiteral("SqlAccountOption"));
        ASSERT_TRUE(cache);
        // The dataset is closed before the provider is exchanged, so that Open fetches the rows
        // from the fixed packet.
        cache->Close();
        cache->setProvider(provider);
        cache->Open();
    }
    // Rows appended by one test, such as "Later", must not reach the next, so the shared datasets
    // are dropped after every test.
    void TearDown() override { FreeSysDataSets(); }

    std::shared_ptr<FixedRows> provider;
    // Borrowed from the shared datasets, not owned here. The pointer must not be used once
    // FreeSysDataSets has run.
    TDataSetQm *cache = nullptr;
};

} // namespace

TEST_F(OptionCache, ValuesConvertOrGiveTheCallersDefault)
{
    const struct
    {
        const char *name;
        // Each option is asked with both defaults. Different answers show that the default was
        // used, as for "Empty" (false, true). Equal answers show that the stored text decided:
        // "yes" gives false even where the default is true.
        bool asBoolDefaultFalse, asBoolDefaultTrue;
        int asInt;
    } cases[] = {
        {"BoolTrueCaps", true, true, -1},
        {"BoolOne", true, true, 1},
        {"BoolOnePointZero", false, false, -1},
        {"BoolZero", false, false, 0},
        {"BoolWord", false, false, -1},
        {"Empty", false, true, -1},
        {"NullValue", false, true, -1},
        {"Missing", false, true, -1},
        {"Int", false, false, 42},
        {"IntLetters", false, false, -1},
        {"IntSpaces", false, false, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        // Of the texts here only "TRUE" and "1" count as true. "1.0" and "42" are plain false,
        // although they are numbers other than zero.
        EXPECT_EQ(GetOptionBool(name, {}, false), c.asBoolDefaultFalse);
        EXPECT_EQ(GetOptionBool(name, {}, true), c.asBoolDefaultTrue);
        // No row holds -1, so this result can only be the default. " 7 " is read as 7 in spite of
        // its spaces, while "12ab" gives -1 and not the leading 12.
        EXPECT_EQ(GetOptionInt(name, {}, -1), c.asInt);
    }
    EXPECT_DOUBLE_EQ(GetOptionFloat(QStringLiteral("Float"), {}, 0), 13.5);
    // Text that is not wholly a number gives the caller's 2.5, not the part before the comma.
    EXPECT_DOUBLE_EQ(GetOptionFloat(QStringLiteral("FloatBad"), {}, 2.5), 2.5);
    // The row is named "Text" and is asked for as "text": option names match without regard to
    // case.
    EXPECT_EQ(GetOptionStr(QStringLiteral("text"), {}, QStringLiteral("d")), QStringLiteral("现金"));
    // For text, a row with a null value still counts as found and gives an empty string. The
    // default "d" is kept for names that have no row, as the next check shows.
    EXPECT_EQ(GetOptionStr(QStringLiteral("NullValue"), {}, QStringLiteral("d")), QString());
    EXPECT_EQ(GetOptionStr(QStringLiteral("Missing"), {}, QStringLiteral("d")), QStringLiteral("d"));
}

TEST_F(OptionCache, PerUserRowsDoNotFallBackToTheAccountWideRow)
{
    // The row's user is "U01" and the request says "u01", so the user is matched without regard to
    // case as well.
    EXPECT_EQ(GetOptionStr(QStringLiteral("PerUser"), QStringLiteral("u01")), QStringLiteral("user"));
    EXPECT_EQ(GetOptionStr(QStringLiteral("PerUser"), {}, QStringLiteral("none")), QStringLiteral("none"));
    // "Int" exists with 42, but only in the account-wide row. A request for U01 finds no row of
    // its own and returns the caller's 5.
    EXPECT_EQ(GetOptionInt(QStringLiteral("Int"), QStringLiteral("U01"), 5), 5);
}

// The session snapshot answers every option as the cache it was taken from,
// and keeps its answers when the cache changes afterwards.
TEST_F(OptionCache, SessionSnapshotAnswersAsTheCacheDid)
{
    QmApplicationInitialize();
    // The snapshot is taken here, after SetUp has filled the cache. The reference held in
    // `session` keeps this one reachable when a later renewal replaces it.
    QmApplication->RenewSession();
    const TQmSessionRef session = QmApplication->Session();
    const char *names[] = {"BoolTrueCaps", "BoolOne", "BoolOnePointZero", "BoolZero", "BoolWord", "Empty",
                           "NullValue",    "Missing", "Int",              "IntLetters", "IntSpaces", "Float",
                           "FloatBad",     "Text",    "text",             "PerUser"};
    // Sixteen names with two users each give 32 combinations. The expected values come from the
    // GetOption functions, so the two ways of reading are held to the same answers, conversions
    // and defaults included.
    for (const char *n : names)
        for (const QString &user : {QString(), QStringLiteral("u01")}) {
            SCOPED_TRACE(std::string(n) + "/" + user.toStdString());
            const QString name = QString::fromLatin1(n);
            EXPECT_EQ(session->OptionText(name, user, QStringLiteral("d")), GetOptionStr(name, user, QStringLiteral("d")));
            EXPECT_EQ(session->OptionBool(name, user, true), GetOptionBool(name, user, true));
            EXPECT_EQ(session->OptionBool(name, user, false), GetOptionBool(name, user, false));
            EXPECT_EQ(session->OptionInt(name, user, -1), GetOptionInt(name, user, -1));
            EXPECT_DOUBLE_EQ(session->OptionFloat(name, user, 2.5), GetOptionFloat(name, user, 2.5));
        }

    // The new row becomes part of the cache with Post. Its empty zdrbh makes it account-wide, so
    // the requests below find it without naming a user.
    cache->Append();
    cache->SetFieldValue(QStringLiteral("OptionName"), QStringLiteral("Later"));
    cache->SetFieldValue(QStringLiteral("zdrbh"), QString());
    cache->SetFieldValue(QStringLiteral("OptionValue"), QStringLiteral("1"));
    cache->Post();
    // The cache already holds "Later" with "1", but the snapshot was taken before that, so the
    // option counts as not there and the answer is false.
    EXPECT_FALSE(session->OptionBool(QStringLiteral("Later")));
    QmApplication->RenewSession();
    EXPECT_TRUE(QmApplication->Session()->OptionBool(QStringLiteral("Later")));
    EXPECT_FALSE(session->OptionBool(QStringLiteral("Later"))) << "a snapshot never changes";
    // The application object outlives this test, so its session is taken away again and later
    // tests do not read these options.
    QmApplication->SetSession(nullptr);
}

TEST_F(OptionCache, SortOptionIsNamedAfterOwnerAndDataSet)
{
    // The option name is put together from the owner's object name, the dataset's name and "Sort".
    // With "BillXS" and "SqlDetail" that makes "BillXS.SqlDetail.Sort", the name of the row
    // appended below.
    QObject form;
    form.setObjectName(QStringLiteral("BillXS"));
    TDataSetQm lines(&form, QStringLiteral("SqlDetail"));
    // Without such a row the sort order is empty text, not an error.
    EXPECT_EQ(GetDataSetSortOption(&lines), QString());
    cache->Append();
    cache->SetFieldValue(QStringLiteral("OptionName"), QStringLiteral("BillXS.SqlDetail.Sort"));
    cache->SetFieldValue(QStringLiteral("zdrbh"), QString());
    cache->SetFieldValue(QStringLiteral("OptionValue"), QStringLiteral("Hpbh"));
    cache->Post();
    EXPECT_EQ(GetDataSetSortOption(&lines), QStringLiteral("Hpbh"));
}

TEST(QmAccountOption, NothingIsReadOrLoggedWithoutACache)
{
    // The shared datasets are dropped first, so the read below finds no option cache and has to
    // return the default.
    FreeSysDataSets();
    EXPECT_EQ(GetOptionStr(QStringLiteral("Any"), {}, QStringLiteral("d")), QStringLiteral("d"));
    const QString saved = MyLocale.AccountDataBase;
    // With no account database named, writing a log entry must do nothing and must not throw.
    // MyLocale is global, so the old name is put back afterwards.
    MyLocale.AccountDataBase.clear();
    EXPECT_NO_THROW(WriteSysLog(QStringLiteral("x"), QStringLiteral("t")));
    MyLocale.AccountDataBase = saved;
    FreeSysDataSets();
}

// ---- UpdateStruFilter -----------------------------------------------------------

namespace {

// Four condition rows in a dataset of the fixture's own, each for a different case: plain text,
// parallel pick lists, a date with a control type, and a key list shorter than its text list.
class ConditionRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DataPacket p{{def("Col_Field", FieldType::String, 100), def("col_FieldType", FieldType::String, 50),
                      def("Col_QryType", FieldType::String, 20), def("Col_Level", FieldType::Smallint),
                      def("Col_ISOR", FieldType::Boolean), def("Col_PickList", FieldType::String, 1000),
                      def("Col_PickList1033", FieldType::String, 1000), def("Col_KeyList", FieldType::String, 1000),
                      def("Col_ControlType", FieldType::String, 50), def("Col_Text", FieldType::String, 200),
                      def("Col_Value", FieldType::String, 200), def("Col_Visible", FieldType::Boolean)},
                     {}};
        // The values follow the twelve columns above in order. Every row starts with "=", level 0,
        // no OR and empty text and value, so whatever a test finds beyond that was set by
        // UpdateStruFilter.
        auto row = [&](const char *field, const char *type, const char *pick, const char *pickEn, const char *keys,
                       const char *control, bool visible) {
            p.rows.push_back({s(field), s(type), s("="), Variant(0), Variant(false), s(pick), s(pickEn), s(keys),
                              s(control), s(""), s(""), Variant(visible)});
        };
        row("Hpdan.Hpbh", "nvarchar", "", "", "", "", true);
        // The three lists run in parallel, split at semicolons: position 1 is 分公司, "Branch" and
        // key "11". The row starts hidden, so a test can see it being shown.
        row("CkType.CkType", "int", "仓库;分公司;门店", "Warehouse;Branch;Shop", "0;11;13", "", false);
        row("Bill.NDate", "datetime", "", "", "", "DateEdit", true);
        // Three texts but only two keys, and no English list. Position 2 therefore has a text and
        // no key.
        row("Bill.Short", "int", "甲;乙;丙", "", "a;b", "", true);
        conditions.setQmAlias(QStringLiteral("QmDBSetQuery"));
        conditions.setProvider(std::make_shared<FixedRows>(p));
        conditions.Open();
    }
    void TearDown() override
    {
        // The language settings are global and one test switches them to 1033. They are put back
        // here so that this also happens when an assertion ends that test early.
        MyLocale.LangID = 2052;
        MyLocale.Chinese = true;
    }

    // Reads the current record, so it shows the row UpdateStruFilter has just found and left open
    // for editing. The tests read before they call Post.
    QString value(const char *field) const { return conditions.GetFieldValue(QString::fromLatin1(field)).toString(); }

    TDataSetQm conditions{nullptr, QStringLiteral("SqlQuery")};
};

} // namespace

TEST_F(ConditionRows, PositionsPickTextAndKey)
{
    // Positions count from zero, so "2" picks the third entry of each list: text 门店 and key "13".
    // The kind " in " is stored without its spaces.
    conditions.UpdateStruFilter(QStringLiteral("CkType.CkType"), QStringLiteral("2"), {}, QStringLiteral(" in "),
                                true, 3);
    EXPECT_EQ(value("Col_Text"), QStringLiteral("门店"));
    EXPECT_EQ(value("Col_Value"), QStringLiteral("13"));
    EXPECT_EQ(value("Col_QryType"), QStringLiteral("in"));
    EXPECT_EQ(conditions.GetFieldValue(QStringLiteral("Col_Level")).toInt(), 3);
    EXPECT_TRUE(conditions.GetFieldValue(QStringLiteral("Col_ISOR")).toBool());
    EXPECT_TRUE(conditions.GetFieldValue(QStringLiteral("Col_Visible")).toBool()) << "a set condition is shown";
    conditions.Post();

    // A key gives the text of the session language.
    MyLocale.LangID = 1033;
    MyLocale.Chinese = false;
    // No text is given, only the key. "11" stands at position 1 of "0;11;13", and position 1 of
    // the English list is "Branch". The field name is matched without regard to case.
    conditions.UpdateStruFilter(QStringLiteral("cktype.cktype"), {}, QStringLiteral("11"), {}, false, 0);
    EXPECT_EQ(value("Col_Text"), QStringLiteral("Branch"));
    EXPECT_EQ(value("Col_QryType"), QStringLiteral("in")) << "an empty kind keeps the row's";
    conditions.Post();

    // Beyond the key list the text is picked and the value stays empty;
    // beyond both lists the position stays as it was.
    conditions.UpdateStruFilter(QStringLiteral("Bill.Short"), QStringLiteral("2"), {}, {}, false, 0);
    EXPECT_EQ(value("Col_Text"), QStringLiteral("丙"));
    EXPECT_EQ(value("Col_Value"), QString());
    conditions.Post();
    conditions.UpdateStruFilter(QStringLiteral("Bill.Short"), QStringLiteral("7"), {}, {}, false, 0);
    EXPECT_EQ(value("Col_Text"), QStringLiteral("7"));
    conditions.Post();

    // A condition with a pick list takes a position as its text. "two" is not a number, so the
    // call throws instead of storing the word.
    EXPECT_THROW(conditions.UpdateStruFilter(QStringLiteral("Bill.Short"), QStringLiteral("two"), {}, {}, false, 0),
                 db::DataSetError);
}

TEST_F(ConditionRows, AFieldWithoutTableFindsTheQualifiedCondition)
{
    conditions.UpdateStruFilter(QStringLiteral("Hpbh"), QStringLiteral("A01"), QStringLiteral("A01"),
                                QStringLiteral("LikeLeft"), false, 0);
    // Only "Hpbh" was asked for; the row found is the one whose name after the table prefix is the
    // same.
    EXPECT_EQ(value("Col_Field"), QStringLiteral("Hpdan.Hpbh"));
    EXPECT_EQ(value("Col_Value"), QStringLiteral("A01"));
    conditions.Post();
    EXPECT_FALSE(conditions.Filtered()) << "the search filter is switched off again";
    // All four rows must be visible again. A filter left on after the search would hide the other
    // three conditions.
    EXPECT_EQ(conditions.RecordCount(), 4);

    // No condition of that field: nothing changes.
    conditions.UpdateStruFilter(QStringLiteral("Nothing"), QStringLiteral("x"), QStringLiteral("x"), {}, false, 0);
    EXPECT_FALSE(conditions.Filtered());
    // Nothing was found, so no row was put into edit state and the caller has nothing to post.
    EXPECT_EQ(conditions.State(), db::DataSetState::Browse);
}

TEST_F(ConditionRows, DateConditionsLoseTheirControlType)
{
    // The row starts with the control type "DateEdit". Setting a date condition must clear it,
    // which the check below reads from the row still being edited.
    conditions.UpdateStruFilter(QStringLiteral("Bill.NDate"), QStringLiteral("2026-12-01"),
                                QStringLiteral("2026-12-01"), QStringLiteral(">="), false, 0);
    EXPECT_EQ(value("Col_ControlType"), QString());
}
