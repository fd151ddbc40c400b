#pragma once

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class TRODataSnapConnection;
class TDataSetQm;

// Positional SQL parameters and format arguments ("array of const").
using TVarArray = std::vector<db::Variant>;
using TDataSetQmNotify = std::function<void(TDataSetQm &)>;
// The remote apply of a dataset tree: every dataset applied and merged, or an
// exception with every change log left as it was.
using TApplyUpdatesRemoteEvent =
    std::function<void(const std::vector<TDataSetQm *> &ClientDataSets, const QString &vBillName,
                       const QString &vBillGuid, const QString &vBillNo, const QString &vItemBh,
                       const QString &vCkbh, const QString &vFormCaption)>;

// The client dataset of every form and of the data layer: rows from the
// application server's provider, a master/detail tree linked by IdenGuid,
// NULL-safe field access, temporary identities for new rows, one custom sort
// index, aggregates and the one-call apply of the whole tree.
//
// The owner (QObject parent) is the form; details are found by name among
// its children, so every dataset of a tree belongs to the same owner.
class TDataSetQm : public QObject, public db::ClientDataSet
{
public:
    explicit TDataSetQm(QObject *AOwner = nullptr, const QString &name = {});
    ~TDataSetQm() override;

    // The component name, kept equal to the QObject's objectName.
    void SetName(const QString &name);

    // Where the rows come from: the remote server and its provider. A dataset
    // without both gets the data layer's defaults the first time it runs SQL.
    TRODataSnapConnection *RemoteServer = nullptr;
    QString ProviderName;
    // Sets the command text and creates one parameter per ":name" marker,
    // in order of appearance.
    void SetCommandText(const QString &text);

    // Published properties.
    TDataSetQmNotify AfterOpenEx;
    // Before each fetch of rows, once the master's values are in the parameters.
    TDataSetQmNotify BeforeGetRecords;
    const QString &QmAlias() const { return m_alias; }
    // A new alias closes the field-row companion, so its next read opens the
    // rows of the new alias.
    void setQmAlias(const QString &alias);
    const QString &QmMasterKeyField() const { return m_masterKeyField; }
    void setQmMasterKeyField(const QString &v) { m_masterKeyField = v; }
    const QString &QmParentKeyField() const { return m_parentKeyField; }
    void setQmParentKeyField(const QString &v) { m_parentKeyField = v; }
    TDataSetQm *QmParentDataSet() const { return m_parent; }
    void setQmParentDataSet(TDataSetQm *parent);
    bool QmAutoApplyUpdates = false;
    bool QmAutoRefreshRecord = false;
    db::FieldNotify OnFieldChange;
    db::FieldNotify OnFieldValidate;
    db::FieldSetText OnFieldSetText;

    // Public properties.
    const QString &CommandSQL() const { return m_commandSQL; }
    void setCommandSQL(const QString &sql);
    const QString &Sort() const { return m_sort; }
    void setSort(const QString &sort);

    // Public fields. " not " marks a dataset without such a field.
    QString IdenGuid = QStringLiteral(" not ");
    QString RootGuid = QStringLiteral(" not ");
    QString LastGuid = QStringLiteral(" not ");
    int QmEditRecno = 0;
    bool QmAutoRefreshChild = true;
    std::vector<TDataSetQm *> DataSetTree;
    QStringList DataSetChild;
    bool inDeleteing = false;
    QString DefaultWhere;
    QString DefaultHaving;
    QString inKeyFields;
    QString inUpdateField;
    QString inUpdateTable;
    QString inKeepField;
    bool CalcUnitPack = false;
    bool NumberValidChars = false;
    QString RootView;

    double AggValue(const QString &SFieldName) const;
    QString AggText(const QString &SFieldName) const;
    void AggregatesActiveEx(bool vActive);
    void AggregatesAdd(const QString &SFieldName, const QString &SExpression);
    void AggregatesDel(const QString &SFieldName);

    void ApplyUpdatesEx(bool vCancelUpdates = false, bool vCancelNew = false);
    bool ModifiEx();
    void CancelUpdatesEx(bool vCancelNew);
    void PostAll(db::DataSet *DataSet);

    void GetDataSetTree();
    TDataSetQm *GetMasterData();
    void QmRequeryDataSet(bool vFilter = true);
    void RefreshEx(bool goFirst);

    double RoundField(const QString &SFieldName, double Value) const;
    long double RoundField(const QString &SFieldName, long double Value) const;

    bool Locate(const QString &KeyFields, const std::vector<db::Variant> &KeyValues,
                db::LocateOptions Options = {}) override;
    using db::DataSet::Locate;
    db::Variant Lookup(const QString &KeyFields, const std::vector<db::Variant> &KeyValues,
                       const QString &ResultFields) override;
    using db::DataSet::Lookup;

    int SQLGet(const QString &SCommandText, const TVarArray &FParams = {}, const TVarArray &FFormat = {});

    db::Field *SetFieldDefaultEvent(const QString &SFieldName, bool BindValidate);
    void FilterEnable(const QString &SFilter);
    void FilterDisable();

    // NULL-safe access of one field (see the type tables in the .cpp). A
    // ';'-separated list goes through GetFieldValues/SetFieldValues, whose
    // values travel raw.
    db::Variant GetFieldValue(const QString &FieldName) const;
    void SetFieldValue(const QString &FieldName, const db::Variant &Value);
    std::vector<db::Variant> GetFieldValues(const QString &FieldNames) const;
    void SetFieldValues(const QString &FieldNames, const std::vector<db::Variant> &Values);

    // Fills the NULL fields of the row being edited or inserted.
    void FillNullFields();

    // A new row stored as its values stand, past the cursor and its events:
    // for code that makes many rows in memory, having run the rules of a
    // post itself. Answers the row's position.
    int PostValues(std::vector<db::Variant> &&values) { return internalPost(std::move(values), -1, -1); }
    // Takes the next n order numbers of unsaved rows (FillNullFields takes
    // one a row) and answers the first.
    int TakeIdenCols(int n)
    {
        const int first = m_idenCol + 1;
        m_idenCol += n;
        return first;
    }

    // ---- data-dictionary companions (QmDataSetStru.cpp) ----
    // Field rows and condition rows of this dataset's alias, opened on first
    // read. Writing one replaces it: an owned companion is freed, a shared or
    // foreign one only dropped.
    TDataSetQm *StruField();
    void setStruField(TDataSetQm *companion);
    TDataSetQm *StruFilter();
    void setStruFilter(TDataSetQm *companion);
    // The companions as they are, without creating or opening them.
    TDataSetQm *StruFieldIfAny() const { return m_struField; }
    TDataSetQm *StruFilterIfAny() const { return m_struFilter; }
    QString GetStruFieldCaption(const QString &SFieldName);
    void UpdateStruFilter(const QString &SFieldName, QString SText, QString SValue, const QString &SQryType,
                          bool ISOR, qint8 FLevel);

protected:
    void DoBeforeOpen() override;
    void DoAfterOpen() override;
    void DoBeforeClose() override;
    void DoBeforeDelete() override;
    void DoAfterDelete() override;
    void DoBeforePost() override;
    void DoBeforeScroll() override;
    void DoAfterScroll() override;
    void DoOnNewRecord() override;
    void DoBeforeGetRecords() override;
    void DoBeforeRowRequest(QString &commandText) override;
    void internalOpen() override;
    void internalDelete(int pos) override;

private:
    friend class TQmRemoteProvider;
    TDataSetQm *FindChildDataSet(const QString &name) const;
    void walkTree(TDataSetQm *ds, TDataSetQm *start);
    void requeryChildren();
    void updateCurrentGuids();
    bool isTopLevel() const { return m_parent == nullptr; }
    bool hasPendingEdit() const
    {
        return State() == db::DataSetState::Edit || State() == db::DataSetState::Insert;
    }
    // Save points of every open dataset of the tree, to undo a failed delete
    // without losing the other changes that were waiting to be applied.
    std::vector<std::pair<TDataSetQm *, int>> treeSavePoints();
    static void restoreSavePoints(const std::vector<std::pair<TDataSetQm *, int>> &points);
    void fetchDetailsOfCurrentRow();

    QString m_alias;
    QString m_sort;
    QString m_commandSQL;
    QString m_masterKeyField;
    QString m_parentKeyField;
    TDataSetQm *m_parent = nullptr;
    bool m_afterOpening = false;
    db::Bookmark m_deleteBookmark;
    bool m_deleteDisabledControls = false;
    std::vector<std::pair<TDataSetQm *, int>> m_deleteSavePoints;
    int m_idenCol = 2146483647;
    QPointer<TDataSetQm> m_struField;
    QPointer<TDataSetQm> m_struFilter;
};

// The data source of forms; no behaviour of its own.
class TDataSourceQm : public db::DataSource
{
public:
    using db::DataSource::DataSource;
};

// ---- the data layer's globals ------------------------------------------

extern TRODataSnapConnection *DefaultRemoteServer;
extern QString DefaultProviderName;
extern TDataSetQm *SQLStruField;
extern TDataSetQm *SQLStruFilter;
extern TDataSetQm *GlobalSQLHP;
extern TDataSetQm *GlobalSqlSelect;
extern TDataSetQmNotify DataSetFieldInitEvent;
extern TApplyUpdatesRemoteEvent ApplyUpdatesRemoteEvent;

// ---- SQL helpers ------------------------------------------------------------

// The number of rows; the rows stay in the data set given (none: only counted).
int OpenSQL(const QString &SQL, const TVarArray &Params, const TVarArray &FormatArgs, db::DataSet *DataSet);
int OpenSQL(const QString &SQL, const TVarArray &Params, db::DataSet *DataSet = nullptr);
int OpenSQL(const QString &SQL, db::DataSet *DataSet = nullptr);
int OpenSQLFmt(const QString &SQL, const TVarArray &FormatArgs, db::DataSet *DataSet = nullptr);
void ExecSQL(const QString &SQL, const TVarArray &Params, const TVarArray &FormatArgs, TDataSetQm *DataSet);
void ExecSQL(const QString &SQL, const TVarArray &Params);
void ExecSQL(const QString &SQL);
db::Variant GetSQLValue(const QString &SQL, const TVarArray &Params, const TVarArray &FormatArgs,
                        const QString &FieldName);
db::Variant GetSQLValue(const QString &SQL, const TVarArray &Params, const QString &FieldName);
db::Variant GetSQLValue(const QString &SQL, const QString &FieldName = {});
void CloneStructure(TDataSetQm *Source, TDataSetQm *Dest);
void StampUserTime(db::DataSet *DataSet, double Time);
// The server's clock through the default remote server.
double QmServerTime();

// ---- data-dictionary companions ---------------------------------------------

void OpenStruField(TDataSetQm *Companion, const QString &Alias);
void OpenStruFilter(TDataSetQm *Companion, const QString &Alias);
QString BuildStruFieldSQL(const QString &Alias);
// Visible 0 or 1 selects on Col_Visible; any larger value reads every row.
QString BuildStruFilterSQL(const QString &Alias, quint16 Visible);
