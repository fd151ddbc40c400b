/*
 * Runs a modal dialog over the dictionary dataset of a grid and carries the result back to that
 * grid. ShowSysSetFace settles the grid's pending edit, hands the dictionary dataset to DataFace
 * and shows the dialog; that must happen before showing, because FormShow reads the dataset from
 * there. FormShow hangs a record filter and a caption handler on the dataset, typing in the search
 * box runs the filter again, and OK writes the rows before rebuilding the SELECT list. The dataset
 * comes from the grid's own dataset and is not created here, so closing has to take the handlers
 * off and drop unsaved changes.
 */
#include "components/grid/SysSetFaceFr.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmSQLParser.h"
#include "core/QmVCLUtils.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FormUtils.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>

namespace {

// DataSetFilterRecord repeats this condition in code, so rows hidden by the system stay hidden
// while a search has cleared the filter text.
const QString kVisibleFilter = QStringLiteral("Col_VisibleSys<>False");

// Columns only the developer account sets.
const char *const kDeveloperColumns[] = {"Col_TableName", "Col_ReadOnly",  "Col_CalcType",
                                         "Col_CalcPack",  "Col_IsHideDup", "Col_IsHideDupKeys"};

struct FixedWay {
    const char *text;
    const char *key;
};
const FixedWay kFixedWays[] = {
    {"下列", "NEXTCOL"},           {"第一列", "COL1"},          {"下行", "NEXTROW"},
    {"下行第一列", "NEXTROWCOL1"}, {"POS条码框", "GOTOBARER"}, {"分色码数量框", "GOTORag"},
};

// Reads from values, the row under test, and not from the dataset's current record. A field the
// dataset lacks gives empty text, which matches no search.
QString valueText(const TDataSetQm &ds, const std::vector<db::Variant> &values, const QString &field)
{
    const db::Field *f = ds.FindField(field);
    return f ? values[size_t(f->index())].toString() : QString();
}

}  // namespace

// Both lists grow in step, so one index means the same choice in each. With two visible column
// rows the garment edition gets 1 + 6 + 2 + 2 = 11 entries, another edition 10.
TMoveWayChoices SysSetFaceMoveWays(const QString &verName, const std::vector<TStruFieldRow> &rows,
                                   const QString &captionColumn, const QString &nextRowText)
{
    TMoveWayChoices out;
    out.picks << QString();
    out.keys << QString();
    // The colour/size quantity box exists only in the garment edition.
    const bool garments = verName.startsWith(QLatin1String("LarkFz"), Qt::CaseInsensitive);
    for (const FixedWay &w : kFixedWays) {
        if (!garments && QLatin1String(w.key) == QLatin1String("GOTORag"))
            continue;
        out.picks << QString::fromUtf8(w.text);
        out.keys << QString::fromLatin1(w.key);
    }
    // The name serves as a switch here: anything but Col_Caption selects CaptionLang.
    const bool langColumn = captionColumn != QLatin1String("Col_Caption");
    auto caption = [&](const TStruFieldRow &r) {
        return langColumn ? r.CaptionLang : r.Caption;
    };
    for (const TStruFieldRow &r : rows)
        if (r.Type == 1 && r.VisibleSys) {
            out.picks << caption(r);
            out.keys << r.Name;
        }
    // A second pass keeps the next-row choices together after the same-row ones. A column Hpbh
    // gives the key Hpbh above and NEXT_Hpbh here.
    for (const TStruFieldRow &r : rows)
        if (r.Type == 1 && r.VisibleSys) {
            out.picks << nextRowText + QLatin1Char(' ') + caption(r);
            out.keys << QStringLiteral("NEXT_") + r.Name;
        }
    return out;
}

TSysSetFace::TSysSetFace(QWidget *owner) : TQmForm(owner)
{
    Position = poScreenCenter;
    setObjectName(QStringLiteral("SysSetFace"));
    setWindowTitle(QStringLiteral("网格属性"));
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    resize(632, 569);
}

void TSysSetFace::SetupUi()
{
    ui::GridBuilder b(this);
    LabelQry = b.label(QStringLiteral("查找"), {0, 0});
    DBEditQry = b.add<TDBEditQm>("DBEditQry", {0, 1, 1, 3});
    LabelQry->setBuddy(DBEditQry);
    DBGridQm1 = b.add<TDBGridQm>("DBGridQm1", {1, 0, 1, 4});
    QmBtnOk = b.add<TQmBtn>("QmBtnOk", QStringLiteral("&O确定 "), {2, 2});
    QmBtnCancel = b.add<TQmBtn>("QmBtnCancel", QStringLiteral("取消"), {2, 3});
    b.grid()->setColumnStretch(1, 1);
    QmBtnOk->setDefault(true);
    DataFace = new db::DataSource(this);
    DBGridQm1->setDataSource(DataFace);
    DBGridQm1->setAllowAppend(false);
    DBGridQm1->setMultiTitle(true);
    DBGridQm1->OnQmSetColumnEvent = [this](QObject *sender) { DBGridQm1QmSetColumnEvent(sender); };
    connect(DBEditQry, &QLineEdit::textChanged, this, [this] { DBEditQryChange(); });
    connect(QmBtnOk, &QPushButton::clicked, this, [this] { QmBtnOkClick(); });
    connect(QmBtnCancel, &QPushButton::clicked, this, [this] { SetModalResult(ui::mrCancel); });
}

// A screen of 600 or less keeps the design height. A height of 700 gives 668, and 768 gives
// min(720, 736) = 720.
int TSysSetFace::DialogHeight(int screenHeight, int designHeight)
{
    return screenHeight > 600 ? std::min(720, screenHeight - 32) : designHeight;
}

void TSysSetFace::FormCreate(QObject *Sender)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(width(), DialogHeight(screen->geometry().height(), height()));
    TQmForm::FormCreate(Sender);
}

// Null when the data source, its dataset or the expected dataset type is absent, so callers test
// the result before use.
TDataSetQm *TSysSetFace::face() const
{
    return DataFace ? dynamic_cast<TDataSetQm *>(DataFace->dataSet()) : nullptr;
}

void TSysSetFace::FormShow(QObject *Sender)
{
    TQmForm::FormShow(Sender);
    if (parentWidget())
        setFont(parentWidget()->font());
    TDataSetQm *stru = face();
    if (!stru)
        return;
    stru->setFilter(kVisibleFilter);
    stru->setFiltered(true);
    stru->setIndexFieldNames(QStringLiteral("Col_ID"));
    // The handler captures the dialog, while the dataset can outlive it; release() must clear it
    // before the dialog is deleted.
    stru->OnFilterRecord = [this](const db::ClientDataSet &ds, const std::vector<db::Variant> &values) {
        return DataSetFilterRecord(static_cast<const TDataSetQm &>(ds), values);
    };
    if (MyLocale.LangID != DefaultLangID)
        if (db::Field *caption = stru->FindField(QStringLiteral("Col_Caption"))) {
            const int lang = MyLocale.LangID;
            // Changes the displayed text, not the stored caption. With language 1033 the text
            // comes from Col_Caption1033; if that field is missing or empty, Col_Caption shows
            // through.
            caption->OnGetText = [stru, lang](db::Field &f, QString &text, bool) {
                text = f.asString();
                if (lang == 1033 || lang == 1036)
                    if (const db::Field *own = stru->FindField(QStringLiteral("Col_Caption") + QString::number(lang));
                        own && !own->asString().isEmpty())
                        text = own->asString();
            };
        }
    // The columns are set up before the width is measured from them and before Col_MoveWay is
    // looked up among them.
    GridEx().InitGridColumns(DBGridQm1);
    resize(DBGridQm1->GetVisibleColumnsWidth() + 16, height());

    grid::GridColumn *way = DBGridQm1->FindColumnByField(QStringLiteral("Col_MoveWay"));
    const db::Field *wayField = stru->FindField(QStringLiteral("Col_MoveWay"));
    // The keys are texts: a numeric column cannot hold them.
    if (!way || !wayField || !wayField->isText())
        return;
    const QString captionColumn = MyLocale.PriLangID == 4 ? QStringLiteral("Col_Caption")
                                                          : QStringLiteral("Col_Caption") + QString::number(MyLocale.LangID);
    // The rows come from the same dictionary dataset the dialog edits, so the move ways offered
    // are the columns of the grid being set.
    const TMoveWayChoices ways = SysSetFaceMoveWays(VerName, ReadStruFieldRows(*stru), captionColumn,
                                                    GetLangText(QStringLiteral("SysSetFace4")));
    way->dropDownRows = 14;
    way->pickList = ways.picks;
    way->keyList = ways.keys;
    // The lists were written straight into the column's members, so the grid is told that this
    // column changed.
    DBGridQm1->columnChanged(DBGridQm1->columnOfField(QStringLiteral("Col_MoveWay")));
    stru->First();
}

// A row must pass the system visibility test first; then the trimmed search text has to occur in
// its caption, name or field name, whatever the case. Typing "hp" finds a field name Hpbh. An
// empty search accepts the row.
bool TSysSetFace::DataSetFilterRecord(const TDataSetQm &DataSet, const std::vector<db::Variant> &values) const
{
    const db::Field *sys = DataSet.FindField(QStringLiteral("Col_VisibleSys"));
    if (sys && !values[size_t(sys->index())].toBool())
        return false;
    const QString text = DBEditQry ? DBEditQry->text().trimmed() : QString();
    if (text.isEmpty())
        return true;
    for (const char *field : {"Col_Caption", "Col_Name", "Col_FieldName"})
        if (valueText(DataSet, values, QString::fromLatin1(field)).contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

void TSysSetFace::DBEditQryChange()
{
    TDataSetQm *stru = face();
    if (!stru || !stru->Active())
        return;
    if (!DBEditQry->text().trimmed().isEmpty()) {
        // The record filter alone decides while a search text is typed.
        stru->setFilter(QString());
        // The typed text is no part of the filter string, so the filter is switched off and on to
        // have the rows tested again.
        stru->setFiltered(false);
        stru->setFiltered(true);
    } else if (stru->Filtered()) {
        // An emptied search box brings back the filter text that the search had cleared.
        stru->FilterEnable(kVisibleFilter);
    }
}

void TSysSetFace::DBGridQm1QmSetColumnEvent(QObject *)
{
    if (!SameText(MyLocale.LoginUserID, QStringLiteral("SYSDEV"))) {
        for (const char *c : kDeveloperColumns)
            DBGridQm1->HideColumn(QString::fromLatin1(c));
        // The alias tested is that of the grid being set, not of the dictionary rows shown in the
        // dialog.
        const TDataSetQm *ds = ActiveDBGrid ? dynamic_cast<TDataSetQm *>(ActiveDBGrid->dataSet()) : nullptr;
        if (ds && SameText(ds->QmAlias(), QStringLiteral("RAGEDITC")))
            DBGridQm1->HideColumn(QStringLiteral("Col_VisibleInGrid"));
    }
    // Texts and keys are the same list, so the stored value is the word the user picks.
    if (grid::GridColumn *calc = DBGridQm1->FindColumnByField(QStringLiteral("Col_CalcType")))
        SetColumnPickList(calc, QStringLiteral("SUM;Avg;Max;Min"), QStringLiteral("SUM;Avg;Max;Min"));
}

// Writes the dictionary first and rebuilds the grid afterwards, because the new SELECT list is
// generated from these rows. The modal result is set last, so an exception on the way does not
// close the dialog as confirmed.
void TSysSetFace::QmBtnOkClick()
{
    TDataSetQm *stru = face();
    if (!stru)
        return;
    TDataSetQm *ds = ActiveDBGrid ? dynamic_cast<TDataSetQm *>(ActiveDBGrid->dataSet()) : nullptr;
    {
        // Controls are enabled again only if this call disabled them; a caller's own disabling
        // stays in force. The guard also covers an exception while writing.
        const bool disable = !stru->ControlsDisabled();
        if (disable)
            stru->DisableControls();
        const auto enable = qScopeGuard([&] {
            if (disable)
                stru->EnableControls();
        });
        // The row being edited is settled and the filters are lifted before the updates are
        // applied, so the write does not start from a searched view.
        stru->CheckBrowseMode();
        stru->setFilter(QString());
        stru->setFiltered(false);
        stru->First();
        stru->ApplyUpdatesEx(false);
    }
    QWidget *owner = ActiveDBGrid ? GetParentForm(ActiveDBGrid) : nullptr;
    if (owner && InheritsFromName(owner, QStringLiteral("TQmQuery")) &&
        SameText(ActiveDBGrid->objectName(), QStringLiteral("DBGridQm1"))) {
        // The result grid of a query window renews its columns through its own column event; its
        // SQL is left alone here.
        if (ActiveDBGrid->OnQmSetColumnEvent)
            ActiveDBGrid->OnQmSetColumnEvent(nullptr);
    } else if (ds) {
        const QString command = ds->CommandSQL();
        // A procedure call has no SELECT list to exchange, so its command stays as it is.
        if (!command.isEmpty() && !command.startsWith(QLatin1String("Execute "), Qt::CaseInsensitive)) {
            TQmSQLParser generated(DataSetSQLGen(*ds, stru, true));
            TQmSQLParser current(ds->CommandText);
            // Only the SELECT list is taken from the generated statement; the other clauses stay
            // those of the current command.
            current.setSQLSelect(generated.SQLSelect());
            // Opening again reads the rows anew, which is why ShowSysSetFace refuses to start over
            // unsaved changes.
            ds->Close();
            ds->SetCommandText(current.SQLText());
            ds->Open();
        }
        // Columns are set up here only for an open dataset with neither AfterOpen nor AfterOpenEx
        // assigned.
        if (ds->Active() && !ds->AfterOpen && !ds->AfterOpenEx)
            GridEx().InitGridColumns(ActiveDBGrid);
    }
    SetModalResult(ui::mrOk);
}

// Runs once, guarded by m_released. The handlers go whatever the result was; changes are thrown
// away unless the dialog ended with OK.
void TSysSetFace::release()
{
    if (m_released)
        return;
    m_released = true;
    TDataSetQm *stru = face();
    if (!stru)
        return;
    stru->OnFilterRecord = nullptr;
    if (db::Field *caption = stru->FindField(QStringLiteral("Col_Caption")))
        caption->OnGetText = nullptr;
    if (result() != ui::mrOk) {
        // The open edit is cancelled before the change count is read, so both the row in progress
        // and the posted changes are dropped.
        if (stru->State() == db::DataSetState::Edit || stru->State() == db::DataSetState::Insert)
            stru->Cancel();
        if (stru->ChangeCount() > 0)
            stru->CancelUpdates();
    }
}

void TSysSetFace::FormClose(QObject *Sender, TCloseAction &Action)
{
    TQmForm::FormClose(Sender, Action);
    release();
}

void ShowSysSetFace(TDBGridQm *grid)
{
    // A colour/size matrix is built from the colour/size rows: their grid
    // beside it holds the columns to set.
    if (grid && InheritsFromName(dynamic_cast<const QObject *>(grid->dataSet()), QStringLiteral("TRagCross")))
        grid = grid->parentWidget() ? grid->parentWidget()->findChild<TDBGridQm *>(QStringLiteral("DBGridRag")) : nullptr;
    auto *ds = grid ? dynamic_cast<TDataSetQm *>(grid->dataSet()) : nullptr;
    if (!ds)
        return;
    // The dialog rebuilds the grid's columns and may read its rows again:
    // what the user changed in them is saved first.
    if (const TDataSetQm *face = ds->StruField(); face && face->Active()) {
        // Posting first turns an edit in progress into a counted change, so the test below sees it
        // too.
        if (ds->State() == db::DataSetState::Edit || ds->State() == db::DataSetState::Insert)
            ds->Post();
        if (ds->ChangeCount() > 0)
            RaiseMsg(QStringLiteral("请先保存数据，再使用此功能！"));
    }
    TDataSetQm *face = ds->StruField();
    // Rows read through the dictionary procedure cannot be written back:
    // the dialog edits them as read from the table.
    if (!face->CommandText.startsWith(QLatin1String("SELECT "), Qt::CaseInsensitive))
        face->CommandText = BuildStruFieldSQL(ds->QmAlias());
    auto *dialog = CreateForm(new TSysSetFace(GetParentForm(grid)));
    // Frees the dialog when ShowModal throws as well.
    const auto free = qScopeGuard([dialog] { delete dialog; });
    dialog->ActiveDBGrid = grid;
    dialog->DataFace->setDataSet(face);
    // A dictionary dataset left with its controls disabled would not refresh the dialog's grid.
    if (face->ControlsDisabled())
        face->EnableControls();
    dialog->ShowModal();
}
