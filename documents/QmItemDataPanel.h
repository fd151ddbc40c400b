#pragma once

#include "documents/QmItemDataRules.h"

#include <QFont>
#include <QString>
#include <functional>

class QComboBox;
class QPlainTextEdit;
class QWidget;
class TDataSetQm;
class TDataSourceQm;

// What the master-data list borrows from the components: the field panel
// and memo of its detail pages, the category pop-up, the phrase editor and
// the query-condition dialog.

// The field panel of the detail page and its rebuild; the hook adds the
// editors (the list's QmSetItemDbPanelEdit).
QWidget *NewItemDataPanel(QWidget *parent);
void SetItemDataPanelHook(QWidget *panel, std::function<void(QWidget *panel)> hook);
void SetItemDataPanelSource(QWidget *panel, TDataSourceQm *source);
void RefreshItemDataPanel(QWidget *panel, const QFont &font);
void SetItemDataPanelReadOnly(QWidget *panel, bool readOnly);
// An editor that stays read-only whatever the panel's state.
void SetItemDataEditorReadOnly(QWidget *editor, bool readOnly);
// The editor of a field, null when the panel has none.
QWidget *ItemDataPanelControl(QWidget *panel, const QString &fieldName);
enum class TItemPanelEditor { Auto, ComboBox };
// Adds a label and editor pair; a combo gets Items (shown) and Keys (stored).
QWidget *AddItemDataPanelEditor(QWidget *panel, const QString &fieldName, TItemPanelEditor kind,
                                const QStringList &items = {}, const QStringList &keys = {});

// The shown texts and stored keys of a coded column (price kinds, price
// tracing, settlement day).
struct TItemValueList {
    QStringList Items;
    QStringList Keys;
};
// A message text that is a ";"-list, against fixed keys ("0;1;2").
TItemValueList ItemValueList(const QString &messageKey, const char *keys);
// The days of the month 1 to 30 (DayText with %s) and the month end (key 32);
// 0 is the empty entry and 31 is not offered.
TItemValueList ItemCheckOutDateList(const QString &DayText, const QString &MonthEnd);
// Puts a list into a combo box (a TDBComboBoxQm takes the keys too).
void FillItemValueList(QComboBox *combo, const TItemValueList &list);
// Puts a list into the grid column of Field and into the panel's editor of it.
class TDBGridQm;
void SetItemFieldValueList(TDBGridQm *grid, QWidget *panel, const QString &field, const TItemValueList &list,
                           bool leftAligned);

// The memo page's editor, bound to one field of the source.
QPlainTextEdit *NewItemDataMemo(QWidget *parent);
void BindItemDataMemo(QPlainTextEdit *memo, TDataSourceQm *source);
void SetItemDataMemoField(QPlainTextEdit *memo, const QString &fieldName);
void SetItemDataMemoReadOnly(QPlainTextEdit *memo, bool readOnly);

// The category field or table behind a list's alias (kind 1 category, 2
// area, 0 either) and behind a category field.
QString ItemDataLbTypeKey(const QString &alias, int kind);
QString ItemDataLbTypeTable(const QString &fieldName);
QString ItemDataItemTypeTable(const QString &alias, int kind);
// The category pop-up of a table under Host; true with the chosen key and text.
bool ItemDataPickCategory(QWidget *host, const QString &table, const QString &current, QString &key, QString &text);
// The phrase list of a remark column; true when it was saved.
bool ItemDataEditPhrases(QWidget *grid, const QString &fieldName);
// The query-condition dialog of a list.
class TQmQueryExp;
void ItemDataQueryDialog(TDataSetQm *dataSet, TQmQueryExp *queryExp);

// True when a condition row of the dictionary is marked for the quick search.
bool ItemDataHasQuickConditions(TDataSetQm &conditions);
// The quick search over the code, name and pinyin columns of the list.
QString ItemDataFallbackQuickWhere(TDataSetQm &dataSet, const TItemPrimaryFields &fields, const QString &text);
