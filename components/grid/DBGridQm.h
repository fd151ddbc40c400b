#pragma once

#include "platform/grid/DataGrid.h"

#include <QPointer>

class QMenu;
class TDBEditQm;

// What a move way asks of the grid, worked out without the grid.
struct TMoveWayStep {
    enum Kind { PassOn, FocusEr, ClickNaviFocus, RowStep, SelectColumn };
    Kind kind = PassOn;
    bool consumed = false;
    // The column to select after a row step or as the way itself:
    // -2 keeps the selected column, -1 none.
    int column = -1;
};

// What the move way sees of its surroundings.
struct TMoveWayContext {
    bool hasEr = false;          // the form has a component "Er"
    bool hasNaviFocus = false;   // the main window has the menu item "NNaviFocus"
    bool hasBarcodeType = false; // the dataset has a field "BarcodeType"
    int barcodeType = 0;
    std::function<int(const QString &field)> columnOf;  // -1 when no column shows the field
};

// The step one Col_MoveWay text prescribes for Enter or Tab.
TMoveWayStep MoveWayStep(const QString &way, const TMoveWayContext &context);

// The in-house data grid: the keyboard flow of the data dictionary (Enter and
// Tab move as the field's Col_MoveWay says), pickers on Enter in an empty
// cell, incremental search, append by a click below the rows, sorting by the
// title markers, red negatives and a highlighted value.
class TDBGridQm : public grid::DataGrid {
    Q_OBJECT
public:
    explicit TDBGridQm(QWidget *parent = nullptr);
    ~TDBGridQm() override;

    bool ReadOnlyDe() const { return FReadOnlyDe; }
    void setReadOnlyDe(bool v);
    std::function<void(QObject *Sender)> OnQmSetColumnEvent;
    // Asked before the in-place editor shows or moves; column -1 when none is selected.
    std::function<void(grid::GridColumn *Column, bool &vUpdateEdit)> OnUpdateEditEvent;
    // The form's own cell colours, after the grid's.
    std::function<void(TDBGridQm &, int column, db::Field *field, grid::CellParams &params)> OnGetCellParams;
    std::function<void(QObject *Sender)> OnDblClick;
    QMenu *PopupMenu = nullptr;

    grid::GridColumn *FindColumnByField(const QString &SFieldname);
    void HideColumn(const QString &SFieldname);
    void ColumnReadOnly(const QString &SFields, bool FReadOnly);
    void ColumnVisible(const QString &SField, bool FVisible);
    void HighlightCurrentValue();
    void QmSearchBegin();
    int GetTitleRowCount() const;
    int GetTitleHeight() const;
    int GetVisibleColumnsWidth() const;
    bool IsFindDialogShowAsModal() const;

    const QString &HighlightField() const { return FHighlightField; }
    const QString &HighlightValue() const { return FHighlightValue; }
    TDBEditQm *EditSearch() const;
    // The text of the current cell: the editor's while it edits, else the field's.
    QString CurrentCellText() const;

    // The default handlers the constructor installs.
    void SortByMarkers();
    void ApplyFilterFromRow();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *object, QEvent *event) override;
    void updateGeometries() override;

private:
    bool isPickerKey(const QKeyEvent *event) const;
    // True when the key was consumed.
    bool pickerKeyDown();
    bool moveWayKeyDown();
    // A new line by the form's own way (its add button) or the dataset's append.
    void appendLine();
    // Enter without a move way: to the next column that takes typing, skipping
    // read-only ones; past the last, the next line (appended at the end).
    bool enterToEditable(bool forward);
    int nextEditableColumn(int from, bool forward) const;
    void rowStep();
    void searchChanged();
    void searchStep(bool forward);
    QWidget *form() const;

    bool FReadOnlyDe = false;
    bool m_pickerDown = false;
    QString FHighlightField;
    QString FHighlightValue;
    QPointer<TDBEditQm> FEditSearch;
};

void SetColumnPickList(grid::GridColumn *Column, const QString &PickListText, const QString &KeyListText);
// Writes the pending typing of a form's active control into its field.
void UpdateActiveControlData(QWidget *Form);
