#pragma once

namespace propwash {

// Averages and rates of the statistics screens. A figure with nothing to divide by (no flight, no
// flight time yet) is shown as 0, never as an infinity or "NaN".
class StatisticsMath {
public:
    // numerator / denominator in single precision, or 0 when that is not a finite number.
    static float Ratio(float numerator, float denominator);
};

}  // namespace propwash
