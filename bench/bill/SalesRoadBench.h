#pragma once

#include <QString>

#include <vector>

// The steps of the sales road, one entry per run, in milliseconds: what the
// clerk waits for, without the tenth of a second a button shows its press
// for when its key is pressed.
struct SalesRoadTimes
{
    int lines = 0;
    std::vector<double> openMs;       // the window opened as its command opens it, shown
    std::vector<double> customerMs;   // the customer's code typed and taken
    std::vector<double> linesMs;      // every barcode line typed and entered
    std::vector<double> lineMaxMs;    // the slowest of them
    std::vector<double> settleMs;     // 收款 until the settlement window is ready, and the cash typed into it
    std::vector<double> saveMs;       // its OK until the bill and its settlement are saved
    std::vector<double> totalMs;      // the five steps together
    // The server calls of each step in the last run, in the order above
    // (open, customer, lines, settlement, save).
    int calls[5] = {};
    QString error;
};

// The main road for a delivery of Lines barcode lines, Runs times on one
// larksrv of its own, by keys alone: open, customer, lines, cash settlement
// with change, save.
SalesRoadTimes MeasureSalesRoad(int Lines, int Runs);

// The median of a step's runs.
double MedianOf(std::vector<double> ms);
// "min / median / max ms" of a step's runs.
QString SpreadText(std::vector<double> ms);
