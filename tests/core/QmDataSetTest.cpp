/*
 * Checks TDataSetQm and its helpers against tables held in memory, so no server is needed. The
 * fixture links three datasets, header to lines to rag, and feeds them from one provider; a move
 * in the header makes the details fetch and filter again, and the tests read the outcome. Saving
 * goes through the hook ApplyUpdatesRemoteEvent, which the fixture points at a recorder that
 * merges the change logs or throws on demand. That hook, DataSetFieldInitEvent and
 * MyLocale.LoginUserID outlive a single test, so whoever sets one has to put it back. The plain
 * tests build their datasets by hand and cover null handling, cloning, stamping and the delta to
 * be sent.
 */
#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmDataSetSupport.h"
#include "core/QmPubUtils.h"
#include "core/SysDataFx.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using db::DataPacket;
using db::FieldDef;
using db::FieldType;
using db::Variant;

namespace {

// A BCD field gets precision 18 on top of the size and scale passed in, and an AutoInc field is
// marked as numbering itself and read-only. For example, def("SL", FieldType::BCD, 2, 2) gives
// size 2, scale 2 and precision 18.
FieldDef def(const char *name, FieldType type, int size = 0, int scale = 0)
{
    FieldDef d;
    d.name = QString::fromUtf8(name);
    d.type = type;
    d.size = size;
    d.scale = scale;
    if (type == FieldType::BCD)
        d.precision = 18;
    if (type == FieldType::AutoInc) {
        d.autoIncrement = true;
        d.readOnly = true;
    }
    return d;
}

// Answers the datasets' requests from in-memory tables: "from X" picks the
// table, a parameter filters on the BillGuid column.
class FakeProvider : public db::DataProvider
{
public:
    std::map<QString, DataPacket> tables;
    QStringList commands;

    // Logs the command before anything else, so a test can see which requests were made and in
    // which order. IdenGuid='...' in the text takes precedence over parameters; with neither, the
    // whole table is returned. A table name that is not in the map makes at() throw
    // std::out_of_range.
    DataPacket getRecords(const QString &commandText, const std::vector<db::Param> &params) override
    {
        commands << commandText;
        const auto m = QRegularExpression(QStringLiteral("from (\\w+)"), QRegularExpression::CaseInsensitiveOption)
                           .match(commandText);
        // A copy is filtered, so the stored table stays whole for the next request.
        DataPacket p = tables.at(m.captured(1));
        const auto byGuid = QRegularExpression(QStringLiteral("IdenGuid='([^']*)'")).match(commandText);
        if (byGuid.hasMatch()) {
            const int col = p.fieldIndex(QStringLiteral("IdenGuid"));
            std::erase_if(p.rows, [&](const auto &r) { return r[size_t(col)].toString() != byGuid.captured(1); });
        } else if (!params.empty()) {
            // Only the first parameter counts, whatever its name: the SQL calls it :IdenGuid, but
            // its value is compared with BillGuid, since a detail row stores its header's key
            // there.
            const int col = p.fieldIndex(QStringLiteral("BillGuid"));
            std::erase_if(p.rows, [&](const auto &r) { return !(r[size_t(col)] == params[0].value); });
        }
        return p;
    }
};

// Pads the tail with zeros to the twelve digits of a GUID's last group, so g("11") ends in
// 000000000011. With its braces the result has 38 characters, the size given to the Guid fields.
QString g(const char *tail)
{
    return QStringLiteral("{00000000-0000-0000-0000-%1}").arg(QString::fromUtf8(tail).rightJustified(12, u'0'));
}

// Header, lines and colour/size rows of one form, as bills link them.
class TreeFixture : public ::testing::Test
{
protected:
    // The row keys spell out the tree: line g("11") belongs to bill g("1"), and rag row g("112")
    // to line g("11"). Bill 1 has two lines, with two rag rows and one; bill 2 has one line with
    // one rag row. The counts expected in the tests follow from this, so a row added here changes
    // them.
    void SetUp() override
    {
        provider = std::make_shared<FakeProvider>();
        provider->tables[QStringLiteral("THead")] = DataPacket{
            {def("IdenGuid", FieldType::Guid, 38), def("BillNo", FieldType::String, 20), def("IdenCol", FieldType::AutoInc)},
            {{g("1"), QStringLiteral("B1"), 1}, {g("2"), QStringLiteral("B2"), 2}}};
        provider->tables[QStringLiteral("TLine")] = DataPacket{
            {def("IdenGuid", FieldType::Guid, 38), def("BillGuid", FieldType::Guid, 38), def("Hpbh", FieldType::String, 20),
             def("SL", FieldType::BCD, 2, 2), def("IdenCol", FieldType::AutoInc)},
            {{g("11"), g("1"), QStringLiteral("A"), 1.0, 1},
             {g("12"), g("1"), QStringLiteral("B"), 2.0, 2},
             {g("21"), g("2"), QStringLiteral("C"), 3.0, 3}}};
        // A rag row carries both links: BillGuid selects what is fetched for a bill, MxGuid what
        // is shown for the current line.
        provider->tables[QStringLiteral("TRag")] = DataPacket{
            {def("IdenGuid", FieldType::Guid, 38), def("BillGuid", FieldType::Guid, 38), def("MxGuid", FieldType::Guid, 38),
             def("SL", FieldType::BCD, 2, 2), def("IdenCol", FieldType::AutoInc)},
            {{g("111"), g("1"), g("11"), 0.5, 1},
             {g("112"), g("1"), g("11"), 0.5, 2},
             {g("121"), g("1"), g("12"), 2.0, 3},
             {g("211"), g("2"), g("21"), 3.0, 4}}};

        header = make("SqlMaster", "select * from THead");
        lines = make("SqlDetail", "select * from TLine where BillGuid=:IdenGuid");
        rag = make("SqlRag", "select * from TRag where BillGuid=:IdenGuid");
        // Both details are fetched per bill through the :IdenGuid parameter. What they show is
        // then narrowed by a filter on the parent key field, BillGuid for lines and MxGuid for
        // rag, compared with the IdenGuid of the parent's current row.
        lines->setQmParentDataSet(header);
        lines->setQmMasterKeyField(QStringLiteral("BillGuid"));
        lines->setQmParentKeyField(QStringLiteral("BillGuid"));
        rag->setQmParentDataSet(lines);
        rag->setQmMasterKeyField(QStringLiteral("BillGuid"));
        rag->setQmParentKeyField(QStringLiteral("MxGuid"));
        // Takes the server's place. The list is recorded before the failure is raised, so a
        // refused apply is counted in applied as well. On success the hook itself merges the
        // change logs of the datasets it was given, so their rows stop counting as changed.
        ApplyUpdatesRemoteEvent = [this](const std::vector<TDataSetQm *> &list, const QString &, const QString &,
                                         const QString &, const QString &, const QString &, const QString &) {
            applied.push_back(list);
            if (failApply)
                throw db::DataSetError(QStringLiteral("违反了 PRIMARY KEY 约束"));
            for (TDataSetQm *ds : list)
                ds->MergeChangeLog();
        };
    }
    // The hook captures this fixture object; left in place, it would let a later test call into an
    // object that is already destroyed.
    void TearDown() override { ApplyUpdatesRemoteEvent = nullptr; }

    // The datasets made here share one provider, so its command list shows the requests of the
    // whole tree in the order they were made.
    TDataSetQm *make(const char *name, const char *sql)
    {
        auto *ds = new TDataSetQm(&form, QString::fromUtf8(name));
        ds->setProvider(provider);
        ds->RemoteServer = &connection;
        ds->ProviderName = QStringLiteral("DSPDBSrv");
        ds->SetCommandText(QString::fromUtf8(sql));
        return ds;
    }

    // Returns one field as text for the rows visible under the present filter and sort order. The
    // walk moves the cursor, so the row is bookmarked first and restored afterwards; otherwise ds
    // would be left on its last row and its details would follow it there. With no rows the list
    // is empty and an invalid bookmark is not used.
    static QStringList column(TDataSetQm *ds, const char *field)
    {
        QStringList out;
        const db::Bookmark bm = ds->GetBookmark();
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QString::fromUtf8(field)).asString();
        if (ds->BookmarkValid(bm))
            ds->GotoBookmark(bm);
        return out;
    }

    QObject form;
    TRODataSnapConnection connection;
    std::shared_ptr<FakeProvider> provider;
    TDataSetQm *header = nullptr, *lines = nullptr, *rag = nullptr;
    // One entry per call of the hook, in call order, each holding the datasets in the order they
    // were sent.
    std::vector<std::vector<TDataSetQm *>> applied;
    bool failApply = false;
};

} // namespace

// Opening the header alone is enough: the details open with it and stand on the data of its first
// row.
TEST_F(TreeFixture, OpenBuildsTheTreeAndFiresAfterScrollOnce)
{
    int scrolls = 0, opensEx = 0, fieldInits = 0;
    header->setQmAlias(QStringLiteral("BillHead"));
    // Lines and rag open in the same call but have no alias, so the address check proves that they
    // are passed over.
    DataSetFieldInitEvent = [&](TDataSetQm &ds) {
        ++fieldInits;
        EXPECT_EQ(opensEx, 0) << "field set-up runs before AfterOpenEx";
        EXPECT_EQ(&ds, header);
    };
    header->AfterScroll = [&](db::DataSet &) { ++scrolls; };
    header->AfterOpenEx = [&](TDataSetQm &) { ++opensEx; };
    header->Open();
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(opensEx, 1);
    EXPECT_EQ(fieldInits, 1) << "only datasets with an alias";
    // The handler holds references to locals of this test, so it must be gone before they are.
    DataSetFieldInitEvent = nullptr;
    EXPECT_EQ(header->CommandSQL(), header->CommandText) << "an aliased dataset keeps its base SELECT";
    // DataSetTree starts with the dataset itself and goes down through the levels, whereas
    // DataSetChild names direct children only. That is why rag appears in the first and not in the
    // second.
    ASSERT_EQ(header->DataSetTree.size(), 3u);
    EXPECT_EQ(header->DataSetTree[0], header);
    EXPECT_EQ(header->DataSetTree[1], lines);
    EXPECT_EQ(header->DataSetTree[2], rag);
    EXPECT_EQ(header->DataSetChild, QStringList{QStringLiteral("SqlDetail")});
    EXPECT_EQ(header->IdenGuid, g("1"));
    EXPECT_EQ(header->RootGuid, QStringLiteral(" not "));
    EXPECT_EQ(header->QmEditRecno, 1);
    EXPECT_EQ(column(lines, "Hpbh"), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // The row g("121") was fetched with the same bill but hangs on the second line, so the filter
    // hides it.
    EXPECT_EQ(column(rag, "IdenGuid"), (QStringList{g("111"), g("112")}));

    // An empty result fires no after-scroll at all.
    provider->tables[QStringLiteral("TEmpty")] = DataPacket{{def("IdenGuid", FieldType::Guid, 38)}, {}};
    TDataSetQm empty(nullptr, QStringLiteral("SqlEmpty"));
    empty.setProvider(provider);
    empty.ProviderName = QStringLiteral("DSPDBSrv");
    empty.SetCommandText(QStringLiteral("select * from TEmpty"));
    int emptyScrolls = 0;
    empty.AfterScroll = [&](db::DataSet &) { ++emptyScrolls; };
    empty.Open();
    EXPECT_EQ(emptyScrolls, 0);
    EXPECT_EQ(empty.IdenGuid, QString());
}

TEST_F(TreeFixture, DetailsFollowTheirMaster)
{
    header->Open();
    // Taken before the move, so commands[fetches] is the first new request. The move must cause at
    // least two, as lines and rag both depend on the header's key, and the one for TLine has to
    // come first because rag is filtered by the current line.
    const int fetches = int(provider->commands.size());
    header->Next();
    // Parameterised details are fetched again for the new header.
    ASSERT_GT(int(provider->commands.size()), fetches + 1);
    EXPECT_TRUE(provider->commands[fetches].contains(QLatin1String("TLine")));
    EXPECT_EQ(column(lines, "Hpbh"), QStringList{QStringLiteral("C")});
    EXPECT_EQ(column(rag, "IdenGuid"), QStringList{g("211")});
    EXPECT_EQ(lines->Filter(), QStringLiteral("BillGuid='%1'").arg(g("2")));
    // Back on the first bill, a step to its second line changes what rag shows: MxGuid is now
    // compared with g("12"), which leaves g("121") alone.
    header->First();
    lines->Next();
    EXPECT_EQ(column(rag, "IdenGuid"), QStringList{g("121")});
    EXPECT_EQ(rag->Filter(), QStringLiteral("MxGuid='%1'").arg(g("12")));
}

TEST_F(TreeFixture, DetailOfANullParentShowsNothing)
{
    header->Open();
    // A filter that matches nothing leaves lines without a current row, so there is no key to hand
    // down. Once requeried, rag compares MxGuid with null, and since its rows all have a value
    // there, none shows. Without that condition it could go on showing the rows of the line that
    // was current before.
    lines->FilterEnable(QStringLiteral("Hpbh='none'"));
    rag->QmRequeryDataSet();
    EXPECT_EQ(rag->Filter(), QStringLiteral("MxGuid= null "));
    EXPECT_EQ(rag->RecordCount(), 0);
}

TEST_F(TreeFixture, NewRowsTakeTheirKeysAndDefaults)
{
    header->Open();
    int changes = 0;
    lines->FieldByName(QStringLiteral("Hpbh")).OnChange = [&](db::Field &) { ++changes; };
    lines->Append();
    // Append fills in the link to the parent from the header's current row, so the caller need not
    // set it.
    EXPECT_EQ(lines->FieldByName(QStringLiteral("BillGuid")).asString(), g("1"));
    const QString guid = lines->FieldByName(QStringLiteral("IdenGuid")).asString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$")).match(guid).hasMatch()) << guid.toStdString();
    // New rows count up from 2146483648, far above the 1 to 3 of the fetched rows, so the numbers
    // do not clash and a sort that falls back on IdenCol puts new rows last. The next new row gets
    // 2146483649.
    EXPECT_EQ(lines->FieldByName(QStringLiteral("IdenCol")).asInteger(), 2146483648);
    EXPECT_EQ(lines->FieldByName(QStringLiteral("Hpbh")).value(), Variant(QString()));
    EXPECT_EQ(changes, 0) << "defaults are written without the field's events";
    lines->FieldByName(QStringLiteral("Hpbh")).setAsString(QStringLiteral("N"));
    lines->Post();
    lines->Append();
    EXPECT_EQ(lines->FieldByName(QStringLiteral("IdenCol")).asInteger(), 2146483649);
    lines->Cancel();

    // After the cancel, lines is back on the row just posted. A rag row needs two links, so it
    // takes the bill's key in BillGuid and the new line's own GUID in MxGuid.
    rag->Append();
    EXPECT_EQ(rag->FieldByName(QStringLiteral("BillGuid")).asString(), g("1"));
    EXPECT_EQ(rag->FieldByName(QStringLiteral("MxGuid")).asString(), guid);
    rag->Cancel();
}

TEST(QmDataSet, NullDefaultsOfNewRowsByType)
{
    TDataSetQm ds;
    ds.FieldDefs = {def("S", FieldType::String, 10), def("W", FieldType::WideString, 10), def("I", FieldType::Integer),
                    def("F", FieldType::Float), def("C", FieldType::Currency), def("N", FieldType::BCD, 2, 2),
                    def("B", FieldType::Boolean), def("DT", FieldType::DateTime), def("D", FieldType::Date),
                    def("M", FieldType::Memo), def("IdenGuid", FieldType::Guid, 38), def("OtherGuid", FieldType::Guid, 38)};
    ds.CreateDataSet();
    ds.Append();
    // Text starts empty, numbers at zero and Boolean at false, while Date, Memo and an ordinary
    // Guid stay null. DateTime starts at 2.0, which is 1900-01-01 when days are counted from
    // 1899-12-30. IdenGuid is left out of the table because it gets a fresh GUID, checked by its
    // length at the end.
    const struct {
        const char *field;
        Variant value;
    } cases[] = {{"S", QString()}, {"W", QString()}, {"I", 0},     {"F", 0},        {"C", 0},          {"N", 0},
                 {"B", false},     {"DT", db::DateTime{2.0}},      {"D", Variant()}, {"M", Variant()}, {"OtherGuid", Variant()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        const Variant v = ds.FieldByName(QString::fromUtf8(c.field)).value();
        // The null flag is compared separately, so a null cannot pass for zero or empty text,
        // whatever compare makes of it.
        EXPECT_EQ(v.isNull(), c.value.isNull());
        if (!c.value.isNull()) {
            EXPECT_EQ(Variant::compare(v, c.value), 0);
        }
    }
    EXPECT_EQ(ds.FieldByName(QStringLiteral("IdenGuid")).asString().size(), 38);
}

// The row is null everywhere but in K, so each table entry checks three separate replacements of
// null: reading through GetFieldValue, writing null through SetFieldValue, and a Lookup that finds
// no row. They do not always agree. C reads and writes as zero, yet a failed lookup gives null.
// BillGuid reads as empty text but is written as null, while ItemGuid, also a string, is written
// as empty text.
TEST(QmDataSet, NullReadsWritesAndLookupsFollowTheirTables)
{
    TDataSetQm ds;
    ds.FieldDefs = {def("K", FieldType::String, 10),       def("S", FieldType::String, 10),  def("W", FieldType::WideString, 10),
                    def("BillGuid", FieldType::String, 38), def("ItemGuid", FieldType::String, 20),
                    def("SI", FieldType::Smallint),         def("I", FieldType::Integer),     def("L", FieldType::Largeint),
                    def("F", FieldType::Float),             def("C", FieldType::Currency),    def("N", FieldType::BCD, 2, 2),
                    def("B", FieldType::Boolean),           def("D", FieldType::Date),        def("T", FieldType::Time),
                    def("DT", FieldType::DateTime),         def("G", FieldType::Guid, 38),    def("M", FieldType::Memo)};
    std::vector<Variant> row(size_t(ds.FieldDefs.size()));
    row[0] = QStringLiteral("key");
    ds.SetData(DataPacket{ds.FieldDefs, {row}});

    const Variant Null;
    // The empty date 2.0 has no fraction of a day, so a time field, which keeps just the time
    // part, holds 0.0 after the write.
    const Variant empty = QString(), zero = 0, no = false, emptyDate = db::DateTime{2.0};
    // field, read as, written as, looked up as
    const struct {
        const char *field;
        Variant read, written, lookup;
    } cases[] = {
        {"S", empty, empty, empty},          {"W", empty, empty, empty},
        {"BillGuid", empty, Null, empty},    {"ItemGuid", empty, empty, empty},
        {"SI", zero, zero, zero},            {"I", zero, zero, zero},
        {"L", zero, zero, zero},             {"F", zero, zero, zero},
        {"C", zero, zero, Null},             {"N", zero, zero, zero},
        {"B", no, no, no},                   {"D", Null, emptyDate, Null},
        {"T", Null, db::DateTime{0.0}, Null},  // a time field keeps the time of 1900-01-01
        {"DT", Null, emptyDate, Null},
        {"G", Null, Null, Null},             {"M", Null, Null, Null},
    };
    auto same = [](const Variant &a, const Variant &b) { return a.isNull() == b.isNull() && Variant::compare(a, b) == 0; };
    for (const auto &c : cases) {
        const QString f = QString::fromUtf8(c.field);
        SCOPED_TRACE(c.field);
        EXPECT_TRUE(same(ds.GetFieldValue(f), c.read)) << ds.GetFieldValue(f).toString().toStdString();
        // Looking for "KEY" finds the row whose K is "key", so the lookup ignores case.
        EXPECT_TRUE(same(ds.Lookup(QStringLiteral("K"), Variant(QStringLiteral("KEY")), f), Variant(ds.GetFieldValue(f))))
            << "a found row reads through GetFieldValue";
        EXPECT_TRUE(same(ds.Lookup(QStringLiteral("K"), Variant(QStringLiteral("none")), f), c.lookup));
        // Edit opens the row for the write and Cancel drops it again, so the next case starts from
        // the same nulls.
        ds.Edit();
        ds.SetFieldValue(f, Null);
        EXPECT_TRUE(same(ds.FieldByName(f).value(), c.written)) << ds.FieldByName(f).value().toString().toStdString();
        ds.Cancel();
    }
    // An unknown name throws instead of reading as null, so a misspelt field cannot be taken for
    // an empty one.
    EXPECT_THROW(ds.GetFieldValue(QStringLiteral("Nope")), db::DataSetError);
    EXPECT_EQ(ds.GetFieldValues(QStringLiteral("K;S")).at(1), Null) << "lists read raw values";
}

TEST_F(TreeFixture, SortBuildsOneCustomIndex)
{
    header->Open();
    // IdenCol is added as the last key, so rows with equal Hpbh keep a fixed order. DESC holds for
    // the field it follows and no other: descFields names Hpbh but not IdenCol.
    lines->setSort(QStringLiteral("Hpbh DESC"));
    EXPECT_EQ(lines->Sort(), QStringLiteral("Hpbh DESC,IdenCol"));
    EXPECT_EQ(lines->IndexName(), QStringLiteral("IndexCustom"));
    ASSERT_EQ(lines->IndexDefs().size(), 1u);
    EXPECT_EQ(lines->IndexDefs()[0].fields, QStringLiteral("Hpbh;IdenCol"));
    EXPECT_EQ(lines->IndexDefs()[0].descFields, QStringLiteral("Hpbh"));
    EXPECT_EQ(column(lines, "Hpbh"), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    header->setSort(QStringLiteral("BillNo DESC"));
    EXPECT_EQ(column(header, "BillNo"), (QStringList{QStringLiteral("B2"), QStringLiteral("B1")}));
    // Clearing the sort also lets go of the index, so IndexName is empty again.
    header->setSort(QString());
    EXPECT_EQ(header->IndexName(), QString());
    // A sort set before opening is built when the rows arrive.
    header->Close();
    header->setSort(QStringLiteral("BillNo DESC"));
    header->Open();
    EXPECT_EQ(header->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("B2"));
}

TEST_F(TreeFixture, AggregatesFiltersRoundingAndCommandSQL)
{
    header->Open();
    // The sum covers the two lines of the current bill, 1.0 + 2.0 = 3.0, and AggText shows it in
    // the display format set on SL. A name that was never added, or was deleted, reads as 0 and
    // does not throw.
    lines->AggregatesAdd(QStringLiteral("SL"), QStringLiteral("Sum(SL)"));
    lines->FieldByName(QStringLiteral("SL")).setDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_DOUBLE_EQ(lines->AggValue(QStringLiteral("SL")), 3.0);
    EXPECT_EQ(lines->AggText(QStringLiteral("SL")), QStringLiteral("3.00"));
    EXPECT_EQ(lines->AggValue(QStringLiteral("None")), 0);
    lines->AggregatesDel(QStringLiteral("SL"));
    EXPECT_EQ(lines->AggValue(QStringLiteral("SL")), 0);

    // SL has scale 2, so 2.345 becomes 2.35 and -2.345 becomes -2.35: halves go away from zero.
    // IdenCol holds whole numbers, so 2.5 becomes 3 and not the even 2.
    EXPECT_DOUBLE_EQ(lines->RoundField(QStringLiteral("SL"), 2.345), 2.35);
    EXPECT_DOUBLE_EQ(lines->RoundField(QStringLiteral("SL"), -2.345), -2.35);
    EXPECT_DOUBLE_EQ(header->RoundField(QStringLiteral("IdenCol"), 2.5), 3.0);

    header->FilterEnable(QStringLiteral("BillNo='b2'"));
    EXPECT_EQ(header->RecordCount(), 1) << "filters ignore case";
    // An empty text switches filtering off altogether, so both rows are back.
    header->FilterEnable(QString());
    EXPECT_FALSE(header->Filtered());
    EXPECT_EQ(header->Filter(), QString());
    EXPECT_EQ(header->RecordCount(), 2);
    EXPECT_TRUE(header->Locate(QStringLiteral("BillNo"), Variant(QStringLiteral("b2"))));

    // DefaultWhere takes the where line alone; the select before it, the order by after it and the
    // line breaks are left out.
    header->setCommandSQL(QStringLiteral("select * from THead\r\nwhere BillNo like 'B%'\r\norder by BillNo"));
    EXPECT_EQ(header->DefaultWhere, QStringLiteral("where BillNo like 'B%'"));
}

TEST_F(TreeFixture, RowRequestReadsTheRowByItsGuid)
{
    header->Open();
    header->QmAutoRefreshRecord = true;
    // Marks the first request after the move. With QmAutoRefreshRecord on, that request reads the
    // row just reached, ahead of any fetch for the details. Its WHERE is qualified with the table
    // name of the SELECT, and the provider answers it through its IdenGuid branch.
    const int before = int(provider->commands.size());
    header->Next();
    ASSERT_GT(provider->commands.size(), size_t(before));
    EXPECT_EQ(provider->commands[before], QStringLiteral("select * from THead\r\n WHERE THead.IdenGuid='%1'").arg(g("2")));
}

TEST_F(TreeFixture, ApplyUpdatesExSendsOnlyTheChangedDatasetsInTreeOrder)
{
    header->Open();
    EXPECT_FALSE(header->ModifiEx());
    header->ApplyUpdatesEx();
    EXPECT_TRUE(applied.empty()) << "no call without changes";

    // The edit is left without a Post. ApplyUpdatesEx has to post it before looking for changes,
    // or the value 9 would be missed.
    rag->Edit();
    rag->FieldByName(QStringLiteral("SL")).setAsFloat(9);
    header->ApplyUpdatesEx();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], std::vector<TDataSetQm *>{rag}) << "the pending edit was posted and sent alone";

    header->Edit();
    header->FieldByName(QStringLiteral("BillNo")).setAsString(QStringLiteral("X"));
    header->Post();
    // The header's change is posted, that of lines is not. ModifiEx can answer from the header
    // alone, but ApplyUpdatesEx goes through the whole tree, posts lines and sends both, header
    // first. Rag is left out because its change was merged by the apply before.
    lines->Edit();
    lines->FieldByName(QStringLiteral("SL")).setAsFloat(5);
    EXPECT_TRUE(header->ModifiEx());
    EXPECT_EQ(lines->State(), db::DataSetState::Edit) << "ModifiEx stops at the first dataset with changes";
    header->ApplyUpdatesEx();
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[1], (std::vector<TDataSetQm *>{header, lines}));
}

// The two flags decide what a refused apply leaves behind. Without them all changes stay pending;
// (true, false) drops those of the lines but keeps the new header row; (true, true) drops that
// too, which brings the header back to two rows. The error reaches the caller in all three cases.
TEST_F(TreeFixture, FailedApplyKeepsOrCancelsAsAsked)
{
    header->Open();
    failApply = true;
    header->Append();
    header->FieldByName(QStringLiteral("BillNo")).setAsString(QStringLiteral("NEW"));
    header->Post();
    lines->Append();
    lines->FieldByName(QStringLiteral("Hpbh")).setAsString(QStringLiteral("Z"));
    lines->Post();
    EXPECT_THROW(header->ApplyUpdatesEx(), db::DataSetError);
    EXPECT_EQ(header->ChangeCount(), 1);
    EXPECT_EQ(lines->ChangeCount(), 1);

    EXPECT_THROW(header->ApplyUpdatesEx(true, false), db::DataSetError);
    EXPECT_EQ(header->ChangeCount(), 1) << "the new header stays";
    EXPECT_EQ(header->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    EXPECT_EQ(lines->ChangeCount(), 0);

    EXPECT_THROW(header->ApplyUpdatesEx(true, true), db::DataSetError);
    EXPECT_EQ(header->ChangeCount(), 0);
    EXPECT_EQ(header->RecordCount(), 2);

    failApply = false;
    header->Edit();
    header->FieldByName(QStringLiteral("BillNo")).setAsString(QStringLiteral("Y"));
    header->ApplyUpdatesEx();
    EXPECT_EQ(header->ChangeCount(), 0) << "a second apply after the cause is gone succeeds";
}

TEST_F(TreeFixture, DeleteCascadesThroughTheTree)
{
    header->Open();
    // One call removes the bill together with its two lines and three rag rows. Each dataset
    // records its own deletes, 2 in lines and 3 in rag, so they remain pending changes there.
    header->Delete();
    EXPECT_EQ(header->RecordCount(), 1);
    lines->FilterDisable();
    rag->FilterDisable();
    // Only the rows of the first bill went; the other bill's rows were never fetched here.
    EXPECT_EQ(lines->ChangeCount(), 2);
    EXPECT_EQ(rag->ChangeCount(), 3);
}

TEST_F(TreeFixture, FailedCascadeKeepsTheOtherUnsavedEdits)
{
    header->Open();
    // This edit is posted before the delete and has to outlive the failed cascade. Undoing by
    // emptying the whole change log would lose it, so only what the cascade itself did may be
    // taken back.
    lines->Last();
    lines->Edit();
    lines->FieldByName(QStringLiteral("Hpbh")).setAsString(QStringLiteral("edited"));
    lines->Post();
    rag->First();
    // Of two rows shown, the first can still be deleted; then RecordCount is 1 and the next delete
    // is refused. A cascade can thus fail with part of its work already done.
    rag->BeforeDelete = [](db::DataSet &ds) {
        if (ds.RecNo() == 2 || ds.RecordCount() == 1)
            throw db::DataSetError(QStringLiteral("refused"));
    };
    EXPECT_THROW(header->Delete(), db::DataSetError);
    EXPECT_EQ(header->RecordCount(), 2);
    EXPECT_EQ(header->ChangeCount(), 0);
    // The filters come off before counting, so the rows under both lines are included and not just
    // those of the current line.
    lines->FilterDisable();
    rag->FilterDisable();
    EXPECT_EQ(lines->RecordCount(), 2);
    EXPECT_EQ(rag->RecordCount(), 3) << "the rag row deleted before the failure is back";
    EXPECT_EQ(lines->ChangeCount(), 1) << "the earlier edit is still waiting to be applied";
    EXPECT_TRUE(column(lines, "Hpbh").contains(QStringLiteral("edited")));
}

TEST_F(TreeFixture, AutoApplyOnDeleteAndScroll)
{
    header->QmAutoApplyUpdates = true;
    header->Open();
    header->Edit();
    header->FieldByName(QStringLiteral("BillNo")).setAsString(QStringLiteral("X"));
    header->Post();
    header->Next();
    ASSERT_EQ(applied.size(), 1u) << "leaving the row applies the tree";
    EXPECT_EQ(header->ChangeCount(), 0);

    header->Append();
    header->First();
    EXPECT_EQ(applied.size(), 1u) << "no apply while a row is being inserted";
    header->Cancel();

    header->First();
    // With automatic apply on, Delete sends its change at once. When that is refused, the row must
    // return with its saved value X and no pending change, and the state held during a delete must
    // be reset: inDeleteing off, controls enabled, QmAutoRefreshChild on. Otherwise one refused
    // delete would leave the dataset stuck. The second Delete, which succeeds, confirms that
    // nothing of the failed one lingers.
    failApply = true;
    EXPECT_THROW(header->Delete(), db::DataSetError);
    EXPECT_FALSE(header->inDeleteing);
    EXPECT_FALSE(header->ControlsDisabled());
    EXPECT_EQ(header->RecordCount(), 2) << "the row whose delete failed is back";
    EXPECT_EQ(header->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("X"));
    EXPECT_EQ(header->ChangeCount(), 0);
    EXPECT_TRUE(header->QmAutoRefreshChild);
    failApply = false;
    header->Delete();
    EXPECT_EQ(header->RecordCount(), 1);
    EXPECT_EQ(header->ChangeCount(), 0);
}

TEST(QmDataSetSupport, ParamMarkersAndFormat)
{
    // A colon marks a parameter only in plain SQL. Inside quotes, inside brackets and after -- up
    // to the line end it is skipped, and the double colon of a cast is no marker either, which is
    // why x, b, c and int are missing from the list.
    EXPECT_EQ(qmdata::ParamMarkers(QStringLiteral("select ':x', [a:b] from T where a=:P1 and b = :P2 -- :c\n and c=:P3::int")),
              (QStringList{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")}));
    // The double nearest to 1.005 lies just below it, so two decimals give 1.00 and not 1.01. A
    // doubled percent sign comes out as one.
    EXPECT_EQ(qmdata::Format(QStringLiteral("select * from %s where n=%d and x=%.2f and y like '10%%'"),
                             {QStringLiteral("T"), 5, 1.005}),
              QStringLiteral("select * from T where n=5 and x=1.00 and y like '10%'"));
    // Too few arguments, or text where %d wants a number, throw instead of producing a broken
    // statement.
    EXPECT_THROW(qmdata::Format(QStringLiteral("%s %s"), {QStringLiteral("a")}), db::DataSetError);
    EXPECT_THROW(qmdata::Format(QStringLiteral("%d"), {QStringLiteral("a")}), db::DataSetError);
}

TEST(QmDataSet, ParentRegistrationAndCloneStructure)
{
    QObject form;
    auto *a = new TDataSetQm(&form, QStringLiteral("A"));
    auto *b = new TDataSetQm(&form, QStringLiteral("B"));
    auto *c = new TDataSetQm(&form, QStringLiteral("C"));
    b->setQmParentDataSet(a);
    c->setQmParentDataSet(a);
    // A second parent must take c out of the first one's child list, or it would be listed under
    // both. GetMasterData climbs the chain c, b, a to its top and does not stop at the direct
    // parent.
    c->setQmParentDataSet(b);
    EXPECT_EQ(a->DataSetChild, QStringList{QStringLiteral("B")});
    EXPECT_EQ(b->DataSetChild, QStringList{QStringLiteral("C")});
    EXPECT_EQ(c->GetMasterData(), a);

}

TEST(QmDataSet, CloneStructureAndStampUserTime)
{
    TDataSetQm source;
    source.FieldDefs = {def("IdenGuid", FieldType::Guid, 38), def("N", FieldType::BCD, 2, 2)};
    source.CreateDataSet();
    TDataSetQm copy;
    // The copy is open as soon as this returns, with no rows needed and no CreateDataSet call of
    // its own.
    CloneStructure(&source, &copy);
    EXPECT_TRUE(copy.Active());
    ASSERT_EQ(copy.FieldCount(), 2);
    EXPECT_EQ(copy.fieldAt(1).def(), source.fieldAt(1).def());

    copy.FieldDefs << def("UserInsert", FieldType::String, 20) << def("TimeInsert", FieldType::DateTime)
                   << def("UserUpdate", FieldType::String, 20) << def("TimeUpdate", FieldType::DateTime);
    // The added definitions become fields when the dataset is closed and created anew.
    copy.Close();
    copy.CreateDataSet();
    // The stamps name the logged-in user.
    const QString savedUser = std::exchange(MyLocale.LoginUserID, QStringLiteral("SYSTEM"));
    copy.Append();
    // On a row being inserted, the stamp fills UserInsert and both times but leaves UserUpdate
    // empty.
    StampUserTime(&copy, 46000.5);
    EXPECT_EQ(copy.FieldByName(QStringLiteral("UserInsert")).asString(), QStringLiteral("SYSTEM"));
    EXPECT_EQ(copy.FieldByName(QStringLiteral("TimeInsert")).asDateTime(), 46000.5);
    EXPECT_EQ(copy.FieldByName(QStringLiteral("TimeUpdate")).asDateTime(), 46000.5);
    EXPECT_EQ(copy.FieldByName(QStringLiteral("UserUpdate")).asString(), QString());
    copy.Post();
    copy.MergeChangeLog();
    // After the merge the row no longer counts as new. The stamp now puts the dataset into Edit by
    // itself and writes UserUpdate and TimeUpdate; TimeInsert keeps its first value, 46000.5.
    StampUserTime(&copy, 46001.0);
    EXPECT_EQ(copy.State(), db::DataSetState::Edit);
    EXPECT_EQ(copy.FieldByName(QStringLiteral("UserUpdate")).asString(), QStringLiteral("SYSTEM"));
    EXPECT_EQ(copy.FieldByName(QStringLiteral("TimeInsert")).asDateTime(), 46000.5);
    EXPECT_EQ(copy.FieldByName(QStringLiteral("TimeUpdate")).asDateTime(), 46001.0);
    MyLocale.LoginUserID = savedUser;
}

TEST(QmApplyUpdates, OneDatasetsEntryOfTheDeltaArray)
{
    TDataSetQm ds(nullptr, QStringLiteral("SqlDetail"));
    ds.ProviderName = QStringLiteral("DSPDBSrv");
    ds.setQmAlias(QStringLiteral("BillXSMx"));
    ds.CommandText = QStringLiteral("select * from BillXSMx where BillGuid=:IdenGuid");
    ds.FieldDefs = {def("IdenGuid", FieldType::Guid, 38), def("SL", FieldType::Float)};
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName(QStringLiteral("SL")).setAsFloat(2);
    ds.Post();

    // KeyField starts with idenguid in lower case, and each name ends with a comma. Extra keys
    // follow as they were written, so BillGuid gives "idenguid,BillGuid,". UpdateField has no such
    // fixed start and stays empty until inUpdateField is set.
    remote::DeltaToApply d = QmDeltaToApply(ds);
    EXPECT_EQ(d.ProviderName, QStringLiteral("DSPDBSrv"));
    EXPECT_EQ(d.DataName, QStringLiteral("SqlDetail"));
    EXPECT_EQ(d.DataAlias, QStringLiteral("BillXSMx"));
    EXPECT_EQ(d.CommandText, ds.CommandText);
    EXPECT_EQ(d.KeyField, QStringLiteral("idenguid,"));
    EXPECT_EQ(d.UpdateField, QString());
    EXPECT_EQ(d.JoinField, QString());
    EXPECT_EQ(db::decodeDelta(d.DataDelta).records.size(), 1u);

    ds.inKeyFields = QStringLiteral("BillGuid");
    ds.inUpdateField = QStringLiteral("SL");
    d = QmDeltaToApply(ds);
    EXPECT_EQ(d.KeyField, QStringLiteral("idenguid,BillGuid,"));
    EXPECT_EQ(d.UpdateField, QStringLiteral("SL,"));

    // Without a server nothing is sent and nothing is merged.
    EXPECT_THROW(QmApplyUpdates({&ds}), db::DataSetError);
    EXPECT_EQ(ds.ChangeCount(), 1);
    // An empty list returns quietly even without a server, so a caller need not check for it
    // first.
    EXPECT_NO_THROW(QmApplyUpdates({}));
}
