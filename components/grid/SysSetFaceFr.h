#pragma once

#include "core/QmFormFx.h"
#include "core/QmFieldSetup.h"

#include <QStringList>

namespace db {
class DataSource;
class Variant;
}
class QLabel;
class TDBEditQm;
class TDBGridQm;
class TDataSetQm;
class TQmBtn;

// The move ways a column may take on Enter, as the dialog offers them:
// display texts and stored keys, the empty way first, then the fixed ways,
// then a column of the row and a column of the next row per column row
// (Col_Type 1) of the dictionary.
struct TMoveWayChoices {
    QStringList picks;
    QStringList keys;
};
TMoveWayChoices SysSetFaceMoveWays(const QString &verName, const std::vector<TStruFieldRow> &rows,
                                   const QString &captionColumn, const QString &nextRowText);

// "网格属性": the data-dictionary rows behind one grid, edited in a grid of
// their own; OK applies them, rebuilds the grid's SELECT list and its columns.
class TSysSetFace : public TQmForm
{
    Q_OBJECT
public:
    explicit TSysSetFace(QWidget *owner = nullptr);

    TDBGridQm *ActiveDBGrid = nullptr;
    db::DataSource *DataFace = nullptr;
    QLabel *LabelQry = nullptr;
    TDBEditQm *DBEditQry = nullptr;
    TDBGridQm *DBGridQm1 = nullptr;
    TQmBtn *QmBtnOk = nullptr;
    TQmBtn *QmBtnCancel = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    bool DataSetFilterRecord(const TDataSetQm &DataSet, const std::vector<db::Variant> &values) const;
    void DBEditQryChange();
    void DBGridQm1QmSetColumnEvent(QObject *Sender);
    void QmBtnOkClick();

    // The dialog's height on a screen of that height.
    static int DialogHeight(int screenHeight, int designHeight);

protected:
    void SetupUi() override;

private:
    TDataSetQm *face() const;
    void release();
    bool m_released = false;
};

// The grid's column command: the dialog over the grid's dictionary rows,
// shown modally and freed.
void ShowSysSetFace(TDBGridQm *grid);
