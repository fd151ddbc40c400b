#pragma once

#include <cstdlib>
#include <cstring>

// The quick run CI makes of every bench (LARK_BENCH_QUICK set and not "0"):
// the same steps on small sizes and few runs, so that a bench that breaks is
// seen at once. Its times and ratios mean nothing then.
inline bool BenchQuick()
{
    static const bool quick = [] {
        const char *v = std::getenv("LARK_BENCH_QUICK");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return quick;
}

// The size a bench measures with, or its small one in the quick run.
inline int BenchSize(int full, int quick)
{
    return BenchQuick() ? quick : full;
}
