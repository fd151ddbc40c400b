// The administration rules of an account set: the writes the options dialog
// may make, the clearing of old documents and the number precision, each
// refused or done whole.
#include "SqlFixture.h"

namespace {

// Sends the administration statements of an account set through the SQL layer and checks the
// outcome by reading the tables directly. The helpers of the fixture turn the state of the data
// into plain text or a number, so that a test reads it before the statement, runs the statement
// and compares afterwards. Where a refusal must change nothing, the whole account set is compared;
// where documents are removed, the stock, open items and account balances are. The tests of
// clearing, closing off and emptying first enter the period days they need in QmBalance, and take
// their "before" picture after that, since those rows are a change themselves.
class AccountAdminRules : public SqlFixture {
protected:
    QString option(const QString &name)
    {
        const db::DataPacket p = rows(QStringLiteral("SELECT OptionValue FROM QmAccountOption WHERE OptionName=:P1 AND zdrbh=''"),
                                      {db::Variant(name)});
        return p.rows.empty() ? QStringLiteral("<none>") : p.rows[0][0].toString();
    }

    // Every row of every table of the account set and its schema, as text:
    // what "left as it was" means.
    QString dump()
    {
        QString out;
        // The fixed order makes two dumps comparable. SQLite keeps no SQL text for the indexes it
        // makes itself, so the condition leaves those out; the schema text of indexes, views and
        // triggers is taken in, and a trigger that was dropped and not made again shows as a
        // difference.
        const db::DataPacket objects = account->selectNative(
            QStringLiteral("SELECT name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY type, name"));
        for (const auto &o : objects.rows) {
            out += o[1].toString() + u'\n';
            // Indexes, views and triggers have no rows of their own to add: their text above is
            // enough.
            if (!o[1].toString().startsWith(QLatin1String("CREATE TABLE")))
                continue;
            // A SELECT without an order promises none, so the rows are put in rowid order. A table
            // made WITHOUT ROWID has no such column and would make this query fail.
            const db::DataPacket data =
                account->selectNative(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(o[0].toString()));
            for (const auto &r : data.rows)
                for (const auto &v : r)
                    out += v.toString() + u'\t';
        }
        return out;
    }

    // What posting keeps: stock, open items, account balances.
    QString balances()
    {
        QString out;
        // The open items of customers and suppliers are summed per ItemBh, so this compares what
        // each partner's items come to and not the single rows. The numbers are not rounded: the
        // text must match to the last digit.
        for (const char *sql :
             {"SELECT Ckbh, Hpbh, Scpc, S_KCSL, J_KCJE FROM Inventory ORDER BY Ckbh, Hpbh, Scpc",
              "SELECT Ckbh, Hpbh, ColorBh, SizeBh, S_KCSL FROM InventoryRag ORDER BY Ckbh, Hpbh, ColorBh, SizeBh",
              "SELECT ItemBh, sum(J_JEHSSUM), sum(J_JEFK) FROM Khysmx GROUP BY ItemBh ORDER BY ItemBh",
              "SELECT ItemBh, sum(J_JEHSSUM), sum(J_JEFK) FROM Gysyfmx GROUP BY ItemBh ORDER BY ItemBh",
              "SELECT ItemBh, J_JESUM FROM Item_Account ORDER BY ItemBh"})
            for (const auto &r : account->selectNative(QLatin1String(sql)).rows) {
                for (const auto &v : r)
                    out += v.toString() + u'\t';
                out += u'\n';
            }
        return out;
    }

    // For queries that always answer a row, such as count(*): the first cell is read without
    // looking whether there is one.
    int count(const char *sql)
    {
        return account->selectNative(QLatin1String(sql)).rows[0][0].toInt();
    }
};

TEST_F(AccountAdminRules, AnAccountWideOptionTakesOnlyAKeyOfItsChoice)
{
    struct Case {
        const char *name, *value, *user;
        bool taken;
    };
    // The cases run in this order on one account set, and what an earlier case saved is still
    // there for the next. The value "anything" passes for DeTaxRate, so not every option is held
    // to a list of keys.
    const Case cases[] = {
        {"BillXSJEType", "7", "", false},
        {"BillXSJEType", "2", "", true},
        {"BillXSLosType", "", "", true},   // "默认" is the empty key
        {"BillXSLosType", "4", "", false},
        {"UseSerialRate", "0.5", "", true},
        {"billxsjetype", "x", "", false},  // names without regard to case
        {"BillXSJEType", "9", "U1", true}, // a user's own row is no account option
        {"DeTaxRate", "anything", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1=%2").arg(QLatin1String(c.name), QLatin1String(c.value)).toStdString());
        // Read again for each case, because the saves taken before it may have changed the row a
        // refused one must leave alone.
        const QString before = option(QLatin1String(c.name));
        const auto save = [&] {
            account->execute(QStringLiteral("Execute dbo.SaveAccountOption :P1, :P2, :P3"),
                             {db::Variant(QLatin1String(c.name)), db::Variant(QLatin1String(c.value)), db::Variant(QLatin1String(c.user))});
        };
        if (c.taken) {
            EXPECT_NO_THROW(save());
        } else {
            // EXPECT_THROW would accept an SqlError of whatever cause, a misspelt statement
            // included. Catching it here lets the test ask for the message about the range of
            // choices; ADD_FAILURE is reached only when the save went through.
            try {
                save();
                ADD_FAILURE() << "taken";
            } catch (const sql::SqlError &e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("不在可选的范围内"))) << e.message().toStdString();
            }
            EXPECT_EQ(option(QLatin1String(c.name)), before);
        }
    }
}

TEST_F(AccountAdminRules, ASerialIsNeverMadeNarrowerThanTheNumbersGiven)
{
    // The highest number given has four digits, so the narrowest pattern that still holds it has
    // four characters: "001" and "01" must be refused, "0001" and "00001" taken.
    account->execNative(QStringLiteral("INSERT INTO lark_bill_numbers (BillTable, Prefix, LastNo) VALUES ('XS', 'XS20261215', 1234)"));
    struct Case {
        const char *pattern;
        bool taken;
    };
    // The order matters. "00001" widens the serial first, so "0001" then makes it narrower and is
    // still taken: the limit is the number given, not the width set before. "01" comes last, to be
    // refused on top of a pattern that was accepted.
    for (const Case &c : {Case{"001", false}, Case{"00001", true}, Case{"0001", true}, Case{"01", false}}) {
        SCOPED_TRACE(c.pattern);
        const auto change = [&] {
            account->execute(QStringLiteral("UPDATE No_BillID SET BillNoLen=:P1 WHERE BillName='BillXS'"),
                             {db::Variant(QLatin1String(c.pattern))});
        };
        if (c.taken)
            EXPECT_NO_THROW(change());
        else
            EXPECT_THROW(change(), sql::SqlError);
    }
    // "0001" was the last pattern taken. A "01" that was refused but written all the same would
    // show here.
    EXPECT_EQ(rows(QStringLiteral("SELECT BillNoLen FROM No_BillID WHERE BillName='BillXS'")).rows[0][0].toString(),
              QStringLiteral("0001"));
}

TEST_F(AccountAdminRules, ClearingOldDocumentsTakesTheChosenOnesAndKeepsEveryBalance)
{
    // The second day is the one the clearing is asked for below, so the documents before it lie in
    // a period already closed.
    account->execute(QStringLiteral("INSERT INTO QmBalance (NDate) VALUES ('2026-01-01')\nINSERT INTO QmBalance (NDate) VALUES ('2026-12-09')"), {});
    const QString kept = balances();
    // Counted before the clearing, which has to delete documents the guards of a closed period
    // refuse to let go. A guard it took away and did not put back makes the later count smaller.
    const int guards = count("SELECT count(*) FROM sqlite_master WHERE name LIKE '%closed_delete'");
    const int laterOrders = count("SELECT count(*) FROM XSOrder WHERE NDate >= '2026-12-09'");
    const int oldPurchaseOrders = count("SELECT count(*) FROM JHOrder WHERE NDate < '2026-12-09'");
    // Orders and quotations later bills took lines from stay.
    const int executedOrders = count("SELECT count(*) FROM XSOrder b WHERE NDate < '2026-12-09' AND EXISTS "
                                     "(SELECT 1 FROM XSOrderMx m WHERE m.BillGuid = b.IdenGuid AND m.S_JHSL <> 0)");
    const int executedQuotes = count("SELECT count(*) FROM XSQuote b WHERE NDate < '2026-12-09' AND EXISTS "
                                     "(SELECT 1 FROM XSQuoteMx m WHERE m.BillGuid = b.IdenGuid AND m.S_OrderSL <> 0)");
    // At least one old order must be free of executed lines; otherwise the clearing could do
    // nothing and the count of old orders below would still be right.
    ASSERT_GT(count("SELECT count(*) FROM XSOrder WHERE NDate < '2026-12-09'"), executedOrders);

    // Inquiries and promotions kept, every sales order and quotation, no purchase order.
    account->execute(QStringLiteral("Execute  QmExecute 'QmAccountBalanceClear2', :NDate, :P1, :P2,:P3,:P4,:P5"),
                     {db::Variant(QStringLiteral("2026-12-09")), db::Variant(QStringLiteral("0")),
                      db::Variant(QStringLiteral("0")), db::Variant(QStringLiteral("1")), db::Variant(QStringLiteral("3")),
                      db::Variant(QStringLiteral("0"))});
    // What is left before the day is exactly the number of orders with a line whose S_JHSL is not
    // zero, so the unexecuted ones are gone and the executed ones stayed.
    EXPECT_EQ(count("SELECT count(*) FROM XSOrder WHERE NDate < '2026-12-09'"), executedOrders);
    // An order's lines must go with it: none may point to an order that no longer exists.
    EXPECT_EQ(count("SELECT count(*) FROM XSOrderMx WHERE BillGuid NOT IN (SELECT IdenGuid FROM XSOrder)"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM XSQuote WHERE NDate < '2026-12-09'"), executedQuotes);
    EXPECT_EQ(count("SELECT count(*) FROM XSOrder WHERE NDate >= '2026-12-09'"), laterOrders);
    EXPECT_EQ(count("SELECT count(*) FROM JHOrder WHERE NDate < '2026-12-09'"), oldPurchaseOrders);
    EXPECT_EQ(balances(), kept);
    // The closed period's guards stand again.
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE name LIKE '%closed_delete'"), guards);
    // The count above tells that triggers of that name exist; this tells that a delete in the
    // closed period is really refused.
    EXPECT_THROW(account->execute(QStringLiteral("DELETE FROM JHOrder WHERE NDate < '2026-12-09'"), {}), sql::SqlError);
}

TEST_F(AccountAdminRules, ClearingInsideAnOpenPeriodChangesNothing)
{
    // The day asked for below, 2026-12-01, lies after this one and no later period day is entered,
    // so its period is still open.
    account->execute(QStringLiteral("INSERT INTO QmBalance (NDate) VALUES ('2026-01-01')"), {});
    const QString before = dump();
    EXPECT_THROW(account->execute(QStringLiteral("Execute  QmExecute 'QmAccountBalanceClear2', :NDate, :P1, :P2,:P3,:P4,:P5"),
                                  {db::Variant(QStringLiteral("2026-12-01")), db::Variant(QStringLiteral("1")),
                                   db::Variant(QStringLiteral("3")), db::Variant(QStringLiteral("1")),
                                   db::Variant(QStringLiteral("3")), db::Variant(QStringLiteral("2"))}),
                 sql::SqlError);
    EXPECT_EQ(dump(), before);
}

TEST_F(AccountAdminRules, APrecisionAStoredValueDoesNotFitLeavesTheDataAsItWas)
{
    // One dump serves all the refusals below. It holds the schema text as well as the rows, so a
    // dropped table or a changed column declaration would show in the comparison at the end.
    const QString before = dump();
    // Quantities of at most 9.99: the demo firm's stock does not fit.
    EXPECT_THROW(rows(QStringLiteral("Execute QmUpdateDatabaseFieldPrecGet :P1, :P2, :P3\r\n"),
                      {db::Variant(QStringLiteral("S[_]")), db::Variant(3), db::Variant(2)}),
                 sql::SqlError);
    // The change itself must refuse too, without relying on the listing call before it: three
    // digits with two after the point reach 9.99 at most.
    EXPECT_THROW(account->execute(QStringLiteral("Execute QmUpdateDatabaseFieldPrec :P1, :P2, :P3, :P4"),
                                  {db::Variant(QStringLiteral("Inventory")), db::Variant(QStringLiteral("S_KCSL")),
                                   db::Variant(3), db::Variant(2)}),
                 sql::SqlError);
    // Names that are no numeric column of the account set.
    EXPECT_THROW(account->execute(QStringLiteral("Execute QmUpdateDatabaseFieldPrec :P1, :P2, :P3, :P4"),
                                  {db::Variant(QStringLiteral("Inventory\" ; DROP TABLE Hpdan; --")),
                                   db::Variant(QStringLiteral("S_KCSL")), db::Variant(18), db::Variant(2)}),
                 sql::SqlError);
    EXPECT_THROW(account->execute(QStringLiteral("Execute QmUpdateDatabaseFieldPrec :P1, :P2, :P3, :P4"),
                                  {db::Variant(QStringLiteral("Hpdan")), db::Variant(QStringLiteral("Hpmc")),
                                   db::Variant(18), db::Variant(2)}),
                 sql::SqlError);
    EXPECT_EQ(dump(), before);
}

TEST_F(AccountAdminRules, APrecisionChangeGivesTheColumnItsNewScale)
{
    // In a LIKE pattern of T-SQL, [_] is a literal underscore, where a bare one would stand for
    // any character. With 18 digits the same call that was refused for 3 goes through and answers
    // a list of columns.
    const db::DataPacket listed = rows(QStringLiteral("Execute QmUpdateDatabaseFieldPrecGet :P1, :P2, :P3\r\n"),
                                       {db::Variant(QStringLiteral("S[_]")), db::Variant(18), db::Variant(2)});
    ASSERT_GT(listed.rows.size(), 20u);
    account->execute(QStringLiteral("Execute QmUpdateDatabaseFieldPrec :P1, :P2, :P3, :P4"),
                     {db::Variant(QStringLiteral("XSMx")), db::Variant(QStringLiteral("S_SL")), db::Variant(18), db::Variant(2)});
    const db::DataPacket p = rows(QStringLiteral("SELECT S_SL, S_SLUnit FROM XSMx"));
    // The fields come in the order of the SELECT: 0 is S_SL, the column changed, and 1 is
    // S_SLUnit, which must keep its scale of 4.
    EXPECT_EQ(p.fields[0].scale, 2);
    EXPECT_EQ(p.fields[1].scale, 4) << "only the column named changes";
    // The rows stay readable through every view over them.
    EXPECT_NO_THROW(rows(QStringLiteral("SELECT count(*) FROM StockFlow")));
    // SQLite answers a single row "ok" when it finds the file, its tables and its indexes in
    // order.
    EXPECT_EQ(account->selectNative(QStringLiteral("PRAGMA integrity_check")).rows[0][0].toString(), QStringLiteral("ok"));
}

TEST_F(AccountAdminRules, ClosingOffFoldsTheBillsBeforeTheDayIntoOpeningsAndEveryFigureStands)
{
    account->execute(QStringLiteral("INSERT INTO QmBalance (NDate) VALUES ('2026-01-01')\nINSERT INTO QmBalance (NDate) VALUES ('2026-11-26')"), {});
    const auto text = [&](const char *sql) {
        QString out;
        for (const auto &r : account->selectNative(QLatin1String(sql)).rows) {
            for (const auto &v : r)
                out += v.toString() + u'\t';
            out += u'\n';
        }
        return out;
    };
    // Folding bills into openings adds up the same values in another order, and floating sums may
    // then differ in their last bits; rounding to 4 places for quantities and 2 for amounts keeps
    // that out of the comparison. The columns left unrounded must match exactly. The last query
    // has the sales orders stay untouched in number.
    const char *figures[] = {
        "SELECT Ckbh, Hpbh, Scpc, Scpc2, round(S_KCSL, 4), round(J_KCJE, 2) FROM Inventory ORDER BY 1, 2, 3, 4",
        "SELECT Ckbh, Hpbh, ColorBh, SizeBh, S_KCSL FROM InventoryRag ORDER BY 1, 2, 3, 4",
        "SELECT ItemBh, round(J_DUE, 2), round(J_Advance, 2), round(J_Sub, 2) FROM KhdanEx ORDER BY ItemBh",
        "SELECT ItemBh, round(J_DUE, 2), round(J_Advance, 2) FROM GysdanEx ORDER BY ItemBh",
        "SELECT ItemBh, J_JESUM FROM Item_Account ORDER BY ItemBh",
        "SELECT ItemBh, J_VIPJE, JFSum FROM Khdan WHERE ItemType = 8 ORDER BY ItemBh",
        "SELECT count(*) FROM XSOrder"};
    QStringList before;
    for (const char *f : figures)
        before << text(f);
    const char *old = "SELECT (SELECT count(*) FROM XS WHERE NDate < '2026-11-26') + (SELECT count(*) FROM JH WHERE NDate < '2026-11-26') "
                      "+ (SELECT count(*) FROM XSSK WHERE NDate < '2026-11-26')";
    const int oldBills = count(old);
    // There must be bills on both sides of the day: some to fold, and some that stay and whose
    // settlements still have to add up.
    ASSERT_GT(oldBills, 0);
    ASSERT_GT(count("SELECT count(*) FROM XS WHERE NDate >= '2026-11-26'"), 0);

    // Each open item's settled and open amounts, by key.
    const auto items = [&] {
        // The three amounts are joined into one text per item, so an amount that merely moved from
        // settled to open is noticed even though the partner's total stays the same.
        std::map<QString, QString> out;
        for (const auto &r : account->selectNative(QStringLiteral("SELECT IdenGuid, round(J_JEFK, 2), round(J_JELosSUM, 2), "
                                                                  "round(J_JEWF, 2) FROM Khysmx")).rows)
            out[r[0].toString()] = r[1].toString() + u'/' + r[2].toString() + u'/' + r[3].toString();
        return out;
    };
    const std::map<QString, QString> itemsBefore = items();

    account->execute(QStringLiteral("Execute  QmExecute 'QmAccountBalanceClear', :NDate, 1, 1"),
                     {db::Variant(QStringLiteral("2026-11-26"))});

    // Fewer, not none: the test does not ask that each bill before the day goes. The figures
    // compared next must be the same whatever stays.
    EXPECT_LT(count(old), oldBills);
    for (size_t i = 0; i < std::size(figures); ++i)
        EXPECT_EQ(text(figures[i]), before[int(i)]) << figures[i];
    // The period days before the closing day are gone as well, here 2026-01-01.
    EXPECT_EQ(count("SELECT count(*) FROM QmBalance WHERE NDate < '2026-11-26'"), 0);
    // What posting undoes later still adds up: the stock is its openings and
    // the journal of the bills that stay, an item's settled part its opening
    // part and what the bills that stay settled.
    EXPECT_EQ(count("SELECT count(*) FROM Inventory i WHERE abs(i.S_KCSL - coalesce((SELECT sum(S_KCQC) FROM InventoryQc q "
                    "WHERE q.Ckbh = i.Ckbh AND q.Hpbh = i.Hpbh AND q.Scpc = i.Scpc AND q.Scpc2 = i.Scpc2), 0) "
                    "- coalesce((SELECT sum(Qty) FROM lark_posting p WHERE p.Kind = 'I' AND p.Ckbh = i.Ckbh AND p.Hpbh = i.Hpbh "
                    "AND p.Scpc = i.Scpc AND p.Scpc2 = i.Scpc2), 0)) > 0.00001"),
              0);
    // An item that stays keeps its figures, whether it is a folded bill's now;
    // an opening item shows what was settled on it.
    for (const auto &[key, now] : items())
        if (const auto was = itemsBefore.find(key); was != itemsBefore.end())
            EXPECT_EQ(now, was->second) << key.toStdString();
    // An opening item keeps the settled part as one figure, while Khysmx splits it in two. With 80
    // in J_JEFK and 20 in J_JELosSUM, the opening's J_JEFK must be 100, within 0.001. The open
    // amount is compared just for openings with NType 0.
    EXPECT_EQ(count("SELECT count(*) FROM Khysmx y JOIN khdanQc q ON q.IdenGuid = y.IdenGuid "
                    "WHERE abs(y.J_JEFK + y.J_JELosSUM - q.J_JEFK) > 0.001 OR (q.NType = 0 AND abs(y.J_JEWF - q.J_JEWF) > 0.001)"),
              0);
    // An open item needs an origin: either an opening with the same key or a posting of kind 'A'
    // that links to it. One with neither would be left over from a folded bill.
    EXPECT_EQ(count("SELECT count(*) FROM Khysmx WHERE IdenGuid NOT IN (SELECT IdenGuid FROM khdanQc) "
                    "AND IdenGuid NOT IN (SELECT LinkGuid FROM lark_posting "
                    "WHERE Kind = 'A')"),
              0);
    // The journal must not keep postings of bills that were folded away: each BillGuid has to be
    // found among the stock bills, the receipts or the payments.
    EXPECT_EQ(count("SELECT count(*) FROM lark_posting WHERE BillGuid NOT IN (SELECT IdenGuid FROM StockFlow) "
                    "AND BillGuid NOT IN (SELECT IdenGuid FROM XSSK) AND BillGuid NOT IN (SELECT IdenGuid FROM JHFK)"),
              0);
    // The closed periods' guards and the posting stand again.
    EXPECT_THROW(account->execute(QStringLiteral("DELETE FROM XS WHERE NDate < '2026-12-01'"), {}), sql::SqlError);
    EXPECT_EQ(account->selectNative(QStringLiteral("PRAGMA integrity_check")).rows[0][0].toString(), QStringLiteral("ok"));
}

TEST_F(AccountAdminRules, ClosingOffAtTheStartOrADayNoPeriodEndsChangesNothing)
{
    account->execute(QStringLiteral("INSERT INTO QmBalance (NDate) VALUES ('2026-01-01')\nINSERT INTO QmBalance (NDate) VALUES ('2026-11-26')"), {});
    const QString before = dump();
    // The first day is the earliest period day entered, the second falls one day short of the
    // period day 2026-11-26, and the third is no date at all. The one dump compared after the loop
    // covers all three refusals.
    for (const char *day : {"2026-01-01", "2026-11-25", "not a day"})
        EXPECT_THROW(account->execute(QStringLiteral("Execute  QmExecute 'QmAccountBalanceClear', :NDate, 1, 1"),
                                      {db::Variant(QLatin1String(day))}),
                     sql::SqlError)
            << day;
    EXPECT_EQ(dump(), before);
}

// The update the data management window sends to empty the account set.
void emptyAccountSet(sql::AccountSet &account, const QString &type, std::initializer_list<int> keep)
{
    // The parameters are matched by position: the day and the type come first, then keep fills :P2
    // to :P12, so it must hold eleven values in the order of the IsSave columns below. A list
    // ending in 1, 1, 0 keeps VipCards and VipJf and drops VipJe.
    std::vector<db::Variant> params{db::Variant(QStringLiteral("2027-01-01")), db::Variant(type)};
    for (int k : keep)
        params.push_back(db::Variant(k));
    // To the sender this is a plain UPDATE, but it sets off the whole emptying. The tests judge it
    // by the account set it leaves, not by the row it names.
    account.execute(QStringLiteral("Update QmTriCleaData SET BeginDate=:NDate, EndDate='2500-12-01', CleaType=:P1,IsSaveHpdan=:P2, "
                                   "IsSaveBom=:P3, IsSaveJHOrder=:P4, IsSaveXSOrder=:P5,IsSaveKc=:P6, IsSavePrice=:P7, "
                                   "IsSaveAcc1=:P8, IsSaveAcc2=:P9, IsSaveVipCards=:P10,IsSaveVipJf=:P11, IsSaveVipJe=:P12"),
                    params);
}

TEST_F(AccountAdminRules, EmptyingKeepsWhatIsTickedAndCarriesBalancesOverAsOpenings)
{
    account->execute(QStringLiteral("INSERT INTO QmBalance (NDate) VALUES ('2026-12-01')"), {});
    // Without bills and open amounts on both the customers' and the suppliers' side, the emptying
    // would have nothing to remove or carry over, and the comparisons below would prove nothing.
    ASSERT_GT(count("SELECT count(*) FROM XS"), 0);
    ASSERT_GT(count("SELECT count(*) FROM Khysmx WHERE J_JEWF <> 0"), 0);
    ASSERT_GT(count("SELECT count(*) FROM Gysyfmx WHERE J_JEWF <> 0"), 0);
    const auto text = [&](const char *sql) {
        QString out;
        for (const auto &r : account->selectNative(QLatin1String(sql)).rows) {
            for (const auto &v : r)
                out += v.toString() + u'\t';
            out += u'\n';
        }
        return out;
    };
    // Rows with neither quantity nor value are left out, since they have no balance to carry over.
    const char *stock = "SELECT Ckbh, Hpbh, Scpc, Scpc2, round(S_KCSL, 4), round(J_KCJE, 2) FROM Inventory "
                        "WHERE S_KCSL <> 0 OR J_KCJE <> 0 ORDER BY 1, 2, 3, 4";
    const char *owed = "SELECT ItemBh, round(J_DUE, 2), round(J_Advance, 2), round(J_Sub, 2) FROM KhdanEx ORDER BY ItemBh";
    const char *due = "SELECT ItemBh, round(J_DUE, 2), round(J_Advance, 2) FROM GysdanEx ORDER BY ItemBh";
    const char *cash = "SELECT ItemBh, J_JESUM FROM Item_Account ORDER BY ItemBh";
    const char *cards = "SELECT ItemBh, JFSum FROM Khdan WHERE ItemType = 8 ORDER BY ItemBh";
    const QString stockBefore = text(stock), owedBefore = text(owed), dueBefore = text(due), cashBefore = text(cash),
                  cardsBefore = text(cards);
    const int orders = count("SELECT count(*) FROM XSOrder"), goods = count("SELECT count(*) FROM Hpdan");
    const int triggers = count("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'");
    // Triggers of the connection's temporary schema are not listed in the main sqlite_master, so
    // they are counted apart; both numbers must be the same after the emptying.
    const int checks = count("SELECT count(*) FROM temp.sqlite_master WHERE type = 'trigger'");

    // At least one card must hold stored value, or dropping it could not be told from having had
    // none.
    ASSERT_GT(count("SELECT count(*) FROM Khdan WHERE ItemType = 8 AND J_VIPJE <> 0"), 0);
    // The boxes as the page shows them at first, the cards' points carried
    // over, their stored value not.
    emptyAccountSet(*account, QStringLiteral("QmSYSDEVCLEA"), {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0});

    for (const char *bills : {"SELECT count(*) FROM XS", "SELECT count(*) FROM XSMx", "SELECT count(*) FROM JH",
                              "SELECT count(*) FROM XSSK", "SELECT count(*) FROM lark_posting",
                              "SELECT count(*) FROM Khysmx WHERE IdenGuid NOT IN (SELECT IdenGuid FROM khdanQc)",
                              "SELECT count(*) FROM BillAcc",
                              "SELECT count(*) FROM KHVIPSave", "SELECT count(*) FROM lark_empty_request"})
        EXPECT_EQ(count(bills), 0) << bills;
    EXPECT_EQ(count("SELECT count(*) FROM XSOrder"), orders);
    EXPECT_EQ(count("SELECT count(*) FROM Hpdan"), goods);
    EXPECT_EQ(text(stock), stockBefore);
    // The opening rows are read in the column order and rounding of the stock query, so the two
    // texts can be compared directly. No condition leaves out zero rows here: an opening with
    // neither quantity nor value would make the texts differ.
    EXPECT_EQ(text("SELECT Ckbh, Hpbh, Scpc, Scpc2, round(S_KCQC, 4), round(J_JE, 2) FROM InventoryQc ORDER BY 1, 2, 3, 4"),
              stockBefore);
    EXPECT_EQ(text(owed), owedBefore);
    EXPECT_EQ(text(due), dueBefore);
    EXPECT_EQ(text(cash), cashBefore);
    EXPECT_EQ(text(cards), cardsBefore);
    // An account's whole balance is its opening now, with no movement beside it.
    EXPECT_EQ(count("SELECT count(*) FROM Item_Account WHERE J_JE <> 0 OR J_QCJE <> J_JESUM"), 0);
    // The same for the cards: the points are all opening points with none added since, and the
    // stored value, the box not ticked, is zero.
    EXPECT_EQ(count("SELECT count(*) FROM Khdan WHERE JFQC <> JFSum OR JFAdd <> 0 OR J_VIPJE <> 0"), 0);
    // The two counts together say that the period day entered at the start was replaced by the day
    // of the emptying and nothing else is there.
    EXPECT_EQ(count("SELECT count(*) FROM QmBalance"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM QmBalance WHERE NDate = '2027-01-01 00:00:00'"), 1);
    // The rules stand again: an opening may be entered, a bill saved and posted.
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"), triggers);
    EXPECT_EQ(count("SELECT count(*) FROM temp.sqlite_master WHERE type = 'trigger'"), checks);
    EXPECT_EQ(account->selectNative(QStringLiteral("PRAGMA integrity_check")).rows[0][0].toString(), QStringLiteral("ok"));
}

TEST_F(AccountAdminRules, EmptyingEverythingLeavesOnlyTheSpecialPartnersAndNoFigures)
{
    // Nearly all boxes are ticked, goods, orders and stock among them, and yet those tables must
    // come out empty: with this type the ticks do not save them.
    emptyAccountSet(*account, QStringLiteral("QmCLEAALL"), {1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1});
    for (const char *empty : {"SELECT count(*) FROM Hpdan", "SELECT count(*) FROM HpdanUnit", "SELECT count(*) FROM XSOrder",
                              "SELECT count(*) FROM HpListStru", "SELECT count(*) FROM Inventory",
                              "SELECT count(*) FROM InventoryQc", "SELECT count(*) FROM Khysmx",
                              "SELECT count(*) FROM Gysyfmx", "SELECT count(*) FROM Price_Kh",
                              "SELECT count(*) FROM Khdan WHERE ItemType <= 10 AND upper(ItemBh) <> 'POS8866'",
                              "SELECT count(*) FROM Gysdan", "SELECT count(*) FROM Item_Account WHERE J_JESUM <> 0"})
        EXPECT_EQ(count(empty), 0) << empty;
    // The condition is the exact opposite of the one in the list above, so the partners counted
    // here are those the emptying has to spare.
    EXPECT_GT(count("SELECT count(*) FROM Khdan WHERE ItemType > 10 OR upper(ItemBh) = 'POS8866'"), 0);
    // Settings and the dictionary stay.
    EXPECT_GT(count("SELECT count(*) FROM QmAccountOption"), 0);
    EXPECT_GT(count("SELECT count(*) FROM QmDBSetInfo"), 0);
    // The accounts themselves stay as rows; the list above has asked that none of them still shows
    // a balance.
    EXPECT_GT(count("SELECT count(*) FROM Item_Account"), 0);
}

TEST_F(AccountAdminRules, AnEmptyingWithAnUnknownTypeChangesNothing)
{
    // The type "ALL" is neither of the two the tests above send with success. An unknown type must
    // be refused before a single row is removed, not treated as one of them.
    const QString before = dump();
    EXPECT_THROW(emptyAccountSet(*account, QStringLiteral("ALL"), {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0}), sql::SqlError);
    EXPECT_EQ(dump(), before);
}

}  // namespace
