#include <gtest/gtest.h>

#include <cmath>

#include "DbFixture.h"
#include "platform/db/DataSource.h"

using namespace db;
using dbtest::column;

namespace {

class ChangeLog : public ::testing::Test {
protected:
    void SetUp() override { ds.SetData(dbtest::goodsPacket()); }

    Field &f(const char *name) { return ds.FieldByName(QString::fromUtf8(name)); }
    void go(const char *hpbh) { ASSERT_TRUE(ds.Locate(QStringLiteral("Hpbh"), Variant(hpbh))) << hpbh; }
    void setJe(const char *hpbh, double je)
    {
        go(hpbh);
        ds.Edit();
        f("J_JE").setAsCurrency(je);
        ds.Post();
    }
    void append(const char *hpbh, double je, bool stopUse = false)
    {
        ds.Append();
        f("Hpbh").setAsString(QString::fromUtf8(hpbh));
        f("J_JE").setAsCurrency(je);
        f("StopUse").setAsBoolean(stopUse);
        ds.Post();
    }

    ClientDataSet ds;
};

QString code(const std::vector<Variant> &values)
{
    return values.empty() ? QString() : values[0].toString();
}

// The change log written straight from the rows is, byte for byte, the
// delta made first and encoded: with every field, every other one, and a
// mark list shorter than the fields.
void expectEncodedAsDelta(const ClientDataSet &ds, const char *when)
{
    const size_t width = size_t(ds.FieldCount());
    std::vector<bool> everyOther(width), firstFew(std::min<size_t>(width, 3), true);
    for (size_t f = 0; f < width; f += 2)
        everyOther[f] = true;
    for (const std::vector<bool> &keep : {std::vector<bool>(), everyOther, firstFew}) {
        const QByteArray direct = ds.EncodeDelta(keep);
        EXPECT_EQ(direct, encodeDelta(ds.Delta(keep))) << when << ", " << keep.size() << " marks";
        EXPECT_EQ(decodeDelta(direct).records.size(), size_t(ds.ChangeCount())) << when;
        EXPECT_EQ(encodeDelta(decodeDelta(direct)), direct) << when << ", read back";
    }
}

}  // namespace

TEST_F(ChangeLog, DeltaHoldsEveryChangedRowOnceAgainstItsOriginal)
{
    setJe("H001", 1);
    setJe("H001", 2);  // a second edit keeps the first original
    go("H002");
    ds.Delete();
    append("N1", 9);
    append("N2", 8);
    ds.Delete();  // inserted then deleted: leaves nothing
    setJe("h003", 5);
    ds.Delete();  // edited then deleted: deleted against the server's values
    setJe("H004", 31);
    ds.setFilter(QStringLiteral("Hpbh = 'zzz'"));
    ds.setFiltered(true);  // hidden rows still go to the server

    EXPECT_EQ(ds.ChangeCount(), 5);
    const DataDelta d = ds.Delta();
    EXPECT_EQ(d.fields, dbtest::goodsPacket().fields);
    ASSERT_EQ(d.records.size(), 5u);
    const DeltaRecord &h001 = d.records[0];
    EXPECT_EQ(h001.status, UpdateStatus::Modified);
    EXPECT_EQ(h001.oldValues[3], Variant::fromCurrency(100));
    EXPECT_EQ(h001.newValues[3], Variant::fromCurrency(2));
    std::vector<bool> onlyJe(8, false);
    onlyJe[3] = true;
    EXPECT_EQ(h001.changed, onlyJe);
    EXPECT_EQ(d.records[1].status, UpdateStatus::Deleted);
    EXPECT_EQ(code(d.records[1].oldValues), QStringLiteral("H002"));
    EXPECT_TRUE(d.records[1].newValues.empty());
    EXPECT_EQ(d.records[2].status, UpdateStatus::Inserted);
    EXPECT_EQ(code(d.records[2].newValues), QStringLiteral("N1"));
    EXPECT_TRUE(d.records[2].oldValues.empty());
    EXPECT_EQ(d.records[3].status, UpdateStatus::Deleted);
    EXPECT_EQ(d.records[3].oldValues[3], Variant::fromCurrency(0)) << "the original, not the edit";
    EXPECT_EQ(d.records[4].status, UpdateStatus::Modified);
    EXPECT_EQ(code(d.records[4].oldValues), QStringLiteral("H004"));
    // The delta survives its own codec.
    EXPECT_EQ(decodeDelta(encodeDelta(d)).records.size(), 5u);
    expectEncodedAsDelta(ds, "edits, deletes and new rows");
}

// A change log of an import's size is written in runs side by side: the
// runs joined are the delta of every row in its order, edits and deletes of
// the rows read among the new ones.
TEST_F(ChangeLog, ALargeChangeLogIsWrittenAsItsDelta)
{
    setJe("H001", 1);
    for (int i = 0; i < 70000; ++i) {
        append(QStringLiteral("N%1").arg(i).toUtf8().constData(), i % 97, i % 2);
        if (i == 30000)
            setJe("H004", 31);
        if (i == 50000) {
            go("H002");
            ds.Delete();
        }
    }
    EXPECT_EQ(ds.ChangeCount(), 70003);
    expectEncodedAsDelta(ds, "an import's rows");

    // Read in runs too, a damaged one fails as it does read in turn.
    const QByteArray delta = ds.EncodeDelta();
    const struct {
        QByteArray bytes;
        const char *error;
    } damaged[] = {{delta + '\0', "delta has trailing bytes"}, {delta.left(delta.size() - 3), "data packet is truncated"}};
    for (const auto &d : damaged) {
        try {
            decodeDelta(d.bytes);
            ADD_FAILURE() << "no error: " << d.error;
        } catch (const PacketError &e) {
            EXPECT_STREQ(e.what(), d.error);
        }
    }
}

TEST_F(ChangeLog, StatusOldValuesMergeAndCancel)
{
    setJe("H001", 1);
    EXPECT_EQ(ds.UpdateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(f("J_JE").oldValue(), Variant::fromCurrency(100));
    EXPECT_EQ(f("J_JE").value(), Variant::fromCurrency(1));
    append("N1", 9);
    EXPECT_EQ(ds.UpdateStatus(), UpdateStatus::Inserted);
    EXPECT_TRUE(f("J_JE").oldValue().isNull());
    go("H002");
    EXPECT_EQ(ds.UpdateStatus(), UpdateStatus::Unmodified);
    EXPECT_EQ(f("J_JE").oldValue(), f("J_JE").value());
    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), 6);

    ds.CancelUpdates();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(column(ds), QString::fromUtf8("H001,H002,h003,H004,H010,X100").split(QLatin1Char(',')));
    go("H001");
    EXPECT_EQ(f("J_JE").asCurrency(), 100);

    setJe("H001", 1);
    append("N1", 9);
    go("H002");
    ds.Delete();
    ds.MergeChangeLog();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_TRUE(ds.Delta().records.empty());
    go("H001");
    EXPECT_EQ(ds.UpdateStatus(), UpdateStatus::Unmodified);
    EXPECT_EQ(f("J_JE").oldValue(), Variant::fromCurrency(1)) << "merged values are the new originals";
    ds.CancelUpdates();
    EXPECT_EQ(column(ds), QString::fromUtf8("H001,h003,H004,H010,X100,N1").split(QLatin1Char(',')));
}

TEST_F(ChangeLog, RevertRecordUndoesOneRow)
{
    setJe("H001", 1);
    setJe("H004", 2);
    go("H001");
    EXPECT_TRUE(ds.RevertRecord());
    EXPECT_EQ(f("J_JE").asCurrency(), 100);
    EXPECT_EQ(ds.UpdateStatus(), UpdateStatus::Unmodified);
    EXPECT_FALSE(ds.RevertRecord());
    EXPECT_EQ(ds.ChangeCount(), 1);
    append("N1", 3);
    EXPECT_TRUE(ds.RevertRecord());
    EXPECT_EQ(ds.RecordCount(), 6);
    EXPECT_EQ(ds.ChangeCount(), 1);
}

TEST_F(ChangeLog, SavePointRestoresHeaderAndLinesAsAtOpening)
{
    ClientDataSet header;
    DataPacket hp;
    hp.fields = {dbtest::fieldDef("BillNo", FieldType::String, 20), dbtest::fieldDef("J_Gat", FieldType::Currency)};
    hp.rows = {{Variant("NEW"), Variant::fromCurrency(0)}};
    header.SetData(hp);
    header.Edit();
    header.FieldByName(QStringLiteral("J_Gat")).setAsCurrency(10);
    header.Post();
    setJe("H001", 1);

    // The window opens: both are marked.
    const int headerPoint = header.SavePoint();
    const int linesPoint = ds.SavePoint();
    header.Edit();
    header.FieldByName(QStringLiteral("J_Gat")).setAsCurrency(99);
    header.Post();
    setJe("H001", 7);
    setJe("H002", 8);
    append("Pay8", 50);
    go("H004");
    ds.Delete();
    header.Edit();
    header.FieldByName(QStringLiteral("BillNo")).setAsString(QStringLiteral("X"));  // left pending

    // Cancelled: everything done in the window is undone, nothing before it.
    header.setSavePoint(headerPoint);
    ds.setSavePoint(linesPoint);
    EXPECT_EQ(header.State(), DataSetState::Browse);
    EXPECT_EQ(header.FieldByName(QStringLiteral("J_Gat")).asCurrency(), 10);
    EXPECT_EQ(header.FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    EXPECT_EQ(header.ChangeCount(), 1);
    EXPECT_EQ(column(ds, "J_JE"), QString::fromUtf8("1,50.5,0,30,70,").split(QLatin1Char(',')));
    EXPECT_EQ(ds.ChangeCount(), 1);
    ASSERT_EQ(ds.Delta().records.size(), 1u);
    EXPECT_EQ(ds.Delta().records[0].oldValues[3], Variant::fromCurrency(100));
    EXPECT_THROW(ds.setSavePoint(linesPoint + 1), DataSetError);
    ds.MergeChangeLog();
    setJe("H002", 3);
    EXPECT_THROW(ds.setSavePoint(linesPoint), DataSetError) << "a save point from before a merge";
    EXPECT_EQ(ds.ChangeCount(), 1);
}

TEST_F(ChangeLog, AggregatesFollowEditsDeletesAndFilters)
{
    Aggregate &sum = ds.AddAggregate(QStringLiteral("TotalJE"), QStringLiteral("SUM(J_JE)"));
    Aggregate &max = ds.AddAggregate(QStringLiteral("MaxSL"), QStringLiteral("Max(S_SL)"));
    Aggregate &min = ds.AddAggregate(QStringLiteral("MinSL"), QStringLiteral("Min(S_SL)"));
    EXPECT_TRUE(sum.value().isNull()) << "off until switched on";
    ds.setAggregatesActive(true);
    EXPECT_DOUBLE_EQ(sum.value().toDouble(), 250.5);
    EXPECT_EQ(max.value().toDouble(), 10);
    EXPECT_EQ(min.value().toDouble(), 0);

    setJe("H001", 1);
    EXPECT_DOUBLE_EQ(sum.value().toDouble(), 151.5);
    go("H001");
    ds.Edit();
    f("S_SL").setAsFloat(20);
    ds.Post();
    EXPECT_EQ(max.value().toDouble(), 20);
    ds.Delete();
    EXPECT_EQ(max.value().toDouble(), 7) << "losing the maximum looks again";
    EXPECT_DOUBLE_EQ(sum.value().toDouble(), 150.5);

    ds.setFilter(QStringLiteral("StopUse = false"));
    ds.setFiltered(true);
    EXPECT_DOUBLE_EQ(sum.value().toDouble(), 100);
    append("N1", 5);
    append("N2", 1000, true);  // filtered out
    EXPECT_DOUBLE_EQ(sum.value().toDouble(), 105);
    ds.setFilter(QStringLiteral("Hpbh = 'none'"));
    EXPECT_TRUE(sum.value().isNull());
    EXPECT_TRUE(max.value().isNull());
    ds.setFiltered(false);

    max.setActive(false);
    EXPECT_TRUE(max.value().isNull());
    EXPECT_DOUBLE_EQ(sum.value().toDouble(), 1155.5);
    ds.setAggregatesActive(false);
    EXPECT_TRUE(sum.value().isNull());
    ds.setAggregatesActive(true);
    EXPECT_DOUBLE_EQ(sum.value().toDouble(), 1155.5);
    max.setActive(true);
    EXPECT_EQ(max.value().toDouble(), 7);
    ds.CancelUpdates();
    EXPECT_DOUBLE_EQ(sum.value().toDouble(), 250.5);
    EXPECT_EQ(max.value().toDouble(), 10);

    ds.Close();
    ds.SetData(dbtest::goodsPacket());
    EXPECT_DOUBLE_EQ(sum.value().toDouble(), 250.5) << "kept over a reopen";

    EXPECT_THROW(ds.AddAggregate(QStringLiteral("Bad"), QStringLiteral("SUM(J_JE")), DataSetError);
    EXPECT_THROW(ds.AddAggregate(QStringLiteral("Bad"), QStringLiteral("SUM(Nope)")), DataSetError);
    ds.DeleteAggregate(QStringLiteral("totalje"));
    EXPECT_EQ(ds.FindAggregate(QStringLiteral("TotalJE")), nullptr);
}

TEST_F(ChangeLog, ExactSumsOfMoney)
{
    ClientDataSet m;
    DataPacket p;
    p.fields = {dbtest::fieldDef("J_JE", FieldType::Currency), dbtest::fieldDef("S_SL", FieldType::BCD, 0, 18, 2)};
    for (int i = 0; i < 10; ++i)
        p.rows.push_back({Variant::fromCurrency(0.1), Variant(0.1)});
    m.SetData(p);
    Aggregate &je = m.AddAggregate(QStringLiteral("je"), QStringLiteral("sum(J_JE)"));
    Aggregate &sl = m.AddAggregate(QStringLiteral("sl"), QStringLiteral("SUM( S_SL )"));
    m.setAggregatesActive(true);
    EXPECT_EQ(je.value().toDouble(), 1.0);
    EXPECT_EQ(sl.value().toDouble(), 1.0);
}

TEST(ClientDataSetClone, ClonesShareRowsAndLogButNotCursors)
{
    ClientDataSet lines;
    lines.SetData(dbtest::goodsPacket());
    ClientDataSet scl;
    scl.CloneCursor(lines, true);
    scl.setFilter(QStringLiteral("StopUse = false"));
    scl.setFiltered(true);
    scl.AddAggregate(QStringLiteral("je"), QStringLiteral("SUM(J_JE)"));
    scl.setAggregatesActive(true);
    EXPECT_EQ(scl.RecordCount(), 4);
    EXPECT_DOUBLE_EQ(scl.FindAggregate(QStringLiteral("je"))->value().toDouble(), 200);

    lines.Last();
    scl.First();
    EXPECT_EQ(lines.RecNo(), 6) << "each cursor keeps its position";
    lines.Append();
    lines.FieldByName(QStringLiteral("Hpbh")).setAsString(QStringLiteral("N1"));
    lines.FieldByName(QStringLiteral("StopUse")).setAsBoolean(false);
    lines.FieldByName(QStringLiteral("J_JE")).setAsCurrency(5);
    lines.Post();
    EXPECT_EQ(scl.RecordCount(), 5) << "the clone sees the post";
    EXPECT_DOUBLE_EQ(scl.FindAggregate(QStringLiteral("je"))->value().toDouble(), 205);
    EXPECT_EQ(scl.FieldByName(QStringLiteral("Hpbh")).asString(), QStringLiteral("H001"));

    ASSERT_TRUE(scl.Locate(QStringLiteral("Hpbh"), Variant("h003")));
    scl.Edit();
    scl.FieldByName(QStringLiteral("J_JE")).setAsCurrency(1);
    scl.Post();
    scl.Delete();
    EXPECT_EQ(lines.RecordCount(), 6);
    EXPECT_EQ(lines.ChangeCount(), scl.ChangeCount());
    EXPECT_EQ(lines.ChangeCount(), 2);
    EXPECT_FALSE(lines.Locate(QStringLiteral("Hpbh"), Variant("h003")));
    EXPECT_EQ(lines.Delta().records.size(), 2u);

    ClientDataSet copy;
    copy.CloneCursor(scl);  // takes over the clone's filter
    EXPECT_EQ(copy.RecordCount(), scl.RecordCount());
    lines.CancelUpdates();
    EXPECT_EQ(scl.RecordCount(), 4);
    EXPECT_EQ(copy.RecordCount(), 4);
    EXPECT_DOUBLE_EQ(scl.FindAggregate(QStringLiteral("je"))->value().toDouble(), 200);
    lines.Close();
    EXPECT_EQ(scl.RecordCount(), 4) << "the rows live while a cursor uses them";
}

// Texts lose their trailing blanks when posted, unless the dataset says not to.
TEST_F(ChangeLog, PostedTextsLoseTrailingBlanks)
{
    append("A01  ", 1);
    EXPECT_EQ(f("Hpbh").asString(), QStringLiteral("A01"));
    EXPECT_TRUE(ds.Locate(QStringLiteral("Hpbh"), Variant("A01")));
    EXPECT_EQ(code(ds.Delta().records.back().newValues), QStringLiteral("A01"));
    append(" B  C ", 1);
    EXPECT_EQ(f("Hpbh").asString(), QStringLiteral(" B  C"));
    ds.DisableStringTrim = true;
    append("D ", 1);
    EXPECT_EQ(f("Hpbh").asString(), QStringLiteral("D "));
}

// What the server gave an apply's records goes into them: each record's
// values at once, its cursors told once; a value a record holds already
// tells them nothing; the log is merged either way.
TEST_F(ChangeLog, AppliedValuesGoInOneRecordAtATime)
{
    setJe("H001", 1);
    append("N1", 9);
    DataSource source;
    source.setDataSet(&ds);
    int told = 0;
    QObject::connect(&source, &DataSource::dataChanged, [&told] { ++told; });
    QObject::connect(&source, &DataSource::recordChanged, [&told] { ++told; });
    const struct {
        std::vector<AppliedValue> applied;
        int told;
    } cases[] = {
        {{{0, 1, QStringLiteral("IdenCol"), Variant(qint64(7))}, {0, 1, QStringLiteral("Key_"), Variant("K7")},
          {0, 0, QStringLiteral("Key_"), Variant("A01")}},
         1},
        {{{0, 0, QStringLiteral("Key_"), Variant("A01001")}, {0, 1, QStringLiteral("Nothing"), Variant("x")}}, 0},
    };
    for (const auto &c : cases) {
        const int before = told;
        ds.MergeChangeLog(c.applied);
        EXPECT_EQ(told - before, c.told);
        EXPECT_EQ(ds.ChangeCount(), 0);
        setJe("H002", 2);
        append("N2", 3);
    }
    go("N1");
    EXPECT_EQ(f("IdenCol").value(), Variant(7));
    EXPECT_EQ(f("Key_").asString(), QStringLiteral("K7"));
    go("H001");
    EXPECT_EQ(f("Key_").asString(), QStringLiteral("A01"));
}

// An apply's values for a row that keeps its place tell only what shows that
// row: a row notice for each, naming the fields it changed, and the bound
// fields of the current row the one field that changed. A new key that sorts
// where the old one did (the server's number for a new row) moves nothing; one
// that sorts elsewhere moves it.
TEST_F(ChangeLog, AppliedValuesTellOnlyWhatShowsTheRow)
{
    ds.setIndexFieldNames(QStringLiteral("Hpbh"));
    setJe("H001", 1);
    const Bookmark h001 = ds.GetBookmark();
    append("N1", 9);
    const int n1 = ds.RecNo() - 1;
    DataSource source;
    source.setDataSet(&ds);
    int changed = 0, moved = 0;
    QList<int> rows;
    QStringList fields;
    QObject::connect(&source, &DataSource::dataChanged, [&changed] { ++changed; });
    QObject::connect(&source, &DataSource::rowInserted, [&moved] { ++moved; });
    QObject::connect(&source, &DataSource::rowRemoved, [&moved] { ++moved; });
    QList<QStringList> rowFields;
    QObject::connect(&source, &DataSource::rowChanged, [&](int pos, ChangedFields told) {
        rows << pos;
        QStringList names;
        for (int field : told.fields())
            names << ds.fieldAt(field).fieldName();
        rowFields << (told.known() ? names : QStringList{QStringLiteral("*")});
    });
    QObject::connect(&source, &DataSource::recordChanged, [&fields](Field *field) { fields << (field ? field->fieldName() : QStringLiteral("*")); });

    ds.MergeChangeLog({{0, 0, QStringLiteral("Key_"), Variant("K1")}, {0, 1, QStringLiteral("Hpbh"), Variant("N5")}});
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(rows, QList<int>({ds.PositionOf(h001), n1}));
    EXPECT_EQ(rowFields, (QList<QStringList>{{QStringLiteral("Key_")}, {QStringLiteral("Hpbh")}}))
        << "each row notice names the fields that changed";
    EXPECT_EQ(fields, QStringList({QStringLiteral("Hpbh")})) << "only the current row's bound fields hear";
    EXPECT_EQ(f("Hpbh").asString(), QStringLiteral("N5"));
    EXPECT_EQ(ds.RecNo(), n1 + 1);

    append("N2", 3);
    moved = 0;
    ds.MergeChangeLog({{0, 0, QStringLiteral("Hpbh"), Variant("A0")}});
    EXPECT_EQ(moved, 2) << "out where it stood, in at the top";
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(f("Hpbh").asString(), QStringLiteral("A0"));
    EXPECT_GE(changed, 1) << "the cursor moved with its row";
}

// Another cursor's post reaches a clone as a row notice; the clone's totals
// follow. A master whose current row gets a new key from an apply takes its
// lines along.
TEST_F(ChangeLog, ClonesAndDetailsFollowARowChangedInPlace)
{
    ClientDataSet scl;
    scl.CloneCursor(ds, true);
    scl.AddAggregate(QStringLiteral("je"), QStringLiteral("SUM(J_JE)"));
    scl.setAggregatesActive(true);
    DataSource source;
    source.setDataSet(&scl);
    int changed = 0;
    QList<int> rows;
    QObject::connect(&source, &DataSource::dataChanged, [&changed] { ++changed; });
    QObject::connect(&source, &DataSource::rowChanged, [&rows](int pos) { rows << pos; });
    setJe("H002", 60.5);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(rows, QList<int>({1}));
    EXPECT_DOUBLE_EQ(scl.FindAggregate(QStringLiteral("je"))->value().toDouble(), 260.5);

    ClientDataSet lines;
    DataPacket p;
    p.fields = {dbtest::fieldDef("Key_", FieldType::String, 30), dbtest::fieldDef("Hpbh", FieldType::String, 20)};
    p.rows = {{Variant("K9"), Variant("l1")}, {Variant("K9"), Variant("l2")}, {Variant("A01"), Variant("l3")}};
    lines.SetData(p);
    go("H001");
    lines.SetMasterLink(ds, QStringLiteral("Key_"), QStringLiteral("Key_"));
    EXPECT_EQ(lines.RecordCount(), 1);
    setJe("H001", 2);
    ds.MergeChangeLog({{0, 1, QStringLiteral("Key_"), Variant("K9")}});  // the second row logged
    EXPECT_EQ(lines.RecordCount(), 2);
    go("H002");
    EXPECT_EQ(lines.RecordCount(), 0);
}

// Thousands of rows posted one by one, of every field kind, held across many
// blocks of the store: each reads back as posted, through a clone too, and
// edits, deletes, a save point, emptying and posting again keep the log right.
TEST(PostedRows, ManyRowsOfEveryKindThroughEditsSavePointsAndEmptying)
{
    const DataPacket shape = dbtest::everyTypePacket();
    const int width = int(shape.fields.size());
    // Row n's values: every kind, some NULL, differing from row to row.
    const auto valuesOf = [&](int n) {
        std::vector<Variant> v;
        v.resize(size_t(width));
        v[0] = Variant(QStringLiteral("H%1").arg(n, 5, 10, QLatin1Char('0')));
        v[1] = n % 7 ? Variant(QStringLiteral("货品%1").arg(n)) : Variant();
        v[2] = Variant(n % 100 - 50);
        v[3] = Variant(n * 3);
        v[4] = Variant(qint64(n) << 33);
        v[5] = Variant(n % 2 == 0);
        v[6] = Variant(n / 8.0);
        v[7] = Variant::fromCurrency(n / 4.0);
        v[8] = Variant(double(n % 1000) / 100);
        v[9] = n % 3 ? Variant(n / 64.0) : Variant();
        v[10] = Variant(DateTime{double(40000 + n)});
        v[11] = Variant(DateTime{double(n % 24) / 24});
        v[12] = Variant(DateTime{40000.5 + n});
        v[13] = Variant(QStringLiteral("{%1-0000-0000-0000-000000000000}").arg(n, 8, 10, QLatin1Char('0')));
        v[14] = Variant(QStringLiteral("备注 %1").arg(n));
        v[16] = Variant(QByteArray::number(n));
        return v;
    };
    ClientDataSet ds;
    ds.SetData(DataPacket{shape.fields, {}});
    std::vector<std::vector<Variant>> expected;
    int savePoint = 0;
    const auto post = [&](int n) {
        ds.Append();
        const std::vector<Variant> v = valuesOf(n);
        for (int f = 0; f < width; ++f)
            if (!ds.fieldAt(f).readOnly())
                ds.fieldAt(f).setValue(v[size_t(f)]);
        ds.Post();
        expected.push_back(v);
    };
    const auto check = [&](ClientDataSet &c, const char *when) {
        ASSERT_EQ(c.RecordCount(), int(expected.size())) << when;
        const DataPacket data = c.Data();
        ASSERT_EQ(data.rows.size(), expected.size()) << when;
        for (size_t r = 0; r < expected.size(); ++r)
            for (int f = 0; f < width; ++f)
                ASSERT_EQ(data.rows[r][size_t(f)], expected[r][size_t(f)]) << when << ": row " << r << " field " << f;
    };
    ds.DisableControls();
    for (int n = 0; n < 3000; ++n) {
        if (n == 2000)
            savePoint = ds.SavePoint();
        post(n);
    }
    ds.EnableControls();
    ClientDataSet clone;
    clone.CloneCursor(ds);
    check(ds, "posted");
    check(clone, "seen through a clone");
    EXPECT_EQ(ds.ChangeCount(), 3000);

    // An edit of a row in an early block and one in a late block, and a delete.
    ds.setRecNo(6);
    ds.Edit();
    ds.FieldByName(QStringLiteral("W")).setValue(Variant(QStringLiteral("改过")));
    ds.Post();
    expected[5][1] = Variant(QStringLiteral("改过"));
    ds.setRecNo(2501);
    ds.Edit();
    ds.FieldByName(QStringLiteral("I32")).setValue(Variant(-1));
    ds.Post();
    expected[2500][3] = Variant(-1);
    ds.setRecNo(11);
    ds.Delete();
    expected.erase(expected.begin() + 10);
    check(ds, "edited");
    check(clone, "edited, seen through a clone");
    const DataDelta delta = ds.Delta();
    ASSERT_EQ(delta.records.size(), 2999u);
    EXPECT_EQ(delta.records[5].newValues[1], Variant(QStringLiteral("改过")));
    EXPECT_EQ(delta.records[2499].newValues[3], Variant(-1));
    for (const DeltaRecord &r : delta.records)
        EXPECT_EQ(r.status, UpdateStatus::Inserted);
    expectEncodedAsDelta(ds, "many posted rows");

    // Back to the save point: the later rows and the edit among them go.
    ds.setSavePoint(savePoint);
    expected = {};
    for (int n = 0; n < 2000; ++n)
        expected.push_back(valuesOf(n));
    check(ds, "after the save point");
    EXPECT_EQ(ds.ChangeCount(), 2000);

    // Emptied, then posted again: the new rows stand on their own.
    ds.EmptyDataSet();
    expected.clear();
    for (int n = 5000; n < 5100; ++n)
        post(n);
    check(ds, "posted after emptying");
    ds.MergeChangeLog();
    EXPECT_EQ(ds.ChangeCount(), 0);
    ds.setRecNo(1);
    ds.Edit();
    ds.FieldByName(QStringLiteral("S")).setValue(Variant("H-FIRST"));
    ds.Post();
    expected[0][0] = Variant("H-FIRST");
    check(ds, "edited after the merge");
    ASSERT_EQ(ds.Delta().records.size(), 1u);
    EXPECT_EQ(ds.Delta().records[0].oldValues[0], Variant("H05000"));
}

// Rows posted one after another that differ from the first in a few fields
// only, of every kind and with the values that look alike but are not (a
// zero's sign, a text's case, NULL and blank, NaN): each reads back as
// posted, field by field, in the change log, through a filter, a sorted
// index, totals and a clone, and through an edit, a revert and a save point.
TEST(PostedRows, RowsThatDifferInAFewFieldsReadBackAsPosted)
{
    const DataPacket shape = dbtest::everyTypePacket();
    const int width = int(shape.fields.size());
    std::vector<Variant> first = shape.rows.front();
    first[6] = Variant(0.0);
    first[17] = Variant();  // the read-only identity is left to the server
    const struct {
        int field;
        Variant value;
    } changes[] = {
        {0, Variant("H002")},
        {1, Variant("红色衬衫 ")},  // loses its trailing blank on the way in
        {1, Variant()},
        {2, Variant(-8)},
        {3, Variant(123457)},
        {4, Variant(qint64(1) << 41)},
        {5, Variant(false)},
        {6, Variant(-0.0)},
        {6, Variant(std::nan(""))},
        {7, Variant::fromCurrency(-12.3456)},
        {8, Variant(0.0)},
        {9, Variant()},
        {10, Variant::fromDate(QDate(2026, 12, 17))},
        {11, Variant(DateTime{0.75})},
        {12, Variant(DateTime{-0.0})},
        {13, Variant("{6F9619FF-8B86-D011-B42D-00C04FC964FE}")},
        {14, Variant(QStringLiteral("备注"))},
        {15, Variant("WIDE")},
        {15, Variant("")},
        {16, Variant(QByteArray("\x00\xff\x11", 3))},
    };
    ClientDataSet ds;
    ds.SetData(DataPacket{shape.fields, {}});
    ds.AddAggregate(QStringLiteral("Total"), QStringLiteral("SUM(I32)"));
    ds.setAggregatesActive(true);
    std::vector<std::vector<Variant>> expected;
    const auto post = [&](const std::vector<Variant> &v) {
        ds.Append();
        for (int f = 0; f < width; ++f)
            if (!ds.fieldAt(f).readOnly() && !v[size_t(f)].isNull())
                ds.fieldAt(f).setValue(v[size_t(f)]);
        ds.Post();
        std::vector<Variant> stored = v;
        if (const QString *t = v[1].stringPtr())
            stored[1] = Variant(t->trimmed());
        expected.push_back(stored);
    };
    // Equal to the bit for numbers: a zero's sign and NaN count.
    const auto same = [](const Variant &a, const Variant &b) {
        if (a.type() != b.type())
            return false;
        if (a.type() == VarType::Double || a.type() == VarType::DateTime) {
            const double x = a.toDouble(), y = b.toDouble();
            return std::isnan(x) ? std::isnan(y) : x == y && std::signbit(x) == std::signbit(y);
        }
        return a == b;
    };
    post(first);
    for (int round = 0; round < 3; ++round)
        for (const auto &c : changes) {
            std::vector<Variant> v = first;
            v[size_t(c.field)] = c.value;
            v[0] = Variant(QStringLiteral("R%1-%2").arg(round).arg(expected.size()));
            post(v);
        }
    const auto check = [&](ClientDataSet &c, const char *when) {
        ASSERT_EQ(c.RecordCount(), int(expected.size())) << when;
        const DataPacket data = c.Data();
        for (size_t r = 0; r < expected.size(); ++r)
            for (int f = 0; f < width; ++f)
                ASSERT_TRUE(same(data.rows[r][size_t(f)], expected[r][size_t(f)]))
                    << when << ": row " << r << " field " << f << ": " << data.rows[r][size_t(f)].toString().toStdString();
        // The change log, whole and by a visit of each row.
        const DataDelta delta = c.Delta();
        ASSERT_EQ(delta.records.size(), expected.size()) << when;
        size_t r = 0;
        for (const DeltaRecord &rec : delta.records) {
            for (int f = 0; f < width; ++f)
                ASSERT_TRUE(same(rec.newValues[size_t(f)], expected[r][size_t(f)])) << when << ": delta row " << r << " field " << f;
            ++r;
        }
        r = 0;
        c.ForEachChange([&](UpdateStatus status, std::span<const Variant> values) {
            EXPECT_EQ(status, UpdateStatus::Inserted);
            ASSERT_EQ(values.size(), size_t(width));
            for (int f = 0; f < width; ++f)
                ASSERT_TRUE(same(values[size_t(f)], expected[r][size_t(f)])) << when << ": visited row " << r << " field " << f;
            ++r;
        });
        EXPECT_EQ(r, expected.size());
        expectEncodedAsDelta(c, when);
        qint64 total = 0;
        for (const auto &row : expected)
            total += row[3].toInt64();
        EXPECT_EQ(c.FindAggregate(QStringLiteral("Total"))->value().toInt64(), total) << when;
    };
    check(ds, "posted");
    ClientDataSet clone;
    clone.CloneCursor(ds, true);
    clone.setFilter(QStringLiteral("I32 > 123456"));
    clone.setFiltered(true);
    EXPECT_EQ(clone.RecordCount(), 3);
    clone.setFiltered(false);
    clone.setIndexFieldNames(QStringLiteral("I32"));
    clone.First();
    EXPECT_EQ(clone.FieldByName(QStringLiteral("I32")).asInteger(), 123456);
    clone.Last();
    EXPECT_EQ(clone.FieldByName(QStringLiteral("I32")).asInteger(), 123457);

    // An edit of a row over another, its revert, and a save point before more rows.
    const int point = ds.SavePoint();
    ds.setRecNo(5);
    ds.Edit();
    ds.FieldByName(QStringLiteral("W")).setValue(Variant("改过"));
    ds.Post();
    const std::vector<Variant> kept = expected[4];
    expected[4][1] = Variant("改过");
    check(ds, "edited");
    post(first);
    ds.setSavePoint(point);
    expected.pop_back();
    expected[4] = kept;
    check(ds, "back at the save point");

    // An apply gives each new row its identity and one row a value of a
    // field it shared: they read back so once the log is merged.
    std::vector<AppliedValue> applied;
    for (size_t r = 0; r < expected.size(); ++r) {
        applied.push_back({0, int(r), QStringLiteral("ID"), Variant(int(1000 + r))});
        expected[r][17] = Variant(int(1000 + r));
    }
    applied.push_back({0, 7, QStringLiteral("T"), Variant(DateTime{0.25})});
    expected[7][11] = Variant(DateTime{0.25});
    // A value of a total's and of a sorted clone's field: both hear the
    // row as it was before and as it is now; the last of two values for one
    // field stands.
    applied.push_back({0, 24, QStringLiteral("I32"), Variant(-7)});
    applied.push_back({0, 24, QStringLiteral("I32"), Variant(-5)});
    expected[24][3] = Variant(-5);
    ds.MergeChangeLog(applied);
    EXPECT_EQ(ds.ChangeCount(), 0);
    qint64 total = 0;
    for (const auto &row : expected)
        total += row[3].toInt64();
    EXPECT_EQ(ds.FindAggregate(QStringLiteral("Total"))->value().toInt64(), total);
    clone.First();
    EXPECT_EQ(clone.FieldByName(QStringLiteral("I32")).asInteger(), -5);
    EXPECT_EQ(clone.FieldByName(QStringLiteral("ID")).asInteger(), 1024);
    const DataPacket merged = ds.Data();
    ASSERT_EQ(merged.rows.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r)
        for (int f = 0; f < width; ++f)
            ASSERT_TRUE(same(merged.rows[r][size_t(f)], expected[r][size_t(f)])) << "merged row " << r << " field " << f;
    ds.setRecNo(8);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("ID")).asInteger(), 1007);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("W")).asString(), expected[7][1].toString());
    ds.MergeChangeLog();
    ds.setRecNo(2);
    ds.Edit();
    ds.FieldByName(QStringLiteral("I16")).setValue(Variant(1));
    ds.Post();
    const DataDelta edit = ds.Delta();
    expectEncodedAsDelta(ds, "an edit after the merge");
    ASSERT_EQ(edit.records.size(), 1u);
    for (int f = 0; f < width; ++f)
        EXPECT_TRUE(same(edit.records[0].oldValues[size_t(f)], expected[1][size_t(f)])) << "old value of field " << f;
    EXPECT_EQ(edit.records[0].newValues[2], Variant(1));
}
