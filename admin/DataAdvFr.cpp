/*
 * Builds a three-page window from the tables below and turns its inputs into server commands:
 * balancing and clearing, a change of number precision, and emptying the account set. FormCreate
 * sets the queries and connections, and PageChanged loads the data of the page being shown. The
 * four job handlers call backup before their first change on the server, after any question they
 * ask. SQLBalance supplies the selectable days, the start date and the latest date taken over on
 * closing. LastBackup links backup to the closing messages and to the restore after a failed
 * precision change.
 */
#include "admin/DataAdvFr.h"

#include "core/LarkSrvLibrary_Intf.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/SysDataFx.h"
#include "core/SysPublicFx.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using D = TDataAdv;

// A clearing choice: its caption and its entries (the key is the index).
struct ClearChoice
{
    // A pointer to the member, so that SetupUi can store the combo it creates and the clearing
    // handler can read it through the same row.
    QComboBox *D::*combo;
    const char *name;
    const char *caption;
    // Split at ";" into the combo's items. The position of an entry is the number sent to the
    // server, and 0 means keep, so entries must not be reordered on their own.
    const char *entries;
};
// In the order of the window; the job takes them in its own order (below).
const ClearChoice kChoices[] = {
    {&D::DBComboBoxJHOrder, "DBComboBoxJHOrder", "清理采购订单", "保留不清理;清除已完成采购订单;清除未完成采购订单;清除全部的采购订单"},
    {&D::DBComboBoxXSOrder, "DBComboBoxXSOrder", "清除销售订单", "保留不清理;清除已完成销售订单;清除未完成销售订单;清除全部的销售订单"},
    {&D::DBComboBoxPromotion, "DBComboBoxPromotion", "清除促销单据", "保留不清理;清除已失效促销单;清除全部的促销单"},
    {&D::DBComboBoxJHQuote, "DBComboBoxJHQuote", "清除采购询价", "保留不清理;清除采购询价单据"},
    {&D::DBComboBoxXSQuote, "DBComboBoxXSQuote", "清除销售报价", "保留不清理;清除销售报价单据"},
};
// The job's arguments: inquiries, purchase orders, quotations, sales orders, promotions.
QComboBox *D::*const kJobOrder[] = {&D::DBComboBoxJHQuote, &D::DBComboBoxJHOrder, &D::DBComboBoxXSQuote,
                                    &D::DBComboBoxXSOrder, &D::DBComboBoxPromotion};

// The precision edits: caption, total digits option, decimals option.
struct NumRow
{
    const char *caption;
    // The option name also names the edit, as "DBEDIT" plus the option. A nullptr means the row
    // has no edit for total digits.
    const char *length;
    const char *decimals;
};
// SetupUi creates the edits from these rows, and loading and saving walk the same rows. An option
// used in kPrecGroups must appear here too, because its figure is read from the edit made for it.
const NumRow kNumRows[] = {
    {"数量", "Num_length_sl", "Num_Deci_sl"},
    {"单价", "Num_length_dj", "Num_Deci_dj"},
    {"金额", "Num_length_je", "Num_Deci_je"},
    {"多单位比率小数位:", nullptr, "Num_Deci_UnitRate"},
};

// The five column groups of a precision change: the column pattern, the
// options of its figures and their defaults. The unit rates' digits are
// their decimals and five.
struct PrecGroup
{
    const char *pattern;
    const char *length;
    const char *decimals;
    // Used when the edit for the total digits is blank. Groups without a length option don't use
    // it, since their digits are worked out from the decimals.
    int defaultLength;
};
const PrecGroup kPrecGroups[] = {
    {"S[_]", "Num_length_sl", "Num_Deci_sl", 15},
    {"D[_]", "Num_length_dj", "Num_Deci_dj", 15},
    {"J[_]", "Num_length_je", "Num_Deci_je", 20},
    {"UnitRate", nullptr, "Num_Deci_UnitRate", 0},
    {"HpUnitRate", nullptr, "Num_Deci_UnitRate", 0},
};

// The emptying page's boxes: caption, member, ticked at first.
struct KeepBox
{
    // SetupUi stores the created box through this pointer; the handlers then use the named member.
    QCheckBox *D::*box;
    const char *name;
    const char *caption;
    bool ticked;
};
const KeepBox kKeepBoxes[] = {
    {&D::CheckBoxBase, "CheckBoxBase", "保留基本资料(货品、客户、供应商资料等)", true},
    {&D::CheckBoxHpdan, "CheckBoxHpdan", "保留货品资料", true},
    {&D::CheckBoxBom, "CheckBoxBom", "保留BOM物料清单,工艺路线", true},
    {&D::CheckBoxOrder, "CheckBoxOrder", "保留订单", true},
    {&D::CheckBoxKc, "CheckBoxKc", "保留现有库存转为期初", true},
    {&D::CheckBoxPrice, "CheckBoxPrice", "保留最近往来价格", true},
    {&D::CheckBoxAcc1, "CheckBoxAcc1", "保留客户应收款转为期初", true},
    {&D::CheckBoxAcc2, "CheckBoxAcc2", "保留供应商应付款转为期初", true},
    {&D::CheckBoxVipCards, "CheckBoxVipCards", "保留VIP卡资料", true},
    {&D::CheckBoxVipJf, "CheckBoxVipJf", "结转VIP卡剩余积分为期初", false},
    {&D::CheckBoxVipJe, "CheckBoxVipJe", "结转VIP卡剩余储值额为发卡金额", false},
};

// Combo entries and startDate both get their text here, which is what lets the balance handler
// compare two days as plain strings.
QString dateText(const db::Variant &v)
{
    return v.toQDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

// MB_DEFBUTTON2 makes No the default button, so pressing Enter by habit does not start a job.
int ask(const QString &what)
{
    return MsgBoxFmt(QStringLiteral("QmApp_AskContinue"), {what}, ui::MB_YESNO | ui::MB_DEFBUTTON2 | ui::MB_ICONQUESTION);
}

}  // namespace

TDataAdv::TDataAdv(QWidget *owner) : TQmForm(owner)
{
    FormStyle = fsNormal;
    Position = poMainFormCenter;
    setWindowTitle(QStringLiteral("帐套数据高级管理"));
}

void TDataAdv::SetupUi()
{
    auto *layout = new QVBoxLayout(this);
    PageControl1 = ui::CreateNamed<QTabWidget>(this, "PageControl1");
    layout->addWidget(PageControl1, 1);
    QmLabelHint = ui::CreateNamed<QLabel>(this, "QmLabelHint");
    ProgressBar1 = ui::CreateNamed<QProgressBar>(this, "ProgressBar1");
    // Shown only while the columns of a precision change are being worked through.
    ProgressBar1->hide();
    layout->addWidget(QmLabelHint);
    layout->addWidget(ProgressBar1);

    {
        auto *page = ui::CreateNamed<QWidget>(PageControl1, "TabSheet1");
        PageControl1->addTab(page, QStringLiteral("数据结转清理"));
        auto *g = new QGridLayout(page);
        g->addWidget(new QLabel(QStringLiteral("选择结转日期"), page), 0, 0);
        DBLookupNDate = ui::CreateNamed<QComboBox>(page, "DBLookupNDate");
        g->addWidget(DBLookupNDate, 0, 1);
        QmBtnBalance = ui::CreateNamed<QPushButton>(page, "QmBtnBalance", QStringLiteral("开始结转清理"));
        g->addWidget(QmBtnBalance, 0, 2);
        int row = 1;
        for (const ClearChoice &c : kChoices) {
            g->addWidget(new QLabel(QString::fromUtf8(c.caption), page), row, 0);
            QComboBox *combo = ui::CreateNamed<QComboBox>(page, c.name);
            combo->addItems(QString::fromUtf8(c.entries).split(u';'));
            g->addWidget(combo, row++, 1);
            // The handlers reach the combos through these members, so this must be done for each
            // row before a button can be clicked.
            this->*(c.combo) = combo;
        }
        QmBtnClear = ui::CreateNamed<QPushButton>(page, "QmBtnClear", QStringLiteral("开始清除数据"));
        g->addWidget(QmBtnClear, row, 2);
        g->setRowStretch(row + 1, 1);
    }
    {
        auto *page = ui::CreateNamed<QWidget>(PageControl1, "TabSheet2");
        PageControl1->addTab(page, QStringLiteral("小数点设置"));
        auto *g = new QGridLayout(page);
        g->addWidget(new QLabel(QStringLiteral("总位数"), page), 0, 1);
        g->addWidget(new QLabel(QStringLiteral("小数位"), page), 0, 2);
        int row = 1;
        for (const NumRow &n : kNumRows) {
            g->addWidget(new QLabel(QString::fromUtf8(n.caption), page), row, 0);
            // A nullptr option is skipped, which leaves the total digits column empty in the unit
            // rate row while its decimals still land in column 2.
            for (const char *option : {n.length, n.decimals})
                if (option)
                    g->addWidget(ui::CreateNamed<QLineEdit>(page, (QByteArray("DBEDIT") + option).constData()), row,
                                 option == n.length ? 1 : 2);
            ++row;
        }
        QmBtnSaveNum = ui::CreateNamed<QPushButton>(page, "QmBtnSaveNum", QStringLiteral("保存小数点设置"));
        g->addWidget(QmBtnSaveNum, row, 2);
        g->setRowStretch(row + 1, 1);
    }
    {
        auto *page = ui::CreateNamed<QWidget>(PageControl1, "TabSheet3");
        PageControl1->addTab(page, QStringLiteral("帐套数据清空"));
        auto *g = new QGridLayout(page);
        g->addWidget(new QLabel(QStringLiteral("重设帐套启用日期"), page), 0, 0);
        DateTimePicker1 = ui::CreateNamed<QDateEdit>(page, "DateTimePicker1");
        DateTimePicker1->setCalendarPopup(true);
        DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        g->addWidget(DateTimePicker1, 0, 1);
        int row = 1;
        for (const KeepBox &k : kKeepBoxes) {
            QCheckBox *box = ui::CreateNamed<QCheckBox>(page, k.name, QString::fromUtf8(k.caption));
            box->setChecked(k.ticked);
            g->addWidget(box, row++, 0, 1, 2);
            this->*(k.box) = box;
        }
        QmBtnEmpty = ui::CreateNamed<QPushButton>(page, "QmBtnEmpty", QStringLiteral("开始清空数据"));
        g->addWidget(QmBtnEmpty, row, 1);
        g->setRowStretch(row + 1, 1);
    }

    SQLBalance = new TDataSetQm(this, QStringLiteral("SQLBalance"));
    SqlNum = new TDataSetQm(this, QStringLiteral("SqlNum"));
    // Both datasets use the same provider; the connection is set only if SysData exists.
    for (TDataSetQm *ds : {SQLBalance, SqlNum}) {
        ds->ProviderName = QStringLiteral("DSPDBSrv");
        if (SysData)
            ds->RemoteServer = &SysData->RODataSnapConnection;
    }
}

void TDataAdv::FormCreate(QObject *Sender)
{
    TQmForm::FormCreate(Sender);
    // The ascending order matters: startDate takes the first row as the earliest day and FormClose
    // takes the last row as the latest. The query is only set here; PageChanged opens it.
    SQLBalance->SetCommandText(QStringLiteral("Select * From QmBalance ORDER BY NDate"));
    SqlNum->SetCommandText(QStringLiteral("select * from qmaccountoption  where OptionName like   'num_%'"));
    QmLabelHint->setText(QString());
    connect(QmBtnBalance, &QPushButton::clicked, this, [this] { QmBtnBalanceClick(); });
    connect(QmBtnClear, &QPushButton::clicked, this, [this] { QmBtnClearClick(); });
    connect(QmBtnSaveNum, &QPushButton::clicked, this, [this] { QmBtnSaveNumClick(); });
    connect(QmBtnEmpty, &QPushButton::clicked, this, [this] { QmBtnEmptyClick(); });
    // Only these two boxes govern others. The clicked signal comes from the user and not from
    // setChecked, so the changes CheckBoxKeepClick makes do not call it again.
    for (QCheckBox *box : {CheckBoxBase, CheckBoxHpdan})
        connect(box, &QCheckBox::clicked, this, [this, box] { CheckBoxKeepClick(box); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageChanged(); });
}

void TDataAdv::FormShow(QObject *Sender)
{
    TQmForm::FormShow(Sender);
    // A Tag other than 0 opens the window directly on the emptying page.
    PageControl1->setCurrentIndex(property("Tag").toInt() != 0 ? 2 : 0);
    // setCurrentIndex signals only when the index really changes. Opening on page 0, which is
    // already current, would load nothing without this call.
    PageChanged();
}

void TDataAdv::FormClose(QObject *Sender, TCloseAction &Action)
{
    // A working date before the latest closed period moves up to it.
    if (SQLBalance->Active() && !SQLBalance->IsEmpty()) {
        // The rows are sorted by NDate, so the last one holds the latest day.
        SQLBalance->Last();
        const QDateTime latest = SQLBalance->GetFieldValue(QStringLiteral("NDate")).toQDateTime();
        // Taken over even when the working date is already later and stays as it is.
        AccountDateMax = latest;
        if (MyLocale.LoginDate < latest) {
            MyLocale.LoginDate = latest;
            // Windows read the working date from the session snapshot.
            if (QmApplication)
                QmApplication->RenewSession();
        }
    }
    TQmForm::FormClose(Sender, Action);
}

// Runs on showing the window, on changing the page and after a balance job. Each case reloads its
// own page, so edits left unsaved on the precision page are replaced when the user comes back to
// it.
void TDataAdv::PageChanged()
{
    switch (PageControl1->currentIndex()) {
    case 0: {
        if (SQLBalance->Active())
            SQLBalance->Refresh();
        else
            SQLBalance->Open();
        // Clearing the combo loses the selection, so its text is remembered and looked up again in
        // the new list.
        const QString kept = DBLookupNDate->currentText();
        DBLookupNDate->clear();
        // The blank entry at index 0 stands for "no day chosen"; the balance handler stops on it.
        DBLookupNDate->addItem(QString());
        for (SQLBalance->First(); !SQLBalance->Eof(); SQLBalance->Next())
            DBLookupNDate->addItem(dateText(SQLBalance->GetFieldValue(QStringLiteral("NDate"))));
        // findText gives -1 when the remembered day is no longer listed, and qMax turns that into
        // 0, the blank entry.
        DBLookupNDate->setCurrentIndex(qMax(0, DBLookupNDate->findText(kept)));
        break;
    }
    case 1:
        if (SqlNum->Active())
            SqlNum->Refresh();
        else
            SqlNum->Open();
        for (const NumRow &n : kNumRows)
            for (const char *option : {n.length, n.decimals})
                if (option) {
                    // The value from GetOptionStr serves only when the option has no row in
                    // SqlNum; otherwise the row's own value is shown.
                    const QString value = GetOptionStr(QLatin1String(option));
                    db::LocateOptions nocase;
                    // Option names are matched without regard to case, here and when saving, so a
                    // row spelled differently is found and not added a second time.
                    nocase.caseInsensitive = true;
                    const QString stored = SqlNum->Locate(QStringLiteral("OptionName"), db::Variant(QLatin1String(option)), nocase)
                                               ? SqlNum->GetFieldValue(QStringLiteral("OptionValue")).toString()
                                               : value;
                    numEdit(QLatin1String(option))->setText(stored.trimmed().isEmpty() ? QStringLiteral("0") : stored);
                }
        break;
    case 2:
        // Set to 1 January of the current year each time the page is loaded, so a date picked
        // earlier does not survive a change of page.
        DateTimePicker1->setDate(QDate(QDate::currentDate().year(), 1, 1));
        break;
    default: break;
    }
}

// Finds the edit by the object name SetupUi gave it. The result is null for an option that has no
// row in kNumRows, and the callers use it directly.
QLineEdit *TDataAdv::numEdit(const QString &option) const
{
    return findChild<QLineEdit *>(QStringLiteral("DBEDIT") + option);
}

// Gives the earliest day of SQLBalance, or 1900-01-01 when the dataset is closed or has no rows.
// It moves the dataset to its first row, so a caller must not rely on the current row afterwards.
QString TDataAdv::startDate() const
{
    if (!SQLBalance->Active() || SQLBalance->IsEmpty())
        return QStringLiteral("1900-01-01");
    SQLBalance->First();
    return dateText(SQLBalance->GetFieldValue(QStringLiteral("NDate")));
}

// Every destructive job begins with a copy of the account set in the
// server's backup folder, named after the job and the time.
void TDataAdv::backup(const QString &job)
{
    // With account set "Demo" and job "Clear" at 14:07:09 on 5 March 2024, the name is
    // "Demo-Clear-20240305140709.bak". The time down to the second keeps repeated jobs from
    // sharing a name.
    const QString name = MyLocale.AccountDataBase + u'-' + job + u'-'
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".bak");
    const QString error = CoQmDASrv::Create(&SysData->ROMessage, SysData->RODataSnapConnection.Channel())
                              ->DatabaseBackup(MyLocale.AccountDataBase, name, false);
    // A result that is not empty is the error text. The handlers count on RaiseMsg leaving by an
    // exception here, since they start changing data as soon as backup returns.
    if (!error.isEmpty())
        RaiseMsg(QStringLiteral("@") + error);
    // Set only after success, so the name shown to the user, or used for a restore, belongs to a
    // backup the server reported no error for.
    LastBackup = name;
}

void TDataAdv::QmBtnBalanceClick()
{
    const QString day = DBLookupNDate->currentText();
    // No day chosen: the focus moves to the combo and nothing is sent.
    if (day.isEmpty()) {
        DBLookupNDate->setFocus();
        return;
    }
    // The first day in the list is the start of the account set and cannot be balanced again.
    if (day == startDate())
        RaiseMsg(QStringLiteral("@不能选择上次结存日期或开帐日期！"));
    if (ask(QmBtnBalance->text()) != ui::IDYES)
        return;
    backup(QStringLiteral("Balance"));
    ExecSQL(QStringLiteral("Execute ") + QStringLiteral(" QmExecute 'QmAccountBalanceClear', :NDate, 1, 1"), {db::Variant(day)});
    // Reads QmBalance again, so that the combo shows the days as the job left them.
    PageChanged();
    MsgBox(QStringLiteral("@") + GetLangText(QStringLiteral("DataAdv16")) + QStringLiteral("\r\n")
               + GetLangTextFmt(QStringLiteral("DataAdv_Backup"), {LastBackup}),
           ui::MB_ICONINFORMATION);
}

void TDataAdv::QmBtnClearClick()
{
    QStringList chosen;
    // Index 0 keeps the documents, so only higher entries count as chosen. Their captions are
    // collected for the question.
    for (const ClearChoice &c : kChoices)
        if ((this->*(c.combo))->currentIndex() > 0)
            chosen << (this->*(c.combo))->currentText();
    if (chosen.isEmpty())
        return;
    // With a closed dataset startDate would fall back to 1900-01-01, and the job would get that as
    // its limit.
    if (!SQLBalance->Active())
        SQLBalance->Open();
    const QString start = startDate();
    if (ask(chosen.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n") + QStringLiteral("清除") + start
            + QStringLiteral("之前的数据"))
        != ui::IDYES)
        return;
    backup(QStringLiteral("Clear"));
    // The values follow kJobOrder and not the order on the window. If only the sales orders are
    // set, to their third entry, the arguments P1 to P5 are 0, 0, 0, 2, 0. A combo without a
    // selection has index -1 and is sent as 0.
    TVarArray params{db::Variant(start)};
    for (QComboBox *D::*combo : kJobOrder)
        params.push_back(db::Variant(QString::number(qMax(0, (this->*combo)->currentIndex()))));
    ExecSQL(QStringLiteral("Execute ") + QStringLiteral(" QmExecute 'QmAccountBalanceClear2', :NDate, :P1, :P2,:P3,:P4,:P5"),
            params);
    MsgBox(QStringLiteral("@") + GetLangText(QStringLiteral("DataAdv16")) + QStringLiteral("\r\n")
               + GetLangTextFmt(QStringLiteral("DataAdv_Backup"), {LastBackup}),
           ui::MB_ICONINFORMATION);
}

// The order protects the match between options and columns: the edits are posted to SqlNum, the
// affected columns are listed, a backup is taken, the columns are changed, and only then are the
// options applied.
void TDataAdv::QmBtnSaveNumClick()
{
    // 1. The option rows take their edits; they are applied at the end.
    if (!SqlNum->Active())
        SqlNum->Open();
    for (const NumRow &n : kNumRows)
        for (const char *option : {n.length, n.decimals}) {
            if (!option)
                continue;
            db::LocateOptions nocase;
            nocase.caseInsensitive = true;
            if (SqlNum->Locate(QStringLiteral("OptionName"), db::Variant(QLatin1String(option)), nocase)) {
                SqlNum->Edit();
            } else {
                // An option without a row gets one, with its name, an empty zdrbh and a new
                // identifier; the value is set below for both cases.
                SqlNum->Append();
                SqlNum->SetFieldValue(QStringLiteral("OptionName"), QString::fromLatin1(option));
                SqlNum->SetFieldValue(QStringLiteral("zdrbh"), QString());
                SqlNum->SetFieldValue(QStringLiteral("IdenGuid"), NewGuid());
            }
            SqlNum->SetFieldValue(QStringLiteral("OptionValue"), numEdit(QLatin1String(option))->text().trimmed());
            SqlNum->Post();
        }
    // 2. The columns of each group; the server refuses a precision that a
    // stored value does not fit before anything is changed.
    auto figure = [this](const char *option, int fallback) {
        // The fallback applies to a missing option as well as to a blank edit.
        if (!option)
            return fallback;
        const QString text = numEdit(QLatin1String(option))->text().trimmed();
        return text.isEmpty() ? fallback : text.toInt();
    };
    struct Change
    {
        int group;
        QString table, column;
        int digits, decimals;
    };
    // Filled completely before the backup, so that a refused group stops the job before any column
    // is touched and the progress bar knows its total.
    std::vector<Change> changes;
    TDataSetQm listed;
    listed.ProviderName = QStringLiteral("DSPDBSrv");
    listed.RemoteServer = SqlNum->RemoteServer;
    for (size_t g = 0; g < std::size(kPrecGroups); ++g) {
        const PrecGroup &p = kPrecGroups[g];
        const int decimals = figure(p.decimals, 2);
        // A unit rate with 4 decimals gets 9 digits in all. A quantity takes its digits from the
        // edit, or 15 if that is blank.
        const int digits = p.length ? figure(p.length, p.defaultLength) : decimals + 5;
        OpenSQL(QStringLiteral("Execute QmUpdateDatabaseFieldPrecGet :P1, :P2, :P3") + QStringLiteral("\r\n"),
                {db::Variant(QLatin1String(p.pattern)), db::Variant(digits), db::Variant(decimals)}, &listed);
        // The group is stored counting from 1 because it is used only in the progress text.
        for (listed.First(); !listed.Eof(); listed.Next())
            changes.push_back({int(g) + 1, listed.GetFieldValue(QStringLiteral("TableName")).toString(),
                               listed.GetFieldValue(QStringLiteral("FieldName")).toString(), digits, decimals});
    }
    // Taken after the columns are listed and before the first one is changed. The catch block
    // below restores exactly this backup.
    backup(QStringLiteral("Precision"));
    // 3. Column by column, with progress; a failure half way brings the
    // account set back from the backup just taken.
    PageControl1->setEnabled(false);
    ProgressBar1->setRange(0, int(changes.size()));
    ProgressBar1->show();
    const QString hint = QmLabelHint->text();
    try {
        for (size_t i = 0; i < changes.size(); ++i) {
            const Change &c = changes[i];
            QmLabelHint->setText(GetLangTextFmt(QStringLiteral("DataAdv5"), {QString::number(c.group), QString::number(i + 1), QString::number(changes.size())}));
            ExecSQL(QStringLiteral("Execute QmUpdateDatabaseFieldPrec :P1, :P2, :P3, :P4"),
                    {db::Variant(c.table), db::Variant(c.column), db::Variant(c.digits), db::Variant(c.decimals)});
            ProgressBar1->setValue(int(i) + 1);
            // The loop blocks the event queue, so without this call the label and the bar would
            // not be repainted until the end.
            QApplication::processEvents();
        }
    } catch (...) {
        // Columns already changed can't be undone one by one, so the whole account set goes back
        // to the state before the first of them.
        CoQmDASrv::Create(&SysData->ROMessage, SysData->RODataSnapConnection.Channel())
            ->DatabaseRestore(MyLocale.AccountDataBase, LastBackup, QString());
        // Drops the posted but not yet applied option rows, so that a later save does not send
        // figures the columns don't have.
        SqlNum->CancelUpdates();
        QmLabelHint->setText(hint);
        ProgressBar1->hide();
        PageControl1->setEnabled(true);
        // The window is usable again at this point; the original error goes on to whoever handles
        // it.
        throw;
    }
    // 4. The options, the user types, and a new start of the program.
    QmLabelHint->setText(hint);
    ProgressBar1->hide();
    PageControl1->setEnabled(true);
    // Reached only when no column failed, so the stored options describe the precision the columns
    // now have.
    SqlNum->ApplyUpdatesEx();
    SqlNum->Refresh();
    ExecSQL(QStringLiteral("Execute ") + QStringLiteral("QmUpdateDatabaseUserDatatype"));
    MsgBox(QStringLiteral("DataAdv4"), ui::MB_ICONINFORMATION);
    ui::terminate();
}

void TDataAdv::QmBtnEmptyClick()
{
    const unsigned question = ui::MB_YESNO | ui::MB_DEFBUTTON2 | ui::MB_ICONQUESTION;
    if (MsgBox(QStringLiteral("DataAdv1"), question) != ui::IDYES)
        return;
    const bool keepBase = CheckBoxBase->isChecked();
    // Giving up the base data needs a second confirmation. Both questions come before the backup,
    // so a No leaves the server untouched.
    if (!keepBase && MsgBox(QStringLiteral("DataAdv2"), question) != ui::IDYES)
        return;
    backup(QStringLiteral("Empty"));
    const QString day = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    auto flag = [](QCheckBox *b) { return db::Variant(b->isChecked() ? 1 : 0); };
    // The choices are written to the job's table, without a condition on the row. CheckBoxOrder is
    // sent twice, since the window has one box where the table keeps purchase and sales orders
    // apart. CleaType depends on whether the base data is kept.
    ExecSQL(QStringLiteral("Update QmTriCleaData SET BeginDate=:NDate, EndDate='2500-12-01', CleaType=:P1,IsSaveHpdan=:P2, "
                           "IsSaveBom=:P3, IsSaveJHOrder=:P4, IsSaveXSOrder=:P5,IsSaveKc=:P6, IsSavePrice=:P7, "
                           "IsSaveAcc1=:P8, IsSaveAcc2=:P9, IsSaveVipCards=:P10,IsSaveVipJf=:P11, IsSaveVipJe=:P12"),
            {db::Variant(day), db::Variant(keepBase ? QStringLiteral("QmSYSDEVCLEA") : QStringLiteral("QmCLEAALL")),
             flag(CheckBoxHpdan), flag(CheckBoxBom), flag(CheckBoxOrder), flag(CheckBoxOrder), flag(CheckBoxKc),
             flag(CheckBoxPrice), flag(CheckBoxAcc1), flag(CheckBoxAcc2), flag(CheckBoxVipCards), flag(CheckBoxVipJf),
             flag(CheckBoxVipJe)});
    // QmBalance is left with one row, the new start date, which is the day startDate finds once
    // the dataset is read again.
    ExecSQL(QStringLiteral("TRUNCATE TABLE QmBalance") + QStringLiteral("\r\n") + QStringLiteral("Insert INTO QmBalance(NDate) Values(:NDate)"),
            {db::Variant(day)});
    // The defaults are loaded anew only when the base data was not kept.
    if (!keepBase && SysPublic) {
        SysPublic->QmOpenDefaultData();
        SysPublic->QmGetItemDefaultOption();
    }
    MsgBox(QStringLiteral("@") + GetLangText(QStringLiteral("DataAdv3")) + QStringLiteral("\r\n")
               + GetLangTextFmt(QStringLiteral("DataAdv_Backup"), {LastBackup}),
           ui::MB_ICONINFORMATION);
}

// Keeps dependent choices consistent: the product box needs the base data, and four more boxes
// need both. If the user unticks CheckBoxHpdan while CheckBoxBase is ticked, a is true and b is
// false, so BOM, orders, stock and prices are unticked and disabled while the two account boxes
// stay enabled and ticked. The VIP boxes are independent.
void TDataAdv::CheckBoxKeepClick(QCheckBox *Clicked)
{
    const bool a = CheckBoxBase->isChecked();
    // A click on the product box keeps the state the user just gave it; a click on the base box
    // carries over to it.
    if (Clicked != CheckBoxHpdan)
        CheckBoxHpdan->setChecked(a);
    CheckBoxHpdan->setEnabled(a);
    const bool b = a && CheckBoxHpdan->isChecked();
    for (QCheckBox *box : {CheckBoxBom, CheckBoxOrder, CheckBoxKc, CheckBoxPrice}) {
        box->setEnabled(b);
        box->setChecked(b);
    }
    for (QCheckBox *box : {CheckBoxAcc1, CheckBoxAcc2}) {
        box->setEnabled(a);
        box->setChecked(a);
    }
}
