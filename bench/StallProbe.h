/*
 * Keeps the longest gap between timeouts of a 5 ms timer, from construction to finish(), so an
 * idle event loop reads about 5 ms and a blocked one roughly the length of its block.
 */
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

// The longest stretch the GUI thread spent without running its timers.
class StallProbe {
public:
    StallProbe()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { lap(); });
        clock.start();
        timer.start();
    }
    double finish()
    {
        // Counts the gap still open, which no timeout has ended yet.
        lap();
        timer.stop();
        return longest / 1e6;
    }

private:
    void lap()
    {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    }
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
};
