/*
 * Finds the price of a bill line and can refill a whole bill with prices. Setup pairs the price
 * codes with their texts. GetPrice reads the code from a header field or from the selector's own
 * value, then works down from the partner's row to the article's price and to a price level,
 * falling through while the price is still 0. SetPrice walks the lines and runs the GetPrice hook
 * on each it does not skip. CurrentGoods is shared state and must hold the line's goods before a
 * price is looked up.
 */
#include "documents/QmBillEngine.h"

#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsText.h"
#include "platform/db/FieldHandle.h"
#include "platform/ui/MessageBox.h"

#include <QScopeGuard>

using bill::num;
using bill::put;
using bill::str;

// An unknown level gives an empty name, which levelPrice turns into a price of 0.
QString bill::PriceLevelColumn(int level)
{
    switch (level) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: return QStringLiteral("D_SJ%1").arg(level);
    case 11: return QStringLiteral("D_SJMember");
    case 12: return QStringLiteral("D_CXDJ");
    case 13: return QStringLiteral("D_SJDN");
    case 14: return QStringLiteral("D_SJUP");
    case 20: return QStringLiteral("Cost_Price");
    case 21: return QStringLiteral("D_JH");
    default: return {};
    }
}

namespace {

// The order of the keys is part of the data: Setup matches them by position with the texts from
// the language table, so a key moved or inserted here needs the same change there.
const char *const kPurchaseKeys = "101;102;103;105;108;100;21;20;0;1;2;3;4";
const char *const kSalesKeys = "201;202;203;205;208;211;209;200;0;1;2;3;4;5;11;12;13;14;20";

bool in(int c, std::initializer_list<int> codes)
{
    for (int x : codes)
        if (c == x)
            return true;
    return false;
}

}  // namespace

void TBillPriceType::Setup(const QString &masterAlias, bool viewCostPrice)
{
    const bool purchase = masterAlias.startsWith(QLatin1String("JH"), Qt::CaseInsensitive);
    const QString texts = purchase ? GetLangText(QStringLiteral("QmBillData_PriceTraceJH")) + u';'
                                         + GetLangText(QStringLiteral("QmBillData_PriceTypeJH"))
                                   : GetLangText(QStringLiteral("QmBillData_PriceTraceXS")) + u';'
                                         + GetLangText(QStringLiteral("QmBillData_PriceTypeXS"));
    Items = texts.split(u';');
    KeyItems = QString::fromLatin1(purchase ? kPurchaseKeys : kSalesKeys).split(u';');
    // Both lists must end up equally long, because TextOfKey uses one index for both. Missing
    // texts are filled with the key itself, and surplus ones are cut off below.
    while (Items.size() < KeyItems.size())
        Items.append(KeyItems.at(Items.size()));
    Items = Items.mid(0, KeyItems.size());
    if (!viewCostPrice && masterAlias.compare(QLatin1String("ZC"), Qt::CaseInsensitive) != 0)
        for (const char *hidden : {"20", "21"})
            if (const qsizetype i = KeyItems.indexOf(QLatin1String(hidden)); i >= 0) {
                // Key and text go out at the same index, or every later text would slide to the
                // wrong key.
                KeyItems.removeAt(i);
                Items.removeAt(i);
            }
    Exists = true;
}

QString TBillPriceType::TextOfKey(const QString &key) const
{
    const qsizetype i = KeyItems.indexOf(key);
    return i >= 0 ? Items.value(i) : QString();
}

double TQmBillEngine::levelPrice(int level) const
{
    const BillLineFields &L = m_line;
    // The cost is taken from the line and scaled to its unit: a Cost_Price of 2.5 at rate 12 gives
    // 30. A rate of 0 counts as 1. Without the line field, level 20 is looked up as a column like
    // the others.
    if (level == 20 && L.Cost_Price) {
        const double rate = L.UnitRate ? num(L.UnitRate) : num(L.Rate);
        return num(L.Cost_Price) * (rate == 0 ? 1 : rate);
    }
    const QString column = bill::PriceLevelColumn(level);
    if (column.isEmpty() || !CurrentGoods || !CurrentGoods->Active() || !CurrentGoods->FindField(column))
        return 0;
    return CurrentGoods->Lookup(QStringLiteral("Hpbh;UnitName"), {str(L.Hpbh), str(L.HpUnitName)}, column).toDouble();
}

// The price of the current line from the bill's price code: the partner's
// agreed price, the article's price or a price level, in that order.
void TQmBillEngine::GetPrice()
{
    const BillLineFields &L = m_line;
    if (!PriceType.Exists)
        return;
    // The partner stays empty unless the header picks by ItemBh, and then the whole partner step
    // is skipped.
    fields::Text partnerCode{"ItemBh"};
    partnerCode.bind(Master);
    const QString partner = MasterPickField.compare(QLatin1String("ItemBh"), Qt::CaseInsensitive) == 0
                                ? TrimAll(partnerCode.value().toString())
                                : QString();
    const db::Field *bound = PriceType.DataField.isEmpty() ? nullptr : Master.FindField(PriceType.DataField);
    int C = 0;
    // C is the price code that names a source, 0 meaning none. A bound header field supplies it
    // only when it is PriceTrace; an unbound selector can supply only 108. Everything else goes on
    // to the price level.
    if (!PriceType.DataField.isEmpty()) {
        if (PriceType.DataField.compare(QLatin1String("PriceTrace"), Qt::CaseInsensitive) == 0 && bound)
            C = bound->asInteger();
    } else {
        C = PriceType.Value.toInt();
        if (C != 108)
            C = 0;
    }
    const bool taxIncl = Features.FCalcTax && TaxType() == 3;
    double P = 0, PC = 0, ADJ = 0, PX = 0;

    // partner price
    if (!partner.isEmpty() && (in(C, {101, 102, 103, 104, 105, 201, 202, 203, 204, 205, 209}) || L.D_Price || L.D_OrderPrice)) {
        QString priceField = C == 105 || C == 205 ? QStringLiteral("D_OrderPrice") : QStringLiteral("D_Price");
        if (taxIncl)
            priceField += QStringLiteral("Tax");
        // Set after the Tax suffix was added, so code 209 reads D_SJ whether or not the bill is
        // tax inclusive.
        if (C == 209)
            priceField = QStringLiteral("D_SJ");
        const QString table = C >= 101 && C <= 105 ? QStringLiteral("Price_Gys") : QStringLiteral("Price_Kh");
        TDataSetQm *row = SharedData2;
        if (row && OpenSQL(QStringLiteral("SELECT ") + table + QStringLiteral(".*") + QStringLiteral(" FROM ") + table
                               + QStringLiteral(" WHERE ") + QStringLiteral("ItemBh=:P1 and Hpbh=:P2 and HpUnitName=:P3"),
                           TVarArray{partner, str(L.Hpbh), str(L.HpUnitName)}, row)
                       > 0) {
            // Runs for any row found, also when C takes no price from it: a line with D_Price or
            // D_OrderPrice gets here with C at 0 just to have these fields filled.
            bill::copyLinkedFields(Detail, table + QStringLiteral(".*"), *row);
            auto rowValue = [&](const QString &f) { return row->FindField(f) ? row->GetFieldValue(f).toDouble() : 0.0; };
            const bool kh = table == QStringLiteral("Price_Kh");
            // Codes 102 and 202 are missing here on purpose: they take only the discount from the
            // row and leave P at 0 for the level step, while 103 and 203 take both.
            if (in(C, {101, 103, 105, 201, 203, 205, 209})) {
                P = rowValue(priceField);
                if (kh)
                    PC = rowValue(QStringLiteral("D_PriceCurr"));
            }
            if (in(C, {102, 103, 202, 203}) && L.ZK)
                L.ZK->setValue(db::Variant(rowValue(QStringLiteral("ZK"))));
            if (C == 209)
                ADJ = rowValue(QStringLiteral("D_SJADJ"));
            if (kh)
                PX = rowValue(QStringLiteral("D_PriceEx"));
        }
    }

    // article price
    if (P == 0 && in(C, {108, 211, 208}) && CurrentGoods && CurrentGoods->Active()) {
        const QString field = C == 208 ? QStringLiteral("D_XSPrice") : QStringLiteral("D_JHPrice");
        if (CurrentGoods->FindField(field))
            P = CurrentGoods->Lookup(QStringLiteral("Hpbh;UnitName"), {str(L.Hpbh), str(L.HpUnitName)}, field).toDouble();
        // Code 211 starts from D_JHPrice and raises it by the option's percentage.
        if (C == 211)
            P = P * (1 + Options.PiKhdan_JHPriceRate / 100);
    }

    // price level
    if (P == 0 || L.D_DJCurr) {
        const int comboValue = bound ? bound->asInteger() : PriceType.Value.toInt();
        int level = comboValue;
        // Values from 100 up are codes, not levels, so the level comes from the header's own level
        // field. If that field is missing, -1 leads to a price of 0.
        if (bound && comboValue >= 100) {
            const QString levelField = MasterSourceDb.startsWith(QLatin1String("Kh"), Qt::CaseInsensitive)
                                           ? QStringLiteral("PriceTypeXS")
                                           : QStringLiteral("PriceTypeJH");
            const db::Field *f = Master.FindField(levelField);
            level = f ? f->asInteger() : -1;
        }
        const double G = levelPrice(level);
        // PC is the level price kept with the partner's price, G today's. If they differ, the user
        // decides: with P 9, PC 10 and G 12, Yes keeps 9 and any other answer takes 12. No is the
        // default button.
        if (P != 0 && in(C, {201, 203, 205}) && PC != G) {
            QString caption = PriceType.TextOfKey(QString::number(level));
            if (caption.isEmpty())
                caption = bill::PriceLevelColumn(level);
            const int answer = MsgBoxFmt(QStringLiteral("%s, %s,#13当前%s:%s#13上次%s:%s#13%s:%s, 是否继续？"),
                                         {str(L.Hpbh), str(L.Hpmc), caption, FloatToStr(G), caption, FloatToStr(PC),
                                          PriceType.TextOfKey(QString::number(C)), FloatToStr(P)},
                                         ui::MB_YESNO | ui::MB_DEFBUTTON2 | ui::MB_ICONQUESTION);
            if (answer != ui::IDYES)
                P = G;
        } else if (P == 0) {
            P = G;
        }
        if (L.D_DJCurr)
            put(L.D_DJCurr, G);
    }

    // ADJ is filled for code 209 alone and added after the level step, so it also applies to a
    // level price that stood in for an empty D_SJ: 0, then level price 10, then ADJ -1 gives 9.
    if (P != 0 && ADJ != 0)
        P += ADJ;
    // The price field's handler runs the line calculation.
    put(taxIncl ? L.D_DJTax : L.D_DJ, P);
    // A D_PriceEx of 0 leaves the line's own D_DJEx alone.
    if (PX != 0 && L.D_DJEx)
        put(L.D_DJEx, PX);
}

// Prices all lines anew. Nothing happens without a price selector or a GetPrice hook, or when the
// question is not answered with Yes.
void TQmBillEngine::SetPrice(bool Ask)
{
    if (!PriceType.Exists || !hooks.GetPrice)
        return;
    const db::Field *bound = PriceType.DataField.isEmpty() ? nullptr : Master.FindField(PriceType.DataField);
    QString text = PriceType.TextOfKey(bound ? bound->asString() : PriceType.Value);
    if (text.isEmpty())
        text = PriceType.Items.value(0);
    if (Ask && MsgBoxFmt(QStringLiteral("QmBillData32"), {text}, ui::MB_YESNO | ui::MB_DEFBUTTON2 | ui::MB_ICONQUESTION)
                   != ui::IDYES)
        return;
    const BillLineFields &L = m_line;
    Detail.DisableControls();
    {
        const auto restore = qScopeGuard([this] {
            // The guard also runs while an error from the walk is unwinding. An exception leaving
            // it would end the program, and EnableControls has to be reached in every case.
            try {
                Detail.First();
            } catch (...) {
                // the walk's own error is the one to report
            }
            Detail.EnableControls();
        });
        for (Detail.First(); !Detail.Eof(); Detail.Next()) {
            // Members of a package keep the price they have.
            if (Features.FCalcRoot && bill::isPackageMember(L))
                continue;
            Detail.Edit();
            // GetPrice looks the article and level prices up in CurrentGoods, so the goods of this
            // line must be loaded before the hook runs.
            if (CurrentGoods)
                OpenSQL(QStringLiteral("Select * From HpdanEx Where Hpbh =:P1 and UnitName=:P2"),
                        TVarArray{str(L.Hpbh), str(L.HpUnitName)}, CurrentGoods);
            hooks.GetPrice();
        }
        // Posts a row still in edit, so that the total below counts it.
        Detail.CheckBrowseMode();
    }
    // The lines were posted with their controls off, so no total followed them.
    hooks.MasterSum ? hooks.MasterSum() : MasterSum();
}
