#pragma once
// The rate limit of a rewrite's progress reports: a report is taken when at
// least the interval has passed since the last one taken, measured on the
// monotonic clock (a change of the wall clock neither floods nor freezes the
// views); a reset lets the next report through whatever its timing.

#include <chrono>
#include <optional>

namespace Parvelle {

class ProgressThrottle {
public:
    using Clock = std::chrono::steady_clock;
    static_assert(Clock::is_steady);

    explicit ProgressThrottle(double intervalSeconds)
        : m_interval(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(intervalSeconds))) {}

    // The next report is taken (the last one taken lies in the distant past).
    void reset() { m_last.reset(); }
    // Whether a report at `now` is taken; a taken report becomes the last one.
    bool accept(Clock::time_point now = Clock::now()) {
        if (m_last && now - *m_last < m_interval) return false;
        m_last = now;
        return true;
    }

private:
    Clock::duration m_interval;
    std::optional<Clock::time_point> m_last;
};

}  // namespace Parvelle
