#pragma once

#include "core/QmFieldSetup.h"
#include "platform/grid/GridColumn.h"

#include <QString>

#include <vector>

class QObject;
class QWidget;
class TDBGridQm;
class TDataSetQm;
class TQmApplication;
class TQmPower;

// The rights of the logged-in user that hide grid columns.
struct TGridRights {
    bool HideCost = false;  // the cost rule, worked out for the alias
    bool PrHideProfit = false;
    bool PrHideJHPrice = false, PrHideJHAmount = false;
    bool PrHideXSPrice = false, PrHideXSAmount = false;
    bool PrHideSupplier = false, PrHideCustomer = false, PrHideHpTypes = false;
    int SysAccountType = 0;
    // The price flags of TQmPower by column name: a true flag hides the column of that name.
    bool D_JH = false, D_SJ0 = false, D_SJ1 = false, D_SJ2 = false, D_SJ3 = false, D_SJ4 = false, D_SJ5 = false;
    bool D_CXDJ = false, D_SJMember = false, D_SJDN = false, D_SJUP = false;
};
TGridRights GridRightsOf(const TQmApplication &app, const TQmPower *power, const QString &alias);

// What a dictionary column looks like apart from the grid it goes into.
struct TGridExContext {
    QString alias;
    TGridRights rights;
    bool chineseTrad = false;
    int dateWidth = 70;  // the width of "9999-00-88" in the grid's font, plus 6
};

// The pure rules of the column set-up, each tested by tables of cases.
bool GridExHiddenByRights(const QString &alias, const QString &tableName, const QString &name,
                          const TGridRights &rights);
int GridExDefaultWidth(const QString &name, const QString &typeName, int dateWidth);
QString GridExCaption(const TStruFieldRow &row, bool chineseTrad);
// Fills a column from its dictionary row (title, visibility, read-only, width,
// lists, sum footer); the column keeps whatever the row does not decide.
void GridExApplyRow(grid::GridColumn &column, const TStruFieldRow &row, const TGridExContext &context);
// The "_Rs" size columns of a dataset's fields beside their base columns.
// labelOf gives a field's display label; returns the fields that got a sum.
QStringList GridExSizeColumns(std::vector<grid::GridColumn> &columns, const QStringList &fieldNames,
                              const std::function<QString(const QString &)> &labelOf);
// The footer text of a column: "n/count" under the first visible column with
// a field, "   " + the sum under a sum column, else the fixed value.
QString GridExFooterText(const TDBGridQm &grid, int column);
// The frozen-column count typed by the user: '' when it is accepted (value
// set), else the message that refuses it.
QString GridExFrozenColsError(const QString &text, int &value);
// The saved frozen count is used only when fewer columns than fit wholly.
bool GridExFrozenColsFit(int saved, int fullyVisibleColumns);

// Turns the data-dictionary rows of a grid's dataset into its columns and
// keeps the user's layout: one instance, QmApplication->GridEx.
class TDBGridEx
{
public:
    void InitGridColumns(TDBGridQm *Sender);
    void InitGridColumnMemoList(TDBGridQm *Grid, int Column);
    void InitGridSortMark(TDBGridQm *Sender);
    void CleaGridSortMarkExecute(QObject *Sender);
    bool CleaGridSortMarkUpdate(QObject *Sender);
    void SaveGridFace(QWidget *Sender);
    void SetGridFrozenCols(TDBGridQm *Sender);
    // The click of a multi-select remark column's button: the phrases as a
    // check list, the checked ones joined with ";" into the field.
    void MemoMultiSelect(TDBGridQm *Grid);

    // The memo filter of a column: the bill's own phrases and those named
    // after the column's key (form.dataset.field) or alias.field.
    static QString MemoFilter(bool billForm, bool hasObjectName, const QString &key, const QString &alias,
                              const QString &fieldName);
};

// Creates QmApplication's GridEx, the field set-up and the edit test of the
// text handlers; after QmApplicationInitialize.
void InstallGridEx();
TDBGridEx &GridEx();
// Binds the grid commands of the shared-services form (column settings,
// save the layout, take the sort off) when it exists; InitGridColumns does it.
void BindSharedGridCommands();
// The grid that has the focus (itself or its in-place editor), or null.
TDBGridQm *ActiveDBGrid();
// The form name the grid settings are kept under.
QString GridExFormName(const QWidget *grid);
