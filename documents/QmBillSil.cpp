// The serial numbers of a bill: the rows under each line in SqlSil, their
// panel at the top of the side panel, typed entry checked against the serial
// stock, the delete check and the two file imports.
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmJet.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "documents/BillKeys.h"
#include "documents/BillHPSilFr.h"
#include "documents/EditKeyFilter.h"
#include "documents/QmBillBaseFx.h"
#include "documents/QmBillImport.h"
#include "platform/db/FieldHandle.h"
#include "platform/io/TableSource.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/FieldValues.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QMouseEvent>

using fields::same;
using fields::text;

namespace {

// The serial row's columns these rules name, and the header's and the
// line's they take from.
struct SilColumns
{
    fields::Flag ISOK{"ISOK"};
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Barcode1{"Barcode1"};
    fields::Num S_SL{"S_SL"};
    fields::Text bz_xssil{"bz_xssil"};

    // Binds by column name to whichever dataset is passed, so the same struct serves the serial
    // row, the line and the header. Where a column may be absent, test its member before use, as
    // SqlSilNewRecord does with ISOK.
    explicit SilColumns(const db::DataSet &ds) { fields::bindAll(ds, std::tie(ISOK, IdenGuid, Ckbh, Hpbh, Barcode1, S_SL, bz_xssil)); }
};

// The bar under the serial panel: dragging it changes the panel's height
// (or its width in a side panel under the lines).
class SilSplitter : public QFrame
{
public:
    // vertical names the direction of the drag, not of the bar: true gives a flat bar 4 high that
    // changes the target's height. The target is held as a plain pointer and must live as long as
    // the bar; here both are children of QmPanelRag.
    SilSplitter(QWidget *target, bool vertical, QWidget *parent) : QFrame(parent), m_target(target), m_vertical(vertical)
    {
        setFrameShape(QFrame::HLine);
        setCursor(vertical ? Qt::SplitVCursor : Qt::SplitHCursor);
        if (vertical)
            setFixedHeight(4);
        else
            setFixedWidth(4);
    }

protected:
    // Global coordinates are needed because the bar itself moves as the target grows; a position
    // relative to the bar would shift under the mouse.
    void mousePressEvent(QMouseEvent *e) override { m_start = m_vertical ? e->globalPosition().y() : e->globalPosition().x(); }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (!(e->buttons() & Qt::LeftButton))
            return;
        const double now = m_vertical ? e->globalPosition().y() : e->globalPosition().x();
        const int delta = qRound(now - m_start);
        // Each event measures from the previous one, so the deltas add up on the target's current
        // size. A height of 200 dragged down by 10 becomes 210, and 65 dragged up by 20 stops at
        // the minimum of 60.
        m_start = now;
        if (m_vertical)
            m_target->setFixedHeight(std::max(60, m_target->height() + delta));
        else
            m_target->setFixedWidth(std::max(60, m_target->width() + delta));
    }

private:
    QWidget *m_target;
    bool m_vertical;
    double m_start = 0;
};

}  // namespace

// Deleting has no handler here, which is why QmBillSilDelete calls SqlSilAfterPost itself. The
// handlers must be bound before the dataset opens, or the labels, the FCalcSil flag and the row
// defaults are not set.
void TQmBillBase::bindSilEvents()
{
    SqlSil->AfterOpen = [this](db::DataSet &ds) { SqlSilAfterOpen(ds); };
    SqlSil->AfterPost = [this](db::DataSet &ds) { SqlSilAfterPost(ds); };
    SqlSil->AfterScroll = [this](db::DataSet &ds) { SqlSilAfterScroll(ds); };
    SqlSil->OnNewRecord = [this](db::DataSet &ds) { SqlSilNewRecord(ds); };
}

// Works in two independent halves. The query is set up even when Panel is null, so a bill can
// carry serial rows without showing them; the panel is built once and only when there is somewhere
// to put it. A dataset with no alias gets neither.
void TQmBillBase::QmBillSilPanelInit(QWidget *Panel)
{
    const QString alias = SqlSil->QmAlias();
    if (alias.isEmpty())
        return;
    // 2. the rows of the bill, each line's under it
    if (SqlSil->CommandText.trimmed().isEmpty()) {
        // For the alias XSSil the condition reads " WHERE XSSil.BillGuid=:IdenGuid", so one query
        // fetches the serial rows of the whole bill.
        const QString sql = GetDBSetSQL(SqlSil) + QStringLiteral("\r\n") + QStringLiteral(" WHERE ") + alias + QStringLiteral(".BillGuid=:")
                            + QStringLiteral("IdenGuid");
        // Two keys place a row: BillGuid ties it to the bill and BillMxGuid to its line in
        // SqlDetail, the parent dataset set below.
        SqlSil->setQmMasterKeyField(QStringLiteral("BillGuid"));
        SqlSil->setQmParentKeyField(QStringLiteral("BillMxGuid"));
        SqlSil->setCommandSQL(sql);
        SqlSil->SetCommandText(sql);
        SqlSil->setQmParentDataSet(SqlDetail);
        SqlSil->setSort(QStringLiteral("IdenCol"));
    }
    // A second call stops here, so the buttons, edits and connections are not made twice.
    if (!Panel || QmPanelSil)
        return;
    // 1.
    QmBillRagPanelInit(Panel);
    if (!QmPanelRag)
        return;
    // 3. at the top of the side panel (at the left of one under the lines)
    const bool bottom = QmPanelRag->property("Align").toString() == QStringLiteral("alBottom");
    QmPanelSil = ui::CreateNamed<QFrame>(QmPanelRag, "QmPanelSil");
    QmPanelSil->setFrameShape(QFrame::StyledPanel);
    QmPanelSil->setFrameShadow(QFrame::Sunken);
    // The saved height is used only where the parts stand one above another, and 0 or less falls
    // back to 200. In a panel under the lines the width starts at 300 whatever was saved.
    const QSize saved = LoadFormSize(QmPanelSil);
    if (bottom)
        QmPanelSil->setFixedWidth(300);
    else
        QmPanelSil->setFixedHeight(saved.height() > 0 ? saved.height() : 200);
    auto *box = new QVBoxLayout(QmPanelSil);
    box->setContentsMargins(2, 2, 2, 2);
    box->setSpacing(2);
    // 6. the buttons along the top
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    QmBtnSilIMP1 = ui::CreateNamed<TQmBtn>(QmPanelSil, "QmBtnSilIMP1", QStringLiteral("导入条码"));
    QmBtnSilIMP2 = ui::CreateNamed<TQmBtn>(QmPanelSil, "QmBtnSilIMP2", QStringLiteral("导入数量"));
    // The caption comes from the message list when it has one, and the literal is the fallback, so
    // the button is not left blank.
    QString deleteCaption = MessageList.Value(QStringLiteral("#QmBtnDelete"));
    if (deleteCaption.isEmpty())
        deleteCaption = QStringLiteral("&D删除");
    QmBtnSilDel = ui::CreateNamed<TQmBtn>(QmPanelSil, "QmBtnSilDel", deleteCaption);
    billkeys::ApplyTo(QmBtnSilDel);
    for (TQmBtn *b : {QmBtnSilIMP1, QmBtnSilIMP2, QmBtnSilDel})
        b->setFixedHeight(30);
    buttons->addWidget(QmBtnSilIMP1);
    buttons->addWidget(QmBtnSilIMP2);
    buttons->addStretch(1);
    buttons->addWidget(QmBtnSilDel);
    box->addLayout(buttons);
    connect(QmBtnSilIMP1, &QPushButton::clicked, this, [this] { QmBillSilImport(); });
    connect(QmBtnSilIMP2, &QPushButton::clicked, this, [this] { QmBillSilImportQty(); });
    connect(QmBtnSilDel, &QPushButton::clicked, this, [this] { QmBillSilDelete(); });
    // 5. one label and edit per serial part
    auto *edits = new QGridLayout;
    edits->setContentsMargins(8, 0, 0, 0);
    edits->setHorizontalSpacing(4);
    // The option is forced into 0 to 3, the number of edits the form has members for: 5 gives 3
    // and -1 gives 0. Without a running application no edits are made.
    const int parts = AppRunning() ? std::clamp(Session().App.PiUseSerial, 0, 3) : 0;
    // The arrays hold the addresses of the members, so the loop fills the members themselves.
    // Those beyond the parts in use are not touched, and the other methods test them for null.
    QLabel **labels[] = {&QmLabelSil1, &QmLabelSil2, &QmLabelSil3};
    TDBEditQm **inputs[] = {&DBEditSil1, &DBEditSil2, &DBEditSil3};
    for (int i = 0; i < parts; ++i) {
        QLabel *label = ui::CreateNamed<QLabel>(QmPanelSil, QStringLiteral("QmLabelSil%1").arg(i + 1).toLatin1().constData(),
                                                QStringLiteral("序列号%1").arg(i + 1));
        TDBEditQm *edit = ui::CreateNamed<TDBEditQm>(QmPanelSil, QStringLiteral("DBEditSil%1").arg(i + 1).toLatin1().constData());
        label->setBuddy(edit);
        // Enter from the main keys or the keypad is handed on as '\r'. QmBillSilEditKeyPress
        // clears the character to say it has used the key, and the filter then returns true so
        // that the edit does not see it. The filter belongs to the edit and goes with it.
        edit->installEventFilter(new TEditKeyFilter(
            [this](QObject *watched, QKeyEvent &key) {
                if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
                    return false;
                QChar ch = QLatin1Char('\r');
                QmBillSilEditKeyPress(watched, ch);
                return ch.isNull();
            },
            edit));
        edits->addWidget(label, i, 0);
        edits->addWidget(edit, i, 1);
        *labels[i] = label;
        *inputs[i] = edit;
    }
    box->addLayout(edits);
    // 4. the rows of the current line
    DBGridSil = ui::CreateNamed<TDBGridQm>(QmPanelSil, "DBGridSil");
    DBGridSil->setFooterRowCount(1);
    DBGridSil->setIndicator(Session().App.PiUsePieQty);
    DBGridSil->OnQmSetColumnEvent = [this](QObject *sender) { DBGridSilSetColumnEvent(sender); };
    // The row is posted when focus leaves the grid as a whole. Moving between the grid and its
    // cell editor, or from one editor to another, does not count; focus going to no widget at all
    // does. With the grid as context, the connection ends when the grid is destroyed.
    connect(qApp, &QApplication::focusChanged, DBGridSil, [this](QWidget *old, QWidget *now) {
        if (old && DBGridSil && (old == DBGridSil || DBGridSil->isAncestorOf(old)) && !(now && DBGridSil->isAncestorOf(now))
            && now != DBGridSil)
            DBGridSilExitEvent(DBGridSil);
    });
    DBGridSil->setDataSource(DataSourceSil.get());
    box->addWidget(DBGridSil, 1);
    // 7. the splitter after the panel; the next sub-panel starts behind it
    DBGridSilSpli = new SilSplitter(QmPanelSil, !bottom, QmPanelRag);
    DBGridSilSpli->setObjectName(QStringLiteral("DBGridSilSpli"));
    // The side panel's layout ends in the stretch that keeps its parts at the top.
    if (auto *rag = qobject_cast<QBoxLayout *>(QmPanelRag->layout())) {
        // Inserting at count minus one keeps the stretch last: in a panel holding only the
        // stretch, the serial panel goes in at 0 and its bar at 1.
        rag->insertWidget(rag->count() - 1, QmPanelSil);
        rag->insertWidget(rag->count() - 1, DBGridSilSpli);
    }
    // Tag takes the room used along the stacking direction, panel plus bar: with the default
    // height that is 200 + 4 = 204.
    QmPanelRag->setProperty("Tag", bottom ? QmPanelSil->width() + DBGridSilSpli->width() : QmPanelSil->height() + DBGridSilSpli->height());
}

// Does the work that has to wait until the columns are known: the grid's columns are laid out
// first, then the edit labels take their captions from them.
void TQmBillBase::SqlSilAfterOpen(db::DataSet &)
{
    SqlSil->SetFieldDefaultEvent(QStringLiteral("S_SL"), false);
    // The flag needs both an open serial dataset and an ISSil column on the lines; it tests that
    // the column exists, not its value on a line.
    Features().FCalcSil = SqlSil->Active() && SqlDetail->FindField(QStringLiteral("ISSil"));
    if (DBGridSil)
        GridEx().InitGridColumns(DBGridSil);
    QLabel *labels[] = {QmLabelSil1, QmLabelSil2, QmLabelSil3};
    for (int i = 0; i < 3; ++i) {
        if (!labels[i])
            continue;
        const QString field = QStringLiteral("Barcode%1").arg(i + 1);
        // The grid's own column title wins, so that label and column read the same. Without a
        // title the field's display label is used, and if the field is missing too the label keeps
        // its numbered caption.
        grid::GridColumn *column = DBGridSil ? DBGridSil->FindColumnByField(field) : nullptr;
        if (column && !column->title.isEmpty())
            labels[i]->setText(column->title);
        else if (const db::Field *f = SqlSil->FindField(field))
            labels[i]->setText(f->displayLabel());
    }
}

// Fills a new serial row from its surroundings: article and warehouse from the current line, ISOK
// from the header, and a starting quantity from the option. Typed entry and both imports go
// through Append and rely on this, so SqlDetail must already stand on the right line.
void TQmBillBase::SqlSilNewRecord(db::DataSet &)
{
    // A column is copied only when both datasets have it, since bills differ in the columns they
    // carry.
    for (const char *name : {"Hpbh", "Ckbh"})
        if (db::Field *f = SqlSil->FindField(QLatin1String(name)); f && SqlDetail->FindField(QLatin1String(name)))
            f->setValue(SqlDetail->GetFieldValue(QLatin1String(name)));
    if (const SilColumns row(*SqlSil), header(*SqlMaster); row.ISOK && header.ISOK)
        row.ISOK.set(header.ISOK.flag());
    // This is only a default: QmBillSilEditKeyPress replaces it with the stock row's quantity when
    // it finds one, and QmBillSilImportQty with the one from the file.
    if (db::Field *qty = SqlSil->FindField(QStringLiteral("S_SL")))
        qty->setValue(Session().App.PiUseSerialRate);
}

// Carries the serial rows' totals up to the current line: the sum of S_SL goes to S_SLUnit and the
// number of rows to S_Pie. Three rows of 1 under a line make both 3. With no rows left both become
// 0, which is how the last deletion reaches the line.
void TQmBillBase::SqlSilAfterPost(db::DataSet &)
{
    if (SqlSil->ControlsDisabled() || !SqlDetail->Active() || SqlDetail->IsEmpty())
        return;
    // The line follows its serials when the option asks for it on all lines or when the line's own
    // ISSil is set; otherwise the quantity on the line stays as entered.
    const bool followQty = Session().App.PiUseSerialQty || bill::flag(SqlDetail->FindField(QStringLiteral("ISSil")));
    if (!followQty)
        return;
    // The rows in view are those of the current line.
    double total = 0;
    int count = 0;
    {
        // The walk moves the cursor, so the place is kept and restored if it is still valid.
        const db::Bookmark at = SqlSil->GetBookmark();
        const db::Field *qty = SqlSil->FindField(QStringLiteral("S_SL"));
        for (SqlSil->First(); !SqlSil->Eof(); SqlSil->Next()) {
            total += qty ? qty->asFloat() : 0;
            ++count;
        }
        if (SqlSil->BookmarkValid(at))
            SqlSil->GotoBookmark(at);
    }
    db::Field *lineQty = SqlDetail->FindField(QStringLiteral("S_SLUnit"));
    db::Field *pieces = SqlDetail->FindField(QStringLiteral("S_Pie"));
    // The values are compared first so that a line already in step is not put into edit and posted
    // for nothing. A column the line lacks counts as no difference.
    const bool qtyDiffers = lineQty && lineQty->asFloat() != total;
    const bool piecesDiffer = pieces && pieces->asInteger() != count;
    if (!qtyDiffers && !piecesDiffer)
        return;
    // Only an edit begun here is posted here. If the operator is already editing the line, the
    // values go into that edit and it stays open.
    const bool browsing = SqlDetail->State() == db::DataSetState::Browse;
    if (browsing)
        SqlDetail->Edit();
    if (qtyDiffers)
        lineQty->setValue(total);
    if (piecesDiffer)
        pieces->setValue(count);
    if (browsing)
        SqlDetail->Post();
}

// Locks the three serial parts on rows that carry a LinkGuid, so that a row tied to stock can't be
// changed to another serial. An empty dataset leaves them open for typing.
void TQmBillBase::SqlSilAfterScroll(db::DataSet &)
{
    if (!DBGridSil || !SqlSil->Active())
        return;
    const bool fromStock = !SqlSil->IsEmpty() && !text(*SqlSil, "LinkGuid").isEmpty();
    DBGridSil->ColumnReadOnly(QStringLiteral("Barcode1;Barcode2;Barcode3"), fromStock);
}

// Adjusts the grid's columns for serials. Only the XSSil alias gets the button on BZ_XSSil; the
// four colour and size columns are hidden for all aliases.
void TQmBillBase::DBGridSilSetColumnEvent(QObject *)
{
    if (!DBGridSil)
        return;
    DBGridSil->autoSortMarking = false;
    if (same(SqlSil->QmAlias(), "XSSil"))
        if (grid::GridColumn *c = DBGridSil->FindColumnByField(QStringLiteral("BZ_XSSil"))) {
            c->buttonStyle = grid::ButtonStyle::Ellipsis;
            c->alwaysShowEditButton = true;
            c->onButtonClick = [this](grid::GridColumn &) {
                bool handled = false;
                DBGridSilColumnsBZEditButtonClick(DBGridSil, handled);
            };
            // The style fields are plain assignments, so the grid is told about the changed column
            // afterwards.
            DBGridSil->columnChanged(DBGridSil->columnOfField(QStringLiteral("BZ_XSSil")));
        }
    for (const char *name : {"ColorBh", "ColorName", "SizeBh", "SizeName"})
        DBGridSil->HideColumn(QLatin1String(name));
}

// Lets the operator mark several entries in a selection dialog and writes their Rymc values to the
// current serial row, joined by semicolons, as in "A;B". The new text replaces the old rather than
// adding to it.
void TQmBillBase::DBGridSilColumnsBZEditButtonClick(QObject *, bool &Handled)
{
    // Set before the dialog opens, so a cancelled choice still counts as handled.
    Handled = true;
    TSelectForm *dialog = SelectFormExecute(DBGridSil, QStringLiteral("RydanSelect"), QString(), true, QString());
    if (!dialog || dialog->ModalResult() != ui::mrOk || !dialog->SqlItem || !dialog->SqlItem->Active())
        return;
    QStringList names;
    const std::vector<db::Bookmark> marks = dialog->DBGridQm1->marks();
    const db::Bookmark at = dialog->SqlItem->GetBookmark();
    fields::Text staffName{"Rymc"};
    // Bound once before the loop; the value is then read again after each move, for the row the
    // dataset stands on.
    staffName.bind(*dialog->SqlItem);
    for (const db::Bookmark &b : marks)
        if (dialog->SqlItem->BookmarkValid(b)) {
            dialog->SqlItem->GotoBookmark(b);
            names << staffName.value().toString();
        }
    if (dialog->SqlItem->BookmarkValid(at))
        dialog->SqlItem->GotoBookmark(at);
    if (!SqlSil->Active() || SqlSil->IsEmpty())
        return;
    SqlSil->Edit();
    SilColumns(*SqlSil).bz_xssil.set(names.join(QLatin1Char(';')));
    SqlSil->Post();
}

void TQmBillBase::DBGridSilExitEvent(QObject *)
{
    // Only a pending row is posted. Posting runs SqlSilAfterPost, so the line's totals are up to
    // date as soon as the operator leaves the grid.
    if (SqlSil->Active() && (SqlSil->State() == db::DataSetState::Edit || SqlSil->State() == db::DataSetState::Insert))
        SqlSil->Post();
}

// Turns Enter in the last serial edit into a new serial row. The steps run from lookup in InvenSil
// through the duplicate check to the append, so a refused serial leaves no half-filled row behind.
void TQmBillBase::QmBillSilEditKeyPress(QObject *Sender, QChar &Key)
{
    if (Key != QLatin1Char('\r'))
        return;
    // The key is marked as used before the checks, so Enter is swallowed even when nothing can be
    // added.
    Key = QChar();
    if (!SqlDetail->Active() || SqlDetail->IsEmpty() || !SqlSil->Active())
        return;
    // 1. only the last part's Enter adds the serial
    TDBEditQm *last = DBEditSil3 ? DBEditSil3 : DBEditSil2 ? DBEditSil2 : DBEditSil1;
    // With two parts in use the last is DBEditSil2, so Enter in DBEditSil1 ends here and the
    // lookup waits for the complete serial.
    if (Sender != last)
        return;
    // A part with no edit counts as empty, so the lookup and the duplicate check can compare three
    // parts however many are in use.
    auto part = [](TDBEditQm *e) { return e ? TrimAll(e->text()) : QString(); };
    QString b1 = part(DBEditSil1), b2 = part(DBEditSil2), b3 = part(DBEditSil3);
    // 2. the stock rows of the serial in the line's warehouse
    const QString alias = SqlSil->QmAlias();
    // The kind of bill decides which InvState a serial must have to be found: 2 for JHSil, 1 for
    // XSTHSil and 0 for the rest.
    const int state = same(alias, "JHSil") ? 2 : same(alias, "XSTHSil") ? 1 : 0;
    TDataSetQm stock;
    const SilColumns line(*SqlDetail);
    const int found = OpenSQL(QStringLiteral("Select * FROM InvenSil ") + QStringLiteral("\r\n") + QStringLiteral(" WHERE ")
                                  + QStringLiteral(" Ckbh=:P1 and Hpbh=:P2 and InvenSil.Barcode1=:B1 and Barcode2=:B2 and Barcode3=:B3")
                                  + QStringLiteral(" and ") + QStringLiteral("InvenSil.InvState =") + QString::number(state),
                              TVarArray{line.Ckbh.text(), line.Hpbh.text(), b1, b2, b3},
                              &stock);
    // 3.
    if (found == 1) {
        // With exactly one match the stock's own text replaces what was typed, so the duplicate
        // check and the new row both use the stored form. With several matches the typed text
        // stays.
        b1 = text(stock, "Barcode1");
        b2 = text(stock, "Barcode2");
        b3 = text(stock, "Barcode3");
    } else if (found == 0 && bill::flag(SqlDetail->FindField(QStringLiteral("ISSil")))) {
        // An unknown serial is refused only when the line has ISSil set. On other lines it goes on
        // and is added without a LinkGuid.
        stock.Close();
        RaiseMsg(QStringLiteral("序列号不存在！"));
    }
    // 4.
    auto sameSerial = [this, &b1, &b2, &b3] {
        // The parts are captured by reference, so this compares with the text as step 3 left it.
        return text(*SqlSil, "Barcode1") == b1 && text(*SqlSil, "Barcode2") == b2 && text(*SqlSil, "Barcode3") == b3;
    };
    {
        // Looks through the rows in view and stops at the first match. The cursor goes back before
        // the message, so a refusal leaves the operator on the same row.
        const db::Bookmark at = SqlSil->GetBookmark();
        bool twice = false;
        for (SqlSil->First(); !SqlSil->Eof() && !twice; SqlSil->Next())
            twice = sameSerial();
        if (SqlSil->BookmarkValid(at))
            SqlSil->GotoBookmark(at);
        if (twice) {
            stock.Close();
            RaiseMsg(QStringLiteral("序列号已经存在！"));
        }
    }
    // 5.
    SqlSil->Append();
    const QString parts[] = {b1, b2, b3};
    for (int i = 0; i < 3; ++i)
        if (db::Field *f = SqlSil->FindField(QStringLiteral("Barcode%1").arg(i + 1)))
            f->setValue(parts[i]);
    // When several stock rows match, the first one supplies the values. LinkGuid ties the new row
    // to stock, and S_SL replaces the default quantity; with no match the default stands.
    if (found > 0) {
        stock.First();
        for (const char *name : {"LinkGuid", "S_SL"})
            if (db::Field *f = SqlSil->FindField(QLatin1String(name)); f && stock.FindField(QLatin1String(name)))
                f->setValue(stock.FieldByName(QLatin1String(name)).value());
    }
    stock.Close();
    SqlSil->Post();
    // The scroll event may have run before LinkGuid was filled in, so the read-only state is
    // worked out again for the finished row.
    SqlSilAfterScroll(*SqlSil);
    for (TDBEditQm *e : {DBEditSil1, DBEditSil2, DBEditSil3})
        if (e)
            e->clear();
    // Clearing the edits and going back to the first lets the next serial be entered without the
    // mouse.
    if (DBEditSil1)
        DBEditSil1->setFocus();
}

// Deletes the current serial row, after a check against InvenSil when the row is already saved and
// its line has ISSil set.
void TQmBillBase::QmBillSilDelete()
{
    if (!SqlSil->Active() || SqlSil->IsEmpty())
        return;
    // The joined text only serves to tell whether any part is filled in; a row with no serial has
    // nothing to look up.
    const QString serial = text(*SqlSil, "Barcode1") + text(*SqlSil, "Barcode2") + text(*SqlSil, "Barcode3");
    // A row still being inserted, or inserted but not yet written to the database, can't have been
    // used elsewhere, so it skips the check.
    const bool saved = SqlSil->State() != db::DataSetState::Insert && SqlSil->UpdateStatus() != db::UpdateStatus::Inserted;
    if (bill::flag(SqlDetail->FindField(QStringLiteral("ISSil"))) && !serial.isEmpty() && saved) {
        // A saved serial may go only while the serial stock still points to
        // this row or to where it came from: else a later bill moved it.
        QString sql = QStringLiteral("Select LinkGuid From InvenSil Where LinkGuid =:P1");
        TVarArray params{SilColumns(*SqlSil).IdenGuid.text()};
        const db::Field *link = SqlSil->FindField(QStringLiteral("LinkGuid"));
        // The second condition and its parameter are added together so that :P1 and :P2 match the
        // order of params. A row without a LinkGuid is looked up by its own IdenGuid alone.
        if (link && !link->isNull() && !link->asString().isEmpty()) {
            sql += QStringLiteral(" or ") + QStringLiteral(" LinkGuid =:P2");
            params.push_back(link->value());
        }
        TDataSetQm q;
        const int n = OpenSQL(sql, params, &q);
        q.Close();
        // No stock row under either key means the serial has moved on, and the delete is refused.
        if (n == 0)
            RaiseMsgFmt(QStringLiteral("%s 已经在其他单据中使用, 不能删除！"), {text(*SqlSil, "Barcode1")});
    }
    SqlSil->Delete();
    // Brings the line's quantity and pieces down to the rows that remain, since a delete raises no
    // AfterPost.
    SqlSilAfterPost(*SqlSil);
}

namespace {

// Both serial imports read a chosen text file through the same schema; false
// when there is nothing to import into or the user chose no file.
bool openSerialSource(TQmBillBase &bill, TQmFileConnection &connection, TQmFileDataSet &source,
                      const QString &SSourceFile, const QString &delimiter)
{
    TDataSetQm *detail = bill.SqlDetail;
    // A bill without a serial grid can still import; where there is a grid, its read-only state
    // also blocks the import.
    if (!detail->Active() || detail->IsEmpty() || !bill.SqlSil->Active() || (bill.DBGridSil && bill.DBGridSil->readOnly()))
        return false;
    const QString file = bill.QmBillImportInit(connection, source, SSourceFile, false);
    if (file.isEmpty())
        return false;
    // The schema has to be written for the chosen file before the source opens, because it
    // describes how the text splits into the F1 and F2 columns the callers read. An empty
    // delimiter is passed for the list of serials and a comma for code and quantity.
    QmWriteSerialSchemaIni(file, false, delimiter);
    try {
        source.OpenSource();
    } catch (const io::TableError &e) {
        RaiseMsg(e.message());
    }
    return true;
}

} // namespace

// Adds one serial row under the current line for each value in column F1. A row that fails is
// noted and the rest go on, so one bad serial does not stop the file; the failures are shown
// together at the end.
void TQmBillBase::QmBillSilImport(const QString &SSourceFile)
{
    TQmFileConnection connection;
    TQmFileDataSet source;
    if (!openSerialSource(*this, connection, source, SSourceFile, QString()))
        return;
    QStringList rejected;
    for (source.First(); !source.Eof(); source.Next()) {
        const db::Field *f1 = source.FindField(QStringLiteral("F1"));
        const QString serial = f1 && !f1->isNull() ? f1->asString().trimmed() : QString();
        // Blank entries and serials already present are passed over silently. As each row is
        // posted before the next is read, a serial repeated in the file is caught here too.
        if (serial.isEmpty() || SqlSil->Locate(QStringLiteral("Barcode1"), db::Variant(serial)))
            continue;
        try {
            SqlSil->Append();
            SilColumns(*SqlSil).Barcode1.set(serial);
            SqlSil->Post();
        } catch (const std::exception &e) {
            // The failure may come before or after the row was opened; a row left pending has to
            // be cancelled, or the next Append would start on top of it.
            if (SqlSil->State() != db::DataSetState::Browse)
                SqlSil->Cancel();
            rejected << serial + QStringLiteral(": ") + QString::fromUtf8(e.what());
        }
    }
    if (!rejected.isEmpty())
        MsgError(rejected.join(QStringLiteral("\r\n")));
}

// Reads a code and a quantity from each file row, finds the line with that Hpbh and adds a serial
// row under it. "A01,5" moves to line A01 and adds a row with S_SL 5. Problems are gathered per
// row and shown once at the end.
void TQmBillBase::QmBillSilImportQty(const QString &SSourceFile)
{
    TQmFileConnection connection;
    TQmFileDataSet source;
    if (!openSerialSource(*this, connection, source, SSourceFile, QStringLiteral(",")))
        return;
    QString errors;
    {
        db::ControlsDisabler off(*SqlDetail);
        for (source.First(); !source.Eof(); source.Next()) {
            const db::Field *f1 = source.FindField(QStringLiteral("F1"));
            const db::Field *f2 = source.FindField(QStringLiteral("F2"));
            const QString code = f1 && !f1->isNull() ? f1->asString().trimmed() : QString();
            QString qtyText = f2 && !f2->isNull() ? f2->asString().trimmed() : QString();
            if (code.isEmpty())
                continue;
            // Locate also makes the line current, and SqlSilNewRecord copies article and warehouse
            // from it, so this must come before the Append.
            if (!SqlDetail->Locate(QStringLiteral("Hpbh"), db::Variant(code))) {
                errors += QStringLiteral("货品不存在:") + code + QStringLiteral("\r\n");
                continue;
            }
            // A missing quantity counts as 0, so "A01," still adds a row, while "A01,x" is
            // reported as "A01: x" and skipped.
            if (qtyText.isEmpty())
                qtyText = QStringLiteral("0");
            bool number = false;
            const double qty = qtyText.toDouble(&number);
            if (!number) {
                errors += code + QStringLiteral(": ") + qtyText + QStringLiteral("\r\n");
                continue;
            }
            try {
                SqlSil->Append();
                SilColumns(*SqlSil).S_SL.set(qty);
                SqlSil->Post();
            } catch (const std::exception &e) {
                if (SqlSil->State() != db::DataSetState::Browse)
                    SqlSil->Cancel();
                errors += code + QStringLiteral(": ") + QString::fromUtf8(e.what()) + QStringLiteral("\r\n");
            }
        }
    }
    // The lines' controls were off: the totals follow once, now.
    TQmBillEvent::Fire(BillEvent->OnBillMasterSum, SqlDetail);
    if (!errors.isEmpty())
        MsgError(errors);
}
