// The barcode label bill: the framework's stock bill without partner, whose
// lines say how many labels of each article the template prints.

#include "queries/BillJHPrintFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "core/QmAccountOption.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"
#include "core/QmQueryExp.h"
#include "core/QmServices.h"
#include "core/SysPublicReport.h"
#include "documents/WindowKit.h"
#include "platform/db/Field.h"
#include "queries/QueryFields.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

using X = TBillJHPrint;
using kit::into;
using kit::plain;

const kit::FieldRow<X> kHeader[] = {
    {"QmLabelInven", "", plain<QLabel>, "DBCheckBoxInven", into<&X::DBCheckBoxInven>, nullptr, 1, 120},
};

const kit::FieldRow<X> kBrowseFilters[] = {
    {"LabelEdit10", "货品编号", into<&X::LabelEdit10>, "DBEditQryHpbh", into<&X::DBEditQryHpbh>, nullptr},
};

const kit::ButtonRow<X> kBrowseButtons[] = {
    {"QmBtnExpBillXS", "导出至销售出货单", into<&X::QmBtnExpBillXS>},
    {"QmBtnExpBillPSRein", "导出至配货出仓单", into<&X::QmBtnExpBillPSRein>},
};

// Marks conditions that belong to the lines and not to the header. QmQueryExpGetWhereEx writes
// this prefix and QmQueryExpGetRowExp looks for it.
const QString kLines = QStringLiteral("JHPrintMx");

// Reuses the Hpbh parameter when there is one, so repeated calls change its value and do not pile
// up parameters.
void setArticle(TDataSetQm *units, const db::Variant &hpbh)
{
    if (db::Param *p = units->FindParam(QStringLiteral("Hpbh")))
        p->value = hpbh;
    else
        units->Params.push_back({QStringLiteral("Hpbh"), hpbh});
}

}  // namespace

TBillJHPrint::TBillJHPrint(QWidget *owner) : TQmBillStock(owner)
{
    setObjectName(QStringLiteral("BillJHPrint"));
    setWindowTitle(QStringLiteral("条码打印"));
    UseBillTables(QStringLiteral("JHPrint"), Partner::Supplier, false);
    // The link starts without a data set; SetupUi enters SQLUnit once that exists.
    RMDBSQLUnit = {QStringLiteral("RMDBSQLUnit"), QStringLiteral("SQLUnit"), nullptr, false, true};
}

TBillJHPrint::~TBillJHPrint()
{
    // The shared report was given the address of a member of this window, so the link has to go
    // before the member does.
    showUnitLink(false);
}

void TBillJHPrint::SetupUi()
{
    TQmBillStock::SetupUi();
    QmLabelCkmc->setText(QStringLiteral("仓库&O"));
    DropPartnerAndTaxRate();
    const kit::Places places = BillPlaces();
    kit::Build(*this, places, {.header = kHeader, .footer = {}, .buttons = {}, .menuName = nullptr, .menu = nullptr,
                               .menuItems = {}, .lookups = {}});
    DBCheckBoxInven->setText(QStringLiteral("调入库存数量"));
    kit::Fields(*this, kBrowseFilters, BrowsePlace(), nullptr);
    kit::Buttons(*this, kBrowseButtons, BrowsePlace());
    // The frame is taken from the parent of a button just built, and stays null if that parent is
    // not a QFrame.
    QMPanel1 = QmBtnExpBillXS->parentWidget() ? qobject_cast<QFrame *>(QmBtnExpBillXS->parentWidget()) : nullptr;
    SQLUnit = new TDataSetQm(this, QStringLiteral("SQLUnit"));
    SQLUnit->setQmAlias(QStringLiteral("HpdanUnit"));
    RMDBSQLUnit.dataSet = SQLUnit;
    QmQueryExp->OnGetRowExp = [this](TDataSetQm *rows, const QString &) { return QmQueryExpGetRowExp(rows); };
}

void TBillJHPrint::FormCreate(QObject *Sender)
{
    SqlDetail->inKeepField = QStringLiteral("UnitBarcode");
    // The units are reached through Hpdan, which has the article number to filter by. As the added
    // text starts with a join, the statement from GetDBSetSQL must not end in a Where of its own.
    // setArticle supplies :Hpbh.
    SQLUnit->SetCommandText(GetDBSetSQL(SQLUnit)
                            + QStringLiteral("\r\nINNER JOIN Hpdan ON Hpdan.IdenGuid=HpdanUnit.HpIdenGuid Where Hpdan.Hpbh=:Hpbh"));
    TQmBillStock::FormCreate(Sender);
}

void TBillJHPrint::showUnitLink(bool visible)
{
    TSysPublicReport *rpt = Services().Report();
    if (!rpt)
        return;
    if (visible)
        rpt->RMReportQm1.addLink(&RMDBSQLUnit);
    else
        rpt->RMReportQm1.removeLink(&RMDBSQLUnit);
}

// Another window's reports must not see the units of this one.
void TBillJHPrint::FormDeactivate(QObject *)
{
    // The area signals each change of window, including the one that makes this window active. In
    // that case the link has to stay.
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub)
        return;
    showUnitLink(false);
}

void TBillJHPrint::showEvent(QShowEvent *event)
{
    TQmBillStock::showEvent(event);
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    // A window can be shown many times, but the signal must be connected once. The flag is set
    // only after an MDI area has been found, so a window shown outside one tries again at its next
    // show.
    if (m_watching || !sub || !sub->mdiArea())
        return;
    m_watching = true;
    connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *) { FormDeactivate(this); });
}

void TBillJHPrint::QmEventReportLoadAfter(QObject *Sender)
{
    TQmBillStock::QmEventReportLoadAfter(Sender);
    // The units are opened for an empty article number, so the data set is already open when the
    // report gets the link. SqlDetailAfterScroll puts in the real article for each line.
    if (!SQLUnit->Active()) {
        setArticle(SQLUnit, db::Variant(QString()));
        SQLUnit->Open();
    }
    showUnitLink(true);
    // Worked out anew for each template: one data band over SQLUnit on any page is enough to set
    // it.
    SQLUnitPrint = false;
    if (TSysPublicReport *rpt = Services().Report())
        for (const report::ReportPage &page : rpt->RMReportQm1.report.pages)
            for (const report::Band &band : page.bands)
                if ((band.kind == report::BandKind::MasterData || band.kind == report::BandKind::DetailData)
                    && band.dataSet.compare(u"SQLUnit", Qt::CaseInsensitive) == 0)
                    SQLUnitPrint = true;
}

void TBillJHPrint::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    // Bound on each open and ahead of the base handler, because the scroll handler reads
    // Lines.Hpbh.
    Lines.Bind(*SqlDetail);
    TQmBillStock::SqlDetailAfterOpen(DataSet);
}

void TBillJHPrint::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailAfterScroll(DataSet);
    // The units are loaded only while a report steps through the lines and its template has a band
    // for them. Ordinary scrolling costs no query.
    if (!IsReportPrinting || !SQLUnitPrint)
        return;
    setArticle(SQLUnit, Lines.Hpbh.value());
    // The new article takes effect only when the query runs again, so an open data set is closed
    // first.
    if (SQLUnit->Active())
        SQLUnit->Close();
    SQLUnit->Open();
    SQLUnit->setSort(QStringLiteral("UnitBasic") + QStringLiteral(" DESC,") + QStringLiteral("UnitRate"));
    SQLUnit->First();
}

void TBillJHPrint::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailNewRecord(DataSet);
    TakeHeaderDiscount();
}

void TBillJHPrint::QmPanel13Resize(QObject *Sender)
{
    TQmBillStock::QmPanel13Resize(Sender);
    // The two x positions can be compared only under the same parent, and the last test keeps the
    // width above zero. With the edit at 100 and the panel at 500, the edit becomes 392 wide,
    // which leaves a gap of 8.
    if (DBEditQmBz && QmPanelNDate && DBEditQmBz->parentWidget() == QmPanelNDate->parentWidget()
        && QmPanelNDate->x() - 8 > DBEditQmBz->x())
        DBEditQmBz->setFixedWidth(QmPanelNDate->x() - 8 - DBEditQmBz->x());
}

QString TBillJHPrint::QmQueryExpGetWhereEx(QObject *Sender)
{
    const QString where = TQmBillStock::QmQueryExpGetWhereEx(Sender);
    if (!BrowseNarrowed(Sender))
        return where;
    // The article is not added to the returned text. It becomes a condition row on JHPrintMx.Hpbh,
    // a field that QmQueryExpGetRowExp recognises by its prefix.
    if (const QString hpbh = DBEditQryHpbh->text().trimmed(); !hpbh.isEmpty())
        SqlMaster->UpdateStruFilter(kLines + QStringLiteral(".Hpbh"), hpbh, QString(), QString(), false, 0);
    return where;
}

// A condition on the lines finds the bills with such a line.
QString TBillJHPrint::QmQueryExpGetRowExp(TDataSetQm *StruFilter)
{
    if (!queryfields::Condition(*StruFilter).Col_Field.trimmed().startsWith(kLines, Qt::CaseInsensitive))
        return {};
    // Exists yields a bill once however many of its lines match, where a join would repeat it.
    return QStringLiteral("Exists(SELECT 1 FROM JHPrintMx Where BillGuid=JHPrint.IdenGuid  and ") + QmQueryExp->GetQueryRowExp(false)
           + u')';
}

void TBillJHPrint::QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text)
{
    TQmBillStock::QmSelectBoxDetailSetTextAfter(Sender, Text);
    if (!DBCheckBoxInven->isChecked() || Lines.Hpbh.isEmpty())
        return;
    TDataSetQm stock(nullptr, QStringLiteral("SQLLineStock"));
    OpenSQL(QStringLiteral("SELECT * FROM vInvenMx Where Ckbh=:P1 and Hpbh=:P2"), {Lines.Ckbh.value(), Lines.Hpbh.value()}, &stock);
    // Only a single stock row gives a clear quantity. With none or several, the line keeps the
    // quantity it has.
    if (stock.RecordCount() != 1)
        return;
    // A line already being inserted or edited stays in that state, and only one at rest has to be
    // put into edit first.
    if (SqlDetail->State() == db::DataSetState::Browse)
        SqlDetail->Edit();
    fields::Num onHand{"S_KCSL"};
    onHand.bind(stock);
    Lines.S_SL.setValue(onHand.value());
}
