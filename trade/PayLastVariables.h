#pragma once

#include <QString>

#include <optional>

class TDataSetQm;

// The partner's running account on a bill's report: what it owed before the
// bill ("Execute <Procedure> :P1, :P2, :P3" with the bill's date, partner and
// number) and, with this bill's open amount JEWF, after it. Variables are
// set only when the procedure gives exactly one row.
std::optional<double> SetPayLastVariables(const char *procedure, TDataSetQm &header, double jewf);
