#pragma once

#include "core/QmDialogFormFx.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <optional>

class QListWidget;
class TDataSetQm;

// "拖动项目改变顺序": the values of one dataset field in a check list whose
// entries are put in order by dragging; each entry keeps its key (the text
// itself when the caller gave no key field), which moves with it.
class TSysDataSetStruOrder : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TSysDataSetStruOrder(QWidget *owner = nullptr);

    QListWidget *CheckListBox = nullptr;

    // The keys of the entries as they stand.
    QStringList CheckListKey() const;
    // The checked entries' texts as they stand.
    QStringList CheckedItems() const;
    // Moves entry From to the place of entry To, as a drop on it does.
    void MoveEntry(int From, int To);
    void Clear();
    void AddEntry(const QString &Text, const QString &Key);

protected:
    void SetupUi() override;
    void resizeEvent(QResizeEvent *event) override;
    // Drops on the list are ours: an entry dropped on another takes its place,
    // anything else stays where it is.
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The dialog between ExecuteStruOrder and the caller's reading of it, or
// nullptr.
TSysDataSetStruOrder *SysDataSetStruOrder();

// Lists FieldName of every row of DataSet (KeyFieldName as each entry's key)
// in the shared dialog and shows it; true when it closed with OK. The dialog
// stays for the caller to read its checks, order and keys; the dataset is
// left on its first row.
bool ExecuteStruOrder(TDataSetQm *DataSet, const QString &FieldName, const QString &KeyFieldName = {});
// Frees the shared dialog.
void FreeStruOrder();
// The shared dialog under Caption with Entries (text, key), all checked and
// in their order, none to be dragged: the checked keys on OK, nothing on
// Cancel.
std::optional<QStringList> PickStruEntries(const QString &Caption, const QList<QPair<QString, QString>> &Entries);
// The pick-and-order dialog over FieldName: true on OK, with Text the
// checked entries in their shown order joined by ";" (empty when none is
// checked); Text is emptied on Cancel. The dialog is freed either way.
bool SelectStruOrder(TDataSetQm *DataSet, const QString &FieldName, QString &Text);

// The order dialog over FieldName with KeyFieldName's keys, freed after it
// closed: the keys in the order the user left them, or nothing on Cancel.
QStringList ExecuteStruOrderKeys(TDataSetQm *DataSet, const QString &FieldName, const QString &KeyFieldName);
// Gives each row named in Keys its position there, counted from 1, in
// IndexField (only where it differs); the current row is kept.
void SetStruOrderIndex(TDataSetQm *DataSet, const QStringList &Keys, const QString &KeyField, const QString &IndexField);
