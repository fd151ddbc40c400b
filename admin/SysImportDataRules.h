#pragma once

#include "platform/db/DataSet.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TDataSetQm;

// One kind of base data the import wizard loads, with what its preparation
// and staging need to know. Kind keys compare without regard to case.
struct TImportKind
{
    const char *caption;
    const char *key;
    // The dictionary data set of the staging rows.
    const char *alias;
    // Fields never offered for matching (a field is left out when its name
    // contains one of these, in any case).
    const char *neverOffered;
    // Added to the dictionary statement to read the rows of one key, which
    // update mode edits; "%1" stands for the quoted warehouse of opening stock.
    const char *keyCondition;
    // The existence lookup when it is not the dictionary statement with the key
    // condition, as keyCondition's "%1".
    const char *lookup;
    // Every key the lookup could find, read once per staging: the walk asks the
    // account set once instead of once per row.
    const char *existingKeys;
    // The category table and the staged row's category field.
    const char *typeTable, *typeField;
    const char *areaField, *deptField;
    // The table of the second staging dataset (opening balances, point lines).
    const char *secondTable;
};

const std::vector<TImportKind> &ImportKinds();
const TImportKind *FindImportKind(const QString &key);
bool IsPointKind(const QString &key);
// The field names of the lookup's parameters, in order of appearance.
QStringList ImportLookupParams(const QString &lookupSql);
// Whether a field is among the never-offered names of its kind.
bool ImportFieldNeverOffered(const TImportKind &kind, const QString &fieldName);
// Fields that must be matched before staging.
bool ImportFieldRequired(const QString &kindKey, const QString &fieldName);

// Source text as the staging takes it: blanks and ideographic spaces trimmed.
QString ImportCleanText(const QString &text);
// The barcode separators of a cell: "；", "，" and "," become ";", a leading
// ";" goes, and a trailing ";" is added (when the text holds a ";" at all,
// or always when alwaysTerminate).
QString ImportNormalizeBarcodes(QString text, bool alwaysTerminate);
// The generated barcode of the n-th staged row (n from 0): the start itself
// when it is no whole number, else start + n + 1 kept at the start's width.
QString ImportNextBarcode(const QString &start, int stagedCount);

// One line of a point request's "申请内容": "name:note+5".
struct TPointLine
{
    QString staffName;
    QString note;
    QString points;  // the signed number, blanks removed; empty when no sign
    bool hasColon = false;
};
TPointLine ParsePointLine(const QString &text);

// A matched pair: the upper-case database field and its source column, in
// matching order, with the line the matching list shows.
struct TImportLink
{
    QString field;
    QString column;
    QString line;
    bool required = false;
};

// A source row the staging did not take as it stands: the sheet, the row
// number within the source (the first data row is 1) and the log line.
struct TImportProblem
{
    QString sheet;
    int row = 0;
    QString text;
};

// What the wizard's first page and its options decide.
struct TImportSettings
{
    QString kind;
    QString sheet;
    bool updateMode = false;
    bool barcodeRepeat = false;
    QString warehouse;
    QString defaultCategory;
    QString calcTypeText;
    int calcTypeKey = 0;
    int costType = 0;
    QString startBarcode;
};

// Raised when a required value is empty: nothing stays staged.
struct TImportStop
{
    QString key;
    QVariantList args;
};

// The staging walk of one import: the source rows become staged rows of
// SQLUP (and SQLUP2), each skipped row a problem and a log line.
class TImportStaging
{
public:
    TImportStaging(const TImportKind &kind, const TImportSettings &settings, TDataSetQm &up, TDataSetQm *up2);

    // The dictionary statement of the staging alias and the lookup of the kind.
    QString DictionarySql;
    QString LookupSql;
    // The whole rows of one key, by the lookup's parameters.
    QString RowsSql;
    // The category, area and department rows (Key_, Text), when the kind has them.
    db::DataPacket Types, Areas, Depts;

    // Drops earlier staged rows, then walks the source. Throws TImportStop
    // (with every staged change dropped) for an empty required value.
    void Stage(const db::DataPacket &source, const std::vector<TImportLink> &links);

    std::vector<TImportProblem> Problems;
    QStringList Log;
    // The barcodes staged in this run, with their goods.
    struct Barcode
    {
        QString hpbh, hpmc;
    };
    QHash<QString, Barcode> RunBarcodes;

private:
    void readAccountSet(const db::DataPacket &source);
    void problem(int row, const QString &text);
    QString keyOf(const std::vector<QString> &values) const;
    bool unchanged(const std::vector<db::Variant> &before) const;
    class Row;
    void fillDefaults(Row &row);
    void setValues(const std::vector<db::Variant> &source, int rowNo, bool isNew, Row &row);
    void fixCodes(Row &row);
    void complete(bool isNew);
    void completePoints(const std::vector<db::Variant> &row, int rowNo);

    const TImportKind &m_kind;
    TImportSettings m_set;
    TDataSetQm &m_up;
    TDataSetQm *m_up2;
    const db::DataPacket *m_source = nullptr;
    const std::vector<TImportLink> *m_links = nullptr;
    // A link whose field and column are both there.
    struct Link
    {
        const TImportLink *link;
        db::Field *field;
        int column;
        bool barcodes;
    };
    std::vector<Link> m_linked;
    QStringList m_params;
    std::vector<int> m_paramColumns;
    bool m_keysInUp = false;
    QSet<QString> m_existing;
    QMultiHash<QString, QString> m_dbBarcodes;  // barcode -> goods
    QHash<QString, double> m_goodsCost;
    QHash<QString, QString> m_staffByName, m_users;  // name -> code
    QSet<QString> m_staffCodes;
    QHash<QString, db::Bookmark> m_staged;
    int m_appended = 0;
    double m_now = 0;

    // What the walk asks of every row, found once a staging: the kind, the
    // fields its rules write and the values they write there.
    struct Kind
    {
        bool goods = false, partners = false, customers = false, suppliers = false, stock = false, members = false,
             points = false, pointsWithUseNo = false;
    } m_is;
    struct Defaults
    {
        db::Field *field;
        db::Variant value;
        bool whenEmpty;  // only where the row holds no text yet
    };
    std::vector<Defaults> m_defaults;
    db::Field *m_startBarcode = nullptr;
    // A code table's keys and, by text, the first key of each text.
    struct Codes
    {
        db::Field *field = nullptr;
        db::Field *text = nullptr;
        bool fallback = false;
        db::Variant fallbackValue;
        QSet<QString> keys;
        QHash<QString, QString> byText;
    };
    std::vector<Codes> m_codes;
    void findOnce();

    // New rows made whole in memory and stored as a post stores them, where
    // nothing hangs on the staging set's events: the row a new one starts
    // as, and the fields a post fills where a rule left them NULL.
    bool canStageDirectly() const;
    std::vector<db::Variant> &newRowValues();
    int postDirectly();
    void catchUpIdentity();
    bool m_direct = false;
    std::vector<db::Variant> m_newRow, m_made;
    std::vector<int> m_written;  // the fields written for the last new row
    int m_intact = -1;
    struct Blank
    {
        int field;
        db::Variant value;
    };
    std::vector<Blank> m_filled;
    std::vector<int> m_required;
    int m_idenGuid = -1, m_idenCol = -1;
    int m_directRows = 0;  // new rows made in memory in this walk
    db::Field *m_userInsert = nullptr, *m_timeInsert = nullptr, *m_timeUpdate = nullptr;
};

// The preparation of a kind: SQLUP opened empty on the kind's dictionary
// statement, SQLUP2 on its second table, the lookup and the code tables read.
std::unique_ptr<TImportStaging> PrepareImport(const TImportSettings &settings, TDataSetQm &up, TDataSetQm &up2);

// The wizard's last step: SQLUP and SQLUP2 applied in one call, then the
// goods' unit rows made on the server.
void ApplyImport(const QString &kindKey, TDataSetQm &up, TDataSetQm *up2);
