/*
 * Drops a category tree under an edit or grid cell and hands back the key and full path the user
 * picks. PopSelectItemTypeExecute finds or makes the window for a table alias, and FormCreate
 * turns the window's name back into the table from which PopSelectItemTypeSQL builds the
 * restricted query. Cursor moves and searches end in QmTreeChange, which fills two read-only
 * edits; PopSelectItemTypeGetKey and PopSelectItemTypeGetText read the result from those edits.
 * The mapping functions between them need no window.
 */
#include "components/pickers/PopSelectItemTypeFr.h"

#include "components/views/QmTreeView.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "platform/db/Field.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FormUtils.h"
#include "platform/db/FieldValues.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using fields::same;

namespace {

// The name also carries the table: FormCreate cuts off the first two characters, so the prefix
// must stay two long. "CkType3" becomes "POCkType3".
QString formNameOf(const QString &alias)
{
    return QStringLiteral("PO") + alias;
}

// The rows a warehouse window shows, by its table name; Query may gain a join.
QString warehouseWhere(const QString &table, const TQmApplication &app, QString &query)
{
    const QString ckbh1 = app.RgCkbh1;
    const QString parent = QString::number(app.RgCkParent);
    const bool unrestricted = app.RgCkType == 0 && !app.RgDistTheLevel;
    QString where;
    if (same(table, "Cktype0")) {
        const QString both = AddWithSep(app.RgCkbh1, app.RgCkbh2, QStringLiteral(";"));
        if (!both.isEmpty())
            where = BuildLikeFilter(QStringLiteral("CkType.Key_"), both, QStringLiteral("LikeLeft"));
    } else if (same(table, "CkTypeBillPSReinforce")) {
        if (unrestricted)
            where = QStringLiteral("CkType=0");
        // With RgCkbh1 = "01-" this gives the row '01-' itself, whatever its CkType, plus the keys
        // beginning with '01-' except those of types 13, 22 and 32.
        if (!ckbh1.isEmpty()) {
            where = QStringLiteral("CkType.Key_=") + SQLQuote(ckbh1);
            where += QStringLiteral(" or ") + QStringLiteral("(Cktype.Key_ like ") + SQLQuote(ckbh1 + u'%')
                     + QStringLiteral(" and CkType not in (13,22,32))");
            where = Parenthesize(where);
        }
    } else if (same(table, "CkTypeBillPSReinforceTh") || same(table, "CkTypeBillPSDepure")) {
        if (unrestricted)
            where = QStringLiteral("CkType =0");
        if (!ckbh1.isEmpty()) {
            where = QStringLiteral("CkType.Key_=") + SQLQuote(ckbh1);
            where += QStringLiteral(" or ") + QStringLiteral("CkType.Key_=") + SQLQuote(parent);
            // Besides the user's own key and the parent key, rows of CkType 0 are offered: all of
            // them when RgCkParentType is 0 or less, otherwise just those whose Parent is the
            // user's parent key.
            if (app.RgCkParentType <= 0)
                where += QStringLiteral(" or ") + QStringLiteral("CkType=0");
            else
                where += QStringLiteral(" or ")
                         + QStringLiteral("Exists(SELECT IdenCol FROM CkType Tmp Where Tmp.Key_ = CkType.Key_ and Parent =")
                         + SQLQuote(parent) + QStringLiteral(" and CkType= 0)");
            where = Parenthesize(where);
        }
    } else if (same(table, "CkTypeBillPSDepute")) {
        if (unrestricted)
            where = QStringLiteral("CkType =0");
        if (!ckbh1.isEmpty())
            where = Parenthesize(QStringLiteral("CkType.Key_ =") + SQLQuote(ckbh1));
    } else if (same(table, "Cktype1")) {
        if (!ckbh1.isEmpty()) {
            where = QStringLiteral(" Key_ like ") + SQLQuote(ckbh1 + u'%');
            if (app.RgCkType == 20 || app.RgCkType == 30)
                where = AddWithSep(where, QStringLiteral(" Key_<>") + SQLQuote(ckbh1), QStringLiteral(" and "));
        } else {
            // The text so far ends in "From CkType", so the CkType that opens this line is read as
            // an alias for that table. B is the parent row; the left join keeps rows without a
            // parent, and IsNull turns their missing type into 0 so they pass the tests on 20 and
            // 30.
            query += QStringLiteral("\r\n") + QStringLiteral("CkType LEFT JOIN CkType B ON CkType.Parent=b.Key_ ");
            where = QStringLiteral("IsNull(b.Cktype,0)<>20 and IsNull(b.Cktype,0)<>30 and CkType.CkType<>0 ");
        }
    } else if (same(table, "CkType3")) {
        where = QStringLiteral(" CkType.Cktype >0 and CkType.StopUse =0");
    } else if (same(table, "CkType5")) {
        where = QStringLiteral("Cktype.StopUse=0 and Cktype.Key_ like ") + SQLQuote(ckbh1 + u'%');
    } else if (same(table, "CkType9")) {
        query += QStringLiteral("\r\n") + QStringLiteral("left  join cktype B on cktype.Parent=b.Key_ ");
        where = QStringLiteral("isnull(b.Cktype,0)<>20 and isnull(b.Cktype,0)<>30 and  Cktype.cktype in (0,11,13,20)");
    } else if (same(table, "CkType8")) {
        where = QStringLiteral("Key_ In (Select ckbh From PD Where IsPdEnd=0 )");
    }
    // "and" binds tighter than "or", so the branches above that write an "or" put their text in
    // parentheses first. A name that matches no branch, such as plain "CkType", gets the StopUse
    // condition alone.
    return AddWithSep(QStringLiteral("CkType.StopUse=0"), where, QStringLiteral(" and "));
}

}  // namespace

// "01-;02-" for F gives ( F Like '01-%' or F Like '02-%' ). A list of blanks gives an empty text,
// which PopSelectItemTypeSQL takes as no restriction.
QString BuildPrefixFilter(const QString &Values, const QString &FieldName)
{
    const QStringList items = Values.split(u';');
    QString out;
    for (const QString &item : items)
        if (!item.trimmed().isEmpty())
            out = AddWithSep(out, FieldName + QStringLiteral(" Like ") + SQLQuote(item + u'%'), QStringLiteral(" or "));
    // The count includes blank items, so "01-;" counts as two and its one condition is bracketed
    // too.
    if (!out.isEmpty() && items.size() > 1)
        out = QStringLiteral("( ") + out + QStringLiteral(" )");
    return out;
}

QString GetItemTypeTable(const QString &TableAlias, int Kind)
{
    const QString a = TableAlias;
    auto any = [&a](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (same(a, n))
                return true;
        return false;
    };
    // The second test looks for HPDAN anywhere in the alias, so "ITEM_HPDAN" qualifies without
    // being listed; the groups below need a whole name from their lists.
    if (any({"Item_GysPrice", "Item_KhPrice"}) || a.contains(QLatin1String("HPDAN"), Qt::CaseInsensitive))
        return QStringLiteral("HPTYPE");
    if (any({"ITEM_GYSDAN", "GYSDANSELECT", "ITEM_GYSDANQC", "Gysdan"}))
        return Kind == 1 ? QStringLiteral("GYSTYPE") : QStringLiteral("AreaType");
    if (any({"ITEM_KHDAN", "KHDANSELECT", "ITEM_KHDANQC", "Khdan"}))
        return Kind == 1 ? QStringLiteral("KHTYPE") : QStringLiteral("AreaType");
    if (any({"Rydan", "ITEM_RYDAN", "RYDANSELECT"}))
        return QStringLiteral("RYTYPE");
    if (any({"QmFileEx"}))
        return QStringLiteral("QmFileType");
    if (any({"RyFDItem"}))
        return QStringLiteral("RyFDType");
    return QString();
}

// Each key column that GetLbTypeKey can return has its pair here, so a new one there needs a new
// pair. "RyDept" gives "Item_Dept".
QString GetLbTypeTable(const QString &CategoryKey)
{
    static const char *const map[][2] = {{"LbType_Hp", "HpType"},     {"LbType_Kh", "KhType"}, {"LbType_Gys", "GysType"},
                                         {"AreaTypeKey", "AreaType"}, {"LbType_Ry", "RyType"}, {"RyDept", "Item_Dept"},
                                         {"FileType", "QmFileType"},  {"ItemType", "RyFDType"}};
    for (const auto &m : map)
        if (same(CategoryKey, m[0]))
            return QLatin1String(m[1]);
    return QString();
}

// The first four groups match the start of the name, so "KhdanSelect" passes but "ITEM_KHDAN" does
// not, unlike in GetItemTypeTable. With Kind 1, "Khdan" gives "LbType_Kh", which GetLbTypeTable
// turns into "KhType".
QString GetLbTypeKey(const QString &TablePrefix, int Kind)
{
    auto starts = [&TablePrefix](const char *p) { return TablePrefix.startsWith(QLatin1String(p), Qt::CaseInsensitive); };
    if (starts("Gysdan"))
        return Kind == 1 ? QStringLiteral("LbType_Gys") : QStringLiteral("AreaTypeKey");
    if (starts("Hpdan"))
        return QStringLiteral("LbType_Hp");
    if (starts("Rydan"))
        return Kind == 1 ? QStringLiteral("LbType_Ry") : QStringLiteral("RyDept");
    if (starts("Khdan"))
        return Kind == 1 ? QStringLiteral("LbType_Kh") : QStringLiteral("AreaTypeKey");
    if (same(TablePrefix, "QmFileEx"))
        return QStringLiteral("FileType");
    if (same(TablePrefix, "RyFDItem"))
        return QStringLiteral("ItemType");
    return QString();
}

// A table without a branch here is read whole. "HPTYPE" with RgLbtype_HpEdit = "01-" ends as
// SELECT HPTYPE.* From HPTYPE WHERE HpType.Key_ Like '01-%'.
QString PopSelectItemTypeSQL(const QString &Table, const TQmApplication &App)
{
    QString query = QStringLiteral("SELECT ") + Table + QStringLiteral(".* From ") + Table;
    QString where;
    if (same(Table, "HPTYPE")) {
        if (!App.RgLbtype_HpEdit.isEmpty())
            where = BuildPrefixFilter(App.RgLbtype_HpEdit, QStringLiteral("HpType.Key_"));
    } else if (same(Table, "KHType")) {
        if (!App.RgLbType_Kh.isEmpty())
            where = Parenthesize(BuildLikeFilter(QStringLiteral("KhType.Key_"), App.RgLbType_Kh, QStringLiteral("LikeLeft")));
        // The first list names what the user may see, this one what is taken away again, so a key
        // under both is hidden. The parentheses make "not" cover the whole list instead of its
        // first condition.
        if (!App.RgLbType_KhLimit.isEmpty())
            where = AddWithSep(where,
                               QStringLiteral(" not ")
                                   + Parenthesize(BuildLikeFilter(QStringLiteral("KhType.Key_"), App.RgLbType_KhLimit,
                                                                  QStringLiteral("LikeLeft"))),
                               QStringLiteral(" and "));
    } else if (same(Table, "AreaType")) {
        if (!App.RgAreaType_Kh.isEmpty())
            where = BuildPrefixFilter(App.RgAreaType_Kh, QStringLiteral("AreaType.Key_"));
    } else if (same(Table, "RyFDType")) {
        where = QStringLiteral("Key_ not in ('01-', '02-', '03-', '04-', '05-', '06-', '07-', '08-', '09-')");
    } else if (Table.startsWith(QLatin1String("CkType"), Qt::CaseInsensitive)) {
        // Names such as CkType9 are variants of one table: the query reads CkType and the name
        // selects the condition. warehouseWhere may append a join to the query, so it has to run
        // before WHERE is added.
        query = QStringLiteral("SELECT ") + QStringLiteral("Cktype.* From CkType");
        where = warehouseWhere(Table, App, query);
    }
    if (!where.isEmpty())
        query += QStringLiteral(" WHERE ") + where;
    return query;
}

// ---- the window --------------------------------------------------------------------------

TPopSelectItemType::TPopSelectItemType(QWidget *owner) : TQmPopupForm(owner)
{
    resize(364, 330);
}

void TPopSelectItemType::SetupUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(3, 3, 3, 3);
    SqlItem = new TDataSetQm(this, QStringLiteral("SqlItem"));
    DataSourceItem = new TDataSourceQm(this);
    DataSourceItem->setObjectName(QStringLiteral("DataSourceItem"));
    DataSourceItem->setDataSet(SqlItem);
    QmTree = ui::CreateNamed<TQmTreeView>(this, "QmTree");
    QmTree->QmDataSource = DataSourceItem;
    QmTree->QmKeyField = QStringLiteral("key_");
    QmTree->QmParentField = QStringLiteral("parent");
    QmTree->QmDisplayFields = {QStringLiteral("key_"), QStringLiteral("text")};
    // Without this a double click could open a node's text for editing; here it accepts the node.
    QmTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outer->addWidget(QmTree, 1);
    auto *info = new QGridLayout;
    DBEditKey_ = ui::CreateNamed<QLineEdit>(this, "DBEditKey_");
    DBEditText = ui::CreateNamed<QLineEdit>(this, "DBEditText");
    DBEditSearch = ui::CreateNamed<QLineEdit>(this, "DBEditSearch");
    for (QLineEdit *e : {DBEditKey_, DBEditText}) {
        e->setReadOnly(true);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE1));  // the info colour
        e->setPalette(p);
    }
    info->addWidget(new QLabel(QStringLiteral("类别编号"), this), 0, 0);
    info->addWidget(DBEditKey_, 0, 1);
    info->addWidget(DBEditSearch, 0, 2);
    info->addWidget(new QLabel(QStringLiteral("类别名称"), this), 1, 0);
    info->addWidget(DBEditText, 1, 1, 1, 2);
    outer->addLayout(info);
    auto *buttons = new QHBoxLayout;
    QmBtnRefresh = NewQmBtn(this, QStringLiteral("QmBtnRefresh"), QStringLiteral("刷新"), 0);
    QmBtnOk = NewQmBtn(this, QStringLiteral("QmBtnOk"), QStringLiteral("&O确定"), 0);
    QmBtnAll = NewQmBtn(this, QStringLiteral("QmBtnAll"), QStringLiteral("&A全部"), 0);
    QmBtnClose = NewQmBtn(this, QStringLiteral("QmBtnClose"), QStringLiteral("&C取消"), 0);
    buttons->addWidget(QmBtnRefresh);
    buttons->addStretch(1);
    for (QPushButton *b : {QmBtnOk, QmBtnAll, QmBtnClose})
        buttons->addWidget(b);
    outer->addLayout(buttons);

    connect(QmTree, &QTreeWidget::currentItemChanged, this, [this] { QmTreeChange(); });
    connect(QmTree, &QTreeWidget::itemDoubleClicked, this, [this] { ClosePopup(this, ui::mrOk); });
    // textChanged also fires when eventFilter inserts a character typed over the tree, so both
    // ways of typing reach the search.
    connect(DBEditSearch, &QLineEdit::textChanged, this, [this] { DBEditSearchChange(); });
    connect(QmBtnRefresh, &QPushButton::clicked, this, [this] { QmBtnRefreshClick(); });
    connect(QmBtnOk, &QPushButton::clicked, this, [this] { ClosePopup(this, ui::mrOk); });
    connect(QmBtnClose, &QPushButton::clicked, this, [this] { ClosePopup(this, ui::mrCancel); });
    connect(QmBtnAll, &QPushButton::clicked, this, [this] { QmBtnAllClick(); });
    QmTree->installEventFilter(this);
    DBEditSearch->installEventFilter(this);
}

// Needs the window's name to be in place: "POHPTYPE" yields the table "HPTYPE". The restrictions
// go into the query here, so an open window keeps those it was made with.
void TPopSelectItemType::FormCreate(QObject *Sender)
{
    TQmPopupForm::FormCreate(Sender);
    const QString table = Name().mid(2, 30).trimmed();
    static const TQmApplication nobody;
    const TQmApplication &app = QmApplication ? *QmApplication : nobody;
    SqlItem->Close();
    SqlItem->SetCommandText(PopSelectItemTypeSQL(table, app));
    SqlItem->Open();
    // The query for this variant asks for Cktype > 0, so the head office, of type 0, is added by
    // hand. Its empty key sorts it ahead of the other rows.
    if (same(table, "cktype3")) {
        SqlItem->Append();
        SqlItem->FieldByName(QStringLiteral("Key_")).setValue(QString());
        SqlItem->FieldByName(QStringLiteral("Cktype")).setValue(0);
        SqlItem->FieldByName(QStringLiteral("Text")).setValue(QStringLiteral("总部(总公司)"));
        SqlItem->FieldByName(QStringLiteral("Parent")).setValue(QStringLiteral("O_"));
        SqlItem->Post();
        SqlItem->First();
        SqlItem->setSort(QStringLiteral("Key_"));
    }
    DBEditSearch->clear();
    QmTree->RefreshTreeNode(false);
}

void TPopSelectItemType::FormShow(QObject *Sender)
{
    TQmPopupForm::FormShow(Sender);
    QmTree->setFocus();
}

// Callers get these same two values, so whatever moves the cursor must end here. The text is the
// full path, not the node's own name.
void TPopSelectItemType::QmTreeChange()
{
    DBEditKey_->setText(QmTree->GetNodeDataValue(0));
    DBEditText->setText(QmTree->QmGetFullpath());
}

// Looks for a key that begins with the typed text and, failing that, for a Text that does. Without
// a hit the tree's cursor stays where it was.
void TPopSelectItemType::DBEditSearchChange()
{
    const QString text = DBEditSearch->text();
    if (text.isEmpty() || !SqlItem->Active())
        return;
    db::LocateOptions partial;
    partial.partialKey = true;
    if (!SqlItem->Locate(QStringLiteral("key_"), db::Variant(text), partial)
        && !SqlItem->Locate(QStringLiteral("Text"), db::Variant(text), partial))
        return;
    // Locate has moved the data set, not the tree. The id is used as an index into AllNodes, and
    // the range test skips an id that has no node.
    const int id = QmTree->FindNodeIdByKeyField(SqlItem->FieldByName(QStringLiteral("Key_")).asString().trimmed());
    const QList<QTreeWidgetItem *> nodes = QmTree->AllNodes();
    if (id >= 0 && id < nodes.size())
        QmTree->setCurrentItem(nodes.at(id));
    // When the text came from typing over the tree, the focus stays there so that the next
    // character takes the same path; a user inside the search box is left in it.
    if (QApplication::focusWidget() != DBEditSearch)
        QmTree->setFocus();
}

// Reopens the same command text, so the restrictions do not change. The key is noted before Close
// because the nodes are rebuilt and the cursor has to be found again by key.
void TPopSelectItemType::QmBtnRefreshClick()
{
    const QString key = QmTree->GetNodeDataValue(0);
    SqlItem->Close();
    SqlItem->Open();
    QmTree->RefreshTreeNode(false);
    if (!key.isEmpty())
        QmTree->Qmdbgotokey(key);
}

// Accepting with an empty key means every category. The tree's cursor is left alone, since moving
// it would fill the edits again through QmTreeChange.
void TPopSelectItemType::QmBtnAllClick()
{
    DBEditKey_->clear();
    DBEditText->clear();
    ClosePopup(this, ui::mrOk);
}

bool TPopSelectItemType::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == QmTree || watched == DBEditSearch) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter takes the category the cursor stands on, as a double click
        // does: the keyboard has no other way out with a choice but Alt+O.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::AltModifier)
            && QmTree->currentItem()) {
            ClosePopup(this, ui::mrOk);
            return true;
        }
    }
    // Typing anywhere searches.
    if (watched == QmTree && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Arrow keys carry no text and keys such as Escape carry an unprintable character, so they
        // go on to the tree; "7" goes to the search box.
        if (key->key() != Qt::Key_Backspace && !text.isEmpty() && text.at(0).isPrint()) {
            DBEditSearch->insert(text);
            return true;
        }
    }
    return TQmPopupForm::eventFilter(watched, event);
}

// ---- routines ----------------------------------------------------------------------------

TPopSelectItemType *PopSelectItemTypeFind(const QString &TableAlias)
{
    return qobject_cast<TPopSelectItemType *>(FindOpenForm(&TPopSelectItemType::staticMetaObject, formNameOf(TableAlias)));
}

QString PopSelectItemTypeGetKey(const QString &TableAlias)
{
    TPopSelectItemType *f = PopSelectItemTypeFind(TableAlias);
    // An empty key can mean the All button or no window at all, so callers have to look at the
    // result of PopSelectItemTypeExecute first.
    return f ? f->DBEditKey_->text() : QString();
}

QString PopSelectItemTypeGetText(const QString &TableAlias)
{
    TPopSelectItemType *f = PopSelectItemTypeFind(TableAlias);
    return f ? f->DBEditText->text() : QString();
}

bool PopSelectItemTypeExecute(QWidget *HostControl, const QString &TableAlias, const QString &CurrentKey)
{
    if (TableAlias.isEmpty())
        return false;
    TPopSelectItemType *form = PopSelectItemTypeFind(TableAlias);
    if (!form) {
        // Has to be set before the form is constructed, as FormCreate reads the table from the
        // name.
        PendingFormName = formNameOf(TableAlias);
        form = CreateForm(new TPopSelectItemType(nullptr));
    }
    // QmTreeChange is called directly because the tree reports no change when the cursor already
    // stands on this key, while the edits may still be empty after the All button.
    if (!CurrentKey.isEmpty() && form->QmTree->Qmdbgotokey(CurrentKey))
        form->QmTreeChange();
    return form->Execute(HostControl);
}
