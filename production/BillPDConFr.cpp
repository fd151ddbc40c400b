// The stock-count console: the open counts, and the jobs that start,
// recalculate, end and cancel them on the server.

#include "production/BillPDConFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsDate.h"
#include "core/SysDataFx.h"
#include "production/StockCountRows.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

TQmBtn *button(QWidget *parent, const char *name, const char *caption)
{
    return ui::CreateNamed<TQmBtn>(parent, name, QString::fromUtf8(caption));
}

// Word wrap lets the long explanatory paragraphs break inside the console's fixed width of 640
// instead of being cut off.
QLabel *text(QWidget *parent, const char *name, const char *caption)
{
    auto *l = ui::CreateNamed<QLabel>(parent, name, QString::fromUtf8(caption));
    l->setWordWrap(true);
    return l;
}

// MB_DEFBUTTON2 preselects No, so pressing Enter by reflex leaves the server untouched. Callers go
// on only when the result is IDYES.
int askNo(const QString &key, const QVariantList &args)
{
    return MsgBoxFmt(key, args, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2);
}

// The date of a row as the server stores it.
QDateTime rowTime(const db::Variant &v)
{
    // The first 19 characters are exactly "yyyy-MM-dd HH:mm:ss": "2024-03-05 14:30:00.000" becomes
    // "2024-03-05 14:30:00", without the fraction that would fail the strict pattern. Text in
    // another form, or a null, falls through to the variant's own conversion, whose result may be
    // invalid.
    const QDateTime t = QDateTime::fromString(v.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.isValid() ? t : v.toQDateTime();
}

}  // namespace

TBillPDCon::TBillPDCon(QWidget *owner) : TQmForm(owner)
{
    setObjectName(QStringLiteral("BillPDCon"));
    setWindowTitle(QStringLiteral("库存盘点控制台"));
    setFixedSize(640, 460);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void TBillPDCon::SetupUi()
{
    auto *outer = new QVBoxLayout(this);
    QmLabel2 = text(this, "QmLabel2", "库存盘点控制台");
    QFont title = QmLabel2->font();
    title.setPointSize(title.pointSize() + 4);
    title.setBold(true);
    QmLabel2->setFont(title);
    outer->addWidget(QmLabel2);
    QmLabel3 = text(this, "QmLabel3", "重要说明");
    QmLabel1 = text(this, "QmLabel1",
                    "在仓库人员实物盘点开始后，软件中不能再开影响库存的单据（如采购进货单，销售单），在仓库人员未数完实物前，不能销售要盘点的货品；");
    QmLabel4 = text(this, "QmLabel4", "仓库人员实物盘点完货品后，再录入库存盘点单，录完后再进到本控制台，结束盘点。");
    QmLabel6 = text(this, "QmLabel6",
                    "盘点的原理是：开始盘点时记录下最新的现有库存明细表，录入盘点单时，录入的盘点数量与开始盘点时记录下的库存数比较得出盈亏数，结束盘点时，最新的现有库存加减盈亏来更新库存。");
    for (QLabel *l : {QmLabel3, QmLabel1, QmLabel4, QmLabel6})
        outer->addWidget(l);
    DBGridQm1 = ui::CreateNamed<TDBGridQm>(this, "DBGridQm1");
    DBGridQm1->setReadOnlyDe(true);
    outer->addWidget(DBGridQm1, 1);
    auto *bar = new QHBoxLayout;
    QmBtnPdBegin = button(this, "QmBtnPdBegin", "开始盘点");
    QmBtnPDSet = button(this, "QmBtnPDSet", "重算盘点库存");
    QmBtnPdEnd = button(this, "QmBtnPdEnd", "结束盘点");
    QmBtnPDCancel = button(this, "QmBtnPDCancel", "取消盘点");
    QmBtnExit = button(this, "QmBtnExit", "返回");
    for (TQmBtn *b : {QmBtnPdBegin, QmBtnPDSet, QmBtnPdEnd, QmBtnPDCancel, QmBtnExit})
        bar->addWidget(b);
    outer->addLayout(bar);

    // The dialog's content waits hidden on the console.
    QMPanel1 = ui::CreateNamed<QWidget>(this, "QMPanel1");
    auto *grid = new QGridLayout(QMPanel1);
    LabelEdit1 = text(QMPanel1, "LabelEdit1", "盘点时间：");
    DBDATETimeEditQm1 = ui::CreateNamed<QDateTimeEdit>(QMPanel1, "DBDATETimeEditQm1");
    DBDATETimeEditQm1->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    DBDATETimeEditQm1->setCalendarPopup(true);
    QmLabel5 = text(QMPanel1, "QmLabel5", "注意:调整盘点时间会影响盈亏数量和库存数量!");
    QmLabelCkmc = text(QMPanel1, "QmLabelCkmc", "盘点仓库：");
    DBEditCkbh = ui::CreateNamed<TDBEditQm>(QMPanel1, "DBEditCkbh");
    DBEditCkbh->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditCkbhEditButtons0Click(s); });
    DBCheckBoxAll = ui::CreateNamed<QCheckBox>(QMPanel1, "DBCheckBoxAll", QStringLiteral("重算所有货品库存数量, 所用时间更久"));
    QmBtnPD = button(QMPanel1, "QmBtnPD", "开始盘点");
    QmBtnExit2 = button(QMPanel1, "QmBtnExit2", "返回");
    grid->addWidget(LabelEdit1, 0, 0);
    grid->addWidget(DBDATETimeEditQm1, 0, 1);
    grid->addWidget(QmLabel5, 1, 0, 1, 2);
    grid->addWidget(QmLabelCkmc, 2, 0);
    grid->addWidget(DBEditCkbh, 2, 1);
    grid->addWidget(DBCheckBoxAll, 3, 0, 1, 2);
    grid->addWidget(QmBtnPD, 4, 0);
    grid->addWidget(QmBtnExit2, 4, 1);
    // The size is fixed here because the dialog later takes it over as its own: the natural size
    // of the content, but at least 380 by 170.
    QMPanel1->setFixedSize(QMPanel1->sizeHint().expandedTo(QSize(380, 170)));
    QMPanel1->hide();

    SQLPD = new TDataSetQm(this, QStringLiteral("SQLPD"));
    SQLPD->ProviderName = QStringLiteral("DSPDBSrv");
    SQLPD->setQmAlias(QStringLiteral("PD"));
    DataSourcePd = new TDataSourceQm(this);
    DataSourcePd->setObjectName(QStringLiteral("DataSourcePd"));
    DataSourcePd->setDataSet(SQLPD);
    DBGridQm1->setDataSource(DataSourcePd);
    // The hook is set before the data set is opened in FormCreate, so the first open already
    // prepares the grid's columns.
    SQLPD->AfterOpenEx = [this](TDataSetQm &ds) { SQLPDAfterOpen(ds); };

    QmBtnPdBegin->OnClick = [this](QObject *s) { QmBtnPdBeginClick(s); };
    // Starting and recalculating share one handler, which tells the two buttons apart by the
    // sender.
    QmBtnPDSet->OnClick = [this](QObject *s) { QmBtnPdBeginClick(s); };
    QmBtnPdEnd->OnClick = [this](QObject *s) { QmBtnPdEndClick(s); };
    QmBtnPDCancel->OnClick = [this](QObject *s) { QmBtnPDCancelClick(s); };
    QmBtnExit->OnClick = [this](QObject *s) { QmBtnExitClick(s); };
    QmBtnPD->OnClick = [this](QObject *s) { QmBtnPDClick(s); };
    QmBtnExit2->OnClick = [this](QObject *s) { QmBtnExit2Click(s); };
}

void TBillPDCon::FormCreate(QObject *Sender)
{
    // The connection has to be in place before the list is opened below.
    if (SysData)
        SQLPD->RemoteServer = &SysData->RODataSnapConnection;
    TQmForm::FormCreate(Sender);
    // The picker starts from the server's clock, so a workstation with a wrong clock does not
    // propose a wrong counting time.
    DBDATETimeEditQm1->setDateTime(db::daysToDateTime(QmServerTime()));
    // The condition is appended as plain text, so the statement that GetDBSetSQL returns must not
    // have a WHERE or ORDER BY of its own. Ended counts are left out of the list.
    SQLPD->SetCommandText(GetDBSetSQL(SQLPD) + QStringLiteral(" WHERE ") + QStringLiteral("PD.IsPDEnd=0"));
    SQLPD->Open();
}

void TBillPDCon::SQLPDAfterOpen(TDataSetQm &)
{
    GridEx().InitGridColumns(DBGridQm1);
}

void TBillPDCon::RefreshPD()
{
    if (SQLPD->Active())
        SQLPD->RefreshEx(false);
}

// Gives the GUID of the list's current row, or an empty string when the list is closed or has no
// rows. The handlers take the empty string as nothing selected. The row is bound afresh at each
// call, so the answer follows the grid's cursor.
QString TBillPDCon::selectedCount() const
{
    if (!SQLPD->Active() || SQLPD->IsEmpty())
        return QString();
    stockcount::Count c;
    c.Bind(*SQLPD);
    return c.IdenGuid.text();
}

// Prepares and shows the dialog for both a start and a recalculation. No job is sent from here:
// QmBtnPDClick does that while exec() below is still running, and this method only takes the panel
// back afterwards.
void TBillPDCon::QmBtnPdBeginClick(QObject *Sender)
{
    const bool recalculate = Sender == QmBtnPDSet;
    // 1.
    if (recalculate && selectedCount().isEmpty())
        return;
    // 2.
    QDialog dialog(this);
    dialog.setFont(font());
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setWindowTitle(windowTitle());
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel is lent to the dialog, not copied. The dialog lives on the stack and deletes its
    // children when it goes, so every way out of this method must first hand the panel back to the
    // console. Changing the parent also hides a widget, hence the show() that follows.
    QMPanel1->setParent(&dialog);
    layout->addWidget(QMPanel1);
    QMPanel1->show();
    dialog.setFixedSize(QMPanel1->size());
    // The focus rests on the way out, not on the button that runs the job.
    QmBtnExit2->setFocus();
    // 3.
    SCkbh.clear();
    DBEditCkbh->clear();
    // The read-only state is more than looks: QmBtnPDClick takes an editable warehouse box as a
    // start and a locked one as a recalculation. It has to be reset here because an earlier
    // recalculation leaves it locked.
    DBEditCkbh->setReadOnly(false);
    DBEditCkbh->setStyleSheet(QString());
    // The same caption later appears in the confirmation question, so it must name the job that
    // will really run.
    QmBtnPD->setText(recalculate ? QmBtnPDSet->text() : QmBtnPdBegin->text());
    DBCheckBoxAll->setVisible(recalculate);
    // 4.
    if (recalculate) {
        TDataSetQm ended(nullptr, QStringLiteral("EndedCount"));
        // The list may be older than the database, and another user may have ended the count
        // meanwhile, so the server is asked again before the dialog opens.
        if (OpenSQL(QStringLiteral("SELECT * FROM PD WHERE IdenGuid=:P1 and ISPDEnd=1"), {selectedCount()}, &ended) > 0) {
            // The message leaves the method, so the panel is handed back first; otherwise it would
            // be destroyed together with the dialog.
            QMPanel1->setParent(this);
            QMPanel1->hide();
            RaiseMsg(QStringLiteral("盘点已经结束！"));
        }
        stockcount::Count c;
        c.Bind(*SQLPD);
        // A recalculation begins with the time recorded for the count, which the user may still
        // change.
        DBDATETimeEditQm1->setDateTime(rowTime(c.NDate.value()));
        // The box shows the warehouse's name, while SCkbh below keeps its key. The key goes to the
        // server; the name is only for display and messages.
        DBEditCkbh->setText(c.Ckmc.text());
        DBEditCkbh->setReadOnly(true);
        DBEditCkbh->setStyleSheet(QStringLiteral("background-color: palette(tooltip-base);"));
        SCkbh = c.Ckbh.text();
    }
    // 5.
    m_dialog = &dialog;
    // exec() blocks until the dialog closes, and the panel's buttons work during that time.
    // m_dialog is valid just for this span, which is how QmBtnExit2Click finds the window to
    // close. The result is ignored, because a finished job and a plain return both close by
    // reject().
    dialog.exec();
    m_dialog = nullptr;
    QMPanel1->hide();
    QMPanel1->setParent(this);
}

void TBillPDCon::DBEditCkbhEditButtons0Click(QObject *)
{
    // In a recalculation the warehouse belongs to the count and cannot be exchanged.
    if (DBEditCkbh->isReadOnly())
        return;
    // The same alias must serve the pick, the key and the text, since the picker's answers are
    // fetched by it.
    const QString alias = Session().App.RgCkType != 0 ? QStringLiteral("CKTYPE5") : QStringLiteral("CkType9");
    // A cancelled pick leaves the earlier key and name as they were.
    if (!PopSelectItemTypeExecute(DBEditCkbh, alias, SCkbh))
        return;
    SCkbh = PopSelectItemTypeGetKey(alias);
    DBEditCkbh->setText(PopSelectItemTypeGetText(alias));
}

// Checks the dialog's input, asks for confirmation, sends the start or recalculation job and
// closes the dialog. The checks come before the question, so a user is not asked to confirm
// something that will be refused. A refusal leaves the dialog open for correction.
void TBillPDCon::QmBtnPDClick(QObject *)
{
    // 1.
    if (SCkbh.isEmpty()) {
        DBEditCkbh->setFocus();
        return;
    }
    const QString name = DBEditCkbh->text();
    const bool start = !DBEditCkbh->isReadOnly();
    // 2.
    TDataSetQm running(nullptr, QStringLiteral("RunningCount"));
    // A warehouse can have one running count at a time. A recalculation skips this test because it
    // works on a count that already exists.
    if (start && OpenSQL(QStringLiteral("SELECT * FROM PD Where Enddate='1900-01-01' and BillNo='NEW' and Ckbh=:P1"), {SCkbh}, &running) > 0)
        RaiseMsgFmt(QStringLiteral("#BillPdCon02"), {name});
    // 3.
    const QDateTime chosen = DBDATETimeEditQm1->dateTime();
    TDataSetQm latest(nullptr, QStringLiteral("LatestCount"));
    // Max without GROUP BY returns one row even if the warehouse has no ended count; its NDate is
    // then null, which the isValid() test below lets pass.
    if (OpenSQL(QStringLiteral("Select Max(NDate) as NDate From PD Where Ckbh=:P1 and ISPDEND=1 "), {SCkbh}, &latest) > 0) {
        stockcount::Count c;
        c.Bind(latest);
        const QDateTime last = rowTime(c.NDate.value());
        // A count may not lie before the latest ended one of its warehouse. With the last at
        // 2024-03-05 18:00, a chosen 09:00 of that day is refused, while 18:00 itself is accepted.
        if (last.isValid() && last > chosen)
            RaiseMsg(QStringLiteral("#BillPdCon06"));
    }
    // 4.
    if (askNo(QStringLiteral("QmApp_AskContinue"), {name + QStringLiteral(" ") + QmBtnPD->text()}) != ui::IDYES)
        return;
    // 5.
    const QString when = DateTimeToStrStd(chosen);
    const QString user = Session().Locale.LoginUserID;
    // A recalculation names its count by the GUID in :P3, and the check box decides between the
    // two update jobs. A start passes no GUID, since there is no count to name yet.
    if (!start)
        ExecSQL(DBCheckBoxAll->isChecked() ? QStringLiteral("Execute QmExecute 'QmPDInvenUpdateAll', :P0,:P1,:P2,:P3")
                                           : QStringLiteral("Execute QmExecute 'QmPDInvenUpdate', :P0,:P1,:P2,:P3"),
                {SCkbh, when, user, selectedCount()});
    else
        ExecSQL(QStringLiteral("Execute QmExecute 'QmPDInvenStart', :P0,:P1,:P2"), {SCkbh, when, user});
    // 6.
    RefreshPD();
    QmBtnExit2Click(QmBtnPD);
}

void TBillPDCon::QmBtnExit2Click(QObject *)
{
    // Without an open dialog there is nothing to close, so the call does nothing.
    if (m_dialog)
        m_dialog->reject();
}

// Ends the selected count after reading its row again from the server, so the decision rests on
// the stored state and not on what the grid shows.
void TBillPDCon::QmBtnPdEndClick(QObject *)
{
    // 1.
    const QString count = selectedCount();
    TDataSetQm pd(nullptr, QStringLiteral("EndedCount"));
    if (count.isEmpty() || OpenSQL(QStringLiteral("SELECT * From PD Where IdenGuid=:P1"), {count}, &pd) != 1)
        return;
    // 2.
    stockcount::Count c;
    c.Bind(pd);
    if (c.IsPdEnd.flag())
        RaiseMsg(QStringLiteral("BillPdCon04"));
    // 3. only the user who started a count ends it
    const QString owner = c.zdrbh.text();
    const QString ckbh = c.Ckbh.text();
    // The count's own recorded time is sent, not the present time.
    const QString when = DateTimeToStrStd(rowTime(c.NDate.value()));
    const QString user = Session().Locale.LoginUserID;
    // User names are compared without regard to case, and SYSDEV may end a count started by
    // anybody.
    if (owner.compare(user, Qt::CaseInsensitive) != 0
        && user.compare(QLatin1String("SYSDEV"), Qt::CaseInsensitive) != 0)
        RaiseMsgFmt(QStringLiteral("BillPDCon09"), {owner, owner});
    // 4.
    if (askNo(QStringLiteral("QmApp_AskContinue"), {QmBtnPdEnd->text()}) != ui::IDYES)
        return;
    // 5.
    ExecSQL(QStringLiteral("Execute QmExecute 'QmPDInvenUpdate', :P0,:P1, :P2, :P3"), {ckbh, when, owner, count});
    // The update job has just run for this count, so the end works on recalculated figures; the
    // two calls must keep this order. The single placeholder takes the list's one value.
    ExecSQL(QStringLiteral("Execute ") + QStringLiteral("QmExecute 'QmPDInvenEnd',:P2"), {count});
    RefreshPD();
}

// Cancels the selected count by deleting it with everything recorded under it. The order of the
// deletes matters: the bills' lines and colour/size rows are found through PDBILL, so deleting the
// bills first would leave those rows behind. The GUID is passed six times, once for each
// placeholder.
void TBillPDCon::QmBtnPDCancelClick(QObject *)
{
    // 1.
    const QString count = selectedCount();
    TDataSetQm open(nullptr, QStringLiteral("CancelledCount"));
    // An already ended count does not match IsPdEnd=0, so the click then has no effect.
    if (count.isEmpty() || OpenSQL(QStringLiteral("SELECT ZDRBH, IdenGuid FROM PD Where IsPdEnd=0 and IdenGuid=:P1"), {count}, &open) < 1)
        return;
    // 2.
    stockcount::Count c;
    c.Bind(open);
    const QString owner = c.zdrbh.text();
    const QString user = Session().Locale.LoginUserID;
    if (user.compare(QLatin1String("SYSDEV"), Qt::CaseInsensitive) != 0 && owner.compare(user, Qt::CaseInsensitive) != 0)
        // The message table holds a key once whatever its case: the refusal
        // to cancel shows the row of the refusal to end.
        RaiseMsgFmt(QStringLiteral("BillPDCon09"), {owner, owner});
    // 3.
    if (MsgBox(QStringLiteral("BillPDCon07"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    // 4. lines and colour/size rows, the bills, the count, its record
    ExecSQL(QStringLiteral("DELETE FROM PDBILLMX  WHERE BILLGUID IN (Select Idenguid from PDbill WHERE PDBill.PdIdenGuid=:P1 )\r\n"
                           "DELETE FROM PDBILLRag  WHERE BILLGUID IN (Select Idenguid from PDbill WHERE PDBill.PDIdenGuid=:P2 )\r\n"
                           "DELETE FROM PDBILL  WHERE PdBill.Pdidenguid=:P3\r\n"
                           "DELETE FROM PD where IdenGuid=:P4\r\n"
                           "DELETE FROM PDInvenMx WHERE BILLGUID=:P5\r\n"
                           "DELETE FROM PDInvenRag WHERE BILLGUID=:P6"),
            {count, count, count, count, count, count});
    // 5.
    RefreshPD();
}

void TBillPDCon::QmBtnExitClick(QObject *)
{
    close();
}
