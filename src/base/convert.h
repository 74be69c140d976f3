// Guarded float-to-integer conversions: NaN gives 0 and
// values beyond the int range saturate, so no conversion is undefined.
#pragma once

#include <climits>
#include <cmath>

// Truncation toward zero.
inline int trunc_to_int(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

// trunc(v + 0.5): nearest integer for a non-negative v.
inline int round_to_int(double v)
{
    return trunc_to_int(v + 0.5);
}

// Positions and lengths in dots are kept within +-10 million, far beyond any
// page, so that sums of them never overflow.
constexpr double max_dots = 1e7;

// trunc(v) within +-max_dots; NaN gives 0.
inline int dots_trunc(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(v < -max_dots ? -max_dots : v > max_dots ? max_dots : v);
}

// trunc(v + 0.5) within +-max_dots.
inline int dots_round(double v)
{
    return dots_trunc(v + 0.5);
}
