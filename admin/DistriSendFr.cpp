/*
 * Exports the goods tables of one database to a zip archive and merges such an archive into
 * another. Sending reads each table's column names from an empty query, lets DistriSendSQL build a
 * select without the shop's own columns, and writes all packets in one go. Receiving reads the
 * archive back, maps entry names to tables and merges the rows on IdenGuid. Both directions share
 * the archive name, the list of local columns and the folder, which storeFolder completes and
 * remembers in LocalIni. It expects a non-blank path, so both buttons test for that first.
 */
#include "admin/DistriSendFr.h"

#include "core/QmDataSetCopy.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmVCLUtils.h"
#include "platform/db/DataPacket.h"
#include "platform/io/IniFile.h"
#include "platform/io/ZipArchive.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

const char *const kArchive = "QmBaseData.zip";
// The tables sent, in the order the receiver merges them.
const char *const kSentTables[] = {"Hpdan", "HpdanUnit"};

bool isGoodsTable(const QString &table)
{
    return table.startsWith(QLatin1String("Hpdan"), Qt::CaseInsensitive);
}

// The button text as it reads in a question: the bracketed shortcut goes first, then any bare
// ampersand, so "发送数据(&U)" gives "发送数据". In the other order "(U)" would stay behind, since the
// pattern needs the ampersand.
QString plainCaption(const QPushButton *button)
{
    QString text = button->text();
    text.remove(QRegularExpression(QStringLiteral(R"(\(&\w\))")));
    return text.remove(u'&');
}

}  // namespace

// Used twice: DistriSendSQL leaves these columns out, and the receiver hands them to
// CopyDataSetRecords, so an archive that does carry them still leaves the local values alone.
const QStringList &DistriSendLocalColumns()
{
    static const QStringList columns{QStringLiteral("GysMaster"), QStringLiteral("SCCD"),   QStringLiteral("D_JH"),
                                     QStringLiteral("Cost_Price"), QStringLiteral("s_kcsl"), QStringLiteral("j_kcje"),
                                     QStringLiteral("LBType_Hp")};
    return columns;
}

// For HpdanUnit with the columns HpIdenGuid and Cost_Price and sendStopped false, the select holds
// only HpdanUnit.HpIdenGuid, joined to Hpdan and filtered by both conditions. Columns carry the
// table's name because a bare name found in both joined tables would be ambiguous.
QString DistriSendSQL(const QString &table, const QStringList &columns, bool sendStopped)
{
    QStringList list;
    for (const QString &c : columns)
        if (!isGoodsTable(table) || !DistriSendLocalColumns().contains(c, Qt::CaseInsensitive))
            list << table + u'.' + c;
    QString sql = QStringLiteral("SELECT ") + list.join(u',') + QStringLiteral(" FROM ") + table;
    // The conditions below test columns of Hpdan, so these tables must be joined to their goods
    // first; a row whose HpIdenGuid matches no goods drops out.
    if (table.compare(QLatin1String("HpdanUnit"), Qt::CaseInsensitive) == 0
        || table.compare(QLatin1String("HpdanBarcode"), Qt::CaseInsensitive) == 0)
        sql += QStringLiteral("\r\nINNER JOIN Hpdan ON ") + table + QStringLiteral(".HpIdenGuid=Hpdan.IdenGuid\r\n");
    if (isGoodsTable(table)) {
        QString where = QStringLiteral("Hpdan.HpCalcTypeBase =0 ");
        // Without the option only goods with StopUse 0, 1 or 2 pass; a null StopUse fails the IN
        // test too.
        if (!sendStopped)
            where += QStringLiteral(" and ") + QStringLiteral("Hpdan.StopUse in (0,1,2)");
        sql += QStringLiteral(" WHERE ") + where;
    }
    return sql;
}

QString DistriSendTableOfEntry(const QString &entryName)
{
    // The table's name goes into a statement: an entry that is not a plain
    // name of a goods table at the archive's root is not ours.
    static const QRegularExpression entry(QStringLiteral(R"(^(Hpdan[A-Za-z0-9_]*)\.cds$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // "Hpdan.cds" gives "Hpdan", while "sub/Hpdan.cds" and "Other.cds" give an empty string, which
    // makes the receiver skip the entry.
    const auto m = entry.match(entryName);
    return m.hasMatch() ? m.captured(1) : QString();
}

TDistriSend::TDistriSend(QWidget *owner) : TQmForm(owner)
{
    FormStyle = fsNormal;
    Position = poMainFormCenter;
    setWindowTitle(QStringLiteral("发送/接收数据"));
}

void TDistriSend::SetupUi()
{
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("数据存放路径"), this), 0, 0);
    auto *path = new QHBoxLayout;
    DBEditDataPath = ui::CreateNamed<QLineEdit>(this, "DBEditDataPath");
    DBEditDataPathButton = ui::CreateNamed<QPushButton>(this, "DBEditDataPathButton", QStringLiteral("..."));
    DBEditDataPathButton->setFixedWidth(28);
    path->addWidget(DBEditDataPath, 1);
    path->addWidget(DBEditDataPathButton);
    grid->addLayout(path, 0, 1, 1, 2);
    DBCheckBoxHpdanSend1 = ui::CreateNamed<QCheckBox>(this, "DBCheckBoxHpdanSend1", QStringLiteral("发送暂停货品"));
    DBCheckBoxBarcode = ui::CreateNamed<QCheckBox>(this, "DBCheckBoxBarcode", QStringLiteral("接收时初始化条码库"));
    grid->addWidget(DBCheckBoxHpdanSend1, 1, 1);
    grid->addWidget(DBCheckBoxBarcode, 2, 1);
    ButtonUpBill = ui::CreateNamed<QPushButton>(this, "ButtonUpBill", QStringLiteral("发送数据(&U)"));
    ButtonSync = ui::CreateNamed<QPushButton>(this, "ButtonSync", QStringLiteral("接收数据"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonUpBill);
    buttons->addWidget(ButtonSync);
    grid->addLayout(buttons, 3, 0, 1, 3);
    resize(460, 170);

    connect(ButtonUpBill, &QPushButton::clicked, this, [this] { ButtonUpBillClick(); });
    connect(ButtonSync, &QPushButton::clicked, this, [this] { ButtonSyncClick(); });
    connect(DBEditDataPathButton, &QPushButton::clicked, this, [this] { DBEditDataPathButtonClick(); });
}

void TDistriSend::FormCreate(QObject *Sender)
{
    TQmForm::FormCreate(Sender);
    if (LocalIni)
        DBEditDataPath->setText(LocalIni->readString(QStringLiteral("Local"), QStringLiteral("OfflineFilePath")));
}

void TDistriSend::DBEditDataPathButtonClick()
{
    QString folder = DBEditDataPath->text();
    // The computer's folder stands for the top of the file system here.
    if (SelectDirectoryEx(GetLangText(QStringLiteral("DistriSend14")), QDir::rootPath(), folder, 0, this))
        DBEditDataPath->setText(QDir::toNativeSeparators(folder));
}

QString TDistriSend::storeFolder()
{
    QString folder = DBEditDataPath->text().trimmed();
    // The archive's name is appended directly, so the folder must end in a separator. A blank path
    // would turn into the root here, which is why the callers rule it out.
    if (!folder.endsWith(u'/') && !folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    if (LocalIni)
        LocalIni->writeString(QStringLiteral("Local"), QStringLiteral("OfflineFilePath"), folder);
    return folder;
}

void TDistriSend::ButtonUpBillClick()
{
    if (DBEditDataPath->text().trimmed().isEmpty())
        return;
    // 1
    if (MsgBoxFmt(QStringLiteral("QmApp_AskContinue"), {plainCaption(ButtonUpBill)},
                  ui::MB_YESNO | ui::MB_DEFBUTTON2 | ui::MB_ICONQUESTION)
        != ui::IDYES)
        return;
    // 2, 3
    const QString archive = storeFolder() + QLatin1String(kArchive);
    std::vector<io::ZipEntry> entries;
    for (const char *name : kSentTables) {
        const QString table = QLatin1String(name);
        TDataSetQm rows;
        // The condition 1=2 matches no row: the query only yields field names, so the select that
        // follows uses the columns this database really has.
        OpenSQL(QStringLiteral("SELECT %1.* FROM %1").arg(table) + QStringLiteral(" WHERE ") + QStringLiteral("1=2"), &rows);
        QStringList columns;
        for (int i = 0; i < rows.FieldCount(); ++i)
            columns << rows.fieldAt(i).fieldName();
        OpenSQL(DistriSendSQL(table, columns, DBCheckBoxHpdanSend1->isChecked()), &rows);
        // The entry's name is what DistriSendTableOfEntry takes apart on the receiving side: the
        // table's name plus ".cds".
        entries.push_back({table + QStringLiteral(".cds"), db::encodePacketXml(rows.Data())});
    }
    try {
        io::writeZipArchive(archive, entries);
    } catch (const io::ZipError &e) {
        RaiseMsg(QStringLiteral("@") + QString::fromUtf8(e.what()));
    }
    // 4
    MsgBox(QStringLiteral("DistriSend1"), ui::MB_ICONINFORMATION);
}

void TDistriSend::ButtonSyncClick()
{
    if (DBEditDataPath->text().trimmed().isEmpty())
        return;
    // 1
    const QString archive = storeFolder() + QLatin1String(kArchive);
    if (!QFileInfo::exists(archive)) {
        MsgBox(QStringLiteral("没有发现需要接收的数据!"), ui::MB_ICONINFORMATION);
        return;
    }
    // The archive is read whole before anything changes, so a damaged one
    // leaves the barcodes as they were.
    std::vector<io::ZipEntry> entries;
    try {
        entries = io::readZipArchive(archive);
    } catch (const io::ZipError &e) {
        RaiseMsg(QStringLiteral("@") + QString::fromUtf8(e.what()));
    }
    // 2
    const bool rebuildBarcodes = DBCheckBoxBarcode->isChecked();
    // The choice was read once into a constant: the emptying here and the regenerating at the end
    // go together, even if the box changes in between.
    if (rebuildBarcodes)
        ExecSQL(QStringLiteral("Truncate Table HpdanBarcode"));
    // 3
    for (const io::ZipEntry &entry : entries) {
        const QString table = DistriSendTableOfEntry(entry.name);
        if (table.isEmpty())
            continue;
        try {
            db::ClientDataSet received;
            received.SetData(db::decodePacketXml(entry.data));
            TDataSetQm local(this);
            OpenSQL(QStringLiteral("SELECT * FROM ") + table, &local);
            CopyDataSetRecords(received, local, QStringLiteral("IdenGuid"),
                               isGoodsTable(table) ? DistriSendLocalColumns() : QStringList());
            // Each table is saved before the next entry is merged; the sender's order puts Hpdan
            // ahead of the HpdanUnit rows that refer to it.
            local.ApplyUpdatesEx();
        } catch (const std::exception &e) {
            RaiseMsg(QStringLiteral("@接收数据异常:") + QString::fromUtf8(e.what()));
        }
    }
    // 4
    MsgBox(QStringLiteral("SysImportData9"), ui::MB_ICONINFORMATION);
    // Runs after the loop has applied the received tables, so the procedure finds the merged
    // goods.
    if (rebuildBarcodes)
        ExecSQL(QStringLiteral("Execute QmGenHpdanBarcode"));
}
