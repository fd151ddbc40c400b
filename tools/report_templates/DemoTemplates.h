#pragma once
// The demo account set's report templates, built through the report model:
// one default template per bill family and list that the windows print.
// GenReportTemplates writes them as rows of the catalogue's QmSysReport.

#include "platform/report/ReportModel.h"

#include <QStringList>

#include <vector>

namespace demotemplates {

struct TemplateRow {
    QString type;   // the window's form name
    QString name;
    report::ReportTemplate report;
    bool isDefault = true;  // one default per type
};

std::vector<TemplateRow> buildAll();
// The data file's text: a header comment, the column names, one row per
// template with the template packed as the program packs streams, in hex.
QString seedText(const std::vector<TemplateRow> &rows);

}  // namespace demotemplates
