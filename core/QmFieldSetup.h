#pragma once

#include "platform/db/Variant.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <vector>

class TDataSetQm;

namespace db {
class DataSet;
class Field;
}  // namespace db

// The field set-up of the application object: what the data dictionary says
// about a dataset's fields (labels, number pictures, input characters, sums,
// origins, text handlers), the SELECT list trimmed to what is shown, the "&"
// column macros, and the copying of a linked record into a row.

// One field row of the data dictionary (QmDBSetStru), as read by the field
// set-up, the grid columns and the column settings; absent columns read
// as '' and their defaults.
struct TStruFieldRow {
    int ID = 0;
    int Type = 0;
    QString Name, TypeName, TableName, FieldName;
    QString Caption, CaptionLang, CaptionUser;  // CaptionLang: the session language's column
    QString PickList, PickListLang, KeyList;
    QString CalcType, LinkField, MoveWay;
    bool Fix = false;
    bool VisibleSys = true, VisibleInGrid = true, VisibleInEdit = true;
    bool ReadOnly = false, IsHideDup = false, IsHideDupKeys = false, CalcPack = false;
    int Width = 0;
};
// The rows in the dataset's current order (filter and index apply).
std::vector<TStruFieldRow> ReadStruFieldRows(const db::DataSet &stru);
// The caption or pick-list column of the session's language: the plain
// name holds the Chinese text, other languages add their id ("Col_Caption1033").
QString StruLanguageColumn(const QString &base);

// The number picture of a display style (0 optional decimals and an empty
// zero, 1 optional decimals and "0", 2 fixed decimals and an empty zero, 3
// and above fixed decimals and "0") for a number of decimals.
QString NumberDisplayMask(int style, int decimals);

// Whether the typed text of each named field (those the dataset has) may
// carry a minus sign: the field's characters (its type's when it has no list
// of its own) with or without it.
void AcceptMinusSign(db::DataSet &DataSet, std::initializer_list<const char *> fields, bool accept = true);

// The column macros as name=value pairs; the marker file of the pack-unit
// edition adds its goods columns.
QStringList BuildFieldMacros(bool withPackEditionColumns);
// The macro of that name, expanded as "name.column" items. alreadySelected is
// the SELECT text seen so far (upper case): columns it selects are left out.
// stru/keepFields decide which optional columns are needed (stru null: all).
QString FieldMacroExpand(const QString &name, TDataSetQm *stru, const QString &keepFields,
                         const QString &alreadySelected = {});

// Fills QmApplication's macros (checking the marker file once), creates the
// text-handler object and installs DataSetFieldInit as the data layer's
// field set-up callback. Needs QmApplicationInitialize first.
void QmFieldSetupInitialize();

void DataSetFieldInit(TDataSetQm &DataSet);
// The dataset's CommandSQL with the select list cut to the columns the
// dictionary rows (vStruData, may be null) need and the "&" macros expanded
// (vGenMacro) or dropped.
QString DataSetSQLGen(TDataSetQm &DataSet, TDataSetQm *vStruData, bool vGenMacro);

// Copies the columns of a linked record (LinkDataSet's row that has the key
// of DataSet's SKeyField in LinkKeyFields, or its current row) into the
// current row of DataSet, which is left in edit state; a missing record
// empties them.
void FieldLinkValue(TDataSetQm &DataSet, const QString &SKeyField, const QString &SFieldList,
                    db::DataSet *LinkDataSet, const QString &LinkKeyFields);
// The same with the record read from one of the master tables by the key field's text.
void FieldLinkValue(db::Field &FKeyField, const QString &SLinkTable, const QString &SFieldList);
// Sets one value on every row (and advances "TimeUpdate" by a second when asked).
void FieldReplValue(TDataSetQm &DataSet, const QString &FieldName, const db::Variant &FieldValue,
                    bool FTimeUpdate, const std::function<void()> &UpdateProc = {});
