#pragma once

#include <limits>

namespace database {

// A running total of picture sizes that saturates instead of overflowing: sizes
// come from files and servers and may be any long, also negative.
class SizeSum {
public:
    void Add(long size)
    {
        constexpr long long kMax = std::numeric_limits<long long>::max();
        constexpr long long kMin = std::numeric_limits<long long>::min();
        if (size > 0 && m_total > kMax - size)
            m_total = kMax;
        else if (size < 0 && m_total < kMin - size)
            m_total = kMin;
        else
            m_total += size;
    }
    // True when the total has reached or passed `limit`.
    bool Reaches(long long limit) const { return m_total >= limit; }

private:
    long long m_total = 0;
};

}
