// The condition rows of the grid: what a row offers to choose from, what a
// chosen text stores behind it, and the selection dialogs behind its button.

#include "queries/SysDBQueryFr.h"
#include "queries/SysDBQueryRow.h"

#include "components/grid/DBGridQm.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/SharedLists.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "core/SysDataSets.h"
#include "core/SysPublicFx.h"
#include "platform/db/Field.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/FormUtils.h"
#include "platform/db/FieldHandle.h"

#include <QComboBox>
#include <QScopedValueRollback>

namespace {

using sysdbquery::cell;
using sysdbquery::flag;
using sysdbquery::isDeveloper;

// Tests the end of the name, so a field matches whatever table stands before it: "Hpbh" fits
// "XsMx.HPBH". A tail that starts with a dot, such as ".FKFS", fits a qualified name and not the
// bare column.
bool endsCi(const QString &s, const char *tail)
{
    return s.endsWith(QLatin1String(tail), Qt::CaseInsensitive);
}

// One column of every row of a shared dataset, opened when closed.
QStringList sharedColumn(TDataSetQm *(TSharedLists::*dataSet)() const, const char *column)
{
    QStringList out;
    // The TSharedLists object is a temporary that is gone after this statement, so the dataset it
    // returns has to be owned elsewhere.
    TDataSetQm *ds = (TSharedLists().*dataSet)();
    if (!ds)
        return out;
    if (!ds->Active())
        ds->Open();
    const QString name = QLatin1String(column);
    // An empty column name stands for the first column, which is how the ".HPSex" list is read. An
    // unknown name, or a dataset without fields, gives an empty list.
    const db::Field *f = name.isEmpty() ? (ds->FieldCount() > 0 ? &ds->fieldAt(0) : nullptr) : ds->FindField(name);
    if (!f)
        return out;
    // The walk moves the cursor of a dataset that others use too, so their row is put back
    // afterwards, provided the bookmark still holds.
    const auto bookmark = ds->GetBookmark();
    for (ds->First(); !ds->Eof(); ds->Next())
        out << f->asString();
    if (ds->BookmarkValid(bookmark))
        ds->GotoBookmark(bookmark);
    return out;
}

// The first column of every row of a fixed statement.
QStringList queryColumn(const QString &sql)
{
    QStringList out;
    // The dataset lives for this call alone, so no cursor needs restoring here, and a result
    // without columns gives an empty list.
    TDataSetQm rows(nullptr, QStringLiteral("SysDBQueryList"));
    OpenSQL(sql, &rows);
    if (rows.FieldCount() == 0)
        return out;
    for (rows.First(); !rows.Eof(); rows.Next())
        out << rows.fieldAt(0).asString();
    return out;
}

// The texts of the second type of other income and expense, as the
// dictionary of older account sets stores them.
QString storedType(std::initializer_list<char16_t> chars)
{
    // Appends one UTF-16 unit per argument in the order given, so three arguments make a text of
    // length three.
    QString s;
    for (char16_t c : chars)
        s += QChar(c);
    return s;
}

// The rows marked in a selection dialog that ended with OK: one column each.
QStringList chosenValues(TSelectForm *dialog, const char *column)
{
    // No dialog counts as nothing marked, so callers can join the result without a test of their
    // own.
    return dialog ? dialog->MarkedValues(QLatin1String(column)) : QStringList();
}

// The category table whose pop-up serves a condition field; '' for none.
QString categoryAlias(const QString &field)
{
    // The first match wins. "Ckbhto" needs its own test because it does not end in "Ckbh", and
    // CkType.Key_ is compared whole, since a bare "Key_" ending would catch other tables.
    if (endsCi(field, "LbType_Hp"))
        return QStringLiteral("HPTYPE");
    if (endsCi(field, "LbType_Gys"))
        return QStringLiteral("GYSTYPE");
    if (endsCi(field, "LbType_Kh"))
        return QStringLiteral("KHTYPE");
    if (endsCi(field, "Ckbh") || endsCi(field, "Ckbhto") || field.compare(QLatin1String("CkType.Key_"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("CKTYPE0");
    if (endsCi(field, "LbType_Ry"))
        return QStringLiteral("RYTYPE");
    if (endsCi(field, "AreaTypeKey"))
        return QStringLiteral("AREATYPE");
    if (endsCi(field, "RYDEPT") || endsCi(field, "DeptBh"))
        return QStringLiteral("ITEM_DEPT");
    return {};
}

bool captionIs(const QString &caption, std::initializer_list<const char *> texts)
{
    // The whole caption has to equal one of the texts apart from case; captionHas below is content
    // with a part of it.
    for (const char *t : texts)
        if (caption.compare(QString::fromUtf8(t), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool captionHas(const QString &caption, std::initializer_list<const char *> texts)
{
    // Finds a text anywhere in the caption, so "Customer Code from" matches "Customer Code".
    for (const char *t : texts)
        if (caption.contains(QString::fromUtf8(t), Qt::CaseInsensitive))
            return true;
    return false;
}

}  // namespace

// Tries the sources in order, and the first that applies decides: bit type, the row's own pick
// list, tax types, then a list by field name. An empty result tells DataQueryScroll to ask
// RowPicker for a dialog instead. The order of the entries matters, because ColTextUpdate finds
// keys by position.
QStringList TSysDBQuery::RowChoices()
{
    const QString field = cell(StruFilter, "Col_Field");
    const QString fieldType = cell(StruFilter, "Col_FieldType");
    // Yes has to stay first: ColTextUpdate stores "1" for the entry right after the blank one and
    // "0" for the rest.
    if (fieldType.compare(QLatin1String("bit"), Qt::CaseInsensitive) == 0)
        return {GetLangText(QStringLiteral("yes")), GetLangText(QStringLiteral("No"))};
    // The entries are parted by semicolons and pair by position with those of Col_KeyList, so
    // neither list may be reordered alone.
    const QString picks = Session().Locale.ChineseTrad ? ToTraditional(cell(StruFilter, "Col_PickList"))
                                               : cell(StruFilter, "Col_PickList");
    if (!picks.isEmpty())
        return picks.split(u';');
    // Ranks above the field lists below; the position in this list, counted from 0, becomes the
    // stored key when the row has no key list.
    if (endsCi(field, ".TAXTYPE"))
        return GetLangText(QStringLiteral("DBComboBoxQmTaxRate")).split(u';');
    QStringList list;
    // Set for sale types, payment methods and accounts, the lists that may get the grouping entry
    // at the end.
    bool groupable = false;
    if (endsCi(field, ".SALETYPE")) {
        list = sharedColumn(&TSharedLists::SaleTypes, "ItemBh");
        groupable = true;
    } else if (endsCi(field, ".FKFS")) {
        list = sharedColumn(&TSharedLists::PaymentMethods, "ItemName");
        groupable = true;
    } else if (endsCi(field, ".ACCNAME")) {
        list = sharedColumn(&TSharedLists::Accounts, "ItemName");
        groupable = true;
    } else if (endsCi(field, ".JHTYPE")) {
        // The entries come from a combo box held by SysPublic; without either of them the row
        // offers nothing.
        if (SysPublic && SysPublic->DBComboBoxJHType)
            for (int k = 0; k < SysPublic->DBComboBoxJHType->count(); ++k)
                list << SysPublic->DBComboBoxJHType->itemText(k);
    } else if (endsCi(field, ".HPSex")) {
        list = sharedColumn(&TSharedLists::Genders, "");
    } else if (endsCi(field, ".HPRANGE")) {
        list = sharedColumn(&TSharedLists::GoodsRanges, "ItemBh");
    } else if (endsCi(field, ".PosRuns")) {
        TDataSetQm runs(nullptr, QStringLiteral("SysDBQueryRuns"));
        OpenSQL(QStringLiteral("SELECT * From PosRuns"), &runs);
        fields::Text runName{"RunsName"};
        // Bound once to the open result; text() then follows the cursor of the loop.
        runName.bind(runs);
        for (runs.First(); !runs.Eof(); runs.Next())
            list << runName.text();
    } else if (field.contains(QLatin1String("XSAdjMx.ItemName"), Qt::CaseInsensitive)) {
        // Item type 3 is offered here and for JHAdjMx below, while 0 belongs to this list and 1 to
        // the other.
        list = queryColumn(QStringLiteral("SELECT ItemName From Item_AccAdjType where ItemType in (0,3)"));
    } else if (endsCi(field, "JHAdjMx.ItemName")) {
        list = queryColumn(QStringLiteral("SELECT ItemName FROM Item_AccAdjType Where ItemType in (1,3)"));
    } else if (endsCi(field, ".TransportType")) {
        list = queryColumn(QStringLiteral("SELECT Itembh from Item_TransportType"));
    } else if (field == QLatin1String("EarnOtherMx.ItemName")) {
        // Both the readable type text and the one storedType builds are asked for, so items stored
        // under either are found. Unlike the other branches, this field name is compared whole and
        // with its case.
        list = queryColumn(QStringLiteral("SELECT ItemName From Item_PayOut where ItemType in (") +
                           SQLQuote(QStringLiteral("收入类")) + u',' + SQLQuote(storedType({0x039C, 0xE5F0, 0x6478})) +
                           u')');
    } else if (field == QLatin1String("PayOtherMx.ItemName")) {
        list = queryColumn(QStringLiteral("SELECT ItemName From Item_PayOut Where ItemType in (") +
                           SQLQuote(QStringLiteral("支出类")) + u',' + SQLQuote(storedType({0x3084, 0xE65E})) + u')');
    }
    // The grouping entry is tied to the window that owns QmQueryData. Without that data, or when
    // its parent is not a widget, owner is null and the entry is left out.
    QWidget *owner = QmQueryData ? qobject_cast<QWidget *>(QmQueryData->parent()) : nullptr;
    if (groupable && !cell(StruFilter, "Col_GroupCase").isEmpty() && owner &&
        InheritsFromName(owner, QStringLiteral("TQmQueryEx"))) {
        const QString group = Session().Locale.Chinese ? QStringLiteral("分类汇总") : QStringLiteral("Group By");
        // Added at the end so that the positions of the other entries, and with them their keys,
        // do not shift.
        list << (Session().Locale.ChineseTrad ? ToTraditional(group) : group);
    }
    return list;
}

// Sets up the operator and text columns for the current condition. The grid has one column object
// for all its rows, so what one row switched on must be set back for the next; hence both branches
// below assign the button style and the edit buttons.
void TSysDBQuery::DataQueryScroll()
{
    if (!StruFilter || !StruFilter->Active() || StruFilter->IsEmpty() || m_controlsDisabled)
        return;
    grid::GridColumn *op = DBGridQm1->FindColumnByField(QStringLiteral("Col_QryType"));
    grid::GridColumn *text = DBGridQm1->FindColumnByField(QStringLiteral("Col_Text"));
    // 1.
    if (op && !isDeveloper(Session())) {
        // Either flag on the row, or the lock of the whole query expression, makes the operator
        // read-only. For the developer account the column's setting is left as it is.
        const bool fixed = flag(StruFilter, "UserNotCanChang") || flag(StruFilter, "UserNotCanChang2");
        op->readOnly = fixed || (QmQueryExp && QmQueryExp->QmUserNotCanChang);
    }
    // 2.
    m_choices = RowChoices();
    // Remembers which row the choices belong to, so that ColTextUpdate can tell when they are
    // stale.
    m_choicesRow = cell(StruFilter, "IdenGuid");
    const bool expression = cell(StruFilter, "Col_FieldType").compare(QLatin1String("exp"), Qt::CaseInsensitive) == 0;
    if (op)
        op->buttonStyle = grid::ButtonStyle::Auto;
    // An expression row with a pick list takes no operator: its button goes, and an operator
    // already stored is cleared.
    if (expression && !cell(StruFilter, "Col_PickList").isEmpty()) {
        if (op)
            op->buttonStyle = grid::ButtonStyle::None;
        // Tested first so that merely scrolling over a row with no operator does not edit and post
        // it.
        if (!cell(StruFilter, "Col_QryType").isEmpty()) {
            // The rollback puts back the earlier value of m_writing even if the post throws, and
            // keeps an outer true in force.
            const QScopedValueRollback<bool> writing(m_writing, true);
            StruFilter->Edit();
            StruFilter->SetFieldValue(QStringLiteral("Col_QryType"), QString());
            StruFilter->Post();
        }
    }
    // 3.
    if (text) {
        if (!m_choices.isEmpty()) {
            // The blank entry in front lets the user clear the condition. It also shifts the
            // choices by one: the first is at index 1.
            text->pickList = QStringList{QString()} + m_choices;
            text->keyList.clear();
            text->buttonStyle = grid::ButtonStyle::DropDown;
            for (grid::EditButton &b : text->editButtons)
                b.visible = false;
        } else {
            text->pickList.clear();
            text->buttonStyle = grid::ButtonStyle::Auto;
            // Passing false only asks whether the row has a dialog; nothing is opened while
            // scrolling.
            const bool picker = RowPicker(false);
            for (grid::EditButton &b : text->editButtons)
                b.visible = picker;
        }
        DBGridQm1->columnChanged(DBGridQm1->columnOfField(QStringLiteral("Col_Text")));
    }
    if (op)
        DBGridQm1->columnChanged(DBGridQm1->columnOfField(QStringLiteral("Col_QryType")));
}

// Works out Col_Value, the key, from the text now in Col_Text. The first rule that fits decides,
// and a text without a key empties Col_Value, so a key from an earlier choice cannot linger.
void TSysDBQuery::ColTextUpdate()
{
    if (!StruFilter)
        return;
    const QScopedValueRollback<bool> writing(m_writing, true);
    // The choices may still be those of another row, and matching against them would give a wrong
    // key.
    if (m_choicesRow != cell(StruFilter, "IdenGuid")) {
        m_choices = RowChoices();
        m_choicesRow = cell(StruFilter, "IdenGuid");
    }
    const QString text = cell(StruFilter, "Col_Text");
    const QStringList list = QStringList{QString()} + m_choices;
    // 1.
    if (!m_choices.isEmpty() && !list.contains(text))
        if (grid::GridColumn *c = DBGridQm1->FindColumnByField(QStringLiteral("Col_Text"))) {
            // A text outside the choices takes the place of the blank entry so the drop-down can
            // show it: text X with choices A and B gives X, A, B. An empty text does not get here,
            // as the blank is in the list.
            c->pickList = QStringList{text} + m_choices;
            DBGridQm1->columnChanged(DBGridQm1->columnOfField(QStringLiteral("Col_Text")));
        }
    const QString field = cell(StruFilter, "Col_Field");
    const QString keyList = cell(StruFilter, "Col_KeyList");
    QString value;
    // With the list blank, yes, no, index 1 is yes. Any other text, the empty one included, stores
    // "0".
    if (cell(StruFilter, "Col_FieldType").compare(QLatin1String("bit"), Qt::CaseInsensitive) == 0) {
        // 2.
        value = !text.isEmpty() && text == list.value(1) ? QStringLiteral("1") : QStringLiteral("0");
    } else if (!m_choices.isEmpty() && !keyList.isEmpty()) {
        // 3.
        const QStringList keys = (u';' + keyList).split(u';');
        // The keys got a blank in front as well, so both lists share their indexes. Key list
        // "10;20" becomes "", "10", "20", and the second choice, at index 2, yields "20". An
        // unknown text or a key list that is too short yields an empty key.
        const int at = list.indexOf(text);
        value = at >= 0 ? keys.value(at) : QString();
    } else if (field.compare(QLatin1String("TaxType"), Qt::CaseInsensitive) == 0 || endsCi(field, ".TaxType")) {
        // 4. the combo's keys: the position among the tax types
        const int at = m_choices.indexOf(text);
        // Counted in m_choices without the blank, so the first tax type gives "0", and an empty or
        // unknown text gives no key.
        value = at >= 0 ? QString::number(at) : QString();
    }
    // 5. otherwise no key
    if (cell(StruFilter, "Col_Value") != value) {
        // An unchanged key leaves the row alone. Otherwise an edit already under way is joined,
        // not restarted, and the post is left to whoever began it.
        if (StruFilter->State() != db::DataSetState::Edit && StruFilter->State() != db::DataSetState::Insert)
            StruFilter->Edit();
        StruFilter->SetFieldValue(QStringLiteral("Col_Value"), value);
    }
}

// On the text cell of a row with choices, a double click steps to the next choice and posts it; on
// any other cell it switches the grid filter.
void TSysDBQuery::DBGridQm1DblClick()
{
    if (!StruFilter || !StruFilter->Active())
        return;
    const db::Field *selected = DBGridQm1->selectedField();
    if (selected && selected->fieldName().compare(QLatin1String("Col_Text"), Qt::CaseInsensitive) == 0 &&
        !m_choices.isEmpty() && !StruFilter->IsEmpty()) {
        // The next entry; after the last, or from a text not in the list, the first.
        const QStringList list = QStringList{QString()} + m_choices;
        const int at = list.indexOf(cell(StruFilter, "Col_Text"));
        // With choices A and B the list is blank, A, B: from A at index 1 the next is 2, and from
        // B the sum 3 reaches the size, so it returns to 0, the blank.
        const int next = at < 0 || at + 1 >= list.size() ? 0 : at + 1;
        // An open editor still shows the old text, so it is closed before the row changes beneath
        // it.
        if (DBGridQm1->editorMode())
            DBGridQm1->hideEditor();
        StruFilter->Edit();
        StruFilter->SetFieldValue(QStringLiteral("Col_Text"), list[next]);
        const QString keyList = cell(StruFilter, "Col_KeyList");
        if (!keyList.isEmpty()) {
            const QScopedValueRollback<bool> writing(m_writing, true);
            // The blank put before the keys keeps them level with the texts, so stepping to the
            // blank text stores an empty key too.
            StruFilter->SetFieldValue(QStringLiteral("Col_Value"), (u';' + keyList).split(u';').value(next));
        }
        StruFilter->Post();
        return;
    }
    // Elsewhere: all conditions or only the filled ones.
    m_showingFilled = !m_showingFilled;
    // The Tag property mirrors m_showingFilled on the grid and has to change along with it.
    DBGridQm1->setProperty("Tag", m_showingFilled ? 1 : 0);
    setGridFilter(GridFilter(m_showingFilled));
}

void TSysDBQuery::DBGridQm1GetCellParams(int, db::Field *field, grid::CellParams &params)
{
    if (!field || field->fieldName().compare(QLatin1String("Col_QryType"), Qt::CaseInsensitive) != 0)
        return;
    // These two operators compare with the empty text and so need no text of their own; they are
    // made to stand out.
    const QString op = field->asString().trimmed();
    if (op != QLatin1String("=''") && op != QLatin1String("<>''"))
        return;
    // The test looks at the field and not at the row, so the emphasis is gone from the whole
    // operator column while the grid has the focus there.
    if (DBGridQm1->hasFocus() && DBGridQm1->selectedField() == field)
        return;
    params.font.setBold(true);
    params.fontColor = Qt::blue;
}

// Finds the selection dialog for the current row. With Run false it only tells whether there is
// one; with Run true it opens it and writes the choice. The result stays true when the user
// cancels or a setting keeps the dialog shut. The tests go from the first to the last, so an
// earlier match hides later ones.
bool TSysDBQuery::RowPicker(bool Run)
{
    if (!StruFilter || !StruFilter->Active() || StruFilter->IsEmpty())
        return false;
    const QString field = cell(StruFilter, "Col_Field");
    const QString caption = cell(StruFilter, "Col_Caption");
    // Null while the application is not running, in which case none of the hiding settings apply.
    const TQmAppSettings *app = AppRunning() ? &Session().App : nullptr;
    QWidget *host = DBGridQm1->inplaceEditor() ? DBGridQm1->inplaceEditor() : DBGridQm1;
    // Text and key are set within one edit and posted together, so a row is not stored with the
    // text of one choice and the key of another.
    auto write = [this](const QString &text, const QString &value) {
        const QScopedValueRollback<bool> writing(m_writing, true);
        StruFilter->Edit();
        StruFilter->SetFieldValue(QStringLiteral("Col_Text"), text);
        StruFilter->SetFieldValue(QStringLiteral("Col_Value"), value);
        StruFilter->Post();
    };
    // Marked rows are joined by semicolons: A01 and A02 become "A01;A02". Without withValue the
    // key is emptied, and valueColumn is not read, so it may be null.
    auto select = [&](const char *alias, const char *column, bool withValue, const char *valueColumn) {
        if (DBGridQm1->editorMode())
            DBGridQm1->hideEditor();
        // Without a focus control OK hands the marked rows back to us.
        TSelectForm *dialog = SelectFormExecute(nullptr, QLatin1String(alias), QString(), true, QString());
        // A cancelled dialog leaves the row as it was.
        if (!dialog || dialog->ModalResult() != ui::mrOk)
            return;
        const QStringList texts = chosenValues(dialog, column);
        write(texts.join(u';'), withValue ? chosenValues(dialog, valueColumn).join(u';') : QString());
    };

    // 1. category trees
    if (const QString alias = categoryAlias(field); !alias.isEmpty()) {
        if (!Run)
            return true;
        // The picker is still reported as present, but the hidden goods types are not shown.
        if (alias == QLatin1String("HPTYPE") && app && app->PrHideHpTypes)
            return true;
        // Opens at the key already stored; the chosen text and key are then fetched by the same
        // alias.
        if (PopSelectItemTypeExecute(host, alias, cell(StruFilter, "Col_Value")))
            write(PopSelectItemTypeGetText(alias), PopSelectItemTypeGetKey(alias));
        return true;
    }
    // 2. suppliers
    const bool transport = field.contains(QLatin1String("TransportItembh"), Qt::CaseInsensitive);
    // Recognised by an exact caption or by the field, and tested before the field rules below, so
    // CsMachStock.itembh opens the supplier list.
    if (captionIs(caption, {"供应商编号", "ㄑ莱坝絪腹", "供應商編號", "Vendor Code"}) ||
        field.toUpper().contains(QLatin1String("GYSMASTER")) ||
        field.compare(QLatin1String("CsMachStock.itembh"), Qt::CaseInsensitive) == 0 ||
        field.compare(QLatin1String("CsMachining.Itembh"), Qt::CaseInsensitive) == 0 || transport) {
        if (Run && !(app && app->PrHideSupplier))
            select(transport ? "GYSDAN9" : "GysdanSelect", "Itembh", false, nullptr);
        return true;
    }
    // 3. customers
    if (captionHas(caption, {"客户编号", "Customer Code", "\xee\x82\x85め絪腹", "客戶編號"})) {
        if (Run && !(app && app->PrHideCustomer))
            select("KhdanSelect", "Itembh", false, nullptr);
        return true;
    }
    // 4. by the field
    const QString upper = field.toUpper();
    // From here on the field name decides, except that a goods number is also known by its
    // caption.
    if (upper.endsWith(QLatin1String("HPBRANDNAME"))) {
        if (Run)
            select("Item_HpBrand", "BrandBh", false, nullptr);
        return true;
    }
    if (upper.contains(QLatin1String(".WORKGROUPBH"))) {
        if (Run)
            select("Item_Workgroup", "ItemBh", false, nullptr);
        return true;
    }
    if (endsCi(field, "Hpbh") || captionIs(caption, {"货品编号", "砯珇絪腹", "貨品編號"})) {
        if (Run)
            select("HpdanSelect", "Hpbh", false, nullptr);
        return true;
    }
    if (endsCi(field, "ywbh") || upper.endsWith(QLatin1String(".WORKERBH"))) {
        // Rymc fills the text and Rybh the key, both read from the same marked rows, so the user
        // sees one while the condition keeps the other.
        if (Run)
            select("RydanSelect", "Rymc", true, "Rybh");
        return true;
    }
    if (endsCi(field, ".zdrbh")) {
        if (Run)
            select("SelectUserInfo", "UserName", true, "UserID");
        return true;
    }
    // 5.
    return false;
}
