/*
 * Lets the user name the free items of the wage sheet on two tabs, one for the AddField columns of
 * PeWageMx and one for its DecField columns. SetupUi builds both pages in one loop and gives both
 * data sets the same BeforePost rule. FormShow then fills them with queries from itemsSql, and
 * QmBtnOkClick sends the edits off. SetupUi has to run before FormShow, which uses the data sets
 * and grids without testing them.
 */
#include "production/SysSetWageItemFr.h"
#include "production/ProductionSelections.h"

#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"
#include "core/QmSession.h"
#include "core/QmPubUtilsText.h"
#include "platform/ui/FormBuilder.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TSysSetWageItem::TSysSetWageItem(QWidget *owner) : TQmDialogPage(owner)
{
    setObjectName(QStringLiteral("SysSetWageItem"));
    setWindowTitle(QStringLiteral("设定工资项目"));
}

void TSysSetWageItem::SetupUi()
{
    TQmDialogPage::SetupUi();
    struct Page
    {
        TDataSetQm *TSysSetWageItem::*rows;
        TDBGridQm *TSysSetWageItem::*grid;
        const char *rowsName, *gridName, *tabName, *caption;
    };
    // The member pointers let one loop build either page and still store its data set and grid in
    // the matching members at the end of the pass.
    const Page pages[] = {{&TSysSetWageItem::SqlAdd, &TSysSetWageItem::DBGridAdd, "SqlAdd", "DBGridAdd", "TabSheetAdd", "应发工资项目"},
                          {&TSysSetWageItem::SqlDec, &TSysSetWageItem::DBGridDec, "SqlDec", "DBGridDec", "TabSheetDec", "应扣工资项目"}};
    for (const Page &p : pages) {
        auto *rows = new TDataSetQm(this, QLatin1String(p.rowsName));
        rows->setQmAlias(QStringLiteral("SysSetWageItem"));
        // The deductions share the handler of the paid items, which works on the data set it is
        // handed and not on SqlAdd.
        rows->BeforePost = [this](db::DataSet &ds) { SqlAddBeforePost(ds); };
        auto *source = new TDataSourceQm(this);
        source->setDataSet(rows);
        auto *tab = ui::CreateNamed<QWidget>(PageControl1, p.tabName);
        auto *box = new QVBoxLayout(tab);
        auto *hint = ui::CreateNamed<QLabel>(tab, "QmLabelHint", QStringLiteral("如果是奖罚性项目,请在项目名称末尾输入*(星号)"));
        box->addWidget(hint);
        auto *grid = ui::CreateNamed<TDBGridQm>(tab, p.gridName);
        grid->setDataSource(source);
        box->addWidget(grid, 1);
        PageControl1->addTab(tab, QString::fromUtf8(p.caption));
        this->*p.rows = rows;
        this->*p.grid = grid;
        // The columns are set up on each open, since the query that brings the fields is only set
        // in FormShow. The grid is captured by value because the local variable ends with the
        // pass.
        rows->AfterOpen = [grid](db::DataSet &) { GridEx().InitGridColumns(grid); };
    }
    connect(QmBtnOk, &QPushButton::clicked, this, [this] { QmBtnOkClick(QmBtnOk); });
}

// Builds the select for the columns whose name matches the LIKE pattern in prefix. LangID 2052 or
// 0 reads col_caption, while 1033 would read col_caption1033. Either comes back as Col_Caption, so
// the grid needs to know one name only.
QString TSysSetWageItem::itemsSql(const char *prefix) const
{
    // The caption of the login's language: Col_Caption, or Col_Caption + language id.
    const QString caption = Session().Locale.LangID == 2052 || Session().Locale.LangID == 0 ? QStringLiteral("col_caption")
                                                                            : QStringLiteral("col_caption") + QString::number(Session().Locale.LangID);
    return QStringLiteral("Select ") + caption
           + QStringLiteral(" as Col_Caption ,col_captionuser,Col_Name, col_VisibleSys,Col_visibleingrid,idenguid,idencol  from qmdbsetstru where dbname =")
           + SQLQuote(QStringLiteral("PeWageMx")) + QStringLiteral(" and col_Name like ") + SQLQuote(QLatin1String(prefix))
           + QStringLiteral(" Order by Col_name ");
}

void TSysSetWageItem::FormShow(QObject *Sender)
{
    TQmDialogPage::FormShow(Sender);
    // Closing first makes a window that is shown again read the dictionary afresh.
    SqlDec->Close();
    SqlDec->SetCommandText(itemsSql("DecField%"));
    SqlDec->Open();
    SqlAdd->Close();
    SqlAdd->SetCommandText(itemsSql("AddField%"));
    SqlAdd->Open();
    // The items are what the window is for: it opens on the paid ones, not
    // on the tabs above them.
    PageControl1->setCurrentIndex(0);
    DBGridAdd->setFocus();
}

void TSysSetWageItem::SqlAddBeforePost(db::DataSet &DataSet)
{
    // An item without a name is out of use; one in use shows on the sheet.
    selections::WageItem item;
    item.Bind(DataSet);
    // This runs before the post, so the flags go out with the same row. A blank name, or one of
    // spaces only, clears col_VisibleSys and leaves Col_visibleingrid alone. A name with
    // col_VisibleSys off changes nothing, so naming an item does not by itself put it in use.
    if (item.col_captionuser.trimmed().isEmpty())
        item.col_VisibleSys.set(false);
    else if (item.col_VisibleSys.flag())
        item.Col_visibleingrid.set(true);
}

void TSysSetWageItem::QmBtnOkClick(QObject *)
{
    // A failed apply leaves the dictionary as it was; the window says nothing.
    for (TDataSetQm *rows : {SqlAdd, SqlDec}) {
        // Each data set has its own try, so a failure in SqlAdd does not keep SqlDec from being
        // applied.
        try {
            rows->ApplyUpdatesEx();
        } catch (const std::exception &) {
        }
    }
}
