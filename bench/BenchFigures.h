#pragma once

// The figures the benchmarks print: elapsed milliseconds, the median of a
// series (the upper middle one when the count is even) and its worst value.

#include <QElapsedTimer>
#include <QList>

#include <algorithm>

namespace BenchFigures {

inline double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

inline double worst(const QList<double>& v)
{
    return v.isEmpty() ? 0 : *std::max_element(v.begin(), v.end());
}

} // namespace BenchFigures
