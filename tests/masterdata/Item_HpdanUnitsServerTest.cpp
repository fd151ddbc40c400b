// The goods record's units and barcodes through the real larksrv: what the
// list writes is what a bill's barcode entry reads back.
#include "GoodsSupport.h"

#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmAccountOption.h"
#include "core/SysPublicFx.h"
#include "masterdata/Item_HpdanBarcodeFr.h"
#include "masterdata/Item_HpdanEdit2Fr.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/QmLabelSearch.h"
#include "components/views/QmTreeView.h"
#include "core/QmFormClasses.h"
#include "masterdata/Item_HpdanFr.h"
#include "masterdata/Item_HpdanRules.h"
#include "platform/db/Field.h"
#include "platform/ui/Exceptions.h"
#include "support/ServerCalls.h"
#include "support/SessionValues.h"
#include "support/WhenShown.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QLineEdit>
#include <QTimer>
#include <QUuid>

namespace {

class GoodsUnits : public mdtest::Goods
{
protected:
    void SetUp() override
    {
        Goods::SetUp();
        list = openGoods();
        ASSERT_TRUE(list);
        startEditing(list);
    }

    db::Field &goods(const char *name) { return list->SqlItem->FieldByName(QLatin1String(name)); }
    db::Field &unit(const char *name) { return list->SQLUnit->FieldByName(QLatin1String(name)); }
    bool toUnit(const QString &name)
    {
        return list->SQLUnit->Locate(QStringLiteral("UnitName"), db::Variant(name));
    }
    // The list applies a changed row as the cursor leaves it.
    void store(const QString &code)
    {
        list->SqlItem->CheckBrowseMode();
        list->SqlItem->First();
        list->SqlItem->Last();
        ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(code)));
    }
    // This test's own barcodes for the base unit and the box: the suite's
    // server keeps the goods of earlier tests, and a barcode is unique.
    QString own(const char *barcode) const
    {
        const QString text = QString::fromUtf8(barcode);
        if (text == QLatin1String("6901234500016") || text == QLatin1String("6901234500023"))
            return text.left(8) + QString::number(run * 100 + text.right(5).toInt()).rightJustified(5, QLatin1Char('0'));
        return text;
    }
    static inline int made = 0;
    const int run = ++made;

    // New goods GU001 of unit 瓶 with a box of 12 as second unit, stored.
    QString newGoodsWithBox()
    {
        list->QmBtnAddNewClick(list->QmBtnAddNew);
        const QString code = goods("Hpbh").asString();
        goods("Hpmc").setText(QStringLiteral("测试矿泉水"));
        goods("HpUnit").setText(QStringLiteral("瓶"));
        goods("D_SJ0").setText(QStringLiteral("3"));
        goods("UnitBarcode").setText(own("6901234500016"));
        list->QmBtnUnitCopyClick(list->QmBtnUnitCopy);
        EXPECT_EQ(list->SQLUnit->State(), db::DataSetState::Insert);
        EXPECT_FALSE(unit("UnitBasic").asBoolean()) << "the goods' post gave it its base row first";
        EXPECT_DOUBLE_EQ(unit("UnitRate").asFloat(), 1);
        unit("UnitName").setText(QStringLiteral("箱"));
        unit("UnitRate").setText(QStringLiteral("12"));
        unit("D_SJ0").setText(QStringLiteral("33"));
        unit("UnitBarcode").setText(own("6901234500023"));
        list->SQLUnit->Post();
        store(code);
        return code;
    }

    TItem_Hpdan *list = nullptr;
};

}  // namespace

// The base unit and the goods record stay equal whichever side is edited; the
// further units keep their own values; the refusals keep the data as it was.
TEST_F(GoodsUnits, TheBaseUnitMirrorsTheGoodsRecordAndFurtherUnitsKeepTheirOwn)
{
    const QString code = newGoodsWithBox();
    EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM HpdanUnit u JOIN Hpdan h ON h.IdenGuid=u.HPIdenGuid "
                                        "WHERE h.Hpbh=:P1"), {code}), QStringLiteral("2"));
    EXPECT_EQ(serverText(QStringLiteral("SELECT UnitName FROM HpdanEx WHERE Hpbh=:P1 AND UnitBasic=1 AND UnitRate=1"),
                         {code}), QStringLiteral("瓶"));

    struct Edit {
        const char *row;    // "goods", or the unit row by name
        const char *field;
        const char *typed;
        bool refused;       // an error, or a box that keeps the old value
        const char *goodsD_SJ1, *baseD_SJ1, *boxD_SJ1;
    };
    const Edit edits[] = {
        {"瓶", "D_SJ1", "2.5", false, "2.5", "2.5", "0"},
        {"goods", "D_SJ1", "2.6", false, "2.6", "2.6", "0"},
        {"箱", "D_SJ1", "28", false, "2.6", "2.6", "28"},
        {"瓶", "UnitName", "听", true, "2.6", "2.6", "28"},     // the base unit is named on the goods
        {"箱", "UnitName", "瓶", true, "2.6", "2.6", "28"},     // a further unit cannot take the base's name
        {"goods", "HpUnit", "箱", true, "2.6", "2.6", "28"},    // nor the goods another unit's name
    };
    for (const Edit &e : edits) {
        SCOPED_TRACE(std::string(e.row) + "." + e.field + "=" + e.typed);
        boxes.clear();
        const bool onGoods = QLatin1String(e.row) == QLatin1String("goods");
        TDataSetQm *ds = onGoods ? list->SqlItem : list->SQLUnit;
        if (!onGoods)
            ASSERT_TRUE(toUnit(QString::fromUtf8(e.row)));
        ds->Edit();
        const QString before = ds->FieldByName(QLatin1String(e.field)).asString();
        bool threw = false;
        try {
            ds->FieldByName(QLatin1String(e.field)).setText(QString::fromUtf8(e.typed));
        } catch (const ui::Exception &) {
            threw = true;
        }
        EXPECT_EQ(threw || !boxes.isEmpty(), e.refused);
        if (e.refused)
            EXPECT_EQ(ds->FieldByName(QLatin1String(e.field)).asString(), before);
        ds->Post();
        list->SqlItem->CheckBrowseMode();
        EXPECT_EQ(goods("D_SJ1").asString(), QLatin1String(e.goodsD_SJ1));
        ASSERT_TRUE(toUnit(QStringLiteral("瓶")));
        EXPECT_EQ(unit("D_SJ1").asString(), QLatin1String(e.baseD_SJ1));
        ASSERT_TRUE(toUnit(QStringLiteral("箱")));
        EXPECT_EQ(unit("D_SJ1").asString(), QLatin1String(e.boxD_SJ1));
    }
    // A rate other than 1 on the base unit becomes 1.
    ASSERT_TRUE(toUnit(QStringLiteral("瓶")));
    list->SQLUnit->Edit();
    unit("UnitRate").setAsFloat(6);
    EXPECT_DOUBLE_EQ(unit("UnitRate").asFloat(), 1);
    list->SQLUnit->Post();
    EXPECT_EQ(unit("UnitName").displayText(), QStringLiteral("瓶(基本单位)"));

    // One common unit: marking a second clears the first.
    list->QmBtnUnitCopyClick(list->QmBtnUnitCopy);
    unit("UnitName").setText(QStringLiteral("包"));
    unit("UnitRate").setText(QStringLiteral("6"));
    list->SQLUnit->Post();
    ASSERT_TRUE(toUnit(QStringLiteral("箱")));
    list->QmBtnUnitStapleClick(list->QmBtnUnitStaple);
    ASSERT_TRUE(toUnit(QStringLiteral("包")));
    list->QmBtnUnitStapleClick(list->QmBtnUnitStaple);
    ASSERT_TRUE(toUnit(QStringLiteral("箱")));
    EXPECT_FALSE(unit("UnitStaple").asBoolean());

    // Making 箱 the base unit carries its name, barcode and prices to the goods record.
    list->QmBtnUnitBasicClick(list->QmBtnUnitBasic);
    EXPECT_EQ(goods("HpUnit").asString(), QStringLiteral("箱"));
    EXPECT_EQ(goods("UnitBarcode").asString(), own("6901234500023"));
    EXPECT_DOUBLE_EQ(goods("D_SJ0").asFloat(), 33);
    EXPECT_DOUBLE_EQ(unit("UnitRate").asFloat(), 1);
    store(code);
    EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM HpdanEx WHERE Hpbh=:P1 AND UnitBasic=1"), {code}),
              QStringLiteral("1"));
    EXPECT_EQ(serverText(QStringLiteral("SELECT HpUnit FROM Hpdan WHERE Hpbh=:P1"), {code}), QStringLiteral("箱"));

    // A unit that bills name stays, with the server's word; a new one goes without asking.
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP001"))));
    ASSERT_TRUE(toUnit(QStringLiteral("箱")));
    boxes.clear();
    list->QmBtnUnitDeleClick(list->QmBtnUnitDele);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].trimmed(), QStringLiteral("货品HP001的单位箱已被单据使用，不能删除！"));
    EXPECT_TRUE(toUnit(QStringLiteral("箱")));
    ASSERT_TRUE(toUnit(QStringLiteral("瓶")));
    boxes.clear();
    list->QmBtnUnitDeleClick(list->QmBtnUnitDele);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].trimmed(), GetLangText(QStringLiteral("Item_Hpdan3"))) << "the base unit stays";
    list->QmBtnUnitCopyClick(list->QmBtnUnitCopy);
    unit("UnitName").setText(QStringLiteral("托"));
    list->SQLUnit->Post();
    const int units = list->SQLUnit->RecordCount();
    boxes.clear();
    list->QmBtnUnitDeleClick(list->QmBtnUnitDele);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(list->SQLUnit->RecordCount(), units - 1);
}

// Barcodes: normalised, completed, unique over goods and units unless the
// option allows repeats, and found again by a bill's barcode entry.
TEST_F(GoodsUnits, BarcodesAreUniqueAcrossGoodsAndUnitsAndABillFindsThem)
{
    const QString code = newGoodsWithBox();
    struct Case {
        const char *row;  // "goods" or the unit row
        const char *typed;
        bool repeatAllowed, checkSum;
        const char *stored;  // nullptr: refused
        const char *message;  // the refusal's or the warning's argument
    };
    const Case cases[] = {
        {"goods", "6923456000025", false, false, nullptr, "HP001,箱,6923456000025"},    // another goods' unit
        {"箱", "6923456000018", false, false, nullptr, "HP001,瓶,6923456000018"},       // another goods' base unit
        {"箱", "6901234500016", false, false, nullptr, ""},                             // the goods' own base unit
        {"箱", "6923456000018", true, false, "6923456000018", "HP001,瓶,6923456000018"}, // allowed, with a word
        {"箱", "6901234500023", false, false, "6901234500023", nullptr},                // its own: no conflict
        {"goods", "690123450003", false, true, "6901234500035", nullptr},               // completed
        {"箱", "；690123450004，690123450005", false, false, "690123450004;690123450005", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.typed);
        list->PiDeBarcodeRepeat = c.repeatAllowed;
        list->PiDEBarcodeCheckSUM = c.checkSum;
        boxes.clear();
        const bool onGoods = QLatin1String(c.row) == QLatin1String("goods");
        if (!onGoods)
            ASSERT_TRUE(toUnit(QString::fromUtf8(c.row)));
        TDataSetQm *ds = onGoods ? list->SqlItem : list->SQLUnit;
        ds->Edit();
        db::Field &f = ds->FieldByName(QStringLiteral("UnitBarcode"));
        const QString before = f.asString();
        QString refusal;
        try {
            f.setText(own(c.typed));
        } catch (const ui::Exception &e) {
            refusal = QString::fromUtf8(e.what());
        }
        if (!c.stored) {
            EXPECT_FALSE(refusal.isEmpty());
            EXPECT_EQ(f.asString(), before);
            if (*c.message)
                EXPECT_TRUE(refusal.contains(QString::fromUtf8(c.message))) << refusal.toStdString();
        } else {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            EXPECT_EQ(f.asString(), own(c.stored));
            if (c.message)
                EXPECT_TRUE(!boxes.isEmpty() && boxes.last().contains(QString::fromUtf8(c.message)));
        }
        // The base unit row took the goods' barcode with it: both edits go.
        list->SQLUnit->Cancel();
        list->SqlItem->Cancel();
    }
    list->PiDeBarcodeRepeat = false;
    list->PiDEBarcodeCheckSUM = false;

    // A further barcode of the box through the barcode dialog, scanned in.
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(code)));
    ASSERT_TRUE(toUnit(QStringLiteral("箱")));
    // Another goods' unit barcode that its barcode list does not repeat: the
    // bottle of HP002 given a new one by another user.
    const QString bottle = QStringLiteral("69012399%1").arg(run, 5, 10, QLatin1Char('0'));
    ExecSQL(QStringLiteral("UPDATE Hpdan SET UnitBarcode='%1' WHERE Hpbh='HP002'; UPDATE HpdanUnit SET UnitBarcode='%1' "
                           "WHERE UnitBasic=1 AND HPIdenGuid=(SELECT IdenGuid FROM Hpdan WHERE Hpbh='HP002')")
                .arg(bottle));
    const auto restore = qScopeGuard([] {
        ExecSQL(QStringLiteral("UPDATE Hpdan SET UnitBarcode='6923456000032' WHERE Hpbh='HP002'; "
                               "UPDATE HpdanUnit SET UnitBarcode='6923456000032' WHERE UnitBasic=1 AND "
                               "HPIdenGuid=(SELECT IdenGuid FROM Hpdan WHERE Hpbh='HP002')"));
    });
    // The double click asks the server first: the dialog shows after a wait
    // that runs events, and is answered once it is there.
    larktest::whenShown<TItem_HpdanBarcode>([&](TItem_HpdanBarcode &shown) {
        TItem_HpdanBarcode *dialog = &shown;
        EXPECT_TRUE(dialog->QmBtnAddnew->isEnabled());
        EXPECT_EQ(dialog->SQLEdit->RecordCount(), 0) << "the unit's own barcode is not listed";
        const struct {
            QString scanned, holder;
        } taken[] = {{QStringLiteral("6923456000025"), QStringLiteral("HP001,箱,")},  // another goods' further barcode
                     {bottle, QStringLiteral("HP002,瓶,")},                          // another goods' unit barcode
                     {own("6901234500016"), code + QStringLiteral(",瓶,")}};         // the goods' own bottle
        for (const auto &t : taken) {
            SCOPED_TRACE(t.scanned.toStdString());
            dialog->DBEditBarcode->setFocus();
            dialog->DBEditBarcode->setText(t.scanned);
            QString refusal;
            try {
                dialog->DBEditBarcodeEnter();
            } catch (const ui::Exception &e) {
                refusal = QString::fromUtf8(e.what());
            }
            EXPECT_TRUE(refusal.contains(t.holder + t.scanned)) << refusal.toStdString();
            EXPECT_EQ(dialog->SQLEdit->RecordCount(), 0);
        }
        dialog->DBEditBarcode->setText(QStringLiteral("2000000000015"));
        QTest::keyClick(dialog->DBEditBarcode, Qt::Key_Return);
        EXPECT_EQ(dialog->SQLEdit->RecordCount(), 1);
        EXPECT_TRUE(dialog->DBEditBarcode->text().isEmpty());
        dialog->QmBtnOk->click();
    });
    list->DBGridQM3->setCurrentIndex(
        list->DBGridQM3->model()->index(list->SQLUnit->RecNo() - 1, list->DBGridQM3->columnOfField(QStringLiteral("UnitBarcode"))));
    list->DBGridQM3DblClick(list->DBGridQM3);
    EXPECT_EQ(serverText(QStringLiteral("SELECT HpUnitName FROM HpdanBarcode WHERE Barcode='2000000000015' AND Hpbh=:P1"),
                         {code}),
              QStringLiteral("箱"));

    // The server holds the same rule whoever writes the row: a further
    // barcode and a unit's barcode each meet the other kind of another goods.
    const struct {
        const char *what;
        QString sql, holder;
    } written[] = {
        {"a further barcode of another goods' unit barcode",
         QStringLiteral("INSERT INTO HpdanBarcode (HPIdenGuid, Hpbh, HpUnitName, Barcode) "
                        "SELECT IdenGuid, Hpbh, '箱', '%1' FROM Hpdan WHERE Hpbh='%2'").arg(bottle, code),
         QStringLiteral("HP002,瓶,") + bottle},
        {"a further barcode changed to another goods' unit barcode",
         QStringLiteral("UPDATE HpdanBarcode SET Barcode='%1' WHERE Barcode='2000000000015' AND Hpbh='%2'").arg(bottle, code),
         QStringLiteral("HP002,瓶,") + bottle},
        {"a unit's barcode changed to another goods' further barcode",
         QStringLiteral("UPDATE HpdanUnit SET UnitBarcode='2000000000015' WHERE UnitName='箱' AND "
                        "HPIdenGuid=(SELECT IdenGuid FROM Hpdan WHERE Hpbh='HP001')"),
         code + QStringLiteral(",箱,2000000000015")},
    };
    for (const auto &w : written) {
        SCOPED_TRACE(w.what);
        QString refusal;
        try {
            ExecSQL(w.sql);
        } catch (const std::exception &e) {
            refusal = QString::fromUtf8(e.what());
        }
        EXPECT_TRUE(refusal.contains(QStringLiteral("编号或名称已经存在：") + w.holder)) << refusal.toStdString();
    }
    EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM HpdanBarcode WHERE Barcode=:P1"), {bottle}), QStringLiteral("0"));
    // Its own goods' unit barcode the list may repeat, as the demo's lists do.
    ExecSQL(QStringLiteral("INSERT INTO HpdanBarcode (HPIdenGuid, Hpbh, HpUnitName, Barcode) "
                           "SELECT IdenGuid, Hpbh, '瓶', '%1' FROM Hpdan WHERE Hpbh='%2'").arg(own("6901234500016"), code));
    EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM HpdanBarcode WHERE Barcode=:P1"), {own("6901234500016")}),
              QStringLiteral("1"));
    ExecSQL(QStringLiteral("DELETE FROM HpdanBarcode WHERE Barcode=:P1"), {own("6901234500016")});

    // What a bill's barcode entry reads: the goods, the unit and its price.
    struct Scan {
        const char *barcode, *unit;
        double rate, price;
    };
    for (const Scan &s : {Scan{"6901234500016", "瓶", 1, 3}, Scan{"6901234500023", "箱", 12, 33},
                          Scan{"2000000000015", "箱", 12, 33}}) {
        SCOPED_TRACE(s.barcode);
        TDataSetQm found;
        db::DataSet *rows = &found;
        ASSERT_EQ(OpenSQL(QStringLiteral("Execute GetHpdanUnit :P1, :P2, :P3"),
                          {QString(), own(s.barcode), QString()}, rows),
                  1);
        EXPECT_EQ(rows->FieldByName(QStringLiteral("Hpbh")).asString(), code);
        EXPECT_EQ(rows->FieldByName(QStringLiteral("UnitName")).asString(), QString::fromUtf8(s.unit));
        EXPECT_DOUBLE_EQ(rows->FieldByName(QStringLiteral("UnitRate")).asFloat(), s.rate);
        EXPECT_DOUBLE_EQ(rows->FieldByName(QStringLiteral("D_SJ0")).asFloat(), s.price);
        rows->Close();
    }

    // New goods take the next free barcode when asked to.
    list->PiDeBarcodeAutoGenMax = true;
    const QString next = GoodsNextBarcode(serverText(GoodsMaxUnitBarcodeSQL()), serverText(GoodsMaxFurtherBarcodeSQL()));
    ASSERT_FALSE(next.isEmpty());
    list->QmBtnAddNewClick(list->QmBtnAddNew);
    EXPECT_EQ(goods("UnitBarcode").asString(), next);
    list->SqlItem->Cancel();
}

// Another user's goods list storing a barcode on goods of his, over his own
// connection, as it stores a changed base unit.
void barcodeStoredMeanwhile(quint16 port, const QString &code, const QString &barcode)
{
    remote::TcpChannel channel{QStringLiteral("tcp")};
    channel.setTarget(QStringLiteral("127.0.0.1"), port);
    channel.setClientId(QUuid::createUuid());
    larktest::callWithDefaults(channel, QStringLiteral("QmLoginSrv"), QStringLiteral("Login"),
                               larktest::loginParams(QStringLiteral("SYSTEM")));
    larktest::callWithDefaults(
        channel, QStringLiteral("QmDBSrv"), QStringLiteral("AS_Execute"),
        {{QStringLiteral("ProviderName"), remote::Value::string(QStringLiteral("DSPDBSrv"))},
         {QStringLiteral("CommandText"),
          remote::Value::string(QStringLiteral("UPDATE Hpdan SET UnitBarcode = '%2' WHERE Hpbh = '%1'; "
                                               "UPDATE HpdanUnit SET UnitBarcode = '%2' WHERE UnitBasic = 1 AND "
                                               "HPIdenGuid = (SELECT IdenGuid FROM Hpdan WHERE Hpbh = '%1')")
                                    .arg(code, barcode))}});
}

// A barcode the clerk typed while it was free, which another user gave his
// own goods before the clerk's row was stored: the window had nothing to
// refuse, the server refuses the row as it is stored, with the window's
// words, and the row stays on screen as typed, to be corrected and stored.
TEST_F(GoodsUnits, ABarcodeAnotherUserStoredMeanwhileIsRefusedAsTheRowIsStored)
{
    const QString taken = own("6901234500016").left(12) + QStringLiteral("7");
    const QString free = own("6901234500023").left(12) + QStringLiteral("8");
    const QString before = serverText(QStringLiteral("SELECT UnitBarcode FROM Hpdan WHERE Hpbh='HP005'"));
    TDBGridQm *grid = list->DBGridQm1;
    list->show();
    list->activateWindow();
    QApplication::setActiveWindow(list->window());
    // The clerk's keys, each to whatever has the focus by then.
    auto type = [](const QString &text) {
        for (const QChar c : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
    };
    // Into the barcode cell of the clerk's row, F2, the barcode, Enter.
    auto typeBarcode = [&](const QString &barcode) {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(list->SqlItem->RecNo() - 1, grid->columnOfField(QStringLiteral("UnitBarcode"))));
        QTest::keyClick(grid, Qt::Key_F2);
        auto *edit = qobject_cast<QLineEdit *>(grid->inplaceEditor());
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        type(barcode);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP005"))));
    const int row = list->SqlItem->RecNo();
    ASSERT_NO_FATAL_FAILURE(typeBarcode(taken));
    EXPECT_EQ(goods("UnitBarcode").asString(), taken) << "the window found the barcode free: " << boxes.join(u'|').toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();

    barcodeStoredMeanwhile(port, QStringLiteral("HP006"), taken);
    const QString unitOfHP006 = serverText(QStringLiteral("SELECT HpUnit FROM Hpdan WHERE Hpbh='HP006'"));
    // Down to the next row: the clerk's row is stored as the cursor leaves it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].trimmed(), QStringLiteral("编号或名称已经存在：HP006,%1,%2").arg(unitOfHP006, taken));
    EXPECT_EQ(serverText(QStringLiteral("SELECT UnitBarcode FROM Hpdan WHERE Hpbh='HP005'")), before);
    EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM HpdanUnit WHERE UnitBarcode=:P1"), {taken}), QStringLiteral("1"));
    EXPECT_EQ(list->SqlItem->RecNo(), row) << "the cursor stays on the refused row";
    EXPECT_EQ(goods("Hpbh").asString(), QStringLiteral("HP005"));
    EXPECT_EQ(goods("UnitBarcode").asString(), taken) << "the refused row stays as typed";
    EXPECT_GT(list->SqlItem->ChangeCount(), 0);

    // Corrected to a free barcode, the row is stored as it is left.
    boxes.clear();
    ASSERT_NO_FATAL_FAILURE(typeBarcode(free));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_EQ(serverText(QStringLiteral("SELECT UnitBarcode FROM Hpdan WHERE Hpbh='HP005'")), free);
    EXPECT_EQ(serverText(QStringLiteral("SELECT UnitBarcode FROM HpdanEx WHERE Hpbh='HP005' AND UnitBasic=1")), free);
}

// Goods in use stay; goods without bills go with their units and barcodes.
TEST_F(GoodsUnits, GoodsInUseAreNotDeletedOthersTakeTheirUnitsWithThem)
{
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP001"))));
    EXPECT_ANY_THROW(list->QmBtnDeleteClick(list->QmBtnDelete));
    EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM Hpdan WHERE Hpbh='HP001'")), QStringLiteral("1"));
    list->QmBtnRefreshClick(list->QmBtnRefresh);

    const QString code = newGoodsWithBox();
    const QString guid = serverText(QStringLiteral("SELECT IdenGuid FROM Hpdan WHERE Hpbh=:P1"), {code});
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(code)));
    list->QmBtnDeleteClick(list->QmBtnDelete);
    EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM Hpdan WHERE Hpbh=:P1"), {code}), QStringLiteral("0"));
    EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM HpdanUnit WHERE HPIdenGuid=:P1"), {guid}), QStringLiteral("0"));
}

// The record dialog keeps the goods' common packing unit, hidden, and writes
// it into the unit rows as the goods record is posted.
TEST_F(GoodsUnits, TheRecordDialogKeepsAndWritesThePackingUnit)
{
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP001"))));
    auto *dialog = mdtest::openRecordDialog<TItem_HpdanEdit2>(list, "TItem_HpdanEdit2");
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->DBComboBoxUnitStaple->isVisible());
    EXPECT_FALSE(dialog->DBNUmberEditQmUnitRate->isVisible());
    EXPECT_TRUE(dialog->DBComboBoxUnit->findText(QStringLiteral("个")) >= 0) << "the units of the goods list";
    EXPECT_EQ(dialog->DBComboBoxUnitStaple->currentText(), QStringLiteral("箱"));
    EXPECT_EQ(dialog->DBNUmberEditQmUnitRate->text().toDouble(), 24);

    // A change of the record keeps its common unit as it was.
    list->SqlItem->Edit();
    list->SqlItem->FieldByName(QStringLiteral("BZ_Hpdan")).setAsString(QStringLiteral("整箱优惠"));
    dialog->QmBtnOkClick(dialog->QmBtnNext);
    EXPECT_EQ(serverText(QStringLiteral("SELECT UnitRate FROM HpdanEx WHERE Hpbh='HP001' AND UnitName='箱' AND UnitStaple=1"))
                  .toDouble(),
              24);
    EXPECT_EQ(serverText(QStringLiteral("SELECT BZ_Hpdan FROM Hpdan WHERE Hpbh='HP001'")), QStringLiteral("整箱优惠"));

    // New goods: a pack unit of rate 0 stops the post without a word of its own
    // beyond its box; the same unit as base unit is refused; then it is written.
    dialog->QmBtnAddnewClick(dialog->QmBtnAddnew);
    const QString code = list->SqlItem->FieldByName(QStringLiteral("Hpbh")).asString();
    list->SqlItem->FieldByName(QStringLiteral("Hpmc")).setAsString(QStringLiteral("快速录入饮料"));
    list->SqlItem->FieldByName(QStringLiteral("HpUnit")).setText(QStringLiteral("瓶"));
    dialog->DBComboBoxUnit->setCurrentText(QStringLiteral("瓶"));
    dialog->DBComboBoxUnitStaple->setCurrentText(QStringLiteral("瓶"));
    EXPECT_THROW(list->SqlItem->Post(), ui::Exception);
    dialog->DBComboBoxUnitStaple->setCurrentText(QStringLiteral("箱"));
    dialog->DBNUmberEditQmUnitRate->setText(QStringLiteral("0"));
    boxes.clear();
    EXPECT_THROW(list->SqlItem->Post(), ui::EAbort);
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(list->SqlItem->State(), db::DataSetState::Insert) << "the record stays in edit";
    dialog->DBNUmberEditQmUnitRate->setText(QStringLiteral("12"));
    dialog->QmBtnOkClick(dialog->QmBtnNext);
    EXPECT_EQ(serverText(QStringLiteral("SELECT UnitRate FROM HpdanEx WHERE Hpbh=:P1 AND UnitName='箱' AND UnitStaple=1"), {code})
                  .toDouble(),
              12);
    EXPECT_EQ(serverText(QStringLiteral("SELECT UnitName FROM HpdanEx WHERE Hpbh=:P1 AND UnitBasic=1"), {code}),
              QStringLiteral("瓶"));

    // Moving to goods without a common unit clears the hidden fields.
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP002"))));
    EXPECT_EQ(dialog->DBComboBoxUnitStaple->currentText(), QStringLiteral("箱"));
    EXPECT_EQ(dialog->DBNUmberEditQmUnitRate->text().toDouble(), 15);
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP104"))));
    EXPECT_TRUE(dialog->DBComboBoxUnitStaple->currentText().isEmpty());
    list->FItemEditForm = nullptr;
    delete dialog;
}

// The record dialog's category button opens the goods category tree under
// the editor; the chosen key goes into the goods record.
TEST_F(GoodsUnits, TheRecordDialogsCategoryButtonTakesTheChosenCategory)
{
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP001"))));
    auto *dialog = mdtest::openRecordDialog<TItem_HpdanEdit2>(list, "TItem_HpdanEdit2");
    ASSERT_TRUE(dialog);
    ASSERT_FALSE(dialog->DBEditLbType_Hp->EditButtons.empty());
    const struct {
        const char *search, *key;
        bool ok;
    } picks[] = {{"休闲零食", "001-002-", true}, {"洗护用品", "001-002-", false}};
    for (const auto &p : picks) {
        bool shown = false;
        larktest::whenShown<TPopSelectItemType>(
            [&p, &shown](TPopSelectItemType &popup) {
                shown = true;
                popup.DBEditSearch->setText(QString::fromUtf8(p.search));
                (p.ok ? popup.QmBtnOk : popup.QmBtnClose)->click();
            },
            [](TPopSelectItemType &popup) { return popup.QmTree->topLevelItemCount() > 0; });
        dialog->DBEditLbType_Hp->EditButtons.front().OnClick(dialog->DBEditLbType_Hp);
        EXPECT_TRUE(shown) << p.search;
        EXPECT_EQ(list->SqlItem->FieldByName(QStringLiteral("LbType_Hp")).asString(), QLatin1String(p.key)) << p.search;
    }
    list->SqlItem->Cancel();
    list->FItemEditForm = nullptr;
    delete dialog;
}

// The batch price step changes exactly the units of the listed goods, in one
// call; the base unit's new price reaches the goods record.
TEST_F(GoodsUnits, TheBatchPriceStepChangesTheListedGoodsOnly)
{
    ExecSQL(QStringLiteral("UPDATE HpdanUnit SET D_JH=10.333 WHERE UnitBasic=1 AND HPIdenGuid=(SELECT IdenGuid FROM Hpdan WHERE Hpbh='HP001')"), {});
    ExecSQL(QStringLiteral("UPDATE HpdanUnit SET D_JH=0, D_SJ0=9 WHERE UnitBasic=1 AND HPIdenGuid=(SELECT IdenGuid FROM Hpdan WHERE Hpbh='HP002')"), {});
    const QString before = serverText(QStringLiteral("SELECT group_concat(Hpbh || UnitName || D_SJ0, ',') FROM HpdanEx WHERE Hpbh NOT LIKE 'HP00%'"));
    const QString units = serverText(QStringLiteral("SELECT count(*) FROM HpdanEx WHERE Hpbh LIKE 'HP00%'"));
    list->DBEditSearch->setText(QStringLiteral("HP00"));
    list->QmLabelSearch->DoExecute(list->QmLabelSearch);
    ASSERT_EQ(list->SqlItem->RecordCount(), 9);
    const QString expected = serverText(QStringLiteral(
        "SELECT group_concat(Hpbh || UnitName || CASE WHEN round(D_JH * 1.5, 2) > 0 THEN round(D_JH * 1.5, 2) ELSE D_SJ0 END, ',') "
        "FROM (SELECT * FROM HpdanEx WHERE Hpbh LIKE 'HP00%' ORDER BY IdenGuid)"));

    // Nothing without a target price or an operand.
    boxes.clear();
    list->QmBtnAdjustPriceClick(list->QmBtnAdjustPrice);
    EXPECT_EQ(boxes.size(), 1);
    list->DBComboBoxQmPrice1->setCurrentText(QStringLiteral("零售价"));
    list->DBComboBoxQmPrice2->setCurrentText(QStringLiteral("参考进价"));
    list->DBComboBoxChangeType->setCurrentText(QStringLiteral("乘"));
    EXPECT_THROW(list->QmBtnAdjustPriceClick(list->QmBtnAdjustPrice), ui::Exception);
    list->DBNUmberEditChangeValue->setText(QStringLiteral("1.5"));
    list->DBNumEditScale->setText(QStringLiteral("2"));
    answer = ui::IDNO;
    list->QmBtnAdjustPriceClick(list->QmBtnAdjustPrice);
    EXPECT_NE(serverText(QStringLiteral("SELECT D_SJ0 FROM HpdanEx WHERE Hpbh='HP001' AND UnitBasic=1")).toDouble(), 15.5);
    answer = ui::IDYES;
    list->QmBtnAdjustPriceClick(list->QmBtnAdjustPrice);

    EXPECT_EQ(serverText(QStringLiteral("SELECT group_concat(Hpbh || UnitName || D_SJ0, ',') FROM (SELECT * FROM HpdanEx WHERE Hpbh LIKE 'HP00%' ORDER BY IdenGuid)")),
              expected);
    EXPECT_EQ(serverText(QStringLiteral("SELECT D_SJ0 FROM HpdanEx WHERE Hpbh='HP001' AND UnitBasic=1")).toDouble(), 15.5);
    EXPECT_EQ(serverText(QStringLiteral("SELECT D_SJ0 FROM Hpdan WHERE Hpbh='HP001'")).toDouble(), 15.5) << "the base unit's price";
    EXPECT_EQ(serverText(QStringLiteral("SELECT D_SJ0 FROM Hpdan WHERE Hpbh='HP002'")).toDouble(),
              serverText(QStringLiteral("SELECT D_SJ0 FROM HpdanEx WHERE Hpbh='HP002' AND UnitBasic=1")).toDouble());
    EXPECT_EQ(serverText(QStringLiteral("SELECT D_SJ0 FROM HpdanEx WHERE Hpbh='HP002' AND UnitBasic=1")).toDouble(), 9)
        << "a result of 0 leaves the price";
    EXPECT_EQ(serverText(QStringLiteral("SELECT group_concat(Hpbh || UnitName || D_SJ0, ',') FROM HpdanEx WHERE Hpbh NOT LIKE 'HP00%'")),
              before) << "goods outside the list keep their prices";
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP001"))));
    EXPECT_DOUBLE_EQ(goods("D_SJ0").asFloat(), 15.5) << "the list shows the new prices";
    EXPECT_FALSE(units.isEmpty());

    // A new reference purchase price becomes the cost of goods in use.
    list->DBComboBoxQmPrice1->setCurrentText(QStringLiteral("参考进价"));
    list->DBComboBoxQmPrice2->setCurrentText(QStringLiteral("参考进价"));
    list->DBComboBoxChangeType->setCurrentText(QStringLiteral("加"));
    list->DBNUmberEditChangeValue->setText(QStringLiteral("1"));
    ExecSQL(QStringLiteral("UPDATE Hpdan SET StopUse=1 WHERE Hpbh='HP003'"), {});
    const double cost3 = serverText(QStringLiteral("SELECT Cost_Price FROM Hpdan WHERE Hpbh='HP003'")).toDouble();
    list->QmBtnAdjustPriceClick(list->QmBtnAdjustPrice);
    EXPECT_EQ(serverText(QStringLiteral("SELECT Cost_Price FROM Hpdan WHERE Hpbh='HP001'")).toDouble(), 11.33);
    EXPECT_EQ(serverText(QStringLiteral("SELECT Cost_Price FROM Hpdan WHERE Hpbh='HP003'")).toDouble(), cost3);

    // Division by 0 changes nothing; the discount reaches the listed goods only.
    list->DBComboBoxChangeType->setCurrentText(QStringLiteral("除"));
    list->DBNUmberEditChangeValue->setText(QStringLiteral("0"));
    list->QmBtnAdjustPriceClick(list->QmBtnAdjustPrice);
    EXPECT_EQ(serverText(QStringLiteral("SELECT D_JH FROM Hpdan WHERE Hpbh='HP001'")).toDouble(), 11.33);
    list->DBNumEditDiscount->setText(QStringLiteral("0.95"));
    list->QmBtnAdjustDiscountClick(list->QmBtnAdjustDiscount);
    EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM Hpdan WHERE HPDiscount=0.95")), QStringLiteral("9"));
    // A price the step does not know is refused before anything changes.
    EXPECT_ANY_THROW(ExecSQL(QStringLiteral("Execute QmHpdanAdjustPrice :P1, :P2, :P3, :P4, :P5, :P6"),
                             {QStringLiteral("Cost_Price"), QStringLiteral("d_jh"), QStringLiteral("*"), 2, 2,
                              serverText(QStringLiteral("SELECT IdenGuid FROM Hpdan WHERE Hpbh='HP001'"))}));
}

// The record dialog of HP001 (unit 瓶) shows the goods' own unit, whatever
// the first unit of the list is, and a change typed into it leaves the unit
// as it was on the server. 参考进价 and 成本价 show by the user's right to view
// cost prices as the login loads it: SYSTEM given the right sees both, the
// shop clerk without it neither.
TEST_F(GoodsUnits, TheRecordDialogShowsTheGoodsUnitAndTheCostsByTheCostRight)
{
    const QString self = MyLocale.LoginUserID;
    const QString bz = serverText(QStringLiteral("SELECT BZ_Hpdan FROM Hpdan WHERE Hpbh='HP001'"));
    const QString dJh = serverText(QStringLiteral("SELECT D_JH FROM Hpdan WHERE Hpbh='HP001'"));
    const auto restore = qScopeGuard([&] {
        ExecSQL(QStringLiteral("DELETE FROM UserPower WHERE ModuleKey_ = '099NTest-001MViewCostPrice-'"));
        ExecSQL(QStringLiteral("UPDATE Hpdan SET BZ_Hpdan=:P1, D_JH=:P2 WHERE Hpbh='HP001'"), {bz, dJh});
        larktest::ChangeLocale([&](TMyLocale &l) { l.LoginUserID = self; });
    });
    // The right as an administrator ticks it: any row of the demo for it
    // follows the case, and one of its own where the demo has none.
    const auto grant = [](const QString &user, bool on) {
        ExecSQL(QStringLiteral("UPDATE UserPower SET IsChecked=:P2 WHERE UserID=:P1 AND PowerID='acOpen' AND ModuleKey_ LIKE '%ViewCostPrice-'"),
                {user, on});
        if (on && GetSQLValue(QStringLiteral("SELECT count(*) AS V FROM UserPower WHERE UserID=:P1 AND PowerID='acOpen' "
                                             "AND ModuleKey_ LIKE '%ViewCostPrice-'"),
                              {user}, QStringLiteral("V"))
                          .toInt()
                      == 0)
            ExecSQL(QStringLiteral("INSERT INTO UserPower (UserID, ModuleKey_, PowerID, IsChecked) "
                                   "VALUES (:P1, '099NTest-001MViewCostPrice-', 'acOpen', 1)"),
                    {user});
    };
    const struct {
        const char *user;
        bool costs;
        const char *packing;
    } cases[] = {{"SYSTEM", true, "box offer"}, {"0001", false, "new pack"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        boxes.clear();
        grant(QLatin1String(c.user), c.costs);
        larktest::ChangeLocale([&](TMyLocale &l) { l.LoginUserID = QLatin1String(c.user); });
        SysPublic->QmOpenDefaultData();
        // The login's last step: the windows read the rights from the session.
        QmApplication->RenewSession();
        EXPECT_EQ(QmApplication->PrViewCostPrice, c.costs);

        ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP001"))));
        auto *dialog = mdtest::openRecordDialog<TItem_HpdanEdit2>(list, "TItem_HpdanEdit2");
        ASSERT_TRUE(dialog);
        QApplication::setActiveWindow(dialog);
        EXPECT_EQ(dialog->DBComboBoxUnit->currentText(), QStringLiteral("瓶"));
        EXPECT_GE(dialog->DBComboBoxUnit->findText(QStringLiteral("个")), 0) << "the list's units to choose from";
        for (QWidget *w : {static_cast<QWidget *>(dialog->LabelD_JH), static_cast<QWidget *>(dialog->DBEditd_JH),
                           static_cast<QWidget *>(dialog->LabelCostPrice), static_cast<QWidget *>(dialog->DBEditQm4)})
            EXPECT_EQ(w->isVisible(), c.costs) << w->objectName().toStdString();
        if (c.costs)
            EXPECT_FALSE(dialog->DBEditQm4->text().isEmpty()) << "the cost price is shown";
        dialog->DBEditBZ->setFocus();
        QTest::keyClick(dialog->DBEditBZ, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->DBEditBZ, QString::fromUtf8(c.packing));
        QTest::keyClick(dialog->DBEditBZ, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_F8);
        // The list stores the record as its cursor leaves it.
        const QString refused = mdtest::errorOf([&] { list->SqlItem->Next(); });
        ASSERT_EQ(refused, QString()) << c.user;
        QTest::qWaitFor([&] { return serverText(QStringLiteral("SELECT BZ_Hpdan FROM Hpdan WHERE Hpbh='HP001'")) == QString::fromUtf8(c.packing); }, 10000);
        ASSERT_EQ(serverText(QStringLiteral("SELECT BZ_Hpdan FROM Hpdan WHERE Hpbh='HP001'")), QString::fromUtf8(c.packing));
        EXPECT_EQ(serverText(QStringLiteral("SELECT HpUnit FROM Hpdan WHERE Hpbh='HP001'")), QStringLiteral("瓶"))
            << boxes.join(u'|').toStdString();
        EXPECT_EQ(serverText(QStringLiteral("SELECT UnitName FROM HpdanEx WHERE Hpbh='HP001' AND UnitBasic=1")), QStringLiteral("瓶"));
        list->FItemEditForm = nullptr;
        delete dialog;
    }
}

// A new 参考进价 typed into the record dialog of stored goods is saved: the
// goods take it, and every unit of theirs by its rate (HP001: 24 bottles a
// box), as the server carries a goods' purchase price to its units; the
// list's unit rows show what the server holds.
TEST_F(GoodsUnits, TheRecordDialogSavesATypedPurchasePrice)
{
    const QString dJh = serverText(QStringLiteral("SELECT D_JH FROM Hpdan WHERE Hpbh='HP001'"));
    const auto restore = qScopeGuard([&] { ExecSQL(QStringLiteral("UPDATE Hpdan SET D_JH=:P1 WHERE Hpbh='HP001'"), {dJh}); });
    ASSERT_NE(dJh.toDouble(), 3.25);
    ASSERT_TRUE(QmApplication->PrViewCostPrice) << "SYSTEM sees the purchase price";
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP001"))));
    auto *dialog = mdtest::openRecordDialog<TItem_HpdanEdit2>(list, "TItem_HpdanEdit2");
    ASSERT_TRUE(dialog);
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(dialog->DBEditd_JH->isVisible());
    dialog->DBEditd_JH->setFocus();
    QTest::keyClick(dialog->DBEditd_JH, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog->DBEditd_JH, QStringLiteral("3.25"));
    QTest::keyClick(dialog->DBEditd_JH, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_F8);
    const QString refused = mdtest::errorOf([&] { list->SqlItem->Next(); });
    EXPECT_EQ(refused, QString()) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return serverText(QStringLiteral("SELECT D_JH FROM Hpdan WHERE Hpbh='HP001'")).toDouble() == 3.25; },
                                10000))
        << boxes.join(u'|').toStdString();
    EXPECT_EQ(serverText(QStringLiteral("SELECT D_JH FROM HpdanEx WHERE Hpbh='HP001' AND UnitBasic=1")).toDouble(), 3.25);
    EXPECT_EQ(serverText(QStringLiteral("SELECT D_JH FROM HpdanEx WHERE Hpbh='HP001' AND UnitName='箱'")).toDouble(), 78);
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP001"))));
    ASSERT_TRUE(toUnit(QStringLiteral("瓶")));
    EXPECT_DOUBLE_EQ(unit("D_JH").asFloat(), 3.25);
    list->FItemEditForm = nullptr;
    delete dialog;
}
