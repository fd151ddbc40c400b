// Saving a bill: the checks before the save, the stock that bills being
// edited hold, the scratch stock of the shortage check, the save call and
// the deletion of lines.
#include "core/QmAnswersAhead.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "core/QmSession.h"
#include "core/SysDataFx.h"
#include "documents/QmBillBaseFx.h"
#include "documents/LineQuestion.h"
#include "documents/QyStockWarnFr.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/FieldValues.h"

#include <QScopeGuard>
#include <QSet>

#include <optional>
#include <string_view>
#include <unordered_map>

using fields::same;

using bill::flag;
using bill::num;
using bill::str;

namespace {

// The value a row had on the server: 0 for a row not yet saved.
double storedNum(const db::DataSet &ds, const db::Field *f)
{
    if (!f || ds.State() == db::DataSetState::Insert)
        return 0;
    return f->oldValue().toDouble();
}

bool isNewOrChanged(const TDataSetQm &ds)
{
    if (ds.State() == db::DataSetState::Insert)
        return true;
    const db::UpdateStatus s = ds.UpdateStatus();
    return s == db::UpdateStatus::Inserted || s == db::UpdateStatus::Modified;
}

void editRow(db::DataSet &ds)
{
    if (ds.State() == db::DataSetState::Browse)
        ds.Edit();
}

// A null text parameter where the row has no link to an order.
db::Variant linkOrNull(const db::DataSet &ds, const char *name)
{
    const db::Field *f = ds.FindField(QLatin1String(name));
    return f ? db::Variant(f->asString()) : db::Variant();
}

// The controls of several datasets off for a walk, on again on every path;
// a question in the middle shows the lines as they stand.
class WalkControls
{
public:
    explicit WalkControls(std::initializer_list<db::DataSet *> sets)
    {
        for (db::DataSet *ds : sets)
            if (ds) {
                ds->DisableControls();
                m_sets.push_back(ds);
            }
    }
    ~WalkControls()
    {
        for (auto it = m_sets.rbegin(); it != m_sets.rend(); ++it)
            (*it)->EnableControls();
    }
    WalkControls(const WalkControls &) = delete;
    WalkControls &operator=(const WalkControls &) = delete;

private:
    std::vector<db::DataSet *> m_sets;
};

// A field by name costs a case-insensitive pass over the dataset's fields; a
// walk over a thousand lines asks for the same dozen names on every line.
// While a walk runs, each name of its lines is looked up once.
class WalkFields
{
public:
    explicit WalkFields(db::DataSet &lines) : m_lines(lines), m_previous(s_current) { s_current = this; }
    ~WalkFields() { s_current = m_previous; }
    WalkFields(const WalkFields &) = delete;
    WalkFields &operator=(const WalkFields &) = delete;

    static db::Field *find(db::DataSet &ds, const char *name)
    {
        for (WalkFields *w = s_current; w; w = w->m_previous)
            if (&w->m_lines == &ds) {
                auto [it, added] = w->m_fields.try_emplace(std::string_view(name), nullptr);
                if (added)
                    it->second = ds.FindField(QLatin1String(name));
                return it->second;
            }
        return ds.FindField(QLatin1String(name));
    }

private:
    db::DataSet &m_lines;
    WalkFields *m_previous;
    std::unordered_map<std::string_view, db::Field *> m_fields;
    static inline WalkFields *s_current = nullptr;
};

// The colour/size and serial rows follow the line a walk stands on, as they
// follow a line the user moves to. Most lines have none: a child's view is
// filtered again only for a line that has rows in it, or while it still
// shows the rows of the line before (filtering costs a pass over all rows).
class ChildRowsFollow
{
public:
    // Skipped children are not read by the walk; they show the line the walk
    // ends on again afterwards.
    ChildRowsFollow(TDataSetQm &lines, const TDataSetQm *skipped)
        : m_lines(lines), m_guid(lines.FindField(QStringLiteral("IdenGuid"))), m_auto(lines.QmAutoRefreshChild)
    {
        if (!m_auto)
            return;
        for (const QString &name : lines.DataSetChild) {
            TDataSetQm *child = childNamed(lines, name);
            if (!child || !child->Active())
                continue;
            if (child == skipped) {
                m_skipped = child;
                continue;
            }
            Child c{child, {}};
            const QString key = child->QmParentKeyField();
            if (const db::Field *f = key.isEmpty() ? nullptr : child->FindField(key)) {
                c.keyed = true;
                const bool filtered = child->Filtered();
                child->setFiltered(false);
                for (child->First(); !child->Eof(); child->Next())
                    c.keys.insert(f->asString().toUpper());
                child->setFiltered(filtered);
            }
            m_children.push_back(std::move(c));
        }
        lines.QmAutoRefreshChild = false;
    }
    ~ChildRowsFollow()
    {
        if (!m_auto)
            return;
        m_lines.QmAutoRefreshChild = true;
        // A walk stopped on an error stands on the line in question, whose
        // rows the followed children show already.
        if (m_skipped && m_lines.Active() && !m_lines.IsEmpty() && !m_lines.Eof())
            m_skipped->QmRequeryDataSet(true);
    }
    // The walk is back on the user's line: every child shows its rows again.
    void finish()
    {
        if (!m_auto)
            return;
        m_lines.QmAutoRefreshChild = true;
        if (m_lines.Active() && !m_lines.IsEmpty()) {
            for (Child &c : m_children)
                c.ds->QmRequeryDataSet(true);
            if (m_skipped)
                m_skipped->QmRequeryDataSet(true);
        }
        m_skipped = nullptr;
    }
    ChildRowsFollow(const ChildRowsFollow &) = delete;
    ChildRowsFollow &operator=(const ChildRowsFollow &) = delete;

    // The current line's rows, where it has any.
    void follow()
    {
        if (!m_auto || m_lines.Eof())
            return;
        const QString line = m_guid ? m_guid->asString().toUpper() : QString();
        for (Child &c : m_children) {
            const bool has = !c.keyed || c.keys.contains(line);
            if (has || c.showing) {
                c.ds->QmRequeryDataSet(true);
                c.showing = has;
            }
        }
    }

private:
    // The lines' child of that name, among the datasets of the same form.
    static TDataSetQm *childNamed(const TDataSetQm &lines, const QString &name)
    {
        if (const QObject *owner = lines.parent())
            for (QObject *o : owner->children())
                if (auto *ds = dynamic_cast<TDataSetQm *>(o); ds && ds->Name().compare(name, Qt::CaseInsensitive) == 0)
                    return ds;
        return nullptr;
    }
    struct Child
    {
        TDataSetQm *ds;
        QSet<QString> keys;
        bool keyed = false;
        bool showing = true;
    };
    TDataSetQm &m_lines;
    const db::Field *m_guid;  // the lines keep their fields through the walk
    const bool m_auto;
    std::vector<Child> m_children;
    TDataSetQm *m_skipped = nullptr;
};

// Whether an apply failed because another user saved the rows since they
// were read (the server's text, or the message table's for it).
bool savedByAnotherUser(const QString &error)
{
    const QString text = error.trimmed();
    return text.endsWith(QLatin1String("Record not found or changed by another user"), Qt::CaseInsensitive)
           || text == GetLangText(QStringLiteral("DBConsts.SRecordChanged"));
}

}  // namespace

int AskWithLinesShown(db::DataSet &lines, const QString &key, const QVariantList &args, unsigned flags)
{
    int disabled = 0;
    while (lines.ControlsDisabled()) {
        lines.EnableControls();
        ++disabled;
    }
    const auto again = qScopeGuard([&] {
        for (int i = 0; i < disabled; ++i)
            lines.DisableControls();
    });
    return MsgBoxFmt(key, args, flags);
}

QString TQmBillBase::QmClientID()
{
    // The braced upper-case form, as the channel's id is written everywhere.
    return SysData ? QLatin1Char('{') + SysData->ROMessage.GetClientID().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('}')
                   : QString();
}

void TQmBillBase::QmUpdateKcCur(const QString &vFieldName)
{
    if (!BillEvent->QmCalcInvenCur || vFieldName.isEmpty() || !SqlDetail->Active())
        return;
    // A substring test on purpose: S_SL counts as well as S_SLUNIT.
    if (!QStringLiteral("HPBH;CKBH;SCPC;SCPC2;S_SLUNIT;").contains(vFieldName.toUpper()))
        return;
    const db::Field *guid = SqlDetail->FindField(QStringLiteral("IdenGuid"));
    const db::Field *sl = SqlDetail->FindField(QStringLiteral("S_SL"));
    if (!guid || guid->asString().isEmpty() || !sl)
        return;
    const double delta = sl->asFloat() - storedNum(*SqlDetail, sl);
    auto text = [this](const char *name) { return str(SqlDetail->FindField(QLatin1String(name))); };
    const TVarArray values{QmClientID(), SqlMaster->QmAlias(), text("Ckbh"), text("Hpbh"), text("Scpc"), text("Scpc2"), delta,
                           guid->asString()};
    // The lookup of a typed code may have written this very row already.
    if (TQmAnswersAhead::TakeWrite(guid->asString(), HeldStockCommand(), values))
        return;
    ExecSQL(HeldStockCommand(), values);
}

QString TQmBillBase::HeldStockCommand()
{
    return QStringLiteral("Execute ") + QStringLiteral("QmUpdateKcCur :ClientID,:QmAlias,:Ckbh,:Hpbh,:Scpc,:Scpc2,:Qty,:IdenGuid");
}

void TQmBillBase::QmBillClearKcCur()
{
    const QString client = QmClientID();
    const QString kind = SqlMaster->QmAlias();
    ExecSQL(QStringLiteral("Delete From InventoryCur where ClientID=:P1 and BillType=:P2\r\n")
                + QStringLiteral("Delete From InventoryCurRag Where ClientID=:P3 and BillType=:P4"),
            TVarArray{client, kind, client, kind});
}

QStringList TQmBillBase::QmBillLineShownFields() const
{
    QStringList names;
    for (int i = 0; i < SqlDetail->FieldCount(); ++i)
        names << SqlDetail->fieldAt(i).fieldName();
    return names;
}

namespace {

bool emptyValue(const db::Variant &v)
{
    if (v.isNull())
        return true;
    if (v.isString())
        return v.toString().trimmed().isEmpty();
    if (v.type() == db::VarType::DateTime)
        return v.toDouble() <= db::kEmptyDate;
    if (v.type() == db::VarType::Bool)
        return !v.toBool();
    bool number = false;
    const double d = v.toDouble(&number);
    return number && d == 0;
}

}  // namespace

bool TQmBillBase::QmBillLineIsBlank() const
{
    const db::Field *guid = SqlDetail->FindField(QStringLiteral("IdenGuid"));
    const auto start = guid ? m_lineStarts.constFind(guid->asString()) : m_lineStarts.constEnd();
    for (const QString &name : QmBillLineShownFields()) {
        if (same(name, QmDeltailPickField))
            continue;
        const db::Field *f = SqlDetail->FindField(name);
        if (!f)
            continue;
        const db::Variant now = f->value();
        if (emptyValue(now))
            continue;
        // A value the line was started with (the header's warehouse, tax rate) was not put there by the clerk.
        if (start != m_lineStarts.constEnd())
            if (const auto was = start->constFind(name.toLower()); was != start->constEnd() && db::Variant::compare(*was, now) == 0)
                continue;
        return false;
    }
    return true;
}

void TQmBillBase::BillEventBillSaveBefore(QObject *)
{
    TQmBillEngine &E = *m_engine;
    const BillFeatures &F = E.Features;
    const BillOptions &O = E.Options;
    const QString client = QmClientID();
    // 1. the scratch rows of the last attempt go first
    E.KcTmpRows.clear();
    if (F.FCalcKcWar)
        ExecSQL(QStringLiteral("Delete From InventoryTmp Where ClientId =:ClientID"), TVarArray{client});
    // 2.
    const bool linesHaveCkbh = SqlDetail->FindField(QStringLiteral("Ckbh")) != nullptr;
    const bool walkRag = SqlRag->Active() && same(QmDeltailPickField, "Hpbh");
    const double stamp = QmBillSaveStamp > 0 ? QmBillSaveStamp : QmServerTime();
    QmBillSaveStamp = stamp;
    QmBillSaveRefresh = false;
    // 3. the line walk
    if (SqlDetail->Active()) {
        const QString current = SqlDetail->IsEmpty() ? QString() : str(SqlDetail->FindField(QStringLiteral("IdenGuid")));
        bool located = current.isEmpty();
        {
            WalkControls off{SqlRag, findChild<TDataSetQm *>(QStringLiteral("SqlRagCross")), SqlDetail};
            // Serial rows matter to the walk only where the bill keeps serial numbers.
            ChildRowsFollow children(*SqlDetail, F.FCalcSil ? nullptr : SqlSil);
            WalkFields fields(*SqlDetail);
            auto line = [this](const char *name) { return WalkFields::find(*SqlDetail, name); };
            const db::Field *pick = QmDeltailPickField.isEmpty() ? nullptr : SqlDetail->FindField(QmDeltailPickField);
            const db::Field *headerIsOk = SqlMaster->FindField(QStringLiteral("ISOK"));
            const QString alias = SqlMaster->QmAlias();
            SqlDetail->First();
            while (!SqlDetail->Eof()) {
                children.follow();
                // 3.1 lines to read again after the save
                const db::Field *root = line("RootGuid");
                if (F.FCalcRoot && root && !root->isNull())
                    QmBillSaveRefresh = true;
                else if (flag(line("IsScpc")) && F.FCalcScpc && FCalcScpcType == 2)
                    QmBillSaveRefresh = true;
                // 3.2 an empty pick line is dropped, while nothing was put on it;
                // a line the clerk filled is never dropped unasked: the save
                // stops on it and keeps it.
                if (pick && pick->asString().isEmpty()) {
                    if (!QmBillLineIsBlank())
                        RaiseMsgFmt(QStringLiteral("QmApp_SelectFirst"), {pick->displayLabel()});
                    // Deleting the last line leaves the cursor on the line
                    // before it, which was walked already.
                    const bool last = SqlDetail->RecNo() >= SqlDetail->RecordCount();
                    SqlDetail->Delete();
                    if (last)
                        break;
                    continue;
                }
                // 3.3
                if (linesHaveCkbh && str(line("Ckbh")).isEmpty())
                    RaiseMsg(QStringLiteral("QmBillData04"));
                // 3.4 lines follow the header's confirmation
                if (F.FCalcIsOk && headerIsOk && line("ISOK") && line("ISOK")->asBoolean() != headerIsOk->asBoolean()) {
                    editRow(*SqlDetail);
                    line("ISOK")->setValue(headerIsOk->asBoolean());
                    SqlDetail->Post();
                }
                // 3.5 the batch of batch-managed goods
                const bool batchRequired =
                    FCalcScpcType == 1 || (FCalcScpcType == 2 && !same(alias, "XS") && !same(alias, "DrawHp"));
                if (batchRequired && flag(line("IsScpc")) && str(line("Scpc")).isEmpty()
                    && (!F.FCalcIsOk || flag(line("ISOK"))))
                    RaiseMsgFmt(QStringLiteral("QmApp_ValidEmpty"),
                                {str(line("Hpbh")) + QLatin1Char(' ') + line("Scpc")->displayLabel()});
                // 3.6 zero prices
                if (F.FCalcAmt && O.PiQmBillPriceZeroWarn) {
                    const db::Field *price = line("D_DJ");
                    if (price && price->asFloat() != 0 && line("J_JEZK"))
                        price = line("J_JEZK");
                    if (price && price->asFloat() == 0 && !(root && !root->asString().isEmpty())) {
                        const QVariantList args{str(line("Hpbh")), price->displayLabel()};
                        if (F.FCalcGift) {
                            if (!flag(line("Gifts")) && Session().Power.PIBillPriceValidaZero < 2)
                                RaiseMsgFmt(QStringLiteral("QmBillData_ValidGiftPrice"), args);
                        } else if (AskWithLinesShown(*SqlDetail, QStringLiteral("QmBillData_ValidNumeric0"), args,
                                                     ui::MB_YESNO | ui::MB_ICONQUESTION)
                                   != ui::IDYES) {
                            throw ui::EAbort();
                        }
                    }
                }
                // 3.7 changed lines carry the time of this save
                if (db::Field *time = line("TimeUpdate"); time && isNewOrChanged(*SqlDetail)) {
                    editRow(*SqlDetail);
                    time->setValue(db::DateTime{stamp});
                    SqlDetail->Post();
                }
                // 3.8-3.9
                TQmBillEvent::Fire(BillEvent->OnBillCheckDetail, SqlDetail);
                QmBillUpdateKcTmp(walkRag);
                // 3.10
                SqlDetail->Next();
            }
            // Back on the line the user stood on, whose panels were not
            // touched by the walk: quietly, without asking the server again.
            located = located || SqlDetail->Locate(QStringLiteral("IdenGuid"), db::Variant(current));
            children.finish();
        }
        // The line the user stood on went (an empty line): the panels follow the one now current.
        if (!located && !SqlDetail->IsEmpty() && SqlDetail->AfterScroll)
            SqlDetail->AfterScroll(*SqlDetail);
        if (F.FCalcKcWar && !QmBillCheckKcWar(false))
            throw ui::EAbort();
    }
    // 4. the user's own number names one bill
    const db::Field *useNo = SqlMaster->FindField(QStringLiteral("UseNo"));
    if (!O.PiQmBillAllowSameUseno && useNo && !useNo->asString().isEmpty()) {
        const bool isNew = SqlMaster->State() == db::DataSetState::Insert
                           || SqlMaster->UpdateStatus() == db::UpdateStatus::Inserted;
        if (isNew || useNo->asString() != useNo->oldValue().toString()) {
            TDataSetQm other;
            const int n = OpenSQL(QStringLiteral("SELECT Top 1 BillNo FROM ") + SqlMaster->QmAlias() + QStringLiteral(" WHERE ")
                                      + QStringLiteral("UseNo=:P1 and IdenCol <>:P2"),
                                  TVarArray{useNo->asString(), ValueOrZero(MasterCols().IdenCol)}, &other);
            if (n > 0) {
                other.First();
                fields::Text otherNo{"BillNo"};
                otherNo.bind(other);
                RaiseMsgFmt(QStringLiteral("QmBillData_ValidUserBillno"), {otherNo.text(), useNo->asString()});
            }
        }
    }
    // 5.
    TQmBillEvent::Fire(BillEvent->OnBillMasterSum, nullptr);
}

void TQmBillBase::BillEventBillCheckDetail(QObject *Sender)
{
    if (!m_engine->Features.FCalcQty)
        return;
    TDataSetQm *lines = dynamic_cast<TDataSetQm *>(Sender);
    if (!lines)
        lines = SqlDetail;
    const db::Field *slUnit = WalkFields::find(*lines, "S_SLUnit");
    const db::Field *sl = WalkFields::find(*lines, "S_SL");
    if (!slUnit || !sl)
        return;
    const QString P = QmDeltailPickField.isEmpty() ? QString() : str(lines->FindField(QmDeltailPickField));
    const QString lineAlias = lines->QmAlias();
    const int zeroQty = Session().Power.PIBillQtyValidaZero;
    // 1.-2. stock counts may list goods with nothing counted
    if (slUnit->asFloat() == 0 && !same(lineAlias, "PDBILLMX") && !same(lineAlias, "PDMachiningMx")
        && !same(lineAlias, "PDAdjustPriceMx")) {
        if (zeroQty == 0)
            RaiseMsgFmt(QStringLiteral("QmBillData_ValidNumeric1"), {P, slUnit->displayLabel()});
        if (zeroQty == 1
            && AskWithLinesShown(*lines, QStringLiteral("QmBillData_ValidNumeric0"), {P, slUnit->displayLabel()},
                                 ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
                   != ui::IDYES)
            throw ui::EAbort();
    } else if (m_engine->Features.FCalcQtyMustPositive && slUnit->asFloat() < 0) {
        RaiseMsgFmt(QStringLiteral("QmBillData_ValidNumeric2"), {P, slUnit->displayLabel()});
    }
    // 3.
    if (slUnit->asFloat() != 0 && sl->asFloat() == 0)
        RaiseMsgFmt(QStringLiteral("QmBillData_ValidNumeric1"), {P, sl->displayLabel()});
    // 4. the base quantity must be the line quantity in base units
    if (same(QmDeltailPickField, "Hpbh")) {
        const db::Field *rate = WalkFields::find(*lines, "HpUnitRate");
        if (!rate)
            rate = WalkFields::find(*lines, "UnitRate");
        if (rate && rate->asFloat() > 0 && bill::roundTo(sl, slUnit->asFloat() * rate->asFloat()) != bill::roundTo(sl, sl->asFloat()))
            RaiseMsgFmt(QStringLiteral("%s数量异常，请重新录入数量！"), {str(lines->FindField(QStringLiteral("Hpbh")))});
    }
}

namespace {

// The scratch rows of a line walk in one call, a statement with its own
// parameters per row; the rows are gone from the list whatever the answer.
void writeKcTmpRows(std::vector<TVarArray> &rows)
{
    if (rows.empty())
        return;
    QString sql;
    TVarArray params;
    for (const TVarArray &row : rows) {
        QStringList marks;
        for (const db::Variant &v : row) {
            params.push_back(v);
            marks << QStringLiteral(":P%1").arg(params.size());
        }
        sql += QStringLiteral("Execute QmUpdateKcTmp ") + marks.join(QStringLiteral(", ")) + QStringLiteral("\r\n");
    }
    rows.clear();
    ExecSQL(sql, params);
}

}  // namespace

void TQmBillBase::QmBillUpdateKcTmp(bool vRag)
{
    const BillFeatures &F = m_engine->Features;
    const BillOptions &O = m_engine->Options;
    auto line = [this](const char *name) { return WalkFields::find(*SqlDetail, name); };
    // 1.
    const db::Field *qty = F.FCalcStockOfCheckQty && line("S_Stock") ? line("S_Stock") : line("S_SL");
    bool write = F.FCalcKcWar && !(O.PiQmAllowMinusStock && O.PiQmMinusStock);
    if (FCalcScpcType == 2 && flag(line("IsScpc")) && str(line("Scpc")).trimmed().isEmpty())
        write = false;
    const bool ragLine = vRag && line("BarcodeType") && line("BarcodeType")->asInteger() < 9;
    // Most lines of most bills write nothing here: the walk passes them cheaply.
    if (!write && !ragLine)
        return;
    const QString client = QmClientID();
    const bool hasOrderLink = line("JHOrderID") != nullptr;
    auto stored = [&F](db::DataSet &ds, const db::Field *f) {
        const db::Field *isOk = WalkFields::find(ds, "ISOK");
        if (F.FCalcIsOk && isOk && !isOk->asBoolean())
            return 0.0;
        return storedNum(ds, f);
    };
    // 2. colour/size goods move by their rows
    if (ragLine) {
        double sum = 0;
        {
            db::ControlsDisabler off(*SqlRag);
            for (SqlRag->First(); !SqlRag->Eof(); SqlRag->Next())
                sum += num(SqlRag->FindField(QStringLiteral("S_SL")));
        }
        if (bill::roundTo(line("S_SL"), sum) != bill::roundTo(line("S_SL"), num(line("S_SL"))))
            RaiseMsgFmt(QStringLiteral("%s款号数量和色码明细数量小计不一致,请重新录入色码明细数量后再保存！"), {str(line("Hpbh"))});
        if (!write && !BillEvent->OnBillCheckRag)
            return;
        db::ControlsDisabler off(*SqlRag);
        for (SqlRag->First(); !SqlRag->Eof(); SqlRag->Next()) {
            if (write) {
                const db::Field *sl = SqlRag->FindField(QStringLiteral("S_SL"));
                const double now = num(sl), before = stored(*SqlRag, sl);
                if (now != before) {
                    auto rag = [this](const char *name) { return str(SqlRag->FindField(QLatin1String(name))); };
                    m_engine->KcTmpRows.push_back(TVarArray{client, rag("Ckbh"), rag("Hpbh"), QString(), QString(),
                                                            rag("ColorBh"), rag("SizeBh"), now, before,
                                                            hasOrderLink ? linkOrNull(*SqlRag, "LinkGuid") : db::Variant()});
                }
            }
            TQmBillEvent::Fire(BillEvent->OnBillCheckRag, nullptr);
        }
        return;
    }
    // 3.
    if (!write)
        return;
    const double now = num(qty), before = stored(*SqlDetail, qty);
    if (now == before)
        return;
    m_engine->KcTmpRows.push_back(TVarArray{client, str(line("Ckbh")), str(line("Hpbh")), str(line("Scpc")), str(line("Scpc2")),
                                            QString(), QString(), now, before,
                                            hasOrderLink ? linkOrNull(*SqlDetail, "JHOrderID") : db::Variant()});
}

bool TQmBillBase::QmBillCheckKcWar(bool vAuditing)
{
    const BillFeatures &F = m_engine->Features;
    // 1. the rows of the walk first
    writeKcTmpRows(m_engine->KcTmpRows);
    TQyStockWarn *warn = TQyStockWarn::Instance();
    warn->ShowSecondGrid(false);
    // 2.
    warn->SqlDataSet1->setFiltered(false);
    warn->SqlDataSet1->setFilter(QString());
    warn->SqlDataSet1->SQLGet(QStringLiteral("Execute ") + QStringLiteral("QmUpdateKcTmp2 :P1, :P2"),
                              TVarArray{QmClientID(), SqlDetail->QmAlias()});
    // 3.
    if (warn->SqlDataSet1->IsEmpty())
        return true;
    // 4. negative stock, unless allowed, needs a supervisor
    warn->SetFilterKey(TQyStockWarn::kNegativeKey);
    bool okEnabled = true;
    if (!m_engine->Options.PiQmMinusStock && !warn->SqlDataSet1->IsEmpty()) {
        const db::Field *isOk = SqlMaster->FindField(QStringLiteral("ISOK"));
        const bool unconfirmed = F.FCalcIsOk && isOk && !isOk->asBoolean();
        okEnabled = !vAuditing && unconfirmed;
    }
    // 5.
    warn->SetFilterKey(QString());
    warn->PrepareOk(okEnabled);
    // 6.
    return warn->ShowModal() == QDialog::Accepted;
}

void TQmBillBase::QmBillApplyUpdates(bool, bool vCancelUpdates)
{
    // The save's time stamps nothing after its apply.
    const auto stamped = qScopeGuard([this] { QmBillSaveStamp = 0; });
    // 1.
    SqlMaster->GetDataSetTree();
    SqlMaster->PostAll(SqlMaster);
    // 2. the header first, then the rest of the tree from its last member
    std::vector<TDataSetQm *> sets;
    if (SqlMaster->Active() && SqlMaster->ChangeCount() > 0)
        sets.push_back(SqlMaster);
    const std::vector<TDataSetQm *> &tree = SqlMaster->DataSetTree;
    for (auto it = tree.rbegin(); it != tree.rend(); ++it)
        if (*it != SqlMaster && (*it)->Active() && (*it)->ChangeCount() > 0)
            sets.push_back(*it);
    // 3.
    if (sets.empty())
        return;
    // 4.
    auto header = [this](const char *name) { return str(SqlMaster->FindField(QLatin1String(name))); };
    try {
        QmApplyUpdates(sets, Name(), header("IdenGuid"), header("BillNo"), header("ItemBh"), header("Ckbh"), Caption());
    } catch (const std::exception &e) {
        // 5.
        if (vCancelUpdates)
            SqlMaster->CancelUpdatesEx(false);
        // The clerk learns which bill it was and why: another user saved it
        // after this window read it.
        if (!header("BillNo").isEmpty() && savedByAnotherUser(QString::fromUtf8(e.what())))
            RaiseMsgFmt(QStringLiteral("QmBillData_SaveChangedByOther"), {Caption(), header("BillNo")});
        throw;
    } catch (...) {
        if (vCancelUpdates)
            SqlMaster->CancelUpdatesEx(false);
        throw;
    }
}

void TQmBillBase::QmBillDeleLine()
{
    if (!SqlDetail->Active() || SqlDetail->IsEmpty())
        return;
    auto line = [this](const char *name) { return SqlDetail->FindField(QLatin1String(name)); };
    // The line's held stock goes with it.
    auto releaseHeld = [this] {
        if (BillEvent->QmCalcInvenCur)
            if (const db::Field *guid = SqlDetail->FindField(QStringLiteral("IdenGuid")); guid && !guid->asString().isEmpty())
                ExecSQL(QStringLiteral("Delete From InventoryCur where ClientID=:P1 and BillType=:P2 and BillMxGuid=:P3"),
                        TVarArray{QmClientID(), SqlMaster->QmAlias(), guid->asString()});
    };
    // 1.
    if (!m_engine->Features.FCalcRoot) {
        releaseHeld();
        SqlDetail->Delete();
        return;
    }
    // 2.
    const QString filter = SqlDetail->Filter();
    const bool filtered = SqlDetail->Filtered();
    QString next;
    {
        db::ControlsDisabler off(*SqlDetail);
        const auto restore = qScopeGuard([&] {
            SqlDetail->setFilter(filter);
            SqlDetail->setFiltered(filtered);
            if (!next.isEmpty())
                SqlDetail->Locate(QStringLiteral("IdenGuid"), db::Variant(next));
        });
        QString root, parent;
        const bool isPackage = num(line("HpCalcTypeBase")) == 3;
        if (!isPackage) {
            // 3.
            root = str(line("RootGuid"));
            parent = str(line("LastGuid"));
            if (parent == root)
                parent.clear();
        } else if (str(line("RootGuid")).isEmpty()) {
            // 4. a package at the top
            root = str(line("IdenGuid"));
        } else {
            root = str(line("RootGuid"));
            parent = str(line("IdenGuid"));
        }
        releaseHeld();
        SqlDetail->Delete();
        if (!SqlDetail->Eof())
            next = str(line("IdenGuid"));
        SqlDetail->setFiltered(false);
        auto deleteWhere = [this](const std::function<bool()> &match) {
            SqlDetail->First();
            while (!SqlDetail->Eof()) {
                if (match()) {
                    if (BillEvent->QmCalcInvenCur)
                        ExecSQL(QStringLiteral("Delete From InventoryCur where ClientID=:P1 and BillType=:P2 and BillMxGuid=:P3"),
                                TVarArray{QmClientID(), SqlMaster->QmAlias(), ValueOrZero(DetailCols().IdenGuid)});
                    SqlDetail->Delete();
                } else {
                    SqlDetail->Next();
                }
            }
        };
        auto count = [this](const char *field, const QString &value) {
            int n = 0;
            for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next())
                if (str(SqlDetail->FindField(QLatin1String(field))) == value)
                    ++n;
            return n;
        };
        auto deleteGuid = [&](const QString &guid) {
            if (SqlDetail->Locate(QStringLiteral("IdenGuid"), db::Variant(guid))) {
                releaseHeld();
                SqlDetail->Delete();
            }
        };
        if (isPackage) {
            SCurrentRootGuid.clear();
            SCurrentLastGuid.clear();
            if (parent.isEmpty())
                deleteWhere([&] { return str(line("RootGuid")) == root; });
            else
                deleteWhere([&] { return str(line("RootGuid")) == root && str(line("LastGuid")) == parent; });
        }
        // 5. an emptied sub-package or package goes with its last member
        if (!root.isEmpty()) {
            if (!parent.isEmpty() && count("LastGuid", parent) == 0)
                deleteGuid(parent);
            if (count("RootGuid", root) == 0)
                deleteGuid(root);
            else if (m_engine->hooks.HpModuleCost)
                m_engine->hooks.HpModuleCost(root);
        }
    }
}

void TQmBillBase::QmBillDeleAll()
{
    if (!SqlDetail->Active() || SqlDetail->IsEmpty())
        return;
    if (!BillEvent->QmAllowDelMx) {
        MsgBox(QStringLiteral("QmBillData01"), ui::MB_ICONERROR);
        return;
    }
    if (MsgBox(QStringLiteral("QmBillData_Ask_Deleteall"), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    {
        db::ControlsDisabler off(*SqlDetail);
        const QString filter = SqlDetail->Filter();
        const bool filtered = SqlDetail->Filtered();
        SqlDetail->setFiltered(false);
        SqlDetail->First();
        while (!SqlDetail->IsEmpty())
            SqlDetail->Delete();
        SqlDetail->setFilter(filter);
        SqlDetail->setFiltered(filtered);
        SCurrentRootGuid.clear();
        SCurrentLastGuid.clear();
        SqlDetail->First();
    }
    // Every held line of the bill goes with its lines.
    if (BillEvent->QmCalcInvenCur)
        QmBillClearKcCur();
    TQmBillEvent::Fire(BillEvent->OnBillMasterSum, SqlMaster);
    QmEvent->UpdateState(this);
}
