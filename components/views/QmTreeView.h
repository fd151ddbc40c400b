#pragma once

#include <QStringList>
#include <QTreeWidget>

#include <functional>

namespace db {
class DataSet;
class DataSource;
}

// What a node built from a category row knows of it.
struct TNodeData {
    QString Key;
    QString Parent;
    QString IdenGuid;
};
Q_DECLARE_METATYPE(TNodeData)

// The category tree: the rows of a category table (keys such as "01-02-",
// top-level rows under the parent "O_") as nodes, kept in step with the
// table. The selection dialogs and pop-ups read it; the category editors
// add, re-key and delete through it, each change applied to the server in
// one call.
class TQmTreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TQmTreeView(QWidget *parent = nullptr);
    ~TQmTreeView() override;

    db::DataSource *QmDataSource = nullptr;
    QString QmKeyField = QStringLiteral("Key_");
    QString QmParentField = QStringLiteral("Parent");
    std::function<void(db::DataSet &DataSet)> QmonDoedit;
    QStringList QmDisplayFields;
    std::function<void(QString &Text)> QmOnGetNodeText;

    QTreeWidgetItem *EditNode = nullptr;
    bool QmIsUpdate = false;

    void RefreshTreeNode(bool vActionNode);
    QTreeWidgetItem *FindNodeByKeyField(const QString &vKey) const;
    int FindNodeIdByKeyField(const QString &vKey) const;
    bool Qmdbgotokey(QTreeWidgetItem *vNode = nullptr);
    bool Qmdbgotokey(const QString &vKeyValue);
    // 0 Key, 1 Parent, 2 IdenGuid of the node's data.
    QString GetNodeDataValue(int DataType, QTreeWidgetItem *vNode = nullptr) const;
    QString QmGetFullpath(QTreeWidgetItem *vNode = nullptr) const;
    static QString QmGetNodeText(const QString &fStr);
    bool QmAddNode(QTreeWidgetItem *vNode, const QString &vKeyValue, const QString &IdenGuid, bool IsChild);
    bool QmDoEdit(QTreeWidgetItem *vNode, const QString &vKeyValue, const QString &vParentValue, const QString &vText);
    bool QmDoDelenode(QTreeWidgetItem *Node, bool ASKINFO = false);
    void CleaAllNodedata();

    // Every node in display order (the absolute index of FindNodeIdByKeyField).
    QList<QTreeWidgetItem *> AllNodes() const;
    static bool HasNodeData(const QTreeWidgetItem *node);
    static TNodeData NodeData(const QTreeWidgetItem *node);
    static void SetNodeData(QTreeWidgetItem *node, const TNodeData &data);

private:
    db::DataSet *dataSet() const;
    QString nodeText(const db::DataSet &ds) const;
    QList<QTreeWidgetItem *> descendants(QTreeWidgetItem *node) const;
    bool locateKey(db::DataSet &ds, const QString &key) const;
};
