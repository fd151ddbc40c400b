/*
 * Runs the bill engine on in-memory datasets, so a test can change one cell and read back the
 * calculated line and totals without a server. TestBill ties the parts together: its constructor
 * builds master and detail from field lists, reads the engine's features from them and attaches
 * the handlers. A test then sets the tax with header(), seeds a row silently with line(), edits it
 * through the handlers with type(), and reads results with value() and total(). The goods, shared
 * and stock datasets ask a FakeProvider, while BoxAnswers and Raised catch the message boxes and
 * errors on the way.
 */
#pragma once

// A bill made of in-memory datasets with typed fields of the scales the
// business tables declare, driven by the bill engine the way the bill form
// drives it: every field change goes through the lines' change handler.

#include "core/QmDataSetFx.h"
#include "documents/QmBillBaseFx.h"
#include "documents/QmBillEngine.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QStringList>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace billtest {

inline void ensureApp()
{
    // An application that already exists is kept. QApplication refers to argc and argv for its
    // whole life, so they are static here, and the object itself stays alive until the process
    // ends.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_documents";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

inline db::FieldDef def(const char *name, db::FieldType type, int size = 0, int scale = 0)
{
    db::FieldDef d;
    d.name = QString::fromLatin1(name);
    d.type = type;
    d.size = size;
    d.precision = type == db::FieldType::BCD ? 18 : 0;
    d.scale = scale;
    return d;
}
inline db::FieldDef num(const char *name, int scale)
{
    // The scale goes in as the size too: num("ZK", 2) gives size 2, scale 2 and the precision of
    // 18 that def() sets for BCD only.
    return def(name, db::FieldType::BCD, scale, scale);
}
inline db::FieldDef text(const char *name, int size = 40)
{
    return def(name, db::FieldType::String, size);
}

// The line columns of a sales line with every feature the calculation knows.
inline QList<db::FieldDef> lineFields(const QStringList &without = {})
{
    using T = db::FieldType;
    QList<db::FieldDef> all = {
        def("IdenGuid", T::Guid, 38), def("BillGuid", T::Guid, 38), def("RootGuid", T::Guid, 38), def("IdenCol", T::Integer),
        text("Hpbh", 20), text("Hpmc", 60), text("HpUnitName", 10), text("Ggxh", 40), text("UnitPack", 10),
        text("Ckbh", 10), text("Ckmc", 40), def("CkType", T::Integer), num("S_SLUnit", 4), num("S_SL", 4),
        num("HpUnitRate", 4), num("UnitRate", 4), num("S_SLEx", 4), num("S_Pie", 4), num("S_PRate", 4),
        num("D_DJ", 4), num("ZK", 2), num("D_DJZK", 4), num("D_DJTax", 4), num("TaxRate", 2), num("J_JE", 2),
        num("J_JEZK", 2), num("J_JEZKE", 2), num("J_SE", 2), num("J_JEHS", 2), num("J_JEFee01", 2),
        num("J_JEFee02", 2), num("D_Reba", 4), num("J_Reba", 2), num("Cost_Price", 4), num("D_COST_PRICE", 4),
        num("J_JECost", 2), num("J_JEML", 2), num("S_CheckQty", 4), num("S_CheckDif", 4), num("S_Stock", 4),
        num("HpLen", 2), num("HpWidth", 2), num("HpHeight", 2), num("HpDensity", 4), num("HpArea", 4),
        num("HpVolume", 4), num("HpWeight", 4), num("R_SLArea", 4), num("R_SLVolume", 4), num("R_SLWeight", 4),
        num("HpModule", 4), num("R_SLModule", 4), def("SCDate", T::DateTime), def("BzDays", T::Integer),
        def("BZDate", T::DateTime), def("Gifts", T::Boolean), def("BarcodeType", T::Integer),
        def("IsNotCalcStock", T::Boolean), def("IsScpc", T::Boolean), text("Scpc", 30),
        def("HpCalcTypeBase", T::Integer), num("D_DJCurr", 4), num("D_DJEx", 4), text("ItemBh", 20),
        num("J_ShopDis", 2), num("J_ShopDis2", 2), num("J_ShopDis3", 2),
    };
    QList<db::FieldDef> kept;
    // Names in without match regardless of case, and a name that fits no column drops nothing and
    // gives no notice. Since TestBill reads the engine's features from these fields, leaving a
    // column out is how a test gets a bill lacking what depends on it.
    for (const db::FieldDef &d : all)
        if (!without.contains(d.name, Qt::CaseInsensitive))
            kept.append(d);
    return kept;
}

inline QList<db::FieldDef> headerFields()
{
    using T = db::FieldType;
    // Each total has the scale of the line column it is named after, such as S_SLSUM and S_SL with
    // 4 or J_JESUM and J_JE with 2, so adding up stored line values needs no further rounding.
    return {def("IdenGuid", T::Guid, 38), text("BillNo", 20), text("ItemBh", 20), def("TaxType", T::Integer),
            num("TaxRate", 2), def("PriceTrace", T::Integer), def("PriceTypeXS", T::Integer),
            def("PriceTypeJH", T::Integer), num("J_JESUM", 2), num("J_JEHSSUM", 2), num("J_SESUM", 2),
            num("S_SLSUM", 4), num("S_PieSUM", 4), num("J_JEZKSUM", 2), num("J_JEZKESUM", 2),
            num("J_JEFee01SUM", 2), num("J_JEFee02SUM", 2), num("S_SLExSUM", 4), num("J_CalcLos", 2)};
}

// Answers the statements of a test from canned packets, by a text the
// statement contains, and remembers what was asked.
class FakeProvider : public db::DataProvider
{
public:
    // Kept as a list because order counts: the first key found in the statement wins, so a
    // specific key must stand before a more general one.
    std::vector<std::pair<QString, db::DataPacket>> answers;
    QStringList commands;
    std::vector<std::vector<db::Param>> params;

    db::DataPacket getRecords(const QString &commandText, const std::vector<db::Param> &p) override
    {
        // Recorded before the lookup, so unanswered statements show up too; commands and params
        // share their index.
        commands << commandText;
        params.push_back(p);
        for (const auto &[key, packet] : answers)
            if (commandText.contains(key, Qt::CaseInsensitive))
                return packet;
        // An unmatched statement is not an error: it gets a packet with one column and no rows,
        // which reads as nothing found.
        db::DataPacket none;
        none.fields = {text("Nothing")};
        return none;
    }
};

// A test name from a case's description.
inline std::string caseName(const char *description)
{
    // Turns "rate 0.5" into "rate_0_5". Descriptions that differ only in punctuation end up with
    // the same name, so cases used side by side need different letters or digits.
    QString n = QString::fromUtf8(description);
    for (QChar &ch : n)
        if (!ch.isLetterOrNumber())
            ch = u'_';
    return n.toStdString();
}

using Values = std::vector<std::pair<const char *, db::Variant>>;

inline db::DataPacket packet(const QList<db::FieldDef> &fields, const std::vector<std::vector<db::Variant>> &rows)
{
    // Values are matched to fields by position, so each row must follow the order of the field
    // list.
    db::DataPacket p;
    p.fields = fields;
    p.rows = rows;
    return p;
}

// The handlers set in the constructor capture this, so a TestBill must stay where it was built.
// The datasets are declared before the engine made from them, which means the engine is destroyed
// first.
struct TestBill
{
    TDataSetQm master{nullptr, QStringLiteral("SqlMaster")};
    TDataSetQm detail{nullptr, QStringLiteral("SqlDetail")};
    TDataSetQm clone{nullptr, QStringLiteral("SclDetail")};
    TDataSetQm goods{nullptr, QStringLiteral("SQLHP")};
    TDataSetQm shared1{nullptr, QStringLiteral("Shared1")};
    TDataSetQm shared2{nullptr, QStringLiteral("Shared2")};
    TDataSetQm stock{nullptr, QStringLiteral("Stock")};
    std::shared_ptr<FakeProvider> server = std::make_shared<FakeProvider>();
    TQmBillEngine engine{master, detail};
    // Runs of the lines' change handler, by field name.
    std::map<QString, int> runs;
    int lineNo = 0;

    explicit TestBill(const BillOptions &options = {}, const QList<db::FieldDef> &lines = lineFields(),
                      const QList<db::FieldDef> &header = headerFields())
    {
        ensureApp();
        for (TDataSetQm *ds : {&goods, &shared1, &shared2, &stock}) {
            ds->setProvider(server);
            ds->ProviderName = QStringLiteral("Fake");
        }
        // The bill has a single header row, posted up front. Its key {BILL} is the one line()
        // writes into BillGuid, so the two must change together.
        master.FieldDefs = header;
        master.CreateDataSet();
        master.Append();
        master.FieldByName(QStringLiteral("IdenGuid")).setValue(QStringLiteral("{BILL}"));
        master.FieldByName(QStringLiteral("BillNo")).setValue(QStringLiteral("NEW"));
        master.FieldByName(QStringLiteral("TaxType")).setValue(0);
        master.Post();
        detail.FieldDefs = lines;
        detail.CreateDataSet();
        engine.Clone = &clone;
        engine.CurrentGoods = &goods;
        engine.SharedData1 = &shared1;
        engine.SharedData2 = &shared2;
        engine.StockData = &stock;
        engine.Options = options;
        // The features are read only now because both datasets need their fields first; the
        // options are in place by then as well.
        engine.Features.FromMaster(master);
        engine.Features.FromDetail(detail, options);
        // Counted before the engine runs, so a change whose handling raises an error is still in
        // runs, as are changes the engine itself makes to other fields while its handler is
        // active.
        detail.OnFieldChange = [this](db::Field &f) {
            ++runs[f.fieldName()];
            engine.DetailFieldChange(f);
        };
        detail.OnFieldValidate = [this](db::Field &f) { engine.DetailFieldValidate(f); };
        // Totals are brought up to date when a line is posted, not while it is typed. A post made
        // with the controls disabled leaves them as they were.
        detail.AfterPost = [this](db::DataSet &ds) {
            if (!ds.ControlsDisabled())
                engine.MasterSum();
        };
        engine.hooks.GetPrice = [this] { engine.GetPrice(); };
        engine.BindLineEvents();
        engine.OpenClone();
    }

    // Until this is called TaxType is 0, as the constructor posts it, and TaxRate has not been
    // set.
    void header(int taxType, double taxRate)
    {
        master.Edit();
        master.FieldByName(QStringLiteral("TaxType")).setValue(taxType);
        master.FieldByName(QStringLiteral("TaxRate")).setValue(taxRate);
        master.Post();
    }

    // A new line with the values as they stood before the user's change,
    // written without the calculation, left in insert state.
    void line(const Values &before)
    {
        detail.Append();
        // One guard per field holds back its events while the row is seeded, so the values land
        // exactly as given, even where they don't agree with each other.
        std::vector<std::unique_ptr<db::FieldEventSuspend>> off;
        for (int i = 0; i < detail.FieldCount(); ++i)
            off.push_back(std::make_unique<db::FieldEventSuspend>(detail.fieldAt(i)));
        detail.FieldByName(QStringLiteral("IdenGuid")).setValue(QStringLiteral("{L%1}").arg(++lineNo));
        detail.FieldByName(QStringLiteral("BillGuid")).setValue(QStringLiteral("{BILL}"));
        // Written before the caller's values, so a test can still override it by naming
        // HpUnitRate.
        detail.FieldByName(QStringLiteral("HpUnitRate")).setValue(1.0);
        for (const auto &[name, value] : before)
            detail.FieldByName(QLatin1String(name)).setValue(value);
        // Events come back first, then the counts are emptied, so runs shows only what the
        // following type() calls set off.
        off.clear();
        runs.clear();
    }

    // What the user does in a cell.
    void type(const char *field, const db::Variant &value)
    {
        // A row fresh from line() is still in insert state and is edited as it is; only a posted
        // row has to be opened again. Nothing is posted here, so a test that checks totals posts
        // the line itself.
        if (detail.State() == db::DataSetState::Browse)
            detail.Edit();
        detail.FieldByName(QLatin1String(field)).setValue(value);
    }

    double value(const char *field) const { return detail.FieldByName(QLatin1String(field)).asFloat(); }
    double total(const char *field) const { return master.FieldByName(QLatin1String(field)).asFloat(); }
};

// Answers every message box with one button and keeps the texts shown.
// The message a handler raised; '' when it went through.
template<class F> QString Raised(F &&f)
{
    // Only ui::Exception is turned into text; other exception types pass through to the test.
    try {
        f();
    } catch (const ui::Exception &e) {
        return e.message();
    }
    return {};
}

// The handler is shared by the whole process, and the destructor puts the former one back. Nested
// instances therefore have to end in reverse order, which block scopes give for free. The size of
// texts tells how many questions were asked.
struct BoxAnswers
{
    QStringList texts;
    int answer;
    ui::MessageBoxHandler previous;
    explicit BoxAnswers(int a = ui::IDNO) : answer(a)
    {
        previous = ui::setMessageBoxHandler([this](const ui::MessageBoxRequest &r) {
            texts << r.text.trimmed();
            return answer;
        });
    }
    ~BoxAnswers() { ui::setMessageBoxHandler(previous); }
};

// A derived bill that counts the line handler, as derived bills extend it.
class TCountingBill : public TQmBillBase
{
public:
    using TQmBillBase::TQmBillBase;
    std::map<QString, int> changes;
    void SqlDetailFieldChange(db::Field &Sender) override
    {
        // Counted before the base handler, so changes the base makes in turn are added after the
        // one that caused them.
        ++changes[Sender.fieldName()];
        TQmBillBase::SqlDetailFieldChange(Sender);
    }
};

}  // namespace billtest
