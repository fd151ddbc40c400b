/*
 * Sends text messages to the mobile numbers held in another window's dataset and edits the message
 * rules stored for that window. ShowSMSSend builds the dialog, Bind ties it to the data, and
 * ShowModal runs it. Two datasets are in play: DataSourceItem holds the records that supply
 * numbers and field values, while rules() returns the message rules, either the dialog's own
 * SQLEdit or a dataset passed in. The memo mirrors MsgText of the current rule in both directions,
 * and m_loading stops each direction from setting off the other. QmBtnSendClick serves the current
 * record, and QmBtnOkClick walks through the records in batches.
 */
#include "retail/QmSMSSendFr.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "core/QmSMSApi.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"
#include "retail/NumberRun.h"
#include "retail/RetailTables.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

namespace {

// The order matters: Bind gathers the numbers in this order, and the first of these fields that
// the dataset has becomes the default recipient of a new rule.
const char *const kMobileFields[] = {"SJ", "Tel", "Fax"};

// Cuts off the count shown earlier, so a label can be refreshed any number of times: "字数统计:12"
// gives "字数统计:". A caption without a colon gets one added.
QString captionUpToColon(const QLabel *label)
{
    const QString text = label->text();
    const qsizetype colon = text.indexOf(u':');
    return colon < 0 ? text + u':' : text.left(colon + 1);
}

} // namespace

TQmSMSSend::TQmSMSSend(QWidget *owner) : TQmDialogForm(owner)
{
    setObjectName(QStringLiteral("QmSMSSend"));
    setWindowTitle(QStringLiteral("消息任务"));
    resize(640, 460);
}

void TQmSMSSend::SetupUi()
{
    TQmDialogForm::SetupUi();
    SQLEdit = new TDataSetQm(this, QStringLiteral("SQLEdit"));
    SQLEdit->setQmAlias(QStringLiteral("QmSMSTmp"));
    // There is no WHERE here; Bind appends the one for the window's name before it opens the
    // query.
    SQLEdit->setCommandSQL(QStringLiteral(
        "SELECT FormName, MsgText, ActionType, ActionTask, ActionMobile, IdenGuid, IdenCol  FROM  QmSMSTmp "));
    DataSourceItem = new TDataSourceQm(this);
    DataSourceEdit = new TDataSourceQm(this);
    DataSourceEdit->setDataSet(SQLEdit);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 52);
    QmLabel2 = ui::CreateNamed<QLabel>(this, "QmLabel2", QStringLiteral("可选字段"));
    DBComboBoxField = ui::CreateNamed<QComboBox>(this, "DBComboBoxField");
    QmLabelLen = ui::CreateNamed<QLabel>(this, "QmLabelLen", QStringLiteral("字数统计:"));
    QmLabelRemain = ui::CreateNamed<QLabel>(this, "QmLabelRemain", QStringLiteral("剩余短信:"));
    QmLabelRemain->setCursor(Qt::PointingHandCursor);
    DBMemoMsg = ui::CreateNamed<QPlainTextEdit>(this, "DBMemoMsg");
    QmLabel3 = ui::CreateNamed<QLabel>(this, "QmLabel3", QStringLiteral("收信号码"));
    DBComboBoxMobile = ui::CreateNamed<QComboBox>(this, "DBComboBoxMobile");
    DBComboBoxMobile->setEditable(true);
    QmBtnSend = ui::CreateNamed<TQmBtn>(this, "QmBtnSend", QStringLiteral("&S发送短信"));
    QmBtnDel = ui::CreateNamed<TQmBtn>(this, "QmBtnDel", QStringLiteral("&D删除行"));
    DBGridQm1 = ui::CreateNamed<TDBGridQm>(this, "DBGridQm1");
    DBGridQm1->setDataSource(DataSourceEdit);
    grid->addWidget(QmLabel2, 0, 0);
    grid->addWidget(DBComboBoxField, 0, 1);
    grid->addWidget(QmLabelLen, 0, 2);
    grid->addWidget(QmLabelRemain, 0, 3);
    grid->addWidget(DBMemoMsg, 1, 0, 1, 4);
    grid->addWidget(QmLabel3, 2, 0);
    grid->addWidget(DBComboBoxMobile, 2, 1, 1, 2);
    grid->addWidget(QmBtnSend, 2, 3);
    grid->addWidget(DBGridQm1, 3, 0, 1, 4);
    grid->addWidget(QmBtnDel, 4, 0);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
    QmBtnOk->setText(QStringLiteral("&O批量发送短信"));

    QmBtnSend->OnClick = [this](QObject *s) { QmBtnSendClick(s); };
    QmBtnDel->OnClick = [this](QObject *s) { QmBtnDelClick(s); };
    RouteOkTo([this] { ShownIfRefused([this] { QmBtnOkClick(QmBtnOk); }); });
    // The activated signal comes only from a choice by the user, and also when the same entry is
    // picked again, so one field can be inserted twice in a row.
    connect(DBComboBoxField, qOverload<int>(&QComboBox::activated), this, [this](int) { DBComboBoxFieldChange(); });
    connect(DBMemoMsg, &QPlainTextEdit::textChanged, this, [this] { DBMemoMsgChange(); });
    // A QLabel has no click signal, so mouse releases on the two labels are caught in eventFilter.
    QmLabelRemain->installEventFilter(this);
    QmLabelLen->installEventFilter(this);
    DBGridQm1->OnQmSetColumnEvent = [this](QObject *s) { DBGridQm1QmSetColumnEvent(s); };
}

bool TQmSMSSend::eventFilter(QObject *watched, QEvent *event)
{
    // Either label and any mouse button will do. Returning true ends the handling of the release
    // here; other events go on to the base class.
    if ((watched == QmLabelRemain || watched == QmLabelLen) && event->type() == QEvent::MouseButtonRelease) {
        ShownIfRefused([this] { QmLabelRemainClick(); });
        return true;
    }
    return TQmDialogForm::eventFilter(watched, event);
}

void TQmSMSSend::FormCreate(QObject *Sender)
{
    TQmDialogForm::FormCreate(Sender);
    QmBtnSend->setFixedHeight(DBComboBoxMobile->sizeHint().height());
}

void TQmSMSSend::FormShow(QObject *Sender)
{
    TQmDialogForm::FormShow(Sender);
    try {
        RefreshRemain();
    } catch (const std::exception &) {
        // No gateway: the count stays unknown; sending says why.
        QmLabelRemain->setText(captionUpToColon(QmLabelRemain));
    }
}

// Rules typed here are kept with the window.
void TQmSMSSend::FormClose(QObject *Sender, TCloseAction &Action)
{
    TQmDialogForm::FormClose(Sender, Action);
    TDataSetQm *ds = rules();
    // The row still in edit is posted first, so that it is among the changes counted and applied
    // next. With no pending change nothing is sent.
    if (ds && ds->Active()) {
        if (ds->State() != db::DataSetState::Browse)
            ds->Post();
        if (ds->ChangeCount() > 0)
            ds->ApplyUpdatesEx();
    }
}

// The cast needs no check because DataSourceEdit is only given TDataSetQm objects: SQLEdit in
// SetupUi, or EditDataSet in Bind.
TDataSetQm *TQmSMSSend::rules() const
{
    return static_cast<TDataSetQm *>(DataSourceEdit->dataSet());
}

// Builds the entries from the display labels, in the form a rule's ActionMobile holds them. The
// list is empty while DataSourceItem has no dataset or the dataset has none of the fields.
QStringList TQmSMSSend::MobileFields() const
{
    QStringList out;
    const db::DataSet *ds = DataSourceItem->dataSet();
    for (const char *name : kMobileFields)
        if (const db::Field *f = ds ? ds->FindField(QLatin1String(name)) : nullptr)
            out << u'[' + f->displayLabel() + u']';
    return out;
}

// Needs the controls made by SetupUi and must run before the dialog is shown. DataSourceItem and
// SenderForm are set before the rules are opened, because the query filters by the window's name
// and SQLEditNewRecord reads both.
void TQmSMSSend::Bind(TDataSetQm *DataSet, TDataSetQm *EditDataSet, bool ShowOK)
{
    // 2.
    QStringList numbers;
    // A null field adds an empty piece, and a field the dataset lacks adds nothing. ExtractMobiles
    // turns the joined text into the comma separated list that is split below.
    for (const char *name : kMobileFields)
        if (const db::Field *f = DataSet->FindField(QLatin1String(name)))
            numbers << (f->isNull() ? QString() : f->asString());
    const QString mobiles = ExtractMobiles(numbers.join(u','));
    DBComboBoxMobile->clear();
    if (!mobiles.isEmpty())
        DBComboBoxMobile->addItems(mobiles.split(u','));
    // The drop-down offers each number singly, but the edit text starts with the whole list, so
    // sending without a choice reaches all of them.
    DBComboBoxMobile->setCurrentText(mobiles);
    // 3.
    QmBtnOk->setVisible(ShowOK);
    // 4.
    DataSourceItem->setDataSet(DataSet);
    // The cast gives null when the dataset's parent is not a widget. The form name is then empty,
    // and so is the name the rules are looked up by.
    SenderForm = qobject_cast<QWidget *>(DataSet->parent());
    const QString formName = SenderForm ? SenderForm->objectName() : QString();
    // 5.
    if (EditDataSet) {
        DataSourceEdit->setDataSet(EditDataSet);
        DBGridQm1->setDataSource(DataSourceEdit);
        EditDataSet->OnNewRecord = [this, EditDataSet](db::DataSet &) { SQLEditNewRecord(*EditDataSet); };
    } else {
        SQLEdit->OnNewRecord = [this](db::DataSet &) { SQLEditNewRecord(*SQLEdit); };
        SQLEdit->SQLGet(SQLEdit->CommandSQL() + QStringLiteral(" WHERE ") + QStringLiteral("FormName=") + SQLQuote(formName));
    }
    rules()->AfterScroll = [this](db::DataSet &) { loadMemo(); };
    // 6.
    GridEx().InitGridColumns(DBGridQm1);
    // 7.
    {
        const QSignalBlocker quiet(DBComboBoxField);
        DBComboBoxField->clear();
        FieldKeys.clear();
        // FieldKeys grows in step with the combo box, so entry i of one belongs to entry i of the
        // other. Both must skip the same fields.
        for (int i = 0; i < DataSet->FieldCount(); ++i) {
            const db::Field &f = DataSet->fieldAt(i);
            // A field whose label equals its column name has no caption a user would recognise, so
            // it is not offered; neither is CardKey.
            if (f.fieldName().compare(QLatin1String("CardKey"), Qt::CaseInsensitive) == 0
                || f.displayLabel() == f.fieldName())
                continue;
            DBComboBoxField->addItem(u'[' + f.displayLabel() + u']');
            FieldKeys << f.fieldName();
        }
        // Adding the first item selects it. Going back to -1 shows that no field has been picked
        // yet.
        DBComboBoxField->setCurrentIndex(-1);
    }
    loadMemo();
}

// Shows the current rule's text, or nothing when there is no open, filled rule set. The flag is
// raised because setPlainText fires DBMemoMsgChange, which would otherwise write the text straight
// back and put the rule into edit just by scrolling.
void TQmSMSSend::loadMemo()
{
    if (m_loading)
        return;
    TDataSetQm *ds = rules();
    m_loading = true;
    // The guard lowers the flag on an exception too. Left raised, it would make the memo ignore
    // the user's typing from then on.
    const auto done = qScopeGuard([this] { m_loading = false; });
    QString text;
    if (ds && ds->Active() && !ds->IsEmpty()) {
        retailtables::MessageRule rule;
        rule.Bind(*ds);
        text = ValueOrZero(rule.MsgText).toString();
    }
    DBMemoMsg->setPlainText(text);
    QmLabelLen->setText(captionUpToColon(QmLabelLen) + QString::number(DBMemoMsg->toPlainText().size()));
}

// May throw when the gateway can't be asked. FormShow and QmBtnOkClick catch that themselves; the
// label click leaves it to its caller in eventFilter.
void TQmSMSSend::RefreshRemain()
{
    QmLabelRemain->setText(captionUpToColon(QmLabelRemain) + QString::number(QmSMSClient->RemainCount()));
}

void TQmSMSSend::QmLabelRemainClick()
{
    RefreshRemain();
    MsgBox(QStringLiteral("@") + QmLabelRemain->text(), ui::MB_ICONERROR);
}

void TQmSMSSend::DBMemoMsgChange()
{
    // Updated before the checks below, so the count is right for loaded text as well. It counts
    // the text as typed, with field names unexpanded: "[AB]" counts as 4.
    QmLabelLen->setText(captionUpToColon(QmLabelLen) + QString::number(DBMemoMsg->toPlainText().size()));
    TDataSetQm *ds = rules();
    if (m_loading || !ds || !ds->Active())
        return;
    // A new rule's scroll would load its empty text into the memo.
    const QString text = DBMemoMsg->toPlainText();
    m_loading = true;
    const auto done = qScopeGuard([this] { m_loading = false; });
    // An empty rule set gets its first rule as soon as something is typed, with SQLEditNewRecord
    // filling in the defaults. A row already in edit or insert is just written to.
    if (ds->IsEmpty())
        ds->Append();
    else if (ds->State() == db::DataSetState::Browse)
        ds->Edit();
    ds->SetFieldValue(QStringLiteral("MsgText"), text);
}

void TQmSMSSend::DBComboBoxFieldChange()
{
    const QString item = DBComboBoxField->currentText();
    if (item.isEmpty())
        return;
    TDataSetQm *ds = rules();
    if (ds && ds->Active() && ds->State() == db::DataSetState::Browse && !ds->IsEmpty())
        ds->Edit();
    // Goes in at the cursor and replaces a selection. The change signal then carries the new text
    // into MsgText through DBMemoMsgChange.
    DBMemoMsg->insertPlainText(item);
    DBMemoMsg->setFocus();
}

void TQmSMSSend::DBGridQm1QmSetColumnEvent(QObject *)
{
    if (grid::GridColumn *mobile = DBGridQm1->FindColumnByField(QStringLiteral("ActionMobile"))) {
        const QString offered = MobileFields().join(u';');
        // The same list serves as shown texts and as stored values, so ActionMobile receives the
        // bracketed label itself, which QmBtnOkClick later expands for each record.
        SetColumnPickList(mobile, offered, offered);
    }
}

void TQmSMSSend::SQLEditNewRecord(TDataSetQm &DataSet)
{
    DataSet.SetFieldValue(QStringLiteral("FormName"), SenderForm ? SenderForm->objectName() : QString());
    const QStringList offered = MobileFields();
    if (!offered.isEmpty())
        DataSet.SetFieldValue(QStringLiteral("ActionMobile"), offered.first());
    // Only a missing key is filled, so one that is already set stays.
    if (db::Field *guid = DataSet.FindField(QStringLiteral("IdenGuid")); guid && guid->isNull())
        guid->setValue(db::Variant(NewGuid()));
}

void TQmSMSSend::QmBtnDelClick(QObject *)
{
    TDataSetQm *ds = rules();
    if (ds && ds->Active() && !ds->IsEmpty())
        ds->Delete();
}

void TQmSMSSend::QmBtnSendClick(QObject *)
{
    // The fields are filled from the current record here, before sending. The recipients come from
    // the edit text, so numbers typed by hand count too.
    const QString text = ExpandSMSTemplate(DataSourceItem->dataSet(), DBMemoMsg->toPlainText());
    QmSMSClient->SendSMS(ExtractMobiles(DBComboBoxMobile->currentText()), text);
}

void TQmSMSSend::QmBtnOkClick(QObject *)
{
    db::DataSet *ds = DataSourceItem->dataSet();
    TDataSetQm *rule = rules();
    if (!ds || !rule || !rule->Active())
        return;
    // 1. A batch goes to a field of each record, never to one fixed number.
    retailtables::MessageRule row;
    row.Bind(*rule);
    const QString recipients = ValueOrZero(row.ActionMobile).toString().trimmed();
    // Refused only when neither bracket is in place: "12345" or an empty value stops here, before
    // any question is asked or message sent, while "[Tel]" goes on.
    if (!(recipients.startsWith(u'[') || recipients.endsWith(u']')))
        RaiseMsg(QStringLiteral("@批量发送模板不能是一个固定的手机号码, 请选择一个字段变量！"));
    // 2.
    const QString caption = SenderForm ? SenderForm->windowTitle() : windowTitle();
    // On the first row there is nothing to resume, so a plain yes or no is enough. Further down,
    // Yes keeps the current row as the start, No goes back to the first, and Cancel leaves.
    if (ds->Bof() || ds->RecNo() <= 1) {
        if (MsgBoxFmt(QStringLiteral("@发送短信至%s中所有手机号码，是否继续？"), {caption}, ui::MB_YESNO | ui::MB_ICONQUESTION)
            != ui::IDYES)
            return;
        ds->First();
    } else {
        const int answer = MsgBoxFmt(QStringLiteral("@当前记录位于%s第%s行，是否继续发送？\r\n按是继续发送;\r\n按否从头开始发送"),
                                     {caption, QString::number(ds->RecNo())}, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
        if (answer == ui::IDCANCEL)
            return;
        if (answer == ui::IDNO)
            ds->First();
    }
    // 3.
    const QString message = DBMemoMsg->toPlainText().trimmed();
    if (message.isEmpty()) {
        DBMemoMsg->setFocus();
        return;
    }
    // Both brackets must occur: "Dear [Name]" is a template, "Sale today" is fixed. A template
    // can't share a send, as its text differs by record.
    const bool isTemplate = message.contains(u'[') && message.contains(u']');
    // 4.-5. A fixed text gathers numbers into batches; a template goes record by record.
    const db::ControlsDisabler frozen(*ds);
    QString gathered;
    int count = 0;
    bool first = true;
    const int last = ds->RecordCount();
    for (; !ds->Eof(); ds->Next()) {
        // The rule's recipient is expanded with the values of this record, which may yield no
        // number, one or several.
        const QString numbers = ExtractMobiles(ExpandSMSTemplate(ds, recipients));
        if (!numbers.isEmpty()) {
            gathered += (gathered.isEmpty() ? QString() : QStringLiteral(",")) + numbers;
            // Commas plus one gives the numbers added: "a,b" adds 2.
            count += int(numbers.count(u',')) + 1;
        }
        // Tests the gathered list and not this record's numbers, so a last record without a number
        // still lets the waiting batch go out below.
        if (gathered.isEmpty())
            continue;
        // The first record with a number goes out alone. Fixed text then waits for more than 90
        // numbers or the last row: 200 rows with one number each go out as 1, 91, 91 and 17. A
        // record's numbers are never split, so a batch can be larger than 91.
        if (first || isTemplate || count > 90 || ds->RecNo() >= last) {
            // Sent before Next, so for a template the dataset still stands on the record whose
            // values belong in the message.
            QmSMSClient->SendSMS(gathered, message, ds);
            gathered.clear();
            count = 0;
            first = false;
            if (SendPause > 0) {
                // The local loop keeps the window painting during the pause. User input is held
                // back, so a second click can't start another run in the middle of this one.
                QEventLoop pause;
                QTimer::singleShot(SendPause, &pause, &QEventLoop::quit);
                pause.exec(QEventLoop::ExcludeUserInputEvents);
            }
        }
    }
    // 6.
    MsgBox(QStringLiteral("@") + windowTitle() + QStringLiteral("OK!!"), ui::MB_ICONINFORMATION);
    // The messages are already out, so failing to read the count only blanks it.
    try {
        RefreshRemain();
    } catch (const std::exception &) {
        QmLabelRemain->setText(captionUpToColon(QmLabelRemain));
    }
}

void ShowSMSSend(TDataSetQm *DataSet, TDataSetQm *EditDataSet, bool ShowOK)
{
    // Without an open dataset there are no records to send to, and no window appears.
    if (!DataSet || !DataSet->Active())
        return;
    auto *dialog = CreateForm(new TQmSMSSend(QApplication::activeWindow()));
    // Frees the dialog on every way out, also when Bind or ShowModal throws.
    const auto free = qScopeGuard([dialog] { dialog->Free(); });
    dialog->Bind(DataSet, EditDataSet, ShowOK);
    dialog->ShowModal();
}
