// The line grid of the edit page: its columns and which may be edited, the
// per-line read-only rules, the column buttons, colours, double-click
// actions, attached files, the recent-sales column, and adding and
// deleting lines.

#include "documents/QmBillDataFx.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "core/SysCheckPassFr.h"
#include "core/SysPublicFx.h"
#include "platform/grid/GridModel.h"
#include "platform/io/IniFile.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>

#include <cmath>

namespace {

// Whole names are compared, ignoring case and surrounding spaces. In the list "S_SL; ZK" the field
// zk is found, but S_SLUnit is not, although it begins with a listed name.
bool listNames(const QString &list, const QString &field)
{
    for (const QString &item : list.split(u';', Qt::SkipEmptyParts))
        if (item.trimmed().compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Files that run a program are never started from a bill line.
bool isRunnable(const QFileInfo &file)
{
    static const QStringList suffixes = {QStringLiteral("exe"), QStringLiteral("bat"), QStringLiteral("cmd"),
                                         QStringLiteral("com"), QStringLiteral("sh"),  QStringLiteral("msi"),
                                         QStringLiteral("desktop"), QStringLiteral("scr"), QStringLiteral("vbs"),
                                         QStringLiteral("ps1"), QStringLiteral("jar"), QStringLiteral("appimage")};
    // The execute permission or a listed suffix is enough. Only the last suffix counts, so
    // report.pdf.exe is judged as exe.
    if (file.isExecutable() || suffixes.contains(file.suffix(), Qt::CaseInsensitive))
        return true;
    // The MIME type is the last test, for programs that have neither the permission nor a listed
    // suffix.
    const QString mime = QMimeDatabase().mimeTypeForFile(file).name();
    return mime.contains(QLatin1String("executable")) || mime == QLatin1String("application/x-sharedlib")
           || mime == QLatin1String("application/x-shellscript");
}

// Each form has its own section, so the day count chosen on one form does not change another's.
// The column set-up reads it and the double-click on the column writes it; both must build the
// name here.
QString latelySaleSection(const QString &formName)
{
    return QStringLiteral("Form.") + formName;
}

}  // namespace

// A price-limited user's price column, opened by another user's
// authorisation, stays open for that bill while the window's state changes
// under it (a save, a line added, the lines read again); another bill shown
// locks it again. The bill is known by its header key, kept on the window.
static const char *const kPriceOpenedFor = "PriceOpenedFor";

// An empty key means there is no bill to speak of: no header set, a closed or empty one, or one
// without IdenGuid. BillPriceOpened relies on that.
static QString billKey(const TQmBillData &bill)
{
    const TDataSetQm *M = bill.SqlMaster;
    const db::Field *key = M && M->Active() && !M->IsEmpty() ? M->FindField(QStringLiteral("IdenGuid")) : nullptr;
    return key ? key->asString() : QString();
}

// The window remembers one bill only. Opening the price on bill A and then on bill B replaces A's
// key, so A is locked again when it is next shown.
static void OpenBillPrice(TQmBillData &bill)
{
    bill.setProperty(kPriceOpenedFor, billKey(bill));
}

bool BillPriceOpened(const TQmBillData &bill)
{
    const QString opened = bill.property(kPriceOpenedFor).toString();
    // The test for an empty value comes first because a window where nothing was opened and a
    // window showing no bill both give an empty string, and those would otherwise match.
    return !opened.isEmpty() && opened.compare(billKey(bill), Qt::CaseInsensitive) == 0;
}

bool BillLinkFileMayOpen(const QString &path);
bool BillLinkFileMayOpen(const QString &path)
{
    const QFileInfo info(path);
    // A missing path or a folder is refused before the file is examined for being a program.
    return info.exists() && info.isFile() && !isRunnable(info);
}

grid::GridColumn *TQmBillData::LineColumn(const QString &field) const
{
    return DBGridQm1->FindColumnByField(field);
}

void TQmBillData::SetLineColumnReadOnly(const QString &field, bool readOnly)
{
    DBGridQm1->ColumnReadOnly(field, readOnly);
}

void TQmBillData::SetLineColumnVisible(const QString &field, bool visible)
{
    DBGridQm1->ColumnVisible(field, visible);
}

// The names come in the grid's own column order; hidden columns and columns bound to no field are
// left out.
QStringList TQmBillData::QmBillLineShownFields() const
{
    QStringList names;
    for (int c = 0; c < DBGridQm1->columnCountEx(); ++c)
        if (DBGridQm1->columnVisible(c) && !DBGridQm1->column(c).fieldName.isEmpty())
            names << DBGridQm1->column(c).fieldName;
    return names;
}

void TQmBillData::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    // 1.
    TQmBillBase::SqlDetailAfterOpen(DataSet);
    // 2.
    CreateQtyPanel();
    // 3. columns from the dictionary; the column set-up follows
    GridEx().InitGridColumns(DBGridQm1);
    // The line lookup resolves what is typed into the pick field when the
    // pick field is the one it looks up (the goods code, or its own key
    // field); another pick field (an income item, a goods category) takes
    // what is typed as it is: the lookup has no table to find it in.
    if (!QmDeltailPickField.isEmpty()
        && (fields::same(QmDeltailPickField, "Hpbh") || fields::same(QmDeltailPickField, QmSelectBoxDetail->KeyField)))
        if (db::Field *pick = SqlDetail->FindField(QmDeltailPickField))
            pick->OnSetText = [this](db::Field &f, const QString &text) { QmSelectBoxDetailSetText(f, text); };
    // 4. the line lookup takes the grid, so that the pick field's picker
    // opens by its key and a code that names nothing opens its list; a bill
    // whose form set no lookup picks goods
    if (!QmDeltailPickField.isEmpty() || SqlDetail->FindField(QStringLiteral("Hpbh"))) {
        // A lookup that already has a focus control was set up earlier, by the form or by a
        // previous opening of the lines, and keeps its settings.
        if (!QmSelectBoxDetail->FocusControl()) {
            // The goods defaults are given only to a lookup with no key field, on lines that have
            // Hpbh, and only when the pick field is Hpbh or unset. A form that picks something
            // else keeps its own lookup.
            if (QmSelectBoxDetail->KeyField.isEmpty() && SqlDetail->FindField(QStringLiteral("Hpbh"))
                && (QmDeltailPickField.isEmpty() || fields::same(QmDeltailPickField, "Hpbh"))) {
                QmSelectBoxDefaults(*QmSelectBoxDetail, QStringLiteral("Hpbh"));
                QmSelectBoxDetail->IsMultiSelect = true;
            }
            QmSelectBoxDetail->setFocusControl(DBGridQm1);
        }
        for (int c = 0; c < DBGridQm1->columnCountEx(); ++c)
            if (DBGridQm1->columnVisible(c)) {
                DBGridQm1->setSelectedColumn(c);
                break;
            }
    }
}

void TQmBillData::DBGridQm1QmSetColumnEvent(QObject *)
{
    TDBGridQm *G = DBGridQm1;
    // Without a running application the pointer is null, and each setting read through it counts
    // as off; the rights in FPower still apply.
    const TQmAppSettings *app = AppRunning() ? &Session().App : nullptr;
    // The columns are made anew with the lines: the line lookup's button too.
    if (QmSelectBoxDetail->FocusControl() == G)
        QmSelectBoxDetail->QmConnection(nullptr, G, nullptr);
    // 1.
    G->setIndicator(app && app->PiQmBillShowRowNo);
    G->autoSortMarking = false;
    // 2. the line's warehouse
    if (grid::GridColumn *ck = LineColumn(QStringLiteral("Ckbh"))) {
        if (app && app->PiQmBillMxCkbhChild) {
            QmSelectBoxDetailCkbh->setFocusControl(G);
        } else {
            ck->buttonStyle = grid::ButtonStyle::DropDown;
            ck->onButtonClick = [this](grid::GridColumn &) { PickLineWarehouse(); };
        }
        const QString form = Name();
        // These two forms keep the read-only state the column came with. On the others the
        // warehouse is read-only unless PIQmBillMxUseMultiCk is on, and even then it stays
        // read-only for the three classes named here.
        if (form.compare(QLatin1String("BillHpListStru"), Qt::CaseInsensitive) != 0
            && form.compare(QLatin1String("BillHpWorkLine"), Qt::CaseInsensitive) != 0) {
            if (app && app->PIQmBillMxUseMultiCk)
                ck->readOnly = InheritsFrom(QStringLiteral("TBillPSRequisition")) || InheritsFrom(QStringLiteral("TBillPSReinforce"))
                               || InheritsFrom(QStringLiteral("TBillPSReinforceTh"));
            else
                ck->readOnly = true;
        }
        G->columnChanged(G->columnOfField(QStringLiteral("Ckbh")));
    }
    // 3. batches, units and prices
    for (const char *name : {"Scpc", "Scpc2"})
        if (grid::GridColumn *c = LineColumn(QLatin1String(name))) {
            c->buttonStyle = grid::ButtonStyle::DropDown;
            c->onButtonClick = [this](grid::GridColumn &) { PickLineBatch(); };
            G->columnChanged(G->columnOfField(QLatin1String(name)));
        }
    if (grid::GridColumn *c = LineColumn(QStringLiteral("HpUnitName"))) {
        c->buttonStyle = grid::ButtonStyle::DropDown;
        c->onButtonClick = [this](grid::GridColumn &) { PickLineUnit(); };
        G->columnChanged(G->columnOfField(QStringLiteral("HpUnitName")));
    }
    const bool priceLocked = (app && app->PrQmIsLimitEditPrice) || !FPower->acPriceEdit;
    if (grid::GridColumn *c = LineColumn(QStringLiteral("D_DJ"))) {
        // The button is added only when the column has none, so running the set-up again on the
        // same column does not add a second one.
        if (c->editButtons.empty()) {
            grid::EditButton b;
            b.onClick = [this](grid::GridColumn &, grid::EditButton &) { PickLineUnit(); };
            c->editButtons.push_back(b);
        }
        // An authorisation lifts the price limit only for a user who has acPriceEdit. Limited,
        // with acPriceEdit and this bill opened: the column is left as it is. Without acPriceEdit
        // it is locked whatever was opened.
        if (priceLocked && !(FPower->acPriceEdit && BillPriceOpened(*this)))
            c->readOnly = true;
        G->columnChanged(G->columnOfField(QStringLiteral("D_DJ")));
    }
    // 4. the user's read-only line fields
    for (const QString &f : FPower->acReadOnlyMx.split(u';', Qt::SkipEmptyParts))
        SetLineColumnReadOnly(f.trimmed(), true);
    // 5.
    if (priceLocked)
        for (const char *f : {"D_DJTax", "J_JE", "J_JEHS"})
            SetLineColumnReadOnly(QLatin1String(f), true);
    if (app && app->PrQmIsLimitEditZk)
        SetLineColumnReadOnly(QStringLiteral("ZK"), true);
    if (FPower->acPriceHide)
        for (const char *f : {"D_DJ", "D_DJTax", "D_DJZK", "J_JE", "J_JEZK", "J_JEZKE", "J_JEHS"})
            SetLineColumnVisible(QLatin1String(f), false);
    // 6. the remark phrases
    const QString remark = QStringLiteral("BZ_") + SqlDetail->QmAlias();
    if (grid::GridColumn *c = LineColumn(remark)) {
        if (c->editButtons.empty()) {
            grid::EditButton b;
            b.onClick = [this](grid::GridColumn &, grid::EditButton &) { PickLineMemo(); };
            c->editButtons.push_back(b);
        }
        G->columnChanged(G->columnOfField(remark));
    }
    // 7. the recent-sales column
    FLatelySale = 0;
    if (grid::GridColumn *c = LineColumn(QStringLiteral("S_LatelySale")); c && c->visible) {
        int days = 30;
        if (LocalIni) {
            bool ok = false;
            const int v = LocalIni->readString(latelySaleSection(Name()), QStringLiteral("LatelySaleDays"), QStringLiteral("30")).toInt(&ok);
            // Text that is no number falls back to 30, while 45 is taken as 45. A stored 0 is also
            // a number: it is kept and leaves the calculation off.
            days = ok ? v : 30;
        }
        FLatelySale = days;
        c->title = LangStr(QString::number(days) + QStringLiteral("天销售"), QStringLiteral("Sales %1 Days").arg(days));
        if (Session().Locale.ChineseTrad)
            c->title = ToTraditional(c->title);
        G->columnChanged(G->columnOfField(QStringLiteral("S_LatelySale")));
    }
}

void TQmBillData::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    // The base's handler (stock panel, picture) runs once, after the rules:
    // it asks the server for the line's stock.
    TDataSetQm *D = SqlDetail;
    // A walk over the lines with the controls off passes lines nobody sees.
    if (D->Active() && !D->IsEmpty() && D->State() == db::DataSetState::Browse && !D->ControlsDisabled()) {
        // 1. a serial line counts its serial numbers; the user's own
        // read-only quantities stay locked on every line, serials or not
        bool ro = listNames(FPower->acReadOnlyMx, QStringLiteral("S_SLUnit")) || listNames(FPower->acReadOnlyMx, QStringLiteral("S_SL"));
        if (Features().FCalcSil && SqlSil->Active() && DetailCols().ISSil)
            ro = ro || DetailCols().ISSil.flag();
        // 2.
        if (QmDeltailPickField.compare(QLatin1String("Hpbh"), Qt::CaseInsensitive) == 0 || QmDeltailPickField.isEmpty()) {
            const bool unitListed = listNames(FPower->acReadOnlyMx, QStringLiteral("HpUnitName"));
            const bool multiUnit = Session().App.PiMultiUnit;
            SetLineColumnReadOnly(QStringLiteral("HpUnitName"), ro || !multiUnit || unitListed);
            const bool rateEdit = Session().App.PiQmBillHpUnitRateEdit;
            const QString unit = fields::text(DetailCols().HpUnitName);
            const QString base = fields::text(DetailCols().HpUnit);
            // The rate can be edited only when the line's unit differs from its base unit. With
            // base pc and unit box it is open if rate editing is on and nothing else locks it;
            // with unit pc it is locked, whatever the setting.
            SetLineColumnReadOnly(QStringLiteral("HpUnitRate"),
                                  ro || !rateEdit || unit.compare(base, Qt::CaseInsensitive) == 0 || unitListed);
        }
        // 3.
        if (Features().FCalcQty) {
            SetLineColumnReadOnly(QStringLiteral("S_SLUnit"), ro);
            SetLineColumnReadOnly(QStringLiteral("S_SL"), ro);
        }
        // 4.
        DBGridQm1->viewport()->update();
    }
    TQmBillBase::SqlDetailAfterScroll(DataSet);
}

void TQmBillData::QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text)
{
    TQmBillBase::QmSelectBoxDetailSetTextAfter(Sender, Text);
    TDataSetQm *D = SqlDetail;
    // The automatic batch number from the bill date.
    const QString format = Session().App.PiUseScpcDateFormat;
    const QString alias = SqlMaster->QmAlias();
    // The batch is filled only for type 2, with a date format set, outside the XS and DrawHp
    // bills. The line must also be marked IsScpc and have a blank batch, so a number already there
    // is never overwritten.
    if (FCalcScpcType == 2 && !format.isEmpty() && alias.compare(QLatin1String("XS"), Qt::CaseInsensitive) != 0
        && alias.compare(QLatin1String("DrawHp"), Qt::CaseInsensitive) != 0)
        if (db::Field *is = D->FindField(QStringLiteral("IsScpc")); is && is->asBoolean())
            if (db::Field *scpc = D->FindField(QStringLiteral("Scpc")); scpc && scpc->asString().trimmed().isEmpty()) {
                // Edit is called only from Browse; a line already being edited or added keeps its
                // state.
                if (D->State() == db::DataSetState::Browse)
                    D->Edit();
                scpc->setValue(MasterCols().NDate.dateTime().toString(format));
            }
    if (FLatelySale > 0)
        QmBillCalcLatelySale();
}

// Sums the sales of the line's goods in the line's warehouse since a day counted back from the
// bill's date, and writes the result in the line's unit. The line is left in edit, so a caller
// that walks the lines must post each one.
void TQmBillData::QmBillCalcLatelySale()
{
    TDataSetQm *D = SqlDetail;
    db::Field *target = D->FindField(QStringLiteral("S_LatelySale"));
    if (!target || D->IsEmpty())
        return;
    // The days are counted back from the bill's date, not from today: with 30 days, a bill dated
    // the 31st starts on the 1st of the same month.
    const QDate from = MasterCols().NDate.dateTime().date().addDays(-FLatelySale);
    // The values fill P0, P1 and P2 by position, so their order must follow the query: start date,
    // warehouse, goods.
    const db::Variant sum = GetSQLValue(
        QStringLiteral("SELECT SUM(S_SL) as S_SL FROM XS INNER JOIN XSMX ON XS.IdenGuid=XSMX.BillGuid\r\nWhere XS.NDate>=:P0 and "
                       "XS.BillNaID not in (2021,2022,2026,2027) and XSMX.Ckbh=:P1 and XSMX.Hpbh=:P2 and XSMX.ISOK=1"),
        {from.toString(Qt::ISODate), ValueOrZero(DetailCols().Ckbh), ValueOrZero(DetailCols().Hpbh)},
        QStringLiteral("S_SL"));
    double rate = DetailCols().HpUnitRate ? DetailCols().HpUnitRate.num() : 1;
    // A missing or zero rate counts as 1, which avoids a division by zero. A sum of 120 at a rate
    // of 12 gives 10.
    if (rate == 0)
        rate = 1;
    if (D->State() == db::DataSetState::Browse)
        D->Edit();
    // A sum over no rows is NULL in SQL, so goods without sales show 0 rather than an empty cell.
    target->setValue((sum.isNull() ? 0.0 : sum.toDouble()) / rate);
}

void TQmBillData::DBGridQm1GetCellParams(int Column, db::Field *, grid::CellParams &Params)
{
    if (Column < 0 || Column >= DBGridQm1->columnCountEx())
        return;
    const QString &F = DBGridQm1->column(Column).fieldName;
    db::DataSet &D = *SqlDetail;
    auto is = [&F](const char *n) { return F.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    CellFields &K = FCellFields;
    // This runs for each cell painted, so the fields are looked up once and kept. A new fields
    // generation means the kept pointers belong to an old set and must be fetched again before
    // use.
    if (K.generation != D.fieldsGeneration())
        K = {D.fieldsGeneration(), D.FindField(QStringLiteral("IdenGuid")), D.FindField(QStringLiteral("LastGuid")),
             D.FindField(QStringLiteral("HpCalcTypeBase")), D.FindField(QStringLiteral("RootGuid"))};
    // 1.
    if (is("S_KCSL"))
        Params.font.setBold(true);
    // 2. the package being edited and its members
    if (Features().FCalcRoot && K.idenGuid) {
        const bool package = K.calcType && K.calcType->asInteger() == 3;
        if (!SCurrentLastGuid.isEmpty() && (is("Hpbh") || is("UnitBarcode") || is("Hpmc"))) {
            // Members are matched by their LastGuid, the package line by its own IdenGuid together
            // with calculation type 3. Only the code, barcode and name cells are coloured.
            const QString last = K.lastGuid ? K.lastGuid->asString() : QString();
            if (last == SCurrentLastGuid || (K.idenGuid->asString() == SCurrentLastGuid && package))
                Params.background = QColor(0xA6, 0xCB, 0xF0);  // 15780518
        }
        if (K.rootGuid) {
            // An empty RootGuid marks a top line, which is bold if it is a package. A filled one
            // marks a line under another, shown in italics whatever its type.
            if (K.rootGuid->asString().isEmpty()) {
                if (package)
                    Params.font.setBold(true);
            } else {
                Params.font.setItalic(true);
            }
        }
    }
    // 3. long since the last sale
    if (is("LatelySale") || is("LastSaleEx")) {
        db::Field *f = D.FindField(F);
        // A line with no date is given day number 2 instead of being skipped, so it still goes
        // through the age test below.
        const double last = f && !f->isNull() ? f->asFloat() : 2;
        // Only whole days count: 30.9 becomes 30 and stays uncoloured, 31 to 60 turns magenta and
        // 61 turns red. The larger limit has to be tested first, or the red would never be
        // reached.
        const double days = std::floor(db::dateTimeToDays(QDateTime::currentDateTime()) - last);
        if (days > 60)
            Params.background = QColor(255, 0, 0);
        else if (days > 30)
            Params.background = QColor(255, 0, 255);
    }
}

void TQmBillData::DBGridQm1DblClick(QObject *)
{
    const int col = DBGridQm1->selectedColumn();
    if (col < 0 || !SqlDetail->Active() || SqlDetail->IsEmpty())
        return;
    const QString F = DBGridQm1->column(col).fieldName;
    db::Field *field = SqlDetail->FindField(F);
    auto is = [&F](const char *n) { return F.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (is("LinkFileName") && field) {
        const QString path = field->asString().trimmed();
        if (BillLinkFileMayOpen(path))
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
        else if (QFileInfo::exists(path))
            MsgBox(LangStr(QStringLiteral("不能打开可执行文件：") + path, QStringLiteral("Programs are not opened from a bill: ") + path),
                   ui::MB_ICONWARNING);
    } else if (is("D_DJ") && Session().App.PrQmIsLimitEditPrice) {
        // Another user, not price-limited himself, lets the price be typed.
        if (SysCheckPassExecute(QStringLiteral("修改单价需要权限！"), QStringLiteral("QmIsLimitEditPrice"),
                                QStringLiteral("acOpen"), QStringLiteral("False"))) {
            // The bill is recorded as well as the column unlocked, because the column set-up runs
            // again when the columns are remade and would otherwise lock the price.
            OpenBillPrice(*this);
            SetLineColumnReadOnly(QStringLiteral("D_DJ"), false);
        }
    } else if (F.startsWith(QLatin1String("BZ_"), Qt::CaseInsensitive)) {
        if (QApplication::keyboardModifiers() & Qt::ControlModifier)
            PickLinePhrases();
        else
            PickLineMemo();
    } else if (is("S_LatelySale")) {
        QString value = QString::number(FLatelySale);
        // Cancelling leaves the day count, the title and the lines as they were.
        if (!InputQueryEx(QStringLiteral("N天以内销售数量"), QStringLiteral("N天以内销售数量"), value))
            return;
        bool ok = false;
        FLatelySale = value.trimmed().toInt(&ok);
        // Text that is no number becomes 0. That is stored and shown in the title, and goods
        // picked afterwards are no longer calculated.
        if (!ok)
            FLatelySale = 0;
        if (LocalIni)
            LocalIni->writeString(latelySaleSection(Name()), QStringLiteral("LatelySaleDays"), QString::number(FLatelySale));
        if (grid::GridColumn *c = LineColumn(QStringLiteral("S_LatelySale"))) {
            c->title = LangStr(QString::number(FLatelySale) + QStringLiteral("天销售"), QStringLiteral("Sales %1 Days").arg(FLatelySale));
            DBGridQm1->columnChanged(col);
        }
        const QString current = DetailCols().IdenGuid.text();
        {
            db::ControlsDisabler quiet(*SqlDetail);
            for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
                QmBillCalcLatelySale();
                // The calculation leaves the line in edit, so it is posted before the walk goes
                // on. A line left in Browse, as when the field is absent, has nothing to post.
                if (SqlDetail->State() != db::DataSetState::Browse)
                    SqlDetail->Post();
            }
        }
        SqlDetail->Locate(QStringLiteral("IdenGuid"), db::Variant(current));
    }
    // Any bill number opens its bill.
    if (field && !field->isNull() && !field->asString().isEmpty()
        && (is("JHOrderNo") || is("LinkBillNo") || is("JHNO") || is("BillNo") || is("LinkOrderNo") || is("LinkProjectNo")
            || F.contains(QLatin1String("BillNo"), Qt::CaseInsensitive))
        && SysPublic)
        SysPublic->QmBillNo2Class(field->asString());
}

void TQmBillData::DBGridQm1ContextPopup(QObject *, bool &Handled)
{
    const int col = DBGridQm1->selectedColumn();
    if (col < 0 || DBGridQm1->column(col).fieldName.compare(QLatin1String("LinkFileName"), Qt::CaseInsensitive) != 0)
        return;
    // Set before the dialog opens, so the click on this column counts as handled even when no file
    // is chosen.
    Handled = true;
    const QStringList files = QFileDialog::getOpenFileNames(this);
    if (files.isEmpty() || !SqlDetail->Active() || SqlDetail->IsEmpty())
        return;
    // One file per line from the current one down, stopping at the last line.
    for (int i = 0; i < files.size(); ++i) {
        // The first file goes to the current line itself, so the move down is skipped for it. With
        // five files and three lines left, three are stored and the last two are dropped; no lines
        // are added.
        if (i > 0) {
            SqlDetail->Next();
            if (SqlDetail->Eof())
                break;
        }
        SqlDetail->Edit();
        DetailCols().LinkFileName.set(files.at(i));
        SqlDetail->Post();
    }
    DBGridQm1->viewport()->update();
}

void TQmBillData::QmBtnAddNewClick(QObject *)
{
    if (DBGridQm1->readOnly() || !QmBtnSave->isEnabled() || !SqlDetail->Active())
        return;
    if (!QmDeltailPickField.isEmpty() && SqlDetail->FindField(QmDeltailPickField)
        && SqlDetail->Locate(QmDeltailPickField, db::Variant(QString()))) {
        SqlDetail->Edit();
    } else {
        SqlDetail->Append();
    }
    DBGridQm1->setFocus();
    for (int c = 0; c < DBGridQm1->columnCountEx(); ++c)
        if (DBGridQm1->columnVisible(c)) {
            DBGridQm1->setSelectedColumn(c);
            break;
        }
    // The editor opens on the selected cell, so the first visible column must be selected before
    // this call.
    DBGridQm1->showEditor();
}

void TQmBillData::QmBtnDeleteClick(QObject *)
{
    if (DBGridQm1->readOnly() || !QmBtnDelete->isEnabled() || !SqlDetail->Active() || SqlDetail->IsEmpty())
        return;
    if (MsgBox(QStringLiteral("QmBillData_Ask_Delete"), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    // The cell editor is closed while its line still exists, so that it does not stay open over a
    // line that has been deleted.
    if (DBGridQm1->editorMode())
        DBGridQm1->hideEditor();
    QmBillDeleLine();
    // The totals event is fired after the deletion, so that its handlers see only the lines that
    // remain.
    TQmBillEvent::Fire(BillEvent->OnBillMasterSum, nullptr);
}
