/*
 * Lets the user pick a batch from the rows of one Ckbh and Hpbh. PopSelectScpcExecute works out
 * which field and widget asked, takes the window from PopSelectScpcForm, loads its rows with
 * PopSelectScpcSQL, may add colour or size codes, and opens the window at the current batch. Text
 * typed over the list or in the search box ends in Narrow, which filters the loaded rows without a
 * new query. The window is reused, so each call clears the last search and replaces the rows.
 */
#include "components/pickers/PopSelectScpcFr.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "core/QmAccountOption.h"
#include "core/QmDataSetFx.h"
#include "core/QmEventFx.h"
#include "core/QmFormFx.h"
#include "core/QmMessages.h"
#include "core/QmVCLUtils.h"
#include "core/SharedLists.h"
#include "platform/db/Field.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FormUtils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

const QString kName = QStringLiteral("PopSelectScpc");

// The form that holds Control (an MDI child is not its window).
QString formNameOf(QWidget *control)
{
    for (QWidget *w = control; w; w = w->parentWidget())
        if (auto *form = qobject_cast<TQmForm *>(w))
            return form->Name();
    return QString();
}

// Adds Codes as rows with only Field set, for codes not yet there.
void addCodes(TDataSetQm *rows, const QString &field, TDataSetQm *codes, const QString &codeField)
{
    // Does nothing unless both data sets have their field. A code listed twice is added once, as
    // the second Locate finds the row just posted.
    if (!codes || !codes->Active() || !codes->FindField(codeField) || !rows->FindField(field))
        return;
    QStringList list;
    for (codes->First(); !codes->Eof(); codes->Next())
        list << codes->FieldByName(codeField).asString();
    for (const QString &code : list)
        if (!rows->Locate(field, db::Variant(code))) {
            rows->Append();
            rows->FieldByName(field).setValue(code);
            rows->Post();
        }
}

}  // namespace

// The rows of InventoryCur are summed per batch before the join, so a batch held several times
// still gives one row. The left join keeps batches without such rows; their s_kcslcur is null.
QString PopSelectScpcSQL(const QString &FormName, bool UseScpcStockZero)
{
    QString sql = QStringLiteral(
                      "Select Inventory.*,cur.s_kcsl as s_kcslcur from Inventory \r\nLEFT JOIN (Select ckbh,hpbh,scpc,scpc2,"
                      "sum(s_kcsl) as s_kcsl From InventoryCur group by ckbh,hpbh,scpc,scpc2 ) cur \r\n on Inventory.hpbh = "
                      "cur.hpbh and Inventory.ckbh = cur.ckbh and Inventory.scpc = cur.scpc and Inventory.scpc2= cur.scpc2\r\n")
                  + QStringLiteral(" WHERE ") + QStringLiteral("Inventory.ckbh=:P1 and Inventory.hpbh=:P2 ");
    if (FormName.compare(QLatin1String("BillPDBill"), Qt::CaseInsensitive) == 0) {
        // Added before the renaming below so that it is renamed too. Negative stock is listed here
        // as well, whatever UseScpcStockZero says.
        sql += QStringLiteral(" and ") + QStringLiteral("Inventory.s_kcsl<>0");
        // The match also hits the start of InventoryCur, making it InventoryPDCur, and the second
        // replace turns that back. Inventory.hpbh thus becomes InventoryPD.hpbh while the sum
        // still comes from InventoryCur.
        sql.replace(QRegularExpression(QStringLiteral("Inventory"), QRegularExpression::CaseInsensitiveOption),
                    QStringLiteral("InventoryPD"));
        sql.replace(QRegularExpression(QStringLiteral("InventoryPDCur"), QRegularExpression::CaseInsensitiveOption),
                    QStringLiteral("InventoryCur"));
    } else if (!UseScpcStockZero) {
        sql += QStringLiteral(" and ") + QStringLiteral("Inventory.S_KCSL>0");
    }
    return sql;
}

TPopSelectScpc::TPopSelectScpc(QWidget *owner) : TQmPopupForm(owner)
{
    resize(520, 260);
}

void TPopSelectScpc::SetupUi()
{
    SetCaption(QStringLiteral("选择批号"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(3, 3, 3, 3);
    SqlScpc = new TDataSetQm(this, QStringLiteral("SqlScpc"));
    SqlScpc->setQmAlias(QStringLiteral("QBillSelectSCPC"));
    DataSourceScpc = new TDataSourceQm(this);
    DataSourceScpc->setObjectName(QStringLiteral("DataSourceScpc"));
    DataSourceScpc->setDataSet(SqlScpc);
    auto *search = new QHBoxLayout;
    QmLabelSearch = ui::CreateNamed<QLabel>(this, "QmLabelSearch", QStringLiteral("&F3快捷查找"));
    DBEditSearch = ui::CreateNamed<QLineEdit>(this, "DBEditSearch");
    QmLabelSearch->setBuddy(DBEditSearch);
    search->addWidget(QmLabelSearch);
    search->addWidget(DBEditSearch, 1);
    outer->addLayout(search);
    DBGridQM1 = ui::CreateNamed<TDBGridQm>(this, "DBGridQM1");
    DBGridQM1->setReadOnly(true);
    DBGridQM1->setRowSelect(true);
    DBGridQM1->setAllowAppend(false);
    DBGridQM1->setDataSource(DataSourceScpc);
    outer->addWidget(DBGridQM1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AddPopupButtons(this, buttons, QmBtnOk, QmBtnCancel, QStringLiteral("&O确定"), QStringLiteral("&C取消"));
    outer->addLayout(buttons);
    SqlScpc->AfterOpenEx = [this](TDataSetQm &) { GridEx().InitGridColumns(DBGridQM1); };
    DBGridQM1->OnDblClick = [this](QObject *) { ClosePopup(this, ui::mrOk); };
    AcceptPopupOnEnter(this, DBGridQM1);
    AcceptPopupOnEnter(this, DBEditSearch);
    connect(DBEditSearch, &QLineEdit::textEdited, this, [this] { Narrow(); });
    DBEditSearch->installEventFilter(this);
    DBGridQM1->installEventFilter(this);
    // A row stays when one of the search fields matches. For "a1" a field searched from its start
    // keeps "A12" but drops "BA1"; a field searched anywhere keeps both. A field without a place
    // in values is passed over.
    SqlScpc->OnFilterRecord = [this](const db::ClientDataSet &rows, const std::vector<db::Variant> &values) {
        const QString text = DBEditSearch->text().trimmed();
        if (text.isEmpty())
            return true;
        for (const auto &[name, fromStart] : m_searchFields)
            if (const db::Field *f = rows.FindField(name); f && f->index() >= 0 && size_t(f->index()) < values.size()) {
                const QString value = values[size_t(f->index())].toString();
                if (fromStart ? value.startsWith(text, Qt::CaseInsensitive) : value.contains(text, Qt::CaseInsensitive))
                    return true;
            }
        return false;
    };
    // Batches that open bills hold are red.
    DBGridQM1->OnGetCellParams = [this](TDBGridQm &, int, db::Field *, grid::CellParams &params) {
        if (db::Field *held = SqlScpc->FindField(QStringLiteral("s_kcslcur")); held && held->asFloat() > 0)
            params.fontColor = Qt::red;
    };
}

// The options are read when the window is made, and later calls that find it open use the same
// values.
void TPopSelectScpc::FormCreate(QObject *Sender)
{
    TQmPopupForm::FormCreate(Sender);
    UseScpcStockZero = GetOptionBool(QStringLiteral("UseScpcStockZero"), QString(), false);
    UseColorToScpc = GetOptionBool(QStringLiteral("UseColorToScpc"), QString(), false);
    UseSizeToScpc2 = GetOptionBool(QStringLiteral("UseSizeToScpc2"), QString(), false);
}

void TPopSelectScpc::FormShow(QObject *Sender)
{
    TQmPopupForm::FormShow(Sender);
    DBGridQM1->setFocus();
    static TQmEvent dates;
    // The date fields have to exist by now: PopSelectScpcExecute opens the rows before it shows
    // the window.
    for (const char *name : {"SCDate", "BZDate"})
        if (db::Field *f = SqlScpc->FindField(QLatin1String(name)))
            f->OnGetText = [](db::Field &field, QString &text, bool display) { dates.GetTextDate(field, text, display); };
}

// Pairs a field name with whether it is matched from its start: LikeLeft gives true, another
// operator false. Conditions on non-character fields are skipped, and "Inventory.Scpc" is cut to
// "Scpc", the name the rows know.
QList<QPair<QString, bool>> TPopSelectScpc::searchFields()
{
    QList<QPair<QString, bool>> fields;
    TDataSetQm *conditions = SqlScpc->StruFilter();
    if (conditions && conditions->Active())
        for (conditions->First(); !conditions->Eof(); conditions->Next()) {
            if (!conditions->FieldByName(QStringLiteral("Col_FieldType")).asString().contains(QLatin1String("char"), Qt::CaseInsensitive))
                continue;
            const QString field = conditions->FieldByName(QStringLiteral("Col_Field")).asString().section(u'.', -1);
            const QString op = conditions->FieldByName(QStringLiteral("Col_QryType")).asString();
            if (!field.isEmpty())
                fields << qMakePair(field, op.compare(QLatin1String("LikeLeft"), Qt::CaseInsensitive) == 0);
        }
    // Without conditions the batch number is what the clerk types.
    if (fields.isEmpty())
        fields << qMakePair(QStringLiteral("Scpc"), true);
    return fields;
}

void TPopSelectScpc::Narrow()
{
    // Read at the first search and kept from then on; before that the filter has no field to
    // match.
    if (!m_searchFieldsRead) {
        m_searchFields = searchFields();
        m_searchFieldsRead = true;
    }
    if (!SqlScpc->Active())
        return;
    // Switched off and on again so that the rows are tested against the new text. First then puts
    // the cursor on the top match, ready for Enter.
    SqlScpc->setFiltered(false);
    SqlScpc->setFiltered(!DBEditSearch->text().trimmed().isEmpty());
    SqlScpc->First();
}

bool TPopSelectScpc::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return TQmPopupForm::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == DBGridQM1) {
        // A batch number typed over the list goes to the search box.
        const QString typed = key->text();
        // F3 just moves the focus, while a single printable character without Ctrl or Alt is
        // carried over too. A space stays with the list.
        if (key->key() == Qt::Key_F3 || (typed.size() == 1 && typed.at(0).isPrint() && !typed.at(0).isSpace()
                                         && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))) {
            DBEditSearch->setFocus(Qt::ShortcutFocusReason);
            if (key->key() != Qt::Key_F3) {
                DBEditSearch->insert(typed);
                Narrow();
            }
            return true;
        }
    } else if (watched == DBEditSearch) {
        // The list's keys move its cursor from the search box.
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The event passes through this filter again with the list as watched; these keys
            // carry no text, so it goes on to the list. The focus stays in the search box.
            QApplication::sendEvent(DBGridQM1, event);
            return true;
        default:
            break;
        }
    }
    return TQmPopupForm::eventFilter(watched, event);
}

TPopSelectScpc *PopSelectScpcForm()
{
    if (auto *open = FindOpenForm<TPopSelectScpc>())
        return open;
    // The name has to be waiting before the form is constructed.
    PendingFormName = kName;
    return CreateForm(new TPopSelectScpc(nullptr));
}

bool PopSelectScpcExecute(QWidget *Control, const QString &Ckbh, const QString &Hpbh, const QString &Scpc,
                          const QString &Scpc2)
{
    // 1.
    QString field;
    // In a grid the open cell editor becomes the anchor, so the window is placed by the cell and
    // not by the whole grid.
    QWidget *anchor = Control;
    if (auto *grid = qobject_cast<grid::DataGrid *>(Control)) {
        if (db::Field *f = grid->selectedField())
            field = f->fieldName();
        if (grid->inplaceEditor())
            anchor = grid->inplaceEditor();
    } else if (auto *edit = dynamic_cast<TDBEditControlQm *>(Control)) {
        field = edit->DataField();
    }
    TPopSelectScpc *form = PopSelectScpcForm();
    TDataSetQm *rows = form->SqlScpc;
    // 2.-4. (the last search went with the last article)
    form->DBEditSearch->clear();
    // Otherwise the filter of the last search could still be on when the new rows load.
    rows->setFiltered(false);
    rows->Close();
    // Ckbh fills :P1 and Hpbh fills :P2, so their order matters. The form that holds the anchor
    // decides which inventory table is read.
    rows->SQLGet(PopSelectScpcSQL(formNameOf(anchor), form->UseScpcStockZero), TVarArray{Ckbh, Hpbh});
    // 5.
    if (field.compare(QLatin1String("Scpc"), Qt::CaseInsensitive) == 0 && form->UseColorToScpc)
        addCodes(rows, QStringLiteral("Scpc"), TSharedLists().Colors(), QStringLiteral("ColorBh"));
    // Codes are added just for the field being edited, and if its option is on. This comes before
    // the empty test below, so an article without stock can still be given one of the codes.
    if (field.compare(QLatin1String("Scpc2"), Qt::CaseInsensitive) == 0 && form->UseSizeToScpc2)
        addCodes(rows, QStringLiteral("Scpc2"), TSharedLists().Sizes(), QStringLiteral("SizeBh"));
    // 6.
    rows->First();
    // With no rows even after the added codes, the user gets a status text and the window is not
    // shown.
    if (rows->IsEmpty()) {
        ShowStatusText(GetLangText(QStringLiteral("SysPublic_QmGetScpc1")));
        return false;
    }
    // 7.
    if (!Scpc.isEmpty() || !Scpc2.isEmpty())
        rows->Locate(QStringLiteral("scpc;scpc2"), std::vector<db::Variant>{db::Variant(Scpc), db::Variant(Scpc2)});
    return form->Execute(anchor);
}
