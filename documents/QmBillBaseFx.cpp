/*
 * Runs the common life of a bill form: a header dataset, its lines, and the colour/size rows and
 * serial numbers below the lines. The constructor creates the datasets and routes their events to
 * handlers; FormCreate then resets the state, reads the options and prepares the SQL, and the
 * after-open handlers derive the features from the columns present. Line arithmetic and pricing
 * are left to m_engine, which calls back through its hooks, so that totals and prices pass through
 * BillEvent and a form can put its own handler there. Names, warehouses and bill kinds come from
 * shared lists, used only while they are open.
 */
#include "documents/QmBillBaseFx.h"

#include "core/QmServerClock.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmDataSetSupport.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmUserPowers.h"
#include "core/SharedLists.h"
#include "documents/QmBillPower.h"
#include "documents/QmBillTotals.h"
#include "documents/RagCross.h"
#include "documents/SelectHpModuleFr.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include <cmath>

db::Variant ValueOrZero(const fields::Handle &h)
{
    // A null becomes the zero of the field's own type, so callers can assign or compare without
    // testing for null. The handle must be bound, because the type is read from its field.
    const db::Variant &v = h.value();
    return v.isNull() ? qmdata::ZeroOfType(h->dataType()) : v;
}

namespace {

TDataSetQm *makeDataSet(QObject *owner, const char *name)
{
    return new TDataSetQm(owner, QString::fromLatin1(name));
}

void appendKeep(TDataSetQm &ds, const QString &names)
{
    // Keeps the list separated by single semicolons: "A" and "A;" both become "A;B" when B is
    // added, and an empty list becomes just "B".
    if (!ds.inKeepField.isEmpty() && !ds.inKeepField.endsWith(u';'))
        ds.inKeepField += u';';
    ds.inKeepField += names;
}

bool isEditing(const db::DataSet &ds)
{
    return ds.State() == db::DataSetState::Edit || ds.State() == db::DataSetState::Insert;
}

// A bill's own copy of the session's account list ("SQLAccount", any case).
TDataSetQm *findAccountList(QObject *form)
{
    // The search goes through nested children too, takes the first match and gives null when the
    // form has no such list.
    for (TDataSetQm *ds : form->findChildren<TDataSetQm *>())
        if (ds->objectName().compare(QLatin1String("SQLAccount"), Qt::CaseInsensitive) == 0)
            return ds;
    return nullptr;
}

}  // namespace

// Fills in what a lookup needs from the field it serves, either the partner code or the article
// code; a box for another field is left untouched. The alias comes first because the partner
// source is derived from it.
void QmSelectBoxDefaults(TQmSelectBox &box, const QString &dataField)
{
    if (dataField.compare(QLatin1String("ItemBh"), Qt::CaseInsensitive) == 0) {
        if (box.QmAlias.isEmpty())
            box.QmAlias = QStringLiteral("KhdanSelect");
        // Chosen by the alias as it now stands: "GysdanSelect" leads to GysdanEx, and every other
        // alias, the default "KhdanSelect" included, to KhdanEx.
        if (box.SourceDb.isEmpty())
            box.SourceDb = box.QmAlias == QStringLiteral("GysdanSelect") ? QStringLiteral("GysdanEx") : QStringLiteral("KhdanEx");
        if (box.SourceKeys.isEmpty())
            box.SourceKeys = QStringLiteral("ItemBh");
        if (box.SourceKeys2.isEmpty())
            box.SourceKeys2 = QStringLiteral("Itemmc");
        if (box.KeyField.isEmpty())
            box.KeyField = QStringLiteral("ItemBh");
    } else if (dataField.compare(QLatin1String("Hpbh"), Qt::CaseInsensitive) == 0) {
        if (box.QmAlias.isEmpty())
            box.QmAlias = QStringLiteral("HpdanSelect");
        // For articles the key and the two search columns are overwritten even when the form has
        // set them; only alias and source keep a form's own choice.
        box.KeyField = QStringLiteral("Hpbh");
        if (box.SourceDb.isEmpty())
            box.SourceDb = QStringLiteral("HpdanMx");
        box.SourceKeys = QStringLiteral("Hpbh");
        box.SourceKeys2 = QStringLiteral("Hpmc");
    }
}

namespace {

// The title cell over a grid's indicator drops a menu down.
void openFromIndicatorTitle(TDBGridQm *grid, QMenu *menu)
{
    // Watches the title button for mouse presses. The button is its parent, so the filter lives
    // exactly as long as the button and its plain pointer stays valid, while the menu may go
    // earlier and is therefore held by a QPointer.
    class TitleClick : public QObject
    {
    public:
        TitleClick(QAbstractButton *title, QMenu *menu) : QObject(title), m_title(title), m_menu(menu) {}

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() != QEvent::MouseButtonPress)
                return false;
            if (m_menu)
                m_menu->popup(m_title->mapToGlobal(QPoint(0, m_title->height())));
            // The press is swallowed even when the menu is gone, since the table would otherwise
            // take a click on its corner as "select all".
            return true;
        }

    private:
        QAbstractButton *m_title;
        QPointer<QMenu> m_menu;
    };
    grid->setCornerButtonEnabled(true);
    // Qt keeps the class of the corner button private, so the button is found by its class name
    // among the grid's direct children.
    for (QAbstractButton *b : grid->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
        if (QLatin1String(b->metaObject()->className()) == QLatin1String("QTableCornerButton")) {
            b->setObjectName(QStringLiteral("IndicatorTitle"));
            b->installEventFilter(new TitleClick(b, menu));
        }
}

}  // namespace

// Builds the datasets, their sources and the engine, and only then connects them. The engine holds
// on to SqlMaster and SqlDetail, so both must exist before it is made. No SQL is set here; that is
// left to FormCreate.
TQmBillBase::TQmBillBase(QWidget *owner)
    : TQmForm(owner),
      SqlMaster(makeDataSet(this, "SqlMaster")),
      SqlDetail(makeDataSet(this, "SqlDetail")),
      SqlRag(makeDataSet(this, "SqlRag")),
      SqlSil(makeDataSet(this, "SqlSil")),
      SQLInv(makeDataSet(this, "SQLInv")),
      SclDetail(makeDataSet(this, "SclDetail")),
      SqlRagCross(new TRagCross(this, QStringLiteral("SqlRagCross"))),
      BillEvent(new TQmBillEvent(this)),
      FPower(new TQmModulePower(this)),
      m_engine(std::make_unique<TQmBillEngine>(*SqlMaster, *SqlDetail))
{
    DataSourceQm1 = std::make_unique<TDataSourceQm>();
    DataSourceQm1->setDataSet(SqlMaster);
    DataSourceQm2 = std::make_unique<TDataSourceQm>();
    DataSourceQm2->setDataSet(SqlDetail);
    DataSourceQm3 = std::make_unique<TDataSourceQm>();
    DataSourceRag = std::make_unique<TDataSourceQm>();
    DataSourceRag->setDataSet(SqlRag);
    DataSourceSil = std::make_unique<TDataSourceQm>();
    DataSourceSil->setDataSet(SqlSil);
    DataSourceInv = std::make_unique<TDataSourceQm>();
    DataSourceInv->setDataSet(SQLInv);
    // The lines hang under the header, as the rows and serials later hang under the lines.
    SqlDetail->setQmParentDataSet(SqlMaster);
    // The header's totals follow the line being typed as the grid's footer
    // does, not only once the line is posted (and drop back when it is cancelled).
    auto followLine = [this] {
        // A bill whose totals handler keeps none of the base's totals says so by
        // the property "HeaderKeepsNoLineTotals".
        if (!m_lineTotalsKept && !property("HeaderKeepsNoLineTotals").toBool() && SqlMaster->Active() && !SqlMaster->IsEmpty()
            && billtotals::Behind(*m_engine))
            m_engine->MasterSum();
    };
    // A null field means that no single column changed, so nothing is summed. For a real field
    // only the columns that count in the totals start a sum, which keeps typing in a remark column
    // cheap.
    connect(DataSourceQm2.get(), &db::DataSource::recordChanged, this, [followLine](db::Field *field) {
        if (field && billtotals::CountsIn(field->fieldName()))
            followLine();
    });
    // Back in browse state the line has been either posted or cancelled. The cancelled case
    // matters here: its figures have dropped back and the header must drop with them.
    connect(DataSourceQm2.get(), &db::DataSource::stateChanged, this, [this, followLine] {
        if (SqlDetail->State() == db::DataSetState::Browse)
            followLine();
    });
    // The engine is lent datasets created by the form. CurrentGoods may be exchanged for a shared
    // one in FormCreate.
    m_engine->Clone = SclDetail;
    m_engine->Sil = SqlSil;
    m_engine->CurrentGoods = makeDataSet(this, "SQLHPBill");
    m_engine->SharedData1 = makeDataSet(this, "SQLBillShared1");
    m_engine->SharedData2 = makeDataSet(this, "SQLBillShared2");
    m_engine->StockData = makeDataSet(this, "SQLBillInven");
    QmSelectBoxMaster = new TQmSelectBox(this);
    QmSelectBoxMaster->setObjectName(QStringLiteral("QmSelectBoxMaster"));
    QmSelectBoxDetail = new TQmSelectBox(this);
    QmSelectBoxDetail->setObjectName(QStringLiteral("QmSelectBoxDetail"));
    // The cross view is given both the lines and their rows.
    SqlRagCross->QmKeepZero = true;
    SqlRagCross->SqlDetail = SqlDetail;
    SqlRagCross->SqlRag = SqlRag;
    PopupMenuInv = new QMenu(this);
    PopupMenuInv->setObjectName(QStringLiteral("PopupMenuInv"));
    NInvenColorCurr = PopupMenuInv->addAction(QStringLiteral("当前颜色"));
    NInvenColorCurr->setObjectName(QStringLiteral("NInvenColorCurr"));
    NInvenColorCurr->setCheckable(true);
    PopupMenuInv->addSeparator()->setObjectName(QStringLiteral("NInvenSpea1"));
    NInvenStockCurr = PopupMenuInv->addAction(QStringLiteral("当前仓库"));
    NInvenStockCurr->setObjectName(QStringLiteral("NInvenStockCurr"));
    NInvenStockCurr->setCheckable(true);
    NInvenStockOther = PopupMenuInv->addAction(QStringLiteral("仓库设置"));
    NInvenStockOther->setObjectName(QStringLiteral("NInvenStockOther"));
    connect(NInvenColorCurr, &QAction::triggered, this, [this] { NInvenColorCurrClick(NInvenColorCurr); });
    connect(NInvenStockCurr, &QAction::triggered, this, [this] { NInvenStockCurrClick(NInvenStockCurr); });
    createEditBar();
    // The handlers are only stored at this point. They are lambdas that make the virtual call when
    // an event fires, so it reaches a derived override once that object is built, which a direct
    // call from this constructor could not.
    bindDataSetEvents();
    bindSilEvents();
}

const TBillHeadCols &TQmBillBase::MasterCols() const
{
    return m_masterCols.of(*SqlMaster);
}

const TBillLineCols &TQmBillBase::DetailCols() const
{
    return m_detailCols.of(*SqlDetail);
}

TQmBillBase::~TQmBillBase()
{
    releaseReport();
}

// The datasets call the virtual handlers, so a derived form's override runs
// wherever the framework fires the event.
void TQmBillBase::bindDataSetEvents()
{
    SqlMaster->AfterOpen = [this](db::DataSet &ds) { SqlMasterAfterOpen(ds); };
    SqlMaster->BeforePost = [this](db::DataSet &ds) { SqlMasterBeforePost(ds); };
    SqlMaster->OnNewRecord = [this](db::DataSet &ds) { SqlMasterNewRecord(ds); };
    SqlMaster->OnFieldChange = [this](db::Field &f) { SqlMasterFieldChange(f); };
    SqlDetail->AfterOpen = [this](db::DataSet &ds) { SqlDetailAfterOpen(ds); };
    SqlDetail->AfterOpenEx = [this](TDataSetQm &ds) { SqlDetailAfterOpenEx(ds); };
    SqlDetail->BeforeClose = [this](db::DataSet &ds) { SqlDetailBeforeClose(ds); };
    SqlDetail->AfterPost = [this](db::DataSet &ds) { SqlDetailAfterPost(ds); };
    SqlDetail->BeforeDelete = [this](db::DataSet &ds) { SqlDetailBeforeDelete(ds); };
    SqlDetail->BeforeScroll = [this](db::DataSet &ds) { SqlDetailBeforeScroll(ds); };
    SqlDetail->OnNewRecord = [this](db::DataSet &ds) {
        SqlDetailNewRecord(ds);
        // What the line started with, to tell a line the clerk filled from a blank one.
        if (const db::Field *guid = ds.FindField(QStringLiteral("IdenGuid")); guid && !guid->asString().isEmpty()) {
            // Taken after the new-record handler, so the defaults it wrote count as part of the
            // start. The values are kept per IdenGuid under lower-case field names; a line without
            // an IdenGuid gets no entry.
            QHash<QString, db::Variant> start;
            for (const QString &name : QmBillLineShownFields())
                if (const db::Field *f = ds.FindField(name))
                    start.insert(name.toLower(), f->value());
            m_lineStarts.insert(guid->asString(), std::move(start));
        }
    };
    SqlDetail->OnFieldChange = [this](db::Field &f) { SqlDetailFieldChange(f); };
    SqlDetail->OnFieldValidate = [this](db::Field &f) { SqlDetailFieldValidate(f); };
    BillEvent->OnBillMasterSum = [this](QObject *sender) { BillEventBillMasterSum(sender); };
    BillEvent->OnBillGetPrice = [this](QObject *sender) { BillEventBillGetPrice(sender); };
    BillEvent->OnBillGoto = [this](const QString &billNo) { BillEventBillGoto(billNo); };
    BillEvent->OnBillSaveBefore = [this](QObject *sender) { BillEventBillSaveBefore(sender); };
    BillEvent->OnBillCheckDetail = [this](QObject *sender) { BillEventBillCheckDetail(sender); };
    SqlDetail->AfterScroll = [this](db::DataSet &ds) { SqlDetailAfterScroll(ds); };
    SQLInv->AfterOpen = [this](db::DataSet &ds) { SQLInvAfterOpen(ds); };
    SqlRag->OnNewRecord = [this](db::DataSet &ds) { SqlRagNewRecord(ds); };
    SqlRag->AfterOpen = [this](db::DataSet &ds) { SqlRagAfterOpen(ds); };
    SqlRag->AfterPost = [this](db::DataSet &ds) { SqlRagAfterPost(ds); };
    SqlRagCross->AfterScroll = [this](db::DataSet &ds) { SqlRagCrossAfterScroll(ds); };
    QmEvent->OnCheckReadOnly = [this](QObject *sender, bool &readOnly) { QmEventCheckReadOnly(sender, readOnly); };
    QmEvent->OnQmSaveFace = [this](QObject *sender) { QmEventQmSaveFace(sender); };
    QmSelectBoxMaster->OnGetWhereEx = [this](QObject *box, db::Field *) { return QmSelectBoxMasterGetWhereEx(box); };
    QmSelectBoxMaster->OnSetTextAfter = [this](db::Field *f, const QString &text) { QmSelectBoxMasterSetTextAfter(f, text); };
    QmSelectBoxDetail->OnGetWhereEx = [this](QObject *box, db::Field *) { return QmSelectBoxDetailGetWhereEx(box); };
    QmSelectBoxDetail->OnGetParamValue = [this](const QString &param) { return QmSelectBoxDetailGetParamValue(param); };
    QmSelectBoxDetail->OnSetHpbh = [this](db::Field &f, const QString &hpbh, const QString &unit) {
        QmSelectBoxDetailSetHpbh(f, hpbh, unit);
    };
    QmSelectBoxDetail->OnSetText = [this](db::Field &f, const QString &text) { QmSelectBoxDetailSetText(f, text); };
    // The box hands over a pointer that may be null, while the handler takes a reference, hence
    // the test here and in the next one.
    QmSelectBoxDetail->OnSetTextBefore = [this](db::Field *f, const QString &text) {
        if (f)
            QmSelectBoxDetailSetTextBefore(*f, text);
    };
    QmSelectBoxDetail->OnSetTextAfter = [this](db::Field *f, const QString &text) {
        if (f)
            QmSelectBoxDetailSetTextAfter(*f, text);
    };

    // The way back from the engine to the form. Price and totals go through BillEvent, not
    // straight to the base methods, so that a handler a form has put there is the one that runs.
    TQmBillEngine::Hooks &h = m_engine->hooks;
    h.GetPrice = [this] { TQmBillEvent::Fire(BillEvent->OnBillGetPrice, SqlDetail); };
    h.MasterSum = [this] { TQmBillEvent::Fire(BillEvent->OnBillMasterSum, nullptr); };
    h.UpdateKcCur = [this](const QString &fieldName) { QmUpdateKcCur(fieldName); };
    h.SelectHpModule = [](const QString &hpGuid) { return SelectHpModuleExecute(hpGuid); };
    h.HpModuleInit = [this](const QString &root, const QString &last, const QString &hpGuid) {
        // The content just chosen, when it is this package's; else the stored one.
        TDataSetQm *chosen = TSharedLists().ChosenPackage();
        // The chosen package is trusted only if it is open and was loaded for this very hpGuid,
        // compared without regard to case. Otherwise null is passed on and the stored content is
        // used.
        const db::Param *p = chosen ? chosen->FindParam(QStringLiteral("IdenGuid")) : nullptr;
        if (!chosen || !chosen->Active() || !p || p->value.toString().compare(hpGuid, Qt::CaseInsensitive) != 0)
            chosen = nullptr;
        QmBillHpModuleInit(chosen, root, last, hpGuid);
    };
    h.HpModuleQty = [this](const QString &root, double qty) { QmBillHpModuleQty(root, qty); };
    h.HpModuleCost = [this](const QString &root) { QmBillHpModuleCost(root); };
    // True only when this window is active and the focus rests on the line grid itself; focus on
    // another widget, an editor inside the grid included, gives false.
    h.LineGridFocused = [this] {
        const QWidget *focus = focusWidget();
        return isActiveWindow() && focus && focus->objectName() == QStringLiteral("DBGridQm1");
    };
}

// Brings the form to a known start and prepares every query, in numbered steps. Options and marks
// are read before TQmForm::FormCreate, while the bill kind, the SQL and the rights follow after
// it.
void TQmBillBase::FormCreate(QObject *Sender)
{
    TQmBillEngine &E = *m_engine;
    // 1.
    FDBComboBoxPriceType = nullptr;
    // The combo pointer was cleared just above and the price type starts afresh, so
    // FindPriceTypeCombo looks the combo up again when the header opens.
    E.PriceType = TBillPriceType();
    E.Features.FCalcSil = E.Features.FCalcQtyMustPositive = E.Features.FCalcStockOfCheckQty = false;
    FReturnType = 0;
    // 2. the same article and unit on a second line
    if (AppRunning()) {
        // At 2 a repeated article is not allowed. At 1 the question is switched off and the repeat
        // goes through unasked; at other values the question stays on.
        if (Session().App.PiQmBillMultiHpbhWarn == 2)
            BillEvent->QmAllowmultiHpbh = false;
        QmSelectBoxDetail->IsMultiAsk = Session().App.PiQmBillMultiHpbhWarn != 1;
    }
    // 3. a bill with its own account list starts from the session's
    if (auto *accounts = findAccountList(this)) {
        // (A session that never loaded the list leaves the bill's own query.)
        TDataSetQm *shared = TSharedLists().Accounts();
        if (shared && (shared->Active() || !shared->CommandText.trimmed().isEmpty())) {
            if (shared->Active()) {
                // Pending edits in the shared list are dropped before it is read again, so the
                // bill copies the stored accounts and not somebody's half-made change.
                shared->CancelUpdates();
                shared->Refresh();
            } else {
                shared->Open();
            }
            // The bill works on its own copy of the rows, not on the shared dataset itself.
            accounts->SetData(shared->Data());
        }
    }
    // 4. cutting rules of sales and purchase bills
    E.Options = BillOptions::FromSession(Session());
    // The session's general options are in place by now, and the alias decides whether sales or
    // purchase rules replace two of them. "XS..." and "POSPS" take the sales pair, "JH..." the
    // purchase pair, and any other bill keeps the general values.
    const QString alias = SqlMaster->QmAlias();
    if (alias.startsWith(QLatin1String("XS"), Qt::CaseInsensitive)
        || alias.compare(QLatin1String("POSPS"), Qt::CaseInsensitive) == 0) {
        E.Options.PIBillJEType = Session().OptionInt(QStringLiteral("BillXSJEType"));
        E.Options.PIBillJELosType = Session().OptionInt(QStringLiteral("BillXSLosType"));
    } else if (alias.startsWith(QLatin1String("JH"), Qt::CaseInsensitive)) {
        E.Options.PIBillJEType = Session().OptionInt(QStringLiteral("BillJHJEType"));
        E.Options.PIBillJELosType = Session().OptionInt(QStringLiteral("BillJHLosType"));
    }
    // 5. held stock is switched on by the bills that write it; the stock
    // panel's menu remembers its marks per user
    BillEvent->QmCalcInvenCur = false;
    // Replaces the goods dataset the constructor made, so that bills share one where the program
    // provides it.
    if (GlobalSQLHP)
        E.CurrentGoods = GlobalSQLHP;
    const QString &user = Session().Locale.LoginUserID;
    NInvenStockCurrChecked = Session().OptionBool(QStringLiteral("QmBillData.NInvenStockCurr.Checked"), user, false);
    NInvenColorCurrChecked = Session().OptionBool(QStringLiteral("QmBillData.NInvenColorCurr.Checked"), user, false);
    NInvenStockCurr->setChecked(NInvenStockCurrChecked);
    // Step 16 may delete this action, so the pointer is tested before use.
    if (NInvenColorCurr)
        NInvenColorCurr->setChecked(NInvenColorCurrChecked);
    // 6.
    TQmForm::FormCreate(Sender);
    // 7. the bill kind
    if (TDataSetQm *kinds = TSharedLists().BillKinds(); kinds && kinds->Active()) {
        // The kind is found by the form's own name. A form that the list does not know keeps the
        // BillNaID it already had.
        const db::Variant id = kinds->Lookup(QStringLiteral("BillName"), db::Variant(Name()), QStringLiteral("BillNaID"));
        if (!id.isNull())
            BillNaID = qint16(id.toInt());
    }
    // 8.
    SLastHpbh.clear();
    // The remembered article, colour and size are emptied together, so that nothing from an
    // earlier bill is taken for the current line.
    SLastColorbh.clear();
    SLastSizeBh.clear();
    E.Features.FCalcIsOk = false;
    PiBillIsOkLevel = 0;
    E.Features.FCalcCostPrice = false;
    // 9. header SQL
    appendKeep(*SqlMaster, QStringLiteral("TaxType;TaxRate;TEL;SJ;Address;Fax;Lxr;j_jehssum"));
    if (!alias.isEmpty()) {
        // The query set's SELECT is taken whole: the account set's dictionary
        // lists the shown columns only, and trimming the SELECT to them would
        // drop the goods columns the line rules read (kind, packs, batches).
        SqlMaster->setCommandSQL(GetDBSetSQL(SqlMaster));
        // The command text is taken from the dataset's own CommandSQL after it was set, so the two
        // agree.
        SqlMaster->SetCommandText(SqlMaster->CommandSQL());
        SqlMaster->setSort(GetDataSetSortOption(SqlMaster));
        // 10.
        if (TDataSetQm *rows = SqlMaster->StruField(); rows && rows->Active())
            E.Features.FCalcVoid = rows->Locate(QStringLiteral("Col_Name"), db::Variant(QStringLiteral("UserVoid")));
    }
    // 11. line fields the select list always keeps
    appendKeep(*SqlDetail, QStringLiteral("CkType;HpUnit;HpLossRate;IsScpc;TaxRate;D_DJTax;J_SE;J_JEHS;IsNotCalcStock"));
    // The extra columns are added to the keep list before the line SQL is fetched below, each
    // group only where its option needs it.
    const TQmAppSettings &app = Session().App;
    if (app.PiUseBzDate)
        appendKeep(*SqlDetail, QStringLiteral("BzDays"));
    if (app.PiUseUnitPack)
        appendKeep(*SqlDetail, QStringLiteral("HpUnitRate;UnitRate;UnitPack;ggxh;"));
    else if (app.PiDeBarcodeQtyByGgxh)
        appendKeep(*SqlDetail, QStringLiteral("ggxh;"));
    // 12. line SQL
    QString T = SqlDetail->QmAlias();
    // This alias selects from a table named otherwise in the SQL, so only the prefix of WHERE and
    // ORDER BY changes; the dataset and the engine keep the full alias.
    if (T.compare(QLatin1String("POSPSMX"), Qt::CaseInsensitive) == 0)
        T = QStringLiteral("PSMX");
    E.LineAlias = SqlDetail->QmAlias();
    if (!T.isEmpty()) {
        QString sql = GetDBSetSQL(SqlDetail);
        if (!sql.isEmpty()) {
            // Limits the lines to one bill by the header's key. For the alias JHMX the added text
            // reads "WHERE JHMX.BillGuid=:IdenGuid" and then "ORDER By JHMX.IdenCol". The fetched
            // SELECT must therefore not bring its own WHERE.
            sql += QStringLiteral("\r\n") + QStringLiteral(" WHERE ") + T + u'.' + QStringLiteral("BillGuid") + QStringLiteral("=:")
                   + QStringLiteral("IdenGuid");
            sql += QStringLiteral("\r\n") + QStringLiteral(" ORDER ") + QStringLiteral(" By ") + T + QStringLiteral(".IdenCol");
        }
        SqlDetail->setCommandSQL(sql);
        SqlDetail->SetCommandText(sql);
    }
    // The colour/size rows of the bill, under their lines.
    if (!SqlRag->QmAlias().isEmpty() && SqlRag->CommandText.trimmed().isEmpty()) {
        // Reached only when the form named a table but gave no SQL, so a form's own query stands.
        // The rows are loaded for the whole bill by BillGuid, and BillMxGuid ties each to its
        // line.
        SqlRag->setQmMasterKeyField(QStringLiteral("BillGuid"));
        SqlRag->setQmParentKeyField(QStringLiteral("BillMxGuid"));
        SqlRag->setQmParentDataSet(SqlDetail);
        SqlRag->SetCommandText(QStringLiteral("SELECT * FROM ") + SqlRag->QmAlias() + QStringLiteral(" WHERE BillGuid=:IdenGuid"));
    }
    // The serial numbers of the bill, the same way.
    if (!SqlSil->QmAlias().isEmpty() && SqlSil->CommandText.trimmed().isEmpty()) {
        SqlSil->setQmMasterKeyField(QStringLiteral("BillGuid"));
        SqlSil->setQmParentKeyField(QStringLiteral("BillMxGuid"));
        SqlSil->setQmParentDataSet(SqlDetail);
        SqlSil->SetCommandText(QStringLiteral("SELECT * FROM ") + SqlSil->QmAlias() + QStringLiteral(" WHERE BillGuid=:IdenGuid"));
    }
    // 13. lines keep their entry order among equal sort keys
    QString sort = app.QmBillDetailAutoSort ? GetDataSetSortOption(SqlDetail) : QString();
    // A configured sort of "Hpbh" becomes "Hpbh,IdenCol", and no sort becomes "IdenCol". Without
    // the last key, equal lines could change places.
    sort = sort.isEmpty() ? QStringLiteral("IdenCol") : sort + QStringLiteral(",IdenCol");
    SqlDetail->setSort(sort);
    // 14.
    QmBillLoadPower();
    // 16. the serial panel
    if (app.PiUseSerial > 0 || app.PiUsePieQty)
        QmBillSilPanelInit(QmPanelBottomParent);
    // ... and the stock of the current article beside the lines
    if (app.PiQmBillSQLInv && QmPanelBottomParent) {
        // The panel is made before the stock grid, and the menu is hooked on only if that grid
        // exists.
        QmBillRagPanelInit(QmPanelBottomParent);
        QmBillInvGridInit();
        if (DBGridInv)
            openFromIndicatorTitle(DBGridInv, PopupMenuInv);
        // Deleting the action also takes it out of the menu. The pointer then reads as null, which
        // the test in step 5 relies on.
        delete NInvenColorCurr.data();
    }
    // 17. what the header lookup picks when the form did not say
    if (QWidget *focus = QmSelectBoxMaster->FocusControl(); focus && focus->objectName() == QStringLiteral("DBEditItembh"))
        if (auto *edit = dynamic_cast<TDBEditControlQm *>(focus))
            QmSelectBoxDefaults(*QmSelectBoxMaster, edit->DataField());
}

// Reads the user's rights on this form into FPower. Each early return leaves FPower as it was
// created, with no rights row applied.
void TQmBillBase::QmBillLoadPower()
{
    // A guest session is shown the bill but may do nothing with it.
    if (Session().IsGuest() || !AppRunning())
        return;
    // Without a server connection there are no rights rows to read.
    if (!DefaultRemoteServer)
        return;
    QString module = Name();
    // This form has no rights of its own and goes by those of the plain sales bill.
    if (module.compare(QLatin1String("BillXSAdv1"), Qt::CaseInsensitive) == 0)
        module = QStringLiteral("billxs");
    TDataSetQm rows(nullptr, QStringLiteral("SQLRights"));
    ReadUserPowers(Session().Locale, module, QString(), rows);
    BillPowerFromRows(*FPower, rows, Session().App.RgCkType);
}

// Adapts the form to the header columns that really came back. The features have to be known
// before the confirmation level is read and the update key is put together, as both ask for them.
void TQmBillBase::SqlMasterAfterOpen(db::DataSet &)
{
    TQmBillEngine &E = *m_engine;
    // 1.
    for (const char *name : {"NDate", "ItemBh", "Ywbh", "Ckbh", "Ckbhto", "TaxType", "AssessorBh", "AssessorBh2"})
        SqlMaster->SetFieldDefaultEvent(QLatin1String(name), false);
    // 2.
    E.Features.FromMaster(*SqlMaster);
    // 3. confirmation level and rounding of the bill kind
    if (E.Features.FCalcIsOk && AppRunning()) {
        TDataSetQm kind;
        // Only a result of exactly 1 is accepted, for the bill kind at the session's base
        // warehouse. In the other cases the confirmation level and the rounding keep the values
        // they had.
        if (OpenSQL(QStringLiteral("SELECT BillNaID,BillOkLevel,JeLosType FROM NO_BillID Where BillNaID=:P1 and NoState=0 and BillNoCkbh=:P2"),
                    TVarArray{int(BillNaID), Session().App.SysBaseCkbh}, &kind)
            == 1) {
            fields::Int okLevel{"BillOkLevel"}, losType{"JeLosType"};
            fields::bindAll(kind, std::tie(okLevel, losType));
            PiBillIsOkLevel = okLevel.integer();
            // The rounding of the kind is adopted only by a header that has a J_CalcLos column.
            if (SqlMaster->FindField(QStringLiteral("J_CalcLos")))
                E.Options.PiBillJeSUMLosType = losType.integer();
        }
    }
    // 4. the key of an update
    auto has = [this](const char *name) { return SqlMaster->FindField(QLatin1String(name)) != nullptr; };
    // Starts from the two fields that are put in regardless and adds the optional ones where
    // present. A header with TimeUpdate and IsAuditing but no assessors gives
    // "BillNo,IdenGuid,TimeUpdate,IsAuditing,".
    QString keys = QStringLiteral("BillNo,IdenGuid,");
    if (has("TimeUpdate"))
        keys += QStringLiteral("TimeUpdate,");
    // The assessor columns count only along with IsAuditing; on a header without it they stay out
    // of the key even if they exist.
    if (has("IsAuditing")) {
        keys += QStringLiteral("IsAuditing,");
        if (has("AssessorBh"))
            keys += QStringLiteral("AssessorBh,");
        if (has("AssessorBh2"))
            keys += QStringLiteral("AssessorBh2,");
    }
    if (E.Features.FCalcIsOk)
        keys += QStringLiteral("ISOK,");
    if (E.Features.FCalcVoid)
        keys += QStringLiteral("UserVoid,");
    SqlMaster->inKeyFields = keys;
    // 5. the price-type choice of a form that has one
    FindPriceTypeCombo();
}

bool TQmBillBase::FindPriceTypeCombo()
{
    // The search and the setup happen once, as the pointer is kept until FormCreate clears it. The
    // result tells whether the form has such a combo.
    if (!FDBComboBoxPriceType) {
        FDBComboBoxPriceType = findChild<TDBComboBoxQm *>(QStringLiteral("DBComboBoxPriceType"));
        // A combo that already has items is left as the form filled it, without binding or
        // right-click handling from here.
        if (FDBComboBoxPriceType && FDBComboBoxPriceType->count() == 0)
            PriceTypeComboSetup();
    }
    return FDBComboBoxPriceType;
}

// Exchanges the choices of the combo and of the engine together. Both lists must run in parallel,
// since a key is found by the position of its item.
void TQmBillBase::PriceTypeComboUse(const QStringList &items, const QStringList &keys, const QString &value)
{
    if (!FindPriceTypeCombo())
        return;
    TDBComboBoxQm *combo = FDBComboBoxPriceType;
    TBillPriceType &P = m_engine->PriceType;
    P.Items = items;
    P.KeyItems = keys;
    // Clearing and refilling would send index changes, and an unbound combo would write each
    // passing key into the engine's price type.
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItems(items);
    combo->KeyItems = keys;
    // An unknown value gives -1, so nothing is selected. An unbound combo then leaves the price
    // type empty instead of keeping a key that is not on show.
    combo->setCurrentIndex(int(keys.indexOf(value)));
    // The lines take their prices by the key shown, not by one the refill
    // passed on its way.
    if (P.DataField.isEmpty())
        P.Value = combo->currentIndex() >= 0 ? value : QString();
}

namespace {

// A right click on the price-type combo prices every line again.
class PriceTypeRightClick : public QObject
{
public:
    // The combo is the parent, so the filter goes when the combo does.
    PriceTypeRightClick(TQmBillBase *form, TDBComboBoxQm *combo) : QObject(combo), m_form(form), m_combo(combo) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The context menu event that follows a right click is eaten, so the standard menu does
        // not open on top of the repricing.
        if (event->type() == QEvent::ContextMenu)
            return true;
        if (event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent *>(event)->button() != Qt::RightButton)
            return false;
        // Repricing can throw, and Qt does not support exceptions passing through its event
        // handling. They are caught here and shown while the application runs.
        try {
            m_form->PriceTypeComboRightClick(m_combo);
        } catch (...) {
            if (AppRunning())
                ShowApplicationException(std::current_exception());
        }
        return true;
    }

private:
    TQmBillBase *m_form;
    TDBComboBoxQm *m_combo;
};

}  // namespace

// Fills the combo from the engine's price types and then either binds it to the header or lets it
// steer the engine directly. It adds a filter and a connection on each run, so it should run once
// per combo, which FindPriceTypeCombo sees to.
void TQmBillBase::PriceTypeComboSetup()
{
    TDBComboBoxQm *combo = FDBComboBoxPriceType;
    TBillPriceType &P = m_engine->PriceType;
    // 1.
    combo->setMaxVisibleItems(18);
    combo->installEventFilter(new PriceTypeRightClick(this, combo));
    // 3.-4. (the items go in before the binding shows the header's code)
    P.Setup(SqlMaster->QmAlias(), Session().App.PrViewCostPrice);
    {
        // Signals are held while the list is built and the selection is set to none, so that no
        // price type is chosen by the filling itself.
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItems(P.Items);
        combo->KeyItems = P.KeyItems;
        combo->setCurrentIndex(-1);
    }
    // 2.
    if (SqlMaster->FindField(QStringLiteral("PriceTrace"))) {
        // With the column present the header stores the choice, and the field is also kept in the
        // SELECT. A non-empty DataField is what marks the combo as bound elsewhere in this class.
        P.DataField = QStringLiteral("PriceTrace");
        combo->setDataSource(DataSourceQm1.get());
        combo->setDataField(P.DataField);
        appendKeep(*SqlMaster, QStringLiteral("PriceTrace"));
    } else {
        // Unbound, the chosen key is the bill's price type.
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, combo](int index) { m_engine->PriceType.Value = combo->KeyItems.value(index); });
        // A purchase bill starts at the purchase price (进货价), shown or not:
        // a user who may not see cost prices has no such item in the combo,
        // but his lines take the same price as everyone's, not the first
        // level the combo happens to offer.
        if (SqlMaster->QmAlias().startsWith(QLatin1String("JH"), Qt::CaseInsensitive)) {
            const QSignalBlocker quiet(combo);
            combo->setCurrentIndex(int(combo->KeyItems.indexOf(QStringLiteral("21"))));
            P.Value = QStringLiteral("21");
        }
    }
}

void TQmBillBase::PriceTypeComboRightClick(TDBComboBoxQm *combo)
{
    // A choice not yet written to the header is pushed into the field first; the lines would
    // otherwise be priced by the previous type.
    if (combo->Changing()) {
        combo->setModified(true);
        combo->UpdateData();
    }
    QmBillSetPrice();
}

TDBComboBoxQm *TQmBillBase::PriceTypeCombo() const
{
    return FDBComboBoxPriceType;
}

void TQmBillBase::SqlMasterBeforePost(db::DataSet &DataSet)
{
    // A stamp set for the save in progress wins, so records posted under it carry the same time.
    // Without one, a positive value being the test, the server's clock is read.
    const double now = QmBillSaveStamp > 0 ? QmBillSaveStamp
                                           : ServerDays(Session());
    StampUserTime(&DataSet, now);
}

// Gives a fresh header its defaults: kind, maker, the provisional number, and date and warehouse
// while the application runs. A column the bill does not have is skipped by the helper.
void TQmBillBase::SqlMasterNewRecord(db::DataSet &)
{
    const BillFeatures &F = m_engine->Features;
    auto set = [this](const char *name, const db::Variant &v) {
        if (db::Field *f = SqlMaster->FindField(QLatin1String(name)))
            f->setValue(v);
    };
    set("BillNaID", int(BillNaID));
    const TQmSession &session = Session();
    set("zdrbh", session.Locale.LoginUserID);
    set("zdrmc", session.Locale.LoginUserName);
    set("BillNo", QStringLiteral("NEW"));
    if (AppRunning()) {
        set("NDate", db::Variant::fromDateTime(ServerTime(session)));
        set("Ckbh", session.App.QmDeCkbh);
    }
    // A kind with no confirmation levels has nobody to wait for, so its bills start out confirmed.
    if (PiBillIsOkLevel == 0 && F.FCalcIsOk)
        set("ISOK", true);
    if (db::Field *taxType = SqlMaster->FindField(QStringLiteral("TaxType")); taxType && AppRunning()) {
        // The option holds a type key 0 to 3; any other text leaves the bill a receipt.
        bool isKey = false;
        // Surrounding blanks are ignored. " 1 " gives type 1 and no rate, "2" gives type 2 with
        // the default rate, and "5" or "abc" falls back to type 0.
        const int key = session.App.QmDeTaxRateType.trimmed().toInt(&isKey);
        const QString type = isKey && key >= 0 && key <= 3 ? QString::number(key) : QStringLiteral("0");
        taxType->setAsString(type);
        if (type.toInt() > 1)
            set("TaxRate", session.App.QmDeTaxRate);
    }
    const TBillPriceType &P = m_engine->PriceType;
    // Only a bound combo needs a start value in the header, and it is the first key offered.
    if (P.Exists && !P.DataField.isEmpty() && !P.KeyItems.isEmpty()) {
        if (db::Field *f = SqlMaster->FindField(P.DataField))
            f->setAsString(P.KeyItems.first());
        if (P.KeyItems.first() == QStringLiteral("101"))
            set("PriceTypeJH", 21);
    }
}

// Reacts to a header edit in three steps: a saved bill may lose its number, its lines may be
// stamped again, and names and balances are refreshed from the code entered.
void TQmBillBase::SqlMasterFieldChange(db::Field &Sender)
{
    const QString &name = Sender.fieldName();
    auto is = [&name](const char *n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    const db::UpdateStatus status = SqlMaster->UpdateStatus();
    // A bill that was not yet stored already carries "NEW" as its number, so the first two steps
    // concern stored bills only.
    const bool saved = SqlMaster->State() != db::DataSetState::Insert
                       && (status == db::UpdateStatus::Unmodified || status == db::UpdateStatus::Modified);
    TDataSetQm *kinds = TSharedLists().BillKinds();
    // Locate also moves the shared list to this form's row, and kindSet reads its columns from
    // there.
    if (saved && kinds && kinds->Active() && kinds->Locate(QStringLiteral("BillName"), db::Variant(Name()))) {
        // 1. a saved bill moved to another day or another numbering key is numbered again
        auto kindSet = [kinds](const char *column) {
            // A switch counts as on when it holds something other than null, empty text or "0"; a
            // missing column counts as off.
            const db::Field *f = kinds->FindField(QLatin1String(column));
            return f && !f->isNull() && !f->asString().isEmpty() && f->asString() != QStringLiteral("0");
        };
        const bool changed = !(Sender.value() == Sender.oldValue());
        bool renumber = false;
        // Only the whole day matters, taken by floor: going from 45000.3 to 45000.9 keeps the
        // number, while 45001.1 is another day and asks for a new one if the kind numbers by date.
        if (is("NDate"))
            renumber = std::floor(Sender.asDateTime()) != std::floor(Sender.oldValue().toDouble()) && kindSet("DateMode");
        else if (changed && is("ItemBh"))
            renumber = kindSet("BillNoItembh");
        else if (changed && is("Ckbh"))
            renumber = kindSet("BillNoLinkCkbh");
        else if (changed && is("TaxType"))
            renumber = kindSet("BillNoTaxType");
        if (renumber) {
            if (!isEditing(*SqlMaster))
                SqlMaster->Edit();
            // Puts back the same placeholder that a new header starts with.
            MasterCols().BillNo.set(QStringLiteral("NEW"));
        }
        // 2. lines follow the bill's new date
        if (is("NDate") && SqlDetail->Active() && DetailCols().TimeUpdate) {
            // The current line and the filter are noted before the loop, because the loop moves
            // the cursor and switches the filter off.
            const QString current = SqlDetail->IsEmpty() ? QString() : DetailCols().IdenGuid.text();
            const QString filter = SqlDetail->Filter();
            const bool filtered = SqlDetail->Filtered();
            // Besides stopping the repainting, disabled controls keep SqlDetailAfterPost from
            // summing the bill after every line.
            db::ControlsDisabler disabled(*SqlDetail);
            // Lines hidden by the filter belong to the bill as well and must get the new stamp.
            SqlDetail->setFiltered(false);
            // One time is read for the whole loop, so that all lines end with an equal TimeUpdate.
            const double now = QmServerTime();
            for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
                SqlDetail->Edit();
                DetailCols().TimeUpdate.setValue(db::DateTime{now});
                SqlDetail->Post();
            }
            // The filter is put back before the search, so the cursor returns to the line among
            // those that are visible again.
            SqlDetail->setFilter(filter);
            SqlDetail->setFiltered(filtered);
            if (!current.isEmpty())
                SqlDetail->Locate(QStringLiteral("IdenGuid"), db::Variant(current));
        }
    }
    // 3. names follow their codes
    auto fill = [this](const char *target, TDataSetQm *list, const char *key, const char *column, const db::Variant &code) {
        db::Field *f = SqlMaster->FindField(QLatin1String(target));
        // A missing target column or a list that is not loaded leaves the name as it was.
        if (!f || !list || !list->Active())
            return;
        f->setValue(list->Lookup(QLatin1String(key), code, QLatin1String(column)));
    };
    if (is("Ckbh")) {
        fill("Ckmc", TSharedLists().Warehouses(), "Key_", "Text", Sender.value());
    } else if (is("Ckbhto")) {
        fill("ckmcto", TSharedLists().Warehouses(), "Key_", "Text", Sender.value());
    } else if (is("Ywbh")) {
        fill("Ywmc", TSharedLists().Staff(), "Rybh", "Ywmc", Sender.value());
        fill("RyDept", TSharedLists().Staff(), "Rybh", "RyDept", Sender.value());
        fill("RyDeptText", TSharedLists().Staff(), "Rybh", "RyDeptText", Sender.value());
    } else if (is("ItemBh")) {
        partnerBalancesFollow(Sender);
    } else if (is("AssessorBh") || is("AssessorBh2")) {
        db::Field *target = SqlMaster->FindField(is("AssessorBh") ? QStringLiteral("AssessorMc") : QStringLiteral("AssessorMc2"));
        if (target) {
            // The user's own name is at hand in the session; only another assessor costs a query.
            const QString user = Sender.asString();
            if (user == Session().Locale.LoginUserID)
                target->setValue(Session().Locale.LoginUserName);
            else
                target->setValue(GetSQLValue(QStringLiteral("Select UserName From UserInfo Where UserID=:P1"), TVarArray{user},
                                             QStringLiteral("UserName")));
        }
    }
}

// What the partner owes, has paid ahead and left on deposit show beside it on
// every bill that has the fields, however the partner was entered (typed,
// picked, taken over from another bill): the header's fields of the
// partner's names take the partner's figures.
void TQmBillBase::partnerBalancesFollow(const db::Field &partner)
{
    // The lookup's source table tells customers from suppliers. Without a code, or with a source
    // that is neither of the two, the figures on the header stay as they are.
    const QString code = partner.asString().trimmed();
    const QString source = QmSelectBoxMaster ? QmSelectBoxMaster->SourceDb : QString();
    const bool customers = source.compare(QLatin1String("KhdanEx"), Qt::CaseInsensitive) == 0;
    if (code.isEmpty() || (!customers && source.compare(QLatin1String("GysdanEx"), Qt::CaseInsensitive) != 0))
        return;
    // Suppliers hold no deposits.
    QList<db::Field *> targets;
    QStringList columns;
    // Only columns that the header has and that can be written are asked for. A customer bill with
    // J_DueSUM and J_Sub sends "SELECT J_DueSUM, J_Sub FROM KhdanEx WHERE ItemBh=:P1"; a supplier
    // bill leaves J_Sub out.
    for (const char *name : {"J_DueSUM", "J_Advance", "J_Sub"})
        if (db::Field *f = SqlMaster->FindField(QLatin1String(name)); f && !f->readOnly() && (customers || qstrcmp(name, "J_Sub") != 0)) {
            targets << f;
            columns << QLatin1String(name);
        }
    if (targets.isEmpty())
        return;
    TDataSetQm row(nullptr, QStringLiteral("PartnerBalances"));
    OpenSQL(QStringLiteral("SELECT %1 FROM %2 WHERE ItemBh=:P1")
                .arg(columns.join(QStringLiteral(", ")), customers ? QStringLiteral("KhdanEx") : QStringLiteral("GysdanEx")),
            {code}, &row);
    // A code that is not found, for instance one typed only in part, does not clear the figures
    // shown.
    if (row.IsEmpty())
        return;
    // Equal figures are not written, so that no needless change events are fired on the header.
    for (db::Field *f : targets)
        if (const db::Field *from = row.FindField(f->fieldName()); from && !(f->value() == from->value()))
            f->setValue(from->value());
}

// Sets the lines up after each opening. The features come first, since the pack calculation, the
// serial and batch type and the event binding build on them, and the clone is opened last.
void TQmBillBase::SqlDetailAfterOpen(db::DataSet &)
{
    TQmBillEngine &E = *m_engine;
    // The start values belong to lines of the data shown before and would no longer match.
    m_lineStarts.clear();
    // 1. the line field the article lookup fills
    if (QmDeltailPickField.isEmpty() && !QmSelectBoxDetail->KeyField.isEmpty()
        && SqlDetail->FindField(QmSelectBoxDetail->KeyField))
        QmDeltailPickField = QmSelectBoxDetail->KeyField;
    // 2. the features of the line columns
    E.Features.FromDetail(*SqlDetail, E.Options);
    // Stays 0 when the lines carry no batches, the list is not open or it lacks the column.
    FCalcScpcType = 0;
    if (E.Features.FCalcScpc)
        if (TDataSetQm *kinds = TSharedLists().BillKinds(); kinds && kinds->Active() && kinds->FindField(QStringLiteral("BillScpc")))
            FCalcScpcType = kinds->Lookup(QStringLiteral("BillName"), db::Variant(Name()), QStringLiteral("BillScpc")).toInt();
    // Packs are calculated only when the lines have a quantity feature and both columns that the
    // calculation needs.
    SqlDetail->CalcUnitPack = E.Features.FCalcQty && SqlDetail->FindField(QStringLiteral("UnitPack"))
                              && SqlDetail->FindField(QStringLiteral("Ggxh"));
    // 4. the fields that run the line calculation, and how line fields show and take text
    E.BindLineEvents();
    if (db::Field *unit = SqlDetail->FindField(QStringLiteral("HpUnitName")))
        unit->OnSetText = [this](db::Field &f, const QString &text) { SqlDetailHpUnitNameSetText(f, text); };
    if (SqlDetail->FindField(QStringLiteral("Ggxh")))
        if (db::Field *f = SqlDetail->FindField(QStringLiteral("D_DJGgxh")))
            f->OnGetText = [this](db::Field &field, QString &text, bool display) { SqlDetailFieldGetText(field, text, display); };
    BindBillLineTextHandlers(*SqlDetail, FPower && FPower->acNegative,
                             Session().App.PiUseUnitPack && SqlDetail->CalcUnitPack,
                             AppEvents());
    // 3. the clone counts what the lines count
    E.OpenClone();
}

void TQmBillBase::SqlDetailAfterOpenEx(TDataSetQm &)
{
    m_engine->OpenClone();
}

void TQmBillBase::SqlDetailAfterPost(db::DataSet &DataSet)
{
    // Loops that post many lines with controls disabled skip the sum here, so such a loop must
    // fire the totals itself when they can have changed.
    if (!DataSet.ControlsDisabled())
        TQmBillEvent::Fire(BillEvent->OnBillMasterSum, SqlDetail);
}

void TQmBillBase::SqlDetailBeforeClose(db::DataSet &)
{
    // The clone shares the life of the lines and is closed ahead of them; SqlDetailAfterOpen opens
    // it again.
    SclDetail->Close();
}

void TQmBillBase::SqlDetailBeforeDelete(db::DataSet &) {}

void TQmBillBase::SqlDetailBeforeScroll(db::DataSet &)
{
    // Serials hang under the current line, so one still being entered is posted before the cursor
    // leaves that line.
    if (SqlSil->Active() && isEditing(*SqlSil))
        SqlSil->Post();
}

// Hands the header's values down to a new line: partner, tax rate, confirmation, the link to the
// bill, date and warehouse. Each is copied only where both sides have the column.
void TQmBillBase::SqlDetailNewRecord(db::DataSet &)
{
    const BillFeatures &F = m_engine->Features;
    auto header = [this](const char *name) { return SqlMaster->FindField(QLatin1String(name)); };
    auto line = [this](const char *name) { return SqlDetail->FindField(QLatin1String(name)); };
    if (header("ItemBh") && line("ItemBh"))
        line("ItemBh")->setValue(header("ItemBh")->value());
    if (header("TaxRate") && line("TaxRate")) {
        // The rate is only a starting value, so the change handlers rest while it is set and no
        // tax is worked out on an empty line.
        ChangeHandlersOff off{line("TaxRate")};
        line("TaxRate")->setValue(header("TaxRate")->value());
    }
    if (F.FCalcIsOk && header("ISOK") && line("ISOK"))
        line("ISOK")->setValue(header("ISOK")->value());
    if (line("BillGuid") && header("IdenGuid"))
        line("BillGuid")->setValue(header("IdenGuid")->value());
    // Set while the parts of a package are being added; the line then gets the package's root and,
    // where known, its last guid.
    if (!SCurrentRootGuid.isEmpty() && line("RootGuid")) {
        line("RootGuid")->setValue(SCurrentRootGuid);
        if (!SCurrentLastGuid.isEmpty() && line("LastGuid"))
            line("LastGuid")->setValue(SCurrentLastGuid);
        // The server numbers IdenCol where it keeps it (a read-only field): a
        // line of a package then stands after the package's lines by that number.
        if (line("IdenCol") && !line("IdenCol")->readOnly())
            line("IdenCol")->setValue(FCurrentLastIden);
    }
    if (header("NDate") && line("NDate"))
        line("NDate")->setValue(header("NDate")->value());
    // The warehouse: the header's, or the last line's where lines choose their own.
    if (header("Ckbh") && line("Ckbh")) {
        // Suppose the header has warehouse "01" and the last line "03": the new line takes "03"
        // when both line-warehouse options are on and the column is visible in the grid, otherwise
        // "01".
        QString code = header("Ckbh")->asString();
        if (Session().App.PiQmBillMxCkbhLast && Session().App.PIQmBillMxUseMultiCk
            && !SqlDetail->QmAlias().isEmpty()) {
            TDataSetQm *rows = SqlDetail->StruField();
            const bool visible = rows && rows->Active() && rows->Locate(QStringLiteral("Col_Name"), db::Variant(QStringLiteral("Ckbh")))
                                 && TColumnSetting(*rows).Col_VisibleInGrid.flag();
            if (visible && SclDetail->Active() && !SclDetail->IsEmpty()) {
                // The last line is read from the clone, because moving SqlDetail itself would
                // leave the record being inserted.
                SclDetail->Last();
                fields::Text lastCkbh{"Ckbh"};
                lastCkbh.bind(*SclDetail);
                const QString last = lastCkbh.text();
                if (!last.isEmpty())
                    code = last;
            }
        }
        TDataSetQm *ck = TSharedLists().Warehouses();
        // The code is written only if the warehouse list knows it, together with its name and
        // type. With an unknown code the line's warehouse stays unset.
        if (ck && ck->Active() && ck->Locate(QStringLiteral("Key_"), db::Variant(code))) {
            // Change and validate handlers both rest, as this default comes straight from the list
            // and should not start a recalculation.
            ChangeHandlersOff off{line("Ckbh")};
            db::SlotSuspend<db::FieldNotify> validate(line("Ckbh")->OnValidate);
            fields::Handle key{"Key_"}, text{"Text"}, type{"CkType"};
            fields::bindAll(*ck, std::tie(key, text, type));
            line("Ckbh")->setValue(key.value());
            if (line("Ckmc"))
                line("Ckmc")->setValue(text.value());
            if (line("CkType"))
                line("CkType")->setValue(type.value());
        }
    }
}

// Does nothing here. It is bound to the unit field when the lines open, so a derived form has only
// to override it to take typed unit names.
void TQmBillBase::SqlDetailHpUnitNameSetText(db::Field &, const QString &) {}

void TQmBillBase::SqlDetailFieldChange(db::Field &Sender)
{
    // The line rules live in the engine; this handler is the place where a derived form can add
    // its own before or after them.
    m_engine->DetailFieldChange(Sender);
}

void TQmBillBase::SqlDetailFieldValidate(db::Field &Sender)
{
    m_engine->DetailFieldValidate(Sender);
}

void TQmBillBase::SqlDetailFieldGetText(db::Field &Sender, QString &Text, bool DisplayText)
{
    m_engine->DetailFieldGetText(Sender, Text, DisplayText);
}

void TQmBillBase::BillEventBillGoto(const QString &) {}

void TQmBillBase::BillEventBillMasterSum(QObject *)
{
    // While the flag is up the line totals are left alone, which lets MasterSumHeaderOnly fire the
    // same event without a new count of the lines.
    if (!m_lineTotalsKept)
        m_engine->MasterSum();
}

void TQmBillBase::MasterSumHeaderOnly()
{
    // The rollback restores the flag's former value on leaving, by an exception too, so nested
    // calls do not switch the line totals back on early.
    const QScopedValueRollback kept(m_lineTotalsKept, true);
    TQmBillEvent::Fire(BillEvent->OnBillMasterSum, nullptr);
}

void TQmBillBase::BillEventBillGetPrice(QObject *)
{
    // The partner is the header's when the header lookup serves its editor.
    auto *edit = qobject_cast<TDBEditQm *>(QmSelectBoxMaster->FocusControl());
    // Visibility matters: a lookup whose editor is hidden serves no partner, and the engine then
    // gets an empty field name. Field and source are handed over anew on each run, since a form
    // may have changed them.
    m_engine->MasterPickField = edit && edit->isVisible() ? edit->DataField() : QString();
    m_engine->MasterSourceDb = QmSelectBoxMaster->SourceDb;
    m_engine->GetPrice();
}

bool TQmBillBase::QmBillCheckChang()
{
    // What is still being typed counts as a change.
    UpdateActiveControlData(this);
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return false;
    // Pending records are posted before the status is read, because an edit still open would not
    // show up in the change counts.
    SqlMaster->PostAll(SqlMaster);
    const db::UpdateStatus status = SqlMaster->UpdateStatus();
    // A new bill counts once its record has been posted, not while it is still in insert state.
    // Changed lines alone are enough, and ModifiEx can report a change of its own.
    return status == db::UpdateStatus::Modified
           || (status == db::UpdateStatus::Inserted && SqlMaster->State() != db::DataSetState::Insert)
           || (SqlDetail->Active() && SqlDetail->ChangeCount() > 0) || SqlMaster->ModifiEx();
}

void TQmBillBase::QmBillQtyCalc(TDataSetQm &DataSet, const QString &vFieldName)
{
    // This and the next methods only pass the call to the engine, so that the form's callers need
    // not know it.
    m_engine->QtyCalc(DataSet, vFieldName);
}

void TQmBillBase::QmBillQtyInit(TDataSetQm &DataSet)
{
    m_engine->QtyInit(DataSet);
}

void TQmBillBase::QmBillDeleZero()
{
    m_engine->DeleZero();
}

void TQmBillBase::QmBillSetPrice()
{
    m_engine->SetPrice();
}
