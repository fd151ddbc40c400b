// The finance menu (财务, Alt+U) as a new bookkeeper walks it, keys only,
// each walk ending with what the server stored.

#include "MenuSteps.h"


#include "components/edits/DBEditQm.h"
#include "queries/QmQueryFx.h"
#include "queries/SysDBQueryFr.h"
#include "trade/Item_GysdanQcFr.h"
#include "trade/Item_KhdanQcFr.h"

using namespace walk;

namespace {

class FinanceMenuWalk : public MenuSteps
{
protected:
    template<class T> T *opened(const QString &item)
    {
        fault(menuItem(item));
        T *w = nullptr;
        if (!WaitUntil([&] {
                w = qobject_cast<T *>(front());
                return w && !QApplication::activeModalWidget();
            })) {
            problem(item + QStringLiteral(" brought no window; in front ") + Describe(front()));
            return nullptr;
        }
        WaitForServer();
        if (const QString where = inFrontWithKeyboard(w); !where.isEmpty())
            problem(item + QStringLiteral(" opened: ") + where);
        return w;
    }
};

// The partner by the key its label shows, typed, Enter.
inline void partnerByLabel(MenuSteps &, TQmBillData *bill, const QString &code, QStringList &faults)
{
    QLabel *label = ui::FindChildByName<QLabel>(bill, QStringLiteral("QmLabelItembh"));
    const QKeySequence key = label ? QKeySequence::mnemonic(label->text()) : QKeySequence();
    if (key.isEmpty()) {
        faults << QStringLiteral("the partner's label shows no key");
        return;
    }
    Press(key[0].key(), key[0].keyboardModifiers());
    if (!label->buddy() || QApplication::focusWidget() != label->buddy())
        faults << key.toString() + QStringLiteral(" put the keyboard on ") + Describe(QApplication::focusWidget());
    Press(Qt::Key_A, Qt::ControlModifier);
    Type(code);
    Press(Qt::Key_Return);
    WaitForServer();
    if (bill->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString() != code)
        faults << QStringLiteral("the partner typed was not taken");
}

struct Opening
{
    const char *item;
    const char *partner;
    const char *table;
    const char *partners;
};

// 客户期初应收 and 供应商期初应付: the window opens in the partners' list;
// the partner found by the quick search (F3, his code, Enter), Alt+E starts
// editing, F2 adds an opening item in the grid below: its date typed, Enter,
// the kind kept, Enter, the amount typed, Enter. The item is stored at once
// with that amount.
TEST_F(FinanceMenuWalk, OpeningBalancesTypedForAPartner)
{
    const Opening cases[] = {
        {"NItem_KhdanQc", "K003", "khdanQc", "Khdan"},
        {"NItem_GysdanQc", "G003", "GysdanQc", "Gysdan"},
    };
    for (const Opening &c : cases) {
        SCOPED_TRACE(c.item);
        auto *w = opened<TItem_PartnerQcFx>(QLatin1String(c.item));
        ASSERT_TRUE(w) << problems.join(u'\n').toStdString();
        EXPECT_EQ(QApplication::focusWidget(), w->DBGridQm1) << "opened on " << Describe(QApplication::focusWidget()).toStdString();
        Press(Qt::Key_F3);
        EXPECT_EQ(QApplication::focusWidget(), w->DBEditSearch) << "F3 went to " << Describe(QApplication::focusWidget()).toStdString();
        Type(QLatin1String(c.partner));
        Press(Qt::Key_Return);
        WaitForServer();
        EXPECT_EQ(text(*w->SqlItem, "ItemBh"), QLatin1String(c.partner)) << "the quick search did not find the partner by his code";
        EXPECT_EQ(w->SqlItem->RecordCount(), 1);
        Press(Qt::Key_E, Qt::AltModifier);
        EXPECT_TRUE(WaitUntil([w] { return w->DBCheckBoxEditState->isChecked(); }, 5000)) << "Alt+E started no editing";
        Press(Qt::Key_F2);
        ASSERT_TRUE(inside(w->DBGridQc)) << "F2 left the keyboard on " << Describe(QApplication::focusWidget()).toStdString();
        for (const QString &cell : {QStringLiteral("2026-01-01"), QString(), QStringLiteral("350")}) {
            Type(cell);
            Press(Qt::Key_Return);
            WaitForServer();
        }
        closeWindows();
        StoredRows db(dbFile());
        EXPECT_EQ(db.value(QStringLiteral("SELECT group_concat(substr(q.NDate, 1, 10) || '=' || q.NType || '=' || q.J_JE, ',') FROM %1 q "
                                          "JOIN %2 p ON p.IdenGuid=q.GysIdenGuid WHERE p.ItemBh=?")
                               .arg(QLatin1String(c.table), QLatin1String(c.partners)),
                           {QLatin1String(c.partner)}),
                  QStringLiteral("2026-01-01=0=350"))
            << db.error().toStdString();
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

// 应收款调整 by keys (the customer by his label's key, a line by F2: the
// kind and the amount typed, F8 saves) after a delivery to him; then
// 往来对帐单（客户） from the menu, the condition dialog narrowed to him by
// the arrows and his code typed, Enter: the statement shows both bills with
// their amounts, and its running balance ends where the server's balance of
// the customer stands.
TEST_F(FinanceMenuWalk, AStatementShowsTheBillsSavedBefore)
{
    const QString delivery = source("NBillXs", "K005");
    ASSERT_FALSE(delivery.isEmpty()) << problems.join(u'\n').toStdString();

    QString why;
    TQmBillData *adj = nullptr;
    {
        fault(menuItem(QStringLiteral("NBillXsAdj")));
        ASSERT_TRUE(WaitUntil([&] {
            adj = qobject_cast<TQmBillData *>(front());
            return adj && adj->SqlMaster->Active() && !QApplication::activeModalWidget();
        })) << "应收款调整 brought no bill";
        if (text(*adj->SqlMaster, "BillNo") != QLatin1String("NEW")) {
            Press(Qt::Key_F5);
            ASSERT_TRUE(WaitUntil([&] { return text(*adj->SqlMaster, "BillNo") == QLatin1String("NEW"); }, 10000));
        }
    }
    partnerByLabel(*this, adj, QStringLiteral("K005"), problems);
    // The kind typed in Chinese into its list, the amount beside it.
    Press(Qt::Key_F2);
    for (const QString &cell : {QStringLiteral("尾差"), QStringLiteral("100")}) {
        Type(cell);
        Press(Qt::Key_Return);
    }
    ASSERT_TRUE(save(adj)) << problems.join(u'\n').toStdString();
    const QString adjustment = text(*adj->SqlMaster, "BillNo");
    closeWindows();

    bool narrowed = false;
    const bool came = onModal<TSysDBQuery>([this] { fault(menuItem(QStringLiteral("N107"))); }, [&](TSysDBQuery *d) {
        TDataSetQm *rows = d->StruFilter;
        if (!tabTo(d->DBGridQm1))
            return;
        Press(Qt::Key_Home, Qt::ControlModifier);
        auto here = [rows] { return rows->FieldByName(QStringLiteral("Col_Field")).asString().endsWith(QLatin1String(".ItemBh"), Qt::CaseInsensitive); };
        for (int i = 0; i < 40 && !here(); ++i)
            Press(Qt::Key_Down);
        auto onText = [d] {
            const int c = d->DBGridQm1->selectedColumn();
            return c >= 0 && d->DBGridQm1->column(c).fieldName == QLatin1String("Col_Text");
        };
        for (int i = 0; i < 10 && !onText(); ++i)
            Press(Qt::Key_Right);
        if (!here() || !onText()) {
            problem(QStringLiteral("the customer's condition was not reached"));
            return;
        }
        Type(QStringLiteral("K005"));
        Press(Qt::Key_Return);
        narrowed = true;
        if (!closes(d, 5000)) {
            Press(Qt::Key_N, Qt::AltModifier);
            if (!closes(d, 5000))
                problem(QStringLiteral("neither Enter nor Alt+N started the search"));
        }
    });
    ASSERT_TRUE(came && narrowed) << problems.join(u'\n').toStdString();
    TQmQuery *query = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        query = qobject_cast<TQmQuery *>(front());
        return query && query->SqlQmQuery->Active() && !query->Running();
    })) << "no statement came";
    EXPECT_EQ(inFrontWithKeyboard(query), QString());

    StoredRows db(dbFile());
    TDataSetQm *rows = query->SqlQmQuery;
    QMap<QString, double> shownAmounts;
    QString lastBalance;
    QSet<QString> partners;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        partners << text(*rows, "ItemBh");
        shownAmounts[text(*rows, "BillNo")] = rows->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat();
        lastBalance = QString::number(rows->FieldByName(QStringLiteral("J_DueSUM")).asFloat(), 'f', 2);
    }
    EXPECT_EQ(partners, QSet<QString>{QStringLiteral("K005")});
    const double sold = db.value(QStringLiteral("SELECT J_JEHSSUM FROM XS WHERE BillNo=?"), {delivery}).toDouble();
    ASSERT_GT(sold, 0) << db.error().toStdString();
    EXPECT_DOUBLE_EQ(shownAmounts.value(delivery), sold);
    EXPECT_DOUBLE_EQ(shownAmounts.value(adjustment), 100);
    EXPECT_EQ(lastBalance, QString::number(db.value(QStringLiteral("SELECT J_DueSUM FROM KhdanEx WHERE ItemBh='K005'")).toDouble(), 'f', 2));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
