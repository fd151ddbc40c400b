#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/FilterExpression.h"

#include <optional>
#include <span>

class QCollator;

namespace db {

struct Param {
    QString name;
    Variant value;
};

// Where a dataset's rows come from when it is opened with a command text:
// the core binds this to the application server, tests to anything.
// A read whose rows come in blocks while the dataset that asked for them is
// already open.
class RowStream {
public:
    virtual ~RowStream() = default;
    // The blocks that came since the last call, in order; the first call
    // gives at least one, which names the fields. *ended once the read is
    // over. Raises the read's failure.
    virtual std::vector<PacketRows> take(bool *ended) = 0;
    // Called on any thread whenever more came or the read ended; an empty
    // function stops the calls, and no call is running once it returns.
    virtual void setNotify(std::function<void()> notify) = 0;
    // Stops the read: nothing comes afterwards.
    virtual void cancel() = 0;
};

class DataProvider {
public:
    virtual ~DataProvider() = default;
    virtual DataPacket getRecords(const QString &commandText, const std::vector<Param> &params) = 0;
    // The same rows as the encoded packet, for a source that receives them
    // so (a server's answer): the dataset decodes them straight into its own
    // storage. Nothing when the source has no such form; getRecords is asked then.
    virtual std::optional<QByteArray> getRecordsEncoded(const QString &commandText, const std::vector<Param> &params)
    {
        Q_UNUSED(commandText)
        Q_UNUSED(params)
        return std::nullopt;
    }
    // The same rows as a read in blocks, returning once the fields and the
    // first rows are at hand. Nothing where the source reads them whole.
    virtual std::unique_ptr<RowStream> openRows(const QString &commandText, const std::vector<Param> &params)
    {
        Q_UNUSED(commandText)
        Q_UNUSED(params)
        return nullptr;
    }
    // Every row, in the blocks the source sent them in, each decoded as it
    // came while the rest was still being made and travelling; the first
    // block names the fields. Nothing where the source reads them whole.
    virtual std::optional<std::vector<PacketRows>> readBlocks(const QString &commandText, const std::vector<Param> &params)
    {
        Q_UNUSED(commandText)
        Q_UNUSED(params)
        return std::nullopt;
    }
};

enum class AggregateKind : quint8 { Sum, Min, Max, Count, Avg };

class ClientDataSet;

// A named SUM/MIN/MAX/COUNT/AVG over one field of a cursor's current view,
// kept up to date as rows are posted and deleted.
class Aggregate {
public:
    const QString &name() const { return m_name; }
    const QString &expression() const { return m_expression; }
    bool active() const { return m_active; }
    void setActive(bool active);
    // NULL while switched off, and when the view has no non-NULL value.
    Variant value() const;

private:
    friend class ClientDataSet;
    Aggregate(ClientDataSet &owner, const QString &name, const QString &expression);
    bool maintained() const;
    void reset();
    void add(const Variant &v);
    void remove(const Variant &v);

    ClientDataSet &m_owner;
    QString m_name;
    QString m_expression;
    AggregateKind m_kind = AggregateKind::Sum;
    QString m_fieldName;
    int m_field = -1;
    bool m_active = true;
    // Sums of integer, currency and BCD fields are kept exact in units of the scale.
    bool m_exact = false;
    int m_scale = 0;
    qint64 m_units = 0;
    long double m_sum = 0;
    qint64 m_count = 0;
    mutable Variant m_extreme;
    mutable bool m_dirty = true;
};

struct IndexDef {
    QString name;
    QString fields;        // ';'-separated
    QString descFields;    // the fields that sort descending
    bool caseInsensitive = false;
    bool descending = false;  // every field descending
};

// An in-memory table with a change log. Clone cursors share the rows and the
// log; each has its own filter, index, position and aggregates.
class ClientDataSet : public DataSet {
public:
    ClientDataSet();
    ~ClientDataSet() override;

    // Structure for CreateDataSet.
    QList<FieldDef> FieldDefs;
    void CreateDataSet();
    // Replaces the rows (and the change log) and opens the dataset.
    void SetData(const DataPacket &packet);
    void SetData(DataPacket &&packet);
    // The current rows in their natural order, without the change log.
    DataPacket Data() const;
    // Bad bytes or files throw PacketError/DataSetError and change nothing.
    // Either form of packet is read; a file named *.xml is written in the XML form.
    void LoadFromBytes(QByteArrayView bytes);
    QByteArray SaveToBytes() const;
    void LoadFromFile(const QString &path);
    void SaveToFile(const QString &path) const;
    void EmptyDataSet();

    void setProvider(std::shared_ptr<DataProvider> provider) { m_provider = std::move(provider); }
    DataProvider *provider() const { return m_provider.get(); }
    QString CommandText;
    std::vector<Param> Params;
    // Unless set, texts of string fields lose their trailing blanks when a row
    // is posted, so that "A01 " is saved and found as "A01".
    bool DisableStringTrim = false;
    Param *FindParam(const QString &name);  // case-insensitive
    // Fetches the rows again from the provider; refused while changes are pending.
    void Refresh();
    // Where the provider can, the dataset opens with the first blocks of a
    // large read and appends the rest as they arrive, from its thread's event
    // loop, so that a window shows them at once. Close and Refresh stop a
    // read still running.
    bool ReadInBlocks = false;
    bool Reading() const { return m_read != nullptr; }
    // Told when a read in blocks has ended: `error` is empty when every row came.
    std::function<void(ClientDataSet &, const QString &error)> AfterRead;
    // Waits in a local event loop, user input aside, until the read has ended.
    void WaitForRows();
    // Reads the current row again through the provider, with the command that
    // DoBeforeRowRequest gives; refused while the row has pending changes.
    void RefreshRecord();

    db::UpdateStatus UpdateStatus() const;
    int ChangeCount() const;
    DataDelta Delta() const;
    // The delta with only the fields `keep` marks: a large change log sends
    // what it holds without copying the rest of every row first.
    DataDelta Delta(const std::vector<bool> &keep) const;
    // encodeDelta(Delta(keep)), written straight from the rows.
    QByteArray EncodeDelta(const std::vector<bool> &keep = {}) const;
    // Calls `visit` with the status and the values of every row of the change
    // log, in no particular order.
    void ForEachChange(const std::function<void(db::UpdateStatus, std::span<const Variant>)> &visit) const;
    void MergeChangeLog();
    // After an apply: the rows take the values the server gave them (their
    // records as Delta() listed them; the `delta` of each value is not read),
    // then the change log is merged.
    void MergeChangeLog(const std::vector<AppliedValue> &applied);
    void CancelUpdates();
    bool RevertRecord();
    // A save point marks the change log; restoring one undoes every change
    // made after it, by any cursor of the rows.
    int SavePoint() const;
    void setSavePoint(int savePoint);

    // Shares source's rows and change log. Without reset or keepSettings the
    // clone takes over source's filter and index.
    void CloneCursor(ClientDataSet &source, bool reset = false, bool keepSettings = false);

    const QString &Filter() const { return m_filter; }
    void setFilter(const QString &filter);
    bool Filtered() const { return m_filtered; }
    void setFiltered(bool filtered);
    // Asked for every row while the dataset is filtered, after the filter
    // text; after changing what it accepts, switch filtering off and on.
    std::function<bool(const ClientDataSet &, const std::vector<Variant> &rowValues)> OnFilterRecord;
    FilterOptions filterOptions() const { return m_filterOptions; }
    void setFilterOptions(FilterOptions options);

    void AddIndex(const IndexDef &def);
    void DeleteIndex(const QString &name);
    const std::vector<IndexDef> &IndexDefs() const { return m_indexDefs; }
    const QString &IndexName() const { return m_indexName; }
    void setIndexName(const QString &name);
    const QString &IndexFieldNames() const { return m_indexFieldNames; }
    void setIndexFieldNames(const QString &fields);

    Aggregate &AddAggregate(const QString &name, const QString &expression, bool active = true);
    Aggregate *FindAggregate(const QString &name) const;
    void DeleteAggregate(const QString &name);
    void ClearAggregates();
    int AggregateCount() const { return int(m_aggregates.size()); }
    Aggregate &aggregateAt(int i) const { return *m_aggregates.at(size_t(i)); }
    bool AggregatesActive() const { return m_aggregatesActive; }
    void setAggregatesActive(bool active);

    // A detail that shows the rows whose detailFields equal the master's
    // current masterFields, following the master as it scrolls.
    void SetMasterLink(DataSet &master, const QString &masterFields, const QString &detailFields);
    // A detail that is fetched again through the callback whenever the master scrolls.
    void SetMasterFetch(DataSet &master, std::function<void(ClientDataSet &detail, DataSet &master)> fetch);
    void ClearMasterLink();

protected:
    // Before every fetch from the provider (open, refresh).
    virtual void DoBeforeGetRecords() {}
    // Gives the command that reads the current row again; left empty, the
    // refresh is refused.
    virtual void DoBeforeRowRequest(QString &commandText) { Q_UNUSED(commandText) }

    void internalOpen() override;
    void internalClose() override;
    const QList<FieldDef> &fieldDefs() const override;
    int viewSize() const override { return int(m_view.size()); }
    const Variant &viewValue(int pos, int field) const override;
    int rowAt(int pos) const override { return m_view[size_t(pos)]; }
    int positionOf(int row) const override;
    const Variant &rowValue(int row, int field) const override;
    bool rowExists(int row) const override;
    int internalPost(std::vector<Variant> &&values, int editRow, int insertBefore) override;
    void internalDelete(int pos) override;
    Variant internalOldValue(int field) const override;

private:
    struct Row;
    struct Store;
    struct SortKey {
        int field;
        bool desc;
        bool caseInsensitive;
    };
    class MasterLink;
    friend class Aggregate;
    friend struct Store;

    // `fields` names the fields whose values changed, when the caller knows them.
    void rowChanged(int id, std::span<const Variant> before, bool wasVisible, bool own, int hint, ChangedFields fields = {});
    void rebuildView();
    void refreshView(int keepRow);
    bool passes(int id) const;
    bool keyLess(int a, int b) const;
    bool sameKey(std::span<const Variant> a, std::span<const Variant> b) const;
    void insertSorted(int id);
    void compileFilter();
    void setIndex(const QString &name, const QString &fields);
    void compileIndex();
    int fieldIndexOf(const QString &name) const;
    void recomputeAggregates();
    void aggregateRow(std::span<const Variant> values, bool add);
    void applyMaster();
    void followMaster();
    void restoreTo(size_t journalSize);
    int currentRow() const;
    void adoptStore(std::shared_ptr<Store> store);
    PacketRows fetchRows(const QString &commandText);
    void setRows(PacketRows &&rows);
    // Loads the provider's rows into the store: read whole, or the first
    // blocks of a read that goes on, which is returned then.
    std::unique_ptr<RowStream> fetchInto(Store &store);
    class BlockRead;
    friend class BlockRead;
    void startRead(std::unique_ptr<RowStream> stream);
    void stopRead();
    void takeArrivedRows();
    void rowsAppended(int firstId);

    std::shared_ptr<Store> m_store;
    std::shared_ptr<Store> m_pendingStore;
    std::optional<PacketRows> m_pendingRows;
    std::shared_ptr<DataProvider> m_provider;
    std::unique_ptr<BlockRead> m_read;

    std::vector<int> m_view;
    std::vector<char> m_member;  // by row id: the row is in m_view
    int m_postedPos = -1;        // where the last own post put its row

    QString m_filter;
    bool m_filtered = false;
    FilterOptions m_filterOptions;
    std::unique_ptr<FilterExpression> m_filterExpr;

    std::vector<IndexDef> m_indexDefs;
    QString m_indexName;
    QString m_indexFieldNames;
    std::vector<SortKey> m_sortKeys;
    // Texts sort as the users' language orders them (pinyin for Chinese).
    std::unique_ptr<QCollator> m_collator;
    std::unique_ptr<QCollator> m_collatorCi;

    std::vector<std::unique_ptr<Aggregate>> m_aggregates;
    bool m_aggregatesActive = false;

    std::unique_ptr<MasterLink> m_masterLink;
    QStringList m_detailFieldNames;
    std::vector<int> m_rangeFields;
    std::vector<Variant> m_rangeValues;
    bool m_rangeActive = false;
    bool m_rangeEmpty = false;
};

}  // namespace db
