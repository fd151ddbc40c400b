/*
 * Edits the further barcodes of one unit of a goods record, with an entry box on top that suits a
 * scanner. FormCreate takes the goods form over from PendingGoods, builds the query and opens the
 * list for the current goods and unit. Text confirmed in the entry box goes through
 * DBEditBarcodeEnter, which finds the code or stores it, while codes typed in the grid are checked
 * by SQLEditFieldValidate. The barcode type of the goods decides whether rows can be added and
 * whether the barcode column can be edited, and rows left blank are removed on OK.
 */
#include "masterdata/Item_HpdanBarcodeFr.h"

#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmAccountOption.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmSession.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "documents/WindowKit.h"
#include "masterdata/GoodsBarcodes.h"
#include "masterdata/Item_HpdanFr.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValues.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/FieldHandle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QVBoxLayout>

TItem_HpdanBarcode::TItem_HpdanBarcode(QWidget *owner) : TQmItemEdit(owner)
{
    setWindowTitle(QStringLiteral("条码"));
}

void TItem_HpdanBarcode::SetupUi()
{
    TQmItemEdit::SetupUi();
    // The casts give the four different widget types one common pointer type, which the list in
    // the loop needs.
    for (QWidget *w : {static_cast<QWidget *>(LabelTitle), static_cast<QWidget *>(LabelTitle2),
                       static_cast<QWidget *>(BevelTop), static_cast<QWidget *>(BevelBottom)})
        w->hide();
    auto *top = static_cast<QHBoxLayout *>(QMPanelTop->layout());
    DBEditBarcode = new QLineEdit(QMPanelTop);
    DBEditBarcode->setObjectName(QStringLiteral("DBEditBarcode"));
    top->insertWidget(0, DBEditBarcode, 1);
    // The filter sees keys before the edit does, so eventFilter can use Enter and the arrow keys
    // for the list.
    DBEditBarcode->installEventFilter(this);
    auto *client = new QVBoxLayout(QmPanelClient);
    client->setContentsMargins(0, 0, 0, 0);
    DBGridQM1 = new TDBGridQm(QmPanelClient);
    DBGridQM1->setObjectName(QStringLiteral("DBGridQM1"));
    client->addWidget(DBGridQM1);
    static const kit::ButtonRow<TItem_HpdanBarcode> dele[] = {
        {"QmBtnDele", "&D删除(F4)", kit::into<&TItem_HpdanBarcode::QmBtnDele>, kit::NotDefault},
    };
    auto *bottom = static_cast<QHBoxLayout *>(QMPanelBottom->layout());
    // Placed by the position of the add button and not by a fixed number, so the two stay side by
    // side if the bar changes.
    kit::Buttons(*this, dele, {QMPanelBottom, bottom, bottom->indexOf(QmBtnAddnew) + 1});
    QmBtnDele->OnClick = [this](QObject *s) { QmBtnDeleClick(s); };
    SQLEdit->setQmAlias(QStringLiteral("HpdanBarcode"));
    SQLEdit->QmAutoApplyUpdates = true;
    // The handlers are connected before FormCreate opens the dataset, so the first opening already
    // sets up the columns and the read-only state.
    SQLEdit->AfterOpenEx = [this](TDataSetQm &ds) { SQLEditAfterOpen(ds); };
    SQLEdit->AfterScroll = [this](db::DataSet &) { SQLEditAfterScroll(*SQLEdit); };
    SQLEdit->OnNewRecord = [this](db::DataSet &) { SQLEditNewRecord(*SQLEdit); };
    SQLEdit->OnFieldValidate = [this](db::Field &f) { SQLEditFieldValidate(f); };
    DBGridQM1->OnQmSetColumnEvent = [this](QObject *s) { DBGridQM1QmSetColumnEvent(s); };
}

int TItem_HpdanBarcode::barcodeType() const
{
    // Without a goods form the type is 0, which allows no further barcodes.
    return Goods ? Goods->Row.BarcodeType->asInteger() : 0;
}

QString TItem_HpdanBarcode::unitGuid() const
{
    // Empty when there is no goods form or its unit set is closed; SQLEditAfterScroll tests for
    // that case.
    return Goods && Goods->SQLUnit->Active() ? Goods->Unit.IdenGuid->asString() : QString();
}

void TItem_HpdanBarcode::FormCreate(QObject *Sender)
{
    // Taken over and cleared before the base runs, so the pending pointer serves this one form and
    // does not leak into the next.
    Goods = PendingGoods;
    PendingGoods = nullptr;
    TQmItemEdit::FormCreate(Sender);
    DBGridQM1->setDataSource(DataSourceItem);
    // 1
    PiDeBarcodeRepeat = Session().OptionBool(QStringLiteral("DeBarcodeRepeat"));
    PiDEBarcodeCheckSUM = Session().OptionBool(QStringLiteral("DEBarcodeCheckSUM"));
    // 2
    if (SysData)
        SQLEdit->RemoteServer = &SysData->RODataSnapConnection;
    // A query is built only when none has been set. Its condition selects the unit by goods number
    // and unit name and leaves out the unit's own barcode row through P3.
    if (SQLEdit->CommandText.trimmed().isEmpty()) {
        SQLEdit->setCommandSQL(GetDBSetSQL(SQLEdit));
        SQLEdit->SetCommandText(DataSetSQLGen(*SQLEdit, SQLEdit->StruField(), true) + QStringLiteral("\r\n")
                                + QStringLiteral(" WHERE ") + QStringLiteral("HpdanEx") + QStringLiteral(".")
                                + QStringLiteral("Hpbh") + QStringLiteral("=:Hpbh") + QStringLiteral(" and ")
                                + QStringLiteral("HpdanEx")
                                + QStringLiteral(".UnitName=:P2 and HpdanBarcode.IdenGuid<>:P3") + QStringLiteral("\r\n")
                                + QStringLiteral("ORDER By HPColorGroupEx.COLID, HPSizeGroupEx.COLID"));
    }
    // Without a goods form there are no values for the parameters, so the dataset stays closed.
    // Handlers that may run later test for Goods or for an active dataset.
    if (!Goods)
        return;
    // 3
    auto param = [this](const char *name, const db::Variant &v) {
        if (db::Param *p = SQLEdit->FindParam(QLatin1String(name)))
            p->value = v;
    };
    // Parameters must be set before Open. The helper above skips a name that the query does not
    // contain.
    param("Hpbh", Goods->Row.Hpbh->value());
    param("P2", Goods->Unit.UnitName->value());
    param("P3", db::Variant(unitGuid()));
    SQLEdit->Open();
    // 4 Further barcodes only for goods whose barcode type allows them.
    const bool further = barcodeType() > 1;
    DBGridQM1->setAllowAppend(further);
    // Disabling the add button matters beyond its look: DBEditBarcodeEnter asks its state to
    // decide whether a new code may be stored. The delete button is removed and its pointer
    // cleared, which QmBtnDeleClick tests.
    if (!further) {
        QmBtnAddnew->setEnabled(false);
        QmBtnAddnew->hide();
        delete QmBtnDele;
        QmBtnDele = nullptr;
    }
}

void TItem_HpdanBarcode::FormShow(QObject *Sender)
{
    TQmItemEdit::FormShow(Sender);
    DBGridQM1->resizeColumnsToContents();
    DBEditBarcode->setFocus();
}

void TItem_HpdanBarcode::SQLEditAfterOpen(TDataSetQm &)
{
    SQLEdit->SetFieldDefaultEvent(QStringLiteral("Barcode"), true);
    GridEx().InitGridColumns(DBGridQM1);
}

void TItem_HpdanBarcode::DBGridQM1QmSetColumnEvent(QObject *)
{
    // For types other than 9 the code comes in through the entry box, so its column is locked.
    // Type 9 hides the colour and size columns and lets the code be typed in the grid.
    if (barcodeType() != 9) {
        DBGridQM1->ColumnReadOnly(QStringLiteral("Barcode"), true);
    } else {
        for (const char *hidden : {"ColorBh", "ColorName", "SizeBh", "SizeName", "BarcodeEx"})
            if (const int c = DBGridQM1->columnOfField(QLatin1String(hidden)); c >= 0)
                DBGridQM1->setColumnVisible(c, false);
        DBGridQM1->ColumnReadOnly(QStringLiteral("Barcode"), false);
    }
    // Widens the window to its visible columns, but not below 460: columns of 200, 150 and 50 give
    // 416 and so 460, while 300, 200 and 100 give 616.
    int width = 16;
    for (int c = 0; c < DBGridQM1->columnCountEx(); ++c)
        if (DBGridQM1->column(c).visible)
            width += DBGridQM1->column(c).width;
    resize(qMax(width, 460), height());
}

// Runs on each change of row. QmBtnDeleClick tests the read-only state set here, so the row that
// is locked cannot be deleted either. An empty unit guid locks nothing, otherwise a row without a
// guid would match it.
void TItem_HpdanBarcode::SQLEditAfterScroll(TDataSetQm &)
{
    // The unit's own barcode is kept on the unit row, not here.
    DBGridQM1->setReadOnly(fields::text(SQLEdit, "IdenGuid").compare(unitGuid(), Qt::CaseInsensitive) == 0
                           && !unitGuid().isEmpty());
}

void TItem_HpdanBarcode::SQLEditNewRecord(TDataSetQm &)
{
    if (!Goods)
        return;
    // Only a missing guid is filled in, so one already set on the row is kept.
    if (db::Field *guid = SQLEdit->FindField(QStringLiteral("IdenGuid")); guid && guid->isNull())
        guid->setAsString(NewGuid());
    // The goods values are copied from the goods form's current row, so the new barcode row shows
    // them without being read again.
    for (const char *name : {"Hpbh", "Hpmc", "Ggxh"})
        SQLEdit->FieldByName(QLatin1String(name)).setValue(Goods->SqlItem->FieldByName(QLatin1String(name)).value());
    fields::Guid goodsGuid{"HPIdenGuid"};
    fields::Text unitName{"HpUnitName"};
    fields::bindAll(*SQLEdit, std::tie(goodsGuid, unitName));
    goodsGuid.setValue(Goods->Row.IdenGuid->value());
    unitName.setValue(Goods->Unit.UnitName->value());
}

void TItem_HpdanBarcode::CheckBarcodeUnique(const QString &Text, const QString &Guid)
{
    // The units' own barcodes are kept with the units, not in this list.
    CheckGoodsBarcodeUnique(Guid, Text, PiDeBarcodeRepeat);
}

void TItem_HpdanBarcode::SQLEditFieldValidate(db::Field &Sender)
{
    if (!fields::same(Sender.fieldName(), "Barcode"))
        return;
    // Blank text passes without a check, because several rows may wait for their code at the same
    // time. The row's own guid goes along to identify the row being edited.
    if (const QString text = Sender.asString().trimmed(); !text.isEmpty())
        CheckBarcodeUnique(text, fields::text(SQLEdit, "IdenGuid"));
}

void TItem_HpdanBarcode::DBEditBarcodeEnter()
{
    // 1
    const QString text = DBEditBarcode->text().trimmed();
    // Clears the box on every way out, an exception from the uniqueness check included, so the
    // next scan starts from an empty box. The text has been copied before.
    const auto clear = qScopeGuard([this] { DBEditBarcode->clear(); });
    if (text.isEmpty())
        return;
    // 2
    if (SQLEdit->Locate(QStringLiteral("Barcode"), db::Variant(text)))
        return;
    // 3
    CheckBarcodeUnique(text, NewGuid());
    // 4
    if (QmBtnAddnew->isEnabled()) {
        // A row still waiting for its code is filled before a new one is added. With rows "111"
        // and blank, entering "222" edits the blank row; entering "333" after that appends one.
        if (!SQLEdit->Locate(QStringLiteral("Barcode"), db::Variant(QString())))
            SQLEdit->Append();
        else
            SQLEdit->Edit();
        fields::Text barcodeColumn{"Barcode"};
        barcodeColumn.bind(*SQLEdit);
        db::Field &barcode = *barcodeColumn;
        {
            // The code has already been checked above, so the field's events are held back during
            // the assignment. The inner block ends the suspension before Post.
            db::FieldEventSuspend quiet(barcode);
            barcode.setAsString(text);
        }
        SQLEdit->Post();
        // Sends the row to the server at once, so a scanned code does not wait for OK.
        SQLEdit->ApplyUpdatesEx(true, true);
        return;
    }
    // 5
    ShowToolTips(GetLangTextFmt(QStringLiteral("QmApp_ValidExists"), {Caption()}), text, 4000);
}

bool TItem_HpdanBarcode::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBEditBarcode && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        // Returning true consumes the key, so Enter stores the code and goes no further, for
        // example to a default button.
        case Qt::Key_Enter: DBEditBarcodeEnter(); return true;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: DBGridQM1->setFocus(); return true;
        // The arrow keys move through the list while the focus stays in the entry box, ready for
        // the next scan. The page keys hand the focus to the grid instead.
        case Qt::Key_Up: SQLEdit->Prior(); return true;
        case Qt::Key_Down: SQLEdit->Next(); return true;
        default: break;
        }
    }
    return TQmItemEdit::eventFilter(watched, event);
}

void TItem_HpdanBarcode::QmBtnDeleClick(QObject *)
{
    if (DBGridQM1->readOnly() || !SQLEdit->Active() || SQLEdit->IsEmpty() || !QmBtnDele)
        return;
    // Drops the shortcut marks from the button's text for the question: "&D删除(F4)" becomes "删除".
    QString what = QmBtnDele->text();
    what.remove(QStringLiteral("&D"), Qt::CaseInsensitive).remove(QStringLiteral("(F4)"));
    if (MsgBoxFmt(QStringLiteral("QmApp_AskContinue"), {what + Caption()},
                  ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
        != ui::IDYES)
        return;
    SQLEdit->Delete();
}

void TItem_HpdanBarcode::QmBtnOkClick(QObject *Sender)
{
    if (SQLEdit->Active()) {
        // Settles a row still being edited first, so that its final barcode counts in the search
        // for blanks.
        SQLEdit->CheckBrowseMode();
        db::ControlsDisabler still(*SQLEdit);
        // Each pass deletes one blank row and searches again, so the loop ends when none is left.
        // This comes before the base handler, so it finds no blank rows, and the grid is kept
        // still meanwhile.
        while (SQLEdit->Locate(QStringLiteral("Barcode"), db::Variant(QString())))
            SQLEdit->Delete();
    }
    TQmItemEdit::QmBtnOkClick(Sender);
}
