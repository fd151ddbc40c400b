/*
 * Edits a tree of categories kept in one table, whose name is the form's own Name(). SQLType feeds
 * the tree and SQLBrow lists the children of the current node; picking a node runs QmTreeChange,
 * which moves the first and reloads the second. The second tab edits the current node:
 * PageControl1Changing guards leaving a page, PageControl1Change fills the inputs and QmBtn2Click
 * saves through the tree. Keys hold their whole path, each level closed by a dash, as in 01-003-.
 * SetupUi has to run before FormCreate, and m_page must follow each tab change made with signals
 * blocked.
 */
#include "documents/ItemTypeFr.h"

#include "platform/db/FieldHandle.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "documents/WindowKit.h"
#include "documents/MasterDataWidgets.h"
#include "components/views/QmTreeView.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "core/SysDataFx.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The parent owns the widget, so the form keeps plain pointers and deletes none of them.
template<class T> T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// Turns the key 01-003- into 01-003 for display and editing. At most one dash goes, so 01--
// becomes 01-.
QString withoutTrailingDash(QString key)
{
    if (key.endsWith(u'-'))
        key.chop(1);
    return key;
}

// Anything above code 127 counts, so accented letters are refused in a key just as Chinese
// characters are.
bool hasWideChar(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 127)
            return true;
    return false;
}

}  // namespace

TItemType::TItemType(QWidget *owner) : TQmForm(owner)
{
    FormStyle = fsMDIChild;
    resize(760, 520);
}

void TItemType::SetupUi()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    Label1 = named<QLabel>(this, "Label1");
    QFont title = Label1->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.4);
    Label1->setFont(title);
    bar->addWidget(Label1);
    bar->addStretch(1);
    static const kit::ButtonRow<TItemType> barButtons[] = {
        {"QmBtn1", "增加子类(&A)", kit::into<&TItemType::QmBtn1>, kit::NotDefault},
        {"QmBtn3", " 增加同级类(&N)", kit::into<&TItemType::QmBtn3>, kit::NotDefault},
        {"QmBtnDelete", "删除", kit::into<&TItemType::QmBtnDelete>, kit::NotDefault},
        {"QmBtnRefresh", "&0刷新", kit::into<&TItemType::QmBtnRefresh>, kit::NotDefault},
    };
    kit::Buttons(*this, barButtons, {this, bar});
    outer->addLayout(bar);

    PageControl1 = named<QTabWidget>(this, "PageControl1");
    outer->addWidget(PageControl1, 1);
    TabSheet1 = named<QWidget>(PageControl1, "TabSheet1");
    PageControl1->addTab(TabSheet1, QStringLiteral("类别列表(&L)"));
    auto *list = new QVBoxLayout(TabSheet1);
    DBEditQm1 = named<TDBEditQm>(TabSheet1, "DBEditQm1");
    DBEditQm1->setReadOnly(true);
    list->addWidget(DBEditQm1);
    auto *split = new QSplitter(Qt::Horizontal, TabSheet1);
    QmTree = named<TQmTreeView>(split, "QmTree");
    QmTree->QmKeyField = QStringLiteral("key_");
    QmTree->QmParentField = QStringLiteral("parent");
    QmTree->QmDisplayFields = {QStringLiteral("key_"), QStringLiteral("text")};
    DBGridQm1 = named<TDBGridQm>(split, "DBGridQm1");
    DBGridQm1->setReadOnly(true);
    split->setSizes({260, 420});
    list->addWidget(split, 1);

    TabSheet2 = named<QWidget>(PageControl1, "TabSheet2");
    PageControl1->addTab(TabSheet2, QStringLiteral("类别编辑(&2)"));
    auto *editPage = new QVBoxLayout(TabSheet2);
    EditLayout = new QFormLayout;
    editPage->addLayout(EditLayout);
    QmLabel1 = new QLabel(QStringLiteral("上级类型"), TabSheet2);
    QmLabel1->setObjectName(QStringLiteral("QmLabel1"));
    DBEditQm2 = named<TDBEditQm>(TabSheet2, "DBEditQm2");
    DBEditQm2->setReadOnly(true);
    EditLayout->addRow(QmLabel1, DBEditQm2);
    QmLabel2 = new QLabel(QStringLiteral("类型编码"), TabSheet2);
    QmLabel2->setObjectName(QStringLiteral("QmLabel2"));
    auto *keys = new QHBoxLayout;
    DBEditKey1 = named<TDBEditQm>(TabSheet2, "DBEditKey1");
    DBEditKey2 = named<TDBEditQm>(TabSheet2, "DBEditKey2");
    QmLabel5 = new QLabel(QStringLiteral("三位唯一有效字符"), TabSheet2);
    QmLabel5->setObjectName(QStringLiteral("QmLabel5"));
    keys->addWidget(DBEditKey1);
    keys->addWidget(DBEditKey2);
    keys->addWidget(QmLabel5);
    EditLayout->addRow(QmLabel2, keys);
    QmLabel3 = new QLabel(QStringLiteral("类别名称"), TabSheet2);
    QmLabel3->setObjectName(QStringLiteral("QmLabel3"));
    DBEditText = named<TDBEditQm>(TabSheet2, "DBEditText");
    EditLayout->addRow(QmLabel3, DBEditText);
    QmLabel4 = new QLabel(QStringLiteral("相关备注"), TabSheet2);
    QmLabel4->setObjectName(QStringLiteral("QmLabel4"));
    DBEditBz = named<TDBEditQm>(TabSheet2, "DBEditBz");
    EditLayout->addRow(QmLabel4, DBEditBz);
    DBCheckBoxQmStopUse = named<QCheckBox>(TabSheet2, "DBCheckBoxQmStopUse");
    DBCheckBoxQmStopUse->setText(QStringLiteral("暂停使用"));
    EditLayout->addRow(QString(), DBCheckBoxQmStopUse);
    auto *save = new QHBoxLayout;
    save->addStretch(1);
    static const kit::ButtonRow<TItemType> saveButton[] = {
        {"QmBtn2", "保存(&S)", kit::into<&TItemType::QmBtn2>, kit::NotDefault},
    };
    kit::Buttons(*this, saveButton, {TabSheet2, save});
    editPage->addLayout(save);
    editPage->addStretch(1);

    SQLType = new TDataSetQm(this, QStringLiteral("SQLType"));
    SQLType->ProviderName = QStringLiteral("DSPDBSrv");
    SQLType->setCommandSQL(QStringLiteral("select * from hptype"));
    DataSourceQm1 = new TDataSourceQm(this);
    DataSourceQm1->setObjectName(QStringLiteral("DataSourceQm1"));
    DataSourceQm1->setDataSet(SQLType);
    QmTree->QmDataSource = DataSourceQm1;
    SQLBrow = new TDataSetQm(this, QStringLiteral("SQLBrow"));
    SQLBrow->ProviderName = QStringLiteral("DSPDBSrv");
    SQLBrow->setQmAlias(QStringLiteral("hptype"));
    DataSourceQm2 = new TDataSourceQm(this);
    DataSourceQm2->setObjectName(QStringLiteral("DataSourceQm2"));
    DataSourceQm2->setDataSet(SQLBrow);
    DBGridQm1->setDataSource(DataSourceQm2);

    // The button pointers are filled by the two kit::Buttons calls above, so the handlers can be
    // attached only after them.
    QmBtn1->OnClick = [this](QObject *s) { QmBtn1Click(s); };
    QmBtn3->OnClick = [this](QObject *s) { QmBtn3Click(s); };
    QmBtn2->OnClick = [this](QObject *s) { QmBtn2Click(s); };
    QmBtnDelete->OnClick = [this](QObject *s) { QmBtnDeleteClick(s); };
    QmBtnRefresh->OnClick = [this](QObject *s) { QmBtnRefreshClick(s); };
    QmTree->QmonDoedit = [this](db::DataSet &ds) { QmTreeQmonDoedit(ds); };
    // Changes made while QmIsUpdate is set are ignored here, which is why the code that rebuilds
    // the tree calls QmTreeChange itself afterwards.
    connect(QmTree, &QTreeWidget::currentItemChanged, this, [this] {
        if (!QmTree->QmIsUpdate)
            QmTreeChange();
    });
    connect(QmTree, &QTreeWidget::itemDoubleClicked, this, [this] { QmTreeDblClick(); });
    // Qt sends currentChanged after the page has switched, too late to refuse. The handler
    // therefore goes back to the page in m_page, asks PageControl1Changing as if nothing had
    // moved, and switches forward again only if allowed. The blocker keeps these two moves from
    // calling this handler again.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        const int from = m_page;
        bool allowed = false;
        {
            const QSignalBlocker quiet(PageControl1);
            PageControl1->setCurrentIndex(from);
            allowed = PageControl1Changing(PageControl1);
            if (allowed)
                PageControl1->setCurrentIndex(index);
        }
        if (!allowed)
            return;
        m_page = index;
        PageControl1Change(PageControl1);
    });
    SQLType->AfterScroll = [this](db::DataSet &ds) { SQLTypeAfterScroll(ds); };
    SQLBrow->AfterOpenEx = [this](TDataSetQm &ds) { SQLBrowAfterOpen(ds); };
    SQLBrow->AfterPost = [this](db::DataSet &ds) { SQLBrowAfterPost(ds); };
}

void TItemType::FormCreate(QObject *Sender)
{
    if (SysData) {
        SQLType->RemoteServer = &SysData->RODataSnapConnection;
        SQLBrow->RemoteServer = &SysData->RODataSnapConnection;
    }
    // 1
    if (Session().App.SysAccountType == 5)
        for (TQmBtn *b : {QmBtn1, QmBtn3, QmBtnDelete}) {
            // The save button stays, so QmBtn2Click tests the same account type again and refuses
            // there.
            b->setEnabled(false);
            b->hide();
        }
    // 2
    const bool stores = SameText(Name(), QStringLiteral("CKTYPE"));
    if (stores) {
        SQLType->setQmAlias(Name());
        SQLBrow->setQmAlias(Name());
    }
    // 3
    QString sql = QStringLiteral("SELECT * FROM ") + Name();
    // 4
    if (Name() == QLatin1String("CKTYPE")) {
        // With RgCkbh1 set to 01, the tree holds only keys that begin with 01; an empty value
        // leaves the whole table in.
        if (!Session().App.RgCkbh1.isEmpty())
            sql += QStringLiteral(" WHERE ") + QStringLiteral("Key_ Like ") + SQLQuote(Session().App.RgCkbh1 + u'%');
        PageControl1->setTabText(0, Caption());
    } else if (Name() == QLatin1String("AREATYPE")) {
        SetCaption(GetLangText(QStringLiteral("ItemType_AreaType")));
    } else if (SameText(Name(), QStringLiteral("GYSTYPE"))) {
        SetCaption(GetLangText(QStringLiteral("ItemType_GysType")));
    } else if (Name() == QLatin1String("KHTYPE")) {
        SetCaption(GetLangText(QStringLiteral("ItemType_KhType")));
    } else if (Name() == QLatin1String("RYTYPE")) {
        SetCaption(GetLangText(QStringLiteral("ItemType_Rydan")));
    } else if (Name() == QLatin1String("ITEM_DEPT")) {
        SetCaption(GetLangText(QStringLiteral("ItemType_Dept")));
    } else if (Name() == QLatin1String("USERSTAPOWER")) {
        SetCaption(QStringLiteral("SYSTEM"));
    }
    // The command must be in place before RefreshTreeNode below, since the tree draws its rows
    // from SQLType through DataSourceQm1.
    SQLType->setCommandSQL(sql);
    SQLType->SetCommandText(sql);
    // 5
    Label1->setText(Caption());
    QmTree->RefreshTreeNode(false);
    {
        // Going to the first page is part of the setup and not a choice of the user, so the change
        // handler is kept out and m_page is set by hand.
        const QSignalBlocker quiet(PageControl1);
        PageControl1->setCurrentIndex(0);
        m_page = 0;
    }
    TQmForm::FormCreate(Sender);
    // Loads the path line and the child list for the node that is current now; with no current
    // node it does nothing.
    QmTreeChange();
}

void TItemType::FormShow(QObject *Sender)
{
    TQmForm::FormShow(Sender);
    // The clerk comes to pick a category: the cursor starts in the tree,
    // not on the first button of the bar above it.
    QmTree->setFocus(Qt::OtherFocusReason);
}

QString TItemType::NodeKey() const
{
    return TQmTreeView::NodeData(QmTree->currentItem()).Key;
}

QString TItemType::NodeParent() const
{
    return TQmTreeView::NodeData(QmTree->currentItem()).Parent;
}

// A key counts as stored once it differs from both forms a new node has: empty, or the parent's
// key with one more dash. Under the parent 01-, the key 01-- is new and 01-003- is stored.
bool TItemType::NodeIsStored() const
{
    const QString key = NodeKey();
    return !key.isEmpty() && key != NodeParent() + u'-';
}

QString TItemType::EditedKey() const
{
    QString key = DBEditKey1->text() + u'-';
    if (DBEditKey2->isVisibleTo(this) && !DBEditKey2->text().isEmpty())
        key += DBEditKey2->text() + u'-';
    return key;
}

QString TItemType::TypeValue(const QString &field) const
{
    const db::Field *f = SQLType->Active() ? SQLType->FindField(field) : nullptr;
    return f ? f->asString() : QString();
}

// Brings the path line, SQLType and the child list in step with the current node. The list holds
// direct children only, as it matches parent against the node's full key: for 01- it shows 01-003-
// but not 01-003-001-.
void TItemType::QmTreeChange()
{
    QTreeWidgetItem *node = QmTree->currentItem();
    if (!node || !TQmTreeView::HasNodeData(node))
        return;
    DBEditQm1->setText(QmTree->QmGetFullpath(node));
    QmTree->Qmdbgotokey(node);
    const QString sql = QStringLiteral("Select * from ") + Name() + QStringLiteral(" where parent =") + SQLQuote(NodeKey());
    SQLBrow->setCommandSQL(sql);
    SQLBrow->SetCommandText(sql);
    // The data set stays open between nodes, so a new command needs a Refresh; Open serves the
    // first time.
    if (SQLBrow->Active())
        SQLBrow->Refresh();
    else
        SQLBrow->Open();
}

// Asks for permission while the list page is still current, then switches with signals blocked.
// Otherwise the tab handler would run the same check and fill the inputs a second time.
void TItemType::QmTreeDblClick()
{
    if (!PageControl1Changing(QmTree))
        return;
    const QSignalBlocker quiet(PageControl1);
    PageControl1->setCurrentWidget(TabSheet2);
    m_page = PageControl1->currentIndex();
    PageControl1Change(QmTree);
}

void TItemType::SQLBrowAfterOpen(TDataSetQm &)
{
    GridEx().InitGridColumns(DBGridQm1);
}

// Keeps the tree label in step with a posted row without rebuilding the tree: key 01-003- and name
// Food give 01-003/Food. A key that has no node is passed over.
void TItemType::SQLBrowAfterPost(db::DataSet &ds)
{
    fields::Text key{"key_"}, name{"text"};
    fields::bindAll(ds, std::tie(key, name));
    if (QTreeWidgetItem *node = QmTree->FindNodeByKeyField(key.text()))
        node->setText(0, withoutTrailingDash(key.text()) + u'/' + name.text());
}

// Follows the data set with the tree only while the user works in the grid. QmTreeChange positions
// SQLType itself, so without the focus test picking a node could come back here and select a node
// again.
void TItemType::SQLTypeAfterScroll(db::DataSet &ds)
{
    if (PageControl1->currentWidget() != TabSheet1 || !DBGridQm1->hasFocus() || QmTree->QmIsUpdate)
        return;
    if (const db::Field *key = ds.FindField(QStringLiteral("Key_")))
        if (QTreeWidgetItem *node = QmTree->FindNodeByKeyField(key->asString()))
            QmTree->setCurrentItem(node);
}

// Works on the page being left, so call it before the tab moves. Leaving the edit page is always
// allowed; leaving the list page needs a current node with data, because the edit page has nothing
// to show without one.
bool TItemType::PageControl1Changing(QObject *)
{
    QTreeWidgetItem *node = QmTree->currentItem();
    if (PageControl1->currentWidget() == TabSheet2) {
        // A new node left unsaved goes.
        if (node && TQmTreeView::HasNodeData(node)) {
            // A new child is known by its parent's key plus a dash, a new root by an empty key
            // under O_. Deleting the item also takes it out of the tree, so its pointer is dead
            // afterwards and PageControl1Change asks for the current item anew.
            const QString key = NodeKey();
            const QString parent = NodeParent();
            if ((node->parent() && key == parent + u'-') || (!node->parent() && key.isEmpty() && parent == QLatin1String("O_")))
                delete node;
        }
        return true;
    }
    if (!node || !TQmTreeView::HasNodeData(node)) {
        MsgBox(QStringLiteral("ItemTypeCk36"), ui::MB_ICONERROR);
        return false;
    }
    return true;
}

// Fills the edit page from the current node. A child shows its parent's key locked in DBEditKey1
// and its own part in DBEditKey2; a root has only DBEditKey1, open for typing. The visibility and
// read-only state set here are what addNode and QmBtn2Click later go by.
void TItemType::PageControl1Change(QObject *)
{
    QTreeWidgetItem *node = QmTree->currentItem();
    if (PageControl1->currentWidget() != TabSheet2 || !node || !TQmTreeView::HasNodeData(node))
        return;
    const QString key = NodeKey();
    if (node->parent()) {
        const QString parentKey = TQmTreeView::NodeData(node->parent()).Key;
        QmLabel5->show();
        DBEditQm2->setText(node->parent()->text(0));
        // A root visited earlier leaves a limit of 5 on this edit, which would cut off a longer
        // parent key, so the limit is lifted before the text is set.
        DBEditKey1->setMaxLength(32767);
        DBEditKey1->setText(withoutTrailingDash(parentKey));
        DBEditKey1->setReadOnly(true);
        DBEditKey2->show();
        // For key 01-003- under 01-, DBEditKey1 holds 01, so the cut starts at position 3 and
        // gives 003- and then 003. A new child's 01-- leaves an empty input.
        DBEditKey2->setText(withoutTrailingDash(key.mid(DBEditKey1->text().size() + 1, 100).trimmed()));
    } else {
        QmLabel5->hide();
        DBEditQm2->setText(GetLangText(QStringLiteral("ItemTypeCk30")));
        DBEditKey2->hide();
        DBEditKey2->clear();
        DBEditKey1->setReadOnly(false);
        DBEditKey1->setText(withoutTrailingDash(key));
        DBEditKey1->setMaxLength(5);
    }
    // TypeValue and the StopUse lookup read the current row of SQLType, so the row has to be found
    // first.
    QmTree->Qmdbgotokey(node);
    DBEditText->clear();
    DBEditBz->clear();
    // A new node has no row yet, and SQLType may stand on another category. Its inputs stay empty
    // and the box unchecked, so that no foreign values are saved with it.
    if (NodeIsStored()) {
        DBEditText->setText(TypeValue(QStringLiteral("Text")));
        DBEditBz->setText(TypeValue(QStringLiteral("TypeTxt")));
        if (const db::Field *stop = SQLType->FindField(QStringLiteral("StopUse")))
            DBCheckBoxQmStopUse->setChecked(stop->asBoolean());
    } else {
        DBCheckBoxQmStopUse->setChecked(false);
    }
}

// Leaves out PageControl1Changing on purpose: when a node is added from the edit page, that check
// would take the fresh node for an abandoned one and delete it.
void TItemType::showEditPage()
{
    {
        const QSignalBlocker quiet(PageControl1);
        PageControl1->setCurrentWidget(TabSheet2);
        m_page = PageControl1->currentIndex();
    }
    PageControl1Change(PageControl1);
}

void TItemType::addNode(bool child)
{
    QTreeWidgetItem *node = QmTree->currentItem();
    const QString placeholder = GetLangText(QStringLiteral("ItemTypeCkNewClass"));
    // One unsaved node at a time: while the current node still bears the new-class label, another
    // add does nothing.
    if (node && node->text(0) == placeholder)
        return;
    // A child needs a node to hang under, while a sibling may be added with no current node.
    if (!node && child)
        return;
    QmTree->QmAddNode(node, QString(), NewGuid(), child);
    showEditPage();
    // PageControl1Change has just locked DBEditKey1 if the node is a child, so the cursor goes to
    // the part of the key that can be typed.
    if (DBEditKey1->isReadOnly())
        DBEditKey2->setFocus();
    else
        DBEditKey1->setFocus();
}

void TItemType::QmBtn1Click(QObject *)
{
    addNode(true);
}

void TItemType::QmBtn3Click(QObject *)
{
    addNode(false);
}

// Checks the inputs, builds the full key and hands it to the tree. The Raise calls are meant to
// leave the method, so every check stands before QmDoEdit and a refused entry changes no row.
void TItemType::QmBtn2Click(QObject *)
{
    // 1
    if (Session().App.SysAccountType == 5)
        RaiseMsg(QStringLiteral("ItemTypeCk31"));
    // 2, 3
    for (TDBEditQm *edit : {DBEditKey1, DBEditKey2}) {
        // A locked DBEditKey1 holds the parent's key, which must stay exactly as stored. It may
        // also contain dashes, as in 01-003, so the dash test below spares it too; in a typed part
        // a dash would read as another level.
        if (edit == DBEditKey1 && edit->isReadOnly())
            continue;
        edit->setText(RemoveSpaces(edit->text()));
        if (hasWideChar(edit->text()))
            RaiseMsg(QStringLiteral("ItemTypeCk32"));
    }
    // 4
    if (DBEditText->text().trimmed().isEmpty()) {
        DBEditText->setFocus();
        RaiseMsgFmt(QStringLiteral("QmApp_ValidEmpty"), {QmLabel3->text()});
    }
    // 5
    if (DBEditKey2->text().contains(u'-') || (!DBEditKey1->isReadOnly() && DBEditKey1->text().contains(u'-')))
        RaiseMsg(QStringLiteral("ItemTypeCk35"));
    // 6
    QTreeWidgetItem *node = QmTree->currentItem();
    // An empty key part ends the save without a message. DBEditKey2 counts only for a child, since
    // PageControl1Change hides it for a root.
    if (DBEditKey1->text().trimmed().isEmpty() || (DBEditKey2->isVisibleTo(this) && DBEditKey2->text().trimmed().isEmpty())
        || !node)
        return;
    // 7
    const bool child = DBEditKey2->isVisibleTo(this);
    // Parts 01 and 003 give key 01-003- with parent 01-; a root typed as 01 gives key 01- with
    // parent O_. The closing dash has to stay, as children are found by matching their parent
    // field against this full key.
    const QString key = child ? DBEditKey1->text() + u'-' + DBEditKey2->text() + u'-' : DBEditKey1->text() + u'-';
    const QString parent = child ? DBEditKey1->text() + u'-' : QStringLiteral("O_");
    QString name = DBEditText->text();
    // Tree labels have the form key/name, so a text such as 01/Food is cut to Food. Only the first
    // slash counts: a name that itself contains one loses what stands before it.
    if (const qsizetype slash = name.indexOf(u'/'); slash >= 0)
        name = name.mid(slash + 1);
    QmTree->QmDoEdit(node, key, parent, name);
    // 8
    QmTreeChange();
    // The node is still the same one, so no change signal reloads the path and the list; the
    // direct call to QmTreeChange above does it before the message appears.
    MsgBoxFmt(QStringLiteral("QmApp_SaveOk"), {QString()}, ui::MB_ICONINFORMATION);
}

// QmDoEdit receives only key, parent and name; this hook puts the remark and the stop flag into
// the row. A table that lacks one of these columns is accepted, and that input is then not stored.
void TItemType::QmTreeQmonDoedit(db::DataSet &ds)
{
    if (db::Field *remark = ds.FindField(QStringLiteral("TypeTxt")))
        remark->setAsString(DBEditBz->text());
    if (db::Field *stop = ds.FindField(QStringLiteral("StopUse")))
        stop->setValue(db::Variant(DBCheckBoxQmStopUse->isChecked()));
}

void TItemType::QmBtnDeleteClick(QObject *)
{
    QTreeWidgetItem *node = QmTree->currentItem();
    if (!node || !TQmTreeView::HasNodeData(node))
        return;
    // Any answer but yes leaves the node and its row alone.
    if (MsgBox(QStringLiteral("QmBillData_Ask_Delete"), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    QmTree->QmDoDelenode(node);
}

void TItemType::QmBtnRefreshClick(QObject *)
{
    // Pending changes are dropped first, so the rows are read again without them. The data set is
    // refreshed before the tree, which is rebuilt from it, and QmTreeChange comes last because it
    // needs the new current node.
    SQLType->CancelUpdates();
    if (SQLType->Active())
        SQLType->Refresh();
    {
        // Returns to the list without PageControl1Changing; the blocked signal means m_page has to
        // be reset here.
        const QSignalBlocker quiet(PageControl1);
        PageControl1->setCurrentIndex(0);
        m_page = 0;
    }
    QmTree->RefreshTreeNode(false);
    QmTreeChange();
}
