/*
 * Pins the behaviour of ClientDataSet that callers lean on: the order of its events, cursor
 * movement, edit states, field conversion, master and detail links, loading and saving, and
 * fetching through a provider. Most tests open a dataset from a fixture packet, move or edit it,
 * then check the row, the state and the change count, so the expected record numbers depend on the
 * fixture's row order. Steps inside a test build on each other, because the cursor and pending
 * edits carry over from one check to the next. Small providers defined here stand in for a server
 * and record or count what they are asked, which shows when a fetch happened.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DbFixture.h"
#include "platform/db/DataSource.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace db;
using dbtest::column;

namespace {

// Records the dataset events in the order they fire.
struct EventLog {
    QStringList seen;
    // Each handler holds a pointer to this very log, so a copy of the log would not receive the
    // events. The name is kept as a bare pointer, which works because the names passed are string
    // literals.
    void attach(DataSet &ds)
    {
        auto rec = [this](const char *name) { return [this, name](DataSet &) { seen << QString::fromLatin1(name); }; };
        ds.BeforeOpen = rec("BeforeOpen");
        ds.AfterOpen = rec("AfterOpen");
        ds.BeforeClose = rec("BeforeClose");
        ds.AfterClose = rec("AfterClose");
        ds.BeforeInsert = rec("BeforeInsert");
        ds.AfterInsert = rec("AfterInsert");
        ds.BeforeEdit = rec("BeforeEdit");
        ds.AfterEdit = rec("AfterEdit");
        ds.BeforePost = rec("BeforePost");
        ds.AfterPost = rec("AfterPost");
        ds.BeforeCancel = rec("BeforeCancel");
        ds.AfterCancel = rec("AfterCancel");
        ds.BeforeDelete = rec("BeforeDelete");
        ds.AfterDelete = rec("AfterDelete");
        ds.BeforeScroll = rec("BeforeScroll");
        ds.AfterScroll = rec("AfterScroll");
        ds.OnNewRecord = rec("OnNewRecord");
    }
    // Reading also empties the log, so each check sees only the events since the previous one.
    QStringList take() { return std::exchange(seen, {}); }
};

QStringList words(const char *s)
{
    return QString::fromLatin1(s).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}  // namespace

TEST(DataSet, EventsFireInThePlatformOrder)
{
    ClientDataSet ds;
    EventLog log;
    log.attach(ds);
    ds.SetData(dbtest::goodsPacket());
    EXPECT_EQ(log.take(), words("BeforeOpen AfterOpen AfterScroll")) << "after-scroll exactly once";
    ds.Next();
    EXPECT_EQ(log.take(), words("BeforeScroll AfterScroll"));
    ds.Append();
    // The new row is filled by OnNewRecord after the cursor has left the old row and before
    // AfterInsert.
    EXPECT_EQ(log.take(), words("BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll"));
    ds.FieldByName(QStringLiteral("Hpbh")).setAsString(QStringLiteral("N1"));
    ds.Post();
    EXPECT_EQ(log.take(), words("BeforePost AfterPost"));
    ds.Edit();
    ds.Cancel();
    EXPECT_EQ(log.take(), words("BeforeEdit AfterEdit BeforeCancel AfterCancel"));
    ds.Insert();
    // The events of Insert are thrown away here so that the next check holds those of Cancel
    // alone.
    log.take();
    ds.Cancel();
    // Cancelling an insert gives up the new row and lands on another one, so it scrolls;
    // cancelling an edit, as above, stays on its row and does not.
    EXPECT_EQ(log.take(), words("BeforeCancel BeforeScroll AfterCancel AfterScroll"));
    ds.Delete();
    EXPECT_EQ(log.take(), words("BeforeDelete BeforeScroll AfterDelete AfterScroll"));
    ds.Close();
    EXPECT_EQ(log.take(), words("BeforeClose AfterClose"));

    DataPacket empty = dbtest::goodsPacket();
    // Only the rows are cleared; the columns stay, so the dataset still opens, but there is no row
    // to scroll to.
    empty.rows.clear();
    ds.SetData(empty);
    EXPECT_EQ(log.take(), words("BeforeOpen AfterOpen")) << "an empty dataset does not scroll";
}

TEST(DataSet, NavigationBookmarksLocateAndLookup)
{
    ClientDataSet ds;
    ds.SetData(dbtest::goodsPacket());
    int n = 0;
    // Eof turns true only when Next fails to leave the last row, so the cursor still stands on row
    // 6 after the loop.
    for (ds.First(); !ds.Eof(); ds.Next())
        ++n;
    EXPECT_EQ(n, 6);
    EXPECT_EQ(ds.RecNo(), 6);
    EXPECT_TRUE(ds.Eof());
    ds.Prior();
    EXPECT_EQ(ds.RecNo(), 5);
    // MoveBy returns the distance really moved: from row 5 it can go back only 4 rows before it
    // stops at row 1.
    EXPECT_EQ(ds.MoveBy(-10), -4);
    EXPECT_TRUE(ds.Bof());
    ds.setRecNo(3);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Hpbh")).asString(), QStringLiteral("h003"));
    const Bookmark bm = ds.GetBookmark();

    // Without options the whole value must match, so "H00" does not find a row whose code merely
    // begins with it.
    EXPECT_FALSE(ds.Locate(QStringLiteral("Hpbh"), Variant("H00")));
    EXPECT_EQ(ds.RecNo(), 3) << "a failed locate does not move";
    // The first option ignores case and the second accepts a match on the beginning of the text,
    // so "h00" stops at H001.
    EXPECT_TRUE(ds.Locate(QStringLiteral("Hpbh"), Variant("h00"), {true, true}));
    EXPECT_EQ(ds.RecNo(), 1);
    // Several key fields are separated by semicolons, and the values follow in the same order; a
    // row must match them together.
    EXPECT_TRUE(ds.Locate(QStringLiteral("HpName;StopUse"), {Variant("BLUE SHIRT"), Variant(true)}, {true, false}));
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_FALSE(ds.Locate(QStringLiteral("HpName"), Variant("BLUE SHIRT")));
    EXPECT_TRUE(ds.Locate(QStringLiteral("Key_"), Variant()));
    EXPECT_EQ(ds.RecNo(), 3) << "a NULL key finds a NULL field";
    // The text "5" is converted to the column's number type before comparing. A text that cannot
    // be converted counts as not found and does not throw.
    EXPECT_TRUE(ds.Locate(QStringLiteral("IdenCol"), Variant("5")));
    EXPECT_FALSE(ds.Locate(QStringLiteral("IdenCol"), Variant("five")));

    ds.First();
    EXPECT_EQ(ds.Lookup(QStringLiteral("Hpbh"), Variant("H010"), QStringLiteral("HpName")).toString(), QString::fromUtf8("绿色_帽子"));
    EXPECT_TRUE(ds.Lookup(QStringLiteral("Hpbh"), Variant("none"), QStringLiteral("HpName")).isNull());
    EXPECT_EQ(ds.RecNo(), 1) << "lookup does not move";
    // A wrong field name or a number of values that differs from the number of key fields is a
    // caller's mistake and throws, unlike a key that is simply absent.
    EXPECT_THROW(ds.Lookup(QStringLiteral("Hpbh"), Variant("H010"), QStringLiteral("Nope")), DataSetError);
    EXPECT_THROW(ds.Locate(QStringLiteral("Hpbh;HpName"), Variant("H010")), DataSetError);

    ds.GotoBookmark(bm);
    EXPECT_EQ(ds.RecNo(), 3);
    {
        // This acts out how a grid paints: RowPeek lets the field read another row for the length
        // of a scope, without scrolling and without ending the edit. The row being edited must
        // show its unposted text, while the other rows show what they store.
        QStringList painted;
        int scrolls = 0;
        ds.AfterScroll = [&](DataSet &) { ++scrolls; };
        Field &name = ds.FieldByName(QStringLiteral("Hpbh"));
        ds.Edit();
        name.setAsString(QStringLiteral("edited"));
        for (int pos = 0; pos < ds.RecordCount(); ++pos) {
            DataSet::RowPeek peek(ds, ds.BookmarkAt(pos));
            painted << name.displayText();
        }
        EXPECT_EQ(painted, QString::fromUtf8("H001,H002,edited,H004,H010,X100").split(QLatin1Char(',')));
        EXPECT_EQ(scrolls, 0);
        EXPECT_EQ(name.asString(), QStringLiteral("edited"));
        // BookmarkAt counts from 0, so with 6 rows position 6 is already past the end and gives a
        // null bookmark.
        EXPECT_TRUE(ds.BookmarkAt(6).isNull());
        ds.Cancel();
        // The handler refers to the local scroll counter, which ends with this block, and the
        // Delete below scrolls again, so the handler has to be removed here.
        ds.AfterScroll = nullptr;
    }
    ds.Delete();
    // The bookmark was taken on row 3, the row just deleted. It must turn invalid and not slide to
    // the row that moved up into its place.
    EXPECT_FALSE(ds.BookmarkValid(bm));
    EXPECT_THROW(ds.GotoBookmark(bm), DataSetError);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Hpbh")).asString(), QStringLiteral("H004")) << "delete moves to the next row";
}

TEST(DataSet, StatesAndModified)
{
    ClientDataSet ds;
    ds.SetData(dbtest::goodsPacket());
    // The same field reference is used through edits, cancels and inserts, and reads whichever row
    // is current at the time.
    Field &name = ds.FieldByName(QStringLiteral("HpName"));
    EXPECT_THROW(name.setAsString(QStringLiteral("x")), DataSetError) << "browse state";
    ds.Edit();
    EXPECT_EQ(ds.State(), DataSetState::Edit);
    EXPECT_FALSE(ds.Modified());
    name.setAsString(QStringLiteral("新名字"));
    EXPECT_TRUE(ds.Modified());
    ds.Cancel();
    EXPECT_EQ(name.asString(), QString::fromUtf8("红色衬衫"));
    EXPECT_EQ(ds.ChangeCount(), 0);
    ds.Edit();
    ds.Post();
    EXPECT_EQ(ds.ChangeCount(), 0) << "an unmodified post logs nothing";

    ds.Insert();
    EXPECT_EQ(ds.State(), DataSetState::Insert);
    // Until it is posted the new row has no record number and is not counted, so the count stays
    // at 6 and reaches 7 only after Next has posted it.
    EXPECT_EQ(ds.RecNo(), -1);
    EXPECT_EQ(ds.RecordCount(), 6);
    name.setAsString(QStringLiteral("first"));
    ds.Next();  // leaving the row posts it
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(column(ds, "HpName").first(), QStringLiteral("first")) << "insert goes before the current row";
    EXPECT_EQ(ds.RecordCount(), 7);

    EXPECT_THROW(ds.FieldByName(QStringLiteral("IdenCol")).setAsInteger(3), DataSetError);
    ds.FieldByName(QStringLiteral("Hpbh")).setRequired(true);
    ds.Append();
    // The required field is still null, so Post refuses and leaves the dataset in Insert, where
    // the user could fill it in or, as here, cancel.
    EXPECT_THROW(ds.Post(), DataSetError);
    EXPECT_EQ(ds.State(), DataSetState::Insert);
    ds.Cancel();
    // Code may hold on to field pointers across a close and reopen. The address, the required flag
    // and the generation number must survive while the columns stay the same, and a change of the
    // generation number tells a holder that its pointers are stale.
    Field *kept = &ds.FieldByName(QStringLiteral("Hpbh"));
    const quint64 generation = ds.fieldsGeneration();
    ds.Close();
    EXPECT_THROW(ds.Next(), DataSetError);
    EXPECT_TRUE(kept->isNull()) << "a closed dataset has no current row";
    ds.SetData(dbtest::goodsPacket());
    EXPECT_EQ(&ds.FieldByName(QStringLiteral("Hpbh")), kept) << "the same columns keep their field objects";
    EXPECT_EQ(ds.fieldsGeneration(), generation);
    EXPECT_TRUE(kept->required());
    DataPacket other;
    other.fields = {dbtest::fieldDef("Other", FieldType::Integer)};
    ds.SetData(other);
    EXPECT_EQ(ds.FindField(QStringLiteral("Hpbh")), nullptr);
    EXPECT_NE(ds.fieldsGeneration(), generation) << "other columns, other field objects";
    ClientDataSet twin;
    twin.SetData(other);
    // Two datasets with equal columns still have different generation numbers, so a number
    // remembered from one cannot match the other by accident.
    EXPECT_NE(twin.fieldsGeneration(), ds.fieldsGeneration());
}

TEST(DataSet, FieldEventsAreSlotsThatCanBeDetached)
{
    ClientDataSet ds;
    ds.SetData(dbtest::goodsPacket());
    Field &je = ds.FieldByName(QStringLiteral("J_JE"));
    QStringList seen;
    // Validation sees the new value before it is stored, and a throw stops the write: after -1 the
    // field still reads 12.5 and OnChange has not run.
    je.OnValidate = [&](Field &f) {
        seen << QStringLiteral("validate %1").arg(f.asFloat());
        if (f.asFloat() < 0)
            throw DataSetError(QStringLiteral("金额不能为负"));
    };
    je.OnChange = [&](Field &f) { seen << QStringLiteral("change %1").arg(f.asFloat()); };
    ds.Edit();
    je.setAsFloat(12.5);
    EXPECT_EQ(seen, QStringList({QStringLiteral("validate 12.5"), QStringLiteral("change 12.5")}));
    seen.clear();
    EXPECT_THROW(je.setAsFloat(-1), DataSetError);
    EXPECT_EQ(je.asFloat(), 12.5) << "a refused value is not written";
    EXPECT_EQ(seen, QStringList({QStringLiteral("validate -1")}));
    seen.clear();
    {
        // Both handlers are detached for this scope, so -2 is stored although the validation would
        // refuse it. They come back when the scope ends.
        FieldEventSuspend quiet(je);
        je.setAsFloat(-2);
        EXPECT_FALSE(je.OnChange);
    }
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_TRUE(je.OnChange && je.OnValidate) << "re-attached";
    try {
        // The throw leaves the scope early, so only the destructor of the guard can put the
        // handler back.
        SlotSuspend<FieldNotify> off(je.OnChange);
        throw std::runtime_error("abort");
    } catch (const std::runtime_error &) {
    }
    EXPECT_TRUE(je.OnChange) << "re-attached on the exception path too";

    Field &stop = ds.FieldByName(QStringLiteral("StopUse"));
    // The display flag separates the text shown from the text offered for editing: a false value
    // shows a word but edits as an empty text.
    stop.OnGetText = [](Field &f, QString &text, bool display) { text = f.asBoolean() ? QStringLiteral("停用") : (display ? QStringLiteral("在用") : QString()); };
    stop.OnSetText = [](Field &f, const QString &text) { f.setAsBoolean(text == QStringLiteral("停用")); };
    // setText goes through OnSetText, which turns the word into a Boolean, whereas setAsString
    // would try to convert the word itself.
    stop.setText(QStringLiteral("停用"));
    EXPECT_TRUE(stop.asBoolean());
    EXPECT_EQ(stop.displayText(), QStringLiteral("停用"));
    // Post succeeds although J_JE still holds -2: a value is validated when it is written, not
    // again on posting.
    ds.Post();
}

TEST(DataSet, FieldTypesConversionsAndFormats)
{
    ClientDataSet ds;
    ds.SetData(dbtest::goodsPacket());
    Field &sl = ds.FieldByName(QStringLiteral("S_SL"));
    EXPECT_EQ(sl.size(), 4) << "a BCD field's size is its scale";
    EXPECT_EQ(sl.precision(), 18);
    ds.Edit();
    // A value is rounded to the column's 4 decimals as it is stored, so 1.00005 is kept as 1.0001
    // and the extra digit is gone for later reads.
    sl.setAsFloat(1.00005);
    EXPECT_EQ(sl.asFloat(), 1.0001) << "half away from zero at the scale";
    sl.setAsFloat(-2.00005);
    EXPECT_EQ(sl.asFloat(), -2.0001);
    sl.setAsString(QStringLiteral("1234.5"));
    // The format touches displayText only; text, which is what an editor would load, stays plain
    // and without the thousands separator.
    sl.setDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(sl.displayText(), QStringLiteral("1,234.50"));
    EXPECT_EQ(sl.text(), QStringLiteral("1234.5"));
    // The sections stand for positive, negative and zero values. The negative section supplies its
    // own brackets, so no minus sign is added: -3.456 gives (3.46).
    sl.setDisplayFormat(QStringLiteral("0.##;(0.##);零"));
    EXPECT_EQ(sl.displayText(), QStringLiteral("1234.5"));
    sl.setAsFloat(-3.456);
    EXPECT_EQ(sl.displayText(), QStringLiteral("(3.46)"));
    sl.setAsFloat(0);
    EXPECT_EQ(sl.displayText(), QStringLiteral("零"));
    sl.setAsString(QString());
    EXPECT_TRUE(sl.isNull()) << "an empty text clears a number";
    // A null number reads as 0 and as an empty string, so only isNull tells it from a stored zero.
    EXPECT_EQ(sl.asFloat(), 0);
    EXPECT_EQ(sl.asString(), QString());
    // A text that is no number throws and leaves the field as it was, here null.
    EXPECT_THROW(sl.setAsString(QStringLiteral("abc")), DataSetError);
    EXPECT_TRUE(sl.isNull());

    Field &date = ds.FieldByName(QStringLiteral("BillDate"));
    date.setAsString(QStringLiteral("2026-03-04 13:05:00"));
    // In these formats nn stands for minutes, because mm is taken by the month.
    date.setDisplayFormat(QStringLiteral("yyyy-mm-dd hh:nn"));
    EXPECT_EQ(date.displayText(), QStringLiteral("2026-03-04 13:05"));
    // Dates come out as a number of days with the time as the fraction, which is why a cleared
    // date reads as 0.
    EXPECT_EQ(date.asDateTime(), dateTimeToDays(QDateTime(QDate(2026, 3, 4), QTime(13, 5))));
    date.clear();
    EXPECT_TRUE(date.isNull());
    EXPECT_EQ(date.asDateTime(), 0);

    Field &je = ds.FieldByName(QStringLiteral("J_JE"));
    je.setAsFloat(1.23456);
    // 1.23456 is rounded to 4 decimals and held as 12346 ten-thousandths.
    EXPECT_EQ(je.value(), Variant(Currency{12346}));
    Field &stop = ds.FieldByName(QStringLiteral("StopUse"));
    stop.setAsString(QStringLiteral("true"));
    EXPECT_EQ(stop.value(), Variant(true));
    EXPECT_EQ(stop.asString(), QStringLiteral("True"));
    EXPECT_THROW(ds.FieldByName(QStringLiteral("IdenCol")).setAsString(QStringLiteral("x")), DataSetError);
    ds.Cancel();

    EXPECT_EQ(formatFloat(QStringLiteral("#,##0.00"), 1234567.125), QStringLiteral("1,234,567.13"));
    EXPECT_EQ(formatFloat(QStringLiteral("0.00元"), 2.5), QString::fromUtf8("2.50元"));
    // A # prints no digit for a zero whole part, so 0.5 starts with the point; a 0 in that place
    // would print it.
    EXPECT_EQ(formatFloat(QStringLiteral("#.##"), 0.5), QStringLiteral(".5"));
    // The sign is decided after rounding: -0.4 becomes 0 and must not print as -0.
    EXPECT_EQ(formatFloat(QStringLiteral("0"), -0.4), QStringLiteral("0"));
    // The nearest double to 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67. Working from the shortest decimal text gives 2.68.
    EXPECT_EQ(roundToScale(2.675, 2), 2.68) << "the shortest text, not the binary value";
    EXPECT_EQ(roundToScale(-0.125, 2), -0.13);
    EXPECT_EQ(roundToScale(999.995, 2), 1000.0);
    // Whole numbers stand as they are, the sign of a zero and the largest too.
    EXPECT_EQ(roundToScale(-42.0, 2), -42.0);
    EXPECT_EQ(roundToScale(1e300, 4), 1e300);
    // -0.0 and 0.0 compare equal, so the sign bit has to be tested directly.
    EXPECT_TRUE(std::signbit(roundToScale(-0.0, 2)));
    EXPECT_FALSE(std::signbit(roundToScale(0.0, 2)));
}

TEST(DataSet, DisableControlsNestsAndHoldsBackTheDataSource)
{
    ClientDataSet ds;
    DataSource src;
    src.setDataSet(&ds);
    QSignalSpy changed(&src, &DataSource::dataChanged);
    QSignalSpy scrolled(&src, &DataSource::scrolled);
    QSignalSpy active(&src, &DataSource::activeChanged);
    ds.SetData(dbtest::goodsPacket());
    EXPECT_EQ(active.count(), 1);
    ds.Next();
    EXPECT_EQ(scrolled.count(), 1);
    // Calls to DisableControls are counted. The cursor moves from row 2 to row 4 while nothing is
    // told, the first enable changes nothing, and the second sends a single scrolled signal for
    // both moves.
    ds.DisableControls();
    ds.DisableControls();
    ds.Next();
    ds.Next();
    ds.EnableControls();
    EXPECT_TRUE(ds.ControlsDisabled());
    EXPECT_EQ(scrolled.count(), 1);
    const int before = changed.count();
    ds.EnableControls();
    EXPECT_FALSE(ds.ControlsDisabled());
    EXPECT_EQ(scrolled.count(), 2) << "one notice of the move when the outermost enable comes";
    EXPECT_EQ(changed.count(), before) << "the rows stood where they were";
    {
        // Where the cursor ends up decides, not the number of moves: it goes to row 5 and back to
        // row 4, so there is nothing to report.
        ControlsDisabler guard(ds);
        ds.Next();
        ds.Prior();
    }
    EXPECT_EQ(scrolled.count(), 2) << "a walk that came back tells nothing";
    EXPECT_EQ(changed.count(), before);
    {
        ControlsDisabler guard(ds);
        ds.Next();
        // The cursor has also left row 4, but with a changed set of rows the one dataChanged
        // signal covers it and no scrolled signal is added.
        ds.Delete();
    }
    EXPECT_EQ(changed.count(), before + 1) << "a row gone: one refresh";
    EXPECT_EQ(scrolled.count(), 2);
    EXPECT_EQ(src.state(), DataSetState::Browse);
}

TEST(DataSet, MasterDetailByKeyAndByFetch)
{
    ClientDataSet master;
    DataPacket mp;
    mp.fields = {dbtest::fieldDef("IdenGuid", FieldType::Guid, 38), dbtest::fieldDef("BillNo", FieldType::String, 20)};
    // The last master row has a null key, like a bill that has not been given one yet, and the
    // detail rows below include one with a null key to go with it.
    mp.rows = {{Variant("{A}"), Variant("XS-1")}, {Variant("{B}"), Variant("XS-2")}, {Variant(), Variant("NEW")}};
    master.SetData(mp);
    ClientDataSet detail;
    DataPacket dp;
    dp.fields = {dbtest::fieldDef("BillGuid", FieldType::Guid, 38), dbtest::fieldDef("Hpbh", FieldType::String, 20)};
    dp.rows = {{Variant("{A}"), Variant("a1")}, {Variant("{B}"), Variant("b1")}, {Variant("{A}"), Variant("a2")}, {Variant(), Variant("orphan")}};
    detail.SetData(dp);
    // The link filters rows already held in the detail by comparing its BillGuid with the current
    // master's IdenGuid. Nothing is fetched; each move of the master picks a different subset.
    detail.SetMasterLink(master, QStringLiteral("IdenGuid"), QStringLiteral("BillGuid"));
    Aggregate &lines = detail.AddAggregate(QStringLiteral("Lines"), QStringLiteral("COUNT(Hpbh)"));
    detail.setAggregatesActive(true);
    EXPECT_EQ(column(detail), QStringList({QStringLiteral("a1"), QStringLiteral("a2")}));
    EXPECT_EQ(lines.value().toInt(), 2);
    master.Next();
    EXPECT_EQ(column(detail), QStringList({QStringLiteral("b1")}));
    EXPECT_EQ(lines.value().toInt(), 1) << "the totals follow the master";
    detail.Append();
    // The key of the current master is written by hand so that the posted line stays visible under
    // {B}; the count then goes from 1 to 2.
    detail.FieldByName(QStringLiteral("BillGuid")).setAsString(QStringLiteral("{B}"));
    detail.FieldByName(QStringLiteral("Hpbh")).setAsString(QStringLiteral("b2"));
    detail.Post();
    EXPECT_EQ(detail.RecordCount(), 2);
    master.Next();
    // Null does not match null here: the orphan line must not appear under a master without a key.
    EXPECT_EQ(detail.RecordCount(), 0) << "a master with a NULL key has no lines";
    master.First();
    EXPECT_EQ(detail.RecordCount(), 2);
    detail.ClearMasterLink();
    // Without the link the whole set shows again: the 4 original lines and the one added under
    // {B}.
    EXPECT_EQ(detail.RecordCount(), 5);

    // The answer is built from the parameter, so the row that arrives proves which key was sent,
    // and the list of requests shows how often the detail asked.
    struct Lines : DataProvider {
        QStringList asked;
        DataPacket getRecords(const QString &sql, const std::vector<Param> &params) override
        {
            asked << sql + QLatin1Char(' ') + params.at(0).value.toString();
            DataPacket p;
            p.fields = {dbtest::fieldDef("Hpbh", FieldType::String, 20)};
            p.rows = {{Variant(params.at(0).value.toString() + QStringLiteral("-line"))}};
            return p;
        }
    };
    auto provider = std::make_shared<Lines>();
    ClientDataSet fetched;
    fetched.setProvider(provider);
    fetched.CommandText = QStringLiteral("select Hpbh from BillXSMx where BillGuid=:BillGuid");
    // Here the detail holds only the lines of one master and must be read anew on each move. It is
    // closed first, so the new parameter is in place when Open sends the command.
    fetched.SetMasterFetch(master, [](ClientDataSet &d, DataSet &m) {
        d.Close();
        d.Params = {{QStringLiteral("BillGuid"), m.FieldByName(QStringLiteral("IdenGuid")).value()}};
        d.Open();
    });
    master.Next();
    EXPECT_EQ(fetched.FieldByName(QStringLiteral("Hpbh")).asString(), QStringLiteral("{B}-line"));
    master.Prior();
    EXPECT_EQ(fetched.FieldByName(QStringLiteral("Hpbh")).asString(), QStringLiteral("{A}-line"));
    // Two moves of the master make two requests, so setting up the fetch does not itself read
    // anything.
    EXPECT_EQ(provider->asked.size(), 2);
}

TEST(DataSet, PacketFileRoundTripWithEveryType)
{
    const DataPacket p = dbtest::everyTypePacket();
    ClientDataSet ds;
    ds.SetData(p);
    // The row is posted but not applied anywhere, so at the time of saving it is still a pending
    // change.
    ds.Append();
    ds.FieldByName(QStringLiteral("S")).setAsString(QStringLiteral("新"));
    ds.Post();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QmMessages.cds"));
    ds.SaveToFile(path);

    ClientDataSet back;
    back.LoadFromFile(path);
    const DataPacket q = back.Data();
    EXPECT_EQ(q.fields, p.fields);
    ASSERT_EQ(q.rows.size(), 3u);
    EXPECT_EQ(q.rows[0], p.rows[0]);
    EXPECT_EQ(q.rows[1], p.rows[1]);
    EXPECT_EQ(q.rows[2][0], Variant("新"));
    // The added row comes back as an ordinary row: the loaded data is the new starting point, with
    // no pending changes.
    EXPECT_EQ(back.ChangeCount(), 0);
    back.First();
    EXPECT_EQ(back.FieldByName(QStringLiteral("W")).asString(), QString::fromUtf8("红色衬衫"));
    EXPECT_TRUE(back.FieldByName(QStringLiteral("S")).required());

    // Bad files are refused with a clear error, and the dataset keeps its rows.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    const QString bad = dir.filePath(QStringLiteral("bad.cds"));
    // In turn: a file short of its last 3 bytes, a file of 4 bytes only, a file of another kind,
    // and an empty file.
    for (const QByteArray &bytes : {good.left(good.size() - 3), good.left(4), QByteArray("PK\x03\x04 not a packet"), QByteArray()}) {
        QFile b(bad);
        ASSERT_TRUE(b.open(QIODevice::WriteOnly | QIODevice::Truncate));
        b.write(bytes);
        b.close();
        try {
            back.LoadFromFile(bad);
            // Reached only when the load did not throw, which would mean the damaged file was
            // accepted.
            ADD_FAILURE() << "accepted " << bytes.size() << " bytes";
        } catch (const PacketError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("bad.cds"))) << e.what();
        }
        // The bytes have to be decoded in full before the old rows are given up; otherwise a bad
        // file would leave the dataset closed or empty.
        EXPECT_TRUE(back.Active());
        EXPECT_EQ(back.RecordCount(), 3);
    }
    // A file that cannot be opened is reported as DataSetError, while unreadable contents are a
    // PacketError.
    EXPECT_THROW(back.LoadFromFile(dir.filePath(QStringLiteral("missing.cds"))), DataSetError);
    EXPECT_THROW(back.LoadFromBytes(good.left(good.size() / 2)), PacketError);
    EXPECT_EQ(back.RecordCount(), 3);
    QByteArray corrupt = good;
    corrupt[5] = char(0xff);  // the field count
    EXPECT_THROW(back.LoadFromBytes(corrupt), PacketError);
    EXPECT_EQ(back.RecordCount(), 3);
}

TEST(DataSet, XmlPacketRoundTripAndBadInput)
{
    const DataPacket p = dbtest::everyTypePacket();
    const QByteArray xml = encodePacketXml(p);
    EXPECT_TRUE(xml.contains("<DATAPACKET"));
    EXPECT_TRUE(xml.contains("红色衬衫"));
    const DataPacket q = decodePacketXml(xml);
    EXPECT_EQ(q.fields, p.fields);
    ASSERT_EQ(q.rows.size(), p.rows.size());
    for (size_t r = 0; r < p.rows.size(); ++r)
        for (size_t c = 0; c < p.rows[r].size(); ++c)
            EXPECT_EQ(q.rows[r][c], p.rows[r][c]) << "row " << r << " field " << p.fields[qsizetype(c)].name.toStdString();

    // Besides cut, foreign and empty input, this tries an unknown field type, a number with a
    // letter in it and an attribute that names no field. Each replacement works on its own copy
    // and needs its search text to be present in the XML; if the fixture's I32 value changed, the
    // input would stay valid and the check would fail.
    for (const QByteArray &bad : {xml.left(xml.size() / 2), QByteArray("<html/>"), QByteArray(),
                                  QByteArray(xml).replace("fieldtype=\"i2\"", "fieldtype=\"i9\""),
                                  QByteArray(xml).replace("I32=\"123456\"", "I32=\"12x\""),
                                  QByteArray(xml).replace("I32=\"123456\"", "Nope=\"1\"")}) {
        EXPECT_THROW(decodePacketXml(bad), PacketError) << bad.left(60).toStdString();
    }
    QTemporaryDir dir;
    ClientDataSet ds;
    ds.SetData(p);
    ds.SaveToFile(dir.filePath(QStringLiteral("Hpdan.xml")));
    ClientDataSet back;
    back.LoadFromFile(dir.filePath(QStringLiteral("Hpdan.xml")));
    EXPECT_EQ(back.Data().rows, p.rows);
    // There is no file name to go by here, so the format must be told from the bytes, past a UTF-8
    // byte order mark and two blanks.
    back.LoadFromBytes(QByteArray("\xEF\xBB\xBF  ") + xml);
    EXPECT_EQ(back.RecordCount(), 2);

    DataPacket badName = p;
    // Field names become XML attribute names, which cannot contain a space, so encoding must
    // refuse instead of writing a document that cannot be read back.
    badName.fields[0].name = QStringLiteral("two words");
    EXPECT_THROW(encodePacketXml(badName), PacketError);
}

TEST(DataSet, InMemoryFromFieldDefinitionsAndProvider)
{
    ClientDataSet ds;
    // With no columns defined and no provider there is nothing to open from.
    EXPECT_THROW(ds.Open(), DataSetError);
    ds.FieldDefs = {dbtest::fieldDef("ObjID", FieldType::String, 50), dbtest::fieldDef("ObjC2052", FieldType::WideString, 200)};
    ds.CreateDataSet();
    EXPECT_TRUE(ds.Active());
    EXPECT_TRUE(ds.IsEmpty());
    // Without rows, both ends are true at once, so a loop testing Eof does not run its body.
    EXPECT_TRUE(ds.Eof() && ds.Bof());
    ds.Append();
    ds.FieldByName(QStringLiteral("ObjID")).setAsString(QStringLiteral("Infomain_Exit"));
    ds.FieldByName(QStringLiteral("ObjC2052")).setAsString(QStringLiteral("确定要退出系统吗？"));
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 1);
    // Emptying drops the change log along with the rows; the insert posted above is no longer
    // pending.
    ds.EmptyDataSet();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.ChangeCount(), 0);

    // The number of rows returned equals the number of calls so far, so RecordCount tells which
    // fetch the dataset is showing.
    struct Counting : DataProvider {
        int calls = 0;
        DataPacket getRecords(const QString &, const std::vector<Param> &) override
        {
            ++calls;
            DataPacket p = dbtest::goodsPacket();
            p.rows.resize(size_t(calls));
            return p;
        }
    };
    auto provider = std::make_shared<Counting>();
    ClientDataSet remote;
    remote.setProvider(provider);
    remote.Open();
    EXPECT_EQ(remote.RecordCount(), 1);
    remote.Refresh();
    EXPECT_EQ(remote.RecordCount(), 2);
    remote.Edit();
    remote.FieldByName(QStringLiteral("HpName")).setAsString(QStringLiteral("x"));
    remote.Post();
    EXPECT_THROW(remote.Refresh(), DataSetError) << "pending changes are not thrown away";
    // A third fetch would have brought 3 rows, so a count of 2 shows that the current rows were
    // kept.
    EXPECT_EQ(remote.RecordCount(), 2);
}

namespace {

// The shape the core's dataset takes: hooks overridden, base steps kept.
class BillHeader : public ClientDataSet {
public:
    QStringList steps;

protected:
    // Narrows the command to the row the cursor stands on, using its key, before RefreshRecord
    // sends it.
    void DoBeforeRowRequest(QString &command) override
    {
        command = QStringLiteral("SELECT * FROM BillXS WHERE IdenGuid=") + FieldByName(QStringLiteral("IdenGuid")).asString();
    }
    void DoAfterScroll() override
    {
        steps << QStringLiteral("scroll %1").arg(RecNo());
        // The inherited step must still run, because an override that only logged would cut off
        // whatever the base class does after a scroll.
        ClientDataSet::DoAfterScroll();
    }
    void DoBeforeGetRecords() override { steps << QStringLiteral("fetch"); }
};

// Tells a request for one row from a request for the list by the WHERE in the command. The single
// row carries the changeable billNo and an amount of 9, neither of which is in the list, so a test
// can see that the row was really read again.
struct Bills : DataProvider {
    QStringList asked;
    QString billNo = QStringLiteral("NEW");
    DataPacket getRecords(const QString &sql, const std::vector<Param> &) override
    {
        asked << sql;
        DataPacket p;
        p.fields = {dbtest::fieldDef("IdenGuid", FieldType::Guid, 38), dbtest::fieldDef("BillNo", FieldType::String, 20),
                    dbtest::fieldDef("J_JE", FieldType::Currency)};
        if (sql.contains(QLatin1String("WHERE")))
            p.rows = {{Variant("{B}"), Variant(billNo), Variant::fromCurrency(9)}};
        else
            p.rows = {{Variant("{A}"), Variant("XS-1"), Variant::fromCurrency(1)}, {Variant("{B}"), Variant("NEW"), Variant::fromCurrency(2)}};
        return p;
    }
};

}  // namespace

TEST(DataSet, RowRequestReadsTheCurrentRowAgain)
{
    auto bills = std::make_shared<Bills>();
    BillHeader h;
    h.setProvider(bills);
    h.CommandText = QStringLiteral("SELECT * FROM BillXS");
    h.Open();
    // The hook before fetching runs ahead of the first scroll, so no row is available to it on
    // opening.
    EXPECT_EQ(h.steps, QStringList({QStringLiteral("fetch"), QStringLiteral("scroll 1")}));
    h.AddAggregate(QStringLiteral("je"), QStringLiteral("SUM(J_JE)"));
    h.setAggregatesActive(true);
    h.Next();
    h.Edit();
    h.FieldByName(QStringLiteral("J_JE")).setAsCurrency(5);
    h.Post();
    // Reading the row again would overwrite the posted but unapplied amount of 5, so it is refused
    // until the change log is merged.
    EXPECT_THROW(h.RefreshRecord(), DataSetError) << "pending changes";
    h.MergeChangeLog();  // as after a successful apply
    bills->billNo = QStringLiteral("XS-2");
    h.RefreshRecord();
    EXPECT_EQ(bills->asked.last(), QStringLiteral("SELECT * FROM BillXS WHERE IdenGuid={B}"));
    EXPECT_EQ(h.FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("XS-2"));
    EXPECT_EQ(h.RecNo(), 2);
    EXPECT_EQ(h.ChangeCount(), 0) << "a re-read is not a change";
    // The total is recomputed from the row just read: 1 from the first bill and 9 from the second,
    // in place of the earlier 5.
    EXPECT_EQ(h.FindAggregate(QStringLiteral("je"))->value().toDouble(), 10);

    // Changed, reverted, read again: undoing the change log keeps what was read last.
    h.Edit();
    h.FieldByName(QStringLiteral("BillNo")).setAsString(QStringLiteral("mine"));
    h.Post();
    // Reverting removes the pending change, which is what allows the row to be read again.
    ASSERT_TRUE(h.RevertRecord());
    bills->billNo = QStringLiteral("XS-3");
    h.RefreshRecord();
    h.CancelUpdates();
    // If the log still held the older row, CancelUpdates would bring back XS-2 in place of the
    // XS-3 just read.
    EXPECT_EQ(h.FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("XS-3"));
    EXPECT_EQ(h.ChangeCount(), 0);

    h.setReadOnly(true);
    // Read-only is enforced at the start of each operation, so the state does not leave Browse.
    EXPECT_THROW(h.Edit(), DataSetError);
    EXPECT_THROW(h.Append(), DataSetError);
    EXPECT_THROW(h.Delete(), DataSetError);
    EXPECT_EQ(h.State(), DataSetState::Browse);
}

TEST(DataSet, WalkingACloneWhileTheSourcePosts)
{
    ClientDataSet lines;
    lines.SetData(dbtest::goodsPacket());
    ClientDataSet scl;
    // The clone works on the same rows but has a cursor of its own, so the Locate on lines below
    // does not move the walk.
    scl.CloneCursor(lines, true);
    int visited = 0;
    for (scl.First(); !scl.Eof(); scl.Next()) {
        ++visited;
        // A failed Locate would leave lines on some other row and the edit would go there, so the
        // test stops at once.
        ASSERT_TRUE(lines.Locate(QStringLiteral("Hpbh"), scl.FieldByName(QStringLiteral("Hpbh")).value()));
        lines.Edit();
        lines.FieldByName(QStringLiteral("J_JE")).setAsCurrency(1.00005);
        lines.Post();
        // If a post in the source threw the clone's cursor back, the loop would never end; with 6
        // rows, a tenth visit already proves that.
        ASSERT_LT(visited, 10) << "the clone's walk must end";
    }
    EXPECT_EQ(visited, 6);
    // 1.00005 lies exactly halfway between two ten-thousandths in decimal and is stored as 10001
    // of them.
    EXPECT_EQ(lines.FieldByName(QStringLiteral("J_JE")).value(), Variant(Currency{10001})) << "half away from zero";
}
