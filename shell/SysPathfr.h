#pragma once

#include "core/QmFormFx.h"

#include <QList>
#include <QVariantMap>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QWidget;
class TImageBtn;

// The navigation desktop: an MDI child that stays open the whole session,
// with picture buttons on pages that trigger the main window's commands and
// a panel of report modules by group or the favourites.
class TSysPath : public TQmForm
{
    Q_OBJECT
public:
    explicit TSysPath(QWidget *owner = nullptr);

    QWidget *QmPanelLeft = nullptr;
    QStackedWidget *PageControl1 = nullptr;
    QWidget *QmPanelRight = nullptr;
    QComboBox *DBComboBoxReport = nullptr;
    QListWidget *DBGridRpt = nullptr;
    TImageBtn *ActiveImgBtn = nullptr;

    // The report modules the panel filters (the module table's rows).
    void SetModuleRows(QList<QVariantMap> rows);
    // The rows the report grid shows now.
    QList<QVariantMap> ShownRows() const { return m_shown; }

    void InitImageBtn();
    void ImgBtnMainClick(TImageBtn *button);
    void ImageBtnClick(TImageBtn *button);
    void DBComboBoxReportChange();
    void DBGridRptCellClick(QListWidgetItem *item);
    // The page that a page button shows.
    QWidget *PageOf(const TImageBtn *button) const;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    void SetControlFont(QWidget *Sender) override;
    // Places the basic-data page's three panels and their arrows.
    void TabSheetBaseResize();

protected:
    void SetupUi() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildBasePanels();
    QList<QVariantMap> m_rows;
    QList<QVariantMap> m_shown;
    bool m_changeAttached = false;
};
