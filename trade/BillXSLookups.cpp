// The sales delivery's browse filters and its note-number pickers.

#include "trade/BillXSFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "components/pickers/QmSelectBox.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmSession.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "platform/grid/GridModel.h"
#include "platform/ui/FormBuilder.h"

#include <QHBoxLayout>
#include <QLabel>

// The browse page's own filters beyond their table: the salesman list, the
// tax kinds, and the delivery's states after the framework's.
void TBillXS::setUpBrowseFilters()
{
    // Names and keys match by position. Keys 1 to 4 are one above the stored TaxType, which leaves
    // 0 free for no filter; QmQueryExpGetWhereEx takes the one off again.
    SetComboPickList(DBComboBoxQryTaxType, QStringLiteral("0.所有类型;1.收据;2.普通发票;3.价外计税;4.价内计税"),
                     QStringLiteral("0;1;2;3;4"));
    // Each key is the BillState plus 20, so 23 stands for state 3. The two lists must stay in the
    // same order and of the same length.
    const QStringList states = {QStringLiteral("未出货"), QStringLiteral("准备配货"), QStringLiteral("正在配货"),
                                QStringLiteral("配货完毕"), QStringLiteral("已经发货")};
    const QStringList keys = {QStringLiteral("20"), QStringLiteral("23"), QStringLiteral("24"), QStringLiteral("25"),
                              QStringLiteral("26")};
    for (qsizetype i = 0; i < states.size(); ++i) {
        // Item and key are added together, after those already in the box, so that both keep the
        // same index.
        DBComboBoxAuditing->addItem(states[i]);
        DBComboBoxAuditing->KeyItems << keys[i];
    }
}

// The browse page's salesman choice lists the data module's salesmen; with
// the option the two note numbers name staff picked from their list.
void TBillXS::bindNoteCodePickers()
{
    // Done before the option is tested, as the salesman list is needed either way.
    ListHandlers(DBLookupComboboxQryYwbh);
    if (!m_noteCodeSelectYwbh)
        return;
    for (TDBEditQm *e : {DBEditNoteCode, DBEditNoteCode2}) {
        // A button is added only where the edit has none, so index 0 below exists and a second
        // call adds no further button.
        if (e->EditButtons.empty())
            e->addEditButton(TEditButtonStyle::ebsEllipsisEh);
        e->EditButtons[0].OnClick = [this, e](QObject *) { DBEditNoteCodeEditButtons0Click(e); };
    }
    QmSelectBoxNoteCodeQry->setFocusControl(DBEditQryNoteCode);
}

void TBillXS::DBEditNoteCodeEditButtons0Click(QObject *Sender)
{
    // The sender is the edit itself, passed on by the button's handler, which lets one method
    // serve both note numbers.
    auto *edit = qobject_cast<TDBEditQm *>(Sender);
    if (!edit || edit->isReadOnly() || !edit->Field())
        return;
    // If the staff list is already on screen, its marked rows are taken at once. Otherwise it is
    // run, and anything but OK leaves the field unchanged.
    TSelectForm *dialog = FindOpenForm<TSelectForm>(QStringLiteral("RydanSelect"));
    const bool shown = dialog && dialog->isVisible();
    if (!shown) {
        // Without a focus control its OK hands the marked rows back here.
        dialog = SelectFormExecute(nullptr, QStringLiteral("RydanSelect"), QString(), true, QStringLiteral("IsSales=1"));
        if (!dialog || dialog->ModalResult() != ui::mrOk)
            return;
    }
    QStringList names;
    TDataSetQm *rows = dialog->SqlItem;
    fields::Text name{"Rymc"};
    // Bound once; text() then gives the name of whichever row the data set stands on.
    name.bind(*rows);
    // Marks whose row is no longer valid are passed over.
    for (const db::Bookmark &mark : dialog->DBGridQm1->marks())
        if (rows->BookmarkValid(mark)) {
            rows->GotoBookmark(mark);
            names << name.text();
        }
    // With nothing marked, the row the list stands on is taken.
    if (names.isEmpty() && !rows->IsEmpty())
        names << name.text();
    // A field can be set only in edit or insert state; a new delivery is already in insert and is
    // left so.
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    // Replaces the old content: two marked rows A and B give "A;B".
    edit->Field()->setValue(names.join(u';'));
}

void TBillXS::QmSelectBoxTransportItembhSetTextAfter(db::Field *, const QString &Text)
{
    db::Field *name = SqlMaster->FindField(QStringLiteral("TransportItemmc"));
    if (!name)
        return;
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    // An emptied code clears the name too, without asking the server.
    name->setValue(Text.isEmpty() ? QString()
                                  : GetSQLValue(QStringLiteral("SELECT Itemmc FROM GysdanEx WHERE ItemBh=:P1"), {Text},
                                                QStringLiteral("Itemmc"))
                                        .toString());
}

QString TBillXS::QmQueryExpGetWhereEx(QObject *Sender)
{
    // The base class's condition comes first and may be empty, which is why andWith adds " and "
    // only when there is something before it.
    QString where = TQmBillStock::QmQueryExpGetWhereEx(Sender);
    auto andWith = [&where](const QString &part) { where = where.isEmpty() ? part : where + QStringLiteral(" and ") + part; };
    // 1.
    if (Session().App.RgViewPayBillXs)
        andWith(QStringLiteral("(XS.J_JEFK=0 OR XS.J_JEWF>0)"));
    // 2.
    if (Sender != QmBtnSearch && !DBEditQryBillNo->text().trimmed().isEmpty())
        return where;
    // A typed bill number ends the method above, so the filters from here on do not narrow it,
    // unless the search button asks. The payment condition has been added by then and holds in
    // both cases.
    TDataSetQm *M = SqlMaster;
    // Keys outside 20 to 26 are not handled here. Key 25 gives BillState = 5.
    if (const int state = DBComboBoxAuditing->Value().toInt(); state >= 20 && state <= 26)
        andWith(QStringLiteral("BillState = ") + QString::number(state - 20));
    // These filters go into the master's own filter structure, not into the returned text; an
    // empty value adds none.
    auto equals = [M](const char *field, const QString &value) {
        if (!value.isEmpty())
            M->UpdateStruFilter(QLatin1String(field), value, value, QStringLiteral("="), false, 0);
    };
    equals("SaleType", DBComboBoxQrySaleType->currentText().trimmed());
    equals("TransportType", DBComboBoxQryTransportType->currentText().trimmed());
    equals("TransportItembh", DBEditQryTransportItembh->text().trimmed());
    FilterByHandler(DBLookupComboboxQryYwbh);
    if (const QString remark = DBEditQryBz->text().trimmed(); !remark.isEmpty())
        M->UpdateStruFilter(QStringLiteral("BZ_XS"), remark, QString(), QStringLiteral("Like"), false, 0);
    // Key 3 filters TaxType 2. Key 0, or a value that is not a number, gives no filter.
    if (const int tax = DBComboBoxQryTaxType->Value().toInt(); tax > 0)
        equals("TaxType", QString::number(tax - 1));
    equals("Fkfs", DBComboBoxQryFkfs->currentText().trimmed());
    if (const QString note = DBEditQryNoteCode->text().trimmed(); !note.isEmpty()) {
        // The wildcards are inside the quoted text. Both markers are filled by one arg() call:
        // with two calls, the note 1 would become '%1%' and the second call would take its %1 for
        // a marker.
        const QString like = SQLQuote(u'%' + note + u'%');
        andWith(QStringLiteral("(XS.NoteCode like %1 or XS.NoteCode2 like %2)").arg(like, like));
    }
    return where;
}
