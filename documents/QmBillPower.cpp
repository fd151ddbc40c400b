// The bill's rights loader, its read-only rules and the stock panel beside
// its lines.
#include "documents/QmBillPower.h"

#include "components/views/ImageQm.h"
#include "core/LarkSrvLibrary_Intf.h"
#include "core/QmAccountOption.h"
#include "core/QmDataSetFx.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmServerFileCache.h"
#include "core/QmSession.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "core/QmAnswersAhead.h"
#include "documents/QmBillBaseFx.h"
#include "platform/db/DataPacket.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

#include <cmath>

namespace {

// A right counts as set when its row exists and IsChecked reads as true; a missing row or column
// means not set. Locate leaves Rows standing on the row it found, which BillPowerFromRows relies
// on for acReadOnlyMx.
bool isSet(db::DataSet &rows, const QString &powerId)
{
    if (!rows.Locate(QStringLiteral("PowerID"), db::Variant(powerId), db::LocateOptions{true}))
        return false;
    const db::Field *f = rows.FindField(QStringLiteral("IsChecked"));
    // A bit column or the text '1', as the account set's version stores it.
    return f && (f->asString().trimmed() == QStringLiteral("1") || f->asBoolean());
}

bool isOneOf(const QString &s, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (s.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

// Rights are added to what P already holds: the table can switch a flag on but not off, so P
// should come in with its defaults. Closed Rows leave P untouched.
void BillPowerFromRows(TQmModulePower &P, db::DataSet &Rows, int RgCkType)
{
    if (!Rows.Active())
        return;
    struct Right
    {
        const char *powerId;
        bool TQmModulePower::*flag;
    };
    static const Right rights[] = {
        {"acNew", &TQmModulePower::acNew},
        {"acEdit", &TQmModulePower::acEdit},
        {"acDel", &TQmModulePower::acDel},
        {"acPrint", &TQmModulePower::acPrint},
        {"acReAuditing", &TQmModulePower::acAuditingRe},
        {"acAuditing", &TQmModulePower::acAuditing},
        {"acAuditing2", &TQmModulePower::acAuditing2},
        {"acBillDraft", &TQmModulePower::acBillDraft},
        {"acVoid", &TQmModulePower::acVoid},
        {"acNegative", &TQmModulePower::acNegative},
        {"acBillEditSelf", &TQmModulePower::acBillEditSelf},
        {"acBillEditOther", &TQmModulePower::acBillEditOther},
        {"acPriceHide", &TQmModulePower::acPriceHide},
        {"acXsCash", &TQmModulePower::acXsCash},
    };
    for (const Right &r : rights)
        if (isSet(Rows, QLatin1String(r.powerId)))
            P.*r.flag = true;
    // Report design is for users who are not restricted to branches.
    if (RgCkType == 0 && isSet(Rows, QStringLiteral("acRptEdit")))
        P.acEditRpt = true;
    // Assigned both ways, unlike the flags of the table, so a missing row clears it.
    P.acBillViewOther = isSet(Rows, QStringLiteral("acBillViewOther"));
    if (isSet(Rows, QStringLiteral("acPriceEdit")))
        P.acPriceEdit = false;
    // The isSet call must come directly before this read: it has moved Rows to the acReadOnlyMx
    // row, and PowerReadOnlyMx is taken from that row. Another isSet in between would read the
    // text of a different right.
    if (isSet(Rows, QStringLiteral("acReadOnlyMx")))
        if (const db::Field *f = Rows.FindField(QStringLiteral("PowerReadOnlyMx")))
            P.acReadOnlyMx = f->asString();
}

// Works in two stages. The bill's own state (maker, date, audit, void) binds saved bills alone;
// the warehouse restriction after it binds new bills too. The first stage that says read-only
// settles it.
bool BillReadOnly(const TBillReadOnlyInput &In)
{
    bool readOnly = false;
    if (In.Saved) {
        // The two rights do not stand in for each other: a user's own bill asks for acBillEditSelf
        // alone, someone else's for acBillEditOther alone.
        if (In.OwnBill ? !In.acBillEditSelf : !In.acBillEditOther)
            readOnly = true;
        else if (In.NDate > 0 && In.AccountDateMax > In.NDate && !isOneOf(In.MasterAlias, {"HPListStru", "PsPromotion"}))
            readOnly = true;
        else if (In.HasAuditing && In.StoredAuditing)
            readOnly = true;
        else if (In.CalcVoid && !In.UserVoid.isEmpty())
            readOnly = true;
    }
    // No restriction list, or a header without Ckbh, means no warehouse check. When the warehouse
    // lies outside the list, RgCkType 0 locks the bill outright; with another type the four forms
    // below stay editable if ItemBh matches the list instead.
    if (!readOnly && !In.RgCkbh1.isEmpty() && In.HasCkbh && !MatchPrefixFields(In.RgCkbh1, In.Ckbh)) {
        if (In.RgCkType == 0)
            readOnly = true;
        else
            readOnly = !(isOneOf(In.FormName, {"BillPSRequisition", "BillPSReinforceTh", "BillPSDepute", "BillPSDepure"})
                         && MatchPrefixFields(In.RgCkbh1, In.ItemBh));
    }
    return readOnly;
}

// The two forms named first show the stock of the header's Ckbhto, whatever the line says.
// Elsewhere the line's warehouse applies unless three things hold together: the user may view all
// stock, the stock grid exists and its current-warehouse switch is off. Then the result is empty,
// as it is for lines without a Ckbh column.
QString BillInvenWarehouse(const TBillInvenInput &In)
{
    if (isOneOf(In.FormName, {"BillPSReinforceTh", "BillPSDepure"}))
        return In.Ckbhto;
    if (In.LinesHaveCkbh && (!In.RgViewAllInven || !In.HasStockGrid || In.StockCurrChecked))
        return In.LineCkbh;
    return QString();
}

// ---- the bill base's members ------------------------------------------------

void TQmBillBase::QmEventCheckReadOnly(QObject *, bool &vReadOnly)
{
    // A closed or empty header leaves the form editable. The answer goes out twice, through
    // vReadOnly and through QmEvent->QmReadOnly, so both have to be set from the same value.
    vReadOnly = false;
    if (SqlMaster->Active() && !SqlMaster->IsEmpty()) {
        auto field = [this](const char *name) { return SqlMaster->FindField(QLatin1String(name)); };
        TBillReadOnlyInput in;
        const db::UpdateStatus status = SqlMaster->UpdateStatus();
        // A row still being inserted, or one whose update status is neither unmodified nor
        // modified, counts as new. The maker, date, audit and void rules then do not apply to it.
        in.Saved = SqlMaster->State() != db::DataSetState::Insert
                   && (status == db::UpdateStatus::Unmodified || status == db::UpdateStatus::Modified);
        in.OwnBill = Session().IsLoginUser(bill::str(field("zdrbh")));
        in.acBillEditSelf = FPower->acBillEditSelf;
        in.acBillEditOther = FPower->acBillEditOther;
        // With no valid account date the 0 can't exceed a positive NDate, so the date rule in
        // BillReadOnly never fires.
        in.AccountDateMax = AccountDateMax.isValid() ? db::dateTimeToDays(AccountDateMax) : 0;
        if (const db::Field *d = field("NDate"); d && !d->isNull())
            in.NDate = d->asDateTime();
        in.MasterAlias = SqlMaster->QmAlias();
        if (const db::Field *a = field("IsAuditing")) {
            in.HasAuditing = true;
            // A saved bill is judged by the old value, so that ticking IsAuditing in the current
            // edit does not lock the header before the change is stored.
            in.StoredAuditing = in.Saved ? a->oldValue().toBool() : a->asBoolean();
        }
        in.CalcVoid = Features().FCalcVoid;
        in.UserVoid = bill::str(field("UserVoid"));
        in.RgCkbh1 = Session().App.RgCkbh1;
        in.RgCkType = Session().App.RgCkType;
        in.HasCkbh = field("Ckbh") != nullptr;
        in.Ckbh = bill::str(field("Ckbh"));
        in.FormName = Name();
        in.ItemBh = bill::str(field("ItemBh"));
        vReadOnly = BillReadOnly(in);
    }
    QmEvent->QmReadOnly = vReadOnly;
}

// Gathers the form's state for BillInvenWarehouse. The line's warehouse comes in as a parameter,
// so the answer can be worked out for a warehouse other than the current line's.
QString TQmBillBase::StockPanelWarehouse(const QString &lineCkbh)
{
    TBillInvenInput in;
    in.FormName = Name();
    in.Ckbhto = bill::str(SqlMaster->FindField(QStringLiteral("Ckbhto")));
    in.LinesHaveCkbh = SqlDetail->FindField(QStringLiteral("Ckbh")) != nullptr;
    in.LineCkbh = lineCkbh;
    in.RgViewAllInven = Session().App.RgViewAllInven;
    in.HasStockGrid = DBGridInv != nullptr;
    in.StockCurrChecked = NInvenStockCurrChecked;
    return BillInvenWarehouse(in);
}

// Loads the stock panel for the current line. Each early return leaves the panel's former content
// standing, since SQLInv is closed only once a new packet is in hand.
void TQmBillBase::RefreshBillInven()
{
    if (!SqlDetail->Active() || SqlDetail->IsEmpty())
        return;
    const QString hpbh = bill::str(SqlDetail->FindField(QStringLiteral("Hpbh")));
    const db::Field *barcodeType = SqlDetail->FindField(QStringLiteral("BarcodeType"));
    // Colour/size goods show their stock in the colour/size panel.
    if (hpbh.isEmpty() || !barcodeType || barcodeType->asInteger() < 9)
        return;
    if (!DBSrvProxy)
        return;
    const QString warehouse = StockPanelWarehouse(bill::str(SqlDetail->FindField(QStringLiteral("Ckbh"))));
    // An answer fetched ahead is found by the call's name and its two arguments, so they must
    // match those of the direct call below, order included. Without one the server is asked now.
    std::optional<QByteArray> ahead = TQmAnswersAhead::Take(QStringLiteral("GetBillInven"), {warehouse, hpbh});
    const QByteArray packet = ahead ? std::move(*ahead) : DBSrvProxy->GetBillInven(warehouse, hpbh);
    SQLInv->Close();
    SQLInv->SetData(db::decodePacket(packet));
    // Called directly once the new data is in, because it looks up S_KCSL in SQLInv and hangs the
    // pack text on that field.
    SQLInvAfterOpen(*SQLInv);
}

void TQmBillBase::SQLInvAfterOpen(db::DataSet &)
{
    // Stock counted in packs where the lines carry unit packs: the panel
    // shows the quantity the way the lines do.
    if (!DBGridInv || !SqlDetail->CalcUnitPack)
        return;
    // The pack name and the rate are read from the current line each time the text is asked for,
    // not kept from the moment of opening.
    if (db::Field *qty = SQLInv->FindField(QStringLiteral("S_KCSL")))
        qty->OnGetText = [this](db::Field &f, QString &text, bool display) {
            // Only the display text is changed; a null and the text for editing stay as they are.
            if (!display || f.isNull())
                return;
            const QString pack = bill::str(SqlDetail->FindField(QStringLiteral("UnitPack")));
            const double rate = bill::num(Engine().Line().Rate);
            if (pack.isEmpty() || rate <= 1)
                return;
            const double qtyBase = f.asFloat();
            // The cast cuts the fraction off, so the packs are whole and the rest stays in base
            // units: 29 at rate 12 gives 2 packs and 5 left, shown as "2", the pack name and "+5";
            // 24 shows the 2 packs alone.
            const qint64 packs = qint64(qtyBase / rate);
            const double rest = qtyBase - double(packs) * rate;
            text = QString::number(packs) + pack;
            if (rest != 0)
                text += QLatin1Char('+') + QString::number(rest, 'g', 10);
        };
}

void TQmBillBase::SqlDetailAfterScroll(db::DataSet &)
{
    // While controls are disabled, as during SetPrice's walk over the lines, scrolling must not
    // ask for stock and a picture at every row.
    if (SqlDetail->ControlsDisabled() || SqlDetail->Eof()
        || QmDeltailPickField.compare(QLatin1String("Hpbh"), Qt::CaseInsensitive) != 0)
        return;
    RefreshBillInven();
    if (TImageQm *image = ImageLive) {
        // Cleared before the lookup, so a line without goods, without a picture or with data that
        // is not a readable JPEG doesn't keep showing the previous line's picture.
        image->clearPicture();
        const QString hpbh = bill::str(SqlDetail->FindField(QStringLiteral("Hpbh")));
        if (hpbh.isEmpty())
            return;
        const std::optional<QByteArray> stream = GetGoodsPictureStream(hpbh, 0);
        if (!stream || stream->isEmpty())
            return;
        QImage picture;
        if (picture.loadFromData(*stream, "JPEG"))
            image->setPicture(picture);
    }
}

void TQmBillBase::NInvenColorCurrClick(QObject *)
{
    NInvenColorCurrChecked = !NInvenColorCurrChecked;
    SetOption(QStringLiteral("QmBillData.NInvenColorCurr.Checked"),
              NInvenColorCurrChecked ? QStringLiteral("True") : QStringLiteral("False"), Session().Locale.LoginUserID);
}

void TQmBillBase::NInvenStockCurrClick(QObject *)
{
    // StockPanelWarehouse reads this flag the next time the panel is loaded; the click itself only
    // flips it and stores it under the login user.
    NInvenStockCurrChecked = !NInvenStockCurrChecked;
    SetOption(QStringLiteral("QmBillData.NInvenStockCurr.Checked"),
              NInvenStockCurrChecked ? QStringLiteral("True") : QStringLiteral("False"), Session().Locale.LoginUserID);
}

void TQmBillBase::QmEventQmSaveFace(QObject *)
{
    auto *panel = findChild<QWidget *>(QStringLiteral("QmPanelRag"));
    if (panel) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const int screenWidth = screen ? screen->geometry().width() : 1024;
        // A side panel beside the lines (not above or below them).
        const bool beside = panel->property("Align").toString().compare(QLatin1String("alLeft"), Qt::CaseInsensitive) == 0
                            || panel->property("Align").toString().compare(QLatin1String("alRight"), Qt::CaseInsensitive) == 0
                            || !panel->property("Align").isValid();
        // The width is cut before SaveFormSize, so the smaller one is stored. On a 1920 screen a
        // panel 1000 wide exceeds 960 and becomes 430; on an 800 screen anything above 400 becomes
        // 400.
        if (beside && panel->width() > screenWidth / 2)
            panel->resize(screenWidth <= 800 ? 400 : 430, panel->height());
        SaveFormSize(panel);
    }
    if (auto *serials = findChild<QWidget *>(QStringLiteral("QmPanelSil")))
        SaveFormSize(serials);
    // The stock grid's own size, which it is built with again.
    if (auto *stock = findChild<QWidget *>(QStringLiteral("DBGridInv")))
        SaveFormSize(stock);
}

int ReceiptEditDays(const QString &userId)
{
    try {
        return GetSQLValue(QStringLiteral("SELECT BillXSPayEditDays FROM UserInfo Where UserID=:P1"), {db::Variant(userId)},
                           QStringLiteral("BillXSPayEditDays"))
            .toInt();
    } catch (const std::exception &) {
        // ReceiptEditDaysOver takes 0 as no limit, so a query that fails this way does not stop
        // the user from editing.
        return 0;
    }
}

bool ReceiptEditDaysOver(int days, const db::Variant &storedNDate)
{
    if (days < 1 || storedNDate.isNull())
        return false;
    // Both sides are cut to whole days, so calendar days count and not hours: stored at 45000.9
    // and asked at 45003.1, the difference is 3 and a limit of 3 is reached.
    return std::floor(QmServerTime()) - std::floor(storedNDate.toDouble()) >= days;
}
