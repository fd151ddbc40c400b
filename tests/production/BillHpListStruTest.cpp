// The bill of materials on a real larksrv: the quantity per unit of product
// with wastage and the amounts, the lines following the product quantity,
// the cost roll-up, the save of a new bill and the refusal of a bill that
// contains its own product.

#include "ProductionSupport.h"

#include "components/edits/DBEditQm.h"
#include "production/BillHpListStruFr.h"

#include "components/views/QmImageViewFramFr.h"
#include "core/QmFormDataLink.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace prodtest;

namespace {

class BomServer : public ProductionServer
{
protected:
    TBillHpListStru *newBom(const QString &product)
    {
        TBillHpListStru *bom = open<TBillHpListStru>("NBillHpListStru", "BillHpListStru");
        if (!bom)
            return nullptr;
        salestest::typeInto(bom->DBEditItembh, product);
        return bom;
    }

    static void line(TBillHpListStru &bom, const QString &material)
    {
        TDataSetQm *D = bom.SqlDetail;
        D->Append();
        D->FieldByName(QStringLiteral("Hpbh")).setText(material);
    }
};

struct LineCase
{
    const char *name;
    double productQty;
    double wastage;
    double price;
    const char *typed;  // the field typed last
    double value;
    double total, perUnit, amount;
};

TEST_F(BomServer, QuantityPerUnitAndAmountCarryTheWastageOnce)
{
    const LineCase cases[] = {
        {"a total with 5% wastage", 10, 5, 2, "S_SLUnit", 10, 10, 1.05, 21},
        {"a typed quantity per unit is before wastage", 10, 5, 1, "S_SLSing", 2, 20, 2.1, 21},
        {"without wastage the per unit is the total's share", 4, 0, 3, "S_SLUnit", 10, 10, 2.5, 30},
        {"a product quantity of 0 counts as 1", 0, 10, 1, "S_SLUnit", 3, 3, 3.3, 3.3},
        {"a typed amount takes the wastage on top", 10, 5, 1, "J_JE", 40, 10, 1.05, 42},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.name);
        TBillHpListStru *bom = newBom(QStringLiteral("HP156"));
        ASSERT_NE(bom, nullptr);
        TDataSetQm *M = bom->SqlMaster;
        M->FieldByName(QStringLiteral("S_SL")).setValue(c.productQty);
        line(*bom, QStringLiteral("HP158"));
        TDataSetQm *D = bom->SqlDetail;
        D->FieldByName(QStringLiteral("WastageRate")).setValue(c.wastage);
        D->FieldByName(QStringLiteral("D_DJ")).setValue(c.price);
        if (qstrcmp(c.typed, "J_JE") == 0)
            D->FieldByName(QStringLiteral("S_SLUnit")).setValue(c.total);
        D->FieldByName(QLatin1String(c.typed)).setValue(c.value);
        EXPECT_DOUBLE_EQ(num(*D, "S_SLUnit"), c.total);
        EXPECT_DOUBLE_EQ(num(*D, "S_SLSing"), c.perUnit);
        EXPECT_DOUBLE_EQ(num(*D, "J_JE"), c.amount);
        // A change that leaves quantity and price alone leaves the amount.
        D->FieldByName(QStringLiteral("Ckbh")).setValue(QStringLiteral("CK03"));
        EXPECT_DOUBLE_EQ(num(*D, "J_JE"), c.amount);
        D->Cancel();
        M->Cancel();
        delete bom;
    }
}

TEST_F(BomServer, LinesFollowTheProductQuantityAndCostsRollUp)
{
    TBillHpListStru *bom = newBom(QStringLiteral("HP156"));
    ASSERT_NE(bom, nullptr);
    TDataSetQm *M = bom->SqlMaster;
    TDataSetQm *D = bom->SqlDetail;
    EXPECT_DOUBLE_EQ(num(*M, "S_SLUnit"), 1);
    line(*bom, QStringLiteral("HP158"));
    D->FieldByName(QStringLiteral("S_SLUnit")).setValue(3);
    D->FieldByName(QStringLiteral("D_DJ")).setValue(45);
    D->Post();
    line(*bom, QStringLiteral("HP160"));
    D->FieldByName(QStringLiteral("S_SLUnit")).setValue(0.3);
    D->FieldByName(QStringLiteral("D_DJ")).setValue(38);
    D->Post();
    // The totals stay and the per unit follows when the option is off.
    bom->PiBillHpListStruQtyBySing = false;
    M->FieldByName(QStringLiteral("S_SLUnit")).setValue(10);
    bom->SqlDetail->FilterDisable();
    ASSERT_TRUE(D->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP158"))));
    EXPECT_DOUBLE_EQ(num(*D, "S_SLUnit"), 3);
    EXPECT_DOUBLE_EQ(num(*D, "S_SLSing"), 0.3);
    // With the option on, every total follows the quantity per unit.
    bom->PiBillHpListStruQtyBySing = true;
    M->FieldByName(QStringLiteral("S_SLUnit")).setValue(20);
    bom->SqlDetail->FilterDisable();
    ASSERT_TRUE(D->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP158"))));
    EXPECT_DOUBLE_EQ(num(*D, "S_SLUnit"), 6);
    // Material 6 × 45 + 0.6 × 38 = 292.8, 10% mark-up, labour and two other costs.
    M->FieldByName(QStringLiteral("CostRate1")).setValue(10);
    M->FieldByName(QStringLiteral("J_JECostWorker")).setValue(50);
    M->FieldByName(QStringLiteral("J_JECostOther")).setValue(7);
    M->FieldByName(QStringLiteral("J_JECostOther4")).setValue(3);
    EXPECT_DOUBLE_EQ(num(*M, "J_JECostSUM"), 292.8);
    EXPECT_DOUBLE_EQ(num(*M, "J_JECostAdjust1Add"), 29.28);
    EXPECT_DOUBLE_EQ(num(*M, "J_JECostSUM2"), 382.08);

    billtest::BoxAnswers boxes(ui::IDYES);
    bom->QmBtnSave->click();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) AS V FROM HpListStruMx m JOIN HpListStru h ON h.IdenGuid=m.BillGuid "
                                   "WHERE h.Hpbh='HP156' AND h.J_JECostSUM2=382.08"),
                    {}),
              2);
}

TEST_F(BomServer, ABillThatContainsItsOwnProductIsNotSaved)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    // The top of the desk made of desks: the desk is made of its top.
    TBillHpListStru *bom = newBom(QStringLiteral("BC001"));
    ASSERT_NE(bom, nullptr);
    line(*bom, QStringLiteral("HP155"));
    bom->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(1);
    bom->SqlDetail->Post();
    const double before = value(QStringLiteral("SELECT COUNT(*) AS V FROM HpListStru"));
    const QString refused = error([&] { bom->QmBtnSave->click(); });
    EXPECT_TRUE(refused.contains(QStringLiteral("循环引用"))) << refused.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) AS V FROM HpListStru")), before);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) AS V FROM HpListStruMx WHERE Hpbh='HP155'")), 0);
    // The bill stays as it was typed.
    EXPECT_EQ(bom->SqlDetail->RecordCount(), 1);
}

TEST_F(BomServer, TheStructureTreeFollowsDefaultBillsDown)
{
    TBillHpListStru *bom = newBom(QStringLiteral("HP155"));
    ASSERT_NE(bom, nullptr);
    bom->RefreshTree();
    ASSERT_EQ(bom->QmTreeView1->topLevelItemCount(), 1);
    QTreeWidgetItem *root = bom->QmTreeView1->topLevelItem(0);
    EXPECT_EQ(root->childCount(), 3);
    QStringList second;
    for (int i = 0; i < root->childCount(); ++i)
        for (int j = 0; j < root->child(i)->childCount(); ++j)
            second << root->child(i)->child(j)->data(0, Qt::UserRole).toString();
    second.sort();
    EXPECT_EQ(second, (QStringList{QStringLiteral("HP158"), QStringLiteral("HP160")}));
}

// The product strip shows the pictures of the goods record, the process
// strip those stored with the bill itself, each through the server's files.
TEST_F(BomServer, ThePictureStripsShowTheGoodsAndTheBillsOwnPictures)
{
    // The server's files through the database service, as the program starts it.
    QmFormDataLinkInitialize();
    QTemporaryDir dir;
    MyLocale.AccountCachePath = dir.path() + QStringLiteral("/cache/");
    const QString picture = dir.filePath(QStringLiteral("front.jpg"));
    QImage(40, 30, QImage::Format_RGB32).save(picture, "JPG");
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillHpListStru *bom = newBom(QStringLiteral("HP156"));
    ASSERT_NE(bom, nullptr);
    line(*bom, QStringLiteral("HP158"));
    bom->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(1.0);
    bom->SqlDetail->Post();
    EXPECT_FALSE(bom->QmImageProcess->QmBtnPicAdd->isEnabled()) << "a bill not yet stored keeps no pictures";
    bom->QmBtnSave->click();
    ASSERT_FALSE(bom->HeaderIsNewRow()) << boxes.texts.join(u'|').toStdString();
    bom->QmEventUpdateState(bom->QmBtnTabSwitch);
    EXPECT_EQ(bom->QmImageProduct->ImagePanel->ControlCount(), 0);
    EXPECT_EQ(bom->QmImageProcess->ImagePanel->ControlCount(), 0);
    ASSERT_TRUE(bom->QmImageProcess->QmBtnPicAdd->isEnabled());
    bom->QmImageProcess->PictureOpenDialog = [&](bool) { return QStringList{picture}; };
    bom->QmImageProcess->QmBtnPicAddClick(nullptr);
    const QString billGuid = bom->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    ASSERT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM QmFiles WHERE LinkGuid=:P1"), {billGuid}), 1);
    bom->LoadProductImages();
    EXPECT_EQ(bom->QmImageProduct->ImagePanel->ControlCount(), 0);
    EXPECT_EQ(bom->QmImageProcess->ImagePanel->ControlCount(), 1);
    // The picture moved to the goods record shows on the product strip.
    ExecSQL(QStringLiteral("UPDATE QmFiles SET LinkGuid=(SELECT IdenGuid FROM Hpdan WHERE Hpbh='HP156') WHERE LinkGuid=:P1"), {billGuid});
    bom->LoadProductImages();
    EXPECT_EQ(bom->QmImageProduct->ImagePanel->ControlCount(), 1);
    EXPECT_EQ(bom->QmImageProcess->ImagePanel->ControlCount(), 0);
}

}  // namespace
