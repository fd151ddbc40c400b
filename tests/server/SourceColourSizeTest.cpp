// What production and outsourcing receipts leave open of each colour and
// size of the task or outsourcing order they answer, on the real larksrv:
// a receipt, its edit, a rework that sends some back, and void and delete,
// each giving back what it took; rows without a link to the source row move
// nothing of it.
#include "PostingFirm.h"

#include <functional>

using namespace postingtest;

namespace {

const QString kSource = QStringLiteral("{0A000000-0000-0000-0000-0000000000E1}");
const QString kSourceLine = QStringLiteral("{0A000000-0000-0000-0000-0000000000E2}");
const QString kBlackS = QStringLiteral("{0A000000-0000-0000-0000-0000000000E3}");
const QString kWhiteM = QStringLiteral("{0A000000-0000-0000-0000-0000000000E4}");

struct SourceCase {
    const char *name;
    const char *receiptTable;
    std::function<Bill()> source;
    // A receipt of black S and white M against the source, the black row
    // linked to the source's black row, the white row to none.
    std::function<Bill(double black, double white)> receipt;
    // Done on the line, done and open on the source's black row, open on its white row.
    std::vector<Probe> probes;
};

Values sourceRow(const QString &bill, const QString &line, const char *color, const char *size, double qty,
                 const QString &key)
{
    return {{"BillGuid", bill}, {"BillMxGuid", line}, {"Hpbh", "TR01"}, {"ColorBh", color},
            {"SizeBh", size},   {"S_SL", qty},        {"IdenGuid", key}};
}

const std::vector<SourceCase> &sourceCases()
{
    static const std::vector<SourceCase> cases = {
        {"production receipt of a task", "PDMachStock",
         [] {
             // A task's product stands on its header; its colour/size rows hang under it.
             Bill t = newBill("BillPDMachining", "PDMachining",
                              {{"Ckbh", "CK01"}, {"Hpbh", "TR01"}, {"S_SLUnit", 10.0}, {"S_SL", 10.0}, {"S_SLUnf", 10.0}});
             t.keyed(kSource);
             t.rowsOf(QStringLiteral("PDMachiningRag")).push_back(sourceRow(kSource, kSource, "01", "S", 6, kBlackS));
             t.rowsOf(QStringLiteral("PDMachiningRag")).push_back(sourceRow(kSource, kSource, "02", "M", 4, kWhiteM));
             return t;
         },
         [](double black, double white) {
             Bill r = newBill("BillPdMachStock", "PDMachStock", {{"Ckbh", "CK01"}});
             r.line(goods("TR01", black + white, 50, {{"LinkGuid", kSource}}))
                 .rag("01", "S", black, {{"LinkGuid", kBlackS}})
                 .rag("02", "M", white);
             return r;
         },
         {{"task done", "SELECT S_SLFin FROM PDMachining WHERE IdenGuid = '{0A000000-0000-0000-0000-0000000000E1}'"},
          {"black S done", "SELECT s_slFin FROM PDMachiningRag WHERE IdenGuid = '{0A000000-0000-0000-0000-0000000000E3}'"},
          {"black S open", "SELECT S_SLUnf FROM PDMachiningRag WHERE IdenGuid = '{0A000000-0000-0000-0000-0000000000E3}'"},
          {"white M open", "SELECT S_SLUnf FROM PDMachiningRag WHERE IdenGuid = '{0A000000-0000-0000-0000-0000000000E4}'"}}},
        {"outsourcing receipt of an order line", "CsMachStock",
         [] {
             Bill o = newBill("BillCsMachining", "CsMachining", {{"Ckbh", "CK01"}, {"ItemBh", "TG01"}});
             o.keyed(kSource);
             o.line(goods("TR01", 10, 20), kSourceLine).rag("01", "S", 6, {}, kBlackS).rag("02", "M", 4, {}, kWhiteM);
             return o;
         },
         [](double black, double white) {
             Bill r = newBill("BillCsMachStock", "CsMachStock", {{"Ckbh", "CK01"}, {"ItemBh", "TG01"}});
             r.line(goods("TR01", black + white, 20, {{"LinkGuid", kSourceLine}}))
                 .rag("01", "S", black, {{"LinkGuid", kBlackS}})
                 .rag("02", "M", white);
             return r;
         },
         {{"order line received", "SELECT S_JHSL FROM CsMachiningMx WHERE IdenGuid = '{0A000000-0000-0000-0000-0000000000E2}'"},
          {"black S received", "SELECT S_JHSL FROM CsMachiningRag WHERE IdenGuid = '{0A000000-0000-0000-0000-0000000000E3}'"},
          {"black S open", "SELECT S_JHNotSL FROM CsMachiningRag WHERE IdenGuid = '{0A000000-0000-0000-0000-0000000000E3}'"},
          {"white M open", "SELECT S_JHNotSL FROM CsMachiningRag WHERE IdenGuid = '{0A000000-0000-0000-0000-0000000000E4}'"}}},
    };
    return cases;
}

class SourceColourSize : public PostingSuite {};

}  // namespace

TEST_F(SourceColourSize, ReceiptsMoveTheOpenQuantityOfTheSourcesRow)
{
    BillClient c(port);
    for (const SourceCase &sc : sourceCases()) {
        SCOPED_TRACE(sc.name);
        const QString rags = QString::fromLatin1(sc.receiptTable) + QStringLiteral("Rag");
        const QString lines = QString::fromLatin1(sc.receiptTable) + QStringLiteral("Mx");
        auto expect = [&](const char *step, std::vector<double> figures) {
            SCOPED_TRACE(step);
            const std::vector<double> now = read(c, sc.probes);
            for (size_t i = 0; i < figures.size(); ++i)
                EXPECT_NEAR(now[i], figures[i], 0.00005) << sc.probes[i].name;
        };
        Bill source = sc.source();
        ASSERT_EQ(larktest::failureMessage([&] { c.save(source); }), QString());
        expect("the source alone", {0, 0, 6, 4});

        Bill received = sc.receipt(2, 1);
        ASSERT_EQ(larktest::failureMessage([&] { c.save(received); }), QString());
        expect("received", {3, 2, 4, 4});

        // The black row raised to 5 and the line with it.
        const QString black = received.rowsOf(rags).front()[5].second.toString();
        ASSERT_EQ(larktest::failureMessage([&] {
                      c.edit(received, lines, received.lastLine(), {{"S_SLUnit", 6.0}, {"S_SL", 6.0}});
                      c.edit(received, rags, black, {{"S_SL", 5.0}});
                  }),
                  QString());
        expect("edited", {6, 5, 1, 4});

        // Sent back: negative quantities give back what came in.
        Bill rework = sc.receipt(-2, -1);
        ASSERT_EQ(larktest::failureMessage([&] { c.save(rework); }), QString());
        expect("reworked", {3, 3, 3, 4});
        ASSERT_EQ(larktest::failureMessage([&] { c.remove(rework); }), QString());
        expect("rework deleted", {6, 5, 1, 4});

        ASSERT_EQ(larktest::failureMessage([&] { c.voidBill(received); }), QString());
        expect("voided", {0, 0, 6, 4});
        ASSERT_EQ(larktest::failureMessage([&] { c.remove(received); }), QString());
        expect("deleted", {0, 0, 6, 4});

        // More than the row asked for leaves nothing of it open.
        Bill beyond = sc.receipt(7, 0);
        ASSERT_EQ(larktest::failureMessage([&] { c.save(beyond); }), QString());
        expect("beyond the row", {7, 7, 0, 4});
        ASSERT_EQ(larktest::failureMessage([&] { c.remove(beyond); }), QString());
        expect("beyond deleted", {0, 0, 6, 4});

        ASSERT_EQ(larktest::failureMessage([&] { c.remove(source); }), QString());
        EXPECT_EQ(c.number(QStringLiteral("SELECT COUNT(*) FROM lark_posting WHERE BillGuid IN ('%1', '%2', '%3')")
                               .arg(received.guid, rework.guid, beyond.guid)),
                  0);
    }
}
