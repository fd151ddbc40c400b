// The barcode entry bar of every bill: short commands typed into it and
// articles scanned into it, each scan a new line or more of an existing one.
#include "components/edits/DBEditQm.h"
#include "components/pickers/QmSelectBox.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmAnswersAhead.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsSys.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "documents/EditKeyFilter.h"
#include "documents/QmBillBaseFx.h"
#include "platform/db/FieldHandle.h"
#include "platform/io/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include <cmath>

using bill::num;
using bill::str;

namespace {

// The columns the bar's commands name beyond the line engine's, in the data
// sets they read (the lines, the header, a goods pick, a stock query, the
// serial rows): found in each where a command uses it.
struct BarColumns
{
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Text UnitName{"UnitName"};
    fields::Num UnitRate{"UnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text Scpc{"Scpc"};
    fields::Text Barcode1{"Barcode1"};

    explicit BarColumns(const db::DataSet &ds)
    {
        fields::bindAll(ds, std::tie(Hpbh, HpUnitName, UnitName, UnitRate, Ckbh, Scpc, Barcode1));
    }
};

bool isEditing(const db::DataSet &ds)
{
    return ds.State() == db::DataSetState::Edit || ds.State() == db::DataSetState::Insert;
}

// Characters below 33 at both ends go, as a scanner's prefix and suffix do.
QString trimControls(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin).unicode() < 33)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() < 33)
        --end;
    return text.mid(begin, end - begin);
}

}  // namespace

void TQmBillBase::createEditBar()
{
    EditBar = new TDBEditQm(this);
    EditBar->setObjectName(QStringLiteral("EditBar"));
    EditBar->hide();
    // The bar's keys reach the published handlers before the edit sees them.
    EditBar->installEventFilter(new TEditKeyFilter(
        [this](QObject *watched, QKeyEvent &key) {
            int code = key.key();
            EditBarKeyDown(watched, code, key.modifiers());
            if (code == 0)
                return true;
            QChar ch;
            if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
                ch = QLatin1Char('\r');
            else if (!key.text().isEmpty())
                ch = key.text().at(0);
            if (ch.isNull())
                return false;
            EditBarKeyPress(watched, ch);
            return ch.isNull();
        },
        EditBar));
}

void TQmBillBase::QmBillPlaySound(const QString &fileName)
{
    PlaySoundFile(Session().Locale.AppPath + QStringLiteral("Resource/") + fileName);
}

void TQmBillBase::QmBillEditBarInit(QWidget *Panel)
{
    if (!Panel)
        return;
    EditBar->setParent(Panel);
    EditBar->setFrame(true);
    QFont font = EditBar->font();
    font.setBold(true);
    EditBar->setFont(font);
    EditBar->setMinimumWidth(std::max(200, EditBar->minimumWidth()));
    // The panel lays its controls out left to right: the bar goes first and
    // the others keep their order after it.
    if (auto *row = qobject_cast<QBoxLayout *>(Panel->layout())) {
        row->insertWidget(0, EditBar);
        row->insertSpacing(1, 8);
    } else {
        EditBar->move(0, 2);
        for (QWidget *w : Panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w != EditBar)
                w->move(w->x() + EditBar->width() + 8, w->y());
    }
    EditBar->setVisible(true);
}

void TQmBillBase::EditBarKeyDown(QObject *, int &Key, Qt::KeyboardModifiers Shift)
{
    if (Key == Qt::Key_Tab || Key == Qt::Key_Backtab) {
        Key = 0;
        return;
    }
    if (Key == Qt::Key_PageUp || Key == Qt::Key_PageDown || Key == Qt::Key_Up || Key == Qt::Key_Down) {
        // The grid moves while the bar keeps the focus.
        if (QWidget *grid = QmSelectBoxDetail->FocusControl()) {
            QKeyEvent press(QEvent::KeyPress, Key, Shift);
            QCoreApplication::sendEvent(grid, &press);
        }
        Key = 0;
    }
}

void TQmBillBase::EditBarKeyPress(QObject *, QChar &Key)
{
    if (Key == QLatin1Char(' ')) {
        Key = QChar();
        return;
    }
    if (Key != QLatin1Char('\r'))
        return;
    Key = QChar();
    QmBillEditBarEnter();
}

void TQmBillBase::EditBarButtonClick(QObject *, bool &Handled)
{
    const QString text = EditBar->text();
    TQmBillEngine &E = *m_engine;
    const BillFeatures &F = E.Features;
    if (text == QStringLiteral("--")) {
        QmBillDeleAll();
        Handled = true;
        return;
    }
    if (text.startsWith(QLatin1Char('\\'))) {
        TSelectForm *dialog = SelectFormExecute(EditBar, QStringLiteral("HpdanSelect"), text.mid(1), false, QString());
        const bool ok = dialog && dialog->ModalResult() == ui::mrOk && dialog->SqlItem && dialog->SqlItem->Active()
                        && !dialog->SqlItem->IsEmpty();
        if (ok)
            EditBar->setText(BarColumns(*dialog->SqlItem).Hpbh.value().toString());
        Handled = !ok;
        return;
    }
    if (text == QStringLiteral("23")) {
        // The calculator is a setting of the machine; none set or found: nothing.
        const QString calculator =
            LocalIni ? LocalIni->readString(QStringLiteral("Tools"), QStringLiteral("Calculator"), QStringLiteral("gnome-calculator"))
                     : QStringLiteral("gnome-calculator");
        if (!calculator.trimmed().isEmpty())
            RunProcess(calculator.trimmed());
        Handled = true;
        return;
    }
    if (text.startsWith(QStringLiteral("//"))) {
        const QString rest = text.mid(2);
        if (IsFloatStr(rest)) {
            FCurrentQty = rest.trimmed().toDouble();
            ShowToolTips(QStringLiteral("默认数量:") + FloatToStr(FCurrentQty), QString(), 4000);
        }
        Handled = true;
        return;
    }
    if (!SqlDetail->Active() || SqlDetail->IsEmpty())
        return;
    const BillLineFields &L = E.Line();
    // A return line takes the quantity negative whatever the sign typed.
    auto signedQty = [&](double v) {
        v = std::fabs(v);
        return F.FCalcISTH && bill::flag(SqlDetail->FindField(QStringLiteral("ISTH"))) ? -v : v;
    };
    if (text.startsWith(QStringLiteral("/*"))) {
        const QString rest = text.mid(2);
        if (!IsFloatStr(rest))
            RaiseMsg(QStringLiteral("PosMain69"));
        if (!isEditing(*SqlDetail))
            SqlDetail->Edit();
        bill::put(L.S_SL, signedQty(rest.trimmed().toDouble()));
        SqlDetail->Post();
        ShowToolTips(QStringLiteral("基本数量: ") + str(L.S_SL) + str(SqlDetail->FindField(QStringLiteral("HpUnit"))), QString(), 4000);
        Handled = true;
        return;
    }
    if (text.startsWith(QLatin1Char('/'))) {
        const QString rest = text.mid(1, 100);
        if (!IsFloatStr(rest))
            RaiseMsg(QStringLiteral("PosMain69"));
        if (!isEditing(*SqlDetail))
            SqlDetail->Edit();
        bill::put(L.S_SLUnit, signedQty(rest.trimmed().toDouble()));
        if (F.FCalcRoot)
            if (db::Field *module = SqlDetail->FindField(QStringLiteral("S_Module")); module && module->asFloat() != 0)
                module->setValue(0.0);
        SqlDetail->Post();
        ShowToolTips(QStringLiteral("修改数量: ") + str(L.S_SLUnit) + str(L.HpUnitName), QString(), 4000);
        Handled = true;
        return;
    }
    if (text == QStringLiteral("1")) {
        Handled = true;
        return;
    }
    if (text == QStringLiteral("-")) {
        if (auto *button = findChild<QAbstractButton *>(QStringLiteral("QmBtnDelete")))
            button->click();
        Handled = true;
        return;
    }
    if (SameText(text, QStringLiteral("51"))) {
        if (!SCurrentRootGuid.isEmpty()) {
            SCurrentRootGuid.clear();
            SCurrentLastGuid.clear();
        } else if (num(L.HpCalcTypeBase) == 3) {
            SCurrentRootGuid = L.RootGuid && !L.RootGuid->isNull() ? L.RootGuid->asString() : str(L.IdenGuid);
            SCurrentLastGuid = str(L.IdenGuid);
            const db::Variant here = L.IdenGuid ? L.IdenGuid->value() : db::Variant();
            {
                db::ControlsDisabler off(*SqlDetail);
                const QString filter = SqlDetail->Filter();
                const bool filtered = SqlDetail->Filtered();
                SqlDetail->setFilter(QStringLiteral("LastGuid='%1' or IdenGuid='%1'").arg(SCurrentLastGuid));
                SqlDetail->setFiltered(true);
                SqlDetail->Last();
                const db::Field *iden = SqlDetail->FindField(QStringLiteral("IdenCol"));
                FCurrentLastIden = iden && !iden->isNull() ? iden->asInteger() : 0;
                SqlDetail->setFilter(filter);
                SqlDetail->setFiltered(filtered);
                SqlDetail->Locate(QStringLiteral("IdenGuid"), here);
            }
            ShowToolTips(QStringLiteral("开始为套餐添加..."), QString(), 4000);
        }
        Handled = true;
        return;
    }
    if (text == QStringLiteral("20")) {
        TDataSetQm &hp = *E.CurrentGoods;
        hp.setIndexFieldNames(QString());
        if (hp.SQLGet(QStringLiteral("Execute ") + QStringLiteral("GetHpdanUnit '',:P2,:P3"), TVarArray{str(L.Hpbh), QString()}) > 0
            && QmBillChooseGoods()) {
            if (!isEditing(*SqlDetail))
                SqlDetail->Edit();
            const BarColumns unit(hp);
            BarColumns(*SqlDetail).HpUnitName.set(unit.UnitName.text());
            if (L.HpUnitRate)
                L.HpUnitRate->setValue(unit.UnitRate.num());
            bill::copyLinkedFields(*SqlDetail,
                                   QStringLiteral("Hpdan.*;HpdanUnit.*;HpType.*;vInvenMx.*;Inventory.*;Gysdan.*;Price_kh.*;Price_Gys.*"),
                                   hp);
            TQmBillEvent::Fire(BillEvent->OnBillGetPrice, SqlDetail);
            SqlDetail->Post();
        }
        Handled = true;
        return;
    }
}

void TQmBillBase::QmBillScanAhead(const QString &, const QString &) {}

void TQmBillBase::QmBillLineAhead(const QString &, const QString &) {}

void TQmBillBase::QmBillEditBarEnter()
{
    TQmBillEngine &E = *m_engine;
    const BillFeatures &F = E.Features;
    const TQmAppSettings *app = AppRunning() ? &Session().App : nullptr;
    // 1.
    if (SqlDetail->Active() && isEditing(*SqlDetail))
        SqlDetail->Post();
    QString text = trimControls(EditBar->text());
    EditBar->setText(text);
    if (text.isEmpty())
        return;
    bool handled = false;
    struct ClearBar
    {
        TDBEditQm *bar;
        ~ClearBar() { bar->clear(); }
    } clearBar{EditBar};
    EditBarButtonClick(EditBar, handled);
    text = EditBar->text();
    EditBar->clear();
    if (handled)
        return;
    // 2. what the scanner adds around the code
    if (app) {
        if (app->PiDeBarCodeMaxLen > 0)
            text = text.left(app->PiDeBarCodeMaxLen);
        if (!app->PiDeBarCodeCleaChar.isEmpty())
            text.remove(app->PiDeBarCodeCleaChar, Qt::CaseInsensitive);
        if (text.startsWith(app->PiDeBarCodeCleaLeft, Qt::CaseInsensitive))
            text = text.mid(app->PiDeBarCodeCleaLeft.size());
        if (app->PiDeBarCodeCleaBlank)
            text.remove(QLatin1Char(' '));
    }
    // 3. the serial number at the end of the code
    QString serial;
    if (app && app->PiUseSerialLen > 0) {
        const int n = app->PiUseSerialLen;
        if (F.FCalcSil)
            serial = text.right(n);
        text.chop(std::min<qsizetype>(n, text.size()));
    }
    // 4. a scale label: the article code and a weight or amount
    double weight = 0;
    const int scaleType = app ? app->PiScaleBarType : 0;
    if (app && app->PiScaleUse && !app->PiScaleLeft2.isEmpty() && text.startsWith(app->PiScaleLeft2, Qt::CaseInsensitive)
        && text.size() >= 13) {
        const QString rest = text.mid(2);
        const int codeLen = std::max(0, app->PiScaleBarLen);
        text = rest.left(codeLen);
        bool ok = false;
        double value = rest.mid(codeLen, std::max<qsizetype>(0, rest.size() - codeLen - 1)).toDouble(&ok);
        if (!ok)
            value = 0;
        weight = scaleType == 0 ? value / 1000 : scaleType == 1 ? value / 100 : value;
    }
    // 5. a coupon on retail lines
    QString unitName;
    QString couponNo;
    double couponAmt = 0;
    bool coupon = false;
    if (weight == 0 && app && app->PiDeBarcodeCoupon && SameText(SqlDetail->QmAlias(), QStringLiteral("POSPSMX"))) {
        TDataSetQm &c = *E.SharedData2;
        if (c.SQLGet(QStringLiteral("SELECT QmCoupon.*, GetDate() as NTime FROM QmCoupon Where CouponCode=:P1 and CouponType=1"),
                     TVarArray{text})
            == 1) {
            c.First();
            struct
            {
                fields::Text CouponCode{"CouponCode"};
                fields::Int StopUse{"StopUse"};
                fields::Text CouponNo{"CouponNo"};
                fields::Date NTime{"NTime"};
                fields::Date NDateBegin{"NDateBegin"};
                fields::Date NDateEnd{"NDateEnd"};
                fields::Text Hpbh{"Hpbh"};
                fields::Text HpUnitName{"HpUnitName"};
                fields::Num CouponAmt{"CouponAmt"};
            } row;
            fields::bindAll(c, std::tie(row.CouponCode, row.StopUse, row.CouponNo, row.NTime, row.NDateBegin, row.NDateEnd,
                                        row.Hpbh, row.HpUnitName, row.CouponAmt));
            const QString codeText = row.CouponCode.value().toString();
            const int stop = row.StopUse.value().toInt();
            if (stop == 6)
                RaiseMsgFmt(QStringLiteral("@%s已经使用！"), {codeText});
            if (stop == 7)
                RaiseMsgFmt(QStringLiteral("@%s已经作废！"), {codeText});
            if (stop == 9)
                RaiseMsgFmt(QStringLiteral("@%s已经停用！"), {codeText});
            couponNo = row.CouponNo.value().toString();
            if (SclDetail->Active() && SclDetail->FindField(QStringLiteral("ShopDisID"))
                && SclDetail->Locate(QStringLiteral("ShopDisID"), db::Variant(couponNo)))
                RaiseMsgFmt(QStringLiteral("@%s本单已经使用！"), {codeText});
            const db::Field &now = *row.NTime;
            const db::Field &begin = *row.NDateBegin;
            const db::Field &end = *row.NDateEnd;
            if (!begin.isNull() && now.asDateTime() < begin.asDateTime())
                RaiseMsgFmt(QStringLiteral("PosMain26"), {begin.asString()});
            if (!end.isNull() && end.asDateTime() > db::dateTimeToDays(QDateTime(QDate(1900, 1, 1), QTime(0, 0)))
                && now.asDateTime() > end.asDateTime())
                RaiseMsgFmt(QStringLiteral("PosMain27"), {end.asString()});
            text = row.Hpbh.value().toString();
            unitName = row.HpUnitName.value().toString();
            couponAmt = row.CouponAmt.value().toDouble();
            coupon = true;
        }
    }
    // 6. "/batch" on a bill without lines
    QString batch;
    if (text.startsWith(QLatin1Char('/'))) {
        batch = text.mid(1);
        TDataSetQm &inv = *E.SharedData1;
        if (inv.SQLGet(QStringLiteral("SELECT * From Inventory Where S_KCSL>0 and Ckbh=:P1  and Scpc=:P2"),
                       TVarArray{BarColumns(*SqlMaster).Ckbh.text(), batch})
            != 1)
            RaiseMsg(QStringLiteral("@没有找到库存的批次:") + batch);
        inv.First();
        const BarColumns stock(inv);
        text = stock.Hpbh.value().toString();
        batch = stock.Scpc.value().toString();
    }
    // 7. the article: goods code, unit barcode, further barcode, customer's code
    const TQmAnswersAhead ahead;
    QmBillScanAhead(text, unitName);
    TDataSetQm &hp = *E.CurrentGoods;
    hp.setIndexFieldNames(QString());
    int n = hp.SQLGet(QStringLiteral("Execute ") + QStringLiteral("GetHpdanUnit :P1, :P2, :P3"), TVarArray{QString(), text, unitName});
    n = QmBillLookupCustomerCode(text, QString(), n);
    // 8.
    if (n == 0) {
        QmBillPlaySound(QStringLiteral("EventHint10.wav"));
        RaiseMsg(QStringLiteral("PosMain50"));
    }
    if (n > 1) {
        hp.setIndexFieldNames(QStringLiteral("Hpbh;UnitRate"));
        hp.Last();
        const QString lastCode = str(hp.FindField(QStringLiteral("Hpbh")));
        const int lastType = int(num(hp.FindField(QStringLiteral("BarcodeType"))));
        hp.First();
        bool located = false;
        if (str(hp.FindField(QStringLiteral("Hpbh"))) == lastCode && lastType == 9)
            located = hp.Locate(QStringLiteral("UnitBarcode;UnitBasic"), {db::Variant(lastCode), db::Variant(true)},
                                db::LocateOptions{true});
        if (!located) {
            hp.First();
            if (!QmBillChooseGoods()) {
                hp.setIndexFieldNames(QString());
                throw ui::EAbort();
            }
        }
    }
    // 9.
    const QString code = str(hp.FindField(QStringLiteral("Hpbh")));
    const QString unit = str(hp.FindField(QStringLiteral("UnitName")));
    const BillLineFields *L = &E.Line();
    // 10. an article stands once in the package being filled
    if (F.FCalcRoot && !SCurrentRootGuid.isEmpty() && SqlDetail->Active()) {
        const db::Bookmark here = SqlDetail->GetBookmark();
        bool twice = false;
        {
            db::ControlsDisabler off(*SqlDetail);
            for (SqlDetail->First(); !SqlDetail->Eof() && !twice; SqlDetail->Next())
                twice = str(L->RootGuid) == SCurrentRootGuid && str(L->Hpbh) == code;
            if (SqlDetail->BookmarkValid(here))
                SqlDetail->GotoBookmark(here);
        }
        if (twice)
            RaiseMsgFmt(QStringLiteral("@组合套餐中已经存在 %s！"), {code});
    }
    // 11. the quantity of this scan
    double qty = weight != 0 && scaleType == 0 ? weight : FCurrentQty;
    const double unitRate = num(hp.FindField(QStringLiteral("UnitRate")));
    if (num(hp.FindField(QStringLiteral("HpScaleType"))) == 5 && unitRate != 1 && weight != 0 && scaleType == 0) {
        qty = FCurrentQty != 0 ? FCurrentQty : 1;
        const QString baseUnit = str(hp.FindField(QStringLiteral("HpUnit")));
        if (weight < qty * unitRate)
            QmMsgAbortFmt(QStringLiteral("%s %s 扫描的重量不能低于%s%s"), {code, unit, FloatToStr(unitRate), baseUnit});
        const double limit = qty * unitRate * (1 + num(hp.FindField(QStringLiteral("HpLossRate"))));
        if (weight > limit)
            QmMsgAbortFmt(QStringLiteral("%s 货品不能超出数量%s!"), {code, FloatToStr(limit)});
    } else if (serial.isEmpty() && app && app->PiDeBarcodeQtyByGgxh && hp.FindField(QStringLiteral("Ggxh"))) {
        qty = LastPackFactor(str(hp.FindField(QStringLiteral("Ggxh"))));
    }
    // 12. the line the scan goes to
    if (isEditing(*SqlDetail))
        SqlDetail->Post();
    const int merge = app ? app->PiDeBarcodeMergeHpbh : 0;
    const bool returns = FReturnType > 0;
    bool append = SqlDetail->IsEmpty() || merge > 1 || weight > 0 || FCurrentQty > 0 || coupon;
    if (!append && merge == 0) {
        bool same = SameText(str(L->Hpbh), code) && SameText(str(L->HpUnitName), unit);
        if (same && SameText(SqlMaster->QmAlias(), QStringLiteral("POSPS")))
            same = bill::flag(SqlDetail->FindField(QStringLiteral("ISTH"))) == returns
                   && str(SqlDetail->FindField(QStringLiteral("ThBillNo"))).isEmpty();
        append = !same;
    } else if (!append) {
        if (F.FCalcISTH && SqlDetail->FindField(QStringLiteral("ISTH")))
            append = !SqlDetail->Locate(QStringLiteral("Hpbh;HpUnitName;ISTH"),
                                        {db::Variant(code), db::Variant(unit), db::Variant(returns)});
        else
            append = !SqlDetail->Locate(QStringLiteral("Hpbh;HpUnitName"), {db::Variant(code), db::Variant(unit)});
    }
    // 13.
    FCurrentQty = 0;
    // 14. a new line gets the article as the line lookup gives it
    if (append) {
        SqlDetail->Append();
        QScopedValueRollback<bool> noQty(m_noInitialQty, true);
        QScopedValueRollback<bool> noAsk(QmSelectBoxDetail->IsMultiAsk, false);
        db::Field &hpbh = *BarColumns(*SqlDetail).Hpbh;
        if (QmSelectBoxDetail->OnSetHpbh)
            QmSelectBoxDetail->OnSetHpbh(hpbh, code, unit);
        else
            QmSelectBoxDetailSetHpbh(hpbh, code, unit);
    }
    L = &E.Line();
    // 15.
    if (!isEditing(*SqlDetail))
        SqlDetail->Edit();
    if (!batch.isEmpty() && L->Scpc)
        L->Scpc->setValue(batch);
    if (!serial.isEmpty() && SqlSil->Active() && SqlSil->FindField(QStringLiteral("Hpbh"))
        && SqlSil->Locate(QStringLiteral("Hpbh;Barcode1"), {db::Variant(code), db::Variant(serial)})) {
        QmBillPlaySound(QStringLiteral("EventError.wav"));
        RaiseMsg(QStringLiteral("@该序列号已经录入过！"));
    }
    // 16. an amount label buys what the price gives
    if (scaleType == 1 && weight != 0 && num(L->D_DJ) != 0)
        qty = SqlDetail->RoundField(QStringLiteral("S_SLUnit"), weight / num(L->D_DJ));
    // 17.
    if (qty == 0)
        qty = 1;
    if (qty > 0 && F.FCalcISTH && bill::flag(SqlDetail->FindField(QStringLiteral("ISTH")))) {
        qty = -qty;
        weight = -weight;
    }
    if (qty > 0 && SqlDetail->NumberValidChars && L->S_SLUnit && L->S_SLUnit->validChars().contains(QLatin1Char('-'))) {
        qty = -qty;
        weight = -weight;
    }
    // 18.
    bill::put(L->S_SLUnit, num(L->S_SLUnit) + qty);
    if (F.FCheckQty && L->S_CheckQty && num(L->Rate) != 1 && weight != 0 && scaleType == 0)
        L->S_CheckQty->setValue(weight);
    if (coupon && couponAmt != 0) {
        if (db::Field *f = SqlDetail->FindField(QStringLiteral("ShopDisId")))
            f->setValue(couponNo);
        bill::put(L->J_ShopDis, couponAmt);
        ShowToolTips(QStringLiteral("优惠券:") + couponNo, QStringLiteral("优惠金额:") + FloatToStr(couponAmt), 4000);
    }
    SqlDetail->Post();
    // 19. a change of article sounds different from a repeat
    QmBillPlaySound(!SLastHpbh.isEmpty() && !SameText(SLastHpbh, code) ? QStringLiteral("EventHint01.wav")
                                                                       : QStringLiteral("EventOk.wav"));
    SLastHpbh = code;
    SLastColorbh.clear();
    SLastSizeBh.clear();
    // 20.
    if (F.FCalcSil && !serial.isEmpty() && SqlSil->Active()) {
        SqlSil->Append();
        BarColumns(*SqlSil).Barcode1.set(serial);
        for (const char *name : {"ColorBh", "SizeBh"})
            if (db::Field *f = SqlSil->FindField(QLatin1String(name)))
                f->setValue(QString());
        SqlSil->Post();
    }
    // 21.
    if (EditBar->isVisible())
        EditBar->setFocus();
}
