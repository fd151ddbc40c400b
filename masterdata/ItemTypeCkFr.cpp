/*
 * Edits one node of the CkType tree through controls that are filled and read back in code.
 * Entering the edit page copies the current row into them in PageControl1Change; QmBtn2Click
 * checks them and hands over to the base editor, and QmTreeQmonDoedit puts them into the row's
 * fields. The type chosen in DBComboBoxCkType steers the cost check box and decides which checks
 * apply. For a user tied to a warehouse, checkOwnLevel guards leaving the list page, adding a
 * sibling and deleting. After the save, the matching Khdan record is adjusted for types above 0
 * and the default warehouse is set again.
 */
#include "masterdata/ItemTypeCkFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/buttons/QmBtn.h"
#include "components/views/QmTreeView.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/FieldValues.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

namespace {

const char *const kOwnLevelText = "同级或上级不允许编辑或删除操作！";

// One entry of the organisation type combo: the key is what the CkType column stores, the text is
// what the user sees.
struct TCkTypeItem {
    int key;
    const char *text;
};
// The order here is the order in the combo, and the first entry is also the fallback of selectKey.
// QmBtn2Click tests these keys as plain numbers, so a changed key has to be changed there too.
const TCkTypeItem kCkTypes[] = {{0, "总部仓库"},   {11, "总部自营店"},  {13, "总部加盟店"},
                                {20, "分公司"},     {21, "分公司自营店"}, {22, "分公司加盟店"},
                                {30, "代理商"},     {31, "代理商自营店"}, {32, "代理商加盟店"}};
// Matched by position with the price captions in FormCreate. The last key, 200, must stay last,
// because the caption for a specified price is put on the last entry.
const char *const kPriceKeys = "0;1;2;3;4;5;11;12;13;14;200";

template<class T> T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QCheckBox *check(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = named<QCheckBox>(parent, name);
    c->setText(caption);
    return c;
}

// A key that is not in KeyItems gives index -1 and ends up on the first entry, so the combo is not
// left without a selection.
void selectKey(TDBComboBoxQm *combo, const QString &key)
{
    const qsizetype i = combo->KeyItems.indexOf(key);
    combo->setCurrentIndex(i >= 0 ? int(i) : 0);
}

// The text with its blanks and ideographic spaces gone.
QString withoutBlanks(QString s)
{
    s.remove(u' ');
    s.remove(QChar(0x3000));
    return s;
}

// Strips both ends only: blanks inside the text stay, unlike in withoutBlanks. A text of nothing
// but blanks comes back empty, since the first loop runs to the end and the second has nothing
// left.
QString trimBlanks(const QString &s)
{
    qsizetype b = 0, e = s.size();
    auto blank = [](QChar c) { return c == u' ' || c == QChar(0x3000) || c.isSpace(); };
    while (b < e && blank(s.at(b)))
        ++b;
    while (e > b && blank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

}  // namespace

TItemTypeCk::TItemTypeCk(QWidget *owner) : TItemType(owner)
{
    setWindowTitle(QStringLiteral("仓库/分公司/门店设置 "));
}

void TItemTypeCk::SetupUi()
{
    TItemType::SetupUi();
    QmBtn1->SetCaption(QStringLiteral("增加子仓库(&A)"));
    QmBtn3->SetCaption(QStringLiteral(" 增加同级仓库(&N)"));
    PageControl1->setTabText(0, QStringLiteral("仓库/分公司/门店列表(&L)"));
    PageControl1->setTabText(1, QStringLiteral("属性编辑(&I)"));
    QmLabel3->setText(QStringLiteral("仓库名称"));

    DBCheckBoxDefaID = check(TabSheet2, "DBCheckBoxDefaID", QStringLiteral("默认该仓库"));
    DBCheckBoxDefaPosID = check(TabSheet2, "DBCheckBoxDefaPosID", QStringLiteral("总部POS前台默认仓库"));
    DBComboBoxDefaPrice = named<TDBComboBoxQm>(TabSheet2, "DBComboBoxDefaPrice");
    DBEditDefaZk = named<TDBEditQm>(TabSheet2, "DBEditDefaZk");
    DBEditBillNoType = named<TDBEditQm>(TabSheet2, "DBEditBillNoType");
    DBEditBillNoType->setMaxLength(4);
    DBCheckBoxCkCostType = check(TabSheet2, "DBCheckBoxCkCostType", QStringLiteral("独立核算成本"));
    DBCheckBoxIsPriAccount = check(TabSheet2, "DBCheckBoxIsPriAccount", QStringLiteral("独立结算帐户"));
    DBEditProfitRate = named<TDBEditQm>(TabSheet2, "DBEditProfitRate");
    EditLayout->addRow(QString(), DBCheckBoxDefaID);
    EditLayout->addRow(QString(), DBCheckBoxDefaPosID);
    EditLayout->addRow(QStringLiteral("默认POS售价"), DBComboBoxDefaPrice);
    EditLayout->addRow(QStringLiteral("默认折扣"), DBEditDefaZk);
    EditLayout->addRow(QStringLiteral("单据标识号"), DBEditBillNoType);
    EditLayout->addRow(QString(), DBCheckBoxCkCostType);
    EditLayout->addRow(QString(), DBCheckBoxIsPriAccount);
    EditLayout->addRow(QStringLiteral("联营利润参考比率:"), DBEditProfitRate);
    // Carried only: loaded into the controls and written back unchanged.
    DBCheckBoxIsPriAccount->hide();
    DBEditProfitRate->hide();
    if (QWidget *label = EditLayout->labelForField(DBEditProfitRate))
        label->hide();

    GroupBoxCkType = named<QGroupBox>(TabSheet2, "GroupBoxCkType");
    GroupBoxCkType->setTitle(QStringLiteral("机构属性"));
    auto *group = new QFormLayout(GroupBoxCkType);
    DBComboBoxCkType = named<TDBComboBoxQm>(GroupBoxCkType, "DBComboBoxCkType");
    for (const TCkTypeItem &t : kCkTypes) {
        DBComboBoxCkType->addItem(QString::fromUtf8(t.text));
        DBComboBoxCkType->KeyItems << QString::number(t.key);
    }
    DBEditItemBh = named<TDBEditQm>(GroupBoxCkType, "DBEditItemBh");
    DBCheckBoxClientageType = check(GroupBoxCkType, "DBCheckBoxClientageType", QStringLiteral("分店有电脑"));
    DBCheckBoxCheckReceive = check(GroupBoxCkType, "DBCheckBoxCheckReceive", QStringLiteral("配货收货需要确认"));
    group->addRow(QStringLiteral("机构类型"), DBComboBoxCkType);
    group->addRow(QStringLiteral("默认客户"), DBEditItemBh);
    group->addRow(QString(), DBCheckBoxClientageType);
    group->addRow(QString(), DBCheckBoxCheckReceive);
    EditLayout->addRow(GroupBoxCkType);
    // Hiding the group does not take its controls out of use: SelectedCkType and the save still
    // read them.
    GroupBoxCkType->hide();
    // Connected after the combo is filled, so adding the entries does not run typeChanged. From
    // here on it also runs when code changes the index, not just when the user does.
    connect(DBComboBoxCkType, &QComboBox::currentIndexChanged, this, [this] { typeChanged(); });
}

void TItemTypeCk::FormCreate(QObject *Sender)
{
    TItemType::FormCreate(Sender);
    // The trees' set-up names the list page after the window, which shows
    // no key: the clerk had none back to the list from the edit page
    // (Ctrl+Tab goes to the next window of the main window). The page keeps
    // its own caption, key and all.
    PageControl1->setTabText(0, QStringLiteral("仓库/分公司/门店列表(&L)"));
    QStringList texts = GetLangText(QStringLiteral("QmBillData_PriceTypeXS")).split(u';');
    const QStringList keys = QString::fromLatin1(kPriceKeys).split(u';');
    // Captions and keys must have equal length, because a combo position is turned into a key by
    // its index. Too few captions are padded with empty ones and surplus ones are cut: 9 captions
    // get 2 empty ones to match the 11 keys, and the last is then overwritten.
    while (texts.size() < keys.size())
        texts << QString();
    texts = texts.mid(0, keys.size());
    texts.last() = LangStr(QStringLiteral("指定价格"), QStringLiteral("Specified price"));
    DBComboBoxDefaPrice->clear();
    DBComboBoxDefaPrice->addItems(texts);
    DBComboBoxDefaPrice->KeyItems = keys;
    DBComboBoxDefaPrice->setCurrentIndex(0);
}

int TItemTypeCk::SelectedCkType() const
{
    return DBComboBoxCkType->Value().toInt();
}

// Types 0 and 1 may choose whether costs are kept separately; for the others the box is ticked and
// locked. Going back from 11 to 0 unlocks the box but leaves it ticked.
void TItemTypeCk::typeChanged()
{
    const bool own = SelectedCkType() <= 1;
    DBCheckBoxCkCostType->setEnabled(own);
    if (!own)
        DBCheckBoxCkCostType->setChecked(true);
}

void TItemTypeCk::checkOwnLevel() const
{
    const QString bound = Session().App.RgCkbh1;
    const QString key = NodeKey();
    // A key that the user's own warehouse key begins with is that warehouse or one above it. Bound
    // to 01-02, the user is refused 01- and 01-02 but not 01-03. A user with no bound warehouse,
    // or a node without a key, is let through.
    if (!bound.isEmpty() && !key.isEmpty() && bound.startsWith(key, Qt::CaseInsensitive))
        throw ui::Exception(QString::fromUtf8(kOwnLevelText));
}

bool TItemTypeCk::PageControl1Changing(QObject *Sender)
{
    if (!TItemType::PageControl1Changing(Sender))
        return false;
    // The current page is still the one being left, so the check runs only on the way from the
    // list to the edit page, and going back is not held up.
    if (PageControl1->currentWidget() == TabSheet1) {
        try {
            // This method answers by its return value, so the exception is turned into a message
            // and a refusal. The add and delete buttons let it pass on to their caller instead.
            checkOwnLevel();
        } catch (const ui::Exception &e) {
            MsgBox(QLatin1Char('@') + e.message(), ui::MB_ICONERROR);
            return false;
        }
    }
    return true;
}

void TItemTypeCk::PageControl1Change(QObject *Sender)
{
    TItemType::PageControl1Change(Sender);
    if (PageControl1->currentWidget() != TabSheet2 || !QmTree->currentItem())
        return;
    auto field = [this](const char *name) { return SQLType->FindField(QLatin1String(name)); };
    auto flag = [this](const char *name) { return fields::flag(SQLType, name); };
    // A stored node is read from the current row of SQLType. A node not yet saved has no row of
    // its own, so the other branch resets the controls, which would otherwise still show the node
    // edited before.
    if (NodeIsStored()) {
        DBCheckBoxDefaID->setChecked(flag("DefaID"));
        DBCheckBoxDefaPosID->setChecked(flag("DefaPosID"));
        DBEditItemBh->setText(TypeValue(QStringLiteral("ItemBh")));
        DBEditBillNoType->setText(TypeValue(QStringLiteral("BillNoType")));
        const db::Field *price = field("DefaPrice");
        selectKey(DBComboBoxDefaPrice, !price || price->isNull() ? QStringLiteral("0") : price->asString());
        DBEditDefaZk->setText(TypeValue(QStringLiteral("DefaZk")));
        const db::Field *type = field("CkType");
        // The number is turned back into text because KeyItems holds the keys as strings; null or
        // a missing column counts as type 0.
        selectKey(DBComboBoxCkType, !type || type->isNull() ? QStringLiteral("0") : QString::number(type->asInteger()));
        const db::Field *computer = field("ClientageType");
        DBCheckBoxClientageType->setChecked(computer && computer->asInteger() == 1);
        DBCheckBoxCheckReceive->setChecked(flag("CheckReceive"));
        DBCheckBoxIsPriAccount->setChecked(flag("IsPriAccount"));
        DBCheckBoxCkCostType->setChecked(flag("CkCostType"));
        DBEditProfitRate->setText(TypeValue(QStringLiteral("ProfitRate")));
        // Once IsSend is set, the type, both key parts and the bill number mark can no longer be
        // edited. The same controls serve every node, so the branch for a new node has to enable
        // them again.
        const bool sent = flag("IsSend");
        for (QWidget *w : std::initializer_list<QWidget *>{DBComboBoxCkType, DBEditKey1, DBEditKey2, DBEditBillNoType})
            w->setEnabled(!sent);
    } else {
        DBEditItemBh->clear();
        DBEditBillNoType->clear();
        selectKey(DBComboBoxCkType, QStringLiteral("0"));
        selectKey(DBComboBoxDefaPrice, QStringLiteral("0"));
        DBEditDefaZk->clear();
        DBEditProfitRate->clear();
        for (QCheckBox *c : {DBCheckBoxDefaID, DBCheckBoxDefaPosID, DBCheckBoxClientageType, DBCheckBoxCheckReceive,
                             DBCheckBoxIsPriAccount, DBCheckBoxCkCostType})
            c->setChecked(false);
        for (QWidget *w : std::initializer_list<QWidget *>{DBComboBoxCkType, DBEditKey1, DBEditKey2, DBEditBillNoType})
            w->setEnabled(true);
        DBEditKey1->setEnabled(true);
    }
    // Needed although the combo's signal is connected: the signal stays silent when the index does
    // not change, and the cost box was set after the type was selected.
    typeChanged();
}

void TItemTypeCk::QmBtn1Click(QObject *Sender)
{
    if (QmTree->currentItem() && NodeIsStored()) {
        // The type is read from the data set's current row, which therefore has to be moved to the
        // selected node first. Type 1 takes no child; an unsaved node skips the test.
        QmTree->Qmdbgotokey(QmTree->currentItem());
        if (const db::Field *type = SQLType->FindField(QStringLiteral("CkType")); type && type->asInteger() == 1) {
            MsgBox(QStringLiteral("ItemtypeCk1"), ui::MB_ICONERROR);
            return;
        }
    }
    TItemType::QmBtn1Click(Sender);
}

void TItemTypeCk::QmBtn3Click(QObject *Sender)
{
    // The check throws, so it has to come before the base class adds anything.
    checkOwnLevel();
    TItemType::QmBtn3Click(Sender);
}

void TItemTypeCk::QmBtnDeleteClick(QObject *Sender)
{
    checkOwnLevel();
    TItemType::QmBtnDeleteClick(Sender);
}

void TItemTypeCk::QmBtn2Click(QObject *Sender)
{
    // Steps 1 to 5 tidy and check the input before the base class saves in step 6; steps 7 and 8
    // rely on that save. The type is read once, so all steps judge the same value.
    const int type = SelectedCkType();
    // 1
    DBEditItemBh->setText(trimBlanks(DBEditItemBh->text()));
    // 2 Four levels or more hold only head-office warehouses.
    if (DBEditKey1->text().count(u'-') > 1 && type > 0)
        RaiseMsg(QStringLiteral("ItemTypeCk3"));
    // 3
    if (DBEditKey2->isVisibleTo(this)) {
        db::LocateOptions nocase;
        nocase.caseInsensitive = true;
        // DBEditKey1 holds the parent's key without its closing dash, so 01 is looked up as 01-.
        // No match gives null, and the parent rules are then skipped.
        const db::Variant parentType =
            SQLType->Lookup(QStringLiteral("Key_"), db::Variant(DBEditKey1->text() + u'-'), QStringLiteral("CkType"));
        if (!parentType.isNull()) {
            const int p = int(parentType.toInt());
            // A parent of type 20 takes only 21 and 22, and one of type 30 only 31 and 32. The
            // types in the last test take no children at all.
            if (p == 20 && type != 21 && type != 22)
                RaiseMsg(QStringLiteral("ItemTypeCk4"));
            if (p == 30 && type != 31 && type != 32)
                RaiseMsg(QStringLiteral("ItemTypeCk5"));
            if (p == 1 || p == 3 || p == 21 || p == 22 || p == 31 || p == 32)
                RaiseMsg(QStringLiteral("ItemTypeCk6"));
        }
    }
    // 4
    const QString customer = DBEditItemBh->text();
    const QString key = EditedKey();
    if (!customer.isEmpty() && customer.compare(key, Qt::CaseInsensitive) == 0)
        RaiseMsg(QStringLiteral("ItemTypeCk8"));
    if (customer.contains(u'-'))
        RaiseMsg(QStringLiteral("ItemTypeCk7"));
    // 5
    DBEditBillNoType->setText(withoutBlanks(DBEditBillNoType->text()));
    // Blanks are removed first, so a mark made only of blanks counts as empty. Type 0 may go
    // without a mark.
    if (DBEditBillNoType->text().isEmpty() && type > 0)
        RaiseMsg(QStringLiteral("ItemTypeCk11"));
    if (type != 0 && DBEditBillNoType->text().size() > 4)
        RaiseMsg(QStringLiteral("ItemTypeCk9"));
    // 6
    TItemType::QmBtn2Click(Sender);
    // 7 The store's own customer record follows the restrictions of whoever saves it.
    if (type > 0) {
        const TQmAppSettings &app = Session().App;
        // The customer record is found by the node's own key. Where a restriction lists several
        // values separated by semicolons, the first is used: A;B gives A. The warehouse is always
        // overwritten, while category and area are filled only where they hold an empty string; a
        // NULL does not match and stays.
        if (!app.RgCkbh1.isEmpty())
            ExecSQL(QStringLiteral("UPDATE Khdan SET Ckbh=:P1 Where ItemBh=:P2"),
                    {db::Variant(app.RgCkbh1.section(u';', 0, 0)), db::Variant(key)});
        if (!app.RgLbType_Kh.isEmpty())
            ExecSQL(QStringLiteral("UPDATE Khdan SET LbType_Kh=:P1 Where ItemBh=:P2 and LbType_Kh=''"),
                    {db::Variant(app.RgLbType_Kh.section(u';', 0, 0)), db::Variant(key)});
        if (!app.RgAreaType_Kh.isEmpty())
            ExecSQL(QStringLiteral("UPDATE Khdan SET AreaTypeKey=:P1 Where ItemBh=:P2 and AreaTypeKey=''"),
                    {db::Variant(app.RgAreaType_Kh.section(u';', 0, 0)), db::Variant(key)});
    }
    // 8 The default warehouse is the application's setting: the windows
    // opened from here on read it from a new snapshot.
    QString ckbh = Session().App.RgCkbh1;
    if (ckbh.isEmpty()) {
        // Sorting DefaID downwards puts a warehouse marked as default first, yet still yields some
        // type 0 row when none is marked. With no such row the present default is kept.
        const db::Variant head =
            GetSQLValue(QStringLiteral("SELECT TOP 1 Key_ FROM CkType Where CkType=0 Order By DefaID Desc"));
        ckbh = head.isNull() ? Session().App.QmDeCkbh : head.toString();
    }
    SetDefaultWarehouse(ckbh);
}

// Writes back the same columns that PageControl1Change loads. A column added to one must be added
// to the other, or a save could store what the control still held from another node.
void TItemTypeCk::QmTreeQmonDoedit(db::DataSet &ds)
{
    TItemType::QmTreeQmonDoedit(ds);
    auto put = [&ds](const char *name, const db::Variant &value) {
        db::Field *f = ds.FindField(QLatin1String(name));
        // Equal values are not assigned, so an untouched column is not changed by the save; a
        // column the data set lacks is skipped.
        if (f && !(f->value() == value))
            f->setValue(value);
    };
    auto bit = [](const QCheckBox *c) { return db::Variant(c->isChecked() ? 1 : 0); };
    put("DefaID", bit(DBCheckBoxDefaID));
    put("DefaPosID", bit(DBCheckBoxDefaPosID));
    put("ItemBh", db::Variant(DBEditItemBh->text()));
    put("ClientageType", bit(DBCheckBoxClientageType));
    put("CheckReceive", db::Variant(DBCheckBoxCheckReceive->isChecked()));
    put("IsPriAccount", db::Variant(DBCheckBoxIsPriAccount->isChecked()));
    put("CkCostType", db::Variant(DBCheckBoxCkCostType->isChecked()));
    bool ok = false;
    const double rate = DBEditProfitRate->text().toDouble(&ok);
    // Empty or unreadable text is stored as 0, and the control is set to show the same.
    if (!ok)
        DBEditProfitRate->setText(QStringLiteral("0"));
    put("ProfitRate", db::Variant(ok ? rate : 0.0));
    put("DefaPrice", db::Variant(DBComboBoxDefaPrice->Value()));
    const double discount = DBEditDefaZk->text().trimmed().isEmpty() ? 0.0 : DBEditDefaZk->text().toDouble();
    put("DefaZk", db::Variant(discount));
    put("CkType", db::Variant(SelectedCkType()));
    put("BillNoType", db::Variant(DBEditBillNoType->text()));
}
