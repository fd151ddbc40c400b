#pragma once

#include <QString>

struct BillWindowTimes
{
    int lines = 0;
    double openMs = 0;
    double saveMs = 0;
    double baselineMs = 0;
    QString error;
};

// Medians of opening and saving a saved 1,000-line bill in the bill window
// on a larksrv of its own, and of the raw write of what the save posts.
BillWindowTimes MeasureBillWindow();
