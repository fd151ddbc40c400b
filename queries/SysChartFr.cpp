/*
 * Draws the rows of a grid as a bar, pie or line chart in a modal window. LoadGrid offers the
 * grid's columns as X and Y choices; a refresh turns the choice into series through
 * ChartSeriesOfRows and builds a new QChart from them. The label style is applied in a separate
 * step, so changing it relabels the chart on show without reading the rows again. The window works
 * on the grid's own dataset without owning it, and a refresh leaves that dataset on its first row.
 */
#include "queries/SysChartFr.h"

#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmMessages.h"
#include "core/QmVCLUtils.h"
#include "documents/WindowKit.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/grid/GridColumn.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QValueAxis>

namespace {

// Tells whether a field can be a Y value, by its type alone; types not listed here are refused.
bool chartable(const db::Field &f)
{
    switch (f.dataType()) {
    case db::FieldType::Smallint:
    case db::FieldType::Integer:
    case db::FieldType::Float:
    case db::FieldType::Currency:
    case db::FieldType::BCD:
    case db::FieldType::FMTBcd: return true;
    default: return false;
    }
}

// The dataset's total of a field: its aggregate of that name (the grid's
// footer) when there is one, else the sum over its rows.
double totalOf(db::DataSet &rows, const QString &field)
{
    // An aggregate spares the walk over the rows; one whose value is null is passed over and the
    // rows are summed instead.
    if (const auto *client = dynamic_cast<const db::ClientDataSet *>(&rows))
        if (const db::Aggregate *a = client->FindAggregate(field); a && !a->value().isNull())
            return a->value().toDouble();
    double total = 0;
    const db::Field &f = rows.FieldByName(field);
    // The walk leaves the dataset at its end, so callers must go back to the first row before
    // reading on.
    for (rows.First(); !rows.Eof(); rows.Next())
        if (!f.isNull())
            total += f.asFloat();
    return total;
}

// Marks show the value (1), the percent (2), label and value (3), label and
// percent (4) or the legend text (5).
QString markText(int style, const QString &label, double value, double percent)
{
    // Twelve significant digits keep the tail of binary rounding out of the label. The percent
    // comes in as a fraction: 0.256 prints as 25.6%.
    const QString v = QString::number(value, 'g', 12);
    const QString p = QString::number(percent * 100, 'f', 1) + u'%';
    // The styles count from 1, one more than the index in DBComboBoxQm1; an unknown style shows
    // the value.
    switch (style) {
    case 2: return p;
    case 3: return label + u' ' + v;
    case 4: return label + u' ' + p;
    case 5: return label;
    default: return v;
    }
}

}  // namespace

std::vector<TChartSeriesData> ChartSeriesOfRows(db::DataSet &rows, const QString &xField,
                                                const std::vector<std::pair<QString, QString>> &yFields,
                                                int maxPoints, const QString &restLabel)
{
    std::vector<TChartSeriesData> out;
    // Controls are detached while the rows are walked, once per Y field, so that the grid does not
    // scroll along. The guard attaches them again even if reading a field raises an error.
    rows.DisableControls();
    const auto back = qScopeGuard([&rows] {
        rows.First();
        rows.EnableControls();
    });
    const db::Field &x = rows.FieldByName(xField);
    for (const auto &[field, title] : yFields) {
        TChartSeriesData series{field, title, {}};
        const db::Field &y = rows.FieldByName(field);
        double sum = 0;
        // Each field starts over, because the previous one left the current row behind its last
        // point or at the end.
        rows.First();
        for (int n = 0; n < maxPoints && !rows.Eof(); ++n, rows.Next()) {
            // Null values become points of 0, so a row keeps its place and points with the same
            // index come from the same row in each series.
            series.points.push_back({x.isNull() ? QString() : x.asString(), y.isNull() ? 0 : y.asFloat()});
            if (!y.isNull())
                sum += y.asFloat();
        }
        // With values 50, 30, 15 and 5 and maxPoints 2, the sum is 80 and the total 100, so the
        // last point gets 20.
        const double rest = totalOf(rows, field) - sum;
        // The small tolerance keeps a rounding remainder of the floating-point sum from appearing
        // as a point of its own. A negative rest is kept.
        if (std::abs(rest) > 1e-9)
            series.points.push_back({restLabel, rest});
        out.push_back(std::move(series));
    }
    return out;
}

TSysChart::TSysChart(QWidget *owner) : TQmForm(owner)
{
    FormStyle = fsNormal;
    resize(900, 600);
    setWindowTitle(QStringLiteral("图表分析"));
}

void TSysChart::SetupUi()
{
    auto *outer = new QVBoxLayout(this);
    Panel5 = ui::CreateNamed<QWidget>(this, "Panel5");
    auto *bar = new QHBoxLayout(Panel5);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(new QLabel(QStringLiteral("图表类型"), Panel5));
    DBComboBoxChartType = ui::CreateNamed<QComboBox>(Panel5, "DBComboBoxChartType");
    // The order matters: the refresh compares the index with 0 for bars, 1 for pies and 2 for
    // lines.
    for (const char *t : {"柱形图", "饼图", "折线图"})
        DBComboBoxChartType->addItem(QString::fromUtf8(t));
    bar->addWidget(DBComboBoxChartType);
    DBComboBoxQm1 = ui::CreateNamed<QComboBox>(Panel5, "DBComboBoxQm1");
    // The order follows the styles 1 to 4 of markText, so a new entry needs its style there at the
    // same position.
    for (const char *t : {"显示值", "百分比", "标签和值", "标签和百分比"})
        DBComboBoxQm1->addItem(QString::fromUtf8(t));
    bar->addWidget(DBComboBoxQm1);
    bar->addWidget(new QLabel(QStringLiteral("显示最前"), Panel5));
    DBNUmberEditMaxPointsPerPage = ui::CreateNamed<QSpinBox>(Panel5, "DBNUmberEditMaxPointsPerPage");
    DBNUmberEditMaxPointsPerPage->setRange(1, 1000);
    DBNUmberEditMaxPointsPerPage->setValue(10);
    bar->addWidget(DBNUmberEditMaxPointsPerPage);
    static const kit::ButtonRow<TSysChart> buttons[] = {
        {"QmBtnRefresh", "刷新图表", kit::into<&TSysChart::QmBtnRefresh>, kit::NotDefault},
        {"QmBtnClip", "复制到剪贴板", kit::into<&TSysChart::QmBtnClip>, kit::NotDefault},
        {"QmBtnExp", "另存为...", kit::into<&TSysChart::QmBtnExp>, kit::NotDefault},
    };
    kit::Buttons(*this, buttons, {Panel5, bar});
    bar->addStretch(1);
    outer->addWidget(Panel5);

    auto *body = new QHBoxLayout;
    auto *lists = new QVBoxLayout;
    lists->addWidget(new QLabel(QStringLiteral("X座标"), this));
    ListBoxX = ui::CreateNamed<QListWidget>(this, "ListBoxX");
    lists->addWidget(ListBoxX, 1);
    CheckListBoxY = ui::CreateNamed<QListWidget>(this, "CheckListBoxY");
    lists->addWidget(CheckListBoxY, 1);
    auto *side = new QWidget(this);
    side->setLayout(lists);
    side->setFixedWidth(170);
    body->addWidget(side);
    DBChart1 = ui::CreateNamed<QChartView>(this, "DBChart1");
    DBChart1->setRenderHint(QPainter::Antialiasing);
    body->addWidget(DBChart1, 1);
    outer->addLayout(body, 1);

    connect(QmBtnRefresh, &QPushButton::clicked, this, [this] { QmBtnRefreshClick(QmBtnRefresh); });
    connect(QmBtnClip, &QPushButton::clicked, this, [this] { QmBtnClipClick(QmBtnClip); });
    connect(QmBtnExp, &QPushButton::clicked, this, [this] { QmBtnExpClick(QmBtnExp); });
    connect(DBComboBoxQm1, &QComboBox::currentIndexChanged, this, [this] { DBComboBoxQm1Change(DBComboBoxQm1); });
}

void TSysChart::LoadGrid(TDBGridQm *Grid)
{
    // The pointer is borrowed from the grid and must stay valid until the window closes. Without a
    // dataset both lists stay empty.
    DataSet = Grid->dataSet();
    ListBoxX->clear();
    CheckListBoxY->clear();
    if (!DataSet)
        return;
    for (int c = 0; c < Grid->columnCountEx(); ++c) {
        const grid::GridColumn &col = Grid->column(c);
        const db::Field *f = col.fieldName.isEmpty() ? nullptr : DataSet->FindField(col.fieldName);
        // Hidden columns and those without a matching field are left out of both lists.
        if (!Grid->columnVisible(c) || !f)
            continue;
        // A grouped title such as "A|B" is shortened to its last part, "B"; when that part is
        // blank the field name stands in.
        const QString label = col.title.section(u'|', -1).trimmed().isEmpty() ? f->fieldName() : col.title.section(u'|', -1);
        auto *x = new QListWidgetItem(label, ListBoxX);
        // The label is for display only; the field name behind it is what the refresh uses to read
        // the rows.
        x->setData(Qt::UserRole, f->fieldName());
        // A Y column has to be numeric and have a footer in the grid, so there is normally an
        // aggregate from which totalOf can take the total.
        if (chartable(*f) && !col.footerField.isEmpty()) {
            auto *y = new QListWidgetItem(label, CheckListBoxY);
            y->setData(Qt::UserRole, f->fieldName());
            y->setFlags(y->flags() | Qt::ItemIsUserCheckable);
            y->setCheckState(Qt::Unchecked);
        }
    }
}

void TSysChart::FormShow(QObject *Sender)
{
    TQmForm::FormShow(Sender);
    DBComboBoxChartType->setCurrentIndex(0);
    DBComboBoxQm1->setCurrentIndex(0);
    ListBoxX->setFocus();
}

void TSysChart::QmBtnRefreshClick(QObject *)
{
    QListWidgetItem *x = ListBoxX->currentItem();
    // The code below uses x without a further check, so it relies on RaiseMsg not returning.
    if (!x)
        RaiseMsg(QStringLiteral("SysQmChart1"));
    if (!DataSet || DataSet->IsEmpty())
        RaiseMsg(QStringLiteral("SysQmChart2"));
    std::vector<std::pair<QString, QString>> y;
    for (int i = 0; i < CheckListBoxY->count(); ++i)
        if (QListWidgetItem *item = CheckListBoxY->item(i); item->checkState() == Qt::Checked)
            y.emplace_back(item->data(Qt::UserRole).toString(), item->text());
    // Kept in Drawn, so the chart is built from copies and no longer depends on the dataset's
    // position.
    Drawn = ChartSeriesOfRows(*DataSet, x->data(Qt::UserRole).toString(), y, DBNUmberEditMaxPointsPerPage->value(),
                              GetLangText(QStringLiteral("SysQmChart3")));

    auto *chart = new QChart;
    chart->setTitle(ChartTitle);
    chart->legend()->setAlignment(Qt::AlignBottom);
    const int type = DBComboBoxChartType->currentIndex();
    // With no Y column checked Drawn is empty; the chart then gets a title but no series or axes.
    if (type == 0 && !Drawn.empty()) {
        auto *bars = new QBarSeries;
        QStringList categories;
        // The series share the X field, so the labels of the first one serve as categories for the
        // whole axis.
        for (const TChartPoint &p : Drawn.front().points)
            categories << p.label;
        for (const TChartSeriesData &s : Drawn) {
            auto *set = new QBarSet(s.title);
            for (const TChartPoint &p : s.points)
                *set << p.value;
            bars->append(set);
        }
        chart->addSeries(bars);
        auto *axis = new QBarCategoryAxis;
        axis->append(categories);
        chart->addAxis(axis, Qt::AlignBottom);
        bars->attachAxis(axis);
        auto *values = new QValueAxis;
        chart->addAxis(values, Qt::AlignLeft);
        bars->attachAxis(values);
    } else if (type == 1) {
        // One pie per column, side by side.
        const qreal width = Drawn.empty() ? 1 : 1.0 / qreal(Drawn.size());
        for (size_t i = 0; i < Drawn.size(); ++i) {
            auto *pie = new QPieSeries;
            pie->setName(Drawn[i].title);
            for (const TChartPoint &p : Drawn[i].points)
                pie->append(p.label, p.value);
            // Positions and sizes are fractions of the plot area. Two pies get a width of 0.5
            // each, centres at 0.25 and 0.75 and a size of 0.45; a single pie is capped at 0.8.
            pie->setHorizontalPosition(width * (qreal(i) + 0.5));
            pie->setPieSize(std::min(0.8, width * 0.9));
            chart->addSeries(pie);
        }
    } else if (type == 2 && !Drawn.empty()) {
        auto *axis = new QBarCategoryAxis;
        for (const TChartPoint &p : Drawn.front().points)
            axis->append(p.label);
        chart->addAxis(axis, Qt::AlignBottom);
        auto *values = new QValueAxis;
        chart->addAxis(values, Qt::AlignLeft);
        for (const TChartSeriesData &s : Drawn) {
            auto *line = new QLineSeries;
            line->setName(s.title);
            // Category number i of a QBarCategoryAxis is centred on the value i, so the index as x
            // puts each point above its label.
            for (size_t i = 0; i < s.points.size(); ++i)
                line->append(qreal(i), s.points[i].value);
            chart->addSeries(line);
            line->attachAxis(axis);
            line->attachAxis(values);
        }
    }
    // setChart hands the previous chart back to the caller, so it is deleted here, and only after
    // the view has let go of it.
    QChart *old = DBChart1->chart();
    DBChart1->setChart(chart);
    delete old;
    // The new series carry no labels yet, so the chosen style is applied to them at once.
    DBComboBoxQm1Change(DBComboBoxQm1);
}

void TSysChart::DBComboBoxQm1Change(QObject *)
{
    const int style = DBComboBoxQm1->currentIndex() + 1;
    // A combo box without a selection has index -1, which gives style 0 and leaves the labels
    // alone.
    if (style < 1)
        return;
    QChart *chart = DBChart1->chart();
    for (QAbstractSeries *s : chart->series()) {
        if (auto *bars = qobject_cast<QBarSeries *>(s)) {
            // A bar shows its value whatever the style: a percent of one bar says nothing.
            bars->setLabelsVisible(true);
        } else if (auto *pie = qobject_cast<QPieSeries *>(s)) {
            const double sum = pie->sum();
            for (QPieSlice *slice : pie->slices()) {
                // The slice's label is overwritten below, so the category is kept in a property.
                // Otherwise a second change of style would build on "A 50" instead of "A".
                const QString label = slice->property("category").toString().isEmpty() ? slice->label()
                                                                                         : slice->property("category").toString();
                slice->setProperty("category", label);
                // A sum of 0 gives a percent of 0 instead of a division by zero.
                slice->setLabel(markText(style, label, slice->value(), sum != 0 ? slice->value() / sum : 0));
                slice->setLabelVisible(true);
            }
        } else if (auto *line = qobject_cast<QLineSeries *>(s)) {
            line->setPointLabelsVisible(true);
            line->setPointLabelsFormat(QStringLiteral("@yPoint"));
        }
    }
}

void TSysChart::QmBtnClipClick(QObject *)
{
    QApplication::clipboard()->setPixmap(DBChart1->grab());
}

void TSysChart::QmBtnExpClick(QObject *)
{
    // The hook, when set, takes the place of the dialog; an empty name from either means
    // cancelled.
    const QString file = SaveDialogHook ? SaveDialogHook()
                                        : QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("位图文件 (*.bmp)"));
    if (file.isEmpty())
        return;
    // The extension is added only when missing, whatever its case: "a.BMP" stays and "a" becomes
    // "a.bmp".
    DBChart1->grab().save(file.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) ? file : file + QStringLiteral(".bmp"), "BMP");
}

void QmShowGridChart(TDBGridQm *Grid)
{
    PendingFormCaption = QStringLiteral("图表分析");
    auto *chart = CreateForm(new TSysChart(ApplicationMainForm()));
    chart->SetCaption(QStringLiteral("图表分析"));
    // The chart takes the caption of the window the grid sits in; in a parent that is no TQmForm
    // the title stays empty.
    if (auto *qm = qobject_cast<TQmForm *>(GetParentForm(Grid)))
        chart->ChartTitle = qm->Caption();
    chart->LoadGrid(Grid);
    chart->ShowModal();
    chart->Free();
}
