#pragma once

#include <QString>

#include <algorithm>
#include <vector>

// The spread of a bench's timed runs, in milliseconds, and its one-line text.
struct Stats {
    double min, median, max;
};

inline Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

inline QString line(const Stats &s)
{
    return QStringLiteral("min %1  median %2  max %3 ms").arg(s.min, 0, 'f', 1).arg(s.median, 0, 'f', 1).arg(s.max, 0, 'f', 1);
}
