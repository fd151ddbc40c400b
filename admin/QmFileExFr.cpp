/*
 * Lists the files that belong to no record and lets the user attach, open and delete them.
 * FormCreate narrows the list's statement to rows without a LinkGuid. A double click either stores
 * a chosen file through AttachFile or fetches and opens the row's file through OpenCurrentFile,
 * and deleting a row removes its stored file as well.
 */
#include "admin/QmFileExFr.h"

#include "components/edits/QmLabel.h"
#include "components/grid/DBGridQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmAttachedFiles.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmSQLParser.h"
#include "platform/db/FieldValues.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>

TQmFileEx::TQmFileEx(QWidget *owner) : TQmItemData(owner)
{
    setWindowTitle(QStringLiteral("文件管理"));
    TabSheetPictureTag = 0;
}

void TQmFileEx::SetupUi()
{
    TQmItemData::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("QmFileEx"));
}

void TQmFileEx::FormCreate(QObject *Sender)
{
    TQmItemData::FormCreate(Sender);
    // The files attached to records are the records' own business.
    SqlItem->DefaultWhere = QStringLiteral("Where QmFileEx.LinkGuid is Null");
    TQmSQLParser parser(SqlItem->CommandText);
    parser.SQLParser();
    parser.setSQLWhere(SqlItem->DefaultWhere);
    SqlItem->CommandText = parser.SQLText();
    // Done before the delete, because the file is found through the row's fields, which are still
    // there at this point. A row without a FileName has no file to remove.
    SqlItem->BeforeDelete = [this](db::DataSet &) {
        if (!fields::text(*SqlItem, "FileName").isEmpty())
            AttachedFileRemove(AttachedFileOfRow(*SqlItem));
    };
}

void TQmFileEx::SqlItemAfterOpen(TDataSetQm &DataSet)
{
    // Newest first is only a default: a sort or an index already set stays.
    if (SqlItem->Sort().isEmpty() && SqlItem->IndexFieldNames().isEmpty())
        SqlItem->setSort(QStringLiteral("TimeInsert DESC,IdenCol"));
    TQmItemData::SqlItemAfterOpen(DataSet);
    QmLabelType->setVisible(true);
}

void TQmFileEx::SqlItemNewRecord(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemNewRecord(DataSet);
    SqlItem->FieldByName(QStringLiteral("UserInsert")).setAsString(MyLocale.LoginUserID);
    if (db::Field *name = SqlItem->FindField(QStringLiteral("UserInsertName")))
        name->setAsString(MyLocale.LoginUserName);
    // The stored file's name holds the key: it is known before the first apply.
    if (fields::text(*SqlItem, "IdenGuid").isEmpty())
        SqlItem->FieldByName(QStringLiteral("IdenGuid")).setAsString(NewGuid());
}

void TQmFileEx::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmItemData::DBGridQm1QmSetColumnEvent(Sender);
    if (db::Field *type = SqlItem->FindField(QStringLiteral("FileType")))
        type->OnChange = SqlItem->OnFieldChange;
}

void TQmFileEx::DBGridQm1DblClick(QObject *)
{
    if (!SqlItem->Active())
        return;
    const db::Field *field = DBGridQm1->selectedField();
    // Only the FileName column of a writable grid picks a file, and cancelling the dialog changes
    // nothing. In another column, or when the grid is read-only, the double click opens the row's
    // file instead.
    if (field && SameText(field->fieldName(), QStringLiteral("FileName")) && !DBGridQm1->readOnly()) {
        const QString chosen = QFileDialog::getOpenFileName(this);
        if (!chosen.isEmpty())
            AttachFile(chosen);
        return;
    }
    if (!SqlItem->IsEmpty())
        OpenCurrentFile();
}

void TQmFileEx::AttachFile(const QString &File)
{
    AttachedFileStore(*SqlItem, File, SqlItem->IsEmpty());
}

std::optional<QString> TQmFileEx::OpenCurrentFile()
{
    if (fields::text(*SqlItem, "FileName").isEmpty())
        return std::nullopt;
    const std::optional<QString> cached = AttachedFileFetchRow(*SqlItem);
    // Nothing is opened when the fetch yields no local copy, and the caller then gets the empty
    // result.
    if (cached)
        QDesktopServices::openUrl(QUrl::fromLocalFile(*cached));
    return cached;
}
