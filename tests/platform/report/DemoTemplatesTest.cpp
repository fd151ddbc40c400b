#include "support/TestPaths.h"
#include "ReportTestSupport.h"

#include "tools/report_templates/DemoTemplates.h"

#include <QFile>

#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

namespace {

TEST(DemoTemplates, SeedFileIsWhatTheGeneratorWrites)
{
    rpttest::ensureApp();
    QFile f((larktest::sourceDir() + QStringLiteral("/server/seed/AccMaster/QmSysReport.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()) == demotemplates::seedText(demotemplates::buildAll()))
        << "run gen_report_templates server/seed/AccMaster/QmSysReport.txt after changing the demo templates";
}

TEST(DemoTemplates, EveryTemplateLaysOutOverItsWindowsData)
{
    rpttest::ensureApp();
    for (const demotemplates::TemplateRow &row : demotemplates::buildAll()) {
        // The label bill's templates walk its label and unit rows; its own tests print them.
        if (row.type == u"BillJHPrint")
            continue;
        rpttest::BillData data(30);
        // A list window prints its rows as "SqlItem".
        if (!row.type.startsWith(u"Bill"))
            data.detailLink.alias = QStringLiteral("SqlItem");
        report::ReportEngine e;
        data.link(e);
        e.report = report::ReportTemplate::load(row.report.save());
        const report::PreparedReport &r = e.prepare();
        ASSERT_FALSE(r.pages.empty()) << row.type.toStdString();
        // Each line of the data prints the first cell of the template's line band once.
        report::ReportTemplate t = row.report;
        const report::Band *band = t.findBand(row.type.startsWith(u"Bill") ? QStringLiteral("BandLines") : QStringLiteral("BandRows"));
        ASSERT_TRUE(band && !band->objects.empty()) << row.type.toStdString();
        int lines = 0;
        for (const report::LaidPage &p : r.pages)
            lines += int(p.textsOf(band->objects.front().name).size());
        if (row.type != u"Item_Khdan")
            EXPECT_EQ(lines, 30) << row.type.toStdString();
    }
}

// A till's receipt often has no salesperson: its line names one only when
// the receipt has one, and is empty otherwise.
TEST(DemoTemplates, AReceiptNamesItsSalespersonOnlyWhenItHasOne)
{
    rpttest::ensureApp();
    const std::vector<demotemplates::TemplateRow> rows = demotemplates::buildAll();
    const auto receipt = std::find_if(rows.begin(), rows.end(), [](const auto &r) { return r.type == u"BillPOSPS"; });
    ASSERT_NE(receipt, rows.end());
    const std::pair<QString, QString> cases[] = {{QStringLiteral("李晓红"), QStringLiteral("业务员:李晓红")},
                                                 {QString(), QString()}};
    for (const auto &[seller, shown] : cases) {
        rpttest::BillData data(2);
        db::DataPacket m;
        m.fields = {dbtest::fieldDef("BillNo", db::FieldType::String, 20), dbtest::fieldDef("YwName", db::FieldType::WideString, 50)};
        m.rows.push_back({db::Variant(QStringLiteral("PS-20261216-001")), db::Variant(seller)});
        data.master.SetData(m);
        report::ReportEngine e;
        data.link(e);
        e.report = report::ReportTemplate::load(receipt->report.save());
        const report::PreparedReport &r = e.prepare();
        ASSERT_FALSE(r.pages.empty());
        EXPECT_EQ(r.pages.front().textsOf(QStringLiteral("MemoYw")).join(QString()), shown);
    }
}

}  // namespace
