#pragma once

#include <QString>

#include <optional>

class TDataSetQm;
class TSysPublicReport;

// The partner's running account on the bill's report: what it owed before the
// bill ("Execute <Procedure> :P1, :P2, :P3" with the bill's date, partner and
// number) and, with this bill's open amount JEWF, after it. Variables are
// set only when the procedure gives exactly one row, and never without a report.
std::optional<double> SetPayLastVariables(TSysPublicReport *report, const char *procedure, TDataSetQm &header,
                                          double jewf);
