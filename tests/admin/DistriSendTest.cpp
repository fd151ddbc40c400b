// The offline exchange of goods data against a real larksrv: the archive
// sent out of the demo firm, received into a new account set, received
// again over local changes, and archives that are missing or not ours.
#include "admin/AdminSuite.h"
#include "admin/DistriSendFr.h"
#include "core/QmFormClasses.h"
#include "core/QmPubUtils.h"
#include "platform/db/DataPacket.h"
#include "platform/io/IniFile.h"
#include "platform/io/ZipArchive.h"
#include "platform/remote/LarkSrvTypes.h"
#include "platform/ui/Exceptions.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using larktest::ShownBoxes;

// Carries goods between account sets through a zip archive and checks the archive's entries, the
// server's tables and the messages shown. Each test has a temporary folder with an ini file and an
// exchange folder; openWindow points the window at the latter, so sending, receiving and archive()
// agree on one path. An archive comes either from the send button or from a test that alters
// packets and writes the zip itself. Counts and texts are read from the account set the client is
// logged into at that moment.
class DistriSend : public larktest::AdminSuite
{
protected:
    void SetUp() override
    {
        AdminSuite::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test works without its
        // folder.
        ASSERT_TRUE(folder.isValid());
        // The window remembers its folder in LocalIni; pointing that at a file in the temporary
        // folder keeps the setting within this test.
        LocalIni = std::make_unique<io::IniFile>(folder.filePath(QStringLiteral("lark.Ini")));
        exchange = folder.filePath(QStringLiteral("exchange"));
        QDir().mkpath(exchange);
    }
    void TearDown() override
    {
        // Released here because the temporary folder holding its file is removed later, when the
        // fixture is destroyed.
        LocalIni.reset();
        AdminSuite::TearDown();
    }

    // The window is owned by the returned pointer, whose deleter calls Free instead of delete; it
    // goes at the end of the caller's scope.
    std::unique_ptr<TDistriSend, void (*)(TDistriSend *)> openWindow()
    {
        auto *form = static_cast<TDistriSend *>(CreateFormOfClass(*FindFormClass(QStringLiteral("TDistriSend")), nullptr));
        form->DBEditDataPath->setText(exchange);
        return {form, [](TDistriSend *f) { f->Free(); }};
    }

    // Logs the client into a new, empty account set of the suite's server.
    static void loginToNewAccountSet(const QString &name)
    {
        // Creates the account set only if the server does not list it yet, then logs in either
        // way.
        if (GetSQLValue(QStringLiteral("SELECT count(*) FROM AccMaster.dbo.AccountInfo WHERE DataName=:P1"), {name}, QString()).toInt() == 0)
            LoginSrvProxy->AccountCreateEx(name, name, QStringLiteral("分店"), VerName, QString(),
                                           remote::toDays(QDate(2026, 1, 1).startOfDay()));
        LoginSrvProxy->Login(name, QStringLiteral("SYSTEM"), QString(), QString(), QStringLiteral("LARKERP"),
                             QStringLiteral("TESTPC"), QString());
        // Set by hand after the login so that the client's own record of the current database
        // matches the session.
        MyLocale.AccountDataBase = name;
    }

    static int count(const QString &sql) { return GetSQLValue(sql, QString()).toInt(); }
    static QString text(const QString &sql) { return GetSQLValue(sql, QString()).toString(); }

    QString archive() const { return QDir(exchange).filePath(QStringLiteral("QmBaseData.zip")); }

    QTemporaryDir folder;
    QString exchange;
};

TEST_F(DistriSend, GoodsTravelToAnotherAccountSetAndKeepWhatIsLocalThere)
{
    // HP003 stopped for good: it stays home unless stopped goods are sent.
    ExecSQL(QStringLiteral("UPDATE Hpdan SET StopUse=5 WHERE Hpbh='HP003'"));
    // Counted after HP003 was stopped, so it is already left out. The same condition picks the
    // goods for the unit count below.
    const int sendable = count(QStringLiteral("SELECT count(*) FROM Hpdan WHERE HpCalcTypeBase=0 AND StopUse IN (0,1,2)"));
    const int units = count(QStringLiteral("SELECT count(*) FROM HpdanUnit u INNER JOIN Hpdan h ON u.HPIdenGuid=h.IdenGuid "
                                           "WHERE h.HpCalcTypeBase=0 AND h.StopUse IN (0,1,2)"));
    const QString hp001 = text(QStringLiteral("SELECT IdenGuid FROM Hpdan WHERE Hpbh='HP001'"));
    // Guards the comparisons that follow: with hardly any goods, equal counts would say little.
    ASSERT_GT(sendable, 100);
    {
        auto window = openWindow();
        // Declining comes first, while no archive exists, so that a file found afterwards can only
        // come from the confirmed run.
        ShownBoxes no(ui::IDNO);
        window->ButtonUpBillClick();
        ASSERT_EQ(no.texts.size(), 1);
        EXPECT_EQ(no.texts[0], GetLangTextFmt(QStringLiteral("QmApp_AskContinue"), {QStringLiteral("发送数据")}));
        EXPECT_FALSE(QFile::exists(archive()));
        ShownBoxes yes(ui::IDYES);
        window->ButtonUpBillClick();
        // Two boxes this time: the question, then the message that the sending is done.
        ASSERT_EQ(yes.texts.size(), 2);
        EXPECT_EQ(yes.texts[1], GetLangText(QStringLiteral("DistriSend1")));
    }
    // The folder is remembered with its delimiter.
    EXPECT_EQ(LocalIni->readString(QStringLiteral("Local"), QStringLiteral("OfflineFilePath")), exchange + QDir::separator());
    const std::vector<io::ZipEntry> entries = io::readZipArchive(archive());
    // Fatal, because the checks below index both entries; the goods come before their units.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, QStringLiteral("Hpdan.cds"));
    EXPECT_EQ(entries[1].name, QStringLiteral("HpdanUnit.cds"));
    const db::DataPacket goods = db::decodePacketXml(entries[0].data);
    EXPECT_EQ(int(goods.rows.size()), sendable);
    EXPECT_EQ(int(db::decodePacketXml(entries[1].data).rows.size()), units);
    // An index of -1 means the packet lacks the column: what each shop keeps for itself is not
    // sent.
    for (const QString &local : DistriSendLocalColumns())
        EXPECT_EQ(goods.fieldIndex(local), -1) << local.toStdString();
    // The counterpart to the loop above: a column that is sent is found, so the -1 results do not
    // come from a packet without fields.
    EXPECT_GE(goods.fieldIndex(QStringLiteral("Hpmc")), 0);

    loginToNewAccountSet(QStringLiteral("Shop2"));
    // Shows that the login took effect: the same query now reads the new, empty account set.
    ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM Hpdan")), 0);
    // A barcode that belongs to no received goods, so it can vanish only if the table is emptied
    // before being rebuilt.
    ExecSQL(QStringLiteral("INSERT INTO HpdanBarcode (HPIdenGuid, Hpbh, Barcode) VALUES (:P1, 'HP001', 'STRAY')"), {db::Variant(hp001)});
    {
        auto window = openWindow();
        window->DBCheckBoxBarcode->setChecked(true);
        ShownBoxes boxes;
        window->ButtonSyncClick();
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts[0], GetLangText(QStringLiteral("SysImportData9")));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hpdan")), sendable);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM HpdanUnit")), units);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hpdan WHERE Hpbh='HP003'")), 0);
    // Goods keep their identifier on the way, which lets a later receipt find the same record
    // again.
    EXPECT_EQ(text(QStringLiteral("SELECT Hpbh FROM Hpdan WHERE IdenGuid='%1'").arg(hp001)), QStringLiteral("HP001"));
    EXPECT_EQ(text(QStringLiteral("SELECT Hpmc FROM Hpdan WHERE Hpbh='HP001'")), QStringLiteral("农夫山泉饮用天然水550ml"));
    // The supplier column is not sent, so it arrives empty. An empty QString and a null one
    // compare equal.
    EXPECT_EQ(text(QStringLiteral("SELECT GysMaster FROM Hpdan WHERE Hpbh='HP001'")), QString());
    // The barcode table was emptied and rebuilt from the goods received.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM HpdanBarcode WHERE Barcode='STRAY'")), 0);

    // The shop's own supplier and category survive a second receipt; what
    // the head office owns comes back.
    ExecSQL(QStringLiteral("UPDATE Hpdan SET GysMaster='G009', LbType_Hp='009-', Hpmc='本店改名' WHERE Hpbh='HP001'"));
    {
        auto window = openWindow();
        ShownBoxes boxes;
        window->ButtonSyncClick();
        // Received twice in a row: the count below stays the same because known goods are updated
        // and not added again.
        window->ButtonSyncClick();
        EXPECT_EQ(boxes.texts.size(), 2);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hpdan")), sendable);
    EXPECT_EQ(text(QStringLiteral("SELECT Hpmc FROM Hpdan WHERE Hpbh='HP001'")), QStringLiteral("农夫山泉饮用天然水550ml"));
    EXPECT_EQ(text(QStringLiteral("SELECT GysMaster FROM Hpdan WHERE Hpbh='HP001'")), QStringLiteral("G009"));
    EXPECT_EQ(text(QStringLiteral("SELECT LbType_Hp FROM Hpdan WHERE Hpbh='HP001'")), QStringLiteral("009-"));
}

TEST_F(DistriSend, NoArchiveReceivesNothingAndKeepsTheBarcodes)
{
    const int barcodes = count(QStringLiteral("SELECT count(*) FROM HpdanBarcode"));
    auto window = openWindow();
    // Asks for the barcodes to be rebuilt, so the unchanged count below shows that a missing
    // archive ends the receipt before they are emptied.
    window->DBCheckBoxBarcode->setChecked(true);
    ShownBoxes boxes;
    window->ButtonSyncClick();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("没有发现需要接收的数据!"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM HpdanBarcode")), barcodes);
}

TEST_F(DistriSend, EntriesThatAreNotGoodsTablesAtTheRootAreIgnored)
{
    // A goods row of its own, and packets of that row under names that are
    // not ours: a path out of the folder, a folder, another table.
    TDataSetQm rows;
    OpenSQL(QStringLiteral("SELECT * FROM Hpdan WHERE Hpbh='HP001'"), &rows);
    db::DataPacket packet = rows.Data();
    const int guid = packet.fieldIndex(QStringLiteral("IdenGuid"));
    const int code = packet.fieldIndex(QStringLiteral("Hpbh"));
    // A new identifier and a new code make the row a goods record the account set lacks, so taking
    // any of the entries would raise the count.
    packet.rows[0][size_t(guid)] = db::Variant(QStringLiteral("{0E7C2A51-1111-4C55-9E0B-0000000000A1}"));
    packet.rows[0][size_t(code)] = db::Variant(QStringLiteral("HPZIP1"));
    // A barcode of its own: a barcode names one goods record.
    packet.rows[0][size_t(packet.fieldIndex(QStringLiteral("UnitBarcode")))] = db::Variant(QStringLiteral("6900000990011"));
    TDataSetQm users;
    OpenSQL(QStringLiteral("SELECT * FROM UserInfo WHERE UserID='SYSTEM'"), &users);
    db::DataPacket user = users.Data();
    user.rows[0][size_t(user.fieldIndex(QStringLiteral("UserID")))] = db::Variant(QStringLiteral("INTRUDER"));
    const QByteArray goods = db::encodePacketXml(packet);
    // The last name begins like a goods table's file and goes on, so a comparison of the beginning
    // alone would take it.
    io::writeZipArchive(archive(), {{QStringLiteral("../Hpdan.cds"), goods},
                                    {QStringLiteral("sub/Hpdan.cds"), goods},
                                    {QStringLiteral("/tmp/Hpdan.cds"), goods},
                                    {QStringLiteral("UserInfo.cds"), db::encodePacketXml(user)},
                                    {QStringLiteral("Hpdan.cds.exe"), goods}});
    const int before = count(QStringLiteral("SELECT count(*) FROM Hpdan"));
    auto window = openWindow();
    {
        ShownBoxes boxes;
        window->ButtonSyncClick();
        // An archive with nothing usable in it still ends with the usual closing message, unlike a
        // missing archive, which has a message of its own.
        EXPECT_EQ(boxes.texts, QStringList{GetLangText(QStringLiteral("SysImportData9"))});
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hpdan")), before);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM UserInfo WHERE UserID='INTRUDER'")), 0);
    // Nothing was unpacked beside the archive, neither a file nor the folder sub.
    EXPECT_EQ(QDir(exchange).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("QmBaseData.zip")});
    // The parent folder is where the entry with two dots would have landed.
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.cds")}), QStringList());

    // The same row under its own name is taken.
    io::writeZipArchive(archive(), {{QStringLiteral("Hpdan.cds"), goods}});
    {
        ShownBoxes boxes;
        window->ButtonSyncClick();
    }
    // Confirms that the packet itself can be received, so the earlier entries were passed over for
    // their names and not for their content.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hpdan WHERE Hpbh='HPZIP1'")), 1);

    // A file that is no archive is an error, and the barcodes stay.
    QFile broken(archive());
    // Opening for writing alone empties the archive written before, so only the text below is left
    // in it.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Begins with the signature of a zip entry but has no archive structure after it, so a look at
    // the first bytes would not be enough to refuse it.
    broken.write("PK\x03\x04 not an archive");
    broken.close();
    const int barcodes = count(QStringLiteral("SELECT count(*) FROM HpdanBarcode"));
    window->DBCheckBoxBarcode->setChecked(true);
    ShownBoxes boxes;
    EXPECT_THROW(window->ButtonSyncClick(), ui::Exception);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM HpdanBarcode")), barcodes);
}

TEST_F(DistriSend, AGoodsRowTheServerRefusesEndsTheReceiptWithItsMessage)
{
    // Another goods record under a code this account set already has.
    TDataSetQm rows;
    OpenSQL(QStringLiteral("SELECT * FROM Hpdan WHERE Hpbh='HP002'"), &rows);
    db::DataPacket packet = rows.Data();
    // Only the identifier is changed. The row therefore matches no known record and is added as a
    // new one, where its code HP002 collides with the goods already there.
    packet.rows[0][size_t(packet.fieldIndex(QStringLiteral("IdenGuid")))] =
        db::Variant(QStringLiteral("{0E7C2A51-2222-4C55-9E0B-0000000000B2}"));
    io::writeZipArchive(archive(), {{QStringLiteral("Hpdan.cds"), db::encodePacketXml(packet)}});
    auto window = openWindow();
    ShownBoxes boxes;
    // Caught by hand and not with EXPECT_THROW, because the message is examined too; its beginning
    // is fixed and the rest is left open.
    try {
        window->ButtonSyncClick();
        ADD_FAILURE() << "the receipt went through";
    } catch (const ui::Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("接收数据异常:"))) << e.message().toStdString();
    }
    // The refused row left nothing behind: the code still names a single record.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hpdan WHERE Hpbh='HP002'")), 1);
}

}  // namespace
