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
    // The article code column. A line, a stock row and the serial rows are matched by this name.
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};
    fields::Text UnitName{"UnitName"};
    fields::Num UnitRate{"UnitRate"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text Scpc{"Scpc"};
    fields::Text Barcode1{"Barcode1"};

    // Names are searched once, when the object is built, so an object reads the one data set it
    // was given. Reading from a pick and writing to the lines takes two objects, as command 20
    // does.
    explicit BarColumns(const db::DataSet &ds)
    {
        // The tie passes the members by reference, so it is they that get bound. A column added
        // above must join this list too, or it stays unbound.
        fields::bindAll(ds, std::tie(Hpbh, HpUnitName, UnitName, UnitRate, Ckbh, Scpc, Barcode1));
    }
};

// A row being inserted counts as editing as well, so callers neither call Edit over a fresh line
// nor leave one unposted.
bool isEditing(const db::DataSet &ds)
{
    return ds.State() == db::DataSetState::Edit || ds.State() == db::DataSetState::Insert;
}

// Characters below 33 at both ends go, as a scanner's prefix and suffix do.
QString trimControls(const QString &text)
{
    // The limit of 33 takes the space along with the control characters: "\x02 690123\r\n" gives
    // "690123". Characters inside the text stay. A text of nothing but such characters ends with
    // begin equal to end and gives an empty string.
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin).unicode() < 33)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() < 33)
        --end;
    return text.mid(begin, end - begin);
}

// Clears the bar when the scope is left, by a return or by an exception. It holds a plain pointer,
// so the bar must outlive it.
struct BarClearer
{
    TDBEditQm *bar;
    ~BarClearer() { bar->clear(); }
};

}  // namespace

// Builds the bar hidden and without a place; QmBillEditBarInit later puts it into a panel and
// shows it. The key filter has the bar as its parent and is destroyed with it.
void TQmBillBase::createEditBar()
{
    EditBar = new TDBEditQm(this);
    EditBar->setObjectName(QStringLiteral("EditBar"));
    EditBar->hide();
    // The bar's keys reach the published handlers before the edit sees them.
    EditBar->installEventFilter(new TEditKeyFilter(
        [this](QObject *watched, QKeyEvent &key) {
            // A copy of the key code goes to the handler, which sets it to 0 to say the key is
            // used up. Returning true then keeps the event from the edit.
            int code = key.key();
            EditBarKeyDown(watched, code, key.modifiers());
            if (code == 0)
                return true;
            // Both Enter keys are turned into '\r', the one character EditBarKeyPress acts on. For
            // other keys the first character of the key's text stands for the key.
            QChar ch;
            if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
                ch = QLatin1Char('\r');
            else if (!key.text().isEmpty())
                ch = key.text().at(0);
            // Keys that give no character go straight on to the edit.
            if (ch.isNull())
                return false;
            // As with the key code, the handler clears the character to swallow it, and the edit
            // then does not see the key.
            EditBarKeyPress(watched, ch);
            return ch.isNull();
        },
        EditBar));
}

void TQmBillBase::QmBillPlaySound(const QString &fileName)
{
    PlaySoundFile(Session().Locale.AppPath + QStringLiteral("Resource/") + fileName);
}

// Moves the bar into a panel and makes it visible. Meant for one call per panel: a second one
// would add another spacing to the layout, or push the other controls right again.
void TQmBillBase::QmBillEditBarInit(QWidget *Panel)
{
    if (!Panel)
        return;
    // Qt hides a widget when its parent changes, which is why the bar is shown explicitly at the
    // end.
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
        // Without a box layout the neighbours are shifted by hand, by the bar's width plus a gap
        // of 8: with a bar 200 wide, a control at x = 0 moves to 208. The direct children alone
        // are moved, as deeper ones travel with their parents.
        for (QWidget *w : Panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w != EditBar)
                w->move(w->x() + EditBar->width() + 8, w->y());
    }
    EditBar->setVisible(true);
}

// Setting Key to 0 reports the key as used. Tab and Backtab are swallowed so that the focus stays
// in the bar between scans.
void TQmBillBase::EditBarKeyDown(QObject *, int &Key, Qt::KeyboardModifiers Shift)
{
    if (Key == Qt::Key_Tab || Key == Qt::Key_Backtab) {
        Key = 0;
        return;
    }
    if (Key == Qt::Key_PageUp || Key == Qt::Key_PageDown || Key == Qt::Key_Up || Key == Qt::Key_Down) {
        // The grid moves while the bar keeps the focus.
        if (QWidget *grid = QmSelectBoxDetail->FocusControl()) {
            // sendEvent delivers the event before it returns, so an event on the stack will do
            // here. postEvent would need one on the heap.
            QKeyEvent press(QEvent::KeyPress, Key, Shift);
            QCoreApplication::sendEvent(grid, &press);
        }
        Key = 0;
    }
}

void TQmBillBase::EditBarKeyPress(QObject *, QChar &Key)
{
    // Spaces are dropped as they are typed. A text put into the bar by other means can still hold
    // them, and cleanScannerText removes those if its setting says so.
    if (Key == QLatin1Char(' ')) {
        Key = QChar();
        return;
    }
    if (Key != QLatin1Char('\r'))
        return;
    // Enter is used up here, so neither the edit nor its window acts on it as well.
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
    // A backslash opens the article pick with the rest of the text as its search. A chosen
    // article's code replaces the bar's text and Handled stays false, so the pick goes on like a
    // scan. A cancelled or empty pick ends the entry.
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
        // "//12" sets 12 as the quantity of the next scan; QmBillEditBarEnter resets it once that
        // scan has used it. A rest that is no number changes nothing, but the text still counts as
        // a command and is not looked up.
        const QString rest = text.mid(2);
        if (IsFloatStr(rest)) {
            FCurrentQty = rest.trimmed().toDouble();
            ShowToolTips(QStringLiteral("默认数量:") + FloatToStr(FCurrentQty), QString(), 4000);
        }
        Handled = true;
        return;
    }
    // The commands below work on the current line. With no lines Handled stays false, so the same
    // text goes on as a scan.
    if (!SqlDetail->Active() || SqlDetail->IsEmpty())
        return;
    const BillLineFields &L = E.Line();
    // A return line takes the quantity negative whatever the sign typed.
    auto signedQty = [&](double v) {
        // The typed sign is dropped first: 3 and -3 both give 3 on an ordinary line and -3 on a
        // return line.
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
        // The tip reads the field again after Post, so it shows what the line now holds and not
        // what was typed.
        ShowToolTips(QStringLiteral("基本数量: ") + str(L.S_SL) + str(SqlDetail->FindField(QStringLiteral("HpUnit"))), QString(), 4000);
        Handled = true;
        return;
    }
    if (text.startsWith(QLatin1Char('/'))) {
        const QString rest = text.mid(1, 100);
        if (!IsFloatStr(rest))
            RaiseMsg(QStringLiteral("PosMain69"));
        // The number is checked before the line is put into edit, so a wrong entry leaves the line
        // as it was.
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
    // A lone "1" is swallowed without effect, so while the bill has lines it is not looked up as
    // an article.
    if (text == QStringLiteral("1")) {
        Handled = true;
        return;
    }
    // Deleting goes through the button itself, and Qt ignores click() on a disabled button. The
    // command therefore works just when the button does.
    if (text == QStringLiteral("-")) {
        if (auto *button = findChild<QAbstractButton *>(QStringLiteral("QmBtnDelete")))
            button->click();
        Handled = true;
        return;
    }
    // "51" switches the filling of a package on and off. While SCurrentRootGuid is set a package
    // is open, and checkPackageHoldsOnce tests scans against it. It can be opened just from a line
    // whose HpCalcTypeBase is 3; on another line the command does nothing.
    if (SameText(text, QStringLiteral("51"))) {
        if (!SCurrentRootGuid.isEmpty()) {
            SCurrentRootGuid.clear();
            SCurrentLastGuid.clear();
        } else if (num(L.HpCalcTypeBase) == 3) {
            // A line inside a package gives the root it belongs to; a line without a root is the
            // root itself, so its own IdenGuid is taken.
            SCurrentRootGuid = L.RootGuid && !L.RootGuid->isNull() ? L.RootGuid->asString() : str(L.IdenGuid);
            SCurrentLastGuid = str(L.IdenGuid);
            // The line's key is kept because the filter below moves the current row. Locate uses
            // it to come back.
            const db::Variant here = L.IdenGuid ? L.IdenGuid->value() : db::Variant();
            {
                db::ControlsDisabler off(*SqlDetail);
                const QString filter = SqlDetail->Filter();
                const bool filtered = SqlDetail->Filtered();
                // Narrows the lines to this one and those whose LastGuid points to it, so that
                // Last() lands on the last of the group and its IdenCol can be read. The former
                // filter is put back before the return to the line.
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
        // "20" changes the unit of the current line: the units of its article are read, the user
        // picks one, and the line takes its name and rate. Without a pick the line stays
        // untouched, as Edit comes after the choice.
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
            // The price event runs after the unit, its rate and the linked fields are on the line,
            // and before Post, so a price it puts on the line is saved with them.
            TQmBillEvent::Fire(BillEvent->OnBillGetPrice, SqlDetail);
            SqlDetail->Post();
        }
        Handled = true;
        return;
    }
}

// Called by findScannedGoods just before its first lookup, with the code and unit it will ask for.
// The base does nothing.
void TQmBillBase::QmBillScanAhead(const QString &, const QString &) {}

void TQmBillBase::QmBillLineAhead(const QString &, const QString &) {}

// What a scan has read so far, handed from one step of the entry to the next.
struct TQmBillBase::ScanText
{
    // The machine's settings; none outside a running program.
    const TQmAppSettings *app = nullptr;
    // Starts as the bar's text and is cut down step by step until it is the code to look up. A
    // coupon or a stock batch replaces it with the article code of its row.
    QString text;
    // Filled just when the bill keeps serial rows; otherwise empty even if a suffix was cut off.
    QString serial;
    // A scale label's weight (type 0) or amount (type 1).
    double weight = 0;
    int scaleType = 0;
    // The unit a coupon is tied to; empty for other scans. It goes into the goods lookup with the
    // code.
    QString unitName;
    QString couponNo;
    double couponAmt = 0;
    bool coupon = false;
    QString batch;
    // The article found, its goods rows current on goods.
    TDataSetQm *goods = nullptr;
    // The code of the row found, which can differ from the scanned text, since that may be a
    // barcode.
    QString code;
    QString unit;
    // 0 means no quantity was given; addScanToLine turns it into 1.
    double qty = 0;
};

// Takes one entry from the bar to the bill: commands first, then the text is split into its parts,
// the article is found, and its line is raised or added. A step that raises ends the entry, so the
// checks stand before the line is touched where they can.
void TQmBillBase::QmBillEditBarEnter()
{
    ScanText scan;
    scan.app = AppRunning() ? &Session().App : nullptr;
    // A line still being edited is posted first, so the commands and searches below start from a
    // settled row.
    if (SqlDetail->Active() && isEditing(*SqlDetail))
        SqlDetail->Post();
    QString text = trimControls(EditBar->text());
    EditBar->setText(text);
    if (text.isEmpty())
        return;
    bool handled = false;
    // An entry that fails leaves the bar empty as one that succeeds does.
    BarClearer clearBar{EditBar};
    EditBarButtonClick(EditBar, handled);
    // The text is read anew because the command step may have replaced it with the article picked
    // in the dialog.
    scan.text = EditBar->text();
    EditBar->clear();
    if (handled)
        return;
    // The order counts: the serial suffix must be gone before the scale label is measured, and the
    // coupon step needs to know whether there was a label.
    cleanScannerText(scan);
    takeSerialSuffix(scan);
    readScaleLabel(scan);
    takeCoupon(scan);
    takeStockBatch(scan);
    // The reads from here to the end may have been answered in one call.
    const TQmAnswersAhead ahead;
    findScannedGoods(scan);
    // Runs before a line is appended, so a refused article leaves no half-made row behind.
    checkPackageHoldsOnce(scan);
    takeScanQuantity(scan);
    // moveToLineOfScan still reads FCurrentQty to decide on a line of its own, so the reset has to
    // follow it.
    const bool append = !moveToLineOfScan(scan);
    // The default quantity serves one scan only.
    FCurrentQty = 0;
    if (append)
        appendScannedLine(scan);
    addScanToLine(scan);
    soundScannedArticle(scan);
    addScannedSerial(scan);
    if (EditBar->isVisible())
        EditBar->setFocus();
}

void TQmBillBase::cleanScannerText(ScanText &scan) const
{
    const TQmAppSettings *app = scan.app;
    if (!app)
        return;
    QString &text = scan.text;
    // The length limit is applied first, so characters removed afterwards still count towards it:
    // with a limit of 13, a 15-character text loses its last two even if dashes are taken out
    // later.
    if (app->PiDeBarCodeMaxLen > 0)
        text = text.left(app->PiDeBarCodeMaxLen);
    if (!app->PiDeBarCodeCleaChar.isEmpty())
        text.remove(app->PiDeBarCodeCleaChar, Qt::CaseInsensitive);
    // An empty prefix setting takes nothing off.
    if (text.startsWith(app->PiDeBarCodeCleaLeft, Qt::CaseInsensitive))
        text = text.mid(app->PiDeBarCodeCleaLeft.size());
    if (app->PiDeBarCodeCleaBlank)
        text.remove(QLatin1Char(' '));
}

void TQmBillBase::takeSerialSuffix(ScanText &scan) const
{
    if (!scan.app || scan.app->PiUseSerialLen <= 0)
        return;
    // With a length of 6, "ABC123456789" becomes article "ABC123" and serial "456789". A text no
    // longer than the suffix leaves an empty article code.
    const int n = scan.app->PiUseSerialLen;
    // Without serial rows the suffix is still not part of the article code.
    if (m_engine->Features.FCalcSil)
        scan.serial = scan.text.right(n);
    scan.text.chop(std::min<qsizetype>(n, scan.text.size()));
}

// Splits a scale label into article code and value. With a code length of 5, "2112345012349" gives
// article "12345" and value "01234": 1.234 as a weight (type 0) or 12.34 as an amount (type 1).
// The last digit is dropped unchecked.
void TQmBillBase::readScaleLabel(ScanText &scan) const
{
    const TQmAppSettings *app = scan.app;
    scan.scaleType = app ? app->PiScaleBarType : 0;
    if (!(app && app->PiScaleUse && !app->PiScaleLeft2.isEmpty()
          && scan.text.startsWith(app->PiScaleLeft2, Qt::CaseInsensitive) && scan.text.size() >= 13))
        return;
    // After the prefix: the article code, the value, a check digit.
    const QString rest = scan.text.mid(2);
    const int codeLen = std::max(0, app->PiScaleBarLen);
    scan.text = rest.left(codeLen);
    bool ok = false;
    double value = rest.mid(codeLen, std::max<qsizetype>(0, rest.size() - codeLen - 1)).toDouble(&ok);
    // A value that is no number counts as 0, and the later steps then treat the scan as one
    // without a label.
    if (!ok)
        value = 0;
    scan.weight = scan.scaleType == 0 ? value / 1000 : scan.scaleType == 1 ? value / 100 : value;
}

void TQmBillBase::takeCoupon(ScanText &scan)
{
    const TQmAppSettings *app = scan.app;
    // Only retail lines take coupons, and a scale label is never one.
    if (!(scan.weight == 0 && app && app->PiDeBarcodeCoupon && SameText(SqlDetail->QmAlias(), QStringLiteral("POSPSMX"))))
        return;
    TDataSetQm &c = *m_engine->SharedData2;
    // The server's time is read along with the coupon, so the validity dates are compared with the
    // database's clock and not the machine's. Unless exactly one row matches, the text goes on as
    // an ordinary code.
    if (c.SQLGet(QStringLiteral("SELECT QmCoupon.*, GetDate() as NTime FROM QmCoupon Where CouponCode=:P1 and CouponType=1"),
                 TVarArray{scan.text})
        != 1)
        return;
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
    fields::bindAll(c, std::tie(row.CouponCode, row.StopUse, row.CouponNo, row.NTime, row.NDateBegin, row.NDateEnd, row.Hpbh,
                                row.HpUnitName, row.CouponAmt));
    const QString codeText = row.CouponCode.value().toString();
    const int stop = row.StopUse.value().toInt();
    if (stop == 6)
        RaiseMsgFmt(QStringLiteral("@%s已经使用！"), {codeText});
    if (stop == 7)
        RaiseMsgFmt(QStringLiteral("@%s已经作废！"), {codeText});
    if (stop == 9)
        RaiseMsgFmt(QStringLiteral("@%s已经停用！"), {codeText});
    scan.couponNo = row.CouponNo.value().toString();
    // Coupon lines are stored with the coupon's number, not the scanned code, so the search on
    // this bill goes by the number.
    if (SclDetail->Active() && SclDetail->FindField(QStringLiteral("ShopDisID"))
        && SclDetail->Locate(QStringLiteral("ShopDisID"), db::Variant(scan.couponNo)))
        RaiseMsgFmt(QStringLiteral("@%s本单已经使用！"), {codeText});
    const db::Field &now = *row.NTime;
    const db::Field &begin = *row.NDateBegin;
    const db::Field &end = *row.NDateEnd;
    if (!begin.isNull() && now.asDateTime() < begin.asDateTime())
        RaiseMsgFmt(QStringLiteral("PosMain26"), {begin.asString()});
    // An end date at 1900-01-01 or before means the coupon never expires.
    if (!end.isNull() && end.asDateTime() > db::dateTimeToDays(QDateTime(QDate(1900, 1, 1), QTime(0, 0)))
        && now.asDateTime() > end.asDateTime())
        RaiseMsgFmt(QStringLiteral("PosMain27"), {end.asString()});
    // From here the coupon acts as a scan of its article in its unit. The amount is kept for
    // addScanToLine, which writes it to the line.
    scan.text = row.Hpbh.value().toString();
    scan.unitName = row.HpUnitName.value().toString();
    scan.couponAmt = row.CouponAmt.value().toDouble();
    scan.coupon = true;
}

void TQmBillBase::takeStockBatch(ScanText &scan)
{
    // "/batch": the article is the one stocked under that batch in the bill's warehouse.
    if (!scan.text.startsWith(QLatin1Char('/')))
        return;
    scan.batch = scan.text.mid(1);
    TDataSetQm &inv = *m_engine->SharedData1;
    // Exactly one stocked row must match. Several rows for the batch stop the scan just as none
    // does, since they would not settle the article.
    if (inv.SQLGet(QStringLiteral("SELECT * From Inventory Where S_KCSL>0 and Ckbh=:P1  and Scpc=:P2"),
                   TVarArray{BarColumns(*SqlMaster).Ckbh.text(), scan.batch})
        != 1)
        RaiseMsg(QStringLiteral("@没有找到库存的批次:") + scan.batch);
    inv.First();
    const BarColumns stock(inv);
    scan.text = stock.Hpbh.value().toString();
    scan.batch = stock.Scpc.value().toString();
}

void TQmBillBase::findScannedGoods(ScanText &scan)
{
    QmBillScanAhead(scan.text, scan.unitName);
    // The code is a goods code, a unit barcode, a further barcode or the customer's own code.
    TDataSetQm &hp = *m_engine->CurrentGoods;
    scan.goods = &hp;
    hp.setIndexFieldNames(QString());
    int n = hp.SQLGet(QStringLiteral("Execute ") + QStringLiteral("GetHpdanUnit :P1, :P2, :P3"),
                      TVarArray{QString(), scan.text, scan.unitName});
    // The customer's own code is tried with the count so far, and the result replaces that count.
    // Zero after both lookups means an unknown article.
    n = QmBillLookupCustomerCode(scan.text, QString(), n);
    if (n == 0) {
        QmBillPlaySound(QStringLiteral("EventHint10.wav"));
        RaiseMsg(QStringLiteral("PosMain50"));
    }
    if (n > 1) {
        // Rows of one article only: its basic unit is taken without asking.
        hp.setIndexFieldNames(QStringLiteral("Hpbh;UnitRate"));
        // Sorted by article, the first and last rows having the same code means the rows between
        // have it too, so two reads are enough to tell.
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
                // The sort order is taken off before the entry is abandoned, since the goods rows
                // are shared with other steps.
                hp.setIndexFieldNames(QString());
                throw ui::EAbort();
            }
        }
    }
    scan.code = str(hp.FindField(QStringLiteral("Hpbh")));
    scan.unit = str(hp.FindField(QStringLiteral("UnitName")));
}

void TQmBillBase::checkPackageHoldsOnce(const ScanText &scan)
{
    // An article stands once in the package being filled.
    if (!(m_engine->Features.FCalcRoot && !SCurrentRootGuid.isEmpty() && SqlDetail->Active()))
        return;
    const BillLineFields &L = m_engine->Line();
    const db::Bookmark here = SqlDetail->GetBookmark();
    bool twice = false;
    {
        db::ControlsDisabler off(*SqlDetail);
        // Walking the lines moves the current row, so the place is kept in a bookmark and restored
        // before the message is raised.
        for (SqlDetail->First(); !SqlDetail->Eof() && !twice; SqlDetail->Next())
            twice = str(L.RootGuid) == SCurrentRootGuid && str(L.Hpbh) == scan.code;
        if (SqlDetail->BookmarkValid(here))
            SqlDetail->GotoBookmark(here);
    }
    if (twice)
        RaiseMsgFmt(QStringLiteral("@组合套餐中已经存在 %s！"), {scan.code});
}

void TQmBillBase::takeScanQuantity(ScanText &scan)
{
    TDataSetQm &hp = *scan.goods;
    const double weight = scan.weight;
    // A weight label gives its weight as the quantity; otherwise the default set with "//" is
    // used. An amount label is not turned into a quantity yet, as that needs the line's price.
    scan.qty = weight != 0 && scan.scaleType == 0 ? weight : FCurrentQty;
    const double unitRate = num(hp.FindField(QStringLiteral("UnitRate")));
    // A weighed pack unit: the label's weight must fill the packs scanned, within the loss allowed.
    if (num(hp.FindField(QStringLiteral("HpScaleType"))) == 5 && unitRate != 1 && weight != 0 && scan.scaleType == 0) {
        scan.qty = FCurrentQty != 0 ? FCurrentQty : 1;
        const QString baseUnit = str(hp.FindField(QStringLiteral("HpUnit")));
        // With a rate of 10, two packs and a loss rate of 0.05, the label must show between 20 and
        // 21. The quantity stays 2 packs; the weight itself may be recorded by addScanToLine.
        if (weight < scan.qty * unitRate)
            QmMsgAbortFmt(QStringLiteral("%s %s 扫描的重量不能低于%s%s"), {scan.code, scan.unit, FloatToStr(unitRate), baseUnit});
        const double limit = scan.qty * unitRate * (1 + num(hp.FindField(QStringLiteral("HpLossRate"))));
        if (weight > limit)
            QmMsgAbortFmt(QStringLiteral("%s 货品不能超出数量%s!"), {scan.code, FloatToStr(limit)});
    } else if (scan.serial.isEmpty() && scan.app && scan.app->PiDeBarcodeQtyByGgxh && hp.FindField(QStringLiteral("Ggxh"))) {
        scan.qty = LastPackFactor(str(hp.FindField(QStringLiteral("Ggxh"))));
    }
}

// Returns true with the current row on the line the scan adds to, or false if a new line is
// needed.
bool TQmBillBase::moveToLineOfScan(const ScanText &scan)
{
    const BillLineFields &L = m_engine->Line();
    if (isEditing(*SqlDetail))
        SqlDetail->Post();
    const int merge = scan.app ? scan.app->PiDeBarcodeMergeHpbh : 0;
    const bool returns = FReturnType > 0;
    // A scale label, a quantity set ahead or a coupon gets a line of its own;
    // so does every scan when the merge setting is above 1.
    if (SqlDetail->IsEmpty() || merge > 1 || scan.weight > 0 || FCurrentQty > 0 || scan.coupon)
        return false;
    if (merge == 0) {
        // Only a repeat of the current line's article adds to it.
        bool same = SameText(str(L.Hpbh), scan.code) && SameText(str(L.HpUnitName), scan.unit);
        // On these bills a repeat must also match the return mode and must not be a line tied to a
        // bill in ThBillNo.
        if (same && SameText(SqlMaster->QmAlias(), QStringLiteral("POSPS")))
            same = bill::flag(SqlDetail->FindField(QStringLiteral("ISTH"))) == returns
                   && str(SqlDetail->FindField(QStringLiteral("ThBillNo"))).isEmpty();
        return same;
    }
    // Where lines can be returns the mode is part of the search, so a sale is not added to a
    // return of the same article.
    if (m_engine->Features.FCalcISTH && SqlDetail->FindField(QStringLiteral("ISTH")))
        return SqlDetail->Locate(QStringLiteral("Hpbh;HpUnitName;ISTH"),
                                 {db::Variant(scan.code), db::Variant(scan.unit), db::Variant(returns)});
    return SqlDetail->Locate(QStringLiteral("Hpbh;HpUnitName"), {db::Variant(scan.code), db::Variant(scan.unit)});
}

void TQmBillBase::appendScannedLine(const ScanText &scan)
{
    // The new line gets the article as the line lookup gives it, without its
    // initial quantity or a question about several matches.
    SqlDetail->Append();
    QScopedValueRollback<bool> noQty(m_noInitialQty, true);
    QScopedValueRollback<bool> noAsk(QmSelectBoxDetail->IsMultiAsk, false);
    db::Field &hpbh = *BarColumns(*SqlDetail).Hpbh;
    // A handler set on the select box replaces the default lookup; the two do not both run.
    if (QmSelectBoxDetail->OnSetHpbh)
        QmSelectBoxDetail->OnSetHpbh(hpbh, scan.code, scan.unit);
    else
        QmSelectBoxDetailSetHpbh(hpbh, scan.code, scan.unit);
}

void TQmBillBase::addScanToLine(ScanText &scan)
{
    const BillFeatures &F = m_engine->Features;
    const BillLineFields &L = m_engine->Line();
    // The row may be fresh from appendScannedLine or an existing one in browse state; just the
    // latter needs Edit.
    if (!isEditing(*SqlDetail))
        SqlDetail->Edit();
    if (!scan.batch.isEmpty() && L.Scpc)
        L.Scpc->setValue(scan.batch);
    if (!scan.serial.isEmpty() && SqlSil->Active() && SqlSil->FindField(QStringLiteral("Hpbh"))
        && SqlSil->Locate(QStringLiteral("Hpbh;Barcode1"), {db::Variant(scan.code), db::Variant(scan.serial)})) {
        QmBillPlaySound(QStringLiteral("EventError.wav"));
        RaiseMsg(QStringLiteral("@该序列号已经录入过！"));
    }
    double &qty = scan.qty;
    double &weight = scan.weight;
    // An amount label buys what the line's price gives.
    if (scan.scaleType == 1 && weight != 0 && num(L.D_DJ) != 0)
        qty = SqlDetail->RoundField(QStringLiteral("S_SLUnit"), weight / num(L.D_DJ));
    if (qty == 0)
        qty = 1;
    // A return line, or lines that take negative quantities only, count the scan negative.
    if (qty > 0 && F.FCalcISTH && bill::flag(SqlDetail->FindField(QStringLiteral("ISTH")))) {
        qty = -qty;
        weight = -weight;
    }
    if (qty > 0 && SqlDetail->NumberValidChars && L.S_SLUnit && L.S_SLUnit->validChars().contains(QLatin1Char('-'))) {
        qty = -qty;
        weight = -weight;
    }
    // The scan is added to what the line holds: 3 and a scan of 2 make 5, and a return line at -3
    // with a scan of 1 goes to -4. This is why a new line must come without an initial quantity,
    // which would be counted on top.
    bill::put(L.S_SLUnit, num(L.S_SLUnit) + qty);
    // Keeps the weighed figure beside the pack count for units whose rate is not 1, with the sign
    // already turned for returns.
    if (F.FCheckQty && L.S_CheckQty && num(L.Rate) != 1 && weight != 0 && scan.scaleType == 0)
        L.S_CheckQty->setValue(weight);
    if (scan.coupon && scan.couponAmt != 0) {
        if (db::Field *f = SqlDetail->FindField(QStringLiteral("ShopDisId")))
            f->setValue(scan.couponNo);
        bill::put(L.J_ShopDis, scan.couponAmt);
        ShowToolTips(QStringLiteral("优惠券:") + scan.couponNo, QStringLiteral("优惠金额:") + FloatToStr(scan.couponAmt), 4000);
    }
    SqlDetail->Post();
}

void TQmBillBase::soundScannedArticle(const ScanText &scan)
{
    // A change of article sounds different from a repeat, so the clerk hears a wrong scan.
    QmBillPlaySound(!SLastHpbh.isEmpty() && !SameText(SLastHpbh, scan.code) ? QStringLiteral("EventHint01.wav")
                                                                            : QStringLiteral("EventOk.wav"));
    // Set after the line was posted, so an entry that failed earlier does not change what the next
    // scan is compared with.
    SLastHpbh = scan.code;
    SLastColorbh.clear();
    SLastSizeBh.clear();
}

// Runs after the line is posted. A serial already entered for the article was refused in
// addScanToLine, so this step appends without looking again.
void TQmBillBase::addScannedSerial(const ScanText &scan)
{
    if (!(m_engine->Features.FCalcSil && !scan.serial.isEmpty() && SqlSil->Active()))
        return;
    SqlSil->Append();
    BarColumns(*SqlSil).Barcode1.set(scan.serial);
    for (const char *name : {"ColorBh", "SizeBh"})
        if (db::Field *f = SqlSil->FindField(QLatin1String(name)))
            f->setValue(QString());
    SqlSil->Post();
}
