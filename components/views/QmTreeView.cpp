/*
 * Builds a tree of category nodes from a dataset's rows and writes changes made through a node
 * back to those rows. RefreshTreeNode reads the rows in key order and stores a TNodeData on each
 * node it makes from a row; later calls use that stored key to get from a node to its row, or from
 * a key to its node. QmAddNode creates just the tree node, and its row appears when QmDoEdit finds
 * none for the key and appends one. QmDoEdit and QmDoDelenode change local rows first, then send
 * them with ApplyUpdatesEx. Locating moves the dataset's current row, so the order of steps
 * matters.
 */
#include "components/views/QmTreeView.h"

#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldValues.h"

#include <QHash>
#include <QScopeGuard>

namespace {

// Holds the node's TNodeData. A node with nothing under this role, such as the two fixed entries
// of RefreshTreeNode, has no key and is passed over by key searches.
constexpr int kDataRole = Qt::UserRole + 1;
const QString kTopParent = QStringLiteral("O_");

QString withoutTrailingDash(QString key)
{
    // Takes off one dash and only for display: "01-02-" is shown as "01-02", while the stored key
    // keeps its dash.
    if (key.endsWith(u'-'))
        key.chop(1);
    return key;
}

// Key and parent of a descendant moved from the old key prefix to the new.
QString rekeyed(const QString &newKey, const QString &value, qsizetype oldLength)
{
    // With old key "01-" (length 3) and new key "05-", the value "01-02-" becomes "05-02-", and a
    // direct child's parent "01-" becomes "05-". The old prefix is cut by length and not checked,
    // so the value must begin with it.
    return newKey + value.mid(oldLength, 100).trimmed();
}

}  // namespace

TQmTreeView::TQmTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
}

TQmTreeView::~TQmTreeView()
{
    // The data source is not owned but is still read here, so it has to outlive the tree or be set
    // to nullptr first.
    if (db::DataSet *ds = dataSet(); ds && ds->Active())
        ds->Close();
}

db::DataSet *TQmTreeView::dataSet() const
{
    return QmDataSource ? QmDataSource->dataSet() : nullptr;
}

bool TQmTreeView::HasNodeData(const QTreeWidgetItem *node)
{
    return node && node->data(0, kDataRole).isValid();
}

TNodeData TQmTreeView::NodeData(const QTreeWidgetItem *node)
{
    // A node without data, or a null node, yields empty strings, so callers can read the key
    // without a test of their own.
    return HasNodeData(node) ? node->data(0, kDataRole).value<TNodeData>() : TNodeData{};
}

void TQmTreeView::SetNodeData(QTreeWidgetItem *node, const TNodeData &data)
{
    node->setData(0, kDataRole, QVariant::fromValue(data));
}

QList<QTreeWidgetItem *> TQmTreeView::AllNodes() const
{
    QList<QTreeWidgetItem *> nodes;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = topLevelItem(i);
        nodes.append(top);
        nodes.append(descendants(top));
    }
    return nodes;
}

QList<QTreeWidgetItem *> TQmTreeView::descendants(QTreeWidgetItem *node) const
{
    // Depth first: each child is followed at once by its own descendants, and the node itself is
    // left out. AllNodes gets its display order from this.
    QList<QTreeWidgetItem *> out;
    for (int i = 0; i < node->childCount(); ++i) {
        out.append(node->child(i));
        out.append(descendants(node->child(i)));
    }
    return out;
}

QString TQmTreeView::nodeText(const db::DataSet &ds) const
{
    QStringList parts;
    for (const QString &name : QmDisplayFields) {
        // With the key and text fields on display, a row "01-02-" named "Bolts" reads
        // "01-02/Bolts". QmGetNodeText cuts at the first slash, so the key has to come first and
        // contain no slash.
        QString v = fields::text(ds, name).trimmed();
        if (name.compare(QmKeyField, Qt::CaseInsensitive) == 0)
            v = withoutTrailingDash(v);
        parts.append(v);
    }
    return parts.join(u'/');
}

void TQmTreeView::CleaAllNodedata()
{
    for (QTreeWidgetItem *node : AllNodes())
        node->setData(0, kDataRole, QVariant());
}

void TQmTreeView::RefreshTreeNode(bool vActionNode)
{
    db::DataSet *ds = dataSet();
    if (!ds)
        return;
    // A dataset that is already open is used as it stands: the nodes are rebuilt from its present
    // rows without opening it again.
    if (!ds->Active())
        ds->Open();
    auto *cds = dynamic_cast<db::ClientDataSet *>(ds);
    setUpdatesEnabled(false);
    ds->DisableControls();
    QmIsUpdate = true;
    // Runs on every way out, exceptions included, so the tree and the bound controls never stay
    // frozen. QmIsUpdate is cleared before the first node is made current, so a selection handler
    // that tests the flag sees that selection as an ordinary one.
    const auto done = qScopeGuard([this, ds, cds] {
        setUpdatesEnabled(true);
        QmIsUpdate = false;
        if (cds)
            cds->setIndexFieldNames(QString());
        ds->EnableControls();
        if (topLevelItemCount() > 0)
            setCurrentItem(topLevelItem(0));
    });
    CleaAllNodedata();
    clear();
    if (vActionNode) {
        addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("所有类别")}));
        addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("未分类别")}));
    }
    if (cds)
        cds->setIndexFieldNames(QStringLiteral("Key_"));
    // Keys in order build a parent before its children: a parent's key is
    // a prefix of theirs.
    QHash<QString, QTreeWidgetItem *> byKey;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TNodeData data{fields::text(*ds, QmKeyField), fields::text(*ds, QmParentField), fields::text(*ds, QStringLiteral("IdenGuid"))};
        const QString upperKey = data.Key.toUpper();
        // The first row with a key wins. Keys that differ only in case count as the same, in line
        // with the case-insensitive searches below.
        if (byKey.contains(upperKey))
            continue;
        QString text = nodeText(*ds);
        if (QmOnGetNodeText)
            QmOnGetNodeText(text);
        auto *node = new QTreeWidgetItem(QStringList{text});
        SetNodeData(node, data);
        // A row whose parent has not been built, because it is absent from the dataset, becomes a
        // top-level node; its data still names that parent.
        QTreeWidgetItem *parentNode = data.Parent != kTopParent ? byKey.value(data.Parent.toUpper()) : nullptr;
        if (parentNode)
            parentNode->addChild(node);
        else
            addTopLevelItem(node);
        byKey.insert(upperKey, node);
    }
}

QTreeWidgetItem *TQmTreeView::FindNodeByKeyField(const QString &vKey) const
{
    // The search does not stop at a match, so the last node with the key would win.
    // RefreshTreeNode admits no duplicates, but QmAddNode does not check for them.
    QTreeWidgetItem *found = nullptr;
    for (QTreeWidgetItem *node : AllNodes())
        if (HasNodeData(node) && NodeData(node).Key.compare(vKey, Qt::CaseInsensitive) == 0)
            found = node;
    return found;
}

int TQmTreeView::FindNodeIdByKeyField(const QString &vKey) const
{
    const QList<QTreeWidgetItem *> nodes = AllNodes();
    // The index also counts nodes without data: with the two fixed entries present, the first
    // category has index 2. The result is -1 when no node has the key.
    int found = -1;
    for (int i = 0; i < nodes.size(); ++i)
        if (HasNodeData(nodes[i]) && NodeData(nodes[i]).Key.compare(vKey, Qt::CaseInsensitive) == 0)
            found = i;
    return found;
}

bool TQmTreeView::locateKey(db::DataSet &ds, const QString &key) const
{
    // On success the dataset stands on the found row, which the callers then edit or delete.
    return ds.Locate(QmKeyField, db::Variant(key));
}

bool TQmTreeView::Qmdbgotokey(QTreeWidgetItem *vNode)
{
    if (!vNode)
        vNode = currentItem();
    db::DataSet *ds = dataSet();
    if (!ds || !HasNodeData(vNode))
        return false;
    // Moves the dataset to the node's row. False also covers a node whose row does not exist yet,
    // and QmDoEdit relies on that to tell a new category from an existing one.
    return locateKey(*ds, NodeData(vNode).Key);
}

bool TQmTreeView::Qmdbgotokey(const QString &vKeyValue)
{
    // Unlike the overload for a node, this one works on the tree: it makes the matching node
    // current and does not itself locate a row.
    QTreeWidgetItem *node = FindNodeByKeyField(vKeyValue);
    if (!node)
        return false;
    setCurrentItem(node);
    setFocus();
    return true;
}

QString TQmTreeView::GetNodeDataValue(int DataType, QTreeWidgetItem *vNode) const
{
    if (!vNode)
        vNode = currentItem();
    if (!HasNodeData(vNode))
        return {};
    const TNodeData d = NodeData(vNode);
    switch (DataType) {
    case 0: return d.Key;
    case 1: return d.Parent;
    case 2: return d.IdenGuid;
    default: return {};
    }
}

QString TQmTreeView::QmGetNodeText(const QString &fStr)
{
    // Drops the key in front of the first slash: "01-02/Bolts/M8" gives "Bolts/M8". A text without
    // a slash is returned whole.
    const qsizetype slash = fStr.indexOf(u'/');
    return slash < 0 ? fStr : fStr.mid(slash + 1);
}

QString TQmTreeView::QmGetFullpath(QTreeWidgetItem *vNode) const
{
    if (!vNode)
        vNode = currentItem();
    if (!vNode)
        return {};
    QStringList parts;
    // Climbs from the node to its top-level ancestor, putting each text in front: "01-02/Bolts"
    // under "01/Metal" gives "Metal\Bolts".
    for (QTreeWidgetItem *n = vNode; n; n = n->parent())
        parts.prepend(QmGetNodeText(n->text(0)));
    return parts.join(u'\\');
}

bool TQmTreeView::QmAddNode(QTreeWidgetItem *vNode, const QString &vKeyValue, const QString &IdenGuid, bool IsChild)
{
    if (!vNode)
        vNode = currentItem();
    TNodeData data;
    // The new node is top-level when there is no node to start from, or when it is to be a sibling
    // of a top-level node. Otherwise its key extends that of vNode for a child, or of vNode's
    // parent for a sibling.
    if (!vNode || (!IsChild && !vNode->parent())) {
        data.Parent = kTopParent;
        data.Key = vKeyValue;
    } else {
        QTreeWidgetItem *base = IsChild ? vNode : vNode->parent();
        const QString baseKey = NodeData(base).Key.trimmed();
        data.Parent = baseKey;
        data.Key = baseKey + u'-' + vKeyValue.trimmed();
        data.IdenGuid = IdenGuid.trimmed();
    }
    const QString placeholder = GetLangText(QStringLiteral("ItemTypeCkNewClass"));
    // A node still showing the placeholder text is a new one not yet filled in. No second one is
    // added from it, and the caller still gets true.
    if (vNode && vNode->text(0) == placeholder)
        return true;
    auto *node = new QTreeWidgetItem(QStringList{placeholder});
    SetNodeData(node, data);
    if (IsChild && vNode) {
        vNode->addChild(node);
        vNode->setExpanded(true);
    } else if (vNode && vNode->parent()) {
        vNode->parent()->insertChild(vNode->parent()->indexOfChild(vNode) + 1, node);
    } else {
        insertTopLevelItem(vNode ? indexOfTopLevelItem(vNode) + 1 : topLevelItemCount(), node);
    }
    setCurrentItem(node);
    setFocus();
    return true;
}

bool TQmTreeView::QmDoEdit(QTreeWidgetItem *vNode, const QString &vKeyValue, const QString &vParentValue,
                           const QString &vText)
{
    auto *ds = dynamic_cast<TDataSetQm *>(dataSet());
    if (!ds || !vNode)
        return false;
    TNodeData data = NodeData(vNode);
    const QString oldKey = data.Key;
    const QList<QTreeWidgetItem *> subtree = descendants(vNode);
    // Besides telling whether the row exists, this puts the dataset on it; the Edit() below
    // changes whatever row is current then.
    const bool existing = Qmdbgotokey(vNode);

    // A new key that another category holds already is refused before a
    // row changes, for the node and for every re-keyed descendant.
    if (!vKeyValue.isEmpty() && vKeyValue.compare(oldKey, Qt::CaseInsensitive) != 0) {
        // Changing "01-" to "05-" with a child "01-02-" tests both "05-" and "05-02-". A change of
        // case alone skips the test, since the lookup ignores case and would find the node's own
        // row.
        QStringList newKeys{vKeyValue};
        if (existing)
            for (QTreeWidgetItem *child : subtree)
                newKeys.append(rekeyed(vKeyValue, NodeData(child).Key, oldKey.size()));
        db::LocateOptions nocase;
        nocase.caseInsensitive = true;
        for (const QString &k : newKeys)
            if (!ds->FindRecord(QmKeyField, {db::Variant(k)}, nocase).isNull())
                RaiseMsgFmt(QStringLiteral("ItemTypeKeyExists"), {k});
    }

    const QString text = QmGetNodeText(vText);
    QString parentValue = vParentValue;
    // A top-level node stays under "O_" whatever parent the caller passes; for other nodes an
    // empty parent means the stored one is kept.
    if (!vNode->parent())
        parentValue = kTopParent;
    else if (parentValue.isEmpty())
        parentValue = data.Parent;

    if (existing)
        ds->Edit();
    else
        ds->Append();
    ds->FieldByName(QmKeyField).setAsString(vKeyValue);
    ds->FieldByName(QmParentField).setAsString(parentValue);
    ds->FieldByName(QStringLiteral("Text")).setAsString(text);
    // The hook runs after the standard fields are set and before Post, so it can fill further
    // fields or replace these values in the same row.
    if (QmonDoedit)
        QmonDoedit(*ds);
    ds->Post();

    // This comparison respects case, unlike the duplicate test, so changing "a-" to "A-" still
    // rewrites the descendants' keys.
    const bool rekey = existing && !oldKey.isEmpty() && vKeyValue.compare(oldKey) != 0;
    struct Moved {
        QTreeWidgetItem *node;
        TNodeData data;
        QString text;
    };
    // Node changes are collected here and made after ApplyUpdatesEx returns. If that call throws,
    // the nodes keep their old keys and texts.
    std::vector<Moved> moved;
    if (rekey) {
        db::ControlsDisabler quiet(*ds);
        for (QTreeWidgetItem *child : subtree) {
            TNodeData d = NodeData(child);
            // The child's node data still holds the old key, which is what its row is found by. A
            // child without a row is passed over.
            if (!locateKey(*ds, d.Key))
                continue;
            d.Parent = rekeyed(vKeyValue, fields::text(*ds, QmParentField), oldKey.size());
            d.Key = rekeyed(vKeyValue, fields::text(*ds, QmKeyField), oldKey.size());
            ds->Edit();
            ds->FieldByName(QmParentField).setAsString(d.Parent);
            ds->FieldByName(QmKeyField).setAsString(d.Key);
            ds->Post();
            moved.push_back({child, d, withoutTrailingDash(d.Key) + u'/' + fields::text(*ds, QStringLiteral("Text"))});
        }
    }
    // The category and its re-keyed descendants reach the server together.
    ds->ApplyUpdatesEx(true, true);

    for (const Moved &m : moved) {
        SetNodeData(m.node, m.data);
        m.node->setText(0, m.text);
    }
    if (!vKeyValue.isEmpty())
        data.Key = vKeyValue;
    if (!parentValue.isEmpty())
        data.Parent = parentValue;
    vNode->setText(0, withoutTrailingDash(vKeyValue) + u'/' + text);
    SetNodeData(vNode, data);
    // The loop over the descendants moved the dataset, so it is put back on the edited category.
    locateKey(*ds, data.Key);
    return true;
}

bool TQmTreeView::QmDoDelenode(QTreeWidgetItem *Node, bool ASKINFO)
{
    Q_UNUSED(ASKINFO);
    if (!Node)
        Node = currentItem();
    auto *ds = dynamic_cast<TDataSetQm *>(dataSet());
    if (!Node || !ds)
        return false;
    {
        db::ControlsDisabler quiet(*ds);
        // Descendant rows go first, each located by its key just before the delete, because
        // Delete() acts on the current row.
        for (QTreeWidgetItem *child : descendants(Node))
            if (HasNodeData(child) && locateKey(*ds, NodeData(child).Key))
                ds->Delete();
        // A node from QmAddNode that was never saved has no row, so only the tree node goes.
        if (Qmdbgotokey(Node))
            ds->Delete();
    }
    ds->ApplyUpdatesEx(true, false);
    // Deleting the item also deletes its child items and takes them out of the tree, so pointers
    // to any of them are invalid afterwards. It comes after the server call, which still leaves
    // the node in place if it throws.
    delete Node;
    return true;
}
