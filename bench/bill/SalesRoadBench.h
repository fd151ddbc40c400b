#pragma once

#include <QString>

#include <vector>

// The steps of the sales road, one entry per run, in milliseconds.
struct SalesRoadTimes
{
    int lines = 0;
    std::vector<double> openMs;       // the form opened as its command opens it
    std::vector<double> customerMs;   // the customer typed and taken
    std::vector<double> lineMaxMs;    // the slowest single barcode line
    std::vector<double> linesMs;      // all lines
    std::vector<double> settleMs;     // the settlement window shown, cash taken, bill and settlement saved
    std::vector<double> totalMs;
    QString error;
};

// The main road for a delivery of Lines barcode lines, Runs times on one
// larksrv of its own: open, customer, lines, cash settlement with change, save.
SalesRoadTimes MeasureSalesRoad(int Lines, int Runs);

// "min / median / max ms" of a step's runs.
QString SpreadText(std::vector<double> ms);
