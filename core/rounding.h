#pragma once
// Whole-number rounding of floats that gives exactly what std::trunc,
// std::floor and std::ceil give (signed zeros, infinities and NaN included),
// without their library calls: the baseline x86-64 instruction set has no
// rounding instruction, and the per-glyph and per-node code calls these often.

#include <cmath>
#include <cstdint>

namespace core {

inline float trunc_float(float x) {
    // From 2^23 up every float is whole already; NaN fails the test and is returned.
    if (!(std::fabs(x) < 8388608.0f)) return x;
    return std::copysign(static_cast<float>(static_cast<std::int32_t>(x)), x);
}

inline float floor_float(float x) {
    const float t = trunc_float(x);
    return t > x ? t - 1.0f : t;
}

inline float ceil_float(float x) {
    const float t = trunc_float(x);
    return t < x ? t + 1.0f : t;
}

}  // namespace core
