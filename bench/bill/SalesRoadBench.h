#pragma once

#include <QString>

struct SalesRoadTimes
{
    int lines = 0;
    double openMs = 0;       // the form opened as its command opens it
    double customerMs = 0;   // the customer typed and taken
    double lineMaxMs = 0;    // the slowest single barcode line
    double linesMs = 0;      // all lines
    double settleMs = 0;     // the settlement window shown, cash taken, bill and settlement saved
    double totalMs = 0;
    QString error;
};

// The main road for a delivery of Lines barcode lines on a larksrv of its
// own: open, customer, lines, cash settlement with change, save.
SalesRoadTimes MeasureSalesRoad(int Lines);
