/*
 * Extends the base running-account window with a picture for each line and a unit that locks once
 * goods were purchased. SetupUi builds the two buttons and connects them: one stores a file path
 * in the current line, the other opens that file in a window. Scrolling between lines switches the
 * unit's drop-down.
 */
#include "trade/BillWasteBookFr.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormEvent.h"
#include "core/QmVCLUtils.h"
#include "documents/WindowKit.h"
#include "platform/db/Field.h"
#include "platform/grid/GridColumn.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

using X = TBillWasteBook;
using kit::into;

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtn1", "指定图片", into<&X::QmBtn1>},
    {"QmBtn2", "查看图片", into<&X::QmBtn2>},
};

}  // namespace

TBillWasteBook::TBillWasteBook(QWidget *owner) : TBillWasteBookFx(owner)
{
    setObjectName(QStringLiteral("BillWasteBook"));
    setWindowTitle(QStringLiteral("客户流水帐"));
    UseBillTables(QStringLiteral("WasteBook"), Partner::Customer, false);
    SqlRag->setQmAlias(QString());
    QmDeltailPickField = QStringLiteral("Hpbh");
}

void TBillWasteBook::SetupUi()
{
    TBillWasteBookFx::SetupUi();
    QmLabelItembh->setText(QStringLiteral("客户&K"));
    // Fills QmBtn1 and QmBtn2 through the kButtons table; both are null until then, so the click
    // handlers are attached afterwards.
    kit::Buttons(*this, kButtons, BillPlaces().buttons);
    QmBtn1->OnClick = [this](QObject *s) { QmBtn1Click(s); };
    QmBtn2->OnClick = [this](QObject *s) { QmBtn2Click(s); };
    // Held as a replaceable function; cancelling the dialog returns an empty string, which
    // QmBtn1Click takes as no change.
    ChoosePicture = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("指定图片"), QString(),
                                            QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif)"));
    };
}

void TBillWasteBook::QmBtn1Click(QObject *)
{
    if (QmEvent->QmReadOnly || !SqlDetail->Active() || SqlDetail->IsEmpty() || !Lines.LinkPic)
        return;
    const QString file = ChoosePicture ? ChoosePicture() : QString();
    if (file.isEmpty())
        return;
    // A line already being edited or inserted keeps its state.
    if (SqlDetail->State() == db::DataSetState::Browse)
        SqlDetail->Edit();
    // Only the path is stored, not the image, so viewing needs the file to remain in place.
    Lines.LinkPic.set(file);
}

void TBillWasteBook::QmBtn2Click(QObject *)
{
    const db::Field *link = SqlDetail->Active() ? SqlDetail->FindField(QStringLiteral("LinkPic")) : nullptr;
    const QString file = link ? link->asString().trimmed() : QString();
    if (file.isEmpty())
        return;
    const QPixmap picture(file);
    // A file that exists but cannot be decoded gives a null pixmap, so both cases end in the same
    // message.
    if (!QFileInfo::exists(file) || picture.isNull()) {
        ShowStatusText(QStringLiteral("图片文件不存在或者不是图片: ") + file);
        return;
    }
    auto *view = new QDialog(this);
    view->setObjectName(QStringLiteral("PictureView"));
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowTitle(QFileInfo(file).fileName());
    auto *shown = new QLabel(view);
    // Larger pictures shrink in proportion to fit: 2048 x 1024 becomes 1024 x 512. Smaller ones
    // keep their size.
    shown->setPixmap(picture.width() > 1024 || picture.height() > 768
                         ? picture.scaled(1024, 768, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                         : picture);
    (new QVBoxLayout(view))->addWidget(shown);
    view->show();
}

// The unit's drop-down follows the current line: gone while it has a
// purchase quantity.
void TBillWasteBook::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TBillWasteBookFx::SqlDetailAfterScroll(DataSet);
    grid::GridColumn *unit = LineColumn(QStringLiteral("HpUnitName"));
    const db::Field *purchased = SqlDetail->FindField(QStringLiteral("S_jHSL"));
    if (!unit || !purchased)
        return;
    // Null and 0 both leave the unit free.
    const bool locked = !purchased->isNull() && purchased->asFloat() != 0;
    const grid::ButtonStyle style = locked ? grid::ButtonStyle::None : grid::ButtonStyle::Auto;
    // Going from one locked line to another stops here, so the column is refreshed and the message
    // shown only when the lock changes.
    if (unit->buttonStyle == style)
        return;
    unit->buttonStyle = style;
    DBGridQm1->columnChanged(DBGridQm1->columnOfField(QStringLiteral("HpUnitName")));
    if (locked)
        ShowStatusText(QStringLiteral("有进货数量不允许改变单位!"));
}
