#pragma once

#include "core/QmFormFx.h"

#include <QString>
#include <QStringList>

#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QListWidget;
class QSpinBox;
class TDBGridQm;
class TQmBtn;

namespace db {
class DataSet;
}

// One series of a chart: the rows' labels and values, the rest last.
struct TChartPoint
{
    QString label;
    double value = 0;
};
struct TChartSeriesData
{
    QString field;
    QString title;
    std::vector<TChartPoint> points;
};

// The series of a grid's rows: for every Y field, the first MaxPoints rows
// (from the first, in the dataset's order) as points labelled by XField,
// then one point labelled RestLabel for the rest of the field's total when
// that is not 0. The dataset is back on its first row afterwards.
std::vector<TChartSeriesData> ChartSeriesOfRows(db::DataSet &rows, const QString &xField,
                                                const std::vector<std::pair<QString, QString>> &yFields,
                                                int maxPoints, const QString &restLabel);

// The chart window over a grid's rows: one category column, the numeric
// columns with totals as series, bar, pie or line.
class TSysChart : public TQmForm
{
    Q_OBJECT
public:
    explicit TSysChart(QWidget *owner = nullptr);

    QWidget *Panel5 = nullptr;
    QComboBox *DBComboBoxChartType = nullptr;
    QComboBox *DBComboBoxQm1 = nullptr;
    QSpinBox *DBNUmberEditMaxPointsPerPage = nullptr;
    TQmBtn *QmBtnRefresh = nullptr;
    TQmBtn *QmBtnClip = nullptr;
    TQmBtn *QmBtnExp = nullptr;
    QListWidget *ListBoxX = nullptr;
    QListWidget *CheckListBoxY = nullptr;
    QChartView *DBChart1 = nullptr;
    db::DataSet *DataSet = nullptr;
    QString ChartTitle;
    // The series drawn last (one per checked column).
    std::vector<TChartSeriesData> Drawn;

    // Fills the two lists from the grid's visible columns.
    void LoadGrid(TDBGridQm *Grid);
    void FormShow(QObject *Sender) override;
    virtual void QmBtnRefreshClick(QObject *Sender);
    virtual void DBComboBoxQm1Change(QObject *Sender);
    virtual void QmBtnClipClick(QObject *Sender);
    virtual void QmBtnExpClick(QObject *Sender);
    // Answers the save dialog in tests: the chosen file, '' cancelled.
    std::function<QString()> SaveDialogHook;

protected:
    void SetupUi() override;
};

// Opens the chart window on a grid's dataset, modally.
void QmShowGridChart(TDBGridQm *Grid);
