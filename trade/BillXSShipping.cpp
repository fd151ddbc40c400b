// The sales delivery's shipping: the shipment confirmation of one bill, the
// express labels of many bills with consecutive express numbers, and the
// dispatch of marketplace orders' express numbers.

#include "trade/BillXSFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmEncryUtils.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPPApi.h"
#include "core/QmPubUtilsText.h"
#include "core/QmServerClock.h"
#include "core/QmUserPowers.h"
#include "core/SysPublicReport.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"
#include "documents/WindowKit.h"
#include "trade/BillXSShipmentFr.h"
#include "trade/EventWatch.h"
#include "trade/SalesTerms.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>

#include <memory>

namespace {

// An edit still open is posted first, so that it is among the changes ApplyUpdatesEx sends. Both
// the single confirmation and the two batch runs store their header through here, one bill at a
// time.
void applyHeader(TDataSetQm &header)
{
    if (header.State() != db::DataSetState::Browse)
        header.Post();
    header.ApplyUpdatesEx(true, false);
}

}  // namespace

void TBillXS::setUpShipping()
{
    // The labels' row under the browse filters.
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("BrowseRow3"));
    qobject_cast<QBoxLayout *>(QmPanel7->layout())->addLayout(row);
    // The stretch goes in before the widgets, and each of them is then inserted in front of it,
    // which keeps the row packed to the left.
    row->addStretch(1);
    kit::Place browse{QmPanel7, row, kit::BeforeStretch};
    auto add = [&browse](QWidget *w) { kit::detail::insert(browse, w); };
    add(new QLabel(QStringLiteral("起始快递单号"), browse.parent));
    DBEditExpNo = ui::CreateNamed<TDBEditQm>(browse.parent, "DBEditExpNo");
    DBEditExpNo->setMaximumWidth(120);
    add(DBEditExpNo);
    DBEditIgBillNo = ui::CreateNamed<TDBEditQm>(browse.parent, "DBEditIgBillNo");
    DBEditIgBillNo->setMaximumWidth(120);
    DBEditIgBillNo->setToolTip(QStringLiteral("不打印的单号"));
    add(DBEditIgBillNo);
    MemoIgList = ui::CreateNamed<QPlainTextEdit>(browse.parent, "MemoIgList");
    MemoIgList->setMaximumSize(140, 44);
    add(MemoIgList);
    QmBtnPrintBatch = ui::CreateNamed<TQmBtn>(browse.parent, "QmBtnPrintBatch", QStringLiteral("批量打印"));
    QmBtnPPShip = ui::CreateNamed<TQmBtn>(browse.parent, "QmBtnPPShip", QStringLiteral("拍拍发货"));
    add(QmBtnPrintBatch);
    add(QmBtnPPShip);
    QmBtnPrintBatch->OnClick = [this](QObject *s) { QmBtnPrintBatchClick(s); };
    QmBtnPPShip->OnClick = [this](QObject *s) { QmBtnPPShipClick(s); };
    // Clearing the box after Enter leaves it ready for the next number, so several bills can be
    // entered in a row.
    OnEnterOf(DBEditIgBillNo, [this] {
        AddIgnoredBill(DBEditIgBillNo->text().trimmed());
        DBEditIgBillNo->clear();
    });
    // An exception must not travel out of a slot into Qt's event loop, so it is caught and shown
    // here.
    connect(NBillShip, &QAction::triggered, this, [this] {
        try {
            NBillShipClick(NBillShip);
        } catch (...) {
            ShowApplicationException(std::current_exception());
        }
    });
}

// MemoIgList is the store itself: one bill number per line, read again by the batch print. Empty
// numbers and numbers already listed are dropped; the comparison is case-sensitive.
void TBillXS::AddIgnoredBill(const QString &billNo)
{
    if (billNo.isEmpty())
        return;
    const QStringList listed = MemoIgList->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    if (!listed.contains(billNo))
        MemoIgList->appendPlainText(billNo);
}

void TBillXS::DBGridQm2DblClick(QObject *Sender)
{
    // A double click in the BillNo column puts that bill on the ignore list instead of running the
    // base form's action. Other columns keep the base behaviour.
    if (const db::Field *f = DBGridQm2->selectedField(); f && f->fieldName().compare(QLatin1String("BillNo"), Qt::CaseInsensitive) == 0) {
        AddIgnoredBill(f->asString().trimmed());
        return;
    }
    TQmBillStock::DBGridQm2DblClick(Sender);
}

// Refuses an unsaved bill first, then a user without the power, then a bill that has a second
// assessor. After that the dialog edits SqlMaster directly, and this method either undoes those
// edits or adds the shipper and stores the header.
void TBillXS::NBillShipClick(QObject *)
{
    // 1.
    if (!SqlMaster->Active() || SqlMaster->IsEmpty() || SqlMaster->State() != db::DataSetState::Browse
        || Head.BillNo.text() == QLatin1String("NEW") || HeaderIsNewRow()
        || QmBillCheckChang()) {
        MsgBox(QStringLiteral("QmBillData15"), ui::MB_OK | ui::MB_ICONERROR);
        return;
    }
    // 2.
    if (!UserHasPower(Name(), QStringLiteral("acXSShip"), true))
        return;
    // 3.
    const QString billNo = Head.BillNo.text();
    // The second assessor is read from the database, not from the loaded row, so one entered
    // elsewhere since the bill was opened still blocks the shipment.
    TDataSetQm audited(nullptr, QStringLiteral("Audited2"));
    OpenSQL(QStringLiteral("SELECT AssessorBh2 FROM XS Where BillNo=") + SQLQuote(billNo) + QStringLiteral(" and AssessorBh2 <>''"),
            {}, &audited);
    if (!audited.IsEmpty())
        RaiseMsg(QStringLiteral("@单据已经复审,不能使用此项功能!"));
    // 4.
    std::unique_ptr<TBillXSShipment> dialog(CreateForm(new TBillXSShipment(this)));
    // The dialog works on the bill's own header, so what is typed there is already in SqlMaster
    // when ShowModal returns.
    dialog->DataSourceShip->setDataSet(SqlMaster);
    const bool ok = dialog->ShowModal() == ui::mrOk;
    // Destroying the dialog here also ends its data source, before the header is undone or changed
    // further.
    dialog.reset();
    // 5.
    if (!ok) {
        // Cancel drops an edit still open, and CancelUpdates drops changes that were posted but
        // not yet applied. Both are needed to get back to the stored bill.
        if (SqlMaster->State() != db::DataSetState::Browse)
            SqlMaster->Cancel();
        SqlMaster->CancelUpdates();
        return;
    }
    // OK with nothing changed can leave the header in Browse, yet the shipper must still be
    // written.
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    Head.Shipper.set(Session().Locale.LoginUserID);
    if (Head.ShipperName)
        Head.ShipperName.set(Session().Locale.LoginUserName);
    applyHeader(*SqlMaster);
    QmEvent->UpdateState(this);
}

// Prints the bills of the browse list in one run. With a transport type that has a report of the
// same name, it also gives each matching bill the next express number and stores it before
// printing; without one it just prints.
void TBillXS::QmBtnPrintBatchClick(QObject *)
{
    // 1.-2.
    const QString start = DBEditExpNo->text().trimmed();
    const QString transport = DBComboBoxQryTransportType->currentText().trimmed();
    // Numbering needs a number to count from, so a chosen transport without one sends the user to
    // that box and prints nothing.
    if (!transport.isEmpty() && start.isEmpty()) {
        DBEditExpNo->setFocus();
        return;
    }
    const salesterms::ExpressNumber number = salesterms::ExpressNumber::Parse(start);
    qint64 counter = number.counter;
    qint64 written = 0;
    TDataSetQm &M = *SqlMaster;
    // Set up before the report preparation, so that Cancel, an early return and an exception all
    // restore the grid's updating and leave the last number handed out in the box.
    const auto finish = qScopeGuard([&] {
        // 7.
        M.QmAutoRefreshRecord = false;
        M.QmAutoRefreshChild = false;
        // Disabling can be nested, so controls are enabled until no disable is left.
        while (M.ControlsDisabled())
            M.EnableControls();
        if (written > 0)
            DBEditExpNo->setText(number.Format(counter));
    });
    // 3.
    QmBillReportInit(DBGridQm1);
    // 4.
    QString templ;
    if (!transport.isEmpty()) {
        TDataSetQm rows(nullptr, QStringLiteral("Templates"));
        OpenSQL(QStringLiteral("Select RptName From AccMaster.dbo.QmSysReport Where RptType=") + SQLQuote(SqlDetail->QmAlias())
                    + QStringLiteral(" and RptName=") + SQLQuote(transport),
                {}, &rows);
        fields::Text name{"RptName"};
        name.bind(rows);
        // Two reports of that name would be ambiguous and none gives nothing to print with; in
        // both cases templ stays empty and the loop writes no numbers.
        if (rows.RecordCount() == 1)
            templ = name.text();
    }
    // 5.
    const int answer = MsgBox(QStringLiteral("@是否从头开始批量打印??"), ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
    if (answer == ui::IDCANCEL)
        return;
    // Yes starts at the first bill; No goes on from the current one, re-read first.
    if (answer == ui::IDYES)
        M.First();
    else
        M.RefreshRecord();
    // 6.
    const QStringList ignored = MemoIgList->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    for (; !M.Eof(); M.Next()) {
        if (ignored.contains(Head.BillNo.trimmed()))
            continue;
        if (!templ.isEmpty()) {
            // A bill that already has a NoteCode is passed over, so a second run neither renumbers
            // nor reprints the labels of the first. The bill must also be flagged ISOK and carry
            // the chosen transport type.
            if (!Head.ISOK.flag() || !Head.NoteCode.isEmpty()
                || Head.TransportType.text().compare(transport, Qt::CaseInsensitive) != 0)
                continue;
            ++counter;
            ++written;
            M.Edit();
            Head.NoteCode.set(number.Format(counter));
            // 5 is the state QmBtnPPShipClick looks for, so a numbered bill becomes ready for
            // dispatch there.
            Head.BillState.set(5);
            Head.ShipTime.setValue(db::Variant::fromDateTime(ServerTime(Session())));
            // Stored per bill and before its label is printed: if the run breaks off later, the
            // numbers given so far are already saved.
            applyHeader(M);
        }
        if (TSysPublicReport *rpt = Services().Report())
            rpt->QmReportExecute(0, templ);
    }
}

namespace {

// The sale type's marketplace key and token are stored scrambled under its
// code and are read in clear only here, to sign the calls; one that cannot
// be read is no credential.
QString marketplaceSecret(const SaleTypeRow &type, const fields::Text &secret)
{
    try {
        return DecryStr(secret.text(), type.ItemBh.text());
    } catch (const ui::Exception &) {
        return QString();
    }
}

}  // namespace

// Walks the browse list and reports the express number of each bill in state 5 to the marketplace,
// deal by deal. A bill moves to state 6 after its deals have been gone through, so a later run
// passes it over.
void TBillXS::QmBtnPPShipClick(QObject *)
{
    TDataSetQm &M = *SqlMaster;
    TQmPPApi api(QStringLiteral("gbk"), QStringLiteral("json"));
    const QString base = TQmPPApi::BaseURL();
    for (M.First(); !M.Eof(); M.Next()) {
        // 1.
        if (Head.NoteCode.isEmpty() || Head.BillState.integer() != 5 || !SharedLists.FindSaleType(Head.SaleType.text()))
            continue;
        // FindSaleType in the test above has placed the shared list on this bill's sale type, so
        // the row read here belongs to it. Nothing may move that list in between.
        const SaleTypeRow type(*SharedLists.SaleTypes());
        api.uin = type.UID.text();
        api.appOAuthID = type.pp_spid.text();
        api.appOAuthkey = marketplaceSecret(type, type.pp_SECKEY);
        api.accessToken = marketplaceSecret(type, type.pp_token);
        // 2.
        TDataSetQm deals(nullptr, QStringLiteral("Deals"));
        // BZ_XSMX2 holds the marketplace's deal code. Lines without one are left out, and a bill
        // with no such line keeps state 5.
        OpenSQL(QStringLiteral("SELECT Hpbh, bz_xsmx2 FROM XSMX Where BZ_XSMX2<>'' and BillGuid=")
                    + SQLQuote(Head.IdenGuid.text()),
                {}, &deals);
        billtables::XSMx deal;
        deal.Bind(deals);
        if (deals.IsEmpty())
            continue;
        // 3.
        QString logistics = Head.TransportType.text();
        // The marketplace gets its own names for these carriers: EMS is sent as 邮政EMS, for
        // example. Other names go out unchanged.
        if (logistics.compare(QLatin1String("EMS"), Qt::CaseInsensitive) == 0
            || logistics.compare(QStringLiteral("E邮宝"), Qt::CaseInsensitive) == 0)
            logistics = QStringLiteral("邮政EMS");
        else if (logistics.compare(QStringLiteral("顺风快递"), Qt::CaseInsensitive) == 0)
            logistics = QStringLiteral("顺丰速运");
        for (deals.First(); !deals.Eof(); deals.Next()) {
            const QString dealCode = deal.BZ_XSMX2.trimmed();
            const QString call = QStringLiteral("charset=gbk;listItem=0;pureData=1;sellerUin=") + api.uin
                                 + QStringLiteral(";dealCode=") + dealCode;
            try {
                const QJsonObject detail =
                    QJsonDocument::fromJson(api.Execute(base + QStringLiteral("/deal/getDealDetail.xhtml?charset=gbk"), call).toUtf8())
                        .object();
                // The consign call is made only for a deal still waiting for delivery, so one
                // reported in an earlier run is not reported twice.
                if (detail.value(QLatin1String("dealState")).toString().compare(QLatin1String("DS_WAIT_SELLER_DELIVERY"),
                                                                              Qt::CaseInsensitive)
                    == 0)
                    api.Execute(base + QStringLiteral("/deal/sellerConsignDealItem.xhtml?charset=gbk"),
                                call + QStringLiteral(";logisticsName=") + logistics + QStringLiteral(";logisticsCode=")
                                    + Head.NoteCode.text() + QStringLiteral(";arriveDays=3"));
            } catch (const std::exception &) {
                // Raising ends the whole run. This bill stays at 5 and is taken up again next
                // time, while bills finished before it keep their 6.
                RaiseMsgFmt(QStringLiteral("@%s    %s#13%s#13#13%s"),
                            {Head.BillNo.text(), dealCode, deal.Hpbh.text(), api.Response});
            }
        }
        // 4.
        M.Edit();
        Head.BillState.set(6);
        applyHeader(M);
    }
}
