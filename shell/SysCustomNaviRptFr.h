#pragma once

#include "core/QmDialogFormFx.h"

class QComboBox;
class QLabel;
class TDataSetQm;
class TDataSourceQm;
class TDBGridQm;

namespace grid {
class GridModel;
}

// Chooses the favourite reports of the navigation desktop: the shared module
// rows of a report group, whose flag "IsNaviRptShow" the operator ticks.
class TSysCustomNaviRpt : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TSysCustomNaviRpt(QWidget *owner = nullptr);

    QLabel *LabelReport = nullptr;
    QComboBox *DBComboBoxReport = nullptr;
    TDBGridQm *DBGridQM1 = nullptr;
    TDataSourceQm *DatQmModule = nullptr;
    grid::GridModel *GridModel = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    void DBComboBoxReportChange();

    // The filter that shows a report group's modules (empty key: favourites).
    static QString ReportFilter(const QString &key);

protected:
    void SetupUi() override;

private:
    TDataSetQm *moduleDataSet() const;
    void copyReportGroups();
    void buildColumns();
    void applyPendingRow();
};
