#pragma once

#include "components/edits/DBEditQm.h"
#include "components/views/ImageQm.h"

#include <QFont>
#include <QFrame>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class TDBPanelEdit;
class TDBPanelEditControls;

namespace db {
class DataSource;
class Field;
}

enum TDBPanelEditControlType {
    pectAuto,
    pectEdit,
    pectBoolean,
    pectMemo,
    pectImage,
    pectLookUp,
    pectDate,
    pectTime,
    pectDateTime,
    pectComboBox
};

// The picture of a graphic field, shown by the form view.
class TDBImage : public TImageQm, public grid::FieldEditor, public TDBEditControlQm
{
    Q_OBJECT
public:
    explicit TDBImage(QWidget *parent = nullptr);
    bool ReadOnly = false;

    QWidget *widget() override { return this; }
    void display(const db::Field &field) override;
    void displayNothing() override { clearPicture(); }
    // The picture is never typed: nothing is written back.
    void commit(db::Field &) override {}
    bool modified() const override { return false; }
    void setModified(bool) override {}
};

// One caption and editor pair of the form view.
class TDBPanelEditControl
{
public:
    explicit TDBPanelEditControl(TDBPanelEditControls *owner) : FOwner(owner) {}
    ~TDBPanelEditControl();
    TDBPanelEditControl(const TDBPanelEditControl &) = delete;
    TDBPanelEditControl &operator=(const TDBPanelEditControl &) = delete;

    // Frees the editor, makes the label once, then the editor of the field.
    void SetFieldName(const QString &FieldName, TDBPanelEditControlType vControlType);

    TDBPanelEditControls *FOwner;
    QPointer<QWidget> FDBControl;
    QPointer<QLabel> FLabel;
    TDBPanelEditControlType FControlType = pectAuto;
    QString FieldName;
};

class TDBPanelEditControls
{
public:
    explicit TDBPanelEditControls(TDBPanelEdit *panel) : FDBPanelEdit(panel) {}
    int Count() const { return int(FList.size()); }
    TDBPanelEditControl *operator[](int i) const { return FList.at(size_t(i)).get(); }
    TDBPanelEditControl *Add(const QString &FieldName, TDBPanelEditControlType vControlType = pectAuto);
    void Clear();
    // The first pair whose editor shows FieldName (any case); nullptr or -1 when none.
    QWidget *HsFindControlByField(const QString &FieldName) const;
    int HsFindIndexByField(const QString &FieldName) const;
    int IndexOfControl(const QWidget *control) const;

    TDBPanelEdit *FDBPanelEdit;
    std::vector<std::unique_ptr<TDBPanelEditControl>> FList;
};

// The scroll box of the form view; its page frames the pairs.
class TMyScrollBox : public QScrollArea
{
    Q_OBJECT
public:
    explicit TMyScrollBox(TDBPanelEdit *panel);
    QWidget *Page() const { return widget(); }
    // 0 full, 1 focused pair, 2 entering.
    int FPaintType = 0;

protected:
    void scrollContentsBy(int dx, int dy) override;
};

// The form view of a dataset's current record: a caption and an editor per
// field, in one column or in bands, moved through with the keys.
class TDBPanelEdit : public QFrame
{
    Q_OBJECT
    friend class TDBPanelEditControl;

public:
    explicit TDBPanelEdit(QWidget *parent = nullptr);
    ~TDBPanelEdit() override;

    db::DataSource *DataSource() const { return FSourceLink; }
    void setDataSource(db::DataSource *source);
    // The panel's own source; every editor binds to it.
    db::DataSource *OwnDataSource() const { return FDataSource; }

    QFont ControlFont() const { return AFont.value_or(font()); }
    void setControlFont(const QFont &font);
    QFont LabelFont() const { return AFontLabel.value_or(font()); }
    void setLabelFont(const QFont &font);

    bool ReadOnly() const { return FReadOnly; }
    void setReadOnly(bool readOnly);
    bool Refreshed() const { return false; }
    void setRefreshed(bool v);
    bool HsAutoBandCount() const { return FHsAutoBandCount; }
    void setHsAutoBandCount(bool v);
    int HsColumnWidth = 140;
    int BorderWidth = 0;

    std::function<void(QObject *Sender)> HsCreateControl;
    // Kept for the hosts; the panel never fires it.
    std::function<void(QObject *Sender)> HsCheckReadOnly;
    std::function<void(QObject *Sender)> OnClick;
    std::function<void(QObject *Sender, Qt::MouseButton, QPoint)> OnMouseDown;

    TMyScrollBox *ScrollBox = nullptr;
    int FAColumnControlCount = 0;
    QPointer<QWidget> HsFocusedControl;
    int HsFocusedIndex = -1;
    QString HsFocusedField;
    TDBPanelEditControls Controls;

    void RefreshControls(bool vReBuildControl);

    virtual void CreateFieldControl(db::Field *Field, TDBPanelEditControl *Control, TDBPanelEditControlType ControlType);
    virtual TDBPanelEditControlType GetFieldControlType(db::Field *Field);

    // The width of an editor that shows Field (100 without a field).
    int FieldWidth(const QWidget *editor, const db::Field *field) const;
    // Draws the frames of the pairs on the scroll box's page.
    void PaintPairs(QPainter &painter) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void linkActiveChanged();
    void editorEnter(QWidget *editor);
    void editorExit(QWidget *editor);
    bool editorKeyDown(QWidget *editor, QKeyEvent *event);
    bool editorKeyPress(QWidget *editor, QKeyEvent *event);
    void moveRecord(bool next);
    void applyReadOnly(QWidget *editor) const;
    bool isLastEditor(const QWidget *editor) const;

    QPointer<db::DataSource> FSourceLink;
    db::DataSource *FDataSource;
    std::optional<QFont> AFont;
    std::optional<QFont> AFontLabel;
    bool FReadOnly = false;
    bool FHsAutoBandCount = false;
    bool FLinkReadOnly = false;
    QMetaObject::Connection FLinkConnection;
};
