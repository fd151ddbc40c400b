#pragma once

#include "platform/report/ReportEngine.h"
#include "platform/report/TemplateEditing.h"

#include <QDialog>

#include <functional>

class QGraphicsScene;
class QGraphicsView;
class QTableWidget;
class QTreeWidget;

namespace report {

struct DesignerOptions {
    // Saves the report; `saveAs` for "save as". Returns whether it was saved.
    std::function<bool(ReportEngine &, bool saveAs)> onSave;
};

// The designer of a template: bands stacked down the page, objects placed and
// sized with the mouse, a property grid for the selected band or object, and
// the field list of the report's data links (hidden links left out).
class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    ReportDesigner(ReportEngine &engine, const DesignerOptions &options, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    // The selection: a band, or an object of it (object -1 for the band);
    // band -1 selects the page, whose setup the property grid then shows.
    void select(int band, int object);
    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    // Adds an object of the selected band to the selection, or takes it out
    // again (Ctrl and a click); the first selected is the one others follow.
    void toggleSelected(int band, int object);
    const std::vector<int> &selectedObjects() const { return m_selected; }
    void alignSelected(AlignKind how);
    // The selected objects to the clipboard, and back into the selected band.
    void copySelected();
    void paste();
    bool undo();
    bool redo();
    // Moves the selected band up (-1) or down (+1) the page.
    void moveSelectedBand(int step);
    // Canvas scale (1 = 100 %).
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // Moved and sized objects and bands land on this grid (mm; 0: off).
    void setSnap(double grid) { m_snap = grid; }
    // Places a memo showing Alias."Field" in the selected band.
    void addField(const QString &alias, const QString &field);
    // The selected object shows Alias."Field": a memo or an angled label
    // gains it at the end of its text, any other object takes it as its
    // expression.
    void pickField(const QString &alias, const QString &field);
    void addBand(BandKind kind);
    void addObject(ObjectKind kind);
    void deleteSelected();
    // Moves/sizes the selected object (mm), as a mouse drag does.
    void setSelectedRect(const QRectF &mm);
    void setBandHeight(int band, double mm);
    // Writes one property of the selection, as the property grid does.
    void setProperty(const QString &name, const QString &value);
    bool save(bool saveAs);
    // Closing with changes not saved asks whether to save them first.
    void done(int result) override;

    QTableWidget *propertyGrid() const { return m_props; }
    QTreeWidget *fieldList() const { return m_fields; }

    // The canvas' item for a band or object notifies through these.
    void itemMoved(int band, int object, const QRectF &mm);

private:
    void rebuild();
    // Keeps the template as it stands for undo, before a change.
    void remember();
    void changed();
    void redraw();
    bool restored(bool done);
    void fillProperties();
    void fillFields();
    ReportPage &page();
    ReportEngine &m_engine;
    DesignerOptions m_options;
    int m_band = -1;
    int m_object = -1;
    std::vector<int> m_selected;
    EditHistory m_history;
    double m_zoom = 1;
    double m_snap = 0;
    bool m_filling = false;
    QGraphicsScene *m_scene = nullptr;
    QGraphicsView *m_view = nullptr;
    QWidget *m_ruler = nullptr;
    QTableWidget *m_props = nullptr;
    QTreeWidget *m_fields = nullptr;
};

// Shows the designer modally.
void showDesigner(ReportEngine &engine, const DesignerOptions &options, QWidget *parent = nullptr);

}  // namespace report
