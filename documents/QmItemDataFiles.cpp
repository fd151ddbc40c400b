// The list's pictures and attached files: the batch picture import, the
// files page and the field panel's editors.

#include "documents/QmItemDataFx.h"

#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/views/ImageQm.h"
#include "components/buttons/QmBtn.h"
#include "core/LarkSrvLibrary_Invk.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmEncryUtils.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmServerClock.h"
#include "core/QmServerFileCache.h"
#include "core/QmVCLUtils.h"
#include "documents/QmItemDataPanel.h"
#include "core/SysDataFx.h"
#include "platform/db/FieldHandle.h"
#include "platform/remote/LarkSrvTypes.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/FieldValues.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUrl>

namespace {

// "Product Files\2026\202612\": the folder of a file stored on that day.
QString datedFolder(const QString &base, const QDateTime &day)
{
    // No separator is put between base and year, so the base has to end in its own. The result
    // ends in one too, which lets callers append a file name directly.
    return base + day.toString(QStringLiteral("yyyy")) + u'\\' + day.toString(QStringLiteral("yyyyMM")) + u'\\';
}

// The attached-file rows (QmFiles) as the files page lists them.
struct FileRow
{
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Text FileName{"FileName"};
    fields::Text FilePath{"FilePath"};

    // Callers should read just the columns their query returned: the picture import binds a result
    // that has FileName but neither IdenGuid nor FilePath.
    explicit FileRow(const db::DataSet &ds) { fields::bindAll(ds, std::tie(IdenGuid, FileName, FilePath)); }
};

}  // namespace

// Walks the field dictionary and adds an editor for each field the panel should show but does not
// hold yet. Returns without doing anything while the dictionary or the list is closed.
void TQmItemData::QmSetItemDbPanelEdit(QWidget *panel)
{
    TDataSetQm *stru = SqlItem->StruField();
    if (!stru || !stru->Active() || !SqlItem->Active())
        return;
    // Primary language 4 uses the plain Col_PickList column; other languages use it with the
    // language number appended, so 1033 reads Col_PickList1033.
    const QString pickColumn = Session().Locale.PriLangID == 4 ? QStringLiteral("Col_PickList")
                                                       : QStringLiteral("Col_PickList") + QString::number(Session().Locale.LangID);
    // The editors are created in Col_ID order. The guard puts the previous sort back even when
    // creating an editor throws.
    const QString savedSort = stru->Sort();
    stru->setSort(QStringLiteral("Col_ID"));
    const auto restore = qScopeGuard([stru, savedSort] { stru->setSort(savedSort); });
    // A dictionary without the flag's column yields the given default: the visibility flags count
    // as true and Col_Readonly as false.
    auto flag = [stru](const char *column, bool absent) {
        const db::Field *f = stru->FindField(QLatin1String(column));
        return f ? f->asBoolean() : absent;
    };
    auto text = [stru](const QString &column) { return fields::text(stru, column); };
    for (stru->First(); !stru->Eof(); stru->Next()) {
        const QString name = text(QStringLiteral("Col_Name"));
        // 1
        if (SameText(name, QStringLiteral("SizeGroup")) || SameText(name, QStringLiteral("ColorGroup")))
            continue;
        // Skips fields hidden in the dictionary, fields the data set lacks, names the panel
        // already has a control for, and those listed in HiddenPanelFields.
        if (!flag("Col_VisibleSys", true) || !flag("Col_VisibleInEdit", true) || !SqlItem->FindField(name)
            || ItemDataPanelControl(panel, name) || HiddenPanelFields.contains(name, Qt::CaseInsensitive))
            continue;
        // 2
        const bool readOnly = flag("Col_Readonly", false) || !FPower->acEdit;
        // 3, 4
        QWidget *editor = nullptr;
        // An empty translated list falls back to the plain Col_PickList, so an untranslated field
        // still gets its combo box.
        const QString pick = text(pickColumn).isEmpty() ? text(QStringLiteral("Col_PickList")) : text(pickColumn);
        if (!pick.isEmpty()) {
            // Splitting an empty string gives one empty entry, not an empty list, so a missing key
            // list is passed as a real empty QStringList.
            const QString keys = text(QStringLiteral("Col_KeyList"));
            editor = AddItemDataPanelEditor(panel, name, TItemPanelEditor::ComboBox, pick.split(u';'),
                                            keys.isEmpty() ? QStringList() : keys.split(u';'));
        } else {
            editor = AddItemDataPanelEditor(panel, name, TItemPanelEditor::Auto);
        }
        // 5
        if (editor)
            SetItemDataEditorReadOnly(editor, readOnly);
    }
}

// Looks for one jpg per list row in the chosen folder, uploads it and records it in QmFiles. Rows
// without a file, with an unreadable one or with one already linked are passed over, and the batch
// goes on.
void TQmItemData::QmBtnPicImpClick(QObject *Sender)
{
    QString folder;
    if (!SelectDirectoryEx(QStringLiteral("选择图片所在的目录:"), QString(), folder, 0, this))
        return;
    // The server time is read once, so the whole batch lands in one dated folder even if it runs
    // past midnight.
    const QDateTime today = ServerTime(Session());
    const QString linkFolder = datedFolder(GetFileDirectory(), today);
    const bool goods = SqlItem->QmAlias().startsWith(QStringLiteral("Hpdan"), Qt::CaseInsensitive);
    const QString caption = QmBtnPicImp ? QmBtnPicImp->CaptionText() : QString();
    SqlItem->DisableControls();
    // With controls disabled, loadPictures returns at once, so walking the rows does not fetch
    // each row's pictures.
    const auto enable = qScopeGuard([this] { SqlItem->EnableControls(); });
    struct
    {
        fields::Guid IdenGuid{"IdenGuid"};
        fields::Text UnitBarcode{"UnitBarcode"};
    } item;
    fields::bindAll(*SqlItem, std::tie(item.IdenGuid, item.UnitBarcode));
    for (SqlItem->First(); !SqlItem->Eof(); SqlItem->Next()) {
        const QString code = m_primary.Code.isEmpty() ? QString() : SqlItem->FieldByName(m_primary.Code).asString();
        ShowStatusText(QStringLiteral("正在导入:") + code);
        QString candidate = QDir(folder).filePath(code + QStringLiteral(".jpg"));
        // Goods lists fall back to the barcode: with code A100 and no A100.jpg in the folder, the
        // row's UnitBarcode plus .jpg is tried.
        if (!QFileInfo::exists(candidate) && goods && item.UnitBarcode)
            candidate = QDir(folder).filePath(item.UnitBarcode.text() + QStringLiteral(".jpg"));
        if (!QFileInfo::exists(candidate))
            continue;
        const db::Variant guid = item.IdenGuid.value();
        TDataSetQm existingRows;
        db::DataSet *existing = &existingRows;
        // The row count also gives the new picture's FileIndex: with two files linked already, the
        // insert below writes 3.
        const int count = OpenSQL(QStringLiteral("SELECT FileName, FileIndex FROM QmFiles Where LinkGuid=:P1 "), {guid}, existing);
        const QString fileName = QFileInfo(candidate).fileName();
        bool linked = false;
        for (existing->First(); !existing->Eof() && !linked; existing->Next())
            linked = SameText(FileRow(*existing).FileName.text(), fileName);
        existing->Close();
        // A file name already linked to the item is not stored again, so the same folder can be
        // imported twice without doubling its pictures.
        if (linked)
            continue;
        QFile file(candidate);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray stream = file.readAll();
        if (!SaveImageAsJpeg(stream))
            continue;
        // The same key goes into the stored file's name and the row's IdenGuid, because the files
        // page rebuilds the stored name from that column.
        const QString key = NewGuid().remove(u'{').remove(u'}');
        // The upload precedes the insert, so an upload that throws leaves no QmFiles row pointing
        // at a file that was not stored.
        DBSrvProxy->FilePut(EncryStr(linkFolder + key + fileName), stream,
                            remote::toDays(QFileInfo(candidate).lastModified().toLocalTime()));
        StampUserTime(SqlItem, QmServerTime());
        SqlItem->ApplyUpdatesEx();
        ExecSQL(QStringLiteral("Insert into QmFiles(LinkModule, LinkGuid, FileIndex, FileName, FilePath, TimeInsert, UserID, IdenGuid)\t\r\n"
                               "Values(:P1, :P2, :P0, :P3, :P4, getdate(), :P5, :P6)"),
                {db::Variant(Name()), guid, db::Variant(QString::number(count + 1)), db::Variant(fileName),
                 db::Variant(linkFolder), db::Variant(Session().Locale.LoginUserID), db::Variant(key)});
    }
    ShowStatusText(GetLangTextFmt(QStringLiteral("QmApp_SaveOk"), {caption}));
    MsgBoxFmt(QStringLiteral("QmApp_SaveOk"), {caption}, ui::MB_ICONINFORMATION);
    Q_UNUSED(Sender);
}

void TQmItemData::SQLFilesAfterOpen(TDataSetQm &)
{
    // Routes a changed FileType through the data set's handler, which fills FileTypeName in
    // SQLFilesFieldChange.
    if (db::Field *f = SQLFiles->FindField(QStringLiteral("FileType")))
        f->OnChange = SQLFiles->OnFieldChange;
    if (DBGridFiles)
        GridEx().InitGridColumns(DBGridFiles);
}

void TQmItemData::SQLFilesNewRecord(TDataSetQm &)
{
    StampUserTime(SQLFiles, QmServerTime());
}

void TQmItemData::SQLFilesBeforePost(TDataSetQm &)
{
    StampUserTime(SQLFiles, QmServerTime());
}

void TQmItemData::SQLFilesFieldChange(db::Field &Sender)
{
    if (SameText(Sender.fieldName(), QStringLiteral("FileType")))
        FieldLinkValue(Sender, QStringLiteral("QmFileType"), QStringLiteral("FileTypeName"));
}

void TQmItemData::DBGridFilesQmSetColumnEvent(QObject *)
{
    const int c = DBGridFiles ? DBGridFiles->columnOfField(QStringLiteral("FileType")) : -1;
    // The event can run again for the same grid, so a column that already has a button is left
    // alone instead of getting a second one.
    if (c < 0 || !DBGridFiles->column(c).editButtons.empty())
        return;
    grid::EditButton b;
    b.onClick = [this](grid::GridColumn &, grid::EditButton &) {
        QString key, text;
        db::Field *f = SQLFiles->FindField(QStringLiteral("FileType"));
        if (!f || DBGridFiles->readOnly() || !ItemDataPickCategory(DBGridFiles, QStringLiteral("QmFileType"), f->asString(), key, text))
            return;
        // Editing starts after the pick is confirmed, so a cancelled tree leaves the row
        // untouched.
        if (SQLFiles->State() == db::DataSetState::Browse)
            SQLFiles->Edit();
        f->setAsString(key);
    };
    DBGridFiles->column(c).editButtons.push_back(b);
    DBGridFiles->columnChanged(c);
}

// Double-clicking the FileName cell of an editable grid replaces the attached file; any other
// double-click opens the stored file from the local cache.
void TQmItemData::DBGridFilesDblClick(QObject *)
{
    db::Field *field = DBGridFiles ? DBGridFiles->selectedField() : nullptr;
    if (!field || !SQLFiles->Active())
        return;
    if (SameText(field->fieldName(), QStringLiteral("FileName")) && !DBGridFiles->readOnly()) {
        const QString chosen = QFileDialog::getOpenFileName(this);
        if (chosen.isEmpty())
            return;
        const QString folder = datedFolder(GetFileDirectory(), ServerTime(Session()));
        if (SQLFiles->State() == db::DataSetState::Browse)
            SQLFiles->Edit();
        const FileRow row(*SQLFiles);
        row.FileName->setAsString(QFileInfo(chosen).fileName());
        row.FilePath->setAsString(folder);
        SQLFiles->Post();
        SqlItem->ApplyUpdatesEx();
        QFile file(chosen);
        if (!file.open(QIODevice::ReadOnly))
            return;
        // The stored name is folder, IdenGuid and file name run together. The opening branch below
        // builds the same string, so the two must change together.
        DBSrvProxy->FilePut(EncryStr(folder + row.IdenGuid.text() + QFileInfo(chosen).fileName()),
                            file.readAll(), remote::toDays(QFileInfo(chosen).lastModified().toLocalTime()));
        return;
    }
    const FileRow row(*SQLFiles);
    QString folder = row.FilePath.text();
    // A row without its own path is looked for directly in the base folder, without the year and
    // month levels.
    if (folder.isEmpty())
        folder = GetFileDirectory();
    const QString relative = folder + row.IdenGuid.text() + row.FileName.text();
    if (!GetCachedServerFile(relative))
        return;
    QString local = relative;
    // Server paths use backslashes, while Qt joins paths with forward slashes, so the relative
    // name is converted before it is placed under the account's cache folder.
    local.replace(u'\\', u'/');
    QDesktopServices::openUrl(QUrl::fromLocalFile(QDir(Session().Locale.AccountCachePath).filePath(local)));
}
