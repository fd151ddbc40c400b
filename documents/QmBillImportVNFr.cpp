/*
 * Turns a file into bills of the open bill window, in one of two ways. For receipts,
 * QmBtnIMPPayClick makes one bill per file row and saves each at once. For other bills the user
 * picks a column to split by, and QmBtnImportClick makes one bill for each distinct value, takes
 * the header from the group's first row and passes the group's rows to QmBillImportADO; these
 * bills stay unsaved until the save button. Both ways open the file with openFile, find the
 * partner through partnerColumn and partnerOf, fill the header with copyHeaderFields, and note
 * unknown values in MemoLog.
 */
#include "documents/QmBillImportVNFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmJet.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsText.h"
#include "core/QmServerClock.h"
#include "core/SharedLists.h"
#include "documents/QmBillDataFx.h"
#include "platform/db/FieldHandle.h"
#include "platform/io/IniFile.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

namespace {

// The header columns an import fills in whichever bill it imports into.
struct ImportHeader
{
    fields::Text BillNo{"BillNo"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text ItemBh{"ItemBh"};
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Text BillHPType{"BillHPType"};
    fields::Text AccName{"AccName"};

    // A bill's header may lack some of these columns, so a handle can be left unbound; the receipt
    // import tests Ckbh for that before it sets it.
    explicit ImportHeader(const db::DataSet &ds) { fields::bindAll(ds, std::tie(BillNo, Ckbh, ItemBh, IdenGuid, BillHPType, AccName)); }
};

const char *const kSection = "Form.QmBillImportVN";

// Tolerates outer blanks and case, so a heading " useno " matches the field UseNo.
bool sameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The header's value of a text cell as a lookup finds it in a shared list.
bool lookUp(TDataSetQm *rows, const char *textField, const QString &value, const char *keyField, QString *key, QString *text)
{
    // Returns the first row whose text matches, with the list's spelling in text rather than the
    // file's. Without a match, key and text are untouched. The scan moves the cursor of a list
    // that others share.
    if (!rows || !rows->Active())
        return false;
    for (rows->First(); !rows->Eof(); rows->Next())
        if (sameName(rows->GetFieldValue(QLatin1String(textField)).toString(), value)) {
            *key = rows->GetFieldValue(QLatin1String(keyField)).toString();
            *text = rows->GetFieldValue(QLatin1String(textField)).toString();
            return true;
        }
    return false;
}

}  // namespace

TQmBillImportVN::TQmBillImportVN(QWidget *owner) : TQmBillImportDialog(owner)
{
    setObjectName(QStringLiteral("QmBillImportVN"));
    setWindowTitle(QStringLiteral("Velan数据导入"));
    resize(820, 560);
}

void TQmBillImportVN::SetupUi()
{
    TQmBillImportDialog::SetupUi();
    auto *panel = ui::CreateNamed<QWidget>(this, "QmPanel2");
    panel->setGeometry(8, 8, 804, 500);
    auto *column = new QVBoxLayout(panel);
    auto *top = new QGridLayout;
    column->addLayout(top);
    top->addWidget(new QLabel(QStringLiteral("单据日期"), panel), 0, 0);
    DBDateTimeEditNDate = ui::CreateNamed<TDBDateTimeEditQm>(panel, "DBDateTimeEditNDate");
    top->addWidget(DBDateTimeEditNDate, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("默认仓库"), panel), 0, 2);
    DBEditCkmc = ui::CreateNamed<TDBEditQm>(panel, "DBEditCkmc");
    // Read-only because the click handler has to set SCkbh together with the text, and the import
    // takes the warehouse from that key.
    DBEditCkmc->setReadOnly(true);
    DBEditCkmc->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditCkmcButtonClick(s); });
    top->addWidget(DBEditCkmc, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("选择导入的文件"), panel), 0, 4);
    DBEditFileName = ui::CreateNamed<TDBEditQm>(panel, "DBEditFileName");
    DBEditFileName->setReadOnly(true);
    DBEditFileName->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditFileNameButtonClick(s); });
    top->addWidget(DBEditFileName, 0, 5);
    top->addWidget(new QLabel(QStringLiteral("分单导入"), panel), 0, 6);
    DBComboBoxGroup = ui::CreateNamed<TDBComboBoxQm>(panel, "DBComboBoxGroup");
    top->addWidget(DBComboBoxGroup, 0, 7);
    // The list and log go below the top row, so panel needs its column layout by now; without one
    // AddBillList would not lay them out.
    AddBillList(panel);
    auto *bar = ui::CreateNamed<QWidget>(this, "QmPanel1");
    bar->setGeometry(8, 512, 804, 40);
    auto *row = new QHBoxLayout(bar);
    DBCheckBoxUseNo = ui::CreateNamed<QCheckBox>(bar, "DBCheckBoxUseNo", QStringLiteral("自定单号相同不再导入"));
    row->addWidget(DBCheckBoxUseNo);
    row->addStretch(1);
    const std::pair<TQmBtn **, std::pair<const char *, const char *>> buttons[] = {
        {&QmBtnIMPPay, {"QmBtnIMPPay", "&I收款导入"}},
        {&QmBtnImport, {"QmBtnImport", "&I开始导入"}},
        {&QmBtn1, {"QmBtn1", "&S保存"}},
        {&QmBtn2, {"QmBtn2", "&C取消"}},
    };
    // Each entry holds the address of a member pointer, so the loop stores the new button in the
    // member itself. The click handlers below need all four filled.
    for (const auto &[member, names] : buttons) {
        *member = ui::CreateNamed<TQmBtn>(bar, names.first, QString::fromUtf8(names.second));
        row->addWidget(*member);
    }
    QmBtnIMPPay->OnClick = [this](QObject *s) { QmBtnIMPPayClick(s); };
    QmBtnImport->OnClick = [this](QObject *s) { QmBtnImportClick(s); };
    QmBtn1->OnClick = [this](QObject *s) { QmBtn1Click(s); };
    QmBtn2->OnClick = [this](QObject *) { SetModalResult(ui::mrCancel); };
    // The bar's own buttons save and close; the inherited pair would take
    // their keys (Alt+C) away from them.
    for (QPushButton *inherited : {QmBtnOk, QmBtnCancel})
        if (inherited)
            inherited->hide();
}

void TQmBillImportVN::FormCreate(QObject *Sender)
{
    TQmBillImportDialog::FormCreate(Sender);
    // This is the date copyHeaderFields gives to a bill whose file has no NDate value; it comes
    // from the server's time, not the workstation's.
    DBDateTimeEditNDate->setText(
        ServerTime(Session()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    DBEditFileName->setFocus();
    // Takes up the state that done stored at the last close; without local settings the box starts
    // cleared.
    DBCheckBoxUseNo->setChecked(LocalIni && sameName(LocalIni->readString(QLatin1String(kSection), QStringLiteral("DBCheckBoxUseNo.Checked"),
                                                                         QStringLiteral("False")),
                                                     QStringLiteral("True")));
}

void TQmBillImportVN::FormShow(QObject *Sender)
{
    // The base has to run first, since it sets SQLMaster, whose alias decides which button stays.
    TQmBillImportDialog::FormShow(Sender);
    if (!BillForm)
        return;
    // The receipt bill imports receipts; every other bill splits the file.
    const bool receipts = sameName(SQLMaster->QmAlias(), QStringLiteral("XSSK"));
    TQmBtn *&unused = receipts ? QmBtnImport : QmBtnIMPPay;
    delete unused;
    unused = nullptr;
}

void TQmBillImportVN::DBEditCkmcButtonClick(QObject *)
{
    const bool restricted = AppRunning() && (Session().App.SysAccountType == 5 || Session().App.RgCkType != 0);
    const QString alias = restricted ? QStringLiteral("cktype5") : QStringLiteral("CKTYPE");
    if (!PopSelectItemTypeExecute(DBEditCkmc, alias, SCkbh))
        return;
    SCkbh = PopSelectItemTypeGetKey(alias);
    TDataSetQm *tree = TSharedLists().Warehouses();
    // The text shown here is also written to the bill's Ckmc. If the warehouse list is not there,
    // the key takes its place.
    DBEditCkmc->setText(tree ? tree->Lookup(QStringLiteral("Key_"), db::Variant(SCkbh), QStringLiteral("Text")).toString() : SCkbh);
}

void TQmBillImportVN::DBEditFileNameButtonClick(QObject *)
{
    ChooseFile(QString());
}

QString TQmBillImportVN::captionOf(const db::Field &f) const
{
    // A label equal to the field name means no caption was set, so the title in the bill's list is
    // used. Only the part after the last bar counts: a title "Customer|Name" gives "Name".
    if (f.displayLabel() != f.fieldName() || !BillForm)
        return f.displayLabel();
    // The dictionary's caption as the bill's list shows it.
    const int c = BillForm->DBGridQm2->columnOfField(f.fieldName());
    return c >= 0 ? BillForm->DBGridQm2->column(c).title.section(u'|', -1) : f.displayLabel();
}

QString TQmBillImportVN::columnOf(const TQmFileDataSet &file, const QStringList &fields) const
{
    // The outer loop runs over the fields, so a column for the first field wins even when a column
    // for the second stands further left in the file. The result is the file's own heading, ready
    // for FieldByName and for a query.
    for (const QString &name : fields) {
        const db::Field *f = SQLMaster->FindField(name);
        if (!f)
            continue;
        for (int i = 0; i < file.FieldCount(); ++i) {
            const QString column = file.fieldAt(i).fieldName();
            if (sameName(column, f->fieldName()) || sameName(column, captionOf(*f)))
                return column;
        }
    }
    return {};
}

void TQmBillImportVN::ChooseFile(const QString &fileName)
{
    if (!BillForm)
        return;
    TQmFileConnection connection;
    TQmFileDataSet file;
    // 1.
    const QString chosen = BillForm->QmBillImportInit(connection, file, fileName, true);
    if (chosen.isEmpty())
        return;
    // 2.
    DBComboBoxGroup->clear();
    // KeyItems runs parallel to the items: the list shows captions, while the import needs the
    // file's column name for its query.
    DBComboBoxGroup->KeyItems.clear();
    DBEditFileName->setText(chosen.trimmed());
    file.OpenSource();
    // 3.
    bool customer = false;
    for (int i = 0; i < file.FieldCount(); ++i) {
        const QString column = file.fieldAt(i).fieldName();
        for (const char *name : {"ItemBh", "Itemmc", "UseNo"}) {
            const db::Field *f = SQLMaster->FindField(QLatin1String(name));
            if (!f || !(sameName(column, f->fieldName()) || sameName(column, captionOf(*f))))
                continue;
            DBComboBoxGroup->addItem(captionOf(*f));
            DBComboBoxGroup->KeyItems << column;
            // The customer may be given by code or by name; an own bill number alone does not
            // identify one.
            customer = customer || qstrcmp(name, "UseNo") != 0;
            break;
        }
    }
    // 4.
    if (!customer)
        if (const db::Field *f = SQLMaster->FindField(QStringLiteral("ItemBh")))
            RaiseMsgFmt(QStringLiteral("@导入的文件中没有%s"), {captionOf(*f)});
    // 5.
    if (DBComboBoxGroup->count() > 0)
        DBComboBoxGroup->setCurrentIndex(0);
}

// Reads the file's current row, which in the split import is the first of its group after a fresh
// OpenSource. Fields whose column is absent or whose cell is null are left alone, except NDate,
// which gets the dialog's date. Names looked up in a shared list are written together with their
// key; an unknown one is logged and neither field is set.
void TQmBillImportVN::copyHeaderFields(TQmFileDataSet &file, const QStringList &excluded)
{
    for (int i = 0; i < SQLMaster->FieldCount(); ++i) {
        db::Field &f = SQLMaster->fieldAt(i);
        if (excluded.contains(f.fieldName(), Qt::CaseInsensitive))
            continue;
        QString column;
        for (int c = 0; c < file.FieldCount() && column.isEmpty(); ++c)
            if (sameName(file.fieldAt(c).fieldName(), f.fieldName()) || sameName(file.fieldAt(c).fieldName(), captionOf(f)))
                column = file.fieldAt(c).fieldName();
        const db::Variant value = column.isEmpty() ? db::Variant() : file.FieldByName(column).value();
        auto logUnknown = [&] {
            MemoLog->appendPlainText(QStringLiteral("%1不存在:%2, 忽略...").arg(captionOf(f), value.toString()));
        };
        auto setPair = [this](const char *keyField, const QString &key, const char *textField, const QString &text) {
            if (db::Field *k = SQLMaster->FindField(QLatin1String(keyField)))
                k->setValue(key);
            if (db::Field *t = SQLMaster->FindField(QLatin1String(textField)))
                t->setValue(text);
        };
        QString key, text;
        if (!value.isNull() && (sameName(f.fieldName(), QStringLiteral("Ckmc")) || sameName(f.fieldName(), QStringLiteral("CkmcTo")))) {
            const bool to = sameName(f.fieldName(), QStringLiteral("CkmcTo"));
            if (lookUp(TSharedLists().Warehouses(), "Text", value.toString(), "Key_", &key, &text))
                setPair(to ? "Ckbhto" : "Ckbh", key, to ? "CkmcTo" : "Ckmc", text);
            else
                logUnknown();
        } else if (!value.isNull() && sameName(f.fieldName(), QStringLiteral("Ywmc"))) {
            if (lookUp(TSharedLists().Staff(), "Rymc", value.toString(), "Rybh", &key, &text))
                setPair("Ywbh", key, "Ywmc", text);
            else
                logUnknown();
        } else if (!value.isNull() && sameName(f.fieldName(), QStringLiteral("ZDRMC"))) {
            if (lookUp(TSharedLists().Users(), "UserName", value.toString(), "UserID", &key, &text))
                setPair("zdrbh", key, "ZDRMC", text);
            else
                logUnknown();
        } else if (!value.isNull()) {
            if (!f.readOnly())
                f.setValue(value);
        } else if (sameName(f.fieldName(), QStringLiteral("NDate"))) {
            f.setText(DBDateTimeEditNDate->text());
        }
    }
}

void TQmBillImportVN::QmBtnImportClick(QObject *)
{
    if (!BillForm || !SQLMaster)
        return;
    // 1.
    const QString group = DBComboBoxGroup->Value();
    if (group.isEmpty())
        RaiseMsg(QStringLiteral("@请先选择分单导入的字段!"));
    // 2.
    TQmFileConnection connection;
    TQmFileDataSet file;
    TQmFileDataSet groups;
    openFile(connection, file);
    groups.Connection = &connection;
    // Kept because file.CommandText is replaced for each group below; each condition has to be
    // added to the plain query, not to the previous group's.
    const QString query = file.CommandText;
    // Runs on every exit from here, exceptions included. SQLDetail would otherwise go on showing
    // only the last bill's lines, and the window's totals would cover that bill alone.
    const auto cleanUp = qScopeGuard([&] {
        // 8.
        SQLDetail->setFiltered(false);
        SQLDetail->setFilter(QString());
        EndImportSums();
        connection.Close();
    });
    // 3.
    if (SQLMaster->FindField(QStringLiteral("Ckbh")) && SCkbh.isEmpty()
        && columnOf(file, {QStringLiteral("Ckbh"), QStringLiteral("Ckmc")}).isEmpty()) {
        // A bill with a warehouse field needs one from the file or from the default; the check
        // comes before the loop, so no bill has been started when it fails.
        DBEditCkmc->setFocus();
        const db::Field *last = SQLMaster->FindField(QStringLiteral("Ckmc")) ? SQLMaster->FindField(QStringLiteral("Ckmc"))
                                                                              : SQLMaster->FindField(QStringLiteral("Ckbh"));
        RaiseMsgFmt(QStringLiteral("@导入的文件中没有%s，请选定默认仓库！"), {captionOf(*last)});
    }
    // 4.
    bool byCode = true;
    const QString customerColumn = partnerColumn(file, byCode);
    const QString useNoColumn = SQLMaster->FindField(QStringLiteral("UseNo")) ? columnOf(file, {QStringLiteral("UseNo")}) : QString();
    // 5.
    for (TDataSetQm *ds : {TSharedLists().ColorGroups(), TSharedLists().SizeGroups()})
        if (ds) {
            ds->Close();
            ds->Open();
        }
    // 6.
    groups.CommandText = QString(query).replace(u'*', group) + QStringLiteral("\r\nGroup By ") + group;
    // The query now reads the split column alone and groups by it, giving one row per distinct
    // value: "SELECT * FROM T" split by UseNo becomes "SELECT UseNo FROM T" followed by "Group By
    // UseNo".
    groups.OpenSource();
    // The column's type decides how the value goes into the condition: text A1 as UseNo='A1', a
    // number 12 as UseNo=12 without quotes.
    const bool textGroup = groups.FieldByName(group).dataType() == db::FieldType::String
                           || groups.FieldByName(group).dataType() == db::FieldType::WideString;
    // 7.
    for (groups.First(); !groups.Eof(); groups.Next()) {
        // a.
        const QString value = groups.FieldByName(group).asString();
        // b.
        if (ownNumberTaken(useNoColumn, group, value))
            continue;
        // c.
        file.CommandText = query + QStringLiteral(" WHERE ") + group + u'=' + (textGroup ? SQLQuote(value) : value);
        // The same dataset is opened again with this group's rows only; its first row supplies the
        // header and all its rows the lines.
        file.OpenSource();
        // d.
        QString partner;
        // The customer is settled before a number is taken and a record appended, so a skipped
        // group leaves no empty bill and uses up no number. partnerOf has already logged the
        // reason.
        if (!customerColumn.isEmpty()) {
            partner = partnerOf(file.FieldByName(customerColumn).asString().trimmed(), byCode);
            if (partner.isEmpty())
                continue;
        }
        // e.
        if (SQLMaster->State() != db::DataSetState::Browse)
            SQLMaster->Post();
        const QString number = TakeBillNo(SCkbh);
        SQLMaster->Append();
        const ImportHeader header(*SQLMaster);
        header.BillNo.set(number);
        // The default warehouse goes in first; a known warehouse named in the file overrides it in
        // copyHeaderFields.
        if (!SCkbh.isEmpty()) {
            header.Ckbh.set(SCkbh);
            if (db::Field *f = SQLMaster->FindField(QStringLiteral("Ckmc")))
                f->setValue(DBEditCkmc->text());
        }
        if (!partner.isEmpty())
            header.ItemBh->setText(partner);
        // f.
        copyHeaderFields(file, {QStringLiteral("ItemBh"), QStringLiteral("BillNo"), QStringLiteral("zdrbh"), QStringLiteral("ISOK"),
                                QStringLiteral("IsAuditing"), QStringLiteral("AssessorBh"), QStringLiteral("AssessorBh2")});
        // ItemBh and BillNo were left out of the copy because they are set above, from the
        // database and the server's numbering. The header is posted before its lines are added.
        SQLMaster->Post();
        // g.
        SQLDetail->setFilter(QStringLiteral("BillGuid=") + SQLQuote(header.IdenGuid.value().toString()));
        // Narrowed to the new bill before the lines come in: the import looks for an existing line
        // of the article, and without the filter it could add to another bill's line.
        SQLDetail->setFiltered(true);
        // Given a dataset, the import opens no file and shows no error list, so the loop does not
        // stop at each bill.
        BillForm->QmBillImportADO(QString(), &file);
        SumImportedBill();
        if (SQLMaster->State() != db::DataSetState::Browse)
            SQLMaster->Post();
    }
}

void TQmBillImportVN::openFile(TQmFileConnection &connection, TQmFileDataSet &file)
{
    const QString name = DBEditFileName->text().trimmed();
    // The empty name is tested first, because QmBillImportInit would answer it with a file dialog.
    if (name.isEmpty() || BillForm->QmBillImportInit(connection, file, name, true).isEmpty()) {
        DBEditFileName->setFocus();
        RaiseMsg(QStringLiteral("@请先选择要导入的文件！"));
    }
    file.OpenSource();
}

// Looks for a column with the partner's code and, failing that, one with the name; byCode tells
// partnerOf which it is. A bill without ItemBh gives an empty result, and the callers then skip
// the partner altogether. With the field but no column, the import stops.
QString TQmBillImportVN::partnerColumn(const TQmFileDataSet &file, bool &byCode) const
{
    byCode = true;
    if (!SQLMaster->FindField(QStringLiteral("ItemBh")))
        return {};
    QString column = columnOf(file, {QStringLiteral("ItemBh")});
    if (column.isEmpty() && SQLMaster->FindField(QStringLiteral("Itemmc"))) {
        column = columnOf(file, {QStringLiteral("Itemmc")});
        byCode = false;
    }
    if (column.isEmpty()) {
        const db::Field *last = SQLMaster->FindField(QStringLiteral("Itemmc")) ? SQLMaster->FindField(QStringLiteral("Itemmc"))
                                                                                : SQLMaster->FindField(QStringLiteral("ItemBh"));
        RaiseMsgFmt(QStringLiteral("@导入的文件中没有%s"), {captionOf(*last)});
    }
    return column;
}

// Turns the cell into the partner's code as stored in the table behind the bill's picker, whether
// the cell holds code or name. An empty cell runs no query but is logged like an unknown one, and
// the empty result tells the caller to pass over the row or group.
QString TQmBillImportVN::partnerOf(const QString &cell, bool byCode)
{
    const QString partners = BillForm->QmSelectBoxMaster->SourceDb;
    QString partner;
    if (!cell.isEmpty())
        partner = GetSQLValue(byCode ? QStringLiteral("SELECT Itembh FROM ") + partners + QStringLiteral(" Where ItemBh=:P1")
                                     : QStringLiteral("SELECT ItemBh FROM ") + partners + QStringLiteral(" Where Itemmc=:P1"),
                              {cell}, QStringLiteral("ItemBh"))
                      .toString();
    if (partner.isEmpty())
        MemoLog->appendPlainText(QStringLiteral("%1不存在:%2,忽略...").arg(captionOf(*ImportHeader(*SQLMaster).ItemBh), cell));
    return partner;
}

bool TQmBillImportVN::ownNumberTaken(const QString &column, const QString &splitColumn, const QString &value) const
{
    // Applies only when the box is ticked and the split column is the UseNo column itself; split
    // by customer, the value would be a customer and not a bill number. A non-null IdenCol means a
    // stored bill already has the number.
    return DBCheckBoxUseNo->isChecked() && !column.isEmpty() && sameName(splitColumn, column)
           && !GetSQLValue(QStringLiteral("SELECT IdenCol FROM ") + SQLMaster->QmAlias() + QStringLiteral(" WHERE UseNo=:P1"), {value},
                           QStringLiteral("IdenCol"))
                   .isNull();
}

// One receipt per file row, each saved before the next: the customer's open
// receivables are loaded by the receipt's own automatic load and paid from
// the row's amount, what is left of it stays as an advance.
void TQmBillImportVN::QmBtnIMPPayClick(QObject *)
{
    if (!BillForm || !SQLMaster)
        return;
    // 1.
    TQmFileConnection connection;
    TQmFileDataSet file;
    // All required columns are checked before the loop, so a missing one stops the import before
    // the first receipt is saved.
    openFile(connection, file);
    // 2.
    bool byCode = true;
    const QString customerColumn = partnerColumn(file, byCode);
    QString categoryColumn;
    bool categoryByText = false;
    // Required only with this option on. A column found by BillHPType holds keys; a fallback
    // column is searched by text first, which categoryByText records.
    if (Session().OptionBool(QStringLiteral("BillXSPayHPType")) && SQLMaster->FindField(QStringLiteral("BillHPType"))) {
        categoryColumn = columnOf(file, {QStringLiteral("BillHPType")});
        if (categoryColumn.isEmpty() && SQLMaster->FindField(QStringLiteral("BillHPTypeText"))) {
            categoryColumn = columnOf(file, {QStringLiteral("BillHPTypeText")});
            for (const QString &name : {QStringLiteral("货品类别"), QStringLiteral("貨品類別")})
                if (categoryColumn.isEmpty() && file.FindField(name))
                    categoryColumn = name;
            categoryByText = true;
        }
        if (categoryColumn.isEmpty())
            RaiseMsgFmt(QStringLiteral("@导入的文件中没有%s"), {QStringLiteral("货品类别")});
    }
    QString accountColumn;
    if (SQLMaster->FindField(QStringLiteral("AccName"))) {
        accountColumn = columnOf(file, {QStringLiteral("AccName")});
        if (accountColumn.isEmpty() && file.FindField(QStringLiteral("结算帐户")))
            accountColumn = QStringLiteral("结算帐户");
        if (accountColumn.isEmpty())
            RaiseMsgFmt(QStringLiteral("@导入的文件中没有%s"), {QStringLiteral("收款帐户")});
    }
    if (!file.FindField(QStringLiteral("收款金额")))
        RaiseMsgFmt(QStringLiteral("@导入的文件没有%s，！"), {QStringLiteral("收款金额")});
    const QString useNoColumn = SQLMaster->FindField(QStringLiteral("UseNo")) ? columnOf(file, {QStringLiteral("UseNo")}) : QString();
    // 3.
    TDataSetQm categories(nullptr, QStringLiteral("SQLHPType"));
    if (!categoryColumn.isEmpty())
        OpenSQL(QStringLiteral("SELECT * FROM HPType"), &categories);
    struct
    {
        fields::Text Key_{"Key_"};
        fields::Text Text{"Text"};
    } category;
    fields::bindAll(categories, std::tie(category.Key_, category.Text));
    // On for this import only; the guard turns both off again, also when a receipt throws.
    SQLMaster->QmAutoRefreshRecord = true;
    SQLMaster->QmAutoRefreshChild = true;
    const auto cleanUp = qScopeGuard([this, &connection] {
        // 5.
        SQLMaster->QmAutoRefreshRecord = false;
        SQLMaster->QmAutoRefreshChild = false;
        SQLDetail->setFiltered(false);
        SQLDetail->setFilter(QString());
        connection.Close();
    });
    TQmBtn *autoLoad = BillForm->findChild<TQmBtn *>(QStringLiteral("QmBtnAutoLoad"));
    auto number = [this](const char *name) { return SQLMaster->GetFieldValue(QLatin1String(name)).toDouble(); };
    auto set = [this](const char *name, double v) {
        if (db::Field *f = SQLMaster->FindField(QLatin1String(name)))
            f->setValue(v);
    };
    // 4.
    for (file.First(); !file.Eof(); file.Next()) {
        // a.
        if (!useNoColumn.isEmpty() && ownNumberTaken(useNoColumn, DBComboBoxGroup->Value(), file.FieldByName(useNoColumn).asString()))
            continue;
        // b.
        QString partner;
        if (!customerColumn.isEmpty()) {
            partner = partnerOf(file.FieldByName(customerColumn).asString().trimmed(), byCode);
            if (partner.isEmpty())
                continue;
        }
        // c.
        QString categoryKey, categoryText;
        if (!categoryColumn.isEmpty()) {
            const QString cell = file.FieldByName(categoryColumn).asString().trimmed();
            bool found = false;
            // For a text column both passes run, Text first and then Key_, so a key typed there is
            // found too; a key column skips the Text pass.
            for (const char *by : {"Text", "Key_"}) {
                if (found || cell.isEmpty() || (qstrcmp(by, "Text") == 0 && !categoryByText))
                    continue;
                for (categories.First(); !categories.Eof() && !found; categories.Next())
                    if (sameName(categories.GetFieldValue(QLatin1String(by)).toString(), cell)) {
                        categoryKey = category.Key_.value().toString();
                        categoryText = category.Text.value().toString();
                        found = true;
                    }
            }
            if (!found) {
                MemoLog->appendPlainText(QStringLiteral("货品类别不存在:%1,忽略...").arg(cell));
                continue;
            }
        }
        // d.
        QString account;
        if (!accountColumn.isEmpty()) {
            const QString cell = file.FieldByName(accountColumn).asString().trimmed();
            QString key;
            if (cell.isEmpty() || !lookUp(TSharedLists().Accounts(), "ItemName", cell, "ItemName", &key, &account)) {
                MemoLog->appendPlainText(QStringLiteral("收款帐户不存在:%1,忽略...").arg(cell));
                continue;
            }
        }
        // e.
        try {
            if (SQLMaster->State() != db::DataSetState::Browse)
                SQLMaster->Post();
            SQLMaster->Append();
            const ImportHeader header(*SQLMaster);
            if (!SCkbh.isEmpty() && header.Ckbh) {
                header.Ckbh.set(SCkbh);
                if (db::Field *f = SQLMaster->FindField(QStringLiteral("Ckmc")))
                    f->setValue(DBEditCkmc->text());
            }
            if (!partner.isEmpty())
                header.ItemBh->setText(partner);
            if (!categoryColumn.isEmpty()) {
                header.BillHPType.set(categoryKey);
                if (db::Field *f = SQLMaster->FindField(QStringLiteral("BillHPTypeText")))
                    f->setValue(categoryText);
            }
            if (!account.isEmpty())
                header.AccName.set(account);
            // The filter is set before the automatic load, so the lines seen belong to this
            // receipt alone.
            SQLDetail->setFilter(QStringLiteral("BillGuid=") + SQLQuote(header.IdenGuid.value().toString()));
            SQLDetail->setFiltered(true);
            // The category was set above and the payment amounts are worked out below, so file
            // columns of those names are not copied.
            copyHeaderFields(file, {QStringLiteral("ItemBh"), QStringLiteral("BillNo"), QStringLiteral("zdrbh"), QStringLiteral("ISOK"),
                                    QStringLiteral("IsAuditing"), QStringLiteral("AssessorBh"), QStringLiteral("AssessorBh2"),
                                    QStringLiteral("BillHPType"), QStringLiteral("BillHPTypeText"), QStringLiteral("J_FkJePay"),
                                    QStringLiteral("J_FkAdvanceDec"), QStringLiteral("J_FkLosSum"), QStringLiteral("J_FkSubDec"),
                                    QStringLiteral("J_FkJEPaySUM2"), QStringLiteral("J_Advance")});
            // f.
            // A column of the file as the bank names it, not a column of ours.
            const double amount = file.FieldByName(QStringLiteral("收款金额")).asFloat();
            set("J_FkJePay", amount);
            set("J_FkAdvanceDec", number("J_Advance"));
            // Comes after the amount is in the header, since the load pays the receivables from
            // it.
            if (autoLoad)
                autoLoad->click();
            // The load may have ended the edit, and the amounts below need the header in edit.
            if (SQLMaster->State() == db::DataSetState::Browse)
                SQLMaster->Edit();
            // The advance used is capped at J_FkJESUM. With J_FkJESUM 300, an advance of 50, no
            // J_FkSubDec and 400 received, J_FkJePay is 300 - 50 = 250, and 400 - 250 = 150 goes
            // to J_FkAdvance. An advance of 500 is cut to 300, which leaves J_FkJePay 0 and puts
            // the whole 400 into J_FkAdvance.
            if (number("J_FkAdvanceDec") > number("J_FkJESUM"))
                set("J_FkAdvanceDec", number("J_FkJESUM"));
            set("J_FkJePay", RoundDec(number("J_FkJESUM") - number("J_FkAdvanceDec") - number("J_FkSubDec"), 2));
            set("J_FkAdvance", RoundDec(amount - number("J_FkJePay"), 2));
            BillForm->BillEventBillMasterSum(BillForm->BillEvent);
            BillForm->QmBillApplyUpdates(true, true);
        } catch (...) {
            // A receipt that fails to save is dropped; those saved before it stay.
            SQLMaster->CancelUpdatesEx(true);
            // Rethrown, so the rows after the failing one are not tried.
            throw;
        }
    }
}

void TQmBillImportVN::QmBtn1Click(QObject *)
{
    SaveImported();
}

void TQmBillImportVN::done(int r)
{
    // The box's state is stored on every way of closing, for the next FormCreate to read.
    if (LocalIni)
        LocalIni->writeBool(QLatin1String(kSection), QStringLiteral("DBCheckBoxUseNo.Checked"), DBCheckBoxUseNo->isChecked());
    TQmBillImportDialog::done(r);
}

void ShowBillImportVN(TQmBillData *Form)
{
    std::unique_ptr<TQmBillImportVN> dialog(CreateForm(new TQmBillImportVN(ApplicationMainForm())));
    // Has to be set before ShowModal, because FormShow takes the datasets from it.
    dialog->BillForm = Form;
    dialog->ShowModal();
}
