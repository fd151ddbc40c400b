#pragma once

#include <QString>

#include <vector>

// The fastest, middle and slowest of a series of runs, in milliseconds.
struct RunTimes
{
    double min = 0;
    double median = 0;
    double max = 0;
    static RunTimes of(std::vector<double> runs);
};

struct BillWindowTimes
{
    int lines = 0;
    int ragRows = 0;
    int serialRows = 0;
    RunTimes open;
    RunTimes save;
    RunTimes baseline;
    QString error;
};

// Opening and saving a saved 1,000-line bill with colour/size and serial
// rows in the bill window on a larksrv of its own, and the raw write of what
// the save posts.
BillWindowTimes MeasureBillWindow();
