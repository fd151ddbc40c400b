/*
 * Counts scanned barcodes against a bill's lines in a modal window, then lets the user save the
 * counts, put them in place of the billed quantities or ship the bill. BillCheckBarcodeCreate must
 * set BillForm and SQLDetail before the window is shown. A scan runs from EditBar through
 * EditBarKeyPress to QmCheckScan, which adds to S_CheckQty on SQLDetail, the bill's own line
 * dataset; the grid shows the lines through SQLBillMx, a filtered cursor cloned from it. Closing
 * goes through done, which asks about unsaved changes unless the bill was shipped.
 */
#include "documents/BillCheckBarcodeFr.h"

#include "core/QmServerClock.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/PosSelectFr.h"
#include "components/buttons/QmBtn.h"
#include "core/QmUserPowers.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsSys.h"
#include "core/QmVCLUtils.h"
#include "documents/EditKeyFilter.h"
#include "documents/QmBillDataFx.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/FieldValues.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>

using fields::same;
using fields::num;
using fields::text;

namespace {

// The columns the check writes on the bill's lines, and reads on its copy.
struct CheckLine
{
    fields::Num S_CheckQty{"S_CheckQty"};
    fields::Num S_SLUnit{"S_SLUnit"};
    fields::Flag IsScpc{"IsScpc"};
    fields::Text Scpc{"Scpc"};

    // Binds the members to the dataset's fields by name, so a loop builds one CheckLine ahead of
    // it and uses it on each row it moves to.
    explicit CheckLine(const db::DataSet &ds) { fields::bindAll(ds, std::tie(S_CheckQty, S_SLUnit, IsScpc, Scpc)); }
};

// setUpColumns splits this at the semicolons and compares without case. A column not listed is
// hidden unless its name starts with BZ_.
const char *const kShownColumns =
    "Hpbh;Hpmc;ggxh;UnitBarcode;HpUnitName;ColorBh;ColorName;SizeBh;SizeName;S_SLUnit;S_SL;S_SLEx;S_CheckQty;S_CheckDif;"
    "S_KCSL;S_Draft;S_Stock;Scpc;ScDate;BzDate;LinkBillNo";

bool isEditing(const db::DataSet &ds)
{
    return ds.State() == db::DataSetState::Edit || ds.State() == db::DataSetState::Insert;
}

// The check's own scanner cleaning: a prefix of the prefix's length, blanks,
// the serial number at the end. (The entry bar cleans differently.)
QString cleanScan(QString code, const TQmAppSettings *app)
{
    if (!app)
        return code;
    if (!app->PiDeBarCodeCleaLeft.isEmpty() && code.startsWith(app->PiDeBarCodeCleaLeft, Qt::CaseInsensitive))
        code = code.mid(app->PiDeBarCodeCleaLeft.size());
    if (app->PiDeBarCodeCleaBlank)
        code.remove(QLatin1Char(' '));
    // Takes off the digits BarcodeWithSerial appends: with length 4, "69012340037" becomes
    // "6901234". Blanks go first so that they do not count as serial digits, and the minimum keeps
    // a short code from being cut past its start.
    if (app->PiUseSerialLen > 0)
        code.chop(std::min<qsizetype>(app->PiUseSerialLen, code.size()));
    return code;
}

}  // namespace

// An invalid colour means the grid keeps its own. For 10 billed, 4 checked is blue, 10 green and
// 12 red; 0 or a negative count has no colour. Zero is tested first, so a line with 0 billed and 0
// checked does not turn green.
QColor CheckBarcodeLineColour(double billedQty, double checkedQty)
{
    if (checkedQty == 0)
        return {};
    if (checkedQty == billedQty)
        return QColor(Qt::green);
    if (checkedQty > billedQty)
        return QColor(Qt::red);
    return checkedQty > 0 ? QColor(Qt::blue) : QColor();
}

TBillCheckBarcode::TBillCheckBarcode(QWidget *owner) : TQmDialogForm(owner)
{
    BorderStyle = bsSizeable;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("条码核对数量"));
    resize(972, 649);
}

TBillCheckBarcode::~TBillCheckBarcode() = default;

void TBillCheckBarcode::SetupUi()
{
    // The base has to run first: it makes the QmBtnOk replaced below and the QmBtnCancel that the
    // button row leaves room for.
    TQmDialogForm::SetupUi();
    // The confirm button has no modal result of its own: it closes only when
    // the shipment went through.
    delete QmBtnOk;
    QmBtnOk = NewQmBtn(this, QStringLiteral("QmBtnOk"), QStringLiteral("&O确认出货"), 0);
    // In a QDialog an auto-default button can answer Enter, the key that ends a scan here, so it
    // is switched off for Cancel and for the buttons of the row.
    QmBtnCancel->setAutoDefault(false);

    SQLBillMx = new TDataSetQm(this, QStringLiteral("SQLBillMx"));
    SQLBillRag = new TDataSetQm(this, QStringLiteral("SQLBillRag"));
    SQLBarcode = new TDataSetQm(this, QStringLiteral("SQLBarcode"));
    SQLBarcode->setQmAlias(QStringLiteral("HpdanBarcode"));
    DataSourceItem = std::make_unique<TDataSourceQm>();
    DataSourceItem->setDataSet(SQLBillMx);
    DataSourceRag = std::make_unique<TDataSourceQm>();
    DataSourceRag->setDataSet(SQLBillRag);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    auto *top = new QHBoxLayout;
    Label1 = ui::CreateNamed<QLabel>(this, "Label1", QStringLiteral("扫描条码"));
    EditBar = ui::CreateNamed<TDBEditQm>(this, "EditBar");
    QFont big = EditBar->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    EditBar->setFont(big);
    EditBar->setMinimumWidth(360);
    EditBar->installEventFilter(new TEditKeyFilter(
        [this](QObject *watched, QKeyEvent &key) {
            // EditBarKeyDown works on this copy and sets it to 0 for a key it has used up; the
            // filter then returns true and the edit does not see the key.
            int code = key.key();
            EditBarKeyDown(watched, code, key.modifiers());
            if (code == 0)
                return true;
            if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
                return false;
            // Return and keypad Enter both reach EditBarKeyPress as '\r', the one character it
            // acts on.
            QChar ch = QLatin1Char('\r');
            EditBarKeyPress(watched, ch);
            return true;
        },
        EditBar));
    top->addWidget(Label1);
    top->addWidget(EditBar);
    top->addStretch(1);
    root->addLayout(top);

    DBGridQm1 = ui::CreateNamed<TDBGridQm>(this, "DBGridQm1");
    DBGridQm1->setDataSource(DataSourceItem.get());
    DBGridQm2 = ui::CreateNamed<TDBGridQm>(this, "DBGridQm2");
    DBGridQm2->setDataSource(DataSourceRag.get());
    root->addWidget(DBGridQm1, 3);
    root->addWidget(DBGridQm2, 1);

    auto *bottom = new QHBoxLayout;
    auto button = [this, bottom](const char *name, const QString &caption) {
        auto *b = ui::CreateNamed<TQmBtn>(this, name);
        b->SetCaption(caption);
        b->setAutoDefault(false);
        b->setMinimumSize(90, 30);
        bottom->addWidget(b);
        return b;
    };
    QmBtnRecheck = button("QmBtnRecheck", QStringLiteral("重新开始"));
    QmBtnRest = button("QmBtnRest", QStringLiteral("还原"));
    QmBtnScpc = button("QmBtnScpc", QStringLiteral("&B自动分配批次"));
    QmBtnScpc->hide();
    QmBtnDelete = button("QmBtnDelete", QStringLiteral("&D删除未核对货品"));
    QmBtnApply = button("QmBtnApply", QStringLiteral("&A扫描数量替换到单据"));
    bottom->addStretch(1);
    QmBtnOk->setMinimumSize(90, 30);
    bottom->addWidget(QmBtnOk);
    QmBtnSave = button("QmBtnSave", QStringLiteral("&S保存"));
    // The dialog's own Cancel sits at the bottom right, outside the row.
    bottom->addSpacing(QmBtnCancel->width() + 8);
    root->addLayout(bottom);

    connect(QmBtnRecheck, &QPushButton::clicked, this, [this] { QmBtnRecheckClick(QmBtnRecheck); });
    connect(QmBtnRest, &QPushButton::clicked, this, [this] { QmBtnRestClick(QmBtnRest); });
    connect(QmBtnScpc, &QPushButton::clicked, this, [this] { QmBtnScpcClick(QmBtnScpc); });
    connect(QmBtnDelete, &QPushButton::clicked, this, [this] { QmBtnDeleteClick(QmBtnDelete); });
    connect(QmBtnApply, &QPushButton::clicked, this, [this] { QmBtnApplyClick(QmBtnApply); });
    connect(QmBtnOk, &QPushButton::clicked, this, [this] { QmBtnOkClick(QmBtnOk); });
    connect(QmBtnSave, &QPushButton::clicked, this, [this] { QmBtnSaveClick(QmBtnSave); });
    for (TDBGridQm *grid : {DBGridQm1, DBGridQm2}) {
        grid->OnGetCellParams = [this](TDBGridQm &g, int, db::Field *field, grid::CellParams &params) {
            DBGridQm1GetCellParams(g, field, params);
        };
        grid->OnQmSetColumnEvent = [this](QObject *sender) { DBGridQm1QmSetColumnEvent(sender); };
    }
}

void TBillCheckBarcode::FormCreate(QObject *Sender)
{
    // 1.
    if (!Session().OptionBool(QStringLiteral("BillS_SLOfCheckQty"), QString(), false)) {
        // The pointers are cleared after the delete because later code tests them: the click
        // handlers for the caption, BillCheckBarcodeCreate before it deletes QmBtnApply again.
        delete QmBtnApply;
        QmBtnApply = nullptr;
        delete QmBtnDelete;
        QmBtnDelete = nullptr;
    }
    PiBillCheckQtyLarger = Session().OptionBool(QStringLiteral("BillCheckQtyLarger"), QString(), false);
    const QString sql = GetDBSetSQL(SQLBarcode);
    SQLBarcode->SetCommandText(sql + QStringLiteral(" WHERE ") + QStringLiteral("Barcode=:P1 or BarcodeEx=:P2"));
    ReloadScaleOption();
    TQmDialogForm::FormCreate(Sender);
}

void TBillCheckBarcode::FormShow(QObject *Sender)
{
    // 2.
    TQmDialogForm::FormShow(Sender);
    // Decides what QmCheckScan does with a count over the limit: true refuses the scan, false, for
    // BillJH, plays the sound and counts it anyway. BillJH also gets no ship button.
    FCheckOver = !BillForm || !same(BillForm->Name(), "BillJH");
    if (!FCheckOver)
        QmBtnOk->hide();
    // These sums feed the grid's footers and are taken off again in done. The check columns are
    // summed only when the lines have S_CheckQty.
    SQLBillMx->AggregatesAdd(QStringLiteral("S_SL"), QStringLiteral("SUM(S_SL)"));
    if (SQLBillMx->FindField(QStringLiteral("S_CheckQty"))) {
        SQLBillMx->AggregatesAdd(QStringLiteral("S_CheckQty"), QStringLiteral("SUM(S_CheckQty)"));
        SQLBillMx->AggregatesAdd(QStringLiteral("S_CheckDif"), QStringLiteral("SUM(S_CheckDif)"));
    }
    DBGridQm1QmSetColumnEvent(DBGridQm1);
    delete DBGridQm2;
    DBGridQm2 = nullptr;
    // Shipping needs a header with a Shipped field and the user's acXSShip right on this bill.
    // QmBtnOkClick uses BillForm without a test and relies on the button being hidden when there
    // is no bill.
    const bool canShip = BillForm && BillForm->SqlMaster->FindField(QStringLiteral("Shipped")) && AppRunning()
                         && UserHasPower(BillForm->Name(), QStringLiteral("acXSShip"));
    if (!canShip)
        QmBtnOk->hide();
    EditBar->setFocus();
}

void TBillCheckBarcode::setUpColumns(TDBGridQm *grid)
{
    if (!grid)
        return;
    // 3. everything read-only but the batch, only the counting columns shown
    const QStringList shown = QString::fromLatin1(kShownColumns).split(u';');
    // Stays null when the bill's own grid has no Scpc column; the batch is then read-only here
    // like the rest.
    const grid::GridColumn *billBatch = nullptr;
    if (BillForm && BillForm->DBGridQm1) {
        const int c = BillForm->DBGridQm1->columnOfField(QStringLiteral("Scpc"));
        if (c >= 0)
            billBatch = &BillForm->DBGridQm1->column(c);
    }
    grid->setProperty("AutoSortMarking", false);
    for (int i = 0; i < grid->columnCountEx(); ++i) {
        grid::GridColumn &col = grid->column(i);
        col.editButtons.clear();
        col.buttonStyle = grid::ButtonStyle::None;
        col.onButtonClick = nullptr;
        col.readOnly = true;
        // The drop-down runs the click handler of the bill's own grid, so a batch is picked here
        // the same way as on the bill.
        if (billBatch && same(col.fieldName, "Scpc")) {
            col.readOnly = false;
            col.buttonStyle = grid::ButtonStyle::DropDown;
            col.onButtonClick = billBatch->onButtonClick;
        }
        // This can hide a column but does not show one, so a listed column that was already hidden
        // stays hidden.
        if (!shown.contains(col.fieldName, Qt::CaseInsensitive) && !col.fieldName.startsWith(QLatin1String("BZ_"), Qt::CaseInsensitive))
            col.visible = false;
        if (same(col.fieldName, "S_SL") || same(col.fieldName, "S_CheckQty") || same(col.fieldName, "S_CheckDif")) {
            // The three parts are for positive, negative and zero values; the lone # in the last
            // leaves a zero blank.
            col.displayFormat = QStringLiteral("#,##0.##;-#,##0.##;#");
            col.footerBold = true;
            col.footerKind = grid::FooterKind::Sum;
            col.footerFormat = col.displayFormat;
        }
        grid->columnChanged(i);
    }
}

void TBillCheckBarcode::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    setUpColumns(qobject_cast<TDBGridQm *>(Sender));
}

void TBillCheckBarcode::DBGridQm1GetCellParams(TDBGridQm &Grid, db::Field *, grid::CellParams &Params)
{
    // 4.
    db::DataSet *rows = Grid.dataSet();
    if (!rows || !rows->Active() || rows->IsEmpty())
        return;
    // The field is not looked at, so the cells of a line share one colour, taken from its billed
    // and checked quantities.
    const QColor colour = CheckBarcodeLineColour(num(*rows, "S_SL"), num(*rows, "S_CheckQty"));
    if (colour.isValid())
        Params.fontColor = colour;
}

void TBillCheckBarcode::QmCheckPlaySound(const QString &fileName)
{
    PlaySoundFile(Session().Locale.AppPath + QStringLiteral("Resource/") + fileName);
}

void TBillCheckBarcode::EditBarKeyDown(QObject *, int &Key, Qt::KeyboardModifiers Shift)
{
    // 6.
    if (Key == Qt::Key_PageUp || Key == Qt::Key_PageDown || Key == Qt::Key_Up || Key == Qt::Key_Down) {
        // Passes the movement key on to the grid while the focus stays in the edit, so the user
        // can browse the lines and go on scanning.
        QKeyEvent press(QEvent::KeyPress, Key, Shift);
        QCoreApplication::sendEvent(DBGridQm1, &press);
        Key = 0;
    } else if (Key == Qt::Key_Space) {
        // Space switches the edit's background between green and white. Key is left set, so the
        // blank still reaches the edit; blanks at the ends are trimmed when Enter comes.
        QPalette p = EditBar->palette();
        const bool green = p.color(QPalette::Base) == QColor(Qt::green);
        p.setColor(QPalette::Base, green ? QColor(Qt::white) : QColor(Qt::green));
        EditBar->setPalette(p);
    }
}

void TBillCheckBarcode::EditBarKeyPress(QObject *, QChar &Key)
{
    if (Key != QLatin1Char('\r'))
        return;
    Key = QChar();
    const QString typed = EditBar->text().trimmed();
    // Cleared before the check because QmCheckScan leaves by an exception when it refuses a code;
    // the edit is then already empty for the next scan.
    EditBar->clear();
    if (!typed.isEmpty())
        QmCheckScan(typed);
}

// Turns one scan into a count: clean the code, split a scale label, look up the goods and unit,
// find the bill line, add the quantity. A refusal leaves by an exception before the line is
// edited, so its count is unchanged.
void TBillCheckBarcode::QmCheckScan(const QString &typed)
{
    // 5.1
    QString code = cleanScan(typed, AppRunning() ? &Session().App : nullptr);
    // 5.2 a scale label: code and weight
    double qty = 0;
    const TQmAppSettings *app = AppRunning() ? &Session().App : nullptr;
    if (app && app->PiScaleUse && !app->PiScaleLeft2.isEmpty() && code.startsWith(app->PiScaleLeft2, Qt::CaseInsensitive)
        && code.size() > 12) {
        // Two characters are dropped, so the prefix is expected to be two long. With prefix "21"
        // and PiScaleBarLen 5, "2112345006783" leaves "12345006783": the code is "12345", the
        // weight "00678" is 678, and the last digit is ignored.
        const QString rest = code.mid(2);
        const int len = std::max(0, app->PiScaleBarLen);
        bool ok = false;
        qty = rest.mid(len, std::max<qsizetype>(0, rest.size() - len - 1)).toDouble(&ok);
        if (!ok)
            qty = 0;
        code = rest.left(len);
    }
    // 5.3
    TDataSetQm *hp = GlobalSQLHP ? GlobalSQLHP : SQLBarcode;
    // An earlier scan may have left the sort order of the selection below on this dataset, so it
    // is removed before the new query.
    hp->setIndexFieldNames(QString());
    const int n = hp->SQLGet(QStringLiteral("Execute ") + QStringLiteral("GetHpdanUnit :P1, :P2, :P3"), TVarArray{QString(), code, QString()});
    if (n == 0) {
        QmCheckPlaySound(QStringLiteral("EventHint10.wav"));
        QmMsgAbort(QStringLiteral("扫描的条码不存在,请核对后重新扫描！！"));
    }
    // Several goods or units share the code, so the user picks one; the lines below read the goods
    // from the row hp then stands on. Cancelling drops the sort order and ends the scan without a
    // count.
    if (n > 1) {
        hp->setIndexFieldNames(QStringLiteral("Hpbh;UnitRate"));
        hp->First();
        if (!PosSelectHpdanEx(QString())) {
            hp->setIndexFieldNames(QString());
            throw ui::EAbort();
        }
    }
    // 5.4
    const QString hpbh = text(*hp, "Hpbh");
    const QString unit = text(*hp, "UnitName");
    // Besides testing for the line, Locate moves SQLDetail to it, and the steps below read and
    // edit that current row. Goods and unit must both match.
    if (!SQLDetail->Locate(QStringLiteral("Hpbh;HpUnitName"), {db::Variant(hpbh), db::Variant(unit)}, db::LocateOptions{true})) {
        QmCheckPlaySound(QStringLiteral("EventHint11.wav"));
        QmMsgAbort(QStringLiteral("扫描的条码在单据中不存在！！ "));
    }
    // 5.5
    const QString baseUnit = text(*SQLDetail, "HpUnit");
    // A label weight of 678 counts as 0.678 on a line whose base unit is the kilogram.
    if (same(baseUnit, "Kg") || baseUnit == QStringLiteral("公斤") || baseUnit == QStringLiteral("千克"))
        qty /= 1000;
    // A plain barcode carries no quantity and counts as one, as does a label whose weight is zero
    // or unreadable. This has to follow the division, or a plain scan of kilogram goods would
    // count 0.001.
    if (qty == 0)
        qty = 1;
    // 5.6 only lines of plain barcodes are counted
    if (num(*SQLDetail, "BarcodeType") != 9)
        return;
    const double checked = num(*SQLDetail, "S_CheckQty");
    const double limit = num(*SQLDetail, "S_SL") * (1 + num(*SQLDetail, "HpLossRate"));
    // The loss rate widens the limit: 100 billed at a rate of 0.05 allow 105, and reaching exactly
    // 105 is accepted. Without FCheckOver the sound is the only effect and the scan goes on to be
    // counted.
    if (checked + qty > limit) {
        QmCheckPlaySound(QStringLiteral("EventQtyOver.wav"));
        if (FCheckOver)
            QmMsgAbortFmt(QStringLiteral("%s 货品不能超出数量%s!"), {hpbh, FloatToStr(limit)});
    }
    if (!isEditing(*SQLDetail))
        SQLDetail->Edit();
    const double now = checked + qty;
    CheckLine(*SQLDetail).S_CheckQty.set(now);
    if (db::Field *dif = SQLDetail->FindField(QStringLiteral("S_CheckDif")))
        dif->setValue(CheckDifference(num(*SQLDetail, "S_SL"), now));
    // Posts to the local dataset; the count reaches the database when the bill is saved.
    SQLDetail->Post();
}

// The second button, No, is the default, so a stray Enter from the scanner does not confirm the
// action.
bool TBillCheckBarcode::askContinue(const QString &caption)
{
    return MsgBoxFmt(QStringLiteral("QmApp_AskContinue"), {caption}, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
           == ui::IDYES;
}

void TBillCheckBarcode::QmBtnApplyClick(QObject *)
{
    // 7.
    if (!askContinue(QmBtnApply ? QmBtnApply->Caption() : QString()))
        return;
    {
        // The inner block ends the disabling before the event below fires, so the grid is live
        // again by then.
        db::ControlsDisabler off(*SQLDetail);
        const CheckLine line(*SQLDetail);
        for (SQLDetail->First(); !SQLDetail->Eof(); SQLDetail->Next()) {
            const double checked = num(*SQLDetail, "S_CheckQty");
            // A line that was not scanned keeps its billed quantity; QmBtnDeleteClick is the way
            // to remove it.
            if (checked <= 0)
                continue;
            SQLDetail->Edit();
            // Scale goods in a unit whose rate is not 1 keep their S_SLUnit; for the others the
            // count replaces it.
            const bool scaled = num(*SQLDetail, "HpScaleType") > 0 && num(*SQLDetail, "UnitRate") != 1;
            if (!scaled)
                line.S_SLUnit.set(checked);
            SQLDetail->Post();
        }
        SQLDetail->First();
    }
    // Fired once, after the last line has its new quantity.
    if (BillForm)
        TQmBillEvent::Fire(BillForm->BillEvent->OnBillMasterSum, nullptr);
}

void TBillCheckBarcode::QmBtnDeleteClick(QObject *)
{
    // 8.
    if (!askContinue(QmBtnDelete ? QmBtnDelete->Caption() : QString()))
        return;
    db::ControlsDisabler off(*SQLDetail);
    // The guids are collected first and the lines deleted afterwards, because a delete during the
    // walk would move the cursor under the loop. The deletions are local, so QmBtnRestClick can
    // still take them back.
    QStringList unchecked;
    for (SQLDetail->Last(); !SQLDetail->Bof(); SQLDetail->Prior())
        if (num(*SQLDetail, "S_CheckQty") == 0)
            unchecked << text(*SQLDetail, "IdenGuid");
    for (const QString &guid : unchecked)
        if (SQLDetail->Locate(QStringLiteral("IdenGuid"), db::Variant(guid)))
            SQLDetail->Delete();
    SQLDetail->First();
}

// Starts the count again on every line, without asking first. It also takes back unit changes, and
// the fields a bill type may lack are tested before they are set.
void TBillCheckBarcode::QmBtnRecheckClick(QObject *)
{
    // 9.
    const bool unitEx = Session().App.PiUseUnitExCalc;
    db::ControlsDisabler off(*SQLDetail);
    const CheckLine line(*SQLDetail);
    for (SQLDetail->First(); !SQLDetail->Eof(); SQLDetail->Next()) {
        SQLDetail->Edit();
        line.S_CheckQty.set(0.0);
        if (db::Field *dif = SQLDetail->FindField(QStringLiteral("S_CheckDif")))
            dif->setValue(0.0);
        if (db::Field *w = SQLDetail->FindField(QStringLiteral("R_SLWeight")))
            w->setValue(0.0);
        db::Field *hpRate = SQLDetail->FindField(QStringLiteral("HpUnitRate"));
        db::Field *rate = SQLDetail->FindField(QStringLiteral("UnitRate"));
        // One of the two resets applies to a line, the rate first: an HpUnitRate of 11.8 with a
        // UnitRate of 12 goes back to 12. Only when the rates agree is S_SLUnit restored from a
        // non-zero S_SLEx.
        if (hpRate && rate && hpRate->asFloat() != rate->asFloat())
            hpRate->setValue(rate->value());
        else if (unitEx && num(*SQLDetail, "S_SLEx") != 0)
            line.S_SLUnit.set(num(*SQLDetail, "S_SLEx"));
        SQLDetail->Post();
    }
    SQLDetail->First();
}

void TBillCheckBarcode::QmBtnRestClick(QObject *)
{
    // 10.
    if (!BillForm)
        return;
    TDataSetQm *master = BillForm->SqlMaster;
    // Open edits are posted first so that they count as changes and are cancelled with the rest.
    // The loop then cancels what is still pending, so unsaved edits of the header and lines go
    // too, not just the scans.
    master->PostAll(master);
    master->CancelUpdatesEx(false);
    for (TDataSetQm *ds : {BillForm->SqlRag, master, SQLDetail})
        if (ds && ds->Active() && ds->ChangeCount() > 0)
            ds->CancelUpdates();
    SQLDetail->First();
}

void TBillCheckBarcode::QmBtnScpcClick(QObject *) {}

void TBillCheckBarcode::QmBtnSaveClick(QObject *)
{
    // 11.
    if (!BillForm)
        return;
    BillForm->QmBillApplyUpdates(false, false);
    BillForm->QmEvent->UpdateState(nullptr);
    // Follows the bill's own save button after the save. FormCloseQuery reads this state: while
    // the button is disabled, closing does not ask.
    QmBtnSave->setEnabled(BillForm->QmBtnSave && BillForm->QmBtnSave->isEnabled());
}

void TBillCheckBarcode::QmBtnOkClick(QObject *)
{
    // 12.1
    setResult(0);
    // The checks below read the lines through SQLBillMx, so a line still being edited is posted
    // first.
    if (isEditing(*SQLDetail))
        SQLDetail->Post();
    // 12.2
    if (PiBillCheckQtyLarger) {
        // With this option a scale line with HpScaleType 5 or more must be fully counted, so 9.8
        // of 10 is refused, and a line flagged IsScpc must have its batch filled in.
        const CheckLine copy(*SQLBillMx);
        const bool batches = bool(copy.IsScpc);
        // The position is restored only after all lines have passed. A refusal leaves by an
        // exception, so the cursor stays on the line that caused it.
        const db::Bookmark here = SQLBillMx->GetBookmark();
        db::ControlsDisabler off(*SQLBillMx);
        for (SQLBillMx->First(); !SQLBillMx->Eof(); SQLBillMx->Next()) {
            if (num(*SQLBillMx, "HpScaleType") >= 5 && num(*SQLBillMx, "S_CheckQty") < num(*SQLBillMx, "S_SL"))
                RaiseMsgFmt(QStringLiteral("@%s扫描数量不能小于开单数量%s!"), {text(*SQLBillMx, "Hpbh"), FloatToStr(num(*SQLBillMx, "S_SL"))});
            if (batches && copy.IsScpc.flag() && text(*SQLBillMx, "Scpc").isEmpty())
                RaiseMsgFmt(QStringLiteral("QmApp_ValidEmpty"),
                            {text(*SQLBillMx, "Hpbh") + u' ' + copy.Scpc->displayLabel()});
        }
        if (SQLBillMx->BookmarkValid(here))
            SQLBillMx->GotoBookmark(here);
    }
    // 12.3
    QString caption = QmBtnOk->text();
    // The question shows the button's caption without its shortcut mark: "&O确认出货" becomes "确认出货".
    caption.remove(QStringLiteral("&O"));
    if (!askContinue(caption))
        return;
    // 12.4 the header alone is sent: the scans stay in the window, saved by a
    // save of their own, and a refusal of the header keeps them as they are.
    TDataSetQm *master = BillForm->SqlMaster;
    if (!isEditing(*master))
        master->Edit();
    // A header field that this bill type does not have is skipped.
    auto set = [master](const char *name, const db::Variant &v) {
        if (db::Field *f = master->FindField(QLatin1String(name)))
            f->setValue(v);
    };
    set("BillState", 6);
    set("ShipTime", db::Variant::fromDateTime(ServerTime(Session())));
    set("Shipper", Session().Locale.LoginUserID);
    set("ShipperName", Session().Locale.LoginUserName);
    master->Post();
    try {
        // The test sits inside the try so that a missing handler takes the same way back as a
        // refusal: the header's changes are cancelled and the error goes on to the caller.
        if (!ApplyUpdatesRemoteEvent)
            throw db::DataSetError(QStringLiteral("%1: Missing data provider").arg(master->Name()));
        ApplyUpdatesRemoteEvent({master}, {}, {}, {}, {}, {}, {});
    } catch (...) {
        // The window opens on saved bills only: the header goes back to as saved.
        master->CancelUpdates();
        throw;
    }
    // With mrOk done skips the save question, so the window closes even when scans are still
    // unsaved.
    done(ui::mrOk);
}

// Asks only when the window closes without a shipment, saving is possible and SQLDetail has
// changes. Yes saves, No restores the bill, and Cancel, the default button, keeps the window open.
void TBillCheckBarcode::FormCloseQuery(QObject *, bool &CanClose)
{
    // 13.
    if (result() == ui::mrOk || !QmBtnSave->isEnabled() || SQLDetail->ChangeCount() == 0)
        return;
    const int answer = MsgBox(QStringLiteral("TTxItemData_ASKSAVE"), ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON3);
    if (answer == ui::IDYES)
        QmBtnSaveClick(QmBtnSave);
    else if (answer == ui::IDNO)
        QmBtnRestClick(QmBtnRest);
    else
        CanClose = false;
}

void TBillCheckBarcode::done(int r)
{
    bool canClose = true;
    if (r != ui::mrOk) {
        // The question may save, and a save can fail. The error is shown here because done can be
        // called from Qt's event handling, which exceptions must not pass through.
        try {
            FormCloseQuery(this, canClose);
        } catch (...) {
            // A failed save keeps the window and the scans.
            if (ui::Application *app = ui::Application::instance())
                app->handleException(std::current_exception());
            else
                ui::showExceptionBox(std::current_exception());
            canClose = false;
        }
    }
    if (!canClose)
        return;
    // Reached only when the window really closes; a cancelled close leaves the size unsaved and
    // the footer sums in place.
    SaveFormSize(this);
    for (const char *name : {"S_SL", "S_CheckQty", "S_CheckDif"})
        SQLBillMx->AggregatesDel(QLatin1String(name));
    TQmDialogForm::done(r);
}

TBillCheckBarcode *BillCheckBarcodeCreate(TQmBillData &bill)
{
    TDataSetQm *lines = bill.SqlDetail;
    auto *window = CreateForm(new TBillCheckBarcode(&bill));
    // FormShow and the button handlers use BillForm and SQLDetail, so both are set here, before
    // the caller shows the window.
    window->BillForm = &bill;
    window->SQLDetail = lines;
    window->SQLBillMx->setQmAlias(lines->QmAlias());
    window->SQLBillMx->CloneCursor(*lines, false, true);
    // Leaves only the lines QmCheckScan can count in the grid. SQLDetail itself is not filtered,
    // so a scan can still find another line there and pass over it.
    window->SQLBillMx->setFilter(QStringLiteral("BarcodeType=9"));
    window->SQLBillMx->setFiltered(true);
    GridEx().InitGridColumns(window->DBGridQm1);
    window->DBGridQm1->PopupMenu = nullptr;
    // Counts are not put on a bill that cannot be saved. FormCreate may have deleted the button
    // already; deleting the null pointer then does nothing.
    if (!bill.QmBtnSave || !bill.QmBtnSave->isEnabled()) {
        delete window->QmBtnApply;
        window->QmBtnApply = nullptr;
    }
    return window;
}

// True only when the shipment went through, since QmBtnOkClick is what closes with mrOk; a save
// followed by a close returns false. The window is destroyed on return, although the bill is its
// parent.
bool BillCheckBarcodeExecute(TQmBillData &bill)
{
    std::unique_ptr<TBillCheckBarcode> window(BillCheckBarcodeCreate(bill));
    return window->ShowModal() == ui::mrOk;
}
