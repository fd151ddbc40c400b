#include "trade/BillXsPayFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/SysDataSets.h"
#include "documents/WindowKit.h"
#include "core/QmPubUtils.h"
#include "platform/db/Field.h"
#include "trade/ReceiptRules.h"

#include <QLabel>
#include <QScopeGuard>
#include <QSet>

namespace {

using X = TBillXsPay;
using kit::into;
using kit::plain;

const kit::FieldRow<X> kHeader[] = {
    {"QmLabelNoType", "收款类型", plain<QLabel>, "DBComboBoxNoType", into<&X::DBComboBoxNoType>, "NoType", 1, 110},
    {"QmLabelFkfs", "收款方式", plain<QLabel>, "DBLookupComboboxFkfs", into<&X::DBLookupComboboxFkfs>, "Fkfs", 1, 110},
    {"QmLabelAccName", "收款帐户", plain<QLabel>, "DBLookupComboboxAccName", into<&X::DBLookupComboboxAccName>, "AccName", 1, 130},
    {"QmLabelNoteCode", "票号", plain<QLabel>, "DBEditNoteCode", into<&X::DBEditNoteCode>, "notecode", 1, 110},
    {"QmLabelAdvance", "未冲预收款", plain<QLabel>, "DBEditAdvance", into<&X::DBEditAdvance>, "J_Advance", 2, 90, kit::Display},
    {"QmLabelDueSUM", "已欠款", plain<QLabel>, "DBEditDueSUM", into<&X::DBEditDueSUM>, "J_DueSUM", 2, 90, kit::Display},
    {"QmLabelFkJEPay", "本次收款金额", plain<QLabel>, "DBEditFkJEPay", into<&X::DBEditFkJEPay>, "J_FkJEPay", 2, 90},
    {"QmLabelFkAdvance", "本次预收款", plain<QLabel>, "DBEditFkAdvance", into<&X::DBEditFkAdvance>, "J_FkAdvance", 2, 90},
    {"QmLabelFkJEPaySum", "合计收款", plain<QLabel>, "DBEditFkJEPaySum", into<&X::DBEditFkJEPaySum>, "J_FkJEPaySum", 2, 90},
};

const kit::FieldRow<X> kFooter[] = {
    {"QmLabelFkAdvanceDec", "本次冲减预收款", plain<QLabel>, "DBEditFkAdvanceDec", into<&X::DBEditFkAdvanceDec>,
     "J_FkAdvanceDec", 0, 90},
    {"QmLabelFkLosSum", "整单优惠", plain<QLabel>, "DBEditFkLosSum", into<&X::DBEditFkLosSum>, "J_FkLosSum", 0, 90,
     kit::Display},
    {"QmLabelFkJEPaySum2", "合计结算", plain<QLabel>, "DBEditFkJEPaySum2", into<&X::DBEditFkJEPaySum2>, "J_FkJEPaySum2", 0,
     90, kit::Display | kit::Bold},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnAutoLoad", "自动调入", into<&X::QmBtnAutoLoad>},
    {"QmBtnAutoCheck", "&U自动收款", into<&X::QmBtnAutoCheck>},
};

// The receipt types: keys as stored, captions as the combo shows them.
constexpr const char *kTypes = "应收款;预收款;预收订金;预收冲应收;预收订金冲应收";
constexpr const char *kTypeKeys = "0;1;5;2;6";

bool isAdvance(int type)
{
    return type == 1 || type == 5;
}

double num(const db::DataSet &ds, const char *field)
{
    const db::Field *f = ds.FindField(QLatin1String(field));
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

double stored(const db::DataSet &ds, const char *field)
{
    const db::Field *f = ds.FindField(QLatin1String(field));
    return f && !f->oldValue().isNull() ? f->oldValue().toDouble() : 0.0;
}

}  // namespace

TBillXsPay::TBillXsPay(QWidget *owner)
    : TQmBillStock(owner),
      SqlFkFs(new TDataSetQm(this, QStringLiteral("SqlFkFs"))),
      SqlAccount(new TDataSetQm(this, QStringLiteral("SqlAccount")))
{
    setObjectName(QStringLiteral("BillXsPay"));
    setWindowTitle(QStringLiteral("销售收款单"));
    SqlMaster->setQmAlias(QStringLiteral("XSSK"));
    SqlDetail->setQmAlias(QStringLiteral("XSSKMX"));
    SqlDetail->setQmMasterKeyField(QStringLiteral("BillGuid"));
    QmDeltailPickField = QStringLiteral("JHNO");
    QmSelectBoxMaster->SourceDb = QStringLiteral("KhdanEx");
    QmSelectBoxMaster->QmAlias = QStringLiteral("KhdanSelect");
    QmSelectBoxMaster->KeyField = QStringLiteral("ItemBh");
    SqlFkFs->SetCommandText(QStringLiteral("select * from item_fkfs"));
    SqlAccount->SetCommandText(QStringLiteral("select * from item_account"));
    DataSourceFkFs = std::make_unique<TDataSourceQm>();
    DataSourceFkFs->setDataSet(SqlFkFs);
    DataSourceAccount = std::make_unique<TDataSourceQm>();
    DataSourceAccount->setDataSet(SqlAccount);
}

TBillXsPay::~TBillXsPay() = default;

void TBillXsPay::SetupUi()
{
    TQmBillStock::SetupUi();
    QmLabelItembh->setText(QStringLiteral("客户&G"));
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = kFooter, .buttons = kButtons});
    SetComboPickList(DBComboBoxNoType, QLatin1String(kTypes), QLatin1String(kTypeKeys));
    for (auto [combo, source, list] : {std::tuple{DBLookupComboboxFkfs, DataSourceFkFs.get(), "ItemName;J_MAXJE"},
                                       std::tuple{DBLookupComboboxAccName, DataSourceAccount.get(), "ItemName;acctype"}}) {
        combo->KeyField = QStringLiteral("ItemName");
        combo->ListField = QLatin1String(list);
        combo->setListSource(source);
    }
    QmBtnAutoLoad->OnClick = [this](QObject *s) { QmBtnAutoLoadClick(s); };
    QmBtnAutoCheck->OnClick = [this](QObject *s) { QmBtnAutoCheckClick(s); };
}

void TBillXsPay::FormCreate(QObject *Sender)
{
    if (TDataSetQm *shared = SysDataSet(QStringLiteral("SqlFkFs")); shared && shared->Active())
        SqlFkFs->SetData(shared->Data());
    else
        SqlFkFs->Open();
    SqlAccount->Open();
    for (const char *keep : {"J_Sub", "J_Advance", "J_DueSUM"}) {
        if (!SqlMaster->inKeepField.isEmpty() && !SqlMaster->inKeepField.endsWith(u';'))
            SqlMaster->inKeepField += u';';
        SqlMaster->inKeepField += QLatin1String(keep);
    }
    TQmBillStock::FormCreate(Sender);
}

int TBillXsPay::noType() const
{
    const db::Field *f = SqlMaster->FindField(QStringLiteral("NoType"));
    return f ? f->asInteger() : 0;
}

double TBillXsPay::header(const char *field) const
{
    return num(*SqlMaster, field);
}

void TBillXsPay::setHeader(const char *field, double value)
{
    db::Field &f = SqlMaster->FieldByName(QLatin1String(field));
    if (!f.isNull() && qAbs(f.asFloat() - value) < 0.001)
        return;
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    f.setAsFloat(value);
}

// The header's figures keep each other; the lines' settlement is checked as it is typed.
void TBillXsPay::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    TQmBillStock::SqlMasterAfterOpen(DataSet);
    for (const char *f : {"Fkfs", "NoType", "J_FkAdvance", "J_FkJEPaySum", "J_FkJEPay", "J_FkAdvanceDec", "J_FkSubDec"})
        SqlMaster->SetFieldDefaultEvent(QString::fromLatin1(f), false);
}

void TBillXsPay::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailAfterOpen(DataSet);
    for (const char *f : {"J_FKJE", "J_FkLos"})
        SqlDetail->SetFieldDefaultEvent(QString::fromLatin1(f), true);
}

void TBillXsPay::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlMasterNewRecord(DataSet);
    SqlMaster->FieldByName(QStringLiteral("NoType")).setAsInteger(0);
    SqlMaster->FieldByName(QStringLiteral("Fkfs")).setValue(GetOptionStr(QStringLiteral("DeXsFkfs")));
    applyMethod();
}

// A payment method brings its account, unless the user may use only some.
void TBillXsPay::applyMethod()
{
    const QString restricted = QmApplication ? QmApplication->RgAccName.trimmed() : QString();
    QString account = restricted.section(u';', 0, 0).trimmed();
    const QString method = SqlMaster->FieldByName(QStringLiteral("Fkfs")).asString();
    if (restricted.isEmpty() && SqlFkFs->Active()
        && SqlFkFs->Locate(QStringLiteral("ItemName"), db::Variant(method)))
        account = SqlFkFs->FieldByName(QStringLiteral("AccName")).asString();
    if (!account.isEmpty() || restricted.isEmpty())
        SqlMaster->FieldByName(QStringLiteral("AccName")).setValue(account);
}

void TBillXsPay::SqlMasterFieldChange(db::Field &Sender)
{
    TQmBillStock::SqlMasterFieldChange(Sender);
    if (m_changing)
        return;
    m_changing = true;
    const auto done = qScopeGuard([this] { m_changing = false; });
    const QString name = Sender.fieldName();
    auto is = [&](const char *f) { return name.compare(QLatin1String(f), Qt::CaseInsensitive) == 0; };
    if (is("Fkfs"))
        applyMethod();
    if (is("J_FkJEPay") || is("J_FkAdvance"))
        setHeader("J_FkJEPaySum", header("J_FkJEPay") + header("J_FkAdvance"));
    else if (is("J_FkJEPaySum"))
        setHeader("J_FkAdvance", header("J_FkJEPaySum") - header("J_FkJEPay"));
    if (is("J_FkJEPay") || is("J_FkAdvance") || is("J_FkJEPaySum") || is("J_FkAdvanceDec") || is("J_FkSubDec")
        || is("J_FkLosSum") || is("NoType"))
        setHeader("J_FkJEPaySum2", isAdvance(noType()) ? 0.0
                                                        : header("J_FkJEPay") + header("J_FkAdvanceDec")
                                                              + header("J_FkSubDec") + header("J_FkLosSum"));
}

void TBillXsPay::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailNewRecord(DataSet);
    SqlDetail->FieldByName(QStringLiteral("NoType")).setAsInteger(noType());
}

// A line settles no more than its item has open; what it settles and writes
// off stands on the item's figures as they were without this line.
void TBillXsPay::SqlDetailFieldValidate(db::Field &Sender)
{
    const QString name = Sender.fieldName();
    if (name.compare(QLatin1String("J_FKJE"), Qt::CaseInsensitive) != 0
        && name.compare(QLatin1String("J_FkLos"), Qt::CaseInsensitive) != 0)
        return;
    TDataSetQm &D = *SqlDetail;
    db::Field &settle = D.FieldByName(QStringLiteral("J_FKJE"));
    if (settle.isNull())
        settle.setAsFloat(0);
    pay::LineSettlement line{.total = num(D, "J_JEHSSUM"), .returned = num(D, "J_JETH"), .advanceDec = num(D, "J_FkAdvanceDec"),
                             .settle = num(D, "J_FKJE"), .discount = num(D, "J_FkLos")};
    if (D.UpdateStatus() == db::UpdateStatus::Inserted) {
        const Loaded base = m_loaded.value(D.FieldByName(QStringLiteral("JHNOID")).asString());
        line.settledBefore = base.settled;
        line.discountBefore = base.discounts;
    } else {
        line.settledBefore = stored(D, "J_JEFK") - stored(D, "J_FKJE");
        line.discountBefore = stored(D, "J_JELosSUM") - stored(D, "J_FkLos");
    }
    const std::optional<pay::LineFigures> f = pay::settleLine(line);
    if (!f)
        RaiseMsg(QStringLiteral("#BillXSPay9"));
    for (auto [field, value] : {std::pair{"J_JEFK", f->settled}, std::pair{"J_JELosSUM", f->discounts},
                                std::pair{"J_JEWF", f->open}})
        if (qAbs(num(D, field) - value) >= 0.001)
            D.FieldByName(QLatin1String(field)).setAsFloat(value);
}

void TBillXsPay::sumLines()
{
    double settled = 0, discounts = 0;
    TDataSetQm &D = *SqlDetail;
    if (D.Active()) {
        const db::Bookmark at = D.GetBookmark();
        D.DisableControls();
        for (D.First(); !D.Eof(); D.Next()) {
            settled += num(D, "J_FKJE");
            discounts += num(D, "J_FkLos");
        }
        D.GotoBookmark(at);
        D.EnableControls();
    }
    setHeader("J_FkJESUM", settled);
    setHeader("J_FkLosSum", discounts);
}

void TBillXsPay::BillEventBillMasterSum(QObject *Sender)
{
    TQmBillStock::BillEventBillMasterSum(Sender);
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    sumLines();
    PaymentRule();
    setHeader("J_FkJEPaySum", header("J_FkJEPay") + header("J_FkAdvance"));
}

void TBillXsPay::PaymentRule()
{
    if (isAdvance(noType()) && SqlDetail->IsEmpty())
        return;
    setHeader("J_FkJEPay", pay::cashPart(header("J_FkJESUM"), header("J_FkAdvanceDec"), header("J_FkSubDec")));
}

void TBillXsPay::QmBtnAutoLoadClick(QObject *)
{
    if (isAdvance(noType()))
        return;
    if (SqlMaster->State() != db::DataSetState::Browse)
        SqlMaster->Post();
    const QString partner = SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString().trimmed();
    if (partner.isEmpty()) {
        if (DBEditItembh)
            DBEditItembh->setFocus();
        RaiseMsg(QStringLiteral("#QmBillData_ValidItembh"));
    }
    if (SqlDetail->State() != db::DataSetState::Browse)
        SqlDetail->Post();
    const double total = header("J_FkJEPaySum2");
    double already = 0;
    QSet<QString> present;
    for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
        already += num(*SqlDetail, "J_FKJE");
        present.insert(SqlDetail->FieldByName(QStringLiteral("JHNOID")).asString());
    }
    TDataSetQm open(nullptr, QStringLiteral("QyXSNotFkEnd"));
    OpenSQL(QStringLiteral("SELECT BillType, ItemBh, BillNo, BillNo as JHNO, NDate, UseNo, zdrbh, Ywbh, J_JESUM, J_SESUM, "
                           "J_JEHSSUM, J_JEFK, J_JETH, J_FkAdvanceDec, J_JEWF, J_JELosSUM, BZ_Khysmx, IdenGuid "
                           "FROM Khysmx Where ItemBh=:P1 and (BillType=0 or NDate>=:P2) and BillType not in (5, 6) "
                           "and J_JEWF<>0 Order by NDate"),
            {partner, AccountDateMin.isValid() ? AccountDateMin.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("1900-01-01")},
            &open);
    std::vector<pay::OpenItem> items;
    std::vector<int> rows;
    int row = 0;
    for (open.First(); !open.Eof(); open.Next(), ++row) {
        const QString guid = open.FieldByName(QStringLiteral("IdenGuid")).asString();
        if (present.contains(guid))
            continue;
        items.push_back({guid, int(num(open, "BillType")), num(open, "J_JEHSSUM"), num(open, "J_JEWF")});
        rows.push_back(row);
    }
    const std::vector<pay::Allocation> lines = pay::allocateOldestFirst(items, total, already);
    {
        const db::SlotSuspend<db::FieldNotify> validate(SqlDetail->OnFieldValidate);
        for (const pay::Allocation &a : lines) {
            open.First();
            open.MoveBy(rows[a.item]);
            const QString billNo = open.FieldByName(QStringLiteral("BillNo")).asString();
            SqlDetail->Append();
            SqlDetail->FieldByName(QStringLiteral("JHNO")).setValue(num(open, "BillType") == 0 ? u'*' + billNo : billNo);
            SqlDetail->FieldByName(QStringLiteral("JHNOID")).setValue(items[a.item].guid);
            SqlDetail->FieldByName(QStringLiteral("LinkNDate")).setValue(open.FieldByName(QStringLiteral("NDate")).value());
            for (const char *f : {"J_JESUM", "J_JEHSSUM", "J_SESUM", "J_JETH", "J_FkAdvanceDec", "J_JELosSUM", "J_JEFK", "J_JEWF"})
                SqlDetail->FieldByName(QLatin1String(f)).setAsFloat(num(open, f));
            if (billNo.startsWith(QLatin1String("XT")) || billNo.startsWith(QLatin1String("JT")))
                SqlDetail->FieldByName(QStringLiteral("J_JETH")).setAsFloat(0);
            m_loaded.insert(items[a.item].guid, {num(open, "J_JEFK"), num(open, "J_JELosSUM")});
            SqlDetail->FieldByName(QStringLiteral("J_FKJE")).setAsFloat(a.amount);
            SqlDetail->FieldByName(QStringLiteral("J_JEFK")).setAsFloat(num(open, "J_JEFK") + a.amount);
            SqlDetail->FieldByName(QStringLiteral("J_JEWF")).setAsFloat(num(open, "J_JEWF") - a.amount);
            SqlDetail->Post();
        }
    }
    SqlDetail->First();
    if (total == 0)
        setHeader("J_FkAdvanceDec", qMax(0.0, qMin(header("J_Advance"), header("J_FkJESUM"))));
    BillEventBillMasterSum(this);
}

void TBillXsPay::QmBtnAutoCheckClick(QObject *)
{
    if (SqlDetail->IsEmpty())
        return;
    const db::Bookmark at = SqlDetail->GetBookmark();
    for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
        const double open = num(*SqlDetail, "J_JEWF");
        if (open == 0)
            continue;
        SqlDetail->Edit();
        SqlDetail->FieldByName(QStringLiteral("J_FKJE")).setAsFloat(num(*SqlDetail, "J_FKJE") + open);
        SqlDetail->Post();
    }
    SqlDetail->GotoBookmark(at);
    BillEventBillMasterSum(this);
}

QString TBillXsPay::QmSelectBoxMasterGetWhereEx(QObject *Sender)
{
    QStringList parts;
    if (const QString inherited = TQmBillStock::QmSelectBoxMasterGetWhereEx(Sender); !inherited.isEmpty())
        parts << inherited;
    parts << QStringLiteral("KhdanEx.ItemType>=5");
    if (QmApplication && QmApplication->RgCkType > 0)
        parts << QStringLiteral("(KhdanEx.ItemType<10 or Exists(Select IdenCol From CkType Where KhdanEx.Itembh=CkType.Key_ "
                                "and CkType.Parent=%1))").arg(u'\'' + QString(QmApplication->RgCkbh1).replace(u'\'', QStringLiteral("''")) + u'\'');
    return parts.join(QStringLiteral(" and "));
}

void TBillXsPay::QmBtnSaveClick(QObject *Sender)
{
    PostActiveEditor();
    for (TDataSetQm *ds : {SqlMaster, SqlDetail})
        if (ds->Active() && ds->State() != db::DataSetState::Browse)
            ds->Post();
    for (SqlDetail->First(); !SqlDetail->Eof();)
        if (SqlDetail->FieldByName(QStringLiteral("JHNO")).asString().trimmed().isEmpty())
            SqlDetail->Delete();
        else
            SqlDetail->Next();
    const int type = noType();
    if (type == 2)
        RaiseMsg(QStringLiteral("新版本软件收款类型请不要再使用:") + DBComboBoxNoType->currentText());
    BillEventBillMasterSum(this);
    if (type == 0 && header("J_FkJEPay") == 0 && header("J_FkAdvance") != 0)
        RaiseMsg(QStringLiteral("#BillXsPay1"));
    const double lines = header("J_FkJESUM");
    if ((type == 0 || type == 6)
        && qAbs(lines - (header("J_FkJEPay") + header("J_FkAdvanceDec") + header("J_FkSubDec"))) >= 0.005)
        RaiseMsg(QStringLiteral("#BillXSPay6"));
    if (isAdvance(type) && !SqlDetail->IsEmpty() && qAbs(header("J_FkJEPay") - lines) >= 0.005)
        RaiseMsg(QStringLiteral("#BillXsPay7"));
    TQmBillStock::QmBtnSaveClick(Sender);
    m_loaded.clear();
}
