// The sales and money query windows against a real larksrv with the demo
// firm and a seeded random month of posted deliveries and returns: every
// period, sale-type, category and warehouse column adds up to its row's
// total, and the totals equal the posted sales lines of the range; the sales
// detail's customer box filters on the server; the balances need a date.

#include "QueryWindowSupport.h"

#include "components/buttons/QmSPBtnDate.h"
#include "components/edits/DBEditQm.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsNum.h"
#include "platform/db/Field.h"
#include "platform/ui/Exceptions.h"
#include "queries/QyXSSUMDaysFr.h"
#include "queries/QyXsmxFr.h"

#include <QHeaderView>
#include <QStyle>

#include <random>

using qtest::QueryWindows;

namespace {

// Fixture for the tests below. It seeds one set of posted bills, then offers two independent
// readings of the same figures: posted() asks the tables directly, and checkRows() adds up what a
// query window shows. A test opens a window, sets its condition rows, runs DoExecute and compares
// the two, so a column that drops or doubles a line shows up as a difference.
class SalesQueries : public QueryWindows
{
protected:
    static void SetUpTestSuite()
    {
        // The flag is static and outlives a suite run, so it is cleared here. When googletest
        // repeats the tests in one process, this set-up runs again and the first test seeds again.
        QueryWindows::SetUpTestSuite();
        seeded = false;
    }
    void SetUp() override
    {
        // The base set-up comes before the seeding, which runs in the first test only. All later
        // tests share those bills, so a test that changed or added December lines would shift the
        // figures the others compare.
        QueryWindows::SetUp();
        if (!seeded) {
            seedDecember();
            seeded = true;
        }
    }

    // Posted deliveries and returns on random days of December 2026, for
    // random customers, goods, sale types and prices (the same every run).
    static void seedDecember()
    {
        // A fixed seed with a plain modulo draws the same numbers with every standard library,
        // which the standard distributions do not promise. Adding, removing or moving a pick()
        // changes every bill drawn after it.
        std::mt19937 random(54);
        auto pick = [&random](int n) { return int(random() % unsigned(n)); };
        const char *customers[] = {"K001", "K002", "K003", "K004"};
        const char *saleTypes[] = {"01", "02", ""};
        for (int b = 0; b < 24; ++b) {
            // Every fifth bill is a return: b = 4, 9, 14 and 19, so 4 returns stand against 20
            // deliveries. Both kinds have the same columns here, so only the table name differs,
            // XSTH with XSTHMx or XS with XSMx.
            const bool back = b % 5 == 4;
            const QString table = back ? QStringLiteral("XSTH") : QStringLiteral("XS");
            // The bill's number padded to twelve digits ends the guid, so b = 7 ends in
            // 000000000007. The lines below refer to their bill by this value.
            const QString guid = QStringLiteral("{54000000-0000-0000-0000-%1}").arg(b, 12, 10, QLatin1Char('0'));
            const QString day = QDate(2026, 12, 1 + pick(31)).toString(Qt::ISODate);
            ExecSQL(QStringLiteral("INSERT INTO %1 (BillNo, NDate, Ckbh, ItemBh, SaleType, ISOK, IdenGuid) VALUES "
                                   "('T%2', '%3 10:00:00', 'CK01', '%4', '%5', 1, '%6')")
                        .arg(table, guid.mid(30, 6), day, QLatin1String(customers[pick(4)]), QLatin1String(saleTypes[pick(3)]), guid));
            const int lines = 1 + pick(3);
            for (int l = 0; l < lines; ++l) {
                const double qty = 1 + pick(4);
                // Prices run from 1.50 to 10.49 in whole cents and quantities are whole, so
                // quantity times price has no fraction of a cent to round. For example, 3 at 4.25
                // is written as 12.75.
                const double price = (150 + pick(900)) / 100.0;
                // The first arg() call fills %1 to %3, and each later one fills the lowest marker
                // left, so the order must stay quantity, price, amount. The amount goes into all
                // three money fields, so on these lines J_JE and J_JEHS are equal.
                ExecSQL(QStringLiteral("INSERT INTO %1Mx (BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SLUnit, S_SL, D_DJ, "
                                       "J_JE, J_JEZK, J_JEHS) VALUES ('%2', 'HP%3', '瓶', 1, 'CK01', %4, %4, %5, %6, %6, %6)")
                            .arg(table, guid, QStringLiteral("%1").arg(1 + pick(5), 3, 10, QLatin1Char('0')))
                            .arg(qty)
                            .arg(price)
                            .arg(qty * price, 0, 'f', 2));
            }
        }
    }

    // The posted sales less returns of December 2026, read from the bills.
    static double posted(const char *column)
    {
        // The upper bound is the first day after the range, excluded, because bills carry a time:
        // one of 31 December at 10:00 would fall outside a bound of '2026-12-31'.
        const QString range = QStringLiteral("h.NDate >= '2026-12-01' AND h.NDate < '2027-01-01' AND h.ISOK = 1 AND h.UserVoid = ''");
        // Each sum is wrapped in coalesce because a sum over no lines is NULL, and NULL on either
        // side of the minus would make the whole result NULL. IsDepute is tested on the sales
        // alone.
        return GetSQLValue(QStringLiteral("SELECT coalesce((SELECT sum(m.%1) FROM XSMx m JOIN XS h ON h.IdenGuid = m.BillGuid "
                                          "WHERE %2 AND h.IsDepute = 0), 0) - coalesce((SELECT sum(m.%1) FROM XSTHMx m "
                                          "JOIN XSTH h ON h.IdenGuid = m.BillGuid WHERE %2), 0)")
                               .arg(QLatin1String(column), range),
                           {}, QString())
            .toDouble();
    }

    // Every row's columns Stem+n (n as Digits digits, up to Count) add up to
    // its Total; the totals of all rows come back.
    static double checkRows(TQmQuery *q, const QString &stem, int digits, int count, const char *total)
    {
        // A numbered column the result does not have is skipped, so Count may be the largest
        // number possible. The row's own total still catches a missing column that should have
        // held something. With stem S_SL, two digits give S_SL01 and one digit gives S_SL1 up to
        // S_SL10. The data set is left at its end.
        double all = 0;
        TDataSetQm *d = q->SqlQmQuery;
        for (d->First(); !d->Eof(); d->Next()) {
            double sum = 0;
            for (int n = 1; n <= count; ++n)
                if (const db::Field *f = d->FindField(stem + QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'))))
                    sum += f->asFloat();
            const double row = d->GetFieldValue(QLatin1String(total)).toDouble();
            EXPECT_NEAR(sum, row, 0.005) << stem.toStdString() << " of row " << d->RecNo();
            all += row;
        }
        return all;
    }

    static inline bool seeded = false;
};

// The form a date row takes: first and last day joined by an equals sign, both included. It covers
// the same days as the range in posted().
const QString kDecember = QStringLiteral("2026-12-01=2026-12-31");

}  // namespace

TEST_F(SalesQueries, PeriodColumnsAddUpToThePostedLines)
{
    TQmQuery *q = open("QyXSSUMDays");
    ASSERT_TRUE(q);
    // The class name is checked here because the static_cast to TQyXSSUMDays below does no check
    // of its own.
    ASSERT_TRUE(q->inherits("TQyXSSUMDays"));
    setRow(q, "XSALL.NDate", kDecember);
    const struct {
        const char *step;
        int periods;
    } steps[] = {{"1", 31}, {"7", 5}, {"31", 1}};
    // 31 days in steps of 7 make five periods, four full weeks and a last one of three days.
    // checkRows still looks for 31 columns at each step, so figures left in a column past the last
    // period would be added too and break the sum.
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        setRow(q, "SumType", QString(), QLatin1String(s.step));
        q->QmQueryExp->DoExecute(nullptr);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        EXPECT_EQ(static_cast<TQyXSSUMDays *>(q)->FDateList.size(), s.periods);
        EXPECT_NEAR(checkRows(q, QStringLiteral("S_SL"), 2, 31, "S_SL"), posted("S_SL"), 0.005);
        EXPECT_NEAR(checkRows(q, QStringLiteral("J_JEHS"), 2, 31, "J_JEHS"), posted("J_JEHS"), 0.005);
        // One grid column per period and figure, titled by the period.
        EXPECT_GE(q->DBGridQm1->columnOfField(QStringLiteral("S_SL%1").arg(s.periods, 2, 10, QLatin1Char('0'))), 0);
        // The column after the last period must not be in the grid: S_SL06 for weeks, S_SL32 for
        // days.
        EXPECT_LT(q->DBGridQm1->columnOfField(QStringLiteral("S_SL%1").arg(s.periods + 1, 2, 10, QLatin1Char('0'))), 0);
    }
    // The linked query gets the clicked period's days.
    selectColumn(q, "J_JEHS01");
    // The loop ended with the 31-day step, so period 01 is the whole month and its link value is
    // the full range. The handler is passed the filter rows placed on the date row; for the total
    // column S_SL, which belongs to no period, it returns an empty text.
    TDataSetQm *linked = q->SqlQmQuery->StruFilter();
    ASSERT_TRUE(linked->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("XSALL.NDate"))));
    EXPECT_EQ(q->QmQueryExp->OnGetLinkValue(linked), QStringLiteral("2026-12-01=2026-12-31"));
    selectColumn(q, "S_SL");
    EXPECT_EQ(q->QmQueryExp->OnGetLinkValue(linked), QString());

    // A range longer than 31 days by day is refused before anything is sent.
    setRow(q, "SumType", QString(), QStringLiteral("1"));
    // November and December together are 61 days, too many for one column per day.
    setRow(q, "XSALL.NDate", QStringLiteral("2026-11-01=2026-12-31"));
    const int before = q->SqlQmQuery->RecordCount();
    EXPECT_ANY_THROW(q->QmQueryExp->DoExecute(nullptr));
    // An unchanged record count shows that the refusal left the previous result in place.
    EXPECT_EQ(q->SqlQmQuery->RecordCount(), before);
}

TEST_F(SalesQueries, TypeCategoryAndWarehouseColumnsAddUpToTheirRows)
{
    TQmQuery *types = open("QyXsSumSaleType");
    ASSERT_TRUE(types);
    setRow(types, "XSAll.NDate", kDecember);
    types->QmQueryExp->DoExecute(nullptr);
    EXPECT_NEAR(checkRows(types, QStringLiteral("S_SL"), 1, 10, "S_SL"), posted("S_SL"), 0.005);
    // The columns add up to the window's J_JE but are compared with the posted J_JEHS.
    EXPECT_NEAR(checkRows(types, QStringLiteral("J_JE"), 1, 10, "J_JE"), posted("J_JEHS"), 0.005);
    EXPECT_GE(types->DBGridQm1->columnOfField(QStringLiteral("S_SL1")), 0);

    for (const char *name : {"QyXsGroupHpTypeSum", "QyXsGroupHpTypeByNDateSum"}) {
        SCOPED_TRACE(name);
        TQmQuery *q = open(name);
        ASSERT_TRUE(q);
        setRow(q, "XsAllDetail.NDate", kDecember);
        q->QmQueryExp->DoExecute(nullptr);
        EXPECT_NEAR(checkRows(q, QStringLiteral("S_SL"), 1, 10, "s_sl"), posted("S_SL"), 0.005);
        EXPECT_NEAR(checkRows(q, QStringLiteral("J_JE"), 1, 10, "j_jehs"), posted("J_JEHS"), 0.005);
        const int c = q->DBGridQm1->columnOfField(QStringLiteral("S_SL1"));
        ASSERT_GE(c, 0);
        // The bar separates the header's levels: the category above, the figure below.
        EXPECT_EQ(q->DBGridQm1->column(c).title, QStringLiteral("食品饮料|数量"));
        // A chosen category spreads into its children.
        setRow(q, "hpdan.lbtype_Hp", QStringLiteral("001-"), QStringLiteral("001-"));
        q->QmQueryExp->DoExecute(nullptr);
        // Only the rows' own sums are checked now. The returned total is not compared with
        // posted(), which knows nothing of the chosen category.
        checkRows(q, QStringLiteral("S_SL"), 1, 10, "s_sl");
        const int child = q->DBGridQm1->columnOfField(QStringLiteral("S_SL1"));
        ASSERT_GE(child, 0);
        EXPECT_EQ(q->DBGridQm1->column(child).title, QStringLiteral("饮料|数量"));
    }

    TQmQuery *stock = open("QyInventoryView");
    ASSERT_TRUE(stock);
    stock->QmQueryExp->DoExecute(nullptr);
    ASSERT_GT(stock->SqlQmQuery->RecordCount(), 0);
    // Warehouse columns are numbered with four digits, from S_KCSL0001, and up to 20 are looked
    // for. Stock has no period here, so the total is compared with the whole Inventory table.
    EXPECT_NEAR(checkRows(stock, QStringLiteral("S_KCSL"), 4, 20, "S_KCSL"),
                GetSQLValue(QStringLiteral("SELECT sum(S_KCSL) FROM Inventory"), {}, QString()).toDouble(), 0.005);
    EXPECT_GE(stock->DBGridQm1->columnOfField(QStringLiteral("S_KCSL0001")), 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(SalesQueries, CategoryAnalysisHeadsItsCategoriesAndRatesReturns)
{
    TQmQuery *q = open("QyXSSumLbtypehp");
    ASSERT_TRUE(q);
    setRow(q, "XSALL.NDate", kDecember);
    setRow(q, "HpType.Level", QStringLiteral("二级类别"), QStringLiteral("2"));
    q->QmQueryExp->DoExecute(nullptr);
    TDataSetQm *d = q->SqlQmQuery;
    ASSERT_GT(d->RecordCount(), 0);
    // The first level heads its second-level rows, placed before them.
    d->First();
    // A category code ends each level with a dash, so 001- is a first-level code and its children
    // begin with it.
    EXPECT_EQ(d->GetFieldValue(QStringLiteral("LbType_Hp")).toString(), QStringLiteral("001-"));
    EXPECT_EQ(d->GetFieldValue(QStringLiteral("LbType_HpText")).toString(), QStringLiteral("食品饮料"));
    d->Next();
    EXPECT_TRUE(d->GetFieldValue(QStringLiteral("LbType_Hp")).toString().startsWith(QStringLiteral("001-0")));
    double net = 0;
    for (d->First(); !d->Eof(); d->Next()) {
        // The heading rows are included in this sum, so a heading that repeated its children's
        // amount would count it twice and miss the posted total.
        net += d->GetFieldValue(QStringLiteral("J_JEHS")).toDouble();
        const double sold = d->GetFieldValue(QStringLiteral("J_JEHSXS")).toDouble();
        const double back = d->GetFieldValue(QStringLiteral("J_JEHSTH")).toDouble();
        // The rate is returns as a percentage of sales, rounded to two places: 15 returned of 200
        // sold is 7.5. Rows without sales are passed over, as there is nothing to divide by. The
        // expected text uses the display format of J_KCJE, or the plain number when that field has
        // none.
        if (sold != 0)
            EXPECT_EQ(d->FieldByName(QStringLiteral("J_XSTHRate")).displayText(),
                      d->FieldByName(QStringLiteral("J_KCJE")).displayFormat().isEmpty()
                          ? FloatToStr(RoundDec(back / sold * 100, 2))
                          : db::formatFloat(d->FieldByName(QStringLiteral("J_KCJE")).displayFormat(), RoundDec(back / sold * 100, 2)));
    }
    EXPECT_NEAR(net, posted("J_JEHS"), 0.005);
    // Every title shows whole: its text and the header's margins fit its column.
    const QHeaderView *header = q->DBGridQm1->horizontalHeader();
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int shown = 0;
    for (int c = 0; c < q->DBGridQm1->columnCountEx(); ++c) {
        if (!q->DBGridQm1->columnVisible(c))
            continue;
        // Only the lowest level of a title is measured, since an upper level may stretch over
        // several columns.
        const QString title = q->DBGridQm1->column(c).titleLevels().constLast();
        EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(title) + margins) << title.toStdString();
        ++shown;
    }
    // Keeps the loop from passing with nothing, or next to nothing, measured.
    EXPECT_GE(shown, 10);

    // The first level without the level row's choice, and a customer category.
    setRow(q, "HpType.Level", QStringLiteral("一级类别"), QStringLiteral("1"));
    q->QmQueryExp->DoExecute(nullptr);
    for (d->First(); !d->Eof(); d->Next())
        EXPECT_EQ(d->GetFieldValue(QStringLiteral("LbType_Hp")).toString().count(u'-'), 1);
    TQmQuery *customers = open("QyXSSUMLbTypeKh");
    ASSERT_TRUE(customers);
    setRow(customers, "XSALL.NDate", kDecember);
    customers->QmQueryExp->DoExecute(nullptr);
    double byCategory = 0;
    for (customers->SqlQmQuery->First(); !customers->SqlQmQuery->Eof(); customers->SqlQmQuery->Next())
        byCategory += customers->SqlQmQuery->GetFieldValue(QStringLiteral("J_JEHS")).toDouble();
    EXPECT_NEAR(byCategory, posted("J_JEHS"), 0.005);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

// The customer box: a text matching several customers filters on all of
// them; one matching more than the listed limit is matched on the server;
// the top panel's values are not left in the condition rows.
TEST_F(SalesQueries, TheSalesDetailsCustomerBoxFiltersOnTheServer)
{
    auto *q = qobject_cast<TQyXsmx *>(open("QyXSMX"));
    ASSERT_TRUE(q);
    q->QmSPBtnDate->SetValue(kDecember);
    q->DBEditItem->setText(QStringLiteral(" K00 "));
    q->QmBtnQueryClick(q->QmBtnQuery);
    // The blanks around the text are gone from the box itself after the query, not only from the
    // condition.
    EXPECT_EQ(q->DBEditItem->text(), QStringLiteral("K00"));
    const int k00 = GetSQLValue(QStringLiteral("SELECT count(*) FROM XSMx m JOIN XS h ON h.IdenGuid = m.BillGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted) AND h.IsDepute = 0 "
                                               "AND h.ItemBh LIKE 'K00%' AND h.NDate >= '2026-12-01' AND h.NDate < '2027-01-01'"),
                                {}, QString())
                        .toInt();
    EXPECT_EQ(q->SqlQmQuery->RecordCount(), k00);
    // The matching customers' codes stand in the statement itself, and KhdanEx is not consulted.
    EXPECT_TRUE(q->SqlQmQuery->CommandText.contains(QStringLiteral("'K001'")));
    EXPECT_FALSE(q->SqlQmQuery->CommandText.contains(QStringLiteral("KhdanEx")));
    EXPECT_EQ(q->SqlQmQuery->StruFilter()->ChangeCount(), 0);

    // More customers than are listed: one sub-select instead of their codes.
    for (int i = 0; i <= TQyXsmx::kListedCustomers; ++i)
        ExecSQL(QStringLiteral("INSERT INTO Khdan (ItemBh, Itemmc, ItemType) VALUES ('ZZ%1', '批量客户', 5)").arg(i, 4, 10, QLatin1Char('0')));
    // The loop above runs up to and including kListedCustomers, so it adds one customer more than
    // the limit, just enough to switch to the sub-select.
    q->DBEditItem->setText(QStringLiteral("批量"));
    q->QmBtnQueryClick(q->QmBtnQuery);
    EXPECT_TRUE(q->SqlQmQuery->CommandText.contains(QStringLiteral("IN (SELECT Itembh FROM KhdanEx Where ItemBh like '批量%'")))
        << q->SqlQmQuery->CommandText.toStdString();
    EXPECT_FALSE(q->SqlQmQuery->CommandText.contains(QStringLiteral("ZZ0001")));
    // The new customers have no bills, so an empty result also shows that the condition was
    // applied.
    EXPECT_EQ(q->SqlQmQuery->RecordCount(), 0);
    // A text that matches nobody leaves the customer row as it was.
    q->DBEditItem->setText(QStringLiteral("无此客户"));
    q->QmBtnQueryClick(q->QmBtnQuery);
    // The expected count is the earlier one without its customer condition: every December line
    // again, so nothing of the previous search may linger, while the date still holds.
    EXPECT_EQ(q->SqlQmQuery->RecordCount(),
              GetSQLValue(QStringLiteral("SELECT count(*) FROM XSMx m JOIN XS h ON h.IdenGuid = m.BillGuid WHERE h.IdenGuid IN (SELECT BillGuid FROM lark_posted) AND h.IsDepute = 0 "
                                         "AND h.NDate >= '2026-12-01' AND h.NDate < '2027-01-01'"),
                          {}, QString())
                  .toInt());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

TEST_F(SalesQueries, BalanceQueriesNeedADateAndShowAgeingShares)
{
    TQmQuery *q = open("QyKhYskSum");
    ASSERT_TRUE(q);
    setRow(q, "KhyskFlow.NDate", kDecember);
    q->QmQueryExp->DoExecute(nullptr);
    ASSERT_TRUE(q->SqlQmQuery->Active());
    // The statement must work from the date row, not from the server's current day.
    EXPECT_FALSE(q->SqlQmQuery->CommandText.contains(QStringLiteral("GetDate()"), Qt::CaseInsensitive));
    // The grid's aggregate is compared with a sum taken row by row in a lambda that is called on
    // the spot.
    EXPECT_NEAR(q->SqlQmQuery->AggValue(QStringLiteral("J_DueNow")) + 0, [&] {
        double s = 0;
        for (q->SqlQmQuery->First(); !q->SqlQmQuery->Eof(); q->SqlQmQuery->Next())
            s += q->SqlQmQuery->GetFieldValue(QStringLiteral("J_DueNow")).toDouble();
        return s;
    }(), 0.005);
    const int c = q->DBGridQm1->columnOfField(QStringLiteral("J_JEHSSUM030"));
    ASSERT_GE(c, 0);
    QString text = QStringLiteral("1");
    // The handler is called directly with a made-up sum of 1. It changes the text in place and
    // must keep that sum as the first line, adding the share below it.
    q->DBGridQm1->onFooterText(*q->DBGridQm1, c, text);
    EXPECT_TRUE(text.startsWith(QStringLiteral("1\n")));
    setRow(q, "KhyskFlow.NDate", QString());
    // With the date row emptied the query must throw instead of running without a date.
    EXPECT_ANY_THROW(q->QmQueryExp->DoExecute(nullptr));
}

// The receivables' footer sums read like their columns, thousands separators
// included.
TEST_F(SalesQueries, ReceivableSumsAreWrittenLikeTheirColumns)
{
    TQmQuery *q = open("QyKhYskSum");
    ASSERT_TRUE(q);
    // No date is set here, so the query relies on the one the window opens with; an empty row
    // would be refused, as the test above shows.
    q->QmQueryExp->DoExecute(nullptr);
    TDataSetQm *d = q->SqlQmQuery;
    ASSERT_GT(d->RecordCount(), 1);
    int separated = 0;
    for (const char *name : {"J_DueBegin", "J_jeAdd", "J_jeSk", "J_DueNow", "J_JEHSSUM999"}) {
        SCOPED_TRACE(name);
        const int c = q->DBGridQm1->columnOfField(QLatin1String(name));
        ASSERT_GE(c, 0);
        // The reference stays valid while the loop moves through the rows, and asFloat() reads the
        // current row each time.
        const db::Field &field = d->FieldByName(QLatin1String(name));
        ASSERT_FALSE(field.displayFormat().isEmpty());
        double sum = 0;
        for (d->First(); !d->Eof(); d->Next())
            sum += field.asFloat();
        // An ageing column adds its share on a second line.
        const QString footer = q->DBGridQm1->footerText(c).section(u'\n', 0, 0).trimmed();
        EXPECT_EQ(footer, db::formatFloat(field.displayFormat(), RoundDec(sum, 2)));
        // Counts the columns whose sum reaches 1000 and whose footer has a comma.
        separated += std::abs(sum) >= 1000 && footer.contains(u',');
    }
    // Without one such column the comparison above would never have met a thousands separator, and
    // the test would pass without showing what it is for.
    EXPECT_GT(separated, 0) << "the demo firm owes thousands";
}
