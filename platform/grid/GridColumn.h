#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>
#include <vector>

namespace grid {

struct GridColumn;

// The button drawn at the right of a cell: the column's own (pick list,
// drop-down, up/down, ellipsis) and the extra edit buttons of a column.
enum class ButtonStyle : quint8 { None, Auto, Ellipsis, DropDown, UpDown, Glyph };

// What the footer cell under a column shows.
enum class FooterKind : quint8 {
    None,
    Value,       // the fixed text footerValue
    RecordNo,    // "n/count" of the current row
    Count,
    Sum,
    Avg,
    Min,
    Max,
    FieldValue,  // the current row's value of footerField
};

// The kind of list a column drops down; decides which key opens what.
enum class ColumnKind : quint8 { Plain, PickList, KeyPickList, KeyImageList, Lookup };

struct EditButton {
    ButtonStyle style = ButtonStyle::Ellipsis;
    int width = 0;  // 0: the style's standard width
    bool visible = true;
    QString hint;
    // Called with the column that owns the button and the button itself.
    std::function<void(GridColumn &, EditButton &)> onClick;
};

// One column of a data grid, as plain data: whoever builds columns (a window,
// the dictionary set-up) fills these and hands them to the grid, which keeps
// its own copies.
struct GridColumn {
    QString fieldName;
    // "|" separates header levels: "金额|本币" sits under a shared "金额".
    QString title;
    int width = 80;
    bool visible = true;
    bool readOnly = false;
    Qt::Alignment alignment = {};  // empty: numbers right, everything else left
    QString displayFormat;         // empty: the field's own display text
    QString toolTip;               // shown over the title

    // The texts offered and, for a key list, the values stored for them.
    QStringList pickList;
    QStringList keyList;
    int dropDownRows = 7;
    bool lookup = false;  // a lookup field: its list comes from another dataset

    ButtonStyle buttonStyle = ButtonStyle::Auto;
    bool alwaysShowEditButton = false;
    std::function<void(GridColumn &)> onButtonClick;
    std::vector<EditButton> editButtons;

    FooterKind footerKind = FooterKind::None;
    QString footerValue;
    QString footerField;   // the field summed or shown; empty: this column's
    QString footerFormat;  // a number picture for aggregates
    bool footerBold = false;
    Qt::Alignment footerAlignment = {};  // empty: numbers right, everything else left

    // An empty cell where the text equals the row above (within a group of
    // the grid's hide-duplicates key field).
    bool hideDuplicates = false;

    // Values shown as images: the image of keyList[i] (or pickList[i]) is images[i].
    QList<QIcon> images;
    bool showImageAndText = false;

    qint64 tag = 0;

    ColumnKind kind() const
    {
        if (lookup)
            return ColumnKind::Lookup;
        if (!images.isEmpty() && !keyList.isEmpty())
            return ColumnKind::KeyImageList;
        if (!keyList.isEmpty() && !pickList.isEmpty())
            return ColumnKind::KeyPickList;
        if (!pickList.isEmpty())
            return ColumnKind::PickList;
        return ColumnKind::Plain;
    }
    bool hasList() const { return kind() != ColumnKind::Plain; }
    // The button the column shows, with Auto resolved.
    ButtonStyle effectiveButtonStyle() const
    {
        if (buttonStyle != ButtonStyle::Auto)
            return buttonStyle;
        return hasList() ? ButtonStyle::DropDown : ButtonStyle::None;
    }
    // The title's levels, top first.
    QStringList titleLevels() const { return title.split(QLatin1Char('|')); }
};

}  // namespace grid
