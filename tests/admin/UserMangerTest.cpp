// The users and rights editor against a real larksrv: a manager makes clerk
// 0002 and gives her the sales delivery only; logged in as her, the delivery
// opens and the purchase receipt does not, and no SQL of hers changes a
// right. The Part's bulk grants, the copy of rights, and the refusals that
// leave everything as it was.
#include "admin/AdminSuite.h"
#include "admin/SysChangePasswordFr.h"
#include "admin/SysUserMangerFr.h"
#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/SelectFormFr.h"
#include "components/views/QmTreeView.h"
#include "core/QmEncryUtils.h"
#include "core/QmFormClasses.h"
#include "documents/SysDataSetStruOrderFr.h"
#include "platform/grid/GridModel.h"
#include "platform/ui/FormUtils.h"
#include "support/NeighbourClasses.h"
#include "support/WhenShown.h"

#include <QComboBox>
#include <QListWidget>
#include <QTreeWidget>

namespace {

using larktest::press;
using larktest::ShownBoxes;
using larktest::type;

const QString kDelivery = QStringLiteral("003NJXC-020MBillXS-");

class UserManger : public larktest::AdminSuite
{
protected:
    void SetUp() override
    {
        AdminSuite::SetUp();
        larktest::RegisterNeighbourFormClasses();
    }
    void TearDown() override
    {
        if (window)
            window->Free();
        window = nullptr;
        AdminSuite::TearDown();
    }

    TSysUserManger *open()
    {
        window = qobject_cast<TSysUserManger *>(QmApplication->OpenForm(QStringLiteral("TSysUserManger"), QString(), 6));
        return window;
    }

    // The operator row and the module node the rights grid shows.
    void show(const QString &user, const QString &module)
    {
        window->SQLUserInfo->Locate(QStringLiteral("UserID"), db::Variant(user));
        window->QmTreeView1->setCurrentItem(window->QmTreeView1->FindNodeByKeyField(module));
        window->FilterUserPower();
    }

    // A new operator through "新增用户" and the password dialog.
    void addUser(const QString &code, const QString &password)
    {
        larktest::whenShown<TSysChangePassword>([&](TSysChangePassword &d) {
            type(&d, "DBEditUserBh", code);
            type(&d, "DBEditUserName", QStringLiteral("李小梅"));
            type(&d, "DBEditQmNew1", password);
            type(&d, "DBEditQmNew2", password);
            press(&d, "QmBtnOk");
            if (d.isVisible())
                press(&d, "QmBtnCancel");
        });
        press(window, "QmBtnAdd");
    }

    static int count(const QString &sql)
    {
        return GetSQLValue(sql).toInt();
    }

    static bool refused(const QString &sql)
    {
        try {
            ExecSQL(sql);
        } catch (...) {
            return true;
        }
        return false;
    }

    TSysUserManger *window = nullptr;
};

TEST_F(UserManger, AClerkWithTheSalesDeliveryOnly)
{
    ShownBoxes boxes(ui::IDYES);
    ASSERT_TRUE(open());
    ASSERT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    addUser(QStringLiteral("0002"), QStringLiteral("x"));
    // The database made her rights rows, none of them granted.
    const int rows = count(QStringLiteral("SELECT count(*) FROM UserPower WHERE UserID='0002'"));
    EXPECT_EQ(rows, count(QStringLiteral("SELECT count(*) FROM QmModulePower WHERE PowerIsUse<>0")));
    EXPECT_GT(rows, 100);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM UserPower WHERE UserID='0002' AND IsChecked<>0")), 0);
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT RgCkbh1 FROM UserInfo WHERE UserID='0002'")).toString(),
              QmApplication->SysBaseCkbh);

    show(QStringLiteral("0002"), kDelivery);
    EXPECT_GT(window->SQLUserPower->RecordCount(), 5);
    press(window, "QmBtn3");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM UserPower WHERE UserID='0002' AND IsChecked<>0 AND ModuleKey_<>'%1'")
                        .arg(kDelivery)),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM UserPower WHERE UserID='0002' AND ModuleKey_='%1' AND IsChecked=0")
                        .arg(kDelivery)),
              3)
        << "the price and other-bill powers stay off";
    window->Free();
    window = nullptr;

    // Logged in as her.
    loginAs(QStringLiteral("0002"), QStringLiteral("x"));
    QmApplication->RenewSession();
    EXPECT_TRUE(QmApplication->CheckUserPower(QStringLiteral("BillXS"), QStringLiteral("acOpen"), false,
                                              QStringLiteral("0002")));
    TQmForm *delivery = QmApplication->OpenForm(QStringLiteral("TBillXS"), QStringLiteral("BillXS"), 6);
    EXPECT_TRUE(delivery);
    if (delivery)
        delivery->Free();
    boxes.texts.clear();
    try {
        QmApplication->OpenForm(QStringLiteral("TBillJH"), QStringLiteral("BillJH"), 6);
        ADD_FAILURE() << "the purchase receipt opened";
    } catch (...) {
    }
    EXPECT_ANY_THROW(QmApplication->OpenForm(QStringLiteral("TSysUserManger"), QString(), 6));

    // Whatever SQL she sends, her rights stay as they are.
    const QString before = GetSQLValue(QStringLiteral("SELECT sum(IsChecked) FROM UserPower")).toString();
    for (const char *sql : {
             "UPDATE UserPower SET IsChecked=1 WHERE UserID='0002'",
             "INSERT INTO UserPower (UserID, ModuleKey_, PowerID, IsChecked) VALUES ('0002', 'X-BillJH-', 'acOpen', 1)",
             "DELETE FROM UserPower WHERE UserID='0002'",
             "UPDATE UserPower SET IsChecked =b.IsChecked From UserPower INNER JOIN UserPower b \r\n"
             "ON b.ModuleKey_= UserPower.ModuleKey_ AND b.PowerID=UserPower.PowerID \r\n"
             "Where UserPower.UserID='0002' AND b.UserID='SYSTEM' AND UserPower.IsChecked<>b.IsChecked ",
             "INSERT INTO QmModulePower (ModuleKey_, PowerID) VALUES ('X-BillJH-', 'acOpen')",
             "UPDATE UserInfo SET IsAdmin=1 WHERE UserID='0002'",
             "INSERT INTO UserInfo (UserID, UserName, IsAdmin) VALUES ('0003', 'x', 1)",
         }) {
        SCOPED_TRACE(sql);
        EXPECT_TRUE(refused(QString::fromUtf8(sql)));
    }
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT sum(IsChecked) FROM UserPower")).toString(), before);
    // Password hashes are not hers to read; her own password she still changes.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM UserInfo WHERE PassWord<>''")), 0);
    larktest::whenShown<TSysChangePassword>([&](TSysChangePassword &d) {
        type(&d, "DBEditQmOld", QStringLiteral("x"));
        type(&d, "DBEditQmNew1", QStringLiteral("y"));
        type(&d, "DBEditQmNew2", QStringLiteral("y"));
        press(&d, "QmBtnOk");
        if (d.isVisible())
            press(&d, "QmBtnCancel");
    });
    EXPECT_TRUE(ChangeUserPassword(QStringLiteral("0002"), QString(), true));
    EXPECT_EQ(logOf(QStringLiteral("0002")), QStringLiteral("修改用户密码:0002"));

    // Back as the manager: the clerk of the demo firm's rights copied to her.
    loginAs(QStringLiteral("SYSTEM"), QString());
    QmApplication->RenewSession();
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM UserInfo WHERE PassWord<>''")), 0);
    ASSERT_TRUE(open());
    show(QStringLiteral("0002"), kDelivery);
    window->DBLookupBoxUserInfo->setCurrentIndex(window->DBLookupBoxUserInfo->findData(QStringLiteral("0001")));
    press(window, "QmBtn2");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM UserPower a JOIN UserPower b ON a.ModuleKey_=b.ModuleKey_ "
                                   "AND a.PowerID=b.PowerID WHERE a.UserID='0002' AND b.UserID='0001' "
                                   "AND a.IsChecked<>b.IsChecked")),
              0);
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM UserPower WHERE UserID='0002' AND IsChecked<>0")), 10);
}

TEST_F(UserManger, GrantingEverythingKeepsThePartsExceptions)
{
    ASSERT_TRUE(open());
    ShownBoxes boxes(ui::IDYES);
    addUser(QStringLiteral("0004"), QStringLiteral("z"));
    show(QStringLiteral("0004"), kDelivery);
    press(window, "QmBtn4");
    const QString user = QStringLiteral("UserID='0004' AND ");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM UserPower WHERE ") + user
                    + QStringLiteral("IsChecked<>0 AND (PowerID IN ('acBillViewOther','acPriceEdit','acPriceHide') "
                                     "OR ModuleKey_ LIKE '001NEdit-%' OR ModuleKey_ IN "
                                     "('015NPOSCASH-007MPOSTHNeedMx-','015NPOSCASH-031MPOSEDITFKFS-'))")),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM UserPower WHERE ") + user
                    + QStringLiteral("IsChecked=0 AND PowerID NOT IN ('acBillViewOther','acPriceEdit','acPriceHide') "
                                     "AND ModuleKey_ NOT LIKE '001NEdit-%' AND ModuleKey_ NOT IN "
                                     "('015NPOSCASH-007MPOSTHNeedMx-','015NPOSCASH-031MPOSEDITFKFS-')")),
              0);
    press(window, "QmBtn5");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM UserPower WHERE UserID='0004' AND IsChecked<>0")), 0);

    // A line-column restriction cleared to nothing unticks its right.
    ExecSQL(QStringLiteral("INSERT INTO QmModulePower (ModuleKey_, PowerID) VALUES (:P1, 'acReadOnlyMx')"), {kDelivery});
    window->SQLUserPower->QmRequeryDataSet();
    show(QStringLiteral("0004"), kDelivery);
    ASSERT_TRUE(window->SQLUserPower->Locate(QStringLiteral("PowerID"), db::Variant(QStringLiteral("acReadOnlyMx"))));
    window->SetReadOnlyMx({QStringLiteral("D_DJ"), QStringLiteral("S_HPUN")});
    window->SQLUserPower->ApplyUpdatesEx();
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT PowerReadOnlyMx FROM UserPower WHERE UserID='0004' AND PowerID='acReadOnlyMx'"))
                  .toString(),
              QStringLiteral("D_DJ;S_HPUN"));
    window->SetReadOnlyMx({});
    window->SQLUserPower->ApplyUpdatesEx();
    EXPECT_EQ(count(QStringLiteral("SELECT IsChecked FROM UserPower WHERE UserID='0004' AND PowerID='acReadOnlyMx'")), 0);

    // A double click offers the shown columns of the sales-order lines; the
    // marked ones, in the order marked, become the restriction.
    QStringList offered;
    larktest::whenShown<TSelectForm>(
        [&offered](TSelectForm &dialog) {
            for (dialog.SqlItem->First(); !dialog.SqlItem->Eof(); dialog.SqlItem->Next())
                offered << dialog.SqlItem->GetFieldValue(QStringLiteral("Col_Name")).toString();
            for (const char *name : {"D_DJ", "Hpbh"}) {
                ASSERT_TRUE(dialog.SqlItem->Locate(QStringLiteral("Col_Name"), db::Variant(QString::fromLatin1(name))));
                dialog.DBGridQm1->gridModel()->setMarked(dialog.SqlItem->GetBookmark(), true);
            }
            dialog.QmBtnOk->click();
        },
        [](TSelectForm &dialog) { return dialog.SqlItem->Active() && !dialog.SqlItem->IsEmpty(); });
    window->DBGridQm3DblClick();
    window->SQLUserPower->ApplyUpdatesEx();
    EXPECT_EQ(offered.size(), count(QStringLiteral("SELECT count(*) FROM QmDBSetStru WHERE DBName='XSOrderMx' AND Col_Caption<>'' "
                                                   "AND Col_VisibleSys=1")));
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT PowerReadOnlyMx || '/' || IsChecked FROM UserPower WHERE UserID='0004' "
                                         "AND PowerID='acReadOnlyMx'"))
                  .toString(),
              QStringLiteral("D_DJ;Hpbh/1"));
}

// 指定结算帐户 takes the checked accounts in the order the user left them
// (Cancel keeps what stood); 允许相关仓库 the marked warehouses in the order
// they were marked.
TEST_F(UserManger, AccountsAndWarehousesArePickedInTheirOrder)
{
    ASSERT_TRUE(open());
    show(QStringLiteral("0001"), kDelivery);
    const auto stored = [](const char *column) {
        return GetSQLValue(QStringLiteral("SELECT %1 FROM UserInfo WHERE UserID='0001'").arg(QLatin1String(column))).toString();
    };

    int entries = 0;
    larktest::whenShown<TSysDataSetStruOrder>([&entries](TSysDataSetStruOrder &d) {
        entries = d.CheckListBox->count();
        const auto check = [&d](const QString &name) {
            const auto found = d.CheckListBox->findItems(name, Qt::MatchExactly);
            EXPECT_EQ(found.size(), 1) << name.toStdString();
            if (found.isEmpty())
                return -1;
            found.front()->setCheckState(Qt::Checked);
            return d.CheckListBox->row(found.front());
        };
        check(QStringLiteral("现金"));
        d.MoveEntry(check(QStringLiteral("建设银行一般户")), 0);
        d.QmBtnOk->click();
    });
    window->DBEditRgAccNameButtonClick();
    window->SQLUserInfo->Post();
    window->SQLUserInfo->ApplyUpdatesEx();
    EXPECT_EQ(entries, count(QStringLiteral("SELECT count(*) FROM Item_Account")) + 1) << "an empty account first";
    EXPECT_EQ(stored("RgAccName"), QStringLiteral("建设银行一般户;现金"));
    EXPECT_EQ(SysDataSetStruOrder(), nullptr) << "the dialog is freed";

    larktest::whenShown<TSysDataSetStruOrder>([](TSysDataSetStruOrder &d) { d.QmBtnCancel->click(); });
    window->DBEditRgAccNameButtonClick();
    EXPECT_EQ(window->SQLUserInfo->GetFieldValue(QStringLiteral("RgAccName")).toString(), QStringLiteral("建设银行一般户;现金"));

    auto loaded = [](TSelectForm &dialog) { return dialog.SqlItem->Active() && !dialog.SqlItem->IsEmpty(); };
    larktest::whenShown<TSelectForm>(
        [](TSelectForm &dialog) {
            for (const char *key : {"CK03", "CK01"}) {
                ASSERT_TRUE(dialog.SqlItem->Locate(QStringLiteral("Key_"), db::Variant(QString::fromLatin1(key))));
                dialog.DBGridQm1->gridModel()->setMarked(dialog.SqlItem->GetBookmark(), true);
            }
            dialog.QmBtnOk->click();
        },
        loaded);
    window->DBEditRgCkbh2ButtonClick();
    window->SQLUserInfo->Post();
    window->SQLUserInfo->ApplyUpdatesEx();
    EXPECT_EQ(stored("RgCkbh2"), QStringLiteral("CK03;CK01"));
}

struct Refusal
{
    const char *user;     // the row shown
    const char *button;
    const char *message;  // message key or the server's text
};

// Each refusal shows its message and changes nothing.
TEST_F(UserManger, RefusalsLeaveUsersAndRightsAsTheyWere)
{
    ASSERT_TRUE(open());
    const Refusal cases[] = {
        {"SYSTEM", "QmBtnDele", "SysUserManger5"},
        {"SYSTEM", "QmBtn5", "SysUserManger11"},
        {"0001", "QmBtn2", "SysUserManger1"},
    };
    const QString before = GetSQLValue(QStringLiteral("SELECT count(*) || '/' || sum(IsChecked) FROM UserPower")).toString();
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.button);
        ShownBoxes boxes(ui::IDYES);
        show(QString::fromUtf8(c.user), kDelivery);
        window->DBLookupBoxUserInfo->setCurrentIndex(window->DBLookupBoxUserInfo->findData(QString::fromUtf8(c.user)));
        press(window, c.button);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts[0], GetLangText(QString::fromUtf8(c.message)).trimmed());
    }
    {
        // A code that exists is refused by the entry dialog.
        ShownBoxes boxes(ui::IDYES);
        addUser(QStringLiteral("0001"), QStringLiteral("q"));
        ASSERT_FALSE(boxes.texts.isEmpty());
        EXPECT_TRUE(boxes.texts[0].startsWith(GetLangText(QStringLiteral("SysChangePassword5")).section(QStringLiteral("%s"), 0, 0)));
    }
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) || '/' || sum(IsChecked) FROM UserPower")).toString(), before);

    // The last manager stays, whatever SQL a manager sends.
    for (const char *sql : {"UPDATE UserInfo SET IsStop=1 WHERE UserID='SYSTEM'",
                            "DELETE FROM UserInfo WHERE UserID='SYSTEM'"}) {
        SCOPED_TRACE(sql);
        try {
            ExecSQL(QString::fromUtf8(sql));
            ADD_FAILURE() << "the last manager went";
        } catch (const std::exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("至少要保留一个可以管理操作员的用户")))
                << e.what();
        }
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM UserInfo WHERE UserID='SYSTEM' AND IsAdmin<>0 AND IsStop=0")), 1);

    // A manager who is no administrator grants what he holds, nothing more.
    ExecSQL(QStringLiteral("INSERT INTO UserInfo (UserID, UserName, PassWord) VALUES ('M1', 'Manager', :P1)"), {PasswordHash(QString())});
    ExecSQL(QStringLiteral("UPDATE UserPower SET IsChecked=1 WHERE UserID='M1' AND ((ModuleKey_ LIKE '%SysUserManger-' "
                           "AND PowerID='acOpen') OR ModuleKey_=:P1)"),
            {kDelivery});
    loginAs(QStringLiteral("M1"), QString());
    EXPECT_FALSE(refused(QStringLiteral("UPDATE UserPower SET IsChecked=1 WHERE UserID='0001' AND ModuleKey_='%1' "
                                        "AND PowerID='acAuditing'")
                             .arg(kDelivery)));
    try {
        ExecSQL(QStringLiteral("UPDATE UserPower SET IsChecked=1 WHERE UserID='0001' AND ModuleKey_ LIKE '%BillJH-' AND PowerID='acOpen'"));
        ADD_FAILURE() << "a right the manager lacks was granted";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(GetLangText(QStringLiteral("SysUserManger12")))) << e.what();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT IsChecked FROM UserPower WHERE UserID='0001' AND ModuleKey_ LIKE '%BillJH-' AND PowerID='acOpen'")),
              0);
    loginAs(QStringLiteral("SYSTEM"), QString());
}

}  // namespace
