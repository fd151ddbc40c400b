// A customer's workbook of bills brought into the sales delivery with the
// keyboard alone, on a real larksrv with the demo firm: the batch import
// opened from the bill's operations menu, the file chosen from the file box,
// the bills shown with their numbers before the save, the save by its key;
// then the bills as the server keeps them.

#include "SalesTestSupport.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/grid/DBGridQm.h"
#include "documents/QmBillImportVNFr.h"
#include "platform/db/DataPacket.h"
#include "platform/remote/Channel.h"
#include "support/Workbook.h"
#include "support/DeltaRecords.h"
#include "support/ServerCalls.h"
#include "support/WhenShown.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>


using namespace salestest;

namespace {

QWidget *focused()
{
    return QApplication::focusWidget();
}

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = focused();
    ASSERT_NE(target, nullptr) << "nothing has the focus";
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

void writeBook(const QString &path, const QList<QStringList> &rows)
{
    testbook::writeBook(path, rows, "订单");
}

// While the operations menu is open: the cursor goes down to the item with
// the arrow key and Enter takes it. `chosen` says whether it was there.
void chooseFromMenu(const char *item, bool *chosen)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, item, chosen] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        QAction *wanted = menu->findChild<QAction *>(QLatin1String(item));
        for (int i = 0; wanted && i < menu->actions().size() && menu->activeAction() != wanted; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        *chosen = wanted && menu->activeAction() == wanted;

        QTest::keyClick(menu, *chosen ? Qt::Key_Return : Qt::Key_Escape);
    });
    timer->start();
}

// Another clerk's delivery saved over his own connection while the import
// waits for its save: the server numbers it. Its number.
QString deliverySavedMeanwhile(quint16 port)
{
    using namespace remote;
    TcpChannel channel{QStringLiteral("tcp")};
    channel.setTarget(QStringLiteral("127.0.0.1"), port);
    channel.setClientId(QUuid::createUuid());
    larktest::callWithDefaults(channel, QStringLiteral("QmLoginSrv"), QStringLiteral("Login"), larktest::loginParams(QStringLiteral("SYSTEM")));
    const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    DeltaToApply header;
    header.ProviderName = QStringLiteral("DSPDBSrv");
    header.DataName = QStringLiteral("SqlMaster");
    header.DataAlias = QStringLiteral("XS");
    header.CommandText = QStringLiteral("Select * From XS Where IdenGuid=:P1");
    header.KeyField = QStringLiteral("IdenGuid,");
    db::DataDelta delta;
    delta.fields = {larktest::column("BillNo", db::FieldType::WideString, "XS"), larktest::column("NDate", db::FieldType::DateTime, "XS"),
                    larktest::column("Ckbh", db::FieldType::WideString, "XS"), larktest::column("ItemBh", db::FieldType::WideString, "XS"),
                    larktest::column("IdenGuid", db::FieldType::Guid, "XS")};
    delta.records = {larktest::inserted({QStringLiteral("NEW"), db::Variant(db::DateTime{remote::toDays(MyLocale.LoginDate)}),
                                         QStringLiteral("CK01"), QStringLiteral("K003"), guid})};
    header.DataDelta = db::encodeDelta(delta);
    DeltaArray array;
    array.Add(header);
    larktest::callWithDefaults(channel, QStringLiteral("QmDBSrv"), QStringLiteral("ApplyUpdatesEx"),
                               {{QStringLiteral("vDeltaArray"), array.toValue()},
                                {QStringLiteral("vBillName"), Value::string(QStringLiteral("BillXS"))},
                                {QStringLiteral("vBillGuid"), Value::string(guid)},
                                {QStringLiteral("vBillNo"), Value::string(QStringLiteral("NEW"))},
                                {QStringLiteral("vCkbh"), Value::string(QStringLiteral("CK01"))},
                                {QStringLiteral("vBillTitle"), Value::string(QStringLiteral("销售单"))}});
    return GetSQLValue(QStringLiteral("SELECT BillNo FROM XS WHERE IdenGuid=:P1"), {guid}, QStringLiteral("BillNo")).toString();
}

// The import's list as the clerk reads it: the number and customer of each
// bill shown blue (made by the import, not saved yet).
std::vector<std::pair<QString, QString>> shownNewBills(TDBGridQm &grid)
{
    std::vector<std::pair<QString, QString>> bills;
    QAbstractItemModel *m = grid.model();
    const int number = grid.columnOfField(QStringLiteral("BillNo"));
    const int customer = grid.columnOfField(QStringLiteral("ItemBh"));
    for (int r = 0; r < m->rowCount(); ++r) {
        if (grid.cellParams(m->index(r, number)).fontColor != QColor(Qt::blue))
            continue;
        bills.emplace_back(m->data(m->index(r, number)).toString(), customer >= 0 ? m->data(m->index(r, customer)).toString() : QString());
    }
    return bills;
}

class CustomerBillImport : public SalesServer
{
};

TEST_F(CustomerBillImport, AWorkbookOfBillsIsImportedByKeyboardAndSavedWithTheNumbersShown)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("客户订单.xlsx"));
    writeBook(book, {{"客户编号", "Ckmc", "Hpbh", "S_SLUnit", "D_DJ"},
                     {"K001", "总仓", "HP001", "10", "2.5"},
                     {"K002", "总仓", "HP003", "6", "3"},
                     {"K001", "总仓", "HP002", "4", "3.5"},
                     {"K777", "总仓", "HP001", "1", "2.5"}});

    TBillXS *form = openByCommand("NBillXs", "BillXS");
    ASSERT_NE(form, nullptr);
    form->activateWindow();
    QApplication::setActiveWindow(form);
    form->DBEditItembh->setFocus();
    // The import belongs to the list of bills: the browse page first, by its key.
    press(Qt::Key_V, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->EditPageActive(); }, 10000));
    QString asked;
    form->FileChoice.open = [&](const QString &filter) {
        asked = filter;
        return book;
    };

    std::vector<std::pair<QString, QString>> shown;
    QString meanwhile, log, splitBy, focusAtStart;
    bool closed = false;
    larktest::whenShown<TQmBillImportVN>([&](TQmBillImportVN &d) {
        QApplication::setActiveWindow(&d);
        focusAtStart = focused() ? focused()->objectName() : QString();
        d.DBEditFileName->setFocus();
        // Alt+Down opens what the file box's button opens: the file choice.
        press(Qt::Key_Down, Qt::AltModifier);
        splitBy = d.DBComboBoxGroup->currentText();
        press(Qt::Key_I, Qt::AltModifier);
        (void)QTest::qWaitFor([&] { return shownNewBills(*d.DBGridQm2).size() >= 2; }, 30000);
        shown = shownNewBills(*d.DBGridQm2);
        log = d.MemoLog->toPlainText();
        meanwhile = deliverySavedMeanwhile(port);
        press(Qt::Key_S, Qt::AltModifier);
        (void)QTest::qWaitFor([&] { return d.SQLMaster && d.SQLMaster->ChangeCount() == 0; }, 30000);
        press(Qt::Key_C, Qt::AltModifier);
        closed = QTest::qWaitFor([&] { return !d.isVisible(); }, 30000);
        if (!closed) {
            ADD_FAILURE() << "Alt+C left the import open";
            d.reject();
            closed = true;
        }
    });
    bool chosen = false;
    chooseFromMenu("NBillImportBat", &chosen);
    // The button's key clicks it a moment later; a key that a label of the
    // window shares only focuses the button, and Space then presses it.
    for (int i = 0; i < 3 && !closed && !QApplication::activePopupWidget(); ++i) {
        press(Qt::Key_O, Qt::AltModifier);
        if (!QTest::qWaitFor([&] { return closed || QApplication::activePopupWidget(); }, 3000)
            && focused() == form->QmBtnOperation)
            press(Qt::Key_Space);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 120000)) << "the import was not gone through and closed";
    EXPECT_TRUE(chosen);
    EXPECT_EQ(focusAtStart, QStringLiteral("DBEditFileName"));
    EXPECT_TRUE(asked.contains(QStringLiteral("*.xlsx"))) << asked.toStdString();
    EXPECT_EQ(splitBy, QStringLiteral("客户编号"));
    EXPECT_TRUE(log.contains(QStringLiteral("客户编号不存在:K777,忽略..."))) << log.toStdString();

    // One bill per customer, in the file's order of groups, each with the
    // number the list showed; the bill saved meanwhile has its own.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].second, QStringLiteral("K001"));
    EXPECT_EQ(shown[1].second, QStringLiteral("K002"));
    EXPECT_FALSE(meanwhile.isEmpty());
    EXPECT_NE(meanwhile, shown[0].first);
    EXPECT_NE(meanwhile, shown[1].first);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) - count(DISTINCT BillNo) AS V FROM XS")), 0);
    struct Expected {
        const char *customer;
        QList<std::pair<QString, double>> lines;
        double qty, amount;
    } const expected[] = {{"K001", {{"HP001", 10}, {"HP002", 4}}, 14, 39}, {"K002", {{"HP003", 6}}, 6, 18}};
    for (size_t i = 0; i < shown.size(); ++i) {
        const Expected &e = expected[i];
        SCOPED_TRACE(e.customer);
        TDataSetQm bill;
        ASSERT_EQ(OpenSQL(QStringLiteral("SELECT IdenGuid, ItemBh, Ckbh, S_SLSUM, J_JEHSSUM FROM XS WHERE BillNo=:P1"), {shown[i].first}, &bill), 1);
        EXPECT_EQ(bill.FieldByName(QStringLiteral("ItemBh")).asString(), QLatin1String(e.customer));
        EXPECT_EQ(bill.FieldByName(QStringLiteral("Ckbh")).asString(), QStringLiteral("CK01"));
        EXPECT_DOUBLE_EQ(bill.FieldByName(QStringLiteral("S_SLSUM")).asFloat(), e.qty);
        EXPECT_DOUBLE_EQ(bill.FieldByName(QStringLiteral("J_JEHSSUM")).asFloat(), e.amount);
        TDataSetQm lines;
        OpenSQL(QStringLiteral("SELECT Hpbh, S_SLUnit FROM XSMx WHERE BillGuid=:P1 ORDER BY Hpbh"),
                {bill.FieldByName(QStringLiteral("IdenGuid")).asString()}, &lines);
        QList<std::pair<QString, double>> got;
        for (lines.First(); !lines.Eof(); lines.Next())
            got.append({lines.FieldByName(QStringLiteral("Hpbh")).asString(), lines.FieldByName(QStringLiteral("S_SLUnit")).asFloat()});
        EXPECT_EQ(got, e.lines);
    }
    delete form;
}

}  // namespace
