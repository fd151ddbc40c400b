/*
 * Edits commission rates as a bill whose lines are goods categories, each line carrying twenty
 * tiers of a discount and two percentages. SetupUi hides the inherited fields that have no use
 * here and puts two scroll boxes beside the line grid. FormShow then fills those boxes with edits
 * bound through DataSourceQm2. The child names given in buildTiers matter later, because
 * SwitchTierFocus finds the first edit by name. The category of a line is chosen with a picker
 * opened from its grid cell.
 */
#include "trade/BillXSTcRateFr.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "core/QmDataSetFx.h"
#include "platform/grid/GridColumn.h"
#include "platform/ui/FormBuilder.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The tier editor's columns: their captions and left edges.
constexpr int kLabelLeft = 4, kZkLeft = 44, kRateALeft = 100, kRateBLeft = 156, kEditWidth = 50, kRowHeight = 34;

}  // namespace

TBillXSTcRate::TBillXSTcRate(QWidget *owner) : TQmBillStock(owner)
{
    setObjectName(QStringLiteral("BillXSTcRate"));
    setWindowTitle(QStringLiteral("提成比例设置"));
    SqlMaster->setQmAlias(QStringLiteral("XSTcRate"));
    SqlDetail->setQmAlias(QStringLiteral("XSTcRateMX"));
    SqlDetail->setQmMasterKeyField(QStringLiteral("BillGuid"));
    QmDeltailPickField = QStringLiteral("LbType_hp");
}

TBillXSTcRate::~TBillXSTcRate() = default;

void TBillXSTcRate::SetupUi()
{
    TQmBillStock::SetupUi();
    // Hiding an edit does not detach it from its data, so these four first lose their field names.
    for (TDBEditQm *e : {DBEditItembh, DBEditItemmc, DBEditCkbh, DBEditYwbh})
        if (e)
            e->setDataField(QString());
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelItembh, DBEditItembh, DBEditItemmc, QmLabelCkmc, DBEditCkbh,
                                                       QmLabelYwbh, DBEditYwbh, QmLabelTaxRate, DBEditTaxRate})
        if (w)
            w->hide();
    // The tier editor beside the lines.
    QmPanelTier = ui::CreateNamed<QWidget>(QmPanelBillEdit, "QmPanelTier");
    QmPanelTier->setFixedWidth(240);
    auto *column = new QVBoxLayout(QmPanelTier);
    auto *titles = ui::CreateNamed<QWidget>(QmPanelTier, "QmPanelTierTitle");
    titles->setFixedHeight(20);
    const std::pair<const char *, int> captions[] = {{"销售折扣", kZkLeft}, {"按期提成%", kRateALeft}, {"超期提成%", kRateBLeft}};
    for (const auto &[caption, left] : captions) {
        auto *l = new QLabel(QString::fromUtf8(caption), titles);
        l->setGeometry(left, 2, 60, 16);
    }
    column->addWidget(titles);
    ScrollBox1 = ui::CreateNamed<QScrollArea>(QmPanelTier, "ScrollBox1");
    ScrollBox2 = ui::CreateNamed<QScrollArea>(QmPanelTier, "ScrollBox2");
    for (QScrollArea *box : {ScrollBox1, ScrollBox2}) {
        auto *inner = new QWidget(box);
        // Room for ten rows: the tenth starts at 4 + 9 * 34 = 310 and its edit, 22 high, ends at
        // 332, within the 344 set here.
        inner->setMinimumSize(220, 4 + 10 * kRowHeight);
        box->setWidget(inner);
        column->addWidget(box);
    }
    if (auto *lines = qobject_cast<QBoxLayout *>(QmPanelBillEdit->layout())) {
        // The grid's position is read before it is removed, so that the new row with grid and tier
        // panel takes the same place. indexOf gives -1 for a grid not directly in this layout, and
        // the row then goes to the top.
        const int at = lines->indexOf(DBGridQm1);
        lines->removeWidget(DBGridQm1);
        auto *row = new QHBoxLayout;
        row->addWidget(DBGridQm1, 1);
        row->addWidget(QmPanelTier);
        lines->insertLayout(std::max(at, 0), row, 1);
    }
    // The grid keeps Tab and Enter for its own cells, so the rates beside it
    // have a key of their own: F11 goes from the line to its first tier and
    // back to the line.
    auto *toTiers = new QShortcut(QKeySequence(Qt::Key_F11), this);
    // F11 acts only while the focus is in this window or one of its children.
    toTiers->setContext(Qt::WidgetWithChildrenShortcut);
    connect(toTiers, &QShortcut::activated, this, &TBillXSTcRate::SwitchTierFocus);
}

void TBillXSTcRate::FormShow(QObject *Sender)
{
    TQmBillStock::FormShow(Sender);
    buildTiers();
}

void TBillXSTcRate::buildTiers()
{
    for (int i = 1; i <= Tiers; ++i) {
        QWidget *box = (i <= 10 ? ScrollBox1 : ScrollBox2)->widget();
        // FormShow can run more than once; a tier whose label already exists is skipped, so its
        // edits are not created twice.
        if (box->findChild<QLabel *>(QStringLiteral("vLabel%1").arg(i)))
            continue;
        // Tiers 1 to 10 go into the first box and 11 to 20 into the second, each counted from the
        // top: tier 11 gives (11 - 1) % 10 = 0 and so starts at 4 again.
        const int top = 4 + ((i - 1) % 10) * kRowHeight;
        auto *label = ui::CreateNamed<QLabel>(box, QStringLiteral("vLabel%1").arg(i).toLatin1().constData(),
                                              QString::number(i) + QStringLiteral("级"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(kLabelLeft, top + 4, kZkLeft - kLabelLeft - 4, 20);
        const std::pair<const char *, int> edits[] = {{"Zk", kZkLeft}, {"RateA", kRateALeft}, {"RateB", kRateBLeft}};
        for (const auto &[kind, left] : edits) {
            auto *edit = ui::CreateNamed<TDBEditQm>(box, QStringLiteral("vEdit%1%2").arg(QLatin1String(kind)).arg(i).toLatin1().constData());
            edit->setDataSource(DataSourceQm2.get());
            // The field name is put together from kind and tier, so tier 12 binds to fZk12,
            // fRateA12 and fRateB12. The line table needs these three fields for each tier.
            edit->setDataField((QStringLiteral("f") + QLatin1String(kind) + QString::number(i)));
            edit->setGeometry(left, top, kEditWidth, 22);
            // A widget added to a parent that is already visible stays hidden until it is shown
            // itself.
            edit->show();
        }
        label->show();
    }
}

void TBillXSTcRate::SwitchTierFocus()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && QmPanelTier->isAncestorOf(focus)) {
        DBGridQm1->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    // The tiers are the current line's: with no line there is nothing to rate.
    if (SqlDetail->State() != db::DataSetState::Insert && SqlDetail->RecordCount() == 0)
        return;
    // The edit exists only after buildTiers has run; before that the key does nothing.
    auto *first = ScrollBox1->widget()->findChild<TDBEditQm *>(QStringLiteral("vEditZk1"));
    if (!first)
        return;
    // The box may have been scrolled down to a later tier, so the first one is brought into view
    // before it gets the focus.
    ScrollBox1->ensureWidgetVisible(first);
    first->setFocus(Qt::ShortcutFocusReason);
    first->selectAll();
}

void TBillXSTcRate::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmBillStock::DBGridQm1QmSetColumnEvent(Sender);
    if (grid::GridColumn *c = LineColumn(QStringLiteral("LbType_hp"))) {
        c->buttonStyle = grid::ButtonStyle::DropDown;
        c->onButtonClick = [this](grid::GridColumn &) { LbTypeHpButtonClick(); };
        DBGridQm1->columnChanged(DBGridQm1->columnOfField(QStringLiteral("LbType_hp")));
    }
}

void TBillXSTcRate::LbTypeHpButtonClick()
{
    // The grid and the bill can be locked separately, and either lock stops the picker.
    if (DBGridQm1->readOnly() || QmEvent->QmReadOnly)
        return;
    db::Field *f = SqlDetail->FindField(QStringLiteral("LbType_hp"));
    // Under the cell the clerk is in, as every picker of a line.
    if (!f || !PopSelectItemTypeExecute(LineCellEditor(), QStringLiteral("HPTYPE"), f->asString()))
        return;
    DBGridQm1->hideEditor();
    // Only a line in browse state has to be put into edit; one being inserted or edited already
    // takes the value.
    if (SqlDetail->State() == db::DataSetState::Browse)
        SqlDetail->Edit();
    f->setValue(PopSelectItemTypeGetKey(QStringLiteral("HPTYPE")));
}
