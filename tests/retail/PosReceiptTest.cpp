// The till's receipt on a real larksrv with the demo firm: goods scanned
// into the entry bar, paid in the settlement window, saved with its stock
// and money posted, printed to a file printer, and the day closed.

#include "PosSupport.h"

#include "core/QmAccountOption.h"
#include "core/QmQueryExp.h"
#include "core/SysPublicFx.h"
#include "platform/db/FieldValues.h"
#include "platform/ui/FormUtils.h"
#include "queries/QmQueryFx.h"
#include "retail/PosDayStatFr.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTest>

namespace {

using fields::same;
using postest::PosTill;

// The day closed as the cashier closes it: "POS日结" opened from the main
// window, "开始日结" pressed and its question answered Yes.
void closeDay()
{
    billtest::BoxAnswers boxes(ui::IDYES);
    EXPECT_TRUE(postest::WithCommandWindow<TPosDayStat>("NPosDayStat", [](TPosDayStat &w) { w.Button1->click(); }));
    EXPECT_EQ(boxes.texts, (QStringList{GetLangText(QStringLiteral("PosDayStat01")), GetLangText(QStringLiteral("PosDayStat02"))}));
}

// Scanned, paid in cash with change, saved: the goods leave the register's
// warehouse, the cash account takes the amount due, the receipt prints.
TEST_F(PosTill, AReceiptRungUpPaidAndSavedPostsStockAndMoney)
{
    ASSERT_NE(open(), nullptr);
    const double stockBefore = value(QStringLiteral("SELECT coalesce(sum(S_KCSL),0) AS V FROM Inventory WHERE Hpbh='HP002'"));
    const double cashBefore = value(QStringLiteral("SELECT J_JE AS V FROM Item_Account WHERE ItemName='现金'"));
    EXPECT_EQ(enter(QStringLiteral("6923456000032")), QString());
    EXPECT_EQ(enter(QStringLiteral("6923456000032")), QString());
    ASSERT_EQ(till->SqlDetail->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(till->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 2);
    const double total = header("J_JEHSSUM");
    ASSERT_GT(total, 0);
    EXPECT_FALSE(till->QmLabelPayOk->isVisible());

    double due = 0;
    pay(QStringLiteral("现金"), 100, &due);
    till->QmBtnCash->click();
    EXPECT_DOUBLE_EQ(due, total);
    const QString guid = till->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    const QString billNo = till->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
    ASSERT_TRUE(billNo.startsWith(QStringLiteral("PS"))) << billNo.toStdString();
    EXPECT_DOUBLE_EQ(header("J_JEWF"), 0);
    EXPECT_TRUE(till->QmLabelPayOk->isVisible());

    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEFK AS V FROM PS WHERE IdenGuid=:P1"), {guid}), total);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT j_Cash AS V FROM PS WHERE IdenGuid=:P1"), {guid}), total);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_Back AS V FROM BillAcc WHERE BillGuid=:P1"), {guid}), RoundDec(100 - total, 2));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT coalesce(sum(S_KCSL),0) AS V FROM Inventory WHERE Hpbh='HP002'")),
                     stockBefore - 2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JE AS V FROM Item_Account WHERE ItemName='现金'")),
                     RoundDec(cashBefore + total, 2));
    QFile receipt(dir.filePath(QStringLiteral("receipt.prn")));
    ASSERT_TRUE(receipt.open(QIODevice::ReadOnly));
    const QString printed = io::fromGbk(receipt.readAll());
    EXPECT_TRUE(printed.contains(billNo)) << printed.toStdString();
}

// A walk-in receipt is not read back after its save: what the window holds
// -- the number the server gave it, the lines' keys -- is what a fresh read
// finds, and the receipt can be changed and saved again at once.
TEST_F(PosTill, AWalkInReceiptSavedHoldsWhatTheServerStored)
{
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(enter(QStringLiteral("6923456000032")), QString());
    EXPECT_EQ(enter(QStringLiteral("6923456000018")), QString());
    pay(QStringLiteral("现金"), 100);
    till->QmBtnCash->click();
    ASSERT_TRUE(till->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString().startsWith(QStringLiteral("PS")));
    // Every column the window holds, against the row as stored.
    auto same = [](TDataSetQm &held, const QString &sql, const QString &key) {
        TDataSetQm stored(nullptr, QStringLiteral("Stored"));
        OpenSQL(sql, {key}, &stored);
        ASSERT_FALSE(stored.IsEmpty()) << sql.toStdString();
        for (stored.First(); !stored.Eof(); stored.Next()) {
            ASSERT_TRUE(held.Locate(QStringLiteral("IdenGuid"), stored.GetFieldValue(QStringLiteral("IdenGuid"))));
            for (int i = 0; i < stored.FieldCount(); ++i) {
                const db::Field &s = stored.fieldAt(i);
                const db::Field *h = held.FindField(s.fieldName());
                if (!h)
                    continue;
                EXPECT_EQ(h->asString(), s.asString()) << s.fieldName().toStdString();
            }
        }
    };
    const QString guid = till->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    same(*till->SqlMaster, QStringLiteral("SELECT * FROM PS WHERE IdenGuid=:P1"), guid);
    same(*till->SqlDetail, QStringLiteral("SELECT * FROM PSMx WHERE BillGuid=:P1"), guid);

    till->SqlDetail->First();
    till->SqlDetail->Edit();
    till->SqlDetail->FieldByName(QStringLiteral("BZ_PSMX")).setValue(QStringLiteral("改"));
    till->SqlDetail->Post();
    till->QmBtnSaveClick(till->QmBtnSave);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM PSMx WHERE BillGuid=:P1 AND BZ_PSMX='改'"), {guid}), 1);
}

// The message table with one text reworded, as its window lets the firm
// reword it; the table as the server has it comes back at the end.
class RewordedMessage
{
public:
    RewordedMessage(const QString &key, const QString &text)
    {
        TDataSetQm rows(nullptr, QStringLiteral("Messages"));
        OpenSQL(QStringLiteral("SELECT * FROM QmMessages"), &rows);
        m_server = rows.Data();
        db::DataPacket reworded = m_server;
        const int id = reworded.fieldIndex(QStringLiteral("ObjID")), zh = reworded.fieldIndex(QStringLiteral("ObjC2052"));
        for (auto &row : reworded.rows)
            if (row[size_t(id)].toString() == key) {
                original = row[size_t(zh)].toString();
                row[size_t(zh)] = db::Variant(text);
            }
        EXPECT_TRUE(MessageTableFromPacket(reworded));
    }
    ~RewordedMessage() { MessageTableFromPacket(m_server); }

    QString original;

private:
    db::DataPacket m_server;
};

// The unpaid amount below 0 and a receipt rung up but paid short are refused
// with the receipt's own message (reworded for the till, the refusal says
// the new words), and nothing reaches the server.
TEST_F(PosTill, AReceiptPaidShortOrOverIsRefused)
{
    ASSERT_NE(open(), nullptr);
    const RewordedMessage own(QStringLiteral("BillPosBill1"), QStringLiteral("本店收款与应收不符，请重收！"));
    EXPECT_EQ(own.original, QStringLiteral("收款金额与应收金额不符，不能保存！"));
    billtest::Notices notices;
    billtest::BoxAnswers boxes;
    EXPECT_EQ(enter(QStringLiteral("6923456000032")), QString());
    const double count = value(QStringLiteral("SELECT count(*) AS V FROM PS"));
    pay(QStringLiteral("现金"), 1);
    // The window stays up after the refusal; cancelled, it cancels the save.
    EXPECT_THROW(till->QmBtnCash->click(), ui::EAbort);
    EXPECT_EQ(till->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT count(*) AS V FROM PS")), count);

    till->SqlMaster->Edit();
    till->SqlMaster->FieldByName(QStringLiteral("J_JEWF")).setValue(-1.0);
    till->SqlMaster->Post();
    try {
        till->QmBtnSaveClick(till->QmBtnSave);
        ADD_FAILURE() << "saved";
    } catch (const ui::EAbort &) {
    }
    const QString refusal = QStringLiteral("本店收款与应收不符，请重收！");
    EXPECT_TRUE(notices.texts.contains(refusal) || boxes.texts.contains(refusal))
        << notices.texts.join(u'|').toStdString() << ' ' << boxes.texts.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT count(*) AS V FROM PS")), count);
}

// After the first receipt of the session, pressing "收款" to a receipt saved
// and printed asks the server for nothing but the save: the clock, the
// options and the payment methods are known by then. Each time the window
// opens on the register's account, both of its columns open to typing.
TEST_F(PosTill, AReceiptAfterTheFirstTakesOneServerCall)
{
    ASSERT_NE(open(), nullptr);
    for (int receipt = 0; receipt < 2; ++receipt) {
        SCOPED_TRACE(receipt);
        EXPECT_EQ(enter(QStringLiteral("6923456000032")), QString());
        EXPECT_EQ(enter(QStringLiteral("6923456000018")), QString());
        QString opened;
        onCheckout([&opened](TBillCheckout &w) {
            auto state = [&w](const char *field) {
                const int c = w.DBGridAcc->columnOfField(QLatin1String(field));
                return c < 0 ? QStringLiteral("none") : w.DBGridAcc->column(c).readOnly ? QStringLiteral("fixed") : QStringLiteral("open");
            };
            opened = w.SQLAcc->FieldByName(QStringLiteral("AccName")).asString() + u' ' + state("AccName") + u' ' + state("J_Gat");
            w.SQLAcc->Edit();
            w.SQLAcc->FieldByName(QStringLiteral("J_Gat")).setValue(w.AmountDue());
            w.QmBtnOK->click();
        });
        channel->operations.clear();
        till->QmBtnCash->click();
        ASSERT_EQ(header("J_JEWF"), 0);
        ASSERT_TRUE(till->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString().startsWith(QStringLiteral("PS")));
        EXPECT_EQ(opened, QStringLiteral("现金 open open"));
        if (receipt > 0) {
            EXPECT_EQ(channel->operations.join(u' ').toStdString(), "ApplyUpdatesEx");
        }
        till->QmBtnNewBillClick(till->QmBtnNewBill);
    }
}

// The settlement window shown for the next receipt is the same window: it
// shows that receipt's amount and a fresh line for the method, the settings
// saved on its settings page, and forgets what was changed there unsaved.
TEST_F(PosTill, TheSettlementWindowShownAgainKeepsItsSavedSettingsAndShowsTheNewReceipt)
{
    ASSERT_NE(open(), nullptr);
    // The account set serves the suite's other receipts: its settings go back.
    const auto restore = qScopeGuard([name = till->Name()] {
        SetOption(name + QStringLiteral("_UseAutoLosAsk"), QStringLiteral("0"), MyLocale.LoginUserID);
        SetOption(name + QStringLiteral("_UseAutoAdvanceDec"), QStringLiteral("0"), MyLocale.LoginUserID);
    });
    const QString codes[] = {QStringLiteral("6923456000032"), QStringLiteral("6923456000018")};
    TBillCheckout *first = nullptr;
    for (int receipt = 0; receipt < 2; ++receipt) {
        SCOPED_TRACE(receipt);
        EXPECT_EQ(enter(codes[receipt]), QString());
        const double total = header("J_JEHSSUM");
        struct {
            TBillCheckout *window = nullptr;
            QString due, lines, page, advanceDec, advancePay;
            bool losAsk = false, amountColumn = false;
        } seen;
        onCheckout([&seen, this](TBillCheckout &w) {
            seen.window = &w;
            seen.due = w.DBEditJehs->text();
            for (int pos = 0; pos < w.SQLAcc->RecordCount(); ++pos)
                seen.lines += w.SQLAcc->valueAt(w.SQLAcc->BookmarkAt(pos), w.SQLAcc->FieldByName(QStringLiteral("AccName")).index()).toString() + u';';
            seen.page = w.PageControl1->currentWidget()->objectName();
            seen.losAsk = w.DBCheckBoxUseAutoLosAsk->isChecked();
            seen.advanceDec = w.DBNumEditAutoAdvanceDec->text();
            seen.advancePay = w.DBNumEditAutoAdvancePay->text();
            seen.amountColumn = w.DBGridAcc->selectedField() && same(w.DBGridAcc->selectedField()->fieldName(), "J_Gat");
            // The first time the settings are changed and saved, then one
            // of them changed again and left unsaved.
            if (!w.DBCheckBoxUseAutoLosAsk->isChecked()) {
                w.QmBtnCfg->click();
                w.DBCheckBoxUseAutoLosAsk->setChecked(true);
                w.DBNumEditAutoAdvanceDec->setText(QStringLiteral("3"));
                w.QmBtnSaveCfg->click();
                w.DBNumEditAutoAdvancePay->setText(QStringLiteral("999"));
                w.QmBtnExit->click();
            }
            w.SQLAcc->Edit();
            w.SQLAcc->FieldByName(QStringLiteral("J_Gat")).setValue(w.AmountDue());
            w.QmBtnOK->click();
        });
        till->QmBtnCash->click();
        ASSERT_EQ(header("J_JEWF"), 0);
        ASSERT_NE(seen.window, nullptr);
        if (!first)
            first = seen.window;
        EXPECT_EQ(seen.window, first);
        EXPECT_EQ(seen.due, QString::number(total, 'f', 2));
        EXPECT_EQ(seen.lines, QStringLiteral("现金;"));
        EXPECT_EQ(seen.page, QStringLiteral("TabSheetPay"));
        EXPECT_TRUE(seen.amountColumn);
        EXPECT_EQ(seen.losAsk, receipt > 0);
        EXPECT_EQ(seen.advanceDec, receipt > 0 ? QStringLiteral("3") : QStringLiteral("0"));
        EXPECT_EQ(seen.advancePay, QStringLiteral("100"));
        till->QmBtnNewBillClick(till->QmBtnNewBill);
    }
    EXPECT_TRUE(GetOptionBool(till->Name() + QStringLiteral("_UseAutoLosAsk"), MyLocale.LoginUserID));
}

// What the settlement window shows as it opens, and its grid's state.
struct Opening
{
    QString due, paid, change, open, lines, columns, focus;
    bool operator==(const Opening &) const = default;
};

Opening seenIn(TBillCheckout &w)
{
    Opening o{w.DBEditJehs->text(), w.DBEditGat->text(), w.DBEditGatback->text(), w.DBEditJEWF->text()};
    const int name = w.SQLAcc->FieldByName(QStringLiteral("AccName")).index();
    const int gat = w.SQLAcc->FieldByName(QStringLiteral("J_Gat")).index();
    for (int pos = 0; pos < w.SQLAcc->RecordCount(); ++pos) {
        const db::Bookmark line = w.SQLAcc->BookmarkAt(pos);
        o.lines += w.SQLAcc->valueAt(line, name).toString() + u'=' + w.SQLAcc->valueAt(line, gat).toString() + u';';
    }
    for (const char *field : {"AccName", "J_Gat"}) {
        const int c = w.DBGridAcc->columnOfField(QLatin1String(field));
        o.columns += QLatin1String(c < 0 ? "none " : w.DBGridAcc->column(c).readOnly ? "fixed " : "open ");
    }
    // The typing goes to the amount of the line.
    const QWidget *focus = w.focusWidget();
    o.focus = (focus ? focus->objectName() : QStringLiteral("nothing")) + u' '
              + (w.DBGridAcc->selectedField() ? w.DBGridAcc->selectedField()->fieldName() : QStringLiteral("no field"));
    return o;
}

std::ostream &operator<<(std::ostream &out, const Opening &o)
{
    return out << qPrintable(o.due + u'|' + o.paid + u'|' + o.change + u'|' + o.open + u'|' + o.lines + u'|' + o.columns + u'|' + o.focus);
}

// Cancelled with an amount typed, the window leaves the receipt as it was:
// opened again, and for every later receipt of the same goods, it shows what
// it showed the first time.
TEST_F(PosTill, TheSettlementWindowOpensAlikeAfterACancelAndForEveryReceipt)
{
    ASSERT_NE(open(), nullptr);
    const auto ring = [this] {
        EXPECT_EQ(enter(QStringLiteral("6923456000032")), QString());
        EXPECT_EQ(enter(QStringLiteral("6923456000018")), QString());
    };
    ring();
    const double total = header("J_JEHSSUM");
    ASSERT_GT(total, 1);
    Opening first, again;
    onCheckout([&first](TBillCheckout &w) {
        first = seenIn(w);
        w.SQLAcc->Edit();
        w.SQLAcc->FieldByName(QStringLiteral("J_Gat")).setValue(1.0);
        w.QmBtnCancel->click();
    });
    try {
        till->QmBtnCash->click();
    } catch (const ui::EAbort &) {
    }
    EXPECT_EQ(first.due, QString::number(total, 'f', 2));
    EXPECT_EQ(first.lines, QStringLiteral("现金=0;"));
    EXPECT_EQ(first.columns, QStringLiteral("open open "));
    EXPECT_EQ(first.focus, QStringLiteral("DBGridAcc J_Gat"));
    // Nothing of the cancelled payment stays with the receipt.
    EXPECT_EQ(till->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    EXPECT_DOUBLE_EQ(header("J_JEWF"), total);
    EXPECT_DOUBLE_EQ(header("J_FkJEPay"), 0);
    EXPECT_EQ(till->Settlement->SQLAcc->RecordCount(), 0);

    onCheckout([&again](TBillCheckout &w) {
        again = seenIn(w);
        w.QmBtnCancel->click();
    });
    try {
        till->QmBtnCash->click();
    } catch (const ui::EAbort &) {
    }
    EXPECT_EQ(again, first);

    for (int receipt = 0; receipt < 10; ++receipt) {
        SCOPED_TRACE(receipt);
        if (receipt > 0)
            ring();
        Opening seen;
        onCheckout([&seen](TBillCheckout &w) {
            seen = seenIn(w);
            w.SQLAcc->Edit();
            w.SQLAcc->FieldByName(QStringLiteral("J_Gat")).setValue(w.AmountDue());
            w.QmBtnOK->click();
        });
        till->QmBtnCash->click();
        ASSERT_EQ(header("J_JEWF"), 0);
        EXPECT_EQ(seen, first);
        till->QmBtnNewBillClick(till->QmBtnNewBill);
    }
}

// Every amount typed in the settlement window moves what the receipt has
// received and what it still owes at once; the goods' total stays what the
// lines add up to, and the receipt is saved with the last amount.
TEST_F(PosTill, EachAmountTypedInTheSettlementWindowMovesTheReceiptsSums)
{
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(enter(QStringLiteral("6923456000032")), QString());
    EXPECT_EQ(enter(QStringLiteral("6923456000018")), QString());
    const double total = header("J_JEHSSUM");
    ASSERT_GT(total, 3);
    struct Sums {
        double goods, received, open, pay;
        QString shown;
        bool operator==(const Sums &) const = default;
    };
    std::vector<Sums> seen;
    onCheckout([this, &seen](TBillCheckout &w) {
        w.SQLAcc->Edit();
        for (double amount : {1.0, 2.5, 0.0, w.AmountDue()}) {
            w.SQLAcc->Edit();
            w.SQLAcc->FieldByName(QStringLiteral("J_Gat")).setValue(amount);
            seen.push_back({header("J_JEHSSUM"), header("J_JEFK"), header("J_JEWF"), header("J_FkJEPay"), w.DBEditGat->text()});
        }
        w.QmBtnOK->click();
    });
    till->QmBtnCash->click();
    const auto paid = [total](double amount) {
        return Sums{total, amount, RoundDec(total - amount, 2), amount, QString::number(amount, 'f', 2)};
    };
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], paid(1.0));
    EXPECT_EQ(seen[1], paid(2.5));
    EXPECT_EQ(seen[2], paid(0.0));
    EXPECT_EQ(seen[3], paid(total));
    const QString guid = till->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEHSSUM AS V FROM PS WHERE IdenGuid=:P1"), {guid}), total);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEWF AS V FROM PS WHERE IdenGuid=:P1"), {guid}), 0);
}

// Left without a save by whatever way -- Cancel, Escape, the close box, the
// run ended from code -- the settlement window puts the receipt back as it
// was; a mobile payment on it keeps the window up until it is saved or gone.
TEST_F(PosTill, EveryWayOutOfTheSettlementWindowWithoutASavePutsTheReceiptBack)
{
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(enter(QStringLiteral("6923456000032")), QString());
    const double total = header("J_JEHSSUM");
    ASSERT_GT(total, 1);
    const std::pair<const char *, std::function<void(TBillCheckout &)>> ways[] = {
        {"Cancel", [](TBillCheckout &w) { w.QmBtnCancel->click(); }},
        {"Escape", [](TBillCheckout &w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"close box", [](TBillCheckout &w) { w.close(); }},
        {"done", [](TBillCheckout &w) { w.done(ui::mrCancel); }},
    };
    const auto payOne = [](TBillCheckout &w) {
        w.SQLAcc->Edit();
        w.SQLAcc->FieldByName(QStringLiteral("J_Gat")).setValue(1.0);
        w.SQLAcc->Post();
    };
    for (const auto &[how, leave] : ways) {
        SCOPED_TRACE(how);
        bool up = false;
        onCheckout([&, leave = leave](TBillCheckout &w) {
            payOne(w);
            leave(w);
            up = w.isVisible();
        });
        try {
            till->QmBtnCash->click();
        } catch (const ui::EAbort &) {
        }
        EXPECT_FALSE(up);
        EXPECT_EQ(till->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
        EXPECT_DOUBLE_EQ(header("J_JEWF"), total);
        EXPECT_DOUBLE_EQ(header("J_FkJEPay"), 0);
        EXPECT_EQ(till->Settlement->SQLAcc->RecordCount(), 0);

        // A line paid by phone refuses the way out with the window's warning.
        billtest::BoxAnswers boxes(ui::IDOK);
        bool keptUp = false;
        onCheckout([&, leave = leave](TBillCheckout &w) {
            payOne(w);
            w.SQLAcc->Edit();
            w.SQLAcc->FieldByName(QStringLiteral("AccType")).setValue(8);
            w.SQLAcc->Post();
            leave(w);
            keptUp = w.isVisible();
            w.SQLAcc->Delete();
            leave(w);
        });
        try {
            till->QmBtnCash->click();
        } catch (const ui::EAbort &) {
        }
        EXPECT_TRUE(keptUp);
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("已经移动支付，请保存结算！")});
        EXPECT_EQ(till->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
        EXPECT_DOUBLE_EQ(header("J_JEWF"), total);
    }
}

// A new line takes the receipt's discount and salesperson.
TEST_F(PosTill, ANewLineTakesTheHeadersDiscountAndSalesperson)
{
    ASSERT_NE(open(), nullptr);
    till->SqlMaster->Edit();
    till->SqlMaster->FieldByName(QStringLiteral("ZK")).setValue(90.0);
    till->SqlMaster->FieldByName(QStringLiteral("Ywbh")).setValue(QStringLiteral("Y007"));
    till->SqlMaster->Post();
    EXPECT_EQ(enter(QStringLiteral("6923456000032")), QString());
    EXPECT_DOUBLE_EQ(till->SqlDetail->FieldByName(QStringLiteral("ZK")).asFloat(), 90);
    EXPECT_EQ(till->SqlDetail->FieldByName(QStringLiteral("Ywbh")).asString(), QStringLiteral("Y007"));
}

// Fifty receipts scanned and paid, half in cash, half by card: the day
// closing totals per account equal what the receipts took, and a second
// closing finds nothing new.
TEST_F(PosTill, TheDayClosingTotalsEachAccountsTake)
{
    ASSERT_NE(open(), nullptr);
    const char *const codes[] = {"6923456000018", "6923456000032"};
    QElapsedTimer scans;
    qint64 slowest = 0;
    for (int i = 0; i < 50; ++i) {
        for (int k = 0; k <= i % 3; ++k) {
            scans.start();
            ASSERT_EQ(enter(QLatin1String(codes[(i + k) % 2])), QString()) << i;
            slowest = qMax(slowest, scans.elapsed());
        }
        const double total = header("J_JEHSSUM");
        pay(i % 2 ? QStringLiteral("工商银行基本户") : QStringLiteral("现金"), total);
        till->QmBtnCash->click();
        ASSERT_EQ(header("J_JEWF"), 0) << i;
        till->QmBtnNewBillClick(till->QmBtnNewBill);
    }
    RecordProperty("slowest_scan_ms", int(slowest));
    closeDay();
    for (const char *account : {"现金", "工商银行基本户"}) {
        SCOPED_TRACE(account);
        const double paid = value(QStringLiteral("SELECT sum(a.J_Pay) AS V FROM BillAcc a JOIN PS p ON p.IdenGuid=a.BillGuid "
                                                 "WHERE a.AccName=:P1"),
                                  {QString::fromUtf8(account)});
        EXPECT_GT(paid, 0);
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT sum(J_JE) AS V FROM PosDaySumMx WHERE AccName=:P1"), {QString::fromUtf8(account)}),
                         paid);
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT sum(NCount) AS V FROM PosDaySumMx WHERE AccName=:P1"), {QString::fromUtf8(account)}),
                         value(QStringLiteral("SELECT count(DISTINCT a.BillGuid) AS V FROM BillAcc a JOIN PS p ON p.IdenGuid=a.BillGuid "
                                              "WHERE a.AccName=:P1"),
                               {QString::fromUtf8(account)}));
    }
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT count(*) AS V FROM PS WHERE DaySumGuid=''")), 0);
    // The cashier reads the totals per account in the day-closing summary.
    // Its condition dialog is left at once with no condition.
    const auto dialog = TQmQueryExp::ConditionDialog;
    TQmQueryExp::ConditionDialog = [](TDataSetQm *, TQmQueryExp *exp) {
        exp->DoExecute(nullptr);
        return true;
    };
    auto *summary = qobject_cast<TQmQuery *>(QmQueryByName(QStringLiteral("QyPosDaySum"), nullptr, 6));
    TQmQueryExp::ConditionDialog = dialog;
    ASSERT_TRUE(summary);
    ASSERT_TRUE(summary->SqlQmQuery->Active());
    QHash<QString, double> shown;
    for (summary->SqlQmQuery->First(); !summary->SqlQmQuery->Eof(); summary->SqlQmQuery->Next())
        shown[summary->SqlQmQuery->GetFieldValue(QStringLiteral("AccName")).toString()] +=
            summary->SqlQmQuery->GetFieldValue(QStringLiteral("J_JE")).toDouble();
    for (const char *account : {"现金", "工商银行基本户"})
        EXPECT_DOUBLE_EQ(RoundDec(shown.value(QString::fromUtf8(account)), 2),
                         value(QStringLiteral("SELECT sum(J_JE) AS V FROM PosDaySumMx WHERE AccName=:P1"), {QString::fromUtf8(account)}))
            << account;
    summary->close();
    const double closings = value(QStringLiteral("SELECT count(*) AS V FROM PosDaySum"));
    closeDay();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT count(*) AS V FROM PosDaySum")), closings);
}

// The receipt names its header and line columns through its tables'
// handles: each finds its column in the data sets the window opens.
TEST_F(PosTill, EveryHandleFindsItsColumn)
{
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(till->SqlDetail->Active());
    EXPECT_EQ(fields::missing(till->Head.all()), QStringList());
    EXPECT_EQ(fields::missing(till->Lines.all()), QStringList());
    EXPECT_EQ(fields::missing(std::tie(till->LineSellerName)), QStringList());
}

}  // namespace
