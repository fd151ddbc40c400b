/*
 * Runs the options dialog of an account set: company data, option controls built from catalogue
 * rows, highlight colour, SMS password and bill numbering. SetupUi makes the datasets and fixed
 * widgets; FormCreate then opens the datasets, has buildPages turn catalogue rows into m_controls,
 * loads the stored values and connects the signals last. OK checks the input, posts the control
 * values into SqlOption and applies them together with the company data. The colour, the SMS
 * password and the barcode separator do not wait for OK, as their handlers call SetOption at once.
 * Bill numbering has its own dataset, SqlBillID, and its own save button.
 */
#include "admin/AccountOptionFr.h"

#include "admin/BillNoRules.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmEncryUtils.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "core/SharedLists.h"
#include "core/SysPublicFx.h"
#include "documents/WindowKit.h"
#include "platform/io/IniFile.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QUuid>
#include <QVBoxLayout>

namespace {

using A = TAccountOption;

// The pages in their order; the catalogue says which option stands on which.
const char *const kPages[] = {"企业资料", "帐套参数", "默认值选项", "基本功能", "单据参数", "单据选项", "销售选项",
                              "增强功能1", "增强功能2", "增强功能3", "服装行业选项", "单据编号设置", "零售会员相关",
                              "同步服务器"};
// Tabs not shown: their options are loaded and saved all the same.
const char *const kHiddenPages[] = {"增强功能3", "服装行业选项", "单据编号设置"};

// The last number is the grid row, 0 to 8. buildPages puts the GUID box at row
// std::size(kCompany), here 9, and the colour box at 10, so the rows have to stay unbroken from 0.
const kit::FieldRow<A> kCompany[] = {
    {"QmLabelCorpName", "企业名称:", kit::plain<QLabel>, "DBEditCorpName", kit::plain<TDBEditQm>, "CorpName", 0},
    {"QmLabelAddress", "企业地址:", kit::plain<QLabel>, "DBEditAddress", kit::plain<TDBEditQm>, "Address", 1},
    {"QmLabelLawPerson", "法人代表:", kit::plain<QLabel>, "DBEditLawPerson", kit::plain<TDBEditQm>, "LawPerson", 2},
    {"QmLabelTaxNo", "纳税账号:", kit::plain<QLabel>, "DBEditTaxNo", kit::plain<TDBEditQm>, "TaxNo", 3},
    {"QmLabelBank", "开户银行:", kit::plain<QLabel>, "DBEditBank", kit::plain<TDBEditQm>, "Bank", 4},
    {"QmLabelBankID", "银行帐号:", kit::plain<QLabel>, "DBEditBankID", kit::plain<TDBEditQm>, "BankID", 5},
    {"QmLabelTel", "电话1:", kit::plain<QLabel>, "DBEditTel", kit::plain<TDBEditQm>, "Tel", 6},
    {"QmLabelFax", "传真(FAX):", kit::plain<QLabel>, "DBEditFax", kit::plain<TDBEditQm>, "Fax", 7},
    {"QmLabelMainTitle", "主窗口标题:", kit::plain<QLabel>, "DBEditMainTitle", kit::plain<TDBEditQm>, "MainTitle", 8},
};

// The highlight colours: four of the house's own first, as Windows colour
// values (blue, green, red from the high byte down).
struct NamedColour
{
    // This name is what gets stored as RowHighlightColor and looked up again by FormCreate; a
    // renamed entry no longer matches values saved earlier.
    const char *name;
    // A negative value means the palette's highlight colour instead of a fixed one.
    int value;
};
// FormCreate falls back to the last entry when the stored name is not in the list, so clHighlight
// has to stay at the end.
const NamedColour kColours[] = {
    {"Classical1", 15723503}, {"Classical2", 4359423}, {"Classical3", 9225983}, {"Classical4", 12971452},
    {"clYellow", 0x00FFFF},   {"clAqua", 0xFFFF00},    {"clSilver", 0xC0C0C0},  {"clSkyBlue", 0xF0CAA6},
    {"clMoneyGreen", 0xC0DCC0}, {"clCream", 0xF0FBFF}, {"clHighlight", -1},
};

QColor windowsColour(int value)
{
    // This test comes first because the masks below would turn -1 into plain white.
    if (value < 0)
        return QApplication::palette().color(QPalette::Highlight);
    // The low byte is red: clSkyBlue, 0xF0CAA6, gives red 166, green 202 and blue 240.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The texts of a choice: its own, or those of the message after "#".
QStringList choiceTexts(const QString &texts)
{
    // The separators differ: a message's text is split at ";", a catalogue text at "|". So "a|b"
    // gives two entries, and "#Name" gives as many as the message called Name has parts.
    if (texts.startsWith(u'#'))
        return GetLangText(texts.mid(1)).split(u';');
    return texts.split(u'|');
}

// The tables above hold Chinese names as UTF-8 bytes. They have to be decoded as such to equal the
// PageName texts that buildPages looks up.
QString str(const char *s)
{
    return QString::fromUtf8(s);
}

}  // namespace

TAccountOption::TAccountOption(QWidget *owner) : TQmDialogForm(owner)
{
    FormStyle = fsNormal;
    Position = poMainFormCenter;
    setWindowTitle(QStringLiteral("帐套选项"));
}

// Creates the widgets and datasets that do not depend on data. Nothing is opened here; the pages
// stay empty until FormCreate has the catalogue and calls buildPages.
void TAccountOption::SetupUi()
{
    TQmDialogForm::SetupUi();
    auto *layout = new QVBoxLayout(this);
    PageControl1 = ui::CreateNamed<QTabWidget>(this, "PageControl1");
    layout->addWidget(PageControl1, 1);
    auto *buttons = new QHBoxLayout;
    QmBtnBillNo = ui::CreateNamed<QPushButton>(this, "QmBtnBillNo", QStringLiteral("单据设置"));
    buttons->addWidget(QmBtnBillNo);
    buttons->addStretch();
    buttons->addSpacing(220);
    layout->addLayout(buttons);
    resize(900, 640);

    // The datasets are created in a loop and fetched below by object name, so a name changed here
    // must be changed in its findChild call too, or that member becomes null.
    for (const char *name : {"SqlAccountInfo", "SqlCatalogue", "SqlOption", "SqlFkfs", "SqlBillID"}) {
        auto *ds = new TDataSetQm(this, QLatin1String(name));
        ds->ProviderName = QStringLiteral("DSPDBSrv");
        // Without SysData the datasets are still created, only with no server connection assigned.
        if (SysData)
            ds->RemoteServer = &SysData->RODataSnapConnection;
    }
    SqlAccountInfo = findChild<TDataSetQm *>(QStringLiteral("SqlAccountInfo"));
    SqlCatalogue = findChild<TDataSetQm *>(QStringLiteral("SqlCatalogue"));
    SqlOption = findChild<TDataSetQm *>(QStringLiteral("SqlOption"));
    SqlFkfs = findChild<TDataSetQm *>(QStringLiteral("SqlFkfs"));
    SqlBillID = findChild<TDataSetQm *>(QStringLiteral("SqlBillID"));
    DataSourceInfo = new TDataSourceQm(this);
    DataSourceInfo->setDataSet(SqlAccountInfo);
    DataSourceBillID = new TDataSourceQm(this);
    DataSourceBillID->setDataSet(SqlBillID);

    // The numbering panel lives in the dialog until "单据设置" lends it to its window.
    PanelBillNo = ui::CreateNamed<QWidget>(this, "PanelBillNo");
    auto *panel = new QVBoxLayout(PanelBillNo);
    DBGridQm1 = ui::CreateNamed<TDBGridQm>(PanelBillNo, "DBGridQm1");
    DBGridQm1->setAllowAppend(false);
    panel->addWidget(DBGridQm1, 1);
    auto *bar = new QHBoxLayout;
    QmBtnBillNoSave = ui::CreateNamed<QPushButton>(PanelBillNo, "QmBtnBillNoSave", QStringLiteral("保存设置"));
    QmBtnBillNoAll = ui::CreateNamed<QPushButton>(PanelBillNo, "QmBtnBillNoAll", QStringLiteral("将此设置应用到所有单据"));
    QmBtnBillNoReturn = ui::CreateNamed<QPushButton>(PanelBillNo, "QmBtnBillNoReturn", QStringLiteral("返回"));
    for (QPushButton *b : {QmBtnBillNoSave, QmBtnBillNoAll, QmBtnBillNoReturn}) {
        // Push buttons in a QDialog are auto-default, so Enter pressed while editing the grid
        // could trigger one of them. Switching that off leaves Enter to the grid.
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    bar->addStretch();
    panel->addLayout(bar);
    PanelBillNo->hide();
}

// Needs SqlCatalogue open, and runs once per dialog: it adds the tabs and appends to m_controls.
// Each page gets two grids, one for check boxes and one for labelled controls, kept by page name
// so that a catalogue row finds its place from PageName alone.
void TAccountOption::buildPages()
{
    QHash<QString, QGridLayout *> checks, others;
    QHash<QString, QWidget *> pages;
    QGridLayout *companyGrid = new QGridLayout;
    for (const char *p : kPages) {
        auto *scroll = new QScrollArea(PageControl1);
        scroll->setWidgetResizable(true);
        auto *page = new QWidget(scroll);
        // The tab is added at the end of the loop body, so count() is still the index of the page
        // being made: the first page is TabSheet1, and the test for 0 below picks the company
        // page.
        page->setObjectName(QStringLiteral("TabSheet") + QString::number(PageControl1->count() + 1));
        scroll->setWidget(page);
        auto *v = new QVBoxLayout(page);
        if (PageControl1->count() == 0)
            v->addLayout(companyGrid);
        checks[str(p)] = new QGridLayout;
        others[str(p)] = new QGridLayout;
        v->addLayout(checks[str(p)]);
        v->addLayout(others[str(p)]);
        v->addStretch();
        pages[str(p)] = page;
        PageControl1->addTab(scroll, str(p));
    }
    QWidget *company = pages[str(kPages[0])];
    // The edits are bound to SqlAccountInfo through DataSourceInfo. They hold no option values and
    // do not enter m_controls.
    kit::Fields(*this, kCompany, kit::Cells{company, companyGrid}, DataSourceInfo);
    int row = int(std::size(kCompany));
    DBEditQmAccountGuid = ui::CreateNamed<QLineEdit>(company, "DBEditQmAccountGuid");
    DBEditQmAccountGuid->setReadOnly(true);
    companyGrid->addWidget(new QLabel(QStringLiteral("帐套唯一标识:"), company), row, 0);
    companyGrid->addWidget(DBEditQmAccountGuid, row++, 1);
    ColorBox1 = ui::CreateNamed<QComboBox>(company, "ColorBox1");
    for (const NamedColour &c : kColours)
        ColorBox1->addItem(str(c.name), c.value);
    Shape1 = ui::CreateNamed<QFrame>(company, "Shape1");
    Shape1->setFixedSize(40, 18);
    Shape1->setAutoFillBackground(true);
    companyGrid->addWidget(new QLabel(QStringLiteral("表格当前行颜色"), company), row, 0);
    companyGrid->addWidget(ColorBox1, row, 1);
    companyGrid->addWidget(Shape1, row++, 2);
    QmBtnSMSPassword = ui::CreateNamed<QPushButton>(company, "QmBtnSMSPassword", QStringLiteral("设置短信接口密码"));
    // Option rows in this grid count up from 0, so row 100 puts the button beneath them. The other
    // three page buttons do the same.
    others[str(kPages[0])]->addWidget(QmBtnSMSPassword, 100, 1);
    QmBtnBackDateLimit = ui::CreateNamed<QPushButton>(pages[QStringLiteral("增强功能1")], "QmBtnBackDateLimit",
                                                      QStringLiteral("重置所有货品的退货期限"));
    others[QStringLiteral("增强功能1")]->addWidget(QmBtnBackDateLimit, 100, 1);
    QmBtnSyncData = ui::CreateNamed<QPushButton>(pages[QStringLiteral("同步服务器")], "QmBtnSyncData", QStringLiteral("立即同步数据"));
    others[QStringLiteral("同步服务器")]->addWidget(QmBtnSyncData, 100, 1);
    QmBtnBarcode = ui::CreateNamed<QPushButton>(pages[QStringLiteral("服装行业选项")], "QmBtnBarcode", QStringLiteral("重建条码"));
    others[QStringLiteral("服装行业选项")]->addWidget(QmBtnBarcode, 100, 1);

    // Every option of a page from the catalogue: the check boxes three to a
    // row, then the captioned controls.
    QHash<QString, int> checkCount, otherCount;
    for (SqlCatalogue->First(); !SqlCatalogue->Eof(); SqlCatalogue->Next()) {
        const QString page = SqlCatalogue->GetFieldValue(QStringLiteral("PageName")).toString();
        const QString kind = SqlCatalogue->GetFieldValue(QStringLiteral("OptionKind")).toString();
        // Rows of an unknown page, or of kind Outside or Program, get no control. As saving walks
        // m_controls, OK does not write these options.
        if (!pages.contains(page) || kind == QLatin1String("Outside") || kind == QLatin1String("Program"))
            continue;
        TOptionControl c;
        c.Name = SqlCatalogue->GetFieldValue(QStringLiteral("OptionName")).toString();
        c.Kind = kind;
        const QString caption = SqlCatalogue->GetFieldValue(QStringLiteral("Caption")).toString();
        const QString keys = SqlCatalogue->GetFieldValue(QStringLiteral("ChoiceKeys")).toString();
        const QByteArray name = (QStringLiteral("Pi") + c.Name).toUtf8();
        QWidget *parent = pages[page];
        if (kind == QLatin1String("Check")) {
            c.Control = ui::CreateNamed<QCheckBox>(parent, name.constData(), caption);
            // Three to a row: the fifth check box has n = 4 and lands in row 1, column 1.
            const int n = checkCount[page]++;
            checks[page]->addWidget(c.Control, n / 3, n % 3);
        } else {
            if (kind == QLatin1String("Choice") || kind == QLatin1String("Combo") || kind == QLatin1String("Payment")) {
                auto *combo = ui::CreateNamed<QComboBox>(parent, name.constData());
                combo->setEditable(kind == QLatin1String("Combo"));
                // Splitting an empty string would give one empty key. A Payment option without
                // keys must keep Keys empty, because that is how ControlValue and loadControls
                // know to go by the entry's text.
                if (!keys.isEmpty() || kind != QLatin1String("Payment"))
                    c.Keys = keys.split(u'|');
                const QStringList texts = choiceTexts(SqlCatalogue->GetFieldValue(QStringLiteral("ChoiceTexts")).toString());
                // A key without a text shows itself: keys "0|1|2" with texts "A|B" give the
                // entries A, B and 2. The key travels as item data, which is what gets stored.
                for (qsizetype i = 0; i < c.Keys.size(); ++i)
                    combo->addItem(texts.value(i, c.Keys[i]), c.Keys[i]);
                c.Control = combo;
            } else {
                c.Control = ui::CreateNamed<QLineEdit>(parent, name.constData());
            }
            // Two pairs to a row, label and control side by side: the fourth has n = 3, so its
            // label goes to row 1, column 2 and its control to column 3.
            const int n = otherCount[page]++;
            auto *label = new QLabel(caption, parent);
            label->setObjectName(QStringLiteral("QmLabel") + c.Name);
            others[page]->addWidget(label, n / 2, (n % 2) * 2);
            others[page]->addWidget(c.Control, n / 2, (n % 2) * 2 + 1);
        }
        if (SqlCatalogue->GetFieldValue(QStringLiteral("IsHidden")).toBool())
            c.Control->setVisible(false);
        // Hidden controls are kept in the list as well, so their stored values are loaded and
        // written back like the others.
        m_controls.push_back(c);
    }
    // Tabs were added in the order of kPages, so a name's position there is its tab index: "增强功能3"
    // is index 9. Hiding by index leaves the page and its controls alive.
    for (const char *p : kHiddenPages)
        PageControl1->setTabVisible(int(std::find_if(std::begin(kPages), std::end(kPages),
                                                     [p](const char *x) { return qstrcmp(x, p) == 0; })
                                        - std::begin(kPages)),
                                    false);
}

// Returns a pointer into m_controls, valid as long as nothing is appended to it; only buildPages
// does that. Null means the catalogue gave no such control, which callers have to allow for.
TAccountOption::TOptionControl *TAccountOption::control(const QString &name)
{
    for (TOptionControl &c : m_controls)
        if (c.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QString TAccountOption::ControlValue(const TOptionControl &c)
{
    // The widget type decides first, then Kind. Check boxes are stored as "1" or "0", and a blank
    // Number as "0", so a blank number box does not store an empty text.
    if (auto *check = qobject_cast<QCheckBox *>(c.Control))
        return check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *edit = qobject_cast<QLineEdit *>(c.Control))
        return c.Kind == QLatin1String("Number") && edit->text().trimmed().isEmpty() ? QStringLiteral("0") : edit->text();
    auto *combo = qobject_cast<QComboBox *>(c.Control);
    if (!combo)
        return {};
    // An editable list, or one without keys, stands for the text it shows; the others stand for
    // the key of the current entry.
    if (combo->isEditable() || c.Keys.isEmpty())
        return combo->currentText();
    // An emptied day list still stands for its first key.
    return combo->currentIndex() >= 0 ? combo->currentData().toString() : c.Keys.value(0);
}

// Locate moves the cursor of SqlOption. A missing row and a stored empty value both come back as
// an empty string.
QString TAccountOption::storedValue(const QString &name) const
{
    db::LocateOptions nocase;
    nocase.caseInsensitive = true;
    return SqlOption->Locate(QStringLiteral("OptionName"), db::Variant(name), nocase)
               ? SqlOption->GetFieldValue(QStringLiteral("OptionValue")).toString()
               : QString();
}

// The counterpart of ControlValue: it puts stored texts into the controls by the same split into
// check box, edit, text list and keyed list. It can run more than once, and FormCreate relies on
// that.
void TAccountOption::loadControls()
{
    for (TOptionControl &c : m_controls) {
        const QString value = storedValue(c.Name);
        if (auto *check = qobject_cast<QCheckBox *>(c.Control)) {
            // Ticked as the program reads it, so that saving keeps its switches.
            check->setChecked(qmoption::toBool(value, false));
        } else if (auto *edit = qobject_cast<QLineEdit *>(c.Control)) {
            edit->setText(c.Kind == QLatin1String("Number") && value.isEmpty() ? QStringLiteral("0") : value);
        } else if (auto *combo = qobject_cast<QComboBox *>(c.Control)) {
            if (combo->isEditable() || c.Keys.isEmpty()) {
                // A stored text that is not in the list is added first, since a list that cannot
                // be edited only selects entries it has. On a second run the text is found and not
                // added again.
                if (combo->findText(value) < 0)
                    combo->addItem(value, value);
                combo->setCurrentText(value);
            } else {
                // A stored key that the list does not offer selects the first entry, and a later
                // OK stores that entry's key.
                const int at = combo->findData(value);
                combo->setCurrentIndex(at >= 0 ? at : 0);
            }
        }
    }
}

// Rebuilds the day list to suit the settlement type: only type "2" offers days, any other leaves
// the list empty. The day option has to be a combo box. A chosen day survives a rebuild while the
// type stays "2"; once the list was emptied there is nothing left to keep.
void TAccountOption::fillCheckOutDays(const QString &typeOption, const QString &dayOption)
{
    TOptionControl *type = control(typeOption);
    TOptionControl *day = control(dayOption);
    if (!type || !day)
        return;
    auto *combo = qobject_cast<QComboBox *>(day->Control);
    // Has to be read before clear(), which drops the current entry.
    const QString kept = combo->currentData().toString();
    combo->clear();
    if (ControlValue(*type) != QLatin1String("2"))
        return;
    // The blank entry has key "0", so keys 0 to 30 sit at the index of the same number and key
    // "32" follows at index 31. A kept "15" is selected at 15; a kept key that is not found gives
    // -1, which qMax turns into the blank entry.
    combo->addItem(QString(), QStringLiteral("0"));
    for (int d = 1; d <= 30; ++d)
        combo->addItem(GetLangTextFmt(QStringLiteral("AccountOption4"), {QString::number(d)}), QString::number(d));
    combo->addItem(GetLangText(QStringLiteral("AccountOption5")), QStringLiteral("32"));
    combo->setCurrentIndex(qMax(0, combo->findData(kept)));
}

// UseUnitExCalc may be ticked only while UseUnitEx is. Switching the latter off clears the
// dependent tick as well as disabling it, since ControlValue reads a disabled box like any other.
// Both options have to be of kind Check.
void TAccountOption::unitExRule()
{
    TOptionControl *unitEx = control(QStringLiteral("UseUnitEx"));
    TOptionControl *calc = control(QStringLiteral("UseUnitExCalc"));
    if (!unitEx || !calc)
        return;
    auto *on = qobject_cast<QCheckBox *>(unitEx->Control);
    auto *dependent = qobject_cast<QCheckBox *>(calc->Control);
    if (!on->isChecked())
        dependent->setChecked(false);
    dependent->setEnabled(on->isChecked());
}

void TAccountOption::FormCreate(QObject *Sender)
{
    TQmDialogForm::FormCreate(Sender);
    // OK calls QmBtnOkClick with its default argument, so with the closing message. The call is
    // virtual, so a derived dialog's version is the one that runs.
    RouteOkTo([this] { QmBtnOkClick(); });
    SqlAccountInfo->SetCommandText(QStringLiteral("select * from qmAccountinfo"));
    SqlAccountInfo->Open();
    SqlFkfs->SetCommandText(QStringLiteral("select * From Item_Fkfs"));
    SqlFkfs->Open();
    // The order matters: buildPages places controls in the sequence in which these rows arrive.
    SqlCatalogue->SetCommandText(QStringLiteral("Select * From QmOptionCatalogue Order By IdenCol"));
    SqlCatalogue->Open();
    // Only rows with an empty zdrbh are loaded, and writeOptionRow gives new rows the same empty
    // value, so they belong to this set when it is read again.
    SqlOption->SetCommandText(QStringLiteral("Select * From QmAccountOption Where zdrbh=''"));
    SqlOption->Open();
    if (TDataSetQm *cache = TSharedLists().AccountOptions(); cache && cache->Active()) {
        // Changes pending in the shared option list are dropped before it is read afresh.
        cache->CancelUpdatesEx(true);
        cache->Refresh();
    }
    buildPages();
    for (TOptionControl &c : m_controls)
        if (c.Kind == QLatin1String("Payment")) {
            auto *combo = qobject_cast<QComboBox *>(c.Control);
            // Payment names must be in the lists before loadControls runs, or a keyed list would
            // not find its stored name and would fall back to the first entry. The blank entry
            // allows no payment kind at all.
            combo->addItem(QString(), QString());
            for (SqlFkfs->First(); !SqlFkfs->Eof(); SqlFkfs->Next()) {
                const QString name = SqlFkfs->GetFieldValue(QStringLiteral("ItemName")).toString();
                combo->addItem(name, name);
            }
        }
    // Filling and loading are done twice because the day lists depend on the loaded types. With
    // type "2" and day "15" stored, the type box may still stand at another key, so the day list
    // is empty and the first load cannot select 15. That load does set the type; the second fill
    // then builds the days and the second load finds 15.
    fillCheckOutDays(QStringLiteral("DeGysCheckOutType"), QStringLiteral("DeGysCheckOutDay"));
    fillCheckOutDays(QStringLiteral("DeKhCheckOutType"), QStringLiteral("DeKhCheckOutDay"));
    loadControls();
    fillCheckOutDays(QStringLiteral("DeGysCheckOutType"), QStringLiteral("DeGysCheckOutDay"));
    fillCheckOutDays(QStringLiteral("DeKhCheckOutType"), QStringLiteral("DeKhCheckOutDay"));
    loadControls();

    QString guid = storedValue(QStringLiteral("DeAccountGuid"));
    // An account set without an identifier gets one the first time the dialog opens, whether or
    // not OK follows. The refresh lets SqlOption see the row that SetOption stored.
    if (guid.isEmpty()) {
        guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        SetOption(QStringLiteral("DeAccountGuid"), guid);
        SqlOption->Refresh();
    }
    DBEditQmAccountGuid->setText(guid);
    const int colour = ColorBox1->findText(storedValue(QStringLiteral("RowHighlightColor")));
    ColorBox1->setCurrentIndex(colour >= 0 ? colour : ColorBox1->count() - 1);
    QPalette sample = Shape1->palette();
    sample.setColor(QPalette::Window, windowsColour(ColorBox1->currentData().toInt()));
    Shape1->setPalette(sample);

    // Signals are connected only after loading. Earlier, setting the controls would already run
    // the handlers, and ColorBox1Change would store a colour merely because the dialog was opened.
    for (const char *type : {"DeGysCheckOutType", "DeKhCheckOutType"})
        if (TOptionControl *c = control(str(type)))
            connect(qobject_cast<QComboBox *>(c->Control), &QComboBox::currentIndexChanged, this, [this, type] {
                const QString t = str(type);
                // Cuts the four letters of "Type" and adds "Day": DeGysCheckOutType becomes
                // DeGysCheckOutDay. A new type option has to follow this naming.
                fillCheckOutDays(t, t.left(t.size() - 4) + QStringLiteral("Day"));
            });
    if (TOptionControl *c = control(QStringLiteral("UseUnitEx")))
        connect(qobject_cast<QCheckBox *>(c->Control), &QCheckBox::toggled, this, [this] { unitExRule(); });
    if (TOptionControl *c = control(QStringLiteral("HpdanHpbhSerialType")))
        connect(qobject_cast<QComboBox *>(c->Control), &QComboBox::currentIndexChanged, this, [this] {
            TOptionControl *len = control(QStringLiteral("HpdanHpbhSerialLen"));
            auto *edit = len ? qobject_cast<QLineEdit *>(len->Control) : nullptr;
            // Choosing a serial type needs a length: blank, "0" or a text that is no number reads
            // as 0 and becomes 4, while a length such as "6" stays.
            if (edit && edit->text().trimmed().toInt() == 0)
                edit->setText(QStringLiteral("4"));
        });
    connect(ColorBox1, &QComboBox::currentIndexChanged, this, [this] { ColorBox1Change(); });
    connect(QmBtnBillNo, &QPushButton::clicked, this, [this] { QmBtnBillNoClick(); });
    connect(QmBtnBillNoSave, &QPushButton::clicked, this, [this] { QmBtnBillNoSaveClick(); });
    connect(QmBtnBillNoAll, &QPushButton::clicked, this, [this] { QmBtnBillNoAllClick(); });
    connect(QmBtnSMSPassword, &QPushButton::clicked, this, [this] { QmBtnSMSPasswordClick(); });
    connect(QmBtnBackDateLimit, &QPushButton::clicked, this, [this] { QmBtnBackDateLimitClick(); });
    connect(QmBtnBarcode, &QPushButton::clicked, this, [this] { QmBtnBarcodeClick(); });
    // Runs the same checks and the same saving as OK. The messages of failed checks still appear;
    // only the closing one is left out.
    connect(QmBtnSyncData, &QPushButton::clicked, this, [this] { QmBtnOkClick(false); });
    PageControl1->setCurrentIndex(0);
}

void TAccountOption::FormShow(QObject *Sender)
{
    TQmDialogForm::FormShow(Sender);
    // Called here because the toggled signal reports only changes made after FormCreate; this
    // applies the rule to the loaded state.
    unitExRule();
    // The keyboard starts on the pages' tabs, not on the dialog's OK below
    // them: the arrows and Ctrl+Tab turn the pages from there, Tab goes in.
    PageControl1->setFocus(Qt::OtherFocusReason);
}

// Changes the row in SqlOption only; nothing reaches the server until QmApplyUpdates. Names are
// compared without regard to case, so an option stored in another spelling is updated rather than
// added twice.
void TAccountOption::writeOptionRow(const QString &name, const QString &value)
{
    db::LocateOptions nocase;
    nocase.caseInsensitive = true;
    if (SqlOption->Locate(QStringLiteral("OptionName"), db::Variant(name), nocase)) {
        // An unchanged value is not edited, so the update carries only rows that differ.
        if (SqlOption->GetFieldValue(QStringLiteral("OptionValue")).toString() == value)
            return;
        SqlOption->Edit();
    } else {
        SqlOption->Append();
        SqlOption->SetFieldValue(QStringLiteral("OptionName"), name);
        SqlOption->SetFieldValue(QStringLiteral("zdrbh"), QString());
        SqlOption->SetFieldValue(QStringLiteral("IdenGuid"), NewGuid());
    }
    SqlOption->SetFieldValue(QStringLiteral("OptionValue"), value);
    SqlOption->Post();
}

// The checks come first, before any dataset is touched, so a refused save leaves nothing half
// written. Everything after QmApplyUpdates runs only if it succeeded, as a failure is thrown on.
void TAccountOption::QmBtnOkClick(bool ShowMessages)
{
    // 1. The manager's right.
    if (!QmApplication->CheckUserPower(QStringLiteral("sysUserManger"), QStringLiteral("acOpen"), false))
        RaiseMsg(QStringLiteral("DeNotPower"));
    // 2. A GUID typed by hand must be one.
    const bool guidTyped = !DBEditQmAccountGuid->isReadOnly();
    if (guidTyped && QUuid::fromString(DBEditQmAccountGuid->text().trimmed()).isNull()) {
        MsgBoxFmt(QStringLiteral("AccountOption_ValidGuid"), {QStringLiteral("\r\n")}, ui::MB_ICONERROR);
        return;
    }
    // 3. Printing after the second audit needs the second audit.
    TOptionControl *print = control(QStringLiteral("PrintAuditingLevel"));
    TOptionControl *repeated = control(QStringLiteral("QmRepeatedEnable"));
    // With PrintAuditingLevel "2" and QmRepeatedEnable "0" the save stops here; with "1" in the
    // second, or another level in the first, it goes on.
    if (print && repeated && ControlValue(*print) == QLatin1String("2") && ControlValue(*repeated) != QLatin1String("1")) {
        MsgBox(QStringLiteral("AccountOption_ValidPrintType"), ui::MB_ICONERROR);
        return;
    }
    // 4. Nothing at all while the tax rate is no number.
    if (TOptionControl *rate = control(QStringLiteral("DeTaxRate"))) {
        bool number = false;
        ControlValue(*rate).trimmed().toDouble(&number);
        if (!number)
            return;
    }
    // Settles an edit still open in the company fields, so that it is part of the update below.
    SqlAccountInfo->CheckBrowseMode();
    for (const TOptionControl &c : m_controls)
        writeOptionRow(c.Name, ControlValue(c));
    if (guidTyped)
        writeOptionRow(QStringLiteral("DeAccountGuid"), DBEditQmAccountGuid->text().trimmed());
    // The company data and every option in one transaction: a refusal
    // leaves both as they were, and the dialog with what was typed.
    try {
        QmApplyUpdates({SqlAccountInfo, SqlOption});
    } catch (...) {
        // The option rows can be dropped, as the controls still hold the values and the next OK
        // writes them again. The company edits live in SqlAccountInfo itself, so its changes are
        // not cancelled.
        SqlOption->CancelUpdates();
        throw;
    }
    ExecSQL(QStringLiteral("Execute  QmUpdateDatabaseFaceStru 0 "));
    if (SysPublic)
        SysPublic->QmGetItemDefaultOption();
    const QString title = SqlAccountInfo->GetFieldValue(QStringLiteral("MainTitle")).toString();
    // The title goes to the ini file even when blank, but a blank one does not replace the title
    // now shown.
    if (LocalIni)
        LocalIni->writeString(QStringLiteral("local"), QStringLiteral("MainTitle"), title);
    if (!title.trimmed().isEmpty()) {
        MyLocale.AppTitle = title.trimmed();
        SetApplicationTitle(MyLocale.AppTitle);
        if (QWidget *main = ApplicationMainForm())
            main->setWindowTitle(MyLocale.AppTitle);
    }
    // The mark in accountinfo is rewritten at each save: "H" when AccountIsHide is ticked,
    // otherwise empty, so unticking the option clears it. The row is picked by the current
    // database's name.
    const bool hidden = control(QStringLiteral("AccountIsHide")) && ControlValue(*control(QStringLiteral("AccountIsHide"))) == QLatin1String("1");
    ExecSQL(QStringLiteral("Update AccMaster.dbo.accountinfo set acRemark=") + SQLQuote(hidden ? QStringLiteral("H") : QString())
            + QStringLiteral(" Where dataname =") + SQLQuote(MyLocale.AccountDataBase));
    MyLocale.AccountCorpName = SqlAccountInfo->GetFieldValue(QStringLiteral("CorpName")).toString();
    if (SysData && SysData->RODataSnapConnection.Channel())
        SysData->ROSuperTCPChannelLoginNeeded();
    if (!ShowMessages)
        return;
    QString text = GetLangTextFmt(QStringLiteral("QmApp_SaveOk"), {windowTitle()});
    if (hidden)
        text += QStringLiteral("\r\n") + GetLangTextFmt(QStringLiteral("AccountOption_Hint5"), {MyLocale.AccountDataBase});
    // The text is already composed, so it goes with "@" in front, like the literal question in
    // QmBtnBillNoAllClick, and not as a message name.
    MsgBox(QStringLiteral("@") + text, ui::MB_ICONINFORMATION);
}

// Stores the password as soon as it is entered, independent of OK. Cancelling or entering only
// blanks leaves the stored one as it is.
void TAccountOption::QmBtnSMSPasswordClick()
{
    QString password;
    if (!InputQueryEx(windowTitle(), QStringLiteral("请输入密码:"), password) || password.trimmed().isEmpty())
        return;
    TOptionControl *user = control(QStringLiteral("SMSUserName"));
    // The form depends on the user name now in the control, saved or not: without "@" the MD5 text
    // is stored, with "@" or without such a control the password as typed. Changing the name from
    // one sort to the other therefore calls for entering the password again.
    if (user && !ControlValue(*user).contains(u'@'))
        password = MD5Hex(password);
    SetOption(QStringLiteral("SMSPassword"), password);
}

void TAccountOption::QmBtnBackDateLimitClick()
{
    TOptionControl *days = control(QStringLiteral("DeBackDateLimit"));
    // A blank or non-numeric limit counts as 0. The question shows the resulting number, and No is
    // the default answer, because the update reaches across all goods.
    const int n = days ? ControlValue(*days).trimmed().toInt() : 0;
    if (MsgBoxFmt(QStringLiteral("AccountOption2"), {QString::number(n)}, ui::MB_YESNO | ui::MB_DEFBUTTON2 | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    // The condition leaves rows alone that already have this limit.
    ExecSQL(QStringLiteral("update Hpdan Set BackDateLimit=:P1 where BackDateLimit<>:P2"), {db::Variant(n), db::Variant(n)});
    MsgBoxFmt(QStringLiteral("QmApp_SaveOk"), {windowTitle()}, ui::MB_ICONINFORMATION);
}

void TAccountOption::QmBtnBarcodeClick()
{
    // The procedure is called without arguments, so the separator in the box has to be stored
    // before it runs.
    if (TOptionControl *sepa = control(QStringLiteral("DeBarcodeSepa")))
        SetOption(QStringLiteral("DeBarcodeSepa"), ControlValue(*sepa).trimmed());
    ExecSQL(QStringLiteral("Execute QmGenHpdanBarcode"));
    MsgBox(QStringLiteral("AccountOption_Hint4"), ui::MB_ICONINFORMATION);
}

// Takes effect at once: the whole application is repainted with the new highlight, the sample is
// coloured, and the choice is stored by name, such as "Classical1", which is what FormCreate looks
// for.
void TAccountOption::ColorBox1Change()
{
    const QColor colour = windowsColour(ColorBox1->currentData().toInt());
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Highlight, colour);
    QApplication::setPalette(palette);
    QPalette sample = Shape1->palette();
    sample.setColor(QPalette::Window, colour);
    Shape1->setPalette(sample);
    SetOption(QStringLiteral("RowHighlightColor"), ColorBox1->currentText());
}

// ---- bill numbering --------------------------------------------------------------

void TAccountOption::bindBillNoFields()
{
    // Reads the rule from the current row each time it is called, so the sample follows edits that
    // have not been saved.
    auto rule = [this] {
        auto text = [this](const char *f) { return SqlBillID->FieldByName(str(f)).asString(); };
        TBillNoRule r;
        r.BillNoLeft2 = text("BillNoLeft2");
        r.BillNoLinkCkbh = SqlBillID->FieldByName(QStringLiteral("BillNoLinkCkbh")).asBoolean();
        r.BillNoItembh = SqlBillID->FieldByName(QStringLiteral("BillNoItembh")).asBoolean();
        r.DateMode = text("DateMode");
        r.DateSepa = text("DateSepa");
        r.BillNoSepa = text("BillNoSepa");
        r.BillNoLen = text("BillNoLen");
        return r;
    };
    // The sample is computed for display from the row's rule and today's date; this handler stores
    // nothing.
    SqlBillID->FieldByName(QStringLiteral("BillNoSample")).OnGetText = [rule](db::Field &, QString &text, bool) {
        text = BillNoSampleText(rule(), QDate::currentDate());
    };
    // A change of date mode can call for another number length, so both fields run the same
    // adjustment.
    for (const char *f : {"DateMode", "BillNoLen"})
        SqlBillID->FieldByName(str(f)).OnChange = [this](db::Field &) {
            db::Field &len = SqlBillID->FieldByName(QStringLiteral("BillNoLen"));
            const QString adjusted = AdjustedBillNoLen(SqlBillID->FieldByName(QStringLiteral("DateMode")).asString(), len.asString());
            if (adjusted != len.asString()) {
                // Setting the length would fire this same handler again; the guard holds the
                // field's events back while the adjusted value goes in.
                db::FieldEventSuspend guard(len);
                len.setAsString(adjusted);
            }
        };
    const bool developer = MyLocale.LoginUserID.compare(QLatin1String("SYSDEV"), Qt::CaseInsensitive) == 0;
    // For languages other than Simplified Chinese (2052) the name is translated on display only:
    // Traditional Chinese is converted from bztxt, others use their own column, such as bztxt1033
    // for 1033, and fall back to bztxt when that is missing or blank.
    if (MyLocale.LangID != 2052)
        SqlBillID->FieldByName(QStringLiteral("bztxt")).OnGetText = [](db::Field &f, QString &text, bool) {
            const db::Field *own = f.dataSet().FindField(QStringLiteral("bztxt") + QString::number(MyLocale.LangID));
            text = MyLocale.ChineseTrad ? ToTraditional(f.asString())
                                        : (own && !own->asString().isEmpty() ? own->asString() : f.asString());
        };
    // The columns have to be set up before the lines below can lock, hide or extend them.
    GridEx().InitGridColumns(DBGridQm1);
    // Names and prefixes are fixed for ordinary users, who may still change the date, separator
    // and length settings.
    if (!developer) {
        DBGridQm1->ColumnReadOnly(QStringLiteral("bztxt;bztxt1033;BillNoLeft2"), true);
        DBGridQm1->ColumnVisible(QStringLiteral("BillName"), false);
    }
    if (const int c = DBGridQm1->columnOfField(QStringLiteral("BillNoLen")); c >= 0) {
        SetColumnPickList(&DBGridQm1->column(c), QStringLiteral("001;0001;00001;000001;0000001;00000001"), QString());
        DBGridQm1->columnChanged(c);
    }
}

// Reads the numbering rows afresh at each call and binds the field handlers after Open, once the
// fields are there. Users other than SYSDEV get only rows with a prefix, and this also limits what
// QmBtnBillNoAllClick can change.
void TAccountOption::OpenBillNo()
{
    QString sql = QStringLiteral("Select * FROM No_BillID  Where NoState=0 and BillNoCkbh  =''");
    if (MyLocale.LoginUserID.compare(QLatin1String("SYSDEV"), Qt::CaseInsensitive) != 0)
        sql += QStringLiteral(" and ") + QStringLiteral("BillNoLeft2<>''");
    SqlBillID->SetCommandText(sql);
    SqlBillID->setQmAlias(QStringLiteral("No_Billid"));
    SqlBillID->Close();
    SqlBillID->Open();
    DBGridQm1->setDataSource(DataSourceBillID);
    bindBillNoFields();
}

void TAccountOption::QmBtnBillNoClick()
{
    OpenBillNo();
    QDialog window(this);
    // Points to a window on the stack, so it is set back to null before this method returns.
    m_billNoWindow = &window;
    window.setObjectName(QStringLiteral("FormBillNo"));
    window.setWindowTitle(QStringLiteral("单据编号设置"));
    window.setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    window.resize(800, 600);
    auto *layout = new QVBoxLayout(&window);
    // Adding the panel to this layout makes the window its parent, which is why it has to be
    // handed back further down.
    layout->addWidget(PanelBillNo);
    PanelBillNo->show();
    // Made anew for each opening, since the window is a new object each time.
    const auto back = connect(QmBtnBillNoReturn, &QPushButton::clicked, &window, &QDialog::reject);
    window.setWindowState(Qt::WindowMaximized);
    window.exec();
    disconnect(back);
    PanelBillNo->hide();
    // Has to happen before the window goes out of scope: a Qt parent deletes its children, and the
    // panel with its grid and buttons would be gone at the next opening.
    PanelBillNo->setParent(this);
    m_billNoWindow = nullptr;
}

void TAccountOption::QmBtnBillNoSaveClick()
{
    // The row still being edited has to be posted first, or its last change would not be among the
    // updates sent.
    SqlBillID->CheckBrowseMode();
    SqlBillID->ApplyUpdatesEx();
    // The shared list of bill kinds is reopened so that its other users see the new numbering.
    if (TDataSetQm *shared = TSharedLists().BillKinds()) {
        shared->Close();
        shared->Open();
    }
    MsgBoxFmt(QStringLiteral("QmApp_SaveOk"), {windowTitle()}, ui::MB_ICONINFORMATION);
}

// Copies the current row's numbering format to the loaded rows and saves at once, through the save
// button's method and its message. The prefix BillNoLeft2 is not copied, so each kind of bill
// keeps its own.
void TAccountOption::QmBtnBillNoAllClick()
{
    if (MsgBox(QStringLiteral("@是否将此单据编号设置应用到所有的单据？"), ui::MB_YESNO | ui::MB_DEFBUTTON2 | ui::MB_ICONQUESTION)
        != ui::IDYES)
        return;
    SqlBillID->CheckBrowseMode();
    // Remembered because the loop moves the cursor; afterwards it brings the user back to the row
    // the settings came from.
    const QString guid = SqlBillID->GetFieldValue(QStringLiteral("IdenGuid")).toString();
    static const char *const kCopied[] = {"DateMode", "DateSepa", "BillNoSepa", "BillNoLen", "BillNoItembh", "BillNoLinkCkbh"};
    // Read before the loop, while the cursor is still on the source row. The values stand in the
    // order of kCopied, and the loop pairs them by index.
    std::vector<db::Variant> values;
    for (const char *f : kCopied)
        values.push_back(SqlBillID->GetFieldValue(str(f)));
    // Keeps the grid from following the cursor through each row; EnableControls below has to match
    // it.
    SqlBillID->DisableControls();
    for (SqlBillID->First(); !SqlBillID->Eof(); SqlBillID->Next()) {
        SqlBillID->Edit();
        for (size_t i = 0; i < std::size(kCopied); ++i) {
            db::Field &f = SqlBillID->FieldByName(str(kCopied[i]));
            // Without the guard, setting DateMode would run its OnChange and adjust BillNoLen in
            // between. The values come from one row and are meant to arrive unchanged.
            db::FieldEventSuspend guard(f);
            f.setValue(values[i]);
        }
        SqlBillID->Post();
    }
    SqlBillID->EnableControls();
    SqlBillID->Locate(QStringLiteral("IdenGuid"), db::Variant(guid));
    QmBtnBillNoSaveClick();
}
