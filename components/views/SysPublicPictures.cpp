/*
 * Loads the pictures linked to a record into picture strips, and finds the goods record whose
 * pictures the preview window should show. GetProductPicture works out a dataset, looks up the
 * goods row's IdenGuid by its Hpbh value and passes it to GetLinkImage. GetLinkImage reads the
 * QmFiles rows, fetches each file through the cache and places it with GetImageQm, which reuses a
 * control or makes one. A host strip and the preview strip can be filled in the same pass, sharing
 * one position counter.
 */
#include "components/views/SysPublicPictures.h"

#include "components/views/QmImageViewFr.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "core/QmServerFileCache.h"
#include "core/QmVCLUtils.h"
#include "core/SysPublicFx.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>

TImageQm *GetImageQm(TQmFlowPanel *vParent, int vIndex)
{
    // An index outside the strip, negative ones included, leads to a new control added at the end,
    // so the result may stand at another position than vIndex.
    if (vIndex >= 0 && vIndex < vParent->ControlCount())
        return vParent->Control(vIndex);
    auto *image = new TImageQm(vParent);
    image->Stretch = true;
    image->Proportional = true;
    // The strip's handler is looked up when the event happens, so one assigned or replaced after
    // the picture was made still takes effect.
    image->OnClick = [vParent](TImageQm &s) {
        if (vParent->OnClick)
            vParent->OnClick(s);
    };
    image->OnDblClick = [vParent](TImageQm &s) {
        if (vParent->OnDblClick)
            vParent->OnDblClick(s);
    };
    image->OnMouseDown = [vParent](TImageQm &s, Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) {
        if (vParent->OnMouseDown)
            vParent->OnMouseDown(s, b, m, p);
    };
    // Slightly smaller than the strip's picture side: a side of 100 gives a control of 96 by 96.
    const int side = vParent->PictureSide() - 4;
    image->resize(side, side);
    vParent->Add(image);
    image->setVisible(true);
    return image;
}

void GetLinkImage(TQmFlowPanel *FHost, const QString &SLinkGuid, const QString &SPath)
{
    if (SLinkGuid.isEmpty())
        return;
    TDataSetQm files(nullptr, QStringLiteral("SQLLinkImages"));
    TDataSetQm *q = &files;
    OpenSQL(QStringLiteral("SELECT FilePath, FileName,IdenGuid from QmFiles Where LinkGuid=:LinkGuid Order By FileIndex"),
            {db::Variant(SLinkGuid)}, q);
    // The rows are read first: the question below may delete one.
    struct Row {
        QString path, name, guid;
    };
    std::vector<Row> rows;
    for (q->First(); !q->Eof(); q->Next()) {
        // A row without a folder of its own falls back on the caller's SPath.
        QString folder = q->GetFieldValue(QStringLiteral("FilePath")).toString();
        if (folder.isEmpty())
            folder = SPath;
        rows.push_back({folder, q->GetFieldValue(QStringLiteral("FileName")).toString(), q->GetFieldValue(QStringLiteral("IdenGuid")).toString()});
    }
    q->Close();
    TQmFlowPanel *preview = QmImageView ? QmImageView->ImageFram->ImagePanel : nullptr;
    int position = 0;
    // Fills the control at the current position of one strip. For the first picture it also calls
    // the strip's mouse handler, as if that picture had been pressed with the left button.
    auto place = [&](TQmFlowPanel *strip, const QByteArray &content, const Row &row, bool move) {
        TImageQm *image = GetImageQm(strip, position);
        image->LoadFromStream(content, row.name);
        image->HelpKeyword = row.guid;
        image->FileName = row.name;
        image->setVisible(true);
        if (move)
            strip->SetChildIndex(image, position);
        strip->Relayout();
        if (position == 0 && strip->OnMouseDown)
            strip->OnMouseDown(*image, Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
    };
    for (const Row &row : rows) {
        // The parts are joined without separators, so the folder must end in one: "Product Files\"
        // with guid G1 and name a.jpg asks for "Product Files\G1a.jpg".
        const std::optional<QByteArray> content = GetCachedServerFile(row.path + row.guid + row.name);
        if (content && !content->isEmpty()) {
            if (FHost)
                place(FHost, *content, row, true);
            if (preview)
                place(preview, *content, row, false);
            // Only a loaded picture advances the position, so missing files leave no gaps: if the
            // second of three rows fails, the third takes position 1.
            ++position;
            continue;
        }
        // Reached when the file is missing or empty. Yes deletes the link row; any other answer
        // keeps it, and the question returns at the next load.
        if (MsgBoxFmt(QStringLiteral("TxItemData_PicInvalidLink"), {row.name}, ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
            ExecSQL(QStringLiteral("Delete From QmFiles Where IdenGuid=:IdenGuid"), {db::Variant(row.guid)});
    }
    // Controls left over from a longer earlier list are removed from the end, so the indices still
    // to visit do not shift. Remove() comes before delete so that the strip keeps no pointer to a
    // dead control.
    if (FHost)
        for (int i = FHost->ControlCount() - 1; i >= position; --i) {
            TImageQm *c = FHost->Control(i);
            c->clearPicture();
            FHost->Remove(c);
            delete c;
        }
    if (preview) {
        // The preview keeps its surplus controls hidden for reuse; place() makes them visible
        // again.
        for (int i = preview->ControlCount() - 1; i >= position; --i) {
            preview->Control(i)->clearPicture();
            preview->Control(i)->hide();
        }
        preview->Relayout();
    }
}

void GetProductPicture(db::DataSet *DataSet)
{
    if (!DataSet && !QApplication::focusWidget())
        return;
    if (!DataSet) {
        QWidget *active = QApplication::activeWindow();
        struct Source {
            const char *cls, *dataSet;
        };
        // Tried in this order until one yields a dataset. If none does, the search climbs from the
        // focused widget through its parents to a data grid and takes that grid's dataset.
        for (const Source &s : {Source{"TQmItemData", "SqlItem"}, Source{"TQmBillData", "SqlDetail"}, Source{"TQmQuery", "SqlQmQuery"}})
            if (!DataSet && active && InheritsFromName(active, QLatin1String(s.cls)))
                DataSet = active->findChild<TDataSetQm *>(QLatin1String(s.dataSet));
        if (!DataSet)
            for (QWidget *w = QApplication::focusWidget(); w && !DataSet; w = w->parentWidget())
                if (auto *g = qobject_cast<grid::DataGrid *>(w))
                    DataSet = g->dataSet();
        if (!DataSet)
            return;
    }
    const db::Field *f = DataSet->FindField(QStringLiteral("Hpbh"));
    // A missing field, a closed dataset or an empty one gives an empty number, and the goods query
    // still runs with it.
    const QString hpbh = f && DataSet->Active() && !DataSet->IsEmpty() ? f->asString() : QString();
    TDataSetQm goods(nullptr, QStringLiteral("SQLGoodsImage"));
    TDataSetQm *q = &goods;
    OpenSQL(QStringLiteral("Select IdenGuid From Hpdan Where hpbh =:Hpbh"), {db::Variant(hpbh)}, q);
    if (q->IsEmpty()) {
        q->Close();
        return;
    }
    const QString guid = q->GetFieldValue(QStringLiteral("IdenGuid")).toString();
    q->Close();
    if (guid.isEmpty()) {
        ShowStatusText(GetLangTextFmt(QStringLiteral("InfoMain1"), {hpbh}));
        return;
    }
    // GetLinkImage gets no host strip here and reaches the preview only through QmImageView, so
    // the window has to exist before the call.
    TQmImageView *view = CreateQmImageView();
    GetLinkImage(nullptr, guid, QStringLiteral("Product Files\\"));
    TQmFlowPanel *strip = view->ImageFram->ImagePanel;
    // With nothing loaded, the strip is empty or its first control hidden, and the window is not
    // shown. isHidden() is asked because isVisible() would be false for every control until the
    // window itself is shown.
    if (strip->ControlCount() > 0 && !strip->Control(0)->isHidden())
        view->show();
}
