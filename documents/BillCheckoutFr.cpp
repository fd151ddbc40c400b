/*
 * Settles one bill in a modal window: the clerk spreads the amount due over settlement lines, and
 * each accepted amount is carried into the bill's header, which is then recalculated to show what
 * is still open. Bind attaches the window to the header and line datasets of a bill, and FormShow
 * takes save points, hooks the dataset events and works out the opening figures. From then on
 * validation and change of the J_Gat field do the bookkeeping. Saving posts the lines, drops the
 * empty ones and fires the bill's save event, while closing with another result puts both datasets
 * back to their save points.
 */
#include "documents/BillCheckoutFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "core/SharedLists.h"
#include "documents/QmBillPower.h"
#include "documents/QmBillStockFr.h"
#include "platform/ui/Exceptions.h"
#include "documents/WindowKit.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"
#include "documents/CheckoutRules.h"
#include "platform/db/FieldValues.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

using fields::num;

namespace {

// Sums and differences of amounts pass through here before they are stored or compared, so that
// the tail of a binary fraction does not look like money still open.
double cents(double v)
{
    return RoundDec(v, 2);
}

// Reads the value the field had before the present edit. A missing column counts as 0, so callers
// can ask for columns that some kinds of bill do not have.
double storedNum(const db::DataSet *ds, const char *name)
{
    const db::Field *f = ds->FindField(QLatin1String(name));
    return f ? f->oldValue().toDouble() : 0;
}

// Makes the dataset ready for a field to be set; one that is already being inserted or edited
// keeps its state.
void editing(db::DataSet *ds)
{
    if (ds->State() == db::DataSetState::Browse)
        ds->Edit();
}

// Two fixed decimals for display, so 12.5 shows as 12.50.
QString money(double v)
{
    return QString::number(cents(v), 'f', 2);
}

// The window is shown again for every receipt of a till: a figure that did
// not change is left as it is, not laid out again.
void showText(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

// The values of one field down a dataset's rows, read without moving its
// cursor: its scroll handlers are for the clerk's moves.
template <typename F>
void eachValue(const db::DataSet &ds, const char *name, F &&take)
{
    // A closed dataset or a missing field ends in no calls at all: sums built on this stay 0 and
    // searches find nothing.
    const db::Field *f = ds.Active() ? ds.FindField(QLatin1String(name)) : nullptr;
    if (!f)
        return;
    // The position goes along with the value so that a caller can pair two fields of the same row
    // over two walks, as BuildAccountPickList does.
    for (int pos = 0; pos < ds.RecordCount(); ++pos)
        take(ds.valueAt(ds.BookmarkAt(pos), f->index()), pos);
}

}  // namespace

// The settlement lines are looked through in place, by their stored values:
// the grid's line and its scroll handlers stay as the clerk left them.
bool TBillCheckout::hasLine(const char *name, const QString &value) const
{
    bool found = false;
    // The walk has no early exit; once a match is found the short circuit merely skips the
    // remaining comparisons.
    eachValue(*SQLAcc, name, [&](const db::Variant &v, int) { found = found || v.toString() == value; });
    return found;
}

bool TBillCheckout::hasLineOfType(int type) const
{
    // The type is compared in its text form, so 8 matches a line whose stored type reads "8".
    return hasLine("AccType", QString::number(type));
}

// Needs two fields of the same line at once, which eachValue cannot give, so it walks the rows
// itself. If either field is missing the loop does not start and the answer is false.
bool TBillCheckout::hasEmptyMobileLine() const
{
    const db::Field *type = SQLAcc->Active() ? SQLAcc->FindField(QStringLiteral("AccType")) : nullptr;
    const db::Field *gat = SQLAcc->Active() ? SQLAcc->FindField(QStringLiteral("J_Gat")) : nullptr;
    for (int pos = 0; type && gat && pos < SQLAcc->RecordCount(); ++pos) {
        const db::Bookmark line = SQLAcc->BookmarkAt(pos);
        if (SQLAcc->valueAt(line, type->index()).toInt() == 8 && SQLAcc->valueAt(line, gat->index()).toDouble() == 0)
            return true;
    }
    return false;
}

// SQLAccount and SqlFkfs belong to the window, so their cursors may be moved freely by Locate.
// SQLMaster and SQLAcc are the bill's own datasets and are borrowed in Bind.
TBillCheckout::TBillCheckout(QWidget *owner)
    : TQmForm(owner),
      SQLAccount(new TDataSetQm(this, QStringLiteral("SQLAccount"))),
      SqlFkfs(new TDataSetQm(this, QStringLiteral("SqlFkfs")))
{
    setObjectName(QStringLiteral("BillCheckout"));
    setWindowTitle(QStringLiteral("结算"));
    FormStyle = fsNormal;
    BorderStyle = bsDialog;
    Position = poScreenCenter;
    resize(560, 420);
    DataSourceAcc = std::make_unique<TDataSourceQm>();
    DataSourceMaster = std::make_unique<TDataSourceQm>();
    DataSourceFkfs = std::make_unique<TDataSourceQm>();
    // This source can be connected for good because its dataset is the window's own; the other two
    // get theirs in Bind.
    DataSourceFkfs->setDataSet(SqlFkfs);
}

TBillCheckout::~TBillCheckout()
{
    // The handlers on the bill's lines capture this window, so they must come off before it is
    // gone.
    unhook();
}

namespace {

using C = TBillCheckout;
using kit::into;
using kit::plain;

// The figures of the settlement, two to a row.
const kit::FieldRow<C> kAmounts[] = {
    {"QmLabelJehs", "金额", plain<QLabel>, "DBEditJehs", into<&C::DBEditJehs>, nullptr, 0, 0, kit::ReadOnly | kit::AlignRight, 0},
    {"QmLabelGat", "已结", into<&C::QmLabelGat>, "DBEditGat", into<&C::DBEditGat>, nullptr, 0, 0,
     kit::ReadOnly | kit::AlignRight, 1},
    {"QmLabelGatback", "找零", into<&C::QmLabelGatback>, "DBEditGatback", into<&C::DBEditGatback>, nullptr, 1, 0,
     kit::ReadOnly | kit::AlignRight, 1},
    {"QmLabelJEWF", "未结", plain<QLabel>, "DBEditJEWF", into<&C::DBEditJEWF>, nullptr, 1, 0, kit::Display, 0},
    {"QmLabelFkAdvance", "预收", into<&C::QmLabelFkAdvance>, "DBEditFkAdvance", into<&C::DBEditFkAdvance>, nullptr, 2, 0,
     kit::Display, 0},
    {"QmLabelAdvance", "可用预收", into<&C::QmLabelAdvance>, "DBEditAdvance", into<&C::DBEditAdvance>, nullptr, 2, 0,
     kit::ReadOnly | kit::AlignRight, 1},
    {"QmLabelJF", "可用积分:", into<&C::QmLabelJF>, "DBEditJF", into<&C::DBEditJF>, nullptr, 3, 0,
     kit::ReadOnly | kit::AlignRight, 0},
    {"QmLabelJFAdd", "本单积分:", into<&C::QmLabelJFAdd>, "DBEditJFAdd", into<&C::DBEditJFAdd>, nullptr, 3, 0, kit::Display, 1},
};

const kit::FieldRow<C> kMethod[] = {
    {"QmLabelFkfs", "结算方式", plain<QLabel>, "DBLookupBoxFkfs", into<&C::DBLookupBoxFkfs>, nullptr, 0, 0, kit::Stretch},
};

// The ways to pay beyond the accounts, and the settlement's own buttons.
const kit::ButtonRow<C> kPayments[] = {
    {"QmBtnVIPPay", "F1储值卡付", into<&C::QmBtnVIPPay>},
    {"QmBtnSPayForm", "F9移动支付", into<&C::QmBtnSPayForm>},
    {"QmBtnCoupon", "F7收优惠券", into<&C::QmBtnCoupon>},
    {"QmBtnVipJF5", "F8积分优惠", into<&C::QmBtnVipJF5>},
};
const kit::ButtonRow<C> kSettle[] = {
    {"QmBtnCfg", "&S设置", into<&C::QmBtnCfg>},
    {"QmBtnOK", "&O保存结算", into<&C::QmBtnOK>},
    {"QmBtnPrint", "&P保存打印", into<&C::QmBtnPrint>},
    {"QmBtnCancel", "&C取消", into<&C::QmBtnCancel>},
};
const kit::ButtonRow<C> kSettings[] = {
    {"QmBtnSaveCfg", "保存设置", into<&C::QmBtnSaveCfg>},
    {"QmBtnExit", "&X返回", into<&C::QmBtnExit>},
};

}  // namespace

// The field and button tables above fill the window's members through their member pointers. The
// kit calls therefore have to run before the lines that configure those members or give them click
// handlers.
void TBillCheckout::SetupUi()
{
    auto *root = new QVBoxLayout(this);
    PageControl1 = ui::CreateNamed<QStackedWidget>(this, "PageControl1");
    root->addWidget(PageControl1);
    TabSheetPay = ui::CreateNamed<QWidget>(PageControl1, "TabSheetPay");
    TabSheetCfg = ui::CreateNamed<QWidget>(PageControl1, "TabSheetCfg");
    TabSheetPanel = ui::CreateNamed<QWidget>(PageControl1, "TabSheetPanel");
    PageControl1->addWidget(TabSheetPay);
    PageControl1->addWidget(TabSheetCfg);
    PageControl1->addWidget(TabSheetPanel);

    // ---- settlement page ----
    auto *pay = new QVBoxLayout(TabSheetPay);
    auto *sums = new QGridLayout;
    pay->addLayout(sums);
    QFont big = font();
    big.setFamily(QStringLiteral("Arial"));
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    for (const kit::Pair &amount : kit::Fields(*this, kAmounts, kit::Cells{TabSheetPay, sums}, nullptr))
        amount.editor->setFont(big);

    auto *method = new QHBoxLayout;
    kit::Fields(*this, kMethod, kit::Place{TabSheetPay, method}, nullptr);
    // Key and shown text are the same column, so the bill's fkfs field holds the method's name
    // itself, and DBLookupBoxFkfsChange can look the method up by it.
    DBLookupBoxFkfs->KeyField = QStringLiteral("ItemName");
    DBLookupBoxFkfs->ListField = QStringLiteral("ItemName");
    DBLookupBoxFkfs->setMaxVisibleItems(10);
    pay->addLayout(method);
    DBGridAcc = ui::CreateNamed<TDBGridQm>(TabSheetPay, "DBGridAcc");
    DBGridAcc->setFooterRowCount(1);
    pay->addWidget(DBGridAcc, 1);

    auto *buttons = new QHBoxLayout;
    kit::Buttons(*this, kPayments, {TabSheetPay, buttons});
    buttons->addStretch(1);
    kit::Buttons(*this, kSettle, {TabSheetPay, buttons});
    pay->addLayout(buttons);

    // ---- settings page ----
    auto *cfg = new QGridLayout(TabSheetCfg);
    DBCheckBoxPosCash = ui::CreateNamed<QCheckBox>(TabSheetCfg, "DBCheckBoxPosCash", QStringLiteral("保存时显示此结算窗口"));
    DBCheckBoxIsAuto = ui::CreateNamed<QCheckBox>(TabSheetCfg, "DBCheckBoxIsAuto", QStringLiteral("默认自动结算"));
    DBCheckBoxUseAutoLosAsk = ui::CreateNamed<QCheckBox>(TabSheetCfg, "DBCheckBoxUseAutoLosAsk", QStringLiteral("尾款抹零时提示"));
    cfg->addWidget(DBCheckBoxPosCash, 0, 0, 1, 2);
    cfg->addWidget(DBCheckBoxIsAuto, 1, 0, 1, 2);
    cfg->addWidget(DBCheckBoxUseAutoLosAsk, 2, 0, 1, 2);
    auto number = [&](int row, const char *name, const QString &caption) {
        cfg->addWidget(new QLabel(caption, TabSheetCfg), row, 0);
        auto *e = ui::CreateNamed<QLineEdit>(TabSheetCfg, name);
        e->setAlignment(Qt::AlignRight);
        cfg->addWidget(e, row, 1);
        return e;
    };
    DBNumEditAutoLosMoney = number(3, "DBNumEditAutoLosMoney", QStringLiteral("当尾款小于设置时自动抹零"));
    DBNumEditAutoAdvancePay = number(4, "DBNumEditAutoAdvancePay", QStringLiteral("当尾款大于设置时自动预收"));
    DBNumEditAutoAdvanceDec = number(5, "DBNumEditAutoAdvanceDec", QStringLiteral("预收款大于设置时自动冲减"));
    auto *cfgButtons = new QHBoxLayout;
    cfgButtons->addStretch(1);
    kit::Buttons(*this, kSettings, {TabSheetCfg, cfgButtons});
    cfg->addLayout(cfgButtons, 6, 0, 1, 2);
    cfg->setRowStretch(7, 1);

    // Save and print share one handler, which tells them apart by Sender and ends with mrOk or
    // mrYes.
    QmBtnOK->OnClick = [this](QObject *s) { QmBtnOKClick(s); };
    QmBtnPrint->OnClick = [this](QObject *s) { QmBtnOKClick(s); };
    // The mrCancel result is what later makes FormClose undo the changes.
    QmBtnCancel->OnClick = [this](QObject *) { SetModalResult(ui::mrCancel); };
    QmBtnCfg->OnClick = [this](QObject *s) { QmBtnCfgClick(s); };
    QmBtnSaveCfg->OnClick = [this](QObject *s) { QmBtnSaveCfgClick(s); };
    // Returning does not reset the edits. The amount handlers read their limits straight from
    // them, so values typed but not saved still apply until the next showing.
    QmBtnExit->OnClick = [this](QObject *) { PageControl1->setCurrentWidget(TabSheetPay); };
    QmBtnSPayForm->OnClick = [this](QObject *s) { QmBtnSPayFormClick(s); };
    QmBtnVIPPay->OnClick = [this](QObject *s) { QmBtnVIPPayClick(s); };
    // The activated signal comes from a choice of the user and not from setting the box in code,
    // so loading the list or binding the bill adds no settlement line.
    connect(DBLookupBoxFkfs, qOverload<int>(&QComboBox::activated), this, [this](int) {
        // Qt does not let an exception pass out of a slot through its event loop, so the error is
        // shown here, or dropped when the application is not running.
        try {
            DBLookupBoxFkfsChange(true);
        } catch (...) {
            if (AppRunning())
                ShowApplicationException(std::current_exception());
        }
    });
    DBGridAcc->OnQmSetColumnEvent = [this](QObject *s) { DBGridAccQmSetColumnEvent(s); };
    setupPaymentPanels();
    DBGridAcc->installEventFilter(this);
    // Moving between columns of one line does not scroll the dataset, so the amount's read-only
    // state is worked out again when its column is entered.
    connect(DBGridAcc, &grid::DataGrid::columnEntered, this, [this](int column) {
        if (column == DBGridAcc->columnOfField(QStringLiteral("J_Gat")))
            applyAmountReadOnly();
    });
}

void TBillCheckout::FormCreate(QObject *Sender)
{
    PIVIPValidType = Session().OptionInt(QStringLiteral("VIPValidType"));
    PageControl1->setCurrentWidget(TabSheetPay);
    // An open shared list saves a query. Without it the server is asked, leaving out accounts
    // marked with StopUse.
    if (TDataSetQm *shared = TSharedLists().Accounts(); shared && shared->Active())
        SQLAccount->SetData(shared->Data());
    else
        SQLAccount->SQLGet(QStringLiteral("SELECT * FROM Item_Account Where StopUse=0"));
    TQmForm::FormCreate(Sender);
}

// Dereferences SQLMaster, so a bill must be bound before this is called; acc() has the same need
// for SQLAcc.
const checkout::Head &TBillCheckout::head()
{
    return m_head.of(*SQLMaster);
}

const checkout::AccLine &TBillCheckout::acc()
{
    return m_acc.of(*SQLAcc);
}

// Gives the fields of the row SQLAccount stands on. Callers first do a Locate and go on only when
// it succeeds; otherwise they would read some other account.
const checkout::Account &TBillCheckout::account()
{
    return m_account.of(*SQLAccount);
}

// Like account(), this follows the cursor, here that of SqlFkfs, and is meaningful after a
// successful Locate.
const checkout::Method &TBillCheckout::method()
{
    return m_method.of(*SqlFkfs);
}

// The presence of a header column decides whether the matching feature is offered, so kinds of
// bill differ here by their columns. Without a bound bill the answer is false.
bool TBillCheckout::headerHas(const char *name) const
{
    return SQLMaster && SQLMaster->FindField(QLatin1String(name));
}

// Judged by the start of the alias, while isOrder searches the whole of it: an alias such as
// JHOrder would satisfy both.
bool TBillCheckout::isJH() const
{
    return SQLMaster && SQLMaster->QmAlias().startsWith(QLatin1String("JH"), Qt::CaseInsensitive);
}

bool TBillCheckout::isOrder() const
{
    return SQLMaster && SQLMaster->QmAlias().contains(QLatin1String("Order"), Qt::CaseInsensitive);
}

// Connects the window to a bill and shows or hides the controls by the bill's alias and header
// columns. It sets no event handlers; those follow in FormShow, after the save points.
void TBillCheckout::Bind(TQmBillStock *bill)
{
    // Must come first: unhook works on SQLAcc, which still points at the previous bill's lines
    // here.
    unhook();
    BillForm = bill;
    // Both caches depend on the bill: the options are keyed by its name, and the offered accounts
    // by its header columns.
    m_options.reset();
    m_offered.reset();
    SQLMaster = bill->SqlMaster;
    // The methods as the bill knows them, without a server trip.
    if (auto *methods = bill->findChild<TDataSetQm *>(QStringLiteral("SqlFkfs")); methods && methods->Active())
        SqlFkfs->SetData(methods->Data());
    else
        SqlFkfs->SQLGet(QStringLiteral("select * from item_fkfs"));
    DataSourceMaster->setDataSet(SQLMaster);
    DBLookupBoxFkfs->setListSource(DataSourceFkfs.get());
    DBLookupBoxFkfs->loadList();
    DBLookupBoxFkfs->setDataSource(DataSourceMaster.get());
    DBLookupBoxFkfs->setDataField(QStringLiteral("fkfs"));
    DBEditJEWF->setDataSource(DataSourceMaster.get());
    DBEditJEWF->setDataField(QStringLiteral("J_JEWF"));
    SQLAcc = bill->findChild<TDataSetQm *>(QStringLiteral("SQLAcc"));
    if (!SQLAcc)
        throw ui::Exception(QStringLiteral("%1 has no settlement lines").arg(bill->Name()));
    SQLAcc->setQmAlias(QStringLiteral("BillAcc"));
    DataSourceAcc->setDataSet(SQLAcc);
    DBGridAcc->setDataSource(DataSourceAcc.get());
    if (SQLAcc->Active())
        GridEx().InitGridColumns(DBGridAcc);
    DBGridAcc->verticalHeader()->setDefaultSectionSize(42);
    // An alias beginning with XS takes entry 0 and others take entry 2; the middle caption is not
    // picked here.
    const QString advanceCaptions = QStringLiteral("可用预收;可用储值;可用预付");
    QmLabelAdvance->setText(advanceCaptions.section(u';', SQLMaster->QmAlias().startsWith(QLatin1String("XS"), Qt::CaseInsensitive) ? 0 : 2,
                                                    SQLMaster->QmAlias().startsWith(QLatin1String("XS"), Qt::CaseInsensitive) ? 0 : 2));
    // Names the line column that holds the net amount of a line, that is the typed amount less the
    // change. Validation, booking and the check before an insert all go through this name.
    SPayField = isJH() ? QStringLiteral("J_Acc") : QStringLiteral("J_Pay");
    if (isOrder()) {
        // Hiding the change box also stops RefreshPaidDisplay from summing the change, since that
        // asks whether the box is visible.
        QmLabelGatback->hide();
        DBEditGatback->hide();
        QmLabelGat->setText(QmLabelFkAdvance->text());
    }
    // The keys ask whether the button is visible, so hiding it here turns off F9 and plus as well;
    // the same holds for F1 and the next button.
    QmBtnSPayForm->setVisible(SPayField != QLatin1String("J_Acc"));
    QmBtnVIPPay->setVisible(headerHas("J_FkVIP"));
    QmBtnVipJF5->setVisible(headerHas("J_JFDis9"));
    QmBtnCoupon->setVisible(headerHas("J_Coupon1"));
    // The visibility of DBEditFkAdvance also serves as a flag later: the amount due, the paid
    // figure and the amount check each ask for it.
    const bool advanceShown = headerHas("J_FkAdvance");
    QmLabelFkAdvance->setVisible(advanceShown);
    DBEditFkAdvance->setVisible(advanceShown);
    if (advanceShown) {
        DBEditFkAdvance->setDataSource(DataSourceMaster.get());
        DBEditFkAdvance->setDataField(QStringLiteral("J_FkAdvance"));
    }
    const bool points = headerHas("JFSUM");
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelJF, DBEditJF, QmLabelJFAdd, DBEditJFAdd})
        w->setVisible(points);
    if (points) {
        DBEditJFAdd->setDataSource(DataSourceMaster.get());
        DBEditJFAdd->setDataField(QStringLiteral("JFAdd"));
    }
}

// Undoes Bind so that nothing in the window refers to the bill any longer. A call for a bill other
// than the one being served changes nothing.
void TBillCheckout::Release(TQmBillStock *bill)
{
    if (BillForm != bill)
        return;
    // Has to happen before SQLAcc is cleared below, or the handlers would stay on the bill's
    // lines.
    unhook();
    DBGridAcc->setDataSource(nullptr);
    DBLookupBoxFkfs->setDataSource(nullptr);
    DBEditJEWF->setDataSource(nullptr);
    DBEditFkAdvance->setDataSource(nullptr);
    DBEditJFAdd->setDataSource(nullptr);
    DataSourceAcc->setDataSet(nullptr);
    DataSourceMaster->setDataSet(nullptr);
    SQLAcc = nullptr;
    SQLMaster = nullptr;
    BillForm = nullptr;
}

// The stored settings are read once for the bill the window serves (only its
// settings page writes them); each showing puts them back on that page, so
// that what was changed there and not saved is forgotten.
void TBillCheckout::loadOptions()
{
    if (!m_options) {
        // The keys start with the name of the bill's window and are read for the logged-in user,
        // so bill windows with different names keep separate settings.
        const QString key = BillForm->Name();
        const QString user = Session().Locale.LoginUserID;
        m_options = StoredOptions{Session().OptionBool(key + QStringLiteral("_ShowPosCheckOut"), user, false),
                                  Session().OptionBool(key + QStringLiteral("_PosCheckOutIsAuto"), user, false),
                                  Session().OptionBool(key + QStringLiteral("_UseAutoLosAsk"), user, false),
                                  FloatToStr(Session().OptionFloat(key + QStringLiteral("_UseAutoLosMoney"), user, 0)),
                                  FloatToStr(Session().OptionFloat(key + QStringLiteral("_UseAutoAdvancePay"), user, 100)),
                                  FloatToStr(Session().OptionFloat(key + QStringLiteral("_UseAutoAdvanceDec"), user, 0))};
    }
    DBCheckBoxPosCash->setChecked(m_options->showOnSave);
    DBCheckBoxIsAuto->setChecked(m_options->isAuto);
    DBCheckBoxUseAutoLosAsk->setChecked(m_options->losAsk);
    showText(DBNumEditAutoLosMoney, m_options->losMoney);
    showText(DBNumEditAutoAdvancePay, m_options->advancePay);
    showText(DBNumEditAutoAdvanceDec, m_options->advanceDec);
}

void TBillCheckout::QmBtnSaveCfgClick(QObject *)
{
    const QString key = BillForm->Name();
    const QString user = Session().Locale.LoginUserID;
    auto check = [](const QCheckBox *b) { return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
    // Turns the typed text into a number and back, so that stray blanks vanish and text that is no
    // number is stored as 0.
    auto value = [](const QLineEdit *e) { return FloatToStr(e->text().trimmed().toDouble()); };
    SetOption(key + QStringLiteral("_ShowPosCheckOut"), check(DBCheckBoxPosCash), user);
    SetOption(key + QStringLiteral("_PosCheckOutIsAuto"), check(DBCheckBoxIsAuto), user);
    SetOption(key + QStringLiteral("_UseAutoLosAsk"), check(DBCheckBoxUseAutoLosAsk), user);
    SetOption(key + QStringLiteral("_UseAutoLosMoney"), value(DBNumEditAutoLosMoney), user);
    SetOption(key + QStringLiteral("_UseAutoAdvancePay"), value(DBNumEditAutoAdvancePay), user);
    SetOption(key + QStringLiteral("_UseAutoAdvanceDec"), value(DBNumEditAutoAdvanceDec), user);
    // The cache must follow what was written, because loadOptions does not read the stored options
    // again while it is filled.
    m_options = StoredOptions{DBCheckBoxPosCash->isChecked(),       DBCheckBoxIsAuto->isChecked(),
                              DBCheckBoxUseAutoLosAsk->isChecked(), value(DBNumEditAutoLosMoney),
                              value(DBNumEditAutoAdvancePay),       value(DBNumEditAutoAdvanceDec)};
}

void TBillCheckout::QmBtnCfgClick(QObject *)
{
    // Posting comes before the page changes: if it fails, the exception leaves the clerk on the
    // settlement page.
    if (SQLAcc && SQLAcc->State() != db::DataSetState::Browse)
        SQLAcc->Post();
    PageControl1->setCurrentWidget(TabSheetCfg);
}

// F9 and "+" anywhere in the window start a mobile payment.
void TBillCheckout::keyPressEvent(QKeyEvent *event)
{
    // A key gets here only after the focused child has let it pass. On the settings page the
    // payment buttons are not visible, so their keys fall through to the base class.
    if ((event->key() == Qt::Key_F9 || event->key() == Qt::Key_Plus) && QmBtnSPayForm->isVisible()) {
        QmBtnSPayForm->click();
        return;
    }
    if (event->key() == Qt::Key_F1 && QmBtnVIPPay->isVisible()) {
        QmBtnVIPPay->click();
        return;
    }
    TQmForm::keyPressEvent(event);
}

// Tab in the amount column, and Enter there once nothing is left open, post
// the line and go on to the save button.
bool TBillCheckout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGridAcc && event->type() == QEvent::KeyPress && SQLAcc && SQLMaster) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const db::Field *field = DBGridAcc->selectedField();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Enter with an amount still open is left to the grid; Tab moves on regardless of what is
        // open.
        if (field && field->fieldName().compare(QLatin1String("J_Gat"), Qt::CaseInsensitive) == 0
            && (key == Qt::Key_Tab || (enter && num(SQLMaster, "J_JEWF") == 0))) {
            // An exception must not leave an event filter either. After a failed post the key is
            // swallowed and the focus stays in the grid.
            try {
                if (SQLAcc->State() != db::DataSetState::Browse)
                    SQLAcc->Post();
            } catch (...) {
                if (AppRunning())
                    ShowApplicationException(std::current_exception());
                return true;
            }
            QmBtnOK->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return TQmForm::eventFilter(watched, event);
}

// Takes over the events of the bill's lines for the time of one showing. Each slot holds one
// handler: assigning replaces what stood there, and unhook empties the slot without putting an
// earlier handler back.
void TBillCheckout::hook()
{
    if (m_hooked || !SQLAcc)
        return;
    SQLAcc->AfterScroll = [this](db::DataSet &ds) { SQLAccAfterScroll(ds); };
    SQLAcc->AfterPost = [](db::DataSet &) {};
    SQLAcc->AfterDelete = [this](db::DataSet &) { BuildAccountPickList(); };
    SQLAcc->BeforeInsert = [this](db::DataSet &ds) { SQLAccBeforeInsert(ds); };
    if (db::Field *acc = SQLAcc->FindField(QStringLiteral("AccName")))
        acc->OnChange = [this](db::Field &f) { SQLAccAccNameChange(f); };
    if (db::Field *gat = SQLAcc->FindField(QStringLiteral("J_Gat"))) {
        gat->OnValidate = [this](db::Field &f) { SQLAccJ_GatValidate(f); };
        gat->OnChange = [this](db::Field &f) { SQLAccJ_GatChange(f); };
    }
    m_hooked = true;
}

// Relies on SQLAcc still being the dataset that was hooked. The flag makes repeated calls
// harmless, which FormClose depends on.
void TBillCheckout::unhook()
{
    if (!m_hooked || !SQLAcc)
        return;
    SQLAcc->AfterScroll = nullptr;
    SQLAcc->AfterPost = nullptr;
    SQLAcc->AfterDelete = nullptr;
    SQLAcc->BeforeInsert = nullptr;
    if (db::Field *acc = SQLAcc->FindField(QStringLiteral("AccName")))
        acc->OnChange = nullptr;
    if (db::Field *gat = SQLAcc->FindField(QStringLiteral("J_Gat"))) {
        gat->OnValidate = nullptr;
        gat->OnChange = nullptr;
    }
    m_hooked = false;
}

// Prepares one showing. The order matters: save points come first, then the handlers, then the
// figures, and last the lines the window adds by itself, which need both the handlers and the
// figures.
void TBillCheckout::FormShow(QObject *Sender)
{
    // While this is false appendLine leaves the account list alone; the list is built once near
    // the end of the showing.
    m_ready = false;
    TQmForm::FormShow(Sender);
    if (!SQLMaster || !SQLAcc)
        return;
    loadOptions();
    TDataSetQm *M = SQLMaster;
    // 1. the edit-days limit of the user; a bill not yet stored has no
    // stored date the limit could count from, so it is not asked for then
    // (a till saves its receipts through this window one after another).
    const db::Field *nDate = M->FindField(QStringLiteral("NDate"));
    // The old value of the date tells a stored bill from a new one; the date now in the field may
    // have been filled in already.
    const bool stored = nDate && !nDate->oldValue().isNull();
    BillXSPayEditDays = stored ? ReceiptEditDays(Session().Locale.LoginUserID) : 0;
    DBGridAcc->setReadOnly(stored && ReceiptEditDaysOver(BillXSPayEditDays, nDate->oldValue()));
    // 2.
    setResult(0);
    // Taken before the window changes anything, so that cancelling also removes the lines and
    // amounts it adds on its own below.
    m_masterSavePoint = M->SavePoint();
    m_accSavePoint = SQLAcc->SavePoint();
    // The settlement page must be current before the isVisibleTo tests below: a stacked widget
    // hides its other pages, and the boxes on a hidden page would count as not visible.
    PageControl1->setCurrentWidget(TabSheetPay);
    // 3.
    hook();
    // 4. a posted bill's stored values come back out of the balances
    const bool posted = !headerHas("ISOK") || (M->UpdateStatus() != db::UpdateStatus::Inserted && head().ISOK->oldValue().toBool());
    // 5.
    if (headerHas("JFSUM")) {
        // For a posted bill the balance already includes the bill itself, so its earned points are
        // taken off and its used points given back. With a balance of 500, 20 earned and 50 used,
        // 530 are available.
        double points = num(M, "JFSUM");
        if (posted)
            points = points - storedNum(M, "JFAdd") + storedNum(M, "JFDec") + storedNum(M, "JFDec9");
        showText(DBEditJF, FloatToStr(points));
    }
    // 6.
    m_advance = 0;
    {
        // A bill without a partner (a walk-in sale at the till) has no
        // advance to ask for.
        const QString partner = head().ItemBh.text();
        // The partners' advances are kept by their views here.
        const QString partnerTable = isJH() ? QStringLiteral("GysdanEx") : QStringLiteral("KhdanEx");
        try {
            if (!partner.trimmed().isEmpty()) {
                TDataSetQm row(nullptr, QStringLiteral("Advance"));
                OpenSQL(QStringLiteral("SELECT J_Advance FROM %1 Where Itembh=:P1").arg(partnerTable), {partner}, &row);
                if (row.Active() && !row.IsEmpty()) {
                    fields::Num advance{"J_Advance"};
                    advance.bind(row);
                    m_advance = advance.num();
                }
            }
        } catch (const std::exception &) {
            // A partner table without advances offers none.
            m_advance = 0;
        }
        // The same reversal for the advance: a balance of 100 after a bill that drew 30 and paid
        // in 10 gives 100 + 30 - 10 = 120. It also runs when the query found nothing.
        if (posted)
            m_advance = cents(m_advance + storedNum(M, "J_FkAdvanceDec") - storedNum(M, "J_FkAdvance"));
    }
    // No advance shows as an empty box, not as 0.00.
    showText(DBEditAdvance, m_advance == 0 ? QString() : QString::number(m_advance, 'f', 2));
    // 7.
    m_amountDue = checkout::AmountDue({num(M, "J_JEHSSUM"), posted, storedNum(M, "J_JEFK"), storedNum(M, "J_FkJEPay"),
                                       DBEditFkAdvance->isVisibleTo(this), storedNum(M, "J_FkAdvance"), headerHas("J_FkLos"),
                                       storedNum(M, "J_JELosSUM"), storedNum(M, "J_FkLos"), num(M, "J_JETH")});
    // SQLAccBeforeInsert measures the lines against this amount, and its sign decides below
    // whether a minus may be typed.
    showText(DBEditJehs, money(m_amountDue));
    // 8.
    SQLAcc->NumberValidChars = m_amountDue < 0;
    // Money going back (goods taken back) is typed with its minus sign, and
    // only then: without the sign among the amount's characters what is
    // typed is made positive, and the bill could never be paid back.
    if (db::Field *gat = SQLAcc->FindField(QStringLiteral("J_Gat"))) {
        QString chars = gat->validChars();
        // The sign is removed first in either case, since the field keeps its characters between
        // showings: that avoids a second minus, and drops the one a former refund left behind.
        chars.remove(u'-');
        if (m_amountDue < 0)
            chars += u'-';
        gat->setValidChars(chars);
    }
    // 9.
    if (DBEditFkAdvance->isVisibleTo(this) && num(M, "J_JEWF") != 0 && num(M, "J_FkAdvance") != 0) {
        // An amount kept as an advance does not go with a bill that is still open, so it is
        // cleared and the header recalculated before the open amount is used below.
        editing(M);
        head().J_FkAdvance.set(0.0);
        RefreshPaidDisplay(true);
    }
    // 10. the available advance is offered at once
    const int linesBefore = SQLAcc->RecordCount();
    // The account type of an advance, 31 for JH bills and 21 for others. It is searched first
    // among the lines, to avoid a second one, and then among the accounts, which also puts
    // account() on the right row.
    const int advanceType = isJH() ? 31 : 21;
    if (headerHas("J_FkAdvanceDec") && m_advance > 0 && num(M, "J_FkAdvance") == 0
        && !SQLAcc->Locate(QStringLiteral("AccType"), db::Variant(advanceType))
        && SQLAccount->Locate(QStringLiteral("AccType"), db::Variant(advanceType))) {
        // Read before the line is appended, because naming its account may already enter an amount
        // and change J_JEWF. The smaller figure is offered: of an advance of 300 against 200 open,
        // 200 is used.
        const double open = num(M, "J_JEWF");
        appendLine(account().ItemName.text());
        acc().J_Gat.set(m_advance < open ? m_advance : open);
    }
    // 11.
    if (SQLAcc->IsEmpty() || num(M, "J_JEWF") != 0)
        DBLookupBoxFkfsChange(false);
    // 12. a line the window added has its columns set as it came; else
    // they follow the line the grid stands on.
    focusAmount();
    RefreshPaidDisplay(false);
    if (SQLAcc->RecordCount() == linesBefore)
        applyLineColumns();
    BuildAccountPickList();
    prepareScanPay();
    // From here on appendLine renews the account list itself.
    m_ready = true;
}

// Puts the clerk into the amount column of the current line. The grid selects by index, so the
// column found by its field is matched by address to learn its index.
void TBillCheckout::focusAmount()
{
    // The line the window added for the method is whole with its account:
    // posted, the amount is typed into it as into any other line.
    if (SQLAcc && SQLAcc->State() == db::DataSetState::Insert && !acc().AccName.isEmpty())
        SQLAcc->Post();
    if (grid::GridColumn *c = DBGridAcc->FindColumnByField(QStringLiteral("J_Gat"))) {
        for (int i = 0; i < DBGridAcc->columnCountEx(); ++i)
            if (&DBGridAcc->column(i) == c)
                DBGridAcc->setSelectedColumn(i);
        if (!DBGridAcc->hasFocus())
            DBGridAcc->setFocus();
    }
}

// With recalc the header is summed again before anything is shown, and callers rely on this when
// they read J_JEWF right afterwards. Without it the figures are merely displayed.
void TBillCheckout::RefreshPaidDisplay(bool recalc)
{
    if (!SQLMaster)
        return;
    // The window pays the bill and leaves its lines alone.
    if (recalc && BillForm)
        BillForm->MasterSumHeaderOnly();
    // Where the advance has its own box it is left out here: 120 received with 20 of it kept as an
    // advance shows 100.00.
    const double paid = DBEditFkAdvance->isVisibleTo(this) ? num(SQLMaster, "J_FkJEPay") - num(SQLMaster, "J_FkAdvance")
                                                          : num(SQLMaster, "J_FkJEPay");
    showText(DBEditGat, money(paid));
    if (DBEditGatback->isVisibleTo(this)) {
        double back = 0;
        eachValue(*SQLAcc, "J_Back", [&back](const db::Variant &v, int) { back += v.toDouble(); });
        showText(DBEditGatback, money(back));
    }
}

void TBillCheckout::appendLine(const QString &accName)
{
    // The columns take the line's state once it names its account: the empty
    // line in between would open and close the amount column, each time a
    // pass over the grid's geometry. What the line's arrival decides (the
    // account column, the accounts still offered) is decided as it arrives.
    bool accountFixed = false;
    {
        // Holds back the column updates in SQLAccAfterScroll and SQLAccAccNameChange. The flag is
        // also restored when SQLAccBeforeInsert refuses the line with an exception.
        const QScopedValueRollback appending(m_appending, true);
        SQLAcc->Append();
        accountFixed = num(SQLAcc, "J_Gat") != 0;
        // Setting the name triggers SQLAccAccNameChange, which fills in the account's key and type
        // and, with automatic settlement, possibly the amount.
        acc().AccName.set(accName);
    }
    DBGridAcc->ColumnReadOnly(QStringLiteral("AccName"), accountFixed);
    applyAmountReadOnly();
    // The showing offers the accounts once its lines are all there.
    if (m_ready)
        BuildAccountPickList();
}

// Turns the bill's settlement method into a settlement line: the method names an account, the
// account may be replaced by a permitted one, and a line is added unless one already names it.
void TBillCheckout::DBLookupBoxFkfsChange(bool userChange)
{
    Q_UNUSED(userChange);
    if (!SQLMaster || !SQLAcc)
        return;
    editing(SQLMaster);
    // A choice by the clerk is written to the header first; the call from FormShow works with the
    // method the bill already has.
    if (userChange)
        head().fkfs.setValue(DBLookupBoxFkfs->KeyValue());
    const QString method = head().fkfs.text();
    QString name;
    // The local variable hides the accessor of the same name, hence this->method(). An unknown
    // method leaves the name empty, and then no line is added.
    if (SqlFkfs->Locate(QStringLiteral("ItemName"), db::Variant(method)) && this->method().AccName)
        name = this->method().AccName.trimmed();
    const QString restricted = Session().App.RgAccName.trimmed();
    // This is a plain text search in the whole list, not a comparison entry by entry. With
    // "Cash;Card" permitted, the account "Bank" is replaced by the first entry, "Cash". An empty
    // name passes and stays empty.
    if (!restricted.isEmpty() && !restricted.contains(name, Qt::CaseInsensitive))
        name = restricted.section(u';', 0, 0).trimmed();
    if (!name.isEmpty() && !hasLine("AccName", name))
        appendLine(name);
    focusAmount();
}

void TBillCheckout::BuildAccountPickList()
{
    grid::GridColumn *column = DBGridAcc->FindColumnByField(QStringLiteral("AccName"));
    if (!column || !SQLMaster)
        return;
    // What the kind of bill offers stays while the window serves the bill;
    // only the accounts its lines already name come and go.
    if (!m_offered) {
        const checkout::HeaderFeatures h{headerHas("J_FkLos"), headerHas("J_FkAdvanceDec"), headerHas("J_FkSubDec"), isJH()};
        std::vector<int> types;
        // The types are gathered first, so that the second walk can look up the type of each name
        // by its row position.
        eachValue(*SQLAccount, "AccType", [&](const db::Variant &v, int) { types.push_back(v.toInt()); });
        m_offered.emplace();
        eachValue(*SQLAccount, "ItemName", [&](const db::Variant &v, int pos) {
            if (checkout::OffersAccount(types[size_t(pos)], h))
                m_offered->append(v.toString());
        });
    }
    // The current line's own account is among these, so the list offers just what could replace
    // it.
    QStringList used;
    eachValue(*SQLAcc, "AccName", [&](const db::Variant &v, int) { used << v.toString(); });
    QStringList names;
    for (const QString &name : std::as_const(*m_offered))
        if (!used.contains(name))
            names << name;
    // This runs on each scroll, so an unchanged list is not handed to the column again.
    if (column->pickList != names || column->keyList != names)
        SetColumnPickList(column, names.join(u';'), names.join(u';'));
}

// Completes a line once its account is named. A name missing from the account list leaves the
// line's key and type as they were.
void TBillCheckout::SQLAccAccNameChange(db::Field &Sender)
{
    if (!SQLAccount->Locate(QStringLiteral("ItemName"), db::Variant(Sender.asString())))
        return;
    const int type = account().AccType.integer();
    if (db::Field *g = SQLAcc->FindField(QStringLiteral("AccGuid")))
        g->setValue(account().IdenGuid.text());
    if (db::Field *t = SQLAcc->FindField(QStringLiteral("AccType")))
        t->setValue(type);
    // Must follow the setting of the type: entering the open amount runs validation and booking at
    // once, and both read the type from the line.
    if (DBCheckBoxIsAuto->isChecked() && checkout::IsPickMoneyAccount(type))
        acc().J_Gat.set(num(SQLMaster, "J_JEWF"));
    // A line is appended before its account is set: the amount opens now
    // (the window's own appending does that once the line is whole).
    if (!m_appending)
        applyAmountReadOnly();
}

// The amount column takes typing once the line names an account that is paid by amount.
void TBillCheckout::applyAmountReadOnly()
{
    if (!SQLAcc || SQLAcc->IsEmpty())
        return;
    const QString accountName = acc().AccName.text();
    // A line without an account stays closed for amounts, because its type, which decides how an
    // amount is checked and booked, is not known yet.
    DBGridAcc->ColumnReadOnly(QStringLiteral("J_Gat"), accountName.isEmpty() || checkout::AmountReadOnly(acc().AccType.integer()));
}

// The account of a line that carries an amount stays; the amount opens as
// its account allows.
void TBillCheckout::applyLineColumns()
{
    if (!SQLAcc || SQLAcc->IsEmpty())
        return;
    DBGridAcc->ColumnReadOnly(QStringLiteral("AccName"), num(SQLAcc, "J_Gat") != 0);
    applyAmountReadOnly();
}

// Checks a typed amount before the field accepts it; a refusal leaves by exception. Besides
// checking, it sets the change and, where the rules say so, the part kept as an advance.
void TBillCheckout::SQLAccJ_GatValidate(db::Field &Sender)
{
    TDataSetQm *M = SQLMaster;
    const QString account = acc().AccName.text();
    bool getback = false;
    // An account that is not found, or a list without this column, counts as one that gives no
    // change.
    if (SQLAccount->Locate(QStringLiteral("ItemName"), db::Variant(account)) && this->account().Getback)
        getback = this->account().Getback.flag();
    checkout::AmountCheck in;
    in.value = Sender.asFloat();
    // What the line already pays is added back, or it could not be retyped: with 20 open and 80 on
    // this line, the amount is measured against 100.
    in.remaining = num(M, "J_JEWF") + num(SQLAcc, SPayField);
    in.isOrder = isOrder();
    in.accountGivesChange = getback;
    in.autoAdvance = DBNumEditAutoAdvancePay->text().trimmed().toDouble();
    in.accType = acc().AccType.integer();
    in.losLimit = Session().App.RgJ_fkLos;
    in.availableAdvance = m_advance;
    in.currentAdvance = num(M, "J_FkAdvance");
    in.advanceShown = DBEditFkAdvance->isVisibleTo(this);
    // The raising calls below leave by exception, which is why those cases need no break.
    const checkout::AmountResult r = checkout::CheckAmount(in);
    switch (r.error) {
    case checkout::AmountError::None:
        break;
    case checkout::AmountError::OverOpen:
        RaiseMsgFmt(QStringLiteral("%s不能超过未收金额！"), {account});
    case checkout::AmountError::LosLimit:
        RaiseMsgFmt(QStringLiteral("优惠金额不能超过%s元"), {FloatToStr(in.losLimit)});
    case checkout::AmountError::LosOverOpen:
        RaiseMsg(QStringLiteral("BillCheckout2"));
    case checkout::AmountError::AdvanceOver:
        RaiseMsg(QStringLiteral("BillCheckout1"));
    }
    // Set during validation so that the change handler, which runs afterwards, already finds the
    // change to take off.
    acc().J_Back.set(r.back);
    if (r.setAdvance) {
        editing(M);
        head().J_FkAdvance.set(r.advance);
    }
}

// Books an accepted amount: it updates the paid sum in the header, stores the net amount in the
// line, posts, recalculates, and writes off a small remainder if the settings allow it.
void TBillCheckout::SQLAccJ_GatChange(db::Field &)
{
    // The flag stops the handler from entering itself through its own writes, and changes made
    // outside an edit or insert are not booked.
    if (m_inChange || (SQLAcc->State() != db::DataSetState::Edit && SQLAcc->State() != db::DataSetState::Insert))
        return;
    m_inChange = true;
    // The guard also clears the flag when posting or summing throws; otherwise later amounts would
    // go unbooked.
    const auto done = qScopeGuard([this] { m_inChange = false; });
    TDataSetQm *M = SQLMaster;
    const int type = acc().AccType.integer();
    // The net amount booked so far must be read here, before it is overwritten below.
    const double gat = num(SQLAcc, "J_Gat"), back = num(SQLAcc, "J_Back"), before = num(SQLAcc, SPayField);
    // 1.
    editing(M);
    if (type < 10) {
        const fields::Num &pay = head().J_FkJEPay;
        // Replaces the line's old share by the new one. With 150 paid, of which this line had 50,
        // typing 100 with 20 change gives 150 - 50 + 100 - 20 = 180. Types from 10 up leave this
        // sum alone.
        pay.set(M->RoundField(pay.name(), cents(pay.num() - before + gat - back)));
    }
    // 2.
    const double applied = cents(gat - back);
    SQLAcc->FieldByName(SPayField).setValue(applied);
    // Some types also have a header column of their own for the net amount; a type without one, or
    // a bill lacking the column, is passed over.
    if (const char *mirror = checkout::MirrorField(type))
        if (db::Field *f = M->FindField(QLatin1String(mirror)))
            f->setValue(applied);
    // 3.
    SQLAcc->Post();
    // Follows the post because the change shown is summed from the stored values of the lines.
    RefreshPaidDisplay(true);
    // 4. a small remainder is written off on the discount account
    const double open = num(M, "J_JEWF");
    const double writeOff = DBNumEditAutoLosMoney->text().trimmed().toDouble();
    // With a limit of 1, an open 0.40 is written off while exactly 1.00 is not. The test for an
    // existing line of type 11 keeps this to one write-off line and ends the recursion started
    // below.
    if (open != 0 && open < writeOff && !hasLineOfType(11) && headerHas("J_FkLos")
        && SQLAccount->Locate(QStringLiteral("AccType"), db::Variant(11))) {
        // Released early on purpose: the amount of the new line has to pass through this same
        // handler to be booked.
        m_inChange = false;
        appendLine(account().ItemName.text());
        acc().J_Gat.set(open);
        focusAmount();
        return;
    }
    // 5.
    if (DBGridAcc->isEnabled() && open == 0)
        QmBtnOK->setFocus();
}

void TBillCheckout::SQLAccBeforeInsert(db::DataSet &)
{
    double covered = 0;
    eachValue(*SQLAcc, SPayField.toLatin1().constData(), [&covered](const db::Variant &v, int) { covered += v.toDouble(); });
    // Refuses another line, without a message, once the lines cover the bill: for 100 due, lines
    // of 60 and 40 are enough. Absolute values let the same test serve refunds, and with nothing
    // due even the first line is refused.
    if (std::fabs(cents(covered)) >= std::fabs(m_amountDue))
        throw ui::EAbort();
}

void TBillCheckout::SQLAccAfterScroll(db::DataSet &)
{
    // While appendLine is adding a line the columns wait, as that method sets them itself once the
    // account is named.
    if (!SQLAcc || SQLAcc->IsEmpty() || m_appending)
        return;
    applyLineColumns();
    BuildAccountPickList();
}

// The account column first, as wide as the grid leaves beside the amount.
void TBillCheckout::DBGridAccQmSetColumnEvent(QObject *)
{
    grid::GridColumn *acc = DBGridAcc->FindColumnByField(QStringLiteral("AccName"));
    grid::GridColumn *gat = DBGridAcc->FindColumnByField(QStringLiteral("J_Gat"));
    // With a viewport of 500 and an amount column of 120 the account gets 378. It does not go
    // below 80, even if the columns then exceed the view.
    if (acc && gat)
        acc->width = qMax(80, DBGridAcc->viewport()->width() - gat->width - 2);
}

// Saves the settlement and closes the window. The result is set after settle returns, so an
// exception from the save keeps the window open.
void TBillCheckout::QmBtnOKClick(QObject *Sender)
{
    // 1.
    if (SQLAcc->State() != db::DataSetState::Browse)
        SQLAcc->Post();
    // Deleting empty lines moves the cursor, so the clerk's line is remembered by its key to be
    // found again.
    const QString current = SQLAcc->IsEmpty() ? QString() : acc().IdenGuid.text();
    // The lines' moves on the way to the save are not the clerk's: the
    // columns and the accounts offered are set again only if the window
    // stays, for the line it then stands on.
    {
        const db::SlotSuspend<db::DataSet::Notify> still(SQLAcc->AfterScroll);
        try {
            settle(Sender, current);
        } catch (...) {
            // The scroll handler is still suspended at this point, so it is called directly to
            // bring the columns and the account list back in step with the current line.
            SQLAccAfterScroll(*SQLAcc);
            throw;
        }
    }
    // 5.
    SetModalResult(Sender == QmBtnPrint ? ui::mrYes : ui::mrOk);
}

// Cleans up the lines, returns to the remembered line or, if that is gone, looks for one of
// account type 0, and then fires the bill's own save event. Errors are left to the caller.
void TBillCheckout::settle(QObject *Sender, const QString &current)
{
    // 2. empty lines go; a mobile payment's stays, whatever its amount
    {
        // Without this the account list would be rebuilt after each deleted line.
        const db::SlotSuspend<db::DataSet::Notify> quiet(SQLAcc->AfterDelete);
        SQLAcc->First();
        while (!SQLAcc->Eof()) {
            const bool noAccount = acc().AccName.trimmed().isEmpty();
            // A type 8 line is kept even at zero, but still goes if it names no account.
            const bool zero = num(SQLAcc, "J_Gat") == 0 && acc().AccType.integer() != 8;
            if (noAccount || zero)
                SQLAcc->Delete();
            else
                SQLAcc->Next();
        }
    }
    // 3.
    if (current.isEmpty() || !SQLAcc->Locate(QStringLiteral("IdenGuid"), db::Variant(current)))
        SQLAcc->Locate(QStringLiteral("AccType"), db::Variant(0));
    // 4. the bill and its settlement in one apply
    TQmBillEvent::Fire(BillForm->BillEvent->OnBillSaveAfter, Sender);
}

void TBillCheckout::FormClose(QObject *Sender, TCloseAction &Action)
{
    TQmForm::FormClose(Sender, Action);
    const int result = ModalResult();
    // Lines of type 8 or 9 stand for payments already made, so undoing them would lose their
    // record. The close is refused before anything is restored, and the showing goes on.
    if (result != ui::mrOk && result != ui::mrYes && SQLAcc
        && (hasLineOfType(8) || hasLineOfType(9))) {
        Action = caNone;
        MsgBox(QStringLiteral("已经移动支付，请保存结算！"), ui::MB_ICONWARNING);
        return;
    }
    m_ready = false;
    if (result != ui::mrOk && result != ui::mrYes && SQLMaster && SQLAcc) {
        // The handlers come off before the restore, which would otherwise run them on lines that
        // are just being put back.
        unhook();
        SQLAcc->setSavePoint(m_accSavePoint);
        SQLMaster->setSavePoint(m_masterSavePoint);
    }
    // Covers the saved case; after a cancel the handlers are already off and this does nothing.
    unhook();
}

// Shows the settlement window for a bill and returns the window itself, or null if none could be
// opened; the outcome is read from the window afterwards.
TBillCheckout *ShowBillCheckout(TQmBillStock *BillForm, TBillCheckout *Shown, QPointer<TBillCheckout> *Holder)
{
    // The window the bill showed last is the one its name finds: a till
    // shows it for every receipt, and the search walks every open window.
    auto *form = Shown && Shown->BillForm == BillForm
                     ? Shown
                     : qobject_cast<TBillCheckout *>(OpenAppForm(
                           QStringLiteral("TBillCheckout"), BillForm->Name() + QStringLiteral("Checkout"), 0, false));
    if (!form)
        return nullptr;
    // A window that already serves the bill is not bound again, which keeps its cached options and
    // offered accounts between receipts.
    if (form->BillForm != BillForm)
        form->Bind(BillForm);
    // Filled before ShowModal, which does not return until the window closes, so that the bill can
    // reach the window in the meantime. The QPointer turns null by itself if the window is
    // destroyed.
    if (Holder)
        *Holder = form;
    form->ShowModal();
    return form;
}
