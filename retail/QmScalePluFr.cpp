/*
 * Prepares goods units for electronic scales: numbers them, fetches today's promotion prices and
 * writes them to a text file in one of two scale formats. The list comes from TQmItemData,
 * narrowed by QmQueryExpGetWhereEx, and Goods is bound to its fields at each opening. Numbering
 * and clearing write to HpdanUnit by SQL and then repeat the change in the list, whereas promotion
 * prices stay in the list alone. exportFile then reads the list, so numbers and promotion prices
 * must be fetched before it to reach the file. The send button exports without questions and then
 * starts the program configured on this computer.
 */
#include "retail/QmScalePluFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmServerClock.h"
#include "core/QmSession.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataSets.h"
#include "core/SharedLists.h"
#include "platform/db/FieldValues.h"
#include "platform/io/IniFile.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"
#include "retail/ScaleFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>

using fields::num;
using fields::trimmed;

namespace {

// The price columns "价格方式" offers, in the order of its texts.
const char *const kPriceKeys[] = {"D_SJ0", "D_SJ1", "D_SJ2", "D_SJ3", "D_SJ4", "D_SJ5", "D_SJMember", "D_CXDJ", "D_SJDN", "D_SJUP"};

// The weekday of a date, Monday 1 to Sunday 7.
int weekday(const QDate &d)
{
    // Gives the digit of the matching WeekDay1 to WeekDay7 column. An invalid date gives 0, which
    // matches none of them.
    return d.dayOfWeek();
}

// Makes an SQL string literal, doubling inner quotes so that they don't end it: a'b becomes
// 'a''b'. The copy is needed because replace changes its own string.
QString quoted(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

}  // namespace

TQmScalePlu::TQmScalePlu(QWidget *owner) : TQmItemData(owner)
{
    setObjectName(QStringLiteral("QmScalePlu"));
    setWindowTitle(QStringLiteral("电子秤货品"));
}

void TQmScalePlu::SetupUi()
{
    TQmItemData::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("QmScalePlu"));
    auto *panel = ui::CreateNamed<QWidget>(this, "QmPanelScale");
    auto *grid = new QGridLayout(panel);
    auto label = [&](const char *text, int row, int col) { grid->addWidget(new QLabel(QString::fromUtf8(text), panel), row, col); };
    label("部门", 0, 0);
    DBEditDeptbh = ui::CreateNamed<QLineEdit>(panel, "DBEditDeptbh", QStringLiteral("01"));
    grid->addWidget(DBEditDeptbh, 0, 1);
    label("条码开头字", 0, 2);
    DBEditHF1F2 = ui::CreateNamed<QLineEdit>(panel, "DBEditHF1F2", QStringLiteral("24"));
    grid->addWidget(DBEditHF1F2, 0, 3);
    label("价格方式", 0, 4);
    DBComboBoxPriceType = ui::CreateNamed<QComboBox>(panel, "DBComboBoxPriceType");
    grid->addWidget(DBComboBoxPriceType, 0, 5);
    label("促销分店&R", 0, 6);
    DBEditCkbh = ui::CreateNamed<TDBEditQm>(panel, "DBEditCkbh");
    // The shop can be changed through the picker only, which keeps the shown text and SCurrenCkbh
    // in step.
    DBEditCkbh->setReadOnly(true);
    DBEditCkbh->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditCkbhEditButtons0Click(s); });
    grid->addWidget(DBEditCkbh, 0, 7);
    // Each entry holds the address of a member pointer, so the loop can create the button and
    // store it in one go. The handlers below need all of them created. The order here is also the
    // order on screen.
    const std::pair<TQmBtn **, std::pair<const char *, const char *>> buttons[] = {
        {&QmBtnCXPrice, {"QmBtnCXPrice", "获取促销价"}}, {&QmBtnDHExp, {"QmBtnDHExp", "导出成大华文件"}},
        {&QmBtnDHSend, {"QmBtnDHSend", "更新大华电子秤"}}, {&QmBtnDHSet, {"QmBtnDHSet", "设置大华电子秤"}},
        {&QmBtnSDExp, {"QmBtnSDExp", "导出成石田文件"}},  {&QmBtnPIDG, {"QmBtnPIDG", "生成PLU编号"}},
        {&QmBtnPIDC, {"QmBtnPIDC", "清空PLU编号"}},
    };
    int col = 0;
    for (const auto &[member, names] : buttons) {
        *member = ui::CreateNamed<TQmBtn>(panel, names.first, QString::fromUtf8(names.second));
        grid->addWidget(*member, 1, col++);
    }
    // Position 1 puts the panel right after the first item of the base window's layout.
    if (auto *top = qobject_cast<QBoxLayout *>(layout()))
        top->insertWidget(1, panel);
    QmBtnCXPrice->OnClick = [this](QObject *s) { QmBtnCXPriceClick(s); };
    QmBtnDHExp->OnClick = [this](QObject *s) { QmBtnDHExpClick(s); };
    QmBtnDHSend->OnClick = [this](QObject *s) { QmBtnDHSendClick(s); };
    QmBtnDHSet->OnClick = [this](QObject *s) { QmBtnDHSetClick(s); };
    QmBtnSDExp->OnClick = [this](QObject *s) { QmBtnSDExpClick(s); };
    QmBtnPIDG->OnClick = [this](QObject *s) { QmBtnPIDGClick(s); };
    QmBtnPIDC->OnClick = [this](QObject *s) { QmBtnPIDCClick(s); };
    // Connected before FormCreate fills the list, so adding the first text already sets
    // m_priceField. An index of -1, as in an empty list, leaves the field as it was.
    connect(DBComboBoxPriceType, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (i >= 0 && i < int(std::size(kPriceKeys)))
            m_priceField = QLatin1String(kPriceKeys[i]);
    });
}

void TQmScalePlu::FormCreate(QObject *Sender)
{
    // 1. the scale's barcode settings of every register
    ReloadScaleOption();
    if (DBPanelEdit1)
        DBPanelEdit1->hide();
    // exportFile reads both of these fields from each row. They are named before GetDBSetSQL is
    // called with this dataset.
    SqlItem->inKeepField = QStringLiteral("BzDays;BzDay2");
    SqlItem->setCommandSQL(GetDBSetSQL(SqlItem));
    // PLU numbers change through the buttons only, written to the units.
    SqlItem->QmAutoApplyUpdates = false;
    TQmItemData::FormCreate(Sender);
    DBGridQm1->setReadOnlyDe(true);
    QStringList texts = GetLangText(QStringLiteral("QmBillData_PriceTypeXS")).split(u';');
    // The last text has no column in kPriceKeys and is dropped, and the rest is cut to the length
    // of that table. Index i of the box must keep naming column i, so a new price text needs its
    // key at the same place.
    if (!texts.isEmpty())
        texts.removeLast();
    DBComboBoxPriceType->addItems(texts.mid(0, int(std::size(kPriceKeys))));
    DBComboBoxPriceType->setCurrentIndex(0);
    // Starts with the shop from the application's settings; the picker can replace it for
    // promotion prices.
    SCurrenCkbh = Session().App.QmDeCkbh;
    showShop();
}

void TQmScalePlu::FormShow(QObject *Sender)
{
    TQmItemData::FormShow(Sender);
    // A view of the units: the window opens on them, not on the tool bar.
    DBGridQm1->setFocus();
}

void TQmScalePlu::showShop()
{
    TDataSetQm *shops = TSharedLists().Warehouses();
    retailtables::Shop shop;
    if (shops)
        shop.Bind(*shops);
    // When the list is closed or lacks the code, the bare code is shown, so the user still sees
    // which shop is in use.
    const bool found = shops && shops->Active() && shops->Locate(QString(shop.Key_.name()), db::Variant(SCurrenCkbh));
    DBEditCkbh->setText(found ? trimmed(shop.Text) : SCurrenCkbh);
}

QString TQmScalePlu::QmQueryExpGetWhereEx(QObject *Sender)
{
    const QString base = TQmItemData::QmQueryExpGetWhereEx(Sender);
    // Takes each basic unit, and other units only if they have a barcode. The brackets are needed:
    // without them "base and A or B" would let in all units with a barcode, whatever the base
    // condition says.
    const QString own = QStringLiteral("(HpdanUnit.UnitBasic =1 or HpdanUnit.UnitBarcode<>'')");
    return base.trimmed().isEmpty() ? own : base + QStringLiteral(" and ") + own;
}

void TQmScalePlu::SqlItemAfterOpen(TDataSetQm &DataSet)
{
    // Bound again at every opening, so that Goods reads the fields of the dataset as just opened.
    Goods.Bind(*SqlItem);
    TQmItemData::SqlItemAfterOpen(DataSet);
    // The pattern asks for no fixed digit, so 0, which marks a unit without a number, is meant to
    // show as blank.
    if (db::Field *f = Goods.UnitPID.field())
        f->setDisplayFormat(QStringLiteral("#"));
}

void TQmScalePlu::DBEditCkbhEditButtons0Click(QObject *)
{
    TSelectForm *dialog = SelectFormExecute(DBEditCkbh, QStringLiteral("ckType"), QString(), false, QString());
    // Cancelling, or confirming an empty list, leaves the shop as it was.
    if (!dialog || dialog->ModalResult() != ui::mrOk || !dialog->SqlItem || dialog->SqlItem->IsEmpty())
        return;
    SCurrenCkbh = trimmed(dialog->SqlItem, "Key_");
    showShop();
}

// Every listed unit without a number gets the next one after the highest of
// the whole unit table, in list order.
void TQmScalePlu::QmBtnPIDGClick(QObject *Sender)
{
    // No is the default button, so a stray Enter changes nothing.
    if (MsgBoxFmt(QStringLiteral("QmApp_AskContinue"), {QmBtnPIDG->text()},
                  ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    // Asks the whole table and not the list, since units filtered out of view hold numbers too.
    // With a maximum of 120 the first unit gets 121; with no number at all the null reads as 0 and
    // counting starts at 1.
    int next = GetSQLValue(QStringLiteral("SELECT Max(UnitPID) as UnitPID FROM HpdanUnit"), {}, QStringLiteral("UnitPID")).toInt();
    db::ControlsDisabler quiet(*SqlItem);
    for (SqlItem->First(); !SqlItem->Eof(); SqlItem->Next()) {
        // Units that already have a number keep it, so running this again only fills gaps left by
        // new units.
        if (Goods.UnitPID.integer() != 0)
            continue;
        // Checked before the update, so a number above the limit is never stored.
        if (++next > scale::kMaxPlu)
            RaiseMsgFmt(QStringLiteral("QmScalePlu_PluRange"), {QString::number(next), QString::number(scale::kMaxPlu)});
        // Written straight to the table by key. The edit that follows only brings the list into
        // line, which is why automatic applying is switched off in FormCreate.
        ExecSQL(QStringLiteral("UPDATE HpdanUnit SET UnitPID=:P1 WHERE IdenGuid=:P2"), {next, ValueOrZero(Goods.IdenGuid)});
        SqlItem->Edit();
        Goods.UnitPID.set(next);
        SqlItem->Post();
    }
    // The table already has these values. Merging turns the list's edits into its base state, so
    // they are not left over as pending changes.
    SqlItem->MergeChangeLog();
    SqlItem->First();
    Q_UNUSED(Sender);
}

// Clears the listed units only. Numbers outside the list stay and still count for the next
// numbering: if 51 survives there, the next number given is 52.
void TQmScalePlu::QmBtnPIDCClick(QObject *)
{
    if (MsgBoxFmt(QStringLiteral("QmApp_AskContinue"), {QmBtnPIDC->text()},
                  ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    db::ControlsDisabler quiet(*SqlItem);
    for (SqlItem->First(); !SqlItem->Eof(); SqlItem->Next()) {
        // Rows already at 0 need no update.
        if (Goods.UnitPID.integer() == 0)
            continue;
        ExecSQL(QStringLiteral("UPDATE HpdanUnit SET UnitPID=0 WHERE IdenGuid=:P1"), {ValueOrZero(Goods.IdenGuid)});
        SqlItem->Edit();
        Goods.UnitPID.set(0);
        SqlItem->Post();
    }
    SqlItem->MergeChangeLog();
    SqlItem->First();
}

// The shop's promotions of today for the tills, by goods unit; the time
// window of the day is not looked at.
void TQmScalePlu::QmBtnCXPriceClick(QObject *)
{
    QString where = SqlItem->CommandText;
    // Reuses the list's own condition, so only promotions of goods in view are read. It works
    // because the query below joins Hpdan and HpdanUnit under the same names. Without a condition,
    // 1=1 gives the following AND something to join.
    const qsizetype at = where.indexOf(QLatin1String("WHERE"), 0, Qt::CaseInsensitive);
    where = at < 0 ? QStringLiteral("WHERE 1=1") : where.mid(at);
    // The server's clock decides the day, so a wrong clock on this computer doesn't bring up
    // another day's promotions.
    const QDateTime now = ServerTime(Session());
    // A promotion must be active, running today by date and weekday, and open for this shop, and
    // its line must not be stopped. A S_SLSUMMax of 0 switches off the quantity limit; otherwise
    // s_promote must still be below it.
    QString sql = QStringLiteral(
                      "SELECT PSPromotion.NTimeBegin, PSPromotion.NTimeEnd, WeekDay1, WeekDay2, WeekDay3, WeekDay4, WeekDay5, WeekDay6, "
                      "WeekDay7, FRange,\r\nPSPromotionMx.Hpbh, PSPromotionMx.HpUnitName, D_Promote,isSpecial,PSPromotionMx.D_DJ,"
                      "PSPromotionMx.HpDiscount, JFDec, NTime=GetDate(), PSPromotionMx.IdenGuid\r\n"
                      "FROM PSPromotion INNER JOIN PSPromotionMx ON PSPromotion.IdenGuid=PSPromotionMx.BillGuid\r\n"
                      "INNER JOIN PSPromotionCk ON PSPromotion.IdenGuid=PSPromotionCk.BillGuid\r\n"
                      "INNER JOIN Hpdan ON PSPromotionMx.Hpbh=Hpdan.Hpbh\r\n"
                      "INNER JOIN HpdanUnit ON Hpdan.IdenGuid=HpdanUnit.HpIdenGuid\r\n")
                  + where
                  + QStringLiteral("\r\nAND PSPromotion.IsActive=1 AND (PSPromotion.FRange=0 or PSPromotion.FRange=9) AND "
                                   "PSPromotionCk.Ckbh=@Ckbh AND PSPromotionCk.StopUse=0 \r\n"
                                   "AND PSPromotionMx.StopSales=0 AND (S_SLSUMMax=0  or s_promote<S_SLSUMMax)\r\n"
                                   "AND DATEDIFF(Day,GetDate(),PSPromotion.NDateBegin )<=0 AND  DATEDIFF(Day,GetDate(),PSPromotion.NDateEnd )>=0 \r\n"
                                   "AND (@WDay=1 AND WeekDay1=1 or @WDay=2 AND WeekDay2=1 or @WDay=3 AND WeekDay3=1 or @WDay=4 AND "
                                   "WeekDay4=1 or @WDay=5 AND WeekDay5=1  or @WDay=6 AND WeekDay6=1 or @WDay=7 AND WeekDay7=1)");
    // All places get the same moment, so the date checks and the weekday below can't fall on
    // different days around midnight.
    sql.replace(QStringLiteral("GetDate()"), quoted(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))), Qt::CaseInsensitive);
    // On a Wednesday the tests read 3=1, 3=2, 3=3 and so on, so only WeekDay3 decides.
    sql.replace(QStringLiteral("@WDay"), QString::number(weekday(now.date())));
    // Put in last, so that nothing inside the shop code is taken for one of the other
    // placeholders.
    sql.replace(QStringLiteral("@Ckbh"), quoted(SCurrenCkbh));
    TDataSetQm prices(nullptr, QStringLiteral("ScalePromotions"));
    OpenSQL(sql, {}, &prices);
    fields::Num promoted{"D_Promote"};
    // Bound once after opening; it then reads whichever row Locate has moved to.
    promoted.bind(prices);
    db::ControlsDisabler quiet(*SqlItem);
    for (SqlItem->First(); !SqlItem->Eof(); SqlItem->Next()) {
        // Goods number and unit must both match, because each unit of the same goods can have its
        // own promotion price.
        if (!prices.Locate(QStringLiteral("Hpbh;HpUnitName"),
                           {ValueOrZero(Goods.Hpbh), ValueOrZero(Goods.UnitName)}))
            continue;
        SqlItem->Edit();
        // Kept in the list only; no statement writes it to a table. exportFile prefers it to the
        // normal price.
        Goods.D_CXPrice.setValue(ValueOrZero(promoted));
        SqlItem->Post();
    }
    SqlItem->MergeChangeLog();
    SqlItem->First();
    ShowToolTips(windowTitle(), QStringLiteral("更新成功!"), 4000);
}

// Runs in two ways. Started by its own button, it asks for a file and reports success; with any
// other Sender it writes to the "Resource" folder without a word, as QmBtnDHSendClick needs.
void TQmScalePlu::exportFile(bool dahua, QObject *Sender, QPushButton *ownButton)
{
    // 1.
    DBEditDeptbh->setText(DBEditDeptbh->text().trimmed().left(2));
    DBEditHF1F2->setText(DBEditHF1F2->text().trimmed().left(2));
    // 2.
    const bool byButton = Sender == ownButton;
    const QString name = dahua ? QStringLiteral("dhBZ5.txt") : QStringLiteral("plu.txt");
    QString file;
    if (byButton) {
        const QString filter = dahua ? QStringLiteral("大华电子秤Files|*.txt") : QStringLiteral("石田电子秤Files|*.txt");
        // The hook, when set, takes the place of the file dialog. Qt expects the pattern in
        // brackets, so the part before the bar is kept and " (*.txt)" is added.
        file = SaveFileDialog ? SaveFileDialog(filter, name)
                              : QFileDialog::getSaveFileName(this, QString(), name, filter.section(u'|', 0, 0) + QStringLiteral(" (*.txt)"));
        if (file.isEmpty())
            return;
    } else {
        // The folder in which openScaleProgram starts its program, so the file lies in that
        // program's working directory.
        file = QDir(Session().Locale.AppPath).filePath(QStringLiteral("Resource/") + name);
        QDir().mkpath(QFileInfo(file).absolutePath());
    }
    // Forces the extension, whatever was typed: "plu.dat" becomes "plu.txt" and "a.b.c" becomes
    // "a.b.txt".
    file = QFileInfo(file).path() + u'/' + QFileInfo(file).completeBaseName() + QStringLiteral(".txt");
    // 3.
    const int barLen = Session().App.PiScaleBarLen;
    std::vector<scale::Row> rows;
    {
        // The block limits how long the controls are frozen; they follow the dataset again before
        // the file is written.
        db::ControlsDisabler quiet(*SqlItem);
        for (SqlItem->First(); !SqlItem->Eof(); SqlItem->Next()) {
            scale::Row r;
            r.pid = Goods.UnitPID.integer();
            // Numbers may also come from elsewhere than the button, so the limit is tested again.
            // This happens before the file is opened, so an existing one is left untouched.
            if (r.pid > scale::kMaxPlu)
                RaiseMsgFmt(QStringLiteral("QmScalePlu_PluRange"), {QString::number(r.pid), QString::number(scale::kMaxPlu)});
            r.hpbh = trimmed(Goods.Hpbh);
            r.unitBarcode = trimmed(Goods.UnitBarcode);
            r.unitRate = num(Goods.UnitRate);
            r.hpmc = trimmed(Goods.Hpmc);
            r.bzDays = Goods.BzDays.integer();
            r.bzDay2 = Goods.BzDay2.integer();
            const double promotion = num(Goods.D_CXPrice);
            // A promotion price of 0 means there is none. With D_CXPrice 8.5 and a chosen column
            // of 9.9 the file gets 8.5; with 0 it gets 9.9.
            r.price = promotion != 0 ? promotion : SqlItem->FieldByName(m_priceField).asFloat();
            rows.push_back(r);
        }
        SqlItem->First();
    }
    const QStringList lines = dahua ? scale::DahuaLines(rows, DBEditHF1F2->text(), barLen) : scale::IshidaLines(rows, barLen);
    QFile out(file);
    // An existing file is replaced. A failed open or write raises, which also keeps
    // QmBtnDHSendClick from going on to start the scale program.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(scale::FileBytes(lines)) < 0)
        RaiseMsgFmt(QStringLiteral("%s: %s"), {file, out.errorString()});
    out.close();
    // 4.
    if (byButton)
        MsgBox(QStringLiteral("导出成功！"), ui::MB_ICONINFORMATION);
}

void TQmScalePlu::QmBtnDHExpClick(QObject *Sender)
{
    exportFile(true, Sender, QmBtnDHExp);
}

void TQmScalePlu::QmBtnSDExpClick(QObject *Sender)
{
    exportFile(false, Sender, QmBtnSDExp);
}

// The scale programs are no part of this system: each is a command line of
// this computer's settings, started without a shell in the "Resource"
// folder; without one the user is told which setting to make.
void TQmScalePlu::openScaleProgram(const char *key)
{
    // Missing settings count as an empty command and lead to the same message.
    const QString command = LocalIni ? LocalIni->readString(QStringLiteral("Scale"), QLatin1String(key)).trimmed() : QString();
    if (command.isEmpty()) {
        MsgBoxFmt(QStringLiteral("QmScalePlu_NoProgram"), {QLatin1String(key)}, ui::MB_ICONWARNING);
        return;
    }
    // The hook, when set, gets the whole command line unsplit, and no process is started here.
    if (OpenProgram) {
        OpenProgram(command);
        return;
    }
    // Quotes keep a path with spaces together: "C:\My Scale\dl.exe" /a gives that path as the
    // program and /a as its one argument.
    QStringList args = QProcess::splitCommand(command);
    const QString program = args.takeFirst();
    // The program runs on its own and is not waited for. The result only tells whether it started,
    // not whether the scales were updated.
    if (!QProcess::startDetached(program, args, QDir(Session().Locale.AppPath).filePath(QStringLiteral("Resource"))))
        MsgBoxFmt(QStringLiteral("QmScalePlu_NoProgram"), {QLatin1String(key)}, ui::MB_ICONWARNING);
}

void TQmScalePlu::QmBtnDHSendClick(QObject *Sender)
{
    // The file must be written before the program is started. Sender is not the export button, so
    // no file dialog appears and the fixed path is used.
    exportFile(true, Sender, QmBtnDHExp);
    openScaleProgram("DhPluDownload");
}

void TQmScalePlu::QmBtnDHSetClick(QObject *)
{
    // Only opens the settings program; no file is exported for it.
    openScaleProgram("DhSet");
}
