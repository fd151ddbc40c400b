// How an article reaches a bill line (typed, picked, scanned), the partner
// lookup on the header and the condition of the bill browse query.
#include "components/pickers/PosSelectFr.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmAnswersAhead.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "documents/QmBillBaseFx.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/FieldValues.h"

#include <QScopedValueRollback>
#include <QStringList>

using fields::same;
using fields::startsWith;

using bill::num;
using bill::str;

namespace {

bool isNewRow(const TDataSetQm &ds)
{
    // A posted line still counts as new while its update status is Inserted, so step 9 of
    // QmSelectBoxDetailSetHpbh records a cost for it as for a line still being inserted.
    return ds.State() == db::DataSetState::Insert || ds.UpdateStatus() == db::UpdateStatus::Inserted;
}

// Warehouse kinds whose stock carries no cost of its own: the goods' cost stands in.
bool usesGoodsCost(int ckType)
{
    return ckType == 0 || ckType == 11 || ckType == 20;
}

void copy(db::DataSet &to, const char *toName, const db::DataSet &from, const char *fromName)
{
    // Does nothing when either dataset lacks its column, so callers can name columns that not
    // every bill carries. A null in the source is written too and clears the target.
    db::Field *target = to.FindField(QLatin1String(toName));
    const db::Field *source = from.FindField(QLatin1String(fromName));
    if (target && source)
        target->setValue(source->value());
}

}  // namespace

db::Variant TQmBillBase::QmSelectBoxDetailGetParamValue(const QString &vParam)
{
    // Only these two parameters are answered from the header; another name, or a header without
    // the column, gives an empty variant.
    if (same(vParam, "ItemBh") || same(vParam, "Ckbh"))
        if (const db::Field *f = SqlMaster->FindField(vParam))
            return f->value();
    return {};
}

QString TQmBillBase::QmSelectBoxDetailGetWhereEx(QObject *)
{
    // While articles need an audit, those without an auditor are kept out of the selection. Step 5
    // of QmSelectBoxDetailSetHpbh applies the same rule to codes that come in without the
    // selection.
    if (Session().App.PiHpdanNeedAudit && startsWith(QmSelectBoxDetail->SourceDb, "Hpdan"))
        return QStringLiteral("AssessorBh") + QStringLiteral(" <> ''");
    return {};
}

void TQmBillBase::QmSelectBoxDetailSetTextBefore(db::Field &, const QString &) {}

void TQmBillBase::QmSelectBoxDetailSetTextAfter(db::Field &, const QString &) {}

// Puts the article on which CurrentGoods stands into the line Sender belongs to. Hpbh and
// HpUnitName serve only to load CurrentGoods when it is not open; otherwise its current row
// decides, so a caller must position it first. The checks come before this method's first write to
// the line, so a refusal there leaves the line unwritten. After that the order matters: goods
// fields, then stock and cost, then quantity, and the price event only when all of these are set.
void TQmBillBase::QmSelectBoxDetailSetHpbh(db::Field &Sender, const QString &Hpbh, const QString &HpUnitName)
{
    TQmBillEngine &E = *m_engine;
    const BillFeatures &F = E.Features;
    TDataSetQm &hp = *E.CurrentGoods;
    db::DataSet &lines = Sender.dataSet();
    const bool onDetail = &lines == SqlDetail;
    const QString alias = SqlMaster->QmAlias();
    // 1.
    if (!hp.Active() && hp.SQLGet(QStringLiteral("Execute GetHpdanUnit '', :P2, :P3"), TVarArray{Hpbh, HpUnitName}) == 0)
        RaiseMsg(QLatin1Char('@') + Hpbh + QStringLiteral("不存在此货品的条码！"));
    // An open CurrentGoods skips the query above, so an empty one has to be caught here.
    if (hp.IsEmpty())
        RaiseMsg(QLatin1Char('@') + Hpbh + QStringLiteral("不存在此货品的条码！"));
    // The line gets the code as the goods row spells it, not as the argument does.
    const QString code = str(hp.FindField(QStringLiteral("Hpbh")));
    auto goods = [&hp](const char *name) { return hp.FindField(QLatin1String(name)); };
    // 2. goods categories the user may use
    if (!Session().App.RgLbtype_HpEdit.isEmpty()
        && !MatchPrefixList(Session().App.RgLbtype_HpEdit, str(goods("LbType_Hp"))))
        RaiseMsg(QStringLiteral("@没有使用此类货品资料的权限:") + str(goods("LbType_HpText")));
    // 3. serial-managed goods need serial numbers, except on orders
    if (bill::flag(goods("ISSil")) && !F.FCalcSil && !same(alias, "JHOrder") && !same(alias, "XSOrder"))
        RaiseMsg(QLatin1Char('@') + Caption() + QStringLiteral("不允许使用序列号管理的货品！"));
    // 4. stopped goods, not during bulk loads
    if (!SqlDetail->ControlsDisabled()) {
        // StopUse 9 stops an article everywhere, 5 only on forms whose name starts with BillJH, 6
        // only where the header alias starts with XS. An article with 5 therefore passes on an XS
        // bill without a message.
        const int stop = int(num(goods("StopUse")));
        QString message;
        if (stop == 9)
            message = QStringLiteral("%s货品资料已经停止使用");
        else if (stop == 5 && startsWith(Name(), "BillJH"))
            message = QStringLiteral("%s货品资料已经停止进货");
        else if (stop == 6 && startsWith(alias, "XS"))
            message = QStringLiteral("%s货品资料已经停止销售");
        if (!message.isEmpty()) {
            // Without the right the entry is refused, except on PDBill, where the operator is
            // still asked.
            if (Session().Power.PiBillHpbhStopUse == 0 && !same(alias, "PDBill"))
                RaiseMsgFmt(QLatin1Char('@') + message + QStringLiteral("！"), {code});
            if (MsgBoxFmt(QLatin1Char('@') + message + QStringLiteral(", 是否继续？"), {code}, ui::MB_YESNO | ui::MB_ICONQUESTION)
                != ui::IDYES)
                throw ui::EAbort();
        }
    }
    // 5.
    if (Session().App.PiHpdanNeedAudit && str(goods("AssessorBh")).isEmpty())
        RaiseMsgFmt(QStringLiteral("@%s货品需审核后才能使用!"), {code});
    // 6.
    if (QmSelectBoxDetail->OnSetTextBefore)
        QmSelectBoxDetail->OnSetTextBefore(&Sender, code);
    // 7. a package article only with its content chosen
    const bool package = num(goods("HpCalcTypeBase")) == 3;
    // The hook must run before step 8: a false answer aborts while the line still holds its former
    // article.
    if (F.FCalcRoot && package && E.hooks.SelectHpModule && !E.hooks.SelectHpModule(str(goods("HpIdenGuid"))))
        throw ui::EAbort();
    // 8. the goods fields
    const db::Variant oldCode = lines.State() == db::DataSetState::Insert ? db::Variant() : Sender.oldValue();
    if (lines.State() == db::DataSetState::Browse)
        lines.Edit();
    Sender.setValue(code);
    bill::copyLinkedFields(lines,
                           QStringLiteral("Hpdan.*;HpdanUnit.*;HpType.*;vInvenMx.*;Inventory.*;Gysdan.*;Price_kh.*;Price_Gys.*"),
                           hp);
    // Line and goods name this column differently, so it is copied by explicit names.
    copy(lines, "HpUnitName", hp, "UnitName");
    // The goods' barcode kind decides the colour/size matrix and the barcode
    // check of the line, also where the line keeps a column of its own.
    copy(lines, "BarcodeType", hp, "BarcodeType");
    if (F.FCalcUnitRate)
        copy(lines, "HpUnitRate", hp, "UnitRate");
    if (F.FCalcUnitEx)
        copy(lines, "HpUnitEx", hp, "HpUnitEx");
    // The line's remark column carries the detail alias in its name: alias "XSMx" would look for
    // BZ_XSMx. A line without such a column gets no remark.
    if (Session().App.PiQmBillDetailBZASHpdan && goods("bz_Hpdan"))
        if (db::Field *remark = lines.FindField(QStringLiteral("BZ_") + SqlDetail->QmAlias()))
            remark->setValue(goods("bz_Hpdan")->value());
    if (SqlDetail->CalcUnitPack) {
        copy(lines, "Ggxh", hp, "Ggxh");
        copy(lines, "UnitPack", hp, "UnitPack");
        if (E.hooks.QtyPanelRefresh)
            E.hooks.QtyPanelRefresh();
    }
    auto line = [&lines](const char *name) { return lines.FindField(QLatin1String(name)); };
    // 9. stock and cost of the line's warehouse
    TDataSetQm &stock = *E.StockData;
    // When the server returns no stock row the whole step is skipped, and neither stock figures
    // nor costs are written here.
    if (stock.SQLGet(QStringLiteral("Execute ") + QStringLiteral("GetHpdanInven :P1, :P2"), TVarArray{str(line("Ckbh")), code})
        > 0) {
        stock.First();
        bill::copyLinkedFields(lines, QStringLiteral("Inventory.*;vInvenMx.*;CkType.*;S_KCSL;Cost_Price;S_Draft;S_OrderJHSL;S_OrderXSSL"),
                               stock);
        // Read after the linked copy, whose list includes CkType.*, so the kind is that of the
        // line's present warehouse.
        const int ckType = int(num(line("CkType")));
        double stockCost = num(stock.FindField(QStringLiteral("Cost_Price")));
        // Example: Cost_Price 0 and HpCost_Price 4.2 give 4.2 in a warehouse of kind 11, but stay
        // 0 in one of kind 5.
        if (stockCost == 0 && usesGoodsCost(ckType))
            stockCost = num(stock.FindField(QStringLiteral("HpCost_Price")));
        if (db::Field *cost = line("Cost_Price"))
            cost->setValue(stockCost);
        // oldCode is null on a line being inserted, so this is true only when an existing line
        // goes from one code to another.
        const bool changedArticle = !oldCode.isNull() && oldCode.toString() != code;
        // Choosing the same article again on an older line keeps the D_COST_PRICE recorded there;
        // only new lines and changed articles get a fresh one.
        if (F.FCalcCostPrice && (isNewRow(*SqlDetail) || changedArticle)) {
            const int costType = int(num(goods("HpCostType")));
            double cost = stockCost;
            // The purchase price is the unit's; the cost is per base unit, as
            // the stock counts.
            if (costType == 5 || costType == 6) {
                // Example: UnitRate 12, D_JHPrice 0 and D_JH 60 give 60 / 12 = 5 per base unit;
                // with D_JHPrice 48 it is 48 / 12 = 4. A rate of 0 or less counts as 1, which also
                // avoids dividing by zero.
                const double rate = num(goods("UnitRate")) > 0 ? num(goods("UnitRate")) : 1.0;
                cost = (num(goods("D_JHPrice")) > 0 ? num(goods("D_JHPrice")) : num(goods("D_JH"))) / rate;
            }
            bill::put(line("D_COST_PRICE"), cost);
        }
    }
    // 10. measures
    if (line("S_PRate") && goods("HpUnitPiec"))
        copy(lines, "S_PRate", hp, "HpUnitPiec");
    {
        // HpLen is written with its change handlers off, since they would run while width, height
        // and the other measures still belong to the former article. The block ends the muting
        // before those are copied.
        ChangeHandlersOff off{line("HpLen")};
        copy(lines, "HpLen", hp, "HpLen");
    }
    for (const char *measure : {"HpWidth", "HpHeight", "HpDensity", "HpWeight", "HpVolume", "HpModule", "HpArea"})
        copy(lines, measure, hp, measure);
    // 11. serial rows follow the article
    if (SqlSil->Active()) {
        copy(lines, "ISSil", hp, "ISSil");
        fields::Text silGoods{"Hpbh"};
        silGoods.bind(*SqlSil);
        if (onDetail && silGoods) {
            db::ControlsDisabler off(*SqlSil);
            // Each row SqlSil holds is rewritten without a test of its owner, so SqlSil must
            // already be limited to the serials of this line.
            for (SqlSil->First(); !SqlSil->Eof(); SqlSil->Next()) {
                SqlSil->Edit();
                silGoods.setValue(code);
                SqlSil->Post();
            }
        }
    }
    // 12. the initial quantity
    db::Field *slUnit = line("S_SLUnit");
    if (F.FCalcQty && slUnit && line("S_SL")) {
        // Either the application setting or the form's own flag makes lines start without a
        // quantity.
        const bool slIsZero = Session().App.PiQmBillSlIsZero || m_noInitialQty;
        const bool useSerialQty = Session().App.PiUseSerialQty;
        // A scanned barcode names one unit of the article, packed or not, on a
        // bill with serial numbers too, unless the line counts its serials.
        const bool scanned = E.FillFromBarcode;
        // A line starts with a quantity unless one of three things speaks against it. PDBill and
        // the zero setting exclude it outright. With packing calculation on, an article with a
        // UnitPack starts at 0 when typed, but at one unit when scanned. On a bill with serials,
        // quantities counted from serials exclude it; otherwise the line must be scanned or its
        // article serial-managed, so a typed plain article starts at 0 there.
        const bool initial = !slIsZero && !same(alias, "PDBill")
                             && (!SqlDetail->CalcUnitPack || str(line("UnitPack")).isEmpty() || scanned)
                             && (!F.FCalcSil || (!useSerialQty && (scanned || bill::flag(line("ISSil")))));
        if (initial) {
            // A quantity expression already on the line is kept and entered again through its own
            // handler, so what follows from it is worked out anew for this article.
            if (db::Field *expr = line("S_SLText"); expr && !expr->asString().isEmpty()) {
                const QString text = expr->asString();
                if (expr->OnSetText)
                    expr->OnSetText(*expr, text);
                else
                    expr->setAsString(text);
            } else {
                // NumberValidChars marks lines whose quantities may be typed negative.
                slUnit->setValue(SqlDetail->NumberValidChars ? -1.0 : 1.0);
                // With no unit rate to multiply by, the base quantity is taken one to one:
                // S_SLUnit 1 gives S_SL 1, and -1 gives -1.
                if (F.FCalcUnitRate && num(line("HpUnitRate")) == 0)
                    bill::put(line("S_SL"), slUnit->asFloat());
            }
        } else if (slUnit->asFloat() != 0) {
            slUnit->setValue(0.0);
        }
    }
    // 13. price, the form's after-text and the panels that follow the line
    TQmBillEvent::Fire(BillEvent->OnBillGetPrice, SqlDetail);
    // The form's after-text handler is for detail lines alone, while the price event above fires
    // for a Sender on another dataset as well.
    if (onDetail && QmSelectBoxDetail->OnSetTextAfter)
        QmSelectBoxDetail->OnSetTextAfter(&Sender, Caption());
    // The line is posted so that it is stored with its new article, then opened again so that the
    // operator can go on typing in it.
    if (lines.State() != db::DataSetState::Browse) {
        lines.Post();
        lines.Edit();
        // Called by hand, because posting and reopening the same line is no move to another
        // record, yet what follows the line must show the new article.
        if (SqlDetail->AfterScroll)
            SqlDetail->AfterScroll(*SqlDetail);
    }
    // 14. packages
    if (F.FCalcRoot) {
        // A package line sets up its content under its own IdenGuid first and passes the quantity
        // second. A plain article with a RootGuid belongs to a package, so the cost of that
        // package is worked out again instead.
        const QString guid = str(line("IdenGuid"));
        if (package) {
            if (E.hooks.HpModuleInit)
                E.hooks.HpModuleInit(guid, QString(), str(goods("HpIdenGuid")));
            if (E.hooks.HpModuleQty)
                E.hooks.HpModuleQty(guid, num(line("S_SLUnit")));
        } else if (const db::Field *root = line("RootGuid"); root && !root->isNull() && E.hooks.HpModuleCost) {
            E.hooks.HpModuleCost(root->asString());
        }
    }
}

// Turns text entered in the article column into one current row of CurrentGoods and hands over to
// QmSelectBoxDetailSetHpbh, which reads that row. The search widens step by step: the goods query,
// the customer's own codes, a choice among several rows, and the selection dialog when there are
// none. Other columns go straight to the select box, and empty text changes nothing.
void TQmBillBase::QmSelectBoxDetailSetText(db::Field &Sender, const QString &Text)
{
    // 1.
    if (!same(Sender.fieldName(), "Hpbh")) {
        QmSelectBoxDetail->FSetText(Sender, Text);
        return;
    }
    if (Text.isEmpty())
        return;
    TQmBillEngine &E = *m_engine;
    TDataSetQm &hp = *E.CurrentGoods;
    db::DataSet &lines = Sender.dataSet();
    // 2.
    QString code = Text;
    // Only trailing blanks are cut. The shortened text is what the queries get and what step 8
    // compares with the barcode.
    while (!code.isEmpty() && code.back().isSpace())
        code.chop(1);
    // Only bills whose detail alias starts with JH have a preferred unit; elsewhere it is empty
    // and step 4 passes over it.
    const QString unit = startsWith(SqlDetail->QmAlias(), "JH") ? Session().App.PiDeBillJhUnit : QString();
    const QString warehouse = str(lines.FindField(QStringLiteral("Ckbh")));
    const QString unitSql = QStringLiteral("Execute ") + QStringLiteral("GetHpdanUnit :P1, :P2, :P3");
    const TQmAnswersAhead ahead;
    if (&lines == SqlDetail)
        QmBillLineAhead(code, warehouse);
    // Step 4 of an earlier entry may have left its sort order on this dataset, so it is cleared
    // before new rows are read.
    hp.setIndexFieldNames(QString());
    int n = hp.SQLGet(unitSql, TVarArray{warehouse, code, QString()});
    // 3. the customer's own codes and barcodes
    n = QmBillLookupCustomerCode(code, warehouse, n);
    // 4. several unit rows: the preferred unit of one article, else a choice
    if (n > 1) {
        // Sorted by code, equal codes in the first and last row prove that all rows are units of
        // one article. A1, A1, A1 can be settled here; A1, A1, B2 needs a choice.
        hp.setIndexFieldNames(QStringLiteral("Hpbh;UnitRate"));
        hp.Last();
        const QString lastCode = str(hp.FindField(QStringLiteral("Hpbh")));
        const int lastType = int(num(hp.FindField(QStringLiteral("BarcodeType"))));
        hp.First();
        bool located = false;
        // Units are tried in order: the preferred one, the basic unit if its barcode was entered,
        // the staple unit, the basic unit. With rows "piece" (basic) and "box" (staple), a code
        // typed without a preferred unit finds "box", while the barcode of "piece" finds "piece".
        // The first hit stays the current row, which step 6 reads.
        if (str(hp.FindField(QStringLiteral("Hpbh"))) == lastCode && lastType == 9) {
            if (!unit.isEmpty())
                located = hp.Locate(QStringLiteral("UnitName"), db::Variant(unit));
            if (!located)
                located = hp.Locate(QStringLiteral("UnitBarcode;UnitBasic"), {db::Variant(code), db::Variant(true)});
            if (!located)
                located = hp.Locate(QStringLiteral("UnitStaple"), db::Variant(true));
            if (!located)
                located = hp.Locate(QStringLiteral("UnitBasic"), db::Variant(true));
        }
        if (!located) {
            // The failed searches and the look at the last row may have moved the cursor, so the
            // choice starts from the top.
            hp.First();
            if (!QmBillChooseGoods())
                throw ui::EAbort();
        }
    }
    // 5. nothing found: the selection dialog of the column
    if (n == 0) {
        // The dialog needs an active window and a control to attach to; without them, as in a load
        // from code, the unknown article is reported instead. The dialog fills the column itself,
        // so a non-empty Sender means nothing is left to do here.
        if (isActiveWindow() && QmSelectBoxDetail->FocusControl()) {
            QmSelectBoxDetail->QmButtonsClick(QmSelectBoxDetail->FocusControl());
            if (!Sender.asString().isEmpty())
                return;
            throw ui::EAbort();
        }
        RaiseMsg(QLatin1Char('@') + code + QStringLiteral("不存在此货品的条码！"));
    }
    // 6.
    const QString typed = code;
    code = str(hp.FindField(QStringLiteral("Hpbh")));
    const QString unitName = str(hp.FindField(QStringLiteral("UnitName")));
    // 7. the same article and unit on another line
    if (QmSelectBoxDetail->IsMultiAsk && same(QmDeltailPickField, "Hpbh") && SclDetail->Active()) {
        const QString current = str(lines.FindField(QStringLiteral("IdenGuid")));
        const bool allLines = SqlDetail->RootGuid == QStringLiteral(" not ");
        const QString bill = str(SqlMaster->FindField(QStringLiteral("IdenGuid")));
        QString other;
        // The search moves the cursor of SclDetail, so the line being edited stays current in its
        // own dataset.
        for (SclDetail->First(); !SclDetail->Eof(); SclDetail->Next()) {
            if (str(SclDetail->FindField(QStringLiteral("Hpbh"))) != code
                || str(SclDetail->FindField(QStringLiteral("HpUnitName"))) != unitName)
                continue;
            // With RootGuid at " not " every line of this bill counts. Otherwise only lines
            // without a RootGuid do, so an article inside a package is no duplicate of the same
            // article on a line of its own.
            const bool inScope = allLines ? str(SclDetail->FindField(QStringLiteral("BillGuid"))) == bill
                                          : (!SclDetail->FindField(QStringLiteral("RootGuid"))
                                             || SclDetail->FindField(QStringLiteral("RootGuid"))->isNull());
            if (inScope) {
                other = str(SclDetail->FindField(QStringLiteral("IdenGuid")));
                break;
            }
        }
        if (!other.isEmpty() && other != current) {
            const QString text = GetLangTextFmt(QStringLiteral("QmBillData07"), {code});
            const bool allowed = BillEvent->QmAllowmultiHpbh;
            // Where repeats are allowed, Yes goes on, No jumps to the other line and Cancel gives
            // up; Cancel is the default, so a stray Enter adds no second line. Where they are not,
            // there is only the error to confirm.
            const int answer = allowed ? MsgBox(QLatin1Char('@') + text, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON3)
                                       : MsgBox(QLatin1Char('@') + text, ui::MB_OK | ui::MB_ICONERROR);
            if (allowed && answer == ui::IDNO) {
                // A line just begun is dropped before the jump, so no empty line stays behind.
                if (lines.State() == db::DataSetState::Insert)
                    lines.Cancel();
                lines.Locate(QStringLiteral("IdenGuid"), db::Variant(other));
                return;
            }
            if (!allowed || answer != ui::IDYES) {
                // The article is not set in either case; in an inactive window the method returns
                // quietly instead of throwing.
                if (isActiveWindow())
                    throw ui::EAbort();
                return;
            }
        }
    }
    // 8.
    const bool scanned = typed.compare(code, Qt::CaseInsensitive) != 0
                         && typed == str(hp.FindField(QStringLiteral("UnitBarcode")));
    // An entry counts as scanned when it equals the unit's barcode and is not the article code:
    // "6901" for article A1 does, "a1" does not. The flag tells step 12 of
    // QmSelectBoxDetailSetHpbh to start with one unit, and it is restored when this scope is left,
    // by an exception too.
    const QScopedValueRollback<bool> fromBarcode(E.FillFromBarcode, scanned);
    // The unit can stay empty, since QmSelectBoxDetailSetHpbh takes it from the row CurrentGoods
    // stands on.
    if (QmSelectBoxDetail->OnSetHpbh)
        QmSelectBoxDetail->OnSetHpbh(Sender, code, QString());
    else
        QmSelectBoxDetailSetHpbh(Sender, code, QString());
}

int TQmBillBase::QmBillLookupCustomerCode(const QString &code, const QString &warehouse, int n)
{
    // The customer's codes are a fallback: the goods query found nothing, one of the two settings
    // is on, the alias starts with XS and the header's partner is picked from a Khdan source.
    // Otherwise the caller's count goes back unchanged.
    if (n != 0 || !(Session().App.PIBillXSHpbhKh || Session().App.PIBillXSBarcodeKh)
        || !startsWith(SqlMaster->QmAlias(), "XS") || !same(QmSelectBoxMaster->KeyField, "ItemBh")
        || !startsWith(QmSelectBoxMaster->QmAlias, "Khdan"))
        return n;
    TQmBillEngine &E = *m_engine;
    TDataSetQm &hp = *E.CurrentGoods;
    TDataSetQm &kh = *E.SharedData1;
    const db::Variant customer = ValueOrZero(MasterCols().ItemBh);
    int found = 0;
    if (Session().App.PIBillXSHpbhKh)
        found = kh.SQLGet(QStringLiteral("SELECT Hpbh,HpUnitName FROM Price_Kh Where ItemBh=:P1 and HpbhKh=:P2"),
                          TVarArray{customer, code});
    // Barcodes are tried only when the customer's article code gave no row, so a code match wins
    // over a barcode match.
    if (Session().App.PIBillXSBarcodeKh && found == 0)
        found = kh.SQLGet(QStringLiteral("SELECT Hpbh,HpUnitName FROM Price_Kh Where ItemBh=:P1 and BarcodeKh=:P2"),
                          TVarArray{customer, code});
    // The partner's own codes of the goods found.
    fields::Text khGoods{"Hpbh"}, khUnit{"HpUnitName"};
    if (found > 0)
        fields::bindAll(kh, std::tie(khGoods, khUnit));
    // A single hit goes through the usual goods query again with its own code and unit, so
    // CurrentGoods has the same columns as after a direct find.
    if (found == 1) {
        kh.First();
        return hp.SQLGet(QStringLiteral("Execute ") + QStringLiteral("GetHpdanUnit :P1, :P2, :P3"),
                         TVarArray{warehouse, ValueOrZero(khGoods), ValueOrZero(khUnit)});
    }
    // Several hits load the units of all goods found, leaving the customer's unit aside; the count
    // returned then sends the caller into its choice among several rows.
    if (found > 1) {
        // Codes from the data: each quoted, so a code with "'" stays one value.
        QStringList codes;
        for (kh.First(); !kh.Eof(); kh.Next())
            codes << SQLQuote(ValueOrZero(khGoods).toString());
        return hp.SQLGet(QStringLiteral("SELECT HpdanEx.*, HpdanEx.UnitBarcode as Barcode") + QStringLiteral("\r\n")
                         + QStringLiteral("FROM HpdanEx Where  HpdanEx.HpWorkType<2 and HpCalcTypeBase<91 and HpdanEx.Hpbh in ")
                         + QLatin1Char('(') + codes.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    return n;
}

bool TQmBillBase::QmBillChooseGoods()
{
    // Only units that may be used on this kind of bill are offered.
    QString filter = QStringLiteral("StopUse<>9 and UnitStop=0");
    // The added conditions match the stop codes QmSelectBoxDetailSetHpbh tests, so what it would
    // object to is not offered. An XS bill ends with "StopUse<>9 and UnitStop=0 and StopUse<>6".
    const QString alias = SqlMaster->QmAlias();
    if (startsWith(alias, "XS") || startsWith(alias, "POSPS"))
        filter += QStringLiteral(" and StopUse<>6");
    else if (startsWith(alias, "JH"))
        filter += QStringLiteral(" and StopUse<>5");
    // The picker is opened only when CurrentGoods is the shared goods dataset; the false answer
    // makes the caller abort the entry.
    if (m_engine->CurrentGoods != GlobalSQLHP || !GlobalSQLHP)
        return false;
    return PosSelectHpdanEx(filter);
}

QString TQmBillBase::QmSelectBoxMasterGetWhereEx(QObject *)
{
    // Example: source "GysdanEx" gives "GysdanEx.StopUse=0 and GysdanEx.ItemType<>4", followed by
    // the user's row rights for that source.
    const QString source = QmSelectBoxMaster->SourceDb;
    QString where;
    if (same(source, "GysdanEx") || same(source, "KhdanEx"))
        where = AddWithSep(where, source + u'.' + QStringLiteral("StopUse") + QStringLiteral("=0"), QStringLiteral(" and "));
    if (startsWith(QmSelectBoxMaster->QmAlias, "Khdan")) {
        where = AddWithSep(where, GetKhRowPowerWhere(source), QStringLiteral(" and "));
    } else if (startsWith(source, "Gysdan")) {
        where = AddWithSep(where, source + u'.' + QStringLiteral("ItemType") + QStringLiteral("<>4"), QStringLiteral(" and "));
        where = AddWithSep(where, GetGysRowPowerWhere(source), QStringLiteral(" and "));
    }
    return where;
}

// Carries a partner or article picked on the header into the header's linked columns, then settles
// the price type, and last passes a changed partner on to the lines.
void TQmBillBase::QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &)
{
    if (!Sender)
        return;
    TDataSetQm *row = QmSelectBoxMaster->SQLDataSet;
    if (row && row->Active() && !row->IsEmpty()) {
        if (same(QmSelectBoxMaster->KeyField, "Hpbh"))
            FieldLinkValue(*SqlMaster, QStringLiteral("Hpbh"), QString(), row, QString());
        else if (startsWith(QmSelectBoxMaster->QmAlias, "Gysdan"))
            bill::copyLinkedFields(*SqlMaster, QStringLiteral("Gysdan.*;GysdanEx.*"), *row);
        else if (startsWith(QmSelectBoxMaster->QmAlias, "Khdan") || startsWith(QmSelectBoxMaster->QmAlias, "KHVIP"))
            bill::copyLinkedFields(*SqlMaster, QStringLiteral("KhdanEx.*;KhVIPEx.*;Khdan.*;KhVIPCardType.*"), *row);
    }
    // The price type falls back to the first when no partner gives one.
    const TBillPriceType &P = m_engine->PriceType;
    // An emptied Sender resets the price type even if the field still holds a value; a filled one
    // leaves an existing type alone.
    if (P.Exists && !P.DataField.isEmpty() && !P.KeyItems.isEmpty())
        if (db::Field *f = SqlMaster->FindField(P.DataField); f && (Sender->asString().isEmpty() || f->isNull()))
            f->setAsString(P.KeyItems.first());
    if (same(Sender->fieldName(), "ItemBh") && SqlDetail->Active() && SqlDetail->FindField(QStringLiteral("ItemBh"))) {
        const db::Variant partner = ValueOrZero(MasterCols().ItemBh);
        // The lines of this bill alone: a new bill takes its default partner
        // while the lines of the bill before are still read, and a line of
        // theirs changed here would keep them from being read again.
        const db::Field *billOfLine = SqlDetail->FindField(QStringLiteral("BillGuid"));
        const QString bill = str(SqlMaster->FindField(QStringLiteral("IdenGuid")));
        db::ControlsDisabler off(*SqlDetail);
        // The walk ends behind the last line, so the operator's place is kept and restored
        // afterwards if it still exists.
        const db::Bookmark here = SqlDetail->GetBookmark();
        for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
            if (billOfLine && billOfLine->asString() != bill)
                continue;
            SqlDetail->Edit();
            DetailCols().ItemBh.setValue(partner);
            SqlDetail->Post();
        }
        if (SqlDetail->BookmarkValid(here))
            SqlDetail->GotoBookmark(here);
    }
}

QString TQmBillBase::QmQueryExpGetWhereEx(QObject *)
{
    QString where;
    TDataSetQm *rows = SqlMaster->QmAlias().isEmpty() ? nullptr : SqlMaster->StruField();
    // Finds the table a column belongs to, for a qualified name in the query. An empty answer
    // means this bill has no such column, and the condition built on it is left out.
    auto tableOf = [rows](const char *column) -> QString {
        if (!rows || !rows->Active() || !rows->Locate(QStringLiteral("Col_Name"), db::Variant(QLatin1String(column)),
                                                       db::LocateOptions{true}))
            return {};
        return ValueOrZero(TColumnSetting(*rows).Col_TableName).toString();
    };
    // 1. only bills of this kind
    if (const QString table = tableOf("BillNaID"); !table.isEmpty())
        where = table + u'.' + QStringLiteral("BillNaID") + u'=' + QString::number(BillNaID);
    // 2. the user's restriction to audited or unaudited bills
    if (const QString table = tableOf("IsAuditing"); !table.isEmpty() && AppRunning()) {
        // 1 shows only unaudited bills and 2 only audited ones; another value adds no condition.
        if (Session().App.RgViewBillAuditing == 1)
            where = AddWithSep(where, table + u'.' + QStringLiteral("IsAuditing") + QStringLiteral("=0"), QStringLiteral(" and "));
        else if (Session().App.RgViewBillAuditing == 2)
            where = AddWithSep(where, table + u'.' + QStringLiteral("IsAuditing") + QStringLiteral("=1"), QStringLiteral(" and "));
    }
    // 3. a user kept from other users' bills browses his own
    if (Session().App.RgViewOtherBill || FPower->acBillViewOther)
        SqlMaster->UpdateStruFilter(QStringLiteral("zdrbh"), Session().Locale.LoginUserID, QString(), QString(), false, 0);
    return where;
}
