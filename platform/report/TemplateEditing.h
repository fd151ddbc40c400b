#pragma once

#include "platform/report/ReportModel.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The designer's editing steps as operations on the template itself, so the
// window only maps mouse, keys and buttons onto them.
namespace report {

// The kept states of a template before each change, back and forth.
class EditHistory
{
public:
    // The template as it stood before the change about to be made.
    void remember(const ReportTemplate &before);
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    // Puts the template back one change (false when there is none), keeping
    // what it was for redo; redo does the reverse.
    bool undo(ReportTemplate &t);
    bool redo(ReportTemplate &t);
    void clear();

private:
    static bool step(std::vector<ReportTemplate> &from, std::vector<ReportTemplate> &to, ReportTemplate &t);
    std::vector<ReportTemplate> m_undo, m_redo;
};

enum class AlignKind { Lefts, Rights, Tops, Bottoms, HorizontalCentres, VerticalCentres, SameWidth, SameHeight };

// Lines the objects `which` of Band up with the first of them.
void alignObjects(Band &band, const std::vector<int> &which, AlignKind how);

// The clipboard's form of objects: our template format around them.
QByteArray copyObjects(const Band &band, const std::vector<int> &which);
// Adds the objects of a copy to Band with names no object of Template has
// yet; one that would cover an object of the same place is set 2 mm off.
// Their indexes in the band; nothing for bytes that are not such a copy.
std::vector<int> pasteObjects(ReportTemplate &t, Band &band, const QByteArray &copy);
// Name, or Name's stem with the first number that makes it new in Template.
QString uniqueObjectName(const ReportTemplate &t, const QString &name);

// Where a new object of Size goes in Band, Width wide: the first place, top
// to bottom and left to right beside and under its objects, that covers none
// of them; the top-left corner when the band is full.
QPointF freePlace(const Band &band, const QSizeF &size, double width);
// Where a new object of Size goes: a free place of the band, else under all
// of its objects, the band growing to hold it.
QPointF placeNewObject(Band &band, const QSizeF &size, double width);

// Moves band From to position To of the page (its order on the page).
void moveBand(ReportPage &page, int from, int to);

// Rounds a length to the grid (mm; 0 or less: to a tenth of a millimetre).
double snapToGrid(double mm, double grid);

// The paper names the page setup offers ("A4", "A5", "B5", "Letter"...),
// their portrait sizes, and the name of a size (empty when it has none).
QStringList paperNames();
QSizeF paperSizeOf(const QString &name);  // empty when unknown
QString paperNameOf(const QSizeF &portrait);

}  // namespace report
