#pragma once
// The total percentage difference of a value from a base, as the line charts and the portfolio
// analyses show it.

#include <optional>

// 100 × (value / base − 1), rounded to single precision; none when the base is 0, where no
// percentage can be formed.
std::optional<float> PercentChange(float base, float value);
