/*
 * Runs a partner list with the opening items of its current partner below, for whichever side the
 * derived form describes. SetupUi ties the items to the partners by key and routes the dataset's
 * events to the virtual SqlQc methods. A new item takes the partner's key, a changed amount or
 * type recalculates its figures, and posting sends it on and rereads the partner. The lock found
 * in FormShow is combined with rights and settlement each time the items scroll or the form's
 * state is updated.
 */
#include "trade/Item_PartnerQcFx.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmFormEvent.h"
#include "core/QmModulePower.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmPubUtils.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValues.h"

#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

TItem_PartnerQcFx::TItem_PartnerQcFx(QWidget *owner) : TQmItemData(owner), SqlQc(new TDataSetQm(this, QStringLiteral("SqlQc")))
{
}

bool TItem_PartnerQcFx::OpeningsLocked(const QDateTime &first, const QDateTime &current)
{
    // Both dates must be valid, and equal ones leave the items open: a start and current date of 1
    // January give false, a current date of 1 February gives true.
    return current.isValid() && first.isValid() && current > first;
}

void TItem_PartnerQcFx::SetupUi()
{
    TQmItemData::SetupUi();
    // Side is pure virtual, so it can be asked here but not in the constructor, where the derived
    // form does not exist yet.
    const TQcSide &side = Side();
    SqlItem->setQmAlias(QLatin1String(side.partners));
    SqlQc->ProviderName = QStringLiteral("DSPDBSrv");
    SqlQc->setQmAlias(QLatin1String(side.items));
    // The parameter bears the name of the partner's key field, while the column compared is the
    // item's GysIdenGuid. For suppliers this reads "select * from Gysdanqc Where
    // GysIdenGuid=:IdenGuid".
    SqlQc->setCommandSQL(QStringLiteral("select * from %1 Where GysIdenGuid=:IdenGuid").arg(QLatin1String(side.itemsTable)));
    SqlQc->SetCommandText(SqlQc->CommandSQL());
    SqlQc->setQmMasterKeyField(QStringLiteral("GysIdenGuid"));
    SqlQc->setQmParentDataSet(SqlItem);
    DataSourceGysdanQC = new TDataSourceQm(this);
    DataSourceGysdanQC->setObjectName(QStringLiteral("DataSourceGysdanQC"));
    DataSourceGysdanQC->setDataSet(SqlQc);
    // The items' page under the partners.
    Splitter1->setOrientation(Qt::Vertical);
    TabSheetQc = new QWidget;
    TabSheetQc->setObjectName(QStringLiteral("TabSheetQc"));
    PageControl1->insertTab(0, TabSheetQc, QString::fromUtf8(side.pageCaption));
    PageControl1->setCurrentIndex(0);
    auto *layout = new QVBoxLayout(TabSheetQc);
    DBGridQc = new TDBGridQm(TabSheetQc);
    DBGridQc->setObjectName(QStringLiteral("DBGridQc"));
    DBGridQc->setDataSource(DataSourceGysdanQC);
    DBGridQc->setFooterRowCount(1);
    layout->addWidget(DBGridQc);
    DBGridQm1->setReadOnly(true);
    for (QWidget *w : std::initializer_list<QWidget *>{QmBtnCopy, QmBtnDelete})
        if (w)
            w->hide();
    SqlQc->AfterOpenEx = [this](TDataSetQm &ds) { SqlQcAfterOpen(ds); };
    SqlQc->OnNewRecord = [this](db::DataSet &) { SqlQcNewRecord(*SqlQc); };
    SqlQc->AfterPost = [this](db::DataSet &) { SqlQcAfterPost(*SqlQc); };
    SqlQc->AfterScroll = [this](db::DataSet &) { SqlQcAfterScroll(*SqlQc); };
    SqlQc->OnFieldChange = [this](db::Field &f) { SqlQcFieldChange(f); };
}

void TItem_PartnerQcFx::FormCreate(QObject *Sender)
{
    if (SysData)
        SqlQc->RemoteServer = &SysData->RODataSnapConnection;
    TQmItemData::FormCreate(Sender);
}

void TItem_PartnerQcFx::FormShow(QObject *Sender)
{
    TQmItemData::FormShow(Sender);
    // The keyboard starts in the partners: the list's own buttons are hidden
    // here, and the first one left is 打印, which Enter would have pressed.
    DBGridQm1->setFocus(Qt::OtherFocusReason);
    // Kept in a member because SqlQcAfterScroll sets the grid's read-only state anew on each call
    // and would otherwise lift the lock.
    m_locked = OpeningsLocked(AccountDateMin, AccountDateMax);
    if (m_locked) {
        DBGridQc->setReadOnly(true);
        ShowStatusText(QStringLiteral("数据已经结转,不能再更改期初数据!"));
    }
}

// An item of the current partner; no partner is made here.
void TItem_PartnerQcFx::QmBtnAddNewClick(QObject *)
{
    // An item needs a partner to hang on, so nothing is added while the partner list is closed or
    // empty.
    if (m_locked || !SqlItem->Active() || SqlItem->IsEmpty())
        return;
    SqlQc->Append();
    DBGridQc->setFocus();
}

void TItem_PartnerQcFx::SqlQcAfterOpen(TDataSetQm &)
{
    Qc.Bind(*SqlQc);
    for (const char *f : {"NType", "J_JE"})
        SqlQc->SetFieldDefaultEvent(QLatin1String(f), false);
    if (Side().negativeAmounts)
        AcceptMinusSign(*SqlQc, {"J_JE"});
    GridEx().InitGridColumns(DBGridQc);
}

void TItem_PartnerQcFx::SqlQcNewRecord(TDataSetQm &)
{
    // The partner's own key.
    fields::Guid partner{"IdenGuid"};
    partner.bind(*SqlItem);
    // The item query selects by this key, so an item without it would not be found under its
    // partner again.
    Qc.GysIdenGuid.setValue(partner.value());
    Qc.NType.set(0);
    if (Side().datedAtStart && AccountDateMin.isValid())
        Qc.NDate.set(AccountDateMin);
}

// The item's own figures; the partner's totals follow on the server.
void TItem_PartnerQcFx::SqlQcFieldChange(db::Field &Sender)
{
    // The figures written below are fields of the same dataset; leaving at once for them keeps the
    // calculation from setting itself off again.
    if (!fields::isAny(Sender, {&Qc.NType, &Qc.J_JE}))
        return;
    const double amount = fields::num(Qc.J_JE);
    Qc.J_JEHS.set(amount);
    // Only type 0 carries an open amount: 500 with 200 in J_JEFK leaves 300. Other types get 0.
    Qc.J_JEWF.set(Qc.NType.integer() == 0 ? amount - fields::num(Qc.J_JEFK) : 0.0);
}

// A posted item goes to the server at once, and the partner's totals are read again.
void TItem_PartnerQcFx::SqlQcAfterPost(TDataSetQm &)
{
    // A post that changed nothing has nothing to send, and the partner need not be reread.
    if (SqlQc->ChangeCount() == 0)
        return;
    SqlQc->ApplyUpdatesEx();
    // The place among the items is kept across the partner's reread, since the items hang on that
    // row.
    const db::Bookmark at = SqlQc->GetBookmark();
    SqlItem->RefreshRecord();
    if (SqlQc->Active())
        SqlQc->GotoBookmark(at);
}

// A settled item stays as it is.
void TItem_PartnerQcFx::SqlQcAfterScroll(TDataSetQm &)
{
    const bool mayEdit = FPower && FPower->acEdit;
    const db::Field *settled = SqlQc->FindField(QStringLiteral("J_JEFK"));
    const db::Field *kind2 = SqlQc->FindField(QStringLiteral("NType2"));
    // A null J_JEFK, as on a row not yet filled, never counts as settled. Otherwise any non-zero
    // amount does, and so does 0 when NType2 is 1.
    const bool settledRow = settled && !settled->isNull()
                            && (settled->asFloat() != 0 || (kind2 && kind2->asInteger() == 1));
    // One reason is enough to lock the grid. Without a power object there is no right to edit
    // either.
    DBGridQc->setReadOnly(m_locked || !mayEdit || settledRow || (QmEvent && QmEvent->QmReadOnly));
}

void TItem_PartnerQcFx::QmEventUpdateState(QObject *Sender)
{
    TQmItemData::QmEventUpdateState(Sender);
    // Rights or the form's read-only state may have changed without a scroll, so the same rule is
    // applied again.
    if (SqlQc->Active())
        SqlQcAfterScroll(*SqlQc);
}
