#include "queries/QyStockSql.h"

#include "core/QmPubUtilsText.h"

#include <vector>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// Which conditions narrow a kind's rows.
enum class Scope {
    Stock,      // O and G': the current stock
    StockAll,   // G': the current stock of every warehouse
    Period,     // P
    PeriodTo,   // PT: the period at the receiving warehouse
    OpenOrder,  // "A.NDate<E" and P
};

// A kind of movement: its header A, lines B, colour/size rows R, the
// direction it moves the stock (0 shown only), its rows and its fields. A
// bill moves stock only while it is posted, so the signed kinds read only
// posted bills, and only the lines that posting moves.
struct TStockGroup
{
    const char *alias, *a, *b, *r;
    int sign;
    Scope scope;
    const char *where;
    const char *fields;
    bool headerOnly = false;  // the movement stands on the header (B. and R. read A.)
};

const char *const F1 = "S_SL;J_JE";
const char *const F2 = "S_SL;J_JEZK;J_JEHS";
const char *const F3 = "S_SL;J_JECost;J_JEZK;J_JEHS;J_JEML";
const char *const F4 = "S_SL;J_JECost";
// A bill moved stock when the server's posting journal says it posted (the
// server's one rule of what counts): a bill posted under an earlier audit
// rule keeps what it moved then, and the bill's own state columns say
// nothing a window would have to read back.
const char *const kPosted = "A.IdenGuid IN (SELECT BillGuid FROM lark_posted)";
// An order counts from its save on (not as a draft) until it is voided.
const char *const kInForce = "A.UserVoid='' and A.ISOK=1";

// The kinds of the bill families built so far; a later family adds its row.
const std::vector<TStockGroup> &groups()
{
    static const std::vector<TStockGroup> g = {
        {"Inven", "", "Inventory", "InventoryRag", 0, Scope::Stock, "", "S_KCSL;J_KCJE"},
        {"InvenView", "", "Inventory", "InventoryRag", 0, Scope::StockAll, "", "S_KCSL"},
        // What the orders in force ask for: a draft is no order yet.
        {"JHOrder", "JHOrder", "JHOrderMx", "JHOrderRag", 0, Scope::OpenOrder, kInForce, F2},
        {"JH", "JH", "JHMX", "JHRag", 1, Scope::Period, kPosted, F2},
        {"JHTH", "JHTH", "JHTHMX", "JHTHRag", -1, Scope::Period, kPosted, F2},
        {"XSOrder", "XSOrder", "XSOrderMx", "XSOrderRag", 0, Scope::OpenOrder, kInForce, F2},
        // A line that settles an earlier consignment moved its goods then.
        {"XS", "XS", "XSMX", "XSRag", -1, Scope::Period,
         "A.IdenGuid IN (SELECT BillGuid FROM lark_posted) and IsNull(B.LinkXSBillGuid,'')=''", F3},
        {"XSTH", "XSTH", "XSTHMX", "XSTHRag", 1, Scope::Period, kPosted, F3},
        {"Discard", "DisCard", "DisCardMx", "DisCardRag", -1, Scope::Period, kPosted, F4},
        {"IvBorrowIn", "IvBorrowIn", "IvBorrowInMx", "IvBorrowInRag", 1, Scope::Period, kPosted, F4},
        {"ZCDec", "ZC", "ZCMX", "ZCRag", -1, Scope::Period, kPosted, F4},
        // A transfer's line comes in once it has arrived, as the journal says.
        {"ZCAdd", "ZC", "ZCMX", "ZCRag", 1, Scope::PeriodTo,
         "A.IdenGuid IN (SELECT BillGuid FROM lark_posted) and exists (select 1 from lark_posting p where p.BillGuid=A.IdenGuid "
         "and p.Kind='I' and p.Qty>0 and p.Hpbh=B.Hpbh and (p.LineGuid=B.IdenGuid or p.LineGuid=''))",
         F4},
        // A count moves its gains and losses once the count is ended.
        {"PD", "PDBill", "PDBillMx", "PDBillRag", 1, Scope::Period, kPosted, "S_SLLoss;J_JELoss"},
        {"PDAdjustPrice", "PdAdjustPrice", "PdAdjustPriceMx", "", 1, Scope::Period, kPosted, "J_JELost"},
        {"ZZAdd", "ZZ", "", "", 1, Scope::PeriodTo, kPosted, F1, true},
        {"ZZDec", "ZZ", "ZZMX", "ZZRag", -1, Scope::Period, kPosted, F4},
        {"CFAdd", "CF", "CFMX", "CFRag", 1, Scope::Period, kPosted, F1},
        {"CFDec", "CF", "", "", -1, Scope::PeriodTo, kPosted, F4, true},
        {"POS", "PS", "PSMX", "", -1, Scope::Period, kPosted, F3},
        {"DrawHp", "DrawHp", "DrawHpMx", "DrawHpRag", -1, Scope::Period, kPosted, F4},
        {"DrawreHp", "DrawReHp", "DrawReHpMx", "DrawReHpRag", 1, Scope::Period, kPosted, F4},
        {"PDMachStock", "PDMachStock", "PDMachStockMx", "PDMachStockRag", 1, Scope::Period, kPosted, F1},
        // An outsourcing order moves nothing itself: its requisitions and
        // receipts do.
        {"CsMachining", "CsMachining", "CsMachiningMx", "CsMachiningRag", 0, Scope::Period, kInForce, F1},
        {"CsMachStock", "CsMachStock", "CsMachStockMx", "CsMachStockRag", 1, Scope::Period, kPosted, F1},
    };
    return g;
}

QString joinAnd(const QString &a, const QString &b)
{
    return AddWithSep(a, b, QStringLiteral(" and "));
}

bool isSale(const QString &alias)
{
    return alias == QLatin1String("XS") || alias == QLatin1String("XSTH") || alias == QLatin1String("POS");
}

QString replacedFirst(QString text, const QString &from, const QString &to)
{
    if (const qsizetype at = text.indexOf(from, 0, Qt::CaseInsensitive); at >= 0)
        text.replace(at, from.size(), to);
    return text;
}

// The colour/size value of a field: lines without colour/size rows keep
// their line value.
QString ragValue(const QString &field)
{
    static const std::pair<const char *, const char *> values[] = {
        {"S_SL", "R.S_SL"}, {"S_KCSL", "R.S_KCSL"}, {"S_SLLoss", "R.S_SLLoss"}, {"J_KCJE", "R.S_KCSL*B.Cost_Price"},
        {"J_JE", "R.S_SL*B.D_DJ"}, {"J_JEZK", "R.S_SL*B.D_DJZK"}, {"J_JEHS", "R.S_SL*B.D_DJTax"},
        {"J_JELoss", "R.S_SLLoss*B.D_Cost_Price"}, {"J_JECost", "R.S_SL*B.D_Cost_Price"},
        {"J_JEML", "R.S_SL*B.D_DJZK-R.S_SL*B.D_Cost_Price"},
    };
    for (const auto &[f, v] : values)
        if (field.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return QLatin1String(v);
    return {};
}

// What one run accumulates while the blocks are built.
struct TBalances
{
    QStringList qIn, qAfter, aIn, aAfter;
    QString columns;
    QStringList kc;
};

void addTerm(QStringList &in, QStringList &after, const QString &termIn, const QString &termAfter)
{
    in << termIn;
    if (!termAfter.isEmpty())
        after << termAfter;
}

// The signed terms as a sum, five to a line, each line in parentheses: the
// server's parser nests every "+" of a chain, so one chain of every kind's
// terms would outgrow its stack as kinds are added.
QString sumOf(const QStringList &terms)
{
    if (terms.isEmpty())
        return QStringLiteral("+0");
    QStringList lines;
    for (qsizetype i = 0; i < terms.size(); i += 5)
        lines << QStringLiteral("+(") + terms.mid(i, 5).join(QString()) + u')';
    return lines.join(kCRLF);
}

// The value a line moved in the warehouse a kind reads, as the posting journal
// records it (signed, in the base unit's value): goods going out leave at the
// average cost of the moment they posted, which no column of the line holds,
// and goods coming in onto a shortage make it up at their own value. A kind
// that stands on its header moves its product, a step of the bill's own.
QString bookValue(const TStockGroup &g)
{
    const bool to = g.scope == Scope::PeriodTo;
    const QString line = g.headerOnly ? QStringLiteral("p.LineGuid=''") : QStringLiteral("p.LineGuid=B.IdenGuid");
    const QString store = to ? QStringLiteral("CASE WHEN IsNull(B.CkbhTo,'')<>'' THEN B.CkbhTo ELSE A.CkbhTo END")
                             : QStringLiteral("CASE WHEN IsNull(B.Ckbh,'')<>'' THEN B.Ckbh ELSE A.Ckbh END");
    return QStringLiteral("(SELECT IsNull(SUM(p.Amount),0) FROM lark_posting p WHERE p.BillGuid=A.IdenGuid and p.Kind='I' and %1 "
                          "and p.Hpbh=B.Hpbh and p.Ckbh=%2)")
        .arg(line, store);
}

QString block(const TStockGroup &g, const QString &where, const TQyStockConditions &c, TBalances &bal)
{
    const QString alias = QLatin1String(g.alias);
    const QString a = QLatin1String(g.a), b = QLatin1String(g.b);
    const QString r = QLatin1String(g.r);
    const bool rag = c.rag && !r.isEmpty();
    const QString E = c.endQuoted;
    const bool balances = g.sign != 0 && where.contains(QLatin1String("A.NDate"), Qt::CaseInsensitive);
    const QString signText = g.sign > 0 ? QStringLiteral("+") : QStringLiteral("-");
    auto T = [&](const QString &column) { return signText + QStringLiteral("IsNull(") + alias + u'.' + column + QStringLiteral(",0)"); };

    // 1.
    QString text = QStringLiteral("SELECT B.Hpbh");
    if (rag)
        text += QStringLiteral(",R.ColorBh, R.SizeBh");
    const QStringList fields = QString::fromLatin1(g.fields).split(u';', Qt::SkipEmptyParts);
    QString amountField;
    for (const char *f : {"J_JECost", "J_JEZK", "J_JELoss", "J_JE"})
        if (amountField.isEmpty() && fields.contains(QLatin1String(f)))
            amountField = QLatin1String(f);
    // 2.
    // What the kind moved in value, as the books have it: the value it shows
    // where its amount is what the goods moved at (not a price paid), and
    // the balances of every kind.
    const bool booked = balances;
    QString book;
    if (booked) {
        book = bookValue(g);
        if (rag)
            book = QStringLiteral("(CASE WHEN R.Hpbh is null or IsNull(B.S_SL,0)=0 Then %1 ELSE %1*%2/B.S_SL END)")
                       .arg(book, r == a ? QStringLiteral("A.S_SL") : QStringLiteral("R.S_SL"));
        const QString signedBook = (g.sign > 0 ? QString() : QStringLiteral("-")) + book;
        text += u',' + kCRLF + QStringLiteral("J_Book_") + alias + QStringLiteral("=SUM(CASE When A.NDate<") + E + QStringLiteral(" then ")
                + book + QStringLiteral(" else 0 end)");
        text += u',' + kCRLF + QStringLiteral("J_Book_") + alias + QStringLiteral("SUM2=SUM(CASE When A.NDate>=") + E
                + QStringLiteral(" then ") + book + QStringLiteral(" else 0 end)");
        addTerm(bal.aIn, bal.aAfter, QStringLiteral("+IsNull(%1.J_Book_%1,0)").arg(alias), QStringLiteral("+IsNull(%1.J_Book_%1SUM2,0)").arg(alias));
        book = signedBook;
    }
    for (const QString &f : fields) {
        const QString FA = QString(f).remove(u'-') + u'_' + alias;
        QString V = QStringLiteral("B.") + f;
        if (booked && f == amountField && f != QLatin1String("J_JEZK")) {
            V = book;
        } else if (booked && alias == QLatin1String("XSTH") && f == QLatin1String("J_JEML")) {
            // A returned line holds no cost of its own (0) until its posting
            // takes the goods back at the books' cost: its margin is over that.
            QString sold = QStringLiteral("B.J_JEZK");
            if (rag) {
                QString x = ragValue(QStringLiteral("J_JEZK"));
                if (r == a)
                    x.replace(QStringLiteral("R."), QStringLiteral("A."));
                sold = QStringLiteral("(CASE WHEN R.Hpbh is null Then B.J_JEZK ELSE %1 END)").arg(x);
            }
            V = QStringLiteral("(CASE WHEN B.Gifts<>0 THEN 0 ELSE %1 END-%2)").arg(sold, book);
        } else if (rag) {
            if (const QString x = ragValue(f); !x.isEmpty()) {
                QString X = x;
                if (r == a)
                    X.replace(QStringLiteral("R."), QStringLiteral("A."));
                V = QStringLiteral("(CASE WHEN R.Hpbh is null Then %1 ELSE %2 END)").arg(V, X);
            }
        }
        QString S = V;
        if (balances) {
            const bool sale = isSale(alias);
            if (sale && (f == QLatin1String("S_SL") || f == QLatin1String("J_JECost")))
                S = QStringLiteral("CASE When A.NDate<") + E + QStringLiteral(" and B.RootGuid is null then ") + V + QStringLiteral(" else 0 end");
            else if (sale && f == QLatin1String("J_JEHS"))
                S = QStringLiteral("CASE When A.NDate<") + E + QStringLiteral(" then CASE When ") + V + QStringLiteral("<>0 then ") + V
                    + QStringLiteral(" ELSE B.J_JEZK END else 0 end");
            else
                S = QStringLiteral("CASE When A.NDate<") + E + QStringLiteral(" then ") + V + QStringLiteral(" else 0 end");
        }
        text += u',' + kCRLF + FA + u'=' + (f.startsWith(QLatin1String("D_")) ? QStringLiteral("Avg") : QStringLiteral("SUM")) + u'(' + S + u')';
        if (balances) {
            const QString module = QStringLiteral("CASE When A.NDate<") + E + QStringLiteral(" and  B.RootGuid is not null then ") + V
                                   + QStringLiteral(" else 0 end");
            const QString after = QStringLiteral("CASE When A.NDate>=") + E + QStringLiteral(" then ") + V + QStringLiteral(" else 0 end");
            bool afterAdded = false;
            if (f == fields.first()) {
                if (f.startsWith(QLatin1String("S_"))) {
                    addTerm(bal.qIn, bal.qAfter, T(FA), T(FA + QStringLiteral("SUM2")));
                    if (isSale(alias)) {
                        text += u',' + kCRLF + FA + QStringLiteral("Module=SUM(") + module + u')';
                        addTerm(bal.qIn, bal.qAfter, T(FA + QStringLiteral("Module")), QString());
                    }
                }
                text += u',' + kCRLF + FA + QStringLiteral("SUM2=SUM(") + after + u')';
                afterAdded = true;
            }
            if (f == amountField) {
                if (!afterAdded)
                    text += u',' + kCRLF + FA + QStringLiteral("SUM2=SUM(") + after + u')';
                if (amountField == QLatin1String("J_JECost") && isSale(alias))
                    text += u',' + kCRLF + FA + QStringLiteral("Module=SUM(") + QStringLiteral("CASE When A.NDate<") + E
                            + QStringLiteral(" and B.RootGuid is not null then ") + V + QStringLiteral(" else 0 end") + u')';
            }
        }
        bal.kc << QStringLiteral("IsNull(%1,0)<>0").arg(FA);
        bal.columns += alias + u'.' + FA + QStringLiteral(", ");
        if (isSale(alias) && (f == QLatin1String("S_SL") || f == QLatin1String("J_JECost")) && balances)
            bal.columns += alias + u'.' + FA + QStringLiteral("Module,");
    }
    // 3.
    text += kCRLF + QStringLiteral("FROM ") + (a.isEmpty() ? b + QStringLiteral(" B ") : a + QStringLiteral(" A "));
    if (!a.isEmpty() && !b.isEmpty())
        text += QStringLiteral(" INNER JOIN ") + b + QStringLiteral(" B ON A.IdenGuid = B.BillGuid ");
    if (where.contains(QLatin1String("Hpdan."), Qt::CaseInsensitive))
        text += kCRLF + QStringLiteral("INNER JOIN Hpdan ON B.Hpbh=Hpdan.Hpbh");
    if (rag && r != a)
        text += kCRLF + QStringLiteral("LEFT JOIN ") + r + QStringLiteral(" R ON ")
                + (alias == QLatin1String("Inven") || alias == QLatin1String("InvenView") ? QStringLiteral("B.Ckbh=R.Ckbh and B.Hpbh=R.Hpbh")
                                                                                         : QStringLiteral("B.IdenGuid=R.BillMxGuid"));
    // 4.
    if (!where.isEmpty())
        text += kCRLF + QStringLiteral("WHERE ") + where;
    text += kCRLF + QStringLiteral("GROUP By B.Hpbh") + (rag ? QStringLiteral(",R.ColorBh, R.SizeBh") : QString());
    // 5.
    if (g.headerOnly) {
        text.replace(QStringLiteral("B."), QStringLiteral("A."), Qt::CaseInsensitive);
        text.replace(QStringLiteral("R."), QStringLiteral("A."), Qt::CaseInsensitive);
    }
    // 6.
    QString out = QStringLiteral("LEFT JOIN (") + kCRLF + text + QStringLiteral(" ) AS %1 ON %1.Hpbh=Hpdan.Hpbh").arg(alias);
    if (rag)
        out += QStringLiteral(" and (Hpdan.BarcodeType=9 or HPColorGroupEx.ColorBh=%1.ColorBh and HPSizeGroupEx.SizeBh=%1.SizeBh)").arg(alias);
    return out + kCRLF + kCRLF;
}

QString whereOf(const TStockGroup &g, const TQyStockConditions &c, const QString &P, const QString &PT, const QString &G1)
{
    QString w;
    switch (g.scope) {
    case Scope::Stock: w = joinAnd(c.other, G1); break;
    case Scope::StockAll: w = G1; break;
    case Scope::Period: w = P; break;
    case Scope::PeriodTo: w = PT; break;
    case Scope::OpenOrder: w = joinAnd(QStringLiteral("A.NDate<") + c.endQuoted, P); break;
    }
    return joinAnd(w, QLatin1String(g.where));
}

// Inserts a pivot in front of the block's FROM of its table.
void insertPivot(QString &text, const QString &from, const QString &pivot)
{
    if (pivot.isEmpty())
        return;
    if (const qsizetype at = text.indexOf(from, 0, Qt::CaseInsensitive); at >= 0)
        text.insert(at, u',' + pivot + kCRLF);
}

const char *const kTemplate =
    "SELECT * FROM (\r\n"
    "SELECT Hpdan.Hpbh, Hpdan.Hpmc, Hpdan.Ggxh, Hpdan.HpUnit, Hpdan.LbType_Hp, Hpdan.HpCalcTypeBase, Hpdan.GysMaster, "
    "HpType.Text as LbType_HpText, Gysdan.Itemmc as GysItemmc,\r\n"
    "%RAGFIELDS%"
    "--SQLField\r\n"
    "FROM Hpdan LEFT JOIN HpType ON Hpdan.LbType_Hp = HpType.Key_\r\n"
    "LEFT OUTER JOIN      Gysdan ON Hpdan.GysMaster = Gysdan.ItemBh \r\n"
    "%RAGJOINS%"
    "--SQLTable\r\n"
    "Where Hpdan.HpCalcTypeBase <91 \r\n"
    "--#Hpdan.*\r\n"
    ") TMP\r\n"
    "--#ViewOption\r\n"
    "%ORDER%";

}  // namespace

QStringList StockGroupAliases()
{
    QStringList aliases;
    for (const TStockGroup &g : groups())
        aliases << QLatin1String(g.alias);
    return aliases;
}

TQyStockSql BuildStockSql(const TQyStockConditions &c)
{
    // 3. The conditions of the blocks.
    QString P = joinAnd(c.start, c.other);
    QString PT = P;
    PT.replace(QStringLiteral("B.Ckbh"), QStringLiteral("B.CkbhTo"), Qt::CaseInsensitive);
    // Goods that move no stock are left out of every movement.
    const QString G = joinAnd(c.goods, QStringLiteral("Hpdan.HpCalcTypeBase<>3 and Hpdan.IsNotCalcStock=0"));
    const QString G1 = replacedFirst(G, QStringLiteral("Hpdan.Hpbh"), QStringLiteral("B.Hpbh"));
    P = joinAnd(P, G1);
    PT = joinAnd(PT, G1);
    // 5. The blocks.
    TBalances bal;
    QString tables;
    for (const TStockGroup &g : groups()) {
        const QString alias = QLatin1String(g.alias);
        if (alias == QLatin1String("InvenView") && !c.warehouseView)
            continue;
        QString where = whereOf(g, c, P, PT, G1);
        // A header-only kind reads its warehouse on the header.
        if (g.headerOnly)
            where.replace(QStringLiteral("B.CkbhTo"), QStringLiteral("A.CkbhTo"), Qt::CaseInsensitive);
        QString text = block(g, where, c, bal);
        if (alias == QLatin1String("InvenView"))
            insertPivot(text, QStringLiteral("FROM Inventory B"), c.warehousePivot);
        else if (alias == QLatin1String("XSOrder"))
            insertPivot(text, QStringLiteral("FROM XSOrder A"), c.saleTypePivotOrder);
        else if (alias == QLatin1String("XS"))
            insertPivot(text, QStringLiteral("FROM XS A"), c.saleTypePivotSales);
        tables += text;
    }
    // 6. - 9.
    QString sql = QLatin1String(kTemplate);
    sql.replace(QStringLiteral("%RAGFIELDS%"),
                c.rag ? QStringLiteral("HPColorGroupEx.ColorBh, HPColorGroupEx.ColorName, HPColorGroupEx.ColID as ColorID,\r\n"
                                       "HPSizeGroupEx.SizeBh, HPSizeGroupEx.SizeName, HPSizeGroupEx.ColID as SizeID,\r\n")
                      : QString());
    sql.replace(QStringLiteral("%RAGJOINS%"),
                c.rag ? QStringLiteral("LEFT JOIN HPColorGroupEx ON HPColorGroupEx.GroupBh=Hpdan.ColorGroup \r\n"
                                       "LEFT JOIN HPSizeGroupEx  ON HPSizeGroupEx.GroupBh=Hpdan.SizeGroup \r\n")
                      : QString());
    sql.replace(QStringLiteral("%ORDER%"), c.rag ? QStringLiteral("ORDER BY Hpbh,  ColorID,  SizeID") : QStringLiteral("ORDER BY  Hpbh"));
    QString columns = bal.columns;
    for (const QString &name : c.pivotNames)
        columns += u'[' + name + QStringLiteral("], ");
    columns = columns.trimmed();
    if (columns.endsWith(u','))
        columns.chop(1);
    const QString qIn = sumOf(bal.qIn), qAfter = sumOf(bal.qAfter);
    const QString aIn = sumOf(bal.aIn), aAfter = sumOf(bal.aAfter);
    const QString balances =
        QStringLiteral("S_KCSLBe=CASE When Hpdan.HpCalcTypeBase in (3,4) Then 0 ELSE IsNull(Inven.S_KCSL_Inven,0)-(") + qIn + kCRLF + qAfter
        + QStringLiteral(") END,") + kCRLF + QStringLiteral("S_KCJEBe=CASE When Hpdan.HpCalcTypeBase in (3,4) then 0 ELSE (IsNull(Inven.J_KCJE_Inven,0)-(")
        + kCRLF + aIn + kCRLF + aAfter + QStringLiteral(")) End,") + kCRLF
        + QStringLiteral("S_KCSLNOW=CASE When Hpdan.HpCalcTypeBase in (3,4) Then 0 ELSE IsNull(Inven.S_KCSL_Inven,0)-(") + kCRLF + qAfter
        + QStringLiteral(") End,") + kCRLF + QStringLiteral("S_KCJENow=CASE When Hpdan.HpCalcTypeBase in (3,4) Then 0 ELSE IsNull(Inven.J_KCJE_Inven,0)-(")
        + kCRLF + aAfter + QStringLiteral(") End,") + kCRLF + columns;
    sql = replacedFirst(sql, QStringLiteral("--SQLTable"), tables);
    sql = replacedFirst(sql, QStringLiteral("--SQLField"), balances);
    return {sql, bal.kc.join(QStringLiteral(" or "))};
}

QString StockViewOption(const QString &value, const QString &kcExp)
{
    auto paren = [](const QString &x) { return x.isEmpty() ? QString() : u'(' + x + u')'; };
    const QString v = value.trimmed();
    if (v == QLatin1String("1"))
        return paren(kcExp);
    if (v == QLatin1String("2"))
        return paren(AddWithSep(paren(kcExp), QStringLiteral("(S_KCSLBe<>0 OR S_KCSLNOW<>0)"), QStringLiteral(" or ")));
    if (v == QLatin1String("3"))
        return AddWithSep(paren(kcExp), QStringLiteral("S_KCSLNOW<>0"), QStringLiteral(" and "));
    if (v == QLatin1String("4")) {
        QString none = kcExp;
        none.replace(QStringLiteral("<>"), QStringLiteral("="));
        none.replace(QStringLiteral(" or "), QStringLiteral(" and "), Qt::CaseInsensitive);
        return AddWithSep(paren(none), QStringLiteral("S_KCSLNOW<>0"), QStringLiteral(" and "));
    }
    return QStringLiteral("1=1");
}

TStockDrill StockDrillOf(const QString &field)
{
    // Tested in this order: "JHTH" ends neither in "JH" nor "XSTH" in "XS".
    static const struct {
        const char *ending, *dataSet;
        int kind, transfer;
    } drills[] = {
        {"JHOrder", "QyJHOrderDetail", 0, 0}, {"XSOrder", "QYXSORDERMX", 9, 0}, {"JH", "QyjhAllmx", 1, 0},
        {"JHTH", "QyjhAllmx", 2, 0},          {"XS", "QYXSMX", 3, 0},           {"XSTH", "QYXSMX", 4, 0},
        {"ZCADD", "QYZCMX", 0, 2},            {"ZCDEC", "QYZCMX", 0, 1},        {"DisCard", "QyDisCardMx", 0, 0},
    };
    for (const auto &d : drills)
        if (field.endsWith(QLatin1String(d.ending), Qt::CaseInsensitive))
            return {QLatin1String(d.dataSet), d.kind, d.transfer};
    return {};
}
