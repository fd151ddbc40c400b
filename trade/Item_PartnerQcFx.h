#pragma once

#include "platform/db/FieldHandle.h"
#include "documents/QmItemDataFx.h"

class TDBGridQm;

// The opening receivables or payables of the partners: the partner list on
// top (read-only) and, on a page below, the opening items of the current
// partner, each an opening balance, an advance or (customers) a deposit.
// An item is applied as soon as it is posted; the partner's totals are the
// server's, summed from the open items each time they are read, so two
// clients entering openings of one partner lose neither. Once a period has
// been closed after the account set's start the items are locked.
// An opening item of a partner (GysdanQc, KhdanQc): what he owed or was
// owed when the account set started.
struct TPartnerQcItem
{
    fields::Guid GysIdenGuid{"GysIdenGuid"};
    fields::Int NType{"NType"};
    fields::Date NDate{"NDate"};
    fields::Num J_JE{"J_JE"};
    fields::Num J_JEHS{"J_JEHS"};
    fields::Num J_JEFK{"J_JEFK"};
    fields::Num J_JEWF{"J_JEWF"};

    auto all() { return std::tie(GysIdenGuid, NType, NDate, J_JE, J_JEHS, J_JEFK, J_JEWF); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

class TItem_PartnerQcFx : public TQmItemData
{
    Q_OBJECT
public:
    explicit TItem_PartnerQcFx(QWidget *owner = nullptr);

    struct TQcSide
    {
        const char *partners;      // the partner list's alias
        const char *items;         // the items' alias
        const char *itemsTable;    // their table
        const char *pageCaption;
        bool datedAtStart;         // a new item takes the account set's start
        bool negativeAmounts;      // an item's amount may be typed negative
    };

    TDataSetQm *SqlQc;
    TPartnerQcItem Qc;
    TDataSourceQm *DataSourceGysdanQC = nullptr;
    QWidget *TabSheetQc = nullptr;
    TDBGridQm *DBGridQc = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void QmBtnAddNewClick(QObject *Sender) override;
    void QmEventUpdateState(QObject *Sender) override;
    virtual void SqlQcAfterOpen(TDataSetQm &DataSet);
    virtual void SqlQcNewRecord(TDataSetQm &DataSet);
    virtual void SqlQcFieldChange(db::Field &Sender);
    virtual void SqlQcAfterPost(TDataSetQm &DataSet);
    virtual void SqlQcAfterScroll(TDataSetQm &DataSet);

    // Whether the opening items are closed for good: a period was closed
    // after the account set's start.
    static bool OpeningsLocked(const QDateTime &first, const QDateTime &current);

protected:
    void SetupUi() override;
    virtual const TQcSide &Side() const = 0;

private:
    bool m_locked = false;
};
