/*
 * Narrows the general selection dialog to goods: check boxes filter the list by partner or stock,
 * and a second grid shows the units of the current goods row. Clicking a box runs QuickSearch; the
 * partner boxes reach its query as SQL conditions through QmQueryExpGetWhereEx, while the stock
 * box becomes a filter on SqlItem in SqlItemAfterRefresh. The alias, read through Name(), decides
 * which price table those conditions use.
 */
#include "components/pickers/SelectItemFr.h"

#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsText.h"
#include "core/QmFormClasses.h"
#include "platform/db/FieldValues.h"

#include <QCheckBox>
#include <QVBoxLayout>

using fields::same;

namespace {

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

}  // namespace

const TFormClass &SelectItemFormClass()
{
    // Built on the first call and kept for the rest of the program, so callers may hold the
    // reference.
    static const TFormClass cls{QStringLiteral("TSelectItem"), &TSelectItem::staticMetaObject,
                                [](QWidget *owner) -> TQmForm * { return new TSelectItem(owner); }};
    return cls;
}

TSelectItem::TSelectItem(QWidget *owner) : TSelectForm(owner) {}

void TSelectItem::SetupUi()
{
    // The base has to run first: the boxes and the unit grid go into the layouts of QmPanelLeft
    // and QmPanel2, which must exist by then.
    TSelectForm::SetupUi();
    auto *left = static_cast<QVBoxLayout *>(QmPanelLeft->layout());
    DBCheckBoxItembh1 = checkBox(QmPanelLeft, "DBCheckBoxItembh1", QStringLiteral("当前往来单位相关货品"));
    DBCheckBoxInven = checkBox(QmPanelLeft, "DBCheckBoxInven", QStringLiteral("有库存"));
    DBCheckBoxItembh2 = checkBox(QmPanelLeft, "DBCheckBoxItembh2", QStringLiteral("当前往来单位无关货品"));
    DBCheckBoxGysMaster = checkBox(QmPanelLeft, "DBCheckBoxGysMaster", QStringLiteral("当前供应商货品"));
    for (QCheckBox *c : {DBCheckBoxItembh1, DBCheckBoxInven, DBCheckBoxItembh2, DBCheckBoxGysMaster})
        left->addWidget(c);

    DBGridUnit = new TDBGridQm(QmPanel2);
    DBGridUnit->setObjectName(QStringLiteral("DBGridUnit"));
    DBGridUnit->setReadOnly(true);
    DBGridUnit->setMultiSelect(true);
    DBGridUnit->setMaximumHeight(110);
    QmPanel2->layout()->addWidget(DBGridUnit);
    SQLUnit = new TDataSetQm(this, QStringLiteral("SQLUnit"));
    SQLUnit->setQmAlias(QStringLiteral("HPDANunit"));
    SQLUnit->SetCommandText(QStringLiteral(
        "SELECT UnitName, UnitRate,d_jh, d_sj0, d_sj1, d_sj2, d_sj3, d_sj4,d_cxdj  FROM HpdanEx Where Hpbh =:Hpbh"));
    DataSourceUnit = new TDataSourceQm(this);
    DataSourceUnit->setObjectName(QStringLiteral("DataSourceUnit"));
    DataSourceUnit->setDataSet(SQLUnit);
    DBGridUnit->setDataSource(DataSourceUnit);
    SQLUnit->AfterOpenEx = [this](TDataSetQm &) { GridEx().InitGridColumns(DBGridUnit); };

    // The handlers use clicked, which setChecked does not emit, so clearing an opposite box starts
    // no second search. Itembh1 excludes Itembh2 and GysMaster, but those two may be checked
    // together.
    connect(DBCheckBoxItembh1, &QCheckBox::clicked, this, [this] {
        DBCheckBoxItembh2->setChecked(false);
        QuickSearch();
    });
    for (QCheckBox *other : {DBCheckBoxItembh2, DBCheckBoxGysMaster})
        connect(other, &QCheckBox::clicked, this, [this] {
            DBCheckBoxItembh1->setChecked(false);
            QuickSearch();
        });
    connect(DBCheckBoxInven, &QCheckBox::clicked, this, [this] { QuickSearch(); });
}

void TSelectItem::FormCreate(QObject *Sender)
{
    // Only with PiMultiUnit does SQLUnit get SqlItem as its parent; otherwise the unit grid is
    // hidden.
    if (QmApplication && QmApplication->PiMultiUnit)
        SQLUnit->setQmParentDataSet(SqlItem);
    else
        DBGridUnit->hide();
    TSelectForm::FormCreate(Sender);
}

void TSelectItem::FormShow(QObject *Sender)
{
    TSelectForm::FormShow(Sender);
    DBCheckBoxGysMaster->setVisible(same(Name(), QStringLiteral("HpdanGys")));
}

QString TSelectItem::QmQueryExpGetWhereEx(QObject *Sender)
{
    QString where = TSelectForm::QmQueryExpGetWhereEx(Sender);
    // A query without the ItemBh parameter yields an empty partner instead of an error.
    auto partner = [this] {
        const db::Param *p = SqlItem->FindParam(QStringLiteral("ItemBh"));
        return p ? p->value.toString() : QString();
    };
    const bool gys = same(Name(), QStringLiteral("HpdanGys"));
    const bool kh = same(Name(), QStringLiteral("HpdanKh"));
    const QString priceTable = gys ? QStringLiteral("Price_Gys") : QStringLiteral("Price_Kh");
    // With alias HpdanGys a checked Itembh1 compares Price_Gys.Itembh with the partner, and with
    // HpdanKh it compares Price_Kh.Itembh. Under another alias it stores SItembh but adds no
    // condition.
    if (DBCheckBoxItembh1->isChecked()) {
        SItembh = partner();
        if (gys || kh)
            where = AddWithSep(where, priceTable + QStringLiteral(".Itembh=") + SQLQuote(SItembh), QStringLiteral(" and "));
    } else if (DBCheckBoxItembh2->isChecked() && (gys || kh)) {
        // "=null" matches nothing with standard NULL comparison: goods without a
        // price row of the partner are those whose joined key is NULL.
        where = AddWithSep(where, priceTable + QStringLiteral(".Itembh is null"), QStringLiteral(" and "));
    }
    // Tested outside the chain above, so with Itembh2 also checked both conditions apply, joined
    // by "and".
    if (DBCheckBoxGysMaster->isChecked()) {
        SItembh = partner();
        where = AddWithSep(where, QStringLiteral("HpdanMx.GysMaster=") + SQLQuote(SItembh), QStringLiteral(" and "));
    }
    return where;
}

void TSelectItem::SqlItemAfterRefresh(TDataSetQm &DataSet)
{
    TSelectForm::SqlItemAfterRefresh(DataSet);
    // Needs the S_KCSL field in the result; without it, or with the box unchecked, a filter left
    // from an earlier search is switched off. The null test covers a refresh that comes before
    // SetupUi has made the box.
    if (DBCheckBoxInven && DBCheckBoxInven->isChecked() && SqlItem->FindField(QStringLiteral("S_KCSL")))
        SqlItem->FilterEnable(QStringLiteral("S_KCSL") + QStringLiteral(">0"));
    else
        SqlItem->FilterDisable();
}
