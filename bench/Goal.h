#pragma once

// One line per goal, in one format for every benchmark, so that scripts/bench
// can collect them:
//
//   GOAL <name>: <figure> <unit> (min <a>, median <b>, max <c>) | <peer or limit>: <value> <unit> ... | ratio <r>x (goal <= <g>x) | met
//
// The figure held to the goal is the median unless the line says otherwise;
// the last field is "met" or "short". INFO lines share the format without a
// goal. Nothing here fails on time: the figures are printed, never asserted.

#include <QByteArray>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace Goal {

struct Stats {
    double min = 0;
    double median = 0;
    double max = 0;
    int count = 0;
};

inline Stats statsOf(std::vector<double> v)
{
    Stats s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    s.count = int(v.size());
    s.min = v.front();
    s.max = v.back();
    const size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return s;
}

// Rounds of a peer-against-Jotwell comparison: JOTWELL_BENCH_ROUNDS, else fallback.
inline int rounds(int fallback = 5)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("JOTWELL_BENCH_ROUNDS", &ok);
    return ok && n > 0 ? n : fallback;
}

// One uncounted warm-up of each, then rounds() counted rounds with the order
// of peer and Jotwell alternating; stops early once failed is set.
inline void interleave(const std::function<void(bool counted)> &peer,
                       const std::function<void(bool counted, bool peerFirst)> &mine, const bool &failed)
{
    peer(false);
    mine(false, true);
    const int n = rounds();
    for (int r = 0; r < n && !failed; ++r) {
        const bool peerFirst = r % 2 == 0;
        if (peerFirst)
            peer(true);
        mine(true, peerFirst);
        if (!peerFirst)
            peer(true);
    }
}

inline std::string fmt(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, v >= 100 || v <= -100 ? "%.0f" : v >= 1 || v <= -1 ? "%.1f" : "%.3g", v);
    return buf;
}

inline std::string spread(const Stats &s, const char *unit)
{
    return "(min " + fmt(s.min) + ", median " + fmt(s.median) + ", max " + fmt(s.max) + " " + unit + ", n="
        + std::to_string(s.count) + ")";
}

inline void printLine(const char *kind, const std::string &body)
{
    // Google Benchmark writes through std::cout; flushing keeps the order.
    std::cout.flush();
    std::fflush(stdout);
    std::printf("%s %s\n", kind, body.c_str());
    std::fflush(stdout);
}

// Held to a peer timed in the same run: median against median.
inline bool vsPeer(const std::string &name, const Stats &mine, const char *peer, const Stats &theirs,
                   double goalRatio, const char *unit = "ms")
{
    const double ratio = theirs.median > 0 ? mine.median / theirs.median : 1e9;
    const bool met = ratio <= goalRatio;
    printLine("GOAL", name + ": " + fmt(mine.median) + " " + unit + " " + spread(mine, unit) + " | " + peer + ": "
                     + fmt(theirs.median) + " " + unit + " " + spread(theirs, unit) + " | ratio " + fmt(ratio)
                     + "x (goal <= " + fmt(goalRatio) + "x) | " + (met ? "met" : "short"));
    return met;
}

// Held to a fixed limit. figureIs names the statistic compared (median or
// max); strict goals must stay below the limit, others may reach it.
inline bool vsLimit(const std::string &name, const Stats &mine, double limit, bool strict = true,
                    const char *figureIs = "median", const char *unit = "ms")
{
    const double figure = std::string(figureIs) == "max" ? mine.max : mine.median;
    const double ratio = figure / limit;
    const bool met = strict ? figure < limit : figure <= limit;
    std::string what = fmt(figure) + " " + unit;
    if (std::string(figureIs) != "median")
        what += std::string(" ") + figureIs;
    printLine("GOAL", name + ": " + what + " " + spread(mine, unit) + " | limit: " + fmt(limit) + " " + unit
                     + " | ratio " + fmt(ratio) + "x (goal " + (strict ? "< " : "<= ") + "1.0x) | "
                     + (met ? "met" : "short"));
    return met;
}

// The measurement did not finish in time: the goal is short.
inline void timedOut(const std::string &name, double seconds, const std::string &limitText)
{
    printLine("GOAL", name + ": (timed out after " + fmt(seconds) + " s) | " + limitText + " | short");
}

// The measurement could not be made (the program failed): the goal is short.
inline void failed(const std::string &name, const std::string &why, const std::string &limitText)
{
    printLine("GOAL", name + ": (failed: " + why + ") | " + limitText + " | short");
}

// A figure printed for information, held to no goal.
inline void info(const std::string &name, const std::string &text)
{
    printLine("INFO", name + ": " + text);
}

} // namespace Goal
